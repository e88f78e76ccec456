// The timer pass, the tiles' numbered lists and the asynchronous lines: what reaches the line
// dispatcher, what the guards end, how a jump turns a list into a script run, and how the lists
// behave while commands change them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/services/WallClock.h"
#include "tests/field/WalkField.h"

using walk::tileOf;
using walk::WalkField;

namespace {

using Lines = std::vector<std::string>;

// Deadlines in these tests are small offsets from this value: kNow - 1 has run out, kNow has just
// run out and kNow + 1 has not.
constexpr std::int64_t kNow = 1'800'000'000;
// A condition that holds while the party has at least 100 money.
const std::string kRich = "条件:お金:お金>=100";

// The defaults give a timer that is due: it ran out one unit before the frozen time, and a pause
// time of -1 means it is not paused. The tag is the same for every timer made here, so the tests
// tell timers apart by their orders.
STRUCT_TIMER armed(const std::string& order, std::int64_t startTime = kNow - 1, std::int64_t pauseTime = -1) {
    STRUCT_TIMER timer;
    timer.tag = "t";
    timer.start_time = startTime;
    timer.pause_time = pauseTime;
    timer.order_text = order;
    timer.is_finished = false;
    return timer;
}

// The clock stands still at kNow for the test.
struct FrozenClock {
    FrozenClock() { pf::WallClock::freezeAt(kNow); }
    // Restoring in the destructor also covers a test that a failed ASSERT leaves early, so the
    // next test does not inherit the frozen clock.
    ~FrozenClock() { pf::WallClock::useRealTime(); }
};

// What the dispatcher saw of the running state when it received one line.
struct Seen {
    std::string line;
    // The tests fill these fields by position in brace lists and pass false for a flag they do not
    // watch, so the order of the members must stay as it is.
    bool isTimerRunning = false;
    bool isTerrainEventRunning = false;
    bool isAsyncRunning = false;
    bool isEventRunning = false;
    CEvent* currentEvent = nullptr;
    CEvent* returnEvent = nullptr;
};

// Counts the lines the dispatcher receives while the runner's flag is clear.
struct FlagWatch {
    // The flag comes by reference and is read again at every line, so the count reflects its state
    // at the moment of dispatch and not at construction. This takes over the fixture's onLine, so
    // a test that uses a FlagWatch cannot install an observer of its own as well.
    FlagWatch(WalkField& f, const bool& flag) {
        f.onLine = [this, &flag](const std::string&) {
            linesWithoutFlag += flag ? 0 : 1;
            return true;
        };
    }
    // The installed callback holds this object's address. A copy would have its own counter that
    // stays at its copied value while the callback goes on counting in the original.
    FlagWatch(const FlagWatch&) = delete;
    int linesWithoutFlag = 0;
};

}  // namespace

// ---- timers ----

TEST(TimerPassTest, OnlyRunningTimersThatHaveRunOutFireAndFiredOnesAreGoneAfterThePass) {
    const FrozenClock clock;
    struct Case {
        const char* label;
        std::int64_t startTime;
        std::int64_t pauseTime;
        bool fires;
    };
    // The distance from the lowest value to kNow does not fit in 64 bits, so a pass that
    // subtracted the two times instead of comparing them would overflow on that row.
    const std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    const std::int64_t highest = std::numeric_limits<std::int64_t>::max();
    // Only a start time of exactly -1 means not running: the lowest value is negative too and
    // still fires. A pause time other than -1 holds the timer whether it lies before or after the
    // deadline.
    const std::vector<Case> cases = {
        {"past", kNow - 10, -1, true},
        {"now", kNow, -1, true},
        {"future", kNow + 1, -1, false},
        {"not running", -1, -1, false},
        {"paused after its deadline", kNow - 10, kNow - 5, false},
        {"paused before its deadline", kNow - 10, kNow - 20, false},
        {"lowest time", lowest, -1, true},
        {"highest time", highest, -1, false},
    };
    for (const Case& c : cases) {
        WalkField f;
        Dungeon* field = f.start();
        f.game().timers = {armed("#fire", c.startTime, c.pauseTime)};
        field->progressTimer();
        EXPECT_EQ(f.lines, c.fires ? Lines{"#fire"} : Lines{}) << c.label;
        EXPECT_EQ(f.game().timers.size(), c.fires ? 0u : 1u) << c.label;
        // The clock has not moved, so a fired timer that was still armed would fire again here.
        // The line count stays at one for the cases that fire and at zero for the others.
        field->progressTimer();
        EXPECT_EQ(f.lines.size(), c.fires ? 1u : 0u) << c.label << ": fires once";
        EXPECT_FALSE(field->isTimerRunning) << c.label;
    }
}

