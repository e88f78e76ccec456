// Pixel tests of colour and gradient layers, opacity and cascade, and the screen's bars.
#include "tests/platform/DrawingFixture.h"

using fixtures::near;
using pf::Color3B;
using pf::Color4B;

namespace {

class LayerDrawing : public fixtures::DrawingTest {};

TEST_F(LayerDrawing, ColourLayerFillsItsRectangleOnBlack) {
    auto* layer = pf::ColorLayer::create(Color4B(200, 40, 10, 255), 100, 50);
    // The position is the layer's lower left corner, so it covers x from 20 to 120 and y from 30
    // to 80. The sample at (21, 31) is just inside that corner, and the two black ones lie 5 past
    // the right and upper edges.
    layer->setPosition(20, 30);
    scene->addChild(layer);
    const pf::Image frame = drawFrame();
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 480);
    EXPECT_TRUE(near(at(frame, 70, 55), {200, 40, 10, 255}));
    EXPECT_TRUE(near(at(frame, 21, 31), {200, 40, 10, 255}));
    EXPECT_TRUE(near(at(frame, 125, 55), {0, 0, 0, 255})) << "right of the layer";
    EXPECT_TRUE(near(at(frame, 70, 85), {0, 0, 0, 255})) << "above the layer";
}

TEST_F(LayerDrawing, GradientRunsFromStartAtTheTopToEndAtTheBottom) {
    scene->addChild(pf::GradientLayer::create(Color4B(255, 0, 0, 255), Color4B(0, 0, 255, 255)));
    // The second gradient covers x from 200 to 300 and y from 10 to 110, so the samples of the
    // full-screen one at x = 100 stay clear of it.
    auto* sideways = pf::GradientLayer::create(Color4B(0, 255, 0, 255), Color4B(0, 0, 0, 255), {1, 0});
    sideways->setContentSize({100, 100});
    sideways->setPosition(200, 10);
    scene->addChild(sideways);
    const pf::Image frame = drawFrame();
    // The middle of this pixel row is 1.5 below the top of 480, where the red is 255 x (1 - 1.5 /
    // 480), about 254. The tolerance of 4 covers such rounding.
    EXPECT_TRUE(near(at(frame, 100, 478), {254, 0, 1, 255}, 4));
    EXPECT_TRUE(near(at(frame, 100, 240), {128, 0, 127, 255}, 4));
    EXPECT_TRUE(near(at(frame, 100, 1), {1, 0, 254, 255}, 4));
    EXPECT_TRUE(near(at(frame, 201, 60), {0, 254, 0, 255}, 4)) << "start on the left for vector (1, 0)";
    EXPECT_TRUE(near(at(frame, 250, 60), {0, 128, 0, 255}, 4));
}

TEST_F(LayerDrawing, GradientOpacityAndNodeTintMultiply) {
    auto* gradient = pf::GradientLayer::create(Color4B(255, 255, 255, 255), Color4B(255, 255, 255, 0));
    gradient->setColor(Color3B(255, 0, 0));
    // Three factors meet here: the gradient's own alpha, the node's opacity and the tint. At the
    // top alpha is 255 x 128 / 255 = 128, half way down it is about 64, and over black the red
    // channel shows these values directly.
    gradient->setOpacity(128);
    scene->addChild(gradient);
    const pf::Image frame = drawFrame();
    EXPECT_TRUE(near(at(frame, 10, 479), {128, 0, 0, 255}, 4)) << "start: opaque, times half the node opacity";
    EXPECT_TRUE(near(at(frame, 10, 240), {64, 0, 0, 255}, 4));
}

