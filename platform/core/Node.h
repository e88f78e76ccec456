// The scene-graph node: transform, look, children, drawing order, schedules and actions.
//
// Children are drawn in ascending local drawing order; among equal orders, in order of arrival.
// A child that is added again or reordered gets a new arrival number, so it goes last among
// equals. A parent holds one reference to each child.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace pf {

class Action;
class Renderer;
class ShaderProgram;
struct DrawState;

class Node : public Ref {
public:
    static constexpr int kNoTag = -1;

    static Node* create();
    bool init() { return true; }
    ~Node() override;

    // ---- tree ----
    // kNoTag keeps the child's own tag. A child that already has a parent is not added. Adding
    // to a running node enters the child (and finishes its entry when the node's has finished).
    virtual void addChild(Node* child, int localZOrder = 0, int tag = kNoTag);
    void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getParent() const { return parent_; }
    // Children in arrival order; use sortedChildren() for drawing order.
    const std::vector<Node*>& getChildren() const { return children_; }
    // Children in ascending local order, equal orders by arrival. Kept between changes of the
    // children, so copy it before adding, removing or reordering children while walking it.
    const std::vector<Node*>& sortedChildren() const;
    // The one drawing order that drawing and touch order both follow: `child` for each child
    // of local order < 0, then `self`, then `child` for the rest, in sortedChildren() order.
    template <class Self, class Child>
    void forEachInDrawingOrder(Self&& self, Child&& child) const {
        const std::vector<Node*>& order = sortedChildren();
        size_t i = 0;
        for (; i < order.size() && order[i]->localZOrder_ < 0; ++i) child(order[i]);
        self();
        for (; i < order.size(); ++i) child(order[i]);
    }
    size_t getChildrenCount() const { return children_.size(); }
    // First child (in arrival order) with the tag or name; null when none.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // With cleanup the node's actions and schedules (and those of its subtree) stop.
    void removeFromParent(bool cleanup = true);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren(bool cleanup = true);
    void reorderChild(Node* child, int localZOrder);
    int getLocalZOrder() const { return localZOrder_; }
    void setLocalZOrder(int z);  // reorders inside the parent when there is one
    uint64_t getOrderOfArrival() const { return orderOfArrival_; }
    // The scene this node is attached to, or null.
    Node* getRootNode();

