// The notice window: the page in the web view and where its links go, the reload icon by the
// content versions, the reload question, and the reload itself on the virtual clock up to the new
// splash scene and its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/GC.h"
#include "platform/core/Director.h"
#include "platform/services/JavaBridge.h"
#include "platform/widgets/WebView.h"
#include "tests/support/WindowHarness.h"
#include "title/SmartTitle.h"
#include "title/Splash.h"
#include "toolkit/Playback.h"
#include "windows/InfoWindow.h"

using testenv::WindowHarness;
using Lines = std::vector<std::string>;

namespace {

constexpr GC::MenuType kFirstNotice = GC::MenuType::INFO_FIRST;

// An updater whose events the test sends; the splash's check stays open until then.
struct HeldUpdater : SplashUpdater {
    // The slot is shared because the factory gives the updater away as a unique_ptr. The test
    // keeps its own share and can still reach the handler once the splash owns the updater.
    explicit HeldUpdater(std::shared_ptr<Handler> slot) : slot_(std::move(slot)) {}
    std::string localVersion() const override { return "1.0.0.0"; }
    void checkUpdate() override {}
    void update() override {}
    void downloadFailedAssets() override {}
    // The slot holds a handler from listen() until stopListening() empties it, so a filled slot
    // tells the test that a splash is listening.
    void listen(int, Handler handler) override { *slot_ = std::move(handler); }
    void stopListening() override { *slot_ = nullptr; }
    std::shared_ptr<Handler> slot_;
};

// The addresses handed to the system browser.
Lines openedUrls() {
    // Reads the Java calls recorded since the last clearCalls(), in the order they were made. The
    // address is taken as the first argument and must be a string, or std::get throws.
    Lines opened;
    for (const pf::JavaCall& call : pf::JavaBridge::calls())
        if (call.methodName == "openUrl") opened.push_back(std::get<std::string>(call.arguments.at(0)));
    return opened;
}

// Puts the page and the waiting picture into the content before the field is entered, then leaves
// the opening to open(), so that each test can choose its content versions or page path first.
struct Notice : ::testing::Test {
    WindowHarness h;
    GameApp* app = nullptr;

    void SetUp() override {
        h.fixture().copySampleFile("SYSTEM/html/info.html");
        h.fixture().copySampleFile("SYSTEM/image/now_loading.png");
        ASSERT_NE(h.enter(), nullptr);
        app = GameApp::getInstance();
        ASSERT_NE(app, nullptr);
    }
    // The factory belongs to the Splash class and outlives a test. Without this reset, a splash
    // made by a later test would get the held updater and wait for an event that nobody sends.
    void TearDown() override { Splash::setUpdaterFactory({}); }

    // The versions go into the app before the window opens, because the reload icon is expected to
    // match them as soon as this returns. The opening's own sounds are dropped, so later checks
    // see those of their own taps. Returns null when no InfoWindow came up.
    InfoWindow* open(const std::string& current = "1.0.0.0", const std::string& packaged = "1.0.0.0") {
        app->currentDataVersion = current;
        app->packageDataVersion = packaged;
        auto* window = dynamic_cast<InfoWindow*>(h.openFromMenuBar(kFirstNotice));
        h.takeSounds();
        return window;
    }

    // The name is appended as it stands, so writableDir() has to end with a separator.
    std::string writable(const std::string& name) { return h.fixture().content().writableDir() + name; }
    bool exists(const std::string& name) { return std::filesystem::exists(writable(name)); }
};

}  // namespace

