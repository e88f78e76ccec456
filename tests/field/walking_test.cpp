/*
 * Walks the party and map events over a test field and checks where they end, when, which way they
 * face and what starts on arrival. A tap or a hand-built route puts walkers on the list of moving
 * events; updates then take them to the back tile of their route, whose front is the destination.
 * An arrival leads to the next tile, a kept tap, a script, a scroll or the end of the walk. Events
 * also mark a grid of cells, which helps to decide where walkers may pass. Many counts below rest
 * on one update to stand and four a tile.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/graphics/Sprite.h"
#include "tests/field/WalkField.h"

using walk::text;
using walk::tileOf;
using walk::WalkField;

namespace {

using Tiles = std::vector<pf::Vec2>;

Tiles tilesOf(const std::vector<CEvent*>& events) {
    Tiles tiles;
    for (const CEvent* event : events) tiles.push_back(tileOf(event));
    return tiles;
}

// Inside this namespace the name text finds just this overload, so the call for a single tile has
// to be qualified. In the tests both are visible and the argument type picks one.
std::string text(const Tiles& tiles) {
    std::string joined;
    for (const pf::Vec2& tile : tiles) joined += (joined.empty() ? "" : " ") + walk::text(tile);
    return joined;
}

// Strings followers out before a walk, as they otherwise start on the player's tile. The tile is
// set first, then the field corrects the position.
void placeAt(Dungeon& field, CEvent* event, const pf::Vec2& tile) {
    event->setPos(tile);
    field.correctionPos(event);
}

// Steps until the player stands still on a tile with nothing left to walk; false past the limit.
bool stepUntilPlayerArrives(WalkField& f, int limit = 200) {
    // The check comes before the step, so a player already at rest costs no update, and callers
    // can count the updates after the arrival.
    for (int i = 0; i < limit; ++i) {
        if (f.field->player->moveData.route.empty() && f.isAtRest(f.field->player)) return true;
        f.step();
    }
    return false;
}

}  // namespace

// ---- taps on free tiles ----

TEST(WalkingTest, ThreeTilesTakeThirteenUpdatesAndEachFollowerTakesTheTileTheOneBeforeItLeft) {
    WalkField f({4, 4});
    f.addFollowers(2);
    Dungeon* field = f.start();
    ASSERT_NE(field, nullptr);
    placeAt(*field, f.follower(1), {3, 4});
    placeAt(*field, f.follower(2), {2, 4});

    f.tap({7, 4});
    EXPECT_EQ(field->cursor->getOpacity(), 255);
    EXPECT_EQ(field->cursor->getPosition(), field->getMapPositionFromTilePos({7, 4}));
    // The first update stands each walker on its own tile, then four updates a tile.
    const std::map<int, std::string> arrivals = {
        {1, "4,4 3,4 2,4"}, {5, "5,4 4,4 3,4"}, {9, "6,4 5,4 4,4"}, {13, "7,4 6,4 5,4"}};
    for (int update = 1; update <= 13; ++update) {
        f.step();
        const auto arrival = arrivals.find(update);
        if (arrival == arrivals.end()) {
            // At 8 of 32 pixels an update, the player is off its tile between arrivals.
            EXPECT_FALSE(f.isAtRest(field->player)) << "update " << update;
            continue;
        }
        EXPECT_EQ(text(tilesOf(field->partyEvents)), arrival->second) << "update " << update;
        for (const CEvent* member : field->partyEvents) EXPECT_TRUE(f.isAtRest(member)) << "update " << update;
        EXPECT_EQ(f.game().map_pos_x, field->player->tilePos.x) << "update " << update;
        EXPECT_EQ(f.game().map_pos_y, 4);
        EXPECT_EQ(f.game().map_direction, field->player->direction);
    }
    EXPECT_EQ(field->player->direction, 3);  // walked to the right
    EXPECT_EQ(field->cursor->getOpacity(), 255);
    f.step();  // the walkers are taken off the list, and the cursor goes
    EXPECT_TRUE(field->movingEvents.empty());
    EXPECT_EQ(field->cursor->getOpacity(), 0);
}

TEST(WalkingTest, FollowersStackedOnThePlayerWaitTheirTurnAndEndAtRestBehindIt) {
    WalkField f({2, 4});
    f.addFollowers(2);
    Dungeon* field = f.start();
    f.tap({5, 4});
    EXPECT_GE(f.walkUntilStill(), 13);
    // The first follower covers two tiles and the second covers one, so each ends where the member
    // before it stood last.
    EXPECT_EQ(text(tilesOf(field->partyEvents)), "5,4 4,4 3,4");
    for (const CEvent* member : field->partyEvents) {
        EXPECT_TRUE(f.isAtRest(member));
        EXPECT_EQ(member->terrainData.stepCount, 1);
    }
}

TEST(WalkingTest, RoutesTakeTheSmallerXFirstAndNeighboursTieUpRightDownLeft) {
    // From (2, 2) to (3, 3) the walk goes down first: (2, 3) has the smaller x.
    {
        WalkField f({2, 2});
        Dungeon* field = f.start();
        f.tap({3, 3});
        f.step(5);
        EXPECT_EQ(text(tileOf(field->player)), "2,3");
        f.walkUntilStill();
        EXPECT_EQ(text(tileOf(field->player)), "3,3");
    }
    // Around a character at (5, 5) that blocks walkers: the first of equally short neighbours in the order up,
    // right, down, left; then the player faces it.
    struct Case {
        pf::Vec2 start;
        pf::Vec2 arrival;
        int facing;
    };
    // Facing is 0 down, 1 up, 2 left, 3 right. From (4, 4) the tiles above and left of (5, 5) are
    // both one step away, and up wins. From (6, 6) right ties with down and wins; from (4, 6) down
    // beats left. From (2, 5) there is no tie, since (4, 5) is nearest.
    for (const Case& c : {Case{{4, 4}, {5, 4}, 0}, Case{{6, 4}, {5, 4}, 0}, Case{{4, 6}, {5, 6}, 1},
                          Case{{6, 6}, {6, 5}, 2}, Case{{2, 5}, {4, 5}, 3}}) {
        WalkField f(c.start);
        f.event(5, {5, 5}).collisionType = 1;
        Dungeon* field = f.start();
        f.tap({5, 5});
        ASSERT_TRUE(stepUntilPlayerArrives(f)) << text(c.start);
        f.step();
        EXPECT_EQ(text(tileOf(field->player)), text(c.arrival)) << text(c.start);
        EXPECT_EQ(field->player->direction, c.facing) << text(c.start);
        EXPECT_EQ(f.lines, (std::vector<std::string>{"#line1 of 5"})) << text(c.start);
    }
}

// ---- taps on events ----

TEST(WalkingTest, AnExaminedCharacterAndThePlayerFaceEachOtherAndLineOneRunsAfterTheArrival) {
    // A fixed character keeps its direction 2 while the player still turns to it; a free one turns
    // to 0, down, toward the player below.
    for (const bool fixed : {false, true}) {
        WalkField f({4, 6});
        testenv::EventRow& row = f.event(5, {4, 4});
        row.direction = 2;
        row.collisionType = 1;
        Dungeon* field = f.start();
        CEvent* character = field->getEvent(5);
        character->isDirectionFixed = fixed;
        f.tap({4, 4});
        // The tap itself chooses the event, which is kept during the walk and run on arrival.
        EXPECT_EQ(field->currentEvent, character);
        // Walk until the update that arrives, run it outside the frame, and see the line wait
        // for the frame's delay.
        f.step(4);
        // One tile takes five updates, so after four the route still holds the destination and the
        // next update is the arriving one.
        ASSERT_FALSE(field->player->moveData.route.empty());
        field->tick(0.01f);
        EXPECT_TRUE(field->player->moveData.route.empty());
        EXPECT_EQ(text(tileOf(field->player)), "4,5");
        EXPECT_TRUE(field->isEventRunning);
        EXPECT_TRUE(f.lines.empty());
        f.step();
        EXPECT_EQ(f.lines, (std::vector<std::string>{"#line1 of 5"}));
        EXPECT_EQ(field->currentLine, 0);
        EXPECT_EQ(field->player->direction, 1);
        EXPECT_EQ(character->direction, fixed ? 2 : 0) << fixed;
        EXPECT_EQ(f.game().map_direction, 1);
        EXPECT_EQ(field->cursor->getOpacity(), 0);
        EXPECT_EQ(field->nextTouchTilePos, pf::Vec2(-1, -1));
    }
}

TEST(WalkingTest, ACounterWithBlockedNeighboursIsReachedFromTwoTilesAway) {
    // The four neighbours of the event are walls. Start type 4 can be spoken to across one of
    // them, so the player stops on (3, 5), two tiles to the left, and faces right; start type 1
    // needs a free neighbour and has none.
    for (const int startType : {4, 1}) {
        WalkField f({2, 5}, 30, 20, {{5, 4}, {6, 5}, {5, 6}, {4, 5}});
        f.event(5, {5, 5}, startType).collisionType = 1;
        Dungeon* field = f.start();
        f.tap({5, 5});
        f.walkUntilStill();
        f.step(2);
        if (startType == 4) {
            EXPECT_EQ(text(tileOf(field->player)), "3,5");
            EXPECT_EQ(field->player->direction, 3);
            EXPECT_EQ(f.lines, (std::vector<std::string>{"#line1 of 5"}));
        } else {
            // No free neighbour: the player stays and nothing starts.
            EXPECT_EQ(text(tileOf(field->player)), "2,5");
            EXPECT_TRUE(f.lines.empty());
            EXPECT_FALSE(field->isEventRunning);
        }
    }
}

TEST(WalkingTest, ATapEventStartsAtOnceWithoutWalking) {
    WalkField f({1, 1});
    f.addFollowers(1);
    f.event(5, {8, 8}, 5);
    Dungeon* field = f.start();
    f.tap({8, 8});
    // The line has run with no update in between: start type 5 goes straight from the tap to its
    // script.
    EXPECT_EQ(f.lines, (std::vector<std::string>{"#line1 of 5"}));
    EXPECT_TRUE(field->isEventRunning);
    EXPECT_TRUE(field->movingEvents.empty());
    EXPECT_EQ(field->cursor->getOpacity(), 0);
    // Twenty updates would take a walking player four tiles on, so staying on (1, 1) shows that no
    // walk was begun.
    f.step(20);
    EXPECT_EQ(text(tileOf(field->player)), "1,1");
}

TEST(WalkingTest, PassableEventsAreTalkedToOnTheirOwnTile) {
    // An examine event that lets walkers pass and blocks nothing (invisible): the walk ends on it
    // and neither turns; so does a tap on the event the player stands on.
    for (const pf::Vec2 start : {pf::Vec2(2, 4), pf::Vec2(5, 4)}) {
        WalkField f(start);
        // Facing left is kept when the player already stands on the event; the walk from (2, 4)
        // turns it right.
        f.game().map_direction = 2;
        f.event(5, {5, 4}).visible = 0;
        Dungeon* field = f.start();
        f.tap({5, 4});
        f.walkUntilStill();
        f.step(2);
        EXPECT_EQ(text(tileOf(field->player)), "5,4") << text(start);
        EXPECT_EQ(f.lines, (std::vector<std::string>{"#line1 of 5"})) << text(start);
        EXPECT_EQ(field->getEvent(5)->direction, 0) << text(start);
        EXPECT_EQ(field->player->direction, start.x == 5 ? 2 : 3) << text(start);
    }
}

TEST(WalkingTest, ATouchEventStartsWhenThePlayerStepsOntoIt) {
    struct Case {
        pf::Vec2 start;
        bool starts;
        const char* end;
    };
    // Starting on the event does not count as stepping onto it, so the second walk runs through to
    // (7, 4). The first is cut short on (5, 4), two tiles before the tapped one.
    for (const Case& c : {Case{{3, 4}, true, "5,4"}, Case{{5, 4}, false, "7,4"}}) {
        WalkField f(c.start);
        f.addFollowers(1);
        f.event(5, {5, 4}, 2).visible = 0;  // invisible: it blocks nothing
        Dungeon* field = f.start();
        f.tap({7, 4});
        int arrival = 0;
        for (; arrival < 100 && tileOf(field->player) != pf::Vec2(5, 4); ++arrival) f.step();
        if (c.starts) {
            EXPECT_TRUE(field->isEventRunning);
            // The rest of the route is dropped, or the player would walk on toward (7, 4) while
            // the script runs.
            EXPECT_TRUE(field->player->moveData.route.empty());
            EXPECT_EQ(field->currentEvent, field->getEvent(5));
            for (const CEvent* member : field->partyEvents) EXPECT_TRUE(f.isAtRest(member));
            f.step(3);
            EXPECT_TRUE(f.lines.empty());  // 0.05 s after the arrival
            f.step();
            EXPECT_EQ(f.lines, (std::vector<std::string>{"#line1 of 5"}));
        } else {
            f.walkUntilStill();
            EXPECT_TRUE(f.lines.empty());
        }
        EXPECT_EQ(text(tileOf(field->player)), c.end) << text(c.start);
    }
}

TEST(WalkingTest, TappedWallsAreFacedFromTheNearestFreeNeighbour) {
    struct Case {
        const char* label;
        pf::Vec2 tapped;
        std::vector<pf::Vec2> walls;
        const char* end;
        int facing;
    };
    // A wall beside the player costs no step, just a turn. For (8, 4) the free neighbour on its
    // left is three steps away and the others at least five, so it is chosen. With the four
    // neighbours walled too, the player neither moves nor turns.
    const std::vector<Case> cases = {
        {"next to the player: turns only", {5, 4}, {{5, 4}}, "4,4", 3},
        {"farther: walks to its left", {8, 4}, {{8, 4}}, "7,4", 3},
        {"walled in: nothing", {8, 4}, {{8, 4}, {8, 3}, {9, 4}, {8, 5}, {7, 4}}, "4,4", 0},
    };
    for (const Case& c : cases) {
        WalkField f({4, 4}, 30, 20, c.walls);
        Dungeon* field = f.start();
        f.tap(c.tapped);
        f.walkUntilStill();
        EXPECT_EQ(text(tileOf(field->player)), c.end) << c.label;
        EXPECT_EQ(field->player->direction, c.facing) << c.label;
        // The tile to face is used up by the turn, and it is also (-1, -1), none, when no walk was
        // possible.
        EXPECT_EQ(field->faceTilePos, pf::Vec2(-1, -1)) << c.label;
        EXPECT_FALSE(field->isEventRunning) << c.label;
    }
}

TEST(WalkingTest, ATapWhileWalkingIsKeptAndTakenUpAtTheNextTile) {
    WalkField f({2, 4});
    Dungeon* field = f.start();
    f.tap({6, 4});
    f.step(2);  // between (2, 4) and (3, 4)
    f.tap({2, 7});
    f.tap({3, 8});  // a second tap in the same frame replaces the first
    EXPECT_EQ(field->nextTouchTilePos, pf::Vec2(3, 8));
    // The route in use is left alone in mid-tile; swapping it here would send the walker off from
    // between two tiles.
    EXPECT_EQ(field->player->moveData.route.front(), pf::Vec2(6, 4));
    // Two updates are done and the first tile ends with the fifth, where the kept tap is used up
    // and becomes the new route.
    f.step(3);
    EXPECT_EQ(text(tileOf(field->player)), "3,4");
    EXPECT_EQ(field->nextTouchTilePos, pf::Vec2(-1, -1));
    EXPECT_EQ(field->player->moveData.route.front(), pf::Vec2(3, 8));
    f.walkUntilStill();
    EXPECT_EQ(text(tileOf(field->player)), "3,8");
    EXPECT_TRUE(f.isAtRest(field->player));
}

// ---- speed ----

TEST(WalkingTest, TheLeadersSpeedTagAndForcedGroundChooseThePartysSpeed) {
    struct Case {
        const char* special;
        bool forced;
        float groundSpeed;
        int updates;  // three tiles
    };
    // Forced ground comes first, then a usable tag, then the ground's speed. Index 9 covers 32
    // pixels an update, so three tiles take 1 + 3 = 4 updates; index 7 covers 8, giving 13; index
    // 5 covers 2, giving 1 + 3 x 16 = 49. An empty tag leaves the ground's 5 in force, while 12
    // and a word both end up at the 8 pixels of index 7.
    const std::vector<Case> cases = {
        {"", false, 7, 13},        {"#移動速さ:9\n", false, 7, 4},  {"#移動速さ:12\n", false, 7, 13},
        {"#移動速さ:速い\n", false, 7, 13}, {"#移動速さ:\n", false, 5, 49},  {"#移動速さ:9\n", true, 5, 49},
        {"#移動速さ:5\n", false, 9, 49}, {"", false, 9, 4},
    };
    for (const Case& c : cases) {
        WalkField f({2, 4});
        f.addFollowers(1);
        Dungeon* field = f.start();
        // The tag is reached by numbers: the party's number names the character, its equip_no
        // names the equipment, and that row's special text holds the tag. The 1 and the 7 must
        // therefore match across the three lists.
        STRUCT_CHARACTER_DATA leader;
        leader.no = 1;
        leader.equip_no = 7;
        STRUCT_EQUIP_DATA boots;
        boots.no = 7;
        boots.qty = 1;
        boots.special = c.special;
        f.game().characters = {leader};
        f.game().equips = {boots};
        f.game().party_nos = {1};
        field->player->terrainData.isForced = c.forced;
        field->player->terrainData.speed = c.groundSpeed;
        f.tap({5, 4});
        int updates = 0;
        while (updates < 100 && tileOf(field->player) != pf::Vec2(5, 4)) {
            f.step();
            ++updates;
        }
        EXPECT_EQ(updates, c.updates) << c.special << " forced " << c.forced;
        EXPECT_TRUE(f.isAtRest(field->player)) << c.special;
        f.walkUntilStill();
        EXPECT_EQ(text(tileOf(f.follower(1))), "4,4") << c.special;
    }
}

TEST(WalkingTest, TheSpeedTableHalvesFromIndexNineDownAndDefaultsToEight) {
    // Index 9 is a full tile of 32 pixels and each index below is half the one above, down to 32 /
    // 512 = 0.0625 at index 0. These are powers of two, so a tile takes a whole number of updates
    // and the exact comparison of floats holds. The indexes outside the table, -1 and 10, give the
    // 8 of index 7.
    const std::vector<std::pair<int, float>> table = {{0, 0.0625f}, {1, 0.125f}, {4, 1}, {6, 4}, {7, 8},
                                                      {8, 16},      {9, 32},     {-1, 8}, {10, 8}};
    for (const auto& [index, pixels] : table) EXPECT_EQ(Dungeon::getMoveDistance(index), pixels) << index;
}

// ---- walking map events and the move command ----

TEST(WalkingTest, AMoveCommandWalksMapEventsOverTheGridAndContinuesWhenTheLastWalkerArrives) {
    WalkField f({2, 2});
    f.event(5, {5, 5}).collisionType = 1;
    f.event(6, {5, 7});  // visible and examined: it blocks its tile while it stands
    Dungeon* field = f.start();
    CEvent* blocking = field->getEvent(5);
    CEvent* passable = field->getEvent(6);
    int calledBack = 0;
    // The walks are set up from within the first line, as a move command would do it, so the
    // script finds walkers under way and waits before its second line.
    f.onLine = [&](const std::string& line) {
        if (line != "#line1 of 5") return true;
        f.walkByScript(blocking, {7, 5});
        // The check point and the call-back name the same tile, which is passed over on the way to
        // (7, 5); the count of 1 below shows that it fires once in passing.
        blocking->moveData.checkPoints = {{6, 5}};
        blocking->moveData.tileCallbacks[{6, 5}].push_back([&] { ++calledBack; });
        f.walkByScript(passable, {6, 7});
        f.walkByScript(field->player, {2, 12});  // across the area: the walk stops on its edge
        return true;
    };
    // The row comes first: mapData[7][5] is the tile (5, 7).
    EXPECT_EQ(field->mapData[5][5], 5);
    EXPECT_EQ(field->mapData[7][5], 6);
    field->setCurrentEvent(blocking);
    field->runEvent();
    ASSERT_TRUE(field->isWaitingMove);

    f.step(5);  // the passable event arrives
    EXPECT_EQ(text(tileOf(passable)), "6,7");
    // Leaving clears the old cell, and the new one stays 0: this event does not mark the tile it
    // arrives on, unlike the one with collisionType 1, which marks (7, 5) below.
    EXPECT_EQ(field->mapData[7][5], 0);
    EXPECT_EQ(field->mapData[7][6], 0);
    f.step(4);
    EXPECT_EQ(text(tileOf(blocking)), "7,5");
    EXPECT_EQ(calledBack, 1);
    EXPECT_EQ(field->mapData[5][5], 0);
    EXPECT_EQ(field->mapData[5][6], 0);
    EXPECT_EQ(field->mapData[5][7], 5);
    EXPECT_EQ(f.lines, (std::vector<std::string>{"#line1 of 5"}));
    EXPECT_TRUE(field->isWaitingMove);

    // The player stops on (2, 9) after 29 updates, scrolls into the next area, and then the script goes on.
    ASSERT_GE(f.walkUntilStill(), 0);
    EXPECT_EQ(text(tileOf(field->player)), "2,10");
    EXPECT_FALSE(field->isWaitingMove);
    EXPECT_EQ(f.lines, (std::vector<std::string>{"#line1 of 5", "#line2 of 5"}));
    // A script still runs at the end of the scroll: the menu bar stays covered.
    EXPECT_TRUE(field->isEventRunning);
    EXPECT_EQ(field->mapMenuLayer->getChildByTag(Dungeon::TAG_BLOCKER)->getOpacity(), 127);
}

TEST(WalkingTest, APausedWalkerHoldsTheMoveCommandUntilItWalksOn) {
    WalkField f({2, 2});
    f.event(5, {5, 5});
    Dungeon* field = f.start();
    CEvent* walker = field->getEvent(5);
    f.onLine = [&](const std::string& line) {
        if (line == "#line1 of 5") {
            f.walkByScript(walker, {7, 5});
            // The paused walker stays on the list of moving events without moving, and while it is
            // there the script does not pass to its second line.
            walker->moveData.isPaused = true;
        }
        return true;
    };
    field->setCurrentEvent(walker);
    field->runEvent();
    f.step(30);
    EXPECT_EQ(text(tileOf(walker)), "5,5");
    EXPECT_EQ(field->movingEvents.size(), 1u);
    EXPECT_EQ(f.lines.size(), 1u);
    walker->moveData.isPaused = false;
    // The pause uses up none of the walk: two tiles still take 9 updates, and the tenth lets the
    // script go on.
    f.step(9);
    EXPECT_EQ(text(tileOf(walker)), "7,5");
    EXPECT_EQ(f.lines.size(), 1u);
    f.step();
    EXPECT_EQ(f.lines, (std::vector<std::string>{"#line1 of 5", "#line2 of 5"}));
}

TEST(WalkingTest, WalkersAlwaysEndOnTheirTileWhateverTheirRouteOrSprite) {
    WalkField f({2, 2});
    f.event(5, {5, 5});
    testenv::EventRow& between = f.event(6, {5, 7});
    between.posX = 5.5;  // half a tile to the right of (5, 7)
    Dungeon* field = f.start();
    CEvent* jumper = field->getEvent(5);
    CEvent* offset = field->getEvent(6);
    f.onLine = [&](const std::string& line) {
        if (line != "#line1 of 5") return true;
        jumper->moveData.route = {{9, 9}, {5, 5}};  // (9, 9) is no neighbour: jumped to
        field->movingEvents.push_back(jumper);
        f.walkByScript(offset, {6, 7});
        return true;
    };
    field->setCurrentEvent(jumper);
    field->runEvent();
    // One update to stand on (5, 5) and one to jump; the distance is not walked in steps.
    f.step(2);
    EXPECT_EQ(text(tileOf(jumper)), "9,9");
    EXPECT_TRUE(f.isAtRest(jumper));
    EXPECT_EQ(field->mapData[9][9], 0);
    f.step(10);
    EXPECT_EQ(text(tileOf(offset)), "6,7");
    const pf::Vec2 plain = Dungeon::convertEventPosition(field->getMapPositionFromTilePos({6, 7}));
    // The half tile, 16 pixels, is kept as an offset from the ordinary sprite position, so the
    // event ends as far to the right of it as it began.
    EXPECT_EQ(offset->getPosition(), plain + pf::Vec2(16, 0));
    EXPECT_EQ(f.lines.back(), "#line2 of 5");

    // A player pushed off its line while walking still ends on its tile.
    field->endEvent();
    f.tap({2, 5});
    f.step(6);
    // Six updates are one tile and a bit, so the push comes in mid-tile. It is sideways, which the
    // walk downward does not undo by itself; the position has to be corrected on arrival.
    field->player->setPositionX(field->player->getPositionX() + 5);
    f.walkUntilStill();
    EXPECT_EQ(text(tileOf(field->player)), "2,5");
    EXPECT_TRUE(f.isAtRest(field->player));
}

TEST(WalkingTest, WalkersStoppedByATapOrByTheirOwnCallBackStandOnATile) {
    WalkField f({2, 2});
    f.event(5, {5, 5});
    f.event(6, {5, 7});
    Dungeon* field = f.start();
    // A map event still walking after its script: a tap stops it on the tile it left.
    CEvent* stray = field->getEvent(5);
    stray->moveData.route = {{7, 5}, {6, 5}, {5, 5}};
    field->movingEvents.push_back(stray);
    f.step(3);
    ASSERT_FALSE(f.isAtRest(stray));
    f.tap({2, 5});
    EXPECT_EQ(text(tileOf(stray)), "5,5");
    EXPECT_TRUE(f.isAtRest(stray));
    EXPECT_TRUE(stray->moveData.route.empty());

    // A tile call-back that ends the walk: the walker stops on that tile.
    CEvent* stopped = field->getEvent(6);
    stopped->moveData.route = {{8, 7}, {7, 7}, {6, 7}, {5, 7}};
    stopped->moveData.checkPoints = {{6, 7}};
    // The call-back empties the route while its owner is being moved, so the move has to look at
    // the route again afterwards instead of heading for the tile that was next.
    stopped->moveData.tileCallbacks[{6, 7}].push_back([stopped] { stopped->moveData.route.clear(); });
    field->movingEvents.push_back(stopped);
    f.walkUntilStill();
    EXPECT_EQ(text(tileOf(stopped)), "6,7");
    EXPECT_TRUE(f.isAtRest(stopped));
}

// ---- the grid and the small operations ----

TEST(WalkingTest, PassableRootsFollowWalkersTheGridAndTheLastEventOnTheTile) {
    WalkField f({2, 2}, 30, 20, {{4, 4}});
    f.event(5, {6, 6}).visible = 0;
    f.event(6, {7, 6});
    f.event(7, {8, 6}).collisionType = 1;
    f.event(8, {9, 6}, 3);  // automatic: never a walk target
    f.event(9, {6, 7}).collisionType = 1;
    f.event(10, {6, 7}).visible = 0;  // the later event on the tile decides
    Dungeon* field = f.start();
    field->setCurrentEvent(nullptr);
    field->endEvent();
    struct Case {
        pf::Vec2 tile;
        bool passable;
    };
    // Columns run from 0 to 29, so -1 and 30 lie just outside. The invisible event and the
    // automatic one let walkers through; the visible examined one and the one with collisionType 1
    // do not.
    for (const Case& c : {Case{{-1, 2}, false}, Case{{30, 2}, false}, Case{{4, 4}, false}, Case{{6, 6}, true},
                          Case{{7, 6}, false}, Case{{8, 6}, false}, Case{{9, 6}, true}, Case{{3, 3}, true}}) {
        EXPECT_EQ(field->isPassableRoot(c.tile), c.passable) << text(c.tile);
    }
    // The grid cell of (6, 7) holds event 9, but the last event standing there is passable.
    field->mapData[7][6] = 0;
    EXPECT_TRUE(field->isPassableRoot({6, 7}));
    // A walker standing on a tile makes it passable, wall or not.
    field->player->setPos({4, 4});
    field->movingEvents.push_back(field->player);
    EXPECT_TRUE(field->isPassableRoot({4, 4}));
    field->movingEvents.clear();

    EXPECT_EQ(field->getEventFromPos({6, 7}), field->getEvent(10));
    EXPECT_EQ(field->getEventFromPos({9, 6}), nullptr);
    EXPECT_EQ(field->getObjFromPos({4, 4}), int(walk::kWall));
    EXPECT_EQ(field->getObjFromPos({-1, 0}), 0);
    EXPECT_EQ(field->getObjFromPos({0, 20}), 0);
    // Fractions do not round up: 19.9 is still in columns 10 to 19, area 1, and row 10 is the
    // first row of area 1.
    EXPECT_EQ(field->getSMapAreaPosFromTilePos({19.9f, 10}), pf::Vec2(1, 1));
}

TEST(WalkingTest, AreaEdgesLieInsideTheMapOnly) {
    WalkField f({2, 2});
    Dungeon* field = f.start();
    struct Case {
        pf::Vec2 tile;
        bool left, right, top, bottom;
    };
    // Edges repeat every ten tiles: a last digit of 0 is left or top, 9 is right or bottom. The
    // outer border is left out because no area lies beyond it, so (0, 0) and (29, 19) are edges of
    // nothing. 19.5 counts as column 19.
    for (const Case& c : {Case{{0, 0}, false, false, false, false}, Case{{10, 10}, true, false, true, false},
                          Case{{9, 9}, false, true, false, true}, Case{{29, 19}, false, false, false, false},
                          Case{{19.5f, 9.5f}, false, true, false, true}, Case{{20, 15}, true, false, false, false}}) {
        EXPECT_EQ(field->isDMapLeftEdge(c.tile), c.left) << text(c.tile);
        EXPECT_EQ(field->isDMapRightEdge(c.tile), c.right) << text(c.tile);
        EXPECT_EQ(field->isDMapTopEdge(c.tile), c.top) << text(c.tile);
        EXPECT_EQ(field->isDMapBottomEdge(c.tile), c.bottom) << text(c.tile);
    }
}

TEST(WalkingTest, ARecomputedCellLeavesOutAsynchronousEventsAsTheMapLoadDoes) {
    struct Case {
        const char* label;
        int collisionType;
        int visible;
        int startType;
        int cell;
    };
    // A collisionType of 1 marks the cell even for an invisible asynchronous event. With 0, the
    // event has to be visible and examined; the automatic and asynchronous ones leave the cell at
    // 0.
    const std::vector<Case> cases = {
        {"visible asynchronous", 0, 1, 6, 0}, {"visible automatic", 0, 1, 3, 0}, {"visible examined", 0, 1, 1, 5},
        {"invisible examined", 0, 0, 1, 0},   {"blocking asynchronous", 1, 0, 6, 5},
    };
    for (const Case& c : cases) {
        WalkField f({2, 2});
        testenv::EventRow& row = f.event(5, {6, 6}, c.startType);
        row.collisionType = c.collisionType;
        row.visible = c.visible;
        f.event(6, {6, 6}).collisionType = 1;  // stands there too, then is disabled
        Dungeon* field = f.start();
        // Both events stand on the tile and the later one holds the cell, so disabling it must
        // leave what event 5 alone gives.
        EXPECT_EQ(field->mapData[6][6], 6) << c.label;
        field->disableEvent(6);
        EXPECT_EQ(field->mapData[6][6], c.cell) << c.label;
        // No event has this number, so a recompute that left the cell untouched when nothing
        // blocks would be noticed.
        field->mapData[6][6] = 99;
        field->updateToCurrentMapData({6, 6});
        EXPECT_EQ(field->mapData[6][6], c.cell) << c.label;
    }
}

TEST(WalkingTest, EventsOutsideTheMapBlockNothingAndTapsNearThemStillWalk) {
    WalkField f({2, 2});
    f.event(5, {-3, 2}).collisionType = 1;
    f.event(6, {40, 25});
    Dungeon* field = f.start();
    EXPECT_FALSE(field->isPassableRoot({-3, 2}));
    // These tiles have no cell in the grid, so the calls must not index it and must leave the list
    // of walkers empty.
    field->updateToCurrentMapData({-3, 2});
    field->searchNextTPosRoute({-3, 2});
    field->searchNextTPosRoute({40, 25});
    EXPECT_TRUE(field->movingEvents.empty());
    f.tap({0, 2});
    f.walkUntilStill();
    EXPECT_EQ(text(tileOf(field->player)), "0,2");
}
