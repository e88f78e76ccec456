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

// The size a tile shows at: its picture's, turned by the diagonal flip.
Size shownSize(const TilePicture& picture, uint32_t tile) {
    Size shown = picture.rect.size;
    if (tile & kTileFlippedDiagonally) std::swap(shown.width, shown.height);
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
                             IntSize tileSize) {
    return autoreleasedIfInitialised(new TileLayer(),
                                     [&](TileLayer& layer) { return layer.init(data, std::move(tilesets), tileSize); });
}

bool TileLayer::init(const tmx::LayerData& data, std::shared_ptr<const Tilesets> tilesets, IntSize tileSize) {
    setName(data.name);
    layerSize_ = data.size;
    tileSize_ = tileSize;
    tiles_ = data.tiles;
    tilesets_ = std::move(tilesets);
    setVisible(data.visible);
    setOpacity(static_cast<uint8_t>(std::lround(std::clamp(data.opacity, 0.0f, 1.0f) * 255)));
    // The editor's offsets count y downwards.
    setPosition(data.offset.x, -data.offset.y);
    setContentSize(Size(float(layerSize_.width * tileSize.width), float(layerSize_.height * tileSize.height)));
    // Cell sprites take the layer's looks as its own quads do.
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    groupTilesByTileset();
    return true;
}

// The tiles never change, so which picture draws which cell is worked out once. The editor draws
// a layer's tiles row by row from the top, each row from the left. Tiles that stay inside their
// cells may go to the renderer picture by picture across the whole layer, as most layers' tiles
// do; tiles that reach up or down into other rows (tall pictures, tile offsets) picture by picture
// within a row, rows in order; tiles that reach sideways in the editor's order, cell by cell.
void TileLayer::groupTilesByTileset() {
    const Reach reach = groupByPicture(0, tiles_.size());
    if (reach == Reach::Inside) return;
    drawable_.clear();
    const size_t span = reach == Reach::Sideways ? 1 : size_t(layerSize_.width);
    for (size_t begin = 0; begin < tiles_.size(); begin += span) {
        groupByPicture(begin, std::min(begin + span, tiles_.size()));
    }
}

TileLayer::Reach TileLayer::reachOf(const Tileset& tileset, const TilePicture& picture, uint32_t tile) const {
    const Size shown = shownSize(picture, tile);
    if (tileset.tileOffset.x != 0 || shown.width > float(tileSize_.width)) return Reach::Sideways;
    if (tileset.tileOffset.y != 0 || shown.height > float(tileSize_.height)) return Reach::UpOrDown;
    return Reach::Inside;
}

// A tile stands on its cell's bottom-left corner, moved by its tileset's offset: how many cells
// beyond its own it may cover, in any direction.
void TileLayer::growReach(const Tileset& tileset, const TilePicture& picture, uint32_t tile) {
    const Size shown = shownSize(picture, tile);
    const float side = std::max(shown.width + float(std::abs(tileset.tileOffset.x)),
                                shown.height + float(std::abs(tileset.tileOffset.y)));
    const float cell = float(std::max(std::min(tileSize_.width, tileSize_.height), 1));
    reach_ = std::max(reach_, int(std::ceil(side / cell)) - 1);
}

// Adds the cells [begin, end) grouped by picture: tilesets in order of their first ids, the
// pictures of an image collection as the cells meet them. A group that goes on with the picture
// of the last one joins it. Gives how far the tiles reach out of their cells.
TileLayer::Reach TileLayer::groupByPicture(size_t begin, size_t end) {
    std::vector<TilesetCells> groups;
    Reach reach = Reach::Inside;
    for (size_t cell = begin; cell < end; ++cell) {
        uint32_t localId = 0;
        const Tileset* tileset = tilesets_->find(tiles_[cell] & ~kTileFlipBits, localId);
        const std::optional<TilePicture> picture = tileset ? tileset->pictureOf(localId) : std::nullopt;
        if (!picture) continue;
        reach = std::max(reach, reachOf(*tileset, *picture, tiles_[cell]));
        growReach(*tileset, *picture, tiles_[cell]);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const TilesetCells& g) {
            return g.tileset == tileset && g.texture == picture->texture;
        });
        if (group == groups.end()) group = groups.insert(groups.end(), {tileset, picture->texture, {}});
        group->cells.push_back(cell);
    }
    // The tilesets lie in one array in order of their first ids.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const TilesetCells& a, const TilesetCells& b) { return a.tileset < b.tileset; });
    for (TilesetCells& group : groups) {
        if (!drawable_.empty() && drawable_.back().tileset == group.tileset &&
            drawable_.back().texture == group.texture) {
            drawable_.back().cells.insert(drawable_.back().cells.end(), group.cells.begin(), group.cells.end());
        } else {
            drawable_.push_back(std::move(group));
        }
    }
    return reach;
}

