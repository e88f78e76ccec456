/*
 * Lists the running game's owned items and lets the player read, select and use them. setData()
 * copies the display texts into rows, and each row keeps the position of its record in the game's
 * list, so that list must not be reordered or shortened while rows are in use. The table builds or
 * refreshes cells from both sources. A tap ends in tableCellTouched(), which clears the record's
 * unread flag, moves the selection and puts up the use button. Parts are found again by their
 * tags, so the code that adds a part and the code that looks it up have to agree on them.
 */
#include "windows/ItemWindow.h"

#include <algorithm>

#include "data/GC.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "text/Letters.h"
#include "text/ShownTexts.h"
#include "toolkit/CTableView.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/IconBadges.h"
#include "windows/IconButton.h"
#include "windows/WindowFrame.h"

namespace {

using Tags = ItemWindow::Tags;
using GameItem = ::STRUCT_ITEM_DATA;

const windowframe::WindowLook& look() { return windowframe::lookOf(windowframe::WindowKind::Item); }

constexpr pf::Color3B kSelectedFrameColor{255, 206, 16};
constexpr pf::Color3B kFrameColor = pf::Color3B::white();
constexpr pf::Color3B kCountColor{255, 206, 16};
constexpr pf::Color3B kQuestionColor = CF::kDarkColor;
constexpr const char* kMarkAllIcon = "menu_all_check.png";
constexpr const char* kQuestionFrame = "cell_question.png";
constexpr const char* kDetailButtonName = "item";

// The icon takes the room of three characters, so names are cut at 14 with it and at 17 without.
constexpr int kNameLimitWithIcon = 14;
constexpr int kNameLimit = 17;
constexpr int kDescriptionLimit = 17;

constexpr float kDescriptionLineHeight = 44;
constexpr int kDescriptionLineOrder = 99;
constexpr float kTextMargin = 15;
constexpr float kIconCentre = 30;
constexpr float kNameWithIconX = 64;  // frame 2, inset 2 and the icon's 60
constexpr float kCountInset = 5;
constexpr float kCountRise = 3;
constexpr float kDetailButtonSide = 60;
constexpr float kQuestionInset = 4;
constexpr float kBadgeScale = 0.1625f;
constexpr pf::Vec2 kBadgeAt{5, 56};
constexpr int kBadgeOutline = 4;
constexpr uint8_t kHighlightOpacity = 128;

constexpr float kUseButtonWidth = 120;
constexpr float kUseButtonHeight = 50;
constexpr float kUseButtonY = 50;
constexpr float kUseButtonStrip = 8;  // inset 2, frame 4 and inset 2 over the panel's lower edge

std::vector<GameItem>& gameItems() {
    static std::vector<GameItem> none;
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    // Returned by reference, so a cleared unread flag lands in the game's own record. With no game
    // running, loops see an empty list, but at() on it throws.
    return game ? game->items : none;
}

bool anyOwnedUnread() {
    const std::vector<GameItem>& items = gameItems();
    return std::any_of(items.begin(), items.end(), [](const GameItem& item) { return item.qty >= 1 && item.unread; });
}

// Takes a copy, since conversionString() changes its argument in place.
std::string expanded(std::string text) {
    CF::conversionString(text);
    return text;
}

pf::MenuItem* invisibleItem(const pf::Size& size, const pf::MenuItem::Callback& onTap) {
    return pf::ImageMenuItem::create(pf::ColorLayer::create({255, 255, 255, 0}, size.width, size.height),
                                     pf::ColorLayer::create({255, 255, 255, 128}, size.width, size.height), onTap);
}

// Null for a missing cell, for a cell without a panel and for a child of another type;
// setFrameColorOf() then does nothing.
Window* panelOf(pf::Node* cell) { return cell ? dynamic_cast<Window*>(cell->getChildByTag(Tags::PANEL)) : nullptr; }

void setFrameColorOf(pf::Node* cell, const pf::Color3B& color) {
    if (Window* panel = panelOf(cell)) panel->setFrameColor(color);
}

void setText(pf::Node& cell, int tag, const std::string& text) {
    // A label that was not built is passed over, so refreshCell() can set the count even when
    // counts are switched off.
    if (auto* label = dynamic_cast<pf::Label*>(cell.getChildByTag(tag))) label->setString(text);
}

void pulse(pf::Node& question) {
    // One round takes 2.4 seconds: 0.2 growing, 0.2 shrinking and 2 at rest.
    question.runAction(pf::act::repeatForever(pf::act::sequence(
        {pf::act::scaleTo(0.2f, 1.1f), pf::act::scaleTo(0.2f, 1.0f), pf::act::delay(2)})));
}

std::string iconOf(const GameItem& item) { return item.file_source.empty() ? GC::MENU_ITEM_PATH : item.file_source; }

std::string countOf(const GameItem& item) { return "x" + std::to_string(item.qty); }

}  // namespace

