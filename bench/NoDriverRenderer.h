// A renderer that takes the frame's draw commands and sends them nowhere: benchmarks of our own
// share of a frame (visiting, building vertices, batching) apart from the driver's.
#pragma once

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "platform/render/Renderer.h"

namespace bench {

class NoDriverRenderer : public pf::Renderer {
public:
    bool hasStencil() const override { return true; }
    pf::Image readFrame() override { return {}; }
    std::string programError(const std::string&) override { return {}; }
    int maxTextureSide() const override { return 8192; }

protected:
    void onBeginFrame(const pf::FrameSetup&) override {}
    void onEndFrame() override {}
    void onDrawBatch(const pf::Batch& batch) override { benchmark::DoNotOptimize(batch.vertices.data()); }
    void applyScissor(const std::optional<pf::PixelRect>&) override {}
    void applyViewport(const pf::PixelRect&) override {}
    void onBeginStencil(uint8_t, float) override {}
    void applyStencilTest(const std::optional<StencilTest>&) override {}
    void onBeginTarget(int, int, pf::Color4B) override {}
    pf::Image onEndTarget() override { return {}; }
};

}  // namespace bench
