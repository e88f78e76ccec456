// One condition line of a memory kind and of a database kind, as map events evaluate them on
// every map load and script line, with a player database of 2,000 flags. Beside them: the floor
// of the database kind (its select on a connection the benchmark keeps), the placeholder pass,
// and opening and closing the databases through the database layer.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "app/GameApp.h"
#include "bench/Floors.h"
#include "data/Condition.h"
#include "data/DataBase.h"
#include "data/Variables.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"

namespace {

using testenv::ContentFixture;

// A player database with 2,000 flags in the working slot and 2,000 in a saved slot, and a
// running game with a few items and variables.
class ConditionWorld {
public:
    ConditionWorld() {
        pf::Log::setEcho(false);
        if (!DataBase::init()) throw std::runtime_error("init failed");
        ContentFixture::execOn(content_.saveDbPath(),
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                               "INSERT INTO table_flag SELECT 'flag_' || i, i % 7, slot FROM n, "
                               "(SELECT 0 AS slot UNION ALL SELECT 1);");
        STRUCT_CURRENT_GAME_SET& game = app_.currentGameSet;
        game.money = 1500;
        for (int no = 1; no <= 40; ++no) {
            STRUCT_ITEM_DATA item;
            item.no = no, item.qty = no % 5, item.name = "item" + std::to_string(no);
            game.items.push_back(item);
        }
        for (int i = 0; i < 20; ++i) game.variables.push_back({"%v" + std::to_string(i) + "%", std::to_string(i)});
    }

    const ContentFixture& content() const { return content_; }

private:
    ContentFixture content_;
    GameApp app_;
};

void evaluate(benchmark::State& state, const std::string& line) {
    ConditionWorld world;
    if (!CF::isIf(line, nullptr)) state.SkipWithError("the condition should hold");
    for (auto _ : state) benchmark::DoNotOptimize(CF::isIf(line, nullptr));
}

void BM_IsIfMoney(benchmark::State& state) { evaluate(state, "お金:お金>=1000"); }
BENCHMARK(BM_IsIfMoney);

void BM_IsIfItemCount(benchmark::State& state) { evaluate(state, "アイテム:33>=3"); }
BENCHMARK(BM_IsIfItemCount);

void BM_IsIfFlag(benchmark::State& state) { evaluate(state, "フラグ:flag_1000==6"); }
BENCHMARK(BM_IsIfFlag)->Unit(benchmark::kMicrosecond);

void BM_IsIfUnsetFlagNotEqual(benchmark::State& state) { evaluate(state, "フラグ:flag_9999!=1"); }
BENCHMARK(BM_IsIfUnsetFlagNotEqual)->Unit(benchmark::kMicrosecond);

// The floor of BM_IsIfFlag: the flag condition's select, its values bound as the layer binds them.
void BM_FlagSelectOnAKeptConnection(benchmark::State& state) {
    ConditionWorld world;
    const bench::KeptConnection connection =
        bench::KeptConnection::withSave(world.content().workingDbPath(), world.content().saveDbPath());
    const bench::KeptStatement select(
        connection, "SELECT 1 FROM save.table_flag WHERE game_no = 0 AND flag_name = ?1 AND flag_value = ?2");
    const std::string name = "flag_1000";
    const std::string value = "6";
    for (auto _ : state) {
        sqlite3_bind_text(select.get(), 1, name.data(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(select.get(), 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
        const bool found = sqlite3_step(select.get()) == SQLITE_ROW;
        sqlite3_reset(select.get());
        if (!found) state.SkipWithError("the flag should be found");
    }
}
BENCHMARK(BM_FlagSelectOnAKeptConnection)->Unit(benchmark::kMicrosecond);

void BM_PlaceholderPassOfAFlagLine(benchmark::State& state) {
    ConditionWorld world;
    for (auto _ : state) {
        std::string line = "フラグ:flag_1000==6";
        CF::conversionString(line);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(BM_PlaceholderPassOfAFlagLine);

void BM_OpenAndCloseDatabases(benchmark::State& state) {
    ConditionWorld world;
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        benchmark::DoNotOptimize(DataBase::openDb(&db));
        DataBase::closeDb(db, &statement);
    }
}
BENCHMARK(BM_OpenAndCloseDatabases)->Unit(benchmark::kMicrosecond);

}  // namespace
