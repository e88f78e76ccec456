/*
 * Builds and runs the screen on which the player saves, loads and deletes games. Rows of the save
 * table become one record for each numbered slot and one for the interrupted game, and the list,
 * its scroll position and the interrupted-game tab follow from them. A tap on a row or that tab
 * opens a question whose yes button carries the slot as its tag; the current mode decides between
 * saving and loading. After a change to the saves the records are read again before the list is
 * redrawn. Leaving for the field or the title first blocks further input.
 */
#include "title/SaveWindow.h"

#include <algorithm>
#include <cstdio>

#include "data/DataBase.h"
#include "data/GC.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/services/Log.h"
#include "text/ShownTexts.h"
#include "title/SaveSummaries.h"
#include "title/SceneChanges.h"
#include "toolkit/BackGround.h"
#include "toolkit/CTableView.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/WindowFrame.h"

namespace {

using Tags = SaveWindow::Tags;

constexpr pf::Color4B kBlack{0, 0, 0, 255};
constexpr float kTabWidth = 120;
constexpr float kTabHeight = 50;
// 0.4 * 120 gives 48, less than half a tab's width, so the two switchable tabs overlap by 120 - 96
// = 24 units and their drawing order matters.
constexpr float kTabSpread = 0.4f * kTabWidth;  // each switchable tab stands this far off the middle
constexpr float kTabSlideSeconds = 0.1f;
constexpr float kLaterTabDelay = 0.07f;
constexpr float kTintSeconds = 0.2f;
constexpr float kAutoTabStartY = 25;
constexpr pf::Color3B kEmptyRowColor{199, 194, 171};
constexpr pf::Color3B kFilledRowColor{72, 69, 60};
constexpr uint8_t kHighlightOpacity = 64;
constexpr pf::Size kBadgeSize{26, 24};
constexpr pf::Color3B kYellow{255, 255, 0};
constexpr pf::Color3B kDeleteColor{246, 46, 0};
constexpr pf::Color3B kDeletePressedColor{123, 23, 0};
constexpr pf::Color3B kDeleteQuestionColor{127, 0, 0};
constexpr pf::Color3B kTitleQuestionColor{34, 34, 34};

const char* const kLineTile = "background/line_64x64.png";

// The size as drawn, with the node's own scale applied; the row layout needs it to place the
// player name right after the star.
pf::Size scaledSize(const pf::Node& node) {
    return {node.getContentSize().width * node.getScaleX(), node.getContentSize().height * node.getScaleY()};
}

// The window's look for closing: the cancel sound, and the report to a field scene it was given.
const windowframe::WindowLook& look() {
    static const windowframe::WindowLook saveLook = [] {
        windowframe::WindowLook look;
        look.name = "SaveWindow";
        look.backdrop = {kLineTile, 1, {0, 0, 0, 16}};
        return look;
    }();
    return saveLook;
}

// The format must take exactly one int. Text beyond 63 bytes is cut off by snprintf rather than
// written past the buffer.
std::string slotText(const char* format, int slot) {
    char text[64];
    std::snprintf(text, sizeof text, format, slot);
    return text;
}

// Slot -1 has no number to show and goes by the interrupted game's caption.
std::string slotName(int slot) { return slot == -1 ? shownText::kInterruptedGame : slotText(shownText::kSlotName, slot); }

std::string questionText(const char* format, const std::string& first, const std::string& second = "") {
    // Sized for a format that uses each text at most once: the format's own length, both texts and
    // the closing zero. A format with only one %s ignores the second argument.
    std::vector<char> text(std::string(format).size() + first.size() + second.size() + 1);
    std::snprintf(text.data(), text.size(), format, first.c_str(), second.c_str());
    return text.data();
}

// A framed tab of the window's look with its caption and an invisible button over its face.
Window* createTab(const std::string& caption, const pf::Color3B& frame, const pf::Color3B& text,
                  const pf::MenuItem::Callback& onTap) {
    Window* tab = Window::create(kBlack, kTabWidth, kTabHeight, Window::FRAME_THICK);
    if (!tab) return nullptr;
    tab->setFrameColor(frame);
    pf::Label* label = CF::createLabel(caption, 64);
    label->setPosition(kTabWidth * 0.5f, kTabHeight * 0.5f);
    label->setColor(text);
    tab->contentLayer->addChild(label);
    const pf::Rect inner = tab->getInnerRect();
    // The button's face is fully transparent at rest and half-transparent white while pressed, so
    // the tab itself seems to light up.
    pf::MenuItem* button = pf::ImageMenuItem::create(
        pf::ColorLayer::create({255, 255, 255, 0}, inner.size.width, inner.size.height),
        pf::ColorLayer::create({255, 255, 255, 128}, inner.size.width, inner.size.height), onTap);
    button->setPosition(inner.origin);
    pf::Menu* menu = pf::Menu::create({button});
    menu->setPosition(0, 0);
    tab->backgroundLayer->addChild(menu);
    return tab;
}

void showTabAs(pf::Node& window, int tag, bool active, const pf::Color3B& frameColor) {
    auto* tab = dynamic_cast<Window*>(window.getChildByTag(tag));
    // The tab may not exist yet: the first colouring during set-up runs before the tabs are added.
    if (!tab) return;
    tab->backgroundLayer->setColor(active ? SaveWindow::kActiveTabColor : SaveWindow::kInactiveTabColor);
    tab->setFrameColor(active ? SaveWindow::kActiveFrameColor : frameColor);
    // The active tab is drawn above the other one, which it overlaps, or covers entirely when the
    // tabs cannot be switched and share one place.
    window.reorderChild(tab, active ? 3 : 2);
}

void tintTo(pf::Node* node, const pf::Color3B& color) {
    if (!node) return;
    // A tint still running from an earlier switch is stopped first; otherwise two tints would pull
    // the same node towards different colours.
    node->stopActionByTag(Tags::TINT_ACTION);
    pf::Action* tint = node->runAction(pf::act::tintTo(kTintSeconds, color));
    tint->setTag(Tags::TINT_ACTION);
}

pf::Label* rowLabel(pf::Node& row, int tag, const pf::Vec2& anchor, const pf::Vec2& at) {
    pf::Label* label = CF::createLabel("", 64);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    row.addChild(label, 1, tag);
    return label;
}

// Null when the row is null, has no child with the tag, or has one of another type.
template <class T>
T* partOf(const pf::Node* row, int tag) {
    return row ? dynamic_cast<T*>(row->getChildByTag(tag)) : nullptr;
}

pf::Sprite* tintedExitSprite(const pf::Color3B& color) {
    pf::Sprite* sprite = CF::createSprite(GC::MENU_EXIT_PATH);
    if (sprite) sprite->setColor(color);
    return sprite;
}

}  // namespace

