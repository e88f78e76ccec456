// Widgets: their own touch callback, what counts as a touch inside them, and living in a list
// view that still scrolls and reports the tapped item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widgets/ListView.h"
#include "platform/widgets/Widget.h"
#include "tests/platform/ScrollingTreeFixture.h"

using pf::Size;
using pf::Vec2;
using pf::Widget;
using Type = Widget::TouchEventType;

namespace {

// Widgets made here write the phases they hear into events as words, so a whole touch can be
// compared as one list.
class WidgetTest : public ScrollingTreeFixture {
protected:
    Widget* makeWidget(pf::Node* parent, const Vec2& at, const Size& size) {
        Widget* widget = Widget::create();
        widget->setContentSize(size);
        widget->setPosition(at);
        widget->setTouchEnabled(true);
        // The listener holds the fixture's this and appends to events, so it must not be called
        // after the fixture is gone.
        widget->addTouchEventListener([this](Widget&, Type type, const pf::Touch&) { events.push_back(name(type)); });
        parent->addChild(widget);
        return widget;
    }
    static std::string name(Type type) {
        switch (type) {
            case Type::Began: return "began";
            case Type::Moved: return "moved";
            case Type::Ended: return "ended";
            case Type::Cancelled: return "cancelled";
        }
        // Reached only for a value outside the four phases.
        return "";
    }
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// The widget spans x 10 to 110. The second move carries the finger past that edge, yet moved and
// ended still arrive, because a touch belongs to the widget it began in. The listener below hears
// the same touch once.
TEST_F(WidgetTest, ReportsEveryPhaseOfATouchThatStartsInsideAndPassesItOn) {
    makeWidget(root, {10, 10}, {100, 50});
    listenBelow();
    swipe({20, 20}, {{5, 0}, {200, 0}});
    EXPECT_EQ(events, (Events{"began", "moved", "moved", "ended"}));
    EXPECT_EQ(touchesBelow, 1);

    events.clear();
    dispatcher().dispatchTouchBegan(0, {20, 20});
    dispatcher().dispatchTouchCancelled(0, {20, 20});
    EXPECT_EQ(events, (Events{"began", "cancelled"}));
}

// The far corner of the widget is (110, 60), so (109, 59) is just inside and x 111 just outside.
// Each case sets both flags, so none inherits the state of the one before.
TEST_F(WidgetTest, TouchesOutsideHiddenOrDisabledAreNotHeard) {
    Widget* widget = makeWidget(root, {10, 10}, {100, 50});
    struct Case {
        const char* name;
        Vec2 at;
        bool visible;
        bool enabled;
        bool heard;
    };
    const Case cases[] = {
        {"inside", {109, 59}, true, true, true},
        {"outside", {111, 20}, true, true, false},
        {"hidden", {20, 20}, false, true, false},
        {"disabled", {20, 20}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        widget->setVisible(c.visible);
        widget->setTouchEnabled(c.enabled);
        dispatcher().tap(c.at);
        EXPECT_EQ(!events.empty(), c.heard);
    }
}

// Five rows of 100 are taller than the view, and row 0 is on top. Rows prefix their phases with
// their index, which shows who heard the touch.
TEST_F(WidgetTest, InAListTheListStillScrollsAndRowsOutsideTheViewDoNotReact) {
    pf::ListView* list = pf::ListView::create(kViewSize);
    list->setPosition(kViewCorner);
    // Without bouncing, the offset stays within its range during the swipe.
    list->setBounceable(false);
    root->addChild(list);
    std::vector<Widget*> rows;
    for (int i = 0; i < 5; ++i) {
        Widget* row = Widget::create();
        row->setContentSize({320, 100});
        row->setTouchEnabled(true);
        row->addTouchEventListener([this, i](Widget&, Type type, const pf::Touch&) {
            events.push_back(std::to_string(i) + name(type));
        });
        list->pushBackItem(row);
        rows.push_back(row);
    }
    std::vector<size_t> tapped;
    list->onItemTapped = [&](size_t index) { tapped.push_back(index); };

    dispatcher().tap({100, 350});  // the top row
    EXPECT_EQ(events, (Events{"0began", "0ended"}));
    EXPECT_EQ(tapped, (std::vector<size_t>{0}));

    events.clear();
    // Row 2 hears the entire swipe while the list scrolls under it. The list does not count it as
    // a tap, so tapped keeps its one entry.
    swipe({100, 150}, {{0, 60}, {0, 60}});
    EXPECT_EQ(events, (Events{"2began", "2moved", "2moved", "2ended"}));
    EXPECT_GT(list->getContentOffset().y, -200.0f);  // scrolled up from its start
    EXPECT_EQ(tapped.size(), 1u);

    // A point inside a row's rectangle that the list's view cuts away is not inside the row.
    list->setContentOffset(list->minContainerOffset());
    EXPECT_TRUE(rows[0]->hitTest({100, 350}));
    // At the lowest offset the last row lies beneath the view's bottom edge, so the point is in
    // its rectangle but cut away.
    EXPECT_FALSE(rows[4]->hitTest({100, -50}));
    list->setContentOffset({0, 0});
    // At offset 0 the rows have moved up: row 1 is now above the view and the last row is in it.
    EXPECT_FALSE(rows[1]->hitTest({100, 450}));
    EXPECT_TRUE(rows[4]->hitTest({100, 150}));
}

}  // namespace
