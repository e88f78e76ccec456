// The notice window over the sample village, drawn headless while its page loads (the page itself
// is a native view the renderer does not draw), and with the reload question. The frames are
// kept as info_window.png and info_window_question.png in the build folder for a look by eye;
// the test checks chosen pixels of them.
#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "data/GC.h"
#include "platform/graphics/Image.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/WindowHarness.h"
#include "windows/InfoWindow.h"

namespace {

int brightness(const pf::Color4B& c) { return (c.r + c.g + c.b) / 3; }

}  // namespace

TEST(InfoWindowDrawing, TheWaitingPageAndTheReloadQuestion) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    testenv::WindowHarness h;
    h.fixture().useSampleVillage({}, 4, 5);
    for (const char* file : {"SYSTEM/html/info.html", "SYSTEM/image/now_loading.png"}) h.fixture().copySampleFile(file);
    drawing.attach();
    ASSERT_NE(h.enter(), nullptr);
    GameApp* app = GameApp::getInstance();
    app->currentDataVersion = "1.0.0.1";
    app->packageDataVersion = "1.0.0.0";
    h.advance(2);
    const pf::Image before = drawing.frame();

    ASSERT_NE(h.openFromMenuBar(GC::MenuType::INFO_FIRST), nullptr);
    h.advance(0.3);
    const pf::Image window = drawing.capture("info_window.png");
    const pf::Vec2 middle(160, 200);
    EXPECT_LE(brightness(fixtures::pixelAt(window, middle)), brightness(fixtures::pixelAt(before, middle)) / 4 + 8)
        << "the window all but hides the village";
    EXPECT_TRUE(fixtures::anyLightLetter(window, {{60, 300}, {200, 30}})) << "ＮＯＷ　ＬＯＡＤＩＮＧ";
    EXPECT_TRUE(fixtures::anyLightLetter(window, {{0, 430}, {320, 50}})) << "the caption";

    ASSERT_TRUE(h.tapBarSlot(InfoWindow::kReloadSlot));
    h.advance(0.3);
    const pf::Image question = drawing.capture("info_window_question.png");
    EXPECT_TRUE(fixtures::anyLightLetter(question, {{40, 200}, {240, 120}})) << "the question's text";
}
