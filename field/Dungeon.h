// The field scene: one object per visit of a map. It is a colour layer that `createScene` puts
// into a new engine scene of its own; code that needs the field scene while it runs finds it
// with `getRunning`.
#pragma once

#include "platform/core/Scene.h"

class CEvent;

class Dungeon : public pf::ColorLayer {
public:
    // A new scene holding a new field layer, not yet running; the caller replaces the running
    // scene with it. The scene stays empty when the layer cannot be initialised.
    static pf::Scene* createScene();

    // The field layer of the running scene: a direct child of it, as `createScene` builds it.
    // Null when another kind of scene runs or none does.
    static Dungeon* getRunning();

    bool init();

    // The event whose script runs or runs next; the scene graph owns it.
    CEvent* currentEvent = nullptr;

protected:
    Dungeon() = default;
};
