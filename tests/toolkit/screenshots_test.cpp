#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/RenderTexture.h"
#include "platform/services/Log.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ContentFixture.h"
#include "toolkit/ScreenShots.h"

using fixtures::near;
using pf::Color4B;

namespace {

class ScreenShotsTest : public ::testing::Test {
protected:
    void SetUp() override { pf::Log::setEcho(false); }
    testenv::ContentFixture content;
};

TEST_F(ScreenShotsTest, ScreenShotsLieInTheWritableFolder) {
    EXPECT_EQ(CF::getScreenShotPath("acv_3.png"), content.writableDir() + "acv_3.png");
}

TEST_F(ScreenShotsTest, RunningGamePicturesLieInTheFolderOfSlotZeroWhichIsMadeWhenMissing) {
    const std::string folder = content.writableDir() + ".img/0/";
    ASSERT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(CF::getCurrentImgDataPath("shot.png"), ".img/0/shot.png");
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    std::filesystem::remove_all(content.writableDir() + ".img/");
    EXPECT_EQ(CF::getCurrentImgDataFullPath("shot.png"), folder + "shot.png");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// ---- taking screenshots, drawn headless ----

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

class TakingScreenShots : public fixtures::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        writable = root + "writable/";
        std::filesystem::create_directories(writable);
        pf::FileUtils::instance().setWritablePath(writable);
        drawQuarters();
    }

    // The design area in four colours, red at the top left, green at the top right, blue at the
    // bottom left, yellow at the bottom right, with a white 40 x 40 square in the middle.
    void drawQuarters() {
        const Color4B quarters[] = {kBlue, kYellow, kRed, kGreen};
        for (int i = 0; i < 4; ++i) {
            pf::ColorLayer* quarter = pf::ColorLayer::create(quarters[i], 160, 240);
            quarter->setPosition(float(i % 2) * 160, float(i / 2) * 240);
            scene->addChild(quarter);
        }
        pf::ColorLayer* square = pf::ColorLayer::create(kWhite, 40, 40);
        square->setPosition(140, 220);
        scene->addChild(square, 1);
    }

    struct Outcome {
        int saved = 0, failed = 0;
        std::string path;
        int width = 0, height = 0;
        bool fileThereWhenCalled = false;
    };

    // Asks for a screenshot whose call-backs write into `outcome`.
    static void ask(const std::string& name, Outcome& outcome, float scale = 2) {
        CF::saveScreenShot(
            name,
            [&outcome](pf::RenderTexture* picture, const std::string& path) {
                ++outcome.saved;
                outcome.path = path;
                outcome.width = picture->getPixelsWide(), outcome.height = picture->getPixelsHigh();
                outcome.fileThereWhenCalled = std::filesystem::exists(path);
            },
            scale, [&outcome] { ++outcome.failed; });
    }

    static pf::Texture* decoded(const std::string& path) { return pf::Texture::createFromFile(path); }

    // The files in the writable folder, temporary captures included.
    std::vector<std::string> writtenFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(writable)) {
            if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(writable).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Checks the four quarters at their corners and the square at its edges (in picture rows from
    // the top), for a picture of the design area at `scale` pixels per point.
    static void expectQuarters(const pf::Texture* picture, int scale) {
        const int w = 320 * scale, h = 480 * scale, s = scale;
        EXPECT_TRUE(near(picture->pixelAt(1, 1), kRed)) << "the top left, the right way up";
        EXPECT_TRUE(near(picture->pixelAt(w - 2, 1), kGreen));
        EXPECT_TRUE(near(picture->pixelAt(1, h - 2), kBlue));
        EXPECT_TRUE(near(picture->pixelAt(w - 2, h - 2), kYellow));
        // The square keeps its shape: 40 points each way.
        EXPECT_TRUE(near(picture->pixelAt(141 * s, 221 * s), kWhite));
        EXPECT_TRUE(near(picture->pixelAt(179 * s, 259 * s), kWhite));
        EXPECT_TRUE(near(picture->pixelAt(139 * s, 230 * s), kRed));
        EXPECT_TRUE(near(picture->pixelAt(160 * s, 261 * s), kYellow));
    }

    std::string writable;
};

TEST_F(TakingScreenShots, AtScaleTwoThePictureIsTwiceTheVisibleSizeTheRightWayUp) {
    Outcome outcome;
    ask("shot.png", outcome);
    EXPECT_EQ(outcome.saved, 0) << "nothing before the frame is drawn";
    director().stepFrame();
    ASSERT_EQ(outcome.saved, 1);
    EXPECT_EQ(outcome.failed, 0);
    EXPECT_EQ(outcome.path, writable + "shot.png");
    EXPECT_TRUE(outcome.fileThereWhenCalled);
    EXPECT_EQ(outcome.width, 640);
    EXPECT_EQ(outcome.height, 960);

    pf::Texture* file = decoded(outcome.path);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->getPixelsWide(), 640);
    ASSERT_EQ(file->getPixelsHigh(), 960);
    expectQuarters(file, 2);
    EXPECT_EQ(writtenFiles(), std::vector<std::string>{"shot.png"}) << "the capture is gone";
}

