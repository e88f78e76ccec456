/*
 * Registered touch listeners sit in one list, and every new touch gets a freshly sorted copy of
 * those able to receive it. Listeners whose began callback accepts become claimants, stored under
 * the touch id, and later phases go to them alone. Callbacks may re-enter the dispatcher at nearly
 * any point, so deliveries loop over local copies that hold references, and shared lists are made
 * consistent before anything is freed. Flags on the listeners and a serial on each touch tell a
 * running loop what has become outdated. Custom events use a separate list with the same
 * copy-and-flag approach.
 */
#include "platform/input/EventDispatcher.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/core/Node.h"

namespace pf {

TouchListener* TouchListener::create() {
    auto* listener = new TouchListener();
    listener->autorelease();
    return listener;
}

namespace {

Node* rootOf(Node* node) {
    while (node->getParent()) node = node->getParent();
    return node;
}

// Numbers the wanted nodes of a tree in the order they are drawn.
class DrawingOrder {
public:
    explicit DrawingOrder(const std::unordered_set<const Node*>& wanted) : wanted_(wanted) {}

    // Recurses through the tree, letting the node decide when its own turn falls among its
    // children. With a child A of order -1 and a child B of order 1 under P, all wanted, A gets 0,
    // P gets 1 and B gets 2. Unwanted nodes use up no number, but their children are still walked.
    void number(const Node* node) {
        node->forEachInDrawingOrder(
            [&] {
                if (wanted_.count(node)) index_[node] = next_++;
            },
            [&](const Node* child) { number(child); });
    }
    // Throws std::out_of_range for a node that was not numbered, so the root of every wanted node
    // must go through number() first.
    uint64_t indexOf(const Node* node) const { return index_.at(node); }

private:
    const std::unordered_set<const Node*>& wanted_;
    std::unordered_map<const Node*, uint64_t> index_;
    uint64_t next_ = 0;
};

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() { removeAllEventListeners(); }

// ---- touch listeners ----

void EventDispatcher::addTouchListener(TouchListener* listener, Node* target) {
    // A null target has to stop here: registered with one, the listener would count as a
    // fixed-priority listener of priority 0.
    if (target) registerTouchListener(listener, target, 0);
}

void EventDispatcher::addTouchListener(TouchListener* listener, int fixedPriority) {
    registerTouchListener(listener, nullptr, fixedPriority);
}

void EventDispatcher::registerTouchListener(TouchListener* listener, Node* target, int fixedPriority) {
    // Adding a registered listener again changes nothing; it keeps its first target, priority and
    // place. Remove it first to move it.
    if (!listener || listener->registered_) return;
    listener->registered_ = true;
    // Like schedules, a listener follows its node's pause (a node is paused until it first runs).
    listener->paused_ = target && target->isPaused();
    listener->target_ = target;
    listener->fixedPriority_ = fixedPriority;
    listener->orderOfAddition_ = nextListenerOrder_++;
    touchListeners_.emplace_back(listener);
}

void EventDispatcher::removeTouchListener(TouchListener* listener) {
    if (!listener || !listener->registered_) return;
    // Deliveries already under way hold their own copies of the claims, which the clean-up below
    // cannot reach. Clearing this flag is what makes canReceive turn the listener down there.
    listener->registered_ = false;
    listener->target_ = nullptr;
    // The last references may go here, and what a listener's callbacks hold may be freed with it
    // and call back in (a node's destructor removes its listeners): they are let go only once
    // the lists are consistent again. A callback running on the listener holds its own.
    std::vector<Claim> droppedClaims = takeClaimsOf(listener);
    RefPtr<TouchListener> dropped(listener);
    std::erase_if(touchListeners_, [listener](const RefPtr<TouchListener>& l) { return l.get() == listener; });
}

template <class Visit>
void EventDispatcher::forEachTarget(Node* target, bool recursive, const Visit& visit) {
    // Visits the node before its descendants. The visitor must leave the tree alone, because the
    // loop below is still walking the children.
    visit(target);
    if (!recursive) return;
    for (Node* child : target->getChildren()) forEachTarget(child, true, visit);
}

void EventDispatcher::removeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    // Collected first and removed afterwards: removeTouchListener erases from the list being
    // looped over, and freeing a listener can run code that changes the tree. The references also
    // keep the later entries valid if removing an earlier one removes them too.
    std::vector<RefPtr<TouchListener>> doomed;
    forEachTarget(target, recursive, [&](Node* node) {
        for (const auto& listener : touchListeners_)
            if (listener->target_ == node) doomed.push_back(listener);
    });
    for (const auto& listener : doomed) removeTouchListener(listener.get());
}

void EventDispatcher::pauseEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    forEachTarget(target, recursive, [&](Node* node) {
        // Claims on touches in flight survive a pause, but deliver passes over the listener for as
        // long as the flag is set.
        for (const auto& listener : touchListeners_)
            if (listener->target_ == node) listener->paused_ = true;
    });
}

