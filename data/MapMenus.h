// Map menus of the running game and its defeated enemies.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "data/GC.h"

namespace CF {

// Menu slots of the map screen and the menu window: slot -> (kind, (flag, text)).
using MapMenu = std::map<int, std::pair<GC::MenuType, std::pair<bool, std::string>>>;

// "[slot,kind,flag,text]" entries in slot order, joined by "##:##".
std::string toString(const MapMenu& menus);
// Reads what toString(MapMenu) writes; the first entry of a slot wins.
MapMenu toMapMenuType(const std::string& text);

// True when the slot exists and one of its three values changed; slots are never added.
bool setMapMenu(int slot, GC::MenuType type, bool enabled, const std::string& text);
bool setMapMenuInMenu(int slot, GC::MenuType type, bool enabled,
                             const std::string& text);
// A copy of the slot; (NONE, false, "") for a slot that does not exist.
MapMenu::mapped_type getMapMenu(int slot);
MapMenu::mapped_type getMapMenuInMenu(int slot);
// Records the enemy of a map event as fought; its revival counter starts again at 5.
void setTmpEnemyData(int no, float currentHp, const std::string& status);

}  // namespace CF
