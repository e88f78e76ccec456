// The field's A* route search against a plain breadth-first search over the same grid and
// bounds: corner to corner of an open 10 x 10 area, through a serpentine maze, towards a goal
// that cannot be reached, and over a whole 100 x 100 map as during a script.
#include <benchmark/benchmark.h>

#include "field/RouteSearch.h"
#include "platform/services/Random.h"
#include "tests/support/BreadthFirstRoute.h"

namespace {

struct Case {
    MapGrid grid;
    pf::Vec2 start, goal, minPos, maxPos;
};

MapGrid openGrid(int width, int height) { return MapGrid(size_t(height), std::vector<int>(size_t(width), 0)); }

// The top-left area of a 30 x 20 map, as the player's screen.
Case areaCase(MapGrid grid, pf::Vec2 goal) { return {std::move(grid), {0, 0}, goal, {0, 0}, {9, 9}}; }

Case openArea() { return areaCase(openGrid(30, 20), {9, 9}); }

// Walls down every odd column with the gap alternately at the bottom and at the top.
Case serpentine() {
    MapGrid grid = openGrid(30, 20);
    for (int x = 1; x < 9; x += 2) {
        for (int y = 0; y < 10; ++y) grid[size_t(y)][size_t(x)] = 1;
        grid[size_t(x % 4 == 1 ? 9 : 0)][size_t(x)] = 0;
    }
    return areaCase(std::move(grid), {9, 9});
}

// The goal's corner is walled off: the whole area is searched in vain.
Case unreachable() {
    MapGrid grid = openGrid(30, 20);
    grid[8][9] = grid[9][8] = 1;
    return areaCase(std::move(grid), {9, 9});
}

Case wholeMap(bool walls) {
    MapGrid grid = openGrid(100, 100);
    if (walls) {
        pf::Random::seed(7);
        for (auto& row : grid) {
            for (int& cell : row) cell = pf::Random::uniformInt(0, 99) < 25 ? 1 : 0;
        }
        grid[0][0] = grid[99][99] = 0;
    }
    return {std::move(grid), {0, 0}, {99, 99}, {0, 0}, {99, 99}};
}

Case caseOf(int index) {
    switch (index) {
        case 0: return openArea();
        case 1: return serpentine();
        case 2: return unreachable();
        case 3: return wholeMap(false);
        default: return wholeMap(true);
    }
}

const char* const kNames[] = {"open_area", "serpentine", "unreachable", "map100_open", "map100_walls"};

void BM_AStar(benchmark::State& state) {
    const Case c = caseOf(int(state.range(0)));
    const int width = int(c.grid[0].size()), height = int(c.grid.size());
    RouteSearch search;  // kept between searches, as the field scene keeps its own
    size_t length = 0;
    for (auto _ : state) {
        search.prepare(c.start, c.goal, c.minPos, c.maxPos, width, height);
        if (search.search(c.grid, width, height)) search.trace(search.goal);
        length = search.route.size();
        benchmark::DoNotOptimize(search.route.data());
    }
    state.SetLabel(std::string(kNames[state.range(0)]) + " route " + std::to_string(length));
}

void BM_BreadthFirst(benchmark::State& state) {
    const Case c = caseOf(int(state.range(0)));
    const int width = int(c.grid[0].size()), height = int(c.grid.size());
    testsupport::BreadthFirstRoute search;
    size_t length = 0;
    for (auto _ : state) {
        std::vector<pf::Vec2> route = search.find(c.grid, width, height, c.start, c.goal, c.minPos, c.maxPos);
        length = route.size();
        benchmark::DoNotOptimize(route.data());
    }
    state.SetLabel(std::string(kNames[state.range(0)]) + " route " + std::to_string(length));
}

BENCHMARK(BM_AStar)->DenseRange(0, 4);
BENCHMARK(BM_BreadthFirst)->DenseRange(0, 4);

}  // namespace
