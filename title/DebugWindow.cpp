/*
 * Builds a debug window from full-screen layers above a menu: list pages of maps, flags or
 * variables, and input layers that edit the tapped entry or a table of game numbers. A tap stores
 * the row's name in a member, the input opens from that member, and its run item writes to the
 * running game or through the flag and variable setters. Search words, selections and coordinates
 * live in the window because layers are thrown away and rebuilt. Leaving an input runs
 * childBackCallback while its boxes still exist. The event log mode skips the menu and lists
 * logged texts with a detail overlay.
 */
#include "title/DebugWindow.h"

#include <sqlite3.h>

#include <cstdio>
#include <memory>

#include "data/DataBase.h"
#include "data/Flags.h"
#include "data/GC.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/NineSlice.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/EventDispatcher.h"
#include "platform/input/Menu.h"
#include "platform/input/Touch.h"
#include "platform/widgets/EditBox.h"
#include "platform/widgets/ListView.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"
#include "title/SceneChanges.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "windows/IconButton.h"
#include "windows/WindowFrame.h"

namespace {

constexpr pf::Color3B kYellow{255, 255, 0};
constexpr pf::Color4B kRowLine{166, 166, 166, 255};
constexpr pf::Color3B kLogSourceColor{166, 166, 166};
constexpr pf::Color4B kLogDetailDim{0, 0, 255, 64};
constexpr pf::Color4B kClear{0, 0, 0, 0};
constexpr pf::Color4B kBlack{0, 0, 0, 255};

constexpr float kSearchBoxWidth = 200;
constexpr float kBoxHeight = 50;
constexpr float kListFoot = 50;  // the list pages leave the bottom to the back icon
constexpr float kSideItemX = 30;
constexpr float kMapRowHeight = 50;
constexpr float kNewDataRowHeight = 80;
constexpr float kRowTextRoom = 15;  // above the name and below the value of a flag or variable row
constexpr float kLogRowHeight = 20;
constexpr float kLogFontSize = 48;
constexpr float kEtcRowHeight = 46;

const char* const kBoxFrame = "frame/1.png";
const pf::Rect kBoxCapInsets{10, 10, 10, 10};

pf::Size visibleSize() { return pf::Director::instance().getVisibleSize(); }

// The content size leaves out the node's own scale, so it is multiplied in here; scales of parent
// nodes are not counted.
float scaledHeight(const pf::Node& node) { return node.getContentSize().height * node.getScaleY(); }
float scaledWidth(const pf::Node& node) { return node.getContentSize().width * node.getScaleX(); }

// Copies the text, because SQLite's pointer is valid only until the statement steps on or is
// reset. A NULL column comes back as a null pointer, from which a string must not be built, and so
// reads as "".
std::string columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::string formatted(int number) { return std::to_string(number); }

// The largest float has 39 digits before the point, so with sign, point and two decimals it fits
// the buffer. The text is rounded: 1.239 shows as "1.24", and that is also what an unedited number
// box writes back.
std::string formatted(float number) {
    char text[64];
    std::snprintf(text, sizeof text, "%0.2f", double(number));
    return text;
}

// A captioned icon on the bottom edge of `parent` in bar slot 1, with its invisible button.
void addBottomIcon(pf::Node& parent, const std::string& caption, const pf::MenuItem::Callback& onTap) {
    pf::Sprite* icon = CF::createMenuIcon(GC::MENU_EXIT_PATH, caption);
    // Without an icon there is nothing to size the button by, so neither is added.
    if (!icon) return;
    icon->setPosition(CF::getMenuPositionX(1), scaledHeight(*icon) * 0.5f);
    parent.addChild(icon, 1);
    pf::Menu* menu = pf::Menu::create({windowbar::createIconButton(*icon, onTap)});
    menu->setPosition(0, 0);
    parent.addChild(menu);
}

// The middle anchor makes the positions set by the callers mean the item's centre; this is why
// they place items half a height or half a width away from an edge.
pf::MenuItem* labelItem(const std::string& text, float fontSize, const pf::MenuItem::Callback& onTap) {
    pf::Label* label = CF::createLabelBold(text, fontSize);
    label->setScale(1.0f);
    pf::MenuItem* item = pf::LabelMenuItem::create(label, onTap);
    item->setAnchorPoint({0.5f, 0.5f});
    return item;
}

// The menu is put at the origin of `parent`, so the items' positions can be given in the parent's
// own coordinates.
void addMenu(pf::Node& parent, const std::vector<pf::MenuItem*>& items) {
    pf::Menu* menu = pf::Menu::create(items);
    menu->setPosition(0, 0);
    parent.addChild(menu);
}

// Hands back the label, which `parent` already holds, so that callers can add a colour, a scale or
// a name.
pf::Label* addLabel(pf::Node& parent, const std::string& text, float fontSize, const pf::Vec2& anchor,
                    const pf::Vec2& at) {
    pf::Label* label = CF::createLabel(text, fontSize);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    parent.addChild(label);
    return label;
}

// Takes its width from the row, so the row's content size must be set before the call.
void addRowLine(pf::Node& row) {
    pf::ColorLayer* line = pf::ColorLayer::create(kRowLine, row.getContentSize().width, 1);
    line->setPosition(0, 0);
    row.addChild(line);
}

// The row under the touch, when the touch is inside the list's view.
pf::Node* rowUnder(const pf::ListView& list, const pf::Touch& touch) {
    // The test is made in each node's own coordinates, so scrolling needs no extra sums. The edges
    // count as inside: a touch exactly between two rows fits both, and rowUnder returns the one
    // that comes first in the list.
    const auto inside = [&touch](const pf::Node& node) {
        const pf::Vec2 local = node.convertToNodeSpace(touch.getLocation());
        const pf::Size& size = node.getContentSize();
        return local.x >= 0 && local.y >= 0 && local.x <= size.width && local.y <= size.height;
    };
    // The list's own bounds are tested first, since rows scrolled out of view still have a place,
    // for example behind the search row, and would be hit there.
    if (!list.isVisibleInTree() || !inside(list)) return nullptr;
    for (pf::Node* row : list.getItems()) {
        if (inside(*row)) return row;
    }
    return nullptr;
}

// One listener for all rows of a list: the row under a touch lights up while the touch rests,
// and loses its light once the touch has moved more than a few times (it is a scroll then). The
// moves are counted in the highlight's tag. The list scrolls with the same touch, so the
// listener does not swallow it.
void highlightRowsOf(pf::ListView& list) {
    struct Touched {
        // A counted reference, so the highlight outlives its row if the list is rebuilt while the
        // finger is still down.
        pf::RefPtr<pf::Node> highlight;
    };
    // Shared, because the callbacks below are separate copies that must see the same highlight;
    // the last of them to go frees it.
    auto touched = std::make_shared<Touched>();
    const auto release = [touched](const pf::Touch&) {
        if (pf::Node* highlight = touched->highlight.get()) {
            highlight->setTag(0);
            highlight->setVisible(false);
        }
        // Let go at the end of the touch, so that the finished touch does not keep a removed row's
        // highlight alive.
        touched->highlight = nullptr;
    };
    pf::TouchListener* listener = pf::TouchListener::create();
    listener->setSwallowTouches(false);
    pf::ListView* shown = &list;
    listener->onBegan = [shown, touched](const pf::Touch& touch) {
        pf::Node* row = rowUnder(*shown, touch);
        // A touch beside the rows, or on a row without a child of this name, is turned down. Rows
        // that should light up must therefore come from createCell.
        pf::Node* highlight = row ? row->getChildByName(DebugWindow::kHighlightName) : nullptr;
        if (!highlight) return false;
        touched->highlight = highlight;
        highlight->setVisible(true);
        highlight->setTag(0);
        return true;
    };
    listener->onMoved = [touched](const pf::Touch&) {
        pf::Node* highlight = touched->highlight.get();
        if (!highlight) return;
        // Moves up to the limit are only counted, since a resting finger trembles; the next one
        // puts out the light. It stays out until the finger is lifted, because only onBegan shows
        // a highlight.
        if (highlight->getTag() < DebugWindow::kMovesBeforeUnhighlight) {
            highlight->setTag(highlight->getTag() + 1);
            return;
        }
        highlight->setTag(0);
        highlight->setVisible(false);
    };
    // A cancelled touch is cleaned up like an ended one, or its row would stay lit.
    listener->onEnded = release;
    listener->onCancelled = release;
    // On the container, which is drawn over the list, so it hears the touch before the list.
    pf::Director::instance().getEventDispatcher().addTouchListener(listener, list.getContainer());
}

// Accepts a null parent, so inputBox can look up a box in one expression even when no input layer
// is open.
pf::Node* childOf(pf::Node* parent, int tag) { return parent ? parent->getChildByTag(tag) : nullptr; }

}  // namespace

