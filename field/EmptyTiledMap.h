// The map that stands in when a map file cannot be loaded: 0 x 0 tiles and no layers, so the
// field around it still builds and taps on it find no tile.
#pragma once

#include "platform/tiled/TiledMap.h"

class EmptyTiledMap : public pf::TiledMap {
public:
    static EmptyTiledMap* create() {
        auto* map = new EmptyTiledMap();
        map->autorelease();
        return map;
    }

protected:
    EmptyTiledMap() = default;
};
