// Repeating effects during a script: 10 events fading, tinting, scaling and blinking back and forth,
// and a 10 x 10 block of tiles of the map doing the same, each frame; then the same while a stop
// command waits for all of them, polling every 0.01 s.
//
// A frame of the director at 60 frames a second holds the field's 0.01-second updates (about
// two of them) and the action updates of the 110 cycles; its budget is a 16.7 ms frame, the
// field update's 1 % of it: 167 us.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "tests/support/FieldFixture.h"

namespace {

constexpr int kSide = 10;
constexpr int kEvents = 10;
constexpr float kFrame = 1.0f / 60;
constexpr float kUpdate = 0.01f;

struct RepeatingField {
    testenv::FieldFixture fixture;
    Dungeon* field = nullptr;

    // `cycleSeconds` is the time of one way of each cycle.
    explicit RepeatingField(const std::string& cycleSeconds) {
        fixture.writeMap("field.tmx", kSide, kSide,
                         {testenv::filledLayer("bg", kSide, kSide, 1), testenv::filledLayer("obj", kSide, kSide, 2)});
        fixture.writeImage("npc.png", 64, 128);
        fixture.addMap({});
        for (int no = 1; no <= kEvents; ++no) {
            testenv::EventRow row;
            row.no = no, row.posX = no - 1, row.posY = no % 3, row.startType = 0;
            fixture.addEvent(row);
        }
        field = fixture.enter();
        fixture.runPastStartDelay();
        const std::string keys = "\n透明:80\n色:[120,160,255]\nサイズ:2.5\n点滅:2\n時間:" + cycleSeconds +
                                 "\nリピート:する\n非同期:する";
        std::string line;
        for (int no = 1; no <= kEvents; ++no) line += "#エフェクト:\n誰:" + std::to_string(no) + keys;
        field->runEventEffect(line);
        field->runEventSetMapInfo("#マップ情報変更:\n取得レイヤー:obj" + keys);
        field->isEventRunning = true;  // as while a script runs
    }
    void stopAll() {
        std::string who;
        for (int no = 1; no <= kEvents; ++no) who += std::to_string(no) + ",";
        field->runEventEffectStop("#エフェクトリピート停止:\n誰:" + who);
        field->runEventSetMapInfo("#マップ情報変更:\n取得レイヤー:obj\nリピート:停止");
        field->isEventRunning = true;
    }
};

void BM_RepeatingEffectsFrame(benchmark::State& state) {
    RepeatingField repeating("0.5");
    for (auto _ : state) pf::Director::instance().stepFrame(kFrame);
    state.counters["cycles"] = double(kEvents + kSide * kSide);
    // Somewhere in their cycles: neither at the start nor at the end look.
    state.counters["event_opacity"] = repeating.field->getEvent(1)->getOpacity();
}

void BM_RepeatingEffectsFieldUpdate(benchmark::State& state) {
    RepeatingField repeating("0.5");
    for (auto _ : state) repeating.field->tick(kUpdate);
}

// Cycles long enough that the stop never ends during the run: every frame polls all 110.
void BM_StopWaitFrame(benchmark::State& state) {
    RepeatingField repeating("100000");
    repeating.stopAll();
    for (auto _ : state) pf::Director::instance().stepFrame(kFrame);
}

void BM_StopWaitFieldUpdate(benchmark::State& state) {
    RepeatingField repeating("100000");
    repeating.stopAll();
    for (auto _ : state) repeating.field->tick(kUpdate);
}

}  // namespace

BENCHMARK(BM_RepeatingEffectsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepeatingEffectsFieldUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StopWaitFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StopWaitFieldUpdate)->Unit(benchmark::kMicrosecond);
