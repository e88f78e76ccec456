// An open roulette over a fight on the sample village map, drawn headless: three skills of
// different widths and colours with their icons and names, the grey MISS part, the needle and
// the edge lines. The frame is kept as roulette.png in the build folder for a look by eye; the
// test checks chosen pixels of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/GC.h"
#include "field/Battle.h"
#include "field/Dungeon.h"
#include "platform/graphics/Image.h"
#include "platform/services/Random.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/support/BattleFixture.h"
#include "tests/support/TestEnv.h"

namespace {

using fixtures::pixelAt;

bool near(const pf::Color4B& got, const pf::Color3B& want, int slack) {
    return std::abs(got.r - want.r) <= slack && std::abs(got.g - want.g) <= slack && std::abs(got.b - want.b) <= slack;
}

}  // namespace

TEST(RouletteDrawing, AnOpenRouletteShowsItsSegmentsMissPartAndNeedle) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        testenv::BattleFixture f;
        f.copySampleMaps();
        // The village in place of the fixture's plain map.
        f.copySampleFile("maps/village.tmx", "maps/field.tmx");
        f.enemy.hp = 1000;
        // Without the fixture's flat stand-ins for the fight cloud, which would hide the map.
        f.withPictures = false;
        std::filesystem::create_directories(f.content().packageDir() + "background");
        ASSERT_TRUE(fixtures::writePng(f.content().packageDir() + "background/net_64x64.png",
                                       fixtures::Image::make(64, 64, [](int x, int y) {
                                           return x % 8 == 0 || y % 8 == 0 ? pf::Color4B{255, 255, 255, 255}
                                                                           : pf::Color4B{0, 0, 0, 0};
                                       })));
        ASSERT_TRUE(fixtures::writePng(f.content().packageDir() + "image/sword_icon.png",
                                       fixtures::Image::make(16, 16, [](int x, int y) {
                                           return x == y || x == y + 1 ? pf::Color4B{250, 250, 250, 255}
                                                                       : pf::Color4B{0, 0, 0, 0};
                                       })));
        const struct {
            int no;
            float size;
            pf::Color3B color;
            const char* name;
        } skills[] = {{1, 120, {200, 60, 60}, "攻撃"}, {2, 80, {60, 140, 220}, "回復"}, {3, 50, {230, 190, 40}, "無敵"}};
        for (const auto& s : skills) {
            STRUCT_SKILL_DATA& skill = f.addSkill(s.no, GC::SKILL_ATTACK, "1", s.size);
            skill.color = s.color;
            skill.name = s.name;
            skill.icon_file_source = "sword_icon.png";
            f.game().skills.push_back(s.no);
        }
        drawing.attach();
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        f.step(200);  // the map name fades in
        f.startFight();
        ASSERT_NE(battle::fightersLayer(*field), nullptr);
        pf::Random::seed(4);
        field->rouletteAcAction();
        f.step(30);  // the needle on its way
        const pf::Image frame = drawing.capture("roulette.png");

        const pf::Node* roulette = f.battleChild(battle::ROULETTE);
        ASSERT_NE(roulette, nullptr);
        const float bar = field->menuBarLayer->getContentSize().height + 20;
        float covered = 0;
        for (const auto& s : skills) {
            const pf::Node* segment = roulette->getChildByTag(s.no);
            ASSERT_NE(segment, nullptr);
            // Left of the icon, below the name: the segment's colour under the faint net.
            const pf::Vec2 inside(segment->getPositionX() + 3, bar - 2);
            EXPECT_TRUE(near(pixelAt(frame, inside), s.color, 24)) << s.name;
            covered += segment->getContentSize().width;
        }
        // Somewhere on the bar no segment covers: the MISS grey.
        bool sawMiss = false;
        for (float x = 1; x < 319 && !sawMiss; x += 1) {
            sawMiss = near(pixelAt(frame, {x, bar - 12}), {64, 64, 64}, 10);
        }
        EXPECT_TRUE(sawMiss) << covered << " of 320 covered";
        const pf::Node* needle = roulette->getChildByName("verticalLine");
        const pf::Vec2 core(needle->getPositionX(), bar + 100);
        EXPECT_TRUE(near(pixelAt(frame, core), {235, 231, 215}, 16));
        EXPECT_TRUE(near(pixelAt(frame, core + pf::Vec2(2.5f, 0)), {34, 34, 34}, 16));
    }
}
