/*
 * Keeps two lists of open streams, music and effects, that play through separate mixers, and moves
 * their volume, pan and position over time. createSoundData finds or opens a record by name and
 * hands out a pointer into a list; the fade and pan-move setters only note targets and times in
 * it. The scheduler calls update, which carries these out on the records that are playing and then
 * steps the mixer fades. A music record leaves its list when stopped or at the end of a stopping
 * fade, and pointers to it die with it; effect records stay until stopAllSe.
 */
#include "toolkit/CAudioManager.h"

#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/NumberCast.h"
#include "platform/core/Ref.h"

namespace {

// Not an owner: the application keeps the manager alive, and the destructor clears this.
CAudioManager* sharedManager = nullptr;

constexpr const char* kAssetPrefix = "assets/";

// Script times beyond the frame range are held at its ends rather than overflowing.
int toFrames(float ms) { return pf::saturatedCast<int>(ms * CAudioManager::FRAMES_PER_MS); }

pf::Scheduler& scheduler() { return pf::Director::instance().getScheduler(); }

}  // namespace

// ---- life cycle ----

CAudioManager* CAudioManager::getInstance() {
    // A failed make leaves the pointer null, so the next call tries again, for instance once the
    // kit is running.
    if (!sharedManager) sharedManager = make();
    return sharedManager;
}

// Leaves sharedManager alone, so getInstance() does not return this manager.
CAudioManager* CAudioManager::create() { return make(); }

CAudioManager* CAudioManager::make() {
    // The result is autoreleased, so an owner has to retain it if it is to last.
    return pf::autoreleasedIfInitialised(new CAudioManager(), [](CAudioManager& manager) { return manager.init(); });
}

// Both failures return before a mixer is made or the update is scheduled, so a false result leaves
// neither behind.
bool CAudioManager::init() {
    if (!pf::Node::init()) return false;
    bgmSounds.clear();
    seSounds.clear();
    const pf::AudioMixer master = pf::AudioKit::masterMixer();
    if (!master) return false;  // the kit is not running
    bgmMixer = pf::AudioKit::createMixer("bgm", master);
    bgmMixer.setVolume(1.0f);
    seMixer = pf::AudioKit::createMixer("se", master);
    seMixer.setVolume(1.0f);
    // The manager is in no scene, so its update is scheduled unpaused on the scheduler itself.
    scheduler().scheduleUpdate(this, false);
    return true;
}

// Goes from the users to the used: the update is unscheduled first, then the streams go, then the
// mixers they play through, and the kit last. A manager from create() must not clear the shared
// pointer, hence the comparison.
CAudioManager::~CAudioManager() {
    if (sharedManager == this) sharedManager = nullptr;
    scheduler().unscheduleUpdate(this);
    stopAllMusic();
    stopAllSe();
    pf::AudioKit::destroyMixer(bgmMixer);
    pf::AudioKit::destroyMixer(seMixer);
    pf::AudioKit::shutdown();
}

// ---- records ----

CAudioManager::STRUCT_SOUND_DATA* CAudioManager::getSoundData(const std::string& name) {
    // A record emptied by destroyCkSound keeps its name in the list, so the test for a sound is
    // what makes the search pass over it.
    for (std::list<STRUCT_SOUND_DATA>* list : {&bgmSounds, &seSounds})
        for (STRUCT_SOUND_DATA& record : *list)
            if (record.name == name && record.sound) return &record;
    return nullptr;
}

