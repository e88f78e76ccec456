#include "field/Dungeon.h"

#include "platform/Director.h"

pf::Scene* Dungeon::createScene() {
    pf::Scene* scene = pf::Scene::create();
    auto* layer = new Dungeon();
    if (!layer->init()) {
        delete layer;
        return scene;
    }
    layer->autorelease();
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
