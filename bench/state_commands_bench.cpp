// Flags and timers set by script lines: a batch "#フラグ:" of 50 pairs (one transaction) against
// 50 single "#フラグ:" lines (one transaction each), and "#タイマー:" "登録" of a new tag into a
// running game that has 100 timers.
//
// Lines are dispatched from memory with the call-back flag set, as a call-back list does, so
// each command's continue step fetches no further line.
// The flag figures are wall-clock time: most of a transaction is the wait for the disk.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "data/GameRecords.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "tests/support/ScriptHarness.h"

namespace {

constexpr int kFlags = 50;
constexpr int kTimers = 100;

testenv::ScriptHarness& field() {
    static std::unique_ptr<testenv::ScriptHarness> harness = [] {
        auto h = std::make_unique<testenv::ScriptHarness>();
        h->addRow(5, {"#wait"});
        h->traceLimit = 0;
        pf::Log::setEcho(false);
        h->enter();
        return h;
    }();
    return *harness;
}

// Runs the lines once per iteration as list commands.
void dispatch(benchmark::State& state, const std::vector<std::string>& lines) {
    Dungeon* scene = field().field();
    const auto observer = Dungeon::scriptHooks.runLine;
    Dungeon::scriptHooks.runLine = nullptr;
    scene->isCallBackRunning = true;
    for (auto _ : state) {
        for (const std::string& line : lines) benchmark::DoNotOptimize(scene->runEvent(line));
    }
    scene->isCallBackRunning = false;
    Dungeon::scriptHooks.runLine = observer;
}

void BM_FlagBatchOf50Pairs(benchmark::State& state) {
    std::string line = "#フラグ:";
    for (int i = 0; i < kFlags; ++i) line += "\nflag" + std::to_string(i) + ":1";
    dispatch(state, {line});
    state.counters["us/flag"] = benchmark::Counter(double(kFlags), benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_FlagBatchOf50Pairs)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_Flag50SingleLines(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int i = 0; i < kFlags; ++i) lines.push_back("#フラグ:flag" + std::to_string(i) + "\n値:1");
    dispatch(state, lines);
    state.counters["us/flag"] = benchmark::Counter(double(kFlags), benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_Flag50SingleLines)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TimerRegisterNewTagInto100(benchmark::State& state) {
    Dungeon* scene = field().field();
    std::vector<STRUCT_TIMER>& timers = field().fixture().game().timers;
    timers.clear();
    for (int i = 0; i < kTimers; ++i) timers.push_back({"timer" + std::to_string(i), 1900000000, -1, "#フラグ:x\n値:1", false});
    const std::string line = "#タイマー:登録\nタグ:new\n時間:60\n#フラグ:x\n値:1";
    const auto observer = Dungeon::scriptHooks.runLine;
    Dungeon::scriptHooks.runLine = nullptr;
    scene->isCallBackRunning = true;
    for (auto _ : state) {
        scene->runEvent(line);
        timers.pop_back();  // back to 100 for the next registration
    }
    scene->isCallBackRunning = false;
    Dungeon::scriptHooks.runLine = observer;
    timers.clear();
}
BENCHMARK(BM_TimerRegisterNewTagInto100)->Unit(benchmark::kMicrosecond);

}  // namespace