CAudioManager::STRUCT_SOUND_DATA* CAudioManager::createSoundData(const std::string& name, bool isEffect) {
    // The search covers both lists, so an open record is returned from whichever list holds it,
    // and isEffect then decides only whether it is reset. Music comes back as it is, with its
    // position and loop untouched.
    if (STRUCT_SOUND_DATA* open = getSoundData(name)) {
        if (isEffect) {
            resetForReuse(*open);
        } else if (open->isFadeAfterStop && open->fadeRemainingMs > 0) {
            // Asked for again while fading out to its stop: it stays, so the handle the caller
            // gets is not taken away a few frames later.
            open->isFadeAfterStop = false;
            // Ends the fade and restores the volume noted by setFadeMs: a track fading from 0.8
            // that has reached 0.3 goes back to 0.8.
            open->fadeRemainingMs = 0;
            open->sound.setVolume(open->fadeStartVolume);
        }
        return open;
    }

    const std::string fullPath = pf::FileUtils::instance().fullPathForFilename(name);
    if (fullPath.empty()) return nullptr;
    pf::AudioStream sound = pf::AudioKit::openStream(fullPath, pf::StreamSource::File);
    if (!sound) {
        // The second attempt opens the file as a packaged asset, whose path is given without the
        // prefix: "assets/bgm/a.ogg" becomes "bgm/a.ogg".
        std::string assetPath = fullPath;
        if (assetPath.starts_with(kAssetPrefix)) assetPath.erase(0, std::string(kAssetPrefix).size());
        sound = pf::AudioKit::openStream(assetPath, pf::StreamSource::Asset);
    }
    if (!sound) return nullptr;

    STRUCT_SOUND_DATA record;
    record.name = name;
    record.fileName = name;
    record.sound = sound;
    sound.setMixer(mixerOf(isEffect));
    std::list<STRUCT_SOUND_DATA>& list = listOf(isEffect);
    list.push_back(std::move(record));
    // A std::list never moves its elements when others are added or removed, so this address holds
    // until the record itself is erased.
    return &list.back();
}

// For an effect, createSoundData has stopped and rewound an open stream, so the sound starts again
// from the beginning. Music that is already playing simply runs on. A null record passes through
// both calls and is returned.
CAudioManager::STRUCT_SOUND_DATA* CAudioManager::play(const std::string& name, bool isEffect) {
    STRUCT_SOUND_DATA* record = createSoundData(name, isEffect);
    play(record);
    return record;
}

void CAudioManager::play(STRUCT_SOUND_DATA* record) {
    if (record && record->sound && !record->sound.isPlaying()) record->sound.play();
}

// Treats the lists differently: the music record is erased, so pointers to it are no longer valid,
// while the effect record keeps its stream for the next play. The loop must end right after the
// erase, since the iterator is gone.
void CAudioManager::stop(const std::string& name) {
    for (auto it = bgmSounds.begin(); it != bgmSounds.end(); ++it) {
        if (it->name != name) continue;
        destroyEffects(*it);
        destroyRecordSound(*it);
        bgmSounds.erase(it);
        break;
    }
    for (STRUCT_SOUND_DATA& record : seSounds) {
        if (record.name != name) continue;
        record.sound.stop();
        break;
    }
}

// Releases what each record holds before the list is cleared, as the records have no destructor
// that would do it.
void CAudioManager::stopAllMusic() {
    for (auto it = bgmSounds.rbegin(); it != bgmSounds.rend(); ++it) {
        destroyEffects(*it);
        destroyRecordSound(*it);
    }
    bgmSounds.clear();
}

void CAudioManager::stopAllSe() {
    for (auto it = seSounds.rbegin(); it != seSounds.rend(); ++it) {
        destroyEffects(*it);
        destroyRecordSound(*it);
    }
    seSounds.clear();
}

// The record keeps its place and its name, so the caller's pointer stays valid, but it has no
// sound. A later createSoundData of the same name opens a new record.
void CAudioManager::destroyCkSound(STRUCT_SOUND_DATA* record) {
    if (!record) return;
    destroyEffects(*record);
    destroyRecordSound(*record);
    clearPlayState(*record);
}

void CAudioManager::destroyEffects(STRUCT_SOUND_DATA& record) {
    for (pf::AudioEffect effect : record.effects) pf::AudioKit::destroyEffect(effect);
    record.effects.clear();
}

// The bus is reached through the stream, so it has to be destroyed before the stream is. Emptying
// the handle at the end turns a second call into a no-op and hides the record from getSoundData.
void CAudioManager::destroyRecordSound(STRUCT_SOUND_DATA& record) {
    if (!record.sound) return;
    record.sound.stop();
    pf::AudioKit::destroyBus(record.sound.bus());
    pf::AudioKit::destroyStream(record.sound);
    record.sound = {};
}

// The fade and pan targets keep their old values, which does no harm because they are read only
// while their remaining time is above 0. Clearing isStarted makes startRecord run again at the
// next play.
void CAudioManager::clearPlayState(STRUCT_SOUND_DATA& record) {
    record.isStarted = false;
    record.fadeRemainingMs = 0;
    record.isFadeAfterStop = false;
    record.panRemainingMs = 0;
    record.syncSound = {};
    record.reservPlayPosition = 0;
    record.reservJumpPosition = 0;
    record.isAdjustmentBgm = false;
    record.isBiquad = false;
    record.isBitCrusher = false;
    record.isRingMod = false;
    record.isDistortion = false;
}

