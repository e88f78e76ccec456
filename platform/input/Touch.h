// A finger on the screen and the one-by-one listener that receives it.
//
// Locations are in scene (world) coordinates of the design resolution, origin bottom-left.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace pf {

class Node;

class Touch {
public:
    Touch(int id, const Vec2& location) : id_(id), start_(location), previous_(location), location_(location) {}

    // Stays the same from began to ended; two fingers down at once have different ids.
    int getId() const { return id_; }
    const Vec2& getLocation() const { return location_; }
    const Vec2& getPreviousLocation() const { return previous_; }
    // Where the finger went down.
    const Vec2& getStartLocation() const { return start_; }
    Vec2 getDelta() const { return location_ - previous_; }

    void moveTo(const Vec2& location) {
        previous_ = location_;
        location_ = location;
    }

private:
    int id_;
    Vec2 start_;
    Vec2 previous_;
    Vec2 location_;
};

// Receives touches one at a time. `onBegan` decides: returning true claims the touch, and only a
// claimed touch delivers its moves, its end or its cancellation to this listener. A listener
// without `onBegan` never claims anything.
class TouchListener : public Ref {
public:
    static TouchListener* create();

    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;

    // Hands every phase to the owner's public onTouchBegan, onTouchMoved, onTouchEnded and
    // onTouchCancelled; the owner outlives its registration.
    template <class Owner>
    void forwardTo(Owner& owner) {
        onBegan = [&owner](const Touch& touch) { return owner.onTouchBegan(touch); };
        onMoved = [&owner](const Touch& touch) { owner.onTouchMoved(touch); };
        onEnded = [&owner](const Touch& touch) { owner.onTouchEnded(touch); };
        onCancelled = [&owner](const Touch& touch) { owner.onTouchCancelled(touch); };
    }

    // A swallowing listener that claims a touch hides it from every listener after it.
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    // A disabled listener is skipped, also for touches it already claimed.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    bool isRegistered() const { return registered_; }
    // The node of a scene-graph listener; null for a fixed-priority one.
    Node* getTarget() const { return target_; }
    int getFixedPriority() const { return fixedPriority_; }
    // Set with the target's pause (see EventDispatcher::pauseEventListenersForTarget).
    bool isPaused() const { return paused_; }

private:
    friend class EventDispatcher;
    TouchListener() = default;

    bool swallow_ = false;
    bool enabled_ = true;
    bool registered_ = false;
    bool paused_ = false;
    Node* target_ = nullptr;
    int fixedPriority_ = 0;
    uint64_t orderOfAddition_ = 0;
};

}  // namespace pf
