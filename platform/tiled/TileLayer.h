// One tile layer of a tiled map: a grid of global tile ids drawn from the map's tilesets.
//
// Tile (x, y) counts x to the right and y downwards from the top-left tile; in node space the
// layer's bottom-left corner is the origin, so the top row is drawn highest. Drawn, each tile is
// one quad from its tileset's texture, flipped as Tiled says, in the layer's displayed colour and
// opacity; the tiles of one picture go to the renderer together, so they cost one draw call
// unless tiles reach out of their cells, where the editor's drawing order (rows from the top, each
// from the left) is kept as far as it shows.
// Tiles without a picture (a missing image, a place outside it) and ids beyond every tileset draw
// nothing. The layer's offset in the file is its position.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Node.h"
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
    Quad tileQuad(const Affine& world, const Tileset& tileset, size_t cell, Color4B color) const;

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
    std::vector<Quad> quads_;  // reused by every draw
};

}  // namespace pf
