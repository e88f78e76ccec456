// Grid actions on a grid node: their grids, durations and completion on the virtual clock, and
// the corners each effect moves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/actions/Actions.h"
#include "platform/actions/GridActions.h"
#include "platform/graphics/GridNode.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "tests/platform/ActionFixture.h"

using namespace pf;

namespace {

// Puts a fresh grid node into the scene for each test. The action fixture's plain node stays
// available for the test of a grid action on the wrong kind of node.
class GridActionsTest : public ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        // Cleared after the base set-up, because some tests compare the whole log and a line
        // written earlier would break them.
        Log::clear();
        gridNode = GridNode::create();
        scene->addChild(gridNode);
    }

    GridNode* gridNode = nullptr;
};

// A tile shrunk to nothing.
bool isOff(const TileCorners& tile) { return tile[0] == tile[3]; }
// Compares for exact equality, so a tile counts as whole only when its corners are precisely at
// their resting places, not merely close to them.
bool isWhole(const Grid& grid, int x, int y) { return grid.tile(x, y) == grid.originalTile(x, y); }

TEST_F(GridActionsTest, EveryKindBuildsItsGridAndEndsWithItsDuration) {
    struct Case {
        const char* name;
        // A function rather than a ready action, so that each action is made only when its case
        // starts.
        std::function<Tween*()> make;
        Grid::Kind kind;
        GridSize size;
    };
    // The sides differ, so a grid built with columns and rows swapped would fail the size check.
    const GridSize size{4, 3};
    // The splits take a count instead of a size: three rows give a grid 1 wide and 3 high, five
    // columns one 5 wide and 1 high.
    const Case cases[] = {
        {"page", [&] { return act::pageTurn(0.5f, size); }, Grid::Kind::Plain, size},
        {"shaky", [&] { return act::shaky3D(0.5f, size, 5, false); }, Grid::Kind::Plain, size},
        {"shattered", [&] { return act::shatteredTiles3D(0.5f, size, 5, true); }, Grid::Kind::Tiled, size},
        {"shuffle", [&] { return act::shuffleTiles(0.5f, size, 25); }, Grid::Kind::Tiled, size},
        {"fade top right", [&] { return act::fadeOutTopRightTiles(0.5f, size); }, Grid::Kind::Tiled, size},
        {"fade bottom left", [&] { return act::fadeOutBottomLeftTiles(0.5f, size); }, Grid::Kind::Tiled, size},
        {"fade up", [&] { return act::fadeOutUpTiles(0.5f, size); }, Grid::Kind::Tiled, size},
        {"fade down", [&] { return act::fadeOutDownTiles(0.5f, size); }, Grid::Kind::Tiled, size},
        {"turn off", [&] { return act::turnOffTiles(0.5f, size); }, Grid::Kind::Tiled, size},
        {"split rows", [&] { return act::splitRows(0.5f, 3); }, Grid::Kind::Tiled, {1, 3}},
        {"split columns", [&] { return act::splitColumns(0.5f, 5); }, Grid::Kind::Tiled, {5, 1}},
    };
    for (const Case& c : cases) {
        gridNode->stopAllActions();
        bool ended = false;
        // The callback comes second in the sequence, so the flag turns true only once the grid
        // action has finished. It captures a local by reference, so the sequence must not run past
        // this round of the loop.
        gridNode->runAction(act::sequence({c.make(), act::callback([&] { ended = true; })}));
        // At 0.49 of 0.5 seconds the action must still be running. The further 0.01 brings the
        // clock to the full duration, and the flag must be set by then.
        director().advance(0.49);
        ASSERT_NE(gridNode->getGrid(), nullptr) << c.name;
        EXPECT_EQ(gridNode->getGrid()->kind(), c.kind) << c.name;
        EXPECT_EQ(gridNode->getGrid()->size(), c.size) << c.name;
        EXPECT_FALSE(ended) << c.name;
        director().advance(0.01);
        EXPECT_TRUE(ended) << c.name;
    }
}

TEST_F(GridActionsTest, AnEmptyOrHugeGridOrCountBuildsNoAction) {
    EXPECT_EQ(act::pageTurn(1, {0, 12}), nullptr);
    EXPECT_EQ(act::turnOffTiles(1, {16, 0}), nullptr);
    EXPECT_EQ(act::shaky3D(1, {-3, 4}, 5, false), nullptr);
    EXPECT_EQ(act::splitRows(1, 0), nullptr);
    EXPECT_EQ(act::splitColumns(1, -2), nullptr);
    // Zero and negative sides or counts are refused without a word. The two calls after this one
    // ask for too much, and each of them adds a log line.
    EXPECT_EQ(Log::lines(), std::vector<std::string>{});
    EXPECT_EQ(act::shuffleTiles(1, {513, 2}, 25), nullptr);
    EXPECT_EQ(act::splitRows(1, 100000), nullptr);
    EXPECT_EQ(Log::lines().size(), 2u) << "a grid too large to draw is refused with a log line";
    // The limit itself is allowed: exactly kMaxSide rows still build an action.
    EXPECT_NE(act::splitRows(1, GridSize::kMaxSide), nullptr);
}

