// Base classes of actions: changes over time that the action manager runs on a node.
//
// Life of an action: the manager starts it on its target at the first action update after
// Node::runAction (start() reads the start values then, not at creation), advances it by each
// frame's time step, and stops it once it is done or when someone stops it. stop() is final:
// after it the action touches its target no more, even when it is stopped from inside one of
// its own callbacks. An action runs on one target at a time; clone() gives a fresh copy for
// another node or another run.
//
// Time is passed down in seconds as double, and a composite action hands the time a finished
// part did not use to the next part in the same update, so long chains keep exact totals.
#pragma once

#include "platform/core/Ref.h"

namespace pf {

class Node;

class Action : public Ref {
public:
    static constexpr int kNoTag = -1;
    // Float time steps that add up to a duration can miss it by rounding; a shortfall below
    // this still ends the action in the frame where it is due.
    static constexpr double kTimeEpsilon = 1e-6;

    int getTag() const { return tag_; }
    // May be changed while the action runs; look-ups by tag see the new value at once.
    void setTag(int tag) { tag_ = tag; }

    // The node the action runs on; null before start() and after stop().
    Node* getTarget() const { return target_; }
    bool isRunning() const { return target_ != nullptr; }
    bool isDone() const { return done_; }

    // An unstarted copy with the same settings and tag, autoreleased.
    virtual Action* clone() const = 0;

    // ---- driving (the action manager and composite actions) ----
    void start(Node* target);
    // Advances a running action by `dt` seconds. Returns the part of `dt` it did not need
    // because it finished on the way (0 while it keeps running).
    virtual double advance(double dt) = 0;
    // Ends the run; does nothing unless running.
    void stop();

protected:
    Action() = default;
    // Reads the start values from the target.
    virtual void onStart() {}
    // Ends the run of parts and undoes temporary looks; the target is still set.
    virtual void onStop() {}
    void markDone() { done_ = true; }
    // Finishes a clone: gives `copy` what it shares with this action (the tag) and
    // autoreleases it.
    template <class T>
    T* copied(T* copy) const {
        copy->tag_ = tag_;
        copy->autorelease();
        return copy;
    }

private:
    friend class ActionManager;
    // Clears the time bookkeeping of a run; for the framework's base classes.
    virtual void resetProgress() {}

    Node* target_ = nullptr;
    int tag_ = kNoTag;
    bool done_ = false;
    // Set while the action manager holds it, so it cannot be scheduled twice.
    Node* managerTarget_ = nullptr;
};

// An action with an end: everything but the endless repeat.
class FiniteAction : public Action {
public:
    float getDuration() const { return duration_; }
    FiniteAction* clone() const override = 0;

protected:
    explicit FiniteAction(float seconds) : duration_(seconds > 0 ? seconds : 0) {}

private:
    float duration_;
};

// A change driven by its progress through its duration: subclasses implement update(progress).
class Tween : public FiniteAction {
public:
    double advance(double dt) final;
    // Applies the change at `progress`: 0 at the start, exactly 1 at the end. An easing may
    // pass values outside 0..1 in between.
    virtual void update(float progress) = 0;
    Tween* clone() const override = 0;

protected:
    explicit Tween(float seconds) : FiniteAction(seconds) {}

private:
    void resetProgress() override { elapsed_ = 0; }

    double elapsed_ = 0;
};

// An action that takes no time: it performs once, at its first update.
class Instant : public FiniteAction {
public:
    double advance(double dt) final;
    Instant* clone() const override = 0;

protected:
    Instant() : FiniteAction(0) {}
    virtual void perform() = 0;
};

}  // namespace pf
