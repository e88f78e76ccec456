// The build of a field scene from the running game, timed alone: from `Dungeon::createScene` to
// the end of its init; the scene's destruction is not counted.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "field/Dungeon.h"
#include "platform/core/Ref.h"

namespace bench {

inline void timeSceneBuilds(benchmark::State& state) {
    for (auto _ : state) {
        auto pool = std::make_unique<pf::ScopedAutoreleasePool>();
        benchmark::DoNotOptimize(Dungeon::createScene());
        state.PauseTiming();
        pool.reset();
        state.ResumeTiming();
    }
}

}  // namespace bench
