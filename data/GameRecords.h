// The running game in memory: the game set that GameApp owns and the smaller records of its
// lists. Plain value types, copied member by member.
//
// Fields that mirror a column of the player database carry the column's name. Integers are
// 32-bit, timer times 64-bit; values the databases hold as REAL are kept as floats.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/GC.h"
#include "platform/core/Types.h"

// One character that joined the party, with its state.
struct STRUCT_CHARACTER_DATA {
    int no = -1;
    float max_hp = 0;
    float current_hp = 0;
    float atk = 0;
    float def = 0;
    std::string status;
    int equip_no = 0;
    // The piece shown on the map, which may differ from the one worn.
    int visual_equip_no = 0;
    // From the content table, not saved per slot.
    std::string name;
    std::string sex;

    bool operator==(const STRUCT_CHARACTER_DATA&) const = default;
};

// A map enemy that was fought; it stays down until its revival counter runs out.
struct STRUCT_TMP_ENEMY_DATA {
    int no = -1;  // the map event's number
    float current_hp = 0;
    std::string status;
    int restore_count = 0;

    bool operator==(const STRUCT_TMP_ENEMY_DATA&) const = default;
};

struct STRUCT_ITEM_DATA {
    // Item kinds, from the content's kind words.
    enum Type : int { NORMAL = 0, NEAREST = 1, WARP = 2, EVENT = 3 };

    int no = 0;
    int qty = 0;
    std::string name;
    std::string file_source;  // icon
    int type = NORMAL;
    std::string value;
    int buy_price = 0;
    int sell_price = 0;
    std::string description;
    std::string property;
    bool unread = false;  // new to the player

    bool operator==(const STRUCT_ITEM_DATA&) const = default;
};

struct STRUCT_EQUIP_DATA {
    int no = 0;
    int qty = 0;  // also the strength level of the piece
    std::string name;
    std::string file_source;  // icon, may hold placeholders
    float hp = 0;
    float atk = 0;
    float def = 0;
    std::string special;
    std::string description;
    bool unread = false;
    int rare = 0;
    std::vector<int> visible_character_nos;  // characters that may use it
    int extra_level = 0;

    // The icon file with its placeholders expanded.
    std::string getIconFilePath() const;

    bool operator==(const STRUCT_EQUIP_DATA&) const = default;
};

struct STRUCT_SKILL_DATA {
    int no = 0;
    int type = GC::SKILL_NONE;
    std::string value;
    std::string animation_file_source;
    float interval = 0;
    std::string index_pattern;
    std::vector<int> hit_index;
    std::string se;
    std::string name;
    std::string icon_file_source;
    pf::Color3B color = pf::Color3B::black();
    float default_size = 0;
    float cost_size = 0;
    float recovery_size = 0;
    // Set up afresh at the start of every field battle.
    float gauge_size = 0;
    float gauge_max_size = 0;
    float gauge_cost = 0;
    float gauge_recovery = 0;
    int value_bonus = 0;
    int hit_bonus = 0;

    bool operator==(const STRUCT_SKILL_DATA&) const = default;
};

// A script variable; the name keeps its "%" delimiters.
struct STRUCT_VARIABLE {
    std::string variable_name;
    std::string variable_value;

    bool operator==(const STRUCT_VARIABLE&) const = default;
};

// A real-time script timer. Times are seconds since the epoch, -1 for none.
struct STRUCT_TIMER {
    std::string tag;
    std::int64_t start_time = -1;  // when it runs out
    std::int64_t pause_time = -1;  // when it was paused; -1 while running
    std::string order_text;        // the commands to run, joined by "#"
    // A new record counts as finished until a timer command arms it; finished records are
    // dropped after the field scene's timer pass.
    bool is_finished = true;

    bool operator==(const STRUCT_TIMER&) const = default;
};

// One entry of the message history.
struct STRUCT_BACKLOG {
    // Kinds of entry; NONE marks the missing neighbour of the first or last entry.
    enum Type : int { NONE = -1, MESSAGE = 1, TELOP = 2, CHOICE = 3, JUMP_BUTTON = 4, TALK = 5 };
    enum Alignment : int { LEFT = 0, CENTER = 1, RIGHT = 2 };
    // An append that would make the history longer drops the oldest entry.
    static constexpr int MAX_ENTRIES = 99;

    std::string text;  // as shown, placeholders expanded
    std::string font;
    pf::Color3B textColor = pf::Color3B::white();
    float scale = 1.0f;
    pf::Color3B windowColor = pf::Color3B::black();
    pf::Color3B frameColor = pf::Color3B::white();
    int type = NONE;
    int alignment = LEFT;

