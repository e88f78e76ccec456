// The move command on the virtual clock: who strings to movers, the three kinds of move and
// their times, blocked and occupied goals, chained and parallel moves, "PARTY", the wait for a
// one-shot jump, the player's view, and a jump button's cut.
//
// Counts are field updates (0.01 s each) from the command until the line after it runs. A walk
// arrives on its own tile in the first update, then takes 32 / distance updates a tile; the
// update after the arrival goes on. A glide runs its seconds as an action, lands, and goes on
// two updates later; an instant move lands in the first update.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/ScriptHarness.h"

using testenv::EventRow;
using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;
constexpr uint32_t kWall = 5;  // a hit-layer id above 0 that is not drawn
constexpr const char* kNext = "#wait";

pf::Vec2 tileOf(const CEvent* event) { return {float(event->tilePos.x), float(event->tilePos.y)}; }

// A 10 x 10 field with the player on (0, 0), event 1 on (1, 1) running the move line, event 2 on
// (6, 6), followers and walls as the test asks.
struct MoveField {
    ScriptHarness h;
    Dungeon* field = nullptr;
    std::vector<pf::Vec2> walls;
    int width = 10;

    MoveField() { h.fixture().writeImage("npc.png", 64, 128); }

    void addFollowers(int count) { h.fixture().game().map_party_file_paths.assign(size_t(count), "hero.png"); }
    void addEvent(const EventRow& row) { h.fixture().addEvent(row); }

    // Enters with the rows and starts event 1 on the line; null when no scene was made.
    Dungeon* run(const std::string& line) {
        testenv::MapLayer hit = testenv::filledLayer("hit", width, 10, 0);
        for (const pf::Vec2& wall : walls) hit.rows[size_t(wall.y)][size_t(wall.x)] = kWall;
        h.fixture().writeMap("field.tmx", width, 10, {testenv::filledLayer("bg", width, 10, 1), hit});
        h.addRow(1, {line, kNext}, 1, 1);
        h.addRow(2, {"#wait"}, 6, 6);
        field = h.enter();
        if (field) h.start(1);
        return field;
    }
    bool wentOn() const { return h.ran(kNext); }
    int updatesUntilGoingOn(int limit = 3000) { return h.updatesUntil(kNext, limit); }
    CEvent* event(int no) const { return field->getEvent(no); }
    bool standsOn(const CEvent* event, const pf::Vec2& tile) const {
        return tileOf(event) == tile &&
               event->getPosition() == Dungeon::convertEventPosition(field->getMapPositionFromTilePos(tile));
    }
};

}  // namespace

