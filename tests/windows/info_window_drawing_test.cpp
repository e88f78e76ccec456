// The notice window over the sample village, drawn headless while its page loads, with its page,
// and with the reload question. The frames are kept as info_window.png, info_window_page.png and
// info_window_question.png in the build folder for a look by eye; the test checks chosen pixels
// of them.
#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "data/GC.h"
#include "platform/graphics/Image.h"
#include "tests/platform/DrawingFixture.h"
#include "platform/widgets/WebView.h"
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
    for (const char* file : {"SYSTEM/html/info.html", "SYSTEM/html/notice_banner.png", "SYSTEM/image/now_loading.png"})
        h.fixture().copySampleFile(file);
    drawing.attach();
    ASSERT_NE(h.enter(), nullptr);
    GameApp* app = GameApp::getInstance();
    app->currentDataVersion = "1.0.0.1";
    app->packageDataVersion = "1.0.0.0";
    h.advance(2);
    const pf::Image before = drawing.frame();

    auto* notice = dynamic_cast<InfoWindow*>(h.openFromMenuBar(GC::MenuType::INFO_FIRST));
    ASSERT_NE(notice, nullptr);
    notice->webView()->holdLoading(true);  // a slow page: the waiting display shows meanwhile
    h.advance(0.3);
    const pf::Image window = drawing.capture("info_window.png");
    const pf::Vec2 middle(160, 200);
    EXPECT_LE(brightness(fixtures::pixelAt(window, middle)), brightness(fixtures::pixelAt(before, middle)) / 4 + 8)
        << "the window all but hides the village";
    EXPECT_TRUE(fixtures::anyLightLetter(window, {{60, 300}, {200, 30}})) << "ＮＯＷ　ＬＯＡＤＩＮＧ";
    EXPECT_TRUE(fixtures::anyLightLetter(window, {{0, 430}, {320, 50}})) << "the caption";

    notice->webView()->holdLoading(false);
    h.advance(0.1);
    const pf::Image page = drawing.capture("info_window_page.png");
    const pf::Rect view = fixtures::sceneBox(notice->webView());
    EXPECT_TRUE(fixtures::anyNear(page, {view.minX() + 10, view.maxY() - 40, 120, 30}, {255, 206, 16, 255}, 10))
        << "the page's heading in its gold";
    EXPECT_TRUE(fixtures::near(fixtures::pixelAt(page, view.maxX() - 4, view.maxY() - 4), {16, 24, 32, 255}))
        << "on its background, over the waiting display";
    EXPECT_FALSE(fixtures::anyLightLetter(page, {{60, 300}, {200, 30}})) << "ＮＯＷ　ＬＯＡＤＩＮＧ is hidden";

    ASSERT_TRUE(h.tapBarSlot(InfoWindow::kReloadSlot));
    h.advance(0.3);
    const pf::Image question = drawing.capture("info_window_question.png");
    EXPECT_TRUE(fixtures::anyLightLetter(question, {{40, 200}, {240, 120}})) << "the question's text";
}
