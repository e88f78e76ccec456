#include "platform/actions/GridActions.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <random>

#include "platform/graphics/GridNode.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"

namespace pf {
namespace grid {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

class PlainEffect : public GridEffect {
public:
    explicit PlainEffect(GridSize size) : size_(size) {}
    Grid::Kind kind() const override { return Grid::Kind::Plain; }
    GridSize size() const override { return size_; }

private:
    GridSize size_;
};

class TiledEffect : public GridEffect {
public:
    explicit TiledEffect(GridSize size) : size_(size) {}
    Grid::Kind kind() const override { return Grid::Kind::Tiled; }
    GridSize size() const override { return size_; }

protected:
    template <class F>
    static void forEachTile(const Grid& grid, F&& f) {
        for (int x = 0; x < grid.size().columns; ++x) {
            for (int y = 0; y < grid.size().rows; ++y) f(x, y);
        }
    }

private:
    GridSize size_;
};

float offsetUpTo(int range) { return float(Random::uniformInt(-range, range)); }

class PageTurn final : public PlainEffect {
public:
    using PlainEffect::PlainEffect;
    void update(Grid& grid, float progress) override {
        // The roll's axis is at right angles to `across`, which points from the bottom-left
        // corner a little steeper than the bottom edge, so the top-right corner lifts first.
        const float angle = kPi / 7;
        const Vec2 across(std::cos(angle), std::sin(angle));
        const Rect& area = grid.area();
        const float radius = std::min(area.size.width, area.size.height) / 6;
        const float farthest = area.size.width * across.x + area.size.height * across.y;
        const float axis = farthest - progress * (farthest + kPi * radius);
        for (int x = 0; x <= grid.size().columns; ++x) {
            for (int y = 0; y <= grid.size().rows; ++y) {
                const Vec3 original = grid.originalVertex(x, y);
                const float along = (original.x - area.minX()) * across.x + (original.y - area.minY()) * across.y;
                const float past = along - axis;
                if (past <= 0) {
                    grid.setVertex(x, y, original);
                    continue;
                }
                const float turned = past / radius;
                float newAlong = 0, height = 0;
                if (turned <= kPi) {
                    newAlong = axis + radius * std::sin(turned);
                    height = radius * (1 - std::cos(turned));
                } else {
                    newAlong = axis - (past - kPi * radius);
                    height = 2 * radius;
                }
                const float shift = newAlong - along;
                grid.setVertex(x, y, {original.x + across.x * shift, original.y + across.y * shift, height});
            }
        }
    }
};

class Shaky3D final : public PlainEffect {
public:
    Shaky3D(GridSize size, int range, bool shakeZ) : PlainEffect(size), range_(range), shakeZ_(shakeZ) {}
    void update(Grid& grid, float) override {
        for (int x = 0; x <= grid.size().columns; ++x) {
            for (int y = 0; y <= grid.size().rows; ++y) {
                const float dx = offsetUpTo(range_), dy = offsetUpTo(range_);
                const float dz = shakeZ_ ? offsetUpTo(range_) : 0;
                grid.setVertex(x, y, grid.originalVertex(x, y) + Vec3(dx, dy, dz));
            }
        }
    }

private:
    int range_;
    bool shakeZ_;
};

class ShatteredTiles3D final : public TiledEffect {
public:
    ShatteredTiles3D(GridSize size, int range, bool shatterZ) : TiledEffect(size), range_(range), shatterZ_(shatterZ) {}
    void start(const Grid&) override { shattered_ = false; }
    void update(Grid& grid, float) override {
        if (std::exchange(shattered_, true)) return;
        forEachTile(grid, [&](int x, int y) {
            TileCorners corners = grid.originalTile(x, y);
            for (Vec3& corner : corners) {
                const float dx = offsetUpTo(range_), dy = offsetUpTo(range_);
                corner = corner + Vec3(dx, dy, shatterZ_ ? offsetUpTo(range_) : 0);
            }
            grid.setTile(x, y, corners);
        });
    }

private:
    int range_;
    bool shatterZ_;
    bool shattered_ = false;
};

TileCorners movedBy(TileCorners corners, const Vec3& offset) {
    for (Vec3& corner : corners) corner = corner + offset;
    return corners;
}

// The tile's corners pulled towards its centre: 1 leaves it whole, 0 shrinks it to a point.
TileCorners shrunk(const TileCorners& corners, float scale) {
    const Vec3 centre = (corners[0] + corners[3]) * 0.5f;
    TileCorners result;
    for (int k = 0; k < 4; ++k) result[k] = centre + (corners[k] - centre) * scale;
    return result;
}

std::vector<int> tileOrder(const GridSize& size) {
    std::vector<int> order(size_t(size.columns) * size_t(size.rows));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

class ShuffleTiles final : public TiledEffect {
public:
    ShuffleTiles(GridSize size, unsigned seed) : TiledEffect(size), seed_(seed) {}
    void start(const Grid& grid) override {
        destinations_ = tileOrder(grid.size());
        std::mt19937 generator(seed_);
        std::shuffle(destinations_.begin(), destinations_.end(), generator);
    }
    void update(Grid& grid, float progress) override {
        const Size cell = grid.cellSize();
        const int rows = grid.size().rows;
        forEachTile(grid, [&](int x, int y) {
            const int destination = destinations_[size_t(x * rows + y)];
            const Vec3 offset(float(destination / rows - x) * cell.width, float(destination % rows - y) * cell.height);
            grid.setTile(x, y, movedBy(grid.originalTile(x, y), offset * progress));
        });
    }

private:
    unsigned seed_;
    std::vector<int> destinations_;
};

// Where a tile lies along the sweep, 0 where it starts to 1 where it ends.
using SweepPlace = float (*)(float column, float row);

class FadeOutTiles final : public TiledEffect {
public:
    FadeOutTiles(GridSize size, SweepPlace place) : TiledEffect(size), place_(place) {}
    void update(Grid& grid, float progress) override {
        // The front runs from before the first tile to past the last; a tile shrinks over the
        // band behind the front and is gone once the front has passed it by the band's width.
        const float band = 0.25f;
        const float front = progress * (1 + band) - band;
        const GridSize size = grid.size();
        forEachTile(grid, [&](int x, int y) {
            const float place = place_((float(x) + 0.5f) / float(size.columns), (float(y) + 0.5f) / float(size.rows));
            const float scale = progress >= 1 ? 0 : std::clamp((place - front) / band, 0.0f, 1.0f);
            grid.setTile(x, y, shrunk(grid.originalTile(x, y), scale));
        });
    }

private:
    SweepPlace place_;
};

class TurnOffTiles final : public TiledEffect {
public:
    using TiledEffect::TiledEffect;
    void start(const Grid& grid) override {
        order_ = tileOrder(grid.size());
        std::shuffle(order_.begin(), order_.end(), Random::engine());
    }
    void update(Grid& grid, float progress) override {
        const size_t off = size_t(std::lround(std::clamp(progress, 0.0f, 1.0f) * float(order_.size())));
        const int rows = grid.size().rows;
        for (size_t i = 0; i < order_.size(); ++i) {
            const int x = order_[i] / rows, y = order_[i] % rows;
            grid.setTile(x, y, shrunk(grid.originalTile(x, y), i < off ? 0 : 1));
        }
    }

private:
    std::vector<int> order_;
};

// Rows (or columns) of a one-column (one-row) grid, every other one the other way.
class Split final : public TiledEffect {
public:
    Split(GridSize size, bool rows) : TiledEffect(size), rows_(rows) {}
    void update(Grid& grid, float progress) override {
        const Size& area = grid.area().size;
        forEachTile(grid, [&](int x, int y) {
            const int index = rows_ ? y : x;
            const float direction = index % 2 == 0 ? -1.0f : 1.0f;
            const Vec3 offset = rows_ ? Vec3(direction * area.width * progress, 0) : Vec3(0, direction * area.height * progress);
            grid.setTile(x, y, movedBy(grid.originalTile(x, y), offset));
        });
    }

private:
    bool rows_;
};

}  // namespace

std::unique_ptr<GridEffect> pageTurn(GridSize size) { return std::make_unique<PageTurn>(size); }
std::unique_ptr<GridEffect> shaky3D(GridSize size, int range, bool shakeZ) {
    return std::make_unique<Shaky3D>(size, range, shakeZ);
}
std::unique_ptr<GridEffect> shatteredTiles3D(GridSize size, int range, bool shatterZ) {
    return std::make_unique<ShatteredTiles3D>(size, range, shatterZ);
}
std::unique_ptr<GridEffect> shuffleTiles(GridSize size, unsigned seed) { return std::make_unique<ShuffleTiles>(size, seed); }
std::unique_ptr<GridEffect> fadeOutTopRightTiles(GridSize size) {
    return std::make_unique<FadeOutTiles>(size, [](float column, float row) { return (column + row) / 2; });
}
std::unique_ptr<GridEffect> fadeOutBottomLeftTiles(GridSize size) {
    return std::make_unique<FadeOutTiles>(size, [](float column, float row) { return 1 - (column + row) / 2; });
}
std::unique_ptr<GridEffect> fadeOutUpTiles(GridSize size) {
    return std::make_unique<FadeOutTiles>(size, [](float, float row) { return row; });
}
std::unique_ptr<GridEffect> fadeOutDownTiles(GridSize size) {
    return std::make_unique<FadeOutTiles>(size, [](float, float row) { return 1 - row; });
}
std::unique_ptr<GridEffect> turnOffTiles(GridSize size) { return std::make_unique<TurnOffTiles>(size); }
std::unique_ptr<GridEffect> splitRows(int rows) { return std::make_unique<Split>(GridSize{1, rows}, true); }
std::unique_ptr<GridEffect> splitColumns(int columns) { return std::make_unique<Split>(GridSize{columns, 1}, false); }

}  // namespace grid

GridAction::GridAction(float seconds, GridEffectMaker maker) : Tween(seconds), maker_(std::move(maker)) {}

GridAction* GridAction::clone() const { return copied(new GridAction(getDuration(), maker_)); }

void GridAction::onStart() {
    grid_ = nullptr;
    auto* node = dynamic_cast<GridNode*>(getTarget());
    if (!node) {
        Log::line("a grid action runs only on a grid node");
        return;
    }
    effect_ = maker_();
    grid_ = node->useGrid(effect_->kind(), effect_->size());
    effect_->start(*grid_);
}

void GridAction::update(float progress) {
    if (grid_) effect_->update(*grid_, progress);
}

namespace act {
namespace {

Tween* gridAction(float seconds, GridSize size, GridEffectMaker maker) {
    if (size.empty()) return nullptr;
    if (size.tooLarge()) {
        Log::write("grid of %d x %d cells refused: at most %d a side", size.columns, size.rows, GridSize::kMaxSide);
        return nullptr;
    }
    auto* action = new GridAction(seconds, std::move(maker));
    action->autorelease();
    return action;
}

}  // namespace

Tween* pageTurn(float seconds, GridSize size) {
    return gridAction(seconds, size, [size] { return grid::pageTurn(size); });
}
Tween* shaky3D(float seconds, GridSize size, int range, bool shakeZ) {
    return gridAction(seconds, size, [=] { return grid::shaky3D(size, range, shakeZ); });
}
Tween* shatteredTiles3D(float seconds, GridSize size, int range, bool shatterZ) {
    return gridAction(seconds, size, [=] { return grid::shatteredTiles3D(size, range, shatterZ); });
}
Tween* shuffleTiles(float seconds, GridSize size, unsigned seed) {
    return gridAction(seconds, size, [=] { return grid::shuffleTiles(size, seed); });
}
Tween* fadeOutTopRightTiles(float seconds, GridSize size) {
    return gridAction(seconds, size, [size] { return grid::fadeOutTopRightTiles(size); });
}
Tween* fadeOutBottomLeftTiles(float seconds, GridSize size) {
    return gridAction(seconds, size, [size] { return grid::fadeOutBottomLeftTiles(size); });
}
Tween* fadeOutUpTiles(float seconds, GridSize size) {
    return gridAction(seconds, size, [size] { return grid::fadeOutUpTiles(size); });
}
Tween* fadeOutDownTiles(float seconds, GridSize size) {
    return gridAction(seconds, size, [size] { return grid::fadeOutDownTiles(size); });
}
Tween* turnOffTiles(float seconds, GridSize size) {
    return gridAction(seconds, size, [size] { return grid::turnOffTiles(size); });
}
Tween* splitRows(float seconds, int rows) {
    return gridAction(seconds, {1, rows}, [rows] { return grid::splitRows(rows); });
}
Tween* splitColumns(float seconds, int columns) {
    return gridAction(seconds, {columns, 1}, [columns] { return grid::splitColumns(columns); });
}

}  // namespace act
}  // namespace pf
