// Saving and loading a full game (6 characters, 80 items, 80 pieces of equipment, 200 variables,
// 20 timers, 30 defeated enemies), overwriting a numbered save, and beside them their floors with
// SQLite alone on a connection the benchmark keeps: inserting the same rows in one transaction, and
// running once every select that the load runs, every row and column read.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "bench/Floors.h"
#include "data/DataBase.h"
#include "data/GameState.h"
#include "data/MapMenus.h"
#include "data/SaveLoad.h"
#include "data/Variables.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"

namespace {

using testenv::ContentFixture;

// These sizes are shared by the content rows, the running game and the checks on what a load
// brings back, so a change here reaches all three.
constexpr int kCharacters = 6;
constexpr int kItems = 80;
constexpr int kEquips = 80;
constexpr int kVariables = 200;
constexpr int kTimers = 20;
constexpr int kEnemies = 30;

// Builds one statement whose table `n` counts from 1 to `count`; `insert` has to select FROM n and
// can use `i` as the row's number. A count of 3 inserts rows 1, 2 and 3, but a count of 0 would
// still insert row 1, because the first SELECT does not depend on it. The closing semicolon lets
// several results be joined into one script.
std::string rowsFor(int count, const std::string& insert) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
           ") " + insert + ";";
}

std::string contentRows() {
    // The inserts name no columns, so each SELECT must supply a value for every column in the
    // table's order. The numbers start at 1, matching those that fillFullGame hands out.
    return rowsFor(kCharacters, "INSERT INTO table_character SELECT i, '角色' || i, '男', 'c' || i || '.png', '', "
                                "100, 10, 5 FROM n") +
           rowsFor(kItems,
                   "INSERT INTO table_item SELECT i, '道具' || i, 'i.png', '', '30', 10, 5, '说明', '' FROM n") +
           rowsFor(kEquips, "INSERT INTO table_equip SELECT i, '1,2', 0, '装备' || i, 1, 1, 'e.png', 10, 5, 2, "
                            "'#技値:1', '说明' FROM n") +
           rowsFor(4, "INSERT INTO table_skill SELECT i, '攻撃', '5:90', 'a.png', 0.05, '0,1', '1', 's.ogg', "
                      "'技' || i, 'icon.png', '[255,0,0]', 50, 10, 5 FROM n");
}

// The running game with every list at the size of a long play.
void fillFullGame(STRUCT_CURRENT_GAME_SET& game) {
    // The CF calls below take no game argument and work on the running game, so `game` has to be
    // that same set. It is emptied first, so that the lists end at exactly the intended sizes.
    game.reset();
    CF::initSkillData();
    for (int no = 1; no <= kCharacters; ++no) CF::setEntryParty(no);
    // With 80 items the remainder changes nothing: item 80 gets a quantity of 80. Item 99 would
    // get 0, so mind this when raising kItems.
    for (int no = 1; no <= kItems; ++no) CF::setItemQty(no, no % 99);
    for (int no = 1; no <= kEquips; ++no) CF::setEquipQty(no, 1);
    // Variable names include their percent signs, so the first one is %var1% with the text 1.
    for (int i = 1; i <= kVariables; ++i) CF::setVariable("%var" + std::to_string(i) + "%", std::to_string(i));
    for (int i = 1; i <= kTimers; ++i) {
        game.timers.push_back({"timer" + std::to_string(i), 1700000000, -1, "#フラグ:", false});
    }
    for (int i = 1; i <= kEnemies; ++i) CF::setTmpEnemyData(i, 10.5f, "");
    game.money = 12345;
    game.map_name = "village";
    game.visited_maps = "#1,#2,#3,";
}

// A content package, the player database and a game set of the full size.
struct FullGame {
    // Members are built in the order of their declaration, so the content files exist before the
    // application, and both before this body runs. The database is initialized before the game is
    // filled. Destruction goes the other way, with the files last.
    FullGame() : content(contentRows()) {
        pf::Log::setEcho(false);
        DataBase::init();
        fillFullGame(app.currentGameSet);
    }
    ContentFixture content;
    GameApp app;
};

