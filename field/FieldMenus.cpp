// The field's window openers. A menu entry opens from a tap on the menu bar (refused while the
// field is busy, with its sound, the walk stopped first) or for a script, which waits until the
// window closes and continues it. Every window is a child of the field scene at drawing order
// 1005 at (0, 0), tagged 30 so that the field opens nothing else meanwhile.
#include <string>
#include <vector>

#include "data/GC.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/tiled/TiledMap.h"
#include "present/BackLogWindow.h"
#include "title/SimpleSaveWindow.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"
#include "toolkit/SystemFiles.h"
#include "windows/AchievementWindow.h"
#include "windows/EquipWindow.h"
#include "windows/GachaWindow.h"
#include "windows/InfoWindow.h"
#include "windows/ItemWindow.h"
#include "windows/MenuWindow.h"
#include "windows/OverallMapWindow.h"
#include "windows/QuestWindow.h"
#include "windows/StatusWindow.h"

namespace {

using MenuType = GC::MenuType;

constexpr const char* kNoSpots = "しない";
constexpr const char* kAdWorldMap = "全体マップ";
constexpr pf::Color3B kQuestionColor = CF::kDarkColor;
constexpr float kNoMargin = -1;

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

int numberWithin(MenuType type, MenuType first, MenuType last) {
    const int n = int(type);
    return n >= int(first) && n <= int(last) ? n - int(first) + 1 : 0;
}

// The notice page of a number counted from 1; empty when the list has no such page.
std::string infoPage(int page) {
    const std::vector<std::string> pages = CF::toVectorString(GC::MENU_INFO_HTML_PATH, ",");
    return page >= 1 && page <= int(pages.size()) ? pages[size_t(page - 1)] : std::string();
}

// Adds a window at the windows' drawing order, tagged as the modal window unless told
// otherwise; false for a window that could not be made.
bool addWindow(Dungeon& field, pf::Node* window, bool tagged = true) {
    if (!window) return false;
    window->setPosition(0, 0);
    field.addChild(window, Dungeon::Z_WINDOW, tagged ? int(Dungeon::TAG_MODAL_WINDOW) : pf::Node::kNoTag);
    return true;
}

// The menu bar's first steps: nothing while the field is busy, otherwise the walk stops and the
// opener's sound plays.
bool barMayOpen(Dungeon& field, const char* sound) {
    if (!field.preMenu()) return false;
    CF::playSystemEffect(sound);
    return true;
}

// The first map event of that number, or the player, runs its script from the line.
void startScriptOf(Dungeon& field, int eventNo, int line) {
    CEvent* event = field.getEvent(eventNo);
    field.currentEvent = event ? event : field.player;
    field.currentEventNo = eventNo;
    field.currentLine = line;
    field.runEvent();
}

template <class W>
W* withDelegate(W* window, pf::Node* delegate) {
    if (window) window->setDelegate(delegate);
    return window;
}

// Adds the window, then makes the field scene its delegate.
template <class W>
bool addThenDelegate(Dungeon& field, W* window, bool tagged = true) {
    if (!addWindow(field, window, tagged)) return false;
    window->setDelegate(&field);
    return true;
}

template <class W>
W* openedByEvent(W* window) {
    if (window) window->openedByEvent = true;
    return window;
}

// A script's window, with the field scene as the one it reports to; false when none opened.
bool openForScript(Dungeon& field, MenuType type, const std::string& option) {
    switch (type) {
        case MenuType::STATUS:
            return addThenDelegate(field, StatusWindow::create());
        case MenuType::ITEM:
            return addWindow(field, openedByEvent(withDelegate(ItemWindow::create(), &field)));
        case MenuType::ACHIEVEMENT:
            return addThenDelegate(field, AchievementWindow::create());
        case MenuType::SAVE:
            // Untagged: the field's window checks do not see the quick-save window.
            return addThenDelegate(field, SimpleSaveWindow::create(), false);
        case MenuType::OVERALL_MAP:
            // The world map continues the script itself when it cannot open.
            field.viewOverallMap(true, option != kNoSpots);
            return true;
        case MenuType::MENU:
            return addWindow(field, openedByEvent(MenuWindow::create(&field)));
        case MenuType::EQUIP:
            return addThenDelegate(field, openedByEvent(EquipWindow::create()));
        case MenuType::QUEST:
            return addThenDelegate(field, QuestWindow::create());
        case MenuType::GACHA:
            return addWindow(field, openedByEvent(GachaWindow::create(&field)));
        case MenuType::BACKLOG:
            return addWindow(field, openedByEvent(withDelegate(BackLogWindow::create(), &field)));
        default:
            break;
    }
    const std::string page = infoPage(numberWithin(type, MenuType::INFO_FIRST, MenuType::INFO_LAST));
    if (page.empty()) return false;
    InfoWindow* window = InfoWindow::create(page);
    if (window) window->delegate = &field;
    return addWindow(field, window);
}

std::vector<float> worldMapMargins(const pf::TiledMap* map) {
    const pf::Node* holder = map ? dynamic_cast<const pf::Node*>(map->getUserObject()) : nullptr;
    if (!holder) return {kNoMargin, kNoMargin, kNoMargin, kNoMargin};
    const pf::Vec2& leftBottom = holder->getPosition();
    const pf::Size& rightTop = holder->getContentSize();
    return {leftBottom.x, leftBottom.y, rightTop.width, rightTop.height};
}

}  // namespace