// Gives an open stream the settings of a fresh one: the loop range spans the whole track, the loop
// count is 0, which plays once, and speed and volume are 1. The mixer is not changed.
void CAudioManager::resetForReuse(STRUCT_SOUND_DATA& record) {
    destroyEffects(record);
    clearPlayState(record);
    pf::AudioStream sound = record.sound;
    sound.stop();
    sound.setLoop(0, sound.length());
    sound.setLoopCount(0);
    sound.setPan(0);
    sound.setPitchShift(0);
    sound.setPlayPosition(0);
    sound.setSpeed(1.0f);
    sound.setVolume(1.0f);
}

// ---- kit sounds ----

void CAudioManager::setLoop(pf::AudioStream sound, int startFrame, int endFrame) { sound.setLoop(startFrame, endFrame); }

// At 44.1 frames per millisecond, 1000 ms becomes frame 44100.
void CAudioManager::setLoopMs(pf::AudioStream sound, float startMs, float endMs) {
    sound.setLoop(toFrames(startMs), toFrames(endMs));
}

void CAudioManager::setLoopCount(pf::AudioStream sound, int count) { sound.setLoopCount(count); }
void CAudioManager::setPan(pf::AudioStream sound, float pan) { sound.setPan(pan); }

void CAudioManager::setPanMatrix(pf::AudioStream sound, float leftToLeft, float rightToLeft, float leftToRight,
                                 float rightToRight) {
    sound.setPanMatrix({leftToLeft, rightToLeft, leftToRight, rightToRight});
}

void CAudioManager::setPitchShift(pf::AudioStream sound, float shift) { sound.setPitchShift(shift); }
void CAudioManager::setPlayPosition(pf::AudioStream sound, int frame) { sound.setPlayPosition(frame); }
void CAudioManager::setPlayPositionMs(pf::AudioStream sound, float ms) { sound.setPlayPosition(toFrames(ms)); }
void CAudioManager::setSpeed(pf::AudioStream sound, float speed) { sound.setSpeed(speed); }
void CAudioManager::setVolume(pf::AudioStream sound, float volume) { sound.setVolume(volume); }

// ---- records ----

void CAudioManager::setFade(STRUCT_SOUND_DATA* record, float target, int frames) { setFadeMs(record, target, toMs(frames)); }

// Only notes the fade; updateSounds moves the volume while the sound plays. Because the stop
// request is cleared here, setFadeAfterStop has to be called after this, not before. A time of
// zero or less starts no fade.
void CAudioManager::setFadeMs(STRUCT_SOUND_DATA* record, float target, float ms) {
    if (!record) return;
    record->fadeTarget = target;
    record->fadeRemainingMs = ms;
    record->isFadeAfterStop = false;
    record->fadeStartVolume = record->sound.volume();
}

// The request takes effect only when a running fade reaches its end, and only for music. The
// record is then erased, so the caller must not use its pointer after that.
void CAudioManager::setFadeAfterStop(STRUCT_SOUND_DATA* record, bool stopAfterFade) {
    if (record) record->isFadeAfterStop = stopAfterFade;
}

void CAudioManager::setPanMove(STRUCT_SOUND_DATA* record, float target, int frames) {
    setPanMoveMs(record, target, toMs(frames));
}

void CAudioManager::setPanMoveMs(STRUCT_SOUND_DATA* record, float target, float ms) {
    if (!record) return;
    record->panTarget = target;
    record->panRemainingMs = ms;
}

// The position is taken now, and the partner is remembered because it may have moved on by the
// time this sound starts; startRecord then takes the position again and forgets the partner.
void CAudioManager::setSyncPlayPosition(STRUCT_SOUND_DATA* record, pf::AudioStream partner) {
    if (!record || !partner || !record->sound) return;
    record->syncSound = partner;
    record->sound.setPlayPosition(partner.playPosition());
}

// An atFrame below 1 means that no jump is reserved, so passing 0 calls off an earlier one. A
// jumpToFrame of -1 is settled by startRecord.
void CAudioManager::setReservPlayPosition(STRUCT_SOUND_DATA* record, int atFrame, int jumpToFrame) {
    if (!record) return;
    record->reservPlayPosition = atFrame;
    record->reservJumpPosition = jumpToFrame;
}