SaveWindow* SaveWindow::create(Mode mode, bool tabsSwitchable) {
    return make(new (std::nothrow) SaveWindow(), [&](SaveWindow& w) { return w.init(mode, tabsSwitchable); });
}

// The order of the steps matters: the frame and text colours must be known before the bars and
// tabs are built, and the records must be read before the interrupted-game tab and the list, which
// both depend on them.
bool SaveWindow::init(Mode windowMode, bool switchable) {
    if (!initFrame(kBlack)) return false;
    mode = windowMode;
    tabsSwitchable = switchable;
    delegate = nullptr;
    ready = false;
    // At this point only the window itself can take the colour, as neither the header nor the tabs
    // exist.
    setWindowColor(mode);
    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    frameColor = game.map_frame_color;
    textColor = game.map_name_color;

    windowframe::addBackdrop(*this, look());
    addBottomBar();
    addTabs();
    // Repeated now that the tabs are there, to mark the active one. The header comes later and is
    // created in the mode's colour directly.
    setWindowColor(mode);
    addHeader();
    setData();
    popUpAutoWindow();
    addTableView();
    return true;
}

void SaveWindow::addBottomBar() {
    const float width = getContentSize().width;
    pf::ColorLayer* bar = pf::ColorLayer::create(kBlack, width, windowframe::kBottomBarHeight);
    bar->setPosition(0, 0);
    addChild(bar, windowframe::kBarOrder);
    pf::ColorLayer* line = pf::ColorLayer::create(pf::Color4B(frameColor, 255), width, windowframe::kBarLineHeight);
    line->setPosition(0, windowframe::kBottomBarHeight - 4);
    bar->addChild(line);
    windowframe::addExitIcon(*bar, [this](pf::MenuItem*) { exitWindow(); });
    // A window opened for loading gets no title icon. The bar is not built again when the mode
    // changes, so the opening mode settles this for the window's lifetime.
    if (mode == LOAD) return;
    windowframe::addBarIcon(*bar, 5, "menu_title.png", shownText::kTitleIconCaption, [this](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kDecisionSound);
        popUpConfirmWindow(kTitleQuestionColor, questionText(shownText::kBackToTitleQuestion, GC::MENU_SAVE_NAME), {},
                           [this](pf::MenuItem*) {
                               CF::playSystemEffect(sysfile::kDecisionSound);
                               goTitle();
                           },
                           [this](pf::MenuItem*) {
                               CF::playSystemEffect(sysfile::kCancelSound);
                               popDownConfirmWindow();
                           },
                           0);
    });
}

