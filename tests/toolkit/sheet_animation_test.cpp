#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/actions/Actions.h"
#include "platform/services/Log.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/toolkit/WidgetFixture.h"
#include "toolkit/SheetAnimation.h"

using pf::Rect;

namespace {

constexpr const char* kMascot = "SYSTEM/image/anim/gacha/pobbo_standby_anim_32_32_11.png";
constexpr const char* kCoin = "SYSTEM/image/anim/battle/coin_anim_48_48_8_0.04.png";
constexpr const char* kWaiting = "SYSTEM/image/anim/talk/wait_anim_36_36_6_0.1_1_[0,0,0,1,1,1,2,2,2,3,3,3,3,4,5].png";

class SheetAnimationTest : public WidgetTest {
protected:
    // A blank image of the given size under the test's own folder.
    void writeImage(const std::string& name, int width, int height) const {
        std::filesystem::create_directories(std::filesystem::path(ownDir + name).parent_path());
        ASSERT_TRUE(fixtures::writePng(ownDir + name, fixtures::Image::filled(width, height, {255, 255, 255, 255})));
    }

    // A sheet running in the scene.
    SheetAnimation* running(const std::string& name) {
        SheetAnimation* sheet = SheetAnimation::create(name);
        scene->addChild(sheet);
        return sheet;
    }

    // The frame shown after each of `frames` frames of `dt` seconds.
    static std::vector<int> shownFrames(const SheetAnimation* sheet, int frames, double dt) {
        std::vector<int> shown;
        for (int i = 0; i < frames; ++i) {
            director().stepFrame(dt);
            shown.push_back(sheet->getCurrentAnimationIndex());
        }
        return shown;
    }
};

struct SheetCase {
    const char* name;
    int imageWidth, imageHeight;
    bool ready;
    size_t frameCount;
    std::vector<std::pair<int, Rect>> someFrames;  // frame number, its rectangle
    std::vector<int> playOrder;
    float delay;
    bool loop;
};

std::vector<int> upTo(int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(i);
    return numbers;
}

}  // namespace

TEST_F(SheetAnimationTest, TheNameGivesGridTimingLoopAndOrder) {
    const std::vector<SheetCase> cases = {
        // Four frames a row on an image 128 wide: 0-3, 4-7, 8-10.
        {"grid/pobbo_standby_anim_32_32_11.png", 128, 96, true, 11,
         {{0, {0, 0, 32, 32}}, {3, {96, 0, 32, 32}}, {4, {0, 32, 32, 32}}, {8, {0, 64, 32, 32}}, {10, {64, 64, 32, 32}}},
         upTo(11), 0.2f, false},
        // Wider than all frames together: one row.
        {"grid/coin_anim_48_48_8_0.04.png", 416, 48, true, 8, {{7, {336, 0, 48, 48}}}, upTo(8), 0.04f, false},
        // Exactly one frame wide: every frame starts a row.
        {"grid/wait_anim_36_36_6_0.1_1_[0,0,0,1,1,1,2,2,2,3,3,3,3,4,5].png", 36, 216, true, 6,
         {{1, {0, 36, 36, 36}}, {5, {0, 180, 36, 36}}}, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 5}, 0.1f, true},
        {"grid/x_anim_36_36_6_0.1_1_[0,0,1].png", 216, 36, true, 6, {{5, {180, 0, 36, 36}}}, {0, 0, 1}, 0.1f, true},
        // A row ends at the first frame that would start past the right edge.
        {"grid/wide_anim_20_10_5.png", 50, 20, true, 5, {{2, {40, 0, 20, 10}}, {3, {0, 10, 20, 10}}}, upTo(5), 0.2f, false},
        {"grid/once_anim_16_16_2_0.5_0.png", 32, 16, true, 2, {{1, {16, 0, 16, 16}}}, {0, 1}, 0.5f, false},
        {"grid/none_anim_32_32_0.png", 64, 64, true, 0, {}, {}, 0.2f, false},
        {"grid/negative_anim_32_32_-3.png", 64, 64, true, 0, {}, {}, 0.2f, false},
        // A second "anim_" is read as pieces of the first: no count, nothing to play.
        {"grid/twice_anim_32_32_anim_2.png", 64, 64, true, 0, {}, {}, 2.0f, false},
        // More frames than the image holds: those that start inside it are kept.
        {"grid/huge_anim_32_32_99999999999.png", 64, 64, true, 4, {{3, {32, 32, 32, 32}}}, upTo(4), 0.2f, false},
        // Not sheets: the whole image, not ready.
        {"grid/plain.png", 64, 48, false, 0, {}, {}, 0.2f, false},
        {"grid/short_anim_32_32.png", 64, 48, false, 0, {}, {}, 0.2f, false},
        {"grid/letters_anim_a_b_3.png", 64, 48, false, 0, {}, {}, 0.2f, false},
        {"grid/flat_anim_32_0_3.png", 64, 48, false, 0, {}, {}, 0.2f, false},
    };
    for (const SheetCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeImage(c.name, c.imageWidth, c.imageHeight);
        SheetAnimation* sheet = SheetAnimation::create(c.name);
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->fileName, c.name);
        EXPECT_EQ(sheet->isReady, c.ready);
        ASSERT_EQ(sheet->frameRects.size(), c.frameCount);
        for (const auto& [frame, rect] : c.someFrames) EXPECT_EQ(sheet->frameRects[size_t(frame)], rect) << frame;
        EXPECT_EQ(sheet->playOrder, c.playOrder);
        EXPECT_FLOAT_EQ(sheet->delay, c.delay);
        EXPECT_EQ(sheet->isLoop, c.loop);
        EXPECT_TRUE(sheet->getTexture()->isNearestNeighbour());
        // Created, a sheet shows its frame 0; anything else the whole image.
        if (c.frameCount > 0) {
            EXPECT_EQ(sheet->getTextureRect(), sheet->frameRects[0]);
            EXPECT_EQ(sheet->getContentSize(), sheet->frameRects[0].size);
            EXPECT_EQ(sheet->getCurrentAnimationIndex(), 0);
        } else if (!c.ready) {
            EXPECT_EQ(sheet->getTextureRect(), Rect(0, 0, float(c.imageWidth), float(c.imageHeight)));
            EXPECT_EQ(sheet->getCurrentAnimationIndex(), -1);
        }
    }
}

