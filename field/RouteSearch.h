// A* route search over a map's collision grid, tile by tile with four neighbours.
//
// The search is deterministic to the tile: among open nodes of equal value (steps so far plus
// the Manhattan distance to the goal) the one with the smallest x, then the smallest y, is
// expanded first, and neighbours are examined up, right, down, left. Only tiles inside the
// bounds and the map whose grid value is below 1 are entered; the start tile itself is never
// tested. Tile points are whole numbers; fractions are cut off.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Types.h"

// One row per tile row (index = tile y), one cell per tile column (index = tile x).
using MapGrid = std::vector<std::vector<int>>;

struct RouteNode {
    pf::Vec2 pos;
    pf::Vec2 parentPos{-1, -1};  // (-1, -1) for the start
    int cost = 0;                // steps from the start
    int estimate = 0;            // Manhattan distance to the goal
    int value() const { return cost + estimate; }
};

// Search nodes by tile, over the rectangle of tiles a search may enter plus its start tile,
// kept in flat arrays in key order (x, then y).
class RouteNodeSet {
public:
    // Empties the set and spans it over the rectangle (width or height 0 for none).
    void reset(int minX, int minY, int width, int height, int startX, int startY);
    bool contains(int x, int y) const { return present(slotOf(x, y)); }
    // The node of a tile that the set contains.
    const RouteNode& at(int x, int y) const { return nodes_[size_t(slotOf(x, y))]; }
    // Adds or replaces the node of a tile inside the span.
    void put(const RouteNode& node);
    void erase(int x, int y);
    bool empty() const { return count_ == 0; }

protected:
    // Place of a tile in the arrays; -1 outside the span.
    int slotOf(int x, int y) const;
    bool present(int slot) const { return slot >= 0 && present_[size_t(slot)]; }
    void eraseSlot(int slot);

    std::vector<RouteNode> nodes_;
    std::vector<uint8_t> present_;

private:
    int minX_ = 0, minY_ = 0, width_ = 0, height_ = 0;
    int startX_ = 0, startY_ = 0;
    size_t count_ = 0;
};

// The open nodes, which also find the one to expand next.
class RouteOpenSet : public RouteNodeSet {
public:
    void reset(int minX, int minY, int width, int height, int startX, int startY);
    void put(const RouteNode& node);
    // Takes out the node of the smallest value below `limit`, the smallest key among equals;
    // false when no open node is below the limit.
    bool takeBest(int limit, RouteNode& best);

private:
    // Candidates as (value << 32 | slot), a min-heap; entries whose node has left the set or
    // has since been given a smaller value are passed over.
    std::vector<uint64_t> candidates_;
};

// The state of one search; each search starts from scratch but keeps the arrays.
struct RouteSearch {
    RouteOpenSet openNodes;
    RouteNodeSet closedNodes;
    pf::Vec2 start;
    pf::Vec2 goal;
    pf::Vec2 minPos;  // smallest tile x and y that may be entered
    pf::Vec2 maxPos;  // largest, inclusive
    std::vector<pf::Vec2> route;  // the goal first, the start last

    // Empties the state and opens the start node. `mapWidth` and `mapHeight` are the map's
    // size in tiles.
    void prepare(const pf::Vec2& startTile, const pf::Vec2& goalTile, const pf::Vec2& minTile,
                 const pf::Vec2& maxTile, int mapWidth, int mapHeight);
    // Expands nodes until the goal is expanded (true) or nothing is left to expand (false).
    bool search(const MapGrid& grid, int mapWidth, int mapHeight);
    // Builds `route` from the tile back along the closed nodes to the start.
    void trace(const pf::Vec2& tile);
};

// The route from start to goal within the bounds: the goal first, the start last; empty when
// there is none.
std::vector<pf::Vec2> findRoute(const MapGrid& grid, int mapWidth, int mapHeight, const pf::Vec2& start,
                                const pf::Vec2& goal, const pf::Vec2& minPos, const pf::Vec2& maxPos);