// Each entry has a caption, a float member and an int member, with exactly one of the two member
// pointers set. createEtcRow tests the float pointer and otherwise uses the int pointer unchecked,
// so an entry with neither would crash. The order here is the order on the screen, from the top
// down, and the array size has to grow with a new entry.
const DebugWindow::EtcNumber DebugWindow::kEtcNumbers[9] = {
    {shownText::kDebugClearCount, nullptr, &STRUCT_CURRENT_GAME_SET::ending_count},
    {shownText::kDebugMoney, nullptr, &STRUCT_CURRENT_GAME_SET::money},
    {shownText::kDebugRareMoney, nullptr, &STRUCT_CURRENT_GAME_SET::rare_money},
    {shownText::kDebugExtraLevel, nullptr, &STRUCT_CURRENT_GAME_SET::extra_level},
    {shownText::kDebugSecurityPoints, &STRUCT_CURRENT_GAME_SET::security_point, nullptr},
    {shownText::kDebugSecurityPointsMax, &STRUCT_CURRENT_GAME_SET::security_point_max, nullptr},
    {shownText::kDebugMoneyRate, &STRUCT_CURRENT_GAME_SET::money_up_rate, nullptr},
    {shownText::kDebugConsumedMoney, nullptr, &STRUCT_CURRENT_GAME_SET::consumed_money},
    {shownText::kDebugConsumedRareMoney, nullptr, &STRUCT_CURRENT_GAME_SET::consumed_rare_money},
};

