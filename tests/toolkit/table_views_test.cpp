/*
 * Plays synthetic touches and clock steps against menus and lists in a running node tree, then
 * checks which buttons fired, what the table told its delegate and where the list came to rest.
 * Buttons append a name to a shared vector when pressed, a journal collects the table's reports,
 * and a listener behind the scene counts touches that come through. A test builds its nodes first,
 * sends began, moved and ended in that order or steps the director, and reads those records last.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/platform/RunningTreeFixture.h"
#include "tests/platform/TableRows.h"
#include "toolkit/CTableView.h"
#include "toolkit/CTableViewMenu.h"

using pf::MenuItem;
using pf::Size;
using pf::TableViewCell;
using pf::Touch;
using pf::TouchListener;
using pf::Vec2;

namespace {

class TableViewsTest : public RunningTreeFixture {
protected:
    void SetUp() override {
        RunningTreeFixture::SetUp();
        TouchListener* below = TouchListener::create();
        // Counting on began alone makes one press count once, however many moves follow it.
        below->onBegan = [this](const Touch&) {
            ++touchesBelow;
            return true;
        };
        // Priority 1 is meant to put this listener behind the nodes of the scene, so the count
        // rises only when nothing ahead of it swallowed the touch.
        dispatcher().addTouchListener(below, 1);
    }

    // A button of `size` with its corner at (0, 0) that writes `name` into `pressed`.
    MenuItem* button(const std::string& name, Size size) {
        // `name` is captured by value, because the reference parameter is gone by the time the
        // button is pressed.
        MenuItem* item = MenuItem::create([this, name](MenuItem*) { pressed.push_back(name); });
        item->setContentSize(size);
        // With a zero anchor the button covers 0 to its size from the menu's origin, so a 200 x
        // 200 one is hit in its middle by a press at (100, 100).
        item->setAnchorPoint(Vec2());
        return item;
    }

    // A 320 x 300 list at (0, 100) of ten 60-high rows, filled from the top, each row one button
    // in a CTableViewMenu that writes "row N".
    CTableView* makeList() {
        // Must be set before reloadData below, which builds the rows. The button's own name stays
        // empty because its callback is replaced on the next line.
        rows.decorate = [this](TableViewCell* cell) {
            MenuItem* item = button("", {320, 60});
            // The index is read from the cell at the moment of the press, not when the row is
            // built, so a cell reused for another row still reports the row it stands for.
            item->setCallback([this, cell](MenuItem*) { pressed.push_back("row " + std::to_string(cell->getIdx())); });
            CTableViewMenu* menu = CTableViewMenu::createWithArray({item});
            menu->setPosition(0, 0);
            cell->addChild(menu);
        };
        CTableView* table = CTableView::create(&rows, {320, 300});
        table->setVerticalFillOrder(pf::TableView::VerticalFillOrder::TopDown);
        table->setDelegate(&journal);
        table->setPosition(0, 100);
        root->addChild(table);
        table->reloadData();
        // Laying out the list can report offsets too; dropping them leaves a test only the reports
        // it caused itself.
        journal.offsets.clear();
        return table;
    }

    // Rows and journal are handed to the table by address, so they are members that last for the
    // whole test and not locals of makeList.
    TableRows rows{10, {320, 60}};
    TableJournal journal;
    std::vector<std::string> pressed;
    int touchesBelow = 0;
};

struct PressCase {
    const char* name;
    std::vector<Vec2> moves;  // finger positions after the press at (100, 100)
    Vec2 release;
    bool activates;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in
// failures instead of the raw bytes of the struct.
void PrintTo(const PressCase& c, std::ostream* os) { *os << c.name; }

class TableViewMenuPressTest : public TableViewsTest, public ::testing::WithParamInterface<PressCase> {};

// The button spans 0 to 200 both ways and the finger stays within it in every case, so a lost
// press is due to the distance travelled and not to leaving the button.
TEST_P(TableViewMenuPressTest, PressSurvivesOnlyTwentyPointsOfTravel) {
    CTableViewMenu* menu = CTableViewMenu::createWithArray({button("button", {200, 200})});
    menu->setPosition(0, 0);
    root->addChild(menu);

    dispatcher().dispatchTouchBegan(0, {100, 100});
    for (const Vec2& point : GetParam().moves) dispatcher().dispatchTouchMoved(0, point);
    dispatcher().dispatchTouchEnded(0, GetParam().release);

    EXPECT_EQ(pressed.size(), GetParam().activates ? 1u : 0u);
    // Holds for cancelled presses as well: a menu still tracking after the release would be left
    // in the middle of a touch.
    EXPECT_FALSE(menu->isTracking());
}

// Travel is the straight distance from the press: (112, 116) is 12 and 16 away, and 144 + 256 =
// 400 makes exactly 20, which still counts. A release is measured even if no move came before it,
// and coming back does not revive a press that once went too far. The names become test names, so
// they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableViewMenuPressTest,
    ::testing::Values(PressCase{"tap", {}, {100, 100}, true},
                      PressCase{"twentyPoints", {{112, 116}}, {112, 116}, true},
                      PressCase{"twentyAndAHalf", {{120.5f, 100}}, {120.5f, 100}, false},
                      PressCase{"releasedTwentyAndAHalfAway", {}, {100, 120.5f}, false},
                      PressCase{"outAndBack", {{130, 100}, {100, 100}}, {100, 100}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Both buttons cover the same 50 x 50 corner, so the tap at (10, 10) hits the two of them and only
// the one with the higher z order, the later in the array, may answer.
TEST_F(TableViewsTest, MenuKeepsItsItemsInOrderAndLetsTouchesThrough) {
    MenuItem* first = button("first", {50, 50});
    MenuItem* second = button("second", {50, 50});
    CTableViewMenu* menu = CTableViewMenu::createWithArray({first, second});
    menu->setPosition(0, 0);
    root->addChild(menu);
    EXPECT_EQ(first->getLocalZOrder(), 0);
    EXPECT_EQ(second->getLocalZOrder(), 1);
    EXPECT_FALSE(menu->isSwallowTouches());

    dispatcher().tap({10, 10});
    EXPECT_EQ(pressed, (std::vector<std::string>{"second"}));
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(TableViewsTest, TapOnACellButtonReachesTheButtonAndTheTable) {
    makeList();
    dispatcher().tap({160, 310});  // row 1: scene y 280 to 340
    EXPECT_EQ(pressed, (std::vector<std::string>{"row 1"}));
    EXPECT_EQ(journal.cells, (std::vector<std::string>{"highlight 1", "unhighlight 1", "touched 1"}));
    EXPECT_EQ(touchesBelow, 1) << "the window under the table hears it too";
}

// The finger travels 90 points, far beyond the 20 a press survives, so the same touch that began
// on a button ends as a scroll.
TEST_F(TableViewsTest, DragFromACellButtonScrollsTheListAndPressesNothing) {
    CTableView* table = makeList();
    dispatcher().dispatchTouchBegan(0, {160, 310});
    for (float y = 320; y <= 400; y += 10) dispatcher().dispatchTouchMoved(0, {160, y});
    dispatcher().dispatchTouchEnded(0, {160, 400});
    EXPECT_TRUE(pressed.empty());
    // Ten rows of 60 make 600 of content in a view of 300, so a list filled from the top starts at
    // 300 - 600 = -300. The finger then rises from 310 to 400 and adds 90.
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -300 + 90));
}

TEST_F(TableViewsTest, StopContainerActionDuringAFlingKeepsTheOffset) {
    // Set before makeList, whose reload reads the count. A hundred rows leave the fling far more
    // room than the 300 points of the usual ten.
    rows.count = 100;
    CTableView* table = makeList();
    dispatcher().dispatchTouchBegan(0, {160, 200});
    dispatcher().dispatchTouchMoved(0, {160, 230});
    dispatcher().dispatchTouchEnded(0, {160, 230});
    for (int i = 0; i < 5; ++i) director().stepFrame();
    // Without this check the test would also pass on a list that had already come to rest by
    // itself.
    ASSERT_NE(table->getScrollDistance(), Vec2()) << "still flinging";

    Vec2 stoppedAt = table->getContentOffset();
    // Taken before the stop, so a report sent by stopContainerAction itself would fail the
    // comparison below as well.
    size_t reports = journal.offsets.size();
    table->stopContainerAction();
    director().advance(1);
    EXPECT_EQ(table->getContentOffset(), stoppedAt);
    EXPECT_EQ(table->getScrollDistance(), Vec2());
    EXPECT_EQ(journal.offsets.size(), reports);
}

TEST_F(TableViewsTest, StopContainerActionStopsAnAnimatedScroll) {
    CTableView* table = makeList();
    // The scroll would run from -300 to 0 in one second; it is cut off halfway.
    table->setContentOffsetInDuration({0, 0}, 1);
    director().advance(0.5);
    Vec2 stoppedAt = table->getContentOffset();
    table->stopContainerAction();
    director().advance(1);
    EXPECT_EQ(table->getContentOffset(), stoppedAt);
    // Away from the target, which shows that the scroll was interrupted and had not simply
    // finished.
    EXPECT_NE(stoppedAt, Vec2(0, 0));
}

TEST_F(TableViewsTest, StopContainerActionOnAStillListChangesNothing) {
    CTableView* table = makeList();
    table->setContentOffset({0, -120});
    journal.offsets.clear();
    table->stopContainerAction();
    director().advance(0.5);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -120));
    EXPECT_TRUE(journal.offsets.empty());
    // At offset -120 the view shows content y 120 to 420. Counted from the top at 600, row 3 spans
    // 360 to 420 and row 7 spans 120 to 180, so rows 3 to 7 fill it exactly.
    EXPECT_EQ(heldIndexes(table), indexRange(3, 7));
}

}  // namespace
