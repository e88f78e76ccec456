// The screen commands on a 30 x 20 map: pans by the area placement, flash layers in their three
// modes, one-time and endless shakes with their times, zoom and rotation with the frame, and the
// HUD kept upright.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Scene.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TreeDump.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// The player on (2, 3), in area (0, 0); event 1 on (1, 1) runs the lines.
struct ScreenField {
    ScriptHarness h;
    Dungeon* field = nullptr;

    // The player's tile lies within the first 10 x 10 tiles, so the map starts at area (0, 0),
    // which is position (0, -220): the 640-pixel-high map hangs with its top at y 420, the top
    // edge of the field.
    ScreenField() {
        h.fixture().writeMap("field.tmx", 30, 20, {testenv::filledLayer("bg", 30, 20, 1)});
        h.fixture().game().map_pos_x = 2;
        h.fixture().game().map_pos_y = 3;
    }
    // Keeps the scene for the helpers below, which go through it unchecked; a test has to assert
    // that the result is not null before it uses them.
    Dungeon* run(const Lines& lines) { return field = h.play(1, lines); }
    void step(int updates = 1) { h.fixture().step(updates); }
    pf::Vec2 mapPosition() const { return field->tiledMap->getPosition(); }
    // Found in the order of the field's child list. The tests index the result and expect the
    // layer added earlier first, even when its z order is the higher one.
    std::vector<pf::Node*> flashLayers() const {
        std::vector<pf::Node*> found;
        for (pf::Node* child : field->getChildren()) {
            if (child->getTag() == Dungeon::TAG_SCREEN_FLASH) found.push_back(child);
        }
        return found;
    }
    pf::Node* frame() const { return field->getChildByTag(Dungeon::TAG_SCREEN_EFFECT_FRAME); }
};

// The map position that shows area (a, b) of the 20-tile-high map in the field (0, 100, 320, 320).
pf::Vec2 area(int a, int b) { return {-320.0f * float(a), 100 + 320 - 640 + 320.0f * float(b)}; }

}  // namespace

// ---- screen move ----

TEST(ScreenCommandsTest, TheMapPansToTheAreaOfTheTileAndTheScriptWaitsForThePan) {
    // The tile is divided by 10 to get the area: x 25 gives 2, y 15 gives 1. An update counts as
    // 0.01 s, so 0.5 s is 50 updates, and a pan without a time is over after one. In the last case
    // -3 / 10 cut toward zero is 0, where rounding down would give -1, and the text leads to 0
    // too.
    const struct {
        std::string line;
        pf::Vec2 position;
        int updates;
    } cases[] = {
        {"#画面移動:\nx:25\ny:7\n時間:0.5", area(2, 0), 50},
        {"#画面移動:\nx:5\ny:15", area(0, 1), 1},
        {"#画面移動:\nx:19\ny:19\n時間:0.2", area(1, 1), 20},
        {"#画面移動:\nx:-3\ny:abc", area(0, 0), 1},  // a tenth of -3 cut toward zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ScreenField f;
        ASSERT_NE(f.run({c.line, "#wait"}), nullptr);
        // The line only starts the pan; nothing has moved before the first update.
        EXPECT_EQ(f.mapPosition(), area(0, 0));
        EXPECT_EQ(f.h.updatesUntil("#wait"), c.updates);
        EXPECT_EQ(f.mapPosition(), c.position);
    }
}

TEST(ScreenCommandsTest, BackToThePlayersAreaOverTheTime) {
    // The first pan has no time and takes one update to area (2, 1), at (-640, 100). The 51st
    // update is then the 50th of 100 on the way to (0, -220), so the map stands at the mean of
    // both, (-320, -60). The tile in the second line has no say in the target, since 元の位置 takes
    // the player's area.
    ScreenField f;
    ASSERT_NE(f.run({"#画面移動:\nx:25\ny:17", "#画面移動:元の位置\nx:25\ny:17\n時間:1", "#wait"}), nullptr);
    f.step(51);
    EXPECT_NEAR(f.mapPosition().x, -320, 0.01) << "half-way, linear";
    EXPECT_NEAR(f.mapPosition().y, -60, 0.01);
    EXPECT_EQ(f.h.updatesUntil("#wait"), 50);
    EXPECT_EQ(f.mapPosition(), area(0, 0));
}