ItemWindow* ItemWindow::create() {
    return make(new (std::nothrow) ItemWindow(), [](ItemWindow& w) { return w.init(); });
}

bool ItemWindow::init() {
    if (!initFrame(look().fill())) return false;
    addBottomBar();
    // Has to follow addBottomBar(), because the button and its icon are looked up by tag in the
    // finished bar.
    if (!anyOwnedUnread()) setEnabledMenu(Tags::MARK_ALL_ITEM);
    addCaptionBar();
    addDescriptionLine();

    // The rows must be ready before the table asks for their number and contents.
    setData();
    const pf::Size size = getContentSize();
    // The table fills what lies between the bottom bar and the description line. With bars of 80
    // and 50 in a window 960 high, for example, it would get 960 - 44 - 80 - 50 = 786.
    const pf::Rect area({0, windowframe::kBottomBarHeight},
                        {size.width, size.height - kDescriptionLineHeight - windowframe::kCaptionBarHeight -
                                         windowframe::kBottomBarHeight});
    tableView = windowframe::addListTable(*this, *this, *this, area);
    if (tableView) {
        tableView->setTag(Tags::TABLE);
        tableView->reloadData();
    }
    return true;
}

// The exit and mark-all items share one menu, so that each can be found by its tag.
void ItemWindow::addBottomBar() {
    pf::ColorLayer* bar = windowframe::addBottomBar(*this);
    bar->setTag(Tags::BOTTOM_BAR);
    pf::Menu* menu = pf::Menu::create();
    menu->setPosition(0, 0);
    bar->addChild(menu, windowframe::kBarIconOrder, Tags::BAR_MENU);
    const float iconY = bar->getContentSize().height - windowframe::kBarIconDrop;

    pf::Sprite* exit = CF::createMenuIcon(GC::MENU_EXIT_PATH, GC::MENU_EXIT_NAME);
    if (exit) {
        exit->setPosition(CF::getMenuPositionX(1), iconY);
        // The icon's tag is its button's tag plus ICON_OFFSET, so setEnabledMenu() finds both from
        // a single number.
        bar->addChild(exit, windowframe::kBarIconOrder, Tags::EXIT_ITEM + Tags::ICON_OFFSET);
        pf::MenuItem* button = windowbar::createIconButton(*exit, [this](pf::MenuItem*) { exitWindow(); });
        menu->addChild(button, 0, Tags::EXIT_ITEM);
    }
    // The mark-all icon stands as high as the exit icon is tall.
    pf::Sprite* markAll = CF::createMenuIcon(kMarkAllIcon, shownText::kItemMarkAllName);
    if (markAll) {
        // Without an exit icon there is no height to copy, and the usual icon height in the bar is
        // used.
        markAll->setPosition(CF::getMenuPositionX(5), exit ? exit->getContentSize().height : iconY);
        bar->addChild(markAll, windowframe::kBarIconOrder, Tags::MARK_ALL_ITEM + Tags::ICON_OFFSET);
        pf::MenuItem* button = windowbar::createIconButton(*markAll, [this](pf::MenuItem*) { askToMarkAllRead(); });
        menu->addChild(button, 0, Tags::MARK_ALL_ITEM);
    }
}

void ItemWindow::addCaptionBar() {
    const windowframe::CaptionBar top = windowframe::addCaptionBar(*this, look().captionOf());
    // The counters are aligned with the caption by taking over its vertical position.
    windowframe::addMoneyCounters(*top.bar, top.caption->getPositionY(), GC::IS_MONEY_VISIBLE_ITEM,
                                  GC::IS_RARE_MONEY_VISIBLE_ITEM);
}

