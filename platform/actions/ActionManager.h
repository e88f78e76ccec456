// Runs the actions of every node; the director updates it once per frame after the scheduler.
//
// Timing: an action added at any point of a frame starts at the next update() and is advanced
// in that same update by the full time step given to it, so a one-second move at steps of
// 0.25 s ends in the fourth update after it was added. Actions of a target run in the order
// they were added, targets in the order they got their first action.
//
// A target's actions advance only while the target is running (in the running scene) and not
// paused. Removing an action stops it at once and for good, also from inside its own
// callbacks; the action and its target stay alive until the update working on them returns.
#pragma once

#include <cstddef>
#include <memory>

namespace pf {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Retains the action and its target; the action starts on the next update(). `paused`
    // applies when the target has no actions yet. An action already held here (running or
    // waiting to start) is not added again: run a clone instead.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    // Look-ups and removals by tag never match Action::kNoTag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();
    // The first action (in order of addition) with the tag, started or not.
    Action* getActionByTag(int tag, const Node* target) const;
    // Running actions and those waiting for their first update.
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
