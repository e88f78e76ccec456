// The map loader on any bytes, as a map file beside the sample map and its tileset: what loads is
// also asked for its tiles and drawn through a recording renderer, so every layer's quads are
// built from what the file declared.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzPackage.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/render/RecordingRenderer.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"

namespace {

// Every tile id of every layer, and the properties of each.
void askForEveryTile(const pf::TiledMap& map) {
    for (pf::Node* child : map.getChildren()) {
        const auto* layer = dynamic_cast<const pf::TileLayer*>(child);
        if (!layer) continue;
        for (int y = -1; y <= layer->getLayerSize().height; ++y) {
            for (int x = -1; x <= layer->getLayerSize().width; ++x) {
                map.getPropertiesForGid(layer->getTileGidAt(x, y) | layer->getTileFlipsAt(x, y));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::RecordedScene harness("maps");
    harness.package.write("maps/fuzzed.tmx", std::string_view(reinterpret_cast<const char*>(data), size));
    {
        pf::ScopedAutoreleasePool pool;
        if (pf::TiledMap* map = pf::TiledMap::create("maps/fuzzed.tmx")) {
            askForEveryTile(*map);
            harness.scene->addChild(map);
            harness.renderer.clear();
            pf::Director::instance().stepFrame();
            map->removeFromParent();
        }
    }
    pf::Log::clear();
    return 0;
}
