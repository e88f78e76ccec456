#include "platform/tiled/Tileset.h"

#include <algorithm>
#include <utility>

namespace pf {

namespace {

// The picture when the pixel rectangle lies inside the texture. The rectangle comes from the
// file in 64 bits, so no place a tileset declares can overflow on its way here.
std::optional<TilePicture> inside(Texture* texture, int64_t x, int64_t y, int64_t width, int64_t height) {
    if (!texture || x < 0 || y < 0 || width < 1 || height < 1 || x + width > texture->getPixelsWide() ||
        y + height > texture->getPixelsHigh()) {
        return std::nullopt;
    }
    return TilePicture{texture, Rect(float(x), float(y), float(width), float(height))};
}

}  // namespace

std::optional<TilePicture> Tileset::pictureOf(uint32_t localId) const {
    if (!texture) {
        const auto found = images.find(localId);
        if (found == images.end()) return std::nullopt;
        const Image& image = found->second;
        return inside(image.texture.get(), image.origin.x, image.origin.y, image.size.width, image.size.height);
    }
    const int64_t perRow = std::max(columns, 1);
    const int64_t column = localId % perRow;
    const int64_t row = localId / perRow;
    return inside(texture.get(), margin + column * (tileWidth + spacing), margin + row * (tileHeight + spacing),
                  tileWidth, tileHeight);
}

Tilesets::Tilesets(std::vector<Tileset> tilesets) : tilesets_(std::move(tilesets)) {
    std::stable_sort(tilesets_.begin(), tilesets_.end(),
                     [](const Tileset& a, const Tileset& b) { return a.firstGid < b.firstGid; });
}

const Tileset* Tilesets::find(uint32_t gid, uint32_t& localId) const {
    if (gid == 0) return nullptr;
    // The last tileset whose first id is not above the id.
    auto after = std::upper_bound(tilesets_.begin(), tilesets_.end(), gid,
                                  [](uint32_t id, const Tileset& t) { return id < t.firstGid; });
    if (after == tilesets_.begin()) return nullptr;
    const Tileset& tileset = *(after - 1);
    localId = gid - tileset.firstGid;
    return localId < tileset.tileCount ? &tileset : nullptr;
}

const TileProperties* Tilesets::propertiesOf(uint32_t gid) const {
    uint32_t localId = 0;
    const Tileset* tileset = find(gid, localId);
    if (!tileset) return nullptr;
    const auto found = tileset->properties.find(localId);
    return found == tileset->properties.end() ? nullptr : &found->second;
}

}  // namespace pf
