// The title screen. For now it only shows the title picture.
#pragma once

#include "platform/core/Scene.h"

class SmartTitle : public pf::Layer {
public:
    // A new scene holding a new, initialised title layer, not yet shown.
    static pf::Scene* createScene();
    // Null when the layer cannot be initialised.
    static SmartTitle* create();
    bool init();

protected:
    SmartTitle() = default;
};
