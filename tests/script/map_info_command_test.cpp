// "#マップ情報変更:" over a small layer: which tiles a line names, their visibility and both
// collision grids, animations once and repeating, the stop with and without "復元する", and the
// script's wait.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Action.h"
#include "platform/graphics/Sprite.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;
using Tiles = std::set<std::pair<int, int>>;

constexpr int kWidth = 4;
constexpr int kHeight = 3;

// A 4 x 3 map: "bg" everywhere and "obj" on every tile but (3, 2); the player on (2, 1), event
// 1 on (0, 0) running the lines.
struct MapInfoField {
    ScriptHarness h;
    // Null until run() has played the lines; tile() and hidden() read the map through it, so they
    // need run() first.
    Dungeon* field = nullptr;

    // Writes the map and the player's start before run() enters the field. The player's tile
    // matters to the cases that use PLAYER.
    MapInfoField() {
        testenv::MapLayer obj = testenv::filledLayer("obj", kWidth, kHeight, 2);
        // Rows come first, so [2][3] is the tile (3, 2). A 0 leaves the cell without a sprite, and
        // getTileAt() gives null for it.
        obj.rows[2][3] = 0;
        h.fixture().writeMap("field.tmx", kWidth, kHeight, {testenv::filledLayer("bg", kWidth, kHeight, 1), obj});
        h.fixture().game().map_pos_x = 2;
        h.fixture().game().map_pos_y = 1;
    }
    Dungeon* run(const Lines& lines) { return field = h.play(1, lines, 0, 0); }
    pf::Sprite* tile(int x, int y) const { return field->tiledMap->getLayer("obj")->getTileAt(x, y); }
    // The tiles of "obj" that are hidden.
    Tiles hidden() const {
        Tiles found;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The null check skips the empty cell, which is neither shown nor hidden.
                if (tile(x, y) && !tile(x, y)->isVisible()) found.insert({x, y});
            }
        }
        return found;
    }
    void step(int updates = 1) { h.fixture().step(updates); }
};

// What a line that names no tiles must reach: the 12 cells less the empty one, 11 tiles.
Tiles everyObjTile() {
    Tiles all;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (x != 3 || y != 2) all.insert({x, y});
        }
    }
    return all;
}

}  // namespace

TEST(MapInfoCommandTest, TheLineNamesItsTilesByXAndYByListsOrTheWholeLayer) {
    // "x:" with "y:" and the list add up, so the third case names two tiles. A number that is
    // missing or holds no digits counts as 0, which is why "[3" becomes (3, 0) and "[a,b]" becomes
    // (0, 0). Tiles outside the map and the empty cell drop out without a fault.
    const struct {
        std::string keys;
        Tiles tiles;
    } cases[] = {
        {"x:1\ny:2", {{1, 2}}},
        {"xy:[0,0],[2,1]", {{0, 0}, {2, 1}}},
        {"x:1\ny:2\nxy:[0,0]", {{1, 2}, {0, 0}}},
        {"x:1\nxy:[0,0]", {{0, 0}}},  // "x:" without "y:"; the "y:" inside "xy:" does not count
        {"y:1\nxy:[3,1]", {{3, 1}}},
        {"", everyObjTile()},
        {"x:PLAYER\ny:0", {{2, 0}}},
        {"xy:[PLAYER,PLAYER]", {{2, 1}}},
        {"xy:1,2],[3", {{1, 2}, {3, 0}}},  // brackets missing: the texts still read as numbers
        {"xy:[1;2]", {{1, 0}}},            // no comma: no row
        {"xy:[a,b]", {{0, 0}}},
        {"xy:[9,9],[-1,0],[3,2]\nx:4\ny:0", {}},  // outside the map, and an empty cell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // A new field for each case, or the tiles hidden by one line would count for the next.
        MapInfoField f;
        // Hiding serves as the marker: the tiles invisible afterwards are the ones the line named.
        // The "#wait" line behind the command lets the harness tell when the script got past it.
        ASSERT_NE(f.run({"#マップ情報変更:\n取得レイヤー:obj\n表示:しない\n" + c.keys, "#wait"}), nullptr);
        EXPECT_EQ(f.hidden(), c.tiles);
    }
}