TEST_F(GridActionsTest, OnAPlainNodeAGridActionChangesNothingAndStillEnds) {
    node->runAction(act::pageTurn(0.2f, {4, 4}));
    director().advance(0.3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(Log::lines(), std::vector<std::string>{"a grid action runs only on a grid node"});
}

TEST_F(GridActionsTest, TheGridKeepsItsLastLookAndASecondActionOfTheSameGridReusesIt) {
    gridNode->runAction(act::turnOffTiles(0.2f, {4, 4}));
    director().advance(0.3);
    // The grid stays on the node after its action has ended. The pointer is kept to compare with
    // the grid of the next action.
    const Grid* grid = gridNode->getGrid();
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) EXPECT_TRUE(isOff(grid->tile(x, y))) << x << "," << y;
    }
    gridNode->runAction(act::fadeOutUpTiles(1, {4, 4}));
    director().advance(0.05);
    EXPECT_EQ(gridNode->getGrid(), grid) << "same kind and size: the same grid, back at its corners";
    // This tile was switched off by the first action. The upward fade reaches the top row last, so
    // at 0.05 the tile can be whole only if the corners were put back when the grid was reused.
    EXPECT_TRUE(isWhole(*grid, 2, 3));
    // A page turn needs a plain grid, so the tiled one is replaced even though the size is the
    // same. From here on the old pointer must not be used, and the node is asked again.
    gridNode->runAction(act::pageTurn(1, {4, 4}));
    director().advance(0.05);
    EXPECT_EQ(gridNode->getGrid()->kind(), Grid::Kind::Plain);
}

TEST_F(GridActionsTest, TileFadesSweepTheirWayAndLeaveNothing) {
    struct Case {
        const char* name;
        Tween* (*make)(float, GridSize);
        // Holds tile indexes as floats, so they are cast back to int where they are used.
        Vec2 firstGone;  // the tile that shrinks first
        Vec2 lastWhole;  // the tile that is still whole half way
    };
    const Case cases[] = {
        {"top right", act::fadeOutTopRightTiles, {0, 0}, {3, 3}},
        {"bottom left", act::fadeOutBottomLeftTiles, {3, 3}, {0, 0}},
        {"up", act::fadeOutUpTiles, {2, 0}, {2, 3}},
        {"down", act::fadeOutDownTiles, {2, 3}, {2, 0}},
    };
    for (const Case& c : cases) {
        gridNode->stopAllActions();
        gridNode->runAction(c.make(1, {4, 4}));
        // Half way through the one second, the tile at the starting side must be gone and the one
        // at the far side untouched. For "top right" the fade starts at (0, 0) and ends at (3, 3).
        director().advance(0.5);
        const Grid& grid = *gridNode->getGrid();
        EXPECT_TRUE(isOff(grid.tile(int(c.firstGone.x), int(c.firstGone.y)))) << c.name;
        EXPECT_TRUE(isWhole(grid, int(c.lastWhole.x), int(c.lastWhole.y))) << c.name;
        director().advance(0.5);
        for (int x = 0; x < 4; ++x) {
            for (int y = 0; y < 4; ++y) EXPECT_TRUE(isOff(grid.tile(x, y))) << c.name << " " << x << "," << y;
        }
    }
}

TEST_F(GridActionsTest, TurnOffTilesSwitchesOffHalfHalfWayInTheSharedRandomOrder) {
    // Writes one character per tile, column by column from the bottom up, with '0' for off. A 4 x
    // 4 grid gives 16 characters, so two runs can be compared as strings.
    auto offTiles = [&] {
        std::string pattern;
        const Grid& grid = *gridNode->getGrid();
        for (int x = 0; x < 4; ++x) {
            for (int y = 0; y < 4; ++y) pattern += isOff(grid.tile(x, y)) ? '0' : '1';
        }
        return pattern;
    };
    Random::seed(7);
    gridNode->runAction(act::turnOffTiles(1, {4, 4}));
    director().advance(0.5);
    const std::string first = offTiles();
    // Half of the 16 tiles.
    EXPECT_EQ(std::count(first.begin(), first.end(), '0'), 8);
    gridNode->stopAllActions();
    // The first run has already drawn from the shared generator, so without seeding again the
    // second run would go on from there and get another order. The seed is set before the action
    // is made, so any draw from then on is covered.
    Random::seed(7);
    gridNode->runAction(act::turnOffTiles(1, {4, 4}));
    director().advance(0.5);
    EXPECT_EQ(offTiles(), first) << "the same seed, the same order";
}

