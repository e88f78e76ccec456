// A field for walking tests: a map of free tiles with walls where the test says, the player on a
// start tile, followers and map events as the test adds them. After `start` the scene accepts
// taps; `tap` taps a tile through the event dispatcher, `step` runs 0.01-second frames (one
// field update each). Lines offered to the dispatcher are recorded in `lines` (and given to
// `onLine` when set).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/input/EventDispatcher.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/FieldFixture.h"

namespace walk {

inline pf::Vec2 tileOf(const CEvent* event) { return {float(event->tilePos.x), float(event->tilePos.y)}; }

inline std::string text(const pf::Vec2& tile) {
    return std::to_string(int(tile.x)) + "," + std::to_string(int(tile.y));
}

// The hit layer's id for walls: not drawn, and above 0, so the grid blocks it.
constexpr uint32_t kWall = 5;

class WalkField : public testenv::FieldFixture {
public:
    explicit WalkField(pf::Vec2 start = {2, 4}, int width = 30, int height = 20, std::vector<pf::Vec2> walls = {})
        : width_(width), height_(height), walls_(std::move(walls)) {
        game().map_pos_x = start.x;
        game().map_pos_y = start.y;
        writeImage("npc.png", 64, 128);
        addMap({});
        Dungeon::scriptHooks.runLine = [this](Dungeon&, const std::string& line) {
            lines.push_back(line);
            return onLine ? onLine(line) : acceptsLines;
        };
    }

    void addWall(const pf::Vec2& tile) { walls_.push_back(tile); }
    void addFollowers(int count) { game().map_party_file_paths.assign(size_t(count), "hero.png"); }
    // The leader (character 1) wears a piece (number 7) with this special text.
    void wear(const std::string& special) {
        STRUCT_CHARACTER_DATA leader;
        leader.no = 1;
        leader.equip_no = 7;
        STRUCT_EQUIP_DATA piece;
        piece.no = 7;
        piece.qty = 1;
        piece.special = special;
        game().characters = {leader};
        game().equips = {piece};
        game().party_nos = {1};
    }
    // A map event with its script lines; start type 1, visible, passable unless changed.
    testenv::EventRow& event(int no, const pf::Vec2& tile, int startType = 1) {
        testenv::EventRow row;
        row.no = no, row.posX = tile.x, row.posY = tile.y, row.startType = startType;
        row.lines = {"#line1 of " + std::to_string(no), "#line2 of " + std::to_string(no)};
        rows_.push_back(row);
        return rows_.back();
    }

    // Enters and runs past the start delay; the records start empty.
    Dungeon* start() {
        testenv::MapLayer hit = testenv::filledLayer("hit", width_, height_, 0);
        for (const pf::Vec2& wall : walls_) hit.rows[size_t(wall.y)][size_t(wall.x)] = kWall;
        writeMap("field.tmx", width_, height_, {testenv::filledLayer("bg", width_, height_, 1), hit});
        for (const testenv::EventRow& row : rows_) addEvent(row);
        field = enter();
        if (field) runPastStartDelay();
        lines.clear();
        return field;
    }

    pf::Vec2 screenPointOf(const pf::Vec2& tile) const {
        return field->tiledMap->getPosition() + field->getMapPositionFromTilePos(tile);
    }
    // The tap of a finger on the screen point: down and up.
    void tapAt(const pf::Vec2& point) {
        pf::EventDispatcher& dispatcher = pf::Director::instance().getEventDispatcher();
        dispatcher.dispatchTouchBegan(1, point);
        dispatcher.dispatchTouchEnded(1, point);
    }
    void tap(const pf::Vec2& tile) { tapAt(screenPointOf(tile)); }

    // The sprite stands on its tile's point, not between two tiles.
    bool isAtRest(const CEvent* event) const {
        return event->getPosition() ==
               Dungeon::convertEventPosition(field->getMapPositionFromTilePos(tileOf(event)));
    }
    // Steps until nothing walks any more; the number of updates, -1 past the limit.
    int walkUntilStill(int limit = 1000) {
        for (int updates = 0; updates <= limit; ++updates) {
            if (field->movingEvents.empty() && !field->isScrolling) return updates;
            step();
        }
        return -1;
    }
    // The move command's part: a route over the whole map and a walker listed; the test's line
    // hook runs it while a script runs.
    void walkByScript(CEvent* walker, const pf::Vec2& goal) {
        walker->moveData.route = field->getRoute(tileOf(walker), goal);
        field->movingEvents.push_back(walker);
        field->isWaitingMove = true;
    }
    CEvent* follower(size_t index) const { return field->partyEvents.at(index); }

    Dungeon* field = nullptr;
    std::vector<std::string> lines;
    bool acceptsLines = true;
    std::function<bool(const std::string& line)> onLine;

private:
    int width_;
    int height_;
    std::vector<pf::Vec2> walls_;
    std::deque<testenv::EventRow> rows_;  // references to rows stay valid
};

}  // namespace walk