// ---- flashes ----

TEST(ScreenCommandsTest, AFlashComesAndGoesInItsTimeOnALayerOfItsName) {
    ScreenField f;
    ASSERT_NE(f.run({"#画面エフェクト:\nフラッシュ:[255,255,255]\n時間:1", "#wait"}), nullptr);
    const std::vector<pf::Node*> layers = f.flashLayers();
    ASSERT_EQ(layers.size(), 1u);
    // Holds a reference, since the layer is removed when the flash ends and its parent is read
    // after that.
    const pf::RefPtr<pf::Node> flash(layers.front());
    testenv::expectTree(flash.get(),
                        "ColorLayer tag=51 name=メニュー z=1000 pos=0,0 size=320,480 color=255,255,255 opacity=0");
    // Half of the 100 updates fade in and half fade out. After 75 of them the fade-out is half
    // done, and 127.5 shows as 128.
    f.step(50);
    EXPECT_EQ(flash->getOpacity(), 255);
    f.step(25);
    EXPECT_EQ(flash->getOpacity(), 128);
    EXPECT_EQ(f.h.updatesUntil("#wait"), 25);
    EXPECT_EQ(flash->getParent(), nullptr) << "removed";
}

TEST(ScreenCommandsTest, FlashModesByNameKeepEraseAndTint) {
    ScreenField f;
    // The red flash is waited for, so the blue one starts only when the 40 updates of 0.4 s are
    // over. Blue names no opacity and no time, and ends up at 255.
    ASSERT_NE(f.run({"#画面エフェクト:\nフラッシュ:[255,0,0]\nフラッシュ継続:する\n透明:128\nレイヤー:最前より前\n時間:0.4",
                     "#画面エフェクト:\nフラッシュ:[0,0,255]\nフラッシュ継続:する\nレイヤー:不明\n非同期:する", "#wait"}),
              nullptr);
    EXPECT_EQ(f.h.updatesUntil("#wait"), 40);
    // Blue is started within the 40th update and is given one more to reach its opacity.
    f.step();
    ASSERT_EQ(f.flashLayers().size(), 2u);
    pf::Node* red = f.flashLayers()[0];
    pf::Node* blue = f.flashLayers()[1];
    EXPECT_EQ(red->getOpacity(), 128) << "kept at its opacity";
    EXPECT_EQ(red->getLocalZOrder(), 1001);
    EXPECT_EQ(blue->getLocalZOrder(), -1) << "a name of no drawing order";
    EXPECT_EQ(blue->getOpacity(), 255);

    // A kept flash of that name tints and fades to the new colour over the time.
    f.field->runEventScreenEffect("#画面エフェクト:\nフラッシュ:[0,255,0]\nフラッシュ継続:する\n透明:64\nレイヤー:最前より前\n時間:0.2");
    // The call above bypasses the script, so the time is stepped by hand: 20 updates for 0.2 s
    // bring both the colour and the opacity to their targets.
    f.step(20);
    EXPECT_EQ(red->getColor(), pf::Color3B(0, 255, 0));
    EXPECT_EQ(red->getOpacity(), 64);
    EXPECT_EQ(f.flashLayers().size(), 2u) << "the same layer";

    // An erase fades it out over the time and removes it; the other name stays.
    const pf::RefPtr<pf::Node> kept(red);
    f.field->runEventScreenEffect("#画面エフェクト:\nフラッシュ:消去\nレイヤー:最前より前\n時間:0.2");
    // Half of the 0.2 s takes the opacity from 64 to 32; the layer has to stay until the other
    // half is over.
    f.step(10);
    EXPECT_EQ(kept->getOpacity(), 32);
    f.step(10);
    EXPECT_EQ(kept->getParent(), nullptr);
    EXPECT_EQ(f.flashLayers(), std::vector<pf::Node*>{blue});
}

