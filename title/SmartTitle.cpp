#include "title/SmartTitle.h"

#include "platform/Sprite.h"

namespace {
constexpr const char* kTitlePicture = "SYSTEM/image/title.png";
}

pf::Scene* SmartTitle::createScene() {
    pf::Scene* scene = pf::Scene::create();
    scene->addChild(SmartTitle::create());
    return scene;
}

SmartTitle* SmartTitle::create() {
    auto* layer = new SmartTitle();
    layer->init();
    layer->autorelease();
    return layer;
}

bool SmartTitle::init() {
    if (!pf::Layer::init()) return false;
    if (pf::Sprite* picture = pf::Sprite::create(kTitlePicture)) {
        const pf::Size size = getContentSize();
        picture->setPosition(size.width / 2, size.height / 2);
        addChild(picture);
    }
    return true;
}
