// What windows report back to the field scene, the closer of a modal window, the way back to the
// title, the achievement-reset command's work and the video-ad listener.
#include <utility>

#include "data/Flags.h"
#include "field/Dungeon.h"
#include "platform/audio/AudioKit.h"
#include "toolkit/Playback.h"
#include "text/TagString.h"
#include "title/SceneChanges.h"
#include "toolkit/SystemFiles.h"

namespace {

constexpr const char* kEndRewardKey = "endReward";
constexpr float kEndRewardDelay = 0.5f;

}  // namespace

void Dungeon::feedBackItem() { updateMapMenusOfType(GC::MenuType::ITEM); }

void Dungeon::feedBackGacha() { updateMapMenu(lifeMenuSlot); }

void Dungeon::feedBackInput() {
    if (hudLayer) hudLayer->removeChildByTag(TAG_JUMP_BUTTONS);
}

void Dungeon::popDownMenuChildWindow() {
    CF::playSystemEffect(sysfile::kCancelSound);
    removeChildByTag(TAG_MODAL_WINDOW);
}

// The title resets the running game as it is made, so the fade time is the game's from before.
void Dungeon::goTitle() { scenechange::toTitle(gameSet().scene_fade_time); }

void Dungeon::doEventAchievementSetDelete(const std::string& text) {
    const std::string number = CF::getTagValue(text, "#実績解除:", "\n");
    if (!number.empty()) CF::setDeleteAchievement(CF::toInt(number));
}

// ---- the video-ad listener ----

void Dungeon::adViewDidReceiveAd(const std::string&) {}

// A video that cannot be shown rewards nothing, and the script waiting for it goes on now.
void Dungeon::adViewDidFailToReceiveAdWithError(const std::string&, const std::string&) { runRewardCallback(false); }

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
    runRewardCallback(isRewarded);
}

void Dungeon::runRewardCallback(bool rewarded) {
    // Taken out first: the script it runs may reach another video ad and install its own.
    const std::function<void(bool)> callback = std::move(rewardCallback);
    rewardCallback = nullptr;
    isRewarded = false;
    if (callback) callback(rewarded);
}

void Dungeon::adViewWillDismissScreen(const std::string&) {}

void Dungeon::adViewWillLeaveApplication(const std::string&) {}

void Dungeon::reward(const std::string&, const std::string&, double) { isRewarded = true; }
