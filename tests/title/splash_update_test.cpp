// The splash over the engine's updater and the loopback server: what a player meets on a first
// run, a later run and a run without a working network.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "tests/support/SplashFixture.h"
#include "tests/support/TestEnv.h"
#include "tests/support/UpdateFixture.h"
#include "title/Splash.h"

using Fault = testenv::LoopbackServer::Fault;

namespace {

// Two files, so that a test can make one of them fail while the other still downloads.
const testenv::ContentFiles kNewContent = {{"main", "the downloaded database"}, {"image/news.png", "picture"}};
const std::string kFailure = "请保证网络通畅\n并在此尝试。";

class SplashUpdateTest : public testenv::SplashFixture {
protected:
    void SetUp() override {
        SplashFixture::SetUp();
        update_ = std::make_unique<testenv::UpdateFixture>(testenv::UpdateTransport::Http);
        // Pictures, fonts and sounds still come from the built sample package, after the test's own.
        pf::FileUtils& files = pf::FileUtils::instance();
        files.addSearchPath(testenv::binaryDir() + "/package");
        files.addSearchPath(testenv::binaryDir() + "/package/image");
        useWritableFolder(update_->writableDir());
        update_->package("1.0.0.0");
    }
    void TearDown() override {
        // The scenes are dropped while the updater fixture still exists, and the base fixture goes
        // last, so the teardown mirrors the setup.
        pf::Director::instance().reset();
        update_.reset();
        SplashFixture::TearDown();
    }

    bool runUntil(const std::function<bool()>& done) { return testenv::runFramesUntil(done, 20); }
    bool runUntilDialog() { return runUntil([this] { return dialog() != nullptr; }); }
    // The first text in the dialog counts as its message. With no text the marker comes back,
    // which equals no expected message, so the comparison fails readably instead of reading an
    // empty vector.
    std::string dialogMessage() const {
        const std::vector<std::string> shown = texts(dialog());
        return shown.empty() ? "<no dialog>" : shown.front();
    }
    // A run that already finished a check once.
    void markLaterRun() { writeFile("FIRST_UPDATED", "1"); }

    std::unique_ptr<testenv::UpdateFixture> update_;
};

TEST_F(SplashUpdateTest, UpToDateGoesToTheTitleWithBothVersionsThePackaged) {
    // The published version equals the packaged one, so the small version manifest settles the
    // check and the project manifest is not requested.
    update_->publish("1.0.0.0", {});
    startSplash();
    ASSERT_TRUE(runUntil([this] { return splash() && splash()->isLoadEnded(); }));
    EXPECT_TRUE(splash()->isUpToDate());
    EXPECT_EQ(update_->requests("version.manifest"), 1);
    EXPECT_EQ(update_->requests("project.manifest"), 0);
    advance(2.2);
    EXPECT_TRUE(titleIsRunning());
    EXPECT_EQ(packageVersion, "1.0.0.0");
    EXPECT_EQ(currentVersion, "1.0.0.0");
    // The mark is left even though nothing was downloaded; it is the same file markLaterRun
    // writes, so the next start counts as a later run.
    EXPECT_TRUE(exists("FIRST_UPDATED"));
}

TEST_F(SplashUpdateTest, AFirstDownloadPromptsFillsTheBarAndPutsTheNewContentInFront) {
    update_->publish("2.0.0.0", kNewContent);
    startSplash();
    ASSERT_TRUE(runUntilDialog());
    // The two published files hold 30 bytes together, yet the prompt is expected to give the size
    // as 1 MB.
    EXPECT_EQ(dialogMessage(), "发现更新数据。\n是否开始下载？\n　\n1 MB");
    answer(0);
    ASSERT_TRUE(runUntil([this] { return splash()->isLoadEnded(); }));
    EXPECT_EQ(texts(splash()->getChildByTag(Splash::kProgressTag)), std::vector<std::string>{"100.00%"});
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(pf::FileUtils::instance().fullPathForFilename("main"), update_->storageDir() + "main")
        << "the configuration is rebuilt with the download in front";
    advance(2.2);
    EXPECT_TRUE(titleIsRunning());
    // Only the current version moves with a download; the package version keeps naming what was
    // installed.
    EXPECT_EQ(packageVersion, "1.0.0.0");
    EXPECT_EQ(currentVersion, "2.0.0.0");
    EXPECT_EQ(update_->requests("assets/main"), 1);
}

// A later run retries a failed manifest download once, 0.1 s later; a first run does not.
TEST_F(SplashUpdateTest, AManifestFailureIsRetriedOnceOnlyOnALaterRun) {
    // The first run has to come first, because markLaterRun leaves a file behind that nothing in
    // the loop removes.
    for (bool laterRun : {false, true}) {
        SCOPED_TRACE(laterRun ? "later run" : "first run");
        pf::Director::instance().reset();
        update_->server()->clearFaults();
        // The server's request count runs on across both passes, so only the difference belongs to
        // this one: 1 request, or 2 with the retry.
        const int before = update_->requests("version.manifest");
        if (laterRun) markLaterRun();
        update_->publish("2.0.0.0", kNewContent);
        update_->server()->setFault("version.manifest", Fault::NotFound);
        startSplash();
        ASSERT_TRUE(runUntilDialog());
        EXPECT_EQ(dialogMessage(), kFailure);
        EXPECT_EQ(update_->requests("version.manifest") - before, laterRun ? 2 : 1);
    }
}

TEST_F(SplashUpdateTest, AFileThatKeepsFailingEndsInTheFailureWindowWhoseOkChecksAgain) {
    update_->publish("2.0.0.0", kNewContent);
    update_->server()->setFault("assets/main", Fault::NotFound);
    startSplash();
    ASSERT_TRUE(runUntilDialog());
    answer(0);
    ASSERT_TRUE(runUntilDialog());
    EXPECT_EQ(dialogMessage(), kFailure);
    // Five failures mean the first try and four repeats, and each of them reached the server.
    EXPECT_EQ(splash()->failCount(), 5);
    EXPECT_EQ(update_->requests("assets/main"), 5);
    EXPECT_EQ(update_->requests("assets/image/news.png"), 1) << "only the failed file again";

    update_->server()->clearFaults();
    const int checks = update_->requests("version.manifest");
    answer(0);
    ASSERT_TRUE(runUntilDialog());
    EXPECT_EQ(update_->requests("version.manifest"), checks + 1);
    // rfind with position 0 tests for a prefix, which leaves the size at the end of the message
    // open.
    EXPECT_EQ(dialogMessage().rfind("发现更新数据。", 0), 0u) << "an unfinished download prompts again";
}

TEST_F(SplashUpdateTest, NoOnThePromptDownloadsNothing) {
    update_->publish("2.0.0.0", kNewContent);
    startSplash();
    ASSERT_TRUE(runUntilDialog());
    answer(1);
    // Declining shows the network failure text at once, with no frame run in between and no fault
    // set on the server.
    EXPECT_EQ(dialogMessage(), kFailure);
    // Half a second gives a download started by mistake the time to show up in the request count.
    advance(0.5);
    EXPECT_EQ(update_->requests("assets/main"), 0);
    EXPECT_FALSE(titleIsRunning());
}

}  // namespace
