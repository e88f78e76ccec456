/*
 * Fills a game set with fixed values, so that a test comparing two sets notices a field that was
 * lost on the way. `fillPlainFields` takes both of its menus from `distinctMenus`, with seeds 0
 * and 100, so that swapping the two shows as well.
 */
#include "tests/support/PlayedGame.h"

#include <string>

namespace testenv {

STRUCT_CURRENT_GAME_SET::MapMenu distinctMenus(int slots, int seed) {
    STRUCT_CURRENT_GAME_SET::MapMenu menus;
    for (int slot = 1; slot <= slots; ++slot) {
        // Kind and text both come from slot + seed and the flag is true for even slots: slot 2
        // with seed 100 gets kind 102, true and "m102".
        menus[slot] = {static_cast<GC::MenuType>(slot + seed), {slot % 2 == 0, "m" + std::to_string(slot + seed)}};
    }
    return menus;
}

// Nothing is reset first, so a field added to the struct keeps the caller's value until it gets a
// line here.
void fillPlainFields(STRUCT_CURRENT_GAME_SET& game) {
    game.is_load = true;
    game.scene_fade_time = 2.5f;
    game.tmp_game_no = 4;
    game.ending_count = 2;
    game.player_name_org = "旅人";
    game.player_name = "小红";
    game.money = 123456;
    game.rare_money = 789;
    game.party_nos = {9, 2, 1};
    game.map_menus = distinctMenus(STRUCT_CURRENT_GAME_SET::MAP_MENU_SLOTS, 0);
    game.map_type = "town";
    game.map_name = "village";
    game.map_display_name = "村庄";
    game.map_pos_x = 5;
    game.map_pos_y = 7;
    game.map_direction = 3;
    game.tmp_map_type = "cave";
    game.tmp_map_name = "cave1";
    game.tmp_map_pos_x = 2;
    game.tmp_map_pos_y = 9;
    game.is_no_warp = true;
    game.is_no_map_name = true;
    game.is_no_map_menu = true;
    game.map_menu_color = {1, 2, 3};
    game.map_frame_color = {4, 5, 6};
    game.map_name_color = {7, 8, 9};
    game.current_bgm_mixer_volume = 0.75f;
    game.current_bgms = "field.ogg";
    game.current_bgms_volume = {0.5f, 0.25f};
    game.current_bgm_play_position = 44100;
    game.current_bgm_loop_count = 3;
    game.current_bgm_loop_start_frame = 100;
    game.current_bgm_loop_end_frame = 90000;
    game.current_bgms_effect = {"type:0", "type:3"};
    game.map_party_file_paths = {"mage.png", "warrior.png"};
    // Mixes -1 with distinct numbers; the first five buttons get -1, 101, 102, -1 and 104.
    for (int i = 0; i < GC::EVENT_BUTTON_COUNT; ++i) game.event_button_nos[i] = i % 3 == 0 ? -1 : 100 + i;
    game.map_menu_in_menus = distinctMenus(STRUCT_CURRENT_GAME_SET::MENU_WINDOW_SLOTS, 100);
    game.extra_level = 7;
    game.skills = {3, 1, 2};
    game.security_point = 12.5f;
    game.security_point_max = 150.25f;
    game.is_visible_security_gauge = true;
    game.money_up_rate = 1.5f;
    game.consumed_money = 300;
    game.consumed_rare_money = 40;
    game.visited_maps = "#1,#3,";
    game.menu_window_invisible_list = "0,3,";
    game.player_path = "hero_armor.png";
    game.player_file = "unsaved.png";
}

}  // namespace testenv