DebugWindow* DebugWindow::create(Mode mode) {
    return make(new (std::nothrow) DebugWindow(), [mode](DebugWindow& w) { return w.init(mode); });
}

bool DebugWindow::init(Mode mode) {
    if (!initFrame(kBlack)) return false;
    addBottomIcon(*this, GC::MENU_EXIT_NAME, [this](pf::MenuItem*) { exitWindow(); });
    // The log uses none of the members reset below. It has no menu either, and is left through the
    // exit icon just added, which both modes share.
    if (mode == EVENT_LOG) {
        popUpEventLog();
        return true;
    }
    childBackCallback = nullptr;
    mapSearchWord.clear();
    selectedMapName.clear();
    mapX = mapY = 0;
    flagSearchWord.clear();
    selectedFlagName.clear();
    selectedFlagValue.clear();
    variableSearchWord.clear();
    selectedVariableName.clear();
    selectedVariableValue.clear();
    addMenuItems();
    return true;
}

void DebugWindow::addMenuItems() {
    // Pairs a caption with the member function that opens its page, so a new page needs only one
    // more entry and the spacing that goes with it.
    struct Entry {
        const char* text;
        void (DebugWindow::*page)();
    };
    static constexpr Entry kEntries[] = {{shownText::kDebugMapMove, &DebugWindow::popUpMapMove},
                                         {shownText::kDebugFlags, &DebugWindow::popUpFlag},
                                         {shownText::kDebugVariables, &DebugWindow::popUpVariable},
                                         {shownText::kDebugOthers, &DebugWindow::popUpEtc}};
    const pf::Size size = visibleSize();
    std::vector<pf::MenuItem*> items;
    float k = 1;
    for (const Entry& entry : kEntries) {
        // The page pointer is copied into the callback, which runs long after this loop has ended.
        pf::MenuItem* item = labelItem(entry.text, 24, [this, page = entry.page](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kDecisionSound);
            (this->*page)();
        });
        // Fifths of the height, counted from the top: with a height of 500 the four items stand at
        // 400, 300, 200 and 100.
        item->setPosition(size.width * 0.5f, size.height - size.height / 5 * k++);
        items.push_back(item);
    }
    addMenu(*this, items);
}

void DebugWindow::exitWindow() {
    // Removal can drop the last reference to the window while a callback of its own exit icon is
    // still running; this reference keeps the window alive until the function returns.
    pf::RefPtr<pf::Node> keep(this);
    CF::playSystemEffect(sysfile::kCancelSound);
    removeFromParent();
}

// ---- layers ----

pf::Node* DebugWindow::addLayer(int tag, const std::function<void()>& beforeBack) {
    // An older layer with the same tag goes first, so at most one page and one input exist at a
    // time. This lets the popUp functions serve as refreshes too: calling one again replaces its
    // layer.
    removeChildByTag(tag);
    const pf::Size size = visibleSize();
    pf::ColorLayer* layer = pf::ColorLayer::create(kBlack, size.width, size.height);
    layer->setPosition(0, 0);
    addChild(layer, Zs::LAYER, tag);
    scenechange::addCoverItem(*layer, 0, pf::Node::kNoTag, kClear);
    addBottomIcon(*layer, shownText::kDebugBack, [this, tag, beforeBack](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kCancelSound);
        // Runs before the layer is removed, because the callback reads the edit boxes in it. It
        // may also rebuild the page; the input layer is then taken away and the new page is what
        // remains.
        if (beforeBack) beforeBack();
        removeChildByTag(tag);
    });
    return layer;
}

// The empty function means that leaving a page only removes it.
pf::Node* DebugWindow::popUpBaseLayer() { return addLayer(Tags::PAGE, {}); }

pf::Node* DebugWindow::popUpBaseChildLayer() {
    // The callback is looked up when the back icon is tapped, not now, so the popUp functions can
    // set it after they have built the layer. It also stays set afterwards, and an input that sets
    // none of its own runs the one left by an earlier input.
    return addLayer(Tags::INPUT, [this] {
        // A copy: the callback may set a new one while it runs.
        if (auto back = childBackCallback) back(nullptr);
    });
}

pf::EditBox* DebugWindow::createEditBox(const pf::Size& size) const {
    pf::NineSlice* background = pf::NineSlice::createWithSpriteFrameName(kBoxFrame, kBoxCapInsets);
    // The background may be null when the frame picture is not found; only the tint is skipped
    // then.
    if (background) background->setColor(CF::kTextColor);
    pf::EditBox* box = pf::EditBox::create(size, background);
    box->setFont(CF::kRegularFontFile, 20);
    box->setPlaceholderFont(CF::kRegularFontFile, 20);
    box->setReturnType(pf::EditBox::ReturnType::Done);
    return box;
}