TEST(ScreenCommandsTest, AnEraseWithoutItsLayerFlashesWhiteInAndOut) {
    ScreenField f;
    // There is no kept layer for the erase to act on. The whole 0.5 s goes into the fade-in and
    // the script waits just for that; the fade-out takes another 0.5 s, unlike a plain flash,
    // which splits its time into halves.
    ASSERT_NE(f.run({"#画面エフェクト:\nフラッシュ:消去\n透明:200\n時間:0.5", "#wait"}), nullptr);
    ASSERT_EQ(f.flashLayers().size(), 1u);
    const pf::RefPtr<pf::Node> flash(f.flashLayers().front());
    EXPECT_EQ(flash->getColor(), pf::Color3B(255, 255, 255));
    f.step(50);
    EXPECT_EQ(flash->getOpacity(), 200) << "in over the whole time";
    EXPECT_TRUE(f.h.ran("#wait"));
    f.step(50);
    EXPECT_EQ(flash->getParent(), nullptr) << "and out over it again";
}

TEST(ScreenCommandsTest, AFlashOnAKeptLayerTintsInHalfTheTimeAndGoes) {
    ScreenField f;
    ASSERT_NE(f.run({"#画面エフェクト:\nフラッシュ:[255,0,0]\nフラッシュ継続:する", "#wait"}), nullptr);
    f.step();
    const pf::RefPtr<pf::Node> layer(f.flashLayers().front());
    // Both lines leave out the layer name and so meet on the same layer. Without the keep key the
    // flash takes its 0.4 s in halves: 20 updates tint red to black at full opacity, 20 more fade
    // the layer out.
    f.field->runEventScreenEffect("#画面エフェクト:\nフラッシュ:[0,0,0]\n時間:0.4");
    f.step(20);
    EXPECT_EQ(layer->getColor(), pf::Color3B(0, 0, 0));
    EXPECT_EQ(layer->getOpacity(), 255);
    f.step(20);
    EXPECT_EQ(layer->getParent(), nullptr);
}

// ---- shakes ----