void SaveWindow::addTabs() {
    const pf::Size size = getContentSize();
    // In a window 640 wide, switchable tabs stand at x = 320 - 60 - 48 = 212 and 320 - 60 + 48 =
    // 308. With a spread of 0 both stand at 260 and only the active one is seen.
    const float spread = tabsSwitchable ? kTabSpread : 0;
    const float finalY = size.height - kHeaderHeight;
    struct TabSpec {
        Mode mode;
        int tag;
        const std::string& caption;
        float x;
    };
    const TabSpec tabs[] = {{SAVE, Tags::SAVE_TAB, GC::MENU_SAVE_NAME, size.width * 0.5f - kTabWidth * 0.5f - spread},
                            {LOAD, Tags::LOAD_TAB, GC::MENU_LOAD_NAME, size.width * 0.5f - kTabWidth * 0.5f + spread}};
    for (const TabSpec& spec : tabs) {
        // The mode is captured by value because the spec array is gone by the time the tab is
        // tapped.
        Window* tab = createTab(spec.caption, frameColor, textColor, [this, tabMode = spec.mode](pf::MenuItem*) {
            tapTab(tabMode);
        });
        if (!tab) continue;
        // Tabs start with their foot at the window's upper edge and slide down until it meets the
        // header's lower edge.
        tab->setPosition(spec.x, size.height);
        addChild(tab, 2, spec.tag);
        pf::FiniteAction* slide = pf::act::moveTo(kTabSlideSeconds, {spec.x, finalY});
        // The current mode's tab moves at once, the other follows 0.07 seconds later.
        tab->runAction(spec.mode == mode ? slide : pf::act::sequence({pf::act::delay(kLaterTabDelay), slide}));
    }
}

void SaveWindow::addHeader() {
    const pf::Size size = getContentSize();
    pf::ColorLayer* header = pf::ColorLayer::create(pf::Color4B(colorOf(mode), 255), size.width, kHeaderHeight);
    header->setPosition(0, size.height - kHeaderHeight);
    // The tag lets a later change of mode find the header and tint it along with the window.
    addChild(header, 1, Tags::HEADER);
    if (BackGround* lines = BackGround::createAtlas(pf::Rect({0, 0}, header->getContentSize()))) {
        lines->setPosition(0, 0);
        header->addChild(lines);
        lines->drawTiles(kLineTile, 1, {0, 0, 0, 8});
    }
    pf::ColorLayer* strip = pf::ColorLayer::create(kBlack, size.width, 6);
    strip->setPosition(0, size.height - kHeaderHeight);
    addChild(strip, 1);
    pf::ColorLayer* line = pf::ColorLayer::create(pf::Color4B(frameColor, 255), size.width, windowframe::kBarLineHeight);
    line->setPosition(0, size.height - kHeaderHeight + 2);
    addChild(line, 1);
}

void SaveWindow::addTableView() {
    const pf::Size size = getContentSize();
    // The list reaches from the top of the bottom bar to one unit above the header's lower edge.
    const pf::Rect area({0, windowframe::kBottomBarHeight},
                        {size.width, size.height - kHeaderHeight - windowframe::kBottomBarHeight + 1});
    tableView = windowframe::addListTable(*this, *this, *this, area);
    if (!tableView) return;
    tableView->setTag(Tags::LIST);
    tableView->reloadData();
    scrollToNewest();
    // Set only after the first fill and scroll, so that opening the window makes no roll sound.
    // Without a table it stays false.
    ready = true;
}

