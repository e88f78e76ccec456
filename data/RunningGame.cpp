/*
 * Keeps one registered state in a function-local static, built on first use, so it exists whenever
 * anyone first asks.
 */
#include "data/RunningGame.h"

namespace {

RunningState& registered() {
    static RunningState state;
    return state;
}

}  // namespace

void registerRunningState(const RunningState& state) { registered() = state; }

void unregisterRunningState(const STRUCT_CURRENT_GAME_SET* game) {
    if (registered().game == game) registered() = RunningState{};
}

const RunningState& runningState() { return registered(); }
