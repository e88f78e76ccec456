// A tiled map made in the Tiled map editor, as a node (see TmxReader.h for what is read).
//
// Its tile layers and image layers are its children, each at the local drawing order of its place
// among the file's layers, those inside group layers with the groups' offsets, opacity and
// visibility applied: a tile layer as a TileLayer, an image layer as a sprite of its picture
// (named as the layer) whose top-left corner lies at the layer's offset from the map's top-left
// corner. Object layers are skipped. The map takes other children
// like any node. The anchor is the bottom-left corner and the content size is the map size in
// tiles times the tile size. Every load reads the file again, so two loads give two
// independent maps.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Node.h"
#include "platform/graphics/Sprite.h"
#include "platform/tiled/TileLayer.h"
#include "platform/tiled/Tileset.h"

namespace pf {

namespace tmx {
struct ImageLayerData;
}

class TiledMap : public Node {
public:
    // The map file through the search paths; null (with a log line) when it cannot be used.
    static TiledMap* create(const std::string& fileName);

    // Width and height in tiles.
    IntSize getMapSize() const { return mapSize_; }
    // In points.
    IntSize getTileSize() const { return tileSize_; }
    // The editor's coordinates of tile (0, 0): (0, 0) but in an infinite map with tiles left of or
    // above the editor's origin.
    IntPoint getTileOrigin() const { return tileOrigin_; }
    // The first tile layer child of that name; null when none.
    TileLayer* getLayer(const std::string& name) const;
    // Properties of a tile id (flip bits ignored); null when the tile has none.
    const TileProperties* getPropertiesForGid(uint32_t gid) const;

protected:
    TiledMap() = default;

private:
    bool init(const std::string& fileName);
    Sprite* imageLayerSprite(const tmx::ImageLayerData& data) const;

    IntSize mapSize_;
    IntSize tileSize_;
    IntPoint tileOrigin_;
    std::shared_ptr<const Tilesets> tilesets_;
};

}  // namespace pf
