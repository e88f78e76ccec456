/*
 * Plays sound effects through the shared engine and keeps track of them by play id, and by key
 * where one is given. Keyed calls look the id up in audioMap and forward it to the engine, while
 * the set of live ids lets pauseAM and resumeAM reach unkeyed sounds too. A fade is stored in its
 * map entry and moved on by update, which is scheduled by setFade and unschedules itself when no
 * entry fades any more. Ended sounds are not removed as they end but swept on later calls, so an
 * entry may outlive its sound.
 */
#include "toolkit/AudioManager.h"

#include <vector>

#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/audio/SoundEffects.h"
#include "toolkit/FadeStep.h"

namespace {

// Not an owner: the application keeps the manager alive, and the destructor clears this.
AudioManager* sharedManager = nullptr;

pf::SoundEffects& engine() { return pf::SoundEffects::instance(); }
pf::Scheduler& scheduler() { return pf::Director::instance().getScheduler(); }

// The Error state is taken as the sign that a sound is over; both sweeps rest on this test alone.
bool hasEnded(int audioId) { return engine().getState(audioId) == pf::SoundEffects::State::Error; }

}  // namespace

// ---- life cycle ----

AudioManager* AudioManager::getInstance() {
    // The new manager is autoreleased, so the caller has to retain it if it is to last. Once it is
    // destroyed, the next call makes another.
    if (!sharedManager) sharedManager = make();
    return sharedManager;
}

AudioManager* AudioManager::create() { return make(); }

AudioManager* AudioManager::make() {
    return pf::autoreleasedIfInitialised(new AudioManager(), [](AudioManager& manager) { return manager.init(); });
}

bool AudioManager::init() {
    if (!pf::Node::init()) return false;
    isPaused = false;
    return true;
}

AudioManager::~AudioManager() {
    if (sharedManager == this) sharedManager = nullptr;
    // The scheduler holds this object for its tick, so the tick is taken off before the object
    // goes.
    if (isUpdateScheduled) scheduler().unscheduleUpdate(this);
    engine().stopAll();
    audioMap.clear();
}

// ---- playing ----

int AudioManager::play(const std::string& fileName, const std::string& key, bool loop, float volume) {
    const int audioId = engine().play(fileName, loop, volume);
    // A failed play leaves no live id, yet with a key it still writes an entry, which replaces the
    // one the key had.
    if (audioId != pf::SoundEffects::kInvalidId) liveAudioIds_.insert(audioId);
    if (!loop) stopWhenFinished(audioId);
    if (!key.empty()) {
        STRUCT_AUDIO_DATA entry;
        entry.name = key;
        entry.audioId = audioId;
        audioMap.insert_or_assign(key, std::move(entry));
    }
    sweepEndedEntries();
    forgetEndedSounds();
    return audioId;
}

void AudioManager::preload(const std::string& fileName) { engine().preload(fileName); }

int AudioManager::getAudioId(const std::string& key) const {
    const auto found = audioMap.find(key);
    return found == audioMap.end() ? pf::SoundEffects::kInvalidId : found->second.audioId;
}

void AudioManager::stopWhenFinished(int audioId) {
    // The call-back captures nothing of the manager, so it stays valid even if the manager is
    // destroyed before the sound ends.
    engine().setFinishCallback(audioId, [](int finishedId) { engine().stop(finishedId); });
}

void AudioManager::sweepEndedEntries() {
    std::erase_if(audioMap, [](const auto& entry) { return hasEnded(entry.second.audioId); });
}

void AudioManager::forgetEndedSounds() {
    std::erase_if(liveAudioIds_, hasEnded);
    std::erase_if(pausedForBackground_, hasEnded);
}

// ---- keyed control ----

void AudioManager::stop(const std::string& key) {
    if (key.empty()) {
        engine().stopAll();
        return;
    }
    const auto found = audioMap.find(key);
    if (found == audioMap.end()) return;
    engine().stop(found->second.audioId);
    audioMap.erase(found);
}

