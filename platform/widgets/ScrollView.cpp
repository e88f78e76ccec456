/*
 * Moves a container node behind a clipping node, by finger, by fling or by timed scroll. Touches
 * come in through the listener; a drag moves the container and leaves its last step as the scroll
 * distance, which the release hands to a per-frame deceleration, and that in turn may start a
 * spring back. Drags, flings, timed scrolls and offsets set by code meet in applyOffset, which
 * moves the container and then reports the change. The movements run as scheduled callbacks under
 * separate keys, so each can be stopped by itself.
 */
#include "platform/widgets/ScrollView.h"

#include <algorithm>

#include "platform/core/Director.h"
#include "platform/graphics/Clipping.h"

namespace pf {

namespace {

const char* const kDecelerationKey = "ScrollView.deceleration";
const char* const kAnimatedScrollKey = "ScrollView.animatedScroll";
const char* const kHoldStillKey = "ScrollView.holdStill";

EventDispatcher& dispatcher() { return Director::instance().getEventDispatcher(); }

}  // namespace

ScrollView::ScrollView() : listener_(TouchListener::create()) {
    setIgnoreAnchorPointForPosition(true);
    listener_->setSwallowTouches(true);
    // The lambdas call the virtual handlers, so a subclass's overrides receive the touches. They
    // hold a bare `this`, so the listener must not stay registered after the view is gone.
    listener_->onBegan = [this](const Touch& touch) { return onTouchBegan(touch); };
    listener_->onMoved = [this](const Touch& touch) { onTouchMoved(touch); };
    listener_->onEnded = [this](const Touch& touch) { onTouchEnded(touch); };
    listener_->onCancelled = [this](const Touch& touch) { onTouchCancelled(touch); };
}

ScrollView::~ScrollView() {
    // Normally gone with the cleanup already; a view freed without one must not leave it behind.
    if (listener_->isRegistered()) dispatcher().removeTouchListener(listener_.get());
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return autoreleasedIfInitialised(new ScrollView(),
                                     [&](ScrollView& view) { return view.init(viewSize, container); });
}

bool ScrollView::init(const Size& viewSize, Node* container) {
    // Checked before anything is built, so a refused container is left untouched under its present
    // parent.
    if (container && container->getParent()) return false;
    clipper_ = ClippingRectNode::create(Rect(Vec2(), viewSize));
    addChild(clipper_.get());
    container_ = container ? container : Node::create();
    container_->setAnchorPoint(Vec2());
    container_->setIgnoreAnchorPointForPosition(true);
    container_->setPosition(Vec2());
    clipper_->addChild(container_.get());
    // This call is virtual: a subclass's override runs here, while init is still going on, and
    // must cope with its own members not being set up yet.
    setContentSize(viewSize);
    return true;
}

void ScrollView::setContentSize(const Size& viewSize) {
    Node::setContentSize(viewSize);
    if (clipper_) clipper_->setClippingRegion(Rect(Vec2(), viewSize));
}

void ScrollView::setContainerSize(const Size& size) { container_->setContentSize(size); }

const Size& ScrollView::getContainerSize() const { return container_->getContentSize(); }

void ScrollView::setClippingToBounds(bool clipping) { clipper_->setClippingEnabled(clipping); }

bool ScrollView::isClippingToBounds() const { return clipper_->isClippingEnabled(); }

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedScrollSeconds);
        return;
    }
    stopAnimatedScroll();
    applyOffset(clampOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    stopAnimatedScroll();
    Vec2 target = clampOffset(offset);
    // Written this way round, the test also catches NaN; past it, animatedScrollStep can divide by
    // the duration.
    if (!(seconds > 0)) {
        applyOffset(target);
        return;
    }
    // Starting from the present offset lets a new scroll take over from an interrupted one without
    // a jump.
    animationFrom_ = getContentOffset();
    animationTo_ = target;
    animationSeconds_ = seconds;
    animationElapsed_ = 0;
    schedule(kAnimatedScrollKey, [this](float dt) { animatedScrollStep(dt); });
}

Vec2 ScrollView::getContentOffset() const { return container_->getPosition(); }

Vec2 ScrollView::minContainerOffset() const {
    const Size& view = getViewSize();
    const Size& content = getContainerSize();
    // The height difference is left unbounded on purpose of the top edge: a view 100 high with a
    // container of 60 gives 40 here and 40 as the maximum, pinning it to the top. With a container
    // of 250 the range is -150 to 0.
    return {std::min(0.0f, view.width - content.width), view.height - content.height};
}

Vec2 ScrollView::maxContainerOffset() const {
    const Size& view = getViewSize();
    const Size& content = getContainerSize();
    return {0.0f, std::max(0.0f, view.height - content.height)};
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 low = minContainerOffset();
    Vec2 high = maxContainerOffset();
    // std::clamp needs low <= high, which the two range methods keep for containers smaller and
    // larger than the view.
    return {std::clamp(offset.x, low.x, high.x), std::clamp(offset.y, low.y, high.y)};
}

void ScrollView::onEnter() {
    Node::onEnter();
    // Registered here so that a view cleaned up and added again still hears touches.
    if (!listener_->isRegistered()) dispatcher().addTouchListener(listener_.get(), this);
}

void ScrollView::onExit() {
    // Leaving must reset tracking_, or onTouchBegan would refuse later touches once the view is
    // back. No deceleration is started here, unlike in endDrag.
    releaseFinger();
    Node::onExit();
}

