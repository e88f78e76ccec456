// Save slots written and read back directly in the player database of the running test (the
// writable folder's ".data/save"), for tests of what copies, moves and removes slots.
//
//   testenv::saveslots::fillSlot(3, "three", 3);
//   EXPECT_EQ(testenv::saveslots::gameIn(3), "three");
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testenv::saveslots {

using Pictures = std::map<std::string, std::string>;  // file name -> bytes

void exec(const std::string& sql);
std::vector<std::string> query(const std::string& sql);

inline constexpr const char* kDefaultDate = "2024/01/02 03:04:05";

// Replaces the slot's rows by one or two rows in every per-slot table; `tag` tells the slots' games
// apart (it is the player's name and the text of most rows). The summary row takes the other
// values.
void fillSlot(int slot, const std::string& tag, int tmpGameNo = 3, const std::string& date = kDefaultDate,
              const std::string& playerPath = "", int endingCount = 0);
// Every row of the slot, each column but `game_no`, prefixed by its table.
std::vector<std::string> slotRows(int slot);
// The tag of the game in the slot when every per-slot table holds that one game's rows (ignoring
// tmp_game_no, which moves apart from the game); "" for an empty slot, "mixed" otherwise.
std::string gameIn(int slot);
// From now on a game tagged `tag` copies like any other but cannot be read back once it is in the
// working slot: its timer rows fail at reading there, as a damaged database would.
void makeUnreadableInTheWorkingSlot(const std::string& tag);
// tmp_game_no of the slot's summary row; nullopt without one.
std::optional<int> tmpGameNoOf(int slot);

void makePictures(int slot, const std::optional<std::string>& stamp, const Pictures& files);
// Contents of the slot's picture folder; nullopt when it does not exist.
std::optional<Pictures> pictures(int slot);

}  // namespace testenv::saveslots
