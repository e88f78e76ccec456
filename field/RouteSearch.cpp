/*
 * Finds a shortest walk between two tiles with A*. `findRoute` runs `prepare`, `search` and
 * `trace` in that order on one fresh `RouteSearch`. The open set, the closed set and the table of
 * enterable tiles all number their slots over the same clipped rectangle, so one slot number means
 * the same tile in each. `search` moves nodes from open to closed until the goal is closed, and
 * `trace` then follows the parents stored there.
 */
#include "field/RouteSearch.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

struct Tile {
    int x = 0;
    int y = 0;
};

Tile tileOf(const pf::Vec2& point) { return {static_cast<int>(point.x), static_cast<int>(point.y)}; }

pf::Vec2 pointOf(int x, int y) { return {float(x), float(y)}; }

// With four-way steps of cost 1 this never exceeds the steps really left, which is why the first
// arrival at the goal is a shortest one.
int manhattan(int x, int y, const Tile& to) { return std::abs(to.x - x) + std::abs(to.y - y); }

// Up, right, down, left.
constexpr Tile kNeighbourSteps[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// The bounds cut to the map.
struct Span {
    // Both corners are inclusive: 3 to 5 is three tiles wide. A high corner below the low one
    // gives size 0, not a negative size.
    Tile low, high;
    int width() const { return std::max(0, high.x - low.x + 1); }
    int height() const { return std::max(0, high.y - low.y + 1); }
};

// On a map 10 tiles wide, bounds of -2 to 12 become 0 to 9.
Span spanOf(const pf::Vec2& minPos, const pf::Vec2& maxPos, int mapWidth, int mapHeight) {
    return {{std::max(0, static_cast<int>(minPos.x)), std::max(0, static_cast<int>(minPos.y))},
            {std::min(mapWidth - 1, static_cast<int>(maxPos.x)), std::min(mapHeight - 1, static_cast<int>(maxPos.y))}};
}

}  // namespace

// ---- node sets ----

void RouteNodeSet::reset(int minX, int minY, int width, int height, int startX, int startY) {
    minX_ = minX, minY_ = minY, width_ = width, height_ = height;
    startX_ = startX, startY_ = startY;
    // One slot more, for a start tile outside the rectangle.
    const size_t slots = size_t(width) * size_t(height) + 1;
    // Old nodes stay in the array; only `present_` tells which entries count.
    entries_.resize(slots);
    present_.assign(slots, 0);
    count_ = 0;
}

// The tile must be in the set, because `slotOf` may return -1, which is no valid index.
RouteNode RouteNodeSet::at(int x, int y) const {
    const Entry& e = entries_[size_t(slotOf(x, y))];
    return {pointOf(e.x, e.y), pointOf(e.parentX, e.parentY), e.cost, e.estimate};
}

void RouteOpenSet::reset(int minX, int minY, int width, int height, int startX, int startY, int firstValue) {
    RouteNodeSet::reset(minX, minY, width, height, startX, startY);
    for (SlotBits& slots : slotsByValue_) slots.reset(size_t(width) * size_t(height) + 1);
    lowestValue_ = firstValue;
}

// Scans the three values that can be open, starting at the lowest. From 7 these are 7, 8 and 9,
// held in slot sets 1, 2 and 0.
bool RouteOpenSet::takeBest(int limit, int& slot, Entry& best) {
    for (int value = lowestValue_; value < lowestValue_ + kValues; ++value) {
        SlotBits& slots = slotsOf(value);
        if (slots.empty()) continue;
        lowestValue_ = value;
        // The node stays open here; the search ends because no open node has a smaller value.
        if (value >= limit) return false;
        slot = slots.lowest();
        slots.erase(slot);
        best = entryAt(slot);
        // Clears the node's presence as well as its bit above. Otherwise a later `put` on this
        // slot would erase the bit a second time and spoil the count.
        erase(slot);
        return true;
    }
    return false;
}

// ---- the search ----

void RouteSearch::prepare(const pf::Vec2& startTile, const pf::Vec2& goalTile, const pf::Vec2& minTile,
                          const pf::Vec2& maxTile, int mapWidth, int mapHeight) {
    const Tile from = tileOf(startTile);
    const Tile to = tileOf(goalTile);
    start = pointOf(from.x, from.y);
    goal = pointOf(to.x, to.y);
    minPos = minTile;
    maxPos = maxTile;
    route.clear();

    // Only tiles inside both the bounds and the map are ever entered.
    const Span span = spanOf(minTile, maxTile, mapWidth, mapHeight);
    const RouteNodeSet::Entry first = {from.x, from.y, 0, manhattan(from.x, from.y, to), -1, -1};
    // The start has cost 0, so its estimate is its whole value.
    openNodes.reset(span.low.x, span.low.y, span.width(), span.height(), from.x, from.y, first.estimate);
    closedNodes.reset(span.low.x, span.low.y, span.width(), span.height(), from.x, from.y);
    // Must follow the resets, since `slotOf` depends on the new span.
    openNodes.put(openNodes.slotOf(from.x, from.y), first);
}