TEST(MapInfoCommandTest, VisibilityAndCollisionGoToTheTileAndBothGrids) {
    MapInfoField f;
    ASSERT_NE(f.run({"#マップ情報変更:\n取得レイヤー:obj\nxy:[1,2],[3,2]\n表示:しない\n衝突:する", "#wait"}), nullptr);
    Dungeon* field = f.field;
    EXPECT_FALSE(f.tile(1, 2)->isVisible());
    // The grids are indexed by row and then column, so the tile (1, 2) is [2][1].
    EXPECT_EQ(field->mapData[2][1], 1);
    EXPECT_EQ(field->baseMapData[2][1], 1);
    EXPECT_EQ(field->mapData[2][3], 0) << "an empty cell of the layer is left alone";
    EXPECT_TRUE(f.tile(0, 0)->isVisible());
    EXPECT_EQ(f.h.updatesUntil("#wait"), 1) << "no time: the next frame";

    // Called on the field directly, outside the script. The tile and both grids change inside the
    // call, with no update needed.
    field->runEventSetMapInfo("#マップ情報変更:\n取得レイヤー:obj\nx:1\ny:2\n表示:する\n衝突:しない");
    EXPECT_TRUE(f.tile(1, 2)->isVisible());
    EXPECT_EQ(field->mapData[2][1], 0);
    EXPECT_EQ(field->baseMapData[2][1], 0);

    field->runEventSetMapInfo("#マップ情報変更:\n取得レイヤー:obj\n衝突:する");
    int blocking = 0;
    for (const auto& row : field->baseMapData) {
        // A cell holds 1 when it blocks and 0 when it is free, so the sum counts the blocking
        // cells. The 12 cells less the empty one give 11.
        for (int cell : row) blocking += cell;
    }
    EXPECT_EQ(blocking, kWidth * kHeight - 1) << "the whole layer rewrites the grids";
    field->runEventSetMapInfo("#マップ情報変更:\n取得レイヤー:obj\n衝突:ない");
    EXPECT_EQ(field->mapData[1][1], 0) << "any other value frees";
}

TEST(MapInfoCommandTest, ALayerTheMapLacksChangesNothingAndGoesOnAtOnce) {
    for (const std::string layer : {"", "sky"}) {
        SCOPED_TRACE(layer);
        MapInfoField f;
        ASSERT_NE(f.run({"#マップ情報変更:\n取得レイヤー:" + layer + "\n表示:しない\n衝突:する", "#wait"}), nullptr);
        // No update was stepped here. A layer the map has costs one update even without a time, as
        // the test above shows.
        EXPECT_TRUE(f.h.ran("#wait"));
        EXPECT_EQ(f.field->mapData[1][1], 0);
        EXPECT_TRUE(f.tile(1, 1)->isVisible());
    }
}

TEST(MapInfoCommandTest, AnimationsRunOnceOverTheTimeWhichTheScriptWaitsWithTag40) {
    // The updates are the time in hundredths of a second, 0.5 giving 50, and a line without "時間:"
    // takes one. Two cases are about precedence: "サイズ:" wins over "サイズ縦:", and "デフォルト:" over the
    // opacity and size beside it, so the tile ends as it began.
    const struct {
        std::string keys;
        int updates;
        uint8_t opacity;
        pf::Color3B color;
        pf::Vec2 scale;
    } cases[] = {
        {"透明:0\n時間:0.5", 50, 0, {255, 255, 255}, {1, 1}},
        {"色:[0,0,0]\n時間:0.2", 20, 255, {0, 0, 0}, {1, 1}},
        {"サイズ縦:1.5\n時間:0.1", 10, 255, {255, 255, 255}, {1, 1.5f}},  // a decimal like the others
        {"サイズ横:2", 1, 255, {255, 255, 255}, {2, 1}},
        {"サイズ:0.5\nサイズ縦:7", 1, 255, {255, 255, 255}, {0.5f, 0.5f}},
        {"点滅:2\n時間:0.4", 40, 255, {255, 255, 255}, {1, 1}},
        {"透明:0\nサイズ:3\nデフォルト:する\n時間:0.3", 30, 255, {255, 255, 255}, {1, 1}},
        {"時間:0.3", 30, 255, {255, 255, 255}, {1, 1}},  // nothing to animate; the wait all the same
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        MapInfoField f;
        ASSERT_NE(f.run({"#マップ情報変更:\n取得レイヤー:obj\nx:1\ny:1\n" + c.keys, "#wait"}), nullptr);
        // The script's wait is an action on the field, found by its tag, and not on the tile. That
        // is why the line with nothing to animate still holds the script for its 0.3 s.
        pf::Action* wait = f.field->getActionByTag(Dungeon::ACTION_TAG_SCRIPT_WAIT);
        EXPECT_NE(wait, nullptr);
        EXPECT_EQ(f.h.updatesUntil("#wait"), c.updates);
        const pf::Sprite* tile = f.tile(1, 1);
        EXPECT_EQ(tile->getOpacity(), c.opacity);
        EXPECT_EQ(tile->getColor(), c.color);
        EXPECT_FLOAT_EQ(tile->getScaleX(), c.scale.x);
        EXPECT_FLOAT_EQ(tile->getScaleY(), c.scale.y);
        EXPECT_TRUE(tile->isVisible());
        // An animation that runs once leaves no snapshot on the tile; only a repeat needs the
        // earlier values.
        EXPECT_EQ(tile->getUserObject(), nullptr);
        EXPECT_EQ(f.tile(0, 1)->getOpacity(), 255) << "only the tile named";
    }
}

