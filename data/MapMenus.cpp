// Menu slots of the running game and the map enemies that were fought.
#include <algorithm>

#include "data/MapMenus.h"
#include "data/RunningGame.h"
#include "text/TagString.h"

namespace {

// A fought enemy stays down for this many revival steps of the field scene.
constexpr int kEnemyRestoreCount = 5;

// Stands between slot entries when the menus are written, and splits them again when they are
// read.
const std::string kMapMenuSeparator = "##:##";

template <typename T>
bool assignIfDifferent(T& field, const T& value) {
    if (field == value) return false;
    field = value;
    return true;
}

// Returns false both for an unknown slot and for values equal to the stored ones, so false does
// not mean that the slot is missing.
bool setSlot(CF::MapMenu& menus, int slot, GC::MenuType type, bool enabled,
             const std::string& text) {
    const auto entry = menus.find(slot);
    if (entry == menus.end()) return false;
    // The binding is a reference into the map, so the assignments below write to the game's own
    // slot.
    auto& [slotType, flagAndText] = entry->second;
    bool changed = assignIfDifferent(slotType, type);
    // The assignment stands left of "||" so that it always runs. With "changed" first, a new type
    // would short-circuit and leave the old flag and text in place.
    changed = assignIfDifferent(flagAndText.first, enabled) || changed;
    changed = assignIfDifferent(flagAndText.second, text) || changed;
    return changed;
}

CF::MapMenu::mapped_type getSlot(const CF::MapMenu& menus, int slot) {
    const auto entry = menus.find(slot);
    if (entry == menus.end()) return {GC::MenuType::NONE, {false, ""}};
    return entry->second;
}

}  // namespace

bool CF::setMapMenu(int slot, GC::MenuType type, bool enabled, const std::string& text) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    return game && setSlot(game->map_menus, slot, type, enabled, text);
}

bool CF::setMapMenuInMenu(int slot, GC::MenuType type, bool enabled, const std::string& text) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    return game && setSlot(game->map_menu_in_menus, slot, type, enabled, text);
}

CF::MapMenu::mapped_type CF::getMapMenu(int slot) {
    const STRUCT_CURRENT_GAME_SET* game = runningGame();
    // Without a game an empty map stands in, so the lookup falls through to its NONE answer. The
    // temporary lives until the call returns, and the result is a copy that does not refer to it.
    return getSlot(game ? game->map_menus : MapMenu{}, slot);
}

CF::MapMenu::mapped_type CF::getMapMenuInMenu(int slot) {
    const STRUCT_CURRENT_GAME_SET* game = runningGame();
    return getSlot(game ? game->map_menu_in_menus : MapMenu{}, slot);
}

// Keeps one record for each number. Fighting the same enemy again replaces its hp, status and
// counter together instead of adding a second record.
void CF::setTmpEnemyData(int no, float currentHp, const std::string& status) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (!game) return;
    const STRUCT_TMP_ENEMY_DATA fought{no, currentHp, status, kEnemyRestoreCount};
    std::vector<STRUCT_TMP_ENEMY_DATA>& enemies = game->tmp_enemies;
    const auto known = std::find_if(enemies.begin(), enemies.end(),
                                    [&](const STRUCT_TMP_ENEMY_DATA& e) { return e.no == no; });
    if (known == enemies.end()) {
        enemies.push_back(fought);
    } else {
        *known = fought;
    }
}

// Slot 2 with type value 1, enabled and the text "Shop" becomes "[2,1,1,Shop]".
std::string CF::toString(const MapMenu& menus) {
    std::vector<std::string> entries;
    entries.reserve(menus.size());
    for (const auto& [slot, menu] : menus) {
        const auto& [type, flagAndText] = menu;
        entries.push_back("[" + std::to_string(slot) + "," +
                          std::to_string(static_cast<int>(type)) + "," +
                          (flagAndText.first ? "1" : "0") + "," + flagAndText.second + "]");
    }
    return toString(entries, kMapMenuSeparator);
}

// Fields are found like colour channels: each after the texts of the fields before it.
CF::MapMenu CF::toMapMenuType(const std::string& text) {
    MapMenu menus;
    for (const std::string& entry : toVectorString(text, kMapMenuSeparator)) {
        const std::string slot = getTagValue(entry, "[", ",");
        const std::string type = getTagValue(entry, slot + ",", ",");
        const std::string flag = getTagValue(entry, slot + "," + type + ",", ",");
        // The label runs to "]" and not to a comma, so a text such as "Buy, sell" comes back
        // whole.
        std::string label = getTagValue(entry, slot + "," + type + "," + flag + ",", "]");
        // A flag number other than 0 counts as true, so an entry with flag 2 is written back with
        // 1.
        menus.try_emplace(toInt(slot), static_cast<GC::MenuType>(toInt(type)),
                          std::make_pair(toInt(flag) != 0, std::move(label)));
    }
    return menus;
}
