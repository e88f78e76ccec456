// The item window: its rows over owned sets, the names and descriptions shortened, touches, the
// mark-all icon and its question, the use button by kind, the selection across scrolling and
// the detail pop-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/CTableView.h"
#include "toolkit/Labels.h"
#include "toolkit/Window.h"
#include "windows/ItemWindow.h"

using testenv::WindowHarness;
using Tags = ItemWindow::Tags;
using Sounds = std::vector<std::string>;

namespace {

// The frame of the selected row; the others have a white one.
constexpr pf::Color3B kYellow{255, 206, 16};
// The mark-all icon's colour while there is nothing left to mark.
constexpr pf::Color3B kGrey{128, 128, 128};

// The few values in which the tests' items differ; itemOf() fills in the rest. An empty name
// stands for the default one.
struct Owned {
    int no;
    int qty;
    bool unread;
    int type = STRUCT_ITEM_DATA::NORMAL;
    std::string name = "";
};

// Name and description carry the item's number, as in "道具5" and "説明5", so a label shows which item
// it belongs to. An item with an empty name cannot be made here; the test that needs one clears
// the name afterwards.
STRUCT_ITEM_DATA itemOf(const Owned& owned) {
    STRUCT_ITEM_DATA item;
    item.no = owned.no;
    item.qty = owned.qty;
    item.unread = owned.unread;
    item.type = owned.type;
    item.name = owned.name.empty() ? "道具" + std::to_string(owned.no) : owned.name;
    item.description = "説明" + std::to_string(owned.no);
    return item;
}

// The field with the owned items and the item window opened from the menu bar.
struct ItemScene {
    WindowHarness h;
    ItemWindow* window = nullptr;

    explicit ItemScene(const std::vector<Owned>& owned, bool icons = true) {
        // The items are in the game before the field is entered and the window opened, because the
        // window sorts its rows when it opens and does not move them later.
        for (const Owned& o : owned) h.game().items.push_back(itemOf(o));
        if (!h.enter()) return;
        // Both settings are global and have to be in place before the window opens, as its rows
        // are laid out by them.
        GC::IS_ITEM_ICON = icons;
        GC::IS_ITEM_QTY = true;
        window = dynamic_cast<ItemWindow*>(h.openFromMenuBar(GC::MenuType::ITEM));
        h.takeSounds();
    }

    // Turns the rows into item numbers, which makes their order easy to compare with a plain list.
    std::vector<int> shownNos() const {
        std::vector<int> nos;
        for (const auto& row : window->rows) nos.push_back(itemAt(row).no);
        return nos;
    }
    // Two types share one name here: the window's own STRUCT_ITEM_DATA is a row, the global one is
    // an item. A row points to its item by its index in the game's list, so this returns the
    // item's present state and not what the row noted at opening.
    const STRUCT_ITEM_DATA& itemAt(const ItemWindow::STRUCT_ITEM_DATA& row) const {
        return const_cast<WindowHarness&>(h).game().items.at(row.index);
    }
    // Null for a row that is scrolled out of view. The helpers for frames and badges use the
    // result unchecked, so they may be asked about rows in view only.
    pf::TableViewCell* cell(ssize_t row) const { return window->tableView->cellAtIndex(row); }
    void touch(ssize_t row) { window->tableCellTouched(window->tableView, cell(row)); }
    pf::MenuItem* markAllItem() const {
        return dynamic_cast<pf::MenuItem*>(h.find({Tags::BOTTOM_BAR, Tags::BAR_MENU, Tags::MARK_ALL_ITEM}));
    }
    // The icon is not part of the menu item: it hangs directly on the bottom bar, under the item's
    // tag plus an offset, so enabling the item and colouring the icon are checked apart.
    pf::Node* markAllIcon() const { return h.find({Tags::BOTTOM_BAR, Tags::MARK_ALL_ITEM + Tags::ICON_OFFSET}); }
    pf::Color3B frameOf(ssize_t row) const {
        return dynamic_cast<Window*>(cell(row)->getChildByTag(Tags::PANEL))->getFrameColor();
    }
    bool badgeShown(ssize_t row) const { return cell(row)->getChildByTag(Tags::BADGE)->isVisible(); }
    std::string description() const {
        return dynamic_cast<pf::Label*>(window->getChildByTag(Tags::DESCRIPTION))->getString();
    }
};

}  // namespace