bool RouteSearch::search(const MapGrid& grid, int mapWidth, int mapHeight) {
    const Span span = spanOf(minPos, maxPos, mapWidth, mapHeight);
    const int width = span.width();
    const int height = span.height();
    // Equals the extra slot `slotOf` gives such a start.
    const int outsideSlot = width * height;  // a start outside the span
    const Tile target = tileOf(goal);
    const long long tiles = static_cast<long long>(mapWidth) * mapHeight + 1;
    // A 20 x 15 map gives 301. The product is formed in 64 bits so that it cannot overflow before
    // the cut to INT_MAX.
    const int limit = static_cast<int>(std::min<long long>(tiles, INT_MAX));

    // Which tiles of the span may be entered: inside the grid and free.
    enterable_.assign(size_t(outsideSlot) + 1, 0);
    for (int dx = 0; dx < width; ++dx) {
        for (int dy = 0; dy < height; ++dy) {
            const size_t x = size_t(span.low.x + dx), y = size_t(span.low.y + dy);
            // Uses the slot order of `slotOf`. Missing rows or cells count as blocked, so a grid
            // smaller than the map is never read past its end.
            enterable_[size_t(dx * height + dy)] = y < grid.size() && x < grid[y].size() && grid[y][x] < 1;
        }
    }

    int slot = RouteNodeSet::kNoSlot;
    RouteNodeSet::Entry current{};
    while (openNodes.takeBest(limit, slot, current)) {
        if (!closedNodes.has(slot)) closedNodes.put(slot, current);
        // Neighbours up, right, down, left, found by slot: a column of the span is `height` slots.
        const int dx = current.x - span.low.x;
        const int dy = current.y - span.low.y;
        const bool inSpan = slot != outsideSlot;
        // With height 5, slot 13 (dx 2, dy 3) has neighbours 12, 18, 14 and 8. The edge tests
        // matter because slot 14 plus 1 would be the top of the next column.
        const int neighbours[4] = {
            inSpan ? (dy > 0 ? slot - 1 : -1) : openNodes.slotOf(current.x, current.y - 1),
            inSpan ? (dx < width - 1 ? slot + height : -1) : openNodes.slotOf(current.x + 1, current.y),
            inSpan ? (dy < height - 1 ? slot + 1 : -1) : openNodes.slotOf(current.x, current.y + 1),
            inSpan ? (dx > 0 ? slot - height : -1) : openNodes.slotOf(current.x - 1, current.y),
        };
        for (int i = 0; i < 4; ++i) {
            const int next = neighbours[i];
            if (next < 0 || next == outsideSlot || !enterable_[size_t(next)]) continue;
            const int x = current.x + kNeighbourSteps[i].x;
            const int y = current.y + kNeighbourSteps[i].y;
            const int estimate = manhattan(x, y, target);
            const int value = current.cost + 1 + estimate;
            const bool isOpen = openNodes.has(next);
            const bool isClosed = !isOpen && closedNodes.has(next);
            // A tile's estimate is fixed, so this compares costs. On a tie the earlier parent
            // stays, which keeps the choice between equal routes repeatable.
            if (isOpen && value >= openNodes.valueAt(next)) continue;
            if (isClosed && value >= closedNodes.valueAt(next)) continue;
            // New, improved or reopened.
            openNodes.put(next, {x, y, current.cost + 1, estimate, current.x, current.y});
            // Keeps a tile in one set at a time.
            if (isClosed) closedNodes.erase(next);
        }
        // The goal was closed at the top of this pass, so `trace` can find its parent.
        if (current.x == target.x && current.y == target.y) return true;
    }
    return false;
}

void RouteSearch::trace(const pf::Vec2& tile) {
    Tile at = tileOf(tile);
    const Tile from = tileOf(start);
    while (true) {
        route.push_back(pointOf(at.x, at.y));
        const int slot = closedNodes.slotOf(at.x, at.y);
        // A tile that was never closed ends the walk too, leaving only the points pushed so far.
        if ((at.x == from.x && at.y == from.y) || closedNodes.empty() || !closedNodes.has(slot)) return;
        const RouteNodeSet::Entry& entry = closedNodes.entryAt(slot);
        at = {entry.parentX, entry.parentY};
    }
}

std::vector<pf::Vec2> findRoute(const MapGrid& grid, int mapWidth, int mapHeight, const pf::Vec2& start,
                                const pf::Vec2& goal, const pf::Vec2& minPos, const pf::Vec2& maxPos) {
    RouteSearch search;
    search.prepare(start, goal, minPos, maxPos, mapWidth, mapHeight);
    // Without a route the list stays empty as `prepare` left it. When start and goal are the same
    // tile it holds that one point, even if the tile is blocked.
    if (search.search(grid, mapWidth, mapHeight)) search.trace(search.goal);
    return search.route;
}
