#include "field/RouteSearch.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>

namespace {

struct Tile {
    int x = 0;
    int y = 0;
};

Tile tileOf(const pf::Vec2& point) { return {static_cast<int>(point.x), static_cast<int>(point.y)}; }

int manhattan(const Tile& a, const Tile& b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }

// Up, right, down, left.
constexpr Tile kNeighbourSteps[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

}  // namespace

// ---- node sets ----

void RouteNodeSet::reset(int minX, int minY, int width, int height, int startX, int startY) {
    minX_ = minX, minY_ = minY, width_ = width, height_ = height;
    startX_ = startX, startY_ = startY;
    // One slot more, for a start tile outside the rectangle.
    const size_t slots = size_t(width) * size_t(height) + 1;
    nodes_.resize(slots);
    present_.assign(slots, 0);
    count_ = 0;
}

int RouteNodeSet::slotOf(int x, int y) const {
    const int dx = x - minX_;
    const int dy = y - minY_;
    if (dx >= 0 && dy >= 0 && dx < width_ && dy < height_) return dx * height_ + dy;
    return x == startX_ && y == startY_ ? width_ * height_ : -1;
}

void RouteNodeSet::put(const RouteNode& node) {
    const int slot = slotOf(static_cast<int>(node.pos.x), static_cast<int>(node.pos.y));
    if (slot < 0) return;
    if (!present_[size_t(slot)]) ++count_;
    present_[size_t(slot)] = 1;
    nodes_[size_t(slot)] = node;
}

void RouteNodeSet::erase(int x, int y) { eraseSlot(slotOf(x, y)); }

void RouteNodeSet::eraseSlot(int slot) {
    if (!present(slot)) return;
    present_[size_t(slot)] = 0;
    --count_;
}

void RouteOpenSet::reset(int minX, int minY, int width, int height, int startX, int startY) {
    RouteNodeSet::reset(minX, minY, width, height, startX, startY);
    candidates_.clear();
}

void RouteOpenSet::put(const RouteNode& node) {
    RouteNodeSet::put(node);
    const int slot = slotOf(static_cast<int>(node.pos.x), static_cast<int>(node.pos.y));
    if (slot < 0) return;
    candidates_.push_back(uint64_t(uint32_t(node.value())) << 32 | uint32_t(slot));
    std::push_heap(candidates_.begin(), candidates_.end(), std::greater<>());
}

bool RouteOpenSet::takeBest(int limit, RouteNode& best) {
    while (!candidates_.empty()) {
        std::pop_heap(candidates_.begin(), candidates_.end(), std::greater<>());
        const uint64_t candidate = candidates_.back();
        candidates_.pop_back();
        const int value = static_cast<int>(candidate >> 32);
        const int slot = static_cast<int>(candidate & 0xffffffffu);
        if (!present(slot) || nodes_[size_t(slot)].value() != value) continue;
        if (value >= limit) {
            candidates_.push_back(candidate);
            std::push_heap(candidates_.begin(), candidates_.end(), std::greater<>());
            return false;
        }
        best = nodes_[size_t(slot)];
        eraseSlot(slot);
        return true;
    }
    return false;
}

// ---- the search ----

void RouteSearch::prepare(const pf::Vec2& startTile, const pf::Vec2& goalTile, const pf::Vec2& minTile,
                          const pf::Vec2& maxTile, int mapWidth, int mapHeight) {
    const Tile from = tileOf(startTile);
    const Tile to = tileOf(goalTile);
    start = pf::Vec2(float(from.x), float(from.y));
    goal = pf::Vec2(float(to.x), float(to.y));
    minPos = minTile;
    maxPos = maxTile;
    route.clear();

    // Only tiles inside both the bounds and the map are ever entered.
    const Tile low = {std::max(0, static_cast<int>(minTile.x)), std::max(0, static_cast<int>(minTile.y))};
    const Tile high = {std::min(mapWidth - 1, static_cast<int>(maxTile.x)),
                       std::min(mapHeight - 1, static_cast<int>(maxTile.y))};
    const int width = std::max(0, high.x - low.x + 1);
    const int height = std::max(0, high.y - low.y + 1);
    openNodes.reset(low.x, low.y, width, height, from.x, from.y);
    closedNodes.reset(low.x, low.y, width, height, from.x, from.y);

    RouteNode first;
    first.pos = start;
    first.estimate = manhattan(from, to);
    openNodes.put(first);
}

bool RouteSearch::search(const MapGrid& grid, int mapWidth, int mapHeight) {
    const Tile low = tileOf(minPos);
    const Tile high = tileOf(maxPos);
    const Tile target = tileOf(goal);
    const long long tiles = static_cast<long long>(mapWidth) * mapHeight + 1;
    const int limit = static_cast<int>(std::min<long long>(tiles, INT_MAX));

    const auto isEnterable = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= mapWidth || y >= mapHeight) return false;
        if (x < low.x || y < low.y || x > high.x || y > high.y) return false;
        if (size_t(y) >= grid.size() || size_t(x) >= grid[size_t(y)].size()) return false;
        return grid[size_t(y)][size_t(x)] < 1;
    };

    RouteNode current;
    while (openNodes.takeBest(limit, current)) {
        const Tile here = tileOf(current.pos);
        if (!closedNodes.contains(here.x, here.y)) closedNodes.put(current);

        for (const Tile& step : kNeighbourSteps) {
            const Tile next = {here.x + step.x, here.y + step.y};
            if (!isEnterable(next.x, next.y)) continue;
            RouteNode reached;
            reached.pos = pf::Vec2(float(next.x), float(next.y));
            reached.parentPos = current.pos;
            reached.cost = current.cost + 1;
            reached.estimate = manhattan(next, target);

            if (openNodes.contains(next.x, next.y)) {
                if (reached.value() < openNodes.at(next.x, next.y).value()) openNodes.put(reached);
            } else if (closedNodes.contains(next.x, next.y)) {
                if (reached.value() < closedNodes.at(next.x, next.y).value()) {
                    openNodes.put(reached);
                    closedNodes.erase(next.x, next.y);
                }
            } else {
                openNodes.put(reached);
            }
        }
        if (here.x == target.x && here.y == target.y) return true;
    }
    return false;
}

void RouteSearch::trace(const pf::Vec2& tile) {
    pf::Vec2 at = tile;
    while (true) {
        route.push_back(at);
        const Tile here = tileOf(at);
        if (at == start || closedNodes.empty() || !closedNodes.contains(here.x, here.y)) return;
        at = closedNodes.at(here.x, here.y).parentPos;
    }
}

std::vector<pf::Vec2> findRoute(const MapGrid& grid, int mapWidth, int mapHeight, const pf::Vec2& start,
                                const pf::Vec2& goal, const pf::Vec2& minPos, const pf::Vec2& maxPos) {
    RouteSearch search;
    search.prepare(start, goal, minPos, maxPos, mapWidth, mapHeight);
    if (search.search(grid, mapWidth, mapHeight)) search.trace(search.goal);
    return search.route;
}