TEST(ItemWindowTest, RowsShowOwnedItemsUnreadFirstThenInItemOrder) {
    struct Case {
        const char* name;
        std::vector<Owned> owned;
        std::vector<int> rows;
        bool markAllEnabled;
    };
    // In the mixed case item 11 drops out for its count of 0, the unread 5 and 9 come first in
    // item order, then the read 3 and 7. An unread item with a count of 0 does not enable the
    // mark-all icon either.
    const std::vector<Case> cases = {
        {"mixed", {{3, 1, false}, {5, 2, true}, {7, 1, false}, {9, 1, true}, {11, 0, true}}, {5, 9, 3, 7}, true},
        {"nothing owned", {}, {}, false},
        {"only a count of 0 is unread", {{2, 0, true}, {4, 3, false}}, {4}, false},
        {"all read", {{1, 1, false}, {2, 1, false}}, {1, 2}, false},
    };
    for (const Case& c : cases) {
        ItemScene s(c.owned);
        ASSERT_NE(s.window, nullptr) << c.name;
        EXPECT_EQ(s.shownNos(), c.rows) << c.name;
        EXPECT_EQ(s.window->tableView->getCells().size(), c.rows.size()) << c.name;
        ASSERT_NE(s.markAllItem(), nullptr) << c.name;
        EXPECT_EQ(s.markAllItem()->isEnabled(), c.markAllEnabled) << c.name;
        EXPECT_EQ(s.markAllIcon()->getColor(), c.markAllEnabled ? CF::kTextColor : kGrey) << c.name;
        EXPECT_EQ(s.window->getChildByTag(Tags::USE_BUTTON), nullptr) << c.name;
        for (size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(s.badgeShown(ssize_t(i)), s.itemAt(s.window->rows[i]).unread) << c.name << " row " << i;
        }
    }
}

TEST(ItemWindowTest, NamesAndDescriptionsAreShortenedToTheirLimits) {
    // The lengths sit at the limits. With icons the 15 characters of the name become 14 and "…";
    // without icons all 15 fit. The 18 characters of the description become 17 and "…". Characters
    // are counted, not bytes, of which each one here takes three in UTF-8.
    const std::string fifteen = "一二三四五六七八九十一二三四五";
    const std::string eighteen = fifteen + "六七八";
    struct Case {
        bool icons;
        std::string shortName;
        bool hasIcon;
    };
    for (const Case& c : {Case{true, "一二三四五六七八九十一二三四…", true}, Case{false, fifteen, false}}) {
        WindowHarness h;
        STRUCT_ITEM_DATA item = itemOf({1, 1, false, 0, fifteen});
        item.description = eighteen;
        h.game().items = {item, itemOf({2, 1, false})};
        // Cleared after itemOf(), which would have put the default name in.
        h.game().items[1].name = "";
        h.game().items[1].description = "";
        h.game().items[1].file_source = "nothing.png";
        ASSERT_NE(h.enter(), nullptr);
        GC::IS_ITEM_ICON = c.icons;
        auto* window = dynamic_cast<ItemWindow*>(h.openFromMenuBar(GC::MenuType::ITEM));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->rows[0].name, fifteen);
        // The row keeps the full name next to the short one, and the cell shows the short one.
        EXPECT_EQ(window->rows[0].shortName, c.shortName);
        EXPECT_EQ(window->rows[0].shortDescription, "一二三四五六七八九十一二三四五六七…");
        pf::TableViewCell* first = window->tableView->cellAtIndex(0);
        EXPECT_EQ(dynamic_cast<pf::Label*>(first->getChildByTag(Tags::NAME))->getString(), c.shortName);
        // This item names no picture, so with icons on it gets the default one; the second names a
        // file that does not exist and gets none.
        EXPECT_EQ(first->getChildByTag(Tags::ICON) != nullptr, c.hasIcon) << "default icon";
        // An empty name and description give empty labels; a missing picture gives no icon.
        pf::TableViewCell* second = window->tableView->cellAtIndex(1);
        EXPECT_EQ(dynamic_cast<pf::Label*>(second->getChildByTag(Tags::NAME))->getString(), "");
        EXPECT_EQ(second->getChildByTag(Tags::ICON), nullptr);
        EXPECT_EQ(dynamic_cast<pf::Label*>(second->getChildByTag(Tags::COUNT))->getString(), "x1");
    }
}