// The highlight is the first child, so texts added afterwards are drawn over it. It starts hidden,
// and highlightRowsOf finds it by its name.
pf::Node* DebugWindow::createCell(const pf::Size& size) const {
    pf::Node* row = pf::Node::create();
    row->setContentSize(size);
    pf::ColorLayer* highlight = pf::ColorLayer::create({255, 255, 255, 128}, size.width, size.height);
    highlight->setPosition(0, 0);
    highlight->setName(kHighlightName);
    highlight->setVisible(false);
    row->addChild(highlight);

    return row;
}

// ---- list pages ----

pf::ListView* DebugWindow::addListPage(const ListPage& state) {
    // The page layer has to come first: it removes the page shown before, and the search row and
    // the list are then hung into the new one.
    pf::Node* page = popUpBaseLayer();
    addSearchRow(*page, state);
    return addPageList(*page, state);
}

// `state` is copied into the callbacks, but its word and its selection are references to members
// of the window, so what a callback writes there is still known after the page has been rebuilt.
void DebugWindow::addSearchRow(pf::Node& page, const ListPage& state) {
    const pf::Size size = visibleSize();
    pf::EditBox* search = createEditBox({kSearchBoxWidth, kBoxHeight});
    search->setPlaceHolder(shownText::kDebugSearchWord);
    search->setText(state.word);
    search->setPosition(size.width * 0.5f, size.height - kBoxHeight * 0.5f);
    page.addChild(search, 0, Tags::SEARCH_BOX);

    pf::MenuItem* clear = labelItem(shownText::kDebugClear, 18, [this, state](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kDecisionSound);
        // The word is emptied before the rebuild, since the rebuilt page reads it both for the box
        // text and for the filter.
        state.word.clear();
        (this->*state.rebuild)();
    });
    clear->setPosition(kSideItemX, size.height - scaledHeight(*clear) * 0.5f);
    pf::MenuItem* find = labelItem(shownText::kDebugSearch, 18, [this, state, search](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kDecisionSound);
        // The text is stored before the rebuild, which removes this page together with the box and
        // this item. For the same reason the rebuild is the last step of the callback.
        state.word = search->getText();
        (this->*state.rebuild)();
    });
    find->setPosition(size.width - kSideItemX, clear->getPositionY());
    addMenu(page, {clear, find});
}

pf::ListView* DebugWindow::addPageList(pf::Node& page, const ListPage& state) {
    const pf::Size size = visibleSize();
    // Leaves room for the search row above and the back icon below: with a height of 480 the list
    // is 380 high and reaches from 50 to 430.
    pf::ListView* list = pf::ListView::create({size.width, size.height - (kBoxHeight + kListFoot)});
    list->setPosition(0, kListFoot);
    list->setClippingToBounds(true);
    list->setBounceable(true);
    list->setTouchEnabled(true);
    list->setScrollBarWidth(2);
    list->setScrollBarColor(CF::kTextColor);
    list->setScrollBarOpacity(200);
    list->setScrollBarAutoHide(true);
    list->setScrollBarCornerOffset({list->getContentSize().width - 1, 0});
    list->onItemTapped = [this, list, state](size_t index) {
        // The selection must be set before the input opens, as the input takes its texts from it.
        // The row's name is the key; for the new-data row it is empty, which gives an input with
        // an empty name.
        state.selected = list->getItem(index)->getName();
        CF::playSystemEffect(sysfile::kDecisionSound);
        (this->*state.input)();
    };
    highlightRowsOf(*list);
    page.addChild(list, 0, Tags::LIST);
    return list;
}

// An empty word matches everything. Otherwise one text containing the word is enough, compared
// byte by byte, so upper and lower case differ.
bool DebugWindow::shows(const std::string& word, std::initializer_list<std::string_view> texts) {
    if (word.empty()) return true;
    for (std::string_view text : texts) {
        if (text.find(word) != std::string_view::npos) return true;
    }
    return false;
}

// The name is what a tap on the row hands to the input, so it has to be the full key, whatever the
// row's labels show.
void DebugWindow::addRow(pf::ListView& list, const std::string& name, pf::Node* row) {
    row->setName(name);
    list.pushBackItem(row);
}

pf::Node* DebugWindow::newDataRow() const {
    const float width = visibleSize().width;
    // Has no name label or value label of its own; the name "" it gets in addRow is what marks it
    // as an entry yet to be made.
    pf::Node* row = createCell({width, kNewDataRowHeight});
    addLabel(*row, kNewDataRow, 64, {0.5f, 0.5f}, {width * 0.5f, kNewDataRowHeight * 0.5f})->setColor(kYellow);
    addRowLine(*row);
    return row;
}

