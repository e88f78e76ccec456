// Scenes and the full-screen layers.
#include <gtest/gtest.h>

#include "platform/core/Scene.h"
#include "tests/platform/EngineFixture.h"
#include "tests/support/TreeDump.h"

namespace {

using SceneTest = EngineTest;

// The layers are made without arguments, so their size can come only from the design resolution
// set first.
TEST_F(SceneTest, ScenesAndLayersCoverTheDesignAreaAndIgnoreTheirAnchor) {
    director().setDesignResolution({300, 400}, pf::ResolutionPolicy::ShowAll);
    pf::Node* nodes[] = {pf::Scene::create(), pf::Layer::create(), pf::ColorLayer::create()};
    for (pf::Node* node : nodes) {
        EXPECT_EQ(node->getContentSize(), pf::Size(300, 400));
        EXPECT_TRUE(node->isIgnoreAnchorPointForPosition());
        node->setPosition(10, 20);
        // The box starts exactly at the position. If a centre anchor were applied, it would start
        // at (-140, -180), which is 10 - 150 and 20 - 200.
        EXPECT_EQ(node->getBoundingBox(), pf::Rect(10, 20, 300, 400));
    }
}

TEST_F(SceneTest, ALayerThatStopsIgnoringItsAnchorIsPlacedByIt) {
    pf::Layer* layer = pf::Layer::create();
    layer->setContentSize({100, 10});
    layer->setIgnoreAnchorPointForPosition(false);
    // The box starts at the position minus the anchor times the size: x = 160 - 1.0 * 100 = 60 and
    // y = 240 - 0.5 * 10 = 235.
    layer->setAnchorPoint({1.0f, 0.5f});
    layer->setPosition(160, 240);
    EXPECT_EQ(layer->getBoundingBox(), pf::Rect(60, 235, 100, 10));
}

TEST_F(SceneTest, ColorLayerTakesItsColourOpacityAndSize) {
    director().setDesignResolution({300, 400}, pf::ResolutionPolicy::ShowAll);
    testenv::expectTree(pf::ColorLayer::create({200, 194, 160, 128}, 120, 45),
                        "ColorLayer size=120,45 color=200,194,160 opacity=128");
    // Without a size the layer falls back to the design resolution.
    testenv::expectTree(pf::ColorLayer::create({0, 0, 0, 255}), "ColorLayer size=300,400 color=0,0,0 opacity=255");
    testenv::expectTree(pf::ColorLayer::create(), "ColorLayer opacity=0");
}

TEST_F(SceneTest, GradientLayerKeepsBothEndsAndRunsTopToBottomByDefault) {
    // The fourth component of each colour becomes the opacity of that end. The fade from 255 to 0
    // lies in the ends alone, so the layer's own opacity stays at 255.
    pf::GradientLayer* shelf = pf::GradientLayer::create({200, 194, 160, 255}, {222, 217, 194, 0});
    EXPECT_EQ(shelf->getStartColor(), pf::Color3B(200, 194, 160));
    EXPECT_EQ(shelf->getStartOpacity(), 255);
    EXPECT_EQ(shelf->getEndColor(), pf::Color3B(222, 217, 194));
    EXPECT_EQ(shelf->getEndOpacity(), 0);
    EXPECT_EQ(shelf->getVector(), pf::Vec2(0, -1));
    EXPECT_EQ(shelf->getColor(), pf::Color3B::white());  // no extra tint
    EXPECT_EQ(shelf->getOpacity(), 255);

    // Equal colours with different opacities make a pure fade, and the third argument replaces the
    // default direction.
    pf::GradientLayer* line = pf::GradientLayer::create({1, 2, 3, 255}, {1, 2, 3, 0}, {-1, 0});
    EXPECT_EQ(line->getVector(), pf::Vec2(-1, 0));
    EXPECT_EQ(line->getContentSize(), director().getDesignResolution());
}

}  // namespace
