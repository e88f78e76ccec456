/*
 * Checks how CF expands the placeholders in game texts against the running game and a frozen
 * clock. Counters and timers are replaced first and variables after them; a placeholder that is
 * still unknown then becomes "＊＊＊", and single leftover percent signs are dropped. The fixture
 * owns the GameApp whose game set the expansion reads, so a test fills in timers, variables or
 * money and compares whole texts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/Variables.h"
#include "platform/services/WallClock.h"

namespace {

// The clock is frozen here, so that the time left on a timer is exact and changes only through
// WallClock::advance.
constexpr std::int64_t kNow = 1'700'000'000;

// conversionString rewrites its argument, so the text is taken by value and the changed copy
// returned.
std::string expanded(std::string text) {
    CF::conversionString(text);
    return text;
}

struct Case {
    const char* text;
    const char* expected;
};

class PlaceholdersTest : public ::testing::Test {
protected:
    void SetUp() override { pf::WallClock::freezeAt(kNow); }
    void TearDown() override { pf::WallClock::useRealTime(); }

    // start_time holds the moment the timer runs out, not the one it began. A pause_time of -1
    // means that the timer is running.
    void addTimer(const std::string& tag, std::int64_t secondsLeft, std::int64_t pausedAt = -1) {
        STRUCT_TIMER timer;
        timer.tag = tag;
        timer.start_time = kNow + secondsLeft;
        timer.pause_time = pausedAt;
        timer.is_finished = false;
        game.timers.push_back(timer);
    }
    void addVariable(const std::string& name, const std::string& value) {
        game.variables.push_back({name, value});
    }
    void expectAll(const std::vector<Case>& cases) {
        for (const Case& c : cases) EXPECT_EQ(expanded(c.text), c.expected) << "text: " << c.text;
    }

    GameApp app;
    // Refers into app and therefore has to be declared after it, as members are initialised in the
    // order of their declaration.
    STRUCT_CURRENT_GAME_SET& game = app.currentGameSet;
};

}  // namespace

TEST_F(PlaceholdersTest, ReadOnlyCountersShowTheRunningGame) {
    game.ending_count = 3;
    game.rare_money = 40;
    game.consumed_rare_money = 12;
    game.money = 1200;
    game.consumed_money = 800;
    game.money_up_rate = 1.25f;
    // The rate 1.25 shows as 25, and the extra "%" behind it is dropped as a leftover. An unknown
    // counter becomes "＊＊＊", while a prefix that is never closed only loses its percent sign.
    expectAll({
        {"所持金:%SYSTEM_RO_MONEY%", "所持金:1200"},
        {"%SYSTEM_RO_ENDING_COUNT%周目", "3周目"},
        {"%SYSTEM_RO_RARE_MONEY%/%SYSTEM_RO_CONSUMED_RARE_MONEY%", "40/12"},
        {"%SYSTEM_RO_CONSUMED_MONEY%", "800"},
        {"%SYSTEM_RO_MONEY% +%SYSTEM_RO_MONEY_UP%%", "1200 +25"},
        {"%SYSTEM_RO_MONEY%%SYSTEM_RO_MONEY%", "12001200"},
        {"%SYSTEM_RO_UNKNOWN%", "＊＊＊"},
        {"%SYSTEM_RO_", "SYSTEM_RO_"},
    });
}

TEST_F(PlaceholdersTest, MoneyUpShowsTheRateAboveOneHundredPercent) {
    // The shown value is (rate - 1) * 100, rounded. As a float 0.8 is slightly too large and gives
    // about -19.999999, which plain truncation would turn into -19.
    const struct {
        float rate;
        const char* expected;
    } cases[] = {{1.0f, "0"}, {1.5f, "50"}, {0.8f, "-20"}, {2.0f, "100"}, {0.0f, "-100"}};
    for (const auto& c : cases) {
        game.money_up_rate = c.rate;
        EXPECT_EQ(expanded("%SYSTEM_RO_MONEY_UP%"), c.expected) << c.rate;
    }
}

TEST(TimeFormatTest, CodesPickTheirPartOfTheTime) {
    // Capital letters give the whole time in one unit, small letters the two-digit part: 3725 s is
    // 62 minutes in all, but minute 02 of 1:02:05. Any other code falls back to the full form, and
    // negative times count as 0.
    const struct {
        std::int64_t seconds;
        const char* code;
        const char* expected;
    } cases[] = {
        {3725, "_S", "3725"},   {3725, "_s", "05"},     {3725, "_M", "62"},
        {3725, "_m", "02"},     {3725, "_H", "1"},      {3725, "_h", "01"},
        {3725, "_D", "0"},      {3725, "_d", "00"},     {3725, "", "1:02:05"},
        {3725, "_x", "1:02:05"}, {3725, "_SS", "1:02:05"}, {3725, "S", "1:02:05"},
        // Beyond a day the hours and days do not wrap.
        {90061, "_H", "25"},    {90061, "_h", "25"},    {90061, "_D", "1"},
        {90061, "_d", "01"},    {90061, "", "25:01:01"},
        {-5, "_S", "0"},        {-5, "", "0:00:00"},    {0, "_m", "00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CF::getTimeFormat(c.seconds, c.code), c.expected) << c.seconds << " " << c.code;
    }
}

TEST_F(PlaceholdersTest, TimerPlaceholdersShowTheTimeLeft) {
    addTimer("boss", 3725);
    // An unknown tag counts as zero seconds but keeps the form its code asks for. In the unclosed
    // case the rest, "_m and more", is no valid code, so the full form appears.
    expectAll({
        {"%TIMER_boss_m%分", "02分"},
        {"残り%TIMER_boss%", "残り1:02:05"},
        {"%TIMER_boss_H%:%TIMER_boss_m%:%TIMER_boss_s%", "1:02:05"},
        {"%TIMER_boss_S%", "3725"},
        // Without its closing "%" the placeholder runs to the end of the text.
        {"あと %TIMER_boss_m and more", "あと 1:02:05"},
        {"%TIMER_other_m%", "00"},
        {"%TIMER_other%", "0:00:00"},
        {"%TIMER_%", "0:00:00"},
        {"%TIMER_", "0:00:00"},
    });
}

TEST_F(PlaceholdersTest, TimersRunDownWithTheClock) {
    addTimer("t", 10);
    pf::WallClock::advance(4);
    EXPECT_EQ(expanded("%TIMER_t_S%"), "6");
    // Now 54 seconds past its end, the timer shows 0 and not a negative time.
    pf::WallClock::advance(60);
    EXPECT_EQ(expanded("%TIMER_t_S%"), "0");
}

TEST_F(PlaceholdersTest, PlaceholderBelongsToTheTimerItNamesExactly) {
    addTimer("a", 60);
    // "a" is a prefix of "ab" and comes first in the list, so a plain prefix search would give
    // this timer's placeholders to the wrong one.
    addTimer("ab", 3725);
    expectAll({
        {"%TIMER_ab_m%", "02"},
        {"%TIMER_a_m%", "01"},
        {"%TIMER_ab%", "1:02:05"},
        // Neither tag is named by "abc": an unknown timer shows zero in the form of its code.
        {"%TIMER_abc_m%", "00"},
        {"%TIMER_abc%", "0:00:00"},
    });
}

TEST_F(PlaceholdersTest, TagsHoldingUnderscoresPreferTheLongerTag) {
    addTimer("a", 60);
    addTimer("a_b", 3725);
    // "a_b_m" could also be read as tag "a" with the code "_b_m"; the longer tag wins. In "a_x_S"
    // only "a" fits, and the unknown code "_x_S" shows its 60 seconds in the full form.
    expectAll({
        {"%TIMER_a_b_m%", "02"},
        {"%TIMER_a_m%", "01"},
        {"%TIMER_a_x_S%", "0:01:00"},
    });
}

TEST_F(PlaceholdersTest, TimerWithoutTagTakesNoPlaceholder) {
    // An empty tag is a prefix of any name, so unless it is passed over it would claim the unknown
    // "x" below.
    addTimer("", 100);
    addTimer("boss", 3725);
    expectAll({
        {"%TIMER_boss_S%", "3725"},
        {"%TIMER_x_S%", "0"},
    });
}

TEST_F(PlaceholdersTest, PausedTimerShowsWhatWasLeftWhenPaused) {
    // Paused 100 seconds ago with 600 seconds to go.
    addTimer("p", 500, kNow - 100);
    // While paused, the time left is start_time - pause_time: 500 + 100 = 600. The current time
    // plays no part, so advancing the clock changes nothing.
    EXPECT_EQ(expanded("%TIMER_p_S%"), "600");
    pf::WallClock::advance(250);
    EXPECT_EQ(expanded("%TIMER_p_S%"), "600");
}

TEST_F(PlaceholdersTest, ExtremeTimerTimesShowWithoutOverflow) {
    STRUCT_TIMER timer;
    timer.tag = "far";
    // INT64_MIN minus the pause time of 5 does not fit into 64 bits, so the result has to be
    // settled as 0 without doing that subtraction.
    timer.start_time = INT64_MIN;
    timer.pause_time = 5;
    game.timers.push_back(timer);
    EXPECT_EQ(expanded("%TIMER_far_S%"), "0");
    game.timers.back().start_time = INT64_MAX;
    // -1 marks a running timer and must not be used as a time, since INT64_MAX - (-1) would
    // overflow.
    game.timers.back().pause_time = -1;
    EXPECT_EQ(expanded("%TIMER_far_S%"), std::to_string(INT64_MAX - kNow));
}

TEST_F(PlaceholdersTest, VariablesAndLeftovers) {
    // Variables are stored under their full name, percent signs included.
    addVariable("%hp%", "30");
    addVariable("%a%", "%b%");
    addVariable("%b%", "7");
    // In "50% off 20%" the stretch between the two signs reads as one unknown placeholder, which
    // is why "off 20" disappears. The value of "%a%" names another variable and is expanded in
    // turn.
    expectAll({
        {"HP:%hp%", "HP:30"},
        {"%%hp%%", "30"},
        {"%hp%/%hp%", "30/30"},
        {"%a%", "7"},
        {"50%", "50"},
        {"50% off 20%", "50＊＊＊"},
        {"%nothing%", "＊＊＊"},
        {"%nothing% %hp%", "＊＊＊ 30"},
        {"no placeholders", "no placeholders"},
        {"", ""},
        {"%", ""},
        {"%%", "＊＊＊"},
        {"%%%", "＊＊＊"},
        {"hp%", "hp"},
    });
}

TEST_F(PlaceholdersTest, ValueNamingAnEarlierVariableIsExpandedToo) {
    // "%b%" comes before "%a%" in the list, so a single pass in list order would be past it by the
    // time the value of "%a%" brings it in.
    addVariable("%b%", "7");
    addVariable("%a%", "[%b%]");
    EXPECT_EQ(expanded("%a%"), "[7]");
}

TEST_F(PlaceholdersTest, SelfNamingValueStops) {
    addVariable("%a%", "x%a%");
    const std::string text = expanded("%a%!");
    // The value is put in again at least once, then the expansion gives up and the name that is
    // left becomes "＊＊＊".
    EXPECT_TRUE(text.starts_with("xx")) << text;
    EXPECT_TRUE(text.ends_with("＊＊＊!")) << text;
    EXPECT_EQ(text.find('%'), std::string::npos);
}

TEST_F(PlaceholdersTest, CycleOfVariablesStops) {
    addVariable("%a%", "%b%");
    addVariable("%b%", "%a%");
    EXPECT_EQ(expanded("<%a%>"), "<＊＊＊>");
}

TEST_F(PlaceholdersTest, GrowingCycleStops) {
    // Each round through the cycle doubles the number of placeholders, so without a limit the text
    // would grow without end.
    addVariable("%a%", "%b%%b%");
    addVariable("%b%", "%a%");
    const std::string text = expanded("%a%");
    EXPECT_EQ(text.find('%'), std::string::npos);
    EXPECT_TRUE(text.starts_with("＊＊＊")) << text;
}

TEST_F(PlaceholdersTest, CountersAndTimersInsideVariableValuesStayUnresolved) {
    // Counters and timers are expanded before the variables, so a value brings them in too late.
    game.money = 9;
    addVariable("%m%", "%SYSTEM_RO_MONEY%");
    EXPECT_EQ(expanded("%m%"), "＊＊＊");
    // Asked for by itself, the variable does have the counter in its value resolved.
    EXPECT_EQ(CF::getVariable("%m%"), "9");
}

TEST_F(PlaceholdersTest, BytesThatAreNotUtf8PassThrough) {
    addVariable("%a%", "1");
    // 0xE3 opens a three-byte UTF-8 sequence, so a scan that trusts it would swallow the "%"
    // behind it. The expected texts are split before the "1" because a hex escape would otherwise
    // take in that digit.
    expectAll({
        {"\x80%a%\xff", "\x80" "1\xff"},
        {"\xe3\x81%a%", "\xe3\x81" "1"},
        {"%\xe3\x81%", "＊＊＊"},
        {"\xe3%", "\xe3"},
    });
}

TEST(PlaceholdersWithoutGameTest, TextsExpandAgainstAnEmptyGame) {
    // This test uses no fixture, so no GameApp exists. Counters and timers then read as zero and
    // variables as unknown.
    ASSERT_EQ(GameApp::getInstance(), nullptr);
    EXPECT_EQ(expanded("%SYSTEM_RO_MONEY% %x% %TIMER_t_m%"), "0 ＊＊＊ 00");
}

TEST(LocalVariableFormatTest, DoublePercentNamesBecomeSingle) {
    // A name between doubled signs must not hold a "%" itself, so "%%a%b%%" stays as it is, and so
    // does a name that is not closed. An empty name is allowed: four signs become two.
    const Case cases[] = {
        {"%%hp%%", "%hp%"},
        {"a %%hp%% b %%mp%%", "a %hp% b %mp%"},
        {"%%a%%%%b%%", "%a%%b%"},
        {"%%a%b%%", "%%a%b%%"},
        {"%%hp", "%%hp"},
        {"%hp%", "%hp%"},
        {"%%%%", "%%"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        CF::toLocalVariableFormat(text);
        EXPECT_EQ(text, c.expected) << "text: " << c.text;
    }
}
