// The two bands around the field: the menu bar below and the map-name band above.
#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/input/Menu.h"

namespace {

constexpr uint8_t kCovered = 127;
constexpr float kNameFadeSeconds = 1;

}  // namespace

void Dungeon::setMenuBlocker(bool covered) {
    if (!mapMenuLayer) return;
    if (auto* blocker = dynamic_cast<pf::Menu*>(mapMenuLayer->getChildByTag(TAG_BLOCKER))) {
        blocker->setEnabled(covered);
        blocker->setOpacity(covered ? kCovered : 0);
    }
}

void Dungeon::visibleMapDisplay() {
    if (!mapNameLayer) return;
    if (pf::Node* blocker = mapNameLayer->getChildByTag(TAG_BLOCKER)) blocker->setOpacity(0);
    pf::Node* label = mapNameLayer->getChildByTag(TAG_MAP_NAME_LABEL);
    if (!label) return;
    label->stopAllActions();
    if (!isMapNameFadePending) {
        label->setOpacity(255);
        return;
    }
    isMapNameFadePending = false;
    // The fade time as it stands now: a script may have changed it since the scene began.
    const float fadeTime = gameSet().scene_fade_time;
    const float delay = isFromLoad ? fadeTime : fadeTime / 2;
    isFromLoad = false;
    label->setOpacity(0);
    label->runAction(pf::act::sequence({pf::act::delay(delay), pf::act::fadeTo(kNameFadeSeconds, 255)}));
}

void Dungeon::hiddenMapDisplay() {
    if (!mapNameLayer) return;
    if (pf::Node* blocker = mapNameLayer->getChildByTag(TAG_BLOCKER)) blocker->setOpacity(kCovered);
    if (isScrolling) return;
    if (pf::Node* label = mapNameLayer->getChildByTag(TAG_MAP_NAME_LABEL)) {
        label->stopAllActions();
        label->setOpacity(0);
    }
}