void ItemWindow::addDescriptionLine() {
    const pf::Size size = getContentSize();
    const float y = size.height - windowframe::kCaptionBarHeight - kDescriptionLineHeight;
    pf::ColorLayer* line = pf::ColorLayer::create({0, 0, 0, 255}, size.width, kDescriptionLineHeight);
    line->setPosition(0, y);
    addChild(line, kDescriptionLineOrder);
    pf::ColorLayer* rule = pf::ColorLayer::create({255, 255, 255, 255}, size.width, windowframe::kBarLineHeight);
    rule->setPosition(0, 2);
    line->addChild(rule);

    // A full-width space fills the label until the first tap puts a description there through
    // setDescString().
    pf::Label* description = CF::createLabel("\u3000", 64);
    description->setAnchorPoint({0, 0.5f});
    // The label is a child of the window, not of the line, so its position includes the line's own
    // y.
    description->setPosition(kTextMargin, y + kDescriptionLineHeight / 2);
    addChild(description, windowframe::kBarOrder, Tags::DESCRIPTION);
}

void ItemWindow::setData() {
    rows.clear();
    const std::vector<GameItem>& items = gameItems();
    const int nameLimit = GC::IS_ITEM_ICON ? kNameLimitWithIcon : kNameLimit;
    for (size_t k = 0; k < items.size(); ++k) {
        const GameItem& item = items[k];
        if (item.qty <= 0) continue;
        STRUCT_ITEM_DATA row;
        // The position in the full list, not among the rows: quantities 1, 0 and 2 give two rows
        // with index 0 and 2.
        row.index = k;
        row.name = expanded(item.name);
        // The cut follows the expansion, so the limit applies to the text the player sees. The
        // full name is kept for the detail window.
        row.shortName = CF::omitStr(row.name, nameLimit);
        row.description = expanded(item.description);
        row.shortDescription = CF::omitStr(row.description, kDescriptionLimit);
        row.isUnread = item.unread;
        rows.push_back(std::move(row));
    }
    // Unread rows move to the front, and the stable sort keeps the game's order within both
    // groups. Read, unread, read, unread at 0 to 3 becomes 1, 3, 0, 2.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const STRUCT_ITEM_DATA& a, const STRUCT_ITEM_DATA& b) { return a.isUnread && !b.isUnread; });
}

// ---- the table ----

ssize_t ItemWindow::numberOfCellsInTableView(pf::TableView*) { return ssize_t(rows.size()); }

pf::Size ItemWindow::cellSizeForTable(pf::TableView*) { return {getContentSize().width, kRowHeight}; }

// Texts come from the row, while the count, icon and unread state come from the game's record.
// Parts that refreshCell() has to update later are added under a tag. Both at() calls throw on an
// index that no longer fits.
void ItemWindow::buildCell(pf::TableView&, pf::TableViewCell& cell, ssize_t index) {
    const STRUCT_ITEM_DATA& row = rows.at(size_t(index));
    const GameItem& item = gameItems().at(row.index);
    const float width = getContentSize().width;

    addRowPanel(cell, width, row.isSelected);
    if (GC::IS_ITEM_ICON) {
        if (pf::Sprite* icon = CF::createSprite(iconOf(item))) {
            icon->setPosition(kIconCentre, kIconCentre);
            icon->setNearestNeighbour(true);
            cell.addChild(icon, 0, Tags::ICON);
        }
    }
    pf::Label* name = CF::createLabel(row.shortName, 64);
    name->setAnchorPoint({0, 0.5f});
    // With icons on, the name starts to the right of the icon's space even if this item's picture
    // could not be made.
    name->setPosition(GC::IS_ITEM_ICON ? kNameWithIconX : kTextMargin, kRowHeight / 2);
    name->setColor(pf::Color3B::white());
    cell.addChild(name, 0, Tags::NAME);
    if (GC::IS_ITEM_QTY) {
        pf::Label* count = CF::createLabelBold(countOf(item), 64);
        // Anchored at its right edge, the count grows to the left: "x100" ends where "x1" does.
        count->setAnchorPoint({1, 0});
        count->setPosition(width - kCountInset, kCountRise);
        count->setColor(kCountColor);
        cell.addChild(count, 0, Tags::COUNT);
    }
    addDetailMenu(cell, width, index);
    addQuestionMark(cell, width);
    // Uses the record's flag, because the row's isUnread is a copy that a tap does not update.
    addUnreadBadge(cell, item.unread);
}

