// Slot copy of a full game and one save-database round trip.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "data/DataBase.h"
#include "platform/Log.h"
#include "tests/support/ContentFixture.h"

namespace {

using testenv::ContentFixture;

// Rows 1..n of a table for slot 0, made by a recursive count.
std::string rowsFor(int count, const std::string& insert) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
           ") " + insert + ";";
}

// A game as large as a long play leaves it.
void fillFullSlot(const ContentFixture& content) {
    ContentFixture::execOn(
        content.saveDbPath(),
        "INSERT INTO table_save (game_no, tmp_game_no, date, player_name, money, party_nos, map_name, "
        "skills, visited_maps) VALUES (0, 1, '2024/01/02 03:04:05', '勇者', 12345, '1,2,3,4,5,6', 'village', "
        "'[1,2,3]', 'village##:##castle##:##forest');" +
            rowsFor(100, "INSERT INTO table_flag SELECT '旗' || i, 'on', 0 FROM n") +
            rowsFor(6, "INSERT INTO table_character SELECT i, 100, 90, 12, 8, '', i, 0, 0 FROM n") +
            rowsFor(80, "INSERT INTO table_item SELECT i, i % 99, 1, 0 FROM n") +
            rowsFor(80, "INSERT INTO table_equip SELECT i, 1, 0, 0 FROM n") +
            rowsFor(200, "INSERT INTO table_variable SELECT '%var' || i || '%', i, 0 FROM n") +
            rowsFor(20, "INSERT INTO table_timer SELECT 'timer' || i, '1700000000', '0', '#フラグ:', 0 FROM n") +
            rowsFor(30, "INSERT INTO table_tmp_enemy SELECT i, 10.5, '', 5, 0 FROM n") +
            rowsFor(20, "INSERT INTO table_warp SELECT 'map' || i, i % 2, 0 FROM n") +
            rowsFor(20, "INSERT INTO table_quest SELECT i, 1, 0, 1, 0 FROM n"));
}

void BM_CopyFullSlot(benchmark::State& state) {
    ContentFixture content;
    if (!DataBase::init()) throw std::runtime_error("init failed");
    fillFullSlot(content);
    for (auto _ : state) {
        if (!DataBase::copyData(0, 1)) state.SkipWithError("copy failed");
    }
}
BENCHMARK(BM_CopyFullSlot)->Unit(benchmark::kMillisecond);

void BM_SaveDatabaseRoundTrip(benchmark::State& state) {
    ContentFixture content;
    if (!DataBase::init()) throw std::runtime_error("init failed");
    fillFullSlot(content);
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        int money = 0;
        if (DataBase::openDb(&db) &&
            DataBase::runSql(db, &statement, "SELECT money FROM save.table_save WHERE game_no = ?1") &&
            DataBase::bindValues(statement, {0}) && sqlite3_step(statement) == SQLITE_ROW) {
            money = sqlite3_column_int(statement, 0);
        }
        DataBase::closeDb(db, &statement);
        if (money != 12345) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(money);
    }
}
BENCHMARK(BM_SaveDatabaseRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
