// The step both sound managers take each frame to move a volume or a pan in a straight line to
// its target over a time that is counted down.
#pragma once

namespace fade {

// What a step gives when there is nothing to step; callers never apply it.
constexpr float kNoValue = -10.0f;

// `remaining` and `elapsed` are in one unit. One frame's step from `current` towards `target`:
// the rest of the way divided into the frames still to come. The step that reaches or passes
// the target lands on it and ends the move. A frame that took no time moves nothing, and nothing
// moves once `remaining` is used up. `remaining` is counted down by `elapsed`, so a finished
// move ends below 0.
inline float step(float current, float target, float& remaining, float elapsed) {
    if (!(remaining > 0) || !(elapsed > 0)) return kNoValue;
    float steps = remaining / elapsed;
    if (steps == 0) steps = 1;
    const float delta = (target - current) / steps;
    float value = current + delta;
    if ((delta > 0 && value >= target) || (delta <= 0 && value <= target)) {
        value = target;
        remaining = 0;
    }
    remaining -= elapsed;
    return value;
}

}  // namespace fade