// ---- the entry point ----

void Dungeon::popUpMenu(GC::MenuType type, bool byScript, const std::string& text) {
    if (byScript) {
        if (text == GC::MENU_MENU_NAME) CF::playSystemEffect(sysfile::kDecisionSound);
        // What opens no window, or whose window could not be made, lets the script go on at once.
        if (!openForScript(*this, type, text)) feedBackEvent();
        return;
    }
    switch (type) {
        case MenuType::STATUS: popUpStatusWindow(); return;
        case MenuType::ITEM: popUpItemWindow(); return;
        case MenuType::ACHIEVEMENT: popUpAchievementWindow(); return;
        case MenuType::SAVE: popUpSaveWindow(); return;
        case MenuType::OVERALL_MAP: popUpOverallMapWindow(); return;
        case MenuType::MENU: popUpMenuWindow(); return;
        case MenuType::EQUIP: popUpEquipWindow(); return;
        case MenuType::QUEST: popUpQuestWindow(); return;
        case MenuType::GACHA: popUpGachaWindow(); return;
        case MenuType::BACKLOG: popUpBacklogWindow(); return;
        default: break;
    }
    if (const int button = numberWithin(type, MenuType::EVENT_FIRST, MenuType::EVENT_LAST)) {
        doEventButton(button);
    } else if (const int page = numberWithin(type, MenuType::INFO_FIRST, MenuType::INFO_LAST)) {
        popUpInfoWindow(page);
    }
}

bool Dungeon::preMenu() {
    if (isEventRunning || isScrolling || isMenuActived()) return false;
    hideCursor();
    haltWalkers();
    movingEvents.clear();
    return true;
}

bool Dungeon::isMenuActived() const { return getChildByTag(TAG_MODAL_WINDOW) != nullptr; }

// ---- the menu bar's openers ----

void Dungeon::popUpStatusWindow() {
    if (barMayOpen(*this, sysfile::kDecisionSound)) addWindow(*this, StatusWindow::create());
}

void Dungeon::popUpItemWindow() {
    if (barMayOpen(*this, sysfile::kDecisionSound)) addWindow(*this, withDelegate(ItemWindow::create(), this));
}

void Dungeon::popUpAchievementWindow() {
    if (barMayOpen(*this, sysfile::kDecisionSound)) addWindow(*this, AchievementWindow::create());
}

void Dungeon::popUpSaveWindow() {
    if (barMayOpen(*this, sysfile::kDecisionSound)) addWindow(*this, SimpleSaveWindow::create());
}

void Dungeon::popUpMenuWindow() {
    if (barMayOpen(*this, sysfile::kMenuOpenSound)) addWindow(*this, MenuWindow::create(this));
}