void AudioManager::stop(int audioId) {
    engine().stop(audioId);
    // Walks the map from its last key backwards and removes the first match only; play files an id
    // under one key at most, so one is enough.
    for (auto it = audioMap.rbegin(); it != audioMap.rend(); ++it) {
        if (it->second.audioId != audioId) continue;
        // A reverse iterator's base() points one element further on, so stepping once before
        // taking it gives the forward iterator of this very entry.
        audioMap.erase(std::next(it).base());
        break;
    }
}

void AudioManager::pause(int audioId) { engine().pause(audioId); }
void AudioManager::resume(int audioId) { engine().resume(audioId); }

void AudioManager::pause(const std::string& key) {
    if (key.empty())
        engine().pauseAll();
    else
        engine().pause(getAudioId(key));
}

void AudioManager::resume(const std::string& key) {
    if (key.empty())
        engine().resumeAll();
    else
        engine().resume(getAudioId(key));
}

void AudioManager::setLoop(const std::string& key, bool loop) {
    const int audioId = getAudioId(key);
    engine().setLoop(audioId, loop);
    // play sets the finish call-back only for sounds that do not loop, so a loop switched off here
    // needs it now.
    if (!loop) stopWhenFinished(audioId);
}

void AudioManager::setVolume(const std::string& key, float volume) { engine().setVolume(getAudioId(key), volume); }

void AudioManager::setFade(const std::string& key, float seconds, float target, std::function<void()> callback) {
    const auto found = audioMap.find(key);
    // With an unknown key no fade starts and the call-back never runs.
    if (found == audioMap.end()) return;
    STRUCT_AUDIO_DATA& entry = found->second;
    // A second fade on the same key overwrites the first, whose call-back is then dropped without
    // being run.
    entry.isFade = true;
    entry.fadeTime = seconds;
    entry.fadeTarget = target;
    entry.fadeCallback = std::move(callback);
    if (isUpdateScheduled) return;
    // The manager is in no scene, so its tick is scheduled unpaused on the scheduler itself.
    scheduler().scheduleUpdate(this, false);
    isUpdateScheduled = true;
}

// ---- background ----

void AudioManager::pauseAM() {
    // This flag also freezes the fades, because update returns at once while it is set and no fade
    // time is counted down.
    isPaused = true;
    forgetEndedSounds();
    for (const int audioId : liveAudioIds_) {
        if (engine().getState(audioId) != pf::SoundEffects::State::Playing) continue;
        engine().pause(audioId);
        // Ids are added to the set, so a second pauseAM before resumeAM keeps those paused by the
        // first.
        pausedForBackground_.insert(audioId);
    }
}

void AudioManager::resumeAM() {
    isPaused = false;
    for (const int audioId : pausedForBackground_) engine().resume(audioId);
    pausedForBackground_.clear();
}

// ---- the fade tick ----

float AudioManager::getValueFromTimeToTheTarget(float current, float target, float& fadeTime, float dt) {
    return fade::step(current, target, fadeTime, dt);
}

bool AudioManager::anyFading() const {
    for (const auto& [key, entry] : audioMap)
        if (entry.isFade) return true;
    return false;
}

void AudioManager::update(float dt) {
    if (isPaused) return;
    std::vector<std::function<void()>> endedFades;
    for (auto& [key, entry] : audioMap) {
        if (!entry.isFade) continue;
        if (entry.fadeTime > 0) {
            // The current volume is read back from the engine on each tick, so a setVolume during
            // a fade changes the point it goes on from.
            const float volume =
                getValueFromTimeToTheTarget(engine().getVolume(entry.audioId), entry.fadeTarget, entry.fadeTime, dt);
            if (volume != fade::kNoValue) engine().setVolume(entry.audioId, volume);
            continue;
        }
        // The frame after the target was reached: the fade is over.
        if (entry.fadeCallback) endedFades.push_back(entry.fadeCallback);
        // Cleared before the call-backs run, so a call-back that fades the same key again does not
        // have its new fade switched off here.
        entry.isFade = false;
    }
    // Run outside the walk over the map, since a call-back may stop, play or fade sounds.
    for (const std::function<void()>& callback : endedFades) callback();
    // Asked after the call-backs: a fade started by one of them found the update still scheduled
    // and did not schedule it, so the tick must go on.
    if (anyFading()) return;
    scheduler().unscheduleUpdate(this);
    isUpdateScheduled = false;
}
