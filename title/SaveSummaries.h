// The summary rows of the saved games in `table_save`, as the title and the save windows show
// them.
#pragma once

#include <string>
#include <vector>

#include "data/DataBase.h"

namespace savesummary {

// Slot numbers of the save database besides the numbered saves 1 and up.
inline constexpr int kWorkingSlot = 0;
inline constexpr int kAutomaticSlot = -1;
inline constexpr int kScratchSlot = -10;
// game_no and tmp_game_no of a summary that no row filled.
inline constexpr int kNoSlot = -10;

struct Summary {
    int game_no = kNoSlot;
    int tmp_game_no = kNoSlot;
    std::string date;
    int ending_count = 0;
    std::string map_display_name;
    std::string player_name;
    std::string player_path;
};

// The rows of `table_save` meeting `condition` (an SQL condition on its columns whose parameters
// ?1, ?2, ... take `values`), by game_no ascending. NULL numbers read 0 and NULL texts stay
// empty; a missing column reads as NULL. Empty when the database does not open or the table
// cannot be read.
std::vector<Summary> read(const std::string& condition, std::initializer_list<DataBase::SqlValue> values);

// Loads the game of `slot` into the running game through the working slot and, unless it is the
// automatic save, makes it the automatic save too (a failure there costs only a log line). When
// the copy into the working slot or the reading of it fails, the running game and the automatic
// save stay as they were: one log line under `screen`, the cancel sound, and false.
bool loadSlot(int slot, const char* screen);

// Copies the summary into a record of the screen's own with fields of the same names; a record
// without a player_path goes without it.
template <class Record>
void copyInto(const Summary& row, Record& record) {
    record.game_no = row.game_no;
    record.tmp_game_no = row.tmp_game_no;
    record.date = row.date;
    record.ending_count = row.ending_count;
    record.map_display_name = row.map_display_name;
    record.player_name = row.player_name;
    if constexpr (requires { record.player_path; }) record.player_path = row.player_path;
}

}  // namespace savesummary