TEST(ItemWindowTest, ATouchShowsTheDescriptionReadsTheItemAndSelectsItsRowOnly) {
    ItemScene s({{3, 1, false}, {5, 1, true}, {7, 1, false}, {9, 1, true}});
    ASSERT_NE(s.window, nullptr);
    EXPECT_EQ(s.window->getSelectIdx(), -1);
    // The rows are 5, 9, 3, 7, so row 0 is item 5, which stands at index 1 of the game's list.
    s.touch(0);
    EXPECT_EQ(s.h.takeSounds(), Sounds{"decision.ogg"});
    EXPECT_EQ(s.description(), "説明5");
    EXPECT_FALSE(s.h.game().items[1].unread);
    EXPECT_FALSE(s.badgeShown(0));
    EXPECT_TRUE(s.markAllItem()->isEnabled());  // item 9 is still unread
    EXPECT_EQ(s.window->getSelectIdx(), 0);
    EXPECT_EQ(s.frameOf(0), kYellow);

    s.touch(1);  // item 9, the last unread one
    EXPECT_EQ(s.window->getSelectIdx(), 1);
    EXPECT_EQ(s.frameOf(0), pf::Color3B::white());
    EXPECT_EQ(s.frameOf(1), kYellow);
    EXPECT_FALSE(s.markAllItem()->isEnabled());
    EXPECT_EQ(s.markAllIcon()->getColor(), kGrey);
    // Reading moves nothing while the window is open.
    EXPECT_EQ(s.shownNos(), (std::vector<int>{5, 9, 3, 7}));
    // The row keeps the unread state it had at opening, although the item itself is read by now.
    // The rows can thus hold their places until the window is opened again.
    EXPECT_TRUE(s.window->rows[0].isUnread);
}

TEST(ItemWindowTest, UsableKindsGetTheUseButtonAndPlainOnesRemoveIt) {
    ItemScene s({{1, 1, false, STRUCT_ITEM_DATA::NORMAL},
                 {2, 1, false, STRUCT_ITEM_DATA::NEAREST},
                 {3, 1, false, STRUCT_ITEM_DATA::WARP},
                 {4, 1, false, STRUCT_ITEM_DATA::EVENT}});
    ASSERT_NE(s.window, nullptr);
    // All four items are read, so rows follow item order: rows 1 to 3 are the three usable kinds
    // and row 0 is the plain one.
    for (ssize_t row : {1, 2, 3}) {
        s.touch(row);
        pf::Node* button = s.window->getChildByTag(Tags::USE_BUTTON);
        ASSERT_NE(button, nullptr) << row;
        EXPECT_EQ(button->getPosition(), pf::Vec2(100, 50));
        EXPECT_NE(s.h.findLabel("听", button), nullptr);
    }
    // Going from a usable row to the plain one has to take away the button that the last round
    // left.
    s.touch(0);
    EXPECT_EQ(s.window->getChildByTag(Tags::USE_BUTTON), nullptr);
}

