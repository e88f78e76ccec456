/*
 * Supplies curves that map linear progress to eased progress, and an action that applies such a
 * curve to another tween. The wrapper keeps the time itself: on each update it bends its own
 * progress and hands the result to the inner tween's update(), so the inner tween's advance() is
 * never used. The factories at the end bind a curve, with its rate or period where it has one, to
 * that wrapper.
 */
#include "platform/actions/Easing.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace pf {
namespace ease {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kBackOvershoot = 1.70158f;
// The in-out back curve squeezes each overshoot into half the range; a larger constant keeps it
// at about a tenth of the whole, as for the other back curves.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;

// Every curve starts exactly at 0 and ends exactly at 1, whatever its formula rounds to there.
template <class Curve>
float pinned(float t, Curve curve) {
    // Needed because some formulas miss their ends: exponentialIn would give 2^-10, about 0.001,
    // at 0. Input outside 0..1 is clamped as well, so a curve nested inside a back curve does not
    // pass on the overshoot.
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    return curve(t);
}

float bounceOutCurve(float t) {
    constexpr float k = 7.5625f;
    constexpr float span = 2.75f;
    if (t < 1 / span) return k * t * t;
    if (t < 2 / span) {
        t -= 1.5f / span;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / span) {
        t -= 2.25f / span;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / span;
    return k * t * t + 0.984375f;
}

}  // namespace

// A rate above 1 starts slowly: with rate 2, progress 0.5 gives 0.25. A rate of 1 changes nothing.
float in(float t, float rate) {
    return pinned(t, [rate](float x) { return std::pow(x, rate); });
}

float out(float t, float rate) {
    return pinned(t, [rate](float x) { return std::pow(x, 1 / rate); });
}

float inOut(float t, float rate) {
    return pinned(t, [rate](float x) {
        x *= 2;
        return x < 1 ? 0.5f * std::pow(x, rate) : 1 - 0.5f * std::pow(2 - x, rate);
    });
}

float sineIn(float t) {
    return pinned(t, [](float x) { return 1 - std::cos(x * kPi / 2); });
}

float sineOut(float t) {
    return pinned(t, [](float x) { return std::sin(x * kPi / 2); });
}

float sineInOut(float t) {
    return pinned(t, [](float x) { return 0.5f * (1 - std::cos(x * kPi)); });
}

float exponentialIn(float t) {
    return pinned(t, [](float x) { return std::exp2(10 * (x - 1)); });
}

float exponentialOut(float t) {
    return pinned(t, [](float x) { return 1 - std::exp2(-10 * x); });
}

float exponentialInOut(float t) {
    return pinned(t, [](float x) {
        x *= 2;
        return x < 1 ? 0.5f * std::exp2(10 * (x - 1)) : 0.5f * (2 - std::exp2(-10 * (x - 1)));
    });
}

// Goes below 0 first, to about -0.1 near t = 0.42, so the eased action briefly moves backwards.
float backIn(float t) {
    return pinned(t, [](float x) { return x * x * ((kBackOvershoot + 1) * x - kBackOvershoot); });
}

float backOut(float t) {
    return pinned(t, [](float x) {
        x -= 1;
        return x * x * ((kBackOvershoot + 1) * x + kBackOvershoot) + 1;
    });
}

float backInOut(float t) {
    return pinned(t, [](float x) {
        constexpr float s = kBackInOutOvershoot;
        x *= 2;
        if (x < 1) return 0.5f * (x * x * ((s + 1) * x - s));
        // Shifts the second half to run from -1 to 0, where the mirrored formula ends at 1; both
        // halves give 0.5 where they meet.
        x -= 2;
        return 0.5f * (x * x * ((s + 1) * x + s) + 2);
    });
}

float bounceOut(float t) { return pinned(t, bounceOutCurve); }

float bounceIn(float t) {
    return pinned(t, [](float x) { return 1 - bounceOutCurve(1 - x); });
}

// Each half plays a whole bounce curve at double speed and half height: progress 0.25 gives 0.5 *
// (1 - 0.766), about 0.117.
float bounceInOut(float t) {
    return pinned(t, [](float x) {
        return x < 0.5f ? 0.5f * (1 - bounceOutCurve(1 - 2 * x)) : 0.5f * bounceOutCurve(2 * x - 1) + 0.5f;
    });
}

// A sine wave growing by 2^(10x) as x goes from -1 to 0. The shift by a quarter period puts the
// sine at -1 when x is 0, so the curve arrives at 1. A smaller period gives more swings; it must
// not be 0, as it is a divisor.
float elasticIn(float t, float period) {
    return pinned(t, [period](float x) {
        x -= 1;
        return -std::exp2(10 * x) * std::sin((x - period / 4) * 2 * kPi / period);
    });
}

float elasticOut(float t, float period) {
    return pinned(t, [period](float x) {
        return std::exp2(-10 * x) * std::sin((x - period / 4) * 2 * kPi / period) + 1;
    });
}

float elasticInOut(float t, float period) {
    return pinned(t, [period](float x) {
        // Puts the middle at 0, where the wave is -1 and both branches give 0.5, so the halves
        // join without a jump.
        x = 2 * x - 1;
        const float wave = std::sin((x - period / 4) * 2 * kPi / period);
        return x < 0 ? -0.5f * std::exp2(10 * x) * wave : 0.5f * std::exp2(-10 * x) * wave + 1;
    });
}

}  // namespace ease