void BM_SaveTmpDb(benchmark::State& state) {
    FullGame full;
    for (auto _ : state) {
        if (!CF::saveTmpDb()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveTmpDb)->Unit(benchmark::kMillisecond);

void BM_LoadTmpDb(benchmark::State& state) {
    FullGame full;
    // The load needs a saved game to read, and writing it stays outside the timing.
    CF::saveTmpDb();
    for (auto _ : state) {
        // The size is checked as well as the result, since a load that leaves the list empty or
        // appends to the old one would otherwise pass as a success.
        if (!CF::loadTmpDb() || full.app.currentGameSet.items.size() != kItems) state.SkipWithError("load failed");
    }
}
BENCHMARK(BM_LoadTmpDb)->Unit(benchmark::kMillisecond);

void BM_OverwriteSaveNumbered(benchmark::State& state) {
    FullGame full;
    // Selects numbered slot 3, the same slot that the matching floor fills beside 0 and -1.
    full.app.currentGameSet.tmp_game_no = 3;
    for (auto _ : state) {
        if (!CF::overwriteSave()) state.SkipWithError("overwrite failed");
    }
}
BENCHMARK(BM_OverwriteSaveNumbered)->Unit(benchmark::kMillisecond);

// ---- the same rows with SQLite alone ----

using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;

// The caller owns the statement and must let it go before the connection closes. If the SQL does
// not compile, the pointer stays null; SQLite then refuses to step it, so the failure surfaces as
// false from stepAndReset.
Statement prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    return Statement(statement, sqlite3_finalize);
}

// An insert finishes in a single step, so anything but SQLITE_DONE is a failure. The reset makes
// the statement ready for the next row but keeps its bound values, so callers bind every parameter
// again for each row.
bool stepAndReset(sqlite3_stmt* statement) {
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    return done;
}

void bindText(sqlite3_stmt* statement, int index, const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once. That is needed because some callers
    // pass temporaries, such as the result of std::to_string, which are gone before the statement
    // is stepped.
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// One row per list entry of the full game and its summary row in the slot, as plain prepared
// inserts.
bool insertSameRows(sqlite3* db, const STRUCT_CURRENT_GAME_SET& game, int slot) {
    // Once this turns false, the checks below skip every further step, and the caller rolls the
    // transaction back.
    bool ok = true;
    // The slot is written into the SQL as the last column, which is why each list of values ends
    // with a comma. Items for slot 3 give "INSERT OR REPLACE INTO save.table_item VALUES (?1, ?2,
    // ?3, 3)". Rows whose key is already present are replaced, so the same rows can be written
    // again in each iteration.
    const auto prepareFor = [&](const std::string& table, const std::string& values) {
        return prepare(db, ("INSERT OR REPLACE INTO save." + table + " VALUES (" + values + std::to_string(slot) + ")").c_str());
    };
    Statement summary = prepare(db,
                                "INSERT OR REPLACE INTO save.table_save VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                                "?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, "
                                "?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34, ?35, ?36, ?37, ?38, ?39, ?40, ?41, "
                                "?42, ?43, ?44, ?45, ?46, ?47, ?48)");
    // The summary row has its slot in the first column, unlike the list tables, so it does not go
    // through prepareFor.
    sqlite3_bind_int(summary.get(), 1, slot);
    // The other 47 columns all get the same 13-character text in place of the game's own values,
    // so the row has the right number of columns but only an approximate size.
    for (int column = 2; column <= 48; ++column) bindText(summary.get(), column, "[235,231,215]");
    ok = ok && stepAndReset(summary.get());

    // One statement is compiled for each table and reused for all its rows, so the cost of
    // compiling does not grow with the lists.
    Statement characters = prepareFor("table_character", "?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ");
    for (const STRUCT_CHARACTER_DATA& c : game.characters) {
        sqlite3_bind_int(characters.get(), 1, c.no);
        sqlite3_bind_double(characters.get(), 2, c.max_hp);
        sqlite3_bind_double(characters.get(), 3, c.current_hp);
        sqlite3_bind_double(characters.get(), 4, c.atk);
        sqlite3_bind_double(characters.get(), 5, c.def);
        bindText(characters.get(), 6, c.status);
        sqlite3_bind_int(characters.get(), 7, c.equip_no);
        sqlite3_bind_int(characters.get(), 8, c.visual_equip_no);
        ok = ok && stepAndReset(characters.get());
    }
    Statement enemies = prepareFor("table_tmp_enemy", "?1, ?2, ?3, ?4, ");
    for (const STRUCT_TMP_ENEMY_DATA& e : game.tmp_enemies) {
        sqlite3_bind_int(enemies.get(), 1, e.no);
        sqlite3_bind_double(enemies.get(), 2, e.current_hp);
        bindText(enemies.get(), 3, e.status);
        sqlite3_bind_int(enemies.get(), 4, e.restore_count);
        ok = ok && stepAndReset(enemies.get());
    }
    Statement items = prepareFor("table_item", "?1, ?2, ?3, ");
    for (const STRUCT_ITEM_DATA& item : game.items) {
        sqlite3_bind_int(items.get(), 1, item.no);
        sqlite3_bind_int(items.get(), 2, item.qty);
        sqlite3_bind_int(items.get(), 3, item.unread);
        ok = ok && stepAndReset(items.get());
    }
    Statement equips = prepareFor("table_equip", "?1, ?2, ?3, ");
    for (const STRUCT_EQUIP_DATA& equip : game.equips) {
        sqlite3_bind_int(equips.get(), 1, equip.no);
        sqlite3_bind_int(equips.get(), 2, equip.qty);
        sqlite3_bind_int(equips.get(), 3, equip.unread);
        ok = ok && stepAndReset(equips.get());
    }
    Statement variables = prepareFor("table_variable", "?1, ?2, ");
    for (const STRUCT_VARIABLE& variable : game.variables) {
        bindText(variables.get(), 1, variable.variable_name);
        bindText(variables.get(), 2, variable.variable_value);
        ok = ok && stepAndReset(variables.get());
    }
    Statement timers = prepareFor("table_timer", "?1, ?2, ?3, ?4, ");
    for (const STRUCT_TIMER& timer : game.timers) {
        bindText(timers.get(), 1, timer.tag);
        // Both times are stored as text, so a start of 1700000000 and a pause of -1 are converted
        // before they are bound.
        bindText(timers.get(), 2, std::to_string(timer.start_time));
        bindText(timers.get(), 3, std::to_string(timer.pause_time));
        bindText(timers.get(), 4, timer.order_text);
        ok = ok && stepAndReset(timers.get());
    }
    return ok;
}

// The rows of the full game in each slot, in one transaction.
void insertIntoSlots(benchmark::State& state, const std::vector<int>& slots) {
    FullGame full;
    // The connection is opened once, outside the timing, on the files of the full game; the
    // inserts reach the save database under the name `save`.
    const bench::KeptConnection connection =
        bench::KeptConnection::withSave(full.content.workingDbPath(), full.content.saveDbPath());
    for (auto _ : state) {
        // A single transaction spans all slots, so an iteration pays for one commit. A slot takes
        // 1 + 6 + 30 + 80 + 80 + 200 + 20 = 417 rows, and three slots take 1,251.
        bool ok = sqlite3_exec(connection.db(), "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const int slot : slots) ok = ok && insertSameRows(connection.db(), full.app.currentGameSet, slot);
        // The COMMIT or ROLLBACK stands before `&& ok`, so it runs whatever happened earlier and
        // no transaction stays open for the next iteration. A rollback that succeeds still leaves
        // `ok` false.
        ok = sqlite3_exec(connection.db(), ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        if (!ok) state.SkipWithError("insert failed");
    }
}

// The floor of BM_SaveTmpDb.
void BM_PlainSqliteInsertOfTheSameRows(benchmark::State& state) { insertIntoSlots(state, {0}); }
BENCHMARK(BM_PlainSqliteInsertOfTheSameRows)->Unit(benchmark::kMillisecond);

// The floor of BM_OverwriteSaveNumbered: the rows it leaves in the working, automatic and numbered
// slots.
void BM_PlainSqliteInsertOfTheOverwrittenRows(benchmark::State& state) { insertIntoSlots(state, {0, -1, 3}); }
BENCHMARK(BM_PlainSqliteInsertOfTheOverwrittenRows)->Unit(benchmark::kMillisecond);

// ---- the selects of a load, captured from the load itself ----

std::vector<std::string>* capturedSelects = nullptr;

int captureSelect(unsigned, void*, void* statement, void*) {
    // The expanded text has the bound values written into it, so it can be run later without
    // binding anything. SQLite allocates it and may return null, which the test below allows for
    // and sqlite3_free accepts.
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    // Reads of the schema (which columns a table has) are no rows of the game.
    if (sql && strncmp(sql, "SELECT", 6) == 0 && !strstr(sql, "pragma_")) capturedSelects->push_back(sql);
    sqlite3_free(sql);
    return 0;
}

// Has the shape of an SQLite extension entry point, so SQLite can call it for each connection it
// opens; a result other than SQLITE_OK would make that opening fail. It uses only `db`, so it can
// also be called directly with null for the rest.
int traceEveryConnection(sqlite3* db, const char**, const void*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, captureSelect, nullptr);
    return SQLITE_OK;
}

using AutoExtension = void (*)();

// Every select that one load runs, with its values in place.
std::vector<std::string> selectsOfALoad() {
    std::vector<std::string> selects;
    // The trace callback gets no context pointer and finds the list through this global, which
    // therefore has to be set before any tracing starts.
    capturedSelects = &selects;
    // Connections opened from here on are traced; one kept from before is traced as well.
    sqlite3_auto_extension(reinterpret_cast<AutoExtension>(traceEveryConnection));
    DataBase::withConnection([](sqlite3* db) { traceEveryConnection(db, nullptr, nullptr); });
    // Drops whatever was captured while the connection above was being obtained, so that the list
    // starts with the load.
    selects.clear();
    CF::loadTmpDb();
    // Tracing is switched off for future connections and then for the kept one before the global
    // is cleared; a select traced after that would go through a null pointer.
    sqlite3_cancel_auto_extension(reinterpret_cast<AutoExtension>(traceEveryConnection));
    DataBase::withConnection([](sqlite3* db) { sqlite3_trace_v2(db, 0, nullptr, nullptr); });
    capturedSelects = nullptr;
    return selects;
}

// The floor of BM_LoadTmpDb.
void BM_PlainSelectOfTheRowsALoadReads(benchmark::State& state) {
    FullGame full;
    // Without a saved game, the captured selects would have no rows to read.
    CF::saveTmpDb();
    const std::vector<std::string> selects = selectsOfALoad();
    const bench::KeptConnection connection =
        bench::KeptConnection::withSave(full.content.workingDbPath(), full.content.saveDbPath());
    std::vector<bench::KeptStatement> statements;
    // The statements are prepared before the timing starts. A select that the load runs twice
    // appears twice in the list, and so is read twice here too.
    for (const std::string& sql : selects) statements.emplace_back(connection, sql);
    int rows = 0;
    for (auto _ : state) {
        // Starting from zero each time leaves the count of a single pass after the loop.
        rows = 0;
        for (const bench::KeptStatement& statement : statements) rows += statement.readAllRows();
    }
    // At least 80 + 80 + 200 = 360 rows must come back; the smaller tables only add to that. This
    // catches an empty capture, which would otherwise show up as a floor of almost no time.
    if (rows < kItems + kEquips + kVariables) state.SkipWithError("the load's rows were not read");
    state.counters["selects"] = double(selects.size());
    state.counters["rows"] = rows;
}
BENCHMARK(BM_PlainSelectOfTheRowsALoadReads)->Unit(benchmark::kMillisecond);

}  // namespace