TEST(ItemWindowTest, MarkingAllAsReadAsksFirstAndClearsEveryMark) {
    ItemScene s({{1, 1, true}, {2, 0, true}, {3, 1, false}});
    ASSERT_NE(s.window, nullptr);
    // The mark-all icon stands as high as the exit icon is tall.
    const pf::Node* exitIcon = s.h.find({Tags::BOTTOM_BAR, Tags::EXIT_ITEM + Tags::ICON_OFFSET});
    EXPECT_EQ(s.markAllIcon()->getPositionY(), exitIcon->getContentSize().height);
    ASSERT_TRUE(s.h.tapNode(s.markAllIcon()));
    EXPECT_EQ(s.h.takeSounds(), Sounds{"decision.ogg"});
    ASSERT_NE(s.window->getChildByTag(Tags::CONFIRM), nullptr);
    // The answer is tapped after the virtual clock has moved on, since the buttons need that time
    // to take their places.
    s.h.advance(0.1);  // the buttons unfold
    ASSERT_TRUE(s.h.tapLabel("否"));
    EXPECT_EQ(s.h.takeSounds(), Sounds{"cancel.ogg"});
    EXPECT_EQ(s.window->getChildByTag(Tags::CONFIRM), nullptr);
    EXPECT_TRUE(s.h.game().items[0].unread);

    ASSERT_TRUE(s.h.tapNode(s.markAllIcon()));
    s.h.advance(0.1);
    ASSERT_TRUE(s.h.tapLabel("是"));
    EXPECT_EQ(s.h.takeSounds(), (Sounds{"decision.ogg", "decision.ogg"}));
    EXPECT_EQ(s.window->getChildByTag(Tags::CONFIRM), nullptr);
    // Goes over the whole list, including item 2, which has a count of 0 and no row: its mark is
    // cleared too.
    for (const STRUCT_ITEM_DATA& item : s.h.game().items) EXPECT_FALSE(item.unread) << item.no;
    EXPECT_FALSE(s.badgeShown(0));
    EXPECT_FALSE(s.markAllItem()->isEnabled());
    EXPECT_EQ(s.markAllIcon()->getColor(), kGrey);
    // A disabled item takes no tap.
    ASSERT_FALSE(s.h.tapNode(s.markAllIcon()) && s.window->getChildByTag(Tags::CONFIRM));
}

TEST(ItemWindowTest, TheSelectionSurvivesScrollingWhileCellsAreReused) {
    std::vector<Owned> owned;
    // Each count equals the item's number, so a cell's count text tells which item it shows. Item
    // 30 alone is unread and therefore comes first.
    for (int no = 1; no <= 30; ++no) owned.push_back({no, no, no == 30});
    ItemScene s(owned);
    ASSERT_NE(s.window, nullptr);
    CTableView* table = s.window->tableView;
    const size_t held = table->getCells().size();
    // Fewer cells than rows, which shows that the table holds cells for the rows near the view and
    // has to reuse them.
    EXPECT_LT(held, 30u);
    s.touch(0);  // item 30, first as the only unread one
    const pf::Vec2 top = table->getContentOffset();
    // Takes whichever end the table is not at, so the test does not depend on which way the
    // offsets run.
    const pf::Vec2 bottom = top == table->minContainerOffset() ? table->maxContainerOffset() : table->minContainerOffset();
    table->setContentOffset(bottom);
    pf::Director::instance().stepFrame(0.01);
    EXPECT_EQ(table->cellAtIndex(0), nullptr);
    // One more cell than before is allowed, as the rows cut off at the view's two edges may need
    // it.
    EXPECT_LE(table->getCells().size(), held + 1);
    for (pf::TableViewCell* cell : table->getCells()) {
        const auto* panel = dynamic_cast<Window*>(cell->getChildByTag(Tags::PANEL));
        // The cell that showed the selected row may come back for another one, so its yellow frame
        // must not come along. The same goes for the count and the badge below.
        EXPECT_EQ(panel->getFrameColor(), pf::Color3B::white()) << cell->getIdx();
        const auto* count = dynamic_cast<pf::Label*>(cell->getChildByTag(Tags::COUNT));
        EXPECT_EQ(count->getString(), "x" + std::to_string(s.itemAt(s.window->rows[size_t(cell->getIdx())]).qty));
        EXPECT_FALSE(cell->getChildByTag(Tags::BADGE)->isVisible());
    }
    table->setContentOffset(top);
    pf::Director::instance().stepFrame(0.01);
    ASSERT_NE(s.cell(0), nullptr);
    // The row's cell was given up in between, so the yellow frame has to be set again from the
    // selected index.
    EXPECT_EQ(s.frameOf(0), kYellow);
    EXPECT_EQ(s.window->getSelectIdx(), 0);
}

