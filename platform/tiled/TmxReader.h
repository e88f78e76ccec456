// Reads what the Tiled map editor writes: orthogonal maps, finite or infinite, whose tile layers
// (at the top or inside group layers) are CSV or base64, plain or compressed with zlib, gzip or
// zstd, over tilesets embedded or in external .tsx files, each one picture cut into tiles or a
// collection of pictures, and whose image layers (also inside groups) show one picture each, its
// "trans" colour taken out.
//
// What a file declares is bounded where its text is read, before anything is allocated: the
// sizes below, margins and spacing of at most 4,096 points, tile offsets within 4,096 points,
// pictures of at most 8,192 pixels a side, first ids below 2^28, layer offsets within 2^24 points
// and opacities from 0 to 1. A number outside its range, or one that is not a whole number where
// the editor writes one, refuses the map.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "platform/tiled/Tileset.h"

namespace pf::tmx {

// Tiles a side of a map or a layer.
constexpr int kMaxMapSide = 4096;
// Tiles of all layers of a map together.
constexpr int64_t kMaxMapCells = int64_t{1} << 24;
// Points a side of a tile.
constexpr int kMaxTileSide = 4096;

struct LayerData {
    std::string name;
    // Place among the file's layers in drawing order, object and image layers included and group
    // layers left out.
    int index = 0;
    IntSize size;
    // Its own and those of every group around it.
    bool visible = true;
    float opacity = 1;
    // Points, x to the right and y downwards as the editor writes them.
    Vec2 offset;
    // Global ids with their flip bits, rows from the top.
    std::vector<uint32_t> tiles;
};

// An image layer: one picture with its top-left corner at the layer's offset from the map's.
struct ImageLayerData {
    std::string name;
    int index = 0;  // as LayerData's
    bool visible = true;
    float opacity = 1;
    Vec2 offset;
    // Null when the picture is missing; the layer then draws nothing.
    RefPtr<Texture> texture;
};

struct MapData {
    IntSize size;
    IntSize tileSize;
    // The editor's coordinates of tile (0, 0). An infinite map covers every chunk and the editor's
    // origin, so this is (0, 0) unless chunks lie left of or above it.
    IntPoint origin;
    std::vector<Tileset> tilesets;
    std::vector<LayerData> layers;
    std::vector<ImageLayerData> imageLayers;
};

// The map file found through the search paths. A map that cannot be used gives nothing and one
// log line naming the file and the reason; a missing tileset or image is logged and loads, and so
// is each feature the map uses that is not drawn (tile animations, parallax, tint colours, the
// background colour, tiles fitted to the grid, a drawing order other than right-down, image
// layers repeated across the map).
std::optional<MapData> readMap(const std::string& fileName);

}  // namespace pf::tmx