    // ---- identity ----
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }
    // An object attached to the node and retained by it (null clears it).
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return userObject_; }
    // A plain integer slot for callers' bookkeeping.
    void setUserData(intptr_t value) { userData_ = value; }
    intptr_t getUserData() const { return userData_; }

    // ---- geometry ----
    virtual void setPosition(const Vec2& p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    // Anchor as a fraction of the content size; (0,0) is the bottom-left corner.
    virtual void setAnchorPoint(const Vec2& a) { anchor_ = a; }
    const Vec2& getAnchorPoint() const { return anchor_; }
    Vec2 getAnchorPointInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }
    // When set, the position names the bottom-left corner whatever the anchor is.
    void setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& s) { size_ = s; }
    const Size& getContentSize() const { return size_; }
    virtual void setScale(float s) { scaleX_ = scaleY_ = s; }
    virtual void setScale(float sx, float sy) { scaleX_ = sx; scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    // Valid when both scales are equal; otherwise the x scale.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise. The rotation turns both axes; the x and y angles turn the node's x
    // axis and its y axis on their own (equal angles are a plain rotation).
    void setRotation(float degrees) { rotationX_ = rotationY_ = degrees; }
    // Valid when both angles are equal; otherwise the x angle.
    float getRotation() const { return rotationX_; }
    void setRotationX(float degrees) { rotationX_ = degrees; }
    void setRotationY(float degrees) { rotationY_ = degrees; }
    float getRotationX() const { return rotationX_; }
    float getRotationY() const { return rotationY_; }
    void setSkewX(float degrees) { skewX_ = degrees; }
    void setSkewY(float degrees) { skewY_ = degrees; }
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    // Transform from this node's space to its parent's, and to the world (the scene).
    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The content rectangle in the parent's space (axis-aligned bounds of the transformed box).
    Rect getBoundingBox() const;

    // ---- look ----
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Visible itself and through every ancestor.
    bool isVisibleInTree() const;
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }
    // Own colour and opacity multiplied with those of every cascading ancestor chain above.
    Color3B getDisplayedColor() const;
    uint8_t getDisplayedOpacity() const;
    // A cascading node passes its displayed colour/opacity down to its children.
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    // ---- life in the running scene ----
    // Called when the node (or an ancestor) joins / leaves a running scene. A node's schedules,
    // actions and listeners run only while it is in the running scene: onEnter resumes them,
    // onExit pauses them, and those made while the node is outside wait for its onEnter.
    virtual void onEnter();
    virtual void onExit();
    // Called when the entry transition of the scene has finished (at once without one).
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    bool isRunning() const { return running_; }
    // Optional hooks that run after the virtual ones, for callers that do not subclass.
    std::function<void()> onEnterHook;
    std::function<void()> onExitHook;

    // Stops every action and schedule of this node and its subtree.
    virtual void cleanup();

    // ---- scheduling (forwarded to the director's scheduler) ----
    // Calls update(dt) once per frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);
    // `interval` 0 means every frame; otherwise the callback runs once per whole elapsed
    // interval and always receives the interval as its time step. `repeat` counts the extra
    // runs after the first (kRepeatForever for no end).
    static constexpr unsigned kRepeatForever = 0xffffffffu;
    void schedule(const std::string& key, std::function<void(float)> callback, float interval = 0,
                  unsigned repeat = kRepeatForever, float delay = 0);
    void scheduleOnce(const std::string& key, std::function<void(float)> callback, float delay);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();
    // Pauses the node's schedules and actions (not its children's).
    virtual void pause();
    virtual void resume();
    bool isPaused() const;

    // ---- actions (forwarded to the director's action manager) ----
    // Never runs anything at once: the action starts on the next action update.
    virtual Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- drawing ----
    // The fragment program the node draws with, with its float uniforms; null for the standard
    // one. The node retains it.
    void setProgram(ShaderProgram* program);
    ShaderProgram* getProgram() const { return program_; }
    // Draws the node and its subtree unless it is invisible. `parent` holds the parent's world
    // transform and the colour and opacity it hands down (its displayed ones when it cascades).
    virtual void visit(Renderer& renderer, const DrawState& parent);
    // The node as the top of a tree, through the director's renderer (into a render texture
    // between its begin and end); nothing without a renderer.
    void visit();
    // Draws the node itself; `own` holds its world transform and displayed colour and opacity.
    virtual void draw(Renderer& renderer, const DrawState& own);

protected:
    Node();
    // Lets subclasses react when a child comes or goes.
    virtual void onChildAdded(Node*) {}
    // The node's own state under its parent's, and what it hands down to its children.
    DrawState drawStateUnder(const DrawState& parent) const;
    DrawState handedDown(const DrawState& own) const;
    // Draws the node and its children in drawing order.
    void drawWithChildren(Renderer& renderer, const DrawState& own);
    Node* parent_ = nullptr;

private:
    void insertChild(Node* child, int localZOrder);
    void detachChild(Node* child, size_t index, bool cleanup);
    void setRunningRecursive(bool entering);

    std::vector<Node*> children_;
    mutable std::vector<Node*> drawOrder_;
    mutable bool drawOrderStale_ = true;
    int localZOrder_ = 0;
    uint64_t orderOfArrival_ = 0;
    int tag_ = kNoTag;
    std::string name_;
    Ref* userObject_ = nullptr;
    intptr_t userData_ = 0;

    Vec2 position_;
    Vec2 anchor_;
    bool ignoreAnchor_ = false;
    Size size_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotationX_ = 0, rotationY_ = 0;
    float skewX_ = 0, skewY_ = 0;

    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeColor_ = false;
    bool cascadeOpacity_ = false;
    ShaderProgram* program_ = nullptr;

    bool running_ = false;
    bool paused_ = true;  // not running yet
    bool entryTransitionDone_ = false;
};

}  // namespace pf
