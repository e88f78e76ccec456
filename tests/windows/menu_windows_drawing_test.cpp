// The menu screen and the party status window over the sample village map, drawn headless. The
// frames are kept as menu_window.png and status_window.png in the build folder for a look by
// eye; the test checks chosen pixels of them.
#include <gtest/gtest.h>

#include "data/GC.h"
#include "platform/graphics/Image.h"
#include "platform/services/WallClock.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/WindowHarness.h"

using Type = GC::MenuType;

namespace {

constexpr std::int64_t kNow = 1'800'000'000;

int brightness(const pf::Color4B& c) { return (c.r + c.g + c.b) / 3; }

// The sample village with the party's leader and a few entries in the bar and the grid.
void setUpVillage(testenv::WindowHarness& h) {
    testenv::MenuFieldFixture& f = h.fixture();
    f.useSampleVillage({}, 4, 5);
    f.copySampleFile("image/hero.png");
    f.addRows("INSERT INTO table_character (no, name, sex, file_source, description) VALUES"
              " (1, 'アレン', '男', 'hero.png', '村の若者。' || char(10) || '剣を少し使う。'),"
              " (2, 'ミナ', '女', 'hero.png', NULL);");
    STRUCT_CURRENT_GAME_SET& game = h.game();
    game.characters.front().name = "アレン";
    game.characters.front().sex = "男";
    game.party_nos = {1, 2};
    game.money = 1200;
    game.rare_money = 30;
    game.money_up_rate = 1.25f;
    game.is_visible_security_gauge = true;
    game.security_point_max = 100;
    game.security_point = 60;
    game.map_menus[1] = {Type::HP, {true, ""}};
    game.map_menus[5] = {Type::MENU, {true, ""}};
    game.map_menu_in_menus[1] = {Type::STATUS, {true, "新"}};
    game.map_menu_in_menus[2] = {Type::ITEM, {true, ""}};
    game.map_menu_in_menus[3] = {Type::EQUIP, {false, ""}};
    game.map_menu_in_menus[4] = {Type::QUEST, {true, ""}};
    game.map_menu_in_menus[5] = {Type::ACHIEVEMENT, {true, ""}};
    game.map_menu_in_menus[7] = {Type::SAVE, {true, ""}};
    STRUCT_ITEM_DATA item;
    item.no = 1;
    item.qty = 1;
    item.unread = true;
    game.items = {item};
}

}  // namespace

TEST(MenuWindowsDrawing, TheMenuScreenAndTheStatusWindowOverTheSampleVillage) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    pf::WallClock::freezeAt(kNow);
    {
        testenv::WindowHarness h;
        setUpVillage(h);
        drawing.attach();
        ASSERT_NE(h.enter(), nullptr);
        GC::IS_MONEY_VISIBLE_MENU = GC::IS_RARE_MONEY_VISIBLE_MENU = true;
        GC::MONEY_UNIT_STR = "G";
        GC::RARE_MONEY_UNIT_STR = "R";
        h.advance(2);  // the map name fades in
        const pf::Image before = drawing.frame();

        ASSERT_TRUE(h.tapBarSlot(5));
        h.advance(0.5);
        const pf::Image menu = drawing.capture("menu_window.png");
        // The field above the panel is dimmed to about half.
        const pf::Vec2 field(160, 400);
        EXPECT_LE(brightness(fixtures::pixelAt(menu, field)), brightness(fixtures::pixelAt(before, field)) / 2 + 8);
        // The message box is pale, the band the panel's sand colour.
        EXPECT_GE(brightness(fixtures::pixelAt(menu, 140, 250)), 220);
        const pf::Color4B band = fixtures::pixelAt(menu, 200, 285);
        EXPECT_NEAR(band.r, 199, 20);
        EXPECT_NEAR(band.g, 194, 20);
        EXPECT_NEAR(band.b, 171, 20);

        // The status entry opens the party's list.
        ASSERT_TRUE(h.tap({160, 126}));
        h.advance(0.5);
        const pf::Image status = drawing.capture("status_window.png");
        // The window's own blue below the two rows, the caption bar in the menu colour.
        const pf::Color4B back = fixtures::pixelAt(status, 160, 110);
        EXPECT_NEAR(back.b, GC::BACKGROUND_COLOR_STATUS.b, 30);
        EXPECT_LE(brightness(fixtures::pixelAt(status, 20, 470)), 40);
    }
    pf::WallClock::useRealTime();
}
