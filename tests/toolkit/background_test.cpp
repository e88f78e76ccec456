#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/graphics/SpriteBatch.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "tests/toolkit/WidgetFixture.h"
#include "toolkit/BackGround.h"

using pf::Color4B;
using pf::Rect;

namespace {

constexpr const char* kLines = "background/line_64x64.png";
const Color4B kResting(0, 0, 0, 16);
const Color4B kWave(255, 255, 255, 200);
// 1/64 s divides every wait of the waves below into whole frames.
constexpr double kStep = 1.0 / 64;

class BackGroundTest : public WidgetTest {
protected:
    // A full screen of 64 x 64 tiles: 6 columns by 8 rows.
    BackGround* screenOfTiles() {
        BackGround* background = BackGround::createAtlas(Rect(0, 0, 320, 480));
        scene->addChild(background);
        background->drawTiles(kLines, 1, kResting);
        return background;
    }

    static bool atRest(const pf::Node* tile) {
        return tile->getColor() == kResting.rgb() && tile->getOpacity() == kResting.a;
    }

    // For every tile (by tag), the frames in which it left its resting colour, over `frames`
    // frames of kStep.
    static std::map<int, std::vector<int>> departures(const BackGround* background, int frames) {
        std::map<int, std::vector<int>> left;
        std::map<int, bool> wasResting;
        for (const pf::Node* tile : background->batchNode->getChildren()) wasResting[tile->getTag()] = atRest(tile);
        for (int frame = 1; frame <= frames; ++frame) {
            director().stepFrame(kStep);
            for (const pf::Node* tile : background->batchNode->getChildren()) {
                const bool resting = atRest(tile);
                if (wasResting[tile->getTag()] && !resting) left[tile->getTag()].push_back(frame);
                wasResting[tile->getTag()] = resting;
            }
        }
        return left;
    }
};

struct GridCase {
    Rect clip;
    const char* frame;
    float scale;
    float side;  // of a scaled tile
    int cols, rows;
};

struct WaveCase {
    const char* name;
    std::function<void(BackGround*)> start;
    // How many tiles ahead of the given one (column, row counted from the left and the bottom
    // of 6 x 8) start before it.
    std::function<int(int column, int row)> tilesAhead;
};

}  // namespace

TEST_F(BackGroundTest, TilesCoverTheClipWithOneMoreEachWay) {
    const std::vector<GridCase> cases = {
        {{0, 0, 320, 480}, kLines, 1, 64, 6, 8},
        {{0, 0, 128, 64}, kLines, 1, 64, 3, 2},  // exactly two tiles wide still gets three columns
        {{0, 0, 320, 480}, "background/tile_32x32.png", 0.5f, 16, 21, 31},
        {{0, 6, 100, 20}, kLines, 1.5f, 96, 2, 1},
        {{0, 0, 0, 0}, kLines, 1, 64, 1, 1},
        {{0, 0, -200, 480}, kLines, 1, 64, 0, 8},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.clip.size.width) + " x " + std::to_string(c.clip.size.height));
        BackGround* background = BackGround::createAtlas(c.clip);
        background->drawTiles(c.frame, c.scale, kResting);
        EXPECT_EQ(background->cols, c.cols);
        EXPECT_EQ(background->rows, c.rows);
        EXPECT_EQ(background->batchNode->getChildrenCount(), size_t(c.cols * c.rows));
        EXPECT_EQ(background->tileColor, kResting);
        if (c.cols * c.rows == 0) continue;
        const pf::Node* first = background->batchNode->getChildByTag(1);
        const pf::Node* last = background->batchNode->getChildByTag(c.cols * c.rows);
        EXPECT_EQ(first->getPosition(), pf::Vec2(0, 0)) << "tag 1 at the bottom left";
        EXPECT_EQ(last->getPosition(), pf::Vec2(float(c.cols - 1) * c.side, float(c.rows - 1) * c.side));
    }
}

