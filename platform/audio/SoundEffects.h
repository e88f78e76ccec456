// The engine's sound-effect engine: short sounds played whole and addressed by a play id.
//
// A sound lasts its file's real length (see AudioFile.h) on the director's virtual clock, counted
// from the clock time at which it was played. While an output device is attached
// (AudioOutput.h), the time each sound plays is also heard: the sound is streamed from its file
// at its volume into the output's block of the frame, whole passes of a looping sound one after
// another, nothing of a paused one. The engine looks
// at its sounds in the director's end-of-frame work (a frame-end hook): a non-looping sound that
// has played its length is released there and its finish call-back runs then, on the main
// thread. Pausing stops a sound's time; a looping sound never ends by itself, and when looping is
// switched off it ends with its current pass.
//
// Ids count up from 0 and are never reused until reset(). Every operation on an id that is not
// playing or paused (kInvalidId, stopped, finished) is ignored; its state is Error.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pf {

class Voice;

class SoundEffects {
public:
    static constexpr int kInvalidId = -1;

    enum class State { Error, Playing, Paused };
    using FinishCallback = std::function<void(int id)>;

    // What the engine has done, for tests.
    enum class Event { Played, Paused, Resumed, Stopped, Finished };
    struct LogEntry {
        double time = 0;  // the director's virtual clock, seconds
        Event event = Event::Played;
        int id = kInvalidId;
        std::string path;  // as it was passed to play
        float volume = 0;
        bool loop = false;
        std::uint64_t order = 0;  // place among the events of both audio logs
    };

    static SoundEffects& instance();
    SoundEffects(const SoundEffects&) = delete;
    SoundEffects& operator=(const SoundEffects&) = delete;

    // The path goes through the engine's file search paths. kInvalidId (logged) when the file is
    // missing or not audio. The volume is clamped to 0..1.
    int play(const std::string& path, bool loop = false, float volume = 1.0f);
    // Reads the file's length ahead of its first play; false when it is missing or not audio.
    // Lengths are read once per file either way.
    bool preload(const std::string& path);

    void stop(int id);
    void stopAll();
    void pause(int id);
    void resume(int id);
    void pauseAll();
    void resumeAll();  // every paused sound, whoever paused it
    void setLoop(int id, bool loop);
    bool isLoop(int id) const;
    void setVolume(int id, float volume);  // clamped to 0..1
    float getVolume(int id) const;         // 0 for an id that is not playing or paused
    State getState(int id) const;
    // Runs once when the sound ends by itself, not when it is stopped. Replaces an earlier one.
    void setFinishCallback(int id, FinishCallback callback);

    const std::vector<LogEntry>& log() const { return log_; }
    void clearLog() { log_.clear(); }

    // Drops every sound, the read lengths, the log and the frame-end hook, without logging, and
    // starts the ids at 0 again (for tests).
    void reset();

    // Adds what the sounds played since the last block into the output's block (`frames` stereo
    // frames); called by the output. Without a block (null) it is forgotten.
    void mixInto(float* stereo, int frames);

private:
    // Times are whole microseconds, like the director's clock, so ends fall on exact frames.
    struct Sound {
        std::string path;
        int64_t length = 0;     // the file's length
        bool loop = false;
        float volume = 1;
        bool paused = false;
        int64_t played = 0;     // into the file
        int64_t countedTo = 0;  // clock time up to which `played` is counted
        FinishCallback onFinish;
        // For the output: played time not heard yet, and where in the file hearing goes on.
        int64_t unheard = 0;
        double heardTo = 0;  // output frames into the file
        double heardCarry = 0;
        std::shared_ptr<Voice> voice;
    };

    SoundEffects() = default;
    std::optional<int64_t> lengthOf(const std::string& path);
    Sound* find(int id);
    const Sound* find(int id) const;
    void record(Event event, int id, const Sound& sound);
    static void countTime(Sound& sound, int64_t now);
    void ensureFrameEndHook();
    void onFrameEnd();
    // Renders the sound's unheard time into `heard_`, the output's coming block.
    void hear(Sound& sound, int blockFrames);
    void hearUpToNow(Sound& sound);

    std::map<int, Sound> sounds_;
    std::map<std::string, int64_t> lengths_;  // microseconds, by full path
    std::vector<LogEntry> log_;
    std::vector<float> heard_;
    int nextId_ = 0;
    std::optional<int> frameEndHook_;
};

}  // namespace pf
