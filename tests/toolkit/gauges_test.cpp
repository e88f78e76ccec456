// The life gauge's hearts for a table of hit points, and the security gauge with its step
// animation on the virtual clock.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "data/RunningGame.h"
#include "platform/actions/Action.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteBatch.h"
#include "tests/support/TreeDump.h"
#include "tests/toolkit/WidgetFixture.h"
#include "toolkit/Gauges.h"

using pf::Color4B;
using pf::Size;
using testenv::expectTree;

namespace {

using GaugesTest = WidgetTestWithGame;

// ---- life gauge ----

// The sample hearts are 16 x 16; the first heart's centre is 9 in from the left and 9 + 8 down
// from the top.
constexpr float kHeart = 16;

std::string colorOf(const Color4B& c) {
    return "color=" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) +
           " opacity=" + std::to_string(c.a);
}

std::string at(int row, int k, float layerHeight) {
    std::ostringstream out;
    out << "pos=" << 9 + k * kHeart << "," << layerHeight - 17 - row * kHeart;
    return out.str();
}

// What a page shows, written as hearts in batch order, rows apart by "|": "W" a whole heart,
// "F<d>" the front of a heart filled d quarters, "E<d>" an empty container of d quarters.
// `backs` lists the partial hearts' clipped backs as "E<d>" of the container.
struct LifeRow {
    int cur, max;
    Size size;  // given; zero lets the gauge size itself
    Size expectedSize;
    std::string hearts;
    std::vector<std::string> backs;
    std::string pageNumber;  // the label's text, "" when none
    bool arrow;
};

std::string frameOf(const std::string& heart) {
    return "life/" + (heart == "W" ? std::string("4") : heart.substr(1)) + "of4.png";
}

// The expected tree: the batch, the clipped backs (at the places of the fronts), the marks.
std::string expectedLife(const LifeRow& row, const Color4B& full, const Color4B& empty) {
    const float height = row.expectedSize.height;
    std::ostringstream tree;
    tree << "ColorLayer size=" << row.expectedSize.width << "," << height << " color=0,0,0 opacity=0\n";
    tree << "  SpriteBatch\n";
    std::istringstream hearts(row.hearts);
    std::vector<std::string> frontPlaces;
    int r = 0, k = 0;
    for (std::string heart; hearts >> heart;) {
        if (heart == "|") {
            ++r, k = 0;
            continue;
        }
        const Color4B& color = heart[0] == 'E' ? empty : full;
        tree << "    Sprite " << at(r, k, height) << " " << colorOf(color) << " image=" << frameOf(heart) << "\n";
        if (heart[0] == 'F') frontPlaces.push_back(at(r, k, height));
        ++k;
    }
    for (size_t i = 0; i < row.backs.size(); ++i) {
        tree << "  ClippingNode\n    Sprite " << frontPlaces.at(i) << " " << colorOf(empty) << " image=" << frameOf(row.backs[i])
             << "\n";
    }
    if (!row.pageNumber.empty()) tree << "  Label z=1 pos=9," << height - 18 << " text=\"" << row.pageNumber << "\"\n";
    if (row.arrow) tree << "  Label z=1 text=\"→\"\n";
    return tree.str();
}

std::string repeated(const std::string& heart, int times) {
    std::string hearts;
    for (int i = 0; i < times; ++i) hearts += heart + " ";
    return hearts;
}

const Size kAuto;
const Size kOneRow{162, 34};
const Size kTwoRows{162, 50};