// Brings the newest save towards the middle of the view. When several records share the newest
// date, the first in the list is taken; when none is marked, the offset is left alone.
void SaveWindow::scrollToNewest() {
    const auto newest = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.newest; });
    if (newest == records.end()) return;
    const float index = float(newest - records.begin());
    const float view = tableView->getViewSize().height;
    const float content = kRowHeight * float(records.size());
    // The offset puts the row's upper edge at half the view's height. With a view of 400, rows of
    // 80 and 20 slots, index 10 gives 200 - 800 = -600. Index 0 gives -1400 and is held at 400 -
    // 1600 = -1200, index 19 gives 120 and is held at 0. The inner min keeps the lower bound from
    // passing 0 when the rows are shorter than the view, as std::clamp requires.
    const float y = std::clamp(view * 0.5f - kRowHeight * (float(kSlots) - index), std::min(view - content, 0.0f), 0.0f);
    tableView->setContentOffset({tableView->getContentOffset().x, y});
}

// The window and the header fade to the mode's colour, while the tabs change their colours and
// order at once.
void SaveWindow::setWindowColor(Mode windowMode) {
    const pf::Color3B color = colorOf(windowMode);
    tintTo(this, color);
    tintTo(getChildByTag(Tags::HEADER), color);
    showTabAs(*this, Tags::SAVE_TAB, windowMode == SAVE, frameColor);
    showTabAs(*this, Tags::LOAD_TAB, windowMode == LOAD, frameColor);
}

void SaveWindow::tapTab(Mode tabMode) {
    if (!tabsSwitchable) {
        CF::playSystemEffect(sysfile::kCancelSound);
        return;
    }
    CF::playSystemEffect(sysfile::kDecisionSound);
    mode = tabMode;
    setWindowColor(mode);
    // Whether the interrupted-game tab shows depends on the mode, so it is decided anew after the
    // switch.
    popUpAutoWindow();
}

// ---- the records ----

void SaveWindow::setData() {
    autoRecord = STRUCT_SAVE_DATA();
    records.assign(kSlots, STRUCT_SAVE_DATA());
    // Numbered blanks stand in for slots without a row, so the list has an entry for each slot
    // even when the read returns nothing.
    for (int slot = 1; slot <= kSlots; ++slot) records[size_t(slot - 1)].game_no = slot;
    std::string latest;
    // The condition "1" is true for any row. Slots that are neither the automatic save nor from 1
    // to kSlots, such as the working slot 0, are passed over below.
    for (const savesummary::Summary& summary : savesummary::read("1", {})) {
        STRUCT_SAVE_DATA row;
        savesummary::copyInto(summary, row);
        if (row.game_no == savesummary::kAutomaticSlot) {
            autoRecord = row;
        } else if (row.game_no >= 1 && row.game_no <= kSlots) {
            // Dates are compared as text, and only those of numbered slots count: the interrupted
            // game can never be the newest.
            latest = std::max(latest, row.date);
            records[size_t(row.game_no - 1)] = row;
        }
    }
    // Without any date there is no newest save, so the list keeps its top.
    for (STRUCT_SAVE_DATA& record : records) record.newest = !latest.empty() && record.date == latest;
    // popUpSaveLoadWindow looks up slot n at index n - 1, which relies on this order being the one
    // by slot number.
    std::sort(records.begin(), records.end());
}

// Judges the records as last read by setData, without asking the database again.
bool SaveWindow::isAllNoData() const {
    return !autoRecord.isFilled() && std::none_of(records.begin(), records.end(), [](const auto& r) { return r.isFilled(); });
}

void SaveWindow::reloadTable() {
    setData();
    if (!tableView) return;
    // The scroll position is put back after the reload, so the player stays at the row just saved
    // or deleted. With ready off meanwhile, the refreshed rows make no roll sound.
    const pf::Vec2 offset = tableView->getContentOffset();
    ready = false;
    tableView->reloadData();
    tableView->setContentOffset(offset);
    ready = true;
}

// ---- the interrupted-game tab ----

void SaveWindow::popDownAutoWindow() { removeChildByTag(Tags::AUTO_TAB); }