TEST(MoveCommandTest, TheKindsOfMoveTakeTheirTimes) {
    struct Case {
        const char* keys;  // after "#移動:<mode>\n誰:1\n"
        pf::Vec2 goal;
        int updates;
        const char* mode = "";
    };
    const Case cases[] = {
        // Walks of three tiles: 8 pixels an update by default and for an empty or too large level.
        {"x:4\ny:1", {4, 1}, 14},
        {"x:4\ny:1\n速さ:", {4, 1}, 14},
        {"x:4\ny:1\n速さ:12", {4, 1}, 14},
        {"x:4\ny:1\n速さ:9", {4, 1}, 5},
        {"x:4\ny:1\n速さ:8", {4, 1}, 8},
        {"x:4\ny:1\n速さ:6", {4, 1}, 26},
        {"x:4\ny:1\n速さ:0", {4, 1}, 1538},
        {"x:4\ny:1\n速さ:abc", {4, 1}, 1538},  // letters read as level 0
        {"x:3\ny:0", {4, 1}, 14, "相対"},
        {"x:4\ny:1", {4, 1}, 14, "絶対"},
        {"x:4\ny:1", {4, 1}, 14, "斜め"},  // any other mode is absolute
        // "時間:" over four route points wins over the level: 1 s gives 1 pixel, 0.5 s 2, 0.16 s 8.
        {"x:4\ny:1\n時間:1\n速さ:9", {4, 1}, 98},
        {"x:4\ny:1\n時間:0.5", {4, 1}, 50},
        {"x:4\ny:1\n時間:0.16", {4, 1}, 14},
        // Instant: a goal further than a tile is reached at once, a neighbour walked.
        {"x:4\ny:1\n速さ:-1", {4, 1}, 2},
        {"x:2\ny:1\n速さ:-1", {2, 1}, 5},
        {"x:4\ny:1\n時間:0\nマップ無視:する", {4, 1}, 2},
        {"x:4\ny:1\n時間:-1", {4, 1}, 2},
        {"x:4\ny:1\n時間:abc", {4, 1}, 2},
        // Glides: 0.04 s a tile, the distance over the level's pixels, or the time.
        {"x:6\ny:1\nマップ無視:する", {6, 1}, 22},
        {"x:9\ny:1\nマップ無視:する\n速さ:9", {9, 1}, 27},
        {"x:4\ny:5\nマップ無視:する\n速さ:5", {4, 5}, 252},
        {"x:4\ny:1\nマップ無視:する\n時間:0.3", {4, 1}, 32},
        {"x:1\ny:1\nマップ無視:する\n時間:0.3", {1, 1}, 3},  // no way to go: no time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        MoveField f;
        ASSERT_NE(f.run(std::string("#移動:") + c.mode + "\n誰:1\n" + c.keys), nullptr);
        EXPECT_TRUE(f.field->isWaitingMove);
        EXPECT_EQ(f.updatesUntilGoingOn(), c.updates);
        EXPECT_TRUE(f.standsOn(f.event(1), c.goal));
        EXPECT_FALSE(f.field->isWaitingMove);
    }
}

TEST(MoveCommandTest, AGlideGoesStraightOverWallsAndFreesTheTileItLeft) {
    MoveField f;
    f.walls = {{3, 5}, {4, 5}};
    EventRow blocker;
    blocker.no = 4, blocker.posX = 2, blocker.posY = 5, blocker.collisionType = 1, blocker.startType = 0;
    f.addEvent(blocker);
    ASSERT_NE(f.run("#移動:\n誰:4\nマップ無視:する\nx:7\ny:5"), nullptr);
    CEvent* glider = f.event(4);
    ASSERT_EQ(f.field->mapData[5][2], 4);
    f.h.fixture().step(10);
    EXPECT_TRUE(glider->moveData.isPaused) << "held by the glide";
    EXPECT_GT(glider->getPositionX(), 2 * 32 + 16);
    EXPECT_EQ(glider->getPositionY(), Dungeon::convertEventPosition(f.field->getMapPositionFromTilePos({2, 5})).y);
    EXPECT_EQ(glider->direction, 3) << "faces the goal";
    EXPECT_GT(f.updatesUntilGoingOn(), 0);
    EXPECT_TRUE(f.standsOn(glider, {7, 5}));
    EXPECT_EQ(f.field->mapData[5][2], 0) << "no wall stays behind";
    EXPECT_EQ(f.field->mapData[5][7], 4);
}