const std::vector<LifeRow> kLifeRows = {
    // Three containers: two whole, the third half filled over its clipped back.
    {10, 12, kAuto, kOneRow, "W W F2", {"E4"}, "", false},
    // The third heart is whole but still drawn as a front; the last container holds 14 mod 4 = 2.
    {12, 14, kAuto, kOneRow, "W W F4 E2", {"E4"}, "", false},
    // The partial heart is the smaller last container itself.
    {13, 14, kAuto, kOneRow, "W W W F1", {"E2"}, "", false},
    {0, 40, kAuto, kOneRow, repeated("E4", 10), {}, "", false},
    // Page 1 holds hearts 21 to 30; the fifth is the last filled.
    {100, 120, kAuto, kOneRow, repeated("W", 4) + "F4 " + repeated("E4", 5), {"E4"}, "1", false},
    // 25 containers do not fit: two rows of ten, then the arrow.
    {40, 100, kAuto, kTwoRows, repeated("W", 9) + "F4 | " + repeated("E4", 10), {"E4"}, "", true},
    // The first hit point of page 1, with 30 more containers after it.
    {81, 200, kAuto, kTwoRows, "F1 " + repeated("E4", 9) + "| " + repeated("E4", 10), {"E4"}, "1", true},
    // Exactly one page: no arrow, no page number.
    {80, 80, kAuto, kTwoRows, repeated("W", 10) + "| " + repeated("W", 9) + "F4", {"E4"}, "", false},
    // Nothing at all still has its one row of room.
    {0, 0, kAuto, kOneRow, "", {}, "", false},
    {-8, -8, kAuto, kOneRow, "", {}, "", false},
    // More than the maximum: every container is whole.
    {30, 12, kAuto, kOneRow, "W W W", {}, "", false},
    // A page far beyond the maximum has no containers, only its number.
    {100000, 120, kAuto, kOneRow, "", {}, "1249", false},
    // A given size is kept and the hearts hang from its top.
    {6, 8, {200, 60}, {200, 60}, "W F2", {"E4"}, "", false},
};

TEST_F(GaugesTest, LifeGaugesShowThePageThatHoldsTheCurrentHitPoints) {
    for (const LifeRow& row : kLifeRows) {
        SCOPED_TRACE("cur " + std::to_string(row.cur) + ", max " + std::to_string(row.max));
        pf::ColorLayer* gauge = CF::createLifeLayer(row.cur, row.max, CF::kLifeFullColor, CF::kLifeEmptyColor, row.size);
        expectTree(gauge, expectedLife(row, CF::kLifeFullColor, CF::kLifeEmptyColor));
    }
}

TEST_F(GaugesTest, TheBackOfAPartialHeartShowsOnlyInTheRestOfItsFront) {
    pf::ColorLayer* gauge = CF::createLifeLayer(13, 14);
    auto* clip = dynamic_cast<pf::ClippingNode*>(gauge->getChildren().back());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->getAlphaThreshold(), 0);
    EXPECT_FALSE(clip->isInverted());
    expectTree(clip->getStencil(), "Sprite pos=57,17 image=life/1of4_r.png");
    expectTree(CF::createLifeLayer(12, 14), "ColorLayer\n  SpriteBatch\n  ClippingNode", {.maxDepth = 1});
    auto* wholeFront = dynamic_cast<pf::ClippingNode*>(CF::createLifeLayer(12, 14)->getChildren().back());
    ASSERT_NE(wholeFront, nullptr);
    expectTree(wholeFront->getStencil(), "Sprite pos=41,17 image=life/4of4_r.png");
}

TEST_F(GaugesTest, AllWholeHeartsAndFrontsShareOneBatchOfTheHeartTexture) {
    pf::ColorLayer* gauge = CF::createLifeLayer(79, 80);
    auto* batch = dynamic_cast<pf::SpriteBatch*>(gauge->getChildren().front());
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getCapacity(), 29u);
    EXPECT_EQ(batch->getChildrenCount(), 20u);
    EXPECT_EQ(batch->getTexture(), menuAtlas::texture());
}

TEST_F(GaugesTest, GivenColoursTintTheHeartsAndSetTheirOpacity) {
    const Color4B clear{0, 0, 0, 0}, yellow{255, 255, 0, 255};
    const LifeRow overlay{7, 12, {162, 34}, kOneRow, "W F3 E4", {"E4"}, "", false};
    pf::ColorLayer* gauge = CF::createLifeLayer(7, 12, clear, yellow, false, {162, 34});
    expectTree(gauge, expectedLife(overlay, clear, yellow));
}

