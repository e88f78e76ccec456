#include "title/SceneChanges.h"

#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "toolkit/AppPlatform.h"

namespace scenechange {

void addInputBlocker(pf::Node& parent) {
    const pf::Size size = parent.getContentSize();
    pf::MenuItem* blocker = pf::ImageMenuItem::create(pf::ColorLayer::create({0, 0, 0, 0}, size.width, size.height),
                                                      nullptr, [](pf::MenuItem*) {});
    blocker->setPosition(size.width / 2, size.height / 2);
    pf::Menu* menu = pf::Menu::create({blocker});
    menu->setPosition(0, 0);
    parent.addChild(menu, kBlockerOrder);
}

void toTitle(float seconds) {
    pf::Scene* title = CF::createTitleScene();
    if (!title) return;
    const STRUCT_TITLE_SET_DATA* look = runningState().currentTitleSet;
    const pf::Color3B fadeColor = look ? look->fade_color : STRUCT_TITLE_SET_DATA().fade_color;
    pf::Director::instance().replaceScene(title, {pf::TransitionKind::Fade, seconds, fadeColor});
}

void toField(float seconds) {
    pf::Director::instance().replaceScene(Dungeon::createScene(),
                                          {pf::TransitionKind::Fade, seconds, pf::Color3B::white()});
}

}  // namespace scenechange
