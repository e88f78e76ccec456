#include "platform/tiled/TileLayer.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "platform/render/Quads.h"
#include "platform/tiled/TmxReader.h"

namespace pf {

namespace {

// Texture coordinates of a tile's corners, flipped as Tiled defines it: the diagonal flip (x and
// y swapped) comes first, then the horizontal and the vertical one. `pixels` is the tile's place
// in the texture.
CornerUvs tileUvs(const Texture& texture, const Rect& pixels, uint32_t flips) {
    const float width = std::max(float(texture.getPixelsWide()), 1.0f);
    const float height = std::max(float(texture.getPixelsHigh()), 1.0f);
    // (across, down): 0..1 over the shown tile from its top-left corner, traced back to the image.
    const auto uvAt = [&](float across, float down) {
        if (flips & kTileFlippedHorizontally) across = 1 - across;
        if (flips & kTileFlippedVertically) down = 1 - down;
        if (flips & kTileFlippedDiagonally) std::swap(across, down);
        return Vec2((pixels.minX() + across * pixels.size.width) / width,
                    (pixels.minY() + down * pixels.size.height) / height);
    };
    return {uvAt(0, 1), uvAt(1, 1), uvAt(0, 0), uvAt(1, 0)};
}

// A tile larger than the map's stands on its cell's bottom-left corner, as in the editor; the
// diagonal flip turns its size too.
Size shownSize(const Tileset& tileset, uint32_t flips) {
    Size shown(float(tileset.tileWidth), float(tileset.tileHeight));
    if (flips & kTileFlippedDiagonally) std::swap(shown.width, shown.height);
    return shown;
}

// One tile as a sprite: the tile's picture over its content size, flipped as the layer flips it.
class TileSprite final : public Sprite {
public:
    static TileSprite* create(Texture* texture, const Rect& pixels, const Size& shown, uint32_t flips) {
        return autoreleasedIfInitialised(new TileSprite(), [&](TileSprite& sprite) {
            if (!sprite.initWithTexture(texture, pixels)) return false;
            sprite.setContentSize(shown);
            sprite.flips_ = flips;
            return true;
        });
    }

