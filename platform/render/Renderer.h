// The seam between the scene graph and whatever draws it.
//
// Nodes hand the renderer a few commands: quads (world-space corners with texture coordinates
// and colour, a texture, its sampling and a program), clip begin and end, and off-screen targets.
// The base class keeps what every implementation shares: the batching of quads (a run of quads
// with the same texture, sampling and program in drawing order is one draw call), the projection
// of the current target, the clip stack and the counters. Implementations draw the batches: the
// GLES2 renderer for real, the recording renderer as text for tests.
//
// Colour rule: a drawn pixel is texel × colour, its alpha texel alpha × colour alpha, with the
// straight alpha that textures hold. Quads without a texture are plain colour.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/graphics/Image.h"

namespace pf {

class Node;
class Texture;
class ShaderProgram;

enum class Sampling : uint8_t { Smooth, Nearest };

// How a quad's colour mixes with what the target holds: the source and destination factors by
// their OpenGL numbers, as particle files give them. The target's alpha always adds up as with
// the standard mix (source alpha, one minus source alpha).
struct BlendFunc {
    uint16_t source = 0x0302;       // GL_SRC_ALPHA
    uint16_t destination = 0x0303;  // GL_ONE_MINUS_SRC_ALPHA
    bool operator==(const BlendFunc&) const = default;
    bool isStandard() const { return *this == BlendFunc{}; }
    // Whether the number is one of the factors OpenGL ES 2 takes on both sides.
    static bool isFactor(int number);
};

struct QuadVertex {
    Vec2 position;  // world space (the scene's, design units)
    Vec2 uv;        // 0..1 across the texture, v from the top row
    Color4B color;
};

// Corners in the order bottom-left, bottom-right, top-left, top-right.
struct Quad {
    QuadVertex corners[4];
};

struct QuadCommand {
    const Node* source = nullptr;  // who drew it (named in recordings)
    const Texture* texture = nullptr;  // null: plain colour
    Sampling sampling = Sampling::Smooth;
    const ShaderProgram* program = nullptr;  // null: the standard program
    std::span<const Quad> quads;
    BlendFunc blend;
};

// A run of quads that is drawn in one go.
struct Batch {
    const Texture* texture = nullptr;
    Sampling sampling = Sampling::Smooth;
    const ShaderProgram* program = nullptr;
    std::span<const QuadVertex> vertices;  // four per quad, world space
    BlendFunc blend;
};

// Whole pixels of the current target, origin bottom-left.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// What one frame draws into: the frame in pixels and where the design area lands on it.
struct FrameSetup {
    Size frameSize;
    Rect viewport;    // pixels, may reach outside the frame
    Size designSize;  // world units that the viewport shows
};

struct RenderStats {
    uint64_t drawCalls = 0;
    uint64_t quads = 0;
    uint64_t uploads = 0;  // textures sent to the driver
};

class Renderer {
public:
    // Detaches itself from the director when it is attached.
    virtual ~Renderer();

    // ---- frames: the screen is cleared to black, outside the design area too ----
    void beginFrame(const FrameSetup& setup);
    void endFrame();
    bool inFrame() const { return inFrame_; }

    // ---- drawing ----
    void drawQuads(const QuadCommand& command);
    // Draws what is batched so far.
    void flush();

    // ---- clipping; clips nest and intersect ----
    // The world rectangle's box on the target; content drawn until endClip shows only inside it.
    void beginRectClip(const Rect& worldBox);
    // What is drawn next is the stencil (not shown): its pixels with an alpha above the
    // threshold count (every pixel at threshold 1). beginClippedContent() switches to the
    // content, which shows where the stencil counted (inverted: where it did not).
    void beginStencilClip(bool inverted, float alphaThreshold);
    void beginClippedContent();
    void endClip();
    // False when the target has no stencil (stencil clips then leave their content unclipped).
    virtual bool hasStencil() const = 0;

    // ---- off-screen targets (they nest; each starts with no clip) ----
    // Draws into a new width × height target that shows `worldArea`, cleared to `clear`.
    void beginTarget(int width, int height, const Rect& worldArea, Color4B clear = {0, 0, 0, 0});
    // The target's pixels with straight alpha, rows from the top.
    Image endTarget();