TEST_F(BackGroundTest, TilesOfNoSizeOrAMissingFrameDrawNothing) {
    for (const auto& [frame, scale] : std::vector<std::pair<const char*, float>>{
             {kLines, 0}, {kLines, -1}, {"background/missing.png", 1}}) {
        SCOPED_TRACE(frame);
        pf::Log::clear();
        BackGround* background = BackGround::createAtlas(Rect(0, 0, 320, 480));
        scene->addChild(background);
        background->drawTiles(frame, scale, kResting);
        EXPECT_EQ(background->batchNode->getChildrenCount(), 0u);
        EXPECT_EQ(pf::Log::lines().size(), 1u);
        // Nothing to animate: no wave, no twinkle, no crash.
        background->runToLBRT(kWave, 1, 0);
        background->runToRTLB(kWave, 1, 0);
        background->runToRandom(kWave, 1, 4);
        background->runMove(2, 45);
        director().advance(1);
        background->stopAll();
    }
}

TEST_F(BackGroundTest, EveryWaveKeepsItsShapeAndItsCycle) {
    const auto fromLeft = [](int column) { return column; };
    const auto fromRight = [](int column) { return 5 - column; };
    const auto fromBottom = [](int row) { return row; };
    const auto fromTop = [](int row) { return 7 - row; };
    const std::vector<WaveCase> cases = {
        {"LBRT", [](BackGround* b) { b->runToLBRT(kWave, 1, 0); }, [=](int c, int r) { return fromLeft(c) + fromBottom(r); }},
        {"LTRB", [](BackGround* b) { b->runToLTRB(kWave, 1, 0); }, [=](int c, int r) { return fromLeft(c) + fromTop(r); }},
        {"RBLT", [](BackGround* b) { b->runToRBLT(kWave, 1, 0); }, [=](int c, int r) { return fromRight(c) + fromBottom(r); }},
        {"RTLB", [](BackGround* b) { b->runToRTLB(kWave, 1, 0); }, [=](int c, int r) { return fromRight(c) + fromTop(r); }},
        {"BT", [](BackGround* b) { b->runToBT(kWave, 1, 0); }, [=](int, int r) { return fromBottom(r); }},
        {"TB", [](BackGround* b) { b->runToTB(kWave, 1, 0); }, [=](int, int r) { return fromTop(r); }},
        {"LR", [](BackGround* b) { b->runToLR(kWave, 1, 0); }, [=](int c, int) { return fromLeft(c); }},
        {"RL", [](BackGround* b) { b->runToRL(kWave, 1, 0); }, [=](int c, int) { return fromRight(c); }},
    };
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        BackGround* background = screenOfTiles();
        c.start(background);
        // Duration 1 on 6 x 8 tiles: each tile 1/16 s behind the one before it, and a cycle of
        // 1 + 14/16 = 1.875 s = 120 frames.
        const std::map<int, std::vector<int>> left = departures(background, 300);
        ASSERT_EQ(left.size(), 48u);
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < 6; ++column) {
                const int first = 4 * c.tilesAhead(column, row) + 1;
                EXPECT_EQ(left.at(1 + column + row * 6), (std::vector<int>{first, first + 120, first + 240}))
                    << "column " << column << ", row " << row;
            }
        }
        background->removeFromParent();
    }
}

TEST_F(BackGroundTest, AWaveTintsToItsColourAndBackThenPauses) {
    BackGround* background = screenOfTiles();
    background->runToLBRT(kWave, 1, 0.5f);
    const pf::Node* topRight = background->batchNode->getChildByTag(48);
    director().advance(0.75 + 0.5);  // its wait of (5 + 7) / 16 s, then half the duration
    EXPECT_EQ(topRight->getColor(), kWave.rgb());
    EXPECT_EQ(topRight->getOpacity(), kWave.a);
    director().advance(0.5);
    EXPECT_TRUE(atRest(topRight));
    // A cycle of 1.875 + 0.5 s: the next tint starts 0.75 + 2.375 s after the wave began, 88
    // frames of 1/64 s from now.
    EXPECT_EQ(departures(background, 200).at(48), (std::vector<int>{89}));
}

