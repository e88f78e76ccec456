/*
 * Drives a single run: starting stores the target and clears old progress before the start values
 * are read, and time steps then lead to markDone().
 */
#include "platform/actions/Action.h"

#include <algorithm>

namespace pf {

void Action::start(Node* target) {
    target_ = target;
    done_ = false;
    resetProgress();
    onStart();
}

void Action::stop() {
    if (!target_) return;
    onStop();
    target_ = nullptr;
}

double Tween::advance(double dt) {
    elapsed_ += dt;
    const double duration = getDuration();
    // A zero duration goes straight to update(1) instead of dividing by zero.
    if (elapsed_ + kTimeEpsilon < duration) {
        update(static_cast<float>(elapsed_ / duration));
        return 0;
    }
    const double unused = std::max(0.0, elapsed_ - duration);
    elapsed_ = duration;
    update(1.0f);
    markDone();
    return unused;
}

double Instant::advance(double dt) {
    perform();
    markDone();
    return dt;
}

}  // namespace pf