TEST(TimerPassTest, TheOrdersRunByTheGuardTable) {
    const FrozenClock clock;
    struct Case {
        const char* label;
        std::string order;
        int money;
        Lines expected;
    };
    // The two guards are opposites. This one ends the list when its condition holds, the one below
    // when its condition fails. A guard that ends the list is not dispatched itself, while one
    // that lets the list go on reaches the dispatcher like a command.
    const std::string notIfRich = "#無効:\n" + kRich;
    const std::string onlyIfRich = "#有効:\n" + kRich;
    // An order is cut in front of each "#", and line breaks inside a piece stay. A timer command
    // is sent with the later pieces joined to it by line breaks, yet those pieces still take their
    // own turns: "#タイマー:x\n再登録:しない#b#c" gives one joined line, then "#b", then "#c". In the last
    // row the guard is part of the joined text and still ends the list when its turn comes.
    const std::vector<Case> cases = {
        {"plain commands, line breaks kept", "#a\n#b#c", 0, {"#a\n", "#b", "#c"}},
        {"empty pieces dropped", "##a##", 0, {"#a"}},
        {"empty order", "", 0, {}},
        {"invalid guard that holds", "#a" + notIfRich + "#b", 100, {"#a"}},
        {"invalid guard that fails", "#a" + notIfRich + "#b", 0, {"#a", notIfRich, "#b"}},
        {"valid guard that fails", onlyIfRich + "#b", 0, {}},
        {"valid guard that holds", onlyIfRich + "#b", 100, {onlyIfRich, "#b"}},
        {"a jump that fails", "#ジャンプ:3\n" + kRich + "#b", 0, {"#ジャンプ:3\n" + kRich, "#b"}},
        {"timer takes the later pieces", "#a#タイマー:x\n再登録:しない#b#c", 0,
         {"#a", "#タイマー:x\n再登録:しない\n#b\n#c", "#b", "#c"}},
        {"a guard after a timer", "#タイマー:x" + notIfRich + "#c", 100, {"#タイマー:x\n" + notIfRich + "\n#c"}},
    };
    for (const Case& c : cases) {
        WalkField f;
        Dungeon* field = f.start();
        f.game().money = c.money;
        const FlagWatch watch(f, field->isTimerRunning);
        // The second timer is due in the same pass, so "#next" shows that the pass went on after
        // the first list ended, by a guard or by running out.
        f.game().timers = {armed(c.order), armed("#next")};
        field->progressTimer();
        Lines expected = c.expected;
        expected.push_back("#next");  // a guard ends only its own timer's list
        EXPECT_EQ(f.lines, expected) << c.label;
        EXPECT_EQ(watch.linesWithoutFlag, 0) << c.label;
        EXPECT_FALSE(field->isTimerRunning) << c.label;
        EXPECT_TRUE(f.game().timers.empty()) << c.label;
    }
}

