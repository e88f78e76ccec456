// The sample game's pictures drawn headless on the village, as a player meets them at the
// painter's easel: butterflies (dot images) fluttering on the flowers under a twinkle (a looping
// sheet animation), the flash by the easel (a sheet animation over the field), her painting over
// the field (a screen image), and everything gone again once the butterflies have flown off. The
// frames are kept in the build folder (pictures_*.png) for a look by eye; the test checks chosen
// pixels.
#include <gtest/gtest.h>

#include "field/Dungeon.h"
#include "platform/graphics/GridNode.h"
#include "platform/graphics/Image.h"
#include "platform/tiled/TiledMap.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/SampleVillage.h"
#include "toolkit/SheetAnimation.h"

namespace {

using fixtures::pixelAt;

constexpr int kEasel = 3701;

}  // namespace

TEST(PicturesDrawing, TheEaselsButterfliesTwinkleFlashAndPainting) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        // Below the easel, in the area of the flowers.
        testenv::SampleVillage v({"pictures.sql"},
                                 {"easel.png", "butterfly.png", "painting.png", "sparkle_anim_16_16_6_0.1_1.png"}, 18, 5);
        v.h.fixture().copySampleFile("SYSTEM/shaders/sepia_1.fsh");
        drawing.attach();
        ASSERT_TRUE(v.enter());
        Dungeon* field = v.field;
        v.h.start(kEasel);
        ASSERT_TRUE(v.stepUntil([&] { return field->getMessageWindow() != nullptr; }));
        v.step(20);
        const pf::Image butterflies = drawing.capture("pictures_butterflies.png");
        ASSERT_EQ(field->dotImages.size(), 3u);
        for (const pf::Sprite* butterfly : field->dotImages) {
            EXPECT_EQ(butterfly->getParent(), field->tiledMap);
            EXPECT_EQ(butterfly->getOpacity(), 255);
        }
        const pf::Vec2 resting = v.screenPointOfTile(17, 4);  // the one that only beats its wings
        EXPECT_TRUE(fixtures::near(pixelAt(butterflies, resting.x, resting.y), {60, 40, 30, 255}, 12)) << "its body";
        const SheetAnimation* twinkle = field->getSheetAnimation("anim_sparkle");
        ASSERT_NE(twinkle, nullptr);
        EXPECT_EQ(twinkle->getParent(), field->tiledMap);
        EXPECT_TRUE(twinkle->isLoop);

        v.readMessage();
        ASSERT_TRUE(v.stepUntil([&] { return field->getSheetAnimation("anim_flash") != nullptr; }));
        v.step(25);
        const pf::Image flash = drawing.capture("pictures_flash.png");
        const pf::Vec2 easel = v.screenPointOfTile(18, 3);
        EXPECT_EQ(field->getSheetAnimation("anim_flash")->getParent(), field);
        EXPECT_GT(pixelAt(flash, easel.x, easel.y).r, 240) << "the flash is lit over the easel";

        ASSERT_TRUE(v.stepUntil([&] { return field->getMessageWindow() != nullptr; }));
        EXPECT_EQ(field->getSheetAnimation("anim_flash"), nullptr) << "removed after its one pass";
        const pf::Sprite* painting = field->getImage("painting");
        ASSERT_NE(painting, nullptr);
        EXPECT_EQ(painting->getOpacity(), 255);
        v.step(40);  // the text typed
        const pf::Image shown = drawing.capture("pictures_painting.png");
        const pf::Color4B sky = pixelAt(shown, 100, 360);
        EXPECT_GT(sky.b, 200) << "the painted sky over the field";
        EXPECT_GT(sky.b, sky.r + 60);
        EXPECT_TRUE(painting->getTexture()->isNearestNeighbour());

        v.readMessage();
        ASSERT_TRUE(v.stepUntil([&] { return dynamic_cast<pf::GridNode*>(painting->getParent()) != nullptr; }))
            << "the page turn wraps the painting in a grid node";
        v.step(50);  // half way through the turn
        const pf::Image turning = drawing.capture("pictures_page_turn.png");
        EXPECT_GT(pixelAt(turning, 40, 200).r, pixelAt(turning, 40, 200).b) << "the sepia painting, turning away";
        ASSERT_TRUE(v.stepUntil([&] { return field->getMessageWindow() != nullptr; }, 1000));
        EXPECT_TRUE(field->images.empty());
        EXPECT_EQ(field->getChildByName("painting"), nullptr) << "its grid node went with it";
        EXPECT_TRUE(field->dotImages.empty()) << "the butterflies have flown off";
        EXPECT_EQ(field->getSheetAnimation("anim_sparkle"), nullptr);
        v.readMessage();
        EXPECT_FALSE(field->isEventRunning);
    }
}
