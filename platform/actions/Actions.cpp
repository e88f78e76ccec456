// Composite and instant actions.
//
// A composite checks isRunning() after every call into a part: a callback inside the part may
// have stopped the whole action, and then nothing more of it may run.
#include "platform/actions/Actions.h"

#include <algorithm>
#include <utility>

#include "platform/core/Node.h"

namespace pf {
namespace {

using Parts = std::vector<RefPtr<FiniteAction>>;

// Holds a reference to each part, as the composite outlives the autorelease of the actions passed
// in.
Parts collectParts(const std::vector<FiniteAction*>& actions) {
    Parts parts;
    for (FiniteAction* action : actions) {
        if (action) parts.emplace_back(action);
    }
    return parts;
}

// Parts carry their own target and progress, so a clone needs its own copies to run apart from the
// original.
Parts cloneParts(const Parts& parts) {
    Parts copies;
    for (const RefPtr<FiniteAction>& part : parts) copies.emplace_back(part->clone());
    return copies;
}

float totalDuration(const Parts& parts) {
    float total = 0;
    for (const RefPtr<FiniteAction>& part : parts) total += part->getDuration();
    return total;
}

float longestDuration(const Parts& parts) {
    float longest = 0;
    for (const RefPtr<FiniteAction>& part : parts) longest = std::max(longest, part->getDuration());
    return longest;
}

// Starts `part` on the target of `whole` when it is not running yet and advances it by `dt`.
// True when the part finished: it is then stopped, and `dt` holds the time it did not use. False
// while the part goes on, or when a callback inside it stopped `whole`.
bool runPart(const Action& whole, FiniteAction& part, double& dt) {
    // A part is not running before its first run and again after each finished one, so this same
    // test makes Repeat start its action afresh, with new start values.
    if (!part.isRunning()) {
        part.start(whole.getTarget());
        if (!whole.isRunning()) return false;
    }
    dt = part.advance(dt);
    // When `whole` was stopped, its onStop() has already stopped the part, so nothing is left to
    // end here.
    if (!whole.isRunning() || !part.isDone()) return false;
    part.stop();
    return true;
}

// Runs its steps in turn, carrying leftover time forward. With steps of 0.3 s and 0.5 s and
// updates of 0.4 s, the first update finishes step one and gives the remaining 0.1 s to step two;
// the second update brings step two to 0.5 s and ends the sequence. Without steps it is done at
// its first update and returns all of `dt`.
class Sequence final : public FiniteAction {
public:
    explicit Sequence(Parts steps) : FiniteAction(totalDuration(steps)), steps_(std::move(steps)) {}

    Sequence* clone() const override { return copied(new Sequence(cloneParts(steps_))); }

    double advance(double dt) override {
        for (; current_ < steps_.size(); ++current_) {
            if (!runPart(*this, *steps_[current_], dt)) return 0;
        }
        markDone();
        return dt;
    }

protected:
    void onStart() override { current_ = 0; }
    void onStop() override {
        // After the last step current_ equals the size, and there is no step left to stop.
        if (current_ < steps_.size()) steps_[current_]->stop();
    }

private:
    Parts steps_;
    size_t current_ = 0;
};

// Starts all its parts together and advances each by the same `dt`. The time left over is the
// smallest remainder among the parts that finish in the last update: with parts of 0.2 s and 0.5 s
// and updates of 0.3 s, the second update runs just the longer part and returns 0.1 s.
class Spawn final : public FiniteAction {
public:
    explicit Spawn(Parts parts) : FiniteAction(longestDuration(parts)), parts_(std::move(parts)) {}

    Spawn* clone() const override { return copied(new Spawn(cloneParts(parts_))); }

    double advance(double dt) override {
        double unused = dt;
        bool allDone = true;
        for (const RefPtr<FiniteAction>& part : parts_) {
            if (!part->isRunning()) continue;  // finished in an earlier update
            const double partUnused = part->advance(dt);
            if (!isRunning()) return 0;
            if (part->isDone()) {
                part->stop();
                unused = std::min(unused, partUnused);
            } else {
                allDone = false;
            }
        }
        if (!allDone) return 0;
        markDone();
        return unused;
    }

protected:
    void onStart() override {
        for (const RefPtr<FiniteAction>& part : parts_) {
            part->start(getTarget());
            // A part's start can stop the whole spawn; starting the others after that would leave
            // them running with nobody to stop them.
            if (!isRunning()) return;
        }
    }
    void onStop() override {
        for (const RefPtr<FiniteAction>& part : parts_) part->stop();
    }

private:
    Parts parts_;
};

// Runs one action again and again by restarting it, not by copying it. An action of 0.4 s repeated
// 3 times lasts 1.2 s; a first update of 0.5 s ends run one and puts 0.1 s into run two. With
// `times` 0 the action is never started and the repeat is done at its first update.
class Repeat final : public FiniteAction {
public:
    Repeat(FiniteAction* action, unsigned times)
        : FiniteAction(action->getDuration() * static_cast<float>(times)), action_(action), times_(times) {}