TEST_F(BackGroundTest, ASeededTwinkleReplaysFrameByFrame) {
    BackGround* background = screenOfTiles();
    pf::Random::seed(1);
    std::mt19937 replay(1);
    // Duration 2, four tiles per duration: one tile every 0.5 s (32 frames), row drawn first.
    background->runToRandom(kWave, 2, 4);
    std::map<int, std::vector<int>> expected;
    std::vector<int> picked;
    for (int twinkle = 0; twinkle < 8; ++twinkle) {
        const int row = int(replay() % 8);
        const int column = int(replay() % 6);
        picked.push_back(1 + column + row * 6);
        expected[picked.back()].push_back(32 * twinkle + 1);
    }
    ASSERT_EQ(expected.size(), 8u) << "the seed picks eight different tiles";
    EXPECT_EQ(departures(background, 8 * 32), expected);
    // After 4 s: the first five twinkles (2 s each) are over, back at alpha 16; the seventh,
    // 1 s in, is at its peak.
    for (int twinkle = 0; twinkle < 5; ++twinkle) {
        EXPECT_TRUE(atRest(background->batchNode->getChildByTag(picked[size_t(twinkle)]))) << twinkle;
    }
    const pf::Node* peaking = background->batchNode->getChildByTag(picked[6]);
    EXPECT_EQ(peaking->getColor(), kWave.rgb());
    EXPECT_EQ(peaking->getOpacity(), kWave.a);
}

TEST_F(BackGroundTest, FewerThanOneTilePerCycleTwinklesNothing) {
    BackGround* background = screenOfTiles();
    for (const int perCycle : {0, -3}) {
        pf::Log::clear();
        background->runToRandom(kWave, 2, perCycle);
        EXPECT_EQ(pf::Log::lines().size(), 1u);
        EXPECT_TRUE(departures(background, 10).empty());
    }
}

TEST_F(BackGroundTest, AScrollMovesAFixedStepAFrameAndWrapsAround) {
    BackGround* background = BackGround::createAtlas(Rect(0, 0, 128, 64));
    scene->addChild(background);
    background->drawTiles(kLines, 1, kResting);  // 3 x 2 tiles of 64
    background->runMove(10, 0);
    EXPECT_FLOAT_EQ(background->moveX, 10);
    EXPECT_NEAR(background->moveY, 0, 1e-5);
    const pf::Node* right = background->batchNode->getChildByTag(3);  // starts at x 128
    director().stepFrame(0.5);  // the step does not depend on the frame's time
    EXPECT_FLOAT_EQ(right->getPositionX(), 138);
    director().advance(3.0 / 60);  // 138 + 30: past the edge by more than half a tile
    EXPECT_FLOAT_EQ(right->getPositionX(), 168 - 3 * 64);

    background->runMove(4, 270);  // downwards; the scroll stays scheduled once
    const pf::Node* bottomLeft = background->batchNode->getChildByTag(1);
    const float y = bottomLeft->getPositionY();
    director().stepFrame();
    EXPECT_NEAR(bottomLeft->getPositionY(), y - 4, 1e-4);
    director().advance(0.25);  // below 0 by more than half a tile: up by the two rows
    EXPECT_NEAR(bottomLeft->getPositionY(), y - 4 * 16 + 2 * 64, 1e-3);

    background->stopAll();
    const pf::Vec2 stopped = bottomLeft->getPosition();
    director().advance(0.5);
    EXPECT_EQ(bottomLeft->getPosition(), stopped);
}

TEST_F(BackGroundTest, StopAllEndsWavesAndTwinkle) {
    BackGround* background = screenOfTiles();
    background->runToLBRT(kWave, 1, 0);
    background->runToRandom(kWave, 1, 10);
    director().advance(0.3);
    background->stopAll();
    EXPECT_EQ(background->batchNode->getNumberOfRunningActions(), 0u);
    for (const pf::Node* tile : background->batchNode->getChildren()) EXPECT_EQ(tile->getNumberOfRunningActions(), 0u);
}

TEST_F(BackGroundTest, AFileBackgroundTilesTheWholeImage) {
    BackGround* background = BackGround::create("SYSTEM/image/toumei.png", Rect(0, 0, 64, 64));
    background->drawTiles("", 1, kResting);
    EXPECT_EQ(background->cols, 3);
    EXPECT_EQ(background->rows, 3);
    EXPECT_EQ(background->batchNode->getTexture()->getPixelsWide(), 32);
}

TEST_F(BackGroundTest, WithoutTheAtlasFrameTheBatchTakesTheTilesTexture) {
    useAtlasWithout({"frame/1.png"});
    BackGround* background = BackGround::createAtlas(Rect(0, 0, 64, 64));
    EXPECT_EQ(background->batchNode, nullptr);
    background->drawTiles(kLines, 1, kResting);
    ASSERT_NE(background->batchNode, nullptr);
    EXPECT_EQ(background->batchNode->getChildrenCount(), 4u);
}
