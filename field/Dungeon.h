// The field scene: one object per visit of a map. It is a colour layer that `createScene` puts
// into a new engine scene of its own; code that needs the field scene while it runs finds it
// with `getRunning`.
#pragma once

#include <vector>

#include "field/RouteSearch.h"
#include "platform/core/Scene.h"

class CEvent;

class Dungeon : public pf::ColorLayer {
public:
    using ANODE = RouteNode;
    using AMAP = RouteSearch;

    // A new scene holding a new field layer, not yet running; the caller replaces the running
    // scene with it. The scene stays empty when the layer cannot be initialised.
    static pf::Scene* createScene();

    // The field layer of the running scene: a direct child of it, as `createScene` builds it.
    // Null when another kind of scene runs or none does.
    static Dungeon* getRunning();

    bool init();

    // The route from start to goal, the goal first and the start last; empty when there is
    // none. Outside a script it stays inside the player's 10 x 10 area, during one it may use
    // the whole map.
    std::vector<pf::Vec2> getRoute(const pf::Vec2& start, const pf::Vec2& goal);
    // One search from the prepared `routeSearch`.
    bool searchRoute();
    // Builds the route of `routeSearch` from the tile back to the start.
    void traceRoute(const pf::Vec2& tile);

    AMAP routeSearch;
    // Collision grid: row = tile y, column = tile x; a cell below 1 is free.
    MapGrid mapData;
    // The player's sprite, event number 0; the scene graph owns it.
    CEvent* player = nullptr;
    // The event whose script runs or runs next; the scene graph owns it.
    CEvent* currentEvent = nullptr;
    bool isEventRunning = false;

protected:
    Dungeon() = default;
};
