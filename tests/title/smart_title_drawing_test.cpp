// The title scene over the built sample package, drawn headless once its cover has gone: the
// first look, the night look that the first achievement brings, and the notice window opened
// from the icon row with its page. The frames are kept as title.png, title_night.png and
// title_notice.png in the build folder for a look by eye; the test checks chosen pixels of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/GameApp.h"
#include "platform/core/Director.h"
#include "platform/graphics/Image.h"
#include "platform/services/FileUtils.h"
#include "platform/services/JavaBridge.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/TestEnv.h"
#include "platform/input/EventDispatcher.h"
#include "platform/input/Menu.h"
#include "platform/widgets/WebView.h"
#include "title/SmartTitle.h"
#include "windows/InfoWindow.h"

namespace {

int brightness(const pf::Color4B& c) { return (c.r + c.g + c.b) / 3; }

template <class T>
T* findIn(pf::Node* root) {
    if (auto* found = dynamic_cast<T*>(root)) return found;
    for (pf::Node* child : root->getChildren())
        if (T* found = findIn<T>(child)) return found;
    return nullptr;
}

// The notice icon: the rightmost of the title's icon row.
pf::MenuItem* noticeIcon(pf::Node* scene) {
    pf::Node* holder = scene->getChildren().front()->getChildByTag(SmartTitle::kIconRowTag);
    pf::Menu* row = holder ? findIn<pf::Menu>(holder) : nullptr;
    const std::vector<pf::MenuItem*> items = row ? row->getItems() : std::vector<pf::MenuItem*>{};
    if (items.empty()) return nullptr;
    return *std::max_element(items.begin(), items.end(),
                             [](const pf::MenuItem* a, const pf::MenuItem* b) { return a->getPositionX() < b->getPositionX(); });
}

struct TitleDrawing : ::testing::Test {
    void SetUp() override {
        pf::Log::setEcho(false);
        // The particles are drawn where the seeded generator puts them, so the pixels checked
        // below see the same frame on every run.
        pf::Random::seed(20261228);
        pf::Director::instance().reset();
        pf::FileUtils& files = pf::FileUtils::instance();
        files.reset();
        files.setResourceRoot(testenv::binaryDir() + "/");
        files.setSearchPaths({"package", "package/image"});
        files.setWritablePath(writable);
        app.initGameConfig();
        ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
        drawing.attach();
    }
    void TearDown() override {
        pf::Director::instance().reset();
        pf::FileUtils::instance().reset();
        std::error_code error;
        std::filesystem::remove_all(writable, error);
        pf::Log::setEcho(true);
    }

    // The title once its cover has faded by itself.
    pf::Image show(const std::string& pngName) {
        pf::Director::instance().runWithScene(SmartTitle::createScene());
        for (int frame = 0; frame < 200; ++frame) pf::Director::instance().stepFrame(1.0 / 60);
        return drawing.capture(pngName);
    }

    std::string writable = testenv::makeTempDir("title-drawing");
    GameApp app;
    fixtures::GameDrawing drawing;
};

}  // namespace

TEST_F(TitleDrawing, TheFirstLookAndTheNightLookOfTheSampleGame) {
    ASSERT_EQ(app.titleSets.size(), 2u);
    const pf::Image first = show("title.png");
    EXPECT_EQ(app.currentTitleSet.achievement_no, 0);
    EXPECT_LE(brightness(fixtures::pixelAt(first, 10, 10)), 10) << "the band along the bottom";
    EXPECT_GE(brightness(fixtures::pixelAt(first, 160, 100)), 30) << "the picture above the band";
    EXPECT_TRUE(fixtures::anyLightLetter(first, {{100, 48}, {120, 18}})) << "the copyright label in the band";

    testenv::ContentFixture::execOn(writable + ".data/save",
                                    "INSERT OR REPLACE INTO table_achievement (no, is_get) VALUES (1, 1)");
    const pf::Image night = show("title_night.png");
    EXPECT_EQ(app.currentTitleSet.achievement_no, 1);
    EXPECT_LT(brightness(fixtures::pixelAt(night, 20, 460)), brightness(fixtures::pixelAt(first, 20, 460)))
        << "a darker sky";
}

TEST_F(TitleDrawing, TheIconRowFadesInAtTheFootHalfASecondAfterTheSlots) {
    pf::JavaBridge::clearCalls();
    pf::Director::instance().runWithScene(SmartTitle::createScene());
    // The cover holds, fades, and the slots come: the row follows them half a second later.
    for (int frame = 0; frame < 200; ++frame) pf::Director::instance().stepFrame(1.0 / 60);
    const pf::Node* title = pf::Director::instance().getRunningScene()->getChildren().front();
    EXPECT_EQ(title->getChildByTag(SmartTitle::kIconRowTag), nullptr);
    for (int frame = 0; frame < 120; ++frame) pf::Director::instance().stepFrame(1.0 / 60);
    ASSERT_NE(title->getChildByTag(SmartTitle::kIconRowTag), nullptr);
    const pf::Image row = drawing.capture("title_icon_row.png");
    // The notice icon at the right end and the achievements icon at the left, both at the foot.
    EXPECT_TRUE(fixtures::anyLightLetter(row, {{290, 85}, {30, 30}})) << "the notice icon";
    EXPECT_TRUE(fixtures::anyLightLetter(row, {{0, 85}, {30, 30}})) << "the achievements icon";
    const auto& calls = pf::JavaBridge::calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const pf::JavaCall& c) { return c.methodName == "openAd"; }), 1)
        << "the title's interstitial, once";
}

TEST_F(TitleDrawing, TheNoticeIconOpensTheNoticeWindowWithItsPageDrawn) {
    show("title.png");
    pf::Director& director = pf::Director::instance();
    // The icon row comes two seconds after the slots.
    for (int frame = 0; frame < 120; ++frame) director.stepFrame(1.0 / 60);
    pf::MenuItem* icon = noticeIcon(director.getRunningScene());
    ASSERT_NE(icon, nullptr);
    director.getEventDispatcher().tap(icon->getParent()->convertToWorldSpace(icon->getPosition()));
    for (int frame = 0; frame < 30; ++frame) director.stepFrame(1.0 / 60);
    const pf::Image notice = drawing.capture("title_notice.png");
    auto* window = findIn<InfoWindow>(director.getRunningScene());
    ASSERT_NE(window, nullptr);
    pf::WebView* view = window->webView();
    ASSERT_TRUE(view->isVisible() && view->hasPage());
    const pf::Rect page = fixtures::sceneBox(view);
    const pf::Rect heading{page.minX() + 10, page.maxY() - 40, 120, 30};
    EXPECT_TRUE(fixtures::anyNear(notice, heading, {255, 206, 16, 255}, 10)) << "the heading in its gold";
    EXPECT_TRUE(fixtures::near(fixtures::pixelAt(notice, page.maxX() - 4, page.maxY() - 4), {16, 24, 32, 255}))
        << "on the page's background";
    // The banner: the village under its evening sky, below the heading.
    EXPECT_TRUE(fixtures::anyPixel(notice, {page.minX() + 10, page.maxY() - 130, 300, 80},
                                   [](const pf::Color4B& c) { return c.r > 140 && c.r > c.b + 40 && c.g < 110; }))
        << "a red roof";
    EXPECT_TRUE(fixtures::anyNear(notice, {page.minX(), page.minY(), page.size.width, page.size.height - 140},
                                  {127, 212, 255, 255}, 12))
        << "the news dates";
}