TEST(TimerPassTest, AJumpStartsARunWithThePlayerOrTheCurrentEventAndEndsThePass) {
    const FrozenClock clock;
    for (const bool withCurrent : {false, true}) {
        WalkField f;
        f.event(5, {6, 6}).lines.push_back("#target of 5");
        Dungeon* field = f.start();
        f.game().money = 100;
        CEvent* talker = field->getEvent(5);
        if (withCurrent) {
            field->setCurrentEvent(talker);
            // Any value but 2 would do. The cursor is expected at 2 after the jump, which shows
            // that the jump set it and did not just leave it alone.
            field->currentLine = 4;
        } else {
            field->setCurrentEvent(nullptr);
        }
        std::vector<Seen> seen;
        f.onLine = [&](const std::string& line) {
            seen.push_back({line, field->isTimerRunning, false, false, field->isEventRunning, field->currentEvent,
                            field->returnEvent});
            return true;
        };
        const std::string jump = "#ジャンプ:3\n" + kRich;
        // Two timers are due and the third is not. The jump in the first must keep "#after" from
        // running and leave "#second" for another pass.
        f.game().timers = {armed("#a" + jump + "#after"), armed("#second"), armed("#later", kNow + 60)};
        field->progressTimer();

        // The jump runs its target line in the current event's row (the player's row has none:
        // an empty line). The observer takes every line, so the run holds there.
        ASSERT_EQ(seen.size(), 3u) << withCurrent;
        EXPECT_EQ(seen[0].line, "#a");
        EXPECT_TRUE(seen[0].isTimerRunning);
        EXPECT_FALSE(seen[0].isEventRunning);
        // Entry 1 is the jump line itself and entry 2 its target. The timer flag is already clear
        // when the jump line is dispatched, so that line goes out as part of the script run and no
        // longer as part of the timer's list.
        for (size_t i : {1u, 2u}) {
            EXPECT_FALSE(seen[i].isTimerRunning) << withCurrent << i;
            EXPECT_TRUE(seen[i].isEventRunning) << withCurrent << i;
            EXPECT_EQ(seen[i].currentEvent, withCurrent ? talker : field->player) << withCurrent << i;
            EXPECT_EQ(seen[i].returnEvent, withCurrent ? talker : nullptr) << withCurrent << i;
        }
        EXPECT_EQ(seen[1].line, jump);
        EXPECT_EQ(seen[2].line, withCurrent ? "#target of 5" : "");
        EXPECT_TRUE(field->isEventRunning);
        EXPECT_EQ(field->currentEventNo, withCurrent ? 5 : 0);
        EXPECT_EQ(field->currentLine, 2);
        // The fired timer waits, cleared, for a later pass; the second one has not been looked at.
        ASSERT_EQ(f.game().timers.size(), 3u);
        EXPECT_TRUE(f.game().timers[0].is_finished);
        EXPECT_TRUE(f.game().timers[0].order_text.empty());
        EXPECT_EQ(f.game().timers[0].start_time, -1);

        // The observer holds the run open, so the test ends it by hand. The next pass then fires
        // "#second" and drops both finished timers, which leaves one of the three.
        field->isEventRunning = false;
        field->progressTimer();
        EXPECT_EQ(seen.back().line, "#second");
        ASSERT_EQ(f.game().timers.size(), 1u);
        EXPECT_EQ(f.game().timers[0].order_text, "#later");
    }
}