// The row's frame, in the selection's colour, with the highlight a finger shows.
void ItemWindow::addRowPanel(pf::Node& cell, float width, bool selected) const {
    Window* panel = Window::create({0, 0, 0, 0}, width, kRowHeight, Window::FRAME_THIN);
    if (!panel) return;
    panel->setPosition(0, 0);
    panel->setFrameColor(selected ? kSelectedFrameColor : kFrameColor);
    cell.addChild(panel, 0, Tags::PANEL);
    // The highlight lies inside the panel, and highlightOf() goes through the same two tags to
    // reach it.
    windowframe::addRowHighlight(*panel, {255, 255, 255, kHighlightOpacity}, Tags::HIGHLIGHT);
}

// The row's detail button at its right end; the menu is disabled, so no tap reaches it.
void ItemWindow::addDetailMenu(pf::Node& cell, float width, ssize_t index) {
    pf::MenuItem* detail = pf::ImageMenuItem::create(
        pf::ColorLayer::create({0, 0, 0, 0}, kDetailButtonSide, kDetailButtonSide), nullptr,
        [this](pf::MenuItem* sender) { popUpDetailWindow(sender->getTag()); });
    detail->setName(kDetailButtonName);
    detail->setTag(int(index));
    detail->setPosition(width - kDetailButtonSide / 2, kRowHeight / 2);
    pf::Menu* detailMenu = pf::Menu::create({detail});
    detailMenu->setPosition(0, 0);
    detailMenu->setEnabled(false);
    cell.addChild(detailMenu, 0, Tags::DETAIL_MENU);
}

void ItemWindow::addQuestionMark(pf::Node& cell, float width) const {
    pf::Sprite* question = CF::createSprite(kQuestionFrame);
    if (!question) return;
    const pf::Size side = question->getContentSize();
    // The centre is set back by half the picture's size plus 4, which leaves a gap of 4 to the
    // row's top and right edges.
    question->setPosition(width - side.width / 2 - kQuestionInset, kRowHeight - side.height / 2 - kQuestionInset);
    question->setVisible(false);
    pulse(*question);
    cell.addChild(question, 0, Tags::QUESTION);
}

void ItemWindow::addUnreadBadge(pf::Node& cell, bool unread) const {
    pf::Label* badge = CF::createLabelBold(shownText::kItemNewBadge, 64);
    badge->setScale(kBadgeScale);
    badge->setAnchorPoint({0, 1});
    badge->setPosition(kBadgeAt);
    badge->setTextColor(pf::Color4B(GC::BADGE_BASE_COLOR, 255));
    badge->enableOutline(pf::Color4B(GC::BADGE_OUTLINE_COLOR, 255), kBadgeOutline);
    // A read row gets the badge too, just hidden, so a recycled cell can show it for an unread
    // item.
    badge->setVisible(unread);
    cell.addChild(badge, 0, Tags::BADGE);
}

