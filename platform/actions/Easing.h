// Easing curves and the actions that apply them to a timed action.
//
// A curve maps linear progress 0..1 to eased progress; every curve here gives exactly 0 at 0
// and exactly 1 at 1. Back and elastic curves leave 0..1 in between.
#pragma once

#include <functional>

#include "platform/actions/Action.h"

namespace pf {

namespace ease {

// Polynomial curves: progress raised to `rate` (in), to 1/rate (out), or both halves (in-out).
float in(float t, float rate);
float out(float t, float rate);
float inOut(float t, float rate);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float exponentialIn(float t);
float exponentialOut(float t);
float exponentialInOut(float t);
// Overshoots backwards at the start (in) or past the end (out).
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
// Springs around the end (out) or the start (in) with the given period, in progress units.
float elasticIn(float t, float period = 0.3f);
float elasticOut(float t, float period = 0.3f);
float elasticInOut(float t, float period = 0.45f);

}  // namespace ease

namespace act {

// Runs `action` through `curve` over the same duration; null when the action is null, the
// action itself when the curve is empty.
Tween* eased(Tween* action, std::function<float(float)> curve);

Tween* easeIn(Tween* action, float rate);
Tween* easeOut(Tween* action, float rate);
Tween* easeInOut(Tween* action, float rate);
Tween* easeSineIn(Tween* action);
Tween* easeSineOut(Tween* action);
Tween* easeSineInOut(Tween* action);
Tween* easeExponentialIn(Tween* action);
Tween* easeExponentialOut(Tween* action);
Tween* easeExponentialInOut(Tween* action);
Tween* easeBackIn(Tween* action);
Tween* easeBackOut(Tween* action);
Tween* easeBackInOut(Tween* action);
Tween* easeBounceIn(Tween* action);
Tween* easeBounceOut(Tween* action);
Tween* easeBounceInOut(Tween* action);
Tween* easeElasticIn(Tween* action, float period = 0.3f);
Tween* easeElasticOut(Tween* action, float period = 0.3f);
Tween* easeElasticInOut(Tween* action, float period = 0.45f);

}  // namespace act
}  // namespace pf