TEST(TimerPassTest, TimersAddedDuringAPassWaitForTheNextAndFinishedOnesLeaveTheOrderOfTheRest) {
    const FrozenClock clock;
    WalkField f;
    Dungeon* field = f.start();
    // Each fire appends enough timers to move the list in memory.
    f.onLine = [&](const std::string& line) {
        if (line == "#grow") {
            // A reference or iterator into the list that was held across the dispatch would dangle
            // after this, so the pass has to reach its timers in a way that survives the list
            // moving.
            for (int i = 0; i < 40; ++i) f.game().timers.push_back(armed("#added"));
        }
        return true;
    };
    f.game().timers = {armed("#grow"), armed("#future1", kNow + 5), armed("#grow"), armed("#future2", kNow + 9)};
    field->progressTimer();
    EXPECT_EQ(f.lines, (Lines{"#grow", "#grow"}));
    // Four timers less the two that fired, plus two times 40 added ones, make 82. The added ones
    // are due as well, but none ran in this pass.
    ASSERT_EQ(f.game().timers.size(), 82u);
    EXPECT_EQ(f.game().timers[0].order_text, "#future1");
    EXPECT_EQ(f.game().timers[1].order_text, "#future2");
    EXPECT_EQ(f.game().timers[2].order_text, "#added");

    f.lines.clear();
    // The fixture records lines without an observer too. All 80 added timers fire now and only the
    // two future ones remain.
    f.onLine = nullptr;
    field->progressTimer();
    EXPECT_EQ(f.lines, Lines(80, "#added"));
    EXPECT_EQ(f.game().timers.size(), 2u);
}

TEST(TimerPassTest, ADueTimerFiresOnceAtTheFirstUpdateThePlayerStandsOnATile) {
    const FrozenClock clock;
    WalkField f({2, 4});
    Dungeon* field = f.start();
    f.tap({4, 4});
    f.step();  // arrived on its own tile
    f.step();  // between two tiles
    ASSERT_FALSE(f.isAtRest(field->player));
    // The timer becomes due while the player is between two tiles, where it must not fire yet.
    f.game().timers = {armed("#due")};
    // The lines are checked before each step, so the loop proves that nothing fired up to the
    // update that brings the player to rest. The limit of 10 ends the loop if the player never
    // does.
    for (int updates = 0; !f.isAtRest(field->player) && updates < 10; ++updates) {
        EXPECT_TRUE(f.lines.empty());
        f.step();
    }
    // The first rest is at the tile half way to the target, so the timer does not wait for the
    // whole walk to end. The remaining steps and ten idle updates then add no second firing.
    EXPECT_EQ(tileOf(field->player), pf::Vec2(3, 4));
    EXPECT_EQ(f.lines, Lines{"#due"});
    f.walkUntilStill();
    f.step(10);
    EXPECT_EQ(f.lines, Lines{"#due"});
    EXPECT_TRUE(f.game().timers.empty());
}

// ---- terrain-tile lists ----

namespace {

// A field whose player stands on a tile of id 2 in "bg", which carries the given properties.
struct TileListField : WalkField {
    // The start tile and the painted tile come from the same argument, so the player stands on the
    // tile that carries the lists.
    explicit TileListField(std::vector<testenv::TileProperty> properties, const pf::Vec2& at = {2, 4})
        : WalkField(at) {
        setTileProperties(2, std::move(properties));
        paintTile("bg", int(at.x), int(at.y), 2);
    }
};

}  // namespace