TEST_F(GaugesTest, PageMarksAreOutlinedInTheFullColourAndCanBeLeftOut) {
    const Color4B blue{0, 0, 255, 255}, white{255, 255, 255, 128};
    struct Case {
        Color4B full;
        int arrowOutline;
    };
    for (const Case& c : {Case{CF::kLifeFullColor, 4}, Case{blue, 5}}) {
        pf::ColorLayer* gauge = CF::createLifeLayer(81, 200, c.full, white, true, {});
        auto* number = dynamic_cast<pf::Label*>(gauge->getChildren().at(1));
        auto* arrow = dynamic_cast<pf::Label*>(gauge->getChildren().at(2));
        ASSERT_NE(number, nullptr);
        ASSERT_NE(arrow, nullptr);
        expectTree(number, "Label z=1 pos=9,32 scale=0.213 text=\"1\"");
        EXPECT_EQ(number->getOutlineColor(), c.full);
        EXPECT_EQ(number->getOutlineSize(), 4);
        // The tenth heart of the last row, a quarter heart right and 2 less a quarter up.
        expectTree(arrow, "Label z=1 pos=157,15 scale=0.188 text=\"→\"");
        EXPECT_EQ(arrow->getTextColor(), white);
        EXPECT_EQ(arrow->getOutlineColor(), c.full);
        EXPECT_EQ(arrow->getOutlineSize(), c.arrowOutline);
    }
    expectTree(CF::createLifeLayer(81, 200, CF::kLifeFullColor, CF::kLifeEmptyColor, false, {}),
               "ColorLayer\n  SpriteBatch\n  ClippingNode", {.maxDepth = 1});
}

TEST_F(GaugesTest, TheHeartSpritesAreTheBatchsThenTheClippedBacks) {
    pf::ColorLayer* gauge = CF::createLifeLayer(100, 120);
    std::vector<pf::Sprite*> hearts = CF::getLifeLayerChildren(gauge);
    ASSERT_EQ(hearts.size(), 11u) << "ten in the batch, one back; no label, no stencil";
    const std::vector<pf::Node*>& batch = gauge->getChildren().front()->getChildren();
    for (size_t i = 0; i < batch.size(); ++i) EXPECT_EQ(hearts[i], batch[i]);
    EXPECT_EQ(hearts.back()->getParent(), gauge->getChildren().back());
    EXPECT_TRUE(CF::getLifeLayerChildren(nullptr).empty());
    EXPECT_TRUE(CF::getLifeLayerChildren(pf::Node::create()).empty());
}

TEST_F(GaugesTest, ACharactersGaugeShowsItsCurrentOverItsMaximumHitPoints) {
    STRUCT_CHARACTER_DATA hero;
    hero.no = 3;
    hero.current_hp = 10.9f;
    hero.max_hp = 12;
    game.characters.push_back(hero);
    expectTree(CF::createLifeLayer(3), expectedLife(kLifeRows[0], CF::kLifeFullColor, CF::kLifeEmptyColor));
    expectTree(CF::createLifeLayer(99), "ColorLayer size=162,34\n  SpriteBatch");
}

// ---- security gauge ----

using Tags = CF::SecurityGaugeTags;

pf::Label* percentageOf(const pf::Node* gauge) {
    return dynamic_cast<pf::Label*>(gauge->getChildByTag(Tags::PERCENTAGE));
}

std::vector<float> letterScales(pf::Label* label) {
    std::vector<float> scales;
    for (int i = 0; i < label->getStringLength(); ++i) scales.push_back(label->getLetter(i)->getScale());
    return scales;
}

