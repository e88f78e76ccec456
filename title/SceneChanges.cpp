/*
 * Swaps the running scene for a new title or field scene through a fade, and builds the full-size
 * item that catches taps. The caller supplies the fade's length, while the title's fade colour is
 * looked up here from the running state.
 */
#include "title/SceneChanges.h"

#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/input/Menu.h"
#include "toolkit/AppPlatform.h"

namespace scenechange {

pf::MenuItem* addCoverItem(pf::Node& parent, int z, int tag, const pf::Color4B& color,
                           const pf::MenuItem::Callback& onTap) {
    const pf::Size size = parent.getContentSize();
    pf::MenuItem* item = pf::ImageMenuItem::create(pf::ColorLayer::create(color, size.width, size.height), nullptr,
                                                   onTap ? onTap : [](pf::MenuItem*) {});
    item->setPosition(size.width * 0.5f, size.height * 0.5f);
    pf::Menu* menu = pf::Menu::create({item});
    menu->setPosition(0, 0);
    parent.addChild(menu, z, tag);
    return item;
}

void addInputBlocker(pf::Node& parent) { addCoverItem(parent, kBlockerOrder, pf::Node::kNoTag, {0, 0, 0, 0}); }

pf::Color3B titleFadeColor() {
    const STRUCT_TITLE_SET_DATA* look = runningState().currentTitleSet;
    return look ? look->fade_color : STRUCT_TITLE_SET_DATA().fade_color;
}

void toTitle(float seconds) {
    pf::Scene* title = CF::createTitleScene();
    if (!title) return;
    // titleFadeColor() runs only once the title scene exists, so the fade takes the look that is
    // current after the scene was made; asked earlier, it could give the previous look's colour.
    pf::Director::instance().replaceScene(title, {pf::TransitionKind::Fade, seconds, titleFadeColor()});
}

void toField(float seconds, const pf::Color3B& color) {
    pf::Director::instance().replaceScene(Dungeon::createScene(), {pf::TransitionKind::Fade, seconds, color});
}

}  // namespace scenechange
