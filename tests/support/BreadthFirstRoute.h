// A plain breadth-first search over the same grid and bounds as the field's route search: the
// second opinion on route lengths in the tests, and the yardstick of the benchmark.
#pragma once

#include <algorithm>
#include <vector>

#include "field/RouteSearch.h"

namespace testsupport {

// A shortest route from start to goal, goal first and start last; empty when there is none.
// Like the route search, it never tests the start tile and enters only tiles inside the bounds
// and the map whose grid value is below 1.
class BreadthFirstRoute {
public:
    std::vector<pf::Vec2> find(const MapGrid& grid, int mapWidth, int mapHeight, const pf::Vec2& start,
                               const pf::Vec2& goal, const pf::Vec2& minPos, const pf::Vec2& maxPos) {
        const int minX = std::max(0, int(minPos.x)), minY = std::max(0, int(minPos.y));
        const int maxX = std::min(mapWidth - 1, int(maxPos.x)), maxY = std::min(mapHeight - 1, int(maxPos.y));
        const int width = std::max(0, maxX - minX + 1), height = std::max(0, maxY - minY + 1);
        const int outsideSlot = width * height;  // the start may lie outside the bounds
        const int startX = int(start.x), startY = int(start.y);
        const auto slotOf = [&](int x, int y) {
            if (x >= minX && y >= minY && x <= maxX && y <= maxY) return (y - minY) * width + (x - minX);
            return x == startX && y == startY ? outsideSlot : -1;
        };
        const int startSlot = slotOf(startX, startY);
        const auto enterable = [&](int x, int y) {
            return x >= minX && y >= minY && x <= maxX && y <= maxY && size_t(y) < grid.size() &&
                   size_t(x) < grid[size_t(y)].size() && grid[size_t(y)][size_t(x)] < 1;
        };

        parent_.assign(size_t(outsideSlot) + 1, kUnseen);
        queue_.clear();
        queue_.push_back(startSlot);
        parent_[size_t(startSlot)] = startSlot;
        positions_.assign(size_t(outsideSlot) + 1, pf::Vec2());
        positions_[size_t(startSlot)] = pf::Vec2(float(startX), float(startY));
        const int goalSlot = slotOf(int(goal.x), int(goal.y));
        for (size_t next = 0; next < queue_.size(); ++next) {
            const int slot = queue_[next];
            if (slot == goalSlot) return routeTo(goalSlot, startSlot);
            const pf::Vec2 at = positions_[size_t(slot)];
            static constexpr int steps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            for (const auto& step : steps) {
                const int x = int(at.x) + step[0], y = int(at.y) + step[1];
                if (!enterable(x, y)) continue;
                const int neighbour = slotOf(x, y);
                if (parent_[size_t(neighbour)] != kUnseen) continue;
                parent_[size_t(neighbour)] = slot;
                positions_[size_t(neighbour)] = pf::Vec2(float(x), float(y));
                queue_.push_back(neighbour);
            }
        }
        return {};
    }

private:
    static constexpr int kUnseen = -1;

    std::vector<pf::Vec2> routeTo(int goalSlot, int startSlot) const {
        std::vector<pf::Vec2> route;
        for (int slot = goalSlot;; slot = parent_[size_t(slot)]) {
            route.push_back(positions_[size_t(slot)]);
            if (slot == startSlot) return route;
        }
    }

    std::vector<int> parent_;
    std::vector<int> queue_;
    std::vector<pf::Vec2> positions_;
};

}  // namespace testsupport
