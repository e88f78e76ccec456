/*
 * Drives the splash through its update check with scripted updaters: a test prepares marker files
 * and manifests, starts the splash, then sends update codes and answers dialogs. What is checked
 * is the visible tree, the calls made on the current updater, the files left in the writable
 * folder and the passage to the title. Creation already reads versions and markers, so these have
 * to be in place before the splash is started. Two groups stand apart and call static functions of
 * the splash directly: removing the downloaded data and comparing versions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/input/EventDispatcher.h"
#include "platform/graphics/Label.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/support/SplashFixture.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TreeDump.h"
#include "title/Splash.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/SystemFiles.h"

using Code = pf::ContentUpdateCode;
using testenv::SplashFixture;

namespace {

// A file here stands for an unfinished download. It lies under assetsEx, so clearing that folder
// between cases clears it too.
constexpr const char* kPendingDownload = "assetsEx/_temp/project.manifest";
constexpr const char* kVersionManifest = "assetsEx/_temp/version.manifest";
// The prompt's message without a size. A known size is appended after a line that holds one
// full-width space.
const std::string kQuestion = "发现更新数据。\n是否开始下载？";
const std::string kFailure = "请保证网络通畅\n并在此尝试。";

// Installs the scripted updaters after the base setup and before any splash exists, so the
// updaters a splash creates are ones the tests can steer.
class SplashTest : public SplashFixture {
protected:
    void SetUp() override {
        SplashFixture::SetUp();
        useScriptedUpdaters();
    }

    // The splash started and its check begun.
    Splash* startChecking() {
        Splash* layer = startSplash();
        step();
        return layer;
    }

    // Gives a marker text when the bar or its label is missing, so a comparison fails with a
    // readable message instead of a null access.
    std::string percentText() const {
        pf::Node* bars = splash()->getChildByTag(Splash::kProgressTag);
        auto* label = bars ? dynamic_cast<pf::Label*>(bars->getChildByTag(Splash::kPercentLabelTag)) : nullptr;
        return label ? label->getString() : "<none>";
    }
    // The fill runs from 0 to 1, so -1 can only mean that there is no bar.
    float fillScale() const {
        pf::Node* bars = splash()->getChildByTag(Splash::kProgressTag);
        pf::Node* fill = bars ? bars->getChildByTag(Splash::kFillTag) : nullptr;
        return fill ? fill->getScaleX() : -1;
    }
    // The first text of the dialog: its message.
    std::string dialogMessage() const {
        const std::vector<std::string> shown = texts(dialog());
        return shown.empty() ? "<no dialog>" : shown.front();
    }
    // Playing here means that the audio manager still holds data for the intro music. A missing
    // manager counts as silence.
    bool introMusicPlaying() const {
        CAudioManager* music = CAudioManager::getInstance();
        return music && music->getSoundData(sysfile::kTitleIntroMusic);
    }
};

// ---- creation ----

TEST_F(SplashTest, CreationShowsTheLookReadsThePackagedVersionAndWaitsForTheEntryToCheck) {
    // Set before create(), which reads the version at once.
    localVersion = "1.2.0.0";
    Splash* layer = Splash::create();
    ASSERT_NE(layer, nullptr);
    testenv::expectTree(layer, R"(
        Splash
          Sprite image=SYSTEM/image/splash.png
          BackGround
          BackGround
          SheetAnimation anchor=0.5,0 pos=160,280 scale=3 opacity=0
          Label tag=13 pos=160,120 color=172,172,172 text="Now Loading..."
    )", {.maxDepth = 1});
    EXPECT_EQ(packageVersion, "1.2.0.0");
    EXPECT_EQ(updatersMadeOn("assetsEx_dm"), 1);
    ASSERT_EQ(updatersMadeOn("assetsEx"), 1);
    EXPECT_EQ(current().priority, 1);
    EXPECT_TRUE(layer->isChecking());

    // The local reference keeps the scene alive through the steps taken before the director runs
    // it.
    pf::RefPtr<pf::Scene> scene = pf::Scene::create();
    scene->addChild(layer);
    step(3);
    EXPECT_TRUE(current().calls.empty()) << "not before the scene has entered";
    pf::Director::instance().runWithScene(scene.get());
    // Entering is not enough: the check is also held back while the dispatcher is off. Turning it
    // on again lets the check start, and the further steps must not start a second one.
    pf::Director::instance().getEventDispatcher().setEnabled(false);
    step(2);
    EXPECT_TRUE(current().calls.empty()) << "not while events are off";
    pf::Director::instance().getEventDispatcher().setEnabled(true);
    step(3);
    EXPECT_EQ(current().calls, std::vector<std::string>{"check"}) << "once";
}

// ---- the end of a check ----

TEST_F(SplashTest, UpToDateLeavesTheLoadingLabelAndFadesToTheTitleWithoutMusicOrBar) {
    // Both are in place before the splash is made. The reload marker is remembered at creation and
    // its file is gone once the check ends up to date.
    localVersion = "1.3.0.0";
    writeFile("RELOAD_UPDATED", "1");
    Splash* layer = startChecking();
    EXPECT_TRUE(layer->reloadMarkerAtStart());
    send(Code::AlreadyUpToDate);

    EXPECT_TRUE(layer->isLoadEnded());
    EXPECT_EQ(layer->getChildByTag(Splash::kProgressTag), nullptr);
    EXPECT_NE(layer->getChildByTag(Splash::kLoadingLabelTag), nullptr);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_TRUE(exists("FIRST_UPDATED"));
    EXPECT_FALSE(exists("RELOAD_UPDATED"));
    EXPECT_FALSE(introMusicPlaying());
    EXPECT_EQ(currentVersion, "unset") << "written when the scene leaves";

    // The fade starts between 0.9 and 1.1 s after the check has ended. The version is stored only
    // then, and the last 1.1 s cover the fade of one second.
    advance(0.9);
    EXPECT_FALSE(pf::Director::instance().isTransitioning());
    advance(0.2);
    ASSERT_TRUE(pf::Director::instance().isTransitioning());
    const pf::Transition fade = pf::Director::instance().lastTransition();
    EXPECT_EQ(fade.kind, pf::TransitionKind::Fade);
    EXPECT_FLOAT_EQ(fade.duration, 1.0f);
    EXPECT_EQ(fade.color, (pf::Color3B{255, 255, 255}));
    EXPECT_EQ(currentVersion, "1.3.0.0");
    advance(1.1);
    EXPECT_TRUE(titleIsRunning());
}

// ---- the prompt, the bar and the download ----

TEST_F(SplashTest, AFirstDownloadPromptsWithTheSizeAndShowsTheBarTo100) {
    // The size in this file becomes the last line of the prompt's message.
    writeFile(kVersionManifest, R"({"version":"2.0.0.0","totalSize":"12.5 MB"})");
    Splash* layer = startChecking();
    send(Code::NewVersionFound);
    EXPECT_EQ(dialogMessage(), kQuestion + "\n　\n12.5 MB");
    EXPECT_EQ(dialogButtons(), 2);
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->getLocalZOrder(), Splash::kDialogOrder);
    ASSERT_TRUE(introMusicPlaying());
    CAudioManager::STRUCT_SOUND_DATA* intro = CAudioManager::getInstance()->getSoundData(sysfile::kTitleIntroMusic);
    EXPECT_EQ(intro->sound.loopCount(), -1);

    // Progress counts only after the prompt has been accepted. Until then the splash is still
    // checking and the code leaves the screen as it is.
    send(Code::Progress, 50);
    EXPECT_EQ(layer->getChildByTag(Splash::kProgressTag), nullptr) << "no bar while still checking";

    // Button 0 accepts. That closes the dialog, ends the checking state, calls update on the same
    // updater and puts the bar in place of the loading label.
    answer(0);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(timesPlayed("decision.mp3"), 1);
    EXPECT_FALSE(layer->isChecking());
    EXPECT_EQ(current().calls, (std::vector<std::string>{"check", "update"}));
    EXPECT_EQ(layer->getChildByTag(Splash::kLoadingLabelTag), nullptr);
    EXPECT_EQ(percentText(), "0.00%");
    EXPECT_FLOAT_EQ(fillScale(), 0);
    // The node is kept for the end of the test, where its three children show that later progress
    // altered the same bar and added nothing to it.
    pf::Node* bars = layer->getChildByTag(Splash::kProgressTag);
    ASSERT_NE(bars, nullptr);
    testenv::expectTree(bars, R"(
        Layer tag=11 z=100
          ColorLayer tag=1 pos=50,120 size=220,5 anchor=0,0.5 color=172,172,172
          ColorLayer tag=2 pos=50,120 size=220,5 anchor=0,0.5 scale=0,1 color=19,106,252
          Label tag=3 color=34,34,34
    )");

    // 42.5 percent gives a scale of 42.5 / 100 = 0.425 on the fill, which is anchored at its left
    // edge and so grows to the right.
    send(Code::Progress, 42.5f);
    EXPECT_EQ(percentText(), "42.50%");
    EXPECT_FLOAT_EQ(fillScale(), 0.425f);
    send(Code::FileUpdated, 42.5f);
    send(Code::UpdateFinished, 100);
    EXPECT_EQ(percentText(), "100.00%");
    EXPECT_FLOAT_EQ(fillScale(), 1);
    EXPECT_EQ(bars->getChildrenCount(), 3u) << "made once";
    EXPECT_EQ(rebuilds, 1);

    intro = CAudioManager::getInstance()->getSoundData(sysfile::kTitleIntroMusic);
    ASSERT_NE(intro, nullptr);
    // The music is still held when the download ends, only marked to stop after its fade. It is
    // gone by the time the title runs.
    EXPECT_TRUE(intro->isFadeAfterStop);
    // Long enough for the wait of about one second and the one-second fade to the title.
    advance(2.2);
    EXPECT_TRUE(titleIsRunning());
    EXPECT_FALSE(introMusicPlaying()) << "faded out and stopped";
}

// The size text over the version manifest and the first marker.
TEST_F(SplashTest, TheSizeTextReadsOnlyStringMembersOfAnObject) {
    // One manifest, the marker state and the size text the prompt should add; an empty text means
    // the bare question.
    struct Case {
        const char* manifest;  // null: no file
        bool firstMarkerKept;  // the marker at start and an unfinished download waiting
        const char* sizeText;
    };
    // Without the marker the size shows whenever totalSize is a string. With the marker it also
    // needs totalSizeF to be exactly the string "true": the boolean true and "TRUE" both leave it
    // out. Numbers, null, arrays, bare strings, broken text, an empty file and no file give no
    // size and no failure.
    const std::vector<Case> cases = {
        {R"({"totalSize":"3 MB"})", false, "3 MB"},
        {R"({"totalSize":"3 MB"})", true, ""},
        {R"({"totalSize":"3 MB","totalSizeF":"true"})", true, "3 MB"},
        {R"({"totalSize":"3 MB","totalSizeF":true})", true, ""},
        {R"({"totalSize":"3 MB","totalSizeF":"TRUE"})", true, ""},
        {R"({"totalSize":3})", false, ""},
        {R"({"totalSize":null,"totalSizeF":"true"})", true, ""},
        {R"(["totalSize","3 MB"])", false, ""},
        {R"("3 MB")", false, ""},
        {"not json", false, ""},
        {"", false, ""},
        {nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest ? c.manifest : "(no file)");
        // Each case starts afresh: the old scene goes first, then the storage and the marker that
        // the previous case left.
        pf::Director::instance().reset();
        std::filesystem::remove_all(writable("assetsEx"));
        std::filesystem::remove(writable("FIRST_UPDATED"));
        if (c.manifest) writeFile(kVersionManifest, c.manifest);
        // The marker alone would be removed at creation, so a waiting download is written with it
        // to keep it.
        if (c.firstMarkerKept) {
            writeFile("FIRST_UPDATED", "1");
            writeFile(kPendingDownload, "{}");
        }
        startChecking();
        send(Code::NewVersionFound);
        const std::string size = c.sizeText;
        EXPECT_EQ(dialogMessage(), size.empty() ? kQuestion : kQuestion + "\n　\n" + size);
    }
}

// Both marker states crossed with an unfinished download waiting or not.
TEST_F(SplashTest, TheFirstMarkerSurvivesOnlyWhileADownloadWaitsAndDecidesTheManifestRetry) {
    // The four fields are two inputs and two results: whether the marker file outlives creation,
    // and whether the first manifest failure is retried quietly.
    struct Case {
        bool marker;
        bool pending;
        bool markerAfterCreation;
        bool retried;  // the first manifest failure is retried instead of failing
    };
    // Only a marker without a waiting download is both removed and followed by a retry. With both
    // present the marker stays and the failure window opens at once, as it does when there was no
    // marker.
    const std::vector<Case> cases = {
        {false, false, false, false},
        {false, true, false, false},
        {true, false, false, true},
        {true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "marker " << c.marker << " pending " << c.pending);
        pf::Director::instance().reset();
        std::filesystem::remove_all(writable("assetsEx"));
        std::filesystem::remove(writable("FIRST_UPDATED"));
        if (c.marker) writeFile("FIRST_UPDATED", "1");
        if (c.pending) writeFile(kPendingDownload, "{}");
        // The count of updaters runs on across the cases, so each case measures from its own
        // start.
        const int madeBefore = updatersMadeOn("assetsEx");
        Splash* layer = startChecking();
        EXPECT_EQ(exists("FIRST_UPDATED"), c.markerAfterCreation);
        EXPECT_EQ(layer->firstMarkerAtStart(), c.markerAfterCreation);

        send(Code::ManifestFetchFailed);
        EXPECT_EQ(dialog() != nullptr, !c.retried);
        if (!c.retried) {
            EXPECT_EQ(dialogMessage(), kFailure);
            continue;
        }
        // The retry comes 0.1 s after the failure: nothing new at 0.05 s, a second updater at 0.15
        // s.
        advance(0.05);
        EXPECT_EQ(updatersMadeOn("assetsEx"), madeBefore + 1) << "not before 0.1 s";
        advance(0.1);
        EXPECT_EQ(updatersMadeOn("assetsEx"), madeBefore + 2);
        // The new updater's check begins on a later step, not when the updater is made.
        step();
        EXPECT_EQ(current().calls, std::vector<std::string>{"check"});
        // A second failure in a row opens the window, so a dead connection can't keep the splash
        // retrying without end.
        send(Code::ManifestFetchFailed);
        EXPECT_EQ(dialogMessage(), kFailure) << "one retry only";
    }
}

TEST_F(SplashTest, FourUpdateFailuresDownloadAgainAndTheFifthOpensTheFailureWindow) {
    Splash* layer = startChecking();
    send(Code::NewVersionFound);
    answer(0);
    // A single failed file changes nothing by itself; the UpdateFailed that closes the round is
    // what counts. Rounds one to four each ask the same updater for the failed files again,
    // without a dialog.
    for (int failure = 1; failure <= 4; ++failure) {
        send(Code::FileFailed);
        send(Code::UpdateFailed);
        EXPECT_EQ(dialog(), nullptr) << failure;
    }
    EXPECT_EQ(std::count(current().calls.begin(), current().calls.end(), "downloadFailedAssets"), 4);
    // The fifth failure brings the count to 5 and opens the window with its single button instead
    // of a fifth repeat.
    send(Code::UpdateFailed);
    EXPECT_EQ(layer->failCount(), 5);
    EXPECT_EQ(dialogMessage(), kFailure);
    EXPECT_EQ(dialogButtons(), 1);
    EXPECT_EQ(texts(dialog()).back(), "ＯＫ");

    const int made = updatersMadeOn("assetsEx");
    // OK starts over: the failure count returns to 0, a fresh updater is made and the splash is
    // checking again, so the next download has all its repeats back.
    answer(0);
    EXPECT_EQ(dialog(), nullptr);
    EXPECT_EQ(layer->failCount(), 0);
    EXPECT_TRUE(layer->isChecking());
    EXPECT_EQ(updatersMadeOn("assetsEx"), made + 1);
    step();
    EXPECT_EQ(current().calls, std::vector<std::string>{"check"});
}

TEST_F(SplashTest, NoOnThePromptFailsAndOkPromptsAgainWithTheMusicStartedOnce) {
    startChecking();
    send(Code::NewVersionFound);
    // Button 1 refuses the download, which leads to the same failure window as a broken check.
    answer(1);
    EXPECT_EQ(timesPlayed("cancel.mp3"), 1);
    EXPECT_EQ(dialogMessage(), kFailure);
    answer(0);
    // The new check has to begin before the next code is sent. The second prompt then finds the
    // music already started and doesn't play it again.
    step();
    send(Code::NewVersionFound);
    EXPECT_EQ(dialogMessage(), kQuestion);
    EXPECT_EQ(timesPlayed("bgm_title_intro.ogg"), 1);
}

// The prompt and the failure window share one tag: while one shows, neither opens again.
TEST_F(SplashTest, AShownDialogKeepsFurtherPromptsAndFailureWindowsOut) {
    Splash* layer = startChecking();
    send(Code::NewVersionFound);
    // These codes would each open a dialog on their own. Sent while the prompt is up, they must
    // neither add one nor change the message shown.
    for (Code code : {Code::NewVersionFound, Code::NoLocalManifest, Code::ManifestInvalid}) send(code);
    int dialogs = 0;
    // Counted by tag over all children, since a lookup by tag would give one node even if there
    // were several.
    for (pf::Node* child : layer->getChildren()) dialogs += child->getTag() == Splash::kDialogTag;
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(dialogMessage(), kQuestion);
}

TEST_F(SplashTest, CodesThatEndACheckBadlyOpenTheFailureWindowAndTheRestChangeNothing) {
    struct Case {
        Code code;
        bool fails;
    };
    // The first three end the check with the failure window. The others concern single files or
    // unpacking and leave the splash as it was, with no dialog, no bar and loading not ended.
    const std::vector<Case> cases = {{Code::NoLocalManifest, true}, {Code::ManifestInvalid, true},
                                     {Code::ManifestFetchFailed, true}, {Code::FileUpdated, false},
                                     {Code::FileFailed, false}, {Code::UnpackFailed, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        // Drops the previous case's scene, so a dialog found afterwards belongs to this case.
        pf::Director::instance().reset();
        Splash* layer = startChecking();
        send(c.code);
        EXPECT_EQ(dialog() != nullptr, c.fails);
        EXPECT_FALSE(layer->isLoadEnded());
        EXPECT_EQ(layer->getChildByTag(Splash::kProgressTag), nullptr);
    }
    EXPECT_FALSE(introMusicPlaying()) << "no music without a prompt";
}

// ---- markers and the storage ----

TEST_F(SplashTest, MarkersThatAreFoldersCostALogLineAndNothingElse) {
    // A folder under a marker's name is not taken for the marker, and it also keeps the marker
    // file from being written.
    std::filesystem::create_directories(writable("FIRST_UPDATED"));
    // The inner folder makes this one non-empty, so a plain removal of a single entry can't take
    // it away.
    std::filesystem::create_directories(writable("RELOAD_UPDATED/inside"));
    Splash* layer = startChecking();
    EXPECT_FALSE(layer->firstMarkerAtStart());
    EXPECT_FALSE(layer->reloadMarkerAtStart());
    send(Code::AlreadyUpToDate);
    EXPECT_TRUE(play.logged("cannot write FIRST_UPDATED"));
    EXPECT_TRUE(std::filesystem::is_directory(writable("RELOAD_UPDATED/inside")));
    // The failed marker work must not hold the splash up: it still reaches the title in the usual
    // time.
    advance(2.2);
    EXPECT_TRUE(titleIsRunning());
}

TEST_F(SplashTest, RemovingTheAssetsDataTakesTheStorageAwayWithoutFollowingLinks) {
    // Lies outside the storage and is reached only through the link made below. Its file shows
    // whether the removal went through the link or just took the link itself away.
    const std::string outside = testenv::makeTempDir("splash-outside");
    writeFile("FIRST_UPDATED", "1");
    writeFile("assetsEx/main", "downloaded");
    writeFile("assetsEx/image/a.png", "png");
    std::filesystem::create_directory_symlink(outside, writable("assetsEx/link"));
    { std::ofstream(outside + "keep.txt") << "players' file"; }
    writeFile("save_slot", "kept");
    pf::FileUtils& files = pf::FileUtils::instance();
    const std::string storage = writable("assetsEx");
    // The two storage paths stand before the packaged ones. Both must be dropped with the folder,
    // and the packaged paths must keep their order.
    files.setSearchPaths({storage, storage + "/image", "package", "package/image"});
    // Filled in beforehand, so that the empty strings checked below are the work of the removal.
    packageVersion = "1.0.0.0";
    currentVersion = "2.0.0.0";

    Splash::removeAssetsData();

    EXPECT_FALSE(exists("assetsEx"));
    EXPECT_FALSE(exists("FIRST_UPDATED"));
    // Nothing in this test wrote the reload marker, so it comes from the removal itself.
    EXPECT_TRUE(exists("RELOAD_UPDATED"));
    EXPECT_TRUE(exists("save_slot"));
    EXPECT_TRUE(std::filesystem::exists(outside + "keep.txt")) << "the link's target stays";
    EXPECT_EQ(files.getSearchPaths(), (std::vector<std::string>{"package", "package/image"}));
    EXPECT_EQ(packageVersion, "");
    EXPECT_EQ(currentVersion, "");
    // This folder was made by the test itself and not under the writable folder, so the test
    // removes it.
    std::filesystem::remove_all(outside);
}

// ---- versions ----

TEST(SplashVersions, CompareByDottedPartsAndFallBackToBytes) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Parts compare as numbers, so 1.2.10 beats 1.2.9 although byte order would say otherwise.
    // Missing or blank parts count as 0, and a fifth part is ignored. If either side is no number,
    // bytes decide: "b" stands above "1.0". The very large first part doesn't win against
    // 2147483647, as it would if it were read as an unbounded number.
    const std::vector<Case> cases = {
        {"1.2.10", "1.2.9", 1},  {"1.2", "1.2.0.0", 0},   {"", "0", 0},
        {"2", "10", -1},         {"  ", "0.0.0.0", 0},   {"abc", "abd", -1},
        {"b", "1.0", 1},         {"99999999999.0", "2147483647.5", -1},
        {"1.0.0.0.9", "1.0.0.0", 0},
    };
    for (const Case& c : cases) {
        const int result = Splash::cmpVersion(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so the cases depend on its sign and not on its size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << '"' << c.a << "\" against \"" << c.b << '"';
    }
}

}  // namespace