pf::Node* DebugWindow::namedValueRow(const std::string& name, const std::string& value) const {
    const float width = visibleSize().width;
    pf::Label* nameLabel = CF::createLabel(name, 64);
    pf::Label* valueLabel = CF::createLabel(value, 64);
    // The labels are made before the row because their heights decide its height: two labels of 20
    // give 20 + 20 + 2 * 15 = 70. The name then hangs from the top and the value stands on the
    // bottom, each 15 away from its edge.
    const float height = scaledHeight(*nameLabel) + scaledHeight(*valueLabel) + 2 * kRowTextRoom;
    pf::Node* row = createCell({width, height});
    nameLabel->setAnchorPoint({0.5f, 1.0f});
    nameLabel->setPosition(width * 0.5f, height - kRowTextRoom);
    nameLabel->setColor(kYellow);
    row->addChild(nameLabel);
    valueLabel->setAnchorPoint({0.5f, 0.0f});
    valueLabel->setPosition(width * 0.5f, kRowTextRoom);
    row->addChild(valueLabel);
    addRowLine(*row);
    return row;
}

void DebugWindow::popUpMapMove() {
    // The page is built before the query, so a failing query still leaves a page with an empty
    // list and a way back.
    pf::ListView* list =
        addListPage({mapSearchWord, selectedMapName, &DebugWindow::popUpMapMove, &DebugWindow::popUpMapMoveInput});
    const float width = visibleSize().width;
    DataBase::withConnection([&](sqlite3* db) {
        sqlite3_stmt* statement = nullptr;
        if (!DataBase::runSql(db, &statement, "SELECT map_name FROM main.table_map ")) return;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const std::string name = columnText(statement, 0);
            // The filter works on the rows read, not in the SQL, so the search word needs no
            // escaping and maps, flags and variables are matched by the same rule.
            if (!shows(mapSearchWord, {name})) continue;
            pf::Node* row = createCell({width, kMapRowHeight});
            addLabel(*row, name, 64, {0.5f, 0.5f}, {width * 0.5f, kMapRowHeight * 0.5f});
            addRowLine(*row);
            addRow(*list, name, row);
        }
        DataBase::resetStmt(&statement);
    });
}

void DebugWindow::popUpFlag() {
    pf::ListView* list =
        addListPage({flagSearchWord, selectedFlagName, &DebugWindow::popUpFlag, &DebugWindow::popUpFlagInput});
    // Added outside the filter and before the query, so it heads the list whatever the search word
    // is and even if reading the flags fails.
    addRow(*list, "", newDataRow());
    DataBase::withConnection([&](sqlite3* db) {
        sqlite3_stmt* statement = nullptr;
        // Only flags stored under game number 0 are listed, straight from the save database. The
        // value 0 is given as a 64-bit integer to match what bindValues is handed.
        if (!DataBase::runSql(db, &statement, "SELECT flag_name, flag_value FROM save.table_flag WHERE game_no = ? ") ||
            !DataBase::bindValues(statement, {std::int64_t(0)})) {
            return;
        }
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const std::string name = columnText(statement, 0);
            const std::string value = columnText(statement, 1);
            if (shows(flagSearchWord, {name, value})) addRow(*list, name, namedValueRow(name, value));
        }
        DataBase::resetStmt(&statement);
    });
}

void DebugWindow::popUpVariable() {
    pf::ListView* list = addListPage(
        {variableSearchWord, selectedVariableName, &DebugWindow::popUpVariable, &DebugWindow::popUpVariableInput});
    addRow(*list, "", newDataRow());
    // Unlike the flags, variables come from the game held in memory; no database is read here. The
    // references below are used up within each turn of the loop, as the row's labels are made at
    // once.
    for (const STRUCT_VARIABLE& variable : runningGameOrNewGame().variables) {
        const std::string& name = variable.variable_name;
        const std::string& value = variable.variable_value;
        if (shows(variableSearchWord, {name, value})) addRow(*list, name, namedValueRow(name, value));
    }
}

// ---- inputs ----

pf::EditBox* DebugWindow::inputBox(int tag) const {
    // Null when no input layer is open, when it has no direct child with this tag, or when that
    // child is no edit box. Callers must test the result.
    return dynamic_cast<pf::EditBox*>(childOf(getChildByTag(Tags::INPUT), tag));
}

// A run does not close the layer, so the boxes can be changed and run again. The action is a
// member function without arguments and fetches its input from the boxes itself.
void DebugWindow::addRunItem(pf::Node& layer, float fontSize, const pf::Vec2& at, void (DebugWindow::*action)()) {
    pf::MenuItem* run = labelItem(shownText::kDebugRun, fontSize, [this, action](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kDecisionSound);
        (this->*action)();
    });
    run->setPosition(at);
    addMenu(layer, {run});
}

