// The timed pause, the wait for a tap anywhere, the loading of events by load tag and the
// mini-game command. The two waits return without a continue step; the end of the wait takes it.
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/core/Scene.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "text/TagString.h"

namespace {

const std::string kLoad = "#イベントロード:";

}  // namespace

void Dungeon::runEventDelay(const std::string& line) {
    const float seconds = CF::toFloat(CF::getTagValue(line, "時間:", "\n"));
    // Stopping the tag stops the pause for good; whoever stopped it moves the script on.
    pf::Action* pause = pf::act::sequence({pf::act::delay(seconds), pf::act::callback(continueAfterWait())});
    pause->setTag(ACTION_TAG_SCRIPT_WAIT);
    runAction(pause);
}

void Dungeon::runEventWaitTap(const std::string&) {
    pf::ColorLayer* cover = pf::ColorLayer::create({0, 0, 0, 0}, visibleSize.width, visibleSize.height);
    pf::MenuItem* item = pf::ImageMenuItem::create(cover);
    item->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    pf::Menu* catcher = pf::Menu::create({item});
    catcher->setPosition(0, 0);
    // The catcher removes itself, not the first tag-18 child: the continue step may already
    // have put up the catcher of the next tap wait. The menu's touch keeps it alive meanwhile.
    item->setCallback([this, catcher, resume = continueAfterWait()](pf::MenuItem*) {
        resume();
        catcher->removeFromParent();
    });
    addChild(catcher, Z_TAP_CATCHER, TAG_TAP_CATCHER);
}

void Dungeon::runEventLoad(const std::string& line) {
    for (const std::string& tag : CF::toVectorString(line, kLoad)) doEventLoad(kLoad + tag);
    feedBackEvent();
}

void Dungeon::runEventMiniGame(const std::string&) { feedBackEvent(); }