TEST_F(SheetAnimationTest, BadNamesAndMissingImagesLogOneLine) {
    for (const char* name : {"grid/letters_anim_a_b_3.png", "grid/huge_anim_32_32_99999999999.png"}) {
        SCOPED_TRACE(name);
        writeImage(name, 64, 64);
        pf::Log::clear();
        ASSERT_NE(SheetAnimation::create(name), nullptr);
        EXPECT_EQ(pf::Log::lines().size(), 1u);
    }
    pf::Log::clear();
    EXPECT_EQ(SheetAnimation::create("grid/missing_anim_32_32_4.png"), nullptr);
    EXPECT_EQ(pf::Log::lines().size(), 1u);
}

TEST_F(SheetAnimationTest, TheSampleSheetsAreSheets) {
    for (const char* name : {kMascot, kCoin, kWaiting}) {
        SCOPED_TRACE(name);
        SheetAnimation* sheet = SheetAnimation::create(name);
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->isReady);
        EXPECT_FALSE(sheet->frameRects.empty());
    }
}

// ---- playing on the virtual clock ----

TEST_F(SheetAnimationTest, EachFrameShowsForItsDelayAndTheLastStays) {
    SheetAnimation* coin = running(kCoin);
    int ends = 0;
    coin->endCallback = [&ends] { ++ends; };
    coin->runAnimation();
    EXPECT_EQ(coin->getCurrentAnimationIndex(), 0) << "nothing runs before the next frame";
    // 0.04 s a frame at 60 frames a second: entry k shows from 0.04 k s on.
    const std::vector<int> first = shownFrames(coin, 19, 1.0 / 60);
    EXPECT_EQ(first, (std::vector<int>{0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4, 5, 5, 5, 6, 6, 7, 7, 7}));
    EXPECT_EQ(ends, 0);
    // The pass ends after 8 x 0.04 s, at the 20th frame (0.333 s), once.
    director().stepFrame(1.0 / 60);
    EXPECT_EQ(ends, 1);
    director().advance(1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(coin->getCurrentAnimationIndex(), 7);
    EXPECT_EQ(coin->getNumberOfRunningActions(), 0u);
}

TEST_F(SheetAnimationTest, FramesShorterThanAFrameStepCatchUp) {
    SheetAnimation* mascot = running(kMascot);
    mascot->delay = 0.01f;  // overrides the name's 0.2 s
    int ends = 0;
    int shownCount = 0;
    mascot->endCallback = [&ends] { ++ends; };
    mascot->runAnimation([&shownCount] { ++shownCount; });
    // Frame steps of 1/60 s: entry k shows from 0.01 k s on.
    EXPECT_EQ(shownFrames(mascot, 7, 1.0 / 60), (std::vector<int>{1, 3, 5, 6, 8, 10, 10}));
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(shownCount, 11);
}

TEST_F(SheetAnimationTest, ALoopRunsTheEndCallbackAfterEveryPass) {
    SheetAnimation* waiting = running(kWaiting);
    int ends = 0;
    waiting->endCallback = [&ends] { ++ends; };
    waiting->runAnimation();
    // Fifteen entries of 0.1 s, the order of the name, again and again: at 0.05 s a frame,
    // entry k of a pass shows from 0.1 k s on.
    const std::vector<int> order = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 5};
    std::vector<int> expected;
    for (int frame = 1; frame < 30; ++frame) expected.push_back(order[size_t(frame / 2)]);
    EXPECT_EQ(shownFrames(waiting, 29, 0.05), expected);
    EXPECT_EQ(ends, 0);
    director().advance(0.1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(waiting->getCurrentAnimationIndex(), order[0]) << "the next pass began";
    director().advance(3);
    EXPECT_EQ(ends, 3);
    EXPECT_EQ(waiting->getNumberOfRunningActions(), 1u);
}

TEST_F(SheetAnimationTest, ASecondRunRestartsAndStopsOtherActions) {
    SheetAnimation* mascot = running(kMascot);
    mascot->isLoop = true;  // overrides the name's single pass
    int ends = 0;
    mascot->endCallback = [&ends] { ++ends; };
    mascot->runAnimation();
    director().advance(0.5);
    EXPECT_EQ(mascot->getCurrentAnimationIndex(), 2);
    mascot->runAction(pf::act::moveBy(10, {100, 0}));
    const float x = mascot->getPositionX();

    mascot->runAnimation();
    EXPECT_EQ(shownFrames(mascot, 3, 0.1), (std::vector<int>{0, 1, 1}));
    EXPECT_FLOAT_EQ(mascot->getPositionX(), x) << "the move was stopped";
    director().advance(2.0);  // the pass of 11 x 0.2 s ended 0.1 s ago
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(mascot->getCurrentAnimationIndex(), 0) << "looping: the next pass began";
}

TEST_F(SheetAnimationTest, OrderEntriesThatNameNoFrameAreSkipped) {
    SheetAnimation* coin = running(kCoin);
    coin->playOrder = {-1, 3, 8, 99, 5};
    coin->delay = 0.1f;
    int ends = 0;
    coin->endCallback = [&ends] { ++ends; };
    coin->runAnimation();
    EXPECT_EQ(shownFrames(coin, 3, 0.05), (std::vector<int>{3, 5, 5}));
    EXPECT_EQ(ends, 0);
    director().stepFrame(0.05);
    EXPECT_EQ(ends, 1);

    // No entry left: nothing starts and what runs goes on.
    coin->playOrder = {-2, 8};
    coin->runAction(pf::act::moveBy(1, {10, 0}));
    coin->runAnimation();
    director().advance(0.5);
    EXPECT_EQ(coin->getCurrentAnimationIndex(), 5);
    EXPECT_EQ(ends, 1);
    EXPECT_GT(coin->getPositionX(), 0);
}

TEST_F(SheetAnimationTest, NotASheetPlaysNothing) {
    writeImage("plain.png", 40, 40);
    SheetAnimation* plain = running("plain.png");
    int ends = 0;
    plain->endCallback = [&ends] { ++ends; };
    plain->runAnimation();
    director().advance(1);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(plain->getTextureRect(), Rect(0, 0, 40, 40));
}

TEST_F(SheetAnimationTest, ARepeatedFrameIsFoundByItsLowestNumber) {
    SheetAnimation* waiting = running(kWaiting);
    waiting->frameRects[4] = waiting->frameRects[2];
    waiting->playOrder = {4};
    waiting->runAnimation();
    director().stepFrame();
    EXPECT_EQ(waiting->getCurrentAnimationIndex(), 2);
}