TEST_F(GaugesTest, TheSecurityGaugeIsAFramedBarWithItsPercentage) {
    game.security_point = 75;
    game.security_point_max = 100;
    pf::Layer* gauge = CF::createSecurityGauge();
    expectTree(gauge, R"(
        Layer size=120,22
          ColorLayer pos=2,2 size=116,18 anchor=0,0 scale=1 color=198,0,0 opacity=255
          ColorLayer tag=1 pos=2,2 size=116,18 anchor=0,0 scale=0.75,1 color=139,219,236 opacity=255
          Node tag=3 color=139,219,236
          Node tag=4 color=76,236,157
          Sprite z=1 pos=0,0 anchor=0,0 size=120,22 image=SYSTEM/image/security_gauge.png
          Label tag=2 z=2 pos=118,0 anchor=1,0 scale=0.25 text="75.0%"
    )");
    auto* frame = dynamic_cast<pf::Sprite*>(gauge->getChildren().front());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getTexture()->isNearestNeighbour());
    EXPECT_FALSE(gauge->getChildByTag(Tags::FILL)->isIgnoreAnchorPointForPosition());

    pf::Label* percentage = percentageOf(gauge);
    EXPECT_EQ(percentage->getFontFile(), "SYSTEM/fonts/PixelMplus12Bold.ttf");
    EXPECT_EQ(percentage->getTextColor(), Color4B(235, 231, 215, 255));
    EXPECT_EQ(percentage->getOutlineColor(), Color4B(34, 34, 34, 255));
    EXPECT_EQ(percentage->getOutlineSize(), 2);
}