TEST(MoveCommandTest, WhoStringsNameTheMover) {
    enum Mover { EVENT_1, EVENT_2, PLAYER, FOLLOWER_1, FOLLOWER_2, NOBODY };
    struct Case {
        const char* who;
        Mover mover;
    };
    const Case cases[] = {
        {"", EVENT_1},       {"1", EVENT_1},      {"PLAYER", PLAYER}, {"0", PLAYER},   {"abc", PLAYER},
        {"2", EVENT_2},      {"42", EVENT_1},     {"-1", FOLLOWER_1}, {"-2", FOLLOWER_2},
        {"-5", NOBODY},  // the party has two followers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        MoveField f;
        f.addFollowers(2);
        ASSERT_NE(f.run(std::string("#移動:\n誰:") + c.who + "\nx:3\ny:3"), nullptr);
        ASSERT_EQ(f.field->partyEvents.size(), 3u);
        const std::vector<CEvent*> movers = {f.event(1), f.event(2), f.field->player, f.field->partyEvents[1],
                                             f.field->partyEvents[2]};
        if (c.mover == NOBODY) {
            EXPECT_TRUE(f.wentOn()) << "nothing to wait for";
            EXPECT_TRUE(f.field->movingEvents.empty());
            EXPECT_TRUE(pf::Log::contains("#移動: \"-5\" names no mover"));
            continue;
        }
        EXPECT_EQ(f.field->movingEvents, std::vector<CEvent*>{movers[c.mover]});
        EXPECT_GT(f.updatesUntilGoingOn(), 0);
        for (size_t i = 0; i < movers.size(); ++i) EXPECT_EQ(tileOf(movers[i]) == pf::Vec2(3, 3), i == size_t(c.mover)) << i;
    }
}