namespace {

class Ease final : public Tween {
public:
    Ease(Tween* action, std::function<float(float)> curve)
        : Tween(action->getDuration()), action_(action), curve_(std::move(curve)) {}
    Ease* clone() const override { return copied(new Ease(action_->clone(), curve_)); }

    // The ends pass through unchanged, so the eased action still ends on its exact value.
    void update(float progress) override {
        // A custom curve therefore need not hit 0 and 1 itself. Between the ends its result is
        // passed on unclamped, which lets back and elastic curves overshoot.
        action_->update(progress == 0.0f || progress == 1.0f ? progress : curve_(progress));
    }

protected:
    // The inner tween needs a real start, since it reads its start values there before update()
    // uses them.
    void onStart() override { action_->start(getTarget()); }
    void onStop() override { action_->stop(); }

private:
    RefPtr<Tween> action_;
    std::function<float(float)> curve_;
};

}  // namespace

namespace act {

// Without a curve the action itself comes back, not a copy. Null passes through, so easings can be
// nested around a factory that returned null.
Tween* eased(Tween* action, std::function<float(float)> curve) {
    if (!action) return nullptr;
    if (!curve) return action;
    return autoreleasedNew<Ease>(action, std::move(curve));
}

Tween* easeIn(Tween* action, float rate) {
    // The rate is captured by value, because the curve is called long after this function has
    // returned.
    return eased(action, [rate](float t) { return ease::in(t, rate); });
}
Tween* easeOut(Tween* action, float rate) {
    return eased(action, [rate](float t) { return ease::out(t, rate); });
}
Tween* easeInOut(Tween* action, float rate) {
    return eased(action, [rate](float t) { return ease::inOut(t, rate); });
}
Tween* easeSineIn(Tween* action) { return eased(action, ease::sineIn); }
Tween* easeSineOut(Tween* action) { return eased(action, ease::sineOut); }
Tween* easeSineInOut(Tween* action) { return eased(action, ease::sineInOut); }
Tween* easeExponentialIn(Tween* action) { return eased(action, ease::exponentialIn); }
Tween* easeExponentialOut(Tween* action) { return eased(action, ease::exponentialOut); }
Tween* easeExponentialInOut(Tween* action) { return eased(action, ease::exponentialInOut); }
Tween* easeBackIn(Tween* action) { return eased(action, ease::backIn); }
Tween* easeBackOut(Tween* action) { return eased(action, ease::backOut); }
Tween* easeBackInOut(Tween* action) { return eased(action, ease::backInOut); }
Tween* easeBounceIn(Tween* action) { return eased(action, ease::bounceIn); }
Tween* easeBounceOut(Tween* action) { return eased(action, ease::bounceOut); }
Tween* easeBounceInOut(Tween* action) { return eased(action, ease::bounceInOut); }
Tween* easeElasticIn(Tween* action, float period) {
    return eased(action, [period](float t) { return ease::elasticIn(t, period); });
}
Tween* easeElasticOut(Tween* action, float period) {
    return eased(action, [period](float t) { return ease::elasticOut(t, period); });
}
Tween* easeElasticInOut(Tween* action, float period) {
    return eased(action, [period](float t) { return ease::elasticInOut(t, period); });
}

}  // namespace act
}  // namespace pf
