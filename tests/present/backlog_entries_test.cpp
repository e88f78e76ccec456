/*
 * Checks what the backlog window stores in the running game's state: the fixture registers its own
 * game before each test, so entries added through the static call land there and can be read back.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/RunningGame.h"
#include "present/BackLogWindow.h"

namespace {

class BacklogEntriesTest : public ::testing::Test {
protected:
    void SetUp() override { registerRunningState({&game}); }
    void TearDown() override { unregisterRunningState(&game); }

    void add(const std::string& text) {
        BackLogWindow::addBacklog(text, STRUCT_BACKLOG::MESSAGE, "font.ttf", 0.5f, {1, 2, 3}, {4, 5, 6},
                                  {7, 8, 9}, STRUCT_BACKLOG::LEFT);
    }

    STRUCT_CURRENT_GAME_SET game;
};

TEST_F(BacklogEntriesTest, AnEntryKeepsItsArgumentsInOrder) {
    add("hello");
    ASSERT_EQ(game.backlog.size(), 1u);
    // The struct's order differs from the call's: the first colour stands before 0.5f here and
    // after it there.
    const STRUCT_BACKLOG expected{"hello", "font.ttf", {1, 2, 3}, 0.5f, {4, 5, 6}, {7, 8, 9},
                                  STRUCT_BACKLOG::MESSAGE, STRUCT_BACKLOG::LEFT};
    EXPECT_EQ(game.backlog.front(), expected);
}

TEST_F(BacklogEntriesTest, TheHundredthAppendDropsTheOldest) {
    // Fills the list with "0" to "98"; the next entry pushes out "0".
    for (int i = 0; i < STRUCT_BACKLOG::MAX_ENTRIES; ++i) add(std::to_string(i));
    EXPECT_EQ(game.backlog.size(), 99u);
    EXPECT_EQ(game.backlog.front().text, "0");
    add("99");
    ASSERT_EQ(game.backlog.size(), 99u);
    EXPECT_EQ(game.backlog.front().text, "1");
    EXPECT_EQ(game.backlog.back().text, "99");
}

}  // namespace
