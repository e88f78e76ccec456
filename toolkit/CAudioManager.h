// The music manager: streams on two mixers of the audio kit ("bgm" for music, "se" for the
// sounds scripts play as streams), with per-frame volume fades, pan moves, reserved jumps,
// position synchronisation between tracks, chained sounds and effect chains.
//
// Positions, loop points and frame-based durations are sample frames at 44.1 per millisecond;
// the operations ending in Ms take milliseconds.
//
// Records are handed out as pointers that callers keep across frames, so each record stays at
// the same address for as long as it is in its list.
//
// The audio kit must be running before the first getInstance(); without it there are no mixers
// to make and no manager is created.
//
// Kit play rules that matter here: play() resumes a paused sound, and a paused sound does not
// count as playing (its fades and moves wait).
#pragma once

#include <list>
#include <string>
#include <vector>

#include "platform/audio/AudioKit.h"
#include "platform/core/Node.h"
#include "toolkit/FadeStep.h"

class CAudioManager : public pf::Node {
public:
    // One open stream.
    struct STRUCT_SOUND_DATA {
        std::string name;
        std::string fileName;
        pf::AudioStream sound;
        std::vector<pf::AudioEffect> effects;
        bool isStarted = false;
        float fadeTarget = 0;
        float fadeRemainingMs = 0;
        bool isFadeAfterStop = false;
        float panTarget = 0;
        float panRemainingMs = 0;
        pf::AudioStream syncSound;
        int reservPlayPosition = 0;
        int reservJumpPosition = 0;  // -1: decided when the sound first plays
        bool isAdjustmentBgm = false;
        bool isBiquad = false;
        bool isBitCrusher = false;
        bool isRingMod = false;
        bool isDistortion = false;
        // The volume when the current fade was set, so that a stopping fade can be called off.
        float fadeStartVolume = 1;
    };

    static constexpr float FRAMES_PER_MS = 44.1f;
    // What a fade step gives when there is nothing to step; never applied.
    static constexpr float FADE_NULL = fade::kNoValue;

    // The one manager, made on first use (null while the kit is not running).
    static CAudioManager* getInstance();
    // A further, independent manager.
    static CAudioManager* create();
    ~CAudioManager() override;
    void update(float dt) override;
    virtual bool init();

    // ---- records ----
    // The open record of the name (music first), reset for reuse when isEffect; otherwise a new
    // stream on the chosen mixer. Null when the file opens neither as a path nor as an asset.
    STRUCT_SOUND_DATA* createSoundData(const std::string& name, bool isEffect);
    // The first record of the name that still has a sound, music list first; null when none.
    STRUCT_SOUND_DATA* getSoundData(const std::string& name);
    // createSoundData, then starts the sound unless it is already playing.
    STRUCT_SOUND_DATA* play(const std::string& name, bool isEffect);
    void play(STRUCT_SOUND_DATA* record);
    // Removes the first music record of the name and stops (but keeps) the first effect record.
    void stop(const std::string& name);
    void stopAllMusic();
    void stopAllSe();
    // Destroys the record's sound and effects and clears it, leaving it in its list.
    void destroyCkSound(STRUCT_SOUND_DATA* record);

    // ---- kit sounds (an empty handle is ignored) ----
    static void setLoop(pf::AudioStream sound, int startFrame, int endFrame);
    static void setLoopMs(pf::AudioStream sound, float startMs, float endMs);
    static void setLoopCount(pf::AudioStream sound, int count);  // -1 for ever, 0 once
    static void setPan(pf::AudioStream sound, float pan);
    static void setPanMatrix(pf::AudioStream sound, float leftToLeft, float rightToLeft, float leftToRight,
                             float rightToRight);
    static void setPitchShift(pf::AudioStream sound, float shift);
    static void setPlayPosition(pf::AudioStream sound, int frame);
    static void setPlayPositionMs(pf::AudioStream sound, float ms);
    static void setSpeed(pf::AudioStream sound, float speed);
    static void setVolume(pf::AudioStream sound, float volume);