TEST(TileListTest, NumberedListsRunInOrderUntilTheFirstMissingNumber) {
    // Tile properties write a line break as "$", so the dispatcher is expected to receive this
    // guard with "\n" in its place.
    const std::string notIfRich = "#無効:$" + kRich;
    struct Case {
        const char* label;
        std::vector<testenv::TileProperty> properties;
        int money;
        Lines expected;
    };
    // Numbering starts at 1 and stops at the first gap, so event_0 is never read and event_3 is
    // not reached without event_2. Line breaks at the end of a piece are cut while inner ones
    // stay: "one$two$$#b$" gives "one\ntwo" and "#b". Timer orders differ here, as they keep the
    // trailing break. A value without a leading "#" gets one, as 7 becomes "#7". A guard ends its
    // own list only, and event_2 still runs.
    const std::vector<Case> cases = {
        {"two lists", {{"event_1", "#a#b"}, {"event_2", "#c"}}, 0, {"#a", "#b", "#c"}},
        {"a gap", {{"event_1", "#a"}, {"event_3", "#c"}}, 0, {"#a"}},
        {"no first", {{"event_0", "#z"}, {"event_2", "#b"}}, 0, {}},
        {"dollars are line breaks", {{"event_1", "#メッセージ:one$two$$#b$"}}, 0, {"#メッセージ:one\ntwo", "#b"}},
        {"only separators", {{"event_1", "##"}, {"event_2", "$$"}}, 0, {"#"}},
        {"a number type", {{"event_1", "7", "int"}}, 0, {"#7"}},
        {"a guard ends its own list", {{"event_1", "#a" + notIfRich + "#b"}, {"event_2", "#c"}}, 100, {"#a", "#c"}},
        {"a guard that fails", {{"event_1", notIfRich + "#b"}}, 0, {"#無効:\n" + kRich, "#b"}},
        {"valid guard", {{"event_1", "#有効:$" + kRich + "#b"}, {"event_2", "#c"}}, 0, {"#c"}},
        {"timers are plain", {{"event_1", "#タイマー:x#b"}}, 0, {"#タイマー:x", "#b"}},
        {"other properties", {{"footsteps", "音:a.ogg"}, {"event", "#x"}}, 0, {}},
    };
    for (const Case& c : cases) {
        TileListField f(c.properties);
        Dungeon* field = f.start();
        f.game().money = c.money;
        const FlagWatch watch(f, field->isTerrainEventRunning);
        field->runTerrainEffectEvent();
        EXPECT_EQ(f.lines, c.expected) << c.label;
        EXPECT_EQ(watch.linesWithoutFlag, 0) << c.label;
        EXPECT_FALSE(field->isTerrainEventRunning) << c.label;
    }
}

TEST(TileListTest, EveryTileLayerInOrderTheHitLayerIncludedAndAJumpEndsEverything) {
    for (const bool jumps : {false, true}) {
        WalkField f({2, 4});
        f.setTileProperties(2, {{"event_1", "#bg#ジャンプ:2$" + kRich + "#after"}, {"event_2", "#bg2"}});
        f.setTileProperties(3, {{"event_1", "#hit"}});
        f.paintTile("bg", 2, 4, 2);
        f.paintTile("hit", 2, 4, 3);
        Dungeon* field = f.start();
        // With no money the jump's condition fails and the jump passes through as a plain line, so
        // one set of lists serves both cases.
        f.game().money = jumps ? 100 : 0;
        std::vector<Seen> seen;
        f.onLine = [&](const std::string& line) {
            seen.push_back({line, false, field->isTerrainEventRunning, false, field->isEventRunning,
                            field->currentEvent, field->returnEvent});
            return true;
        };
        field->runTerrainEffectEvent();
        const std::string jump = "#ジャンプ:2\n" + kRich;
        if (jumps) {
            // The jump runs its target, line 2 of the player's row (empty), where the run holds.
            EXPECT_EQ(f.lines, (Lines{"#bg", jump, ""}));
            for (size_t i : {1u, 2u}) {
                EXPECT_FALSE(seen[i].isTerrainEventRunning) << i;
                EXPECT_TRUE(seen[i].isEventRunning) << i;
                EXPECT_EQ(seen[i].currentEvent, field->player) << i;
            }
            EXPECT_TRUE(field->isEventRunning);
        } else {
            // Both lists of the "bg" tile finish before the list of the "hit" tile begins.
            EXPECT_EQ(f.lines, (Lines{"#bg", jump, "#after", "#bg2", "#hit"}));
        }
        EXPECT_FALSE(field->isTerrainEventRunning);
    }
}

TEST(TileListTest, AWaitingCommandDoesNotHoldTheListAndAScriptStopsFurtherListsAndLayers) {
    WalkField f({2, 4});
    f.event(5, {6, 6});
    f.setTileProperties(2, {{"event_1", "#メッセージ:hello#start#more"}, {"event_2", "#never"}});
    f.setTileProperties(3, {{"event_1", "#neither"}});
    f.paintTile("bg", 2, 4, 2);
    f.paintTile("hit", 2, 4, 3);
    Dungeon* field = f.start();
    // With a current event set, a feedback that did move a script would show in currentLine, which
    // is checked to be still 0 after the pass.
    field->setCurrentEvent(field->getEvent(5));
    f.onLine = [&](const std::string& line) {
        // A message that ends at once continues; the list steps on by itself instead.
        if (line.rfind("#メッセージ:", 0) == 0) field->feedBackEvent();
        // Setting the flag stands for a command that starts a script. The list it occurs in still
        // finishes with "#more", but event_2 and the "hit" layer are not begun.
        if (line == "#start") field->isEventRunning = true;
        return true;
    };
    field->runTerrainEffectEvent();
    EXPECT_EQ(f.lines, (Lines{"#メッセージ:hello", "#start", "#more"}));
    EXPECT_EQ(field->currentLine, 0);
    EXPECT_FALSE(field->isTerrainEventRunning);

    // While a script runs nothing is run.
    f.lines.clear();
    field->runTerrainEffectEvent();
    EXPECT_TRUE(f.lines.empty());
}

TEST(TileListTest, ArrivingOnATileRunsItsListsStandingStillDoesNot) {
    WalkField f({2, 4});
    f.setTileProperties(2, {{"event_1", "#here"}});
    // Only the target tile carries a list, so the single line comes from the arrival there and not
    // from a tile crossed on the way.
    f.paintTile("bg", 4, 4, 2);
    Dungeon* field = f.start();
    f.tap({4, 4});
    f.walkUntilStill();
    EXPECT_EQ(f.lines, Lines{"#here"});
    f.tap({4, 4});  // the walk starts and ends on the same tile
    f.walkUntilStill();
    EXPECT_EQ(f.lines, Lines{"#here"});
    EXPECT_EQ(tileOf(field->player), pf::Vec2(4, 4));
}

// ---- asynchronous lines ----

TEST(AsyncLinesTest, LinesOfTheAsynchronousEventsOnThePlayersTileRunUpToTheFirstEmptyOne) {
    struct Case {
        const char* label;
        Lines lines;
        int money;
        Lines expected;
    };
    // An empty string ends an event's lines, but a line that holds just a line break is not empty:
    // it is dispatched as "" and the next one follows. A guard is found anywhere in a line, so the
    // text "note" in front of it does not hide it, and when it ends the run the whole line stays
    // undispatched.
    const std::vector<Case> cases = {
        {"up to the first empty line", {"#a\n", "#b\r\n", "", "#c"}, 0, {"#a", "#b"}},
        {"a guard anywhere in the line", {"#a", "note #無効:\n" + kRich, "#b"}, 100, {"#a"}},
        {"a guard that fails", {"#有効:\n" + kRich, "#b"}, 100, {"#有効:\n" + kRich, "#b"}},
        {"a valid guard that fails", {"#a", "#有効:\n" + kRich, "#b"}, 0, {"#a"}},
        {"a line of line breaks", {"\n", "#b"}, 0, {"", "#b"}},
        {"timers are plain", {"#タイマー:x", "#b"}, 0, {"#タイマー:x", "#b"}},
    };
    for (const Case& c : cases) {
        WalkField f({2, 4});
        // Start type 6 marks an asynchronous event. Events 7 and 8 qualify; event 9 has the type
        // but stands one tile away, and event 10 shares the tile but has another type.
        f.event(7, {2, 4}, 6).lines = c.lines;
        f.event(8, {2, 4}, 6).lines = {"#second"};
        f.event(9, {3, 4}, 6).lines = {"#elsewhere"};
        f.event(10, {2, 4}, 1).lines = {"#not asynchronous"};
        Dungeon* field = f.start();
        f.game().money = c.money;
        const FlagWatch watch(f, field->isAsyncRunning);
        field->runAsyncEvent();
        Lines expected = c.expected;
        // A guard or an empty line ends the lines of its own event only, so event 8 still gets its
        // turn.
        expected.push_back("#second");
        EXPECT_EQ(f.lines, expected) << c.label;
        EXPECT_EQ(watch.linesWithoutFlag, 0) << c.label;
        EXPECT_FALSE(field->isAsyncRunning) << c.label;
        // Trailing line breaks go from the stored lines that were read.
        if (c.lines[0] == "#a\n") {
            // This line was stored as "#b\r\n", so both characters of the break are gone.
            EXPECT_EQ(field->getEvent(7)->asyncLines[1], "#b");
        }
    }
}

