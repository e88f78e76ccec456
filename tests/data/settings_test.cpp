/*
 * Checks how rows of table_set turn into the GC settings by comparing printed snapshots of them
 * with a hand-written table of defaults. A test feeds rows in through settings.configure or
 * configureSql, currentSettings prints the GC statics into a map from name to text, and
 * defaultsWith builds the expected map from the defaults plus the changes the rows should make.
 * The GC settings and the log are global and outlive a test, so a test that alters the database
 * files itself calls GC::initConfig again before it looks. The one-row cases of everyKey also
 * serve as the list of keys the sample game has to name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "data/GC.h"
#include "platform/services/Log.h"
#include "tests/data/SettingsContent.h"
#include "tests/support/TestEnv.h"

using testenv::SettingRows;
using testenv::SettingsContent;

namespace {

using Snapshot = std::map<std::string, std::string>;

// These overloads bring settings of different types into one text form, so that a single map can
// hold them. The argument's type picks the overload: a const char* would go to the bool one, a
// built-in conversion being preferred to building a std::string, and would print "true".
std::string show(const std::string& text) { return text; }
std::string show(int number) { return std::to_string(number); }
std::string show(bool flag) { return flag ? "true" : "false"; }
// A stream drops trailing zeros, so 0.5 prints as "0.5" where std::to_string would give
// "0.500000". The expected texts in the tables below rely on this short form.
std::string show(float number) {
    std::ostringstream text;
    text << number;
    return text.str();
}
// The form matches the way colours are written in the content, so a row value "[1,2,3]" can be
// expected back unchanged.
std::string show(const pf::Color3B& colour) {
    return "[" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
           std::to_string(colour.b) + "]";
}
// Prints x first, while the start point row holds y first: the row "12,30" is expected back as
// "(30,12)".
std::string show(const pf::Vec2& point) { return "(" + show(point.x) + "," + show(point.y) + ")"; }

// Uses the setting's own name as the map key, so key and value cannot drift apart. It writes to a
// local variable that must be called snapshot, and it is an expression, which is why uses can be
// joined by commas.
#define TAKE(setting) snapshot[#setting] = show(GC::setting)

// Every setting by name, printed, so that a test sees any setting a row should not have touched.
Snapshot currentSettings() {
    // A setting that is not taken here goes unchecked by the snapshot comparisons. A new one
    // belongs both here and in builtInDefaults: a name found in just one of the two maps makes the
    // whole-map comparisons fail.
    Snapshot snapshot;
    TAKE(MENU_EXIT_NAME), TAKE(MENU_EXIT_PATH), TAKE(MENU_MENU_NAME), TAKE(MENU_MENU_PATH);
    TAKE(MENU_STATUS_NAME), TAKE(MENU_STATUS_PATH), TAKE(MENU_ITEM_NAME), TAKE(MENU_ITEM_PATH);
    TAKE(MENU_ACHIEVEMENT_NAME), TAKE(MENU_ACHIEVEMENT_PATH), TAKE(MENU_SAVE_NAME);
    TAKE(MENU_SAVE_PATH), TAKE(MENU_LOAD_NAME), TAKE(MENU_OVERALLMAP_NAME);
    TAKE(MENU_OVERALLMAP_PATH), TAKE(MENU_EQUIP_NAME), TAKE(MENU_EQUIP_PATH);
    TAKE(MENU_QUEST_NAME), TAKE(MENU_QUEST_PATH), TAKE(MENU_GACHA_NAME), TAKE(MENU_GACHA_PATH);
    TAKE(MENU_BACKLOG_NAME), TAKE(MENU_BACKLOG_PATH);
    TAKE(MENU_EVENT_NAME_1), TAKE(MENU_EVENT_NAME_2), TAKE(MENU_EVENT_NAME_3);
    TAKE(MENU_EVENT_NAME_4), TAKE(MENU_EVENT_NAME_5), TAKE(MENU_EVENT_NAME_6);
    TAKE(MENU_EVENT_NAME_7), TAKE(MENU_EVENT_NAME_8), TAKE(MENU_EVENT_NAME_9);
    TAKE(MENU_EVENT_NAME_10), TAKE(MENU_EVENT_NAME_11), TAKE(MENU_EVENT_NAME_12);
    TAKE(MENU_EVENT_NAME_13), TAKE(MENU_EVENT_NAME_14), TAKE(MENU_EVENT_NAME_15);
    TAKE(MENU_EVENT_NAME_16), TAKE(MENU_EVENT_NAME_17), TAKE(MENU_EVENT_NAME_18);
    TAKE(MENU_EVENT_NAME_19), TAKE(MENU_EVENT_NAME_20);
    TAKE(MENU_EVENT_PATH_1), TAKE(MENU_EVENT_PATH_2), TAKE(MENU_EVENT_PATH_3);
    TAKE(MENU_EVENT_PATH_4), TAKE(MENU_EVENT_PATH_5), TAKE(MENU_EVENT_PATH_6);
    TAKE(MENU_EVENT_PATH_7), TAKE(MENU_EVENT_PATH_8), TAKE(MENU_EVENT_PATH_9);
    TAKE(MENU_EVENT_PATH_10), TAKE(MENU_EVENT_PATH_11), TAKE(MENU_EVENT_PATH_12);
    TAKE(MENU_EVENT_PATH_13), TAKE(MENU_EVENT_PATH_14), TAKE(MENU_EVENT_PATH_15);
    TAKE(MENU_EVENT_PATH_16), TAKE(MENU_EVENT_PATH_17), TAKE(MENU_EVENT_PATH_18);
    TAKE(MENU_EVENT_PATH_19), TAKE(MENU_EVENT_PATH_20);
    TAKE(MENU_INFO_NAME_1), TAKE(MENU_INFO_NAME_2), TAKE(MENU_INFO_NAME_3);
    TAKE(MENU_INFO_NAME_4), TAKE(MENU_INFO_NAME_5), TAKE(MENU_INFO_NAME_6);
    TAKE(MENU_INFO_NAME_7), TAKE(MENU_INFO_NAME_8), TAKE(MENU_INFO_NAME_9);
    TAKE(MENU_INFO_PATH_1), TAKE(MENU_INFO_PATH_2), TAKE(MENU_INFO_PATH_3);
    TAKE(MENU_INFO_PATH_4), TAKE(MENU_INFO_PATH_5), TAKE(MENU_INFO_PATH_6);
    TAKE(MENU_INFO_PATH_7), TAKE(MENU_INFO_PATH_8), TAKE(MENU_INFO_PATH_9);
    TAKE(MENU_INFO_HTML_PATH);
    TAKE(TITLE_SET), TAKE(TITLE_NEW_GAME), TAKE(TITLE_LOAD_GAME);
    TAKE(FIRST_CHARA_NO), TAKE(FIRST_MAP_NAME), TAKE(FIRST_MAP_POS), TAKE(DEFAULT_STEP_INTERVAL);
    TAKE(IS_MONEY_VISIBLE_ITEM), TAKE(IS_MONEY_VISIBLE_STATUS), TAKE(IS_MONEY_VISIBLE_MENU);
    TAKE(IS_RARE_MONEY_VISIBLE_ITEM), TAKE(IS_RARE_MONEY_VISIBLE_STATUS);
    TAKE(IS_RARE_MONEY_VISIBLE_MENU), TAKE(IS_RARE_MONEY_VISIBLE_GACHA);
    TAKE(IS_MONEY_UNIT_FRONT), TAKE(MONEY_UNIT_STR), TAKE(MONEY_UNIT_PATH);
    TAKE(IS_RARE_MONEY_UNIT_FRONT), TAKE(RARE_MONEY_UNIT_STR), TAKE(RARE_MONEY_UNIT_PATH);
    TAKE(IS_ITEM_QTY), TAKE(IS_ITEM_ICON), TAKE(STATUS_DESC_TYPE);
    TAKE(BACKGROUND_COLOR_STATUS), TAKE(BACKGROUND_COLOR_ITEM);
    TAKE(BACKGROUND_COLOR_ACHIEVEMENT), TAKE(BACKGROUND_COLOR_OVERALLMAP);
    TAKE(BADGE_BASE_COLOR), TAKE(BADGE_OUTLINE_COLOR);
    TAKE(VISUAL_ENABLE_CONDITION), TAKE(VISUAL_ENABLE_MESSAGE), TAKE(COMPLETE_ITEMS);
    TAKE(AD_VIEW_LIST), TAKE(APP_NAME), TAKE(TWITTER_TAG), TAKE(APP_LINK);
    TAKE(REVIEW_LINK_IOS), TAKE(REVIEW_LINK_ANDROID), TAKE(MUSIC_LINK);
    return snapshot;
}

#undef TAKE

// Shared default of the three link settings that point to an app page; MUSIC_LINK has an empty
// default instead.
const char* const kAppsPage = "https://apps.quenda.example/";

// The built-in settings, written out independently of the code under test.
Snapshot builtInDefaults() {
    // Values are written as show prints them, not as the content spells them: a switch is "true"
    // or "false", the start point "(0,0)", and a colour has no spaces.
    Snapshot defaults = {
        {"MENU_EXIT_NAME", "关闭"},
        {"MENU_EXIT_PATH", "menu_exit.png"},
        {"MENU_MENU_NAME", "菜单"},
        {"MENU_MENU_PATH", "menu_menu.png"},
        {"MENU_STATUS_NAME", "状态"},
        {"MENU_STATUS_PATH", "menu_status.png"},
        {"MENU_ITEM_NAME", "道具"},
        {"MENU_ITEM_PATH", "menu_item.png"},
        {"MENU_ACHIEVEMENT_NAME", "成就"},
        {"MENU_ACHIEVEMENT_PATH", "menu_achievement.png"},
        {"MENU_SAVE_NAME", "保存"},
        {"MENU_SAVE_PATH", "menu_save.png"},
        {"MENU_LOAD_NAME", "读取"},
        {"MENU_OVERALLMAP_NAME", "地图"},
        {"MENU_OVERALLMAP_PATH", "menu_overallmap.png"},
        {"MENU_EQUIP_NAME", "装备"},
        {"MENU_EQUIP_PATH", "menu_equip.png"},
        {"MENU_QUEST_NAME", "任务"},
        {"MENU_QUEST_PATH", "menu_quest.png"},
        {"MENU_GACHA_NAME", "扭蛋"},
        {"MENU_GACHA_PATH", "menu_gacha.png"},
        {"MENU_BACKLOG_NAME", "日志"},
        {"MENU_BACKLOG_PATH", "menu_backlog.png"},
        {"MENU_INFO_HTML_PATH", "SYSTEM/html/info.html"},
        {"TITLE_SET", ""},
        {"TITLE_NEW_GAME", "ＳＴＡＲＴ"},
        {"TITLE_LOAD_GAME", "ＣＯＮＴＩＮＵＥ"},
        {"FIRST_CHARA_NO", "0"},
        {"FIRST_MAP_NAME", ""},
        {"FIRST_MAP_POS", "(0,0)"},
        {"DEFAULT_STEP_INTERVAL", "0.5"},
        {"IS_MONEY_VISIBLE_ITEM", "false"},
        {"IS_MONEY_VISIBLE_STATUS", "false"},
        {"IS_MONEY_VISIBLE_MENU", "false"},
        {"IS_RARE_MONEY_VISIBLE_ITEM", "false"},
        {"IS_RARE_MONEY_VISIBLE_STATUS", "false"},
        {"IS_RARE_MONEY_VISIBLE_MENU", "false"},
        {"IS_RARE_MONEY_VISIBLE_GACHA", "false"},
        {"IS_MONEY_UNIT_FRONT", "false"},
        {"MONEY_UNIT_STR", "Ｇ"},
        {"MONEY_UNIT_PATH", ""},
        {"IS_RARE_MONEY_UNIT_FRONT", "true"},
        {"RARE_MONEY_UNIT_STR", "★"},
        {"RARE_MONEY_UNIT_PATH", ""},
        {"IS_ITEM_QTY", "true"},
        {"IS_ITEM_ICON", "true"},
        {"STATUS_DESC_TYPE", "1"},
        {"BACKGROUND_COLOR_STATUS", "[31,87,143]"},
        {"BACKGROUND_COLOR_ITEM", "[109,63,0]"},
        {"BACKGROUND_COLOR_ACHIEVEMENT", "[64,64,64]"},
        {"BACKGROUND_COLOR_OVERALLMAP", "[0,0,0]"},
        {"BADGE_BASE_COLOR", "[255,0,0]"},
        {"BADGE_OUTLINE_COLOR", "[255,255,255]"},
        {"VISUAL_ENABLE_CONDITION", ""},
        {"VISUAL_ENABLE_MESSAGE", ""},
        {"COMPLETE_ITEMS", ""},
        {"AD_VIEW_LIST", ""},
        {"APP_NAME", ""},
        {"TWITTER_TAG", ""},
        {"APP_LINK", kAppsPage},
        {"REVIEW_LINK_IOS", kAppsPage},
        {"REVIEW_LINK_ANDROID", kAppsPage},
        {"MUSIC_LINK", ""},
    };
    // Event entries count from 1 to 20 and have numbered names but one common picture: n = 3 gives
    // MENU_EVENT_NAME_3 the text "イベント3" and MENU_EVENT_PATH_3 "menu_event.png".
    for (int n = 1; n <= 20; ++n) {
        defaults["MENU_EVENT_NAME_" + std::to_string(n)] = "イベント" + std::to_string(n);
        defaults["MENU_EVENT_PATH_" + std::to_string(n)] = "menu_event.png";
    }
    // The info entries follow the same pattern but stop at 9, which is why a longer list in a row
    // has pieces left over.
    for (int n = 1; n <= 9; ++n) {
        defaults["MENU_INFO_NAME_" + std::to_string(n)] = "インフォ" + std::to_string(n);
        defaults["MENU_INFO_PATH_" + std::to_string(n)] = "menu_info.png";
    }
    return defaults;
}

// Builds a complete expectation, so settings that are not listed in changes are still checked,
// against their defaults.
Snapshot defaultsWith(const Snapshot& changes) {
    Snapshot expected = builtInDefaults();
    for (const auto& [name, value] : changes) {
        // Without this check a misspelt name in a case would be added by operator[] as a new entry
        // instead of being reported as a mistake in the case.
        EXPECT_TRUE(expected.count(name)) << "no setting " << name;
        expected[name] = value;
    }
    return expected;
}

// Rows of table_set and the settings they change from their defaults.
struct Case {
    // Order matters when a key is repeated, because later rows act on what earlier rows have set.
    SettingRows rows;
    // Printed values as show gives them. An empty map means that the rows must leave the settings
    // equal to their defaults, either because nothing is changed or because the value read is the
    // default itself.
    Snapshot changes;
};

// One row for every setting key, each changing what it governs.
const std::vector<Case>& everyKey() {
    // Tests below lean on three properties of this table. A case holds exactly one row, whose key
    // labels failures; no key appears twice, so the number of cases is the number of keys; and no
    // two cases change the same setting, so their changes can be merged. Expected values also
    // differ from the defaults, since a row that was ignored would otherwise pass. Keys are
    // matched letter for letter, so their spelling must stay as the content writes it.
    static const std::vector<Case> cases = {
        {{{"#タイトル設定", "実績:1\nBGM:title.ogg"}}, {{"TITLE_SET", "実績:1\nBGM:title.ogg"}}},
        {{{"#タイトルスタートボタン", "はじめから"}}, {{"TITLE_NEW_GAME", "はじめから"}}},
        {{{"#タイトルロードボタン", "つづきから"}}, {{"TITLE_LOAD_GAME", "つづきから"}}},
        {{{"#初期キャラクター", "3"}}, {{"FIRST_CHARA_NO", "3"}}},
        {{{"#初期マップ", "村"}}, {{"FIRST_MAP_NAME", "村"}}},
        {{{"#初期位置", "12,30"}}, {{"FIRST_MAP_POS", "(30,12)"}}},
        {{{"#デフォルト足踏み間隔", "0.25"}}, {{"DEFAULT_STEP_INTERVAL", "0.25"}}},
        {{{"#ステータス名", "能力"}}, {{"MENU_STATUS_NAME", "能力"}}},
        {{{"#アイテム名", "背包"}}, {{"MENU_ITEM_NAME", "背包"}}},
        {{{"#クエスト名", "委托"}}, {{"MENU_QUEST_NAME", "委托"}}},
        {{{"#ガチャ名", "召唤"}}, {{"MENU_GACHA_NAME", "召唤"}}},
        {{{"#バックログ名", "记录"}}, {{"MENU_BACKLOG_NAME", "记录"}}},
        {{{"#実績名", "奖杯"}}, {{"MENU_ACHIEVEMENT_NAME", "奖杯"}}},
        {{{"#セーブ名", "存档"}}, {{"MENU_SAVE_NAME", "存档"}}},
        {{{"#ロード名", "读档"}}, {{"MENU_LOAD_NAME", "读档"}}},
        {{{"#全体マップ名", "世界"}}, {{"MENU_OVERALLMAP_NAME", "世界"}}},
        {{{"#装備名", "武装"}}, {{"MENU_EQUIP_NAME", "武装"}}},
        {{{"#イベント名", "钓鱼,料理"}}, {{"MENU_EVENT_NAME_1", "钓鱼"}, {"MENU_EVENT_NAME_2", "料理"}}},
        {{{"#インフォ名", "公告"}}, {{"MENU_INFO_NAME_1", "公告"}}},
        {{{"#ステータスパス", "s.png"}}, {{"MENU_STATUS_PATH", "s.png"}}},
        {{{"#アイテムパス", "i.png"}}, {{"MENU_ITEM_PATH", "i.png"}}},
        {{{"#クエストパス", "q.png"}}, {{"MENU_QUEST_PATH", "q.png"}}},
        {{{"#実績パス", "a.png"}}, {{"MENU_ACHIEVEMENT_PATH", "a.png"}}},
        {{{"#セーブパス", "sv.png"}}, {{"MENU_SAVE_PATH", "sv.png"}}},
        {{{"#全体マップパス", "m.png"}}, {{"MENU_OVERALLMAP_PATH", "m.png"}}},
        {{{"#装備パス", "e.png"}}, {{"MENU_EQUIP_PATH", "e.png"}}},
        {{{"#ガチャパス", "g.png"}}, {{"MENU_GACHA_PATH", "g.png"}}},
        {{{"#バックログパス", "b.png"}}, {{"MENU_BACKLOG_PATH", "b.png"}}},
        {{{"#イベントパス", "e1.png,e2.png"}}, {{"MENU_EVENT_PATH_1", "e1.png"}, {"MENU_EVENT_PATH_2", "e2.png"}}},
        {{{"#インフォパス", "n1.png"}}, {{"MENU_INFO_PATH_1", "n1.png"}}},
        {{{"#インフォhtmlパス", "SYSTEM/html/a.html,SYSTEM/html/b.html"}},
         {{"MENU_INFO_HTML_PATH", "SYSTEM/html/a.html,SYSTEM/html/b.html"}}},
        {{{"#お金表示", "アイテム,メニュー"}}, {{"IS_MONEY_VISIBLE_ITEM", "true"}, {"IS_MONEY_VISIBLE_MENU", "true"}}},
        {{{"#レアお金表示", "ステータス・ガチャ"}},
         {{"IS_RARE_MONEY_VISIBLE_STATUS", "true"}, {"IS_RARE_MONEY_VISIBLE_GACHA", "true"}}},
        {{{"#お金単位", "前,文字=円"}}, {{"IS_MONEY_UNIT_FRONT", "true"}, {"MONEY_UNIT_STR", "円"}}},
        {{{"#レアお金単位", "後,アイコン=gem.png"}},
         {{"IS_RARE_MONEY_UNIT_FRONT", "false"}, {"RARE_MONEY_UNIT_STR", ""}, {"RARE_MONEY_UNIT_PATH", "gem.png"}}},
        {{{"#アイテム個数表示", "しない"}}, {{"IS_ITEM_QTY", "false"}}},
        {{{"#アイテムアイコン表示", "しない"}}, {{"IS_ITEM_ICON", "false"}}},
        {{{"#ステータス紹介文表示タイプ", "ポップアップ"}}, {{"STATUS_DESC_TYPE", "2"}}},
        {{{"#ステータス背景色", "[1,2,3]"}}, {{"BACKGROUND_COLOR_STATUS", "[1,2,3]"}}},
        {{{"#アイテム背景色", "[4,5,6]"}}, {{"BACKGROUND_COLOR_ITEM", "[4,5,6]"}}},
        {{{"#実績背景色", "[7,8,9]"}}, {{"BACKGROUND_COLOR_ACHIEVEMENT", "[7,8,9]"}}},
        {{{"#全体マップ背景色", "[10,11,12]"}}, {{"BACKGROUND_COLOR_OVERALLMAP", "[10,11,12]"}}},
        {{{"#見た目モード解放条件", "フラグ:衣装解放==1"}}, {{"VISUAL_ENABLE_CONDITION", "フラグ:衣装解放==1"}}},
        {{{"#見た目モード解放条件テキスト", "还不能换装"}}, {{"VISUAL_ENABLE_MESSAGE", "还不能换装"}}},
        {{{"#バッジベース色", "[0,128,0]"}}, {{"BADGE_BASE_COLOR", "[0,128,0]"}}},
        {{{"#バッジアウトライン色", "[0,0,0]"}}, {{"BADGE_OUTLINE_COLOR", "[0,0,0]"}}},
        {{{"#達成度項目", "実績,装备,任务"}}, {{"COMPLETE_ITEMS", "実績,装备,任务"}}},
        {{{"#広告挿入", "全体マップ"}}, {{"AD_VIEW_LIST", "全体マップ"}}},
        {{{"#アプリ名", "小小冒险"}}, {{"APP_NAME", "小小冒险"}}},
        {{{"#Twiiterタグ", "#小小冒险"}}, {{"TWITTER_TAG", "#小小冒险"}}},
        {{{"#アプリリンク", "https://a.example/"}}, {{"APP_LINK", "https://a.example/"}}},
        {{{"#レビューリンクios", "https://i.example/"}}, {{"REVIEW_LINK_IOS", "https://i.example/"}}},
        {{{"#レビューリンクandroid", "https://g.example/"}}, {{"REVIEW_LINK_ANDROID", "https://g.example/"}}},
        {{{"#サントラ", "https://ost.example/"}}, {{"MUSIC_LINK", "https://ost.example/"}}},
    };
    return cases;
}

// GoogleTest builds a new fixture object for each test, but the GC settings are static and keep
// their values from the test before. A test therefore has to configure or initialise them before
// comparing.
class SettingsTest : public ::testing::Test {
protected:
    // Compares name by name, so a failure reports the settings that differ instead of two whole
    // maps. It walks the expected names: one missing from the snapshot makes at() throw, while one
    // found only in the snapshot is not noticed here.
    void expectSettings(const Snapshot& expected) {
        const Snapshot actual = currentSettings();
        for (const auto& [name, value] : expected) {
            EXPECT_EQ(actual.at(name), value) << name;
        }
    }

    // Gives access to the packaged and working database paths as well, which some tests use to
    // damage or replace the content behind configure's back.
    SettingsContent settings;
};

}  // namespace

// Comparing the maps as a whole also catches a name that stands in only one of them, which
// expectSettings would not report for the snapshot's side.
TEST_F(SettingsTest, AnEmptyTableGivesTheBuiltInSettings) {
    settings.configure({});
    EXPECT_EQ(currentSettings(), builtInDefaults());
    // A table without rows is valid content, so it must not produce a log line.
    EXPECT_TRUE(pf::Log::lines().empty());
}

// Runs the cases one after another on the same fixture. A change left over from one case would
// show up as a mismatch in the next, so this also checks that configure starts from the defaults.
TEST_F(SettingsTest, EveryKeyChangesExactlyWhatItGoverns) {
    for (const Case& test : everyKey()) {
        SCOPED_TRACE(test.rows.front().first);
        settings.configure(test.rows);
        expectSettings(defaultsWith(test.changes));
        EXPECT_TRUE(pf::Log::lines().empty());
    }
}

// Changes as much as the cases can reach in one step, then removes the rows. A setting that
// initialisation forgets to reset would keep its changed value and fail the last comparison.
TEST_F(SettingsTest, SettingsComeBackToTheirDefaultsWhenTheContentDropsTheirRows) {
    SettingRows allRows;
    Snapshot allChanges;
    for (const Case& test : everyKey()) {
        allRows.insert(allRows.end(), test.rows.begin(), test.rows.end());
        // map::insert keeps the first value when a name is already present. Nothing is lost here
        // because the cases change different settings.
        allChanges.insert(test.changes.begin(), test.changes.end());
    }
    settings.configure(allRows);
    // Shows that the rows really took effect together; otherwise the return to the defaults below
    // would prove nothing.
    expectSettings(defaultsWith(allChanges));

    settings.configure({});
    EXPECT_EQ(currentSettings(), builtInDefaults());
}

// Covers the reading rules for each form of value. An expected text equal to the default cannot
// tell "kept" from "set to the default", so some cases use two rows: the pop-up word sets type 2
// and the unknown word after it must leave 2, where a reset would give 1. Likewise a unit row
// without the front word turns the flag back to false, which is the default and so is not listed
// among the changes.
TEST_F(SettingsTest, ValuesAreReadByTheFormOfTheirKey) {
    // Some results by number: "[256,300,-1]" becomes [0,44,255], since 300 - 256 = 44 and -1 wraps
    // to 255. The point " 2.5 , 4" has y = 2.5 and x = 4, so it prints "(4,2.5)"; "3," leaves x at
    // 0, but "7" without a comma sets both. The path list has eleven pieces for nine places, so
    // "10" and "11" go unused. Unit text is trimmed, " 円 " to "円", though plain text keeps its
    // spaces. After "A,B", the row "C" replaces the first name and leaves "B" in the second.
    const std::vector<Case> cases = {
        // text: nothing trimmed, line breaks kept
        {{{"#アイテム名", " 背包 "}}, {{"MENU_ITEM_NAME", " 背包 "}}},
        // integer: leading spaces, trailing text ignored, no digits 0, saturating
        {{{"#初期キャラクター", " -4人"}}, {{"FIRST_CHARA_NO", "-4"}}},
        {{{"#初期キャラクター", "12px"}}, {{"FIRST_CHARA_NO", "12"}}},
        {{{"#初期キャラクター", "三"}}, {{"FIRST_CHARA_NO", "0"}}},
        {{{"#初期キャラクター", "99999999999"}}, {{"FIRST_CHARA_NO", std::to_string(INT_MAX)}}},
        // decimal number
        {{{"#デフォルト足踏み間隔", "1e-1"}}, {{"DEFAULT_STEP_INTERVAL", "0.1"}}},
        {{{"#デフォルト足踏み間隔", "秒"}}, {{"DEFAULT_STEP_INTERVAL", "0"}}},
        // start point, y first; one number sets both
        {{{"#初期位置", "7"}}, {{"FIRST_MAP_POS", "(7,7)"}}},
        {{{"#初期位置", " 2.5 , 4"}}, {{"FIRST_MAP_POS", "(4,2.5)"}}},
        {{{"#初期位置", "3,"}}, {{"FIRST_MAP_POS", "(0,3)"}}},
        // lists: empty pieces dropped, missing pieces keep their entry, extra pieces ignored
        {{{"#イベント名", "A,,B"}}, {{"MENU_EVENT_NAME_1", "A"}, {"MENU_EVENT_NAME_2", "B"}}},
        {{{"#インフォパス", "1,2,3,4,5,6,7,8,9,10,11"}},
         {{"MENU_INFO_PATH_1", "1"}, {"MENU_INFO_PATH_2", "2"}, {"MENU_INFO_PATH_3", "3"},
          {"MENU_INFO_PATH_4", "4"}, {"MENU_INFO_PATH_5", "5"}, {"MENU_INFO_PATH_6", "6"},
          {"MENU_INFO_PATH_7", "7"}, {"MENU_INFO_PATH_8", "8"}, {"MENU_INFO_PATH_9", "9"}}},
        // colour: channels wrap to 8 bits; a space after a comma loses what follows
        {{{"#バッジベース色", "[256,300,-1]"}}, {{"BADGE_BASE_COLOR", "[0,44,255]"}}},
        {{{"#バッジベース色", "[1, 2, 3]"}}, {{"BADGE_BASE_COLOR", "[1,2,0]"}}},
        // switch: only the exact word turns it off
        {{{"#アイテム個数表示", "する"}}, {}},
        {{{"#アイテム個数表示", "しない "}}, {}},
        {{{"#アイテムアイコン表示", "off"}}, {}},
        // screen words: a flag whose word is absent is cleared, even if an earlier row set it
        {{{"#お金表示", "アイテム,メニュー"}, {"#お金表示", "ステータス"}}, {{"IS_MONEY_VISIBLE_STATUS", "true"}}},
        {{{"#レアお金表示", "アイテムメニュー"}},
         {{"IS_RARE_MONEY_VISIBLE_ITEM", "true"}, {"IS_RARE_MONEY_VISIBLE_MENU", "true"}}},
        // description words: the list wins over the pop-up; unknown words keep the type
        {{{"#ステータス紹介文表示タイプ", "ポップアップかリスト"}}, {}},
        {{{"#ステータス紹介文表示タイプ", "なし"}}, {{"STATUS_DESC_TYPE", "0"}}},
        {{{"#ステータス紹介文表示タイプ", "ポップアップ"}, {"#ステータス紹介文表示タイプ", "普通"}},
         {{"STATUS_DESC_TYPE", "2"}}},
        // unit: a later row re-decides the front flag; an icon clears the text
        {{{"#お金単位", "前,文字=G"}, {"#お金単位", "x,アイコン=coin.png"}},
         {{"MONEY_UNIT_STR", ""}, {"MONEY_UNIT_PATH", "coin.png"}}},
        {{{"#お金単位", "前"}}, {{"IS_MONEY_UNIT_FRONT", "true"}}},
        {{{"#お金単位", "文字= 円 "}}, {{"MONEY_UNIT_STR", "円"}}},
        {{{"#お金単位", "前,アイコン=coin.png"}, {"#お金単位", "後,文字=両"}},
         {{"MONEY_UNIT_STR", "両"}, {"MONEY_UNIT_PATH", "coin.png"}}},
        {{{"#レアお金単位", "後"}}, {{"IS_RARE_MONEY_UNIT_FRONT", "false"}}},
        // the last row of a key wins
        {{{"#初期マップ", "村"}, {"#初期マップ", "城"}}, {{"FIRST_MAP_NAME", "城"}}},
        {{{"#イベント名", "A,B"}, {"#イベント名", "C"}}, {{"MENU_EVENT_NAME_1", "C"}, {"MENU_EVENT_NAME_2", "B"}}},
    };
    // The log is not compared here, because some of these values are malformed on purpose; what is
    // logged for such values has its own test.
    for (const Case& test : cases) {
        // Labels a failure with the last row, the one that decides the outcome in the cases with
        // two rows.
        SCOPED_TRACE(test.rows.back().first + " = '" + test.rows.back().second + "'");
        settings.configure(test.rows);
        expectSettings(defaultsWith(test.changes));
    }
}

// Unquoted SQL numbers cannot be written as the string pairs that configure takes, hence
// configureSql. The map name shows that a number is also accepted where text is expected: 12
// becomes "12" and is not dropped.
TEST_F(SettingsTest, ValuesStoredAsNumbersReadAsTheirText) {
    settings.configureSql(
        "INSERT INTO table_set VALUES ('#初期キャラクター', 5), ('#デフォルト足踏み間隔', 0.75), "
        "('#初期マップ', 12);");
    expectSettings(defaultsWith(
        {{"FIRST_CHARA_NO", "5"}, {"DEFAULT_STEP_INTERVAL", "0.75"}, {"FIRST_MAP_NAME", "12"}}));
}

// ---- rows that change nothing ----

TEST_F(SettingsTest, EmptyValuesNullColumnsAndInexactKeysChangeNothingAndAreLoggedOnce) {
    // Eight rows that must have no effect: an empty value, NULL in either or both columns, and
    // four keys that nearly match. Those differ by letter case, by a trailing space, by the
    // missing # and by half-width letters, so a lookup that trims or normalises keys would fail
    // here.
    settings.configureSql(
        "INSERT INTO table_set VALUES ('#アプリリンク', ''), ('#初期マップ', NULL), (NULL, '村'), "
        "(NULL, NULL), ('#レビューリンクIOS', 'https://x.example/'), ('#アイテム名 ', '背包'), "
        "('アイテム名', '背包'), ('#ｱｲﾃﾑ名', '背包');");
    EXPECT_EQ(currentSettings(), builtInDefaults());
    // Several ignored rows have to share one log line. ASSERT stops the test when there is none,
    // since front() on an empty vector is undefined.
    ASSERT_EQ(pf::Log::lines().size(), 1u);
    const std::string& line = pf::Log::lines().front();
    EXPECT_NE(line.find("'#アプリリンク' (empty value)"), std::string::npos) << line;
    EXPECT_NE(line.find("'#レビューリンクIOS' (unknown name)"), std::string::npos) << line;
    EXPECT_NE(line.find("'#アイテム名 ' (unknown name)"), std::string::npos) << line;
}

// Unlike an empty value, a malformed one can still overwrite the default: a word read as a number
// gives 0 and an unreadable colour gives [0,0,0]. In "x,3" the y part becomes 0 and the x part
// stays 3, printed as "(3,0)". The unknown description word leaves its type at the default, so
// that setting is not listed as changed.
TEST_F(SettingsTest, MalformedValuesReadLenientlyAndAreLoggedOnce) {
    settings.configure({{"#初期キャラクター", "勇者"}, {"#ステータス背景色", "青"}, {"#初期位置", "x,3"},
                        {"#ステータス紹介文表示タイプ", "普通"}, {"#初期マップ", "村"}});
    expectSettings(defaultsWith({{"FIRST_CHARA_NO", "0"}, {"BACKGROUND_COLOR_STATUS", "[0,0,0]"},
                                 {"FIRST_MAP_POS", "(3,0)"}, {"FIRST_MAP_NAME", "村"}}));
    ASSERT_EQ(pf::Log::lines().size(), 1u);
    const std::string& line = pf::Log::lines().front();
    // The single log line must name each of the malformed keys, so that the whole content can be
    // corrected from one message.
    for (const char* key : {"#初期キャラクター", "#ステータス背景色", "#初期位置", "#ステータス紹介文表示タイプ"}) {
        EXPECT_NE(line.find("'" + std::string(key) + "' (malformed value)"), std::string::npos) << line;
    }
    // The well-formed row in the same table must not be reported along with the others.
    EXPECT_EQ(line.find("#初期マップ"), std::string::npos) << line;
}

// ---- every configuration step starts from the defaults ----

TEST_F(SettingsTest, ASecondStepForgetsWhatTheFirstContentSet) {
    settings.configure({{"#初期マップ", "村"}, {"#イベント名", "钓鱼,料理"}, {"#お金表示", "アイテム"}});
    // Proves that the first step took effect; without it the comparison after the second step
    // could pass on settings that were never changed.
    ASSERT_EQ(GC::FIRST_MAP_NAME, "村");

    // The list now has one piece, so the second event name must be back at its default and not at
    // "料理". Within one table a shorter list would keep the earlier second entry; between two steps
    // nothing is kept.
    settings.configure({{"#イベント名", "采集"}});
    expectSettings(defaultsWith({{"MENU_EVENT_NAME_1", "采集"}}));
}

TEST_F(SettingsTest, AContentWithoutTheSettingsTableLeavesTheDefaultsAndLogsOnce) {
    // Starts from a changed setting, so that defaults found at the end must come from a reset and
    // not from an untouched start.
    settings.configure({{"#初期マップ", "村"}});
    // Alters the working database directly, because configure is used in these tests to fill the
    // table, not to take it away.
    testenv::ContentFixture::execOn(settings.content.workingDbPath(), "DROP TABLE table_set;");
    testenv::nextFrame();
    // Cleared after the setup and before initConfig, so that the count below covers the lines of
    // that one call.
    pf::Log::clear();
    GC::initConfig();
    EXPECT_EQ(currentSettings(), builtInDefaults());
    ASSERT_EQ(pf::Log::lines().size(), 1u);
    // The message has to name the table, so that a reader of the log can tell what the content
    // lacks.
    EXPECT_NE(pf::Log::lines().front().find("table_set"), std::string::npos);
}

TEST_F(SettingsTest, ASettingsTableWithoutTheValueColumnLeavesTheDefaults) {
    settings.configure({{"#初期マップ", "村"}});
    // The table exists and holds a valid key, but there is no value column to read. The earlier
    // "村" must not survive as the value for that key.
    testenv::ContentFixture::execOn(settings.content.workingDbPath(),
                                    "DROP TABLE table_set; CREATE TABLE table_set (name TEXT);"
                                    "INSERT INTO table_set VALUES ('#初期マップ');");
    testenv::nextFrame();
    pf::Log::clear();
    GC::initConfig();
    EXPECT_EQ(currentSettings(), builtInDefaults());
    // The failed read is reported once; the wording of the message is left open.
    EXPECT_EQ(pf::Log::lines().size(), 1u);
}

TEST_F(SettingsTest, ADatabaseThatCannotBeOpenedLeavesTheDefaults) {
    settings.configure({{"#初期マップ", "村"}, {"#アイテム名", "背包"}});
    // Both files are removed, so that neither path leads to a database from which the settings
    // could be read.
    std::filesystem::remove(settings.content.packagedDbPath());
    std::filesystem::remove(settings.content.workingDbPath());
    testenv::nextFrame();
    // Initialisation has to reset the settings even when it has no database to read; the two
    // values set above would remain otherwise. The log is not checked in this case.
    GC::initConfig();
    EXPECT_EQ(currentSettings(), builtInDefaults());
}

// ---- the sample game ----

TEST_F(SettingsTest, TheSampleGameNamesEveryKeyReadablyAndWithoutContradiction) {
    const std::string sample = testenv::binaryDir() + "/package/main";
    // DISTINCT counts a key once even if the sample repeats it in several rows, which the size
    // comparison below needs.
    const auto names = testenv::ContentFixture::queryRows(sample, "SELECT DISTINCT name FROM table_set");
    for (const Case& test : everyKey()) {
        const std::string& key = test.rows.front().first;
        EXPECT_NE(std::find(names.begin(), names.end(), key), names.end()) << key;
    }
    // With the keys of everyKey all found above and none of them repeated, equal sizes mean that
    // the two sets are the same. A key added to the sample therefore needs a case in everyKey, and
    // the other way round.
    EXPECT_EQ(names.size(), everyKey().size());
    // Rows spread over several files may repeat a key, but only with the same value.
    EXPECT_TRUE(testenv::ContentFixture::queryRows(
                    sample, "SELECT name FROM table_set GROUP BY name HAVING count(DISTINCT value) > 1")
                    .empty());

    // Does by hand what configure does not offer, using a finished database as the content. The
    // copy must come before DataBase::init, and that before GC::initConfig, so that the settings
    // are read from the sample.
    std::filesystem::copy_file(sample, settings.content.packagedDbPath(),
                               std::filesystem::copy_options::overwrite_existing);
    DataBase::init();
    // Drops whatever opening the database may have logged, leaving just the lines of initConfig to
    // compare.
    pf::Log::clear();
    GC::initConfig();
    // Comparing with an empty vector, instead of asking empty(), makes a failure print the
    // unexpected lines.
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{});
    // An empty table would log nothing either, so these values prove that the sample was really
    // read.
    EXPECT_EQ(GC::FIRST_MAP_NAME, "village");
    EXPECT_EQ(GC::RARE_MONEY_UNIT_PATH, "menu_rare_star.png");
    EXPECT_NE(GC::TITLE_SET.find("実績:1"), std::string::npos);
}