    void draw(Renderer& renderer, const DrawState& own) override {
        const Quad quad = makeQuad(own.world, Rect(Vec2(), getContentSize()),
                                   tileUvs(*getTexture(), getTextureRect(), flips_), displayedColor(own));
        drawTextured(renderer, *this, getTexture(), std::span(&quad, 1));
    }

private:
    TileSprite() = default;
    uint32_t flips_ = 0;
};

}  // namespace

TileLayer* TileLayer::create(const tmx::LayerData& data, std::shared_ptr<const Tilesets> tilesets,
                             const Size& tileSize) {
    return autoreleasedIfInitialised(new TileLayer(),
                                     [&](TileLayer& layer) { return layer.init(data, std::move(tilesets), tileSize); });
}

bool TileLayer::init(const tmx::LayerData& data, std::shared_ptr<const Tilesets> tilesets, const Size& tileSize) {
    setName(data.name);
    layerSize_ = Size(float(data.width), float(data.height));
    tileSize_ = tileSize;
    tiles_ = data.tiles;
    tilesets_ = std::move(tilesets);
    setVisible(data.visible);
    setOpacity(static_cast<uint8_t>(std::lround(std::clamp(data.opacity, 0.0f, 1.0f) * 255)));
    setContentSize(Size(layerSize_.width * tileSize.width, layerSize_.height * tileSize.height));
    // Cell sprites take the layer's looks as its own quads do.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    groupTilesByTileset();
    return true;
}

// The tiles never change, so which tileset draws which cell is worked out once.
void TileLayer::groupTilesByTileset() {
    const std::vector<Tileset>& all = tilesets_->all();
    std::vector<std::vector<size_t>> cellsOf(all.size());
    for (size_t cell = 0; cell < tiles_.size(); ++cell) {
        uint32_t localId = 0;
        const Tileset* tileset = tilesets_->find(tiles_[cell] & ~kTileFlipBits, localId);
        if (tileset && tileset->texture) cellsOf[size_t(tileset - all.data())].push_back(cell);
    }
    for (size_t i = 0; i < all.size(); ++i) {
        if (cellsOf[i].empty()) continue;
        drawable_.push_back({&all[i], std::move(cellsOf[i])});
        // A larger tile stands on its cell's bottom-left corner and reaches up and to the right.
        const float side = float(std::max(all[i].tileWidth, all[i].tileHeight));
        const float cell = std::max(std::min(tileSize_.width, tileSize_.height), 1.0f);
        reach_ = std::max(reach_, int(std::ceil(side / cell)) - 1);
    }
}

uint32_t TileLayer::tileAt(int x, int y) const {
    const int width = static_cast<int>(layerSize_.width);
    if (x < 0 || y < 0 || x >= width || y >= static_cast<int>(layerSize_.height)) return 0;
    return tiles_[size_t(y) * size_t(width) + size_t(x)];
}

uint32_t TileLayer::getTileGidAt(int x, int y) const { return tileAt(x, y) & ~kTileFlipBits; }

uint32_t TileLayer::getTileFlipsAt(int x, int y) const { return tileAt(x, y) & kTileFlipBits; }

Rect TileLayer::cellRect(size_t cell, const Size& shown) const {
    const size_t width = size_t(layerSize_.width);
    const float column = float(cell % width);
    const float rowFromBottom = layerSize_.height - 1 - float(cell / width);
    return Rect(Vec2(column * tileSize_.width, rowFromBottom * tileSize_.height), shown);
}

Quad TileLayer::tileQuad(const Affine& world, const Tileset& tileset, size_t cell, Color4B color) const {
    const uint32_t tile = tiles_[cell];
    const uint32_t flips = tile & kTileFlipBits;
    const Rect pixels = tileset.tileRect((tile & ~kTileFlipBits) - tileset.firstGid);
    return makeQuad(world, cellRect(cell, shownSize(tileset, flips)), tileUvs(*tileset.texture, pixels, flips), color);
}

Sprite* TileLayer::getTileAt(int x, int y) {
    const uint32_t tile = tileAt(x, y);
    uint32_t localId = 0;
    const Tileset* tileset = tilesets_->find(tile & ~kTileFlipBits, localId);
    if (!tileset || !tileset->texture) return nullptr;
    const size_t cell = size_t(y) * size_t(layerSize_.width) + size_t(x);
    if (cellSprites_.empty()) cellSprites_.resize(tiles_.size());
    RefPtr<Sprite>& sprite = cellSprites_[cell];
    if (!sprite) {
        const uint32_t flips = tile & kTileFlipBits;
        const Rect rect = cellRect(cell, shownSize(*tileset, flips));
        sprite = TileSprite::create(tileset->texture.get(), tileset->tileRect(localId), rect.size, flips);
        sprite->setPosition(rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2);
        addChild(sprite.get());
    }
    return sprite.get();
}

bool TileLayer::isShownBySprite(size_t cell) const {
    return !cellSprites_.empty() && cellSprites_[cell] && cellSprites_[cell]->getParent() == this;
}

TileLayer::CellRange TileLayer::cellsShowingIn(const Rect& worldArea, const Affine& world) const {
    if (world.a * world.d - world.b * world.c == 0 || worldArea.size.width <= 0 || worldArea.size.height <= 0 ||
        tileSize_.width <= 0 || tileSize_.height <= 0)
        return {};
    const Rect view = transformedBounds(world.inverse(), worldArea);
    // Only a layer squeezed to nearly nothing maps the area beyond the floats.
    if (!std::isfinite(view.minX()) || !std::isfinite(view.minY()) || !std::isfinite(view.maxX()) ||
        !std::isfinite(view.maxY()))
        return {};
    const int columns = int(layerSize_.width), rows = int(layerSize_.height);
    // In cells from the layer's bottom-left corner, held near the layer before becoming ints (a
    // place further out than the reach shows no cell either way).
    const auto cellOf = [this](float at, float side, int count) {
        return int(std::floor(std::clamp(at / side, -float(reach_ + 1), float(count + reach_ + 1))));
    };
    const int lowRow = cellOf(view.minY(), tileSize_.height, rows) - reach_;
    const int highRow = cellOf(view.maxY(), tileSize_.height, rows) + reach_;
    CellRange range;
    range.firstColumn = std::max(cellOf(view.minX(), tileSize_.width, columns) - reach_, 0);
    range.lastColumn = std::min(cellOf(view.maxX(), tileSize_.width, columns) + reach_, columns - 1);
    range.firstRow = std::max(rows - 1 - highRow, 0);
    range.lastRow = std::min(rows - 1 - lowRow, rows - 1);
    return range;
}

void TileLayer::draw(Renderer& renderer, const DrawState& own) {
    const CellRange range = cellsShowingIn(renderer.shownWorldArea(), own.world);
    if (range.empty()) return;
    const Color4B color = displayedColor(own);
    const size_t width = size_t(layerSize_.width);
    for (const TilesetCells& group : drawable_) {
        quads_.clear();
        // The group's cells are in row-major order: each row in view is one run of them.
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            const size_t first = size_t(row) * width + size_t(range.firstColumn);
            const size_t last = size_t(row) * width + size_t(range.lastColumn);
            for (auto cell = std::lower_bound(group.cells.begin(), group.cells.end(), first);
                 cell != group.cells.end() && *cell <= last; ++cell)
                if (!isShownBySprite(*cell)) quads_.push_back(tileQuad(own.world, *group.tileset, *cell, color));
        }
        drawTextured(renderer, *this, group.tileset->texture.get(), quads_);
    }
}

}  // namespace pf
