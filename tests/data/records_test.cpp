/*
 * Checks the game-state records: their defaults, reset, copy and equality, the text list of hidden
 * menu window parts, and the expansion of placeholders in sprite paths. expectNewGameDefaults is
 * the reference for a new game and is applied to a constructed set, a reset one and the one inside
 * a fresh GameApp. playedGame supplies the opposite, a set meant to differ everywhere, so that a
 * member forgotten by reset or assignment shows up. Tests that need variables or the application
 * object use GameSetTest.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/GameRecords.h"
#include "data/TitleSet.h"
#include "tests/support/PlayedGame.h"

namespace {

using MapMenu = STRUCT_CURRENT_GAME_SET::MapMenu;

MapMenu enabledEmptySlots(int count) {
    MapMenu slots;
    // Slots count from 1, so a count of 5 gives keys 1 to 5.
    for (int slot = 1; slot <= count; ++slot) slots[slot] = {GC::MenuType::NONE, {true, ""}};
    return slots;
}

// Field by field, so that a wrong default names its field.
void expectNewGameDefaults(const STRUCT_CURRENT_GAME_SET& game) {
    EXPECT_FALSE(game.is_load);
    EXPECT_EQ(game.scene_fade_time, 1.0f);
    EXPECT_EQ(game.tmp_game_no, 0);
    EXPECT_EQ(game.ending_count, 0);
    EXPECT_EQ(game.player_name_org, "");
    EXPECT_EQ(game.player_name, "");
    EXPECT_EQ(game.money, 0);
    EXPECT_EQ(game.rare_money, 0);
    EXPECT_TRUE(game.party_nos.empty());
    EXPECT_EQ(game.map_menus, enabledEmptySlots(5));
    EXPECT_EQ(game.map_type, "");
    EXPECT_EQ(game.map_name, "");
    EXPECT_EQ(game.map_display_name, "");
    EXPECT_EQ(game.map_pos_x, 0.0f);
    EXPECT_EQ(game.map_pos_y, 0.0f);
    EXPECT_EQ(game.map_direction, 0);
    EXPECT_EQ(game.tmp_map_type, "");
    EXPECT_EQ(game.tmp_map_name, "");
    EXPECT_EQ(game.tmp_map_pos_x, 0.0f);
    EXPECT_EQ(game.tmp_map_pos_y, 0.0f);
    EXPECT_FALSE(game.is_no_warp);
    EXPECT_FALSE(game.is_no_map_name);
    EXPECT_FALSE(game.is_no_map_menu);
    EXPECT_EQ(game.map_menu_color, pf::Color3B(0, 0, 0));
    EXPECT_EQ(game.map_frame_color, pf::Color3B(235, 231, 215));
    EXPECT_EQ(game.map_name_color, pf::Color3B(235, 231, 215));
    EXPECT_EQ(game.current_bgm_mixer_volume, 1.0f);
    EXPECT_EQ(game.current_bgms, "");
    EXPECT_TRUE(game.current_bgms_volume.empty());
    EXPECT_EQ(game.current_bgm_play_position, 0);
    // Some defaults are not zero: loop count and loop end frame are -1, as are the twenty event
    // button numbers below, and volume, fade time and money rate are 1. Zeroing the record would
    // not be a reset.
    EXPECT_EQ(game.current_bgm_loop_count, -1);
    EXPECT_EQ(game.current_bgm_loop_start_frame, 0);
    EXPECT_EQ(game.current_bgm_loop_end_frame, -1);
    EXPECT_TRUE(game.current_bgms_effect.empty());
    EXPECT_TRUE(game.map_party_file_paths.empty());
    EXPECT_EQ(game.event_button_nos, std::vector<int>(20, -1));
    EXPECT_EQ(game.map_menu_in_menus, enabledEmptySlots(9));
    EXPECT_EQ(game.extra_level, 0);
    EXPECT_TRUE(game.skills.empty());
    EXPECT_EQ(game.security_point, 0.0f);
    EXPECT_EQ(game.security_point_max, 100.0f);
    EXPECT_FALSE(game.is_visible_security_gauge);
    EXPECT_EQ(game.money_up_rate, 1.0f);
    EXPECT_EQ(game.consumed_money, 0);
    EXPECT_EQ(game.consumed_rare_money, 0);
    EXPECT_EQ(game.visited_maps, "");
    EXPECT_EQ(game.menu_window_invisible_list, "");
    EXPECT_EQ(game.player_path, "");
    EXPECT_EQ(game.player_file, "");
    EXPECT_TRUE(game.characters.empty());
    EXPECT_TRUE(game.tmp_enemies.empty());
    EXPECT_TRUE(game.skill_table.empty());
    EXPECT_TRUE(game.items.empty());
    EXPECT_TRUE(game.equips.empty());
    EXPECT_TRUE(game.variables.empty());
    EXPECT_TRUE(game.global_variable_names.empty());
    EXPECT_TRUE(game.backlog.empty());
    EXPECT_TRUE(game.timers.empty());
}

// A game in which every field differs from its new-game default.
STRUCT_CURRENT_GAME_SET playedGame() {
    STRUCT_CURRENT_GAME_SET game;
    testenv::fillPlainFields(game);
    // Menus whose slots differ in number from the new game's, too.
    game.map_menus[6] = {GC::MenuType::SAVE, {true, ""}};
    // One menu gains slot 6 and the other loses slot 9. A reset that only rewrote the slots it
    // found would leave slot 6 behind and slot 9 absent.
    game.map_menu_in_menus.erase(9);
    // Default entries are enough for these lists, as a list that is not empty already differs from
    // the new game's.
    game.characters.push_back({});
    game.tmp_enemies.push_back({});
    game.skill_table.push_back({});
    game.items.push_back({});
    game.equips.push_back({});
    game.variables.push_back({"%name%", "ユウ"});
    game.global_variable_names.push_back("%score%");
    game.backlog.push_back({});
    game.timers.push_back({});
    return game;
}

// GameApp registers itself as the application object; each test gets a fresh one.
class GameSetTest : public ::testing::Test {
protected:
    GameApp app;
    // Bound to a member of app, so it has to be declared after it.
    STRUCT_CURRENT_GAME_SET& game = app.currentGameSet;
};

}  // namespace

TEST(GameRecordsTest, NewGameSetHoldsTheNewGameDefaults) {
    expectNewGameDefaults(STRUCT_CURRENT_GAME_SET());
}

TEST(GameRecordsTest, ResetBringsBackEveryDefault) {
    STRUCT_CURRENT_GAME_SET game = playedGame();
    // Without this check the final comparison could pass because nothing had been changed.
    ASSERT_NE(game, STRUCT_CURRENT_GAME_SET());
    game.reset();
    expectNewGameDefaults(game);
    // A second reset must not add to what the first one built; event_button_nos would grow to 40
    // if the defaults were appended.
    game.reset();
    EXPECT_EQ(game.event_button_nos.size(), 20u);
    EXPECT_EQ(game, STRUCT_CURRENT_GAME_SET());
}

TEST(GameRecordsTest, AssignmentCopiesEveryMember) {
    const STRUCT_CURRENT_GAME_SET played = playedGame();
    STRUCT_CURRENT_GAME_SET game;
    // This is assignment to an existing object; folded into the declaration it would call the copy
    // constructor instead.
    game = played;
    EXPECT_EQ(game, played);
}

TEST(GameRecordsTest, SmallRecordsHaveTheirDefaults) {
    // The unset number differs by record: -1 for characters and enemies, 0 for items and
    // equipment.
    EXPECT_EQ(STRUCT_CHARACTER_DATA().no, -1);
    EXPECT_EQ(STRUCT_CHARACTER_DATA().equip_no, 0);
    EXPECT_EQ(STRUCT_TMP_ENEMY_DATA().no, -1);
    EXPECT_EQ(STRUCT_TMP_ENEMY_DATA().restore_count, 0);
    EXPECT_EQ(STRUCT_ITEM_DATA().no, 0);
    EXPECT_EQ(STRUCT_ITEM_DATA().type, 0);
    EXPECT_FALSE(STRUCT_ITEM_DATA().unread);
    EXPECT_EQ(STRUCT_EQUIP_DATA().no, 0);
    EXPECT_TRUE(STRUCT_EQUIP_DATA().visible_character_nos.empty());

    const STRUCT_SKILL_DATA skill;
    EXPECT_EQ(skill.type, GC::SKILL_NONE);
    EXPECT_EQ(skill.color, pf::Color3B(0, 0, 0));
    for (float value :
         {skill.gauge_size, skill.gauge_max_size, skill.gauge_cost, skill.gauge_recovery}) {
        EXPECT_EQ(value, 0.0f);
    }
    EXPECT_EQ(skill.value_bonus, 0);
    EXPECT_EQ(skill.hit_bonus, 0);
}

TEST(GameRecordsTest, NewTimerIsFinishedUntilArmed) {
    // A default timer counts as finished, so a timer meant to run needs is_finished set to false
    // as well as its times.
    const STRUCT_TIMER timer;
    EXPECT_EQ(timer.tag, "");
    EXPECT_EQ(timer.start_time, -1);
    EXPECT_EQ(timer.pause_time, -1);
    EXPECT_EQ(timer.order_text, "");
    EXPECT_TRUE(timer.is_finished);
}

TEST(GameRecordsTest, TitleLookDefaultsAndReset) {
    STRUCT_TITLE_SET_DATA look;
    EXPECT_EQ(look.achievement_no, 0);
    EXPECT_EQ(look.background_color, pf::Color3B(0, 0, 0));
    EXPECT_EQ(look.fade_color, pf::Color3B(255, 255, 255));
    EXPECT_EQ(look.text_color, pf::Color3B(255, 255, 255));
    look.bgm = "title.ogg";
    look.particle_positions_back.push_back({1, 2});
    look.reset();
    EXPECT_EQ(look, STRUCT_TITLE_SET_DATA());
}

TEST(GameRecordsTest, MenuWindowPartsAreListedOnceWhileHidden) {
    STRUCT_CURRENT_GAME_SET game;
    for (int part = 0; part <= 5; ++part) EXPECT_TRUE(game.isVisibledMenuWindowSet(part)) << part;

    game.setMenuWindowSet(STRUCT_CURRENT_GAME_SET::CHARACTER, false);
    game.setMenuWindowSet(STRUCT_CURRENT_GAME_SET::CHARACTER, false);
    game.setMenuWindowSet(STRUCT_CURRENT_GAME_SET::RARE_MONEY, false);
    // Hidden parts are stored as text, each number followed by a comma, in the order they were
    // hidden. CHARACTER is 2 and RARE_MONEY 0: hiding 2 twice gives "2,", then hiding 0 gives
    // "2,0,", and showing 2 leaves "0,".
    EXPECT_EQ(game.menu_window_invisible_list, "2,0,");
    EXPECT_FALSE(game.isVisibledMenuWindowSet(2));
    EXPECT_TRUE(game.isVisibledMenuWindowSet(1));

    game.setMenuWindowSet(STRUCT_CURRENT_GAME_SET::CHARACTER, true);
    EXPECT_EQ(game.menu_window_invisible_list, "0,");
    EXPECT_TRUE(game.isVisibledMenuWindowSet(2));
    // Showing a part that was not hidden leaves the list alone.
    game.setMenuWindowSet(STRUCT_CURRENT_GAME_SET::NAME, true);
    EXPECT_EQ(game.menu_window_invisible_list, "0,");
}

TEST_F(GameSetTest, GameAppIsTheApplicationObjectAndStartsEmpty) {
    EXPECT_EQ(GameApp::getInstance(), &app);
    EXPECT_TRUE(app.titleSets.empty());
    EXPECT_EQ(app.currentTitleSet, STRUCT_TITLE_SET_DATA());
    expectNewGameDefaults(app.currentGameSet);
    EXPECT_EQ(app.packageDataVersion, "");
    EXPECT_EQ(app.currentDataVersion, "");
    EXPECT_TRUE(app.eventLog.empty());
}

TEST(GameAppTest, NoApplicationObjectOnceItIsGone) {
    { GameApp app; }
    // The object died at the closing brace above, so its destructor must also have unregistered
    // it.
    EXPECT_EQ(GameApp::getInstance(), nullptr);
}

TEST_F(GameSetTest, FilePathsExpandTheirPlaceholders) {
    game.variables.push_back({"%suit%", "red"});
    EXPECT_EQ(game.getPlayerFilePath(), "");
    game.player_file = "hero_%suit%.png";
    EXPECT_EQ(game.getPlayerFilePath(), "hero_red.png");
    // Expansion happens on reading; the stored name keeps its placeholder, so a later change of
    // the variable takes effect.
    EXPECT_EQ(game.player_file, "hero_%suit%.png");

    STRUCT_EQUIP_DATA equip;
    equip.file_source = "sword_%suit%_%none%.png";
    // The equipment record here is not part of a game set, so its variables come from the
    // registered GameApp. The unknown %none% turns into ＊＊＊ instead of staying or vanishing.
    EXPECT_EQ(equip.getIconFilePath(), "sword_red_＊＊＊.png");
}
