// The field's work when the player arrives on a tile, the timer pass of an update, and one
// revival step.
//
// The map: 100 x 100 tiles in three layers ("bg", "fg", "hit"), every ground tile carrying a
// "footsteps" property and no tile lists; 200 map events, 20 of them asynchronous and 30 of
// them beaten enemies with a revival record, none on the player's tile.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "tests/support/FieldFixture.h"

namespace {

constexpr int kSide = 100;
constexpr int kEvents = 200;
constexpr int kAsync = 20;
constexpr int kEnemies = 30;
constexpr int kTimers = 20;

struct ArrivalField {
    testenv::FieldFixture fixture;
    Dungeon* field = nullptr;

    ArrivalField() {
        fixture.setTileProperties(1, {{"footsteps", "音:step.ogg$速さ:6$間隔:2"}});
        fixture.writeMap("field.tmx", kSide, kSide,
                         {testenv::filledLayer("bg", kSide, kSide, 1), testenv::filledLayer("fg", kSide, kSide, 2),
                          testenv::filledLayer("hit", kSide, kSide, 0)});
        fixture.writeImage("npc.png", 64, 128);
        fixture.addMap({});
        fixture.addEnemy({});
        for (int no = 1; no <= kEvents; ++no) {
            testenv::EventRow row;
            row.no = no, row.posX = (no * 7) % kSide, row.posY = no / 2;
            if (no <= kAsync) row.startType = 6, row.lines = {"#async"};
            if (no > kAsync && no <= kAsync + kEnemies) row.enemyNo = 1;
            fixture.addEvent(row);
        }
        fixture.game().map_pos_x = 55, fixture.game().map_pos_y = 99;
        for (int i = 0; i < kTimers; ++i) {
            STRUCT_TIMER timer;
            timer.tag = "t" + std::to_string(i);
            timer.start_time = INT64_MAX / 2;
            timer.order_text = "#never";
            timer.is_finished = false;
            fixture.game().timers.push_back(timer);
        }
        field = fixture.enter();
        fixture.runPastStartDelay();
    }
};

// Terrain refresh for the tile ahead, the tile lists and the asynchronous scan.
void BM_FieldArrival(benchmark::State& state) {
    ArrivalField arrival;
    Dungeon* field = arrival.field;
    CEvent* player = field->player;
    player->moveData.route = {{56, 99}};
    for (auto _ : state) {
        field->updateTerrainEffect(player);
        field->runTerrainEffectEvent();
        field->runAsyncEvent();
    }
    state.counters["events"] = double(field->events.size());
    state.counters["layers"] = double(field->mapLayers.size());
}

void BM_FieldTimerPassNoneDue(benchmark::State& state) {
    ArrivalField arrival;
    for (auto _ : state) arrival.field->progressTimer();
    state.counters["timers"] = double(arrival.fixture.game().timers.size());
}

// The counts never run out, so every step walks all 30 records.
void BM_FieldRevivalStep(benchmark::State& state) {
    ArrivalField arrival;
    std::vector<STRUCT_TMP_ENEMY_DATA>& records = arrival.fixture.game().tmp_enemies;
    records.clear();
    for (int no = kAsync + 1; no <= kAsync + kEnemies; ++no) records.push_back({no, 0, "", 1 << 30});
    for (auto _ : state) arrival.field->proceedTmpEnemyRestoreCount(false);
    state.counters["records"] = double(records.size());
}

}  // namespace

BENCHMARK(BM_FieldArrival)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldTimerPassNoneDue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldRevivalStep)->Unit(benchmark::kMicrosecond);
