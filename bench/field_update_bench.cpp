// The field's 0.01-second update on a busy map, a frame of it drawn (whole, and our own share
// apart from the driver's), and a tap on an event behind walls.
//
// The busy map: 30 x 20 tiles, 100 visible events with walking sheets stepping at the default
// interval (20 of them with idle actions that face the player or another event), 10 map events
// walking back and forth, the player standing on its tile (so the timer pass runs every update),
// 20 timers that are not due. The menu bar holds no badges (menu_bar_bench measures the badge
// update with five timer badges).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/NoDriverRenderer.h"
#include "data/GC.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/gl/HeadlessHost.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/FieldFixture.h"

namespace {

constexpr int kWidth = 30;
constexpr int kHeight = 20;
constexpr int kSteppers = 100;
constexpr int kIdle = 20;
constexpr int kWalkers = 10;
constexpr int kTimers = 20;
constexpr float kUpdate = 0.01f;

// A route that goes back and forth between two tiles, long enough for thousands of updates.
std::vector<pf::Vec2> backAndForth(const CEvent& walker) {
    const pf::Vec2 home(float(walker.tilePos.x), float(walker.tilePos.y));
    std::vector<pf::Vec2> route;
    for (int i = 0; i < 1000; ++i) route.push_back(i % 2 == 0 ? home + pf::Vec2(1, 0) : home);
    return route;
}

struct BusyField {
    testenv::FieldFixture fixture;
    Dungeon* field = nullptr;
    std::vector<CEvent*> walkers;
    std::vector<std::vector<pf::Vec2>> routes;

    BusyField() {
        GC::DEFAULT_STEP_INTERVAL = 0.5f;
        fixture.writeMap("field.tmx", kWidth, kHeight,
                         {testenv::filledLayer("bg", kWidth, kHeight, 1), testenv::filledLayer("hit", kWidth, kHeight, 0)});
        fixture.writeImage("npc.png", 64, 128);
        fixture.addMap({});
        // Steppers on the rows 0 to 9, three columns apart from the walkers' lanes on rows 12 to 19.
        for (int no = 1; no <= kSteppers; ++no) {
            testenv::EventRow row;
            row.no = no, row.posX = (no - 1) % kWidth, row.posY = (no - 1) / kWidth * 3;
            if (no <= kIdle) row.option = no % 2 ? "#向き変化:タイプ:PLAYER\n" : "#向き変化:タイプ:" + std::to_string(no + 40) + "\n";
            fixture.addEvent(row);
        }
        for (int i = 0; i < kWalkers; ++i) {
            testenv::EventRow row;
            row.no = kSteppers + 1 + i, row.posX = 2 + 3 * (i % 9), row.posY = 12 + i / 9 * 4, row.collisionType = 1;
            fixture.addEvent(row);
        }
        fixture.game().map_pos_x = 15, fixture.game().map_pos_y = 11;
        for (int i = 0; i < kTimers; ++i) {
            STRUCT_TIMER timer;
            timer.tag = "t" + std::to_string(i);
            timer.start_time = INT64_MAX / 2;  // far ahead
            timer.is_finished = false;
            fixture.game().timers.push_back(timer);
        }
        field = fixture.enter();
        fixture.runPastStartDelay();
        for (int i = 0; i < kWalkers; ++i) {
            CEvent* walker = field->getEvent(kSteppers + 1 + i);
            walkers.push_back(walker);
            routes.push_back(backAndForth(*walker));
            walker->moveData.route = routes.back();
            field->movingEvents.push_back(walker);
        }
    }

