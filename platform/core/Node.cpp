/*
 * Keeps a tree of nodes and carries transforms, colours, enter and exit calls and draw calls
 * through it. A parent owns one reference to each child, while the child's pointer back up owns
 * nothing. Adding to a running parent enters the child at once, and removing a running child exits
 * it before it is detached. Schedules, actions and listeners live in the director's managers under
 * the node's address, so pausing, cleaning up and destroying a node must tell those managers.
 * Walks that call back into nodes use a retained copy of the child list and check each child's
 * parent again.
 */
#include "platform/core/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/actions/ActionManager.h"
#include "platform/core/Director.h"
#include "platform/input/EventDispatcher.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/render/Renderer.h"
#include "platform/render/ShaderProgram.h"

namespace pf {

namespace {

// One counter serves all parents and starts at 1, so 0 marks a node that was never inserted.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

// The product is worked out as an int, so it can't overflow, and the division rounds down: 128 and
// 128 give 16384 / 255 = 64. 255 leaves the other value unchanged.
uint8_t multiply(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); }

Scheduler& scheduler() { return Director::instance().getScheduler(); }
ActionManager& actionManager() { return Director::instance().getActionManager(); }
EventDispatcher& eventDispatcher() { return Director::instance().getEventDispatcher(); }

// Children held for the length of a walk, so callbacks may add or remove children meanwhile.
std::vector<RefPtr<Node>> retained(const std::vector<Node*>& nodes) {
    return {nodes.begin(), nodes.end()};
}

}  // namespace

// The creating reference goes to the autorelease pool, so a caller that neither retains the node
// nor adds it to a parent loses it when the pool drains.
Node* Node::create() {
    Node* node = new Node();
    node->autorelease();
    return node;
}

Node::Node() = default;

Node::~Node() {
    // A child that someone else still retains outlives this node, so its parent pointer is cleared
    // before the reference is given up. No exit callbacks or cleanup run for children here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    children_.clear();
    if (userObject_) userObject_->release();
    if (program_) program_->release();
    // Schedules and listeners do not own their node; make sure none outlives it.
    scheduler().unscheduleAllForTarget(this);
    eventDispatcher().removeEventListenersForTarget(this);
}

// ---- tree ----

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child->parent_) return;
    for (const Node* ancestor = this; ancestor; ancestor = ancestor->parent_) {
        if (ancestor == child) return;  // would make a cycle
    }
    child->retain();
    child->parent_ = this;
    if (tag != kNoTag) child->tag_ = tag;
    insertChild(child, localZOrder);
    onChildAdded(child);
    // Enter callbacks may remove the child again, which drops the parent's reference; the local
    // one keeps the pointer valid for the check that follows. If this node's own entry is still
    // unfinished, the child gets its finish call later, from this node's walk.
    if (running_) {
        RefPtr<Node> keepAlive(child);
        child->setRunningRecursive(true);
        if (entryTransitionDone_ && child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    // Tested here as well as in the other overload, so that a child that already has a parent
    // keeps its old name.
    if (!child || child->parent_) return;
    child->setName(name);
    addChild(child, localZOrder, kNoTag);
}

void Node::insertChild(Node* child, int localZOrder) {
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    children_.push_back(child);
    drawOrderStale_ = true;
}

// Sorts only on the first call after a change. Children that arrived as A (order 0), B (-1), C (0)
// come out as B, A, C, while children_ keeps A, B, C.
const std::vector<Node*>& Node::sortedChildren() const {
    if (drawOrderStale_) {
        drawOrder_ = children_;
        // Arrival order already breaks ties: children_ is kept in it.
        std::stable_sort(drawOrder_.begin(), drawOrder_.end(),
                         [](const Node* a, const Node* b) { return a->localZOrder_ < b->localZOrder_; });
        drawOrderStale_ = false;
    }
    return drawOrder_;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

// The exit calls run while the child is still attached, so they can still reach its parent. They
// may also change children_, which is why the child's position is looked up only afterwards.
void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    RefPtr<Node> keepAlive(child);
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->setRunningRecursive(false);
    }
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;  // an exit callback removed it already
    detachChild(child, static_cast<size_t>(it - children_.begin()), cleanup);
}

// The child is already parentless when its cleanup runs, and the release comes last because it may
// destroy the child. Without cleanup its schedules and actions stay registered, so they can go on
// if the node is added again.
void Node::detachChild(Node* child, size_t index, bool cleanup) {
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    drawOrderStale_ = true;
    child->parent_ = nullptr;
    if (cleanup) child->cleanup();
    child->release();
}

// When no child matches, the null result is ignored by removeChild.
void Node::removeChildByTag(int tag, bool cleanup) { removeChild(getChildByTag(tag), cleanup); }

