// The tilesets of a tiled map: which tileset a global tile id belongs to, where its picture lies,
// and its properties.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/graphics/Texture.h"

namespace pf {

// The flip bits of a global tile id; the rest is the id itself.
constexpr uint32_t kTileFlippedHorizontally = 0x80000000u;
constexpr uint32_t kTileFlippedVertically = 0x40000000u;
constexpr uint32_t kTileFlippedDiagonally = 0x20000000u;
constexpr uint32_t kTileFlipBits = kTileFlippedHorizontally | kTileFlippedVertically | kTileFlippedDiagonally;

// Properties of a tile by name; every property type is kept as the text the file gives.
using TileProperties = std::map<std::string, std::string>;

// Where a tile's picture lies: a texture and its pixels there, from the image's top-left corner.
struct TilePicture {
    Texture* texture = nullptr;
    Rect rect;
};

struct Tileset {
    // A tile of an image collection: a picture of its own, or a part of one.
    struct Image {
        RefPtr<Texture> texture;  // null when the file is missing
        IntPoint origin;
        IntSize size;
    };

    std::string name;
    uint32_t firstGid = 1;
    int tileWidth = 0;
    int tileHeight = 0;
    int spacing = 0;
    int margin = 0;
    int columns = 0;
    // Moves every tile drawn from the set, in points: x to the right, y downwards, as the editor.
    IntPoint tileOffset;
    // Local ids 0 .. tileCount - 1 belong to the set. 0 for a tileset that could not be read.
    uint32_t tileCount = 0;
    // The one picture of all tiles; null for an image collection and when the image is missing.
    RefPtr<Texture> texture;
    // Image collections: each tile's picture by local id.
    std::map<uint32_t, Image> images;
    // By local id.
    std::map<uint32_t, TileProperties> properties;

    // Nothing when the tile has no picture: its image is missing, or the place the set gives it
    // does not lie inside the image.
    std::optional<TilePicture> pictureOf(uint32_t localId) const;
};

// A map's tilesets in ascending first ids.
class Tilesets {
public:
    explicit Tilesets(std::vector<Tileset> tilesets);

    // The tileset a global id (without flip bits) falls into and the id inside it; null for 0
    // and for ids beyond every tileset.
    const Tileset* find(uint32_t gid, uint32_t& localId) const;
    // Null when the tile has no properties.
    const TileProperties* propertiesOf(uint32_t gid) const;
    const std::vector<Tileset>& all() const { return tilesets_; }

private:
    std::vector<Tileset> tilesets_;
};

}  // namespace pf
