// The sample game's night in the village drawn headless, as a player meets it: the lamplighter's
// darkness with a light around the player and one on his lamp, and his fireflies; and a page
// turn running on a picture of the field. The frames are kept in the build folder
// (night_*.png, grid_field_page_turn.png) for a look by eye; the tests check chosen pixels.
#include <gtest/gtest.h>

#include <string>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/graphics/GridNode.h"
#include "platform/graphics/ParticleSystem.h"
#include "platform/graphics/Sprite.h"
#include "platform/services/Random.h"
#include "platform/tiled/TiledMap.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TestEnv.h"

namespace {

using fixtures::pixelAt;

struct NightVillage {
    testenv::ScriptHarness h;
    Dungeon* field = nullptr;

    NightVillage() {
        testenv::FieldFixture& f = h.fixture();
        for (const char* file : {"image/elder.png", "image/hero.png", "SYSTEM/image/mask_circle.png",
                                 "particle/fireflies.plist", "particle/firefly.png"}) {
            f.copySampleFile(file);
        }
        f.useSampleVillage({"grid.sql"}, 10, 6);
    }
    bool enter(fixtures::GameDrawing& drawing) {
        drawing.attach();
        field = h.enter();
        if (!field) return false;
        h.advance(2);  // the map name fades in
        return true;
    }
    pf::Vec2 screenPoint(const pf::Vec2& mapPoint) const { return field->getScreenPositionFromMapPosition(mapPoint); }
    pf::Vec2 screenPointOfTile(int x, int y) const {
        return screenPoint(field->getMapPositionFromTilePos({float(x), float(y)}));
    }
};

int brightness(const pf::Color4B& c) { return c.r + c.g + c.b; }

}  // namespace

TEST(NightDrawing, TheLamplightersDarknessLightsAndFireflies) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        NightVillage v;
        ASSERT_TRUE(v.enter(drawing));
        const pf::Vec2 far = v.screenPointOfTile(17, 8);
        const int dayBrightness = brightness(pixelAt(drawing.frame(), far.x, far.y));
        pf::Random::seed(5);
        v.h.start(3800);
        ASSERT_EQ(v.h.updatesUntil("#メッセージ:\nテキスト:\n夜来了，萤火虫也出来了。"), 0);
        v.h.advance(2);  // the fireflies have spread
        const pf::Image night = drawing.capture("night_mask_fireflies.png");
        const pf::Color4B dark = pixelAt(night, far.x, far.y);
        EXPECT_LT(brightness(dark), dayBrightness / 4) << "the field far from the lights is dark";
        EXPECT_GT(dark.b, dark.r) << "a night blue";
        const pf::Vec2 hero = v.screenPoint(v.field->player->getPosition()) + pf::Vec2(0, 16);
        EXPECT_GT(brightness(pixelAt(night, hero.x, hero.y)), dayBrightness / 2) << "light around the player";
        auto* fireflies = dynamic_cast<pf::ParticleSystem*>(v.field->tiledMap->getChildByName("particle_fireflies"));
        ASSERT_NE(fireflies, nullptr);
        EXPECT_GT(fireflies->getParticleCount(), 20);
    }
}

TEST(NightDrawing, APageTurnOnAPictureOfTheField) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        NightVillage v;
        v.h.fixture().copySampleFile("SYSTEM/image/title.png", "image/title.png");
        ASSERT_TRUE(v.enter(drawing));
        pf::Sprite* picture = pf::Sprite::create("image/title.png");
        ASSERT_NE(picture, nullptr);
        picture->setName("t");
        picture->setScale(0.4f);
        picture->setPosition(160, 240);
        v.field->addChild(picture, 1000);
        v.field->images.push_back(picture);
        v.h.advance(0.02);
        const pf::Image before = drawing.capture("grid_field_picture.png");
        v.field->runEventGridEffect("#グリッドエフェクト:ページ\nタグ:t\nノード:画像\n時間:2\nグリッド数:[16,12]");
        v.h.advance(0.8);
        const pf::Image turning = drawing.capture("grid_field_page_turn.png");
        auto* grid = dynamic_cast<pf::GridNode*>(picture->getParent());
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->getLocalZOrder(), 1000);
        // The top-right corner of the picture has lifted: the field shows there now.
        const pf::Rect box = picture->getBoundingBox();
        const pf::Vec2 corner(box.maxX() - 4, box.maxY() - 4);
        EXPECT_FALSE(fixtures::near(pixelAt(turning, corner.x, corner.y), pixelAt(before, corner.x, corner.y), 10));
    }
}
