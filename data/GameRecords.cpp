/*
 * Expands the placeholders of stored sprite and icon paths on a copy, so the records keep the text
 * as written, and keeps the hidden parts of the menu screen as one string that hiding, showing and
 * asking all share.
 */
#include "data/GameRecords.h"

#include <type_traits>

#include "data/MapMenus.h"
#include "data/Variables.h"
#include "text/TagString.h"

static_assert(std::is_same_v<STRUCT_CURRENT_GAME_SET::MapMenu, CF::MapMenu>,
              "the game set stores menu slots in the form the tag-string functions read and write");

std::string STRUCT_EQUIP_DATA::getIconFilePath() const {
    std::string path = file_source;
    CF::conversionString(path);
    return path;
}

void STRUCT_CURRENT_GAME_SET::reset() { *this = STRUCT_CURRENT_GAME_SET(); }

std::string STRUCT_CURRENT_GAME_SET::getPlayerFilePath() const {
    std::string path = player_file;
    CF::conversionString(path);
    return path;
}

void STRUCT_CURRENT_GAME_SET::setMenuWindowSet(int type, bool visible) {
    // Hiding 2 and then 4 gives "2,4,"; showing 2 again cuts out "2," and leaves "4,".
    const std::string entry = std::to_string(type) + ",";
    if (visible) {
        CF::replaceStr(menu_window_invisible_list, entry, "");
    } else if (isVisibledMenuWindowSet(type)) {
        // Reached only while the type is not listed, so hiding twice adds no second entry.
        menu_window_invisible_list += entry;
    }
}

bool STRUCT_CURRENT_GAME_SET::isVisibledMenuWindowSet(int type) const {
    return menu_window_invisible_list.find(std::to_string(type)) == std::string::npos;
}

STRUCT_CURRENT_GAME_SET::MapMenu STRUCT_CURRENT_GAME_SET::emptyMapMenu(int slots) {
    MapMenu menus;
    for (int slot = 1; slot <= slots; ++slot) menus[slot] = {GC::MenuType::NONE, {true, ""}};
    return menus;
}