    // ---- records (a null record is ignored) ----
    // A new fade also calls off an earlier stop-after-fade request.
    void setFade(STRUCT_SOUND_DATA* record, float target, int frames);
    void setFadeMs(STRUCT_SOUND_DATA* record, float target, float ms);
    void setFadeAfterStop(STRUCT_SOUND_DATA* record, bool stopAfterFade);
    void setPanMove(STRUCT_SOUND_DATA* record, float target, int frames);
    void setPanMoveMs(STRUCT_SOUND_DATA* record, float target, float ms);
    // Takes the partner's play position now and once more when the record's sound first plays.
    void setSyncPlayPosition(STRUCT_SOUND_DATA* record, pf::AudioStream partner);
    void setReservPlayPosition(STRUCT_SOUND_DATA* record, int atFrame, int jumpToFrame);
    void setReservPlayPositionMs(STRUCT_SOUND_DATA* record, float atMs, float jumpToMs);
    // Replaces the record's effect chain by exactly the chosen kinds, in this fixed order.
    void setEffectBus(STRUCT_SOUND_DATA* record, bool biquad, bool bitCrusher, bool ringMod, bool distortion);
    // Halves the music mixer, remembering its volume; the caller restores it.
    void setSeForAdjustmentBgm(STRUCT_SOUND_DATA* record);

    // ---- chaining (null when the sound is empty or the next file cannot be opened) ----
    STRUCT_SOUND_DATA* setNextSound(pf::AudioStream sound, const std::string& name);
    // Reaching atFrame jumps to the end, where the next sound takes over from startFrame.
    STRUCT_SOUND_DATA* setReservPlayPositionAndNextSound(STRUCT_SOUND_DATA* record, int atFrame,
                                                         const std::string& name, int startFrame);
    STRUCT_SOUND_DATA* setReservPlayPositionAndNextSoundMs(STRUCT_SOUND_DATA* record, float atMs,
                                                           const std::string& name, float startMs);

    // ---- mixers: the effect mixer when isEffect, the music mixer otherwise ----
    void setMixerPause(bool isEffect);
    void setMixerResume(bool isEffect);
    void setMixerVolume(float volume, bool isEffect);
    void setMixerFade(float target, int frames, bool isEffect);
    void setMixerFadeMs(float target, float ms, bool isEffect);

    static float toMs(int frames);
    // One frame of a straight-line move of `current` to `target` over `remainingMs`, which it
    // counts down; FADE_NULL when nothing is left to move or the frame took no time.
    static float getValueFromTimeToTheTarget(float current, float target, float& remainingMs, float dt);

    std::list<STRUCT_SOUND_DATA> bgmSounds;
    std::list<STRUCT_SOUND_DATA> seSounds;
    pf::AudioMixer bgmMixer;
    pf::AudioMixer seMixer;
    float bgmFadeTarget = -1.0f;
    float bgmFadeRemainingMs = 0;
    float seFadeTarget = -1.0f;
    float seFadeRemainingMs = 0;
    float savedBgmVolume = 1.0f;

protected:
    CAudioManager() = default;

private:
    static CAudioManager* make();
    void updateSounds(float dt, std::list<STRUCT_SOUND_DATA>& list);
    // First frame the sound plays: takes the partner's position, settles an open jump target.
    static void startRecord(STRUCT_SOUND_DATA& record);
    pf::AudioMixer& mixerOf(bool isEffect) { return isEffect ? seMixer : bgmMixer; }
    std::list<STRUCT_SOUND_DATA>& listOf(bool isEffect) { return isEffect ? seSounds : bgmSounds; }
    static void destroyEffects(STRUCT_SOUND_DATA& record);
    static void destroyRecordSound(STRUCT_SOUND_DATA& record);
    static void resetForReuse(STRUCT_SOUND_DATA& record);
    static void clearPlayState(STRUCT_SOUND_DATA& record);
    static void stepMixerFade(pf::AudioMixer mixer, float target, float& remainingMs, float dt);
};
