#include "platform/tiled/TiledMap.h"

#include "platform/tiled/TmxReader.h"

namespace pf {

TiledMap* TiledMap::create(const std::string& fileName) {
    return autoreleasedIfInitialised(new TiledMap(), [&](TiledMap& map) { return map.init(fileName); });
}

bool TiledMap::init(const std::string& fileName) {
    std::optional<tmx::MapData> data = tmx::readMap(fileName);
    if (!data) return false;
    mapSize_ = data->size;
    tileSize_ = data->tileSize;
    tileOrigin_ = data->origin;
    // Exact: the reader bounds both factors to 4,096.
    setContentSize(Size(float(mapSize_.width * tileSize_.width), float(mapSize_.height * tileSize_.height)));
    tilesets_ = std::make_shared<const Tilesets>(std::move(data->tilesets));
    for (const tmx::LayerData& layerData : data->layers) {
        addChild(TileLayer::create(layerData, tilesets_, tileSize_), layerData.index);
    }
    return true;
}

TileLayer* TiledMap::getLayer(const std::string& name) const {
    for (Node* child : getChildren()) {
        auto* layer = dynamic_cast<TileLayer*>(child);
        if (layer && layer->getName() == name) return layer;
    }
    return nullptr;
}

const TileProperties* TiledMap::getPropertiesForGid(uint32_t gid) const {
    return tilesets_->propertiesOf(gid & ~kTileFlipBits);
}

}  // namespace pf