TEST(MapInfoCommandTest, TheDefaultShowsAHiddenTileAtOnce) {
    MapInfoField f;
    ASSERT_NE(f.run({"#マップ情報変更:\n取得レイヤー:obj\nx:1\ny:1\n表示:しない\n透明:0",
                     "#マップ情報変更:\n取得レイヤー:obj\nx:1\ny:1\nデフォルト:する\n時間:1", "#wait"}),
              nullptr);
    // The first update lets the first command end with the tile hidden and clear; the second is
    // the start of the fade, where 255 spread over 100 updates is still well under 10.
    f.step(2);
    EXPECT_TRUE(f.tile(1, 1)->isVisible());
    EXPECT_LT(f.tile(1, 1)->getOpacity(), 10) << "fading in over the time";
}

TEST(MapInfoCommandTest, ARepeatStoppedEndsOnTheAnimatedValuesOrWithRestoreOnTheEarlierOnes) {
    const struct {
        std::string keys;
        int updates;  // from the stop until the script goes on
        uint8_t opacity;
        float scale;
    } cases[] = {
        // Forward 0.4 s, the check, backward 0.4 s; asked at 0.5 s, it ends at 1.2 s.
        {"", 70, 0, 2},
        // Forward, backward, then the check: it ends at 0.8 s on the earlier values.
        {"\nリピート終了時:復元する", 30, 255, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        MapInfoField f;
        // The stop names the two tiles in the opposite order from the start, so the order must not
        // matter.
        ASSERT_NE(f.run({"#マップ情報変更:\n取得レイヤー:obj\nxy:[0,1],[1,1]\n透明:0\nサイズ:2\n時間:0.4\nリピート:する" + c.keys,
                         "#停止:\n時間:0.1", "#マップ情報変更:\n取得レイヤー:obj\nxy:[1,1],[0,1]\nリピート:停止", "#wait"}),
                  nullptr);
        pf::Sprite* tile = f.tile(1, 1);
        // Tag 1 marks the running repeat on a tile. Tag 2 appears there once a stop has been asked
        // for.
        EXPECT_NE(tile->getActionByTag(1), nullptr);
        EXPECT_NE(tile->getUserObject(), nullptr) << "the snapshot";
        // The script waits for one pass of 0.4 s and then goes on, although the repeat continues.
        // The 0.1 s of the "#停止:" line follows, which puts the stop at 0.5 s.
        f.step(40);
        EXPECT_TRUE(f.h.ran("#停止:\n時間:0.1")) << "the repeat does not hold the script";
        f.step(10);
        ASSERT_TRUE(f.h.ran("#マップ情報変更:\n取得レイヤー:obj\nxy:[1,1],[0,1]\nリピート:停止"));
        EXPECT_NE(tile->getActionByTag(2), nullptr);
        // The stop at 0.5 s comes just after the check at 0.4 s. Without restoring, the tile still
        // has to go back until 0.8 s and forward again until 1.2 s, 70 updates; with it, the end
        // of the way back at 0.8 s is the check, 30 updates.
        EXPECT_EQ(f.h.updatesUntil("#wait"), c.updates);
        for (const pf::Sprite* stopped : {f.tile(0, 1), tile}) {
            EXPECT_EQ(stopped->getOpacity(), c.opacity);
            EXPECT_FLOAT_EQ(stopped->getScaleX(), c.scale);
            EXPECT_EQ(stopped->getUserObject(), nullptr);
            EXPECT_EQ(stopped->getNumberOfRunningActions(), 0u);
        }
    }
}

TEST(MapInfoCommandTest, EachTileGetsItsLookBackWhenItsOwnCycleEnds) {
    MapInfoField f;
    ASSERT_NE(f.run({"#マップ情報変更:\n取得レイヤー:obj\nx:0\ny:0\n色:[0,0,0]\n時間:0.2\nリピート:する\n非同期:する",
                     "#マップ情報変更:\n取得レイヤー:obj\nx:1\ny:0\n色:[0,0,0]\n時間:0.5\nリピート:する\n非同期:する",
                     "#マップ情報変更:\n取得レイヤー:obj\nxy:[0,0],[1,0]\nリピート:停止", "#wait"}),
              nullptr);
    // All three commands run in the first frame because the two starts are asynchronous. After
    // 0.21 s the first tile has passed its check at 0.2 s, and the second is still on its way to
    // 0.5 s.
    f.step(21);
    EXPECT_EQ(f.tile(0, 0)->getUserObject(), nullptr) << "its check came at 0.2 s";
    EXPECT_NE(f.tile(1, 0)->getUserObject(), nullptr);
    EXPECT_FALSE(f.h.ran("#wait"));
    // 21 + 29 is 50 updates: the script waits for the slowest of the tiles it stopped.
    EXPECT_EQ(f.h.updatesUntil("#wait"), 29);
    EXPECT_EQ(f.tile(1, 0)->getColor(), pf::Color3B(0, 0, 0));
}

TEST(MapInfoCommandTest, AnAsynchronousStopGoesOnAndLeavesTheSnapshotsOn) {
    MapInfoField f;
    ASSERT_NE(f.run({"#マップ情報変更:\n取得レイヤー:obj\nx:2\ny:2\n透明:0\n時間:0.2\nリピート:する\n非同期:する",
                     "#マップ情報変更:\n取得レイヤー:obj\nx:2\ny:2\nリピート:停止\n非同期:する", "#wait"}),
              nullptr);
    EXPECT_TRUE(f.h.ran("#wait"));
    // Runs past the check at 0.2 s, where the repeat ends on its forward value, opacity 0. The
    // script has gone on long before, and the snapshot stays on the tile.
    f.step(30);
    const pf::Sprite* tile = f.tile(2, 2);
    EXPECT_EQ(tile->getNumberOfRunningActions(), 0u) << "stopped at its check";
    EXPECT_EQ(tile->getOpacity(), 0);
    EXPECT_NE(tile->getUserObject(), nullptr);
}

TEST(MapInfoCommandTest, BesideAnotherChangeABlinkRepeatsOnTheWayBackToo) {
    MapInfoField f;
    ASSERT_NE(f.run({"#マップ情報変更:\n取得レイヤー:obj\nx:0\ny:0\n透明:100\n点滅:1\n時間:0.4\nリピート:する", "#wait"}),
              nullptr);
    f.step(50);  // 0.1 s into the backward group: the first half of its blink
    EXPECT_FALSE(f.tile(0, 0)->isVisible());
    // 0.3 s into the way back, the second half of the blink, in which the tile shows again.
    f.step(20);
    EXPECT_TRUE(f.tile(0, 0)->isVisible());
}

TEST(MapInfoCommandTest, AStopForTilesThatNeverRepeatedGoesOnAtOnce) {
    MapInfoField f;
    // The tile has no cycle whose end could be awaited, so the script gets past the stop without a
    // single update.
    ASSERT_NE(f.run({"#マップ情報変更:\n取得レイヤー:obj\nx:0\ny:0\nリピート:停止", "#wait"}), nullptr);
    EXPECT_TRUE(f.h.ran("#wait"));
}