void Node::removeChildByName(const std::string& name, bool cleanup) {
    removeChild(getChildByName(name), cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // If an exit callback removes a sibling, removeChild finds that its parent has changed and
    // skips it.
    for (const RefPtr<Node>& child : retained(children_)) removeChild(child.get(), cleanup);
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextOrderOfArrival();
    // Keep children_ in arrival order: the reordered child is now the latest arrival.
    auto it = std::find(children_.begin(), children_.end(), child);
    // Moves the child to the end and closes the gap: reordering A in A, B, C gives B, C, A. This
    // happens even when the order value stays the same, so the child goes last among its equals.
    std::rotate(it, it + 1, children_.end());
    drawOrderStale_ = true;
}

void Node::setLocalZOrder(int z) {
    if (parent_) {
        parent_->reorderChild(this, z);
    } else {
        // Without a parent the value is only stored, and insertChild overwrites it with the order
        // given to addChild.
        localZOrder_ = z;
    }
}

Node* Node::getRootNode() {
    Node* top = this;
    while (top->parent_) top = top->parent_;
    return dynamic_cast<Scene*>(top);
}

// The new object is retained before the old one is released, in case the old one holds the last
// other reference to it.
void Node::setUserObject(Ref* object) {
    if (object == userObject_) return;
    if (object) object->retain();
    Ref* old = userObject_;
    userObject_ = object;
    if (old) old->release();
}

// ---- geometry ----

// Local point -> parent: move the anchor to the origin, scale, skew, turn clockwise (the x axis
// by the x angle, the y axis by the y angle), then move to the position. Ignoring the anchor
// treats it as the bottom-left corner throughout.
Affine Node::nodeToParentTransform() const {
    Vec2 anchor = ignoreAnchor_ ? Vec2() : getAnchorPointInPoints();
    constexpr double kRadiansPerDegree = std::numbers::pi / 180;
    const double radiansX = rotationX_ * kRadiansPerDegree, radiansY = rotationY_ * kRadiansPerDegree;
    auto skewX = static_cast<float>(std::tan(skewX_ * kRadiansPerDegree));
    auto skewY = static_cast<float>(std::tan(skewY_ * kRadiansPerDegree));

    Affine toAnchor{1, 0, 0, 1, -anchor.x, -anchor.y};
    Affine scale{scaleX_, 0, 0, scaleY_, 0, 0};
    Affine skew{1, skewY, skewX, 1, 0, 0};
    // Columns: where the x axis and the y axis go.
    Affine turn{static_cast<float>(std::cos(radiansX)), static_cast<float>(-std::sin(radiansX)),
                static_cast<float>(std::sin(radiansY)), static_cast<float>(std::cos(radiansY)), 0, 0};
    Affine toPosition{1, 0, 0, 1, position_.x, position_.y};
    // The rightmost factor applies first. With size 100 x 50, anchor (0.5, 0.5), scale 2 and
    // position (200, 100), the corner (0, 0) goes to (-50, -25), then (-100, -50), then (100, 50).
    return toPosition * turn * skew * scale * toAnchor;
}

Affine Node::nodeToWorldTransform() const {
    Affine transform = nodeToParentTransform();
    for (const Node* ancestor = parent_; ancestor; ancestor = ancestor->parent_) {
        // Each ancestor multiplies from the left, so its transform applies after those below it.
        // Nothing is cached; the cost grows with depth.
        transform = ancestor->nodeToParentTransform() * transform;
    }
    return transform;
}

// Needs an invertible transform, so no scale on the way up may be 0.
Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return nodeToWorldTransform().inverse().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return nodeToWorldTransform().apply(nodePoint);
}

// Covers only the node's own content size; children that reach outside it don't count.
Rect Node::getBoundingBox() const { return transformedBounds(nodeToParentTransform(), Rect(Vec2(), size_)); }

// ---- look ----

bool Node::isVisibleInTree() const {
    for (const Node* node = this; node; node = node->parent_) {
        if (!node->visible_) return false;
    }
    return true;
}

Color3B Node::getDisplayedColor() const {
    // The parent's flag decides, not the node's own, and the climb stops at the first parent that
    // doesn't cascade.
    if (!parent_ || !parent_->cascadeColor_) return color_;
    Color3B above = parent_->getDisplayedColor();
    return {multiply(color_.r, above.r), multiply(color_.g, above.g), multiply(color_.b, above.b)};
}

uint8_t Node::getDisplayedOpacity() const {
    if (!parent_ || !parent_->cascadeOpacity_) return opacity_;
    // With own opacity 128 under a cascading parent displayed at 128 the result is 64; if that
    // parent doesn't cascade it stays 128.
    return multiply(opacity_, parent_->getDisplayedOpacity());
}

// ---- life in the running scene ----

void Node::onEnter() {
    entryTransitionDone_ = false;
    // Set before the walk, so a child added by a callback is entered by addChild itself; the
    // running check keeps a child from entering twice.
    running_ = true;
    resume();
    for (const RefPtr<Node>& child : retained(children_)) {
        if (child->parent_ == this && !child->running_) child->setRunningRecursive(true);
    }
}

