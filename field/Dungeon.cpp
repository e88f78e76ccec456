#include "field/Dungeon.h"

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
