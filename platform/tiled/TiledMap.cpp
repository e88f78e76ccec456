/*
 * Turns a map file into a node tree: init has the file read into plain data, takes over its sizes
 * and tilesets, then adds a child for each tile layer and for each image layer with a picture. The
 * tile layers share one set of tilesets with the map. Later lookups go to the children by name or
 * to the tilesets by id.
 */
#include "platform/tiled/TiledMap.h"

#include <algorithm>
#include <cmath>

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
    for (const tmx::ImageLayerData& imageData : data->imageLayers) {
        if (imageData.texture) addChild(imageLayerSprite(imageData), imageData.index);
    }
    return true;
}

// The picture's top-left corner at the offset from the map's, which the editor counts y downwards.
Sprite* TiledMap::imageLayerSprite(const tmx::ImageLayerData& data) const {
    Sprite* sprite = Sprite::createWithTexture(data.texture.get());
    sprite->setName(data.name);
    sprite->setAnchorPoint({0, 1});
    // The editor's y runs down and node y runs up, hence the subtraction: in a map 320 points
    // high, an offset of 32 puts the top edge at 288.
    sprite->setPosition(data.offset.x, getContentSize().height - data.offset.y);
    sprite->setVisible(data.visible);
    // Rounded to the nearest step, so 0.5 becomes 128.
    sprite->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(data.opacity, 0.0f, 1.0f) * 255)));
    return sprite;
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