    Repeat* clone() const override { return copied(new Repeat(action_->clone(), times_)); }

    double advance(double dt) override {
        for (; runs_ < times_; ++runs_) {
            if (!runPart(*this, *action_, dt)) return 0;
        }
        markDone();
        return dt;
    }

protected:
    void onStart() override { runs_ = 0; }
    void onStop() override { action_->stop(); }

private:
    RefPtr<FiniteAction> action_;
    unsigned times_;
    unsigned runs_ = 0;
};

// Never calls markDone(), so it goes on until it is stopped. Deriving from Action rather than
// FiniteAction keeps it out of sequences, spawns and repeats, which take finite parts. With runs
// of 0.25 s, an update of 0.6 s finishes two runs and puts 0.1 s into the third.
class RepeatForever final : public Action {
public:
    explicit RepeatForever(FiniteAction* action) : action_(action) {}

    RepeatForever* clone() const override { return copied(new RepeatForever(action_->clone())); }

    double advance(double dt) override {
        for (;;) {
            if (!runPart(*this, *action_, dt)) return 0;
            // Without time left, or with runs that take none, another run now would never end.
            if (dt <= 0 || action_->getDuration() <= kTimeEpsilon) return 0;
        }
    }

protected:
    void onStop() override { action_->stop(); }

private:
    RefPtr<FiniteAction> action_;
};

class Callback final : public Instant {
public:
    explicit Callback(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    // The clone gets a copy of the function, so pointers and references captured in it still lead
    // to the same objects.
    Callback* clone() const override { return copied(new Callback(fn_)); }

protected:
    void perform() override {
        if (fn_) fn_(getTarget());
    }

private:
    std::function<void(Node*)> fn_;
};

enum class VisibilityChange { Show, Hide, Toggle };

class SetVisibility final : public Instant {
public:
    explicit SetVisibility(VisibilityChange change) : change_(change) {}
    SetVisibility* clone() const override { return copied(new SetVisibility(change_)); }

protected:
    void perform() override {
        Node* node = getTarget();
        switch (change_) {
            case VisibilityChange::Show: node->setVisible(true); break;
            case VisibilityChange::Hide: node->setVisible(false); break;
            // Reads the visibility when the action runs, so each run of a repeated toggle flips it
            // again.
            case VisibilityChange::Toggle: node->setVisible(!node->isVisible()); break;
        }
    }

private:
    VisibilityChange change_;
};

class Place final : public Instant {
public:
    explicit Place(const Vec2& position) : position_(position) {}
    Place* clone() const override { return copied(new Place(position_)); }

protected:
    void perform() override { getTarget()->setPosition(position_); }

private:
    Vec2 position_;
};

class RemoveSelf final : public Instant {
public:
    RemoveSelf* clone() const override { return copied(new RemoveSelf()); }

protected:
    // The action manager keeps the node alive until this update of it returns.
    void perform() override { getTarget()->removeFromParent(true); }
};

}  // namespace

namespace act {

// A list that is empty or holds just nulls still gives a valid action, which finishes at its first
// update.
FiniteAction* sequence(const std::vector<FiniteAction*>& actions) {
    return autoreleasedNew<Sequence>(collectParts(actions));
}

FiniteAction* spawn(const std::vector<FiniteAction*>& actions) {
    return autoreleasedNew<Spawn>(collectParts(actions));
}

// The null returned for a null action can go straight into sequence() or spawn(), which skip it.
FiniteAction* repeat(FiniteAction* action, unsigned times) {
    return action ? autoreleasedNew<Repeat>(action, times) : nullptr;
}

Action* repeatForever(FiniteAction* action) {
    return action ? autoreleasedNew<RepeatForever>(action) : nullptr;
}

FiniteAction* callback(std::function<void()> fn) {
    // Wrapping an empty function in the lambda would give Callback a non-empty one, and calling it
    // would throw std::bad_function_call. Passing null keeps fn_ empty, and perform() then does
    // nothing.
    if (!fn) return autoreleasedNew<Callback>(nullptr);
    return autoreleasedNew<Callback>([fn = std::move(fn)](Node*) { fn(); });
}

FiniteAction* callbackWithTarget(std::function<void(Node*)> fn) {
    return autoreleasedNew<Callback>(std::move(fn));
}

FiniteAction* show() { return autoreleasedNew<SetVisibility>(VisibilityChange::Show); }
FiniteAction* hide() { return autoreleasedNew<SetVisibility>(VisibilityChange::Hide); }
FiniteAction* toggleVisibility() { return autoreleasedNew<SetVisibility>(VisibilityChange::Toggle); }
FiniteAction* place(const Vec2& position) { return autoreleasedNew<Place>(position); }
FiniteAction* removeSelf() { return autoreleasedNew<RemoveSelf>(); }

}  // namespace act
}  // namespace pf
