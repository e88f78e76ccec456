/*
 * Fades from the running scene to a new field or title scene, and builds the item that fills a
 * parent with one tappable colour. Both fades go through one helper, which is given a function
 * instead of a finished scene so that it decides when the scene is made.
 */
#include "title/ScreenChanges.h"

#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/input/Menu.h"
#include "toolkit/AppPlatform.h"

namespace screens {

namespace {

// The fade time is read before the scene is made: a new field scene sets it from its map.
void fadeTo(pf::Scene* (*makeScene)(), const pf::Color3B& color) {
    const float seconds = runningGameOrNewGame().scene_fade_time;
    // When the maker returns null, the running scene stays and no fade starts.
    if (pf::Scene* scene = makeScene()) {
        pf::Director::instance().replaceScene(scene, {pf::TransitionKind::Fade, seconds, color});
    }
}

}  // namespace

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

pf::Color3B titleFadeColor() {
    const STRUCT_TITLE_SET_DATA* look = runningState().currentTitleSet;
    return look ? look->fade_color : STRUCT_TITLE_SET_DATA().fade_color;
}

void fadeToField(const pf::Color3B& color) { fadeTo(&Dungeon::createScene, color); }

// The colour is worked out before the title scene is made, so it belongs to the look in use until
// then.
void fadeToTitle() { fadeTo(&CF::createTitleScene, titleFadeColor()); }

}  // namespace screens
