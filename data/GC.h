// The game's configuration: the settings read from the content and the small vocabularies
// (menu kinds, skill kinds) that content, scripts and saved games share. Static members only.
//
// Only initConfig writes the settings; everyone else reads them where they build what they
// show, so a new content version takes effect at the next configuration step.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/Types.h"

class GC {
public:
    GC() = delete;

    // What a menu entry opens. Saved games store these numbers, so they never change.
    enum class MenuType : std::int32_t {
        NONE = 0,
        STATUS = 1,
        ITEM = 2,
        ACHIEVEMENT = 3,
        SAVE = 4,
        OVERALL_MAP = 5,
        MENU = 6,
        HP = 7,
        EQUIP = 8,
        QUEST = 9,
        GACHA = 10,
        BACKLOG = 12,
        // Event buttons 1 to 20 are EVENT_FIRST + (button - 1).
        EVENT_FIRST = 101,
        EVENT_LAST = 120,
        // Notice pages 1 to 9 are INFO_FIRST + (page - 1).
        INFO_FIRST = 201,
        INFO_LAST = 209,
    };

    // How a skill acts in battle; skill records keep it as a plain int.
    enum SkillType : std::int32_t {
        SKILL_NONE = 0,
        SKILL_EVENT = 1,
        SKILL_FINISH = 2,
        SKILL_ATTACK = 3,
        SKILL_RECOVERY = 4,
        SKILL_INVINCIBLE = 5,
    };

    static constexpr int EVENT_BUTTON_COUNT = 20;
    static constexpr int INFO_PAGE_COUNT = 9;

    // Puts every setting back to its built-in default, then applies the rows of the content's
    // `table_set` whose name is a setting key. Rows with an empty value change nothing.
    static void initConfig();

    // The kind a script or content keyword names; any other text, even with a stray space, is
    // NONE (SKILL_NONE).
    static MenuType getMenuType(const std::string& keyword);
    static SkillType getSkillType(const std::string& keyword);
    // The entry's current display name and icon; empty for kinds without an entry (NONE, HP,
    // unknown numbers).
    static std::string getMenuName(MenuType type);
    static std::string getMenuPath(MenuType type);

    // ---- menu entries: display names and icon images ----
    // The close button of every window's bottom bar and the menu-screen entry are not
    // configurable; the load screen has a name only.
    static std::string MENU_EXIT_NAME;
    static std::string MENU_EXIT_PATH;
    static std::string MENU_MENU_NAME;
    static std::string MENU_MENU_PATH;
    static std::string MENU_STATUS_NAME;
    static std::string MENU_STATUS_PATH;
    static std::string MENU_ITEM_NAME;
    static std::string MENU_ITEM_PATH;
    static std::string MENU_ACHIEVEMENT_NAME;
    static std::string MENU_ACHIEVEMENT_PATH;
    static std::string MENU_SAVE_NAME;
    static std::string MENU_SAVE_PATH;
    static std::string MENU_LOAD_NAME;
    static std::string MENU_OVERALLMAP_NAME;
    static std::string MENU_OVERALLMAP_PATH;
    static std::string MENU_EQUIP_NAME;
    static std::string MENU_EQUIP_PATH;
    static std::string MENU_QUEST_NAME;
    static std::string MENU_QUEST_PATH;
    static std::string MENU_GACHA_NAME;
    static std::string MENU_GACHA_PATH;
    static std::string MENU_BACKLOG_NAME;
    static std::string MENU_BACKLOG_PATH;