// Reverses onEnter: the children leave first, and only then is this node paused and marked as not
// running.
void Node::onExit() {
    for (const RefPtr<Node>& child : retained(children_)) {
        if (child->parent_ == this && child->running_) child->setRunningRecursive(false);
    }
    pause();
    running_ = false;
    entryTransitionDone_ = false;
}

void Node::onEnterTransitionDidFinish() {
    // Set before the walk: a child that a callback adds now gets its finish call from addChild,
    // and it isn't in the copy, so it isn't told twice.
    entryTransitionDone_ = true;
    for (const RefPtr<Node>& child : retained(children_)) {
        if (child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    for (const RefPtr<Node>& child : retained(children_)) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
    }
}

// Runs onEnter / onExit and then the matching hook, so the hook sees the whole override done.
void Node::setRunningRecursive(bool entering) {
    // The hooks run from a copy: a hook may reset itself.
    if (entering) {
        // The base onEnter enters the children, so their hooks run before this node's hook.
        onEnter();
        if (auto hook = onEnterHook) hook();
    } else {
        onExit();
        if (auto hook = onExitHook) hook();
    }
}

void Node::cleanup() {
    RefPtr<Node> keepAlive(this);  // its actions may hold the last reference
    actionManager().removeAllActionsFromTarget(this);
    scheduler().unscheduleAllForTarget(this);
    eventDispatcher().removeEventListenersForTarget(this);
    for (const RefPtr<Node>& child : retained(children_)) child->cleanup();
}

// ---- scheduling ----

void Node::scheduleUpdate() { scheduler().scheduleUpdate(this, paused_); }

void Node::unscheduleUpdate() { scheduler().unscheduleUpdate(this); }

void Node::update(float) {}

void Node::schedule(const std::string& key, std::function<void(float)> callback, float interval,
                    unsigned repeat, float delay) {
    // Passing paused_ makes a schedule created outside the running scene wait until resume.
    scheduler().schedule(std::move(callback), this, key, interval, repeat, delay, paused_);
}

void Node::scheduleOnce(const std::string& key, std::function<void(float)> callback, float delay) {
    // Interval 0 with no extra repeats means a single run once the delay has passed.
    schedule(key, std::move(callback), 0, 0, delay);
}

void Node::unschedule(const std::string& key) { scheduler().unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const { return scheduler().isScheduled(key, this); }

void Node::unscheduleAllCallbacks() { scheduler().unscheduleAllForTarget(this); }

void Node::pause() {
    // Remembered as well as forwarded, because schedules made later start in this state.
    paused_ = true;
    scheduler().pauseTarget(this);
    actionManager().pauseTarget(this);
    eventDispatcher().pauseEventListenersForTarget(this);
}

void Node::resume() {
    paused_ = false;
    scheduler().resumeTarget(this);
    actionManager().resumeTarget(this);
    eventDispatcher().resumeEventListenersForTarget(this);
}

bool Node::isPaused() const { return paused_; }

// ---- drawing ----

void Node::setProgram(ShaderProgram* program) {
    if (program == program_) return;
    if (program) program->retain();
    if (program_) program_->release();
    program_ = program;
}

void Node::draw(Renderer&, const DrawState&) {}

// Displayed values are carried down the visit rather than worked out up the parents.
DrawState Node::drawStateUnder(const DrawState& parent) const {
    // No cascade flag is tested here: the parent's handedDown has already put neutral values in
    // place of what it doesn't pass on.
    return {parent.world * nodeToParentTransform(),
            {multiply(color_.r, parent.color.r), multiply(color_.g, parent.color.g), multiply(color_.b, parent.color.b)},
            multiply(opacity_, parent.opacity)};
}

DrawState Node::handedDown(const DrawState& own) const {
    DrawState down = own;
    // White and 255 are neutral in multiply, so the children show their own values, while this
    // node still draws with its displayed ones.
    if (!cascadeColor_) down.color = Color3B::white();
    if (!cascadeOpacity_) down.opacity = 255;
    return down;
}

void Node::drawWithChildren(Renderer& renderer, const DrawState& own) {
    const DrawState down = handedDown(own);
    // The walk reads the cached order directly, so drawing code must not add, remove or reorder
    // this node's children.
    forEachInDrawingOrder([&] { draw(renderer, own); }, [&](Node* child) { child->visit(renderer, down); });
}

void Node::visit(Renderer& renderer, const DrawState& parent) {
    // Returning here hides the whole subtree, since children are reached only through this call.
    if (!visible_) return;
    drawWithChildren(renderer, drawStateUnder(parent));
}

void Node::visit() {
    // Starts from a default state, so the transforms and colours of any ancestors are left out,
    // but the node's own position still counts.
    if (Renderer* renderer = Director::instance().getRenderer()) visit(*renderer, DrawState{});
}

}  // namespace pf
