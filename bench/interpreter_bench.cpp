// The interpreter's speed: immediate lines end to end (one fetch per line from the content
// database), the same lines dispatched from memory against a loop that calls their handler
// directly, and one fetch alone.
//
// The immediate command is "#ノベルテロップ:", which does nothing but continue; the row closes
// with a jump back to its first line while the running game has no money.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "script/KeywordTable.h"
#include "tests/support/ScriptHarness.h"

namespace {

constexpr int kCommands = 10000;
constexpr int kRowCommands = 9;  // the tenth line is the jump back

const std::string kCommand = "#ノベルテロップ:";

testenv::ScriptHarness& loopField() {
    static std::unique_ptr<testenv::ScriptHarness> harness = [] {
        auto h = std::make_unique<testenv::ScriptHarness>();
        std::vector<std::string> lines(kRowCommands, kCommand);
        lines.push_back("#ジャンプ:1\n条件:お金:お金<1");
        h->addRow(5, lines);
        h->traceLimit = 0;
        pf::Log::setEcho(false);
        h->enter();
        return h;
    }();
    return *harness;
}

void BM_ImmediateLinesEndToEnd(benchmark::State& state) {
    testenv::ScriptHarness& h = loopField();
    STRUCT_CURRENT_GAME_SET& game = h.fixture().game();
    const auto observer = Dungeon::scriptHooks.runLine;
    size_t lines = 0;
    // Stops the loop after its commands: the jump back no longer holds.
    Dungeon::scriptHooks.runLine = [&](Dungeon&, const std::string&) {
        if (++lines == size_t(kCommands + kCommands / kRowCommands)) game.money = 1;
        return false;
    };
    for (auto _ : state) {
        lines = 0;
        game.money = 0;
        h.start(5);
    }
    Dungeon::scriptHooks.runLine = observer;
    state.counters["commands/s"] = benchmark::Counter(double(kCommands), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ImmediateLinesEndToEnd)->Unit(benchmark::kMillisecond);

void BM_FetchOneLine(benchmark::State& state) {
    Dungeon* field = loopField().field();
    for (auto _ : state) benchmark::DoNotOptimize(field->getEventText(5, 3));
}
BENCHMARK(BM_FetchOneLine)->Unit(benchmark::kMicrosecond);

// From memory, as a call-back list dispatches: the list's flag keeps each continue step from
// fetching the next line.
void dispatchFromMemory(benchmark::State& state, bool throughTable) {
    Dungeon* field = loopField().field();
    const std::vector<std::string> lines(kCommands, kCommand);
    const script::Handler handler = script::findKeyword(kCommand)->handler;
    field->isCallBackRunning = true;
    const auto observer = Dungeon::scriptHooks.runLine;
    Dungeon::scriptHooks.runLine = nullptr;  // the harness's trace is no work of the interpreter
    for (auto _ : state) {
        for (const std::string& line : lines) {
            if (throughTable) {
                benchmark::DoNotOptimize(field->runEvent(line));
            } else {
                (field->*handler)(line);
            }
        }
    }
    field->isCallBackRunning = false;
    Dungeon::scriptHooks.runLine = observer;
    state.counters["commands/s"] = benchmark::Counter(double(kCommands), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DispatchFromMemory(benchmark::State& state) { dispatchFromMemory(state, true); }
void BM_HandlersCalledDirectly(benchmark::State& state) { dispatchFromMemory(state, false); }
BENCHMARK(BM_DispatchFromMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandlersCalledDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace
