/*
 * Runs small event scripts on a map scene and checks how the interpreter moves from line to line.
 * Rows of command lines are added to the content first, then the field is entered, then a row is
 * started; the harness records the lines that run with their row, index, depth and time. The tests
 * compare that trace with the scene's own cursor and running flag, so they show both what ran and
 * in which frame. Two tests wrap the static runLine hook to look at the state just as a line
 * begins, and pass the call on to the hook that was there before.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/GameRecords.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/services/Log.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;
using testenv::TracedLine;

namespace {

// One frame at 60 frames per second, in seconds. Tests advance by it when the interpreter must
// notice that the content files changed, because that look happens once the frame has moved on.
constexpr double kFrame = 1.0 / 60;

// Where the line after the first one went: (row, line index).
std::pair<int, int> secondStop(const ScriptHarness& h) {
    // A script that stopped on its first line gives (-1, -1), which matches no expected target, so
    // a jump that does not leave its line fails the comparison.
    if (h.trace().size() < 2) return {-1, -1};
    return {h.trace()[1].row, h.trace()[1].lineIndex};
}

// Row 5 of three waiting lines, started and held at its first.
class WaitingScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.addRow(5, {"#wait", "#wait", "#wait"});
        field = h.enter();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests below may use
        // field without a check of their own.
        ASSERT_NE(field, nullptr);
        h.start(5);
    }

    ScriptHarness h;
    Dungeon* field = nullptr;
};

}  // namespace

// The row has three commands but the trace has four entries: the fetch behind the last command
// gives an empty line, which ends the run. The keyword excludes the argument, so "#脱出禁止:する" is
// traced as "#脱出禁止:".
TEST(InterpreterTest, ImmediateLinesRunInOneCallAtOneDepth) {
    ScriptHarness h;
    h.addRow(5, {"#ノベルテロップ:", "#脱出禁止:する", "#ノベルテロップ:"});
    ASSERT_NE(h.enter(), nullptr);
    pf::Log::clear();
    const int64_t before = pf::Director::instance().elapsedMicros();
    h.start(5);
    EXPECT_EQ(pf::Director::instance().elapsedMicros(), before);  // no frame passed
    ASSERT_EQ(h.trace().size(), 4u);
    const std::vector<std::string> keywords = {"#ノベルテロップ:", "#脱出禁止:", "#ノベルテロップ:", ""};
    for (size_t i = 0; i < keywords.size(); ++i) {
        const TracedLine& line = h.trace()[i];
        EXPECT_EQ(line.keyword, keywords[i]);
        EXPECT_EQ(line.lineIndex, int(i));
        EXPECT_EQ(line.row, 5);
        EXPECT_EQ(line.depth, 1);
        // An equal stack depth on the four lines shows that they run from a loop. If a handler
        // called the next line itself, the depth would grow with the index.
        EXPECT_EQ(line.stackDepth, h.trace()[0].stackDepth) << i;
    }
    EXPECT_TRUE(h.fixture().game().is_no_warp) << "the command in between ran";
    EXPECT_FALSE(h.field()->isEventRunning);
    EXPECT_EQ(h.field()->getStepDepth(), 0);
}

TEST(InterpreterTest, AJumpLoopRunsAtConstantDepthAndYieldsToTheNextFrameAfterItsLineLimit) {
    constexpr size_t kBound = Dungeon::kScriptLinesPerFrame;
    ScriptHarness h;
    h.addRow(5, {"#ノベルテロップ:", "#ジャンプ:1\n条件:お金:お金<1"});
    ASSERT_NE(h.enter(), nullptr);
    pf::Log::clear();
    h.start(5);
    EXPECT_EQ(h.tracedCount, kBound);
    EXPECT_TRUE(pf::Log::contains("ran " + std::to_string(kBound) + " lines in one frame without waiting"));
    // ASSERT rather than EXPECT leaves the test at the first mismatch instead of reporting one
    // failure per traced line.
    for (const TracedLine& line : h.trace()) ASSERT_EQ(line.stackDepth, h.trace()[0].stackDepth);
    EXPECT_TRUE(h.field()->isEventRunning);

    // Each frame runs as many lines again, and no more.
    h.fixture().step(1);
    EXPECT_EQ(h.tracedCount, 2 * kBound);
    h.fixture().step(1);
    EXPECT_EQ(h.tracedCount, 3 * kBound);
    EXPECT_TRUE(h.field()->isEventRunning);

    // A start in the same frame shares the frame's lines: it goes on at the next frame too.
    h.start(5);
    // The count must not move here: the frame's lines were used up by the step before, and a
    // restart does not grant new ones.
    EXPECT_EQ(h.tracedCount, 3 * kBound);

    // The loop goes on at the next frame, where it now leaves through its end.
    h.fixture().game().money = 1;
    h.fixture().step(1);
    EXPECT_GT(h.tracedCount, 3 * kBound);
    // With money at 1 the jump no longer holds, so at most three lines remain: the first command,
    // the jump and the empty line that ends the run.
    EXPECT_LE(h.tracedCount, 3 * kBound + 3);
    EXPECT_FALSE(h.field()->isEventRunning);
}

TEST(InterpreterTest, ALoopOfImmediateLinesUnderTheBoundRunsInOneFrame) {
    constexpr int kRows = 10;
    // Rounding down leaves room for the ending line. With a limit of 1000, for example, this gives
    // 99 rounds, and 99 * 10 + 1 = 991 lines stay below the limit.
    const int rounds = (Dungeon::kScriptLinesPerFrame - 1) / kRows;  // the ending empty line fits as well
    ScriptHarness h;
    std::vector<std::string> lines(kRows - 1, "#ノベルテロップ:");
    // The first line of a round adds 1 to the variable and the tenth jumps back while it is below
    // rounds. After round k the variable holds k, so the loop body runs exactly rounds times.
    lines[0] = "#変数:%回数%\n値:1\n追記:数値";
    lines.push_back("#ジャンプ:1\n条件:変数:%回数%<" + std::to_string(rounds));
    h.addRow(5, lines);
    ASSERT_NE(h.enter(), nullptr);
    pf::Log::clear();
    const int64_t before = pf::Director::instance().elapsedMicros();
    h.start(5);
    EXPECT_EQ(pf::Director::instance().elapsedMicros(), before);
    EXPECT_FALSE(h.field()->isEventRunning);
    EXPECT_EQ(h.tracedCount, size_t(rounds * kRows + 1));
    EXPECT_FALSE(pf::Log::contains("without waiting"));
}

// feedBackEvent() called inside a handler moves the cursor at once but only notes the step. Had it
// run the next line on the spot, that line would stand in the list before "cursor 1" and "outside
// call".
TEST(InterpreterTest, AStepAskedForInsideAHandlerWaitsUntilTheHandlerHasReturned) {
    ScriptHarness h;
    h.addRow(5, {"#wait", "#ノベルテロップ:"});
    ASSERT_NE(h.enter(), nullptr);
    std::vector<std::string> order;
    // A copy of the installed hook is kept and called at the end of the replacement, so the
    // earlier behaviour and its return value stay in effect.
    const auto observer = Dungeon::scriptHooks.runLine;
    Dungeon::scriptHooks.runLine = [&](Dungeon& field, const std::string& line) {
        order.push_back("line " + line);
        if (line == "#wait") {
            field.feedBackEvent();
            order.push_back("cursor " + std::to_string(field.currentLine));
            order.push_back("outside call");
        }
        return observer(field, line);
    };
    h.start(5);
    EXPECT_EQ(order, (std::vector<std::string>{"line #wait", "cursor 1", "outside call", "line #ノベルテロップ:",
                                               "line "}));
}

TEST_F(WaitingScriptTest, AContinueStepOfAWaitThatWasCutShortDoesNothing) {
    // continueAfterWait() returns a step bound to the wait that is current when it is made.
    // Cancelling the waits makes that step void, so a late callback cannot skip a line.
    std::function<void()> stale = field->continueAfterWait();
    field->cancelWaits();  // a jump-button tap
    stale();
    EXPECT_EQ(field->currentLine, 0);

    // A step made after the cancel belongs to the wait as it stands now, and moves the cursor from
    // 0 to 1.
    std::function<void()> current = field->continueAfterWait();
    current();
    EXPECT_EQ(field->currentLine, 1);

    // This step is made in the first run and called in the second. The cursor of the new run must
    // stay at 0 although the row is the same.
    std::function<void()> ofTheEndedScript = field->continueAfterWait();
    field->endEvent();
    h.start(5);
    ofTheEndedScript();
    EXPECT_EQ(field->currentLine, 0);
    // One entry comes from SetUp, one from the valid step and one from the restart. The two void
    // steps add none.
    EXPECT_EQ(h.lines(), (std::vector<std::string>{"#wait", "#wait", "#wait"}));
}

TEST_F(WaitingScriptTest, QueuedContinueStepsRunOnALaterFrameInOrder) {
    std::vector<std::string> calls;
    field->nextFuncs.push_back([&] { calls.push_back("first"); });
    // The init capture copies the pointer, so the queued step does not depend on the test object
    // through this.
    field->nextFuncs.push_back([scene = field] { scene->runNextEvent(); });
    // The queue is emptied at once while its functions are put off to a later frame. That is why
    // both lists are empty here and the cursor has not moved yet.
    field->runNextFuncs();
    EXPECT_TRUE(field->nextFuncs.empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(field->currentLine, 0);
    h.fixture().step(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    EXPECT_EQ(field->currentLine, 1);
    ASSERT_EQ(h.trace().size(), 2u);
    EXPECT_GT(h.trace()[1].time, h.trace()[0].time);
}

// Alternatives are tried in order, and one counts only if it names a target and its conditions
// hold. With none left the script goes on at the next line, which is index 1 here.
TEST(InterpreterTest, JumpsTakeTheFirstAlternativeThatNamesATargetAndHolds) {
    struct Case {
        std::string jump;
        std::pair<int, int> stop;
    };
    // Jump numbers count from 1 and trace indexes from 0, so "#ジャンプ:5" stops at index 4. The
    // game's money is below 1, so ">=1" fails and ">=0" holds; several conditions must hold
    // together, and an empty one holds. "x" and "-4" name no line, which leaves the row given by
    // 誰. The eleven-digit number is limited to 2147483647 and so gives index 2147483646.
    const std::vector<Case> cases = {
        {"#ジャンプ:5", {5, 4}},
        {"#ジャンプ:\n誰:NEXT", {6, 0}},
        {"#ジャンプ:3\n条件:お金:お金>=1", {5, 1}},
        {"#ジャンプ:3\n#ジャンプ:4", {5, 2}},
        {"#ジャンプ:\n条件:お金:お金>=0\n#ジャンプ:4", {5, 3}},
        {"#ジャンプ:4\n条件:", {5, 3}},
        {"#ジャンプ:2\n条件:お金:お金>=1\n条件:お金:お金>=0", {5, 1}},
        {"#ジャンプ:3\n条件:お金:お金>=1\n#ジャンプ:4\n条件:お金:お金>=0", {5, 3}},
        {"#ジャンプ:1\n誰:999", {999, 0}},
        {"#ジャンプ:x\n誰:6", {6, 0}},
        {"#ジャンプ:-4\n誰:6", {6, 0}},
        {"#ジャンプ:99999999999", {5, 2147483646}},
    };
    for (const Case& c : cases) {
        ScriptHarness h;
        h.addRow(5, {c.jump, "#l2", "#l3", "#l4", "#l5"});
        // The second row is what NEXT resolves to from row 5, and the target of the cases with
        // 誰:6.
        h.addRow(6, {"#six"}, 2, 1);
        ASSERT_NE(h.enter(), nullptr);
        h.start(5);
        EXPECT_EQ(secondStop(h), c.stop) << c.jump;
        // Targets that do not exist, such as row 999 or the huge line number, read as an empty
        // line and end the run like a normal end.
        EXPECT_FALSE(h.field()->isEventRunning) << c.jump;
    }
}

TEST(InterpreterTest, TheFetchReadsOneColumnAndGivesAnEmptyLineForWhatItCannotRead) {
    ScriptHarness h;
    // The two last bytes are not valid UTF-8. The text must come back byte for byte, neither cut
    // nor replaced.
    const std::string invalidUtf8 = "#ノベルテロップ:\xff\xfe";
    const std::string longLine = "#ノベルテロップ:" + std::string(100000, 'a');
    h.addRow(5, {invalidUtf8, longLine});
    ASSERT_NE(h.enter(), nullptr);
    Dungeon* field = h.field();
    EXPECT_EQ(field->getEventText(5, 0), invalidUtf8);
    EXPECT_EQ(field->getEventText(5, 1), longLine);
    // These indexes lie below the first column, past the last one and far beyond; the result is an
    // empty text rather than an error.
    for (int line : {-1, 30, 1 << 30}) EXPECT_EQ(field->getEventText(5, line), "") << line;
    h.start(5);
    EXPECT_EQ(h.lines(), (std::vector<std::string>{invalidUtf8, longLine, ""}));

    std::filesystem::remove(h.fixture().content().workingDbPath());
    h.advance(kFrame);  // the files are looked at again in the next frame
    EXPECT_EQ(field->getEventText(5, 0), "");
    // Without this the lines of the first run would still stand in the comparison below.
    h.clearTrace();
    h.start(5);
    // With no readable content the very first fetch is empty, so the run ends where it begins.
    EXPECT_EQ(h.lines(), (std::vector<std::string>{""}));
    EXPECT_FALSE(field->isEventRunning);
}

// The next line of a waiting script comes from the content as it is then, however it was
// replaced.
TEST(InterpreterTest, TheContentReplacedBetweenTwoLinesOfARunningScriptGivesTheNewSecondLine) {
    const std::string newLine = "#l2 new" + std::string(8000, 'x');  // a larger file
    struct Case {
        const char* name;
        std::function<void(const testenv::ContentFixture&, const std::string& bytes)> replace;
    };
    const Case cases[] = {
        {"renamed over from outside",
         [](const testenv::ContentFixture& content, const std::string& bytes) {
             // The bytes go to a second file that then takes over the path. A connection kept open
             // on the earlier file would go on reading the old content, so the change has to be
             // noticed by path.
             const std::string path = content.workingDbPath();
             std::ofstream(path + ".new", std::ios::binary) << bytes;
             std::filesystem::rename(path + ".new", path);
         }},
        {"written over in place from outside",
         [](const testenv::ContentFixture& content, const std::string& bytes) {
             // Here the path keeps its file and only the content changes. The temporary stream
             // closes at the end of the statement, so the bytes are written out before the
             // function returns.
             std::ofstream(content.workingDbPath(), std::ios::binary | std::ios::trunc) << bytes;
         }},
        {"copied from a new package by the configuration step",
         [](const testenv::ContentFixture& content, const std::string& bytes) {
             // Only the packaged database is changed; init() has to bring it to the working path.
             std::ofstream(content.packagedDbPath(), std::ios::binary | std::ios::trunc) << bytes;
             DataBase::init();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptHarness h;
        h.addRow(5, {"#wait", "#l2 old"});
        ASSERT_NE(h.enter(), nullptr);
        h.start(5);
        ASSERT_EQ(h.lines(), std::vector<std::string>{"#wait"});

        const testenv::ContentFixture& content = h.fixture().content();
        // The edit is made on a copy, so the running scene's database stays untouched until
        // replace() puts the new bytes in place.
        const std::string changed = content.rootDir() + "changed";
        std::filesystem::copy_file(content.workingDbPath(), changed);
        testenv::ContentFixture::execOn(changed, "UPDATE table_event SET event2 = '" + newLine + "' WHERE no = 5");
        std::ifstream in(changed, std::ios::binary);
        // istreambuf_iterator reads raw bytes without skipping whitespace, which a binary database
        // file needs; the empty braces are the end iterator.
        c.replace(content, std::string(std::istreambuf_iterator<char>(in), {}));
        h.advance(kFrame);  // a waiting script goes on in a later frame

        h.field()->feedBackEvent();
        EXPECT_EQ(h.lines(), (std::vector<std::string>{"#wait", newLine}));
    }
}

TEST(InterpreterTest, TheSaveWindowCommandWaitsForTheWindow) {
    ScriptHarness h;
    h.addRow(5, {"#セーブ画面:", "#l2"});
    ASSERT_NE(h.enter(), nullptr);
    // The window carries no tag to look it up by, so its arrival is seen from the number of
    // children.
    const size_t children = h.field()->getChildrenCount();
    h.start(5);
    EXPECT_EQ(h.field()->getChildrenCount(), children + 1);  // the quick-save window, untagged
    EXPECT_EQ(h.field()->currentLine, 0);
    EXPECT_TRUE(h.field()->isEventRunning);
}

TEST(InterpreterTest, SaveCommandsWriteTheRunningGameAndGoOn) {
    struct Case {
        std::string command;
        int gameSlot;
        std::vector<std::string> slots;  // "slot money", after the command
    };
    // The first command writes slots -1 and 0. The second also writes the slot the game was loaded
    // from, here 3; when that slot is 0 there is no further row.
    const std::vector<Case> cases = {
        {"#中断データ作成:", 3, {"-1 7", "0 7"}},
        {"#上書きセーブ:", 3, {"-1 7", "0 7", "3 7"}},
        {"#上書きセーブ:", 0, {"-1 7", "0 7"}},
    };
    for (const Case& c : cases) {
        ScriptHarness h;
        h.addRow(5, {c.command, "#wait"});
        ASSERT_NE(h.enter(), nullptr);
        const std::string save = h.fixture().content().saveDbPath();
        // Emptying the table first means that the query shows only what the command wrote. The
        // money of 7 marks the rows as taken from the running game.
        testenv::ContentFixture::execOn(save, "DELETE FROM table_save;");
        h.fixture().game().money = 7;
        h.fixture().game().tmp_game_no = c.gameSlot;
        h.start(5);
        EXPECT_EQ(testenv::ContentFixture::queryRows(
                      save, "SELECT game_no || ' ' || money FROM table_save ORDER BY game_no"),
                  c.slots)
            << c.command;
        EXPECT_EQ(h.field()->currentLine, 1) << c.command;
    }
}

TEST(InterpreterTest, AListPassRefusesRunAndContinueStepsUntilItsJumpStartsARun) {
    ScriptHarness h;
    h.addRow(5, {"#wait", "#l2"});
    h.addRow(6, {"#wait"}, 2, 1);
    ASSERT_NE(h.enter(), nullptr);
    Dungeon* field = h.field();
    h.start(5);
    // While this flag is set a given line still runs, which is why the trace grows to 2, but
    // neither its continue step nor a plain runEvent() moves the cursor.
    field->isCallBackRunning = true;
    field->runEvent("#ノベルテロップ:");  // a list piece: its continue step changes nothing
    field->runEvent();
    EXPECT_EQ(field->currentLine, 0);
    EXPECT_EQ(h.trace().size(), 2u);
    // The list's jump clears its flag first, as a list does, and then runs as any jump.
    field->isCallBackRunning = false;
    field->runEvent("#ジャンプ:1\n誰:6");
    EXPECT_EQ(field->currentEvent, h.event(6));
    EXPECT_EQ(h.trace().back().row, 6);
    EXPECT_EQ(h.trace().back().depth, 1);
}

TEST(InterpreterTest, EnemyRevivalRunsFiveForcedStepsBeforeTheNextLine) {
    ScriptHarness h;
    h.addRow(5, {"#敵復活:", "#wait"});
    // Two beaten enemies beside the player, in its own area: only a forced step revives them.
    for (int no : {6, 7}) {
        testenv::EventRow enemy;
        // The enemies stand at (2, 1) and (2, 2): posY is no - 5.
        enemy.no = no, enemy.posX = 2, enemy.posY = no - 5, enemy.enemyNo = 1, enemy.collisionType = 1;
        h.fixture().addEvent(enemy);
    }
    testenv::EnemyRow enemyRow;
    enemyRow.hp = 10;
    h.fixture().addEnemy(enemyRow);
    Dungeon* field = h.enter();
    ASSERT_NE(field, nullptr);
    for (int no : {6, 7}) {
        h.event(no)->enemyData.current_hp = 0;
        field->disableEvent(no);
    }
    std::vector<STRUCT_TMP_ENEMY_DATA>& records = h.fixture().game().tmp_enemies;
    // The last value is the number of steps left. Five forced steps take the 5 to 0, which removes
    // the record and revives enemy 6, and the 6 to 1, which leaves enemy 7 away.
    records = {{6, 0, "", 5}, {7, 0, "", 6}};
    std::vector<STRUCT_TMP_ENEMY_DATA> recordsAtNextLine;
    bool revivedAtNextLine = false;
    const auto observer = Dungeon::scriptHooks.runLine;
    Dungeon::scriptHooks.runLine = [&](Dungeon& scene, const std::string& line) {
        if (line == "#wait") {
            // The copy is taken before "#wait" itself runs. records refers to the live list, so
            // reading it after start() would not prove that the steps came before the next line.
            recordsAtNextLine = records;
            revivedAtNextLine = h.event(6)->isVisible() && h.event(6)->enemyData.current_hp == 10;
        }
        return observer(scene, line);
    };
    h.start(5);
    // The record of five steps ran out and its enemy came back; the one of six has one left.
    ASSERT_EQ(recordsAtNextLine.size(), 1u);
    EXPECT_EQ(recordsAtNextLine[0].no, 7);
    EXPECT_EQ(recordsAtNextLine[0].restore_count, 1);
    EXPECT_TRUE(revivedAtNextLine);
    EXPECT_FALSE(h.event(7)->isVisible());
    EXPECT_EQ(h.lines(), (std::vector<std::string>{"#敵復活:", "#wait"}));
}
