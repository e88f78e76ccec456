// The pick-up animations of treasures on the running event: an item on the ground rises and
// fades as the event vanishes; a chest opens for good and its content rises out of it.
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "text/TagString.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace {

std::string valueOf(const std::string& text, const char* key) { return CF::getTagValue(text, key, "\n"); }

// Up by 24 in 0.3 s, by 8 more in 0.2 s, then fading out in 0.4 s.
pf::FiniteAction* rising() {
    return pf::act::sequence(
        {pf::act::moveBy(0.3f, {0, 24}), pf::act::moveBy(0.2f, {0, 8}), pf::act::fadeOut(0.4f)});
}

void playEffectWhenGiven(const std::string& sound) {
    if (!sound.empty()) CF::playEffect(sound);
}

}  // namespace

void Dungeon::runEventTreasureEffect(const std::string& line) {
    if (!currentEvent) {
        pf::Log::line("#宝エフェクト: no running event; nothing rises");
        feedBackEvent();
        return;
    }
    const std::string sound = valueOf(line, "効果音:");
    if (sound.empty()) {
        CF::playSystemEffect(sysfile::kTreasureGetSound);
    } else if (sound != "なし") {
        CF::playEffect(sound);
    }
    const std::string picture = valueOf(line, "#宝エフェクト:");
    if (!picture.empty()) currentEvent->setEventTexture(picture);
    // The copy rises where the event stood; the event itself is gone at once.
    pf::Sprite* copy = currentEvent->cloneSprite();
    disableEvent(currentEventNo);
    const bool waits = valueOf(line, "非同期:") != "する";
    if (!copy || !tiledMap) {
        feedBackEvent();
        return;
    }
    tiledMap->addChild(copy, Z_TREASURE);
    if (!waits) feedBackEvent();
    pf::FiniteAction* end = waits ? pf::act::callback(continueAfterWait()) : pf::act::callback([] {});
    copy->runAction(pf::act::sequence({rising(), end, pf::act::removeSelf()}));
}

void Dungeon::runEventTreasureBoxEffect(const std::string& line) {
    if (!currentEvent) {
        pf::Log::line("#宝箱エフェクト: no running event; no chest opens");
        feedBackEvent();
        return;
    }
    CEvent* chest = currentEvent;
    chest->startType = 0;  // opened for good
    const std::string openPicture = valueOf(line, "オープン画像:");
    if (!openPicture.empty()) chest->setEventTexture(openPicture);
    playEffectWhenGiven(valueOf(line, "オープン効果音:"));

    const std::string contentPicture = valueOf(line, "中身画像:");
    if (contentPicture.empty()) {
        feedBackEvent();
        return;
    }
    CEvent* content = CEvent::create(contentPicture, -1);
    if (!content || !tiledMap) {
        pf::Log::line("#宝箱エフェクト: the content picture \"" + contentPicture + "\" cannot be loaded; none rises");
        feedBackEvent();
        return;
    }
    content->setPosition(chest->getPosition());
    content->setVisible(false);
    tiledMap->addChild(content, Z_TREASURE);
    const float pause = CF::toFloat(valueOf(line, "間:"));
    const std::string contentSound = valueOf(line, "中身効果音:");
    content->runAction(pf::act::sequence({pf::act::delay(pause), pf::act::callbackWithTarget([contentSound](pf::Node* node) {
                                              node->setVisible(true);
                                              playEffectWhenGiven(contentSound);
                                          }),
                                          rising(), pf::act::callback(continueAfterWait()), pf::act::removeSelf()}));
}
