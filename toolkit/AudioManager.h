// The sound-effect manager: short sounds on the engine's sound-effect engine, optionally kept
// under a key so that a script can later stop, pause, loop, re-volume or fade them.
//
// Every sound of the game is played through play(), so the manager knows each live play id;
// going to the background pauses exactly the sounds that were playing then, and coming back
// resumes only those, so a sound a script had paused stays paused.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>

#include "platform/core/Node.h"

class AudioManager : public pf::Node {
public:
    struct STRUCT_AUDIO_DATA {
        std::string name;  // the key
        int audioId = -1;
        float fadeTime = 0;  // seconds left of the volume fade
        float fadeTarget = 0;
        std::function<void()> fadeCallback;  // run once the fade has ended
        bool isFade = false;
    };

    // The one manager, made on first use; the application keeps it for the whole run.
    static AudioManager* getInstance();
    // A further, independent manager.
    static AudioManager* create();
    ~AudioManager() override;
    // The fade tick; runs only while some keyed sound fades.
    void update(float dt) override;
    virtual bool init();

    // Plays the file once or looping; with a key the sound can be reached later. A sound that
    // held the key before plays on, unreachable by it. Returns the play id (-1 when the file
    // cannot be played). Entries whose sound has ended are swept out.
    int play(const std::string& fileName, const std::string& key, bool loop, float volume);
    void preload(const std::string& fileName);
    int getAudioId(const std::string& key) const;  // -1 for an unknown key

    // The empty key stops every sound but keeps the entries until the next play sweeps them.
    void stop(const std::string& key);
    void stop(int audioId);
    void pause(int audioId);
    void resume(int audioId);
    // The empty key pauses (resumes) every sound.
    void pause(const std::string& key);
    void resume(const std::string& key);
    void setLoop(const std::string& key, bool loop);
    void setVolume(const std::string& key, float volume);
    // Moves the key's volume to the target over the seconds, then runs the call-back.
    void setFade(const std::string& key, float seconds, float target, std::function<void()> callback);

    // The application going to the background and coming back.
    void pauseAM();
    void resumeAM();

    // One tick of a straight-line fade over `fadeTime` seconds, counted down; -10 when nothing
    // is left to move or the tick took no time.
    static float getValueFromTimeToTheTarget(float current, float target, float& fadeTime, float dt);

    std::map<std::string, STRUCT_AUDIO_DATA> audioMap;
    bool isUpdateScheduled = false;
    bool isPaused = false;

protected:
    AudioManager() = default;

private:
    static AudioManager* make();
    void stopWhenFinished(int audioId);
    // Drops the keyed entries and the known ids whose sound has ended.
    void sweepEndedEntries();
    void forgetEndedSounds();
    bool anyFading() const;

    std::set<int> liveAudioIds_;         // every id played and not yet seen ended
    std::set<int> pausedForBackground_;  // what pauseAM paused, for resumeAM
};