TEST(MoveCommandTest, BlockedAndOccupiedGoals) {
    struct Case {
        const char* name;
        int occupantCollision;  // -1: no occupant on (4, 3)
        const char* keys;
        pf::Vec2 end;
        int updates;
    };
    const Case cases[] = {
        // Dropped: the mover is let go by the next update, which goes on.
        {"a wall", -1, "x:5\ny:5", {1, 1}, 1},
        {"outside the map", -1, "x:15\ny:1", {1, 1}, 1},
        {"a talking event's tile", -1, "x:6\ny:6", {1, 1}, 1},
        // An occupant that does not mark the grid: the walk ends beside it (up on the tie with
        // left), or on it when it lets walkers pass.
        {"beside a hidden event", 2, "x:4\ny:3", {4, 2}, 18},
        {"onto a passable hidden event", 0, "x:4\ny:3", {4, 3}, 22},
        // The player never occupies a goal.
        {"the player's tile", -1, "x:PLAYER\ny:PLAYER", {0, 0}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoveField f;
        f.walls = {{5, 5}};
        if (c.occupantCollision >= 0) {
            EventRow hidden;
            hidden.no = 3, hidden.posX = 4, hidden.posY = 3, hidden.visible = 0;
            hidden.collisionType = c.occupantCollision;
            f.addEvent(hidden);
        }
        ASSERT_NE(f.run(std::string("#移動:\n誰:1\n") + c.keys), nullptr);
        EXPECT_EQ(f.updatesUntilGoingOn(), c.updates);
        EXPECT_TRUE(f.standsOn(f.event(1), c.end));
    }
}

TEST(MoveCommandTest, TwoPiecesForOneEventChainAndTheSecondsSettingsStartWithIt) {
    MoveField f;
    ASSERT_NE(f.run("#移動:\n誰:1\nx:4\ny:1\n#移動:\n誰:1\nx:4\ny:4\n速さ:9\n歩く:しない"), nullptr);
    CEvent* walker = f.event(1);
    f.h.fixture().step(12);
    EXPECT_FLOAT_EQ(walker->moveData.moveDistance, 8);
    EXPECT_TRUE(walker->moveData.isStepOnlyWhenMoving);
    f.h.fixture().step(1);
    EXPECT_TRUE(f.standsOn(walker, {4, 1}));
    EXPECT_FLOAT_EQ(walker->moveData.moveDistance, 32) << "taken on at the first goal";
    EXPECT_FALSE(walker->moveData.isStepOnlyWhenMoving);
    // Once more on its own tile, then three tiles of one update each.
    EXPECT_EQ(f.updatesUntilGoingOn(), 5);
    EXPECT_TRUE(f.standsOn(walker, {4, 4}));
}

TEST(MoveCommandTest, AChainedGlideAndAChainedInstantMoveStartAtTheEndOfTheWalk) {
    const struct {
        const char* second;
        pf::Vec2 end;
        int updates;
    } cases[] = {
        // 13 updates of walking; the glide starts in the 13th and takes 0.2 s.
        {"マップ無視:する\nx:4\ny:6", {4, 6}, 34},
        {"速さ:-1\nx:4\ny:6", {4, 6}, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        MoveField f;
        ASSERT_NE(f.run(std::string("#移動:\n誰:1\nx:4\ny:1\n#移動:\n誰:1\n") + c.second), nullptr);
        f.h.fixture().step(12);
        EXPECT_TRUE(f.event(1)->tilePos.x == 3 && f.event(1)->tilePos.y == 1) << "still walking the first route";
        EXPECT_EQ(f.updatesUntilGoingOn(), c.updates - 12);
        EXPECT_TRUE(f.standsOn(f.event(1), c.end));
    }
}

TEST(MoveCommandTest, PiecesForSeveralEventsRunTogetherAndTheSlowerOneDecides) {
    MoveField f;
    ASSERT_NE(f.run("#移動:\n誰:1\nx:4\ny:1\n#移動:\n誰:2\nx:6\ny:2\n速さ:8"), nullptr);
    f.h.fixture().step(3);
    EXPECT_GT(f.event(1)->getPositionX(), 1 * 32 + 16);
    EXPECT_GT(f.event(2)->getPositionY(), Dungeon::convertEventPosition(f.field->getMapPositionFromTilePos({6, 6})).y);
    f.h.fixture().step(6);
    EXPECT_TRUE(f.standsOn(f.event(2), {6, 2}));
    EXPECT_FALSE(f.wentOn());
    EXPECT_EQ(f.updatesUntilGoingOn(), 5);
    EXPECT_TRUE(f.standsOn(f.event(1), {4, 1}));
}

TEST(MoveCommandTest, TwoKeywordsWithNothingBetweenThemEndThePieces) {
    MoveField f;
    ASSERT_NE(f.run("#移動:\n誰:1\nx:2\ny:1\n#移動:#移動:\n誰:2\nx:6\ny:2"), nullptr);
    EXPECT_GT(f.updatesUntilGoingOn(), 0);
    EXPECT_TRUE(f.standsOn(f.event(1), {2, 1}));
    EXPECT_TRUE(f.standsOn(f.event(2), {6, 6}));
}

TEST(MoveCommandTest, PartyMovesEveryMemberByTheSamePiece) {
    for (const int followers : {2, 0}) {
        SCOPED_TRACE(followers);
        MoveField f;
        f.addFollowers(followers);
        ASSERT_NE(f.run("#移動:相対\n誰:PARTY\nx:2\ny:0"), nullptr);
        EXPECT_EQ(f.field->movingEvents.size(), size_t(followers + 1));
        EXPECT_EQ(f.updatesUntilGoingOn(), 10);
        for (const CEvent* member : f.field->partyEvents) EXPECT_TRUE(f.standsOn(member, {2, 0}));
        EXPECT_TRUE(f.standsOn(f.event(1), {1, 1})) << "the running event stays";
    }
}

TEST(MoveCommandTest, AMoveWaitsForATargetsJumpWithoutAdvancingTheLine) {
    MoveField f;
    f.h.addRow(3, {}, 8, 8);
    ASSERT_NE(f.run("#wait"), nullptr);  // event 1 waits while the test sets the jump up
    pf::Action* jump = pf::act::jumpBy(0.1f, {0, 0}, 10, 1);
    jump->setTag(Dungeon::ACTION_TAG_EVENT_JUMP);
    f.event(3)->runAction(jump);
    f.h.clearTrace();
    const std::string move = "#移動:\n誰:1\nx:2\ny:1\n#移動:\n誰:3\nx:8\ny:6";
    f.field->runEvent(move);
    f.h.fixture().step(5);
    EXPECT_EQ(tileOf(f.event(1)), pf::Vec2(1, 1));
    EXPECT_FALSE(f.field->isWaitingMove);
    EXPECT_EQ(f.field->currentLine, 0);
    f.h.fixture().step(10);  // the jump has ended; the poll started both moves
    EXPECT_TRUE(f.field->isWaitingMove);
    EXPECT_EQ(f.field->movingEvents.size(), 2u);
    EXPECT_EQ(f.field->currentLine, 0);
    EXPECT_EQ(f.h.lines(), Lines{move}) << "the poll dispatches nothing";
}

TEST(MoveCommandTest, MovesStopTheWalkersOfEarlierMovesAndKeepTheirFacingWhenAsked) {
    MoveField f;
    ASSERT_NE(f.run("#移動:\n誰:1\nx:5\ny:1\n向き:しない"), nullptr);
    CEvent* walker = f.event(1);
    const int facing = walker->direction;
    f.h.fixture().step(6);  // between (2, 1) and (3, 1)
    const pf::Vec2 between = walker->getPosition();
    // Another move: the first walker stops where it stands.
    f.field->runEvent("#移動:\n誰:2\nx:6\ny:8");
    EXPECT_EQ(f.field->movingEvents, std::vector<CEvent*>{f.event(2)});
    EXPECT_TRUE(walker->moveData.route.empty());
    f.h.fixture().step(20);
    EXPECT_EQ(walker->getPosition(), between);
    EXPECT_EQ(walker->direction, facing);
}

TEST(MoveCommandTest, ThePlayersViewFollowsAnInstantMoveAtOnceAndAGlideAfterIt) {
    for (const bool glides : {false, true}) {
        SCOPED_TRACE(glides);
        MoveField f;
        f.width = 20;
        const std::string keys = glides ? "マップ無視:する\n速さ:9" : "速さ:-1";
        ASSERT_NE(f.run("#移動:\n誰:PLAYER\nx:15\ny:2\n" + keys), nullptr);
        const pf::Vec2 home = f.field->getTileMapPositionFromPos({0, 0});
        const pf::Vec2 nextArea = f.field->getTileMapPositionFromPos({15, 2});
        ASSERT_EQ(nextArea.x, home.x - 320);
        if (!glides) {
            EXPECT_EQ(f.field->tiledMap->getPosition(), nextArea) << "at once";
            EXPECT_EQ(f.updatesUntilGoingOn(), 2);
            continue;
        }
        f.h.fixture().step(50);  // 15 tiles at 32 pixels: 0.47 s, then the view moves
        EXPECT_TRUE(f.field->player->moveData.isPaused);
        EXPECT_LT(f.field->tiledMap->getPositionX(), home.x);
        EXPECT_GT(f.field->tiledMap->getPositionX(), nextArea.x);
        EXPECT_GT(f.updatesUntilGoingOn(), 0);
        EXPECT_EQ(f.field->tiledMap->getPosition(), nextArea);
        EXPECT_TRUE(f.standsOn(f.field->player, {15, 2}));
    }
}

TEST(MoveCommandTest, AJumpButtonCutsAWalkOnceAndTheScriptRunsFromItsTarget) {
    MoveField f;
    ASSERT_NE(f.run("#移動:\n誰:1\nx:6\ny:1"), nullptr);
    CEvent* walker = f.event(1);
    f.h.fixture().step(6);
    f.field->cancelWaits();  // what a jump-button tap does first
    EXPECT_FALSE(f.field->isWaitingMove);
    EXPECT_TRUE(f.field->movingEvents.empty());
    EXPECT_TRUE(walker->moveData.route.empty());
    const pf::Vec2 stopped = walker->getPosition();
    f.h.fixture().step(100);
    EXPECT_FALSE(f.wentOn()) << "the cut walk never moves the script";
    EXPECT_EQ(walker->getPosition(), stopped);
    // The jump itself: the target line runs, once.
    f.field->currentLine = 1;
    f.field->runEvent();
    f.h.fixture().step(100);
    const Lines lines = f.h.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kNext), 1);
}