void DebugWindow::popUpMapMoveInput() {
    pf::Node* input = popUpBaseChildLayer();
    const pf::Size size = visibleSize();
    addLabel(*input, selectedMapName, 64, {0.5f, 0.5f}, {size.width * 0.5f, size.height * 0.75f + 100});
    // The two boxes stand side by side and touch in the middle: with a width of 320 their centres
    // are at 120 and 200, each 40 from the middle.
    const pf::Size boxSize{80, kBoxHeight};
    pf::EditBox* x = createEditBox(boxSize);
    x->setPlaceHolder("x");
    x->setText(formatted(mapX));
    x->setPosition(size.width * 0.5f - boxSize.width * 0.5f, size.height * 0.75f);
    input->addChild(x, 0, Tags::FIRST_BOX);
    pf::EditBox* y = createEditBox(boxSize);
    y->setPlaceHolder("y");
    y->setText(formatted(mapY));
    y->setPosition(size.width * 0.5f + boxSize.width * 0.5f, x->getPositionY());
    input->addChild(y, 0, Tags::SECOND_BOX);
    addRunItem(*input, 24, {size.width * 0.5f, size.height * 0.5f}, &DebugWindow::doMapMove);

    // Keeps the typed coordinates when the input is left without a run, so the next map opened in
    // this window starts with them. The list stays as it is, since nothing shown in it has
    // changed.
    childBackCallback = [this](pf::Ref*) {
        pf::EditBox* x = inputBox(Tags::FIRST_BOX);
        pf::EditBox* y = inputBox(Tags::SECOND_BOX);
        // This callback can still be set when another input is left. The page of other numbers has
        // no boxes with these tags directly in its layer, so the callback then ends here without
        // touching the coordinates.
        if (!x || !y) return;
        mapX = CF::toInt(x->getText());
        mapY = CF::toInt(y->getText());
    };
}

void DebugWindow::doMapMove() {
    pf::EditBox* x = inputBox(Tags::FIRST_BOX);
    pf::EditBox* y = inputBox(Tags::SECOND_BOX);
    if (!x || !y) return;
    scenechange::addCoverItem(*this, Zs::JUMP_BLOCKER, pf::Node::kNoTag, kClear);
    // Read again from the boxes, because the back callback, which also stores them, does not run
    // on this way out.
    mapX = CF::toInt(x->getText());
    mapY = CF::toInt(y->getText());
    // The new place is written before the scene change is asked for. Without a running game
    // nothing is written, and the change below takes its fade time from the game that
    // runningGameOrNewGame supplies.
    if (STRUCT_CURRENT_GAME_SET* game = runningGame()) {
        game->map_type = "dungeon";
        game->map_name = selectedMapName;
        game->map_pos_x = float(mapX);
        game->map_pos_y = float(mapY);
    }
    scenechange::toField(runningGameOrNewGame().scene_fade_time, scenechange::titleFadeColor());
}

// The name box and the value box of the flag and variable inputs, and their run item.
void DebugWindow::addInputPair(const std::string& namePlaceholder, const std::string& name, const std::string& value) {
    // The input layer must already exist, as the result is used unchecked; popUpNamedValueInput
    // creates it just before the call.
    pf::Node* input = getChildByTag(Tags::INPUT);
    const pf::Size size = visibleSize();
    pf::EditBox* nameBox = createEditBox({280, kBoxHeight});
    nameBox->setPlaceHolder(namePlaceholder);
    nameBox->setText(name);
    nameBox->setPosition(size.width * 0.5f, size.height - 20 - kBoxHeight * 0.5f);
    input->addChild(nameBox, 0, Tags::FIRST_BOX);
    const float valueHeight = 120;
    pf::EditBox* valueBox = createEditBox({280, valueHeight});
    valueBox->setPlaceHolder(shownText::kDebugValue);
    valueBox->setText(value);
    valueBox->setPosition(size.width * 0.5f, nameBox->getPositionY() - 20 - valueHeight * 0.5f);
    input->addChild(valueBox, 0, Tags::SECOND_BOX);
}

void DebugWindow::popUpNamedValueInput(const char* namePlaceholder, std::string& name, std::string& value,
                                       const std::string& shownValue, void (DebugWindow::*run)(),
                                       void (DebugWindow::*page)()) {
    // `name` and `value` are kept by reference in the back callback, which outlives this call, so
    // callers must pass members of the window and never locals. `shownValue` is separate because
    // it is the value stored now, while `value` holds what was last taken from the box.
    pf::Node* input = popUpBaseChildLayer();
    addInputPair(namePlaceholder, name, shownValue);
    const pf::Size size = visibleSize();
    addRunItem(*input, 24, {size.width * 0.5f, size.height * 0.5f}, run);
    // The page shows what was written meanwhile.
    childBackCallback = [this, &name, &value, page](pf::Ref*) {
        // Guards against running for a layer without these boxes, where it would wipe the
        // selection and open a page nobody asked for.
        if (!inputBox(Tags::FIRST_BOX) || !inputBox(Tags::SECOND_BOX)) return;
        // The selection is emptied before the page is rebuilt, so neither name nor value of this
        // input is carried into the next one.
        name.clear();
        value.clear();
        (this->*page)();
    };
}

