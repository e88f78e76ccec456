// The move command with six walkers across a 20 x 20 map during a script: its set-up (six route
// searches round a wall over the whole map) and the field update while the six walk.
//
// The map: a wall down column 10 from the top to row 16, open below it; the walkers stand on
// column 1, rows 2 to 12, and walk to column 18 of their rows, so each route goes round the
// wall's end. The field tick's budget is 1 % of a 16.7 ms frame: 167 us.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "tests/support/FieldFixture.h"

namespace {

constexpr int kSide = 20;
constexpr int kWalkers = 6;
constexpr int kWallColumn = 10;
constexpr int kWallEnd = 16;
constexpr float kUpdate = 0.01f;

int rowOf(int walker) { return 2 + 2 * walker; }

// One line that moves every walker to the column, each along its own row.
std::string moveLine(int column) {
    std::string line;
    for (int i = 0; i < kWalkers; ++i) {
        line += "#移動:\n誰:" + std::to_string(i + 1) + "\nx:" + std::to_string(column) +
                "\ny:" + std::to_string(rowOf(i)) + "\n";
    }
    return line;
}

struct WalkingField {
    testenv::FieldFixture fixture;
    Dungeon* field = nullptr;
    std::vector<CEvent*> walkers;
    int goalColumn = 18;

    WalkingField() {
        testenv::MapLayer hit = testenv::filledLayer("hit", kSide, kSide, 0);
        for (int y = 0; y <= kWallEnd; ++y) hit.rows[size_t(y)][kWallColumn] = 5;
        fixture.writeMap("field.tmx", kSide, kSide, {testenv::filledLayer("bg", kSide, kSide, 1), hit});
        fixture.writeImage("npc.png", 64, 128);
        fixture.addMap({});
        for (int i = 0; i < kWalkers; ++i) {
            testenv::EventRow row;
            row.no = i + 1, row.posX = 1, row.posY = rowOf(i), row.startType = 0;
            fixture.addEvent(row);
        }
        fixture.game().map_pos_x = 0, fixture.game().map_pos_y = 19;
        field = fixture.enter();
        fixture.runPastStartDelay();
        // As while a script runs: the route search may use the whole map.
        field->isEventRunning = true;
        for (int i = 0; i < kWalkers; ++i) walkers.push_back(field->getEvent(i + 1));
    }

    // Sends the walkers across, or back once they are over.
    void move() {
        field->runEventMove(moveLine(goalColumn));
        goalColumn = goalColumn == 18 ? 1 : 18;
    }
    bool isNearlyThere() const {
        for (const CEvent* walker : walkers) {
            if (walker->moveData.route.size() < 3) return true;
        }
        return false;
    }
};

// The command's own work: six set-ups with their route searches, from the walkers' tiles.
void BM_MoveCommandSetUp(benchmark::State& state) {
    WalkingField walking;
    size_t points = 0;
    for (auto _ : state) {
        walking.field->runEventMove(moveLine(18));
        points = 0;
        for (const CEvent* walker : walking.walkers) points += walker->moveData.route.size();
    }
    state.counters["route_points"] = double(points);
}

// One field update while the six walk, the command waiting for them.
void BM_MoveCommandFieldUpdate(benchmark::State& state) {
    WalkingField walking;
    walking.move();
    for (auto _ : state) {
        walking.field->tick(kUpdate);
        if (walking.isNearlyThere()) {
            state.PauseTiming();
            walking.move();
            state.ResumeTiming();
        }
    }
    state.counters["walkers"] = double(walking.field->movingEvents.size());
}

// The walking step alone within that update.
void BM_MoveCommandWalkingStep(benchmark::State& state) {
    WalkingField walking;
    walking.move();
    for (auto _ : state) {
        walking.field->tickMoveEvent();
        if (walking.isNearlyThere()) {
            state.PauseTiming();
            walking.move();
            state.ResumeTiming();
        }
    }
}

}  // namespace

BENCHMARK(BM_MoveCommandSetUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveCommandFieldUpdate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveCommandWalkingStep)->Unit(benchmark::kMicrosecond);