// Opacity blends over what lies below; a cascading parent passes colour and opacity down.
TEST_F(LayerDrawing, OpacityTintAndCascade) {
    scene->addChild(pf::ColorLayer::create(Color4B(0, 0, 255, 255)));
    auto* parent = pf::ColorLayer::create(Color4B(255, 255, 255, 255), 100, 100);
    // The tint is set while cascading is still off, so the first frame proves that it stays with
    // the parent and does not reach the child.
    parent->setColor(Color3B(255, 128, 0));
    parent->setOpacity(255);
    scene->addChild(parent);
    auto* child = pf::ColorLayer::create(Color4B(255, 255, 255, 128), 50, 50);
    child->setPosition(200, 0);  // in the parent's space: beside it on the screen
    parent->addChild(child);
    // White at alpha 128 over blue gives 128 in red and green, and 128 + 127 = 255 in blue.
    const Color4B halfWhiteOnBlue{128, 128, 255, 255};

    EXPECT_TRUE(near(at(drawFrame(), 210, 10), halfWhiteOnBlue)) << "no cascade: the child keeps its own looks";

    // Cascading is switched on after the child was added and drawn once, so the change has to
    // reach children that are already there.
    parent->setCascadeColorEnabled(true);
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    const pf::Image frame = drawFrame();
    // Child: white × (255,128,0), alpha 128 × 128 / 255 = 64, over blue.
    EXPECT_TRUE(near(at(frame, 210, 10), {64, 32, 191, 255}, 4));
    // Red is 255 x 128 / 255 = 128 and green 128 x 128 / 255 = 64. The parent has no blue of its
    // own, so the 127 is the background seen through the remaining half.
    EXPECT_TRUE(near(at(frame, 10, 10), {128, 64, 127, 255}, 4)) << "the parent itself at half opacity";
}

TEST_F(LayerDrawing, FrameOfAnotherShapeShowsTheDesignAreaWholeBetweenBlackBars) {
    director().setFrameSize({480, 480});
    scene->addChild(pf::ColorLayer::create(Color4B(255, 255, 255, 255)));
    const pf::Image wide = drawFrame();
    // The pixels are read straight from the image below, so its width has to be right before any
    // coordinate in it means something.
    ASSERT_EQ(wide.width, 480);
    // 320 x 480 fits 480 x 480 at scale 1: bars of 80 pixels left and right.
    EXPECT_TRUE(near(wide.at(40, 240), {0, 0, 0, 255}));
    // The design area fills x from 80 to 399, so 40 and 440 are the middles of the bars, while 81
    // and 398 are just inside the area on either side.
    EXPECT_TRUE(near(wide.at(440, 240), {0, 0, 0, 255}));
    EXPECT_TRUE(near(wide.at(81, 240), {255, 255, 255, 255}));
    EXPECT_TRUE(near(wide.at(398, 10), {255, 255, 255, 255}));

    // The smaller of 640 / 320 = 2 and 1200 / 480 = 2.5 is the scale, as the larger would cut off
    // the sides. The lit rows then run from 120 to 1079, which puts 125 and 1075 just inside. The
    // scene is the same one, so a new frame size must take effect without rebuilding it.
    director().setFrameSize({640, 1200});
    const pf::Image tall = drawFrame();
    ASSERT_EQ(tall.height, 1200);
    // Scale 2: 640 x 960 with bars of 120 pixels above and below.
    EXPECT_TRUE(near(tall.at(320, 60), {0, 0, 0, 255}));
    EXPECT_TRUE(near(tall.at(320, 1140), {0, 0, 0, 255}));
    EXPECT_TRUE(near(tall.at(320, 125), {255, 255, 255, 255}));
    EXPECT_TRUE(near(tall.at(320, 1075), {255, 255, 255, 255}));
}

TEST_F(LayerDrawing, InvisibleNodesAndTheirChildrenAreNotDrawn) {
    auto* hidden = pf::ColorLayer::create(Color4B(255, 0, 0, 255));
    // The child keeps its own visible flag, so only the hidden parent can keep it off the screen.
    hidden->addChild(pf::ColorLayer::create(Color4B(0, 255, 0, 255)));
    hidden->setVisible(false);
    scene->addChild(hidden);
    EXPECT_TRUE(near(at(drawFrame(), 160, 240), {0, 0, 0, 255}));
    // A black pixel could also come from quads drawn fully transparent; the count shows that none
    // were sent at all.
    EXPECT_EQ(renderer().stats().drawCalls, 0u);
}

}  // namespace
