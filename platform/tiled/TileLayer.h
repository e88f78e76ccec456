// One tile layer of a tiled map: a grid of global tile ids drawn from the map's tilesets.
//
// Tile (x, y) counts x to the right and y downwards from the top-left tile; in node space the
// layer's bottom-left corner is the origin, so the top row is drawn highest. Drawn, each tile is
// one quad from its tileset's texture, flipped as Tiled says, in the layer's displayed colour and
// opacity; the tiles of one picture go to the renderer together, so they cost one draw call
// unless tiles reach out of their cells, where the editor's drawing order (rows from the top, each
// from the left) is kept as far as it shows.
// Tiles without a picture (a missing image, a place outside it) and ids beyond every tileset draw
// nothing. The layer's offset in the file is its position. Only the cells in view are drawn: the
// area the renderer shows, carried into the layer through its whole transform, with a margin as
// wide as the layer's tiles reach out of their cells (at least one cell).
//
// A cell can be handed out as a sprite of its own (`getTileAt`), for code that animates single
// tiles: the sprite is a child of the layer centred on its tile's place, shows the tile as the
// layer would (flips included) and is drawn in place of the cell's quad, so its visibility,
// opacity, colour, scale and actions show on the map. The layer cascades its colour and opacity
// to it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Sprite.h"
#include "platform/render/Renderer.h"
#include "platform/tiled/Tileset.h"

namespace pf {

namespace tmx {
struct LayerData;
}

class TileLayer : public Node {
public:
    static TileLayer* create(const tmx::LayerData& data, std::shared_ptr<const Tilesets> tilesets,
                             IntSize tileSize);

    // Width and height in tiles.
    IntSize getLayerSize() const { return layerSize_; }
    // The tile id without its flip bits; 0 for no tile and outside the layer.
    uint32_t getTileGidAt(int x, int y) const;
    // The flip bits of the tile there (kTileFlipped...); 0 outside the layer.
    uint32_t getTileFlipsAt(int x, int y) const;
    // The sprite standing for the tile at (x, y), made on the first request and the same one
    // afterwards; null outside the layer and for a cell that draws nothing (no tile, a tile
    // without a picture, an id beyond every tileset). Taken off the layer, it no longer stands
    // for the cell, and the cell's quad draws again.
    Sprite* getTileAt(int x, int y);

    void draw(Renderer& renderer, const DrawState& own) override;

protected:
    TileLayer() = default;

private:
    bool init(const tmx::LayerData& data, std::shared_ptr<const Tilesets> tilesets, IntSize tileSize);
    uint32_t tileAt(int x, int y) const;
    // How far tiles reach out of their cells, in the order of what that asks of the drawing order.
    enum class Reach { Inside, UpOrDown, Sideways };

    void groupTilesByTileset();
    Reach reachOf(const Tileset& tileset, const TilePicture& picture, uint32_t tile) const;
    Reach groupByPicture(size_t begin, size_t end);
    void growReach(const Tileset& tileset, const TilePicture& picture, uint32_t tile);
    // Rows (from the top) and columns of the cells that may show in the world area; empty when
    // none may.
    struct CellRange {
        int firstColumn = 0, lastColumn = -1, firstRow = 0, lastRow = -1;
        bool empty() const { return firstColumn > lastColumn || firstRow > lastRow; }
    };
    CellRange cellsShowingIn(const Rect& worldArea, const Affine& world) const;
    // Where the cell's tile stands in the layer, in node space.
    Rect tileRect(const Tileset& tileset, const TilePicture& picture, size_t cell) const;
    Quad tileQuad(const Affine& world, const Tileset& tileset, size_t cell, Color4B color) const;
    bool isShownBySprite(size_t cell) const;

    // The cells (row-major indices) whose tiles one tileset draws from one texture.
    struct TilesetCells {
        const Tileset* tileset = nullptr;
        const Texture* texture = nullptr;
        std::vector<size_t> cells;
    };

    IntSize layerSize_;
    IntSize tileSize_;
    std::vector<uint32_t> tiles_;
    std::shared_ptr<const Tilesets> tilesets_;
    std::vector<TilesetCells> drawable_;
    int reach_ = 1;  // cells beyond the view whose tiles may still reach into it
    std::vector<Quad> quads_;  // reused by every draw
    // By cell, once the first sprite has been asked for.
    std::vector<RefPtr<Sprite>> cellSprites_;
};

}  // namespace pf
