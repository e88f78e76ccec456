// Effect steps: the one vocabulary of the effect commands (events, shadows, tiles of the map
// information command, pictures) and the protocol by which their repeats end.
//
// A command line is split at its keyword into step texts. A step reads its keys, builds a main
// list (every change over the step time, run together, starting with a delay of that time so the
// step lasts at least as long), a restore list (the changes back to the look the target had, for
// a repeating step) and a snapshot: a plain node holding the look a stopped repeat takes back.
// Unless "リピート終了時:" is "復元する", the snapshot takes the step's target values.
//
// A step runs in one of three modes: waited for (its end goes on with the command), a repeat
// (asynchronous; an endless cycle tagged 1 with a check at the end of each cycle) or once
// (asynchronous). A stop re-tags a cycle to 2; the check inside the cycle then stops it at that
// place, and the waiting stop polls every 0.01 s until every target's cycle has ended, giving each
// target its snapshot back as soon as its own cycle has.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace pf {
class FiniteAction;
}

namespace effect {

constexpr int kRepeatTag = 1;    // the endless cycle of a repeating step
constexpr int kStoppingTag = 2;  // a cycle asked to stop at its next check
constexpr float kStopPollSeconds = 0.01f;

// The step texts of a command line: the pieces between the occurrences of its keyword, in order,
// empty ones dropped. A keyword followed by anything (a line break alone) is a step.
std::vector<std::string> splitSteps(const std::string& line, const std::string& keyword);

// The keys every effect step reads alike.
struct StepKeys {
    enum class Mode { Waited, Repeating, Once };

    explicit StepKeys(std::string text);
    // The value of the key in the step text: its first occurrence, to the end of its line, trimmed.
    std::string value(const std::string& key) const;
    bool has(const std::string& key) const { return !value(key).empty(); }
    // A repeat needs "非同期:" too; a repeating step without it plays once and is waited for.
    Mode mode() const;

    std::string text;
    float seconds = 0;             // "時間:"
    bool isDefault = false;        // "デフォルト:" "する"
    bool isRepeat = false;         // "リピート:" "する"
    bool isRestoredAtStop = false; // "リピート終了時:" "復元する"
    bool isAsync = false;          // "非同期:" "する"
};

// A count ("跳躍:", "点滅:"): a whole number; below zero counts as none.
unsigned countOf(const std::string& value);
// An opacity ("透明:"): a whole number, its low eight bits.
uint8_t opacityOf(const std::string& value);
// The scale factors of the size keys, all read as decimal numbers: "サイズ:" for both axes, else
// each axis from its own key, 1 for the one not given; none without any of them.
std::optional<pf::Vec2> scalesOf(const StepKeys& keys, const std::string& horizontalKey,
                                 const std::string& verticalKey);

// ---- shakes ----

// "[x,y,p]": amplitudes in pixels and the seconds of each move.
struct ShakeFigure {
    float x = 0;
    float y = 0;
    float moveSeconds = 0;
};
// Reads the text between "[" and the first ",", between that and the next ",", and between that
// and "]" (or the end); a missing part reads 0.
ShakeFigure readShakeFigure(const std::string& value);
// One pass of moves by offsets that ends where it started: up and down, across, or both ways.
pf::FiniteAction* shakePass(const ShakeFigure& figure);
// The seconds a pass counts for: its four or six moves.
float shakePassSeconds(const ShakeFigure& figure);
// Whether a part of this length takes time on the engine's clock: parts within its grain of a
// microsecond end at once, so a count of them would all run in one frame.
bool takesTime(float seconds);
// The passes whose summed lengths first reach `total`, counted in single precision as a running
// sum; none for a total of 0 or less and for passes that take no time (they would never reach it).
unsigned passesToReach(float total, float passSeconds);

// ---- the steps of a command ----

// Carries out one step: `next` goes on with the command (the following step, or the end after
// the last), `end` ends the command at once (a step that has no target).
using StepRunner =
    std::function<void(const StepKeys& keys, const std::function<void()>& next, const std::function<void()>& end)>;
// Runs step `index` of the list with `runStep`; past the last step (or before the first) `end` runs.
void runStepChain(int index, std::vector<std::string> steps, StepRunner runStep, std::function<void()> end);

// ---- one step ----

// The look a step starts from and a stopped repeat goes back to.
struct Look {
    pf::Vec2 position;
    uint8_t opacity = 255;
    pf::Color3B color;
    float scaleX = 1;
    float scaleY = 1;
    static Look of(const pf::Node& node);
};

class Step {
public:
    // Starts the main list with the delay of the step time and snapshots the target's look.
    Step(pf::Node& target, const StepKeys& keys);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