TEST(ScreenCommandsTest, AOneTimeShakeRunsWholePassesAndTheScriptWaitsForThem) {
    // The first brackets hold the x and y distance and the time of a move, the second the pause.
    // With moves of 0.05 s a pass along one axis takes 0.2 s plus the pause, along both axes 0.3
    // s. Passes start as long as the time is not used up: at 0, 0.4 and 0.8 s for a time of 1 s,
    // so the wait is 1.2 s. In the sixth case a pass sums to 4 x 0.1 - 0.5 = -0.1 s. An expected
    // -1 means that the script is still waiting.
    const struct {
        std::string keys;
        int updates;
    } cases[] = {
        {"揺らす:[4,0,0.05][0.2]\n時間:1", 120},  // passes of 0.4 s until 1 s: three
        {"揺らす:[4,4,0.05][0]\n時間:0.5", 60},   // passes of 0.3 s: two
        {"揺らす:[0,4,0.05][0.2]\n時間:0.1", 40},
        {"揺らす:[4,0,0.05][0.2]", 1},            // no time: no pass
        {"揺らす:[4,0,0][0]\n時間:0.5", 50},       // passes of no time: no shake, the time still
        {"揺らす:[4,0,0.1][-0.5]\n時間:0.5", 50},   // passes that count less than nothing
        {"揺らす:[4,0,0.000001][0.0000001]\n時間:1e30", -1},
        {"揺らす:[4,0,0][0.1]\n時間:0.25", 30},    // moves at once, then the pauses
        {"揺らす:4,0", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ScreenField f;
        ASSERT_NE(f.run({"#画面エフェクト:\n" + c.keys, "#wait"}), nullptr);
        // 1e30 s over passes of a few microseconds gives a count far beyond an int, so the end is
        // out of reach; five updates show that the case neither hangs nor lets the script go on.
        if (c.updates < 0) {
            f.step(5);
            EXPECT_FALSE(f.h.ran("#wait"));
        } else {
            EXPECT_EQ(f.h.updatesUntil("#wait"), c.updates);
        }
        EXPECT_EQ(f.mapPosition(), area(0, 0)) << "every pass ends where it began";
        // Tag 1 belongs to the endless shake, so it has to be missing here, also in the case whose
        // wait is still on.
        EXPECT_EQ(f.field->tiledMap->getActionByTag(1), nullptr);
    }
}

TEST(ScreenCommandsTest, AnEndlessShakeGoesOnPastTheWaitUntilAStopEndsItAtItsCheck) {
    ScreenField f;
    ASSERT_NE(f.run({"#画面エフェクト:\n揺らす:[0,3,0.05][0.1]\n揺らす継続:する\n時間:0.5", "#wait"}), nullptr);
    // The wait is not rounded up to whole passes: with 0.2 s of moves and a pause of 0.1 s, two
    // passes would make 60 updates.
    EXPECT_EQ(f.h.updatesUntil("#wait"), 50) << "the time alone";
    pf::TiledMap* map = f.field->tiledMap;
    ASSERT_NE(map->getActionByTag(1), nullptr);
    f.step(12);  // into the first move of the second cycle
    EXPECT_NE(f.mapPosition(), area(0, 0));
    // The stop leaves the shake running and adds an action with tag 2, which ends it at the end of
    // a pass; cutting it at once would leave the map off its area.
    f.field->runEventScreenEffect("#画面エフェクト:\n揺らす:停止");
    EXPECT_NE(map->getActionByTag(2), nullptr);
    // A pass lasts 0.3 s, so 30 updates are enough to come to a check wherever in the pass the
    // stop arrived.
    f.step(30);
    EXPECT_EQ(map->getNumberOfRunningActions(), 0u) << "ended at the check after the pass";
    EXPECT_EQ(f.mapPosition(), area(0, 0)) << "back on its area";
}

TEST(ScreenCommandsTest, ANewShakeEndsTheEndlessOneAndTheSnapIsToTheAreaInTheMiddle) {
    ScreenField f;
    ASSERT_NE(f.run({"#画面エフェクト:\n揺らす:[2,0,0.05][0.05]\n揺らす継続:する\n非同期:する", "#wait"}), nullptr);
    EXPECT_TRUE(f.h.ran("#wait"));
    pf::TiledMap* map = f.field->tiledMap;
    f.step(3);
    // Panned to area (1, 0) meanwhile: the check snaps to the area under the screen's middle.
    map->setPosition(area(1, 0) + pf::Vec2(5, 0));
    // At x -315 the screen's middle, 160, lies over map pixel 475, which is in the second area of
    // 320 pixels, so the map snaps to -320 and not back to the player's area at 0.
    f.field->runEventScreenEffect("#画面エフェクト:\n揺らす:[0,2,0.05][0.1]\n時間:0.6");
    f.step(30);
    EXPECT_EQ(map->getActionByTag(2), nullptr);
    EXPECT_EQ(map->getActionByTag(1), nullptr);
    // Only x is compared: the new shake moves along y and, with its 0.6 s, is not over after these
    // 30 updates.
    EXPECT_EQ(f.mapPosition().x, area(1, 0).x);
}

// ---- zoom and rotation ----

TEST(ScreenCommandsTest, ZoomAndTurnAndTheFrameWhileTheyComeBack) {
    ScreenField f;
    // Three waited lines in a row: out in 50 updates, the zoom back in 40, the turn back in 20.
    // The frame belongs to the lines that return to the normal view, and it has to outlive the
    // second line because the third one still needs it.
    ASSERT_NE(f.run({"#画面エフェクト:\n画面倍率:2\n角度:90\n時間:0.5", "#画面エフェクト:\n画面倍率:デフォルト\n時間:0.4",
                     "#画面エフェクト:\n角度:デフォルト\n時間:0.2", "#wait"}),
              nullptr);
    Dungeon* field = f.field;
    EXPECT_EQ(f.frame(), nullptr) << "no frame on the way out";
    f.step(50);
    EXPECT_FLOAT_EQ(field->getScale(), 2);
    EXPECT_FLOAT_EQ(field->getRotation(), 90);
    ASSERT_NE(f.frame(), nullptr) << "zooming back";
    f.step();  // the field update sees the zoom of the frame before
    // The HUD takes the counter-values: 0.5 undoes the scene's scale of 2, and -90 its turn of 90.
    EXPECT_FLOAT_EQ(field->hudLayer->getScale(), 0.5f) << "the HUD stays unscaled";
    EXPECT_FLOAT_EQ(field->hudLayer->getRotation(), -90) << "and upright";
    // With the single update above this makes the 40 of the zoom, so the third line has just
    // begun.
    f.step(39);
    EXPECT_FLOAT_EQ(field->getScale(), 1);
    EXPECT_NE(f.frame(), nullptr) << "the turn back, asked for now, keeps it";
    EXPECT_EQ(f.h.updatesUntil("#wait"), 20);
    EXPECT_FLOAT_EQ(field->getRotation(), 0);
    EXPECT_EQ(f.frame(), nullptr) << "gone once the last of them has ended";
}

TEST(ScreenCommandsTest, TheFrameHidesEverythingAroundTheField) {
    ScreenField f;
    ASSERT_NE(f.run({"#wait"}), nullptr);
    // The frame stands on the field's corner (0, 100), so the square from 0 to 320 in its own
    // coordinates stays open. The side bars cover x -320 to 0 and 320 to 640; the other two begin
    // at y 320 and end at y 0.
    pf::Layer* frame = f.field->createScreenEffectFrame();
    EXPECT_EQ(f.field->createScreenEffectFrame(), frame) << "made once";
    testenv::expectTree(frame, R"(
        Layer tag=52 z=1000 pos=0,100 size=320,320
          ColorLayer pos=-320,-320 size=320,960 color=0,0,0 opacity=255
          ColorLayer pos=320,-320 size=320,960 color=0,0,0 opacity=255
          ColorLayer pos=-320,320 size=640,480 color=0,0,0 opacity=255
          ColorLayer pos=-320,-480 size=640,480 color=0,0,0 opacity=255
    )");
}

TEST(ScreenCommandsTest, TurnsThatEndUprightShowTheFrameAndOddValuesDoNoHarm) {
    // The target decides about the frame: whole turns count as upright, so 360 is framed and 90 is
    // not. -720.5 is framed as well, though half a degree past two turns, and abc leads to upright
    // too. Zoom 1 is the normal size and framed, 0 is not.
    const struct {
        std::string keys;
        bool framed;
    } cases[] = {
        {"角度:360", true}, {"角度:-720.5", true}, {"角度:90", false},
        {"角度:abc", true}, {"画面倍率:0", false}, {"画面倍率:1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ScreenField f;
        ASSERT_NE(f.run({"#画面エフェクト:\n時間:0.1\n" + c.keys, "#wait"}), nullptr);
        EXPECT_EQ(f.frame() != nullptr, c.framed);
        // The script waits out the 0.1 s even when the scale ends where it began, as with zoom 1.
        EXPECT_EQ(f.h.updatesUntil("#wait"), 10);
        f.step(2);
        EXPECT_EQ(f.frame(), nullptr);
    }
}

TEST(ScreenCommandsTest, AnAsynchronousScreenEffectGoesOnAtOnce) {
    ScreenField f;
    // One line starts four effects, with an angle too large for an int, and none of them holds the
    // script back.
    ASSERT_NE(f.run({"#画面エフェクト:\nフラッシュ:[255,255,255]\n揺らす:[2,0,0.05][0]\n画面倍率:1.5\n角度:1e30\n時間:0.5\n非同期:する",
                     "#wait"}),
              nullptr);
    EXPECT_TRUE(f.h.ran("#wait"));
    f.step(50);
    EXPECT_FLOAT_EQ(f.field->getScale(), 1.5f);
    // The HUD gets its counter-scale in the update after the zoom's last one.
    f.step();
    EXPECT_FLOAT_EQ(f.field->hudLayer->getScale(), 1 / 1.5f);
}
