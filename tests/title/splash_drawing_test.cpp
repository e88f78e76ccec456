/*
 * Draws the splash headless at three moments of an update, driven by scripted updater codes, and
 * checks single pixels of the captured frames. The moments form one run: the prompt is compared
 * with the loading frame, and the bar appears only after the prompt is answered.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Image.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/SplashFixture.h"
#include "title/Splash.h"

using Code = pf::ContentUpdateCode;

namespace {

class SplashDrawingTest : public testenv::SplashFixture {
protected:
    void SetUp() override {
        SplashFixture::SetUp();
        ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
        useScriptedUpdaters();
        // Written before the splash starts, so the size is there for the prompt to read.
        writeFile("assetsEx/_temp/version.manifest", R"({"totalSize":"12.5 MB"})");
        drawing.attach();
        startSplash();
        step();
    }

    fixtures::GameDrawing drawing;
};

// Loading, then the prompt over it, then the bar at 42.5 %.
TEST_F(SplashDrawingTest, LoadingPromptAndProgressShowAsThePlayerMeetsThem) {
    advance(0.6);
    const pf::Image loading = drawing.capture("splash_loading.png");
    EXPECT_FALSE(fixtures::near(fixtures::pixelAt(loading, 160, 300), {255, 255, 255, 255}, 40)) << "the sheet, faded in";
    EXPECT_TRUE(fixtures::near(fixtures::pixelAt(loading, 160, 260), {255, 255, 255, 255}, 8)) << "the picture's ring";

    send(Code::NewVersionFound);
    step(10);
    const pf::Image prompt = drawing.capture("splash_prompt.png");
    EXPECT_FALSE(fixtures::near(fixtures::pixelAt(prompt, 20, 240), fixtures::pixelAt(loading, 20, 240), 8))
        << "the dim background covers the splash";

    answer(0);
    send(Code::Progress, 42.5f);
    step();
    const pf::Image bar = drawing.capture("splash_progress.png");
    // The bar is 220 wide from x 50. At 42.5 % the fill is 93.5 wide and ends at 143.5, so x 60
    // lies inside it and x 260 in the grey rest.
    EXPECT_TRUE(fixtures::near(fixtures::pixelAt(bar, 60, 120), {19, 106, 252, 255}, 8)) << "filled";
    EXPECT_TRUE(fixtures::near(fixtures::pixelAt(bar, 260, 120), {172, 172, 172, 255}, 8)) << "still to come";
}

}  // namespace
