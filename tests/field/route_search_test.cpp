/*
 * Checks the search for walkable routes on two levels: the search itself on hand-written and
 * random grids, and Dungeon::getRoute on a running field. Grids are indexed row first, grid[y][x],
 * while tiles are written (x, y). A route holds both ends, goal first, and an empty one means that
 * there is no way. The scene tests give the field a player and an open 30 by 20 map, because
 * getRoute takes its bounds from the player's area unless an event is running. It leaves its state
 * in routeSearch, where the tests read it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "field/RouteSearch.h"
#include "platform/core/Director.h"
#include "platform/services/Random.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/support/BreadthFirstRoute.h"

using pf::Vec2;
using Route = std::vector<Vec2>;

namespace {

// Rows of a grid: '.' free, '#' a wall (1), '-' a passable event (-1), 'E' a blocking event (12).
MapGrid gridOf(const std::vector<std::string>& rows) {
    MapGrid grid;
    for (const std::string& row : rows) {
        std::vector<int> cells;
        // Any other character counts as free. A string is one row of the map, and the rows must be
        // equally long, since widthOf() measures the first one only.
        for (const char c : row) cells.push_back(c == '#' ? 1 : c == '-' ? -1 : c == 'E' ? 12 : 0);
        grid.push_back(cells);
    }
    return grid;
}

MapGrid openGrid(int width, int height) { return MapGrid(size_t(height), std::vector<int>(size_t(width), 0)); }

int widthOf(const MapGrid& grid) { return grid.empty() ? 0 : int(grid[0].size()); }

int heightOf(const MapGrid& grid) { return int(grid.size()); }

// A search over the whole grid.
Route routeOn(const MapGrid& grid, Vec2 start, Vec2 goal) {
    // The bounds are inclusive, hence the last column and row and not the width and height.
    return findRoute(grid, widthOf(grid), heightOf(grid), start, goal, Vec2(0, 0),
                     Vec2(float(widthOf(grid) - 1), float(heightOf(grid) - 1)));
}

std::string text(const Route& route) {
    std::string out;
    for (const Vec2& p : route) out += "(" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + ")";
    return out;
}

// ---- the pure search ----

TEST(RouteSearch, TiesGoToTheSmallestXThenYAndRoutesRunFromGoalToStart) {
    const MapGrid open = openGrid(10, 10);
    const struct {
        Vec2 start, goal;
        Route expected;
    } cases[] = {
        {{2, 2}, {5, 2}, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
        {{0, 0}, {1, 1}, {{1, 1}, {0, 1}, {0, 0}}},  // (0, 1) before (1, 0): smaller x
        {{9, 0}, {8, 1}, {{8, 1}, {8, 0}, {9, 0}}},  // (8, 0) before (9, 1)
        {{4, 4}, {4, 4}, {{4, 4}}},
        {{3, 5}, {3, 2}, {{3, 2}, {3, 3}, {3, 4}, {3, 5}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(routeOn(open, c.start, c.goal)), text(c.expected)) << text({c.start, c.goal});
    }
}

TEST(RouteSearch, GridValuesBelowOneAreFreeAndTheStartIsNeverTested) {
    // In the third column only the -1 at (2, 0) can be entered, so a way from the left part to the
    // right one leads through it. From (0, 1) to (4, 1) that is (0,1) (1,1) (1,0) (2,0) (3,0)
    // (3,1) (4,1), seven tiles.
    const MapGrid grid = gridOf({
        "#.-.E",
        "..#..",
        "-.#.#",
    });
    const struct {
        const char* why;
        Vec2 start, goal;
        size_t length;  // tiles, both ends included; 0 for no route
    } cases[] = {
        {"a passable event (-1) is entered", {1, 1}, {2, 0}, 3},
        {"a goal holding a wall", {1, 1}, {2, 1}, 0},
        {"a goal holding a blocking event", {3, 0}, {4, 0}, 0},
        {"the start may stand on a wall", {0, 0}, {1, 0}, 2},
        {"around the wall", {1, 0}, {3, 1}, 4},
        {"the long way round", {0, 1}, {4, 1}, 7},
        {"start off the grid, next to it", {-1, 1}, {0, 1}, 2},
        {"start off the grid, not next to it", {-3, 1}, {0, 1}, 0},
        {"goal off the grid", {1, 1}, {5, 1}, 0},
        {"goal off the grid, above", {1, 1}, {1, -1}, 0},
    };
    for (const auto& c : cases) {
        const Route route = routeOn(grid, c.start, c.goal);
        EXPECT_EQ(route.size(), c.length) << c.why << ": " << text(route);
        if (!route.empty()) {
            EXPECT_EQ(route.front(), c.goal) << c.why;
            EXPECT_EQ(route.back(), c.start) << c.why;
        }
    }
}

TEST(RouteSearch, OneTileMap) {
    const MapGrid single = openGrid(1, 1);
    EXPECT_EQ(text(routeOn(single, {0, 0}, {0, 0})), "(0,0)");
    EXPECT_TRUE(routeOn(single, {0, 0}, {1, 0}).empty());
    EXPECT_EQ(text(routeOn(single, {0, -1}, {0, 0})), "(0,0)(0,-1)");
    EXPECT_TRUE(routeOn(MapGrid{}, {0, 0}, {1, 1}).empty()) << "no grid at all";
    EXPECT_EQ(text(routeOn(MapGrid{}, {2, 2}, {2, 2})), "(2,2)") << "start = goal needs no grid";
}

TEST(RouteSearch, BoundsLimitTheTilesEnteredButNotTheStart) {
    const MapGrid open = openGrid(20, 10);
    // Tiles 0 to 9 of a map 20 wide. Going from x 8 to x 11 would enter x 10 and is refused, while
    // a start at x 10 is accepted because the first tile entered is x 9.
    const Vec2 low(0, 0), high(9, 9);
    EXPECT_TRUE(findRoute(open, 20, 10, {8, 3}, {11, 3}, low, high).empty()) << "the next area";
    EXPECT_EQ(findRoute(open, 20, 10, {8, 3}, {11, 3}, low, {19, 9}).size(), 4u);
    EXPECT_EQ(text(findRoute(open, 20, 10, {10, 3}, {8, 3}, low, high)), "(8,3)(9,3)(10,3)");
    EXPECT_TRUE(findRoute(open, 20, 10, {10, 3}, {11, 3}, low, high).empty());
    // Bounds reaching past the map stop at its edge.
    EXPECT_TRUE(findRoute(open, 20, 10, {19, 9}, {20, 9}, {10, 0}, {29, 19}).empty());
}

// Random grids and pairs: every route is a shortest one, as a breadth-first search finds it,
// and walks only over enterable neighbouring tiles.
TEST(RouteSearch, LengthsAgreeWithBreadthFirstSearch) {
    pf::Random::seed(2024);
    testsupport::BreadthFirstRoute breadthFirst;
    // One object serves all 1000 searches, 25 pairs on each of 40 grids, so anything left over
    // from an earlier search could show as a wrong length.
    RouteSearch search;
    for (int round = 0; round < 40; ++round) {
        const int width = pf::Random::uniformInt(1, 30);
        const int height = pf::Random::uniformInt(1, 20);
        MapGrid grid = openGrid(width, height);
        for (auto& row : grid) {
            // About 30 cells in 100 are blocked, with values from 1 to 9; the others get 0, -1 or
            // -2 and can be entered.
            for (int& cell : row) cell = pf::Random::uniformInt(0, 99) < 30 ? pf::Random::uniformInt(1, 9) : -pf::Random::uniformInt(0, 2);
        }
        // The bounds may begin before the map or reach past it, and start and goal may lie just
        // off it, so the comparison covers those cases too.
        const Vec2 low(float(pf::Random::uniformInt(-2, 5)), float(pf::Random::uniformInt(-2, 5)));
        const Vec2 high = low + Vec2(float(pf::Random::uniformInt(0, 12)), float(pf::Random::uniformInt(0, 12)));
        for (int pair = 0; pair < 25; ++pair) {
            const Vec2 start(float(pf::Random::uniformInt(-1, width)), float(pf::Random::uniformInt(-1, height)));
            const Vec2 goal(float(pf::Random::uniformInt(-1, width)), float(pf::Random::uniformInt(-1, height)));
            search.prepare(start, goal, low, high, width, height);
            // Nothing is traced after a failed search, so the route must already be empty from
            // prepare() for the sizes to agree.
            if (search.search(grid, width, height)) search.trace(search.goal);
            const Route& route = search.route;
            const Route expected = breadthFirst.find(grid, width, height, start, goal, low, high);
            // Lengths are compared and not tiles, because there can be several shortest routes and
            // the two searches may pick different ones.
            ASSERT_EQ(route.size(), expected.size()) << "round " << round << " " << text({start, goal});
            // The last tile is the start, which may stand on a wall or outside the bounds. It is
            // reached only as b, for the neighbour check, and never as a. Adding 1 to i, instead
            // of taking 1 from the size, keeps an empty route from wrapping around.
            for (size_t i = 0; i + 1 < route.size(); ++i) {
                const Vec2 a = route[i], b = route[i + 1];
                EXPECT_EQ(std::abs(a.x - b.x) + std::abs(a.y - b.y), 1) << text(route);
                EXPECT_TRUE(a.x >= low.x && a.y >= low.y && a.x <= high.x && a.y <= high.y) << text(route);
                EXPECT_LT(grid[size_t(a.y)][size_t(a.x)], 1) << text(route);
            }
        }
    }
}

// ---- the field scene's wrapper ----

class DungeonRouteTest : public fixtures::EngineFilesTest {
protected:
    // The picture is written before CEvent::create asks for it. The open map goes in last, so a
    // test starts without walls and adds its own.
    void SetUp() override {
        EngineFilesTest::SetUp();
        pf::Director::instance().reset();
        pf::Director::instance().runWithScene(Dungeon::createScene());
        field = Dungeon::getRunning();
        ASSERT_NE(field, nullptr);
        writePackagedPng("hero.png", fixtures::Image::filled(64, 128, {1, 1, 1, 255}));
        field->player = CEvent::create("hero.png", 0);
        ASSERT_NE(field->player, nullptr);
        field->addChild(field->player);
        field->mapData = openGrid(30, 20);
    }
    void TearDown() override {
        pf::Director::instance().reset();
        EngineFilesTest::TearDown();
    }

    Dungeon* field = nullptr;
};

TEST_F(DungeonRouteTest, OutsideScriptsRoutesStayInThePlayersArea) {
    field->player->setPos(Vec2(12, 3));
    EXPECT_EQ(text(field->getRoute({12, 3}, {10, 3})), "(10,3)(11,3)(12,3)");
    EXPECT_TRUE(field->getRoute({12, 3}, {9, 3}).empty()) << "the area to the left";
    EXPECT_TRUE(field->getRoute({12, 9}, {12, 10}).empty()) << "the area below";

    // A walker elsewhere is still bounded by the player's area, and its own tile is not tested.
    EXPECT_EQ(text(field->getRoute({9, 3}, {10, 3})), "(10,3)(9,3)");
    EXPECT_TRUE(field->getRoute({9, 3}, {8, 3}).empty());

    field->isEventRunning = true;
    EXPECT_EQ(field->getRoute({12, 9}, {12, 10}).size(), 2u) << "a script may use the whole map";
    // 29 steps across and 19 down make 48, and the start tile is counted as well: 49.
    EXPECT_EQ(field->getRoute({0, 0}, {29, 19}).size(), 49u);
    EXPECT_EQ(field->routeSearch.route.size(), 49u) << "the state keeps the last route";
    EXPECT_EQ(field->routeSearch.minPos, Vec2(0, 0));
    EXPECT_EQ(field->routeSearch.maxPos, Vec2(29, 19));
}

TEST_F(DungeonRouteTest, TheSearchStateKeepsItsNodes) {
    field->getRoute({2, 2}, {5, 2});
    // A reference to the field's own state, so another getRoute call would change what is read
    // here.
    const Dungeon::AMAP& search = field->routeSearch;
    // Along the straight line the cost rises by one as the estimate falls by one, so their sum
    // stays 3, the number of steps. The start has no parent, which is kept as (-1, -1).
    const struct {
        Vec2 tile;
        Vec2 parent;
        int cost, estimate;
    } closed[] = {{{2, 2}, {-1, -1}, 0, 3}, {{3, 2}, {2, 2}, 1, 2}, {{4, 2}, {3, 2}, 2, 1}, {{5, 2}, {4, 2}, 3, 0}};
    for (const auto& c : closed) {
        ASSERT_TRUE(search.closedNodes.contains(int(c.tile.x), int(c.tile.y))) << text({c.tile});
        const Dungeon::ANODE node = search.closedNodes.at(int(c.tile.x), int(c.tile.y));
        EXPECT_EQ(node.pos, c.tile);
        EXPECT_EQ(node.parentPos, c.parent);
        EXPECT_EQ(node.cost, c.cost);
        EXPECT_EQ(node.estimate, c.estimate);
        EXPECT_FALSE(search.openNodes.contains(int(c.tile.x), int(c.tile.y)));
    }
    // The neighbours above the straight line were opened (value 5) but never expanded.
    EXPECT_TRUE(search.openNodes.contains(3, 1));
    // The tile is two steps from the start and three from the goal, 2 + 3 = 5. The tiles on the
    // line have 3, so the goal is reached before this one gets its turn.
    EXPECT_EQ(search.openNodes.at(3, 1).value(), 5);
    EXPECT_FALSE(search.closedNodes.contains(3, 1));
}

TEST_F(DungeonRouteTest, EachSearchStartsFromScratch) {
    // Row 4, column 5: the wall is on tile (5, 4), the goal of the first search. It stays there
    // for the second one, which ends a tile earlier.
    field->mapData[4][5] = 1;
    EXPECT_TRUE(field->getRoute({2, 4}, {5, 4}).empty());
    EXPECT_TRUE(field->routeSearch.route.empty());
    EXPECT_EQ(field->getRoute({2, 4}, {4, 4}).size(), 3u);
    EXPECT_EQ(field->routeSearch.start, Vec2(2, 4));
    EXPECT_EQ(field->routeSearch.goal, Vec2(4, 4));
    // Only the pointer is cleared; the node stays a child of the field. The same call gave three
    // tiles above, so the empty route comes from the missing player alone.
    field->player = nullptr;
    EXPECT_TRUE(field->getRoute({2, 4}, {4, 4}).empty()) << "no player, no area";
}

}  // namespace
