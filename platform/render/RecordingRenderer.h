// A renderer that writes down what a frame asks for, one line per command, for tests.
//
//   frame 320x480 viewport 0,0 320x480
//   quads NODE texture=FILE|colour|pixels sampling=smooth|nearest program=standard|NAME n=COUNT
//   draw n=QUADS                                  (one draw call: a batch)
//   clip rect X,Y WxH | clip stencil inverted=I threshold=T | clip content | clip end
//   target WxH | target end
// NODE is the drawing node's name, "-" when it has none.
#pragma once

#include <string>
#include <vector>

#include "platform/render/Renderer.h"

namespace pf {

class RecordingRenderer : public Renderer {
public:
    const std::vector<std::string>& commands() const { return commands_; }
    // Names of the nodes of the quad commands, in drawing order.
    std::vector<std::string> drawnNodes() const;
    void clear() { commands_.clear(); }
    void setHasStencil(bool on) { stencil_ = on; }

    bool hasStencil() const override { return stencil_; }
    Image readFrame() override;
    std::string programError(const std::string&) override { return {}; }
    int maxTextureSide() const override { return 8192; }

protected:
    void onBeginFrame(const FrameSetup& setup) override;
    void onEndFrame() override {}
    void onDrawBatch(const Batch& batch) override;
    void applyScissor(const std::optional<PixelRect>&) override {}
    void applyViewport(const PixelRect&) override {}
    void onBeginStencil(uint8_t, float) override {}
    void applyStencilTest(const std::optional<StencilTest>&) override {}
    void onBeginTarget(int width, int height, Color4B clear) override;
    Image onEndTarget() override;
    void onClipCommand(const std::string& text) override { commands_.push_back(text); }
    void onQuadCommand(const QuadCommand& command) override;

private:
    std::vector<std::string> commands_;
    std::vector<Image> targets_;
    Size frameSize_;
    bool stencil_ = true;
};

}  // namespace pf
