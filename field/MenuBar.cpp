// The menu bar: the five slots of the bottom band. A slot shows the icon of a menu entry, with a
// picture, a badge text or the count of unread items, or the party leader's life gauge; a tap
// on an enabled icon opens its entry.
#include <string>

#include "data/GC.h"
#include "data/MapMenus.h"
#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "toolkit/Labels.h"
#include "toolkit/Gauges.h"
#include "windows/IconBadges.h"
#include "windows/IconButton.h"

namespace {

constexpr int kSlotMenuTag = 1001;
constexpr int kIconOrder = 1;
constexpr float kIconDrop = 25;  // icons stand this far below the band's top edge

pf::Menu* slotMenuOf(pf::Layer& band) {
    if (auto* menu = dynamic_cast<pf::Menu*>(band.getChildByTag(kSlotMenuTag))) return menu;
    pf::Menu* menu = pf::Menu::create();
    menu->setPosition(0, 0);
    band.addChild(menu, 0, kSlotMenuTag);
    return menu;
}

}  // namespace

void Dungeon::updateMapMenu(int slot) {
    if (!mapMenuLayer || slot < 1 || slot > STRUCT_CURRENT_GAME_SET::MAP_MENU_SLOTS) return;
    pf::Menu* slotMenu = slotMenuOf(*mapMenuLayer);
    std::erase_if(badgeLabels, [slot](const pf::Label* badge) { return badge->getTag() == slot; });
    slotMenu->removeChildByTag(slot);
    mapMenuLayer->removeChildByTag(slot);

    const auto [type, state] = CF::getMapMenu(slot);
    const auto& [enabled, rawText] = state;
    // The member names the slot that shows the gauge, so it follows the slot's new content.
    if (lifeMenuSlot == slot && type != GC::MenuType::HP) lifeMenuSlot = 0;

    if (type == GC::MenuType::NONE) return;
    if (type == GC::MenuType::HP) {
        lifeMenuSlot = slot;
        addLifeGauge(slot);
        return;
    }
    const std::string path = GC::getMenuPath(type);
    if (path.empty()) return;
    pf::Sprite* icon = CF::createMenuIcon(path, GC::getMenuName(type));
    if (!icon) return;
    icon->setPosition(CF::getMenuPositionX(slot), mapMenuLayer->getContentSize().height - kIconDrop);
    windowbar::paintIcon(*icon, enabled, CF::kTextColor);
    mapMenuLayer->addChild(icon, kIconOrder, slot);
    const GC::MenuType opens = type;
    pf::MenuItem* button = windowbar::createIconButton(*icon, [this, opens](pf::MenuItem*) { popUpMenu(opens, false, ""); });
    button->setEnabled(enabled);
    slotMenu->addChild(button, 0, slot);

    if (pf::Label* timer = windowbar::addBadge(*icon, type, enabled, rawText)) {
        timer->setTag(slot);
        badgeLabels.push_back(timer);
    }
}

void Dungeon::addLifeGauge(int slot) {
    const STRUCT_CURRENT_GAME_SET& game = gameSet();
    if (game.party_nos.empty()) return;
    pf::Node* gauge = CF::createLifeLayer(game.party_nos.front());
    if (!gauge) return;
    gauge->setPosition(CF::getMenuPositionX(slot) - CF::getMenuPositionX(1),
                       mapMenuLayer->getContentSize().height - gauge->getContentSize().height);
    mapMenuLayer->addChild(gauge, kIconOrder, slot);
}

void Dungeon::updateBadges() { windowbar::refreshTimerBadges(badgeLabels); }

void Dungeon::updateMapMenusOfType(GC::MenuType type) {
    for (int slot = 1; slot <= STRUCT_CURRENT_GAME_SET::MAP_MENU_SLOTS; ++slot) {
        if (CF::getMapMenu(slot).first == type) updateMapMenu(slot);
    }
}

void Dungeon::setDisableMenuWindow() { setMenuBlocker(true); }