void EventDispatcher::resumeEventListenersForTarget(Node* target, bool recursive) {
    if (!target) return;
    forEachTarget(target, recursive, [&](Node* node) {
        for (const auto& listener : touchListeners_)
            if (listener->target_ == node) listener->paused_ = false;
    });
}

void EventDispatcher::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // Set before the cancellations go out, so a touch begun from inside an onCancelled is dropped.
    // The cancellations themselves still arrive, since deliver does not look at this switch.
    enabled_ = enabled;
    if (!enabled_) cancelAllTouches();
}

bool EventDispatcher::isEnabled() const { return enabled_; }

void EventDispatcher::removeAllEventListeners() {
    // Emptied before anything is let go: freeing a listener may free a node, which calls back in.
    std::vector<RefPtr<TouchListener>> droppedListeners = std::exchange(touchListeners_, {});
    std::map<int, ActiveTouch> droppedTouches = std::exchange(activeTouches_, {});
    std::vector<std::shared_ptr<CustomListener>> droppedCustom = std::exchange(customListeners_, {});
    for (const auto& listener : droppedListeners) {
        // Other holders may keep a listener alive. Resetting it lets it be registered again and
        // stops a delivery that is still looping over its own copies.
        listener->registered_ = false;
        listener->target_ = nullptr;
    }
    for (const auto& listener : droppedCustom) listener->removed = true;
}

// ---- touch delivery ----

bool EventDispatcher::canReceive(const TouchListener& listener) {
    if (!listener.registered_ || !listener.enabled_) return false;
    // Pause and running state matter only to listeners with a node; a fixed-priority listener
    // needs just to be registered and enabled.
    return !listener.target_ || (!listener.paused_ && listener.target_->isRunning());
}

// Returns a snapshot holding a reference to each listener and its node, so callbacks may change
// the registrations while the caller loops. Fixed priorities -2, -1 and 3 plus listeners on node A
// and on node B drawn above it come out as -2, -1, B, A, 3.
std::vector<EventDispatcher::Claim> EventDispatcher::touchListenersInOfferOrder() const {
    std::vector<TouchListener*> before, sceneGraph, after;
    std::unordered_set<const Node*> targets;
    std::vector<Node*> roots;
    for (const auto& listener : touchListeners_) {
        if (!canReceive(*listener)) continue;
        if (Node* target = listener->target_) {
            sceneGraph.push_back(listener.get());
            targets.insert(target);
            Node* root = rootOf(target);
            if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
        } else {
            (listener->fixedPriority_ < 0 ? before : after).push_back(listener.get());
        }
    }

    auto byPriority = [](const TouchListener* a, const TouchListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        return a->orderOfAddition_ < b->orderOfAddition_;
    };
    std::sort(before.begin(), before.end(), byPriority);
    std::sort(after.begin(), after.end(), byPriority);

    DrawingOrder drawing(targets);
    // Numbering continues from one tree to the next. Nodes in a later root therefore get higher
    // numbers and are offered the touch before those of an earlier root.
    for (const Node* root : roots) drawing.number(root);
    std::sort(sceneGraph.begin(), sceneGraph.end(), [&](const TouchListener* a, const TouchListener* b) {
        uint64_t drawnA = drawing.indexOf(a->target_), drawnB = drawing.indexOf(b->target_);
        // Descending, so the node drawn last comes first. Equal numbers mean the same node, where
        // the order of addition decides.
        if (drawnA != drawnB) return drawnA > drawnB;
        return a->orderOfAddition_ < b->orderOfAddition_;
    });

    std::vector<Claim> ordered;
    ordered.reserve(before.size() + sceneGraph.size() + after.size());
    for (const auto* group : {&before, &sceneGraph, &after})
        for (TouchListener* listener : *group) ordered.push_back({listener, listener->target_});
    return ordered;
}

