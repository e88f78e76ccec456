// The effect executor of the ground shadows of events: fades, tints and sizes of the shadow, and
// the four switches by which it stops following its event's position, visibility, scale and
// opacity. It runs as the event effect does (effect::Step), on the shadow sprite.
#include <functional>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/services/Log.h"
#include "present/EffectSteps.h"
#include "text/TagString.h"

namespace {

constexpr const char* kDefault = "デフォルト";

using Switch = bool CEvent::*;

// A call-back that sets one of the event's following switches.
pf::FiniteAction* setSwitch(const pf::RefPtr<CEvent>& event, Switch which, bool on) {
    return pf::act::callback([event, which, on] { (*event).*which = on; });
}

void fade(effect::Step& step, CEvent& event, const std::string& value) {
    if (value == kDefault) {
        const uint8_t opacity = event.getShadowDefaultOpacity();
        step.change(pf::act::sequence({pf::act::fadeTo(step.keys().seconds, opacity),
                                       setSwitch(&event, &CEvent::isShadowOpacityIgnored, false)}),
                    pf::act::fadeTo(step.keys().seconds, step.present().opacity));
        if (pf::Node* kept = step.keptLook()) kept->setOpacity(opacity);
        return;
    }
    event.isShadowOpacityIgnored = true;
    step.fadeTo(effect::opacityOf(value));
}

void scale(effect::Step& step, CEvent& event, const std::string& value) {
    if (value == kDefault) {
        const float factor = event.getShadowDefaultScale();
        step.change(pf::act::sequence({pf::act::scaleTo(step.keys().seconds, factor),
                                       setSwitch(&event, &CEvent::isShadowScaleIgnored, false)}),
                    pf::act::scaleTo(step.keys().seconds, step.present().scaleX, step.present().scaleY));
        if (pf::Node* kept = step.keptLook()) kept->setScale(factor);
        return;
    }
    event.isShadowScaleIgnored = true;
    const float factor = CF::toFloat(value);
    step.scaleTo(factor, factor);
}

// "表示:": after the step time the shadow shows or hides for itself, or follows the event again.
pf::FiniteAction* visibility(const pf::RefPtr<CEvent>& event, const std::string& value, float seconds) {
    pf::FiniteAction* change = nullptr;
    if (value == kDefault) {
        change = setSwitch(event, &CEvent::isShadowVisibleIgnored, false);
    } else {
        const bool shown = value != "しない";
        change = pf::act::callbackWithTarget([event, shown](pf::Node* shadow) {
            event->isShadowVisibleIgnored = true;
            shadow->setVisible(shown);
        });
    }
    return pf::act::sequence({pf::act::delay(seconds), change});
}

// "デフォルト:" "する": the shadow's own look, and after the time it follows the event in everything.
void backToDefault(effect::Step& step, CEvent& event) {
    const float t = step.keys().seconds;
    const effect::Look& present = step.present();
    const uint8_t opacity = event.getShadowDefaultOpacity();
    const float factor = event.getShadowDefaultScale();
    const pf::RefPtr<CEvent> owner(&event);
    step.replaceLists(
        {pf::act::fadeTo(t, opacity), pf::act::tintTo(t, pf::Color3B::black()), pf::act::scaleTo(t, factor),
         pf::act::sequence({pf::act::delay(t), pf::act::callback([owner] {
                                owner->isShadowPositionIgnored = owner->isShadowVisibleIgnored = false;
                                owner->isShadowScaleIgnored = owner->isShadowOpacityIgnored = false;
                            })})},
        {pf::act::fadeTo(t, present.opacity), pf::act::tintTo(t, present.color),
         pf::act::scaleTo(t, present.scaleX, present.scaleY)});
    if (pf::Node* kept = step.keptLook()) {
        kept->setOpacity(opacity);
        kept->setColor(pf::Color3B::black());
        kept->setScale(factor);
    }
}

}  // namespace

void Dungeon::doEventShadowEffect(int index, std::vector<std::string>& steps) {
    effect::runStepChain(index, steps, std::bind_front(&Dungeon::doEventShadowEffectStep, this), continueAfterWait());
}

void Dungeon::doEventShadowEffectStep(const effect::StepKeys& keys, const std::function<void()>& next,
                                      const std::function<void()>& end) {
    CEvent* event = getEventFromWhoStr(keys.value("誰:"), currentEvent);
    // An event without a shadow counts as no target: there is nothing to animate.
    if (!event || !event->shadow) {
        pf::Log::line("#影エフェクト: \"" + keys.value("誰:") + "\" names no event with a shadow; the effect ends");
        end();
        return;
    }
    effect::Step step(*event->shadow, keys);
    const pf::RefPtr<CEvent> owner(event);
    if (keys.has("透明:")) fade(step, *event, keys.value("透明:"));
    if (keys.has("色:")) {
        const std::string color = keys.value("色:");
        step.tintTo(color == kDefault ? pf::Color3B::black() : CF::toColor(color));
    }
    if (keys.has("サイズ:")) scale(step, *event, keys.value("サイズ:"));
    if (keys.has("表示:")) step.add(visibility(owner, keys.value("表示:"), keys.seconds));
    if (keys.has("追尾:")) event->isShadowPositionIgnored = keys.value("追尾:") == "しない";
    if (keys.isDefault) backToDefault(step, *event);

    step.run(pf::Action::kNoTag, next);
}

void Dungeon::waitingShadowEffectStop(std::vector<pf::Sprite*>& shadows) {
    effect::waitForStops(
        *this, effect::retained(shadows),
        [](pf::Node& shadow, const pf::Node& kept) {
            shadow.setColor(kept.getColor());
            shadow.setOpacity(kept.getOpacity());
            shadow.setScale(kept.getScaleX());
        },
        continueAfterWait());
}
