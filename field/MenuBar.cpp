// The menu bar: the five slots of the bottom band. A slot shows the icon of a menu entry, with a
// picture, a badge text or the count of unread items, or the party leader's life gauge; a tap
// on an enabled icon opens its entry.
#include <algorithm>
#include <string>

#include "data/GC.h"
#include "data/MapMenus.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "text/ShownTexts.h"
#include "toolkit/Labels.h"
#include "toolkit/Gauges.h"
#include "toolkit/SheetAnimation.h"
#include "windows/IconButton.h"

namespace {

constexpr int kSlotMenuTag = 1001;
constexpr int kIconOrder = 1;
constexpr float kIconDrop = 25;  // icons stand this far below the band's top edge
// Badges sit up and to the right of the icon's centre.
constexpr float kBadgeShiftX = 14;
constexpr float kUnreadShiftX = 15;
constexpr float kBadgeShiftY = 12;
constexpr int kBadgeOutline = 6;
constexpr int kUnreadOutline = 4;
constexpr float kTimerBadgeScale = 0.1875f;
constexpr float kUnreadCountScale = 0.15f;
constexpr const char* kTimerMark = "%TIMER_";
// Long badges end where a badge of this text ends.
constexpr const char* kBadgeReference = "0:00";
constexpr pf::Color3B kWhite{255, 255, 255};
constexpr pf::Color3B kDisabledColor{128, 128, 128};

pf::Menu* slotMenuOf(pf::Layer& band) {
    if (auto* menu = dynamic_cast<pf::Menu*>(band.getChildByTag(kSlotMenuTag))) return menu;
    pf::Menu* menu = pf::Menu::create();
    menu->setPosition(0, 0);
    band.addChild(menu, 0, kSlotMenuTag);
    return menu;
}

pf::Color3B halfway(const pf::Color3B& a, const pf::Color3B& b) {
    return {uint8_t((a.r + b.r) / 2), uint8_t((a.g + b.g) / 2), uint8_t((a.b + b.b) / 2)};
}

float scaledWidth(const pf::Node& node) { return node.getContentSize().width * node.getScaleX(); }

pf::Vec2 iconCentre(const pf::Node& icon) {
    const pf::Size& size = icon.getContentSize();
    return {size.width / 2, size.height / 2};
}

void paintIcon(pf::Sprite& icon, bool enabled) {
    icon.setColor(enabled ? kWhite : kDisabledColor);
    for (pf::Node* child : icon.getChildren()) {
        if (dynamic_cast<pf::Label*>(child)) child->setColor(enabled ? CF::kTextColor : kDisabledColor);
    }
}

// A picture on the icon; a sheet name also plays it.
void addPicture(pf::Sprite& icon, const std::string& file) {
    SheetAnimation* picture = SheetAnimation::create(file);
    if (!picture) return;
    picture->setPosition(iconCentre(icon));
    icon.addChild(picture);
    if (picture->isReady) picture->runAnimation();
}

pf::Label* addBadge(pf::Sprite& icon, const std::string& text) {
    pf::Label* badge = CF::createLabelBold(text, 64);
    badge->setPosition(iconCentre(icon) + pf::Vec2(kBadgeShiftX, kBadgeShiftY));
    const pf::Label* reference = CF::createLabelBold(kBadgeReference, 64);
    if (scaledWidth(*badge) > scaledWidth(*reference)) {
        badge->setAnchorPoint({1, 0.5f});
        badge->setPositionX(badge->getPositionX() + scaledWidth(*reference) / 2);
    }
    badge->setTextColor(pf::Color4B(GC::BADGE_BASE_COLOR, 255));
    badge->enableOutline(pf::Color4B(GC::BADGE_OUTLINE_COLOR, 255), kBadgeOutline);
    icon.addChild(badge);
    return badge;
}

int unreadItemCount() {
    const std::vector<STRUCT_ITEM_DATA>& items = runningGameOrNewGame().items;
    return int(std::count_if(items.begin(), items.end(), [](const STRUCT_ITEM_DATA& item) {
        return item.qty >= 1 && item.unread;
    }));
}

void addUnreadBadge(pf::Sprite& icon, bool enabled) {
    const int count = unreadItemCount();
    if (count == 0) return;
    pf::Color3B base = GC::BADGE_BASE_COLOR;
    pf::Color3B outline = GC::BADGE_OUTLINE_COLOR;
    if (!enabled) {
        base = halfway(base, kDisabledColor);
        outline = halfway(outline, kDisabledColor);
    }
    const pf::Vec2 at = iconCentre(icon) + pf::Vec2(kUnreadShiftX, kBadgeShiftY);
    pf::Label* square = CF::createLabel(shownText::kBadgeSquare, 64);
    square->setTextColor(pf::Color4B(base, 255));
    square->enableOutline(pf::Color4B(outline, 255), kUnreadOutline);
    square->setPosition(at);
    icon.addChild(square);
    pf::Label* number = CF::createLabel(std::to_string(count), 64);
    number->setTextColor(pf::Color4B(outline, 255));
    number->setScale(kUnreadCountScale);
    number->setPosition(at - pf::Vec2(0, 1));
    icon.addChild(number);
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
    std::string text = rawText;
    CF::conversionString(text);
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
    paintIcon(*icon, enabled);
    mapMenuLayer->addChild(icon, kIconOrder, slot);
    const GC::MenuType opens = type;
    pf::MenuItem* button = windowbar::createIconButton(*icon, [this, opens](pf::MenuItem*) { popUpMenu(opens, false, ""); });
    button->setEnabled(enabled);
    slotMenu->addChild(button, 0, slot);

    if (text.find(".png") != std::string::npos) {
        addPicture(*icon, text);
    } else if (!text.empty()) {
        pf::Label* badge = addBadge(*icon, text);
        if (rawText.find(kTimerMark) != std::string::npos) {
            badge->setScale(kTimerBadgeScale);
            badge->setName(rawText);
            badge->setTag(slot);
            badgeLabels.push_back(badge);
        }
    } else if (type == GC::MenuType::ITEM) {
        addUnreadBadge(*icon, enabled);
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

void Dungeon::updateBadges() {
    for (pf::Label* badge : badgeLabels) {
        std::string text = badge->getName();
        CF::conversionString(text);
        badge->setString(text);
    }
}

void Dungeon::updateMapMenusOfType(GC::MenuType type) {
    for (int slot = 1; slot <= STRUCT_CURRENT_GAME_SET::MAP_MENU_SLOTS; ++slot) {
        if (CF::getMapMenu(slot).first == type) updateMapMenu(slot);
    }
}

void Dungeon::setDisableMenuWindow() { setMenuBlocker(true); }
