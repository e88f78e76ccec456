// A node that tells a callback of its own about the touches a finger makes on it: Began when a
// touch starts inside it, then Moved, Ended or Cancelled for that same touch.
//
// A touch starts inside the widget when it falls in the widget's own rectangle (its content size
// in its space), the widget and every ancestor are visible, and no clipping ancestor cuts the
// point away (a row scrolled out of a list does not react). The widget's listener does not
// swallow: the touch goes on to what lies below, so a list view under its items still scrolls.
// One finger at a time; touches are heard only while touch is enabled and the widget runs.
#pragma once

#include <functional>

#include "platform/core/Node.h"
#include "platform/core/Ref.h"
#include "platform/input/Touch.h"

namespace pf {

class Widget : public Node {
public:
    enum class TouchEventType { Began, Moved, Ended, Cancelled };
    using TouchCallback = std::function<void(Widget& widget, TouchEventType type, const Touch& touch)>;

    static Widget* create();
    ~Widget() override;

    // Off at creation.
    void setTouchEnabled(bool enabled);  // turning it off forgets the touch in progress
    bool isTouchEnabled() const { return touchEnabled_; }
    // Replaces the callback; an empty one hears nothing.
    void addTouchEventListener(TouchCallback callback) { callback_ = std::move(callback); }
    // Whether a touch at the scene point would start inside the widget (see above).
    bool hitTest(const Vec2& scenePoint) const;

    void onEnter() override;
    void onExit() override;

protected:
    Widget();
    bool init();

private:
    bool began(const Touch& touch);
    void report(TouchEventType type, const Touch& touch);

    RefPtr<TouchListener> listener_;
    TouchCallback callback_;
    bool touchEnabled_ = false;
    bool tracking_ = false;
};

}  // namespace pf