void SaveWindow::popUpAutoWindow() {
    popDownAutoWindow();
    // Without an interrupted game there is nothing to load, so the tab is left out; for saving it
    // is offered even when empty.
    if (mode == LOAD && !autoRecord.isFilled()) return;
    Window* tab = createTab(shownText::kInterruptedGame, frameColor, textColor,
                            [this](pf::MenuItem*) { popUpSaveLoadWindow(-1); });
    if (!tab) return;
    // The black strip covers the tab's lower frame edge, margin, border and margin high, so that
    // the tab seems to grow out of the bar.
    const float foot = float(tab->param.margin + tab->param.border + tab->param.margin);
    pf::ColorLayer* base = pf::ColorLayer::create(kBlack, kTabWidth, foot);
    base->setPosition(0, 0);
    tab->addChild(base, 100);
    const float x = getContentSize().width * 0.5f - kTabWidth * 0.5f;
    tab->setPosition(x, kAutoTabStartY);
    addChild(tab, windowframe::kBarOrder, Tags::AUTO_TAB);
    // The tab slides up from y = 25 until its upper edge is level with the bar's.
    tab->runAction(pf::act::moveTo(kTabSlideSeconds, {x, windowframe::kBottomBarHeight - kTabHeight}));
}

// ---- questions ----

void SaveWindow::popUpConfirmWindow(const pf::Color3B& color, const std::string& text,
                                    const pf::MenuItem::Callback& onBackground, const pf::MenuItem::Callback& onYes,
                                    const pf::MenuItem::Callback& onNo, int tag) {
    // At most one question is open at a time: a new one replaces the one before under the same
    // tag.
    popDownConfirmWindow();
    pf::Layer* confirm = CF::createConfirmWindow(color, text, onBackground, onYes, onNo, tag);
    if (!confirm) return;
    confirm->setPosition(0, 0);
    addChild(confirm, windowframe::kBarOrder, Tags::CONFIRM);
}

void SaveWindow::popDownConfirmWindow() { removeChildByTag(Tags::CONFIRM); }

void SaveWindow::popUpSaveLoadWindow(int slot) {
    const bool numbered = slot >= 1 && slot <= kSlots;
    // The range check comes before the lookup, since slot -1 would otherwise give index -2. The
    // interrupted game needs no test here, as its tab is missing in load mode when it is empty.
    if (mode == LOAD && numbered && !records[size_t(slot - 1)].isFilled()) {
        CF::playSystemEffect(sysfile::kCancelSound);
        return;
    }
    CF::playSystemEffect(sysfile::kDecisionSound);
    const std::string& action = mode == LOAD ? GC::MENU_LOAD_NAME : GC::MENU_SAVE_NAME;
    popUpConfirmWindow(colorOf(mode), questionText(shownText::kSaveLoadQuestion, slotName(slot), action), {},
                       [this](pf::MenuItem* button) {
                           // The slot is taken from the button's tag, which is the tag handed to
                           // the question as its last argument.
                           if (mode == LOAD) {
                               load(button->getTag());
                           } else {
                               save(button->getTag());
                           }
                       },
                       [this](pf::MenuItem*) {
                           CF::playSystemEffect(sysfile::kCancelSound);
                           popDownConfirmWindow();
                       },
                       slot);
}

void SaveWindow::popUpDeleteWindow(int slot) {
    CF::playSystemEffect(sysfile::kDecisionSound);
    popUpConfirmWindow(kDeleteQuestionColor, slotText(shownText::kSlotDeleteQuestion, slot), {},
                       [this](pf::MenuItem* button) { deleteSlot(button->getTag()); },
                       [this](pf::MenuItem*) {
                           CF::playSystemEffect(sysfile::kCancelSound);
                           popDownConfirmWindow();
                       },
                       slot);
}

// ---- save, load, delete ----

void SaveWindow::reportFailure(const std::string& what, int slot) {
    pf::Log::line("save window: " + what + " of slot " + std::to_string(slot) + " failed");
    reloadTable();
    CF::playSystemEffect(sysfile::kCancelSound);
    popDownConfirmWindow();
}

void SaveWindow::save(int slot) {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    // Without a running game there is nothing to write, and this counts as a failure.
    if (!game) return reportFailure("saving", slot);
    // The interrupted game keeps the game's slot; a numbered slot becomes it, unless the save fails.
    const int previousSlot = game->tmp_game_no;
    // Saving to slot 3 writes slots -1 and 3 and sets tmp_game_no to 3; saving to -1 writes only
    // -1 and leaves tmp_game_no as it is.
    std::vector<int> copies{-1};
    if (slot != -1) {
        game->tmp_game_no = slot;
        copies.push_back(slot);
    }
    if (!CF::saveTmpDbAndCopyTo(copies)) {
        game->tmp_game_no = previousSlot;
        return reportFailure("saving", slot);
    }
    reloadTable();
    CF::playSystemEffect(sysfile::kSaveCompleteSound);
    popDownConfirmWindow();
}

