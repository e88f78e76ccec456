// The quest command on a content of 200 quests (the list loaded, one quest moved on, its row
// written in one transaction), and the new-game command carrying 2,000 flags and 200 variables
// beside two plain copies of the same game between slots 0 and -1, the work the command cannot
// avoid.
//
// Lines are dispatched from memory with the call-back flag set, as a call-back list does, so
// their continue steps fetch no further line.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/SaveLoad.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/ScriptHarness.h"

namespace {

constexpr int kQuests = 200;
constexpr int kFlags = 2000;
constexpr int kVariables = 200;

std::string rowsFor(int count, const std::string& insert) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
           ") " + insert + ";";
}

testenv::ScriptHarness& field() {
    static std::unique_ptr<testenv::ScriptHarness> harness = [] {
        auto h = std::make_unique<testenv::ScriptHarness>();
        h->addRow(5, {"#wait"});
        h->traceLimit = 0;
        h->fixture().addRows(rowsFor(kQuests, "INSERT INTO table_quest SELECT i, '1', 0, 'quest ' || i, '★', '', '', "
                                              "'before#one#two#three#four', '' FROM n"));
        pf::Log::setEcho(false);
        h->enter();
        return h;
    }();
    return *harness;
}

// Runs the line as a call-back list would, with no observer in the way.
struct Dispatching {
    Dispatching() : scene(field().field()), observer(Dungeon::scriptHooks.runLine) {
        Dungeon::scriptHooks.runLine = nullptr;
        scene->isCallBackRunning = true;
    }
    ~Dispatching() {
        scene->isCallBackRunning = false;
        Dungeon::scriptHooks.runLine = observer;
    }
    Dungeon* scene;
    std::function<bool(Dungeon&, const std::string&)> observer;
};

void BM_QuestLineOnTwoHundredQuests(benchmark::State& state) {
    Dispatching d;
    const std::string line = "#クエスト:100\n進行状況:2";
    for (auto _ : state) benchmark::DoNotOptimize(d.scene->runEvent(line));
    const auto rows = testenv::ContentFixture::queryRows(field().fixture().content().saveDbPath(),
                                                         "SELECT status FROM table_quest WHERE no = 100 AND game_no = 0");
    if (rows != std::vector<std::string>{"2"}) state.SkipWithError("the quest was not written");
}
BENCHMARK(BM_QuestLineOnTwoHundredQuests)->Unit(benchmark::kMicrosecond);

// The game being left: 2,000 flags in slot 0 and 200 variables.
void fillGame() {
    testenv::ContentFixture::execOn(field().fixture().content().saveDbPath(),
                                    "DELETE FROM table_flag;" +
                                        rowsFor(kFlags, "INSERT INTO table_flag SELECT 'flag' || i, '1', 0 FROM n"));
    STRUCT_CURRENT_GAME_SET& game = field().fixture().game();
    game.variables.clear();
    for (int i = 1; i <= kVariables; ++i) CF::setVariable("%var" + std::to_string(i) + "%", std::to_string(i));
}

std::string variableList() {
    std::string names;
    for (int i = 1; i <= kVariables; ++i) names += (i > 1 ? "," : "") + std::string("%var") + std::to_string(i) + "%";
    return names;
}

void BM_NewGameCarryingTwoThousandFlagsAndTwoHundredVariables(benchmark::State& state) {
    Dispatching d;
    fillGame();
    const std::string line = "#ニューゲーム:\n引き継ぎ:仲間\nフラグ:flag*\n変数:" + variableList();
    for (auto _ : state) benchmark::DoNotOptimize(d.scene->runEvent(line));
    const auto flags = testenv::ContentFixture::queryRows(field().fixture().content().saveDbPath(),
                                                          "SELECT COUNT(*) FROM table_flag WHERE game_no = -1");
    if (flags != std::vector<std::string>{std::to_string(kFlags)}) state.SkipWithError("the flags were not carried");
}
BENCHMARK(BM_NewGameCarryingTwoThousandFlagsAndTwoHundredVariables)->Unit(benchmark::kMillisecond);

// The floor: the same game saved to slot 0 and copied to slot -1, twice, as the command does.
void BM_TwoSlotCopiesOfTheSameGame(benchmark::State& state) {
    Dispatching d;
    fillGame();
    for (auto _ : state) {
        benchmark::DoNotOptimize(CF::saveTmpDbAndCopyTo({-1}));
        benchmark::DoNotOptimize(CF::saveTmpDbAndCopyTo({-1}));
    }
}
BENCHMARK(BM_TwoSlotCopiesOfTheSameGame)->Unit(benchmark::kMillisecond);

}  // namespace