    // The last finished frame (rows from the top); empty when there is none.
    virtual Image readFrame() = 0;

    // Empty when the fragment source compiles against the standard program; otherwise the
    // compiler's message.
    virtual std::string programError(const std::string& fragmentSource) = 0;
    // Largest texture side the driver takes.
    virtual int maxTextureSide() const = 0;

    // The pixels of the current target that the world area covers.
    const PixelRect& currentViewport() const { return current().viewport; }
    // The world rectangle that the whole current target shows: for the screen the design area
    // and whatever the frame shows beyond it. Nodes leave out what lies outside it.
    const Rect& shownWorldArea() const { return current().shownWorld; }

    const RenderStats& stats() const { return stats_; }
    void resetStats() { stats_ = {}; }

protected:
    Renderer() = default;

    virtual void onBeginFrame(const FrameSetup& setup) = 0;
    virtual void onEndFrame() = 0;
    virtual void onDrawBatch(const Batch& batch) = 0;
    // The scissor of the current target; none switches it off.
    virtual void applyScissor(const std::optional<PixelRect>& scissor) = 0;
    virtual void applyViewport(const PixelRect& viewport) = 0;
    // Stencil layers own one bit each. Drawing the stencil sets the layer's bit (cleared first)
    // where a stencil pixel counts; nothing shows meanwhile.
    virtual void onBeginStencil(uint8_t layerBit, float alphaThreshold) = 0;
    // Content shows where (stencil & mask) == ref; none: no stencil test.
    struct StencilTest {
        uint8_t ref = 0;
        uint8_t mask = 0;
    };
    virtual void applyStencilTest(const std::optional<StencilTest>& test) = 0;
    // Binds a new width × height target and clears it.
    virtual void onBeginTarget(int width, int height, Color4B clear) = 0;
    // Raw pixels as drawn (premultiplied colour, rows from the bottom); binds the previous
    // target again.
    virtual Image onEndTarget() = 0;
    // A clip command, for recordings.
    virtual void onClipCommand(const std::string&) {}
    virtual void onQuadCommand(const QuadCommand&) {}

    // Raw pixels (premultiplied, bottom row first) as a picture with straight alpha, rows from
    // the top: turned and converted in place, in one pass.
    static Image straightFromBottomUp(Image raw);
    // World space to the target's clip space (-1..1).
    const Affine& projection() const { return current().projection; }
    // The pixels of the current target that the projection covers.
    const PixelRect& viewportPixels() const { return current().viewport; }
    void countUpload() { ++stats_.uploads; }

private:
    struct ClipEntry {
        enum class Kind { Rect, Stencil, Unclipped } kind;
        std::optional<PixelRect> previousScissor;
        bool inverted = false;
    };
    struct TargetState {
        Affine projection;
        PixelRect viewport;
        Rect shownWorld;
        std::optional<PixelRect> scissor;
        std::vector<ClipEntry> clips;
        bool drawingStencil = false;  // between beginStencilClip and beginClippedContent
        bool droppingStencil = false;  // ... of a stencil that cannot be made
    };

    TargetState& current() { return targets_.back(); }
    const TargetState& current() const { return targets_.back(); }
    static TargetState targetShowing(const Rect& worldArea, const PixelRect& viewport, const Size& targetPixels);
    PixelRect pixelBoxOf(const Rect& worldBox) const;
    int stencilLayers() const;
    std::optional<StencilTest> stencilTest() const;
    void closeOpenClips();
    void restoreTargetState();

    std::vector<TargetState> targets_{TargetState{}};
    std::vector<QuadVertex> pending_;
    const Texture* pendingTexture_ = nullptr;
    Sampling pendingSampling_ = Sampling::Smooth;
    const ShaderProgram* pendingProgram_ = nullptr;
    BlendFunc pendingBlend_;
    bool inFrame_ = false;
    RenderStats stats_;
};

// Nodes draw through this while a frame or target is being drawn.
struct DrawState {
    Affine world;            // node space to world space
    Color3B color;           // displayed colour
    uint8_t opacity = 255;   // displayed opacity
};

}  // namespace pf
