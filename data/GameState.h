// Money, items, equipment and party of the running game.
#pragma once

#include <string>

namespace CF {

// Money and rare money stay within 0..MONEY_MAX and their spent totals stop at MONEY_MAX.
// An owned count changes within 0..ITEM_QTY_MAX; an entry at 0 stays listed. Nothing here
// writes the database.

inline constexpr int MONEY_MAX = 999999999;
inline constexpr int ITEM_QTY_MAX = 99;

// A spend larger than the money held spends only what was there.
void setMoney(int amount);
void setRareMoney(int amount);
// Changes an owned count, or adds the content's item with max(amount, 0). True only when an
// entry was added.
bool setItemQty(int no, int amount);
void setItemIsUnread(int no, bool unread);
bool setEquipQty(int no, int amount);
void setEquipIsUnread(int no, bool unread);
// Puts an owned piece (0: nothing) on the character and takes it off anyone else; the
// character's current HP is lowered to its new maximum. False for a piece not owned or an
// unknown character.
bool setEquipOfCharacter(int characterNo, int equipNo);
// The same for the piece shown on the map, which changes no value.
bool setVisualEquipOfCharacter(int characterNo, int equipNo);
// Index in the owned equipment of the piece the character wears; -1 when none.
int getEquipIdx(int characterNo);
// The special text of the piece the character wears; "" when none.
std::string getEquipSpecial(int characterNo);

// A character that joined before comes back with its state; the first member becomes the
// player character.
void setEntryParty(int no);
// Never removes the last member. True when the leader changed.
bool setDeleteParty(int no);
// Moves the member to the front; true when the leader changed.
bool setHeadParty(int no);
// Sprite files of the companions shown on the map.
bool setEntryMapPartys(const std::string& file, bool onlyIfAbsent);
bool setDeleteMapPartys(const std::string& file);

// Kinds of status value.
enum StatusKind : int { STATUS_CURRENT_HP = 0, STATUS_MAX_HP = 1, STATUS_ATK = 2, STATUS_DEF = 3 };
inline constexpr float MAX_HP_CAP = 800;
inline constexpr float ATK_DEF_CAP = 999;
// The character's value with the worn piece, truncated; 0 for an unknown character. Any
// other kind reads the current HP.
int getStatusValue(int characterNo, int kind);
float getHp(int characterNo);
float getCurrentHp(int characterNo);
float getAtk(int characterNo);
float getDef(int characterNo);
// What a piece of `level` adds to a base value: base x (1 + 0.5 x level) + level / 5
// (integer division). `n` is not used.
float calcEquipValue(float base, int n, int level);

}  // namespace CF
