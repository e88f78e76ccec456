/*
 * Builds ListView objects in a live scene tree and checks where their items land, how they scroll,
 * what they report on a tap and what they draw. The tests make a list with makeList, fill it with
 * pushItems, then drive it through the touch dispatcher, frames or the director's clock. Results
 * are read as item corners in the scene or as the content offset. For content longer than the
 * view, a vertical offset starts negative and reaches 0 at the end, while a horizontal one starts
 * at 0 and falls. Items are pushed before any jump or drag, since the range depends on their total
 * length.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/render/RecordingRenderer.h"
#include "platform/widgets/ListView.h"
#include "tests/platform/ScrollingTreeFixture.h"

using pf::ListView;
using pf::Node;
using pf::Size;
using pf::Vec2;
using Direction = pf::ScrollView::Direction;

namespace {

class ListViewTest : public ScrollingTreeFixture {
protected:
    ListView* makeList(Direction direction = Direction::Vertical) {
        ListView* list = ListView::create(kViewSize, direction);
        list->setPosition(kViewCorner);
        root->addChild(list);
        return list;
    }

    // Items of the given lengths along the list's axis, as wide (or high) as the view.
    static void pushItems(ListView* list, const std::vector<float>& lengths) {
        // The size across the axis equals the view's, so the lengths alone decide the layout and
        // whether there is anything to scroll.
        const bool vertical = list->getDirection() == Direction::Vertical;
        for (float length : lengths) {
            Node* item = Node::create();
            item->setContentSize(vertical ? Size(kViewSize.width, length) : Size(length, kViewSize.height));
            list->pushBackItem(item);
        }
    }

    // Where an item's bottom-left corner shows, in the scene.
    static Vec2 cornerOnScreen(const ListView* list, size_t index) {
        const Node* item = list->getItem(index);
        // Converts the item's own origin, so the item's position and anchor, the scrolled
        // container and the list's place are all counted in.
        return item->convertToWorldSpace(Vec2());
    }

};

// One layout: what is pushed and where it must show. Edge spacing lies before the first item and
// after the last: lengths 100 and 250 with 40 at the end put the last corner at 100 + 40 = 140 and
// the first at 140 + 250 = 390.
struct LayoutCase {
    const char* name;
    Direction direction;
    std::vector<float> lengths;
    float edgeSpacing;
    bool atEnd;
    std::vector<Vec2> corners;  // each item's corner in the scene
};

// GoogleTest finds this by its name and prints the case by it in a failure message.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ListViewLayoutTest : public ListViewTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ListViewLayoutTest, ItemsFollowOneAnotherFromTheStart) {
    const LayoutCase& c = GetParam();
    ListView* list = makeList(c.direction);
    list->setEdgeSpacing(c.edgeSpacing);
    pushItems(list, c.lengths);
    // The jump comes after the push because the end depends on the total length. Horizontal items
    // of 200 + 80 + 150 = 430 in a view of 320 shift by -110; items of 150 in a view of 300 do not
    // move at all.
    if (c.atEnd) list->jumpToEnd();
    // An assertion rather than an expectation: with fewer items than corners the loop would ask
    // for items that do not exist.
    ASSERT_EQ(list->itemCount(), c.corners.size());
    for (size_t i = 0; i < c.corners.size(); ++i) EXPECT_EQ(cornerOnScreen(list, i), c.corners[i]) << "item " << i;
}

// View: scene x 0 to 320, y 100 to 400.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListViewLayoutTest,
    ::testing::Values(
        LayoutCase{"verticalFromTheTop", Direction::Vertical, {100, 50, 200}, 0, false, {{0, 300}, {0, 250}, {0, 50}}},
        LayoutCase{"verticalAtTheBottom", Direction::Vertical, {100, 50, 200}, 0, true, {{0, 350}, {0, 300}, {0, 100}}},
        LayoutCase{"shortListStaysAtTheTop", Direction::Vertical, {100, 50}, 0, true, {{0, 300}, {0, 250}}},
        LayoutCase{"verticalWithSpacing", Direction::Vertical, {100, 250}, 40, true, {{0, 390}, {0, 140}}},
        LayoutCase{"horizontalFromTheLeft", Direction::Horizontal, {200, 80, 150}, 0, false,
                   {{0, 100}, {200, 100}, {280, 100}}},
        LayoutCase{"horizontalAtTheRightEnd", Direction::Horizontal, {200, 80, 150}, 0, true,
                   {{-110, 100}, {90, 100}, {170, 100}}},
        LayoutCase{"horizontalWithSpacing", Direction::Horizontal, {240, 240}, 40, false, {{40, 100}, {280, 100}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListViewTest, ItemAnchorIsRespectedAndAnItemWithAParentIsRefused) {
    ListView* list = makeList();
    Node* centred = Node::create();
    centred->setContentSize({100, 60});
    centred->setAnchorPoint({0.5f, 0.5f});
    ASSERT_TRUE(list->pushBackItem(centred));
    // Its box stands against the view's left and top edges.
    const Vec2 boxCorner = centred->getParent()->convertToWorldSpace(centred->getBoundingBox().origin);
    // The view's top is at y 400, so a box 60 high has its corner at y 340, whatever the item's
    // anchor.
    EXPECT_EQ(boxCorner, kViewCorner + Vec2(0, kViewSize.height - 60));
    EXPECT_EQ(cornerOnScreen(list, 0), boxCorner);

    // Both refusals return false and leave the count alone: the item already has a parent, and
    // null is no item.
    EXPECT_FALSE(list->pushBackItem(centred));
    EXPECT_FALSE(list->pushBackItem(nullptr));
    EXPECT_EQ(list->itemCount(), 1u);
}

TEST_F(ListViewTest, PushingAtTheBottomKeepsWhatShowsAndRemovingClosesTheGap) {
    ListView* list = makeList();
    pushItems(list, {100, 100, 100, 100});
    // 400 of items in a view of 300 start at offset -100, so adding 50 leaves the list at -50,
    // away from both ends. Item 1's corner then shows at y 250.
    list->setContentOffset(list->getContentOffset() + Vec2(0, 50));  // scrolled 50 down
    const Vec2 secondBefore = cornerOnScreen(list, 1);
    // The content grows to 500 and item 1 rises by 100 inside the container, so the offset has to
    // fall from -50 to -150 for the item to stay at y 250.
    pushItems(list, {100});
    EXPECT_EQ(cornerOnScreen(list, 1), secondBefore) << "growing at the bottom does not move the list";

    Node* third = list->getItem(2);
    // A reference of the test's own keeps the pointer valid for the checks below, whatever the
    // list does with its items.
    third->retain();
    list->removeItem(1);
    EXPECT_EQ(third->getParent(), list->getItem(0)->getParent());
    EXPECT_EQ(list->getItem(1), third);
    EXPECT_EQ(cornerOnScreen(list, 1), secondBefore) << "the next item takes the place";
    EXPECT_EQ(list->indexOfItem(third), 1);
    third->release();

    // An index past the end is ignored: five items less the one removed above leave four.
    list->removeItem(10);
    EXPECT_EQ(list->itemCount(), 4u);
    Node* first = list->getItem(0);
    // Held so that its parent can still be read after the list has let go of it.
    first->retain();
    list->removeAllItems();
    EXPECT_EQ(list->itemCount(), 0u);
    EXPECT_EQ(first->getParent(), nullptr);
    first->release();
    EXPECT_EQ(list->getContainerSize(), Size(320, 0));
}

TEST_F(ListViewTest, SizeChangedAfterThePushShowsOnceTheLayoutIsRefreshed) {
    ListView* list = makeList();
    pushItems(list, {100, 100});
    list->getItem(0)->setContentSize({320, 150});
    list->refreshLayout();
    // Item 0 now takes 150 from the view's top at y 400, so item 1, 100 high, has its corner at
    // 400 - 150 - 100 = 150.
    EXPECT_EQ(cornerOnScreen(list, 1), Vec2(0, 150));
    EXPECT_EQ(list->getContainerSize(), Size(320, 250));
}

class ListViewBounceTest : public ListViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ListViewBounceTest, DragPastTheEndGoesBeyondOnlyWithBounceAndComesBack) {
    const bool bounce = GetParam();
    ListView* list = makeList();
    list->setBounceable(bounce);
    pushItems(list, {200, 200, 200});
    list->jumpToEnd();
    dispatcher().dispatchTouchBegan(0, {160, 200});
    dispatcher().dispatchTouchMoved(0, {160, 260});
    // At the end the offset is 0. The finger moved up by 60, which pulls the content past the end
    // with bounce and is held back without it.
    EXPECT_EQ(list->getContentOffset(), Vec2(0, bounce ? 60 : 0));
    dispatcher().dispatchTouchEnded(0, {160, 260});
    // Gives the list time to spring back; without bounce it must simply stay where it is.
    play.runFrames(120);
    EXPECT_EQ(list->getContentOffset(), Vec2(0, 0));
}

INSTANTIATE_TEST_SUITE_P(Bounce, ListViewBounceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "on" : "off"; });

TEST_F(ListViewTest, HorizontalListDragsSideways) {
    ListView* list = makeList(Direction::Horizontal);
    pushItems(list, {200, 200, 200});
    // The steps are relative and add up to -50 sideways; the 25 upwards must leave the vertical
    // offset at 0.
    swipe({200, 200}, {{-30, 25}, {-20, 0}});
    EXPECT_EQ(list->getContentOffset().y, 0);
    EXPECT_LT(list->getContentOffset().x, -49) << "at least the drag itself, and a fling after it";
}

TEST_F(ListViewTest, TouchesPassTheListUnlessItSwallowsThem) {
    ListView* list = makeList();
    pushItems(list, {200, 200});
    listenBelow();
    ASSERT_TRUE(play.tap({160, 200}));
    EXPECT_EQ(touchesBelow, 0);
    list->setSwallowTouches(false);
    ASSERT_TRUE(play.tap({160, 200}));
    EXPECT_EQ(touchesBelow, 1);
}

TEST_F(ListViewTest, TapOnAnItemReportsItsIndexAndADragDoesNot) {
    ListView* list = makeList();
    Node* narrow = Node::create();
    narrow->setContentSize({100, 100});
    list->pushBackItem(narrow);
    pushItems(list, {100, 100});
    std::vector<size_t> tapped;
    list->onItemTapped = [&](size_t index) { tapped.push_back(index); };

    ASSERT_TRUE(play.tap({160, 250}));  // item 1: scene y 200 to 300
    ASSERT_TRUE(play.tap({50, 350}));   // item 0, on it
    // Level with item 0, which covers x 0 to 100, but outside its box, so nothing is reported.
    ASSERT_TRUE(play.tap({200, 350}));  // beside the narrow item 0
    // Even 5 units of travel on item 1 count as a drag, so the release adds no index.
    swipe({160, 250}, {{0, 5}});
    EXPECT_EQ(tapped, (std::vector<size_t>{1, 0}));
}

TEST_F(ListViewTest, CentreItemAndScrollingAnItemToAPlaceOfTheView) {
    ListView* list = makeList(Direction::Horizontal);
    list->setEdgeSpacing(40);
    pushItems(list, {240, 240, 240});
    EXPECT_EQ(list->itemAtViewCentre(), list->getItem(0));

    // Item 1's middle is at 40 + 240 + 120 = 400 in the container and the view's middle at 160,
    // hence the offset of -240. The scroll lasts 0.2 seconds, so frames must run before the check.
    list->scrollItemTo(1, {0.5f, 0}, {0.5f, 0}, 0.2f);
    play.runFrames(30);
    EXPECT_EQ(list->getContentOffset(), Vec2(-240, 0)) << "item 1's middle on the view's middle";
    EXPECT_EQ(list->itemAtViewCentre(), list->getItem(1));

    // Item 2's right edge, at 760, on the view's left edge would need an offset of -760. The
    // content is 800 long, so the range ends at 320 - 800 = -480. With a duration of 0 the offset
    // is set without a frame having to run.
    list->scrollItemTo(2, {1, 0}, {0, 0}, 0);
    EXPECT_EQ(list->getContentOffset(), list->minContainerOffset()) << "held within the range";
    EXPECT_EQ(list->itemAtViewCentre(), list->getItem(2));
    list->removeAllItems();
    EXPECT_EQ(list->itemAtViewCentre(), nullptr);
}

TEST_F(ListViewTest, ScrollBarShowsTheShareOnViewAndWhereItIs) {
    ListView* list = makeList();
    list->setScrollBarAutoHide(false);
    list->setScrollBarWidth(6);
    list->setScrollBarColor({235, 231, 215});
    list->setScrollBarOpacity(200);
    list->setScrollBarCornerOffset({3, 10});
    const pf::ColorLayer* bar = list->getScrollBar();
    pushItems(list, {200});
    EXPECT_FALSE(bar->isVisible()) << "nothing to scroll";

    pushItems(list, {200, 200});  // 600 long, half of it shows
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getContentSize(), Size(6, 140));  // half of the 280 track
    // In the list's own space: x is 320 - 3 - 6 / 2 = 314 and y is 300 - 10 - 140 = 150. The
    // corner offset of 10 is taken off both ends of the track.
    EXPECT_EQ(bar->getPosition(), Vec2(314, 150)) << "at the top, centre line 3 from the right";
    EXPECT_EQ(bar->getColor(), pf::Color3B(235, 231, 215));
    EXPECT_EQ(bar->getOpacity(), 200);
    list->jumpToEnd();
    EXPECT_EQ(bar->getPosition(), Vec2(314, 10));

    list->setScrollBarEnabled(false);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ListViewTest, HorizontalScrollBarRunsAlongTheBottom) {
    ListView* list = makeList(Direction::Horizontal);
    list->setScrollBarAutoHide(false);
    list->setScrollBarWidth(2);
    list->setScrollBarCornerOffset({0, 3});
    pushItems(list, {320, 320, 320, 320});
    const pf::ColorLayer* bar = list->getScrollBar();
    // A quarter of the 1280 long content shows, so the bar is a quarter of the 320 track. Its
    // centre line is 3 above the bottom and its width is 2, which puts its corner at y 2.
    EXPECT_EQ(bar->getContentSize(), Size(80, 2));
    EXPECT_EQ(bar->getPosition(), Vec2(0, 2));
    list->jumpToEnd();
    EXPECT_EQ(bar->getPosition(), Vec2(240, 2));
}

TEST_F(ListViewTest, HidingScrollBarShowsWhileTheListMovesAndHidesAtRest) {
    ListView* list = makeList();
    pushItems(list, {200, 200, 200});
    const pf::ColorLayer* bar = list->getScrollBar();
    play.runFrames(1);
    EXPECT_FALSE(bar->isVisible()) << "hidden until the list moves";

    list->setContentOffset(list->getContentOffset() + Vec2(0, 10));
    EXPECT_TRUE(bar->isVisible());
    director().advance(0.4);
    list->setContentOffset(list->getContentOffset() + Vec2(0, 10));
    // 0.8 seconds after the first move but 0.4 after the second, so a wait counted from the first
    // move would be the one to fail here. The further 0.2 below brings it to 0.6 after the last
    // move, past the wait.
    director().advance(0.4);
    EXPECT_TRUE(bar->isVisible()) << "each move restarts the wait";
    director().advance(0.2);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ListViewTest, ItemsAreClippedToTheViewAndTheScrollBarDrawsOverThem) {
    ListView* list = makeList();
    list->setScrollBarAutoHide(false);
    for (const char* name : {"first", "second"}) {
        pf::ColorLayer* item = pf::ColorLayer::create({255, 0, 0, 255}, 320, 200);
        item->setName(name);
        list->pushBackItem(item);
    }
    pf::RecordingRenderer recorder;
    director().setRenderer(&recorder);
    // Draws one frame and keeps its clip and quad commands, cut before the texture part so that
    // the comparison rests on order and node names.
    auto frameCommands = [&] {
        recorder.clear();
        play.runFrames(1);
        std::vector<std::string> kept;
        for (const std::string& command : recorder.commands()) {
            if (command.starts_with("clip") || command.starts_with("quads")) kept.push_back(command.substr(0, command.find(" texture")));
        }
        return kept;
    };
    // The clip ends before the last quads, those of the unnamed bar, so the bar lies over the
    // items and is not clipped with them.
    EXPECT_EQ(frameCommands(), (std::vector<std::string>{"clip rect 0,100 320x300", "quads first", "quads second",
                                                         "clip end", "quads -"}));
    list->setClippingToBounds(false);
    EXPECT_EQ(frameCommands(), (std::vector<std::string>{"quads first", "quads second", "quads -"}));
    // The recorder is a local, so the director must drop its pointer before the test returns.
    director().setRenderer(nullptr);
}

}  // namespace
