// Delivers touches and custom events to listeners.
//
// Touch order. A new touch is offered to listeners in this order:
//   1. fixed-priority listeners with a priority below 0, lowest priority first;
//   2. scene-graph listeners, the node drawn on top first: the reverse of the drawing order of the
//      whole tree the node belongs to, where each node draws its children of local order < 0
//      (in sortedChildren order) before itself and the rest after itself;
//   3. fixed-priority listeners with a priority of 0 or more, lowest priority first.
// Equal places (same priority, or several listeners on one node) keep the order of addition.
// A scene-graph listener takes part only while its node is running and not paused (its listeners
// pause and resume with the node); whether the node is visible is for the listener itself to
// check (menus do).
// Offering stops at the first swallowing listener that claims the touch. Moves, the end and a
// cancellation go, in the same order, only to the listeners that claimed the touch.
//
// Listeners may be added or removed from inside any callback: a listener added during a delivery
// is offered the next touch, a removed one gets nothing more. A listener and its node are kept
// alive until the callback running on them returns, and a callback may replace or clear itself.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/input/Touch.h"
#include "platform/core/Types.h"

namespace pf {

class Node;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // ---- touch listeners (the dispatcher retains each registered listener) ----
    // Scene-graph priority: ordered by where `target` is drawn. The target is not retained;
    // cleaning the node up removes the listener.
    void addTouchListener(TouchListener* listener, Node* target);
    // Fixed priority: see the order above.
    void addTouchListener(TouchListener* listener, int fixedPriority);
    void removeTouchListener(TouchListener* listener);
    size_t touchListenerCount() const { return touchListeners_.size(); }

    // Drops every listener attached to the node (called when a node is cleaned up).
    void removeEventListenersForTarget(Node* target, bool recursive = false);
    // Pauses / resumes the node's listeners together with its schedules and actions.
    void pauseEventListenersForTarget(Node* target, bool recursive = false);
    void resumeEventListenersForTarget(Node* target, bool recursive = false);
    // Whole-dispatcher switch; the director turns it off while a transition runs. Turning it off
    // cancels the touches in flight (their claimants get onCancelled) and drops every touch
    // until it is turned on again. Custom events are not affected.
    void setEnabled(bool enabled);
    bool isEnabled() const;

    // ---- touch input (the platform layer and tests feed these) ----
    // Points are scene coordinates of the design resolution, origin bottom-left. A began for an
    // id that is still down cancels the old touch first; moves and ends of unknown ids are ignored.
    void dispatchTouchBegan(int id, const Vec2& location);
    void dispatchTouchMoved(int id, const Vec2& location);
    void dispatchTouchEnded(int id, const Vec2& location);
    void dispatchTouchCancelled(int id, const Vec2& location);
    // Began and ended at one point.
    void tap(const Vec2& location, int id = 0);

    // ---- custom events, by name ----
    using CustomListenerId = uint64_t;
    using CustomCallback = std::function<void(void* userData)>;
    // Listeners of one name are called in order of addition.
    CustomListenerId addCustomEventListener(const std::string& eventName, CustomCallback callback);
    void removeCustomEventListener(CustomListenerId id);
    void removeCustomEventListeners(const std::string& eventName);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // Every touch and custom listener, and every touch in flight (without callbacks).
    void removeAllEventListeners();

private:
    struct Claim {
        RefPtr<TouchListener> listener;
        RefPtr<Node> target;
    };
    struct ActiveTouch {
        Touch touch;
        uint64_t serial;
        std::vector<Claim> claimants;
    };
    struct CustomListener {
        CustomListenerId id;
        std::string eventName;
        CustomCallback callback;
        bool removed = false;
    };

    void registerTouchListener(TouchListener* listener, Node* target, int fixedPriority);
    std::vector<Claim> touchListenersInOfferOrder() const;
    bool isTouchStillActive(int id, uint64_t serial) const;
    // Takes the listener's claims out of every touch in flight; the caller lets them go.
    std::vector<Claim> takeClaimsOf(const TouchListener* listener);
    void cancelAllTouches();
    void removeCustomListenersWhere(const std::function<bool(const CustomListener&)>& match);
    static bool canReceive(const TouchListener& listener);
    static void deliver(const Claim& claim, const std::function<void(const Touch&)> TouchListener::*phase,
                        const Touch& touch);
    template <class Visit>
    static void forEachTarget(Node* target, bool recursive, const Visit& visit);

    bool enabled_ = true;
    uint64_t nextListenerOrder_ = 0;
    uint64_t nextTouchSerial_ = 0;
    std::vector<RefPtr<TouchListener>> touchListeners_;
    std::map<int, ActiveTouch> activeTouches_;
    CustomListenerId nextCustomId_ = 1;
    std::vector<std::shared_ptr<CustomListener>> customListeners_;
};

}  // namespace pf
