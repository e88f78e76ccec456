// The renderer on OpenGL ES 2.0 (only what ES 2.0 has, whatever the driver offers beyond it).
//
// It needs a current context. Frames go to the window's framebuffer, or, headless, to a
// framebuffer of its own that follows the director's frame size. Textures are uploaded on first
// use and again when their revision changes; an uploaded copy goes when its texture does.
#pragma once

#include <GLES2/gl2.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Application.h"
#include "platform/render/Renderer.h"

namespace pf {

class Gles2Renderer : public Renderer {
public:
    enum class Screen { Window, Offscreen };
    // Offscreen screens get colour, and a stencil when `attributes` ask for one.
    Gles2Renderer(Screen screen, const DrawingSurfaceAttributes& attributes);
    ~Gles2Renderer() override;
    Gles2Renderer(const Gles2Renderer&) = delete;
    Gles2Renderer& operator=(const Gles2Renderer&) = delete;

    bool hasStencil() const override;
    Image readFrame() override;
    std::string programError(const std::string& fragmentSource) override;
    int maxTextureSide() const override { return maxTextureSide_; }
    // Waits until the driver has drawn everything asked so far (benchmarks).
    void finish() const { glFinish(); }

protected:
    void onBeginFrame(const FrameSetup& setup) override;
    void onEndFrame() override;
    void onDrawBatch(const Batch& batch) override;
    void applyScissor(const std::optional<PixelRect>& scissor) override;
    void applyViewport(const PixelRect& viewport) override;
    void onBeginStencil(uint8_t layerBit, float alphaThreshold) override;
    void applyStencilTest(const std::optional<StencilTest>& test) override;
    void onBeginTarget(int width, int height, Color4B clear) override;
    Image onEndTarget() override;

private:
    struct Program {
        GLuint id = 0;
        GLint texture = -1;
        GLint alphaThreshold = -1;
        GLint time = -1;  // u_time: seconds on the director's clock
        std::map<std::string, GLint> uniforms;  // custom uniforms by name; -1 when absent
    };
    struct Uploaded {
        GLuint id = 0;
        uint32_t revision = 0;
        Sampling sampling = Sampling::Smooth;
    };
    struct Framebuffer {
        GLuint framebuffer = 0;
        GLuint colour = 0;
        GLuint stencil = 0;
        int width = 0;
        int height = 0;
        bool hasStencil = false;
    };

    std::unique_ptr<Program> build(const std::string& fragmentSource, std::string& error) const;
    const Program& programFor(const ShaderProgram* program);
    void setCustomUniforms(Program& program, const ShaderProgram& source);
    bool bindTexture(const Texture* texture, Sampling sampling);
    Framebuffer makeFramebuffer(int width, int height, bool withStencil) const;
    static void dropFramebuffer(Framebuffer& framebuffer);
    void bindFramebuffer(const Framebuffer& framebuffer);
    Image readPixels(int width, int height) const;

    Screen screen_;
    DrawingSurfaceAttributes attributes_;
    Framebuffer offscreenScreen_;
    Size frameSize_;
    std::vector<Framebuffer> targets_;
    bool boundHasStencil_ = false;

    std::unique_ptr<Program> standard_;
    std::unique_ptr<Program> stencil_;
    std::unordered_map<std::string, std::unique_ptr<Program>> programsBySource_;  // null: did not build
    std::set<std::pair<std::string, std::string>> warned_;

    std::unordered_map<uint64_t, Uploaded> textures_;
    std::set<uint64_t> oversized_;
    GLuint white_ = 0;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    std::vector<uint8_t> vertexBytes_;
    int maxTextureSide_ = 0;
    int destroyListener_ = 0;

    bool drawingStencil_ = false;
    float alphaThreshold_ = 1;
};

}  // namespace pf