    // Keeps every walker on its way; a refill comes once in thousands of updates.
    void keepWalking() {
        for (size_t i = 0; i < walkers.size(); ++i) {
            if (walkers[i]->moveData.route.size() < 4) {
                walkers[i]->moveData.route = routes[i];
                if (field->movingEvents.size() < walkers.size()) field->movingEvents.push_back(walkers[i]);
            }
        }
    }
};

// The field's own work of one frame at 60 frames a second: two updates.
void BM_FieldTwoUpdates(benchmark::State& state) {
    BusyField busy;
    for (auto _ : state) {
        busy.field->tick(kUpdate);
        busy.field->tick(kUpdate);
        busy.keepWalking();
    }
    state.counters["walkers"] = double(busy.field->movingEvents.size());
    state.counters["idle"] = double(busy.field->actionEvents.size());
}

// A whole engine frame of 1/60 s: the scheduler's one or two updates, the actions, the pool.
void BM_FieldEngineFrame(benchmark::State& state) {
    BusyField busy;
    for (auto _ : state) {
        pf::Director::instance().stepFrame(1.0f / 60);
        busy.keepWalking();
    }
}

// A frame of the busy field drawn: what the renderer is handed each frame, the sprites and the
// cells of the tile layers.
void reportDrawing(benchmark::State& state, const pf::RenderStats& before, const pf::RenderStats& after) {
    const double frames = double(state.iterations());
    state.counters["draw_calls"] = double(after.drawCalls - before.drawCalls) / frames;
    state.counters["quads"] = double(after.quads - before.quads) / frames;
}

void drawFrames(benchmark::State& state, BusyField& busy, pf::Renderer& renderer, const std::function<void()>& finish) {
    pf::Director& director = pf::Director::instance();
    director.setRenderer(&renderer);
    director.stepFrame(1.0f / 60);  // uploads the pictures and the glyphs
    const pf::RenderStats before = renderer.stats();
    for (auto _ : state) {
        director.stepFrame(1.0f / 60);
        finish();
        busy.keepWalking();
    }
    reportDrawing(state, before, renderer.stats());
    director.setRenderer(nullptr);
}

void BM_FieldFrameDrawn(benchmark::State& state) {
    std::string error;
    pf::HeadlessHost* host = fixtures::sharedHeadlessHost(error);
    if (!host) return state.SkipWithError(error.c_str());
    BusyField busy;
    drawFrames(state, busy, host->renderer(), [host] { host->renderer().finish(); });
}

void BM_FieldFrameOwnDrawing(benchmark::State& state) {
    BusyField busy;
    bench::NoDriverRenderer renderer;
    drawFrames(state, busy, renderer, [] {});
}

// The walking step alone: ten walkers, one update.
void BM_FieldWalkingUpdate(benchmark::State& state) {
    BusyField busy;
    for (auto _ : state) {
        busy.field->tickMoveEvent();
        busy.keepWalking();
    }
}

// A tap on a character whose four neighbours lie behind a wall with one opening: each
// neighbour's route goes round the wall.
void BM_FieldTapBehindWalls(benchmark::State& state) {
    testenv::FieldFixture fixture;
    testenv::MapLayer hit = testenv::filledLayer("hit", kWidth, kHeight, 0);
    for (int y = 0; y < 9; ++y) hit.rows[size_t(y)][4] = 5;  // a wall down x = 4, open at y = 9
    fixture.writeMap("field.tmx", kWidth, kHeight, {testenv::filledLayer("bg", kWidth, kHeight, 1), hit});
    fixture.writeImage("npc.png", 64, 128);
    fixture.addMap({});
    testenv::EventRow row;
    row.no = 1, row.posX = 7, row.posY = 2, row.collisionType = 1;
    fixture.addEvent(row);
    fixture.game().map_pos_x = 1, fixture.game().map_pos_y = 1;
    Dungeon* field = fixture.enter();
    fixture.runPastStartDelay();
    size_t routeLength = 0;
    for (auto _ : state) {
        field->searchNextTPosRoute({7, 2});
        routeLength = field->player->moveData.route.size();
        field->movingEvents.clear();
    }
    state.counters["route"] = double(routeLength);
}

}  // namespace

BENCHMARK(BM_FieldTwoUpdates)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldEngineFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldFrameDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldFrameOwnDrawing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldWalkingUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FieldTapBehindWalls)->Unit(benchmark::kMicrosecond);
