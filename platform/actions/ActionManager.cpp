/*
 * Keeps one record per node, holding its actions in order of addition, and steps the records on
 * each update. Adding only queues an entry; the first update that may run it both starts and
 * advances it, and a finished action leaves by the same path as one removed by a caller. Removal
 * stops the action at once but leaves the marked entry in place, so indexes held by loops further
 * up the call stack stay valid. The busy count shared by these calls tells when the outermost one
 * ends and the lists can be compacted.
 */
#include "platform/actions/ActionManager.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/actions/Action.h"
#include "platform/services/Log.h"
#include "platform/core/Node.h"
#include "platform/core/Ref.h"

namespace pf {

// Callbacks run by actions may add and remove actions, or free nodes, at any moment. While an
// update or a removal is in progress (busy), entries are therefore only marked as removed;
// they are erased, and released, once the outermost such call returns.
struct ActionManager::Impl {
    // A removed entry can stand beside a live one for the same action, when a callback removes the
    // action and adds it again before compaction.
    struct Entry {
        RefPtr<Action> action;
        uint64_t firstUpdate;  // number of the first update that may run it
        bool started = false;
        bool removed = false;
    };

    // Held through unique_ptr, so its address stays the same while `targets` grows; byNode and
    // withRemovedEntries point to it.
    struct TargetActions {
        RefPtr<Node> target;
        std::vector<Entry> entries;
        bool paused = false;
        // True while the record is listed in withRemovedEntries, so it is listed once however many
        // of its entries go.
        bool hasRemoved = false;
    };

    // Scopes nest: when a callback inside an update removes an action, the count goes from 1 to 2
    // and back, and nothing is compacted until the update's own scope brings it to 0.
    class BusyScope {
    public:
        explicit BusyScope(Impl& impl) : impl_(impl) { ++impl_.busy; }
        ~BusyScope() {
            if (--impl_.busy == 0 && !impl_.withRemovedEntries.empty()) impl_.compact();
        }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        Impl& impl_;
    };

    std::vector<std::unique_ptr<TargetActions>> targets;  // in order of their first action
    std::unordered_map<const Node*, TargetActions*> byNode;
    std::vector<TargetActions*> withRemovedEntries;
    uint64_t updateCount = 0;
    int busy = 0;

    TargetActions* find(const Node* node) const {
        auto it = byNode.find(node);
        return it == byNode.end() ? nullptr : it->second;
    }

    void remove(TargetActions& actions, size_t index) {
        BusyScope scope(*this);
        Entry& entry = actions.entries[index];
        entry.removed = true;
        // Cleared before stop(), so a callback run by stop() can already add the action again.
        entry.action->managerTarget_ = nullptr;
        if (!actions.hasRemoved) withRemovedEntries.push_back(&actions);
        actions.hasRemoved = true;
        entry.action->stop();  // last use of `entry`: callbacks may move it
    }

    // Removes the entries that exist now and match; ones added meanwhile by callbacks stay.
    template <class Match>
    void removeMatching(TargetActions& actions, Match match, bool onlyFirst) {
        BusyScope scope(*this);
        // Fixed before the first removal: a callback that adds a matching action each time one is
        // stopped would otherwise keep the loop going.
        const size_t count = actions.entries.size();
        for (size_t i = 0; i < count; ++i) {
            const Entry& entry = actions.entries[i];
            if (entry.removed || !match(*entry.action)) continue;
            remove(actions, i);
            if (onlyFirst) return;
        }
    }

    // Plain pointers are safe here: nothing is released while busy. Entries are indexed anew
    // after every call out, because callbacks may add entries and so move them.
    void stepTarget(TargetActions& actions, double dt) {
        Node* target = actions.target.get();
        for (size_t i = 0; i < actions.entries.size(); ++i) {
            // Checked before each entry, because an earlier action may have paused the target or
            // taken it out of the running scene.
            if (actions.paused || !target->isRunning()) return;
            // An action added during update 7 gets firstUpdate 8 and is passed over by this loop,
            // even though the loop reads the grown size.
            if (actions.entries[i].removed || actions.entries[i].firstUpdate > updateCount) continue;
            Action* action = actions.entries[i].action.get();
            if (!actions.entries[i].started) {
                actions.entries[i].started = true;
                action->start(target);
                if (actions.entries[i].removed) continue;
            }
            // The unused time is dropped: actions of one target run side by side, so there is no
            // next part to take it.
            action->advance(dt);
            // An entry removed during advance() must not be removed again: that would clear
            // managerTarget_ and stop an action which a callback may have added anew.
            if (!actions.entries[i].removed && action->isDone()) remove(actions, i);
        }
    }

