/*
 * Runs the script commands that switch map events off or change their basic properties, and checks
 * the events, the log and the script's progress afterwards. The Field helper builds a map with a
 * running row and four bystanders, starts the script in its constructor and leaves it at "#wait",
 * so a test only has to look at the result. The case tables compare the full list of events still
 * on, which also catches a command that hits the wrong one. A bad number or an absent target must
 * leave a log line and let the script go on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

// Row 5 runs the line under test and then "#wait"; events 6, 7, 12 and 1234 stand on the map,
// row 900 is a common script.
struct Field {
    // The script has already run up to its "#wait" when the constructor returns. The entry check
    // is an EXPECT because the fatal ASSERT form returns from the function, which a constructor
    // does not allow.
    explicit Field(const std::string& line, const std::vector<std::string>& common = {}) {
        h.addRow(5, {line, "#wait"}, 1, 1);
        // The columns come out as 8, 2, 7 and 4 for events 6, 7, 12 and 1234, so no two share a
        // tile and row 5 stands apart at 1, 1.
        for (int no : {6, 7, 12, 1234}) h.addRow(no, {}, 2 + no % 7, 3);
        h.addCommonRow(900, common);
        EXPECT_NE(h.enter(), nullptr);
        // Cleared between entering and starting, so that a message from loading the map cannot
        // pass for one from the command.
        pf::Log::clear();
        h.start(5);
    }

    // The events still on: visible and able to start.
    std::vector<int> enabled() const {
        // An event counts as on only if both marks hold, so hiding it or taking its start method
        // away is enough to drop it from the list.
        std::vector<int> numbers;
        for (int no : {5, 6, 7, 12, 1234}) {
            if (h.event(no)->isVisible() && h.event(no)->startType != 0) numbers.push_back(no);
        }
        return numbers;
    }
    // The script went on to the line after the command and waits there.
    bool wentOn() const { return h.lines().size() >= 2 && h.lines().back() == "#wait"; }

    // Declared last but, as a member, constructed before the constructor body uses it.
    ScriptHarness h;
};

}  // namespace

TEST(EventPropertyTest, DisablingReadsTheNumberFromTheBlocksFirstTextLine) {
    struct Case {
        std::string line;
        std::vector<int> enabled;
        std::string log;  // a line the command logged; "" for none
    };
    // Event 1234 is on the map to catch a reader that joins the lines "12" and "34" into one
    // number. In the "abc" case with 12 below, the second line must not serve as a substitute.
    const std::vector<Case> cases = {
        {"#イベント無効:12", {5, 6, 7, 1234}, ""},
        {"#イベント無効:12\n34", {5, 6, 7, 1234}, ""},  // never 1234
        {"#イベント無効:12\n条件:お金:お金>=0", {5, 6, 7, 1234}, ""},
        {"#イベント無効: 1234 ", {5, 6, 7, 12}, ""},
        {"#イベント無効:", {6, 7, 12, 1234}, ""},  // the running row
        {"#イベント無効:6#イベント無効:7", {5, 12, 1234}, ""},
        {"#イベント無効:6#イベント無効12", {5, 7, 1234}, ""},  // blocks are split without the colon
        {"#イベント無効:0", {5, 6, 7, 12, 1234}, "no map event 0"},  // never the player
        {"#イベント無効:99", {5, 6, 7, 12, 1234}, "no map event 99"},
        {"#イベント無効:abc", {5, 6, 7, 12, 1234}, "\"abc\" is no event number"},
        {"#イベント無効:abc\n12", {5, 6, 7, 12, 1234}, "\"abc\" is no event number"},
    };
    for (const Case& c : cases) {
        Field f(c.line);
        EXPECT_EQ(f.enabled(), c.enabled) << c.line;
        EXPECT_TRUE(f.wentOn()) << c.line;
        if (!c.log.empty()) {
            EXPECT_TRUE(pf::Log::contains(c.log)) << c.line;
        }
    }
    // The list from enabled() holds map events only, so the player is looked at separately.
    Field player("#イベント無効:0");
    EXPECT_TRUE(player.h.field()->player->isVisible());
}

// Row 5 jumps into common row 900, so the missing number stands for 900, the row now running. No
// map event has that number, and row 5, which began the script, must stay on.
TEST(EventPropertyTest, DisablingWithoutANumberInACommonScriptNamesTheCommonRow) {
    Field f("#ジャンプ:\n誰:900", {"#イベント無効:", "#wait"});
    EXPECT_EQ(f.enabled(), (std::vector<int>{5, 6, 7, 12, 1234}));
    EXPECT_TRUE(pf::Log::contains("no map event 900"));
    EXPECT_EQ(f.h.lines().back(), "#wait");
    EXPECT_EQ(f.h.trace().back().row, 900);
}

TEST(EventPropertyTest, DisablingFreesTheEventsTile) {
    Field f("#イベント無効:6");
    const CEvent* six = f.h.event(6);
    // The map is indexed by row first, then column. An entry left above 0 here would mean the tile
    // still counts the event that is gone.
    EXPECT_EQ(f.h.field()->mapData[size_t(six->tilePos.y)][size_t(six->tilePos.x)], 0);
    EXPECT_EQ(six->collisionType, 0);
}

TEST(EventPropertyTest, BasicInfoBlocksChangeTheirTargetsInOrder) {
    struct Case {
        std::string line;
        std::vector<int> enabled;
        // 255 means that no block changed the opacity of event 6.
        int opacityOf6;
    };
    const std::vector<Case> cases = {
        {"#基本情報変更:6\n表示:しない#基本情報変更:7\n表示:しない", {5, 12, 1234}, 255},
        {"#基本情報変更:6\n透明:10#基本情報変更:6\n透明:20", {5, 6, 7, 12, 1234}, 20},  // the later block wins
        {"#基本情報変更:\n表示:しない", {6, 7, 12, 1234}, 255},  // no who: the current event
        {"#基本情報変更:99\n表示:しない#基本情報変更:6\n透明:30", {5, 6, 7, 12, 1234}, 30},  // 99 is skipped
        {"#基本情報変更:1234\n表示:しない\n影表示:する", {5, 6, 7, 12}, 255},
    };
    for (const Case& c : cases) {
        // A fresh field for each case, since the changes stay on the events after the command.
        Field f(c.line);
        EXPECT_EQ(f.enabled(), c.enabled) << c.line;
        EXPECT_EQ(int(f.h.event(6)->getOpacity()), c.opacityOf6) << c.line;
        EXPECT_TRUE(f.wentOn()) << c.line;
    }
}

TEST(EventPropertyTest, BasicInfoForAnEventNotOnTheMapIsLoggedAndTheScriptGoesOn) {
    Field f("#基本情報変更:99\n表示:しない");
    EXPECT_TRUE(pf::Log::contains("no event \"99\""));
    EXPECT_TRUE(f.wentOn());
}

// The keys for collision and start method are skipped for the player while the opacity in the same
// block still applies, so the block is not dropped as a whole.
TEST(EventPropertyTest, BasicInfoOnThePlayerLeavesCollisionAndStartMethod) {
    Field f("#基本情報変更:PLAYER\n衝突:する\nイベント開始方法:調べる\n透明:40");
    const CEvent* player = f.h.field()->player;
    EXPECT_EQ(player->collisionType, 0);
    EXPECT_EQ(player->startType, 0);
    EXPECT_EQ(int(player->getOpacity()), 40);
    EXPECT_TRUE(f.wentOn());
}

TEST(EventPropertyTest, ATerrainChangeMadeByAScriptLastsUntilTheScriptEnds) {
    ScriptHarness h;
    h.addRow(5, {"#基本情報変更:6\n地形効果:しない", "#wait"});
    h.addRow(6, {}, 3, 3);
    ASSERT_NE(h.enter(), nullptr);
    h.start(5);
    EXPECT_FALSE(h.event(6)->terrainData.isFollowTerrain);
    // The script is held at "#wait", so its end is called directly. That call must put back the
    // terrain setting from before the script.
    h.field()->endEvent();
    EXPECT_TRUE(h.event(6)->terrainData.isFollowTerrain);
}
