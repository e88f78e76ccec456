/*
 * Turns the scene graph's commands into batches, scissor boxes and stencil tests, and leaves the
 * drawing itself to the virtual on... and apply... calls. Each target has its own entry on a
 * stack, with projection, viewport, scissor and open clips; the bottom entry is the screen. Quads
 * gather in one pending list, and clip and target calls flush it before they change any state,
 * because what is pending was meant for the old state. endFrame also ends targets and clips left
 * open, and endTarget closes the clips of its own target.
 */
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/core/Director.h"
#include "platform/services/Log.h"

namespace pf {

namespace {

// Four vertices per quad with 16-bit indices.
constexpr size_t kMaxBatchQuads = 16384;
// One stencil bit per nested stencil clip.
constexpr int kStencilBits = 8;

// Boxes that do not meet give a size of zero, not a negative one: 0..10 and 20..30 give x0 = 20,
// x1 = 10 and a width of 0.
PixelRect intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

// Rounds the edges and takes the size from them, so boxes that share an edge still share it in
// pixels: 0.4..1.6 and 1.6..2.8 become 0..2 and 2..3.
PixelRect roundedPixels(const Rect& r) {
    const int x0 = int(std::lround(r.minX())), y0 = int(std::lround(r.minY()));
    return {x0, y0, int(std::lround(r.maxX())) - x0, int(std::lround(r.maxY())) - y0};
}

}  // namespace

namespace {

// One premultiplied pixel with straight alpha; opaque and clear pixels, all of most frames, need
// no division.
void straighten(uint8_t* pixel) {
    const unsigned alpha = pixel[3];
    if (alpha == 255) return;
    for (int k = 0; k < 3; ++k) {
        // Division with rounding: 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap is for
        // colours above their alpha, which additive blending can leave.
        pixel[k] = alpha == 0 ? 0 : uint8_t(std::min(255u, (pixel[k] * 255u + alpha / 2) / alpha));
    }
}

}  // namespace

Image Renderer::straightFromBottomUp(Image raw) {
    const size_t rowBytes = size_t(std::max(raw.width, 0)) * 4;
    // Rows are swapped in pairs from both ends, each pixel straightened on its way.
    for (int top = 0, bottom = raw.height - 1; top <= bottom; ++top, --bottom) {
        uint8_t* upper = &raw.rgba[size_t(top) * rowBytes];
        uint8_t* lower = &raw.rgba[size_t(bottom) * rowBytes];
        for (size_t i = 0; i < rowBytes; i += 4) {
            // Both pixels are copied out before either is written. With an odd height the middle
            // row is paired with itself and would otherwise be straightened twice.
            uint8_t fromAbove[4], fromBelow[4];
            std::memcpy(fromAbove, upper + i, 4);
            std::memcpy(fromBelow, lower + i, 4);
            straighten(fromAbove);
            straighten(fromBelow);
            std::memcpy(upper + i, fromBelow, 4);
            std::memcpy(lower + i, fromAbove, 4);
        }
    }
    return raw;
}

// A renderer that goes away must not stay attached.
Renderer::~Renderer() {
    // Another renderer may have been attached since; that one stays.
    if (Director::instance().getRenderer() == this) Director::instance().setRenderer(nullptr);
}

Renderer::TargetState Renderer::targetShowing(const Rect& area, const PixelRect& viewport, const Size& targetPixels) {
    TargetState state;
    const float w = area.size.width > 0 ? area.size.width : 1, h = area.size.height > 0 ? area.size.height : 1;
    // Maps the area to -1..1. For an area from x = 100 with width 200, x = 100 gives 1 - 1 - 1 =
    // -1 and x = 300 gives 3 - 1 - 1 = 1.
    state.projection = {2 / w, 0, 0, 2 / h, -1 - 2 * area.origin.x / w, -1 - 2 * area.origin.y / h};
    state.viewport = viewport;
    // Every pixel of the target, at the viewport's world units per pixel.
    const float perPixelX = w / float(std::max(viewport.width, 1)), perPixelY = h / float(std::max(viewport.height, 1));
    // A design width of 640 in a viewport at x = 100, 1280 wide, is 0.5 units per pixel; a frame
    // of 1480 pixels then shows 740 units from -50.
    state.shownWorld = Rect(area.minX() - float(viewport.x) * perPixelX, area.minY() - float(viewport.y) * perPixelY,
                            targetPixels.width * perPixelX, targetPixels.height * perPixelY);
    return state;
}

// ---- frames ----

void Renderer::beginFrame(const FrameSetup& setup) {
    // A frame still open is finished first, as the next line replaces the whole stack of targets.
    if (inFrame_) endFrame();
    targets_.assign(1, targetShowing(Rect(Vec2(), setup.designSize), roundedPixels(setup.viewport), setup.frameSize));
    inFrame_ = true;
    onBeginFrame(setup);
    applyViewport(current().viewport);
    applyScissor(std::nullopt);
    applyStencilTest(std::nullopt);
}

void Renderer::endFrame() {
    if (!inFrame_) return;
    while (targets_.size() > 1) endTarget();
    // The screen's last quads are drawn while its clips still apply; only then are those closed.
    flush();
    closeOpenClips();
    inFrame_ = false;
    onEndFrame();
}

// ---- drawing ----

bool BlendFunc::isFactor(int number) {
    // GL_ZERO, GL_ONE, and GL_SRC_COLOR to GL_SRC_ALPHA_SATURATE (0x0300 to 0x0308).
    return number == 0 || number == 1 || (number >= 0x0300 && number <= 0x0308);
}

void Renderer::drawQuads(const QuadCommand& command) {
    // The screen's entry is on the stack even between frames, so it takes two entries to tell that
    // an off-screen target is open.
    if (command.quads.empty() || (!inFrame_ && targets_.size() < 2)) return;
    onQuadCommand(command);
    // The shapes of a stencil that cannot be made must not appear as picture. onQuadCommand has
    // been told of them all the same.
    if (current().droppingStencil) return;
    const bool sameRun = command.texture == pendingTexture_ && command.sampling == pendingSampling_ &&
                         command.program == pendingProgram_ && command.blend == pendingBlend_;
    // 16384 quads of four vertices make 65536, as many as 16-bit indices can tell apart, so a run
    // that would grow past that is drawn first.
    if (!sameRun || pending_.size() / 4 + command.quads.size() > kMaxBatchQuads) flush();
    pendingTexture_ = command.texture;
    pendingSampling_ = command.sampling;
    pendingProgram_ = command.program;
    pendingBlend_ = command.blend;
    // The corners are copied, so the caller's quads need to live only until this call returns.
    for (const Quad& quad : command.quads) pending_.insert(pending_.end(), std::begin(quad.corners), std::end(quad.corners));
}

void Renderer::flush() {
    if (pending_.empty()) return;
    ++stats_.drawCalls;
    stats_.quads += pending_.size() / 4;
    // The batch only points into pending_, which is cleared right after: an implementation has to
    // use the vertices before it returns.
    onDrawBatch({pendingTexture_, pendingSampling_, pendingProgram_, pending_, pendingBlend_});
    pending_.clear();
}

// ---- clipping ----

PixelRect Renderer::pixelBoxOf(const Rect& box) const {
    const PixelRect& vp = viewportPixels();
    // Two opposite corners are enough because the projection only scales and shifts.
    const Vec2 low = projection().apply(box.origin);
    const Vec2 high = projection().apply({box.maxX(), box.maxY()});
    const auto toPixelsX = [&](float clip) { return float(vp.x) + (clip + 1) / 2 * float(vp.width); };
    const auto toPixelsY = [&](float clip) { return float(vp.y) + (clip + 1) / 2 * float(vp.height); };
    const float x0 = toPixelsX(std::min(low.x, high.x)), x1 = toPixelsX(std::max(low.x, high.x));
    const float y0 = toPixelsY(std::min(low.y, high.y)), y1 = toPixelsY(std::max(low.y, high.y));
    return roundedPixels(Rect(x0, y0, x1 - x0, y1 - y0));
}

void Renderer::beginRectClip(const Rect& worldBox) {
    flush();
    TargetState& target = current();
    const PixelRect box = pixelBoxOf(worldBox);
    // An intersection cannot be undone, so the entry keeps the scissor from before for endClip to
    // put back.
    target.clips.push_back({ClipEntry::Kind::Rect, target.scissor});
    target.scissor = target.scissor ? intersect(*target.scissor, box) : box;
    onClipCommand("clip rect " + std::to_string(box.x) + "," + std::to_string(box.y) + " " +
                  std::to_string(box.width) + "x" + std::to_string(box.height));
    applyScissor(target.scissor);
}

int Renderer::stencilLayers() const {
    return int(std::count_if(current().clips.begin(), current().clips.end(),
                             [](const ClipEntry& e) { return e.kind == ClipEntry::Kind::Stencil; }));
}

std::optional<Renderer::StencilTest> Renderer::stencilTest() const {
    StencilTest test;
    int layer = 0;
    for (const ClipEntry& entry : current().clips) {
        if (entry.kind != ClipEntry::Kind::Stencil) continue;
        // Bits go by nesting order, the same way beginStencilClip hands them out. A normal clip
        // with an inverted one inside gives mask 3 and ref 1: the first bit set, the second clear.
        const auto bit = uint8_t(1u << layer++);
        test.mask |= bit;
        if (!entry.inverted) test.ref |= bit;
    }
    if (test.mask == 0) return std::nullopt;
    return test;
}

void Renderer::beginStencilClip(bool inverted, float alphaThreshold) {
    flush();
    TargetState& target = current();
    onClipCommand("clip stencil inverted=" + std::to_string(int(inverted)) +
                  " threshold=" + std::to_string(alphaThreshold).substr(0, 4));
    // Counted before the new entry is pushed, so the outermost stencil clip gets bit 0.
    const int layer = stencilLayers();
    if (!hasStencil() || layer >= kStencilBits) {
        static bool warned = false;
        if (!std::exchange(warned, true)) {
            Log::write(hasStencil() ? "stencil clips nest deeper than %d: drawn unclipped"
                                    : "no stencil buffer: stencil clips drawn unclipped",
                       kStencilBits);
        }
        // This entry changes neither scissor nor stencil test; it keeps the later endClip paired
        // with this begin.
        target.clips.push_back({ClipEntry::Kind::Unclipped, target.scissor});
        target.droppingStencil = true;
        return;
    }
    target.clips.push_back({ClipEntry::Kind::Stencil, target.scissor, inverted});
    target.drawingStencil = true;
    onBeginStencil(uint8_t(1u << layer), std::clamp(alphaThreshold, 0.0f, 1.0f));
}

void Renderer::beginClippedContent() {
    TargetState& target = current();
    // Does nothing for rectangle clips or when the content has already begun, which lets endClip
    // call it every time.
    if (!target.drawingStencil && !target.droppingStencil) return;
    flush();
    onClipCommand("clip content");
    const bool wasDrawing = std::exchange(target.drawingStencil, false);
    target.droppingStencil = false;
    // The clip's entry is already on the stack, so this test covers the new layer and those around
    // it.
    if (wasDrawing) applyStencilTest(stencilTest());
}

void Renderer::endClip() {
    TargetState& target = current();
    if (target.clips.empty()) return;
    // A clip ended before its content began still has to leave the stencil stage, or later quads
    // would go on being dropped or drawn as stencil.
    beginClippedContent();
    flush();
    onClipCommand("clip end");
    const ClipEntry entry = target.clips.back();
    target.clips.pop_back();
    if (entry.kind == ClipEntry::Kind::Rect) {
        target.scissor = entry.previousScissor;
        applyScissor(target.scissor);
    } else if (entry.kind == ClipEntry::Kind::Stencil) {
        applyStencilTest(stencilTest());
    }
}

void Renderer::closeOpenClips() {
    while (!current().clips.empty()) endClip();
}

// ---- off-screen targets ----

void Renderer::beginTarget(int width, int height, const Rect& worldArea, Color4B clear) {
    // Pending quads belong to the target below and must be drawn while it is still bound.
    flush();
    onClipCommand("target " + std::to_string(width) + "x" + std::to_string(height));
    targets_.push_back(targetShowing(worldArea, {0, 0, width, height}, Size(float(width), float(height))));
    onBeginTarget(width, height, clear);
    applyViewport(current().viewport);
    applyScissor(std::nullopt);
    applyStencilTest(std::nullopt);
}

Image Renderer::endTarget() {
    if (targets_.size() < 2) return {};
    flush();
    // The clips are closed while this target's entry is on top; after the pop, current() is the
    // target below and its state is applied again.
    closeOpenClips();
    onClipCommand("target end");
    Image raw = onEndTarget();
    targets_.pop_back();
    restoreTargetState();
    return straightFromBottomUp(std::move(raw));
}

void Renderer::restoreTargetState() {
    applyViewport(current().viewport);
    applyScissor(current().scissor);
    // A target begun in the middle of an outer stencil returns to that stage, where no test
    // applies yet.
    applyStencilTest(current().drawingStencil ? std::nullopt : stencilTest());
}

}  // namespace pf