// The id alone is not enough, because ids are reused. If a callback cancels touch 0 and begins
// another touch 0, the id is found again but with a new serial, and the older delivery stops.
bool EventDispatcher::isTouchStillActive(int id, uint64_t serial) const {
    auto it = activeTouches_.find(id);
    return it != activeTouches_.end() && it->second.serial == serial;
}

std::vector<EventDispatcher::Claim> EventDispatcher::takeClaimsOf(const TouchListener* listener) {
    std::vector<Claim> taken;
    for (auto& [id, active] : activeTouches_) {
        auto& claimants = active.claimants;
        // The partition is stable so that the remaining claimants keep their offer order: taking B
        // out of A, B, C leaves A, C. The claims are moved out rather than destroyed, as freeing
        // them here could call back in during the loop over the touches.
        const auto first = std::stable_partition(claimants.begin(), claimants.end(),
                                                 [listener](const Claim& c) { return c.listener.get() != listener; });
        std::move(first, claimants.end(), std::back_inserter(taken));
        claimants.erase(first, claimants.end());
    }
    return taken;
}

void EventDispatcher::deliver(const Claim& claim, const std::function<void(const Touch&)> TouchListener::*phase,
                              const Touch& touch) {
    // Checked again at each delivery, since an earlier callback may have removed, disabled or
    // paused this listener.
    if (!canReceive(*claim.listener)) return;
    // A copy, so a callback may replace itself while it runs.
    const std::function<void(const Touch&)> callback = (*claim.listener).*phase;
    if (callback) callback(touch);
}

void EventDispatcher::cancelAllTouches() {
    std::map<int, ActiveTouch> inFlight;
    // Callbacks then find no active touches, and nothing they do can invalidate the loop below.
    inFlight.swap(activeTouches_);
    for (const auto& [id, active] : inFlight)
        for (const Claim& claim : active.claimants) deliver(claim, &TouchListener::onCancelled, active.touch);
}

void EventDispatcher::dispatchTouchBegan(int id, const Vec2& location) {
    if (!enabled_) return;
    if (auto stale = activeTouches_.find(id); stale != activeTouches_.end()) {
        // Copied, because dispatchTouchCancelled erases the entry while it still needs the
        // location.
        const Vec2 lastLocation = stale->second.touch.getLocation();
        dispatchTouchCancelled(id, lastLocation);
    }

    const Touch touch(id, location);
    const uint64_t serial = nextTouchSerial_++;
    // Entered before the first offer so that a callback can cancel or end this very touch; the
    // loop notices through the serial.
    activeTouches_.insert_or_assign(id, ActiveTouch{touch, serial, {}});
    for (const Claim& candidate : touchListenersInOfferOrder()) {
        if (!isTouchStillActive(id, serial)) return;  // cancelled from inside a callback
        TouchListener& listener = *candidate.listener;
        if (!canReceive(listener)) continue;
        const std::function<bool(const Touch&)> began = listener.onBegan;  // may replace itself
        if (!began || !began(touch)) continue;
        if (!isTouchStillActive(id, serial)) {
            // Its began was accepted, so it hears about the cancellation like the earlier claimants.
            deliver(candidate, &TouchListener::onCancelled, touch);
            return;
        }
        // A listener that removed itself during began gets no claim: its removal has already run
        // and would not take out one added now. Its swallow setting still counts below.
        if (listener.registered_) activeTouches_.at(id).claimants.push_back(candidate);
        if (listener.swallow_) break;
    }
    // A touch nobody claimed is forgotten, so its moves and its end return early.
    if (isTouchStillActive(id, serial) && activeTouches_.at(id).claimants.empty()) activeTouches_.erase(id);
}

