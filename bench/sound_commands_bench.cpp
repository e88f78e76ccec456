// A "#BGM:" line of three pieces while five tracks are listed: the first track, a second track
// that follows it in step, and a fade of a third; with the bookkeeping of the running game's
// music lists after the line. Every track is one of the five, so each run finds the same state.
//
// The line is dispatched from memory with the call-back flag set, as a call-back list does, so
// its continue step fetches no further line.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "tests/support/ScriptHarness.h"

namespace {

testenv::ScriptHarness& field() {
    static std::unique_ptr<testenv::ScriptHarness> harness = [] {
        auto h = std::make_unique<testenv::ScriptHarness>();
        h->addRow(5, {"#wait"});
        h->traceLimit = 0;
        for (int i = 1; i <= 5; ++i) h->fixture().writeMusic("t" + std::to_string(i) + ".ogg");
        pf::Log::setEcho(false);
        h->enter();
        return h;
    }();
    return *harness;
}

void BM_MusicLineOfThreePiecesWithFiveTracksListed(benchmark::State& state) {
    Dungeon* scene = field().field();
    const auto observer = Dungeon::scriptHooks.runLine;
    Dungeon::scriptHooks.runLine = nullptr;
    scene->isCallBackRunning = true;
    scene->runEvent("#BGM:t1.ogg\n#BGM:t2.ogg\n#BGM:t3.ogg\n#BGM:t4.ogg\n#BGM:t5.ogg");
    const std::string line = "#BGM:t1.ogg\n音量:0.8\n#BGM:t2.ogg\n音量:0.5\n#BGM:t3.ogg\n音量:0.2\nフェード:2";
    for (auto _ : state) benchmark::DoNotOptimize(scene->runEvent(line));
    if (field().fixture().game().current_bgms != "t1.ogg,t2.ogg,t3.ogg,t4.ogg,t5.ogg") state.SkipWithError("the tracks changed");
    scene->isCallBackRunning = false;
    Dungeon::scriptHooks.runLine = observer;
}
BENCHMARK(BM_MusicLineOfThreePiecesWithFiveTracksListed)->Unit(benchmark::kMicrosecond);

}  // namespace
