#include "title/SmartTitle.h"

#include "platform/core/Ref.h"
#include "title/StartupScreen.h"

namespace {
constexpr const char* kTitlePicture = "SYSTEM/image/title.png";
}

pf::Scene* SmartTitle::createScene() { return startup::sceneHolding(SmartTitle::create()); }

SmartTitle* SmartTitle::create() {
    return pf::autoreleasedIfInitialised(new SmartTitle(), [](SmartTitle& title) { return title.init(); });
}

bool SmartTitle::init() {
    if (!pf::Layer::init()) return false;
    startup::addCentredPicture(*this, kTitlePicture);
    return true;
}
