/*
 * Runs #タイマー lines against the game's timer list while the wall clock is frozen, then compares the
 * whole list as one line of text. The first test puts a ready-made list in place for each row of a
 * table and runs a single line on it. The other tests chain several lines, advance the clock by
 * hand between them, and let the field check its timers to see whether the stored order has run.
 * The clock guard comes before the field in each test, so the field is built on frozen time and is
 * gone before real time returns.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/Flags.h"
#include "data/GameRecords.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "platform/services/WallClock.h"
#include "tests/script/CommandRow.h"

using testenv::Played;

namespace {

// Expected texts hold offsets from this moment, so a deadline of kNow + 60 reads as 60.
constexpr std::int64_t kNow = 1'800'000'000;

// Real time comes back in the destructor, so a failed ASSERT that leaves a test early cannot leave
// the clock frozen for the next one.
struct FrozenClock {
    FrozenClock() { pf::WallClock::freezeAt(kNow); }
    ~FrozenClock() { pf::WallClock::useRealTime(); }
};

STRUCT_TIMER timer(const std::string& tag, std::int64_t start, std::int64_t pause, const std::string& order,
                   bool finished = false) {
    STRUCT_TIMER t;
    t.tag = tag, t.start_time = start, t.pause_time = pause, t.order_text = order, t.is_finished = finished;
    return t;
}

// Writes each timer as "[tag deadline pause order]", in list order. Both times are relative to
// kNow and not to the advanced clock: a pause set after advance(10) prints 10. A pause_time of -1
// is the mark for a running timer, so it is tested before the subtraction.
std::string describe(const std::vector<STRUCT_TIMER>& timers) {
    std::string text;
    for (const STRUCT_TIMER& t : timers) {
        text += "[" + t.tag + " " + std::to_string(t.start_time - kNow) + " " +
                (t.pause_time == -1 ? std::string("running") : std::to_string(t.pause_time - kNow)) + " " +
                t.order_text + (t.is_finished ? " finished" : "") + "]";
    }
    return text;
}

}  // namespace

TEST(TimerCommandTest, ModesOnTheFrozenClock) {
    struct Case {
        const char* label;
        std::vector<STRUCT_TIMER> before;
        std::string line;
        std::string after;  // deadlines and pauses relative to now
    };
    // Two records share the tag "a" here, which shows how far a mode reaches: registering rewrites
    // the first one alone, while stopping the tag removes both.
    const STRUCT_TIMER a = timer("a", kNow + 5, -1, "#old");
    const STRUCT_TIMER a2 = timer("a", kNow + 6, -1, "#old2");
    const STRUCT_TIMER b = timer("b", kNow + 7, -1, "#b");
    // Paused ten seconds ago, five seconds before the deadline, so 15 seconds were left. Resuming
    // or pausing again now has to give a deadline of now + 15.
    const STRUCT_TIMER pausedA = timer("a", kNow + 5, kNow - 10, "#old");
    // Some rows pin down limits: a mode must match in full, so 登録する changes nothing; letters count
    // as 0 seconds; a negative number is kept; and 99999999999 is cut to 2147483647, the largest
    // 32-bit int.
    const std::vector<Case> cases = {
        {"register a new tag", {b}, "#タイマー:登録\nタグ:a\n時間:60#フラグ:x\n値:1",
         "[b 7 running #b][a 60 running #フラグ:x\n値:1]"},
        {"register an existing tag", {a, a2}, "#タイマー:登録\nタグ:a\n時間:60#new",
         "[a 60 running #new][a 6 running #old2]"},
        {"register keeps a pause", {pausedA}, "#タイマー:登録\nタグ:a\n時間:60#new", "[a 60 -10 #new]"},
        {"register a finished record", {timer("a", -1, -1, "", true)}, "#タイマー:登録\nタグ:a\n時間:1#n",
         "[a 1 running #n]"},
        {"register untagged appends", {timer("", kNow + 1, -1, "#u")}, "#タイマー:登録\n時間:2#v",
         "[ 1 running #u][ 2 running #v]"},
        {"stop a tag", {a, b, a2}, "#タイマー:停止\nタグ:a", "[b 7 running #b]"},
        {"stop all", {a, b}, "#タイマー:停止", ""},
        {"pause", {a, b}, "#タイマー:一時停止\nタグ:a", "[a 5 0 #old][b 7 running #b]"},
        {"pause again moves the deadline", {pausedA}, "#タイマー:一時停止\nタグ:a", "[a 15 0 #old]"},
        {"resume", {pausedA, b}, "#タイマー:再開", "[a 15 running #old][b 7 running #b]"},
        {"resume a running timer", {a}, "#タイマー:再開\nタグ:a", "[a 5 running #old]"},
        {"overwrite", {a, b}, "#タイマー:上書き\nタグ:a\n時間:30#o", "[a 30 running #o][b 7 running #b]"},
        {"overwrite all", {a, b}, "#タイマー:上書き\n時間:30#o", "[a 30 running #o][b 30 running #o]"},
        {"unknown mode", {a}, "#タイマー:登録する\nタグ:a\n時間:1#x", "[a 5 running #old]"},
        {"seconds of letters", {}, "#タイマー:登録\nタグ:t\n時間:soon#x", "[t 0 running #x]"},
        {"negative seconds", {}, "#タイマー:登録\nタグ:t\n時間:-5#x", "[t -5 running #x]"},
        {"huge seconds", {}, "#タイマー:登録\nタグ:t\n時間:99999999999#x", "[t 2147483647 running #x]"},
        {"seconds from a variable", {}, "#タイマー:登録\nタグ:t\n時間:%wait%#x", "[t 42 running #x]"},
        {"several commands in the order", {}, "#タイマー:登録\nタグ:t\n時間:1#a#b", "[t 1 running #a#b]"},
        {"re-registering keeps the whole line", {}, "#タイマー:登録\nタグ:t\n時間:1\n再登録:する\n#a",
         "[t 1 running #タイマー:登録\nタグ:t\n時間:1\n再登録:する\n#a]"},
        {"no order", {}, "#タイマー:登録\nタグ:t\n時間:1", "[t 1 running ]"},
    };
    const FrozenClock clock;
    Played p;
    ASSERT_NE(p.field, nullptr);
    for (const Case& c : cases) {
        // Both the timers and the variables are replaced for each row, so no row depends on what
        // an earlier one left behind.
        p.game().timers = c.before;
        p.game().variables = {{"%wait%", "42"}};
        // Without this, the message logged by the "unknown mode" row would still be found in the
        // rows after it, and they would fail.
        pf::Log::clear();
        EXPECT_TRUE(p.run(c.line)) << c.label;
        EXPECT_EQ(describe(p.game().timers), c.after) << c.label;
        // Checks both directions: the message must appear for that one row and must be absent for
        // the others.
        EXPECT_EQ(pf::Log::contains("#タイマー: unknown mode"), std::string(c.label) == "unknown mode") << c.label;
    }
}

TEST(TimerCommandTest, PauseAndResumeShiftTheDeadlineByThePausedTime) {
    const FrozenClock clock;
    Played p;
    ASSERT_NE(p.field, nullptr);
    ASSERT_TRUE(p.run("#タイマー:登録\nタグ:a\n時間:100#x"));
    ASSERT_TRUE(p.run("#タイマー:一時停止\nタグ:a"));
    pf::WallClock::advance(10);
    ASSERT_TRUE(p.run("#タイマー:再開\nタグ:a"));
    // The deadline was 100 and the pause lasted 10 seconds, hence 110.
    EXPECT_EQ(describe(p.game().timers), "[a 110 running #x]");

    // Paused twice, ten seconds apart: the deadline moves ten seconds and the pause restarts.
    ASSERT_TRUE(p.run("#タイマー:一時停止\nタグ:a"));
    pf::WallClock::advance(10);
    ASSERT_TRUE(p.run("#タイマー:一時停止\nタグ:a"));
    // The second pause comes at second 20 and counts the ten seconds since the first: 110 + 10 =
    // 120, with the new pause at 20.
    EXPECT_EQ(describe(p.game().timers), "[a 120 20 #x]");
}

TEST(TimerCommandTest, APausedTimerPassesItsDeadlineWithoutFiringAndFiresOnceResumedAndRunOut) {
    const FrozenClock clock;
    Played p;
    ASSERT_NE(p.field, nullptr);
    ASSERT_TRUE(p.run("#タイマー:登録\nタグ:a\n時間:10#変数:%fired%\n値:yes"));
    ASSERT_TRUE(p.run("#タイマー:一時停止\nタグ:a"));
    pf::WallClock::advance(100);
    p.field->progressTimer();
    EXPECT_EQ(p.variable("%fired%"), std::nullopt);
    ASSERT_EQ(p.game().timers.size(), 1u);
    // The remaining time is deadline minus pause time, 10 - 0, although the clock is already 90
    // seconds past the deadline.
    std::string remaining = "%TIMER_a_S%";
    CF::conversionString(remaining);
    EXPECT_EQ(remaining, "10");  // stands still while paused

    ASSERT_TRUE(p.run("#タイマー:再開\nタグ:a"));
    // Resuming at second 100 moves the deadline to 110. At 109 nothing may run; at exactly 110 the
    // order runs and the timer leaves the list.
    pf::WallClock::advance(9);
    p.field->progressTimer();
    EXPECT_EQ(p.variable("%fired%"), std::nullopt);
    pf::WallClock::advance(1);
    p.field->progressTimer();
    EXPECT_EQ(p.variable("%fired%"), "yes");
    EXPECT_TRUE(p.game().timers.empty());
}

TEST(TimerCommandTest, ARegisteringTimerRunsItsOrderEveryPeriodWhileTheFieldChecksTimers) {
    const FrozenClock clock;
    Played p;
    ASSERT_NE(p.field, nullptr);
    ASSERT_TRUE(p.run("#タイマー:登録\nタグ:r\n時間:60\n再登録:する\n#変数:%n%\n値:1\n追記:数値\n#フラグ:seen\n値:1"));
    // The script has to be over first, since this test is about the field checking timers while no
    // event runs.
    p.field->endEvent();
    ASSERT_FALSE(p.field->isEventRunning);
    std::string firstOrder;
    for (int period = 1; period <= 3; ++period) {
        pf::WallClock::advance(59);
        p.h.fixture().step(2);
        // One second before the deadline the variable still holds the previous count, and in the
        // first period it does not exist yet. The order adds 1 each time, so the values go 1, 2,
        // 3.
        EXPECT_EQ(p.variable("%n%"), period == 1 ? std::nullopt : std::optional<std::string>(std::to_string(period - 1)));
        pf::WallClock::advance(1);
        p.h.fixture().step(2);
        EXPECT_EQ(p.variable("%n%"), std::to_string(period)) << period;
        ASSERT_EQ(p.game().timers.size(), 1u) << period;
        // The timer registers itself again when it runs, so the next deadline counts from that
        // moment.
        EXPECT_EQ(p.game().timers[0].start_time, pf::WallClock::now() + 60) << period;
        // The order the timer stores again stays the same from one period to the next.
        if (period == 1) firstOrder = p.game().timers[0].order_text;
        EXPECT_EQ(p.game().timers[0].order_text, firstOrder) << period;
    }
    // The second command of the order has run as well, not just the first.
    EXPECT_EQ(CF::getFlag("seen"), "1");
}
