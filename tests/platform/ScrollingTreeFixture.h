// A running node tree for scroll, table and list views: the view's place and size, a finger
// that drags and lifts, and a listener under the view that counts the touches passed down.
#pragma once

#include <vector>

#include "platform/input/Touch.h"
#include "tests/platform/RunningTreeFixture.h"

class ScrollingTreeFixture : public RunningTreeFixture {
protected:
    // The view stands at (0, 100) and is 320 x 300: scene y 100 to 400.
    static constexpr pf::Vec2 kViewCorner{0, 100};
    static constexpr pf::Size kViewSize{320, 300};

    // Puts a finger down at `from` and moves it by each step in turn; it stays down.
    void drag(pf::Vec2 from, const std::vector<pf::Vec2>& steps) {
        dispatcher().dispatchTouchBegan(0, from);
        for (const pf::Vec2& step : steps) {
            from += step;
            dispatcher().dispatchTouchMoved(0, from);
        }
        fingerAt = from;
    }
    void lift() { dispatcher().dispatchTouchEnded(0, fingerAt); }
    void swipe(pf::Vec2 from, const std::vector<pf::Vec2>& steps) {
        drag(from, steps);
        lift();
    }

    // Counts the touches that reach the listeners below the view in `touchesBelow`.
    void listenBelow() {
        pf::TouchListener* below = pf::TouchListener::create();
        below->onBegan = [this](const pf::Touch&) {
            ++touchesBelow;
            return true;
        };
        dispatcher().addTouchListener(below, 1);
    }

    pf::Vec2 fingerAt;
    int touchesBelow = 0;
};
