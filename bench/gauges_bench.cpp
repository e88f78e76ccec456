// Building a life gauge for a full page: 20 containers, a partial heart, the page number and the
// arrow (159 of 400 hit points: page 1, its last heart three quarters full, 80 more containers);
// and the same page without its two marks, which are labels.
#include <benchmark/benchmark.h>

#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/graphics/Texture.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/support/TestEnv.h"
#include "toolkit/Gauges.h"
#include "toolkit/MenuAtlas.h"

namespace {

void runLifeLayerBenchmark(benchmark::State& state, bool showPage) {
    testenv::useSamplePackage();
    menuAtlas::load();
    auto make = [showPage] { return CF::createLifeLayer(159, 400, CF::kLifeFullColor, CF::kLifeEmptyColor, showPage, {}); };
    {
        pf::ScopedAutoreleasePool pool;
        make();  // the font is opened once
    }
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        benchmark::DoNotOptimize(make());
    }
    pf::SpriteFrameCache::instance().removeAll();
    pf::TextureCache::instance().removeAllTextures();
}

void BM_CreateLifeLayerFullPage(benchmark::State& state) { runLifeLayerBenchmark(state, true); }
BENCHMARK(BM_CreateLifeLayerFullPage)->Unit(benchmark::kMicrosecond);

void BM_CreateLifeLayerFullPageWithoutMarks(benchmark::State& state) { runLifeLayerBenchmark(state, false); }
BENCHMARK(BM_CreateLifeLayerFullPageWithoutMarks)->Unit(benchmark::kMicrosecond);

}  // namespace
