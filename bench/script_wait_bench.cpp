// One engine frame of the field (1/60 s: its one or two 0.01-second updates, the actions, the
// pool) while a script waits on "#停止:", against the same field idle, and against a script
// that waits without any action: the difference of the last two is the pause's own action.
//
// The field: the script harness's 10 x 10 map with 20 map events standing about.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/services/Log.h"
#include "tests/support/ScriptHarness.h"

namespace {

constexpr int kEvents = 20;

// Row 1 starts with the wait; the others only stand on the map.
void runFrames(benchmark::State& state, const std::string& wait) {
    pf::Log::setEcho(false);
    testenv::ScriptHarness h;
    h.addRow(1, {wait, "#wait"});
    for (int no = 2; no <= kEvents; ++no) h.addRow(no, {"#wait"}, no % 10, 2 + no / 10 * 3);
    h.traceLimit = 0;
    Dungeon* field = h.enter();
    if (!field) {
        state.SkipWithError("no field");
        return;
    }
    if (!wait.empty()) h.start(1);
    const int64_t start = pf::Director::instance().elapsedMicros();
    for (auto _ : state) pf::Director::instance().stepFrame(1.0f / 60);
    state.counters["virtual_s"] = double(pf::Director::instance().elapsedMicros() - start) / 1e6;
    // The pause must still hold: the frames measured it, not the script after it.
    if (!wait.empty() && field->currentLine != 0) state.SkipWithError("the wait ended");
    state.counters["actions"] = double(field->getNumberOfRunningActions());
    if (!field->isScheduled("tick")) state.SkipWithError("the field update does not run");
}

void BM_FieldFrameIdle(benchmark::State& state) { runFrames(state, ""); }
void BM_FieldFrameScriptWaitsWithoutAction(benchmark::State& state) { runFrames(state, "#wait"); }
void BM_FieldFrameScriptWaitsOnDelay(benchmark::State& state) { runFrames(state, "#停止:\n時間:1e30"); }

}  // namespace

BENCHMARK(BM_FieldFrameIdle)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldFrameScriptWaitsWithoutAction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldFrameScriptWaitsOnDelay)->Unit(benchmark::kMicrosecond);
