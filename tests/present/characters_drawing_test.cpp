// Characters drawn headless on the sample village: a text balloon waiting for a tap over one
// child, a note balloon carried by another, an enemy's hit-point gauge in the top band, then a
// chest opened with its content rising out of it. The frames are kept as characters.png and
// treasure_box.png in the build folder for a look by eye; the test checks chosen pixels.
#include <gtest/gtest.h>

#include <string>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/graphics/Image.h"
#include "platform/tiled/TiledMap.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TestEnv.h"

namespace {

using fixtures::anyNear;
using fixtures::pixelAt;
using fixtures::sceneBox;

}  // namespace

TEST(CharactersDrawing, BalloonsTheEnemyGaugeAndAnOpenedChest) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        testenv::ScriptHarness h;
        testenv::FieldFixture& f = h.fixture();
        f.copySampleMaps();
        f.copySampleFile("maps/village.tmx", "maps/field.tmx");
        for (const char* picture : {"child.png", "chest.png", "chest_open.png", "herb.png",
                                    "balloon_note_anim_16_16_2_0.4_1.png", "hero.png"}) {
            f.copySampleFile(std::string("image/") + picture);
        }
        f.game().map_pos_x = 4, f.game().map_pos_y = 5;
        testenv::EventRow speaker;
        speaker.no = 1, speaker.fileSource = "child.png", speaker.posX = 7, speaker.posY = 5;
        speaker.lines = {"#吹き出し:你好！"};
        f.addEvent(speaker);
        testenv::EventRow singer = speaker;
        singer.no = 2, singer.posX = 4, singer.posY = 3, singer.lines = {};
        singer.option = "#吹き出し:balloon_note_anim_16_16_2_0.4_1.png\nパラメータ:継続";
        f.addEvent(singer);
        testenv::EventRow chest;
        chest.no = 3, chest.fileSource = "chest.png", chest.posX = 2, chest.posY = 6, chest.collisionType = 1;
        chest.enemyNo = 1;  // its gauge stands in for an enemy's
        chest.lines = {"#宝箱エフェクト:\nオープン画像:chest_open.png\n間:0.3\n中身画像:herb.png"};
        f.addEvent(chest);
        testenv::EnemyRow enemy;
        enemy.hp = 20;
        f.addEnemy(enemy);
        drawing.attach();
        Dungeon* field = h.enter();
        ASSERT_NE(field, nullptr);
        h.advance(2);  // the map name fades in
        field->getEvent(3)->enemyData.current_hp = 12;
        h.start(1);
        field->doEventEnemyHpVisibled(true, 3, 0.5f);
        h.advance(0.6);
        const pf::Image frame = drawing.capture("characters.png");

        const pf::Node* waiting = field->tiledMap->getChildByTag(Dungeon::TAG_TAP_MARK);
        ASSERT_NE(waiting, nullptr);
        const pf::Rect body = sceneBox(waiting);
        EXPECT_TRUE(fixtures::near(pixelAt(frame, body.origin.x + 4, body.midY()), {235, 231, 215, 255}, 6))
            << "the balloon's light body";
        EXPECT_TRUE(anyNear(frame, body, {0, 0, 0, 255}, 40)) << "its black letters";
        const pf::Node* note = field->getEvent(2)->balloon;
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(anyNear(frame, sceneBox(note), {34, 34, 34, 255}, 6)) << "the note over the second child";
        const pf::Node* gauge = field->getChildByTag(Dungeon::TAG_ENEMY_GAUGE);
        ASSERT_NE(gauge, nullptr);
        EXPECT_TRUE(anyNear(frame, sceneBox(gauge), {255, 0, 0, 255}, 30)) << "full hearts in the top band";
        EXPECT_TRUE(anyNear(frame, sceneBox(gauge), {64, 64, 64, 255}, 12)) << "and empty ones";

        h.tap({160, 200});  // the balloon goes, the script ends
        h.start(3);
        h.advance(0.6);  // the pause, then a little of the rise
        const pf::Image opened = drawing.capture("treasure_box.png");
        const CEvent* box = field->getEvent(3);
        EXPECT_EQ(box->fileName, "chest_open.png");
        const pf::Rect above = sceneBox(box);
        // The herb's light leaves show above the chest's own picture.
        EXPECT_TRUE(anyNear(opened, pf::Rect(above.origin.x, above.maxY(), above.size.width, 40), {140, 210, 110, 255}, 12));
    }
}