    bool operator==(const STRUCT_BACKLOG&) const = default;
};

// The whole running game. A default-constructed set holds the new-game defaults.
struct STRUCT_CURRENT_GAME_SET {
    // Menu slot -> (menu kind, (enabled, text)); the same type as CF::MapMenu.
    using MapMenu = std::map<int, std::pair<GC::MenuType, std::pair<bool, std::string>>>;

    // Parts of the menu screen that a script can hide.
    enum MenuWindowSetType : int {
        RARE_MONEY = 0,
        MONEY = 1,
        CHARACTER = 2,
        NAME = 3,
        STATUS = 4,
        CHILD_MENUS = 5,
    };

    static constexpr int MAP_MENU_SLOTS = 5;
    static constexpr int MENU_WINDOW_SLOTS = 9;

    bool is_load = false;  // just loaded; the field scene restores music and enemies once
    float scene_fade_time = 1.0f;
    int tmp_game_no = 0;  // numbered slot of the game, 0 before its first save
    int ending_count = 0;
    std::string player_name_org;  // as the content writes it, placeholders unexpanded
    std::string player_name;
    int money = 0;
    int rare_money = 0;
    std::vector<int> party_nos;  // the leader first
    MapMenu map_menus = emptyMapMenu(MAP_MENU_SLOTS);
    std::string map_type;
    std::string map_name;
    std::string map_display_name;
    float map_pos_x = 0;
    float map_pos_y = 0;
    int map_direction = 0;
    // The position stored by the position-save command.
    std::string tmp_map_type;
    std::string tmp_map_name;
    float tmp_map_pos_x = 0;
    float tmp_map_pos_y = 0;
    bool is_no_warp = false;
    bool is_no_map_name = false;
    bool is_no_map_menu = false;
    pf::Color3B map_menu_color = pf::Color3B::black();
    pf::Color3B map_frame_color = {235, 231, 215};
    pf::Color3B map_name_color = {235, 231, 215};
    float current_bgm_mixer_volume = 1.0f;
    std::string current_bgms;
    std::vector<float> current_bgms_volume;
    int current_bgm_play_position = 0;  // sample frames
    int current_bgm_loop_count = -1;    // -1 endless
    int current_bgm_loop_start_frame = 0;
    int current_bgm_loop_end_frame = -1;  // -1 the end of the sound
    std::vector<std::string> current_bgms_effect;
    std::vector<std::string> map_party_file_paths;
    std::vector<int> event_button_nos = std::vector<int>(GC::EVENT_BUTTON_COUNT, -1);
    MapMenu map_menu_in_menus = emptyMapMenu(MENU_WINDOW_SLOTS);
    int extra_level = 0;
    std::vector<int> skills;
    float security_point = 0;
    float security_point_max = 100;
    bool is_visible_security_gauge = false;
    float money_up_rate = 1.0f;
    int consumed_money = 0;
    int consumed_rare_money = 0;
    std::string visited_maps;                // "#%d," per visited map
    std::string menu_window_invisible_list;  // "%d," per hidden MenuWindowSetType
    std::string player_path;                 // the player's sprite as last shown on the map
    std::string player_file;                 // from the content, placeholders unexpanded
    std::vector<STRUCT_CHARACTER_DATA> characters;
    std::vector<STRUCT_TMP_ENEMY_DATA> tmp_enemies;
    std::vector<STRUCT_SKILL_DATA> skill_table;
    std::vector<STRUCT_ITEM_DATA> items;    // sorted by number
    std::vector<STRUCT_EQUIP_DATA> equips;  // sorted by number
    // Variables of this game and cross-game variables, all under their one-percent names.
    std::vector<STRUCT_VARIABLE> variables;
    std::vector<std::string> global_variable_names;
    std::vector<STRUCT_BACKLOG> backlog;
    std::vector<STRUCT_TIMER> timers;

    // Back to the new-game defaults.
    void reset();

    // The player's sprite file with its placeholders expanded.
    std::string getPlayerFilePath() const;

    // Hides or shows a part of the menu screen; a hidden part is listed once.
    void setMenuWindowSet(int type, bool visible);
    bool isVisibledMenuWindowSet(int type) const;

    // Slots 1 to `slots`, each an enabled empty slot.
    static MapMenu emptyMapMenu(int slots);

    bool operator==(const STRUCT_CURRENT_GAME_SET&) const = default;
};
