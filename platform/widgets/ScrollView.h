// A view that shows part of a larger container and lets a finger drag it along one axis.
//
// The view is a node whose content size is the view size, its position the bottom-left corner.
// It holds a clipping node of that size (drawing is cut to the view) with the container inside;
// the container's position is the content offset. A content offset lies within a range per
// axis: from (view - container) to 0 when the container is larger than the view; a smaller
// container is pinned to the view's left edge and to its top edge.
//
// Touches: the view's own one-by-one listener, at scene-graph priority, swallowing by default,
// claims a touch that begins inside the view while the view is visible and touch-enabled (one
// finger at a time). Claiming stops an animated scroll and a deceleration. Each move drags the
// container along the view's axis by the finger's step and keeps that step as the scroll
// distance; without bounce the offset stays within its range, with bounce a drag may go past it.
// A frame in which the held finger does not move zeroes the distance, so a finger that comes to
// rest before it is lifted does not fling the list.
// After a drag, the release starts the deceleration: every frame the offset moves by the scroll
// distance, which then shrinks to kDecelerationFactor of itself (kOutsideRangeFactor while the
// offset lies outside its range, so an overshoot stays short); an edge reached without bounce
// zeroes the distance on that axis. It ends when the distance is at most kNegligibleDistance:
// the distance becomes zero and an offset outside its range springs back to it in
// kSpringBackSeconds.
//
// Every change of the offset is reported to the delegate's scrollViewDidScroll. The view never
// zooms; scrollViewDidZoom is there for delegates that implement it.
#pragma once

#include "platform/core/Node.h"
#include "platform/core/Ref.h"
#include "platform/input/Touch.h"

namespace pf {

class ClippingRectNode;
class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
};

class ScrollView : public Node {
public:
    enum class Direction { Horizontal, Vertical };

    static constexpr float kDecelerationFactor = 0.95f;
    static constexpr float kOutsideRangeFactor = 0.5f;
    static constexpr float kNegligibleDistance = 1.0f;
    static constexpr float kSpringBackSeconds = 0.2f;
    static constexpr float kAnimatedScrollSeconds = 0.15f;

    // A new container (a plain node) is made when none is given.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    // The view size is the node's content size.
    void setContentSize(const Size& viewSize) override;
    const Size& getViewSize() const { return getContentSize(); }
    Node* getContainer() const { return container_.get(); }
    // The offset is left where it is; set it again after resizing when it matters.
    void setContainerSize(const Size& size);
    const Size& getContainerSize() const;

    virtual void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }
    // Off: children show beyond the view too.
    void setClippingToBounds(bool clipping);
    bool isClippingToBounds() const;
    void setTouchEnabled(bool enabled) { touchEnabled_ = enabled; }
    bool isTouchEnabled() const { return touchEnabled_; }
    void setSwallowTouches(bool swallow) { listener_->setSwallowTouches(swallow); }
    bool isSwallowTouches() const { return listener_->isSwallowTouches(); }
    // Not retained; the owner of the view usually is its delegate.
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }

    // Both set the offset clamped to its range and stop an animated scroll already running.
    // Animated, it moves there evenly over kAnimatedScrollSeconds.
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // The last drag step, or the current step of a deceleration; zero at rest.
    const Vec2& getScrollDistance() const { return scrollDistance_; }

    void onEnter() override;
    // Leaving the scene drops the finger: its listener hears nothing more of it.
    void onExit() override;

protected:
    ScrollView();
    bool init(const Size& viewSize, Node* container);

    virtual bool onTouchBegan(const Touch& touch);
    virtual void onTouchMoved(const Touch& touch);
    virtual void onTouchEnded(const Touch& touch);
    virtual void onTouchCancelled(const Touch& touch);
    // Runs after every change of the offset; the base reports it to the delegate.
    virtual void onContentOffsetChanged();

    // The three movements, for subclasses that stop the list at once.
    void stopAnimatedScroll();
    void stopDeceleration();
    void setScrollDistance(const Vec2& distance) { scrollDistance_ = distance; }
    // The finger on the view has dragged the container.
    bool isTouchMoved() const { return touchMoved_; }

    // The position of a point of the view (given in the scene) inside the container.
    Vec2 containerPoint(const Vec2& scenePoint) const;
    Vec2 clampOffset(const Vec2& offset) const;

private:
    bool isInsideView(const Vec2& scenePoint) const;
    Vec2 alongAxis(const Vec2& v) const;
    void applyOffset(const Vec2& offset);
    void holdStillCheck();
    void releaseFinger();
    void endDrag();
    void decelerationStep();
    void springBackIfOutsideRange();
    void animatedScrollStep(float dt);

    RefPtr<TouchListener> listener_;
    RefPtr<ClippingRectNode> clipper_;
    RefPtr<Node> container_;
    ScrollViewDelegate* delegate_ = nullptr;
    Direction direction_ = Direction::Vertical;
    bool bounceable_ = true;
    bool touchEnabled_ = true;

    bool tracking_ = false;
    int trackedTouchId_ = 0;
    bool touchMoved_ = false;
    bool movedThisFrame_ = false;
    Vec2 scrollDistance_;

    Vec2 animationFrom_;
    Vec2 animationTo_;
    float animationSeconds_ = 0;
    float animationElapsed_ = 0;
};

}  // namespace pf
