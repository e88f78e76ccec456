// Pixel tests of rectangle and stencil clipping, inverted and by alpha threshold, nested.
#include "platform/graphics/Clipping.h"
#include "platform/graphics/Sprite.h"
#include "tests/platform/DrawingFixture.h"

using fixtures::near;
using pf::Color4B;

namespace {

// Black is what a pixel reads where nothing has been drawn, so in these tests it means "clipped
// away".
constexpr Color4B kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

class ClippingDrawing : public fixtures::DrawingTest {
protected:
    static pf::ColorLayer* whiteScreen() { return pf::ColorLayer::create(kWhite); }

    // A 100 x 50 stencil sprite centred on (160, 240): its left half fully transparent, its
    // right half opaque.
    static pf::Sprite* halfTransparentStencil() {
        // Both pixels are white and differ only in alpha, 0 on the left and 255 on the right, so
        // only an alpha test can tell the halves apart.
        pf::Texture* texture = pf::Texture::createWithPixels(2, 1, {255, 255, 255, 0, 255, 255, 255, 255});
        // Keeps a hard edge at x = 160. Linear filtering would blend the two alphas across the
        // middle of the sprite.
        texture->setNearestNeighbour(true);
        pf::Sprite* stencil = pf::Sprite::createWithTexture(texture);
        stencil->setScale(50);
        stencil->setPosition(160, 240);
        return stencil;
    }
};

TEST_F(ClippingDrawing, RectangleClipShowsOnlyItsRegionAndNestedClipsIntersect) {
    // The region covers 100 to 200 on both axes. The samples lie just inside it, at 101 and 199,
    // and just outside it, at 98 and 202.
    auto* outer = pf::ClippingRectNode::create(pf::Rect(100, 100, 100, 100));
    outer->addChild(whiteScreen());
    scene->addChild(outer);
    pf::Image frame = drawFrame();
    EXPECT_TRUE(near(at(frame, 150, 150), kWhite));
    EXPECT_TRUE(near(at(frame, 101, 199), kWhite));
    EXPECT_TRUE(near(at(frame, 98, 150), kBlack));
    EXPECT_TRUE(near(at(frame, 150, 202), kBlack));

    auto* inner = pf::ClippingRectNode::create(pf::Rect(150, 50, 100, 100));  // overlaps (150..200, 100..150)
    // The red layer is not limited to the inner rectangle by its own size, so where it shows
    // depends on the clips alone.
    auto* red = pf::ColorLayer::create(Color4B(255, 0, 0, 255));
    inner->addChild(red);
    outer->addChild(inner);
    frame = drawFrame();
    EXPECT_TRUE(near(at(frame, 175, 125), {255, 0, 0, 255})) << "inside both";
    EXPECT_TRUE(near(at(frame, 175, 75), kBlack)) << "inside the inner one only";
    EXPECT_TRUE(near(at(frame, 125, 125), kWhite)) << "inside the outer one only";

    // With the outer clip off, its white layer reaches (20, 20), far outside the old region.
    outer->setClippingEnabled(false);
    EXPECT_TRUE(near(at(drawFrame(), 20, 20), kWhite));
}

TEST_F(ClippingDrawing, StencilByAlphaThresholdAndInverted) {
    struct Case {
        const char* name;
        float threshold;
        bool inverted;
        Color4B leftHalf, rightHalf, outside;
    };
    // Inverting swaps drawn and clipped over the whole screen. With threshold 0 the transparent
    // left half does not count as stencil, so the inverted clip draws it along with the outside.
    const Case cases[] = {
        {"threshold 1: every stencil pixel", 1, false, kWhite, kWhite, kBlack},
        {"threshold 0: pixels not fully transparent", 0, false, kBlack, kWhite, kBlack},
        {"inverted, threshold 0", 0, true, kWhite, kBlack, kWhite},
        {"inverted, threshold 1", 1, true, kBlack, kBlack, kWhite},
    };
    for (const Case& c : cases) {
        auto* clip = pf::ClippingNode::create(halfTransparentStencil());
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        clip->addChild(whiteScreen());
        scene->addChild(clip);
        const pf::Image frame = drawFrame();
        // The stencil spans x 110 to 210 and y 215 to 265, so 130 and 190 fall in its two halves
        // and (20, 20) outside it.
        EXPECT_TRUE(near(at(frame, 130, 240), c.leftHalf)) << c.name;
        EXPECT_TRUE(near(at(frame, 190, 240), c.rightHalf)) << c.name;
        EXPECT_TRUE(near(at(frame, 20, 20), c.outside)) << c.name;
        // What one case paints white would otherwise still be there in the next and hide its
        // clipped pixels.
        clip->removeFromParent();
    }
}

TEST_F(ClippingDrawing, NestedStencilsIntersect) {
    auto* outerStencil = pf::ColorLayer::create(kWhite, 100, 480);  // x 0..100
    auto* innerStencil = pf::ColorLayer::create(kWhite, 320, 100);  // y 0..100
    auto* outer = pf::ClippingNode::create(outerStencil);
    auto* inner = pf::ClippingNode::create(innerStencil);
    // The white content sits under both clips, so it may show only in the shared square, 0 to 100
    // on both axes. The two black samples each lie inside just one stencil.
    inner->addChild(whiteScreen());
    outer->addChild(inner);
    scene->addChild(outer);
    const pf::Image frame = drawFrame();
    EXPECT_TRUE(near(at(frame, 50, 50), kWhite));
    EXPECT_TRUE(near(at(frame, 150, 50), kBlack));
    EXPECT_TRUE(near(at(frame, 50, 150), kBlack));
}

TEST_F(ClippingDrawing, StencilIsNotDrawnAndWithoutOneTheChildrenAreUnclipped) {
    // The clip has no children yet, so any red in the frame could come only from the stencil.
    auto* clip = pf::ClippingNode::create(pf::ColorLayer::create(Color4B(255, 0, 0, 255), 50, 50));
    scene->addChild(clip);
    EXPECT_TRUE(near(at(drawFrame(), 25, 25), kBlack)) << "the stencil itself never shows";

    clip->setStencil(nullptr);
    clip->addChild(whiteScreen());
    EXPECT_TRUE(near(at(drawFrame(), 200, 200), kWhite));
    // A second frame in the same state must not repeat the message: the log is expected to hold
    // exactly one line after both.
    drawFrame();
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"clipping node without a stencil: children drawn unclipped"});
}

}  // namespace
