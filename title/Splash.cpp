#include "title/Splash.h"

#include "platform/core/Ref.h"
#include "title/StartupScreen.h"

namespace {
constexpr const char* kSplashPicture = "SYSTEM/image/splash.png";
}

pf::Scene* Splash::createScene() { return startup::sceneHolding(Splash::create()); }

Splash* Splash::create() {
    return pf::autoreleasedIfInitialised(new Splash(), [](Splash& splash) { return splash.init(); });
}

bool Splash::init() {
    if (!pf::Layer::init()) return false;
    startup::addCentredPicture(*this, kSplashPicture);
    return true;
}
