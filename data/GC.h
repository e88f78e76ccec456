// The game's configuration: the settings read from the content and the small vocabularies
// (menu kinds) that content, scripts and saved games share. Static members only.
#pragma once

#include <cstdint>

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
};
