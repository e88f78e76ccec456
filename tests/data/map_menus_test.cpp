/*
 * Tests the slots of the two map menus and the list of temporary enemies, both kept in the current
 * game set of the GameApp object. The menu tests are written once and run per menu: a MenuSlots
 * value carries the setter, getter and slot count, and the fixture supplies a fresh GameApp that
 * the CF functions reach without being handed it. One further test calls them with no GameApp
 * alive.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/GameApp.h"
#include "data/MapMenus.h"

namespace {

using Entry = CF::MapMenu::mapped_type;
using Setter = bool (*)(int, GC::MenuType, bool, const std::string&);
using Getter = Entry (*)(int);

// A slot that does not exist reads as disabled, while an existing empty one reads as enabled; the
// flag is what tells kMissingSlot from kEmptySlot.
const Entry kMissingSlot{GC::MenuType::NONE, {false, ""}};
const Entry kEmptySlot{GC::MenuType::NONE, {true, ""}};

struct MenuSlots {
    const char* name;
    Setter set;
    Getter get;
    int slotCount;
};

class MapMenusTest : public ::testing::TestWithParam<MenuSlots> {
protected:
    GameApp app;
};

}  // namespace

TEST_P(MapMenusTest, SettersReportWhetherSomethingChanged) {
    const MenuSlots& menus = GetParam();
    const int last = menus.slotCount;
    // The steps build on each other, so their order matters: setting ITEM reports a change once,
    // and the repeat reports none. The last slot number is used to show that the upper bound is
    // inclusive.
    const struct {
        int slot;
        GC::MenuType type;
        bool enabled;
        const char* text;
        bool changed;
        Entry after;
    } steps[] = {
        {last, GC::MenuType::NONE, true, "", false, kEmptySlot},
        {last, GC::MenuType::ITEM, true, "", true, {GC::MenuType::ITEM, {true, ""}}},
        {last, GC::MenuType::ITEM, true, "", false, {GC::MenuType::ITEM, {true, ""}}},
        {last, GC::MenuType::ITEM, true, "袋", true, {GC::MenuType::ITEM, {true, "袋"}}},
        {last, GC::MenuType::ITEM, false, "袋", true, {GC::MenuType::ITEM, {false, "袋"}}},
        {last, GC::MenuType::NONE, false, "", true, {GC::MenuType::NONE, {false, ""}}},
        {1, GC::MenuType::SAVE, false, "x", true, {GC::MenuType::SAVE, {false, "x"}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.slot) + " " + step.text);
        EXPECT_EQ(menus.set(step.slot, step.type, step.enabled, step.text), step.changed);
        EXPECT_EQ(menus.get(step.slot), step.after);
    }
}

TEST_P(MapMenusTest, SlotsOutsideTheMenuAreNeitherSetNorAdded) {
    const MenuSlots& menus = GetParam();
    for (int slot : {0, -1, menus.slotCount + 1}) {
        EXPECT_FALSE(menus.set(slot, GC::MenuType::STATUS, true, "a")) << slot;
        EXPECT_EQ(menus.get(slot), kMissingSlot) << slot;
    }
    // Sizes are checked because reading or writing a map with operator[] would quietly add the
    // slot, for example slot 6 of the bar.
    EXPECT_EQ(app.currentGameSet.map_menus.size(), 5u);
    EXPECT_EQ(app.currentGameSet.map_menu_in_menus.size(), 9u);
}

TEST_P(MapMenusTest, EachSetterChangesOnlyItsOwnMenu) {
    const MenuSlots& menus = GetParam();
    ASSERT_TRUE(menus.set(1, GC::MenuType::GACHA, true, "g"));
    const bool barChanged = app.currentGameSet.map_menus.at(1) != kEmptySlot;
    const bool windowChanged = app.currentGameSet.map_menu_in_menus.at(1) != kEmptySlot;
    EXPECT_NE(barChanged, windowChanged);
    // Slot count 5 identifies the bar, so the menu that changed has to be the one whose setter
    // ran.
    EXPECT_EQ(barChanged, menus.slotCount == 5);
}

INSTANTIATE_TEST_SUITE_P(BothMenus, MapMenusTest,
                         ::testing::Values(MenuSlots{"MenuBar", CF::setMapMenu, CF::getMapMenu, 5},
                                           MenuSlots{"MenuWindow", CF::setMapMenuInMenu,
                                                     CF::getMapMenuInMenu, 9}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MapMenusWithoutGameTest, NothingToChange) {
    ASSERT_EQ(GameApp::getInstance(), nullptr);
    EXPECT_FALSE(CF::setMapMenu(1, GC::MenuType::ITEM, true, ""));
    EXPECT_EQ(CF::getMapMenuInMenu(1), kMissingSlot);
}

TEST(TmpEnemyTest, AnEnemyIsRecordedOnceWithItsLatestState) {
    GameApp app;
    std::vector<STRUCT_TMP_ENEMY_DATA>& enemies = app.currentGameSet.tmp_enemies;
    CF::setTmpEnemyData(7, 12.5f, "毒");
    CF::setTmpEnemyData(3, 1.0f, "");
    // Set to 2 so that the second call for enemy 7 visibly puts it back to 5; that call also
    // updates entry 0 in place instead of appending.
    enemies[0].restore_count = 2;
    CF::setTmpEnemyData(7, 0.0f, "眠り");

    ASSERT_EQ(enemies.size(), 2u);
    EXPECT_EQ(enemies[0], (STRUCT_TMP_ENEMY_DATA{7, 0.0f, "眠り", 5}));
    EXPECT_EQ(enemies[1], (STRUCT_TMP_ENEMY_DATA{3, 1.0f, "", 5}));
}
