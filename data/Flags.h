// Flags, warps and achievements of the running game and of every game.
#pragma once

#include <string>
#include <vector>

namespace CF {

// Flags and warp destinations belong to the running game and live in its working slot (0)
// of the player database; cross-game flags and achievements are shared by every game. The
// setters write at once. When the databases cannot be opened nothing changes and the
// readers answer "" or false.

// Both texts are lists split at "\n" (empty pieces dropped) and paired by position.
void setFlag(const std::string& names, const std::string& values);
// Nothing happens unless both lists have the same, non-zero length. A name holding "*" is a
// pattern: it sets every existing flag it matches with SQL's LIKE ("*" and "%" any run, "_"
// any one character, ASCII letters in any case) and creates none.
void setFlags(const std::vector<std::string>& names, const std::vector<std::string>& values);
// "" when the flag is unset.
std::string getFlag(const std::string& name);
void setGlobalFlag(const std::string& names, const std::string& values);
void setGlobalFlags(const std::vector<std::string>& names,
                           const std::vector<std::string>& values);

// A map already listed keeps its row, nearest-facility mark included.
void setEntryWarp(const std::string& mapName);
void setDeleteWarp(const std::string& mapName);
// Afterwards exactly this map is the nearest facility; it becomes a destination if needed.
void setNearestFacility(const std::string& mapName);

// Whether the achievement is obtained (number 0 never is). Adds the missing rows of the
// content's achievements to the player database as a side effect.
bool isAlreadyAchievement(int no);
// Obtains the achievement and reveals its hint; true only when it was recorded as newly
// obtained, which is when callers present it.
bool setAchievement(int no);
// Reveals the hint; always true.
bool setAchievementHint(int no);
// Revokes the achievement and hides its hint again.
void setDeleteAchievement(int no);
// The achievement's name from the content; "" when there is none.
std::string getAchievement(int no);

}  // namespace CF