void Dungeon::popUpEquipWindow() {
    if (barMayOpen(*this, sysfile::kDecisionSound)) addThenDelegate(*this, EquipWindow::create());
}

void Dungeon::popUpQuestWindow() {
    if (barMayOpen(*this, sysfile::kDecisionSound)) addWindow(*this, QuestWindow::create());
}

void Dungeon::popUpGachaWindow() {
    if (barMayOpen(*this, sysfile::kDecisionSound)) addWindow(*this, GachaWindow::create(this));
}

void Dungeon::popUpBacklogWindow() {
    if (barMayOpen(*this, sysfile::kBacklogSound)) addWindow(*this, withDelegate(BackLogWindow::create(), this));
}

void Dungeon::popUpInfoWindow(int page) {
    if (!preMenu()) return;
    const std::string path = infoPage(page);
    if (path.empty()) return;
    CF::playSystemEffect(sysfile::kDecisionSound);
    addWindow(*this, InfoWindow::create(path));
}

void Dungeon::doEventButton(int button) {
    const std::vector<int>& eventNos = gameSet().event_button_nos;
    if (button <= 0 || button > int(eventNos.size()) || !preMenu()) return;
    startScriptOf(*this, eventNos[size_t(button - 1)], 0);
}

bool Dungeon::setItemEvent(int eventNo, int line) {
    if (getEventText(eventNo, line).empty()) return false;
    startScriptOf(*this, eventNo, line);
    return true;
}

// ---- the world map ----

void Dungeon::popUpOverallMapWindow() {
    if (!barMayOpen(*this, sysfile::kMapOpenSound)) return;
    if (GC::AD_VIEW_LIST.find(kAdWorldMap) == std::string::npos) {
        viewOverallMap(false, true);
        return;
    }
    const std::string question =
        std::string(shownText::kWorldMapAdQuestionLead) + GC::MENU_OVERALLMAP_NAME + shownText::kWorldMapAdQuestionEnd;
    pf::Layer* confirm = CF::createConfirmWindow(
        kQuestionColor, question, {},
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kDecisionSound);
            removeChildByTag(TAG_MODAL_WINDOW);
            CF::openAd();
            viewOverallMap(false, true);
        },
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kCancelSound);
            removeChildByTag(TAG_MODAL_WINDOW);
        },
        0);
    addWindow(*this, confirm);
}

void Dungeon::viewOverallMap(bool openedByEvent, bool withSpots) {
    const STRUCT_CURRENT_GAME_SET& game = gameSet();
    OverallMapWindow* window = OverallMapWindow::create(this, game.map_display_name, tiledMap ? tiledMap->getName() : "",
                                                        worldMapMargins(tiledMap));
    // A script waiting for a world map that cannot show goes on at once.
    if (!addWindow(*this, window)) {
        if (openedByEvent) feedBackEvent();
        return;
    }
    window->openedByEvent = openedByEvent;
    window->setVisibleMapName(!game.is_no_map_name);
    if (!window->tiledMap) {
        window->removeFromParent();
        if (openedByEvent) feedBackEvent();
        return;
    }
    window->setVisibleMapLayer(false, "hit");
    window->addLocation(player);
    if (!withSpots) return;

    for (const CEvent* event : events) {
        if (!isIfs(event->enableCondition)) continue;
        if (!event->disableCondition.empty() && isIfs(event->disableCondition)) continue;
        if (event->option.find("#スポット名:") == std::string::npos) continue;
        for (const std::string& part : CF::toVectorString(event->option, "#")) {
            const std::string piece = "#" + part;
            if (startsWith(piece, "#無効:") && isIfsFromParameters(piece)) break;
            if (startsWith(piece, "#有効:") && !isIfsFromParameters(piece)) break;
            const auto value = [&piece](const char* key) { return CF::getTagValue(piece, key, "\n"); };
            window->addFacility(value("#スポット名:"), value("背景色:"), value("フォント色:"), value("ポイント色:"),
                                value("画像:"), event->getPosition());
        }
    }
}
