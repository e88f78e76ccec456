// What opening a window costs the player: made and added, then drawn through one engine frame
// (1/60 s). Checking and removing it stay out of the timing.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/Ref.h"
#include "platform/core/Director.h"

namespace bench {

// Every iteration opens a window through `open` (which adds it where it belongs and returns it)
// and steps one frame; a window that fails `complete` ends the run with `incomplete`.
template <class Open, class Complete>
void openWindowFrames(benchmark::State& state, Open open, Complete complete, const char* incomplete) {
    for (auto _ : state) {
        auto pool = std::make_unique<pf::ScopedAutoreleasePool>();
        auto* window = open();
        pf::Director::instance().stepFrame(1.0f / 60);
        state.PauseTiming();
        if (!complete(*window)) state.SkipWithError(incomplete);
        window->removeFromParent();
        pool.reset();
        state.ResumeTiming();
    }
}

}  // namespace bench
