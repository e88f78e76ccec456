#include "platform/tiled/Tileset.h"

#include <algorithm>
#include <utility>

namespace pf {

Rect Tileset::tileRect(uint32_t localId) const {
    const int perRow = std::max(columns, 1);
    const int column = static_cast<int>(localId % static_cast<uint32_t>(perRow));
    const int row = static_cast<int>(localId / static_cast<uint32_t>(perRow));
    return {float(margin + column * (tileWidth + spacing)), float(margin + row * (tileHeight + spacing)),
            float(tileWidth), float(tileHeight)};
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