// Copies both boxes into the given strings and tells whether there is a name to write under. An
// empty value is accepted; an empty name gives false, though both strings have been overwritten by
// then. Without the boxes they are left untouched.
bool DebugWindow::takeNamedValue(std::string& name, std::string& value) const {
    pf::EditBox* nameBox = inputBox(Tags::FIRST_BOX);
    pf::EditBox* valueBox = inputBox(Tags::SECOND_BOX);
    if (!nameBox || !valueBox) return false;
    name = nameBox->getText();
    value = valueBox->getText();
    return !name.empty();
}

void DebugWindow::popUpFlagInput() {
    // The value is asked for by name at this moment rather than taken from the tapped row, so the
    // input opens with what getFlag returns now.
    popUpNamedValueInput(shownText::kDebugFlagName, selectedFlagName, selectedFlagValue, CF::getFlag(selectedFlagName),
                         &DebugWindow::doFlag, &DebugWindow::popUpFlag);
}

// Writes under the name in the box, not the one of the tapped row: changing the name sets another
// flag and leaves the first as it was. The list shows the result once the input is left.
void DebugWindow::doFlag() {
    if (takeNamedValue(selectedFlagName, selectedFlagValue)) CF::setFlag(selectedFlagName, selectedFlagValue);
}

// Works as popUpFlagInput does, with the variable's own members, getter and page, so the two kinds
// never share a selection.
void DebugWindow::popUpVariableInput() {
    popUpNamedValueInput(shownText::kDebugVariableName, selectedVariableName, selectedVariableValue,
                         CF::getVariable(selectedVariableName), &DebugWindow::doVariable, &DebugWindow::popUpVariable);
}

// As with flags, a changed name writes to another variable, and an empty one writes nothing.
void DebugWindow::doVariable() {
    if (takeNamedValue(selectedVariableName, selectedVariableValue)) {
        CF::setVariable(selectedVariableName, selectedVariableValue);
    }
}

// ---- other numbers ----

void DebugWindow::popUpEtc() {
    // Opens the input layer directly above the menu, without a page beneath it and without setting
    // childBackCallback. The boxes sit inside rows and carry no tags, so inputBox does not find
    // them.
    pf::Node* input = popUpBaseChildLayer();
    const float height = visibleSize().height;
    float i = 0;
    for (const EtcNumber& number : kEtcNumbers) {
        pf::Node* row = createEtcRow(number);
        row->setAnchorPoint({0, 1});
        // With the top left anchor this is the row's upper edge: at a height of 480 the first row
        // hangs from 480, the second from 434 and the ninth from 480 - 8 * 46 = 112.
        row->setPosition(0, height - kEtcRowHeight * i++);
        input->addChild(row);
    }
}

pf::Node* DebugWindow::createEtcRow(const EtcNumber& number) {
    const float width = visibleSize().width;
    pf::Node* row = pf::Node::create();
    row->setContentSize({width, kEtcRowHeight});
    pf::ColorLayer* line = pf::ColorLayer::create({255, 255, 255, 255}, width, 1);
    // One below the row's own bottom edge, so the line is drawn at the upper rim of the next row.
    line->setPosition(0, -1);
    row->addChild(line);
    pf::Label* caption = addLabel(*row, number.caption, 64, {0, 1}, {2, kEtcRowHeight - 2});
    caption->setColor(kYellow);
    // Shrinks the 64 font to about 14, which lets the caption share the 46 high row with the value
    // below it.
    caption->setScale(0.225f);

    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    // The set member pointer picks the overload: floats get two decimals, ints none. The same text
    // fills the label and the box, so the box starts from the current number.
    const std::string shown = number.floatNumber ? formatted(game.*number.floatNumber) : formatted(game.*number.intNumber);
    pf::Label* value = addLabel(*row, shown, 64, {0, 0}, {4, 1});
    pf::EditBox* box = createEditBox({130, 40});
    box->setPlaceHolder(shownText::kDebugNumberValue);
    box->setAnchorPoint({0, 0});
    box->setPosition(140, 0);
    box->setFont(CF::kRegularFontFile, 14);
    box->setInputMode(pf::EditBox::InputMode::Decimal);
    box->setText(shown);
    row->addChild(box);

    pf::Label* runLabel = CF::createLabelBold(shownText::kDebugRun, 18);
    runLabel->setScale(1.0f);
    runLabel->setLineHeight(22);
    // The table entry is copied into the callback. `value` and `box` are plain pointers, which
    // hold because both belong to the same row as this item and go when it goes.
    pf::MenuItem* run = pf::LabelMenuItem::create(runLabel, [value, box, number](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kDecisionSound);
        // The label takes the typed text as it stands, while the game gets the number read from
        // it: "12x" is shown as typed and stored as 12.
        value->setString(box->getText());
        // Asked for at each tap instead of being kept from the time the row was built, so the
        // number goes into the game running now.
        STRUCT_CURRENT_GAME_SET* game = runningGame();
        if (!game) return;
        if (number.floatNumber) {
            game->*number.floatNumber = CF::toFloat(box->getText());
        } else {
            game->*number.intNumber = CF::toInt(box->getText());
        }
    });
    run->setAnchorPoint({0.5f, 0.5f});
    // The item's centre is half its width from the right edge, so it ends flush with the screen;
    // 23 is half the row height.
    run->setPosition(width - scaledWidth(*run) * 0.5f, 23);
    addMenu(*row, {run});
    return row;
}