TEST(ItemWindowTest, TheDetailPopUpOpensOnlyThroughItsOperation) {
    ItemScene s({{1, 1, true, STRUCT_ITEM_DATA::WARP}, {2, 1, false}});
    ASSERT_NE(s.window, nullptr);
    // The detail button's menu is disabled: a tap there is a touch of the row only.
    auto* detailMenu = dynamic_cast<pf::Menu*>(s.cell(0)->getChildByTag(Tags::DETAIL_MENU));
    ASSERT_NE(detailMenu, nullptr);
    EXPECT_FALSE(detailMenu->isEnabled());
    EXPECT_EQ(detailMenu->getItems().front()->getName(), "item");
    // The tap is taken, but by the row under the button, and no pop-up opens.
    ASSERT_TRUE(s.h.tapNode(detailMenu->getItems().front()));
    EXPECT_EQ(s.window->getChildByTag(Tags::POP_UP), nullptr);

    // The argument is a row, and with two rows 5 is out of range: nothing opens.
    s.window->popUpDetailWindow(5);
    EXPECT_EQ(s.window->getChildByTag(Tags::POP_UP), nullptr);
    s.h.takeSounds();
    // Row 1 is item 2, since the unread item 1 comes first.
    s.window->popUpDetailWindow(1);
    pf::Node* popUp = s.window->getChildByTag(Tags::POP_UP);
    ASSERT_NE(popUp, nullptr);
    EXPECT_NE(s.h.findLabel("道具2", popUp), nullptr);
    EXPECT_NE(s.h.findLabel("説明2", popUp), nullptr);
    // The row was touched as well: its sound, its selection, no use button for a plain item.
    EXPECT_EQ(s.h.takeSounds(), Sounds{"decision.ogg"});
    EXPECT_EQ(s.window->getSelectIdx(), 1);
    // The first row held a warp item and was selected by the tap above; moving to the plain item
    // has to leave no use button.
    EXPECT_EQ(s.window->getChildByTag(Tags::USE_BUTTON), nullptr);
    s.window->popDownDetailWindow();
    EXPECT_EQ(s.h.takeSounds(), Sounds{"cancel.ogg"});
    EXPECT_EQ(s.window->getChildByTag(Tags::POP_UP), nullptr);
}

TEST(ItemWindowTest, ClosingRefreshesTheItemSlotsAndContinuesOnlyAScript) {
    // The window closes alike for both ways of opening. The difference lies in what follows: the
    // menu bar's slots are refreshed, or the waiting script goes on.
    for (bool byScript : {false, true}) {
        WindowHarness h;
        h.game().items = {itemOf({1, 1, true})};
        ASSERT_NE(h.enter(), nullptr);
        pf::Node* window = byScript ? h.openFromScript(GC::MenuType::ITEM) : h.openFromMenuBar(GC::MenuType::ITEM);
        ASSERT_NE(dynamic_cast<ItemWindow*>(window), nullptr);
        EXPECT_EQ(dynamic_cast<ItemWindow*>(window)->openedByEvent, byScript);
        // The menu bar's opener put the item entry in its slot.
        if (!byScript) h.field()->mapMenuLayer->getChildByTag(WindowHarness::kBarSlot)->setName("before");
        h.takeSounds();
        ASSERT_TRUE(h.tapExitIcon());
        EXPECT_EQ(h.takeSounds(), Sounds{"cancel.ogg"});
        EXPECT_EQ(h.field()->getChildByTag(Dungeon::TAG_MODAL_WINDOW), nullptr);
        if (!byScript) {
            // The slot was renamed to "before" above, so any other name shows that closing has
            // filled it again.
            EXPECT_NE(h.field()->mapMenuLayer->getChildByTag(WindowHarness::kBarSlot)->getName(), "before");
        }
        // A window opened by a script holds that script up until it closes, and then its next line
        // runs. Opened from the menu bar, closing must start no line at all.
        EXPECT_EQ(h.linesAfterOpening(), byScript ? std::vector<std::string>{WindowHarness::kNextLine}
                                                  : std::vector<std::string>{});
    }
}