TEST_F(Notice, TheReloadIconShowsOnlyWhileTheContentInUseIsNewer) {
    const struct {
        const char* current;
        const char* packaged;
        bool shown;
    } cases[] = {
        {"1.0.0.1", "1.0.0.0", true},    {"1.10.0.0", "1.9.0.0", true}, {"2.0.0.0", "1.9.9.9", true},
        {"1.0.0.0", "1.0.0.0", false},   {"1.0.0.0", "1.0.0.1", false}, {"", "", false},
        {"", "1.0.0.0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " over " + c.packaged);
        InfoWindow* window = open(c.current, c.packaged);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(h.findLabel("更新数据") != nullptr, c.shown);
        EXPECT_NE(h.findLabel("关闭"), nullptr) << "the exit icon is always there";
        // The cases share one harness, so the window is closed and given a moment on the virtual
        // clock before the next case opens its own.
        window->exitWindow();
        h.advance(0.1);
    }
}

TEST_F(Notice, ThePageShowsOnceLoadedAndOnlyItsOwnAddressesStayInTheWindow) {
    InfoWindow* window = open();
    ASSERT_NE(window, nullptr);
    pf::WebView* view = window->webView();
    ASSERT_NE(view, nullptr);
    // The view starts at y 100 and is 330 high, so it covers y 100 to 430 over a width of 320. The
    // taps on page links in the next test rely on these numbers.
    EXPECT_EQ(view->getPosition(), pf::Vec2(0, 100));
    EXPECT_EQ(view->getContentSize(), pf::Size(320, 330));
    EXPECT_NE(h.findLabel("ＮＯＷ　ＬＯＡＤＩＮＧ"), nullptr);
    h.advance(0.05);
    ASSERT_TRUE(view->isVisible()) << "the page has loaded";
    const std::string page = view->getAddress();
    // Comparing the tail alone keeps the test independent of where the content folder lies.
    EXPECT_TRUE(page.ends_with("SYSTEM/html/info.html")) << page;

    pf::JavaBridge::clearCalls();
    // The second address lies in another folder and has a query, yet it stays; the last has the
    // same kind of path but another file name and is refused. What counts is therefore the page's
    // own file, not the folder, the query or the fragment.
    const struct {
        std::string address;
        bool stays;
    } links[] = {
        {page + "#news", true},
        {"file:///elsewhere/SYSTEM/html/info.html?from=top", true},
        {"https://example.org/quenda", false},
        {"file:///package/SYSTEM/html/other.html", false},
    };
    Lines opened;
    for (const auto& link : links) {
        EXPECT_EQ(view->requestAddress(link.address), link.stays) << link.address;
        if (!link.stays) opened.push_back(link.address);
    }
    // Comparing the whole list in order also shows that the addresses which stayed opened nothing
    // in the browser.
    const Lines asked = openedUrls();
    EXPECT_EQ(asked, opened) << "refused addresses go to the system browser";
}

// The sample page as the player uses it: "帮助" near the top leads to its part further down, and
// the site's link at the end goes to the system browser.
TEST_F(Notice, TheSamplePagesLinksScrollToTheirPartOrGoToTheBrowser) {
    h.fixture().copySampleFile("SYSTEM/html/notice_banner.png");
    InfoWindow* window = open();
    ASSERT_NE(window, nullptr);
    h.advance(0.05);
    pf::WebView* view = window->webView();
    ASSERT_TRUE(view->hasPage());
    const std::string page = view->getAddress();
    // A fixed point, 150 below the view's top edge at y 430. A change to the sample page that
    // moves the link needs a new point here.
    ASSERT_TRUE(h.tap({72, 280}));  // 帮助
    h.advance(0.05);
    EXPECT_EQ(view->getAddress(), page + "#help");
    // The scroll position ends at page height less view height: a page 700 high in the view of 330
    // could go down to 370 and no further.
    EXPECT_EQ(view->getScrollTop(), view->getPageHeight() - view->getContentSize().height)
        << "as far as the page goes towards its part";

    pf::JavaBridge::clearCalls();
    // This point is 22 above the view's lower edge and meets the link after the page has been
    // scrolled to its end, so the step depends on the tap before it.
    ASSERT_TRUE(h.tap({40, 122}));  // 官方网站, now on the last line
    const Lines asked = openedUrls();
    EXPECT_EQ(asked, Lines{"https://example.org/quenda"});
    EXPECT_EQ(view->getAddress(), page + "#help") << "the page stays";
}

TEST_F(Notice, APageThatNeverLoadsKeepsTheWaitingDisplayAndTheExitIconWorks) {
    GC::MENU_INFO_HTML_PATH = "SYSTEM/html/missing.html";
    InfoWindow* window = open();
    // The path is global, so it is put back before the first assertion that could leave the test
    // early. The window opened above still keeps to the missing page.
    GC::MENU_INFO_HTML_PATH = "SYSTEM/html/info.html";
    ASSERT_NE(window, nullptr);
    h.advance(1);
    EXPECT_FALSE(window->webView()->isVisible());
    ASSERT_TRUE(h.tapExitIcon());
    h.advance(0.1);
    EXPECT_EQ(h.window(), nullptr);
    EXPECT_EQ(h.takeSounds(), Lines{"cancel.ogg"});
}

TEST_F(Notice, AnsweringNoPutsThePageBackAndTheQuestionsBackgroundDoesNothing) {
    InfoWindow* window = open("1.0.0.1", "1.0.0.0");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(h.tapBarSlot(InfoWindow::kReloadSlot));
    h.advance(0.1);
    // The view is moved aside by its own width of 320 rather than hidden; answering no brings it
    // back to x 0.
    EXPECT_EQ(window->webView()->getPositionX(), 320) << "out of the way of the question";
    ASSERT_NE(window->getChildByTag(InfoWindow::kQuestionTag), nullptr);

    ASSERT_TRUE(h.tap({160, 460}));  // beside the panel
    EXPECT_NE(window->getChildByTag(InfoWindow::kQuestionTag), nullptr);
    ASSERT_TRUE(h.tapLabel("否"));
    EXPECT_EQ(window->getChildByTag(InfoWindow::kQuestionTag), nullptr);
    EXPECT_EQ(window->webView()->getPositionX(), 0);
    // Two sounds for three taps: the one beside the panel made none.
    EXPECT_EQ(h.takeSounds(), (Lines{"decision.ogg", "cancel.ogg"}));
}

TEST_F(Notice, ReloadingThrowsTheDownloadAwayAndStartsAgainAtTheSplash) {
    auto handler = std::make_shared<SplashUpdater::Handler>();
    Splash::setUpdaterFactory(
        [handler](const std::string&, const std::string&) { return std::make_unique<HeldUpdater>(handler); });
    // A file inside a nested folder, so that the removal has to take a whole tree and not just an
    // empty folder.
    std::filesystem::create_directories(writable("assetsEx/data"));
    std::ofstream(writable("assetsEx/data/x")) << "downloaded";
    std::ofstream(writable(Splash::kFirstMarker)) << "1";
    h.fixture().writeMusic("field.ogg");
    CF::playBackgroundMusic("field.ogg", -1);
    // A value that a newly built configuration does not have, so the later 0 proves the rebuild.
    h.game().money = 500;
    app->skipInterstitialOnce = false;

    InfoWindow* window = open("1.0.0.1", "1.0.0.0");
    ASSERT_NE(window, nullptr);
    pf::Scene* fieldScene = pf::Director::instance().getRunningScene();
    ASSERT_TRUE(h.tapBarSlot(InfoWindow::kReloadSlot));
    h.advance(0.1);
    ASSERT_TRUE(h.tapLabel("是"));
    EXPECT_EQ(h.takeSounds(), (Lines{"decision.ogg", "decision.ogg"}));
    EXPECT_EQ(h.fixture().musicEvents("field.ogg", pf::AudioEvent::Stopped), 1) << "the music stops at once";
    EXPECT_NE(h.findLabel("正在处理。\n\n根据使用的机种\n本处理可能需要许多时间\n请不要结束应用\n继续等待。"), nullptr);
    // The result of the tap is left unchecked; what counts is that the window is still there and
    // no sound was made.
    h.tapExitIcon();
    EXPECT_EQ(h.window(), window) << "nothing under the cover takes a tap";
    EXPECT_TRUE(h.takeSounds().empty());

    // The reload runs in two steps counted from the answer. At 0.09 s the download is still there
    // and at 0.11 s it is gone; at 0.39 s the field still runs and at 0.41 s the fade to the
    // splash has begun.
    h.advance(0.09);
    EXPECT_TRUE(exists("assetsEx"));
    h.advance(0.02);
    EXPECT_FALSE(exists("assetsEx"));
    EXPECT_FALSE(exists(Splash::kFirstMarker));
    EXPECT_TRUE(exists(Splash::kReloadMarker));
    EXPECT_EQ(app->currentDataVersion, "");
    // The flag belongs to the second step: it is still false after the files are gone and turns
    // true together with the scene change.
    EXPECT_FALSE(app->skipInterstitialOnce);

    h.advance(0.28);
    EXPECT_EQ(pf::Director::instance().getRunningScene(), fieldScene) << "still before 0.4 s";
    h.advance(0.02);
    EXPECT_TRUE(app->skipInterstitialOnce);
    EXPECT_EQ(h.game().money, 0) << "the configuration was built again";
    const pf::Transition& fade = pf::Director::instance().lastTransition();
    EXPECT_EQ(fade.kind, pf::TransitionKind::Fade);
    EXPECT_FLOAT_EQ(fade.duration, 1.0f);
    EXPECT_EQ(fade.color, pf::Color3B(255, 255, 255));

    // Longer than the fade of 1 s, so the running scene is the new one by now.
    h.advance(1.1);
    pf::Scene* splashScene = pf::Director::instance().getRunningScene();
    ASSERT_NE(splashScene, fieldScene);
    ASSERT_EQ(splashScene->getChildren().size(), 1u);
    ASSERT_NE(dynamic_cast<Splash*>(splashScene->getChildren().front()), nullptr);
    // An assertion and not an expectation, because the next step calls the handler.
    ASSERT_TRUE(*handler) << "the new splash checks for content";
    (*handler)({pf::ContentUpdateCode::AlreadyUpToDate, 0, {}});
    h.advance(2.2);
    EXPECT_FALSE(exists(Splash::kReloadMarker)) << "the splash's end takes the marker away";
    pf::Scene* titleScene = pf::Director::instance().getRunningScene();
    ASSERT_EQ(titleScene->getChildren().size(), 1u);
    EXPECT_NE(dynamic_cast<SmartTitle*>(titleScene->getChildren().front()), nullptr);
}
