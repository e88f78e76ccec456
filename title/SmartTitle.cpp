#include "title/SmartTitle.h"

#include "platform/core/Ref.h"
#include "title/StartupScreen.h"
#include "toolkit/SystemFiles.h"

namespace {
}

pf::Scene* SmartTitle::createScene() { return startup::sceneHolding(SmartTitle::create()); }

SmartTitle* SmartTitle::create() {
    return pf::autoreleasedIfInitialised(new SmartTitle(), [](SmartTitle& title) { return title.init(); });
}

bool SmartTitle::init() {
    if (!pf::Layer::init()) return false;
    startup::addCentredPicture(*this, sysfile::kTitlePicture);
    return true;
}
