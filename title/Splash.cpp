#include "title/Splash.h"

#include "platform/Sprite.h"

namespace {
constexpr const char* kSplashPicture = "SYSTEM/image/splash.png";
}

pf::Scene* Splash::createScene() {
    pf::Scene* scene = pf::Scene::create();
    scene->addChild(Splash::create());
    return scene;
}

Splash* Splash::create() {
    auto* layer = new Splash();
    layer->init();
    layer->autorelease();
    return layer;
}

bool Splash::init() {
    if (!pf::Layer::init()) return false;
    // A missing picture leaves the screen empty; the launch goes on all the same.
    if (pf::Sprite* picture = pf::Sprite::create(kSplashPicture)) {
        const pf::Size size = getContentSize();
        picture->setPosition(size.width / 2, size.height / 2);
        addChild(picture);
    }
    return true;
}
