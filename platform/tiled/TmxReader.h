// Reads what the Tiled map editor writes: orthogonal, finite maps with tile layers in CSV,
// base64, base64 + zlib or base64 + gzip, and tilesets embedded or in external .tsx files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/tiled/Tileset.h"

namespace pf::tmx {

struct LayerData {
    std::string name;
    // Position among all layers of the file, object and image layers included.
    int index = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    float opacity = 1;
    // Global ids with their flip bits, rows from the top.
    std::vector<uint32_t> tiles;
};

struct MapData {
    int width = 0;
    int height = 0;
    int tileWidth = 0;
    int tileHeight = 0;
    std::vector<Tileset> tilesets;
    std::vector<LayerData> layers;
};

// The map file found through the search paths. A map that cannot be used gives nothing and one
// log line naming the file and the reason; a missing tileset or image is logged and loads.
std::optional<MapData> readMap(const std::string& fileName);

}  // namespace pf::tmx
