// The engine's actions, made by the factories of pf::act. Every factory returns a new
// autoreleased action (null when a required part is null); run it with Node::runAction.
//
// Durations are in seconds. "To" actions go from the value the target has when the action
// starts to the given value; "by" actions add to that start value. Every timed action sets the
// exact end value in its last update, however the frame steps divide its duration.
// Moves by and jumps by add their offset to whatever else moves the node meanwhile, so several
// of them (or one and a move of the caller) can run together in a spawn.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/actions/Action.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace pf {

// How an animation reads and shows frames on its node. The engine has no notion of a frame
// itself, so a sprite passes its own accessors (see frameAccessOf).
struct FrameAccess {
    std::function<Ref*(Node*)> get;  // needed only to restore the original frame
    std::function<void(Node*, Ref*)> set;
};

// Adapts a node class's frame getter and setter, e.g. frameAccessOf(&Sprite::getSpriteFrame,
// &Sprite::setSpriteFrame). The animation must then run on nodes of that class.
template <class NodeT, class FrameT>
FrameAccess frameAccessOf(FrameT* (NodeT::*get)() const, void (NodeT::*set)(FrameT*)) {
    return {[get](Node* node) -> Ref* { return (static_cast<NodeT*>(node)->*get)(); },
            [set](Node* node, Ref* frame) { (static_cast<NodeT*>(node)->*set)(static_cast<FrameT*>(frame)); }};
}

// Frames shown one after another, each for `delayPerFrame` seconds, `loops` times over.
struct Animation {
    std::vector<RefPtr<Ref>> frames;
    float delayPerFrame = 0;
    unsigned loops = 1;
    // Shows the frame the node had before once the animation ends or is stopped.
    bool restoreOriginalFrame = false;
    FrameAccess access;
};

namespace act {

// ---- composition ----
// Runs the actions one after another; null entries are skipped. Instant actions that follow
// each other all run in the same update.
FiniteAction* sequence(const std::vector<FiniteAction*>& actions);
// Runs the actions together; it ends with the longest. Null entries are skipped.
FiniteAction* spawn(const std::vector<FiniteAction*>& actions);
// Runs the action `times` times; every run reads its start values anew, so a move by
// repeated three times ends at exactly three times the offset.
FiniteAction* repeat(FiniteAction* action, unsigned times);
// Runs the action again and again, catching up within one update when a frame is longer than
// a run. A run that takes no time happens once per update.
Action* repeatForever(FiniteAction* action);

// ---- instant ----
FiniteAction* callback(std::function<void()> fn);
// The callback receives the node the action runs on, so a clone acts on its own node.
FiniteAction* callbackWithTarget(std::function<void(Node*)> fn);
FiniteAction* show();
FiniteAction* hide();
FiniteAction* toggleVisibility();
FiniteAction* place(const Vec2& position);
// Removes the node from its parent with cleanup.
FiniteAction* removeSelf();

// ---- timed ----
Tween* delay(float seconds);
Tween* moveTo(float seconds, const Vec2& position);
Tween* moveBy(float seconds, const Vec2& offset);
// `jumps` hops of `height` along the way; the node lands exactly on the end point.
Tween* jumpTo(float seconds, const Vec2& position, float height, unsigned jumps);
Tween* jumpBy(float seconds, const Vec2& offset, float height, unsigned jumps);
// Opacity and colour values in between are rounded to the nearest whole value.
Tween* fadeTo(float seconds, uint8_t opacity);
Tween* fadeIn(float seconds);
Tween* fadeOut(float seconds);
Tween* tintTo(float seconds, const Color3B& color);
// Components are kept within 0..255.
Tween* tintBy(float seconds, int16_t red, int16_t green, int16_t blue);
Tween* scaleTo(float seconds, float scale);
Tween* scaleTo(float seconds, float scaleX, float scaleY);
// Multiplies the start scale.
Tween* scaleBy(float seconds, float factor);
Tween* scaleBy(float seconds, float factorX, float factorY);
// Degrees, clockwise. A rotation to goes straight from the start angle to the given value.
// With two angles the x and y angles turn apart (Node::setRotationX / setRotationY).
Tween* rotateTo(float seconds, float degrees);
Tween* rotateTo(float seconds, float degreesX, float degreesY);
Tween* rotateBy(float seconds, float degrees);
Tween* rotateBy(float seconds, float degreesX, float degreesY);
Tween* skewBy(float seconds, float degreesX, float degreesY);
// Each blink hides the node for the first half of its share of the time and shows it for the
// second; the visibility the node had at the start comes back at the end.
Tween* blink(float seconds, unsigned times);
// Lasts frames × delayPerFrame × loops; null without frames or a setter.
Tween* animate(const Animation& animation);

}  // namespace act
}  // namespace pf