// ---- event log ----

void DebugWindow::popUpEventLog() {
    pf::Node* page = popUpBaseLayer();
    // A clear page: the window's exit icon under it stays in reach.
    page->removeAllChildren();
    // Taking the children away removes the back icon and the cover item that addLayer put there,
    // but the layer's own black would still hide the exit icon, so it is made transparent as well.
    page->setOpacity(0);
    const pf::Size size = visibleSize();
    // There is no search row here, so only the foot is left free and the list reaches up to the
    // top edge.
    pf::ListView* list = pf::ListView::create({size.width, size.height - kListFoot});
    list->setPosition(0, kListFoot);
    list->setClippingToBounds(true);
    list->setBounceable(true);
    list->setScrollBarWidth(2);
    list->setScrollBarColor(CF::kTextColor);
    list->setScrollBarOpacity(200);
    list->setScrollBarCornerOffset({list->getContentSize().width - 1, 0});
    list->onItemTapped = [this, list](size_t index) {
        CF::playSystemEffect(sysfile::kDecisionSound);
        // The row itself carries what the detail needs, so nothing is stored in the window and no
        // input opens.
        if (pf::Node* row = list->getItem(index)) showLogDetail(*row);
    };
    highlightRowsOf(*list);
    page->addChild(list, 0, Tags::LIST);

    const std::vector<std::pair<std::string, std::string>>* log = runningState().eventLog;
    // Without a log the page stays, with an empty list.
    if (!log) return;
    for (const auto& [text, source] : *log) {
        pf::Node* row = createCell({size.width, kLogRowHeight});
        // The row's name holds the full source, as the label beside the text shows only its
        // beginning; showLogDetail reads the source back from here.
        row->setName(source);
        pf::Label* label = addLabel(*row, text, kLogFontSize, {0, 0}, {20, -3});
        label->setName(kLogTextName);
        if (!source.empty()) {
            // Shows the source up to and including its first colon: "a:b:c" becomes "a:". A source
            // without a colon is shown whole with one added. An empty source gets no label, or a
            // lone ":" would stand there.
            addLabel(*row, CF::eraseTagRight(source, ":") + ":", kLogFontSize, {0, 0},
                     {size.width * 0.5f + 30, label->getPositionY()})
                ->setColor(kLogSourceColor);
        }
        list->pushBackItem(row);
    }
    // Done after the last row has been added, so the list opens at the latest entries of the log.
    list->jumpToEnd();
}

// Lays a dimmed overlay over the window with the full text and source of one log row. It depends
// on how popUpEventLog fills a row: the source is the row's name, and the text is in the child
// called kLogTextName.
void DebugWindow::showLogDetail(const pf::Node& row) {
    const pf::Size size = visibleSize();
    pf::ColorLayer* overlay = pf::ColorLayer::create(kLogDetailDim, size.width, size.height);
    overlay->setPosition(0, 0);
    addChild(overlay, Zs::LOG_DETAIL);
    pf::Node* shown = overlay;
    // The cover's callback removes the overlay, and with it the box and the cover itself, so a tap
    // on it closes the detail.
    scenechange::addCoverItem(*overlay, 0, pf::Node::kNoTag, kClear, [shown](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kCancelSound);
        shown->removeFromParent();
    });

    // A row without such a label gives null, and the detail then shows an empty text.
    const auto* text = dynamic_cast<const pf::Label*>(row.getChildByName(kLogTextName));
    pf::Label* source = CF::createLabel(row.getName(), 64);
    pf::Label* entry = CF::createLabel(text ? text->getString() : "", 64);
    const float sourceHeight = scaledHeight(*source);
    // 14 is the gap between the two labels and 60 the margins of 30 above and below. With labels
    // 20 high the box is 114 high: the source takes 30 to 50, the text 64 to 84, and 30 stay free
    // on top.
    const float boxHeight = scaledHeight(*entry) + sourceHeight + 14 + 60;
    pf::ColorLayer* box = pf::ColorLayer::create(kBlack, size.width, boxHeight);
    // The box is placed by its lower edge, so half its height is taken off the middle: 240 - 57 =
    // 183 for a box of 114 on a height of 480.
    box->setPosition(0, size.height * 0.5f - boxHeight * 0.5f);
    overlay->addChild(box);
    source->setAnchorPoint({0, 0});
    source->setPosition(20, 30);
    box->addChild(source);
    entry->setAnchorPoint({0, 0});
    entry->setPosition(20, 30 + 14 + sourceHeight);
    entry->setColor(kYellow);
    box->addChild(entry);
}
