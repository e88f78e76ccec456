/*
 * Tests saving and loading the current game through real SQLite files made by ContentFixture.
 * saveTmpDb writes the game set to slot 0, the working slot; loadTmpDb resets the game and
 * rebuilds it from slot 0 plus the content tables; overwriteSave also copies to slot -1 and a
 * numbered slot. Some tests fill a game, save, reload and compare; others write rows by hand to
 * reach gaps, wrong types and failures, and read pf::Log for the report. Two more fixtures start
 * from older tables and from damaged content.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/DataBase.h"
#include "data/GameState.h"
#include "data/MapMenus.h"
#include "data/SaveLoad.h"
#include "data/Variables.h"
#include "platform/services/Log.h"
#include "platform/services/WallClock.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/PlayedGame.h"
#include "text/TagString.h"

using testenv::ContentFixture;
using Game = STRUCT_CURRENT_GAME_SET;
using Rows = std::vector<std::string>;

namespace {

// The rows include edge cases the tests rely on: skill 0 is left out on loading, skill 2 is mostly
// NULL, character 4 has placeholders in name and sprite, and %%周回%% with doubled signs is shared
// between games while %好感% belongs to one.
const char* const kContentRows = R"sql(
INSERT INTO table_skill (no, type, value, animation_file_source, interval, index_pattern, hit_index, se,
                         name, icon_file_source, color, default_size, cost_size, recovery_size) VALUES
    (1, '攻撃', '6:90', 'slash.png', 0.05, '0,1', '1', 'slash.ogg', '斩击', 'slash_icon.png', '[200,60,60]',
     50, 15, 5),
    (0, '攻撃', '', '', 0, '', '', '', 'skipped', '', '', 0, 0, 0),
    (2, '回復', '25', NULL, NULL, NULL, NULL, NULL, '治愈', NULL, NULL, NULL, NULL, NULL);
INSERT INTO table_character (no, name, sex, file_source, description, hp, atk, def) VALUES
    (1, '勇者', '男', 'hero.png', '', 100, 12, 8),
    (2, '魔法师', '女', 'mage.png', '', 70, 16, 5),
    (4, '%旅人名%', '女', 'traveler_%服装%.png', '', 90, 10, 9);
INSERT INTO table_item (no, name, file_source, type, value, buy_price, sell_price, description, property) VALUES
    (1, '药草', 'herb.png', '', '30', 10, 5, '恢复少量体力。', 'p1'),
    (2, '回城卷轴', 'scroll.png', '最寄り', '', 50, 25, 'd2', ''),
    (3, '传送石', 'stone.png', 'ワープ', '', 200, 100, 'd3', '');
INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare, gacha, file_source, hp, atk, def,
                         special, description) VALUES
    (1, '1,2', 0, '木剑', 1, 1, 'sword.png', 0, 3.5, 0, '#技値:1', 'e1'),
    (7, '2', 2, '魔杖', 3, 1, 'wand.png', 10.25, 6, 1, '', 'e7');
INSERT INTO table_variable (name, value) VALUES ('%好感%', '1'), ('%%周回%%', '0');
)sql";

// The describe overloads flatten a record to one line, so a failed comparison prints the values.
// Streams show floats with six significant digits by default, so smaller differences would go
// unnoticed; booleans appear as 1 or 0.
std::string describe(const STRUCT_CHARACTER_DATA& c) {
    std::ostringstream out;
    out << c.no << "|" << c.max_hp << "|" << c.current_hp << "|" << c.atk << "|" << c.def << "|" << c.status << "|"
        << c.equip_no << "|" << c.visual_equip_no << "|" << c.name << "|" << c.sex;
    return out.str();
}

std::string describe(const STRUCT_TMP_ENEMY_DATA& e) {
    std::ostringstream out;
    out << e.no << "|" << e.current_hp << "|" << e.status << "|" << e.restore_count;
    return out.str();
}

std::string describe(const STRUCT_ITEM_DATA& i) {
    std::ostringstream out;
    out << i.no << "|" << i.qty << "|" << i.name << "|" << i.file_source << "|" << i.type << "|" << i.value << "|"
        << i.buy_price << "|" << i.sell_price << "|" << i.description << "|" << i.property << "|" << i.unread;
    return out.str();
}

std::string describe(const STRUCT_EQUIP_DATA& e) {
    std::ostringstream out;
    out << e.no << "|" << e.qty << "|" << e.name << "|" << e.file_source << "|" << e.hp << "|" << e.atk << "|"
        << e.def << "|" << e.special << "|" << e.description << "|" << e.unread << "|" << e.rare << "|"
        << CF::toString(e.visible_character_nos) << "|" << e.extra_level;
    return out.str();
}

std::string describe(const STRUCT_SKILL_DATA& s) {
    std::ostringstream out;
    out << s.no << "|" << s.type << "|" << s.value << "|" << s.animation_file_source << "|" << s.interval << "|"
        << s.index_pattern << "|" << CF::toString(s.hit_index) << "|" << s.se << "|" << s.name << "|"
        << s.icon_file_source << "|" << int(s.color.r) << "," << int(s.color.g) << "," << int(s.color.b) << "|"
        << s.default_size << "|" << s.cost_size << "|" << s.recovery_size;
    return out.str();
}

std::string describe(const STRUCT_VARIABLE& v) { return v.variable_name + "=" + v.variable_value; }

std::string describe(const STRUCT_TIMER& t) {
    std::ostringstream out;
    out << t.tag << "|" << t.start_time << "|" << t.pause_time << "|" << t.order_text << "|" << t.is_finished;
    return out.str();
}

// A describe overload for another record type has to stand above this template, because ordinary
// name lookup for the call is done at this point.
template <typename Entry>
Rows describeAll(const std::vector<Entry>& entries) {
    Rows rows;
    for (const Entry& entry : entries) rows.push_back(describe(entry));
    return rows;
}

std::string colorOf(const pf::Color3B& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// Every field of the game set, list entries included, compared one by one.
void expectSameGame(const Game& expected, const Game& actual) {
    EXPECT_EQ(actual.is_load, expected.is_load);
    EXPECT_EQ(actual.scene_fade_time, expected.scene_fade_time);
    EXPECT_EQ(actual.tmp_game_no, expected.tmp_game_no);
    EXPECT_EQ(actual.ending_count, expected.ending_count);
    EXPECT_EQ(actual.player_name_org, expected.player_name_org);
    EXPECT_EQ(actual.player_name, expected.player_name);
    EXPECT_EQ(actual.money, expected.money);
    EXPECT_EQ(actual.rare_money, expected.rare_money);
    EXPECT_EQ(actual.party_nos, expected.party_nos);
    EXPECT_EQ(CF::toString(actual.map_menus), CF::toString(expected.map_menus));
    EXPECT_EQ(actual.map_type, expected.map_type);
    EXPECT_EQ(actual.map_name, expected.map_name);
    EXPECT_EQ(actual.map_display_name, expected.map_display_name);
    EXPECT_EQ(actual.map_pos_x, expected.map_pos_x);
    EXPECT_EQ(actual.map_pos_y, expected.map_pos_y);
    EXPECT_EQ(actual.map_direction, expected.map_direction);
    EXPECT_EQ(actual.tmp_map_type, expected.tmp_map_type);
    EXPECT_EQ(actual.tmp_map_name, expected.tmp_map_name);
    EXPECT_EQ(actual.tmp_map_pos_x, expected.tmp_map_pos_x);
    EXPECT_EQ(actual.tmp_map_pos_y, expected.tmp_map_pos_y);
    EXPECT_EQ(actual.is_no_warp, expected.is_no_warp);
    EXPECT_EQ(actual.is_no_map_name, expected.is_no_map_name);
    EXPECT_EQ(actual.is_no_map_menu, expected.is_no_map_menu);
    EXPECT_EQ(colorOf(actual.map_menu_color), colorOf(expected.map_menu_color));
    EXPECT_EQ(colorOf(actual.map_frame_color), colorOf(expected.map_frame_color));
    EXPECT_EQ(colorOf(actual.map_name_color), colorOf(expected.map_name_color));
    EXPECT_EQ(actual.current_bgm_mixer_volume, expected.current_bgm_mixer_volume);
    EXPECT_EQ(actual.current_bgms, expected.current_bgms);
    EXPECT_EQ(actual.current_bgms_volume, expected.current_bgms_volume);
    EXPECT_EQ(actual.current_bgm_play_position, expected.current_bgm_play_position);
    EXPECT_EQ(actual.current_bgm_loop_count, expected.current_bgm_loop_count);
    EXPECT_EQ(actual.current_bgm_loop_start_frame, expected.current_bgm_loop_start_frame);
    EXPECT_EQ(actual.current_bgm_loop_end_frame, expected.current_bgm_loop_end_frame);
    EXPECT_EQ(actual.current_bgms_effect, expected.current_bgms_effect);
    EXPECT_EQ(actual.map_party_file_paths, expected.map_party_file_paths);
    EXPECT_EQ(actual.event_button_nos, expected.event_button_nos);
    EXPECT_EQ(CF::toString(actual.map_menu_in_menus), CF::toString(expected.map_menu_in_menus));
    EXPECT_EQ(actual.extra_level, expected.extra_level);
    EXPECT_EQ(actual.skills, expected.skills);
    EXPECT_EQ(actual.security_point, expected.security_point);
    EXPECT_EQ(actual.security_point_max, expected.security_point_max);
    EXPECT_EQ(actual.is_visible_security_gauge, expected.is_visible_security_gauge);
    EXPECT_EQ(actual.money_up_rate, expected.money_up_rate);
    EXPECT_EQ(actual.consumed_money, expected.consumed_money);
    EXPECT_EQ(actual.consumed_rare_money, expected.consumed_rare_money);
    EXPECT_EQ(actual.visited_maps, expected.visited_maps);
    EXPECT_EQ(actual.menu_window_invisible_list, expected.menu_window_invisible_list);
    EXPECT_EQ(actual.player_path, expected.player_path);
    EXPECT_EQ(actual.player_file, expected.player_file);
    // Records go through describeAll, so a field missing from describe is not compared here.
    EXPECT_EQ(describeAll(actual.characters), describeAll(expected.characters));
    EXPECT_EQ(describeAll(actual.tmp_enemies), describeAll(expected.tmp_enemies));
    EXPECT_EQ(describeAll(actual.skill_table), describeAll(expected.skill_table));
    EXPECT_EQ(describeAll(actual.items), describeAll(expected.items));
    EXPECT_EQ(describeAll(actual.equips), describeAll(expected.equips));
    EXPECT_EQ(describeAll(actual.variables), describeAll(expected.variables));
    EXPECT_EQ(actual.global_variable_names, expected.global_variable_names);
    // Only the number of backlog entries is compared, not their content.
    EXPECT_EQ(actual.backlog.size(), expected.backlog.size());
    EXPECT_EQ(describeAll(actual.timers), describeAll(expected.timers));
}

class SaveLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DataBase::init());
        // The log is cleared after the database is set up, so that line counts in the tests do not
        // include what that step reports.
        pf::Log::clear();
    }

    // Goes to the save database directly, past DataBase and CF, so a test can plant rows the game
    // would not write itself.
    void exec(const std::string& sql) const { ContentFixture::execOn(content.saveDbPath(), sql); }
    Rows query(const std::string& sql) const { return ContentFixture::queryRows(content.saveDbPath(), sql); }

    // The new game a load starts from: reset, content skills and default variables.
    void startNewGame() {
        // The reset has to come first: initVariable does nothing in a game that already has
        // variables, so old ones would stay and the content defaults be missing.
        game.reset();
        ASSERT_TRUE(CF::initSkillData());
        CF::initVariable();
    }

    // A game with a distinct, non-default value in every field and every list.
    void fillEveryField() {
        startNewGame();
        // Its party leader 9 has no content row, so the saved names stay.
        testenv::fillPlainFields(game);
        // Names and sex are not saved but taken from the content by number, so 9, which has no row
        // there, must have them empty to compare equal after loading. The fractions are exact in a
        // float.
        game.characters = {
            {9, 120.5f, 80.25f, 14.5f, 9.75f, "毒", 7, 1, "", ""},
            {2, 70, 70, 16, 5, "", 0, 0, "魔法师", "女"},
            {1, 100, 1.5f, 12, 8, "眠", 1, 7, "勇者", "男"},
        };
        game.tmp_enemies = {{12, 33.5f, "弱", 5}, {3, 0, "", 1}};
        // Item 3 is added before 1, and equipment 7 before 1. A load gives number order, so the
        // comparison holds only because the setters keep the lists sorted; 50 is pushed last to
        // fit that order.
        ASSERT_TRUE(CF::setItemQty(3, 5));
        ASSERT_TRUE(CF::setItemQty(1, 2));
        CF::setItemIsUnread(1, false);
        game.items.push_back({});  // owned, though the content has dropped it since
        game.items.back().no = 50;
        game.items.back().qty = 4;
        ASSERT_TRUE(CF::setEquipQty(7, 3));
        ASSERT_TRUE(CF::setEquipQty(1, 1));
        // Two variables with content defaults and two without, one of each pair shared between
        // games, so loading has to overwrite as well as add.
        CF::setVariable("%好感%", "12");
        CF::setVariable("%任务%", "进行中");
        CF::setVariable("%%周回%%", "3");
        CF::setVariable("%%score%%", "70");
        // The first start time does not fit in 32 bits. All three are unfinished, because
        // table_timer has no column for that flag and a loaded timer comes back unfinished.
        game.timers = {
            {"a", 1700000000123, -1, "#メッセージ:x", false},
            {"idle", -1, -1, "", false},
            {"paused", 5000, 4000, "#フラグ:f=1", false},
        };
        game.backlog.push_back({});
    }

    // What a load gives back for the game fillEveryField makes.
    static Game expectedAfterLoad(const Game& saved) {
        Game expected = saved;
        expected.is_load = false;
        expected.scene_fade_time = 1.0f;
        expected.player_file = "";  // not saved, and the leader has no content row
        expected.backlog.clear();
        return expected;
    }

    // Order matters: content is built before app, and game refers to a member of app.
    ContentFixture content{kContentRows};
    GameApp app;
    Game& game = app.currentGameSet;
};

TEST_F(SaveLoadTest, SavedGameLoadsBackFieldByField) {
    fillEveryField();
    const Game saved = game;
    ASSERT_TRUE(CF::saveTmpDb());

    game.reset();
    // The reset plus a stray amount of money makes sure that what is compared came from the
    // database and not from memory.
    game.money = 1;
    ASSERT_TRUE(CF::loadTmpDb());

    expectSameGame(expectedAfterLoad(saved), game);
    // The streamed front() is evaluated only when the check fails, that is, when there is at least
    // one line.
    EXPECT_TRUE(pf::Log::lines().empty()) << pf::Log::lines().front();
}

TEST_F(SaveLoadTest, SummaryRowHoldsTheWrittenForms) {
    fillEveryField();
    // Positions are stored as integers cut toward zero: 5.75 becomes 5, 2.99 becomes 2 and -0.5
    // becomes 0, where rounding down would give -1.
    game.map_pos_x = 5.75f;
    game.map_pos_y = -0.5f;
    game.tmp_map_pos_x = 2.99f;
    constexpr std::int64_t kSavedAt = 1700000000;
    pf::WallClock::freezeAt(kSavedAt);
    const bool saved = CF::saveTmpDb();
    // Back to the real clock before the first ASSERT, which could otherwise leave the test early
    // with the clock still frozen.
    pf::WallClock::useRealTime();
    ASSERT_TRUE(saved);
    // The expected text is worked out in local time too, so the check does not depend on the time
    // zone of the machine.
    const std::tm local = pf::WallClock::localTime(kSavedAt);
    char expectedDate[32];
    std::strftime(expectedDate, sizeof expectedDate, "%Y/%m/%d %H:%M:%S", &local);

    const Rows row = query(
        "SELECT game_no, date, map_pos_x, map_pos_y, tmp_map_pos_x, typeof(map_pos_x), map_menu_color, "
        "map_frame_color, party_nos, current_bgms_volume, current_bgms_effect, is_no_warp, security_point, "
        "typeof(security_point) FROM table_save");
    ASSERT_EQ(row.size(), 1u);
    std::vector<std::string> columns;
    std::stringstream split(row[0]);
    // Splitting works as long as no value contains |. std::getline yields no piece for an empty
    // last column, but the last one here is a typeof name.
    for (std::string column; std::getline(split, column, '|');) columns.push_back(column);
    ASSERT_EQ(columns.size(), 14u);
    EXPECT_EQ(columns[0], "0");
    EXPECT_EQ(columns[1], expectedDate);
    EXPECT_EQ(columns[2], "5");
    EXPECT_EQ(columns[3], "0");
    EXPECT_EQ(columns[4], "2");
    EXPECT_EQ(columns[5], "integer");
    EXPECT_EQ(columns[6], "[1,2,3]");
    EXPECT_EQ(columns[7], "[4,5,6]");
    EXPECT_EQ(columns[8], "9,2,1");
    EXPECT_EQ(columns[9], "0.5,0.25");
    EXPECT_EQ(columns[10], "type:0##:##type:3");
    EXPECT_EQ(columns[11], "1");
    EXPECT_EQ(columns[12], "12.5");
    EXPECT_EQ(columns[13], "real");

    // Both times are kept as text, unlike the position columns.
    EXPECT_EQ(query("SELECT tag, start_time, pause_time, typeof(start_time) FROM table_timer ORDER BY tag"),
              (Rows{"a|1700000000123|-1|text", "idle|-1|-1|text", "paused|5000|4000|text"}));
}

TEST_F(SaveLoadTest, EachMusicTrackKeepsItsOwnEffectTextEmptyOnesIncluded) {
    struct Case {
        std::vector<std::string> effects;
        const char* written;
        std::vector<std::string> loaded;
    };
    // The separator stands between tracks, so three tracks write two separators even when the
    // outer ones are empty, and the count survives. A single empty track writes an empty string,
    // the same as no tracks, and therefore loads as an empty list.
    const std::vector<Case> cases = {
        {{"", "ディストーション,", ""}, "##:##ディストーション,##:##", {"", "ディストーション,", ""}},
        {{"Biquadフィルタ,", ""}, "Biquadフィルタ,##:##", {"Biquadフィルタ,", ""}},
        {{"", ""}, "##:##", {"", ""}},
        {{}, "", {}},
        {{""}, "", {}},
    };
    for (const Case& c : cases) {
        startNewGame();
        game.current_bgms_effect = c.effects;
        ASSERT_TRUE(CF::saveTmpDb());
        EXPECT_EQ(query("SELECT current_bgms_effect FROM table_save WHERE game_no = 0"), Rows{c.written}) << c.written;
        game.reset();
        ASSERT_TRUE(CF::loadTmpDb());
        EXPECT_EQ(game.current_bgms_effect, c.loaded) << c.written;
    }
}

TEST_F(SaveLoadTest, CrossGameVariablesStayOutOfTheSlot) {
    fillEveryField();
    ASSERT_TRUE(CF::saveTmpDb());
    // The doubled percent signs decide the table: %%score%% and %%周回%% go to
    // table_global_variable, which has no slot number, and the rest to slot 0.
    // %SYSTEM_GACHA_DISCOUNT% is added by initVariable, not by the content.
    EXPECT_EQ(query("SELECT variable_name FROM table_variable WHERE game_no = 0 ORDER BY 1"),
              (Rows{"%SYSTEM_GACHA_DISCOUNT%", "%任务%", "%好感%"}));
    EXPECT_EQ(query("SELECT * FROM table_global_variable ORDER BY 1"), (Rows{"%%score%%|70", "%%周回%%|3"}));
}

TEST_F(SaveLoadTest, SaveReplacesTheListsAndKeepsFlagsWarpsAndQuests) {
    // The planted rows tell the tables apart: slot 0 items and timers must be replaced, item 31
    // belongs to slot -1 and must stay, and flags, warps and quests of slot 0 must survive
    // although the slot is rewritten.
    exec("INSERT INTO table_flag VALUES ('door', '1', 0);"
         "INSERT INTO table_warp VALUES ('village', 1, 0);"
         "INSERT INTO table_quest VALUES (1, 2, 1, 0, 0);"
         "INSERT INTO table_item VALUES (30, 9, 0, 0), (31, 9, 0, -1);"
         "INSERT INTO table_timer VALUES ('old', '1', '2', '', 0);");
    startNewGame();
    ASSERT_TRUE(CF::setItemQty(2, 1));
    ASSERT_TRUE(CF::saveTmpDb());

    EXPECT_EQ(query("SELECT no, game_no FROM table_item ORDER BY game_no, no"), (Rows{"31|-1", "2|0"}));
    EXPECT_TRUE(query("SELECT * FROM table_timer").empty());
    EXPECT_EQ(query("SELECT count(*) FROM table_flag"), Rows{"1"});
    EXPECT_EQ(query("SELECT count(*) FROM table_warp"), Rows{"1"});
    EXPECT_EQ(query("SELECT count(*) FROM table_quest"), Rows{"1"});
}

TEST_F(SaveLoadTest, FailedSaveLeavesTheWorkingSlotAsItWas) {
    fillEveryField();
    ASSERT_TRUE(CF::saveTmpDb());
    // Summary, items and timers in one list, since they live in separate tables and a partly
    // undone save would show in one of them.
    const Rows before = query(
        "SELECT 'save', money, date FROM table_save UNION ALL SELECT 'item', no, qty FROM table_item "
        "UNION ALL SELECT 'timer', tag, start_time FROM table_timer ORDER BY 1, 2");
    // The last statement of the batch fails, after every delete and most writes ran.
    exec("CREATE TRIGGER refuse_boom BEFORE INSERT ON table_timer WHEN NEW.tag = 'boom' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    game.money = 1;
    game.items.clear();
    // The tag sets off the trigger; the changed money and emptied item list would be visible if
    // anything had been kept.
    game.timers.push_back({"boom", 1, 1, "", false});
    pf::Log::clear();
    EXPECT_FALSE(CF::saveTmpDb());

    EXPECT_EQ(query("SELECT 'save', money, date FROM table_save UNION ALL SELECT 'item', no, qty FROM table_item "
                    "UNION ALL SELECT 'timer', tag, start_time FROM table_timer ORDER BY 1, 2"),
              before);
    EXPECT_EQ(pf::Log::lines().size(), 1u);
}

TEST_F(SaveLoadTest, SaveWithoutDatabaseReportsFailure) {
    std::filesystem::remove(content.packagedDbPath());
    std::filesystem::remove(content.workingDbPath());
    EXPECT_FALSE(CF::saveTmpDb());
    EXPECT_FALSE(CF::overwriteSave());
}

TEST_F(SaveLoadTest, OverwriteSaveCopiesToTheAutomaticAndNumberedSlots) {
    struct Case {
        int tmpGameNo;
        Rows slots;
    };
    // tmp_game_no is the numbered target: with 0 only the automatic slot -1 and the working slot 0
    // are written, and 3 adds slot 3.
    for (const Case& c : {Case{0, {"-1", "0"}}, Case{3, {"-1", "0", "3"}}}) {
        SCOPED_TRACE(c.tmpGameNo);
        // Clears the rows of the case before, which hold the same 77 and would be counted again.
        exec("DELETE FROM table_save;");
        startNewGame();
        game.tmp_game_no = c.tmpGameNo;
        game.money = 77;
        EXPECT_TRUE(CF::overwriteSave());
        EXPECT_EQ(query("SELECT game_no FROM table_save WHERE money = 77 ORDER BY 1"), c.slots);
    }
}

TEST_F(SaveLoadTest, FailedSaveIsNotCopied) {
    startNewGame();
    game.tmp_game_no = 2;
    game.money = 10;
    // The first save puts 10 in slots -1, 0 and 2; after the refused one with 20 all three must
    // still agree.
    ASSERT_TRUE(CF::overwriteSave());
    exec("CREATE TRIGGER refuse_boom BEFORE INSERT ON table_timer WHEN NEW.tag = 'boom' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    game.money = 20;
    game.timers.push_back({"boom", 1, 1, "", false});
    EXPECT_FALSE(CF::overwriteSave());
    EXPECT_EQ(query("SELECT game_no, money FROM table_save ORDER BY 1"), (Rows{"-1|10", "0|10", "2|10"}));
}

TEST_F(SaveLoadTest, EmptySlotLoadsAsANewGame) {
    // Leftovers of an earlier game, which the load has to wipe even though the slot has no row to
    // replace them.
    game.money = 50;
    game.party_nos = {1};
    game.player_name = "old";
    // A missing summary row is not an error: the call returns true and leaves a new game.
    EXPECT_TRUE(CF::loadTmpDb());

    Game expected;
    // Taken over from the result so that expectSameGame has nothing to object to; the skills are
    // checked by the rows below. There the kinds read 3 for 攻撃 and 4 for 回復, and NULL columns give
    // empty text, 0 and black.
    expected.skill_table = game.skill_table;
    EXPECT_EQ(describeAll(game.skill_table),
              (Rows{"1|3|6:90|slash.png|0.05|0,1|1|slash.ogg|斩击|slash_icon.png|200,60,60|50|15|5",
                    "2|4|25||0||||治愈||0,0,0|0|0|0"}));
    expected.variables = {{"%好感%", "1"}, {"%周回%", "0"}, {"%SYSTEM_GACHA_DISCOUNT%", "0"}};
    // The shared variable is held in the game with single percent signs; this list of names is
    // what remembers that it is shared.
    expected.global_variable_names = {"%周回%"};
    expectSameGame(expected, game);
}

TEST_F(SaveLoadTest, LoadingTwiceKeepsEachSkillOnce) {
    ASSERT_TRUE(CF::loadTmpDb());
    ASSERT_TRUE(CF::loadTmpDb());
    ASSERT_EQ(game.skill_table.size(), 2u);
    EXPECT_EQ(game.skill_table[0].no, 1);
    EXPECT_EQ(game.skill_table[1].no, 2);
}

TEST_F(SaveLoadTest, LoadMakesTheLeaderThePlayerCharacter) {
    // The stored names x and y have to give way to the content of character 2, the first number in
    // party_nos.
    exec("INSERT INTO table_save (game_no, party_nos, player_name_org, player_name) VALUES (0, '2,1', 'x', 'y');");
    ASSERT_TRUE(CF::loadTmpDb());
    EXPECT_EQ(game.player_name_org, "魔法师");
    EXPECT_EQ(game.player_name, "魔法师");
    EXPECT_EQ(game.player_file, "mage.png");
}

TEST_F(SaveLoadTest, ItemsAndEquipmentLoadInNumberOrder) {
    // The rows go in out of order. Number, amount and unread come from the slot, the rest from the
    // content row with the same number; the kind text becomes a number, 1 for 最寄り and 2 for ワープ.
    exec("INSERT INTO table_save (game_no) VALUES (0);"
         "INSERT INTO table_item (no, qty, unread, game_no) VALUES (3, 1, 0, 0), (1, 2, 1, 0), (2, 3, 0, 0);"
         "INSERT INTO table_equip (no, qty, unread, game_no) VALUES (7, 1, 0, 0), (1, 2, 0, 0);");
    ASSERT_TRUE(CF::loadTmpDb());
    EXPECT_EQ(describeAll(game.items), (Rows{"1|2|药草|herb.png|0|30|10|5|恢复少量体力。|p1|1",
                                             "2|3|回城卷轴|scroll.png|1||50|25|d2||0",
                                             "3|1|传送石|stone.png|2||200|100|d3||0"}));
    EXPECT_EQ(describeAll(game.equips), (Rows{"1|2|木剑|sword.png|0|3.5|0|#技値:1|e1|0|1|1,2|0",
                                              "7|1|魔杖|wand.png|10.25|6|1||e7|0|3|2|2"}));
}

TEST_F(SaveLoadTest, NullColumnsOfTheSummaryRowKeepTheirDefaults) {
    exec("INSERT INTO table_save (game_no) VALUES (0);");
    pf::Log::clear();
    ASSERT_TRUE(CF::loadTmpDb());

    // NULL is handled column by column: these fields keep the new-game value, 100 and 1 among
    // them, while the plain numbers further down become 0.
    EXPECT_EQ(game.security_point, 0.0f);
    EXPECT_EQ(game.security_point_max, 100.0f);
    EXPECT_EQ(game.money_up_rate, 1.0f);
    EXPECT_EQ(game.event_button_nos, std::vector<int>(GC::EVENT_BUTTON_COUNT, -1));
    EXPECT_EQ(game.map_menus.size(), 5u);
    EXPECT_EQ(game.map_menu_in_menus.size(), 9u);
    EXPECT_TRUE(game.current_bgms_effect.empty());
    EXPECT_TRUE(game.map_party_file_paths.empty());
    EXPECT_EQ(colorOf(game.map_frame_color), "235,231,215");
    // A NULL number reads 0, also where the new game holds another value.
    EXPECT_EQ(game.current_bgm_loop_count, 0);
    EXPECT_EQ(game.current_bgm_loop_end_frame, 0);
    EXPECT_EQ(game.current_bgm_mixer_volume, 0.0f);
    ASSERT_EQ(pf::Log::lines().size(), 1u);
    EXPECT_NE(pf::Log::lines()[0].find("table_save NULL: tmp_game_no, ending_count"), std::string::npos)
        << pf::Log::lines()[0];
}

TEST_F(SaveLoadTest, WronglyTypedColumnsKeepTheirDefaults) {
    // SQLite stores text in a numeric column when it cannot convert it, so such rows can exist.
    // Times are stored as text anyway, which is why '12' is read as 12 while 'soon' leaves -1.
    exec("INSERT INTO table_save (game_no, tmp_game_no, money, party_nos, security_point, map_pos_x, map_name, "
         "is_no_warp) VALUES (0, 3, 'lots', X'0102', 'high', 'left', 'village', 1);"
         "INSERT INTO table_item (no, qty, unread, game_no) VALUES (1, 'many', 1, 0);"
         "INSERT INTO table_timer VALUES ('t', 'soon', '12', '', 0);");
    pf::Log::clear();
    ASSERT_TRUE(CF::loadTmpDb());

    // Well-typed columns of the same row still load; a bad one costs only itself.
    EXPECT_EQ(game.tmp_game_no, 3);
    EXPECT_EQ(game.map_name, "village");
    EXPECT_TRUE(game.is_no_warp);
    EXPECT_EQ(game.money, 0);
    EXPECT_TRUE(game.party_nos.empty());
    EXPECT_EQ(game.security_point, 0.0f);
    EXPECT_EQ(game.map_pos_x, 0.0f);
    ASSERT_EQ(game.items.size(), 1u);
    EXPECT_EQ(game.items[0].qty, 0);
    EXPECT_EQ(game.items[0].name, "药草");
    ASSERT_EQ(game.timers.size(), 1u);
    EXPECT_EQ(game.timers[0].start_time, -1);
    EXPECT_EQ(game.timers[0].pause_time, 12);

    ASSERT_EQ(pf::Log::lines().size(), 1u);
    const std::string& line = pf::Log::lines()[0];
    for (const char* gap : {"table_save wrong type: money, party_nos, map_pos_x, security_point",
                            "table_item wrong type: qty", "table_timer unreadable: time"}) {
        EXPECT_NE(line.find(gap), std::string::npos) << gap << " in " << line;
    }
}

// SQLite keeps any double, infinities included; a float field keeps its value for those it cannot hold.
TEST_F(SaveLoadTest, NumbersBeyondTheFloatRangeKeepTheirDefaults) {
    // The largest float is about 3.4e38, so 1e38 fits and 1e39 does not; SQLite reads 9e999 as
    // infinity. Character 1 therefore keeps atk, while max_hp and def stay 0.
    exec("INSERT INTO table_save (game_no, current_bgm_mixer_volume, security_point, money_up_rate) "
         "VALUES (0, -1e39, 1e300, 9e999);"
         "INSERT INTO table_character VALUES (1, 1e39, 5, 1e38, -9e999, '', 0, 0, 0);");
    Game newGame;
    newGame.reset();
    pf::Log::clear();
    ASSERT_TRUE(CF::loadTmpDb());

    EXPECT_EQ(game.current_bgm_mixer_volume, newGame.current_bgm_mixer_volume);
    EXPECT_EQ(game.security_point, newGame.security_point);
    EXPECT_EQ(game.money_up_rate, newGame.money_up_rate);
    ASSERT_EQ(game.characters.size(), 1u);
    EXPECT_EQ(describe(game.characters[0]), "1|0|5|1e+38|0||0|0|勇者|男");
    ASSERT_EQ(pf::Log::lines().size(), 1u);
    for (const char* gap : {"table_save out of range: current_bgm_mixer_volume, security_point, money_up_rate",
                            "table_character out of range: max_hp, def"}) {
        EXPECT_NE(pf::Log::lines()[0].find(gap), std::string::npos) << gap << " in " << pf::Log::lines()[0];
    }
}

TEST_F(SaveLoadTest, UnreadableSlotLeavesANewGameNotAHalfLoadedOne) {
    // abs() of the smallest 64-bit integer raises an overflow error in SQLite. It is written as a
    // subtraction because the literal 9223372036854775808 does not fit an integer and would become
    // a real.
    exec("INSERT INTO table_save (game_no, money, party_nos) VALUES (0, 500, '1');"
         "INSERT INTO table_item (no, qty, unread, game_no) VALUES (1, 2, 0, 0);"
         "DROP TABLE table_timer;"
         // Reading this view fails at its first step, after the rows before it were read.
         "CREATE VIEW table_timer AS SELECT 't' AS tag, abs(-9223372036854775807 - 1) AS start_time, "
         "NULL AS pause_time, NULL AS order_text, 0 AS game_no;");
    game.money = 9;
    pf::Log::clear();
    EXPECT_FALSE(CF::loadTmpDb());

    // Money 500 and party 1 stood in the summary row, yet a partial game is discarded: what
    // remains is a new game with its content skills and default variables.
    EXPECT_EQ(game.money, 0);
    EXPECT_TRUE(game.party_nos.empty());
    EXPECT_TRUE(game.items.empty());
    EXPECT_EQ(game.skill_table.size(), 2u);
    EXPECT_EQ(describeAll(game.variables), (Rows{"%好感%=1", "%周回%=0", "%SYSTEM_GACHA_DISCOUNT%=0"}));
    ASSERT_EQ(pf::Log::lines().size(), 1u);
    EXPECT_NE(pf::Log::lines()[0].find("unreadable"), std::string::npos) << pf::Log::lines()[0];
}

TEST_F(SaveLoadTest, VariablesOfTheSlotAndCrossGameValuesComeBack) {
    exec("INSERT INTO table_save (game_no) VALUES (0);"
         "INSERT INTO table_variable VALUES ('%好感%', '9', 0), ('%新%', '%好感%', 0), ('%别的%', 'x', 1);"
         "INSERT INTO table_global_variable VALUES ('%%周回%%', '4'), ('%%积分%%', '8');");
    ASSERT_TRUE(CF::loadTmpDb());
    // The content defaults come first and are overwritten in place, then the slot's own variables,
    // then shared ones the content does not know. %别的% belongs to slot 1 and stays out.
    EXPECT_EQ(describeAll(game.variables),
              (Rows{"%好感%=9", "%周回%=4", "%SYSTEM_GACHA_DISCOUNT%=0", "%新%=%好感%", "%积分%=8"}));
    EXPECT_EQ(game.global_variable_names, (Rows{"%周回%", "%积分%"}));
    // The stored value is itself a placeholder; it is resolved on reading, through %好感% to 9.
    EXPECT_EQ(CF::getVariable("%新%"), "9");
    // Loading writes nothing back to the shared table.
    EXPECT_EQ(query("SELECT * FROM table_global_variable ORDER BY 1"), (Rows{"%%周回%%|4", "%%积分%%|8"}));
}

TEST_F(SaveLoadTest, InitVariableLeavesAGameWithVariablesAlone) {
    game.reset();
    CF::setVariable("%own%", "1");
    // One variable is enough to make the call do nothing, so neither the content defaults nor the
    // shared names are added.
    CF::initVariable();
    EXPECT_EQ(describeAll(game.variables), Rows{"%own%=1"});
    EXPECT_TRUE(game.global_variable_names.empty());
}

TEST_F(SaveLoadTest, SetCharacterTakesNameAndSpriteFromTheContent) {
    game.reset();
    CF::setVariable("%旅人名%", "小红");
    CF::setCharacter(4);
    // The raw name is kept next to the expanded one; the sprite stays unexpanded until its path is
    // asked for.
    EXPECT_EQ(game.player_name_org, "%旅人名%");
    EXPECT_EQ(game.player_name, "小红");
    EXPECT_EQ(game.player_file, "traveler_%服装%.png");

    // Without a content row the names stay; the shown name is still expanded.
    game.player_name = "%旅人名%的伙伴";
    CF::setCharacter(99);
    EXPECT_EQ(game.player_name_org, "%旅人名%");
    EXPECT_EQ(game.player_name, "小红的伙伴");
    EXPECT_EQ(game.player_file, "traveler_%服装%.png");
}

// ---- a player database made by an older version ----

// Slot 0 and the numbered slots 1 and 3 in tables as an older version made them: table_save
// without visited_maps, table_item without unread.
class OlderPlayerDatabaseTest : public SaveLoadTest {
protected:
    // The base must run first, as the statements below alter and drop tables that have to exist by
    // then. The old shape is then in place before the tests run the code that completes missing
    // columns.
    void SetUp() override {
        SaveLoadTest::SetUp();
        exec("ALTER TABLE table_save DROP COLUMN visited_maps;"
             "DROP TABLE table_item;"
             "CREATE TABLE table_item (no INTEGER, qty INTEGER, game_no INTEGER, PRIMARY KEY (no, game_no));"
             "INSERT INTO table_save (game_no, tmp_game_no, date, player_name, money, party_nos) VALUES "
             "(0, 3, '2023/05/06 07:08:09', '旧勇者', 300, '1'), "
             "(1, 1, '2023/01/02 03:04:05', '旧勇者', 100, '1'), (3, 3, '2023/05/06 07:08:09', '旧勇者', 300, '1');"
             "INSERT INTO table_item VALUES (1, 4, 0), (1, 2, 1), (3, 7, 3);");
    }

    // The item rows are padded with NULL to five columns, as UNION ALL requires equal counts. Slot
    // 0 is left out because the tests overwrite it.
    Rows oldSlots() const {
        return query("SELECT game_no, tmp_game_no, date, player_name, money FROM table_save WHERE game_no IN (1, 3) "
                     "UNION ALL SELECT no, qty, game_no, NULL, NULL FROM table_item WHERE game_no IN (1, 3) "
                     "ORDER BY 1, 2, 3");
    }
};

TEST_F(OlderPlayerDatabaseTest, LaunchesSavesLoadsBackAndKeepsTheOldSlots) {
    const Rows before = oldSlots();
    // Plays the launch, after which the saves below can use the columns the older tables lack.
    app.initGameConfig();
    pf::Log::clear();

    fillEveryField();
    // Slot 2 is free, so overwriteSave has no reason to touch the old slots 1 and 3.
    game.tmp_game_no = 2;
    const Game saved = game;
    ASSERT_TRUE(CF::overwriteSave());
    game.reset();
    ASSERT_TRUE(CF::loadTmpDb());
    expectSameGame(expectedAfterLoad(saved), game);
    EXPECT_TRUE(pf::Log::lines().empty()) << pf::Log::lines().front();

    EXPECT_EQ(oldSlots(), before);
    // Old rows get NULL in the added column rather than a made-up value.
    EXPECT_EQ(query("SELECT count(*) FROM table_save WHERE game_no IN (1, 3) AND visited_maps IS NULL"), Rows{"2"});
    ASSERT_TRUE(DataBase::loadData(1));
    ASSERT_TRUE(CF::loadTmpDb());
    EXPECT_EQ(game.money, 100);
    EXPECT_EQ(game.player_name, "勇者");  // the leader's content name
    EXPECT_EQ(describeAll(game.items), Rows{"1|2|药草|herb.png|0|30|10|5|恢复少量体力。|p1|0"});
}

// A view in place of a save table cannot gain columns: one line at every configuration step,
// every save into it fails with the database's own reason, and the other tables are completed.
TEST_F(OlderPlayerDatabaseTest, ATableThatCannotBeCompletedKeepsSavesFailingWithTheirReason) {
    exec("DROP TABLE table_item;"
         "CREATE VIEW table_item AS SELECT 1 AS no, 4 AS qty, 0 AS game_no;");
    pf::Log::clear();
    EXPECT_FALSE(DataBase::createDb());
    ASSERT_EQ(pf::Log::lines().size(), 1u);
    EXPECT_TRUE(pf::Log::contains("cannot complete table:save.table_item: "));
    // createDb returned false, yet table_save has gained its column: one table that fails does not
    // stop the others.
    EXPECT_EQ(query("SELECT count(*) FROM pragma_table_info('table_save') WHERE name = 'visited_maps'"), Rows{"1"});

    startNewGame();
    for (int attempt = 0; attempt < 2; ++attempt) {
        pf::Log::clear();
        EXPECT_FALSE(CF::saveTmpDb());
        ASSERT_EQ(pf::Log::lines().size(), 1u);
        EXPECT_TRUE(pf::Log::contains("cannot modify table_item because it is a view")) << pf::Log::lines()[0];
    }
    EXPECT_FALSE(CF::overwriteSave());
    // The 300 set up for slot 0 is still there, so the failed saves removed nothing from the
    // summary row.
    EXPECT_EQ(query("SELECT money FROM table_save WHERE game_no = 0"), Rows{"300"});
}

// ---- content that lacks tables or columns ----

class DamagedContentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DataBase::init()); }
    void exec(const std::string& sql) const { ContentFixture::execOn(content.saveDbPath(), sql); }

    // The usual content with pieces cut out afterwards: one column each from items and skills, and
    // the whole equipment and variable tables.
    ContentFixture content{std::string(kContentRows) +
                           "ALTER TABLE table_item DROP COLUMN property;"
                           "ALTER TABLE table_skill DROP COLUMN color;"
                           "DROP TABLE table_equip; DROP TABLE table_variable;"};
    GameApp app;
    Game& game = app.currentGameSet;
};

TEST_F(DamagedContentTest, LoadKeepsDefaultsForWhatTheContentLacks) {
    exec("INSERT INTO table_save (game_no, money) VALUES (0, 5);"
         "INSERT INTO table_item (no, qty, unread, game_no) VALUES (1, 2, 0, 0);"
         "INSERT INTO table_equip (no, qty, unread, game_no) VALUES (7, 3, 1, 0);");
    pf::Log::clear();
    ASSERT_TRUE(CF::loadTmpDb());

    EXPECT_EQ(game.money, 5);
    ASSERT_EQ(game.items.size(), 1u);
    EXPECT_EQ(game.items[0].name, "药草");
    EXPECT_EQ(game.items[0].property, "");
    ASSERT_EQ(game.equips.size(), 1u);
    // Only number, amount and unread flag come from the slot; with no content table the other
    // fields stay at their defaults, but the equipment is not lost.
    EXPECT_EQ(describe(game.equips[0]), "7|3|||0|0|0|||1|0||0");
    ASSERT_EQ(game.skill_table.size(), 2u);
    EXPECT_EQ(colorOf(game.skill_table[0].color), "0,0,0");
    EXPECT_EQ(game.skill_table[0].name, "斩击");
    EXPECT_EQ(describeAll(game.variables), Rows{"%SYSTEM_GACHA_DISCOUNT%=0"});

    // One line each from the skills, the default variables and the slot.
    ASSERT_EQ(pf::Log::lines().size(), 3u);
    // Two of the four gaps checked here share a line, since the slot reports the items and the
    // equipment together.
    EXPECT_TRUE(pf::Log::contains("main.table_skill missing: color"));
    EXPECT_TRUE(pf::Log::contains("main missing: table_variable"));
    EXPECT_TRUE(pf::Log::contains("main.table_item missing: property"));
    EXPECT_TRUE(pf::Log::contains("main missing: table_equip"));
}

}  // namespace