void EventDispatcher::dispatchTouchMoved(int id, const Vec2& location) {
    if (!enabled_) return;
    auto it = activeTouches_.find(id);
    if (it == activeTouches_.end()) return;
    it->second.touch.moveTo(location);
    const Touch touch = it->second.touch;
    const uint64_t serial = it->second.serial;
    // A callback may erase the touch or change its claimants, so neither the iterator nor the
    // stored list is used once callbacks start.
    const std::vector<Claim> claimants = it->second.claimants;
    for (const Claim& claim : claimants) {
        if (!isTouchStillActive(id, serial)) return;
        deliver(claim, &TouchListener::onMoved, touch);
    }
}

void EventDispatcher::dispatchTouchEnded(int id, const Vec2& location) {
    if (!enabled_) return;
    auto it = activeTouches_.find(id);
    if (it == activeTouches_.end()) return;
    ActiveTouch ending = std::move(it->second);
    // Erased before the callbacks, so that one of them can begin a new touch with the same id
    // without cancelling this one.
    activeTouches_.erase(it);
    ending.touch.moveTo(location);
    for (const Claim& claim : ending.claimants) {
        // Switching the dispatcher off from an earlier callback cancels the rest.
        deliver(claim, enabled_ ? &TouchListener::onEnded : &TouchListener::onCancelled, ending.touch);
    }
}

void EventDispatcher::dispatchTouchCancelled(int id, const Vec2& location) {
    auto it = activeTouches_.find(id);
    if (!enabled_ || it == activeTouches_.end()) return;
    ActiveTouch cancelled = std::move(it->second);
    activeTouches_.erase(it);
    cancelled.touch.moveTo(location);
    for (const Claim& claim : cancelled.claimants) deliver(claim, &TouchListener::onCancelled, cancelled.touch);
}

void EventDispatcher::tap(const Vec2& location, int id) {
    dispatchTouchBegan(id, location);
    dispatchTouchEnded(id, location);
}

// ---- custom events ----

EventDispatcher::CustomListenerId EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                                          CustomCallback callback) {
    // Ids count up from 1 and removal does not free them for reuse, so an old id cannot hit a
    // newer listener.
    CustomListenerId id = nextCustomId_++;
    customListeners_.push_back(std::make_shared<CustomListener>(CustomListener{id, eventName, std::move(callback)}));
    return id;
}

void EventDispatcher::removeCustomEventListener(CustomListenerId id) {
    removeCustomListenersWhere([id](const CustomListener& l) { return l.id == id; });
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    removeCustomListenersWhere([&eventName](const CustomListener& l) { return l.eventName == eventName; });
}

void EventDispatcher::removeCustomListenersWhere(const std::function<bool(const CustomListener&)>& match) {
    // Kept until the list is consistent again: what a callback holds may call back in when freed.
    std::vector<std::shared_ptr<CustomListener>> removed;
    std::erase_if(customListeners_, [&](const std::shared_ptr<CustomListener>& l) {
        if (!match(*l)) return false;
        // A dispatch under way may hold this listener in its own copy; the flag keeps it from
        // being called there.
        l->removed = true;
        removed.push_back(l);
        return true;
    });
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The copy keeps each callback alive while it runs, even if it removes its own listener.
    std::vector<std::shared_ptr<CustomListener>> receivers;
    // Receivers are fixed before the first call, so a listener added by a callback hears the next
    // event, not this one.
    for (const auto& listener : customListeners_)
        if (listener->eventName == eventName) receivers.push_back(listener);
    for (const auto& listener : receivers)
        if (!listener->removed && listener->callback) listener->callback(userData);
}

}  // namespace pf
