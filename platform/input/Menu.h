// A node that turns taps on its items into item activations.
//
// A touch is claimed only when the menu is enabled and the touch lands on an enabled item that
// is visible in the tree and whose bounding box (in the menu's space) contains the point; where
// items overlap, the one drawn on top wins. While the touch is held, the item under the finger is
// selected (moving off every item leaves none selected, moving onto an item selects it); the
// release activates the item under the finger, with the item as sender. A cancelled touch only
// unselects. One touch at a time: other fingers are not claimed while one is tracked.
//
// The menu fills the visible screen, centred, with its anchor ignored for positioning, so a menu
// placed at (0, 0) gives its items the parent's coordinates. Colour and opacity cascade to the
// items and through them to their images and labels. Its touch listener has scene-graph priority and swallows by default.
#pragma once

#include <vector>

#include "platform/input/MenuItem.h"
#include "platform/core/Node.h"
#include "platform/core/Ref.h"
#include "platform/input/Touch.h"

namespace pf {

class Menu : public Node {
public:
    static constexpr float kDefaultItemPadding = 5;

    static Menu* create();
    // Each item is added at the drawing order of its place in the list.
    static Menu* create(const std::vector<MenuItem*>& items);
    ~Menu() override;

    void addItems(const std::vector<MenuItem*>& items);
    // The item children, in order of arrival.
    std::vector<MenuItem*> getItems() const;

    // A disabled menu claims no touch; disabling it drops the touch it is tracking.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setSwallowTouches(bool swallow) { listener_->setSwallowTouches(swallow); }
    bool isSwallowTouches() const { return listener_->isSwallowTouches(); }

    // Stacks the items top to bottom (horizontally: left to right) in order of arrival, centred
    // on the menu's origin, with `padding` between neighbouring bounding boxes.
    void alignItemsVertically(float padding = kDefaultItemPadding);
    void alignItemsHorizontally(float padding = kDefaultItemPadding);

    // The topmost enabled, visible item containing a scene point; null when there is none.
    MenuItem* itemAt(const Vec2& scenePoint) const;
    MenuItem* getSelectedItem() const { return selected_.get(); }
    // True from a claimed touch until its release or cancellation.
    bool isTracking() const { return tracking_; }

    void onEnter() override;
    void onExit() override;

protected:
    Menu();

    // The listener's four callbacks; subclasses may refine them (e.g. give up a dragged press by
    // calling onTouchCancelled).
    virtual bool onTouchBegan(const Touch& touch);
    virtual void onTouchMoved(const Touch& touch);
    virtual void onTouchEnded(const Touch& touch);
    virtual void onTouchCancelled(const Touch& touch);

private:
    bool isTrackedTouch(const Touch& touch) const { return tracking_ && touch.getId() == trackedTouchId_; }
    void selectItem(MenuItem* item);
    void stopTracking();

    RefPtr<TouchListener> listener_;
    RefPtr<MenuItem> selected_;
    bool enabled_ = true;
    bool tracking_ = false;
    int trackedTouchId_ = 0;
};

}  // namespace pf
