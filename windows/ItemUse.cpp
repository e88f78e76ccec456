// What the item window's use button does, by the selected item's kind: the warp to the nearest
// facility, the warp list, or an event item's script line.
#include "data/GameState.h"
#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/ItemWindow.h"
#include "windows/MapListWindow.h"
#include "windows/WarpDestinations.h"
#include "windows/WindowFrame.h"

namespace {

using GameItem = ::STRUCT_ITEM_DATA;

constexpr const char* kUnlimitedUse = "使い放題";
constexpr const char* kKeyItem = "大事な物";
constexpr int kMapListOrder = 100;
constexpr pf::Color4B kMessageColor{CF::kDarkColor, 240};
constexpr float kMessageHeight = 100;

// The game's record of the selected row; null when nothing is selected or no game runs.
GameItem* selectedItem(const ItemWindow& window) {
    const ssize_t selected = window.getSelectIdx();
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (selected < 0 || !game) return nullptr;
    const uint64_t index = window.rows[size_t(selected)].index;
    return index < game->items.size() ? &game->items[index] : nullptr;
}

bool keepsWhenUsed(const std::string& property) { return property == kUnlimitedUse || property == kKeyItem; }

void consume(int no, const std::string& property) {
    if (!keepsWhenUsed(property)) CF::setItemQty(no, -1);
}

bool warpsForbidden() { return runningGameOrNewGame().is_no_warp; }

// "event:line" with the line counted from 1; a missing line is the first.
struct EventLine {
    std::string target;
    int line = 0;
};

EventLine eventLineOf(const std::string& value) {
    const size_t colon = value.find(':');
    EventLine event{value.substr(0, colon)};
    if (colon == std::string::npos) return event;
    std::string lineText = value.substr(colon + 1);
    lineText = lineText.substr(0, lineText.find('\n'));
    if (!lineText.empty()) event.line = CF::toInt(lineText) - 1;
    return event;
}

}  // namespace

void ItemWindow::useItem() {
    GameItem* item = selectedItem(*this);
    if (!item) return;
    CF::playSystemEffect(sysfile::kDecisionSound);
    switch (item->type) {
        case GameItem::NEAREST: useMapNeareset(); return;
        case GameItem::WARP: useMapWarp(); return;
        case GameItem::EVENT: useEventItem(); return;
        default: return;
    }
}

void ItemWindow::useMapNeareset() {
    if (warpsForbidden()) {
        popUpCantUseMessage(NO_WARP);
        return;
    }
    // When several rows are marked, the last one read decides.
    const std::vector<warp::Destination> nearest = warp::readDestinations(true);
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (nearest.empty() || !game) {
        popUpCantUseMessage(NO_EFFECT);
        return;
    }
    warp::headFor(*game, nearest.back());
    feedBackWarp();
}

void ItemWindow::useMapWarp() {
    if (warpsForbidden()) {
        popUpCantUseMessage(NO_WARP);
        return;
    }
    MapListWindow* list = MapListWindow::create();
    if (!list || list->rows.empty()) {
        popUpCantUseMessage(NO_EFFECT);
        return;
    }
    list->delegate = this;
    list->setPosition(0, 0);
    addChild(list, kMapListOrder);
}

void ItemWindow::useEventItem() {
    GameItem* item = selectedItem(*this);
    if (!item) return;
    const EventLine event = eventLineOf(item->value);
    if (event.target.empty()) return;
    // The line may add items, which moves the records: the item is known by its number.
    const int no = item->no;
    const std::string property = item->property;
    Dungeon* field = windowframe::fieldSceneOf(delegate);
    if (!field || event.line < 0 || !field->setItemEvent(CF::toInt(event.target), event.line)) {
        popUpCantUseMessage(NO_EFFECT);
        return;
    }
    consume(no, property);
    // The started script owns the field now; the window goes without its closing report.
    pf::RefPtr<pf::Node> keep(this);
    removeFromParent();
}

void ItemWindow::setUseItemQty() {
    if (const GameItem* item = selectedItem(*this)) consume(item->no, item->property);
}

void ItemWindow::goDungeon() {
    const pf::Size size = getContentSize();
    pf::MenuItem* blocker = pf::ImageMenuItem::create(pf::ColorLayer::create({0, 0, 0, 0}, size.width, size.height));
    blocker->setPosition(size.width / 2, size.height / 2);
    pf::Menu* menu = pf::Menu::create({blocker});
    menu->setPosition(0, 0);
    addChild(menu, Tags::TRANSITION_BLOCKER);
    // The fade takes the time the game had when it left: the new field starts its own.
    const float fadeSeconds = runningGameOrNewGame().scene_fade_time;
    pf::Scene* next = Dungeon::createScene();
    pf::Director::instance().replaceScene(next, {pf::TransitionKind::Fade, fadeSeconds, pf::Color3B::white()});
}

void ItemWindow::feedBackWarp() {
    setUseItemQty();
    goDungeon();
}

void ItemWindow::popUpCantUseMessage(CantUseItem reason) {
    pf::Layer* popUp = windowframe::addDetailPopUp(*this);
    const pf::Size size = getContentSize();
    Window* panel = Window::create(kMessageColor, size.width, kMessageHeight, Window::FRAME_THIN);
    if (!panel) return;
    panel->setPosition((size.width - panel->getContentSize().width) / 2, (size.height - kMessageHeight) / 2);
    popUp->addChild(panel);
    pf::Label* text =
        CF::createLabel(reason == NO_WARP ? shownText::kItemCannotUseHere : shownText::kItemHasNoEffect, 64);
    text->setAnchorPoint({0, 1});
    text->setPosition(panel->param.textOrigin);
    panel->contentLayer->addChild(text);
}
