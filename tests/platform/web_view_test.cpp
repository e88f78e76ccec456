/*
 * Checks when a web view's load finishes and who may stop it, without looking at pixels. A load
 * only marks the view as loading; a later frame of the running tree completes it and calls the
 * finish callback, which the fixture records in a list. Tests therefore alternate between asking
 * for a page and running a counted number of frames. The file lookup and the log are shared by the
 * whole process, so the fixture sets them up and puts them back around each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/widgets/WebView.h"
#include "tests/platform/RunningTreeFixture.h"
#include "tests/support/TestEnv.h"

using pf::WebView;

namespace {

class WebViewTest : public RunningTreeFixture {
protected:
    void SetUp() override {
        RunningTreeFixture::SetUp();
        pf::Log::setEcho(false);
        pf::Log::clear();
        root_ = testenv::makeTempDir("web_view");
        std::ofstream(root_ + "info.html") << "<html><body>notice</body></html>";
        // Reset comes before the new search path, so nothing from an earlier test takes part in
        // finding info.html.
        pf::FileUtils::instance().reset();
        pf::FileUtils::instance().setSearchPaths({root_});
        view = WebView::create();
        view->setOnDidFinishLoading([this](WebView&, const std::string& address) { finished.push_back(address); });
        root->addChild(view);
    }
    void TearDown() override {
        pf::FileUtils::instance().reset();
        pf::Log::setEcho(true);
        RunningTreeFixture::TearDown();
    }

    std::string pageAddress() const { return std::string(WebView::kFileScheme) + root_ + "info.html"; }

    // File names are appended directly, so the path must end in a separator. It is separate from
    // root, the node the view hangs from.
    std::string root_;
    WebView* view = nullptr;
    std::vector<std::string> finished;
};

TEST_F(WebViewTest, AnExistingPageFinishesInTheFrameAfterItsLoad) {
    view->loadFile("info.html");
    EXPECT_TRUE(view->isLoading());
    EXPECT_EQ(view->getAddress(), pageAddress());
    EXPECT_TRUE(finished.empty()) << "never inside the call";
    play.runFrames(1);
    EXPECT_EQ(finished, std::vector<std::string>{pageAddress()});
    EXPECT_FALSE(view->isLoading());
    play.runFrames(3);
    EXPECT_EQ(finished.size(), 1u) << "one load, one callback";
}

// The timer fires inside the first frame, and that same frame must not complete the load it
// started.
TEST_F(WebViewTest, ALoadAskedForInsideAFrameFinishesInTheNextOne) {
    view->scheduleOnce("ask", [this](float) { view->loadFile("info.html"); }, 0);
    play.runFrames(1);
    EXPECT_TRUE(finished.empty());
    play.runFrames(1);
    EXPECT_EQ(finished.size(), 1u);
}

// The failed load stays open: finishing by force returns false, and neither that nor the ten
// frames add a second log line.
TEST_F(WebViewTest, AMissingPageNeverFinishesAndSaysSoOnce) {
    view->loadFile("gone.html");
    play.runFrames(10);
    EXPECT_TRUE(finished.empty());
    EXPECT_TRUE(view->isLoading());
    EXPECT_FALSE(view->finishLoadingNow());
    int lines = 0;
    for (const std::string& line : pf::Log::lines()) lines += line.find("gone.html") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(WebViewTest, HeldLoadingWaitsUntilReleasedOrFinishedNow) {
    view->holdLoading(true);
    view->loadFile("info.html");
    play.runFrames(5);
    EXPECT_TRUE(finished.empty());
    view->holdLoading(false);
    play.runFrames(1);
    EXPECT_EQ(finished.size(), 1u);

    // Finishing now overrides the hold and calls back within the call, without a frame.
    view->holdLoading(true);
    view->loadFile("info.html");
    EXPECT_TRUE(view->finishLoadingNow());
    EXPECT_EQ(finished.size(), 2u);
    view->holdLoading(false);
    play.runFrames(2);
    EXPECT_EQ(finished.size(), 2u) << "a finished load does not finish again";
}

// The page loaded by loadFile is asked about as well, so it heads the expected list.
TEST_F(WebViewTest, ThePredicateIsAskedForEveryAddressAndARefusedOneIsNotLoaded) {
    std::vector<std::string> asked;
    view->setOnShouldStartLoading([&](WebView&, const std::string& address) {
        asked.push_back(address);
        return address.find("info.html") != std::string::npos;
    });
    view->loadFile("info.html");
    play.runFrames(1);
    ASSERT_EQ(finished.size(), 1u);

    EXPECT_FALSE(view->requestAddress("https://example.org/news"));
    EXPECT_EQ(view->getAddress(), pageAddress()) << "the refused address leaves the page in place";
    EXPECT_FALSE(view->isLoading());
    EXPECT_TRUE(view->requestAddress(pageAddress() + "#top"));
    EXPECT_EQ(asked, (std::vector<std::string>{pageAddress(), "https://example.org/news", pageAddress() + "#top"}));
}

TEST_F(WebViewTest, LoadingWaitsWhileTheViewIsOutsideTheRunningScene) {
    WebView* outside = WebView::create();
    // Keeps the view alive while it has no parent; the release at the end balances it.
    outside->retain();
    bool done = false;
    outside->setOnDidFinishLoading([&](WebView&, const std::string&) { done = true; });
    outside->loadFile("info.html");
    play.runFrames(3);
    EXPECT_FALSE(done);
    root->addChild(outside);
    play.runFrames(1);
    EXPECT_TRUE(done);
    outside->release();
}

}  // namespace
