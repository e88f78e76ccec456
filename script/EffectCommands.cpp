// The effect commands of events and shadows: a line of steps for the executor, and the stops of
// repeating effects for the events or the shadows that "誰:" names.
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "present/EffectSteps.h"
#include "text/TagString.h"

namespace {

const std::string kEffect = "#エフェクト:";
const std::string kShadowEffect = "#影エフェクト:";

bool isAsync(const std::string& line) { return CF::getTagValue(line, "非同期:", "\n") == "する"; }

}  // namespace

// The events of a stop's "誰:" list: each piece names one event, with no default; pieces that
// name none are passed over.
std::vector<CEvent*> Dungeon::getRepeatStopTargets(const std::string& line) const {
    std::vector<CEvent*> targets;
    for (const std::string& who : CF::toVectorString(CF::getTagValue(line, "誰:", "\n"), ",")) {
        if (CEvent* event = getEventFromWhoStr(who, nullptr)) targets.push_back(event);
    }
    return targets;
}

void Dungeon::runEffectSteps(const std::string& line, const std::string& keyword,
                             void (Dungeon::*executor)(int, std::vector<std::string>&)) {
    std::vector<std::string> steps = effect::splitSteps(line, keyword);
    if (steps.empty()) {
        feedBackEvent();
        return;
    }
    (this->*executor)(0, steps);
}

void Dungeon::runEventEffect(const std::string& line) { runEffectSteps(line, kEffect, &Dungeon::doEventEffect); }

void Dungeon::runEventEffectStop(const std::string& line) {
    effect::stopRepeats<CEvent>(
        getRepeatStopTargets(line), isAsync(line), [this] { feedBackEvent(); },
        [this](std::vector<CEvent*>& targets) { waitingEffectStop(targets); });
}

void Dungeon::runEventShadowEffect(const std::string& line) {
    runEffectSteps(line, kShadowEffect, &Dungeon::doEventShadowEffect);
}

void Dungeon::runEventShadowEffectStop(const std::string& line) {
    std::vector<pf::Sprite*> shadows;
    for (CEvent* event : getRepeatStopTargets(line)) {
        if (event->shadow) shadows.push_back(event->shadow);
    }
    effect::stopRepeats<pf::Sprite>(
        shadows, isAsync(line), [this] { feedBackEvent(); },
        [this](std::vector<pf::Sprite*>& targets) { waitingShadowEffectStop(targets); });
}
