/*
 * Stretches one sprite frame over a grid of three by three pieces. The factory functions end in
 * createWithSpriteFrame, which takes a reference to the frame and starts the content size at the
 * frame's own size. slices() cuts each axis on its own through cutAxis and pairs the spans into
 * source and target rectangles; draw() turns the non-empty ones into quads for a single draw call.
 * The pieces are worked out anew at each draw, so a changed size or changed cap insets need no
 * further call.
 */
#include "platform/graphics/NineSlice.h"

#include <algorithm>

#include "platform/render/Quads.h"
#include "platform/services/Log.h"

namespace pf {

namespace {

// One axis of the cut: the three source spans and the three target spans.
struct Spans {
    float source[4];  // edges: 0, first cut, second cut, frame length
    float target[4];  // edges: 0, first cut, second cut, preferred length
};

// Clamping keeps the cuts in order inside the frame, so no source span is negative. A frame length
// of 30 with a cap of 10 starting at 10 and a preferred length of 100 gives the target edges 0,
// 10, 90, 100. With a preferred length of 15 the fixed edges shrink by 15 / 20 to 7.5 each, and
// the centre gets no length.
Spans cutAxis(float frameLength, float capStart, float capLength, float preferred) {
    const float start = std::clamp(capStart, 0.0f, frameLength);
    const float centre = std::clamp(capLength, 0.0f, frameLength - start);
    const float end = frameLength - start - centre;
    float targetStart = start;
    float targetEnd = end;
    if (start + end > preferred) {
        const float shrink = start + end > 0 ? std::max(preferred, 0.0f) / (start + end) : 0;
        targetStart = start * shrink;
        targetEnd = end * shrink;
    }
    // A negative preferred length has shrunk both edges to zero by now, and this maximum makes the
    // whole length zero as well.
    const float length = std::max(preferred, targetStart + targetEnd);
    return {{0, start, start + centre, frameLength}, {0, targetStart, length - targetEnd, length}};
}

}  // namespace

NineSlice::NineSlice() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

NineSlice::~NineSlice() {
    if (frame_) frame_->release();
}

NineSlice* NineSlice::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrame(frameName);
    if (!frame) {
        Log::write("missing sprite frame:%s", frameName.c_str());
        return nullptr;
    }
    NineSlice* slice = createWithSpriteFrame(frame, capInsets);
    slice->imageName_ = frameName;
    return slice;
}

NineSlice* NineSlice::create(const std::string& fileName, const Rect& capInsets) {
    Texture* texture = TextureCache::instance().addImage(fileName);
    if (!texture) return nullptr;
    NineSlice* slice =
        createWithSpriteFrame(SpriteFrame::create(texture, Rect(Vec2(), texture->getContentSize())), capInsets);
    slice->imageName_ = fileName;
    return slice;
}

NineSlice* NineSlice::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return nullptr;
    auto* slice = new NineSlice();
    // The slice's own reference, given back in the destructor.
    frame->retain();
    slice->frame_ = frame;
    slice->capInsets_ = capInsets;
    slice->setContentSize(frame->getRect().size);
    slice->autorelease();
    return slice;
}

std::array<NineSlice::Slice, 9> NineSlice::slices() const {
    const Size frameSize = frame_->getRect().size;
    Rect insets = capInsets_;
    // One empty side is enough to replace the whole rectangle: a frame of 30 by 60 then gets (10,
    // 20, 10, 20).
    if (insets.size.width <= 0 || insets.size.height <= 0) {
        insets = Rect(frameSize.width / 3, frameSize.height / 3, frameSize.width / 3, frameSize.height / 3);
    }
    const Size& preferred = getContentSize();
    const Spans columns = cutAxis(frameSize.width, insets.origin.x, insets.size.width, preferred.width);
    const Spans rows = cutAxis(frameSize.height, insets.origin.y, insets.size.height, preferred.height);
    const float height = rows.target[3];

    std::array<Slice, 9> pieces;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            Slice& piece = pieces[size_t(row * 3 + column)];
            piece.source = Rect(columns.source[column], rows.source[row],
                                columns.source[column + 1] - columns.source[column],
                                rows.source[row + 1] - rows.source[row]);
            // Rows are counted from the top; node space counts y from the bottom.
            const float targetTop = height - rows.target[row];
            // With a height of 100 and a top edge of 10, row 0 runs from y = 90 up to y = 100.
            const float targetBottom = height - rows.target[row + 1];
            piece.target = Rect(columns.target[column], targetBottom,
                                columns.target[column + 1] - columns.target[column], targetTop - targetBottom);
        }
    }
    return pieces;
}

}  // namespace pf

namespace pf {

void NineSlice::draw(Renderer& renderer, const DrawState& own) {
    const Texture* texture = frame_->getTexture();
    std::array<Quad, 9> quads;
    size_t count = 0;
    for (const Slice& slice : slices()) {
        // Empty pieces are skipped and the others packed to the front of the array, so only the
        // first `count` quads are handed to the renderer.
        if (slice.target.size.width <= 0 || slice.target.size.height <= 0 || slice.source.size.width <= 0 ||
            slice.source.size.height <= 0) {
            continue;
        }
        const CornerUvs uvs = frameRegionUvs(*texture, frame_->getRect(), frame_->isRotated(), slice.source);
        quads[count++] = makeQuad(own.world, slice.target, uvs, displayedColor(own));
    }
    drawTextured(renderer, *this, texture, std::span(quads.data(), count));
}

}  // namespace pf
