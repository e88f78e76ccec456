// What the start-up screens (splash and title) have in common while they only show a picture.
#pragma once

#include "platform/core/Node.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Sprite.h"

namespace startup {

// A new scene holding the layer (none when it is null), not yet running.
inline pf::Scene* sceneHolding(pf::Node* layer) {
    pf::Scene* scene = pf::Scene::create();
    if (layer) scene->addChild(layer);
    return scene;
}

// A missing picture leaves the screen empty; the screen works all the same.
inline void addCentredPicture(pf::Node& layer, const char* path) {
    pf::Sprite* picture = pf::Sprite::create(path);
    if (!picture) return;
    const pf::Size size = layer.getContentSize();
    picture->setPosition(size.width / 2, size.height / 2);
    layer.addChild(picture);
}

}  // namespace startup