    void compact() {
        // Released last, after the lists are consistent again: releasing may call back in.
        std::vector<std::unique_ptr<TargetActions>> releasedTargets;
        // Declared after releasedTargets and so destroyed before it: the actions go while their
        // nodes are still held.
        std::vector<RefPtr<Action>> releasedActions;
        bool targetEmptied = false;
        for (TargetActions* actions : std::exchange(withRemovedEntries, {})) {
            actions->hasRemoved = false;
            std::vector<Entry> kept;
            for (Entry& entry : actions->entries) {
                if (entry.removed) {
                    releasedActions.push_back(std::move(entry.action));
                } else {
                    kept.push_back(std::move(entry));
                }
            }
            actions->entries = std::move(kept);
            targetEmptied = targetEmptied || actions->entries.empty();
        }
        if (!targetEmptied) return;
        std::vector<std::unique_ptr<TargetActions>> keptTargets;
        for (std::unique_ptr<TargetActions>& actions : targets) {
            // A record that gained a new action while its old ones were removed is not empty here,
            // so it keeps its place in the order and its paused flag.
            if (actions->entries.empty()) {
                // Must come before the move, as the key is read through the record.
                byNode.erase(actions->target.get());
                releasedTargets.push_back(std::move(actions));
            } else {
                keptTargets.push_back(std::move(actions));
            }
        }
        targets = std::move(keptTargets);
    }
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

// Stops the actions while impl_ still exists, since their callbacks may call the manager.
ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    if (action->managerTarget_) {
        Log::write("an action runs on one node at a time: run a clone of it instead");
        return;
    }
    Impl::TargetActions* actions = impl_->find(target);
    if (!actions) {
        auto created = std::make_unique<Impl::TargetActions>();
        created->target = target;
        // Used for a new record only; an existing one keeps the flag last set by pauseTarget() or
        // resumeTarget().
        created->paused = paused;
        actions = created.get();
        impl_->byNode.emplace(target, actions);
        impl_->targets.push_back(std::move(created));
    }
    actions->entries.push_back({action, impl_->updateCount + 1});
    action->managerTarget_ = target;
}

// Finds the record through managerTarget_, not getTarget(), so an action still waiting for its
// first update can be removed too.
void ActionManager::removeAction(Action* action) {
    if (!action || !action->managerTarget_) return;
    Impl::TargetActions* actions = impl_->find(action->managerTarget_);
    if (!actions) return;
    impl_->removeMatching(*actions, [action](const Action& candidate) { return &candidate == action; }, true);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Impl::TargetActions* actions = impl_->find(target);
    if (!actions || tag == Action::kNoTag) return;
    impl_->removeMatching(*actions, [tag](const Action& candidate) { return candidate.getTag() == tag; }, true);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Impl::TargetActions* actions = impl_->find(target);
    if (!actions || tag == Action::kNoTag) return;
    impl_->removeMatching(*actions, [tag](const Action& candidate) { return candidate.getTag() == tag; }, false);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Impl::TargetActions* actions = impl_->find(target);
    if (!actions) return;
    impl_->removeMatching(*actions, [](const Action&) { return true; }, false);
}

void ActionManager::removeAllActions() {
    // Holds off compaction between targets, which would shift or shrink the list this loop walks
    // by index.
    Impl::BusyScope scope(*impl_);
    const size_t count = impl_->targets.size();
    for (size_t i = 0; i < count; ++i) {
        impl_->removeMatching(*impl_->targets[i], [](const Action&) { return true; }, false);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Impl::TargetActions* actions = impl_->find(target);
    if (!actions || tag == Action::kNoTag) return nullptr;
    for (const Impl::Entry& entry : actions->entries) {
        if (!entry.removed && entry.action->getTag() == tag) return entry.action.get();
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Impl::TargetActions* actions = impl_->find(target);
    if (!actions) return 0;
    size_t count = 0;
    for (const Impl::Entry& entry : actions->entries) count += entry.removed ? 0 : 1;
    return count;
}

// Does nothing for a node without actions, as no record exists to hold the flag. The flag is also
// lost when the node's last action is compacted away.
void ActionManager::pauseTarget(Node* target) {
    if (Impl::TargetActions* actions = impl_->find(target)) actions->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Impl::TargetActions* actions = impl_->find(target)) actions->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Impl::TargetActions* actions = impl_->find(target);
    return actions && actions->paused;
}

void ActionManager::update(float dt) {
    Impl::BusyScope scope(*impl_);
    // Raised before stepping, so entries queued since the last update, which carry the old count
    // plus 1, become due now.
    ++impl_->updateCount;
    // Targets that get their first action during the update are appended and skipped: their
    // actions may not start before the next update anyway.
    const size_t count = impl_->targets.size();
    for (size_t i = 0; i < count; ++i) impl_->stepTarget(*impl_->targets[i], dt);
}

}  // namespace pf
