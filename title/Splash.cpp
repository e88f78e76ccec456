#include "title/Splash.h"

#include "platform/core/Ref.h"
#include "title/StartupScreen.h"
#include "toolkit/SystemFiles.h"

namespace {
}

pf::Scene* Splash::createScene() { return startup::sceneHolding(Splash::create()); }

Splash* Splash::create() {
    return pf::autoreleasedIfInitialised(new Splash(), [](Splash& splash) { return splash.init(); });
}

bool Splash::init() {
    if (!pf::Layer::init()) return false;
    startup::addCentredPicture(*this, sysfile::kSplashPicture);
    return true;
}