void SaveWindow::load(int slot) {
    if (!savesummary::loadSlot(slot, "save window")) {
        // loadSlot has already written the log line and played the cancel sound, so reportFailure
        // is not used here, as it would do both twice.
        reloadTable();
        popDownConfirmWindow();
        return;
    }
    CF::playSystemEffect(sysfile::kDecisionSound);
    popDownConfirmWindow();
    // No null test is needed: loadSlot returns true only after it has found a running game and
    // read into it.
    runningGame()->is_load = true;
    // This notice has no yes or no handler; its background callback takes the player into the
    // loaded game.
    popUpConfirmWindow(kLoadColor, GC::MENU_LOAD_NAME + shownText::kLoadNameDone, [this](pf::MenuItem*) { goDungeon(); },
                       {}, {}, slot);
}

void SaveWindow::deleteSlot(int slot) {
    if (!DataBase::removeData(slot)) return reportFailure("deleting", slot);
    reloadTable();
    CF::playSystemEffect(sysfile::kDataDeleteSound);
    popDownConfirmWindow();
}

// ---- leaving ----

void SaveWindow::addDummy() { scenechange::addInputBlocker(*this); }

void SaveWindow::goDungeon() {
    CF::playSystemEffect(sysfile::kLoadCompleteSound);
    // Input is blocked before the scene change starts, so a second tap during the fade cannot
    // start another action.
    addDummy();
    scenechange::toField(runningGameOrNewGame().scene_fade_time);
}

void SaveWindow::goTitle() {
    addDummy();
    // The fallback to a new game supplies a fade time even when no game is running.
    scenechange::toTitle(runningGameOrNewGame().scene_fade_time);
}

void SaveWindow::exitWindow() { windowframe::exitWindow(*this, look(), delegate, false); }

// ---- the table ----

ssize_t SaveWindow::numberOfCellsInTableView(pf::TableView*) { return ssize_t(records.size()); }

pf::Size SaveWindow::cellSizeForTable(pf::TableView* table) { return {table->getViewSize().width, kRowHeight}; }

void SaveWindow::buildCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) {
    // The row's parts are made once here and then filled by the same refreshRow that serves later
    // reuse of the cell.
    buildRow(cell, cellSizeForTable(&table));
    refreshRow(cell, records.at(size_t(index)));
}

void SaveWindow::refreshCell(pf::TableView&, pf::TableViewCell& cell, ssize_t index) {
    const STRUCT_SAVE_DATA& record = records.at(size_t(index));
    // Rows refreshed while the player scrolls give the roll sound; those refreshed during set-up
    // or a reload stay silent because ready is false.
    if (ready) CF::playSystemEffect(sysfile::kRollSound);
    refreshRow(cell, record);
}

