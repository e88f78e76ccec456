/*
 * Filters touches down to those that start on the widget and passes them to one callback with
 * their type. began() decides through hitTest() whether to take a touch, and tracking_ then turns
 * others away until it ends, is cancelled or is forgotten. The listener is registered on entering
 * the scene and removed in the destructor.
 */
#include "platform/widgets/Widget.h"

#include "platform/core/Director.h"
#include "platform/graphics/Clipping.h"
#include "platform/input/EventDispatcher.h"

namespace pf {

namespace {

EventDispatcher& dispatcher() { return Director::instance().getEventDispatcher(); }

// Tests the point in each clipping ancestor's own space; one that excludes it is enough. Ancestors
// with clipping switched off are passed over.
bool cutAwayByAncestor(const Node& node, const Vec2& scenePoint) {
    for (const Node* up = node.getParent(); up; up = up->getParent()) {
        const auto* clip = dynamic_cast<const ClippingRectNode*>(up);
        if (clip && clip->isClippingEnabled() &&
            !clip->getClippingRegion().contains(clip->convertToNodeSpace(scenePoint))) {
            return true;
        }
    }
    return false;
}

}  // namespace

Widget::Widget() : listener_(TouchListener::create()) {
    listener_->setSwallowTouches(false);
    listener_->onBegan = [this](const Touch& touch) { return began(touch); };
    listener_->onMoved = [this](const Touch& touch) { report(TouchEventType::Moved, touch); };
    listener_->onEnded = [this](const Touch& touch) {
        // Cleared before the report, because the callback may drop the last reference to the
        // widget and no member may be written after that.
        tracking_ = false;
        report(TouchEventType::Ended, touch);
    };
    listener_->onCancelled = [this](const Touch& touch) {
        tracking_ = false;
        report(TouchEventType::Cancelled, touch);
    };
}

Widget::~Widget() {
    if (listener_->isRegistered()) dispatcher().removeTouchListener(listener_.get());
}

Widget* Widget::create() {
    return autoreleasedIfInitialised(new Widget(), [](Widget& widget) { return widget.init(); });
}

bool Widget::init() { return Node::init(); }

void Widget::setTouchEnabled(bool enabled) {
    touchEnabled_ = enabled;
    // A touch in progress would otherwise leave the flag set and block the first touch after
    // enabling again.
    if (!enabled) tracking_ = false;
    listener_->setEnabled(enabled);
}

bool Widget::hitTest(const Vec2& scenePoint) const {
    if (!isVisibleInTree()) return false;
    if (!Rect(Vec2(), getContentSize()).contains(convertToNodeSpace(scenePoint))) return false;
    return !cutAwayByAncestor(*this, scenePoint);
}

void Widget::onEnter() {
    Node::onEnter();
    // Registered here so that a widget cleaned up and added again still hears touches.
    if (!listener_->isRegistered()) dispatcher().addTouchListener(listener_.get(), this);
}

void Widget::onExit() {
    tracking_ = false;
    Node::onExit();
}

bool Widget::began(const Touch& touch) {
    if (!touchEnabled_ || tracking_ || !hitTest(touch.getLocation())) return false;
    // Set before the report: a callback that disables the widget or takes it out of the scene
    // clears the flag, and setting it afterwards would undo that.
    tracking_ = true;
    report(TouchEventType::Began, touch);
    return true;
}

void Widget::report(TouchEventType type, const Touch& touch) {
    // The callback may replace itself or remove the widget.
    RefPtr<Widget> keep(this);
    // Calls a copy, so the function stays alive while it runs even if callback_ is replaced. An
    // empty callback is skipped.
    if (TouchCallback callback = callback_) callback(*this, type, touch);
}

}  // namespace pf
