// The readings every effect executor shares: step texts, the switch keys and the mode, counts,
// opacities, the size keys, shake figures and the passes that reach a time.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "present/EffectSteps.h"

namespace {

using Lines = std::vector<std::string>;

}  // namespace

// Text between two keywords is one step, and empty pieces are dropped: two keywords in a row add
// nothing, while a lone line break still counts as a step. Text without the keyword comes back
// whole as a single step.
TEST(EffectStepsTest, ALineSplitsIntoTheStepsBetweenItsKeywords) {
    EXPECT_EQ(effect::splitSteps("#エフェクト:", "#エフェクト:"), Lines{});
    EXPECT_EQ(effect::splitSteps("#エフェクト:\n", "#エフェクト:"), Lines{"\n"});
    EXPECT_EQ(effect::splitSteps("#エフェクト:\n透明:0\n#エフェクト:#エフェクト:\n誰:2", "#エフェクト:"),
              (Lines{"\n透明:0\n", "\n誰:2"}));
    EXPECT_EQ(effect::splitSteps("#影エフェクト:\n透明:0", "#エフェクト:"), Lines{"#影エフェクト:\n透明:0"})
        << "another command's keyword is not this one";
}

// Repeating needs the asynchronous key as well; alone, the repeat key leaves the step waited.
// Blanks around a value are ignored, but a longer or shorter word does not match, so "するよ" and
// "復元" switch nothing on.
TEST(EffectStepsTest, SwitchKeysCompareTheirWholeValueAndGiveTheMode) {
    const struct {
        std::string text;
        effect::StepKeys::Mode mode;
        bool restores;
    } cases[] = {
        {"\n時間:1", effect::StepKeys::Mode::Waited, false},
        {"\nリピート:する", effect::StepKeys::Mode::Waited, false},
        {"\n非同期:する", effect::StepKeys::Mode::Once, false},
        {"\n非同期:する\nリピート:する\nリピート終了時:復元する", effect::StepKeys::Mode::Repeating, true},
        {"\n非同期:するよ\nリピート:する", effect::StepKeys::Mode::Waited, false},
        {"\n非同期: する \nリピート:する\nリピート終了時:復元", effect::StepKeys::Mode::Repeating, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const effect::StepKeys keys(c.text);
        EXPECT_EQ(keys.mode(), c.mode);
        EXPECT_EQ(keys.isRestoredAtStop, c.restores);
    }
    // The number at the front is read and the unit after it ignored; text without a number gives
    // 0.
    EXPECT_FLOAT_EQ(effect::StepKeys("\n時間:1.25秒").seconds, 1.25f);
    EXPECT_FLOAT_EQ(effect::StepKeys("\n時間:x").seconds, 0);
}

// Counts drop their fraction and stop at 0, whereas opacities wrap modulo 256, so 256 gives 0 and
// -1 gives 255.
TEST(EffectStepsTest, CountsAndOpacitiesReadAsWholeNumbers) {
    EXPECT_EQ(effect::countOf("3"), 3u);
    EXPECT_EQ(effect::countOf("2.9"), 2u);
    EXPECT_EQ(effect::countOf("-4"), 0u) << "below zero is none";
    EXPECT_EQ(effect::countOf("abc"), 0u);
    EXPECT_EQ(effect::opacityOf("128"), 128);
    EXPECT_EQ(effect::opacityOf("256"), 0) << "the low eight bits";
    EXPECT_EQ(effect::opacityOf("-1"), 255);
}

// No size key gives no value at all, which differs from a size of 0 read from letters. An axis
// whose key is absent gets 1.
TEST(EffectStepsTest, EverySizeKeyIsADecimalAndTheBothWaysKeyWins) {
    const struct {
        std::string text;
        bool given;
        float x, y;
    } cases[] = {
        {"\n透明:0", false, 0, 0},
        {"\nサイズ:1.5", true, 1.5f, 1.5f},
        {"\nサイズ横:1.5", true, 1.5f, 1},
        {"\nサイズ縦:1.5", true, 1, 1.5f},
        {"\nサイズ縦:0.5\nサイズ横:2", true, 2, 0.5f},
        {"\nサイズ:2\nサイズ縦:3", true, 2, 2},
        {"\nサイズ:abc", true, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto scales = effect::scalesOf(effect::StepKeys(c.text), "サイズ横:", "サイズ縦:");
        ASSERT_EQ(scales.has_value(), c.given);
        if (!scales) continue;
        EXPECT_FLOAT_EQ(scales->x, c.x);
        EXPECT_FLOAT_EQ(scales->y, c.y);
    }
    // An executor whose axes are the other way round names the keys the other way round.
    const auto swapped = effect::scalesOf(effect::StepKeys("\nサイズ縦:3"), "サイズ縦:", "サイズ横:");
    ASSERT_TRUE(swapped.has_value());
    EXPECT_FLOAT_EQ(swapped->x, 3);
}

// Only the first bracket is read, a missing third number is 0, and without the opening bracket the
// whole figure is zero.
TEST(EffectStepsTest, AShakeFigureReadsItsThreeNumbersBetweenTheMarks) {
    const struct {
        std::string value;
        float x, y, p;
    } cases[] = {
        {"[4,0,0.05]", 4, 0, 0.05f}, {"[1.5, -2 ,0.1][0.2]", 1.5f, -2, 0.1f}, {"[3,4]", 3, 4, 0},
        {"4,0,0.05", 0, 0, 0.05f},   {"[a,b,c]", 0, 0, 0},                  {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const effect::ShakeFigure figure = effect::readShakeFigure(c.value);
        EXPECT_FLOAT_EQ(figure.x, c.x);
        EXPECT_FLOAT_EQ(figure.y, c.y);
        EXPECT_FLOAT_EQ(figure.moveSeconds, c.p);
    }
    // A pass has four moves along one axis and six along both: 4 x 0.05 = 0.2 s, 6 x 0.05 = 0.3 s.
    EXPECT_FLOAT_EQ(effect::shakePassSeconds({0, 3, 0.05f}), 0.2f);
    EXPECT_FLOAT_EQ(effect::shakePassSeconds({2, 0, 0.05f}), 0.2f);
    EXPECT_FLOAT_EQ(effect::shakePassSeconds({2, 3, 0.05f}), 0.3f);
}

// The count is the time divided by the pass, rounded up: 1 s by 0.4 s needs 3, since two reach
// only 0.8 s, while 0.4 s by 0.2 s is exactly 2. A time or pass of zero or less gives 0, and a
// count too large for the type stops at UINT_MAX.
TEST(EffectStepsTest, PassesAreAddedUntilTheirSumReachesTheTime) {
    const struct {
        float total, pass;
        unsigned passes;
    } cases[] = {
        {1, 0.4f, 3},   {0.3f, 0.2f, 2}, {0.4f, 0.2f, 2}, {0.2f, 0.3f, 1}, {0, 0.2f, 0},
        {-1, 0.2f, 0},  {1, 0, 0},       {1, -0.5f, 0},  {1e30f, 1, UINT_MAX},
        {2e7f, 1, 20000000},  // beyond what a running sum of floats could count
    };
    // In the last row a float sum growing by 1 would stick at 16777216, where adding 1 no longer
    // changes it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " by " + std::to_string(c.pass));
        EXPECT_EQ(effect::passesToReach(c.total, c.pass), c.passes);
    }
}
