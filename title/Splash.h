// The splash screen, the first scene of every launch. For now it only shows the splash picture.
#pragma once

#include "platform/core/Scene.h"

class Splash : public pf::Layer {
public:
    // A new scene holding a new splash layer, not yet running.
    static pf::Scene* createScene();
    // Null when the layer cannot be initialised.
    static Splash* create();
    bool init();

protected:
    Splash() = default;
};