TEST(AsyncLinesTest, AJumpEndsThePassWaitingCommandsLeaveTheIdleCursorAndScriptsRefuseIt) {
    WalkField f({2, 4});
    const std::string jump = "#ジャンプ:2\n" + kRich;
    f.event(7, {2, 4}, 6).lines = {"#メッセージ:hi", jump, "#after"};
    f.event(8, {2, 4}, 6).lines = {"#second"};
    Dungeon* field = f.start();
    f.game().money = 100;
    // No script is running, so this is an idle cursor. The feedback from the message must leave it
    // at 3.
    field->currentLine = 3;
    std::vector<Seen> seen;
    int lineAfterMessage = -1;
    f.onLine = [&](const std::string& line) {
        if (line == "#メッセージ:hi") {
            field->feedBackEvent();
            lineAfterMessage = field->currentLine;
        }
        seen.push_back({line, false, false, field->isAsyncRunning, field->isEventRunning, field->currentEvent,
                        field->returnEvent});
        return true;
    };
    field->runAsyncEvent();
    // The jump runs its target, line 2 of the player's row (empty), where the run holds.
    EXPECT_EQ(f.lines, (Lines{"#メッセージ:hi", jump, ""}));
    EXPECT_EQ(seen[0].currentEvent, nullptr);
    EXPECT_EQ(lineAfterMessage, 3);
    EXPECT_FALSE(seen[1].isAsyncRunning);
    EXPECT_TRUE(seen[1].isEventRunning);
    EXPECT_EQ(seen[1].currentEvent, field->player);
    EXPECT_FALSE(field->isAsyncRunning);

    f.lines.clear();
    field->runAsyncEvent();  // a script runs
    EXPECT_TRUE(f.lines.empty());
}

TEST(AsyncLinesTest, EventsLoadedOrRemovedDuringThePassAreLeftToTheNext) {
    WalkField f({2, 4});
    f.event(7, {2, 4}, 6).lines = {"#load", "#more"};
    f.event(8, {2, 4}, 6).lines = {"#removed"};
    testenv::EventRow loaded;
    // The row belongs to another map and so is absent at the start. It stands on the player's tile
    // with start type 6, so it would run at once if the pass went through the live list after
    // loading it.
    loaded.no = 3, loaded.mapName = "elsewhere", loaded.posX = 2, loaded.posY = 4, loaded.startType = 6;
    loaded.loadTag = "late";
    loaded.lines = {"#loaded"};
    f.addEvent(loaded);
    Dungeon* field = f.start();
    f.onLine = [&](const std::string& line) {
        if (line == "#load") {
            field->doEventLoad("#イベントロード:late");
            // Event 8 leaves the list (as a removal would) before its turn.
            auto& events = field->events;
            events.erase(std::find(events.begin(), events.end(), field->getEvent(8)));
        }
        return true;
    };
    const size_t before = field->events.size();
    field->runAsyncEvent();
    EXPECT_EQ(field->events.size(), before);  // one loaded, one gone
    ASSERT_NE(field->getEvent(3), nullptr);
    EXPECT_EQ(f.lines, (Lines{"#load", "#more"}));

    f.lines.clear();
    // Without this the second "#load" would load and erase once more.
    f.onLine = nullptr;
    field->runAsyncEvent();
    // Event 3 runs before event 7 although it was loaded later, so the order of the pass is not
    // the order of loading.
    EXPECT_EQ(f.lines, (Lines{"#loaded", "#load", "#more"}));
}
