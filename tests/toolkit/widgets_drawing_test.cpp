// One screen of the widgets drawn headless: a panel with a separator line, stars, a balloon and a
// running sheet under a confirm window. The frame is kept as widgets_screen.png in the build
// folder for a look by eye; the test checks chosen pixels of it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/core/Scene.h"
#include "platform/graphics/GlyphAtlas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Label.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/toolkit/WidgetFixture.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/Window.h"

using fixtures::near;
using pf::Color4B;

namespace {

// Backdrop of the whole screen. Under the confirm window it is expected at half strength, (29, 42,
// 64).
constexpr pf::Color3B kScreen(58, 84, 128);

// Adds real drawing to the widget fixture: a headless host supplies the renderer, a frame is run
// and read back, and single pixels are compared with the colours the widgets were given.
class WidgetsDrawing : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        std::string error;
        host_ = fixtures::sharedHeadlessHost(error);
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the body may use host_
        // unchecked. TearDown still runs.
        ASSERT_NE(host_, nullptr) << "no headless OpenGL ES 2 context: " << error;
        host_->attach();
    }
    void TearDown() override {
        // The director is reset before it loses its renderer, and the glyph atlas is emptied after
        // that. The host is shared, so nothing of this test may stay attached to it.
        director().reset();
        director().setRenderer(nullptr);
        pf::GlyphAtlas::instance().clear();
        WidgetTest::TearDown();
    }

    // Runs one more frame before reading, so the clock is one step further than the caller's own
    // runFrames count.
    pf::Image drawFrame() {
        play.runFrames(1);
        return host_->renderer().readFrame();
    }
    static Color4B at(const pf::Image& frame, float x, float y) { return fixtures::pixelAt(frame, x, y); }

    // Half of it shows through the confirm window's dim background.
    static Color4B dimmed(pf::Color3B c) { return {uint8_t(c.r / 2), uint8_t(c.g / 2), uint8_t(c.b / 2), 255}; }

    // The confirm window is added last and so covers all the rest. The mascot is returned because
    // the test also compares its frame number with the clock.
    SheetAnimation* buildScreen() {
        scene->addChild(pf::ColorLayer::create(Color4B(kScreen, 255)));

        Window* panel = Window::create({34, 34, 34, 240}, 300, 110, Window::FRAME_THIN);
        panel->setPosition(10, 360);
        // The line hangs from y 60 of a panel standing at y 360, which is why the test looks for
        // it at y 421.
        panel->addHorizontalLine({296, 2}, {0, 60});
        pf::Label* title = CF::createLabel("状态", 64);
        title->setPosition(panel->param.textOrigin + pf::Vec2(16, -10));
        panel->contentLayer->addChild(title);
        scene->addChild(panel);

        pf::Layer* stars = CF::createRareLayer(5);
        stars->setScale(2);
        stars->setPosition(20, 30);
        scene->addChild(stars);

        std::string greeting = "你好！";
        pf::Node* balloon = CF::createBalloon(greeting, {235, 231, 215}, {0, 0, 0});
        balloon->setPosition(150, 40);
        scene->addChild(balloon);

        SheetAnimation* mascot = SheetAnimation::create("SYSTEM/image/anim/gacha/pobbo_standby_anim_32_32_11.png");
        // The sheet's name asks for a single pass; the flag overrides that and is set before
        // runAnimation.
        mascot->isLoop = true;
        mascot->setScale(2);
        mascot->setPosition(270, 60);
        scene->addChild(mascot);
        mascot->runAnimation();

        scene->addChild(CF::createConfirmWindow({80, 30, 30}, "是否保存进度？", nullptr, [](pf::MenuItem*) {},
                                                [](pf::MenuItem*) {}, 0));
        return mascot;
    }

    // Borrowed from sharedHeadlessHost and not deleted here.
    pf::HeadlessHost* host_ = nullptr;
};

}  // namespace

TEST_F(WidgetsDrawing, OneScreenOfWidgets) {
    SheetAnimation* mascot = buildScreen();
    // These 30 frames and the one in drawFrame make 31 / 60 = 0.517 s, inside the third frame of
    // 0.2 s (0.4 to 0.6), which has number 2.
    play.runFrames(30);
    const pf::Image frame = drawFrame();
    EXPECT_EQ(mascot->getCurrentAnimationIndex(), 2) << "0.52 s into frames of 0.2 s";
    // Written ahead of the pixel checks, so the picture is there to look at when one of them
    // fails.
    EXPECT_TRUE(pf::writePng(testenv::binaryDir() + "/widgets_screen.png", frame));

    // The confirm window's panels lie over its dim background, everything else under it.
    EXPECT_TRUE(near(at(frame, 20, 300), {80, 30, 30, 255})) << "the message panel's own colour";
    EXPECT_TRUE(near(at(frame, 16.5f, 122.5f), {235, 231, 215, 255})) << "the bar's frame";
    const Color4B row = at(frame, 20, 250), nextRow = at(frame, 20, 251);
    // The test does not fix which of the two rows is the darkened one, hence the absolute
    // difference.
    EXPECT_GE(std::abs(row.r - nextRow.r), 3) << "scan lines darken every other row";
    EXPECT_TRUE(near(at(frame, 5, 90), dimmed(kScreen))) << "beside every widget";
    EXPECT_TRUE(near(at(frame, 100, 421), dimmed({235, 231, 215}))) << "the panel's separator line";
    // The stars stand at (20, 30) and are doubled in size, so this pixel is point (6, 6) of the
    // unscaled layer.
    EXPECT_TRUE(near(at(frame, 32, 42), dimmed({255, 255, 0}))) << "the middle of the first star";
    EXPECT_TRUE(near(at(frame, 153, 70), dimmed({235, 231, 215}))) << "the balloon's body";
    EXPECT_TRUE(near(at(frame, 270, 46), dimmed({120, 200, 120}))) << "the mascot's body";
}
