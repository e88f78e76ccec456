/*
 * Walks a party to the edges of its ten by ten tile map area and checks the scroll that follows.
 * Two tests tap a tile and step the field until it is still; the last puts a one-tile route on the
 * player by hand and adds it to the moving events. The player's new tile is stored while the map
 * is still sliding, taps are refused until it rests, and the work due on arrival runs at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/input/Menu.h"
#include "tests/field/WalkField.h"

using walk::text;
using walk::tileOf;
using walk::WalkField;

namespace {

using Lines = std::vector<std::string>;

pf::Node* menuBlocker(const Dungeon& field) { return field.mapMenuLayer->getChildByTag(Dungeon::TAG_BLOCKER); }
pf::Node* nameBlocker(const Dungeon& field) { return field.mapNameLayer->getChildByTag(Dungeon::TAG_BLOCKER); }
pf::Node* nameLabel(const Dungeon& field) { return field.mapNameLayer->getChildByTag(Dungeon::TAG_MAP_NAME_LABEL); }

}  // namespace

// On a 30 x 20 map: three areas across, two down.
TEST(ScrollingTest, AWalkEndingOnAnAreaEdgeScrollsToTheNextAreaButNotOffTheMap) {
    struct Case {
        const char* label;
        pf::Vec2 start;
        pf::Vec2 tapped;
        const char* end;
        std::vector<pf::Vec2> walls;
    };
    // A corner tile lies on two edges, so the longer leg of the walk decides: (6, 9) to (9, 9) is
    // three across and none down, so the scroll goes right. Two across and two down is even, and
    // the last facing decides; the wall on (8, 9) forces the final step to come down from (9, 8).
    // A wall beyond the chosen edge hands the scroll to the other edge, and two walls cancel it.
    const std::vector<Case> cases = {
        {"right edge", {7, 4}, {9, 4}, "10,4", {}},
        {"left edge", {12, 4}, {10, 4}, "9,4", {}},
        {"bottom edge", {4, 7}, {4, 9}, "4,10", {}},
        {"top edge", {4, 12}, {4, 10}, "4,9", {}},
        {"left side of the map", {3, 4}, {0, 4}, "0,4", {}},
        {"right side of the map", {27, 4}, {29, 4}, "29,4", {}},
        {"bottom of the map", {4, 17}, {4, 19}, "4,19", {}},
        {"wall across the edge", {7, 4}, {9, 4}, "9,4", {{10, 4}}},
        {"corner, farther across", {6, 9}, {9, 9}, "10,9", {}},
        {"corner, farther down", {9, 6}, {9, 9}, "9,10", {}},
        {"corner, wall across", {6, 9}, {9, 9}, "9,10", {{10, 9}}},
        {"corner, both blocked", {6, 9}, {9, 9}, "9,9", {{10, 9}, {9, 10}}},
        {"corner, even, facing right", {7, 7}, {9, 9}, "10,9", {}},
        {"corner, even, facing down", {7, 7}, {9, 9}, "9,10", {{8, 9}}},
        {"corner, even, facing down, wall below", {7, 7}, {9, 9}, "10,9", {{8, 9}, {9, 10}}},
    };
    for (const Case& c : cases) {
        WalkField f(c.start, 30, 20, c.walls);
        f.addFollowers(1);
        Dungeon* field = f.start();
        ASSERT_NE(field, nullptr) << c.label;
        f.tap(c.tapped);
        ASSERT_GE(f.walkUntilStill(), 0) << c.label;
        const pf::Vec2 end = tileOf(field->player);
        EXPECT_EQ(text(end), c.end) << c.label;
        EXPECT_EQ(field->tiledMap->getPosition(), field->getTileMapPositionFromPos(end)) << c.label;
        EXPECT_TRUE(f.isAtRest(field->player)) << c.label;
        EXPECT_EQ(f.game().map_pos_x, end.x) << c.label;
        EXPECT_EQ(f.game().map_pos_y, end.y) << c.label;
        EXPECT_EQ(f.game().map_direction, field->player->direction) << c.label;
        // A scroll puts the follower on the edge tile; otherwise it stands right behind.
        const pf::Vec2 behind = tileOf(f.follower(1)) - end;
        if (end != c.tapped) {
            EXPECT_EQ(tileOf(f.follower(1)), c.tapped) << c.label;
        } else {
            EXPECT_EQ(std::abs(behind.x) + std::abs(behind.y), 1) << c.label;
        }
    }
}

TEST(ScrollingTest, HalfASecondOfScrollCoversTheBandsRefusesTapsAndThenUncoversThem) {
    WalkField f({7, 4});
    f.addFollowers(2);
    Dungeon* field = f.start();
    f.step(200);  // the map name has faded in
    ASSERT_EQ(nameLabel(*field)->getOpacity(), 255);
    const pf::Vec2 before = field->tiledMap->getPosition();
    f.tap({9, 4});
    int updates = 0;
    while (!field->isScrolling && updates < 100) {
        f.step();
        ++updates;
    }
    ASSERT_TRUE(field->isScrolling);
    // Two tiles at the default speed: one update to stand on the start tile, then four a tile, 1 +
    // 2 x 4 = 9.
    EXPECT_EQ(updates, 9);
    // The new tile is stored at once, so a save now restores the player in the new area.
    EXPECT_EQ(text(tileOf(field->player)), "10,4");
    EXPECT_EQ(f.game().map_pos_x, 10);
    EXPECT_EQ(f.game().map_direction, 3);
    EXPECT_EQ(text(tileOf(f.follower(1))), "9,4");
    EXPECT_EQ(text(tileOf(f.follower(2))), "8,4");
    // Drops the calls made during the walk, so those found below come from the scroll.
    LaterWorkStubs::calls.clear();

    f.step(24);
    EXPECT_TRUE(field->isScrolling);
    const pf::Vec2 during = field->tiledMap->getPosition();
    EXPECT_LT(during.x, before.x);
    EXPECT_GT(during.x, before.x - 320);
    EXPECT_TRUE(dynamic_cast<pf::Menu*>(menuBlocker(*field))->isEnabled());
    EXPECT_EQ(menuBlocker(*field)->getOpacity(), 127);
    EXPECT_EQ(nameBlocker(*field)->getOpacity(), 127);
    EXPECT_EQ(nameLabel(*field)->getOpacity(), 255);  // the name is left as it is
    f.tap({12, 6});
    // (-1, -1) means no tap is kept: one made in mid-scroll is dropped, not held for later.
    EXPECT_EQ(field->nextTouchTilePos, pf::Vec2(-1, -1));
    EXPECT_TRUE(WalkField::laterCalls("run").empty());

    f.step(24);
    EXPECT_TRUE(field->isScrolling);
    f.step();
    EXPECT_FALSE(field->isScrolling);
    // An area is ten tiles of 32 pixels; the map slides left by these 320 as the player goes
    // right.
    EXPECT_EQ(field->tiledMap->getPosition(), before - pf::Vec2(320, 0));
    for (const CEvent* member : field->partyEvents) EXPECT_TRUE(f.isAtRest(member));
    EXPECT_FALSE(dynamic_cast<pf::Menu*>(menuBlocker(*field))->isEnabled());
    EXPECT_EQ(menuBlocker(*field)->getOpacity(), 0);
    EXPECT_EQ(nameBlocker(*field)->getOpacity(), 0);
    EXPECT_EQ(nameLabel(*field)->getOpacity(), 255);
    EXPECT_EQ(WalkField::laterCalls("run"), (Lines{"runTerrainEffectEvent", "runAsyncEvent"}));
    EXPECT_EQ(WalkField::laterCalls("proceed"), (Lines{"proceedTmpEnemyRestoreCount false"}));
    // Each filtered list shows the order within its own prefix, so the order between the two kinds
    // is read from the unfiltered log.
    EXPECT_LT(std::find(LaterWorkStubs::calls.begin(), LaterWorkStubs::calls.end(), "runAsyncEvent"),
              std::find(LaterWorkStubs::calls.begin(), LaterWorkStubs::calls.end(), "proceedTmpEnemyRestoreCount false"));

    // The next tap walks in the new area.
    f.tap({12, 6});
    f.walkUntilStill();
    EXPECT_EQ(text(tileOf(field->player)), "12,6");
}

TEST(ScrollingTest, AWalkThatDoesNotTurnTheWalkerKeepsTheCursorAndTheFacing) {
    WalkField f({9, 4});
    Dungeon* field = f.start();
    field->player->setDirection(0);
    // The single tile of the route is the one the player stands on, at the right edge, so the
    // first update already arrives and starts the scroll.
    field->player->moveData.route = {{9, 4}};
    field->player->moveData.isTurnToMove = false;
    field->movingEvents.push_back(field->player);
    field->cursor->setOpacity(255);
    f.step();
    ASSERT_TRUE(field->isScrolling);
    EXPECT_EQ(field->player->direction, 0);
    EXPECT_EQ(field->cursor->getOpacity(), 255);
}