void CAudioManager::setReservPlayPositionMs(STRUCT_SOUND_DATA* record, float atMs, float jumpToMs) {
    setReservPlayPosition(record, toFrames(atMs), toFrames(jumpToMs));
}

void CAudioManager::setEffectBus(STRUCT_SOUND_DATA* record, bool biquad, bool bitCrusher, bool ringMod,
                                 bool distortion) {
    if (!record || !record->sound) return;
    // The old bus lets go of its effects before it is destroyed, and the effects themselves are
    // destroyed only after that, so no bus still holds one.
    if (pf::AudioBus old = record->sound.bus()) {
        old.removeAllEffects();
        pf::AudioKit::destroyBus(old);
    }
    destroyEffects(*record);  // the old chain went with its bus

    pf::AudioBus bus = pf::AudioKit::createBus();
    struct Kind {
        bool chosen;
        pf::EffectKind kind;
        // A reference into the record, so that writing the flag in the loop below changes the
        // record itself.
        bool& flag;
    };
    // Every flag follows the new chain, so the flags always name what the track carries.
    const Kind kinds[] = {{biquad, pf::EffectKind::BiquadFilter, record->isBiquad},
                          {bitCrusher, pf::EffectKind::BitCrusher, record->isBitCrusher},
                          {ringMod, pf::EffectKind::RingModulator, record->isRingMod},
                          {distortion, pf::EffectKind::Distortion, record->isDistortion}};
    for (const Kind& kind : kinds) {
        kind.flag = kind.chosen;
        if (!kind.chosen) continue;
        const pf::AudioEffect effect = pf::AudioKit::createEffect(kind.kind);
        bus.addEffect(effect);
        record->effects.push_back(effect);
    }
    // The new bus is set even when no kind was chosen; the track then runs through an empty chain.
    record->sound.setBus(bus);
}

void CAudioManager::setSeForAdjustmentBgm(STRUCT_SOUND_DATA* record) {
    if (!record) return;
    record->isAdjustmentBgm = true;
    // A music volume of 0.8 is saved and becomes 0.4. There is one saved value for the whole
    // manager, not one for each record.
    savedBgmVolume = bgmMixer.volume();
    bgmMixer.setVolume(savedBgmVolume / 2);
}

// ---- chaining ----

CAudioManager::STRUCT_SOUND_DATA* CAudioManager::setNextSound(pf::AudioStream sound, const std::string& name) {
    if (!sound) return nullptr;
    // A newly opened sound goes to the mixer of the one it follows. An effect that is already open
    // is stopped and rewound by this call.
    STRUCT_SOUND_DATA* next = createSoundData(name, sound.mixer() == seMixer);
    if (!next) return nullptr;
    sound.setNextSound(next->sound);
    return next;
}

CAudioManager::STRUCT_SOUND_DATA* CAudioManager::setReservPlayPositionAndNextSound(STRUCT_SOUND_DATA* record,
                                                                                 int atFrame,
                                                                                 const std::string& name,
                                                                                 int startFrame) {
    if (!record || !record->sound) return nullptr;
    // Without a next sound the jump would only cut the track short, so nothing is set then.
    STRUCT_SOUND_DATA* next = createSoundData(name, record->sound.mixer() == seMixer);
    if (!next) return nullptr;
    // The jump goes to the very end of the track, which makes the kit move on to the next sound.
    // With a track of 441000 frames and atFrame 220500, the second half is skipped.
    record->reservPlayPosition = atFrame;
    record->reservJumpPosition = record->sound.length();
    record->sound.setNextSound(next->sound);
    // Has to follow createSoundData, which rewinds a reused effect to frame 0.
    next->sound.setPlayPosition(startFrame);
    return next;
}

CAudioManager::STRUCT_SOUND_DATA* CAudioManager::setReservPlayPositionAndNextSoundMs(STRUCT_SOUND_DATA* record,
                                                                                   float atMs,
                                                                                   const std::string& name,
                                                                                   float startMs) {
    return setReservPlayPositionAndNextSound(record, toFrames(atMs), name, toFrames(startMs));
}

// ---- mixers ----

void CAudioManager::setMixerPause(bool isEffect) { mixerOf(isEffect).setPaused(true); }
void CAudioManager::setMixerResume(bool isEffect) { mixerOf(isEffect).setPaused(false); }
void CAudioManager::setMixerVolume(float volume, bool isEffect) { mixerOf(isEffect).setVolume(volume); }