TEST_F(TakingScreenShots, AtScaleOneThePictureHasTheVisibleSize) {
    Outcome outcome;
    CF::saveScreenShot(
        "one.png", [&](pf::RenderTexture*, const std::string& path) { outcome.path = path; }, 1.0f);
    director().stepFrame();
    pf::Texture* file = decoded(writable + "one.png");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getPixelsWide(), 320);
    EXPECT_EQ(file->getPixelsHigh(), 480);
    expectQuarters(file, 1);
}

// Screens whose shape differs from the design area's: the letterbox bars are cut off and the
// square stays square.
TEST_F(TakingScreenShots, AScreenOfAnotherShapeIsCroppedNotStretched) {
    for (const pf::Size frame : {pf::Size(640, 1136), pf::Size(960, 960), pf::Size(320, 600)}) {
        SCOPED_TRACE(std::to_string(int(frame.width)) + "x" + std::to_string(int(frame.height)));
        director().setFrameSize(frame);
        Outcome outcome;
        ask("odd.png", outcome);
        director().stepFrame();
        ASSERT_EQ(outcome.saved, 1);
        pf::Texture* file = decoded(outcome.path);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->getPixelsWide(), 640);
        EXPECT_EQ(file->getPixelsHigh(), 960);
        expectQuarters(file, 2);
    }
}

TEST_F(TakingScreenShots, TwoScreenShotsAskedForInOneFrameBothLandWithTheirOwnCallBacks) {
    Outcome first, second;
    ask("first.png", first);
    ask(".img/0/second.png", second, 1);
    std::filesystem::create_directories(writable + ".img/0");
    director().stepFrame();
    EXPECT_EQ(first.saved, 1);
    EXPECT_EQ(second.saved, 1);
    EXPECT_EQ(first.path, writable + "first.png");
    EXPECT_EQ(second.path, writable + ".img/0/second.png");
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(second.width, 320);
    for (const Outcome* outcome : {&first, &second}) {
        pf::Texture* file = decoded(outcome->path);
        ASSERT_NE(file, nullptr);
        expectQuarters(file, outcome->width / 320);
    }
    EXPECT_EQ(writtenFiles(), (std::vector<std::string>{".img/0/second.png", "first.png"}));
}

TEST_F(TakingScreenShots, WithoutARendererNothingIsSavedAndTheFailureIsReported) {
    director().setRenderer(nullptr);
    Outcome outcome;
    ask("shot.png", outcome);
    director().stepFrame();
    EXPECT_EQ(outcome.saved, 0);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_TRUE(pf::Log::contains("screenshot not saved:shot.png"));
    EXPECT_TRUE(writtenFiles().empty());

    // A caller without a failure call-back hears nothing.
    bool saved = false;
    CF::saveScreenShot("shot.png", [&](pf::RenderTexture*, const std::string&) { saved = true; });
    director().stepFrame();
    EXPECT_FALSE(saved);
}

TEST_F(TakingScreenShots, ACaptureOrPictureThatCannotBeWrittenReportsFailure) {
    Outcome unwritable;
    ask("missing-folder/shot.png", unwritable);
    director().stepFrame();
    EXPECT_EQ(unwritable.saved, 0);
    EXPECT_EQ(unwritable.failed, 1);
    EXPECT_TRUE(pf::Log::contains("screenshot not saved:missing-folder/shot.png"));

    Outcome tooSmall;
    ask("nothing.png", tooSmall, 0);
    director().stepFrame();
    EXPECT_EQ(tooSmall.failed, 1);

    pf::FileUtils::instance().setWritablePath(root + "absent/");
    Outcome noCapture;
    ask("shot.png", noCapture);
    director().stepFrame();
    EXPECT_EQ(noCapture.saved, 0);
    EXPECT_EQ(noCapture.failed, 1);
    EXPECT_TRUE(writtenFiles().empty());
}

TEST_F(TakingScreenShots, NamesThatLeaveTheWritableFolderAreRefused) {
    const std::string outside = root + "outside.png";
    for (const std::string& name : {std::string("../outside.png"), outside, std::string("pics/../../outside.png"),
                                   std::string("pics/../inside.png")}) {
        SCOPED_TRACE(name);
        pf::Log::clear();
        Outcome outcome;
        ask(name, outcome);
        EXPECT_EQ(outcome.failed, 0) << "reported with the frame, as a capture would be";
        director().stepFrame();
        EXPECT_EQ(outcome.saved, 0);
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_TRUE(pf::Log::contains("screenshot not saved:" + name));
        EXPECT_FALSE(std::filesystem::exists(outside));
        EXPECT_TRUE(writtenFiles().empty());
    }
}

}  // namespace
