// Slot copy of a full game (rows, then rows and pictures), one save-database round trip, and the
// creation of the save tables as the first launch makes them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>

#include "data/DataBase.h"
#include "platform/services/WallClock.h"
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

// Twelve pictures of 40 KB, as scripts take them, in the picture folder of slot 0.
void fillPictures() {
    if (!DataBase::createImgDataDir(0)) throw std::runtime_error("no picture folder");
    const std::string folder = DataBase::getImgDataDirFullPath(0);
    for (int i = 0; i < 12; ++i) {
        std::ofstream(folder + "shot" + std::to_string(i) + ".png", std::ios::binary) << std::string(40 * 1024, 'p');
    }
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

// The same with a picture folder whose stamp differs every time, so the pictures go along.
void BM_CopyFullSlotWithPictures(benchmark::State& state) {
    ContentFixture content;
    if (!DataBase::init()) throw std::runtime_error("init failed");
    fillFullSlot(content);
    fillPictures();
    std::int64_t second = 1700000000;
    for (auto _ : state) {
        state.PauseTiming();
        pf::WallClock::freezeAt(++second);
        DataBase::updateTimeStamp(DataBase::getImgDataDirFullPath(0));
        state.ResumeTiming();
        if (!DataBase::copyData(0, 1)) state.SkipWithError("copy failed");
    }
    pf::WallClock::useRealTime();
}
BENCHMARK(BM_CopyFullSlotWithPictures)->Unit(benchmark::kMillisecond);

// One write to the save database and reading it back, each through its own connection.
void BM_SaveDatabaseRoundTrip(benchmark::State& state) {
    ContentFixture content;
    if (!DataBase::init()) throw std::runtime_error("init failed");
    fillFullSlot(content);
    std::int64_t written = 0;
    for (auto _ : state) {
        ++written;
        const bool saved = DataBase::writeBatch([written](sqlite3* db) {
            return DataBase::execSql(db, "UPDATE save.table_save SET money = ?1 WHERE game_no = ?2", {written, 0}) &&
                   DataBase::execSql(db, "INSERT OR REPLACE INTO save.table_variable VALUES (?1, ?2, ?3)",
                                     {std::string("%round%"), std::to_string(written), 0});
        });
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        std::int64_t money = 0;
        if (DataBase::openDb(&db) &&
            DataBase::runSql(db, &statement, "SELECT money FROM save.table_save WHERE game_no = ?1") &&
            DataBase::bindValues(statement, {0}) && sqlite3_step(statement) == SQLITE_ROW) {
            money = sqlite3_column_int64(statement, 0);
        }
        DataBase::closeDb(db, &statement);
        if (!saved || money != written) state.SkipWithError("round trip failed");
        benchmark::DoNotOptimize(money);
    }
}
BENCHMARK(BM_SaveDatabaseRoundTrip)->Unit(benchmark::kMicrosecond);

// A first launch: the player database does not exist yet and every save table is made.
void BM_CreateSaveTables(benchmark::State& state) {
    ContentFixture content;
    if (!DataBase::init()) throw std::runtime_error("init failed");
    for (auto _ : state) {
        state.PauseTiming();
        unlink(content.saveDbPath().c_str());
        state.ResumeTiming();
        if (!DataBase::createDb()) state.SkipWithError("creation failed");
    }
}
BENCHMARK(BM_CreateSaveTables)->Unit(benchmark::kMillisecond);

}  // namespace