void SaveWindow::buildRow(pf::TableViewCell& cell, const pf::Size& size) {
    Window* panel = Window::create(kBlack, size.width, size.height, Window::FRAME_THICK);
    if (!panel) return;
    panel->setPosition(0, 0);
    cell.addChild(panel, 0, Tags::ROW_PANEL);
    const float inset = float(panel->param.border + panel->param.margin);
    windowframe::addRowHighlight(*panel, {0, 0, 0, kHighlightOpacity}, Tags::HIGHLIGHT);
    const pf::Vec2 badge{float(panel->param.margin), size.height - inset - kBadgeSize.height};
    pf::ColorLayer* badgeLayer = pf::ColorLayer::create(kBlack, kBadgeSize.width, kBadgeSize.height);
    badgeLayer->setPosition(badge);
    panel->backgroundLayer->addChild(badgeLayer);

    pf::Label* number = rowLabel(cell, Tags::NUMBER, {0, 0.5f}, {inset + 3 + badge.x, badge.y + kBadgeSize.height * 0.5f - 1});
    pf::Label* star = CF::createLabel(shownText::kEndingStar, 64);
    star->setAnchorPoint({0, 0.5f});
    star->setPosition(badge.x + kBadgeSize.width + 4, number->getPositionY() - 1);
    star->setColor(kYellow);
    cell.addChild(star, 0, Tags::STAR);
    // The name starts to the right of the star's place even when the star is hidden, so the names
    // line up in all rows.
    rowLabel(cell, Tags::PLAYER_NAME, {0, 0.5f},
             {star->getPositionX() + scaledSize(*star).width + 4, number->getPositionY()});
    const pf::Vec2 centre{size.width * 0.5f, size.height * 0.5f};
    // This text and the map name share the centre of the row; this one is shown only for a record
    // that is not filled.
    rowLabel(cell, Tags::NO_DATA, {0.5f, 0.5f}, centre)->setString(shownText::kNoSaveData);
    rowLabel(cell, Tags::MAP_NAME, {0.5f, 0.5f}, centre);
    rowLabel(cell, Tags::DATE, {1, 0}, {size.width - inset - 4, inset});

    pf::MenuItem* remove = pf::ImageMenuItem::create(tintedExitSprite(kDeleteColor), tintedExitSprite(kDeletePressedColor),
                                                     [this](pf::MenuItem* item) { popUpDeleteWindow(item->getTag()); });
    const pf::Size removeSize = remove->getContentSize();
    remove->setPosition(size.width - removeSize.width * 0.5f + 3, size.height - removeSize.height * 0.5f + 3);
    pf::Menu* menu = pf::Menu::create({remove});
    menu->setPosition(0, 0);
    cell.addChild(menu, 1, Tags::DELETE_MENU);
}

// Cells are reused for other records, so each property is set for both cases, filled and empty;
// one left out would keep the look of the row shown before.
void SaveWindow::refreshRow(pf::TableViewCell& cell, const STRUCT_SAVE_DATA& record) const {
    auto* panel = partOf<Window>(&cell, Tags::ROW_PANEL);
    // buildRow adds the labels and the menu only after the panel, so once the panel is found the
    // parts below can be used without a test.
    if (!panel) return;
    const bool filled = record.isFilled();
    panel->backgroundLayer->setColor(filled ? kFilledRowColor : kEmptyRowColor);
    if (pf::Node* highlight = panel->backgroundLayer->getChildByTag(Tags::HIGHLIGHT)) {
        highlight->setColor(filled ? pf::Color3B::white() : pf::Color3B::black());
    }
    // Slot 3 shows as "03"; from 100 on the number simply grows wider.
    partOf<pf::Label>(&cell, Tags::NUMBER)->setString(slotText("%02d", record.game_no));
    partOf<pf::Label>(&cell, Tags::STAR)->setVisible(record.ending_count > 0);
    partOf<pf::Label>(&cell, Tags::PLAYER_NAME)->setString(record.player_name);
    partOf<pf::Label>(&cell, Tags::NO_DATA)->setVisible(!filled);
    partOf<pf::Label>(&cell, Tags::MAP_NAME)->setString(record.map_display_name);
    pf::Label* date = partOf<pf::Label>(&cell, Tags::DATE);
    date->setString(record.date);
    date->setColor(record.newest ? kNewestDateColor : pf::Color3B::white());
    auto* menu = partOf<pf::Menu>(&cell, Tags::DELETE_MENU);
    // An empty slot has nothing to delete, so its delete icon is both hidden and deaf to taps.
    menu->setEnabled(filled);
    menu->setVisible(filled);
    // The delete item passes its tag on as the slot, so the tag must follow the record now in the
    // cell, or a reused row would delete another slot.
    for (pf::Node* item : menu->getChildren()) item->setTag(record.game_no);
}

void SaveWindow::tableCellTouched(pf::TableView*, pf::TableViewCell* cell) {
    // A cell without a valid index, or with one beyond the records, is ignored.
    if (!cell || cell->getIdx() < 0 || size_t(cell->getIdx()) >= records.size()) return;
    popUpSaveLoadWindow(records[size_t(cell->getIdx())].game_no);
}

pf::Node* SaveWindow::highlightOf(pf::TableViewCell* cell) const {
    // Looks for the highlight under the same two tags with which buildRow made the panel and its
    // highlight.
    return windowframe::rowHighlightOf(cell, Tags::ROW_PANEL, Tags::HIGHLIGHT);
}