void ItemWindow::refreshCell(pf::TableView&, pf::TableViewCell& cell, ssize_t index) {
    const STRUCT_ITEM_DATA& row = rows.at(size_t(index));
    const GameItem& item = gameItems().at(row.index);
    setFrameColorOf(&cell, row.isSelected ? kSelectedFrameColor : kFrameColor);
    if (auto* icon = dynamic_cast<pf::Sprite*>(cell.getChildByTag(Tags::ICON))) {
        // A picture that cannot be made leaves no icon rather than the previous row's.
        pf::Sprite* fresh = CF::createSprite(iconOf(item));
        icon->setVisible(fresh != nullptr);
        if (fresh) {
            // The cell's sprite stays and takes over the new picture. Texture and rectangle go
            // together, since the old rectangle may not fit the new texture.
            icon->setTexture(fresh->getTexture());
            icon->setTextureRect(fresh->getTextureRect());
            icon->setNearestNeighbour(true);
        }
    }
    setText(cell, Tags::NAME, row.shortName);
    setText(cell, Tags::COUNT, countOf(item));
    if (auto* menu = dynamic_cast<pf::Menu*>(cell.getChildByTag(Tags::DETAIL_MENU))) {
        // Without the new tag the button would still name the row this cell showed before.
        for (pf::MenuItem* detail : menu->getItems()) detail->setTag(int(index));
        menu->setEnabled(false);
    }
    if (pf::Node* question = cell.getChildByTag(Tags::QUESTION)) {
        question->setVisible(false);
        // The old pulse is stopped first; otherwise each reuse of the cell would add another
        // endless one.
        question->stopAllActions();
        pulse(*question);
    }
    if (pf::Node* badge = cell.getChildByTag(Tags::BADGE)) badge->setVisible(item.unread);
}

void ItemWindow::tableCellTouched(pf::TableView* table, pf::TableViewCell* cell) {
    // Rejects a missing cell and an index outside the rows before either is used.
    if (!cell || cell->getIdx() < 0 || size_t(cell->getIdx()) >= rows.size()) return;
    CF::playSystemEffect(sysfile::kDecisionSound);
    const ssize_t index = cell->getIdx();
    STRUCT_ITEM_DATA& row = rows[size_t(index)];
    setDescString(row.shortDescription);
    // Changes the game's record itself. The row keeps its place among the unread ones until
    // setData() runs again.
    gameItems().at(row.index).unread = false;
    if (pf::Node* badge = cell->getChildByTag(Tags::BADGE)) badge->setVisible(false);
    // Reading the last unread item leaves nothing to mark, so the mark-all button goes grey.
    if (!anyOwnedUnread()) setEnabledMenu(Tags::MARK_ALL_ITEM);

    // The selection is cleared in all rows, including those scrolled out of view, while the frames
    // are recoloured on the table's current cells. Other rows get their colour from isSelected in
    // refreshCell(). This leaves one row selected at most.
    for (STRUCT_ITEM_DATA& other : rows) other.isSelected = false;
    for (pf::TableViewCell* shown : table->getCells()) setFrameColorOf(shown, kFrameColor);
    setFrameColorOf(cell, kSelectedFrameColor);
    row.isSelected = true;
    popUpUseButtonWindow(index);
}

pf::Node* ItemWindow::highlightOf(pf::TableViewCell* cell) const {
    return windowframe::rowHighlightOf(cell, Tags::PANEL, Tags::HIGHLIGHT);
}

// ---- the row's use button, the bar and the pop-up ----

void ItemWindow::popUpUseButtonWindow(ssize_t index) {
    // The previous button goes before any check, so selecting an item of type NORMAL leaves the
    // window without one.
    removeChildByTag(Tags::USE_BUTTON);
    if (index < 0 || size_t(index) >= rows.size()) return;
    if (gameItems().at(rows[size_t(index)].index).type == GameItem::NORMAL) return;

    Window* panel = Window::create({0, 0, 0, 255}, kUseButtonWidth, kUseButtonHeight, Window::FRAME_THICK);
    if (!panel) return;
    // The panel is placed by its left edge, so half its width is taken off to centre it: in a
    // window 640 wide it starts at 260.
    panel->setPosition(getContentSize().width / 2 - kUseButtonWidth / 2, kUseButtonY);
    panel->setFrameColor(kSelectedFrameColor);
    addChild(panel, windowframe::kBarOrder, Tags::USE_BUTTON);

    pf::Label* label = CF::createLabel(shownText::kItemUseButton, 64);
    label->setPosition(kUseButtonWidth / 2, kUseButtonHeight / 2);
    panel->contentLayer->addChild(label);

    const pf::Rect inner = panel->getInnerRect();
    // The callback carries no index: useItem() looks up the selected row when the button is
    // tapped.
    pf::MenuItem* button = invisibleItem(inner.size, [this](pf::MenuItem*) { useItem(); });
    button->setPosition(inner.origin);
    pf::Menu* menu = pf::Menu::create({button});
    menu->setPosition(0, 0);
    panel->backgroundLayer->addChild(menu);

    const pf::Color3B& barColor = runningGameOrNewGame().map_menu_color;
    // Covers the panel's lowest 8 units, and with them the lower frame, in map_menu_color.
    pf::ColorLayer* strip = pf::ColorLayer::create(pf::Color4B(barColor, 255), kUseButtonWidth, kUseButtonStrip);
    strip->setPosition(0, 0);
    panel->addChild(strip, windowframe::kBarOrder);
}