TEST_F(GridActionsTest, ShuffleWithItsSeedMovesEveryTileToAnotherTilesPlace) {
    gridNode->runAction(act::shuffleTiles(1, {3, 3}, 25));
    director().advance(1);
    const Grid& grid = *gridNode->getGrid();
    std::vector<std::pair<float, float>> places, originals;
    for (int x = 0; x < 3; ++x) {
        for (int y = 0; y < 3; ++y) {
            // A tile's first corner stands for its place. Both lists are filled in the same order,
            // so equal entries at one index mean a tile that did not move.
            places.emplace_back(grid.tile(x, y)[0].x, grid.tile(x, y)[0].y);
            originals.emplace_back(grid.originalTile(x, y)[0].x, grid.originalTile(x, y)[0].y);
        }
    }
    // Unsorted, the lists must differ, so something moved. Sorted, they must be equal, so no place
    // is lost and none is taken twice.
    EXPECT_NE(places, originals);
    std::sort(places.begin(), places.end());
    std::sort(originals.begin(), originals.end());
    EXPECT_EQ(places, originals) << "a permutation of the tiles' places";
}

TEST_F(GridActionsTest, SplitsSlideNeighboursApartByTheWholeSide) {
    gridNode->runAction(act::splitRows(1, 3));
    director().advance(0.5);
    const Grid& rows = *gridNode->getGrid();
    const float width = rows.area().size.width;
    // Half way, each row has gone half the width: rows 0 and 2 to the left, row 1 to the right.
    EXPECT_FLOAT_EQ(rows.tile(0, 0)[0].x, -width / 2);
    EXPECT_FLOAT_EQ(rows.tile(0, 1)[0].x, width / 2);
    EXPECT_FLOAT_EQ(rows.tile(0, 2)[0].x, -width / 2);
    gridNode->stopAllActions();
    gridNode->runAction(act::splitColumns(1, 2));
    director().advance(1);
    const Grid& columns = *gridNode->getGrid();
    const float height = columns.area().size.height;
    // At the end, each column has gone the whole height: column 0 down, column 1 up.
    EXPECT_FLOAT_EQ(columns.tile(0, 0)[0].y, -height);
    EXPECT_FLOAT_EQ(columns.tile(1, 0)[0].y, height);
}

TEST_F(GridActionsTest, ShakesStayWithinTheirRangeAndOnlyTheShatterLeavesThePlane) {
    gridNode->runAction(act::shaky3D(1, {4, 4}, 5, false));
    director().advance(0.5);
    const Grid& plain = *gridNode->getGrid();
    bool moved = false;
    // Four tiles a side have five corners a side, so both loops include 4.
    for (int x = 0; x <= 4; ++x) {
        for (int y = 0; y <= 4; ++y) {
            const Vec3 offset = plain.vertex(x, y) - plain.originalVertex(x, y);
            EXPECT_LE(std::abs(offset.x), 5);
            EXPECT_LE(std::abs(offset.y), 5);
            EXPECT_EQ(offset.z, 0) << "no depth shaking";
            // The range checks alone would pass on a grid that never moved, so at least one corner
            // has to be off its place.
            moved = moved || offset.x != 0 || offset.y != 0;
        }
    }
    EXPECT_TRUE(moved);
    gridNode->stopAllActions();
    gridNode->runAction(act::shatteredTiles3D(1, {4, 4}, 5, true));
    director().advance(0.1);
    const Grid& tiled = *gridNode->getGrid();
    // A copy, because the reference to the grid shows whatever the action does later, and the
    // comparison needs the corners as they were at 0.1.
    const TileCorners once = tiled.tile(1, 1);
    bool deep = false;
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            for (const Vec3& corner : tiled.tile(x, y)) deep = deep || corner.z != 0;
        }
    }
    EXPECT_TRUE(deep);
    director().advance(0.5);
    EXPECT_EQ(tiled.tile(1, 1), once) << "shattered once, at the first update";
}

TEST_F(GridActionsTest, PageTurnLiftsTheTopRightFirstAndLeavesTheAreaAtTheEnd) {
    gridNode->runAction(act::pageTurn(1, {8, 8}));
    director().advance(0.3);
    const Grid& grid = *gridNode->getGrid();
    EXPECT_GT(grid.vertex(8, 8).z, 0) << "the top-right corner rises";
    EXPECT_EQ(grid.vertex(0, 0), grid.originalVertex(0, 0)) << "the bottom-left corner still lies";
    director().advance(0.7);
    const Rect& area = grid.area();
    for (int x = 0; x <= 8; ++x) {
        for (int y = 0; y <= 8; ++y) {
            const Vec2 shown = grid.project(grid.vertex(x, y));
            // A point counts as showing when it is both right of the left edge and above the
            // bottom edge, so each of the 81 corners must have left past one of those two. One
            // that went out at the right or the top would fail.
            EXPECT_FALSE(shown.x > area.minX() && shown.y > area.minY()) << x << "," << y << " still shows";
        }
    }
}

}  // namespace
