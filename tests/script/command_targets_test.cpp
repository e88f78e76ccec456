/*
 * Checks how the who and line strings of script commands choose events and move the script cursor.
 * SetUp enters a field with two map events and a party of two, and the tests then call the field's
 * lookup and jump functions directly instead of running command lines. In the jump test the steps
 * of a run build on one another, while the runs are kept apart by resetting the current event and
 * its return line. The last test carries the moved cursor on into runEvent, where a missing
 * current event ends the run.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

// The map events 5 and 6 and a party of the player and one follower; row 900 and 901 are common.
class CommandTargetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.addRow(5, {"#wait"}, 1, 1);
        h.addRow(6, {"#wait"}, 2, 1);
        h.addCommonRow(900, {"#wait"});
        // One path gives two party events, the player and a follower, as the size check below
        // confirms.
        h.fixture().game().map_party_file_paths = {"hero.png"};
        field = h.enter();
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->partyEvents.size(), 2u);
        five = h.event(5);
        six = h.event(6);
    }

    // The cursor as (row, line index, current event number; -99 for none).
    std::tuple<int, int, int> cursor() const {
        // The row and the event number are separate because they can differ: after a jump from
        // event 5 to common row 900 the cursor reads (900, 0, 5).
        return {field->currentEventNo, field->currentLine, field->currentEvent ? field->currentEvent->eventNo : -99};
    }

    ScriptHarness h;
    Dungeon* field = nullptr;
    CEvent* five = nullptr;
    CEvent* six = nullptr;
};

}  // namespace

TEST_F(CommandTargetsTest, WhoStringsNameOneTargetOrAList) {
    CEvent* player = field->player;
    CEvent* follower = field->partyEvents[1];
    struct Case {
        std::string who;
        CEvent* one;
        std::vector<CEvent*> many;
    };
    // Numbers are read leniently: " 6x" still names event 6, and text without a number, lower-case
    // "party" included, gives the player. A positive number with no event, however large, gives
    // null and an empty list. A negative number counts into the party, so "-1" is the first
    // follower.
    const std::vector<Case> cases = {
        {"", five, {five}},
        {"PLAYER", player, {player}},
        {"PARTY", player, {player, follower}},
        {"6", six, {six}},
        {" 6x", six, {six}},
        {"7", nullptr, {}},
        {"-1", follower, {follower}},
        {"-2", five, {}},  // beyond the party: the default alone, an empty list
        {"abc", player, {player}},
        {"party", player, {player}},
        {"99999999999999999999", nullptr, {}},
        {"-99999999999999999999", five, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(field->getEventFromWhoStr(c.who, five), c.one) << c.who;
        EXPECT_EQ(field->getEventsFromWhoStr(c.who, five), c.many) << c.who;
    }
    EXPECT_EQ(field->getEventFromWhoStr("", nullptr), nullptr);
    // Without a default the list must be empty and not hold a null entry.
    EXPECT_TRUE(field->getEventsFromWhoStr("", nullptr).empty());
}

TEST_F(CommandTargetsTest, JumpTargetsMoveTheCursorWithOneReturnLevel) {
    struct Step {
        std::string who;
        std::string line;
        std::tuple<int, int, int> cursor;
    };
    // A jump to a common row stores where to come back to: from index 7 of row 5, RETURN leads to
    // index 8, the line after the jump. Going on from 900 to 901 does not replace that place, and
    // a line given with RETURN overrides it. PREV from row 5 reaches row 4, which has no event, so
    // event 5 stays current. Oversized numbers stop at 2147483647, giving line index 2147483646,
    // and NEXT from the highest row stays there.
    const std::vector<std::vector<Step>> runs = {
        {{"", "3", {5, 2, 5}}, {"", "", {5, 0, 5}}, {"", "0", {5, 0, 5}}, {"", "-3", {5, 0, 5}}, {"", "abc", {5, 0, 5}}},
        {{"", "8", {5, 7, 5}}, {"900", "", {900, 0, 5}}, {"RETURN", "", {5, 8, 5}}},
        {{"", "8", {5, 7, 5}}, {"900", "", {900, 0, 5}}, {"RETURN", "2", {5, 1, 5}}},
        {{"", "8", {5, 7, 5}}, {"900", "", {900, 0, 5}}, {"901", "4", {901, 3, 5}}, {"RETURN", "", {5, 8, 5}}},
        {{"RETURN", "", {5, 0, 5}}, {"RETURN", "3", {5, 2, 5}}},
        {{"NEXT", "", {6, 0, 6}}, {"PREV", "2", {5, 1, 5}}, {"PREV", "", {4, 0, 5}}},
        {{"900", "", {900, 0, 5}}, {"NEXT", "", {901, 0, 5}}},
        {{"6", "99999999999", {6, 2147483646, 6}}},
        {{"99999999999", "", {2147483647, 0, 5}}, {"NEXT", "", {2147483647, 0, 5}}},
    };
    for (size_t r = 0; r < runs.size(); ++r) {
        field->setCurrentEvent(five);
        // The return line is kept on the event itself, so one left by an earlier run could
        // otherwise decide where RETURN leads. The run that begins with RETURN relies on this zero
        // to expect index 0.
        five->returnLine = 0;
        for (const Step& step : runs[r]) {
            field->setCurrentEventFromWhoStr(step.who, step.line);
            EXPECT_EQ(cursor(), step.cursor) << "run " << r << ": " << step.who << "," << step.line;
        }
    }
}

TEST_F(CommandTargetsTest, WithoutACurrentEventAJumpKeepsNoneAndTheRunEnds) {
    field->setCurrentEvent(nullptr);
    field->setCurrentEventFromWhoStr("900", "2");
    // The row and line still move, "2" becoming index 1, although no event is current.
    EXPECT_EQ(cursor(), std::make_tuple(900, 1, -99));
    field->runEvent();
    EXPECT_FALSE(field->isEventRunning);
    EXPECT_TRUE(h.trace().empty());
}
