// What windows report back to the field scene, the closer of a modal window, the way back to the
// title, the achievement-reset command's work and the video-ad listener.
#include "data/Flags.h"
#include "data/MapMenus.h"
#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/audio/AudioKit.h"
#include "platform/core/Director.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/Playback.h"
#include "text/TagString.h"
#include "toolkit/SystemFiles.h"

namespace {

constexpr const char* kEndRewardKey = "endReward";
constexpr float kEndRewardDelay = 0.5f;

}  // namespace

void Dungeon::feedBackItem() {
    for (int slot = 1; slot <= STRUCT_CURRENT_GAME_SET::MAP_MENU_SLOTS; ++slot) {
        if (CF::getMapMenu(slot).first == GC::MenuType::ITEM) updateMapMenu(slot);
    }
}

void Dungeon::feedBackGacha() { updateMapMenu(lifeMenuSlot); }

void Dungeon::feedBackInput() {
    if (hudLayer) hudLayer->removeChildByTag(TAG_JUMP_BUTTONS);
}

void Dungeon::popDownMenuChildWindow() {
    CF::playSystemEffect(sysfile::kCancelSound);
    removeChildByTag(TAG_MODAL_WINDOW);
}

void Dungeon::goTitle() {
    pf::Scene* title = CF::createTitleScene();
    if (!title) return;
    const STRUCT_TITLE_SET_DATA* look = runningState().currentTitleSet;
    const pf::Color3B fadeColor = look ? look->fade_color : STRUCT_TITLE_SET_DATA().fade_color;
    pf::Director::instance().replaceScene(title, {pf::TransitionKind::Fade, gameSet().scene_fade_time, fadeColor});
}

void Dungeon::doEventAchievementSetDelete(const std::string& text) {
    const std::string number = CF::getTagValue(text, "#実績解除:", "\n");
    if (!number.empty()) CF::setDeleteAchievement(CF::toInt(number));
}

// ---- the video-ad listener ----

void Dungeon::adViewDidReceiveAd(const std::string&) {}

void Dungeon::adViewDidFailToReceiveAdWithError(const std::string&, const std::string&) {}

void Dungeon::adViewWillPresentScreen(const std::string&) { startReward(); }

void Dungeon::startReward() {
    isRewarded = false;
    pf::AudioKit::suspend();
}

void Dungeon::adViewDidDismissScreen(const std::string&) {
    scheduleOnce(kEndRewardKey, [this](float dt) { endReward(dt); }, kEndRewardDelay);
}

void Dungeon::endReward(float) {
    pf::AudioKit::resume();
    // Called through a copy: the call-back may install or clear the member while it runs.
    if (const std::function<void(bool)> callback = rewardCallback) callback(isRewarded);
    isRewarded = false;
    rewardCallback = nullptr;
}

void Dungeon::adViewWillDismissScreen(const std::string&) {}

void Dungeon::adViewWillLeaveApplication(const std::string&) {}

void Dungeon::reward(const std::string&, const std::string&, double) { isRewarded = true; }
