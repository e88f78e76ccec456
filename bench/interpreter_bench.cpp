// The interpreter's speed: immediate lines end to end (one fetch per line from the content
// database) against their floor (the same cells selected on a connection the benchmark keeps, and
// the same handlers called directly), one fetch against one select of the same cell, the lines
// dispatched from memory, and the frame rate of a map whose script loops without ever waiting
// beside that of the same map with no script running.
//
// The immediate command is "#ノベルテロップ:", which does nothing but continue; row 5 closes with
// a jump back to its first line while the running game has no money. Row 6 is the shortest loop
// that never waits: one immediate line and the jump back.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/Floors.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "script/KeywordTable.h"
#include "tests/support/ScriptHarness.h"

namespace {

constexpr int kCommands = 10000;
constexpr int kRowCommands = 9;  // the tenth line is the jump back
constexpr int kRowLines = kRowCommands + 1;
constexpr int kLongScriptLines = kCommands + kCommands / kRowCommands;  // commands and jumps
constexpr int kLoopRow = 5;
constexpr int kNeverWaitingRow = 6;

const std::string kCommand = "#ノベルテロップ:";
const std::string kJumpBack = "#ジャンプ:1\n条件:お金:お金<1";

testenv::ScriptHarness& loopField() {
    static std::unique_ptr<testenv::ScriptHarness> harness = [] {
        auto h = std::make_unique<testenv::ScriptHarness>();
        std::vector<std::string> lines(kRowCommands, kCommand);
        lines.push_back(kJumpBack);
        h->addRow(kLoopRow, lines);
        h->addRow(kNeverWaitingRow, {kCommand, kJumpBack}, 3, 3);
        h->traceLimit = 0;
        pf::Log::setEcho(false);
        h->enter();
        return h;
    }();
    return *harness;
}

// The observer of the harness traces every line; none of that is the interpreter's work.
struct NoObserver {
    NoObserver() { Dungeon::scriptHooks.runLine = nullptr; }
    ~NoObserver() { Dungeon::scriptHooks.runLine = observer; }
    decltype(Dungeon::scriptHooks.runLine) observer = Dungeon::scriptHooks.runLine;
};

void countLines(benchmark::State& state, int lines) {
    state.counters["lines/s"] = benchmark::Counter(double(lines), benchmark::Counter::kIsIterationInvariantRate);
}

// The long script from its start to its end, over as many frames as the interpreter takes.
void BM_ImmediateLinesEndToEnd(benchmark::State& state) {
    testenv::ScriptHarness& h = loopField();
    STRUCT_CURRENT_GAME_SET& game = h.fixture().game();
    NoObserver quiet;
    int lines = 0;
    // Stops the loop after its commands: the jump back no longer holds.
    Dungeon::scriptHooks.runLine = [&](Dungeon&, const std::string&) {
        if (++lines == kLongScriptLines) game.money = 1;
        return false;
    };
    int frames = 0;
    for (auto _ : state) {
        lines = 0;
        game.money = 0;
        h.start(kLoopRow);
        for (; h.field()->isEventRunning; ++frames) h.fixture().step(1);
    }
    if (lines < kLongScriptLines) state.SkipWithError("the script did not run to its end");
    countLines(state, kLongScriptLines);
    state.counters["frames"] = benchmark::Counter(double(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ImmediateLinesEndToEnd)->Unit(benchmark::kMillisecond);

// The floor of the long script: each of its lines selected on a connection the benchmark keeps
// and handed to its handler directly. The list flag keeps each continue step from fetching.
void BM_ImmediateLinesFloor(benchmark::State& state) {
    testenv::ScriptHarness& h = loopField();
    Dungeon* field = h.field();
    NoObserver quiet;
    const bench::KeptConnection connection =
        bench::KeptConnection::contentAlone(h.fixture().content().workingDbPath());
    std::vector<bench::KeptStatement> cells;
    std::vector<script::Handler> handlers;
    for (int line = 1; line <= kRowLines; ++line) {
        cells.emplace_back(connection, "SELECT event" + std::to_string(line) + " FROM main.table_event WHERE no = ?1");
        sqlite3_bind_int(cells.back().get(), 1, kLoopRow);
        handlers.push_back(script::findKeyword(cells.back().firstText())->handler);
    }
    h.fixture().game().money = 0;
    field->isCallBackRunning = true;
    for (auto _ : state) {
        for (int i = 0; i < kLongScriptLines; ++i) {
            const size_t line = size_t(i % kRowLines);
            (field->*handlers[line])(cells[line].firstText());
        }
    }
    field->isCallBackRunning = false;
    countLines(state, kLongScriptLines);
}
BENCHMARK(BM_ImmediateLinesFloor)->Unit(benchmark::kMillisecond);

void BM_FetchOneLine(benchmark::State& state) {
    Dungeon* field = loopField().field();
    for (auto _ : state) benchmark::DoNotOptimize(field->getEventText(kLoopRow, 3));
}
BENCHMARK(BM_FetchOneLine)->Unit(benchmark::kMicrosecond);

// The floor of one fetch: the same cell from a statement the benchmark keeps prepared.
void BM_SelectOneCellOnAKeptConnection(benchmark::State& state) {
    const bench::KeptConnection connection =
        bench::KeptConnection::contentAlone(loopField().fixture().content().workingDbPath());
    const bench::KeptStatement cell(connection, "SELECT event4 FROM main.table_event WHERE no = ?1");
    for (auto _ : state) {
        sqlite3_bind_int(cell.get(), 1, kLoopRow);
        benchmark::DoNotOptimize(cell.firstText());
    }
}
BENCHMARK(BM_SelectOneCellOnAKeptConnection)->Unit(benchmark::kMicrosecond);

// From memory, as a call-back list dispatches: the list's flag keeps each continue step from
// fetching the next line.
void dispatchFromMemory(benchmark::State& state, bool throughTable) {
    Dungeon* field = loopField().field();
    const std::vector<std::string> lines(kCommands, kCommand);
    const script::Handler handler = script::findKeyword(kCommand)->handler;
    field->isCallBackRunning = true;
    NoObserver quiet;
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
    countLines(state, kCommands);
}

void BM_DispatchFromMemory(benchmark::State& state) { dispatchFromMemory(state, true); }
void BM_HandlersCalledDirectly(benchmark::State& state) { dispatchFromMemory(state, false); }
BENCHMARK(BM_DispatchFromMemory)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandlersCalledDirectly)->Unit(benchmark::kMicrosecond);

// One frame of the field while the two-line loop runs: the loop never waits, so only the
// interpreter's bound on lines per frame lets the frame end.
void BM_FrameOfALoopThatNeverWaits(benchmark::State& state) {
    testenv::ScriptHarness& h = loopField();
    NoObserver quiet;
    h.fixture().game().money = 0;
    h.start(kNeverWaitingRow);
    for (auto _ : state) h.fixture().step(1);
    if (!h.field()->isEventRunning) state.SkipWithError("the loop ended");
    h.fixture().game().money = 1;
    while (h.field()->isEventRunning) h.fixture().step(1);
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FrameOfALoopThatNeverWaits)->Unit(benchmark::kMillisecond);

// The same frame with no script running: what a frame costs besides the interpreter.
void BM_FrameOfTheIdleField(benchmark::State& state) {
    testenv::ScriptHarness& h = loopField();
    NoObserver quiet;
    for (auto _ : state) h.fixture().step(1);
    state.counters["frames/s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FrameOfTheIdleField)->Unit(benchmark::kMillisecond);

}  // namespace
