/*
 * Drives a scrolling table through calls, touches and stepped frames, and checks its content
 * offset, the cells it holds and what it reports to its delegate. The fixture puts the table in a
 * scene, feeds it from an adjustable row source and gives it a journal that collects cell events
 * and offset changes. A test sets up the rows first, then builds the table, then moves it by
 * offset, drag or tap and lets the director run frames. Vertical lists run from the bottom up in
 * coordinates, so a top-down list starts at its lowest offset and scrolls towards zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "platform/widgets/TableView.h"
#include "tests/platform/ScrollingTreeFixture.h"
#include "tests/platform/TableRows.h"

using pf::ScrollView;
using pf::Size;
using pf::TableView;
using pf::TableViewCell;
using pf::Vec2;
using Direction = pf::ScrollView::Direction;
using FillOrder = pf::TableView::VerticalFillOrder;

namespace {

class TableViewTest : public ScrollingTreeFixture {
protected:
    // Direction and fill order are set before reloadData, so the first layout already uses them.
    // The offset reports made while setting up are cleared, which lets a test compare
    // journal.offsets with just its own moves; journal.cells is not cleared here.
    TableView* makeTable(Direction direction = Direction::Vertical, FillOrder order = FillOrder::TopDown) {
        TableView* table = TableView::create(&rows, kViewSize);
        table->setDirection(direction);
        table->setVerticalFillOrder(order);
        table->setDelegate(&journal);
        table->setPosition(kViewCorner);
        root->addChild(table);
        table->reloadData();
        journal.offsets.clear();
        return table;
    }

    // Ten rows of 60 make a 600 long list in the 300 high view, so offsets run from 300 - 600 =
    // -300 to 0. A test that needs other rows changes this before makeTable, or calls reloadData
    // afterwards, since the table lays itself out on reload.
    TableRows rows{10, {320, 60}};
    TableJournal journal;
};

// One position of a list and the cells expected there. Both first and last are included: 0 and 4
// mean five held cells. rowSize replaces the fixture's default, and offset is the value asked for,
// which may lie outside the range and be clamped.
struct HeldCase {
    const char* name;
    Direction direction;
    FillOrder order;
    Size rowSize;
    Vec2 offset;
    ssize_t first, last;
    Vec2 firstCellInView;  // where the first held cell's corner lies in the view
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows its name instead of
// the bytes of the struct.
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class TableViewHeldTest : public TableViewTest, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(TableViewHeldTest, HoldsExactlyTheCellsThatMeetTheView) {
    const HeldCase& c = GetParam();
    rows.rowSize = c.rowSize;
    TableView* table = makeTable(c.direction, c.order);
    // Top-down row i has its corner at 540 - 60 * i in the content. At offset -240 row 0 stands at
    // 300, just touching the upper edge, and is not held, while row 1 stands at 240 and row 5 at
    // 0, so rows 1 to 5 are. At -270 row 0 shows its lower half and row 5 its upper half, which
    // makes six cells.
    table->setContentOffset(c.offset);

    EXPECT_EQ(heldIndexes(table), indexRange(c.first, c.last));
    ASSERT_FALSE(table->getCells().empty());
    TableViewCell* first = table->getCells().front();
    // A cell's position is relative to the container, and adding the offset gives its place in the
    // view. A horizontal top-down cell of height 137 hangs from the top edge, at 300 - 137 = 163.
    EXPECT_EQ(first->getPosition() + table->getContentOffset(), c.firstCellInView);
    EXPECT_EQ(table->getContainer()->getChildrenCount(), table->getCells().size()) << "freed cells leave the container";
}

// Ten rows of 60 (vertical, 600 long) or of 80 (horizontal, 800 long) in a 320 x 300 view.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableViewHeldTest,
    ::testing::Values(
        HeldCase{"topDownAtTheStart", Direction::Vertical, FillOrder::TopDown, {320, 60}, {0, -300}, 0, 4, {0, 240}},
        HeldCase{"topDownPartRow", Direction::Vertical, FillOrder::TopDown, {320, 60}, {0, -270}, 0, 5, {0, 270}},
        HeldCase{"topDownOneRowOn", Direction::Vertical, FillOrder::TopDown, {320, 60}, {0, -240}, 1, 5, {0, 240}},
        HeldCase{"topDownAtTheEnd", Direction::Vertical, FillOrder::TopDown, {320, 60}, {0, 0}, 5, 9, {0, 240}},
        HeldCase{"topDownClampedPastTheEnd", Direction::Vertical, FillOrder::TopDown, {320, 60}, {0, 500}, 5, 9, {0, 240}},
        HeldCase{"bottomUpAtTheStart", Direction::Vertical, FillOrder::BottomUp, {320, 60}, {0, 0}, 0, 4, {0, 0}},
        HeldCase{"bottomUpAtTheEnd", Direction::Vertical, FillOrder::BottomUp, {320, 60}, {0, -300}, 5, 9, {0, 0}},
        HeldCase{"horizontalAtTheStart", Direction::Horizontal, FillOrder::BottomUp, {80, 137}, {0, 0}, 0, 3, {0, 0}},
        HeldCase{"horizontalHalfCell", Direction::Horizontal, FillOrder::BottomUp, {80, 137}, {-40, 0}, 0, 4, {-40, 0}},
        HeldCase{"horizontalTopDownStandsAtTheTop", Direction::Horizontal, FillOrder::TopDown, {80, 137}, {-80, 0}, 1, 4,
                 {0, 163}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableViewTest, CellThatLeavesIsFreedAndComesBackThroughTheDequeue) {
    rows.count = 100;
    TableView* table = makeTable();
    TableViewCell* firstRow = table->cellAtIndex(0);
    ASSERT_NE(firstRow, nullptr);

    // One row's height takes row 0 out at the top exactly as row 5 comes in at the bottom. The
    // leaving cell has to be put aside before the new one is asked for, or row 5 would get a new
    // cell.
    table->setContentOffset(table->getContentOffset() + Vec2(0, 60));
    EXPECT_EQ(heldIndexes(table), indexRange(1, 5));
    EXPECT_EQ(table->cellAtIndex(5), firstRow) << "the cell of row 0 is reused for row 5";
    EXPECT_EQ(firstRow->getIdx(), 5);

    // Through the whole list in uneven steps: never more cells than the view can show at once.
    while (table->getContentOffset().y < 0) table->setContentOffset(table->getContentOffset() + Vec2(0, 7));
    // A step of 7 does not divide 60, so most stops show parts of rows. The last step would pass
    // zero, since 5640 is no multiple of 7, and is clamped to it; that is why the loop ends
    // exactly on the last five rows.
    EXPECT_EQ(heldIndexes(table), indexRange(95, 99));
    // Five whole rows fill the view and a stop between rows shows six, so six cells are enough for
    // the whole list. Of 100 rows shown once each, at least 94 are then served by a reused cell.
    EXPECT_LE(rows.made, 6);
    EXPECT_GT(rows.reused, 90);
}

class TableViewBounceTest : public TableViewTest, public ::testing::WithParamInterface<bool> {};

// Offsets set by code stay within the range whether or not bouncing is on; only a finger may pull
// the list further. The second call gets a second of frames before its result is read.
TEST_P(TableViewBounceTest, SetOffsetIsClampedToItsRange) {
    TableView* table = makeTable();
    table->setBounceable(GetParam());
    table->setContentOffset({0, 200});
    EXPECT_EQ(table->getContentOffset(), Vec2(0, 0));
    table->setContentOffset({0, -1000}, true);
    director().advance(1);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -300));
    EXPECT_EQ(table->minContainerOffset(), Vec2(0, -300));
    EXPECT_EQ(table->maxContainerOffset(), Vec2(0, 0));
}

TEST_P(TableViewBounceTest, DragPastTheStartGoesBeyondOnlyWithBounceAndComesBack) {
    bool bounce = GetParam();
    TableView* table = makeTable();
    table->setBounceable(bounce);
    // The list already rests at its start, so three steps of -20 pull it 60 beyond: to -360 with
    // bounce, while without it the offset stays at -300.
    drag({160, 300}, {{0, -20}, {0, -20}, {0, -20}});
    EXPECT_EQ(table->getContentOffset(), Vec2(0, bounce ? -360 : -300));
    lift();
    director().advance(2);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -300));
    EXPECT_EQ(table->getScrollDistance(), Vec2());
    // Coming back must end for good. If the table kept setting the offset it already has, the
    // journal would go on growing here.
    size_t reports = journal.offsets.size();
    director().advance(0.5);
    EXPECT_EQ(journal.offsets.size(), reports) << "at rest";
}

INSTANTIATE_TEST_SUITE_P(Bounce, TableViewBounceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "on" : "off"; });

TEST_F(TableViewTest, DragMovesAlongTheAxisAndKeepsTheLastStep) {
    rows.rowSize = {80, 137};
    TableView* table = makeTable(Direction::Horizontal);
    table->setContentOffset({-200, 0});
    journal.offsets.clear();

    // In a horizontal table just the x part of each step counts: -200 + 5 = -195, then -195 + 15 =
    // -180. The scroll distance holds the last step alone, not the sum of 20.
    drag({100, 200}, {{5, 40}, {15, -10}});
    EXPECT_EQ(table->getContentOffset(), Vec2(-180, 0));
    EXPECT_EQ(table->getScrollDistance(), Vec2(15, 0));
    EXPECT_EQ(journal.offsets, (std::vector<Vec2>{{-195, 0}, {-180, 0}})) << "one report per change";

    dispatcher().dispatchTouchMoved(0, fingerAt + Vec2(0, 30));
    EXPECT_EQ(journal.offsets.size(), 2u) << "a move across the axis changes nothing";
}

TEST_F(TableViewTest, FlingDeceleratesToRest) {
    rows.count = 100;
    TableView* table = makeTable();
    drag({160, 200}, {{0, 20}, {0, 20}});
    lift();
    float released = table->getContentOffset().y;
    // The first fling frame may move no further than the last drag step, so the comparison starts
    // with that step's length.
    float lastStep = 20;
    int frames = 0;
    // The frame limit keeps a fling that never ends from hanging the test; the check after the
    // loop then fails instead.
    while (table->getScrollDistance() != Vec2() && frames < 600) {
        float before = table->getContentOffset().y;
        director().stepFrame();
        ++frames;
        float step = table->getContentOffset().y - before;
        EXPECT_GE(step, 0);
        EXPECT_LE(step, lastStep) << "frame " << frames;
        lastStep = step;
    }
    EXPECT_LT(frames, 120) << "comes to rest within two seconds";
    float travelled = table->getContentOffset().y - released;
    EXPECT_GT(travelled, 20);
    // Each frame's step is the one before times the factor, so the whole way is at most the
    // geometric sum 20 + 20f + 20f² + ..., which is 20 / (1 - f).
    EXPECT_LE(travelled, 20 / (1 - ScrollView::kDecelerationFactor));
    float rest = table->getContentOffset().y;
    director().advance(1);
    EXPECT_EQ(table->getContentOffset().y, rest);
}

TEST_F(TableViewTest, AFlingFrameMovesTheListByTheScrollDistanceReadBeforeIt) {
    rows.count = 100;
    rows.rowSize = {80, 137};
    TableView* table = makeTable(Direction::Horizontal);
    table->setContentOffset({-2000, 0});
    drag({160, 200}, {{-30, 0}, {-30, 0}});
    EXPECT_EQ(table->getScrollDistance(), Vec2(-30, 0)) << "a drag step";
    lift();
    int frames = 0;
    while (table->getScrollDistance() != Vec2() && frames < 600) {
        const Vec2 distance = table->getScrollDistance();
        const Vec2 before = table->getContentOffset();
        director().stepFrame();
        ++frames;
        if (table->getScrollDistance() == Vec2()) break;  // the last frame only ends the fling
        // The tolerance covers rounding: beyond 2048 neighbouring floats are about 0.00024 apart,
        // so the difference of two offsets is not exact.
        EXPECT_NEAR(table->getContentOffset().x - before.x, distance.x, 1e-3f) << "frame " << frames;
        EXPECT_LT(std::fabs(table->getScrollDistance().x), std::fabs(distance.x)) << "slows down by itself";
    }
    EXPECT_GT(frames, 10);
}

TEST_F(TableViewTest, FingerThatComesToRestBeforeTheLiftDoesNotFling) {
    rows.count = 100;
    TableView* table = makeTable();
    drag({160, 200}, {{0, 20}, {0, 20}});
    // The last step survives one frame, because the finger moved since the frame before. A second
    // frame without a move sets it to zero, and the lift then has no speed to pass on.
    director().stepFrame();
    EXPECT_EQ(table->getScrollDistance(), Vec2(0, 20)) << "moved since the last frame";
    director().stepFrame();
    EXPECT_EQ(table->getScrollDistance(), Vec2()) << "held still for a frame";
    float heldAt = table->getContentOffset().y;
    lift();
    director().advance(1);
    EXPECT_EQ(table->getContentOffset().y, heldAt);
}

TEST_F(TableViewTest, TouchStartingOutsideTheViewDoesNothing) {
    TableView* table = makeTable();
    listenBelow();
    // The view's lower edge is at scene y 100. The touch begins at 90 and moves up to 290, well
    // inside, yet the table ignores it, because where a touch starts decides who gets it.
    drag({160, 90}, {{0, 100}, {0, 100}});
    lift();
    director().advance(1);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -300));
    EXPECT_TRUE(journal.offsets.empty());
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(TableViewTest, SwallowsTouchesUnlessToldNotTo) {
    TableView* table = makeTable();
    listenBelow();
    dispatcher().tap({160, 200});
    EXPECT_EQ(touchesBelow, 0);
    table->setSwallowTouches(false);
    dispatcher().tap({160, 200});
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(TableViewTest, TapReportsTheCellAndADragDoesNot) {
    makeTable();
    dispatcher().tap({160, 310});  // row 1: scene y 280 to 340
    EXPECT_EQ(journal.cells, (std::vector<std::string>{"highlight 1", "unhighlight 1", "touched 1"}));

    journal.cells.clear();
    // Four points are already enough to make it a drag: the highlight is taken back and no touch
    // is reported.
    drag({160, 310}, {{0, 4}});
    lift();
    EXPECT_EQ(journal.cells, (std::vector<std::string>{"highlight 1", "unhighlight 1"}));
}

TEST_F(TableViewTest, AnimatedOffsetReportsEveryFrameAndEndsExactly) {
    TableView* table = makeTable();
    table->setContentOffsetInDuration({0, -60}, 0.5f);
    director().advance(0.25);
    // The animation is linear: half of the way from -300 to -60 is -180 at half of the time. The
    // full half second makes 30 frames, hence 30 reports.
    EXPECT_NEAR(table->getContentOffset().y, -180, 0.01);
    director().advance(0.25);
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -60));
    EXPECT_EQ(journal.offsets.size(), 30u);
    EXPECT_EQ(heldIndexes(table), indexRange(4, 8));
}

TEST_F(TableViewTest, ReloadKeepsHowFarTheListWasScrolledFromItsStart) {
    rows.count = 0;
    TableView* table = makeTable();
    rows.count = 10;
    table->reloadData();
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -300)) << "a list that grows starts at its top";
    EXPECT_EQ(heldIndexes(table), indexRange(0, 4));

    table->setContentOffset({0, -240});
    rows.count = 20;
    // What is kept is the distance from the list's start, not the raw offset. At -240 the ten rows
    // are scrolled by 60 from -300; twenty rows start at 300 - 1200 = -900, so the same distance
    // gives -840 and rows 1 to 5 stay in view.
    table->reloadData();
    EXPECT_EQ(table->getContentOffset(), Vec2(0, -840));
    EXPECT_EQ(heldIndexes(table), indexRange(1, 5));
}

// Row sources with nothing to show, or with gaps. held lists the indexes expected both after the
// first load and after scrolling, tapping and reloading.
struct OddRowsCase {
    const char* name;
    ssize_t count;
    Size rowSize;
    std::set<ssize_t> withoutCell;
    std::vector<ssize_t> held;
};

void PrintTo(const OddRowsCase& c, std::ostream* os) { *os << c.name; }

class TableViewOddRowsTest : public TableViewTest, public ::testing::WithParamInterface<OddRowsCase> {};

TEST_P(TableViewOddRowsTest, ScrollsAndTapsWithoutTrouble) {
    const OddRowsCase& c = GetParam();
    rows.count = c.count;
    rows.rowSize = c.rowSize;
    rows.withoutCell = c.withoutCell;
    TableView* table = makeTable();
    EXPECT_EQ(heldIndexes(table), c.held);

    // The steps add up to -49, which pulls the list past its start. After two seconds it must be
    // back at the lowest offset, also where there is no content at all.
    drag({160, 200}, {{0, 30}, {0, -80}, {0, 1}});  // released still: no fling
    lift();
    director().advance(2);
    dispatcher().tap({160, 310});
    table->reloadData();
    EXPECT_EQ(heldIndexes(table), c.held);
    EXPECT_EQ(table->getContentOffset(), table->minContainerOffset());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableViewOddRowsTest,
    ::testing::Values(OddRowsCase{"noRows", 0, {320, 60}, {}, {}},
                      OddRowsCase{"negativeCount", -5, {320, 60}, {}, {}},
                      OddRowsCase{"zeroSized", 10, {320, 0}, {}, {}},
                      OddRowsCase{"negativeSized", 10, {320, -60}, {}, {}},
                      OddRowsCase{"someRowsWithoutCell", 10, {320, 60}, {1, 3}, {0, 2, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableViewTest, RowWithoutCellCannotBeTapped) {
    rows.withoutCell = {1};
    makeTable();
    // This is where row 1 would lie. Without a cell there is nothing to highlight, so not even the
    // first event of a tap is reported.
    dispatcher().tap({160, 310});
    EXPECT_TRUE(journal.cells.empty());
}

}  // namespace
