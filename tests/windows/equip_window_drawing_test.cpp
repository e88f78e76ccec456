// The equipment window drawn headless with a worn piece in the spot, and again in look mode. The
// frames are kept as equip_window.png and equip_window_looks.png in the build folder for a look by
// eye; the test checks chosen pixels of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/GC.h"
#include "platform/graphics/Image.h"
#include "platform/services/WallClock.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/WindowHarness.h"
#include "windows/EquipWindow.h"

namespace {

constexpr std::int64_t kNow = 1'800'000'000;

int brightness(const pf::Color4B& c) { return (c.r + c.g + c.b) / 3; }

::STRUCT_EQUIP_DATA piece(int no, int rare, const char* name, const char* file, float atk, float def, float hp) {
    ::STRUCT_EQUIP_DATA p;
    p.no = no;
    p.qty = 1;
    p.rare = rare;
    p.name = name;
    p.file_source = file;
    p.atk = atk;
    p.def = def;
    p.hp = hp;
    p.description = "村的铁匠打的。";
    p.visible_character_nos = {1};
    return p;
}

}  // namespace

TEST(EquipWindowDrawing, TheShelfWithAWornPieceAndTheLookMode) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    pf::WallClock::freezeAt(kNow);
    {
        testenv::WindowHarness h;
        for (const char* file : {"image/gem.png", "image/crystal.png", "image/herb.png", "image/chest.png"}) {
            h.fixture().copySampleFile(file);
        }
        h.fixture().addRows(
            "INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare, file_source, hp, atk, def,"
            " description) VALUES (8, '1', 0, '宝箱盾', 3, 'chest.png', 20, 0, 9, '');");
        STRUCT_CURRENT_GAME_SET& game = h.game();
        auto fresh = piece(4, 1, "药草护符", "herb.png", 0, 1, 8);
        fresh.unread = true;
        game.equips = {piece(1, 0, "水晶", "crystal.png", 2, 0, 0), piece(2, 2, "宝石剑", "gem.png", 12, -3, 16), fresh};
        game.characters.front().max_hp = 24;
        game.characters.front().current_hp = 20;
        game.characters.front().equip_no = 2;
        drawing.attach();
        ASSERT_NE(h.enter(), nullptr);
        auto* window = dynamic_cast<EquipWindow*>(h.openFromMenuBar(GC::MenuType::EQUIP));
        ASSERT_NE(window, nullptr);
        h.advance(1);  // the spot opens and the shelf glides to the worn piece
        ASSERT_EQ(window->list[size_t(window->currentIndex)].no, 2);

        const pf::Image shelf = drawing.capture("equip_window.png");
        // The shelf's sand is darkened beside the spot, which the worn piece tints yellow; the panel
        // below is grey.
        const pf::Vec2 inSpot(126, 406);
        const pf::Color4B spotColour = fixtures::pixelAt(shelf, inSpot);
        EXPECT_GT(brightness(spotColour), brightness(fixtures::pixelAt(shelf, 230, 380)) + 40);
        EXPECT_LT(spotColour.b + 60, spotColour.r);
        EXPECT_NEAR(brightness(fixtures::pixelAt(shelf, 300, 150)), 87, 25);

        window->changeVisualMode();
        h.advance(0.1);
        const pf::Image looks = drawing.capture("equip_window_looks.png");
        const pf::Color4B veiled = fixtures::pixelAt(looks, 300, 150);
        EXPECT_GT(veiled.g, veiled.r + 10) << "the green veil over the panel";
        const pf::Color4B spot = fixtures::pixelAt(looks, inSpot);
        EXPECT_NEAR(spot.r, spotColour.r, 12) << "the spot stays clear of the veil";
        EXPECT_NEAR(spot.g, spotColour.g, 12);
    }
    pf::WallClock::useRealTime();
}