    const StepKeys& keys() const { return keys_; }
    pf::Node& target() const { return *target_; }
    // The look the target has now, which the restore list goes back to.
    const Look& present() const { return present_; }
    // The snapshot the step's target values go into; null when the repeat is to restore the look
    // from before the step ("復元する").
    pf::Node* keptLook() const;
    pf::Node& snapshot() const { return *snapshot_; }

    // The look changes: forward to the value, back to the present value; the snapshot keeps it.
    void fadeTo(uint8_t opacity);
    void tintTo(const pf::Color3B& color);
    void scaleTo(float scaleX, float scaleY);
    // A move in a straight line to the point of the parent's space, and back; other moves of the
    // step (a jump) add to it.
    void moveTo(const pf::Vec2& position);
    // A change forward and the change back, for changes of an executor's own.
    void change(pf::FiniteAction* forward, pf::FiniteAction* back);
    // An action of the main list alone.
    void add(pf::FiniteAction* action);
    // An action that goes both ways: into the main list, and a copy into the restore list of a
    // repeating step once that list holds something (jumps, blinks, shakes, turns).
    void addBothWays(pf::FiniteAction* action);
    // "デフォルト:": both lists start again from the delay, with these changes alone.
    void replaceLists(const std::vector<pf::FiniteAction*>& forward, const std::vector<pf::FiniteAction*>& back);
    // "デフォルト:" of events, tiles and pictures: opacity 255, white, scale 1 by 1, and back to
    // the present look; the snapshot keeps the default look.
    void backToDefaultLook();
    // Whether any change was added beside the delay.
    bool hasChanges() const { return hasChanges_; }

    // The main list as one spawn.
    pf::FiniteAction* spawn();
    // Gives the target the snapshot and runs the endless cycle, tagged 1: the spawn and the
    // check, with the restore list after the check, or before it when the repeat restores.
    void startRepeating();
    // Runs the step as its mode says; `next` goes on with the command: after the step when it is
    // waited for, at once otherwise. A one-shot asynchronous step carries `onceTag`.
    void run(int onceTag, std::function<void()> next);

private:
    pf::RefPtr<pf::Node> target_;
    StepKeys keys_;
    Look present_;
    pf::RefPtr<pf::Node> snapshot_;
    std::vector<pf::FiniteAction*> main_;
    std::vector<pf::FiniteAction*> restore_;
    bool hasChanges_ = false;
};

// ---- stopping repeats ----

// The check at the end of a cycle: stops the node's tag-2 action, if any.
pf::FiniteAction* endOfCycleCheck();
// Asks the node's first cycle (tag 1) to stop at its next check; false when it runs none.
bool askToStop(pf::Node& node);

// Gives a target whose cycle has ended its look back from the snapshot.
using RestoreLook = std::function<void(pf::Node& target, const pf::Node& snapshot)>;
// The waiting stop: each target whose cycle has ended (no tag-2 action) and that carries a
// snapshot gets it back and loses it; while a target is still stopping, the poller polls again
// after 0.01 s; once none is, `done` runs (at once when no target was stopping).
void waitForStops(pf::Node& poller, std::vector<pf::RefPtr<pf::Node>> targets, RestoreLook restore,
                  std::function<void()> done);

// The stop command's part once its targets are known: each target's first cycle is asked to stop
// (a target named twice, once); then the script goes on at once without targets or with
// "非同期:" "する", and otherwise `wait` waits for the targets.
template <class T>
void stopRepeats(std::vector<T*> targets, bool isAsync, const std::function<void()>& goOn,
                 const std::type_identity_t<std::function<void(std::vector<T*>&)>>& wait);

// A target list without duplicates, in the order of the targets' identities.
template <class T>
void keepDistinct(std::vector<T*>& targets) {
    std::sort(targets.begin(), targets.end());
    targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
}

// The targets, each kept alive while a wait holds the list.
template <class T>
std::vector<pf::RefPtr<pf::Node>> retained(const std::vector<T*>& targets) {
    return {targets.begin(), targets.end()};
}

template <class T>
void stopRepeats(std::vector<T*> targets, bool isAsync, const std::function<void()>& goOn,
                 const std::type_identity_t<std::function<void(std::vector<T*>&)>>& wait) {
    keepDistinct(targets);
    for (T* target : targets) askToStop(*target);
    if (targets.empty() || isAsync) {
        goOn();
        return;
    }
    wait(targets);
}

}  // namespace effect