    static std::string MENU_EVENT_NAME_1, MENU_EVENT_NAME_2, MENU_EVENT_NAME_3, MENU_EVENT_NAME_4,
        MENU_EVENT_NAME_5, MENU_EVENT_NAME_6, MENU_EVENT_NAME_7, MENU_EVENT_NAME_8,
        MENU_EVENT_NAME_9, MENU_EVENT_NAME_10, MENU_EVENT_NAME_11, MENU_EVENT_NAME_12,
        MENU_EVENT_NAME_13, MENU_EVENT_NAME_14, MENU_EVENT_NAME_15, MENU_EVENT_NAME_16,
        MENU_EVENT_NAME_17, MENU_EVENT_NAME_18, MENU_EVENT_NAME_19, MENU_EVENT_NAME_20;
    static std::string MENU_EVENT_PATH_1, MENU_EVENT_PATH_2, MENU_EVENT_PATH_3, MENU_EVENT_PATH_4,
        MENU_EVENT_PATH_5, MENU_EVENT_PATH_6, MENU_EVENT_PATH_7, MENU_EVENT_PATH_8,
        MENU_EVENT_PATH_9, MENU_EVENT_PATH_10, MENU_EVENT_PATH_11, MENU_EVENT_PATH_12,
        MENU_EVENT_PATH_13, MENU_EVENT_PATH_14, MENU_EVENT_PATH_15, MENU_EVENT_PATH_16,
        MENU_EVENT_PATH_17, MENU_EVENT_PATH_18, MENU_EVENT_PATH_19, MENU_EVENT_PATH_20;
    static std::string MENU_INFO_NAME_1, MENU_INFO_NAME_2, MENU_INFO_NAME_3, MENU_INFO_NAME_4,
        MENU_INFO_NAME_5, MENU_INFO_NAME_6, MENU_INFO_NAME_7, MENU_INFO_NAME_8, MENU_INFO_NAME_9;
    static std::string MENU_INFO_PATH_1, MENU_INFO_PATH_2, MENU_INFO_PATH_3, MENU_INFO_PATH_4,
        MENU_INFO_PATH_5, MENU_INFO_PATH_6, MENU_INFO_PATH_7, MENU_INFO_PATH_8, MENU_INFO_PATH_9;
    // Local pages joined by ","; notice page n shows the n-th.
    static std::string MENU_INFO_HTML_PATH;

    // ---- title ----
    // The raw text of the title looks, parsed by CF::setTitleSet.
    static std::string TITLE_SET;
    static std::string TITLE_NEW_GAME;
    static std::string TITLE_LOAD_GAME;

    // ---- start of a new game ----
    static int FIRST_CHARA_NO;
    static std::string FIRST_MAP_NAME;
    static pf::Vec2 FIRST_MAP_POS;
    // Seconds between two stepping frames of a map sprite.
    static float DEFAULT_STEP_INTERVAL;

    // ---- money and items ----
    static bool IS_MONEY_VISIBLE_ITEM;
    static bool IS_MONEY_VISIBLE_STATUS;
    static bool IS_MONEY_VISIBLE_MENU;
    static bool IS_RARE_MONEY_VISIBLE_ITEM;
    static bool IS_RARE_MONEY_VISIBLE_STATUS;
    static bool IS_RARE_MONEY_VISIBLE_MENU;
    static bool IS_RARE_MONEY_VISIBLE_GACHA;
    // The unit goes before the amount when FRONT is set; an empty unit text shows the icon.
    static bool IS_MONEY_UNIT_FRONT;
    static std::string MONEY_UNIT_STR;
    static std::string MONEY_UNIT_PATH;
    static bool IS_RARE_MONEY_UNIT_FRONT;
    static std::string RARE_MONEY_UNIT_STR;
    static std::string RARE_MONEY_UNIT_PATH;
    static bool IS_ITEM_QTY;
    static bool IS_ITEM_ICON;

    // ---- windows ----
    // 1 inside the list, 2 in a pop-up opened by tapping a row, 0 not shown.
    static int STATUS_DESC_TYPE;
    static pf::Color3B BACKGROUND_COLOR_STATUS;
    static pf::Color3B BACKGROUND_COLOR_ITEM;
    static pf::Color3B BACKGROUND_COLOR_ACHIEVEMENT;
    static pf::Color3B BACKGROUND_COLOR_OVERALLMAP;
    static pf::Color3B BADGE_BASE_COLOR;
    static pf::Color3B BADGE_OUTLINE_COLOR;
    // A condition line; the empty condition holds, so the appearance mode is on by default.
    static std::string VISUAL_ENABLE_CONDITION;
    static std::string VISUAL_ENABLE_MESSAGE;
    // Words naming the completion categories shown ("実績", "装备", "任务").
    static std::string COMPLETE_ITEMS;
    // Words naming the features preceded by a video ad ("全体マップ").
    static std::string AD_VIEW_LIST;

    // ---- sharing and links ----
    static std::string APP_NAME;
    static std::string TWITTER_TAG;
    static std::string APP_LINK;
    static std::string REVIEW_LINK_IOS;
    static std::string REVIEW_LINK_ANDROID;
    // The title shows its soundtrack icon only when this is set.
    static std::string MUSIC_LINK;
};
