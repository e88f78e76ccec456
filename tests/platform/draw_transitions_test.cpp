// Transitions drawn for real: a fade through the recorded colour, a cross-fade, the kinds without
// a grid drawn as a cross-fade (the tile kinds with one: draw_grid_test.cpp).
#include "tests/platform/DrawingFixture.h"

using fixtures::near;
using pf::Color4B;
using pf::Transition;
using pf::TransitionKind;

namespace {

class TransitionDrawing : public fixtures::DrawingTest {
protected:
    // The running scene shows red; a blue scene is asked for with the transition, which starts at
    // the end of this frame. Returns the pixel in the middle after `seconds` of it.
    Color4B middleAfter(const Transition& transition, double seconds) {
        scene->addChild(pf::ColorLayer::create(Color4B(255, 0, 0, 255)));
        pf::Scene* blue = pf::Scene::create();
        blue->addChild(pf::ColorLayer::create(Color4B(0, 0, 255, 255)));
        director().replaceScene(blue, transition);
        director().stepFrame();
        EXPECT_TRUE(director().isTransitioning());
        director().advance(seconds - director().getAnimationInterval());
        return at(drawFrame(), 160, 240);
    }
};

TEST_F(TransitionDrawing, FadeGoesThroughItsColour) {
    struct Case {
        const char* name;
        pf::Color3B colour;
        double seconds;
        Color4B expected;
    };
    const Case cases[] = {
        {"a quarter: red half covered by black", pf::Color3B::black(), 0.25, {128, 0, 0, 255}},
        {"half way: all black", pf::Color3B::black(), 0.5, {0, 0, 0, 255}},
        {"three quarters: blue half covered", pf::Color3B::black(), 0.75, {0, 0, 128, 255}},
        {"a quarter through white", pf::Color3B::white(), 0.25, {255, 128, 128, 255}},
    };
    for (const Case& c : cases) {
        director().reset();
        scene = pf::Scene::create();
        director().runWithScene(scene);
        EXPECT_TRUE(near(middleAfter({TransitionKind::Fade, 1, c.colour}, c.seconds), c.expected, 4)) << c.name;
    }
}

TEST_F(TransitionDrawing, CrossFadeAndKindsWithoutAGridBlendTheTwoScenes) {
    for (TransitionKind kind : {TransitionKind::CrossFade, TransitionKind::FadeTilesUp, TransitionKind::PageTurn}) {
        director().reset();
        scene = pf::Scene::create();
        director().runWithScene(scene);
        EXPECT_TRUE(near(middleAfter({kind, 1}, 0.5), {128, 0, 127, 255}, 4)) << int(kind);
    }
}

TEST_F(TransitionDrawing, AfterTheTransitionOnlyTheNewSceneDraws) {
    const Color4B end = middleAfter({TransitionKind::Fade, 0.5f}, 1);
    EXPECT_FALSE(director().isTransitioning());
    EXPECT_TRUE(near(end, {0, 0, 255, 255}));
}

TEST_F(TransitionDrawing, StoppedLoopDrawsNothing) {
    scene->addChild(pf::ColorLayer::create(Color4B(255, 0, 0, 255)));
    director().stopAnimation();
    director().stepFrame();
    EXPECT_EQ(renderer().stats().drawCalls, 0u);
    director().startAnimation();
    director().stepFrame();
    EXPECT_EQ(renderer().stats().drawCalls, 1u);
}

}  // namespace
