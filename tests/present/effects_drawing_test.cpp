// The sample game's effects drawn headless on the village, as a player meets them: the fairy's
// flash, her glow with her pale shadow, the field zoomed and turned with the HUD upright, the
// frame while it comes back, and the crystal's tremor opening the fence by the pond. The frames
// are kept in the build folder (effects_*.png) for a look by eye; the test checks chosen pixels.
#include <gtest/gtest.h>

#include <string>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/graphics/Image.h"
#include "platform/tiled/TiledMap.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/SampleVillage.h"

namespace {

using fixtures::pixelAt;

// The village with the sample game's effect events, the player on the tile given.
struct Village : testenv::SampleVillage {
    Village(int x, int y) : SampleVillage({"effects.sql"}, {"fairy.png", "crystal.png"}, x, y) {}
    // Frames are drawn from the entry on.
    bool enter(fixtures::GameDrawing& drawing) {
        drawing.attach();
        return SampleVillage::enter();
    }
};

int brightness(const pf::Color4B& c) { return c.r + c.g + c.b; }

// How many pixels of the scene rectangle differ between two frames.
int differingPixels(const pf::Image& a, const pf::Image& b, const pf::Rect& box) {
    int differing = 0;
    for (int y = int(box.origin.y); y < int(box.maxY()); ++y) {
        for (int x = int(box.origin.x); x < int(box.maxX()); ++x) {
            if (!fixtures::near(pixelAt(a, x, y), pixelAt(b, x, y), 8)) ++differing;
        }
    }
    return differing;
}

}  // namespace

TEST(EffectsDrawing, TheFairysFlashGlowAndSpell) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        Village v(16, 9);
        ASSERT_TRUE(v.enter(drawing));
        const pf::Vec2 grass = v.screenPointOfTile(14, 4);
        const pf::Color4B plainGrass = pixelAt(drawing.frame(), grass.x, grass.y);
        v.h.start(161);
        v.readMessage();  // after the hops and the turn
        ASSERT_TRUE(v.stepUntil([&] { return v.field->getChildByTag(Dungeon::TAG_SCREEN_FLASH) != nullptr; }));
        v.step(30);  // the flash at its height
        const pf::Image flash = drawing.capture("effects_flash.png");
        EXPECT_TRUE(fixtures::near(pixelAt(flash, grass.x, grass.y), {200, 230, 255, 255}, 16)) << "pale over the road";
        EXPECT_FALSE(fixtures::near(plainGrass, {200, 230, 255, 255}, 60));

        const CEvent* fairy = v.field->getEvent(161);
        ASSERT_TRUE(v.stepUntil([&] { return fairy->getActionByTag(1) != nullptr; }));
        v.step(50);  // the glow at its height, the shadow faded and shrunk
        const pf::Image glow = drawing.capture("effects_glow.png");
        EXPECT_EQ(fairy->getOpacity(), 110);
        EXPECT_FLOAT_EQ(fairy->getScaleX(), 2.5f);
        EXPECT_EQ(fairy->shadow->getOpacity(), 30);
        const pf::Vec2 feet = v.field->getScreenPositionFromMapPosition(fairy->getPosition());
        const pf::Color4B body = pixelAt(glow, feet.x, feet.y + 30);
        EXPECT_GT(body.b, body.r) << "tinted blue";

        v.readMessage();  // the glow ends at the end of its cycle; the view pans east
        v.readMessage();  // and back
        ASSERT_TRUE(v.stepUntil([&] { return v.field->getScale() >= 1.4f; }));
        drawing.capture("effects_zoom.png");
        EXPECT_FLOAT_EQ(v.field->getRotation(), 8);
        v.step(1);  // the field update turns the HUD the other way
        EXPECT_FLOAT_EQ(v.field->hudLayer->getRotation(), -8) << "the HUD upright";
        EXPECT_NEAR(v.field->hudLayer->getScale(), 1 / 1.4f, 1e-4);
        ASSERT_TRUE(v.stepUntil([&] { return v.field->getChildByTag(Dungeon::TAG_SCREEN_EFFECT_FRAME) != nullptr; }));
        v.step(25);
        const pf::Image back = drawing.capture("effects_frame.png");
        // Half-way back the field still shows 1.2 times as large and turned: the frame covers
        // what lies beyond its edges, here the menu bar below it.
        for (const pf::Vec2 point : {pf::Vec2(160, 6), pf::Vec2(160, 30), pf::Vec2(20, 90)}) {
            EXPECT_EQ(brightness(pixelAt(back, point.x, point.y)), 0) << point.x << "," << point.y;
        }
        v.step(30);
        EXPECT_EQ(v.field->getChildByTag(Dungeon::TAG_SCREEN_EFFECT_FRAME), nullptr);
        EXPECT_FLOAT_EQ(v.field->getScale(), 1);
        EXPECT_FALSE(v.field->isEventRunning);
        EXPECT_EQ(fairy->getOpacity(), 255) << "her own look again";
        EXPECT_FLOAT_EQ(fairy->getScaleX(), 2);
    }
}

TEST(EffectsDrawing, TheCrystalOpensTheFence) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        Village v(20, 10);
        ASSERT_TRUE(v.enter(drawing));
        EXPECT_GT(v.field->mapData[11][22], 0) << "the fence blocks";
        const pf::Vec2 gate = v.screenPointOfTile(22, 11);
        const pf::Rect gateCell(gate.x - 16, gate.y - 16, 32, 32);
        const pf::Image closed = drawing.frame();
        v.h.start(162);
        ASSERT_TRUE(v.stepUntil([&] { return v.h.ran("#マップ情報変更:\n取得レイヤー:obj\nxy:[22,11],[23,11]\n透明:0\nサイズ:0.5\n時間:0.8"); }));
        v.step(40);  // half of the fading
        const pf::Image opening = drawing.capture("effects_gate.png");
        const pf::Sprite* post = v.field->tiledMap->getLayer("obj")->getTileAt(22, 11);
        ASSERT_NE(post, nullptr);
        EXPECT_NEAR(post->getScaleX(), 0.75f, 0.02f);
        EXPECT_NEAR(post->getOpacity(), 128, 3);
        EXPECT_GT(differingPixels(closed, opening, gateCell), 20);
        ASSERT_TRUE(v.stepUntil([&] { return !post->isVisible(); }));
        EXPECT_EQ(v.field->mapData[11][22], 0) << "open";
        EXPECT_EQ(v.field->baseMapData[11][23], 0);
        v.step(2);
        const pf::Image open = drawing.capture("effects_gate_open.png");
        EXPECT_GT(differingPixels(opening, open, gateCell), 20) << "the grass under the fence shows";
    }
}
