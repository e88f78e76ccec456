/*
 * Checks the lookups of GC that turn a content keyword into a menu or skill kind, and a menu kind
 * into its name and icon. The keyword tests use no fixture and compare whole strings against fixed
 * numbers. The name and icon tests go through KindsTest, whose settings object supplies the
 * content in force. They read the built-in values first, then load content that overrides part of
 * them and finally clear it again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GC.h"
#include "tests/data/SettingsContent.h"

using MenuType = GC::MenuType;

namespace {

// The cast lets the tables give kinds as plain numbers, including ones expected to have no entry,
// such as 11 or -101.
MenuType menuNumber(int number) { return static_cast<MenuType>(number); }

class KindsTest : public ::testing::Test {
protected:
    // An empty configuration gives the built-in names and icons, whatever the test before this one
    // had set.
    void SetUp() override { settings.configure({}); }

    testenv::SettingsContent settings;
};

}  // namespace

TEST(MenuKinds, KeywordsGiveTheirFixedNumbers) {
    struct Case {
        std::string keyword;
        int number;
    };
    const std::vector<Case> cases = {
        {"ステータス", 1}, {"アイテム", 2}, {"実績", 3},    {"セーブ", 4},    {"全体マップ", 5},
        {"メニュー", 6},   {"ＨＰ", 7},     {"装備", 8},    {"クエスト", 9},  {"ガチャ", 10},
        {"バックログ", 12}, {"イベント1", 101}, {"イベント9", 109}, {"イベント10", 110},
        {"イベント20", 120}, {"インフォ1", 201}, {"インフォ9", 209},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(GC::getMenuType(test.keyword), menuNumber(test.number)) << test.keyword;
    }
}

TEST(MenuKinds, OnlyTheWholeKeywordByteForByteCounts) {
    // Near misses: added spaces, full-width or lower-case letters, numbers just outside 1 to 20
    // and 1 to 9. The last string is built with length 7, the 6 UTF-8 bytes of 実績 plus the NUL,
    // which a conversion from the plain literal would cut off.
    const std::vector<std::string> keywords = {
        "", "HP", "ｈｐ", "アイテム ", " アイテム", "アイテムパス", "イテム", "イベント", "イベント0",
        "イベント01", "イベント21", "イベント1 ", "イベント１", "インフォ", "インフォ0", "インフォ10",
        "装备", "メニュー\n", std::string("実績\0", 7)};
    for (const std::string& keyword : keywords) {
        EXPECT_EQ(GC::getMenuType(keyword), MenuType::NONE) << "'" << keyword << "'";
    }
}

TEST(SkillKinds, KeywordsGiveTheirKindAndAnythingElseNone) {
    struct Case {
        std::string keyword;
        int kind;
    };
    const std::vector<Case> cases = {
        {"イベント", 1}, {"フィニッシュ", 2}, {"攻撃", 3}, {"回復", 4}, {"無敵", 5},
        {"", 0}, {"イベント1", 0}, {"攻撃 ", 0}, {"回復魔法", 0}, {"ＨＰ", 0}, {"attack", 0},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(GC::getSkillType(test.keyword), test.kind) << "'" << test.keyword << "'";
    }
}

TEST_F(KindsTest, NamesAndIconsOfTheBuiltInEntries) {
    struct Case {
        int number;
        std::string name;
        std::string icon;
    };
    const std::vector<Case> cases = {
        {1, "状态", "menu_status.png"},     {2, "道具", "menu_item.png"},
        {3, "成就", "menu_achievement.png"}, {4, "保存", "menu_save.png"},
        {5, "地图", "menu_overallmap.png"}, {6, "菜单", "menu_menu.png"},
        {8, "装备", "menu_equip.png"},      {9, "任务", "menu_quest.png"},
        {10, "扭蛋", "menu_gacha.png"},     {12, "日志", "menu_backlog.png"},
        {101, "イベント1", "menu_event.png"}, {120, "イベント20", "menu_event.png"},
        {201, "インフォ1", "menu_info.png"}, {209, "インフォ9", "menu_info.png"},
        // no entry: nothing to show
        {0, "", ""}, {7, "", ""}, {11, "", ""}, {13, "", ""}, {100, "", ""}, {121, "", ""},
        {200, "", ""}, {210, "", ""}, {-1, "", ""}, {-101, "", ""},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(GC::getMenuName(menuNumber(test.number)), test.name) << test.number;
        EXPECT_EQ(GC::getMenuPath(menuNumber(test.number)), test.icon) << test.number;
    }
}

TEST_F(KindsTest, NamesAndIconsFollowTheContent) {
    // Empty parts use up no number: 钓鱼,,料理 gives 101 and 102, and 103 falls back to its built-in
    // name. Names and paths are independent lists, so 102 has its own name but the built-in icon.
    // The ninth part belongs to 209; the tenth path is dropped.
    settings.configure({{"#アイテム名", "背包"},
                        {"#アイテムパス", "bag.png"},
                        {"#イベント名", "钓鱼,,料理"},
                        {"#イベントパス", "rod.png"},
                        {"#インフォ名", "a,b,c,d,e,f,g,h,公告"},
                        {"#インフォパス", "1.png,2.png,3.png,4.png,5.png,6.png,7.png,8.png,9.png,10.png"}});
    EXPECT_EQ(GC::getMenuName(MenuType::ITEM), "背包");
    EXPECT_EQ(GC::getMenuPath(MenuType::ITEM), "bag.png");
    EXPECT_EQ(GC::getMenuName(menuNumber(101)), "钓鱼");
    EXPECT_EQ(GC::getMenuPath(menuNumber(101)), "rod.png");
    EXPECT_EQ(GC::getMenuName(menuNumber(102)), "料理");
    EXPECT_EQ(GC::getMenuPath(menuNumber(102)), "menu_event.png");
    EXPECT_EQ(GC::getMenuName(menuNumber(103)), "イベント3");
    EXPECT_EQ(GC::getMenuName(menuNumber(209)), "公告");
    EXPECT_EQ(GC::getMenuPath(menuNumber(209)), "9.png");
    EXPECT_EQ(GC::getMenuPath(menuNumber(210)), "");

    // Clearing the content must bring the built-ins back, so values from the earlier configuration
    // may not linger.
    settings.configure({});
    EXPECT_EQ(GC::getMenuName(MenuType::ITEM), "道具");
    EXPECT_EQ(GC::getMenuName(menuNumber(101)), "イベント1");
}
