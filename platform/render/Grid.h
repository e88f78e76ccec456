// A picture cut into a grid whose corners move in three dimensions: what grid effects change and
// how the cut picture is drawn.
//
// The grid covers a world rectangle (the design area for a grid node and a transition) with
// columns × rows cells; columns count from the left, rows from the bottom. A plain grid shares
// each corner between the cells around it, so the picture bends as one sheet; a tiled grid gives
// every cell four corners of its own, so its tiles move apart. Each corner keeps its original
// place, which effects read to work out the new one.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Types.h"

namespace pf {

class Node;
class Renderer;
class Texture;

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
};

// The four corners of a tile in the order bottom-left, bottom-right, top-left, top-right.
using TileCorners = std::array<Vec3, 4>;

struct GridSize {
    // More cells than this a side would cost more than a frame to move and draw.
    static constexpr int kMaxSide = 512;
    int columns = 0;
    int rows = 0;
    bool empty() const { return columns <= 0 || rows <= 0; }
    bool tooLarge() const { return columns > kMaxSide || rows > kMaxSide; }
    bool operator==(const GridSize&) const = default;
};

class Grid {
public:
    enum class Kind { Plain, Tiled };
    // An empty or too large size gives a grid without cells.
    Grid(Kind kind, GridSize size, const Rect& area);

    Kind kind() const { return kind_; }
    GridSize size() const { return size_; }
    const Rect& area() const { return area_; }
    Size cellSize() const;

    // Plain grids: the corner at column x, row y (0..columns, 0..rows).
    Vec3 vertex(int x, int y) const { return vertices_[cornerIndex(x, y)]; }
    Vec3 originalVertex(int x, int y) const { return originals_[cornerIndex(x, y)]; }
    void setVertex(int x, int y, const Vec3& v) { vertices_[cornerIndex(x, y)] = v; }

    // Tiled grids: the tile at column x, row y (0..columns - 1, 0..rows - 1).
    TileCorners tile(int x, int y) const;
    TileCorners originalTile(int x, int y) const;
    void setTile(int x, int y, const TileCorners& corners);

    // Every corner back to its original place.
    void reset();

    // The corners projected onto the screen plane: a point above it (z > 0) comes nearer the
    // eye, which looks at the middle of the area from `eyeDistance()` away.
    float eyeDistance() const;
    Vec2 project(const Vec3& point) const;
    // The picture (covering the area) drawn cut by the grid, lower tiles first so that what
    // rose above the plane covers what stayed. A tile shrunk to nothing is not drawn.
    void draw(Renderer& renderer, const Node& source, const Texture& picture, Color4B color) const;

private:
    int cornerIndex(int x, int y) const { return x * (size_.rows + 1) + y; }
    int tileIndex(int x, int y) const { return 4 * (x * size_.rows + y); }
    void build();

    Kind kind_;
    GridSize size_;
    Rect area_;
    std::vector<Vec3> vertices_;
    std::vector<Vec3> originals_;
};

}  // namespace pf