uint32_t TileLayer::tileAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= layerSize_.width || y >= layerSize_.height) return 0;
    return tiles_[size_t(y) * size_t(layerSize_.width) + size_t(x)];
}

uint32_t TileLayer::getTileGidAt(int x, int y) const { return tileAt(x, y) & ~kTileFlipBits; }

uint32_t TileLayer::getTileFlipsAt(int x, int y) const { return tileAt(x, y) & kTileFlipBits; }

Rect TileLayer::tileRect(const Tileset& tileset, const TilePicture& picture, size_t cell) const {
    const auto width = size_t(layerSize_.width);
    const auto column = int(cell % width);
    const int rowFromBottom = layerSize_.height - 1 - int(cell / width);
    // A tile larger than the map's stands on its cell's bottom-left corner, as in the editor, moved
    // by its tileset's offset (y downwards there).
    const Vec2 corner(float(column * tileSize_.width + tileset.tileOffset.x),
                      float(rowFromBottom * tileSize_.height - tileset.tileOffset.y));
    return Rect(corner, shownSize(picture, tiles_[cell]));
}

Quad TileLayer::tileQuad(const Affine& world, const Tileset& tileset, size_t cell, Color4B color) const {
    const uint32_t tile = tiles_[cell];
    // Every grouped cell has a picture.
    const TilePicture picture = *tileset.pictureOf((tile & ~kTileFlipBits) - tileset.firstGid);
    return makeQuad(world, tileRect(tileset, picture, cell), tileUvs(*picture.texture, picture.rect, tile & kTileFlipBits),
                    color);
}

Sprite* TileLayer::getTileAt(int x, int y) {
    const uint32_t tile = tileAt(x, y);
    uint32_t localId = 0;
    const Tileset* tileset = tilesets_->find(tile & ~kTileFlipBits, localId);
    const std::optional<TilePicture> picture = tileset ? tileset->pictureOf(localId) : std::nullopt;
    if (!picture) return nullptr;
    const size_t cell = size_t(y) * size_t(layerSize_.width) + size_t(x);
    if (cellSprites_.empty()) cellSprites_.resize(tiles_.size());
    RefPtr<Sprite>& sprite = cellSprites_[cell];
    if (!sprite) {
        const Rect rect = tileRect(*tileset, *picture, cell);
        sprite = TileSprite::create(picture->texture, picture->rect, rect.size, tile & kTileFlipBits);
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
    const int columns = layerSize_.width, rows = layerSize_.height;
    // In cells from the layer's bottom-left corner, held near the layer before becoming ints (a
    // place further out than the reach shows no cell either way).
    const auto cellOf = [this](float at, int side, int count) {
        return int(std::floor(std::clamp(at / float(side), -float(reach_ + 1), float(count + reach_ + 1))));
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
    const auto width = size_t(layerSize_.width);
    const size_t firstInView = size_t(range.firstRow) * width + size_t(range.firstColumn);
    const size_t lastInView = size_t(range.lastRow) * width + size_t(range.lastColumn);
    for (const TilesetCells& group : drawable_) {
        // Layers whose tiles reach sideways have a group per cell: most lie wholly outside the rows in view.
        if (group.cells.back() < firstInView || group.cells.front() > lastInView) continue;
        quads_.clear();
        // The group's cells are in row-major order: each row in view is one run of them.
        for (int row = range.firstRow; row <= range.lastRow; ++row) {
            const size_t first = size_t(row) * width + size_t(range.firstColumn);
            const size_t last = size_t(row) * width + size_t(range.lastColumn);
            for (auto cell = std::lower_bound(group.cells.begin(), group.cells.end(), first);
                 cell != group.cells.end() && *cell <= last; ++cell)
                if (!isShownBySprite(*cell)) quads_.push_back(tileQuad(own.world, *group.tileset, *cell, color));
        }
        drawTextured(renderer, *this, group.texture, quads_);
    }
}

}  // namespace pf
