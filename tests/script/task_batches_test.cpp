// Task batches: queueing, replacing and clearing, the batch run with its waits, a jump that drops
// the rest, the end of the script, and the mended lines that queue nothing or match nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;
using testenv::TracedLine;

namespace {

using Lines = std::vector<std::string>;

std::string add(const std::string& command) { return "#イベントタスク:追加\n" + command; }
const std::string kRun = "#イベントタスク:実行";
const std::string kTelopA = "#ノベルテロップ:a";
const std::string kTelopB = "#ノベルテロップ:b";
const std::string kPause = "#停止:\n時間:1";

}  // namespace

TEST(TaskBatchTest, TheBatchRunsItsQueueInOrderThenTheLineAfterTheRun) {
    struct Case {
        std::string name;
        Lines script;
        Lines ranAfterTheRunLine;  // the dispatched lines after the "実行" line
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"in order, a pause between immediate tasks",
         {add(kTelopA), add(kPause), add(kTelopB), kRun, "#wait"},
         {kTelopA, kPause, kTelopB, "#wait"},
         ""},
        {"replace keeps one", {add(kTelopA), add(kTelopB), "#イベントタスク:上書き\n#ノベルテロップ:c", kRun, "#wait"},
         {"#ノベルテロップ:c", "#wait"}, ""},
        {"an empty queue goes straight on", {kRun, "#wait"}, {"#wait"}, ""},
        {"reset empties", {add(kTelopA), "#イベントタスク:リセット", kRun, "#wait"}, {"#wait"}, ""},
        {"the command is everything from the second #",
         {"#イベントタスク:追加\n#ノベルテロップ:x\n#ノベルテロップ:y", kRun, "#wait"},
         {"#ノベルテロップ:x\n#ノベルテロップ:y", "#wait"}, ""},
        {"a jump taken drops the rest", {add("#ジャンプ:5"), add(kTelopA), kRun, "#l4", "#wait"},
         {"#ジャンプ:5", "#wait"}, ""},
        {"a jump not taken lets the batch go on",
         {add("#ジャンプ:5\n条件:お金:お金>=100"), add(kTelopA), kRun, "#wait", "#l5"},
         {"#ジャンプ:5\n条件:お金:お金>=100", kTelopA, "#wait"}, ""},
        {"a task no command takes is skipped",
         {add("#nothing"), add(kTelopA), kRun, "#wait"},
         {"#nothing", kTelopA, "#wait"},
         "queued task matches no command, skipped: #nothing"},
        {"add without a second # queues nothing",
         {"#イベントタスク:追加\nテキスト", kRun, "#wait"},
         {"#wait"},
         "task line without a command, nothing queued: #イベントタスク:追加"},
        {"replace without a second # queues nothing",
         {add(kTelopA), "#イベントタスク:上書き", kRun, "#wait"},
         {"#wait"},
         "task line without a command, nothing queued: #イベントタスク:上書き"},
        {"an unknown mode queues nothing", {"#イベントタスク:追記\n" + kTelopA, kRun, "#wait"}, {"#wait"},
         "unknown task mode, line skipped: #イベントタスク:追記"},
    };
    for (const Case& c : cases) {
        ScriptHarness h;
        h.addRow(5, c.script);
        ASSERT_NE(h.enter(), nullptr);
        pf::Log::clear();
        h.start(5);
        h.advance(1.1);  // past the pause
        Lines after;
        bool afterRun = false;
        for (const TracedLine& line : h.trace()) {
            if (afterRun) after.push_back(line.text);
            afterRun = afterRun || line.text == kRun;
            EXPECT_EQ(line.depth, 1) << c.name;
        }
        EXPECT_EQ(after, c.ranAfterTheRunLine) << c.name;
        EXPECT_FALSE(h.field()->isTaskMode) << c.name;
        EXPECT_TRUE(h.field()->tasks.empty()) << c.name;
        EXPECT_TRUE(h.field()->isEventRunning) << c.name;  // held at "#wait"
        if (!c.logged.empty()) {
            EXPECT_TRUE(pf::Log::contains(c.logged)) << c.name;
        }
    }
}

TEST(TaskBatchTest, AQueuedPauseHoldsTheBatchUntilItEnds) {
    ScriptHarness h;
    h.addRow(5, {add(kPause), add(kTelopA), kRun, "#wait"});
    ASSERT_NE(h.enter(), nullptr);
    h.start(5);
    EXPECT_TRUE(h.field()->isTaskMode);
    EXPECT_EQ(h.field()->tasks, (Lines{kTelopA}));
    EXPECT_EQ(h.field()->currentLine, 2);
    h.advance(0.9);
    EXPECT_EQ(h.lines().back(), kPause);
    h.advance(0.2);
    EXPECT_EQ(h.lines().back(), "#wait");
    EXPECT_EQ(h.field()->currentLine, 3);
    ASSERT_GE(h.trace().size(), 2u);
    EXPECT_GE(h.trace()[h.trace().size() - 2].time - h.trace()[3].time, 0.99);
}

TEST(TaskBatchTest, ABatchOfImmediateTasksRunsAtConstantDepth) {
    ScriptHarness h;
    h.addRow(5, {kRun, "#wait"});
    ASSERT_NE(h.enter(), nullptr);
    // Queued by an earlier run; with the steps of the run's first line, of the end of the batch
    // and of the wait, as many steps as a frame takes.
    const size_t tasks = Dungeon::kScriptLinesPerFrame - 3;
    h.field()->tasks.assign(tasks, kTelopA);
    h.start(5);
    EXPECT_EQ(h.tracedCount, tasks + 2);
    // Every task is dispatched from the same frame of the stepper (the first line, from the run
    // step, sits at a depth of its own).
    ASSERT_EQ(h.trace().size(), tasks + 2);
    for (size_t i = 1; i <= tasks; ++i) {
        ASSERT_EQ(h.trace()[i].stackDepth, h.trace()[1].stackDepth) << i;
        ASSERT_EQ(h.trace()[i].depth, 1) << i;
        ASSERT_EQ(h.trace()[i].text, kTelopA) << i;
    }
    EXPECT_EQ(h.lines().back(), "#wait");
    EXPECT_EQ(h.field()->currentLine, 1);
}

TEST(TaskBatchTest, TheEndOfTheScriptEmptiesTheQueueAndNoEventMeansNoChange) {
    ScriptHarness h;
    h.addRow(5, {add(kTelopA), add(kTelopB)});
    h.addRow(6, {kRun, "#wait"}, 2, 1);
    ASSERT_NE(h.enter(), nullptr);
    h.start(5);
    EXPECT_FALSE(h.field()->isEventRunning);
    EXPECT_TRUE(h.field()->tasks.empty());
    h.start(6);
    EXPECT_EQ(h.field()->currentLine, 1);
    EXPECT_EQ(h.lines().back(), "#wait");

    h.field()->endEvent();
    h.field()->setCurrentEvent(nullptr);
    h.field()->runEvent(add(kTelopA));
    EXPECT_TRUE(h.field()->tasks.empty());
}
