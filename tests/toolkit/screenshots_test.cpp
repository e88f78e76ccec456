/*
 * Checks where pictures are stored and how a screenshot is taken. A request only registers
 * call-backs; the picture is saved, or the failure reported, when the director steps the next
 * frame. The drawing tests therefore ask first, step one frame, and then read what the call-backs
 * left in an Outcome. Saved files are loaded again from disk and sampled at known points of a
 * scene in five colours, which reveals flipping, stretching or a wrong crop. An Outcome is
 * captured by reference, so it has to live until that frame is done.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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
    // Checked first, because otherwise finding the folder afterwards would not show that the call
    // made it.
    ASSERT_FALSE(std::filesystem::exists(folder));
    // This path is relative to the writable folder, while the full variant below returns it with
    // that folder in front.
    EXPECT_EQ(CF::getCurrentImgDataPath("shot.png"), ".img/0/shot.png");
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // The parent goes too, so both levels have to be made again.
    std::filesystem::remove_all(content.writableDir() + ".img/");
    EXPECT_EQ(CF::getCurrentImgDataFullPath("shot.png"), folder + "shot.png");
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// ---- taking screenshots, drawn headless ----

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kYellow{255, 255, 0, 255};
constexpr Color4B kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

class TakingScreenShots : public fixtures::DrawingTest {
protected:
    // The base set-up comes first because it provides the scene that the quarters are added to.
    void SetUp() override {
        DrawingTest::SetUp();
        useWritableFolder();
        drawQuarters();
    }

    // The design area in four colours, red at the top left, green at the top right, blue at the
    // bottom left, yellow at the bottom right, with a white 40 x 40 square in the middle.
    void drawQuarters() {
        // Listed from the bottom left, row by row, as y grows upwards: i = 2 gives x = 0 and y =
        // 240, so red lands at the top left.
        const Color4B quarters[] = {kBlue, kYellow, kRed, kGreen};
        for (int i = 0; i < 4; ++i) {
            pf::ColorLayer* quarter = pf::ColorLayer::create(quarters[i], 160, 240);
            quarter->setPosition(float(i % 2) * 160, float(i / 2) * 240);
            scene->addChild(quarter);
        }
        pf::ColorLayer* square = pf::ColorLayer::create(kWhite, 40, 40);
        // Covers 140 to 180 across and 220 to 260 up, centred on the point where the four quarters
        // meet. The z order of 1 below keeps it above them.
        square->setPosition(140, 220);
        scene->addChild(square, 1);
    }

    // Counters rather than flags, so that a call-back run twice is noticed.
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
                // The sizes are copied out here, so the tests need not know how long the picture
                // lives after the call-back.
                outcome.width = picture->getPixelsWide(), outcome.height = picture->getPixelsHigh();
                // Looked up inside the call-back, because a check after the frame could not tell
                // whether the file was there in time.
                outcome.fileThereWhenCalled = std::filesystem::exists(path);
            },
            scale, [&outcome] { ++outcome.failed; });
    }

    // The files in the writable folder, temporary captures included.
    std::vector<std::string> writtenFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(writable)) {
            if (entry.is_regular_file()) names.push_back(entry.path().lexically_relative(writable).string());
        }
        // The directory walk promises no order. Sorted, ".img/0/second.png" comes before
        // "first.png", as the expected lists assume.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Checks that the file holds the design area at `scale` pixels per point: its size, the four
    // quarters at their corners and the square at its edges (in picture rows from the top).
    static void expectScreenPicture(const std::string& path, int scale) {
        const int w = 320 * scale, h = 480 * scale, s = scale;
        // Read back from disk, so the stored file is judged and not the picture held in memory.
        const pf::Texture* picture = pf::Texture::createFromFile(path);
        // The ASSERT checks leave only this helper; the calling test runs on after a failure.
        ASSERT_NE(picture, nullptr) << path;
        ASSERT_EQ(picture->getPixelsWide(), w);
        ASSERT_EQ(picture->getPixelsHigh(), h);
        // The corners are sampled one pixel inside the picture, so even a thin leftover bar would
        // show as a wrong colour.
        EXPECT_TRUE(near(picture->pixelAt(1, 1), kRed)) << "the top left, the right way up";
        EXPECT_TRUE(near(picture->pixelAt(w - 2, 1), kGreen));
        EXPECT_TRUE(near(picture->pixelAt(1, h - 2), kBlue));
        EXPECT_TRUE(near(picture->pixelAt(w - 2, h - 2), kYellow));
        // The square keeps its shape: 40 points each way.
        EXPECT_TRUE(near(picture->pixelAt(141 * s, 221 * s), kWhite));
        // One point inside the far corner: the square ends at 180 across and 260 down.
        EXPECT_TRUE(near(picture->pixelAt(179 * s, 259 * s), kWhite));
        // One point outside the left edge at 140, in the upper left quarter. The next sample lies
        // one point below the lower edge at 260, where x = 160 already belongs to the right half.
        EXPECT_TRUE(near(picture->pixelAt(139 * s, 230 * s), kRed));
        EXPECT_TRUE(near(picture->pixelAt(160 * s, 261 * s), kYellow));
    }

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
    expectScreenPicture(outcome.path, 2);
    EXPECT_EQ(writtenFiles(), std::vector<std::string>{"shot.png"}) << "the capture is gone";
}

// The frame is read back once and scaled on the way: nothing more is drawn or uploaded for it.
TEST_F(TakingScreenShots, AScreenShotDrawsAndUploadsNothingOfItsOwn) {
    // An uncounted frame first, so that work done only for the first frame does not end up in the
    // figures compared.
    director().stepFrame();
    renderer().resetStats();
    director().stepFrame();
    // Kept as a copy, because the renderer's own figures are reset before the second measurement.
    const pf::RenderStats plain = renderer().stats();
    renderer().resetStats();
    Outcome outcome;
    ask("shot.png", outcome);
    director().stepFrame();
    // Without a saved picture, equal figures would prove nothing.
    ASSERT_EQ(outcome.saved, 1);
    EXPECT_EQ(renderer().stats().drawCalls, plain.drawCalls);
    EXPECT_EQ(renderer().stats().uploads, plain.uploads);
}

TEST_F(TakingScreenShots, AtScaleOneThePictureHasTheVisibleSize) {
    std::string saved;
    CF::saveScreenShot("one.png", [&](pf::RenderTexture*, const std::string& path) { saved = path; }, 1.0f);
    director().stepFrame();
    EXPECT_EQ(saved, writable + "one.png");
    expectScreenPicture(writable + "one.png", 1);
}

// Screens whose shape differs from the design area's: the letterbox bars are cut off and the
// square stays square.
TEST_F(TakingScreenShots, AScreenOfAnotherShapeIsCroppedNotStretched) {
    // Fitted whole, the 320 x 480 area leaves bars of 88 pixels above and below on 640 x 1136, of
    // 160 at the sides on 960 x 960, and of 60 above and below on 320 x 600. The last also has to
    // be enlarged, as the area covers just 320 x 480 pixels there. The result is 640 x 960 in all
    // three cases.
    for (const pf::Size frame : {pf::Size(640, 1136), pf::Size(960, 960), pf::Size(320, 600)}) {
        SCOPED_TRACE(std::to_string(int(frame.width)) + "x" + std::to_string(int(frame.height)));
        director().setFrameSize(frame);
        Outcome outcome;
        ask("odd.png", outcome);
        director().stepFrame();
        ASSERT_EQ(outcome.saved, 1);
        expectScreenPicture(outcome.path, 2);
    }
}

TEST_F(TakingScreenShots, TwoScreenShotsAskedForInOneFrameBothLandWithTheirOwnCallBacks) {
    Outcome first, second;
    ask("first.png", first);
    ask(".img/0/second.png", second, 1);
    // Made after the request but before the frame: the target folder has to exist when the picture
    // is saved, not when it is asked for.
    std::filesystem::create_directories(writable + ".img/0");
    director().stepFrame();
    EXPECT_EQ(first.saved, 1);
    EXPECT_EQ(second.saved, 1);
    EXPECT_EQ(first.path, writable + "first.png");
    EXPECT_EQ(second.path, writable + ".img/0/second.png");
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(second.width, 320);
    expectScreenPicture(first.path, 2);
    expectScreenPicture(second.path, 1);
    EXPECT_EQ(writtenFiles(), (std::vector<std::string>{".img/0/second.png", "first.png"}));
}

// Nothing is saved and the failure is logged and reported with the frame, as a capture's would
// be; a caller without a failure call-back hears nothing.
TEST_F(TakingScreenShots, WhenNothingCanBeSavedTheFailureIsLoggedAndReported) {
    const std::string outside = root + "outside.png";
    // The defaults let a case that differs only in its name be written as the name alone.
    struct Case {
        std::string name;
        float scale = 2;
        std::function<void()> arrange = [] {};
    };
    // The first two cases break the surroundings, the others the request itself. A path that leads
    // through ".." is expected to fail even where it would end up back inside the writable folder.
    const Case cases[] = {
        {"no-renderer.png", 2, [this] { director().setRenderer(nullptr); }},
        {"capture-unwritable.png", 2, [this] { pf::FileUtils::instance().setWritablePath(root + "absent/"); }},
        {"missing-folder/shot.png"},
        {"no-size.png", 0},
        {"../outside.png"},
        {outside},
        {"pics/../../outside.png"},
        {"pics/../inside.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Log::clear();
        c.arrange();
        Outcome outcome;
        ask(c.name, outcome, c.scale);
        bool heardWithoutFailureCallBack = false;
        // The same request without a failure call-back: the frame must get through it, and its
        // success call-back must stay silent.
        CF::saveScreenShot(
            c.name, [&](pf::RenderTexture*, const std::string&) { heardWithoutFailureCallBack = true; }, c.scale);
        // A failure waits for the frame just as a success does, so callers meet one order of
        // events.
        EXPECT_EQ(outcome.failed, 0) << "not before the frame";
        director().stepFrame();
        EXPECT_EQ(outcome.saved, 0);
        EXPECT_EQ(outcome.failed, 1);
        EXPECT_FALSE(heardWithoutFailureCallBack);
        EXPECT_TRUE(pf::Log::contains("screenshot not saved:" + c.name));
        // Renderer and folder are put back before the next case, so one arrangement cannot cause
        // the next failure.
        director().setRenderer(&renderer());
        pf::FileUtils::instance().setWritablePath(writable);
        EXPECT_TRUE(writtenFiles().empty());
        EXPECT_FALSE(std::filesystem::exists(outside));
    }
}

}  // namespace
