/*
 * Writes whole save slots into the player database as SQL and reads them back as text, without the
 * game's own saving code. `fillSlot` puts one tag into several tables, and `gameIn` compares five
 * of those places to tell one game from a mixture or an empty slot. `slotRows` lists the full rows
 * for exact comparison, while `makePictures` and `pictures` write and read the slot's folder on
 * disk.
 */
#include "tests/support/SaveSlotRows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/DataBase.h"
#include "platform/services/FileUtils.h"
#include "tests/support/ContentFixture.h"

namespace fs = std::filesystem;

namespace testenv::saveslots {

namespace {

// `fillSlot` clears these tables and `slotRows` lists them in this order. A new per-slot table
// needs an entry here and an INSERT in `fillSlot`.
const char* const kSlotTables[] = {
    "table_save",  "table_flag", "table_character", "table_tmp_enemy", "table_item",
    "table_equip", "table_warp", "table_variable",  "table_timer",     "table_quest",
};

std::string saveDbPath() { return pf::FileUtils::instance().getWritablePath() + ".data/save"; }

// The text is not escaped, so tags, dates and paths given to these helpers must not contain a
// single quote.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

void exec(const std::string& sql) { ContentFixture::execOn(saveDbPath(), sql); }

std::vector<std::string> query(const std::string& sql) { return ContentFixture::queryRows(saveDbPath(), sql); }

void fillSlot(int slot, const std::string& tag, int tmpGameNo, const std::string& date, const std::string& playerPath,
              int endingCount) {
    const std::string s = std::to_string(slot);
    const std::string t = quoted(tag);
    std::string clear;
    // Clearing first lets a slot be filled twice; rows left from an earlier game would make
    // `gameIn` answer "mixed".
    for (const char* table : kSlotTables) clear += std::string("DELETE FROM ") + table + " WHERE game_no = " + s + ";";
    exec(clear);
    exec("INSERT INTO table_save (game_no, tmp_game_no, date, player_name, player_path, ending_count, money, "
         "security_point) VALUES (" + s + ", " + std::to_string(tmpGameNo) + ", " + quoted(date) +
         ", " + t + ", " + quoted(playerPath) + ", " + std::to_string(endingCount) + ", 100, 1.5);"
         "INSERT INTO table_flag VALUES ('flagA', " + t + ", " + s + "), ('flagB', '1', " + s + ");"
         "INSERT INTO table_character VALUES (1, 100, 90.5, 12, 8, " + t + ", 2, 0, " + s + ");"
         "INSERT INTO table_tmp_enemy VALUES (7, 3.5, " + t + ", 5, " + s + ");"
         "INSERT INTO table_item VALUES (1, 3, 1, " + s + "), (2, 99, 0, " + s + ");"
         "INSERT INTO table_equip VALUES (1, 1, 0, " + s + ");"
         "INSERT INTO table_warp VALUES (" + t + ", 1, " + s + ");"
         "INSERT INTO table_variable VALUES ('%v%', " + t + ", " + s + ");"
         "INSERT INTO table_timer VALUES ('t1', '1700000000', NULL, " + t + ", " + s + ");"
         "INSERT INTO table_quest VALUES (1, 2, 1, 0, " + s + ");");
}

// The view takes the table's old name, so statements that name it still work. The argument of
// abs() is the smallest 64-bit integer, whose absolute value does not fit, and SQLite raises an
// error for it; this happens only for rows with `game_no` 0 and the given tag. SQLite cannot write
// to a view, so the triggers pass inserts and deletes on to `timer_rows`; an UPDATE has no trigger
// and fails. Call it once per database, since a view cannot be renamed this way.
void makeUnreadableInTheWorkingSlot(const std::string& tag) {
    // The timers move behind a view: the working slot's rows of the game overflow abs() when read.
    exec("ALTER TABLE table_timer RENAME TO timer_rows;"
         "CREATE VIEW table_timer AS SELECT tag, CASE WHEN game_no = 0 AND order_text = " + quoted(tag) +
         " THEN abs(-9223372036854775807 - 1) ELSE start_time END AS start_time, pause_time, order_text, game_no "
         "FROM timer_rows;"
         "CREATE TRIGGER timer_insert INSTEAD OF INSERT ON table_timer BEGIN "
         "INSERT OR REPLACE INTO timer_rows VALUES (NEW.tag, NEW.start_time, NEW.pause_time, NEW.order_text, "
         "NEW.game_no); END;"
         "CREATE TRIGGER timer_delete INSTEAD OF DELETE ON table_timer BEGIN "
         "DELETE FROM timer_rows WHERE tag = OLD.tag AND game_no = OLD.game_no; END;");
}

std::vector<std::string> slotRows(int slot) {
    std::vector<std::string> rows;
    for (const char* table : kSlotTables) {
        std::string columns;
        // Column names come from the database, so the listing follows the schema. Leaving out
        // `game_no` lets the rows of two slots compare equal after a copy.
        for (const std::string& column :
             query(std::string("SELECT name FROM pragma_table_info('") + table + "') WHERE name != 'game_no'")) {
            columns += (columns.empty() ? "" : ", ") + column;
        }
        if (columns.empty()) continue;  // table dropped by the test
        for (const std::string& row : query("SELECT " + columns + " FROM " + table + " WHERE game_no = " +
                                            std::to_string(slot) + " ORDER BY 1")) {
            rows.push_back(std::string(table) + ": " + row);
        }
    }
    return rows;
}

// UNION ALL keeps duplicates, so a slot written by `fillSlot` gives exactly five equal tags. Four
// equal tags mean that a row is absent, six that there is one too many, and both give "mixed".
// Only 'flagA' is asked for, because 'flagB' holds '1' in every game.
std::string gameIn(int slot) {
    const std::string s = std::to_string(slot);
    const std::vector<std::string> tags = query(
        "SELECT player_name FROM table_save WHERE game_no = " + s +
        " UNION ALL SELECT flag_value FROM table_flag WHERE flag_name = 'flagA' AND game_no = " + s +
        " UNION ALL SELECT status FROM table_character WHERE game_no = " + s +
        " UNION ALL SELECT map_name FROM table_warp WHERE game_no = " + s +
        " UNION ALL SELECT variable_value FROM table_variable WHERE game_no = " + s);
    if (tags.empty()) return "";
    for (const std::string& tag : tags) {
        if (tag != tags.front()) return "mixed";
    }
    return tags.size() == 5 ? tags.front() : "mixed";
}

std::optional<int> tmpGameNoOf(int slot) {
    const auto rows = query("SELECT tmp_game_no FROM table_save WHERE game_no = " + std::to_string(slot));
    if (rows.empty()) return std::nullopt;
    return std::stoi(rows.front());
}

void makePictures(int slot, const std::optional<std::string>& stamp, const Pictures& files) {
    // The folder must exist first, because an ofstream creates files but no directories.
    ASSERT_TRUE(DataBase::createImgDataDir(slot));
    const std::string folder = DataBase::getImgDataDirFullPath(slot);
    if (stamp) std::ofstream(folder + "update.txt", std::ios::binary) << *stamp;
    for (const auto& [name, bytes] : files) std::ofstream(folder + name, std::ios::binary) << bytes;
}

// A stamp written by `makePictures` comes back as an ordinary entry named "update.txt". An
// existing folder without files gives an empty map, not nullopt.
std::optional<Pictures> pictures(int slot) {
    const std::string folder = DataBase::getImgDataDirFullPath(slot);
    if (!fs::is_directory(folder)) return std::nullopt;
    Pictures files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        // An empty file inserts nothing and sets the stream's failbit, but str() still returns "",
        // so the file is listed with empty contents.
        bytes << in.rdbuf();
        files[entry.path().filename()] = bytes.str();
    }
    return files;
}

}  // namespace testenv::saveslots
