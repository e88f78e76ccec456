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

// Search nodes by tile, over the rectangle of tiles a search may enter plus its start tile.
// They are kept in flat arrays whose slots run in key order (x, then y); the open and the
// closed set of a search span the same slots.
class RouteNodeSet {
public:
    static constexpr int kNoSlot = -1;

    // A node in whole tiles.
    struct Entry {
        int x, y;
        int cost, estimate;
        int parentX, parentY;
    };

    // Empties the set and spans it over the rectangle (width or height 0 for none).
    void reset(int minX, int minY, int width, int height, int startX, int startY);

    // The slot of a tile; kNoSlot outside the span.
    int slotOf(int x, int y) const {
        const int dx = x - minX_;
        const int dy = y - minY_;
        if (dx >= 0 && dy >= 0 && dx < width_ && dy < height_) return dx * height_ + dy;
        return x == startX_ && y == startY_ ? width_ * height_ : kNoSlot;
    }
    bool has(int slot) const { return slot >= 0 && present_[size_t(slot)]; }
    bool empty() const { return count_ == 0; }

    // Adds or replaces the node of a slot of the span.
    void put(int slot, const Entry& entry) {
        if (!present_[size_t(slot)]) ++count_;
        present_[size_t(slot)] = 1;
        entries_[size_t(slot)] = entry;
    }
    void erase(int slot) {
        if (!has(slot)) return;
        present_[size_t(slot)] = 0;
        --count_;
    }

    const Entry& entryAt(int slot) const { return entries_[size_t(slot)]; }
    int valueAt(int slot) const { return entries_[size_t(slot)].cost + entries_[size_t(slot)].estimate; }
    bool contains(int x, int y) const { return has(slotOf(x, y)); }
    // The node of a tile that the set holds.
    RouteNode at(int x, int y) const;

private:
    std::vector<Entry> entries_;
    std::vector<uint8_t> present_;
    int minX_ = 0, minY_ = 0, width_ = 0, height_ = 0;
    int startX_ = 0, startY_ = 0;
    size_t count_ = 0;
};

// A set of slots as bits. The lowest slot is looked for from the first word that may hold
// one; inserting below it moves that word back.
class SlotBits {
public:
    void reset(size_t slots) {
        words_.assign((slots + 63) / 64, 0);
        firstWord_ = words_.size();
        count_ = 0;
    }
    void insert(int slot) {
        const size_t word = size_t(slot) / 64;
        words_[word] |= uint64_t(1) << (slot % 64);
        if (word < firstWord_) firstWord_ = word;
        ++count_;
    }
    void erase(int slot) {
        words_[size_t(slot) / 64] &= ~(uint64_t(1) << (slot % 64));
        --count_;
    }
    // The lowest slot of a set that is not empty.
    int lowest() {
        while (words_[firstWord_] == 0) ++firstWord_;
        return static_cast<int>(firstWord_ * 64 + size_t(__builtin_ctzll(words_[firstWord_])));
    }
    bool empty() const { return count_ == 0; }

private:
    std::vector<uint64_t> words_;
    size_t firstWord_ = 0;  // no word before it holds a slot
    size_t count_ = 0;
};

// The open nodes, which also find the one to expand next. With steps of 1 and a Manhattan
// estimate, a node reached from the node last taken has its value or one up to 2 more, so the
// open nodes hold at most three values at a time: one set of slots per value, whose lowest slot
// is the smallest key.
class RouteOpenSet : public RouteNodeSet {
public:
    // `firstValue` is the value of the first node put.
    void reset(int minX, int minY, int width, int height, int startX, int startY, int firstValue);
    // Every value lies within 2 of the value of the node last taken (or of `firstValue`).
    void put(int slot, const Entry& entry) {
        if (has(slot)) slotsOf(valueAt(slot)).erase(slot);
        RouteNodeSet::put(slot, entry);
        slotsOf(entry.cost + entry.estimate).insert(slot);
    }
    // Takes out the node of the smallest value below `limit`, the smallest key among equals;
    // false when no open node is below the limit.
    bool takeBest(int limit, int& slot, Entry& best);

private:
    static constexpr int kValues = 3;

    SlotBits& slotsOf(int value) { return slotsByValue_[size_t(value % kValues)]; }

    SlotBits slotsByValue_[kValues];
    int lowestValue_ = 0;  // no open node has a smaller value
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

private:
    std::vector<uint8_t> enterable_;  // by slot, filled for each search
};

// The route from start to goal within the bounds: the goal first, the start last; empty when
// there is none.
std::vector<pf::Vec2> findRoute(const MapGrid& grid, int mapWidth, int mapHeight, const pf::Vec2& start,
                                const pf::Vec2& goal, const pf::Vec2& minPos, const pf::Vec2& maxPos);