// Switches a bar entry off and greys its icon; despite the name it has no way to switch one on. It
// acts when both the button and the icon are found, so the two cannot end up in different states.
void ItemWindow::setEnabledMenu(int tag) {
    pf::Node* bar = getChildByTag(Tags::BOTTOM_BAR);
    auto* menu = bar ? dynamic_cast<pf::Menu*>(bar->getChildByTag(Tags::BAR_MENU)) : nullptr;
    auto* item = menu ? dynamic_cast<pf::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    auto* icon = bar ? dynamic_cast<pf::Sprite*>(bar->getChildByTag(tag + Tags::ICON_OFFSET)) : nullptr;
    if (!item || !icon) return;
    item->setEnabled(false);
    // The caption colour passed here has no effect, as paintIcon() uses the grey for a disabled
    // entry.
    windowbar::paintIcon(*icon, false, windowbar::kDisabledIconColor);
}

void ItemWindow::askToMarkAllRead() {
    CF::playSystemEffect(sysfile::kDecisionSound);
    pf::Layer* confirm = CF::createConfirmWindow(
        kQuestionColor, shownText::kItemMarkAllQuestion, {},
        [this](pf::MenuItem* sender) { markAllRead(sender->getTag()); },
        [this](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kCancelSound);
            // Refusing removes the question and leaves the unread flags as they were.
            removeChildByTag(Tags::CONFIRM);
        },
        Tags::MARK_ALL_ITEM);
    windowframe::addConfirm(*this, confirm, look());
}

void ItemWindow::markAllRead(int buttonTag) {
    CF::playSystemEffect(sysfile::kDecisionSound);
    // Items at count 0 too: they may come back.
    for (GameItem& item : gameItems()) item.unread = false;
    // Reloading after the flags are cleared hides the badges, since cells read the records again.
    // The rows are not sorted anew.
    if (tableView) tableView->reloadData();
    setEnabledMenu(buttonTag);
    // The question goes last, because the button whose tap led here belongs to it.
    removeChildByTag(Tags::CONFIRM);
}

void ItemWindow::popUpDetailWindow(ssize_t index) {
    if (index < 0 || size_t(index) >= rows.size()) return;
    if (tableView) {
        // Opening the details counts as a tap on the row: it is selected, marked as read and given
        // its use button. When the table has no cell for the index, this step is skipped and the
        // details still open.
        if (pf::TableViewCell* cell = tableView->cellAtIndex(index)) tableCellTouched(tableView, cell);
    }
    pf::Layer* popUp = windowframe::addDetailPopUp(*this);
    const STRUCT_ITEM_DATA& row = rows[size_t(index)];
    // The pop-up gets the full name and description, not the shortened ones from the list.
    windowframe::addDetailPanel(*popUp, row.name, row.description, getColor());
}

void ItemWindow::popDownDetailWindow() {
    CF::playSystemEffect(sysfile::kCancelSound);
    removeChildByTag(Tags::POP_UP);
}

ssize_t ItemWindow::getSelectIdx() const {
    const auto selected = std::find_if(rows.begin(), rows.end(), [](const STRUCT_ITEM_DATA& row) { return row.isSelected; });
    // Returns -1 when no row is selected, which callers must check before using it as an index.
    // The result counts within rows; the record's position is that row's index field.
    return selected == rows.end() ? -1 : ssize_t(selected - rows.begin());
}

void ItemWindow::setDescString(const std::string& text) {
    if (auto* label = dynamic_cast<pf::Label*>(getChildByTag(Tags::DESCRIPTION))) label->setString(text);
}

// Hands openedByEvent to the shared closing step, where InfoWindow passes a fixed false.
void ItemWindow::exitWindow() { windowframe::exitWindow(*this, look(), delegate, openedByEvent); }
