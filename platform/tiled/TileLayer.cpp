#include "platform/tiled/TileLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/tiled/TmxReader.h"

namespace pf {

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
    return true;
}

uint32_t TileLayer::tileAt(int x, int y) const {
    const int width = static_cast<int>(layerSize_.width);
    if (x < 0 || y < 0 || x >= width || y >= static_cast<int>(layerSize_.height)) return 0;
    return tiles_[size_t(y) * size_t(width) + size_t(x)];
}

uint32_t TileLayer::getTileGidAt(int x, int y) const { return tileAt(x, y) & ~kTileFlipBits; }

uint32_t TileLayer::getTileFlipsAt(int x, int y) const { return tileAt(x, y) & kTileFlipBits; }

}  // namespace pf
