/*
 * Holds the corner points of a picture cut into cells and draws the cells as quads seen in
 * perspective. The constructor lays the corners out and keeps a copy in originals_; setVertex and
 * setTile then change vertices_ alone, and reset copies the originals back. Both vectors share
 * length and order, so one index serves both. Drawing takes the screen position from the moved
 * corner and the texture coordinate from the original one, which makes the picture stretch with
 * the grid.
 */
#include "platform/render/Grid.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/graphics/Texture.h"
#include "platform/render/Renderer.h"

namespace pf {

Grid::Grid(Kind kind, GridSize size, const Rect& area) : kind_(kind), size_(size), area_(area) {
    // A rejected size becomes 0 by 0, so build adds no corners and draw finds no cells. No corner
    // or tile index is valid in such a grid.
    if (size_.empty() || size_.tooLarge()) size_ = {};
    build();
}

Size Grid::cellSize() const {
    if (size_.empty()) return {};
    return {area_.size.width / float(size_.columns), area_.size.height / float(size_.rows)};
}

void Grid::build() {
    vertices_.clear();
    if (size_.empty()) return;
    const Size cell = cellSize();
    auto corner = [&](int x, int y) { return Vec3(area_.minX() + float(x) * cell.width, area_.minY() + float(y) * cell.height); };
    if (kind_ == Kind::Plain) {
        // Columns outside and rows inside, as cornerIndex expects: with 2 rows, corner (1, 2)
        // lands at 1 * 3 + 2 = 5.
        for (int x = 0; x <= size_.columns; ++x) {
            for (int y = 0; y <= size_.rows; ++y) vertices_.push_back(corner(x, y));
        }
    } else {
        // Tiles follow the layout of tileIndex: with 3 rows, tile (1, 2) starts at 4 * (1 * 3 + 2)
        // = 20.
        for (int x = 0; x < size_.columns; ++x) {
            for (int y = 0; y < size_.rows; ++y) {
                for (const Vec3& v : {corner(x, y), corner(x + 1, y), corner(x, y + 1), corner(x + 1, y + 1)}) {
                    vertices_.push_back(v);
                }
            }
        }
    }
    originals_ = vertices_;
}

TileCorners Grid::tile(int x, int y) const {
    const int i = tileIndex(x, y);
    return {vertices_[i], vertices_[i + 1], vertices_[i + 2], vertices_[i + 3]};
}

TileCorners Grid::originalTile(int x, int y) const {
    const int i = tileIndex(x, y);
    return {originals_[i], originals_[i + 1], originals_[i + 2], originals_[i + 3]};
}

void Grid::setTile(int x, int y, const TileCorners& corners) { std::copy(corners.begin(), corners.end(), vertices_.begin() + tileIndex(x, y)); }

void Grid::reset() { vertices_ = originals_; }

float Grid::eyeDistance() const {
    // A field of view of 60 degrees across the area's height.
    return area_.size.height / 2 / std::tan(std::numbers::pi_v<float> / 6);
}

// The offset from the centre grows by eye / (eye - z): z = 0 gives 1, z at half the eye distance
// gives 2, and the clamp stops it at 10.
Vec2 Grid::project(const Vec3& point) const {
    const float eye = eyeDistance();
    // Nothing comes nearer than a tenth of the way, so a wild corner cannot pass the eye.
    const float scale = eye / std::max(eye - point.z, eye / 10);
    const Vec2 centre(area_.midX(), area_.midY());
    return centre + (Vec2(point.x, point.y) - centre) * scale;
}

void Grid::draw(Renderer& renderer, const Node& source, const Texture& picture, Color4B color) const {
    struct Placed {
        Quad quad;
        float depth;
    };
    std::vector<Placed> placed;
    // World y runs up and texture v runs down, so the area's bottom edge maps to v = 1 and its top
    // edge to 0.
    auto uvOf = [&](const Vec3& original) {
        return Vec2((original.x - area_.minX()) / area_.size.width, 1 - (original.y - area_.minY()) / area_.size.height);
    };
    auto add = [&](const TileCorners& now, const TileCorners& original) {
        if (now[0] == now[3] && now[1] == now[2]) return;  // shrunk to a point or a line
        Placed entry{};
        for (int k = 0; k < 4; ++k) entry.quad.corners[k] = {project(now[k]), uvOf(original[k]), color};
        // The mean height of the four corners stands for the whole tile when sorting.
        entry.depth = (now[0].z + now[1].z + now[2].z + now[3].z) / 4;
        placed.push_back(entry);
    };
    for (int x = 0; x < size_.columns; ++x) {
        for (int y = 0; y < size_.rows; ++y) {
            if (kind_ == Kind::Tiled) {
                add(tile(x, y), originalTile(x, y));
            } else {
                add({vertex(x, y), vertex(x + 1, y), vertex(x, y + 1), vertex(x + 1, y + 1)},
                    {originalVertex(x, y), originalVertex(x + 1, y), originalVertex(x, y + 1), originalVertex(x + 1, y + 1)});
            }
        }
    }
    // A stable sort keeps tiles of equal depth in column order, so their overlap does not flicker
    // between frames.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.depth < b.depth; });
    std::vector<Quad> quads;
    quads.reserve(placed.size());
    for (const Placed& entry : placed) quads.push_back(entry.quad);
    renderer.drawQuads({&source, &picture, Sampling::Smooth, nullptr, quads, {}});
}

}  // namespace pf
