#include "field/Dungeon.h"

#include "field/CEvent.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"

pf::Scene* Dungeon::createScene() {
    pf::Scene* scene = pf::Scene::create();
    if (Dungeon* layer = pf::autoreleasedIfInitialised(new Dungeon(), [](Dungeon& d) { return d.init(); }))
        scene->addChild(layer);
    return scene;
}

Dungeon* Dungeon::getRunning() {
    pf::Scene* scene = pf::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (pf::Node* child : scene->getChildren()) {
        if (auto* field = dynamic_cast<Dungeon*>(child)) return field;
    }
    return nullptr;
}

bool Dungeon::init() { return pf::ColorLayer::init(); }

namespace {

constexpr int kAreaTiles = 10;  // the field shows 10 x 10 tiles at a time

int gridWidth(const MapGrid& grid) { return grid.empty() ? 0 : static_cast<int>(grid.front().size()); }

int gridHeight(const MapGrid& grid) { return static_cast<int>(grid.size()); }

}  // namespace

std::vector<pf::Vec2> Dungeon::getRoute(const pf::Vec2& start, const pf::Vec2& goal) {
    // The bounds come from the player's area, whoever walks.
    if (!player) return {};
    const int width = gridWidth(mapData);
    const int height = gridHeight(mapData);
    pf::Vec2 minPos(0, 0);
    pf::Vec2 maxPos(float(width - 1), float(height - 1));
    if (!isEventRunning) {
        minPos = pf::Vec2(float(player->tilePos.x / kAreaTiles * kAreaTiles),
                          float(player->tilePos.y / kAreaTiles * kAreaTiles));
        maxPos = minPos + pf::Vec2(kAreaTiles - 1, kAreaTiles - 1);
    }
    routeSearch.prepare(start, goal, minPos, maxPos, width, height);
    if (searchRoute()) traceRoute(routeSearch.goal);
    return routeSearch.route;
}

bool Dungeon::searchRoute() { return routeSearch.search(mapData, gridWidth(mapData), gridHeight(mapData)); }

void Dungeon::traceRoute(const pf::Vec2& tile) { routeSearch.trace(tile); }
