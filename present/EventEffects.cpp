// The effect executor of map events: fades, tints, sizes, jumps, blinks, shakes and turns through
// the facings, waited for, once or repeating, and the waiting stop that gives a stopped event its
// look and its tile back. The step vocabulary and the repeat protocol are effect::Step's.
#include <climits>
#include <cstdlib>
#include <functional>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "present/EffectSteps.h"
#include "text/TagString.h"

namespace {

constexpr float kJumpHeight = 32;

// Facings in the order an event turns through them: down, left, up, right, or the other way.
constexpr int kTurnOrder[] = {0, 2, 1, 3};
constexpr int kBackwardTurnOrder[] = {0, 3, 1, 2};

pf::FiniteAction* faceThen(int facing, float seconds) {
    return pf::act::sequence({pf::act::callbackWithTarget([facing](pf::Node* node) {
                                  if (auto* event = dynamic_cast<CEvent*>(node)) event->setDirection(facing);
                              }),
                              pf::act::delay(seconds)});
}

// "回転:" n: n whole turns of four facing changes (one change for 0), starting after the present
// facing, spread evenly over the time; the sign picks the direction.
pf::FiniteAction* turning(int presentFacing, int turns, float seconds) {
    const int* order = turns >= 0 ? kTurnOrder : kBackwardTurnOrder;
    int next = 0;
    for (int i = 0; i < 4; ++i) {
        if (order[i] == presentFacing) next = (i + 1) % 4;
    }
    long long wholeTurns = std::llabs(static_cast<long long>(turns));
    if (wholeTurns == 0) return faceThen(order[next], seconds);
    const float interval = float(double(seconds) / (double(wholeTurns) * 4));
    // Changes without time all happen in one frame, and whole turns end where they began: one
    // turn shows the same, where millions would hold the frame.
    if (!effect::takesTime(interval)) wholeTurns = 1;
    std::vector<pf::FiniteAction*> oneTurn;
    for (int i = 0; i < 4; ++i) oneTurn.push_back(faceThen(order[(next + i) % 4], interval));
    return pf::act::repeat(pf::act::sequence(oneTurn), unsigned(std::min<long long>(wholeTurns, UINT_MAX)));
}

// "揺らす:": whole passes until they last the step time; none for moves that take no time.
pf::FiniteAction* eventShake(const effect::ShakeFigure& figure, float seconds) {
    if (!effect::takesTime(figure.moveSeconds)) return nullptr;
    const unsigned passes = effect::passesToReach(seconds, effect::shakePassSeconds(figure));
    if (passes == 0) return nullptr;
    return pf::act::sequence({pf::act::delay(0), pf::act::repeat(effect::shakePass(figure), passes)});
}

// The jump keeps the shadow on the ground while the event is in the air.
pf::FiniteAction* floatingFor(float seconds) {
    const auto floating = [](bool on) {
        return pf::act::callbackWithTarget([on](pf::Node* node) {
            if (auto* event = dynamic_cast<CEvent*>(node)) event->isFloating = on;
        });
    };
    return pf::act::sequence({floating(true), pf::act::delay(seconds), floating(false)});
}

}  // namespace

void Dungeon::doEventEffect(int index, std::vector<std::string>& steps) {
    effect::runStepChain(index, steps, std::bind_front(&Dungeon::doEventEffectStep, this), continueAfterWait());
}

void Dungeon::doEventEffectStep(const effect::StepKeys& keys, const std::function<void()>& next,
                                const std::function<void()>& end) {
    CEvent* target = getEventFromWhoStr(keys.value("誰:"), currentEvent);
    if (!target) {
        pf::Log::line("#エフェクト: \"" + keys.value("誰:") + "\" names no event; the effect ends");
        end();
        return;
    }
    effect::Step step(*target, keys);
    step.snapshot().setTag(target->direction);
    const float t = keys.seconds;
    if (keys.has("透明:")) step.fadeTo(effect::opacityOf(keys.value("透明:")));
    if (keys.has("色:")) step.tintTo(CF::toColor(keys.value("色:")));
    if (const auto scales = effect::scalesOf(keys, "サイズ横:", "サイズ縦:")) step.scaleTo(scales->x, scales->y);
    if (keys.has("跳躍:") && !target->getActionByTag(ACTION_TAG_EVENT_JUMP)) {
        step.add(floatingFor(t));
        step.addBothWays(pf::act::jumpBy(t, {0, 0}, kJumpHeight, effect::countOf(keys.value("跳躍:"))));
    }
    if (keys.has("点滅:")) step.addBothWays(pf::act::blink(t, effect::countOf(keys.value("点滅:"))));
    if (keys.has("揺らす:")) step.addBothWays(eventShake(effect::readShakeFigure(keys.value("揺らす:")), t));
    if (keys.has("回転:")) step.addBothWays(turning(target->direction, CF::toInt(keys.value("回転:")), t));
    if (keys.isDefault) step.backToDefaultLook();

    const bool isOneShot = keys.has("跳躍:") || keys.has("揺らす:");
    step.run(isOneShot ? ACTION_TAG_EVENT_JUMP : pf::Action::kNoTag, next);
}

void Dungeon::waitingEffectStop(std::vector<CEvent*>& targets) {
    effect::waitForStops(
        *this, effect::retained(targets),
        [this](pf::Node& node, const pf::Node& kept) {
            auto& event = static_cast<CEvent&>(node);
            // While the map scrolls the event keeps its place; it is put on its tile otherwise.
            if (!isScrolling) event.setPosition(convertEventPosition(getMapPositionFromTilePos(tileOf(event))));
            event.setDirection(kept.getTag());
            event.setColor(kept.getColor());
            event.setOpacity(kept.getOpacity());
            event.setScale(kept.getScaleX(), kept.getScaleY());
        },
        continueAfterWait());
}
