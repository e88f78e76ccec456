/*
 * Turns the texts of effect commands into actions on nodes and carries their repeats through to an
 * orderly end. runStepChain parses one step text into StepKeys and hands it to the caller's
 * runner, which fills a Step with changes and runs it; the continuation passed along brings
 * control back for the following index. What a later stop needs lives on the target node itself:
 * the tag of its cycle and the snapshot in its user object. askToStop changes the tag,
 * endOfCycleCheck reacts to it from inside the cycle, and waitForStops hands the snapshot back.
 */
#include "present/EffectSteps.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "platform/actions/Actions.h"
#include "text/TagString.h"

namespace effect {

namespace {

constexpr const char* kYes = "する";
constexpr const char* kRestore = "復元する";

// The text from just after `start` up to `end` or the end of the text; "" without a start.
std::string textAfter(const std::string& text, size_t start, size_t end) {
    // Without this test npos + 1 would wrap to 0 and the whole text would count as the part.
    if (start == std::string::npos) return "";
    return text.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// A copy of an action for a second list.
pf::FiniteAction* copyOf(pf::FiniteAction* action) { return action ? action->clone() : nullptr; }

}  // namespace

std::vector<std::string> splitSteps(const std::string& line, const std::string& keyword) {
    return CF::toVectorString(line, keyword);
}

// ---- keys ----

StepKeys::StepKeys(std::string stepText) : text(std::move(stepText)) {
    // value() searches the text member, which the initializer has filled by now. The flags below
    // need the exact word; other text leaves them false.
    seconds = CF::toFloat(value("時間:"));
    isDefault = value("デフォルト:") == kYes;
    isRepeat = value("リピート:") == kYes;
    isRestoredAtStop = value("リピート終了時:") == kRestore;
    isAsync = value("非同期:") == kYes;
}

std::string StepKeys::value(const std::string& key) const { return CF::getTagValue(text, key, "\n"); }

StepKeys::Mode StepKeys::mode() const {
    if (!isAsync) return Mode::Waited;
    return isRepeat ? Mode::Repeating : Mode::Once;
}

// Clamped before the cast, since -1 would otherwise become the largest unsigned number.
unsigned countOf(const std::string& value) { return unsigned(std::max(CF::toInt(value), 0)); }

// Values outside 0 to 255 wrap instead of clamping: 256 gives 0, 300 gives 44 and -1 gives 255.
uint8_t opacityOf(const std::string& value) { return static_cast<uint8_t>(CF::toInt(value) & 0xff); }

std::optional<pf::Vec2> scalesOf(const StepKeys& keys, const std::string& horizontalKey,
                                 const std::string& verticalKey) {
    const std::string both = keys.value("サイズ:");
    const std::string horizontal = keys.value(horizontalKey);
    const std::string vertical = keys.value(verticalKey);
    if (!both.empty()) return pf::Vec2(CF::toFloat(both), CF::toFloat(both));
    if (horizontal.empty() && vertical.empty()) return std::nullopt;
    // With only a horizontal value of 2 the result is (2, 1).
    return pf::Vec2(horizontal.empty() ? 1 : CF::toFloat(horizontal), vertical.empty() ? 1 : CF::toFloat(vertical));
}

// ---- shakes ----

ShakeFigure readShakeFigure(const std::string& value) {
    const size_t open = value.find('[');
    const size_t first = value.find(',');
    const size_t second = first == std::string::npos ? std::string::npos : value.find(',', first + 1);
    const size_t close = second == std::string::npos ? std::string::npos : value.find(']', second + 1);
    ShakeFigure figure;
    // For "[4,0,0.05]" the marks are at 0, 2, 4 and 9, giving x 4, y 0 and 0.05 seconds. The
    // comparison also covers a missing bracket (npos is never smaller) and a bracket after the
    // comma, where the length would underflow. Without a comma, "[4" still reads 4.
    figure.x = CF::toFloat(open < first ? textAfter(value, open, first) : "");
    figure.y = CF::toFloat(textAfter(value, first, second));
    figure.moveSeconds = CF::toFloat(textAfter(value, second, close));
    return figure;
}

pf::FiniteAction* shakePass(const ShakeFigure& f) {
    std::vector<pf::Vec2> offsets;
    // In each branch the offsets must sum to zero, or repeated passes would drift. With x 4 and y
    // 2 the last branch visits (-4,2), (-4,0), (4,2), (-4,-2), (-4,2) and (0,0). Two zero
    // amplitudes land in this first branch: four moves that go nowhere but still take their time.
    if (f.x == 0) {
        offsets = {{0, f.y}, {0, -f.y}, {0, -f.y}, {0, f.y}};
    } else if (f.y == 0) {
        offsets = {{f.x, 0}, {-f.x, 0}, {-f.x, 0}, {f.x, 0}};
    } else {
        offsets = {{-f.x, f.y}, {0, -f.y}, {2 * f.x, f.y}, {-2 * f.x, -2 * f.y}, {0, 2 * f.y}, {f.x, -f.y}};
    }
    std::vector<pf::FiniteAction*> moves;
    for (const pf::Vec2& offset : offsets) moves.push_back(pf::act::moveBy(f.moveSeconds, offset));
    return pf::act::sequence(moves);
}

// The factors must match the number of offsets in shakePass, because callers derive the repeat
// count from this length. At 0.05 seconds a move, a pass lasts 0.3 or 0.2 seconds.
float shakePassSeconds(const ShakeFigure& f) { return (f.x != 0 && f.y != 0 ? 6 : 4) * f.moveSeconds; }

bool takesTime(float seconds) { return seconds > pf::Action::kTimeEpsilon; }

unsigned passesToReach(float total, float passSeconds) {
    if (total <= 0 || passSeconds <= 0) return 0;
    // Far beyond what a running sum can count exactly, the quotient stands in for it.
    constexpr double kCountedExactly = 1 << 20;
    const double estimate = std::ceil(double(total) / double(passSeconds));
    // Small passes can stop changing a large float sum, so the loop below might never end. The cap
    // comes before the cast because converting a double beyond the unsigned range is undefined.
    if (estimate > kCountedExactly) return unsigned(std::min(estimate, double(UINT_MAX)));
    unsigned passes = 0;
    // A total of 1 with passes of 0.4 sums to 0.4, 0.8 and 1.2, so the count is 3: the last pass
    // may overshoot.
    for (float sum = 0; sum < total; sum += passSeconds) ++passes;
    return passes;
}

// ---- the steps of a command ----

void runStepChain(int index, std::vector<std::string> steps, StepRunner runStep, std::function<void()> end) {
    if (index < 0 || size_t(index) >= steps.size()) {
        end();
        return;
    }
    const StepKeys keys(steps[size_t(index)]);
    // Captured by value, since a waited step calls this frames later, when this call's locals are
    // gone. The keys are not captured, so a runner that needs them later must copy them, as Step
    // does.
    const std::function<void()> next = [index, steps, runStep, end] { runStepChain(index + 1, steps, runStep, end); };
    runStep(keys, next, end);
}

// ---- one step ----

Look Look::of(const pf::Node& node) {
    return {node.getPosition(), node.getOpacity(), node.getColor(), node.getScaleX(), node.getScaleY()};
}

// The look is read once, here. present_ stays as the values to return to, while snapshot_ starts
// equal and may be overwritten by the change methods.
Step::Step(pf::Node& target, const StepKeys& keys)
    : target_(&target), keys_(keys), present_(Look::of(target)), snapshot_(pf::Node::create()) {
    snapshot_->setPosition(present_.position);
    snapshot_->setOpacity(present_.opacity);
    snapshot_->setColor(present_.color);
    snapshot_->setScale(present_.scaleX, present_.scaleY);
    main_.push_back(pf::act::delay(keys_.seconds));
}

Step::~Step() = default;

// On null the change methods leave the snapshot as the constructor filled it.
pf::Node* Step::keptLook() const { return keys_.isRestoredAtStop ? nullptr : snapshot_.get(); }

void Step::fadeTo(uint8_t opacity) {
    change(pf::act::fadeTo(keys_.seconds, opacity), pf::act::fadeTo(keys_.seconds, present_.opacity));
    if (pf::Node* kept = keptLook()) kept->setOpacity(opacity);
}

void Step::tintTo(const pf::Color3B& color) {
    change(pf::act::tintTo(keys_.seconds, color), pf::act::tintTo(keys_.seconds, present_.color));
    if (pf::Node* kept = keptLook()) kept->setColor(color);
}

void Step::scaleTo(float scaleX, float scaleY) {
    change(pf::act::scaleTo(keys_.seconds, scaleX, scaleY),
           pf::act::scaleTo(keys_.seconds, present_.scaleX, present_.scaleY));
    if (pf::Node* kept = keptLook()) kept->setScale(scaleX, scaleY);
}

void Step::moveTo(const pf::Vec2& position) {
    // By the offset, not to the point: moves by offsets add up, so a jump of the same step still
    // hops on the way, where a move to a point would set the place over it every frame.
    const pf::Vec2 offset = position - present_.position;
    change(pf::act::moveBy(keys_.seconds, offset), pf::act::moveBy(keys_.seconds, -offset));
    if (pf::Node* kept = keptLook()) kept->setPosition(position);
}

void Step::change(pf::FiniteAction* forward, pf::FiniteAction* back) {
    add(forward);
    if (keys_.isRepeat && back) restore_.push_back(back);
}

void Step::add(pf::FiniteAction* action) {
    if (!action) return;
    main_.push_back(action);
    hasChanges_ = true;
}

void Step::addBothWays(pf::FiniteAction* action) {
    if (!action) return;
    // Order matters: a fade added before a jump makes the return half jump too, while a jump added
    // first is not copied.
    if (keys_.isRepeat && !restore_.empty()) restore_.push_back(copyOf(action));
    add(action);
}

void Step::replaceLists(const std::vector<pf::FiniteAction*>& forward, const std::vector<pf::FiniteAction*>& back) {
    // Everything queued earlier is dropped, jumps and shakes included. Forward actions pass
    // through add, which skips nulls; the back list is inserted unchecked.
    main_.assign(1, pf::act::delay(keys_.seconds));
    for (pf::FiniteAction* action : forward) add(action);
    restore_.clear();
    if (!keys_.isRepeat) return;
    // This delay keeps the list non-empty, so startRepeating plays a return half even when back is
    // empty.
    restore_.push_back(pf::act::delay(keys_.seconds));
    restore_.insert(restore_.end(), back.begin(), back.end());
}

void Step::backToDefaultLook() {
    const float t = keys_.seconds;
    replaceLists({pf::act::fadeTo(t, 255), pf::act::tintTo(t, pf::Color3B::white()), pf::act::scaleTo(t, 1, 1)},
                 {pf::act::fadeTo(t, present_.opacity), pf::act::tintTo(t, present_.color),
                  pf::act::scaleTo(t, present_.scaleX, present_.scaleY)});
    if (pf::Node* kept = keptLook()) {
        kept->setOpacity(255);
        kept->setColor(pf::Color3B::white());
        kept->setScale(1, 1);
    }
}

pf::FiniteAction* Step::spawn() { return pf::act::spawn(main_); }

void Step::startRepeating() {
    std::vector<pf::FiniteAction*> cycle{spawn()};
    // The check's place decides where a stopped cycle halts, and that must agree with the
    // snapshot. For a one-second fade from 255 to 0, a restoring repeat halts after two seconds at
    // 255; otherwise it halts after one second at 0.
    if (restore_.empty()) {
        cycle.push_back(endOfCycleCheck());
    } else if (keys_.isRestoredAtStop) {
        cycle.push_back(pf::act::spawn(restore_));
        cycle.push_back(endOfCycleCheck());
    } else {
        cycle.push_back(endOfCycleCheck());
        cycle.push_back(pf::act::spawn(restore_));
    }
    // The Step may be gone long before the stop, so the target carries the snapshot; waitForStops
    // looks for it here.
    target_->setUserObject(snapshot_.get());
    pf::Action* repeat = pf::act::repeatForever(pf::act::sequence(cycle));
    repeat->setTag(kRepeatTag);
    target_->runAction(repeat);
}

void Step::run(int onceTag, std::function<void()> next) {
    switch (keys_.mode()) {
        case StepKeys::Mode::Waited:
            // The callback calls next when the spawn ends, so this case must return before the
            // shared call below, which would advance the command twice.
            target_->runAction(pf::act::sequence({spawn(), pf::act::callback(std::move(next))}));
            return;
        case StepKeys::Mode::Repeating:
            startRepeating();
            break;
        case StepKeys::Mode::Once: {
            pf::Action* once = spawn();
            once->setTag(onceTag);
            target_->runAction(once);
            break;
        }
    }
    next();
}

// ---- stopping repeats ----

pf::FiniteAction* endOfCycleCheck() {
    // Until askToStop has re-tagged the cycle, no action with the stopping tag is found and the
    // repeat goes round again.
    return pf::act::callbackWithTarget([](pf::Node* node) {
        if (node->getActionByTag(kStoppingTag)) node->stopActionByTag(kStoppingTag);
    });
}

bool askToStop(pf::Node& node) {
    pf::Action* cycle = node.getActionByTag(kRepeatTag);
    if (!cycle) return false;
    // Only the tag changes, so the cycle plays on to its check instead of halting midway.
    cycle->setTag(kStoppingTag);
    return true;
}

void waitForStops(pf::Node& poller, std::vector<pf::RefPtr<pf::Node>> targets, RestoreLook restore,
                  std::function<void()> done) {
    bool isStopping = false;
    for (const pf::RefPtr<pf::Node>& target : targets) {
        // Restoring while the cycle still runs would be undone by its remaining changes.
        if (target->getActionByTag(kStoppingTag)) {
            isStopping = true;
            continue;
        }
        // The snapshot is held while its look goes back, since dropping it may free it.
        if (const pf::RefPtr<pf::Node> snapshot(dynamic_cast<pf::Node*>(target->getUserObject())); snapshot) {
            restore(*target, *snapshot);
            // Clearing the snapshot makes later polls pass over this target, so its look is given
            // back once even while others are still stopping.
            target->setUserObject(nullptr);
        }
    }
    if (!isStopping) {
        done();
        return;
    }
    // The wait lives as an action of the poller: if that action is removed, done never runs.
    pf::Node* pollerNode = &poller;
    poller.runAction(pf::act::sequence(
        {pf::act::delay(kStopPollSeconds),
         pf::act::callback([pollerNode, targets = std::move(targets), restore = std::move(restore),
                            done = std::move(done)] { waitForStops(*pollerNode, targets, restore, done); })}));
}

}  // namespace effect