bool ScrollView::onTouchBegan(const Touch& touch) {
    if (!touchEnabled_ || tracking_ || !isVisibleInTree() || !isInsideView(touch.getLocation())) return false;
    tracking_ = true;
    trackedTouchId_ = touch.getId();
    touchMoved_ = false;
    movedThisFrame_ = false;
    // A finger on the view catches whatever still moves it.
    stopAnimatedScroll();
    stopDeceleration();
    // Clears what a caught fling left over, so its speed does not pass into the new touch.
    scrollDistance_ = Vec2();
    schedule(kHoldStillKey, [this](float) { holdStillCheck(); });
    return true;
}

void ScrollView::onTouchMoved(const Touch& touch) {
    if (!tracking_ || touch.getId() != trackedTouchId_) return;
    // Both points are converted before subtracting, so the step is in the view's own units even
    // when the view is scaled or rotated in the scene.
    Vec2 step = alongAxis(convertToNodeSpace(touch.getLocation()) - convertToNodeSpace(touch.getPreviousLocation()));
    // A finger moving purely across the axis gives a zero step and does not count as a drag.
    if (step == Vec2()) return;
    touchMoved_ = true;
    movedThisFrame_ = true;
    scrollDistance_ = step;
    Vec2 target = getContentOffset() + step;
    applyOffset(bounceable_ ? target : clampOffset(target));
}

void ScrollView::onTouchEnded(const Touch& touch) {
    if (tracking_ && touch.getId() == trackedTouchId_) endDrag();
}

void ScrollView::onTouchCancelled(const Touch& touch) {
    if (tracking_ && touch.getId() == trackedTouchId_) endDrag();
}

void ScrollView::onContentOffsetChanged() {
    if (delegate_) delegate_->scrollViewDidScroll(this);
}

void ScrollView::stopAnimatedScroll() { unschedule(kAnimatedScrollKey); }

void ScrollView::stopDeceleration() { unschedule(kDecelerationKey); }

Vec2 ScrollView::containerPoint(const Vec2& scenePoint) const { return container_->convertToNodeSpace(scenePoint); }

bool ScrollView::isInsideView(const Vec2& scenePoint) const {
    return Rect(Vec2(), getViewSize()).contains(convertToNodeSpace(scenePoint));
}

Vec2 ScrollView::alongAxis(const Vec2& v) const {
    return direction_ == Direction::Horizontal ? Vec2(v.x, 0) : Vec2(0, v.y);
}

void ScrollView::applyOffset(const Vec2& offset) {
    // An unchanged offset is not reported, so a drag pushing against an edge without bounce stays
    // silent.
    if (offset == getContentOffset()) return;
    // The position is set first, so that whoever is told of the change reads the new offset.
    container_->setPosition(offset);
    onContentOffsetChanged();
}

void ScrollView::holdStillCheck() {
    // Runs each frame while the finger is down. A step of 8 survives the check of its own frame;
    // if the next frame brings no move, it becomes 0 and a release then does not fling.
    if (!movedThisFrame_) scrollDistance_ = Vec2();
    movedThisFrame_ = false;
}

void ScrollView::releaseFinger() {
    tracking_ = false;
    unschedule(kHoldStillKey);
}

void ScrollView::endDrag() {
    releaseFinger();
    if (touchMoved_) schedule(kDecelerationKey, [this](float) { decelerationStep(); });
}

void ScrollView::decelerationStep() {
    // A finger that rested past the edge before lifting arrives here with zero distance, so the
    // first step goes straight to the spring back.
    if (scrollDistance_.length() <= kNegligibleDistance) {
        stopDeceleration();
        scrollDistance_ = Vec2();
        springBackIfOutsideRange();
        return;
    }
    Vec2 target = getContentOffset() + scrollDistance_;
    if (!bounceable_) {
        Vec2 clamped = clampOffset(target);
        // Only the axis that hit the edge loses its distance; the next step then finds nothing
        // left to move and ends.
        if (clamped.x != target.x) scrollDistance_.x = 0;
        if (clamped.y != target.y) scrollDistance_.y = 0;
        target = clamped;
    }
    bool outside = clampOffset(target) != target;
    // Outside the range a distance of 10 shrinks to 5, 2.5, 1.25 and 0.625, which ends the
    // movement. It is shrunk before applyOffset, so a distance set by an onContentOffsetChanged
    // override is not overwritten.
    scrollDistance_ = scrollDistance_ * (outside ? kOutsideRangeFactor : kDecelerationFactor);
    applyOffset(target);
}

void ScrollView::springBackIfOutsideRange() {
    Vec2 offset = getContentOffset();
    Vec2 clamped = clampOffset(offset);
    if (clamped != offset) setContentOffsetInDuration(clamped, kSpringBackSeconds);
}

void ScrollView::animatedScrollStep(float dt) {
    animationElapsed_ += dt;
    // The clock counts whole microseconds; summed frame steps may fall short by less.
    if (animationElapsed_ >= animationSeconds_ - 1e-6f) {
        stopAnimatedScroll();
        // Lands on the exact target rather than on an interpolated value.
        applyOffset(animationTo_);
        return;
    }
    float t = animationElapsed_ / animationSeconds_;
    // Computed from the fixed start each time, so rounding does not add up: from 0 to -100 over
    // 0.2 seconds, 0.05 seconds in gives t = 0.25 and an offset of -25.
    applyOffset(animationFrom_ + (animationTo_ - animationFrom_) * t);
}

}  // namespace pf
