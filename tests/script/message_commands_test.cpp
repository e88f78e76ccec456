/*
 * Runs message, backlog and style-setting script lines through a ScriptHarness and checks the
 * styles, pages and backlog entries they leave on the field and the game. Each test calls run()
 * first, because lines() and backlog() read through the harness it builds. Scripts that end in
 * "#wait" stop there, so their state can be inspected while the event is still running; one script
 * ends in "#end" to check what the script's end resets.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

constexpr pf::Vec2 kFieldPoint{160, 200};

// Row 5 runs the test's lines; `run` starts over with a new field each time.
class MessageCommandsTest : public ::testing::Test {
protected:
    Dungeon* run(const Lines& lines) {
        // Destroys the old harness before the new one is built; the assignment alone would
        // construct the second while the first still exists.
        harness.reset();
        harness = std::make_unique<ScriptHarness>();
        harness->fixture().game().variables = {{"%who%", "ミナ"}};
        harness->addRow(5, lines, 3, 3);
        field = harness->enter();
        harness->start(5);
        return field;
    }
    const std::vector<STRUCT_BACKLOG>& backlog() const { return harness->fixture().game().backlog; }
    Lines lines() const { return harness->lines(); }

    std::unique_ptr<ScriptHarness> harness;
    // Not owned here: null until run(), and replaced by each run(), so a pointer kept from an
    // earlier run must not be used.
    Dungeon* field = nullptr;
};

}  // namespace

TEST_F(MessageCommandsTest, AMessageWithoutAPageGoesOnAtOnceAndNoLaterTapContinuesItAgain) {
    // Two ways to have no page: no text key at all, and a text key followed only by line breaks.
    for (const char* message : {"#メッセージ:", "#メッセージ:\nスピード:0.5\nテキスト:\n\n\n\n"}) {
        run({message, "#wait"});
        EXPECT_EQ(lines(), (Lines{message, "#wait"})) << message;  // within the start, no frame passed
        EXPECT_FALSE(field->messageSet.isRunning) << message;
        harness->tap(kFieldPoint);
        harness->fixture().driver().runFrames(2);
        EXPECT_EQ(lines().size(), 2u) << message;
        // Index 1 is "#wait"; a second continuation from the tap would have moved past it.
        EXPECT_EQ(field->currentLine, 1) << message;
    }
    EXPECT_FLOAT_EQ(field->messageSet.letterInterval, 0.5f);  // the line's keys stay
}

TEST_F(MessageCommandsTest, AMessageShowsItsExpandedTextAndPutsItsStyleBackWhenItEnds) {
    run({"#メッセージ設定:\nスピード:0.2\n文字色:[1,2,3]", "#メッセージ:\nスピード:0.01\nテキスト:\n%who%です", "#wait"});
    EXPECT_FLOAT_EQ(field->messageSet.letterInterval, 0.01f);
    EXPECT_EQ(field->messageSet.textColor, pf::Color3B(1, 2, 3));
    EXPECT_EQ(field->messageSet.pages, (Lines{"ミナです"}));
    // The style is still the line's own here; the tap ends the message, which restores the
    // interval from 0.01 to 0.2.
    harness->advance(1);
    harness->tap(kFieldPoint);
    EXPECT_FLOAT_EQ(field->messageSet.letterInterval, 0.2f);  // the setting row's key, not the line's
    EXPECT_EQ(field->messageSet.textColor, pf::Color3B(1, 2, 3));
    ASSERT_EQ(backlog().size(), 1u);
    EXPECT_EQ(backlog().front().text, "ミナです");
    EXPECT_EQ(backlog().front().textColor, pf::Color3B(1, 2, 3));
}

TEST_F(MessageCommandsTest, TheBacklogCommandWritesEachPageInItsStyleAndGoesOnAtOnce) {
    run({"#バックログ設定:\n文字色:[5,5,5]", "#バックログ:\n追記:する\nウインドウ色:[9,9,9]\nテキスト:\na\nb\nc\nd\ne",
         "#バックログ:\nテキスト:\n\n\n\n", "#wait"});
    // All four lines ran without a tap or a frame, so neither backlog command waits.
    EXPECT_EQ(lines().size(), 4u);
    ASSERT_EQ(backlog().size(), 2u);
    for (const STRUCT_BACKLOG& entry : backlog()) {
        EXPECT_EQ(entry.type, STRUCT_BACKLOG::MESSAGE);
        EXPECT_EQ(entry.alignment, STRUCT_BACKLOG::LEFT);
        EXPECT_EQ(entry.textColor, pf::Color3B(5, 5, 5));
        EXPECT_EQ(entry.windowColor, pf::Color3B(9, 9, 9));
    }
    // A page holds three lines, so five split into 3 + 2; the command with only line breaks adds
    // no entry.
    EXPECT_EQ(backlog()[0].text, "a\nb\nc");
    EXPECT_EQ(backlog()[1].text, "d\ne");
    // The setting row's colour stays; the line's window colour is undone with the put-back.
    EXPECT_EQ(field->backLogSet.textColor, pf::Color3B(5, 5, 5));
    EXPECT_EQ(field->backLogSet.windowColor, pf::Color3B(34, 34, 34));
    EXPECT_FALSE(field->backLogSet.isRunning);
}

TEST_F(MessageCommandsTest, TheStyleRowsLastUntilTheScriptEndsWhichResetsTheThreeStyles) {
    run({"#メッセージ設定:\nスピード:0.5", "#バックログ設定:\nウインドウ透明:3", "#テロップ設定:\n背景表示:7", "#wait"});
    EXPECT_EQ(lines().size(), 4u);
    EXPECT_FLOAT_EQ(field->messageSet.letterInterval, 0.5f);
    EXPECT_EQ(field->backLogSet.windowOpacity, 3);
    EXPECT_FLOAT_EQ(field->telopSet.backgroundTime, 7);

    // The same three settings on a new field, now followed by "#end": 0.5, 3 and 7 give way to
    // 0.03, 230 and 2.
    run({"#メッセージ設定:\nスピード:0.5", "#バックログ設定:\nウインドウ透明:3", "#テロップ設定:\n背景表示:7", "#end"});
    EXPECT_FALSE(field->isEventRunning);
    EXPECT_FLOAT_EQ(field->messageSet.letterInterval, 0.03f);
    EXPECT_EQ(field->backLogSet.windowOpacity, 230);
    EXPECT_FLOAT_EQ(field->telopSet.backgroundTime, 2);
}