void CAudioManager::setMixerFade(float target, int frames, bool isEffect) { setMixerFadeMs(target, toMs(frames), isEffect); }

void CAudioManager::setMixerFadeMs(float target, float ms, bool isEffect) {
    (isEffect ? seFadeTarget : bgmFadeTarget) = target;
    (isEffect ? seFadeRemainingMs : bgmFadeRemainingMs) = ms;
}

// ---- the per-frame tick ----

float CAudioManager::toMs(int frames) { return static_cast<float>(frames) / FRAMES_PER_MS; }

// The scheduler's dt is in seconds and remainingMs in milliseconds, hence the factor. A volume of
// 1 going to 0 over 1000 ms is 0.9 after a frame of 0.1 s, with 900 ms left. Each step starts from
// the current value, so a volume set by hand during a fade becomes the new starting point.
float CAudioManager::getValueFromTimeToTheTarget(float current, float target, float& remainingMs, float dt) {
    return fade::step(current, target, remainingMs, dt * 1000.0f);
}

// The kit is updated first, so the sound positions and playing states are read after it has
// advanced. The mixer fades do not depend on a sound playing.
void CAudioManager::update(float dt) {
    pf::AudioKit::update(dt);
    updateSounds(dt, bgmSounds);
    updateSounds(dt, seSounds);
    stepMixerFade(bgmMixer, bgmFadeTarget, bgmFadeRemainingMs, dt);
    stepMixerFade(seMixer, seFadeTarget, seFadeRemainingMs, dt);
}

void CAudioManager::stepMixerFade(pf::AudioMixer mixer, float target, float& remainingMs, float dt) {
    // Written as a negated comparison so that a NaN time also counts as nothing to do.
    if (!(remainingMs > 0)) return;
    const float volume = getValueFromTimeToTheTarget(mixer.volume(), target, remainingMs, dt);
    if (volume != FADE_NULL) mixer.setVolume(volume);
}

void CAudioManager::startRecord(STRUCT_SOUND_DATA& record) {
    record.isStarted = true;
    if (record.syncSound) record.sound.setPlayPosition(record.syncSound.playPosition());
    record.syncSound = {};
    // An open target is settled this late so that the next sound may be chained before or after
    // the reservation. With one chained, the jump goes to the end and hands over; without one, it
    // goes back to frame 0.
    if (record.reservPlayPosition >= 1 && record.reservJumpPosition == -1)
        record.reservJumpPosition = record.sound.nextSound() ? record.sound.length() : 0;
}

void CAudioManager::updateSounds(float dt, std::list<STRUCT_SOUND_DATA>& list) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        STRUCT_SOUND_DATA& record = *it;
        pf::AudioStream sound = record.sound;
        // Remaining times are not counted down for a stopped or paused sound, so its fade goes on
        // where it left off when it plays again.
        if (!sound.isPlaying()) continue;
        if (!record.isStarted) startRecord(record);

        if (record.panRemainingMs > 0) {
            const float pan = getValueFromTimeToTheTarget(sound.pan(), record.panTarget, record.panRemainingMs, dt);
            if (pan != FADE_NULL) sound.setPan(pan);
        }

        // Tests for reaching or passing the frame, because at 60 updates a second the position
        // moves about 735 frames at a time and would seldom match exactly. Clearing the
        // reservation makes the jump happen once.
        if (record.reservPlayPosition >= 1 && sound.playPosition() >= record.reservPlayPosition) {
            sound.setPlayPosition(record.reservJumpPosition);
            record.reservPlayPosition = 0;
            record.reservJumpPosition = 0;
        }

        if (record.fadeRemainingMs > 0) {
            const float volume =
                getValueFromTimeToTheTarget(sound.volume(), record.fadeTarget, record.fadeRemainingMs, dt);
            if (volume != FADE_NULL) sound.setVolume(volume);
            // Only music stops at the end of its fade; a stream on the effect mixer stays.
            if (!(record.fadeRemainingMs > 0) && record.isFadeAfterStop && sound.mixer() == bgmMixer) {
                record.isFadeAfterStop = false;
                destroyEffects(record);
                destroyRecordSound(record);
                // Both the iterator and the record reference are invalid after this, so the loop
                // cannot go on to its increment.
                list.erase(it);
                return;  // the records after it are stepped from the next frame on
            }
        }
    }
}