TEST_F(GaugesTest, TheBarShowsTheShareWithinZeroToOneAndThePercentageTheShareItself) {
    struct Case {
        float points, max;
        const char* text;
        float fill;
        pf::Color3B color;
        std::vector<float> letterScales;
    };
    const pf::Color3B notFull{139, 219, 236}, full{76, 236, 157};
    const Case cases[] = {
        {75, 100, "75.0%", 0.75f, notFull, {1, 1, 1, 0.75f, 0.75f}},
        {120, 100, "120.0%", 1, full, {1, 1, 1, 1, 0.75f, 0.75f}},
        {100, 100, "100.0%", 1, full, {1, 1, 1, 1, 0.75f, 0.75f}},
        {1, 3, "33.3%", 1.0f / 3, notFull, {1, 1, 1, 0.75f, 0.75f}},
        {-10, 100, "-10.0%", 0, notFull, {1, 1, 1, 1, 0.75f, 0.75f}},
        // No maximum: nothing to share.
        {50, 0, "0.0%", 0, notFull, {1, 1, 0.75f, 0.75f}},
        {50, -5, "0.0%", 0, notFull, {1, 1, 0.75f, 0.75f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        game.security_point = c.points;
        game.security_point_max = c.max;
        pf::Layer* gauge = CF::createSecurityGauge();
        pf::Label* percentage = percentageOf(gauge);
        EXPECT_EQ(percentage->getString(), c.text);
        EXPECT_EQ(letterScales(percentage), c.letterScales);
        pf::Node* fill = gauge->getChildByTag(Tags::FILL);
        EXPECT_FLOAT_EQ(fill->getScaleX(), c.fill);
        EXPECT_EQ(fill->getColor(), c.color);
    }
}

class SecurityAnimationTest : public GaugesTest {
protected:
    // A gauge on screen showing `points` of 100.
    pf::Layer* gaugeShowing(float points) {
        game.security_point = points;
        game.security_point_max = 100;
        pf::Layer* gauge = CF::createSecurityGauge();
        scene->addChild(gauge);
        return gauge;
    }

    // The percentage after each 0.01-second step, until the gauge runs no action.
    std::vector<std::string> stepsOf(pf::Layer* gauge) {
        std::vector<std::string> shown;
        for (int frame = 0; frame < 1000 && gauge->getNumberOfRunningActions() > 0; ++frame) {
            director().stepFrame(0.01f);
            shown.push_back(percentageOf(gauge)->getString());
        }
        return shown;
    }
};

TEST_F(SecurityAnimationTest, TheGaugeStepsTowardsTheCurrentShareAndStops) {
    pf::Layer* gauge = gaugeShowing(75);
    game.security_point = 80;
    pf::Action* animation = CF::effectSecurityGauge(gauge);
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->getTarget(), nullptr) << "it starts with the next action update";
    EXPECT_EQ(stepsOf(gauge), (std::vector<std::string>{"75.5%", "76.0%", "76.5%", "77.0%", "77.5%", "78.0%",
                                                         "78.5%", "79.0%", "79.5%", "80.0%"}));
    EXPECT_EQ(gauge->getNumberOfRunningActions(), 0u);
    pf::Node* fill = gauge->getChildByTag(Tags::FILL);
    EXPECT_FLOAT_EQ(fill->getScaleX(), 0.8f);
    EXPECT_EQ(fill->getColor(), pf::Color3B(139, 219, 236));
    pf::Label* percentage = percentageOf(gauge);
    EXPECT_EQ(letterScales(percentage), (std::vector<float>{1, 1, 1, 0.75f, 0.75f}));
    EXPECT_EQ(percentage->getOutlineColor(), Color4B(0, 0, 0, 255));
    EXPECT_EQ(percentage->getOutlineSize(), 2);

    EXPECT_EQ(CF::effectSecurityGauge(gauge), nullptr) << "already showing the share";
    EXPECT_EQ(gauge->getNumberOfRunningActions(), 0u);
}

TEST_F(SecurityAnimationTest, StepsComeEveryHundredthOfASecondOfTheVirtualClock) {
    pf::Layer* gauge = gaugeShowing(75);
    game.security_point = 80;
    CF::effectSecurityGauge(gauge);
    play.runFrames(3);  // 0.05 s
    EXPECT_EQ(percentageOf(gauge)->getString(), "77.5%");
    play.runFrames(3);
    EXPECT_EQ(percentageOf(gauge)->getString(), "80.0%");
    EXPECT_EQ(gauge->getNumberOfRunningActions(), 0u);
}

TEST_F(SecurityAnimationTest, TheFillTurnsFullAtTheTopAndNeverLeavesTheBar) {
    struct Case {
        float from, to, max;
        size_t steps;
        const char* last;
        float fill;
        pf::Color3B color;
    };
    const Case cases[] = {
        {75, 120, 100, 90, "120.0%", 1, {76, 236, 157}},
        {80, 75, 100, 10, "75.0%", 0.75f, {139, 219, 236}},
        {1, -10, 100, 22, "-10.0%", 0, {139, 219, 236}},
        // A maximum that is gone runs the gauge down to nothing.
        {2, 50, 0, 4, "0.0%", 0, {139, 219, 236}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        pf::Layer* gauge = gaugeShowing(c.from);
        game.security_point = c.to;
        game.security_point_max = c.max;
        ASSERT_NE(CF::effectSecurityGauge(gauge), nullptr);
        const std::vector<std::string> steps = stepsOf(gauge);
        EXPECT_EQ(steps.size(), c.steps);
        EXPECT_EQ(steps.back(), c.last);
        pf::Node* fill = gauge->getChildByTag(Tags::FILL);
        EXPECT_FLOAT_EQ(fill->getScaleX(), c.fill);
        EXPECT_EQ(fill->getColor(), c.color);
        EXPECT_EQ(gauge->getNumberOfRunningActions(), 0u);
        gauge->removeFromParent();
    }
}

TEST_F(SecurityAnimationTest, OnlyACompleteSecurityGaugeIsAnimated) {
    EXPECT_EQ(CF::effectSecurityGauge(nullptr), nullptr);
    pf::Node* plain = pf::Node::create();
    EXPECT_EQ(CF::effectSecurityGauge(plain), nullptr);
    pf::Layer* gauge = gaugeShowing(10);
    game.security_point = 50;
    gauge->removeChildByTag(Tags::FULL_COLOR);
    EXPECT_EQ(CF::effectSecurityGauge(gauge), nullptr);
    EXPECT_EQ(gauge->getNumberOfRunningActions(), 0u);
}

}  // namespace
