// The streaming-audio kit of the engine layer: named mixers, stream sounds, effect buses and
// effects, driven once per frame by AudioKit::update.
//
// Every sound moves along the kit's virtual clock: an update of dt seconds moves a playing sound
// by dt × 44100 × speed sample frames. While an output device is attached (AudioOutput.h) the
// moves are also heard: each stream's file is streamed through its voice, with the stream's
// volume, mixers, pan matrix, pan, pitch shift and bus effects, into the output's block of the
// frame. Positions, loop points and lengths are sample frames at
// 44100 per second (44.1 per millisecond) whatever the file's own rate, so a 2-second file at
// 22050 Hz is 88200 frames long.
//
// Objects are reached through small value handles. A handle whose object has been destroyed, or
// that never had one, is empty: its operations do nothing and its queries give neutral values.
// Shutting the kit down destroys every object, so handles kept past it are harmless.
//
// Play rules:
// - play() starts a stopped or finished sound at its play position, resumes a paused one, and
//   leaves a playing one alone. stop() and the natural end rewind the sound to frame 0.
// - isPlaying() is true only while the sound is started and not paused; a paused sound holds its
//   place. A sound in a paused mixer keeps its state but does not move.
// - The loop region (the whole sound by default) repeats `loop count` more times (−1 for ever,
//   0 plays once); after the last pass the sound plays on to its end. When a sound ends by itself
//   its next sound, when set, starts, taking the rest of that update's time.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pf {

class AudioBus;
class AudioEffect;

class AudioMixer {
public:
    AudioMixer() = default;
    explicit operator bool() const;
    bool operator==(const AudioMixer&) const = default;

    std::string name() const;
    AudioMixer parent() const;   // empty for the master mixer
    void setVolume(float volume);  // clamped to 0..1
    float volume() const;
    float effectiveVolume() const;  // own volume times every parent's
    void setPaused(bool paused);
    bool isPaused() const;
    bool isEffectivelyPaused() const;  // paused itself or through a parent

private:
    friend class AudioKit;
    friend class AudioStream;
    explicit AudioMixer(uint32_t id) : id_(id) {}
    uint32_t id_ = 0;
};

// Where a stream's name points: a file path used as it is, or a packaged asset found through the
// engine's file search paths.
enum class StreamSource { File, Asset };

// How the input channels reach the outputs: left out = leftToLeft × left in + rightToLeft × right
// in, and likewise for the right output. Kept as set, alongside the pan.
struct PanMatrix {
    float leftToLeft = 1, rightToLeft = 0, leftToRight = 0, rightToRight = 1;
    bool operator==(const PanMatrix&) const = default;
};

class AudioStream {
public:
    AudioStream() = default;
    explicit operator bool() const;
    bool operator==(const AudioStream&) const = default;

    std::string name() const;  // as it was opened
    int length() const;               // sample frames at 44100 Hz

    void play();
    void stop();
    void setPaused(bool paused);
    bool isPaused() const;
    bool isPlaying() const;

    // Clamped into the sound; an empty or reversed region is refused.
    void setLoop(int startFrame, int endFrame);
    int loopStart() const;
    int loopEnd() const;
    void setLoopCount(int count);  // −1 loops for ever, 0 plays once
    int loopCount() const;
    int loopsRemaining() const;    // passes of the loop region still to come in this play

    void setPlayPosition(int frame);  // clamped into the sound
    int playPosition() const;

    void setVolume(float volume);  // clamped to 0..1
    float volume() const;
    float effectiveVolume() const;  // times the mixer chain
    void setPan(float pan);        // clamped to −1 (left)..1 (right)
    float pan() const;
    void setPanMatrix(const PanMatrix& matrix);
    PanMatrix panMatrix() const;
    void setPitchShift(float halfSteps);
    float pitchShift() const;
    void setSpeed(float speed);  // a speed that is not above 0 is refused
    float speed() const;

    void setNextSound(AudioStream next);  // an empty handle clears it
    AudioStream nextSound() const;
    void setMixer(AudioMixer mixer);       // an empty handle means the master mixer
    AudioMixer mixer() const;
    void setBus(AudioBus bus);             // an empty handle takes the sound off its bus
    AudioBus bus() const;

private:
    friend class AudioKit;
    explicit AudioStream(uint32_t id) : id_(id) {}
    uint32_t id_ = 0;
};

enum class EffectKind { BiquadFilter = 0, BitCrusher = 1, RingModulator = 2, Distortion = 3 };

// The parameters of every kind; each effect takes only those of its own kind.
enum class EffectParam {
    FilterType,       // BiquadFilter: 0 low pass, 1 high pass, 2 band pass, 3 notch, 4 peak,
                      //               5 low shelf, 6 high shelf (default 0)
    FilterFrequency,  // BiquadFilter: Hz, 10..20000 (default 1000)
    FilterQ,          // BiquadFilter: 0.1..20 (default 0.7071)
    FilterGain,       // BiquadFilter: dB for peak and shelves, −24..24 (default 0)
    CrushBits,        // BitCrusher: bits kept, 1..16 (default 8)
    CrushHoldMs,      // BitCrusher: sample hold, 0..100 ms (default 0)
    RingFrequency,    // RingModulator: Hz, 0..20000 (default 440)
    RingMix,          // RingModulator: wet share, 0..1 (default 1)
    DistortionDrive,  // Distortion: gain before clipping, 1..100 (default 10)
    DistortionMix,    // Distortion: wet share, 0..1 (default 1)
};

class AudioEffect {
public:
    AudioEffect() = default;
    explicit operator bool() const;
    bool operator==(const AudioEffect&) const = default;

    EffectKind kind() const;
    // False (and nothing changes) when the parameter is not of this effect's kind; values are
    // clamped into the parameter's range and FilterType is rounded to a whole type.
    bool setParam(EffectParam param, float value);
    float param(EffectParam param) const;  // 0 when not of this kind
    AudioBus bus() const;

private:
    friend class AudioKit;
    friend class AudioBus;
    explicit AudioEffect(uint32_t id) : id_(id) {}
    uint32_t id_ = 0;
};

// An ordered chain of effects that sounds are routed through. An effect sits on one bus at most;
// adding it to another moves it.
class AudioBus {
public:
    AudioBus() = default;
    explicit operator bool() const;
    bool operator==(const AudioBus&) const = default;

    void addEffect(AudioEffect effect);
    void removeEffect(AudioEffect effect);
    void removeAllEffects();
    std::vector<AudioEffect> effects() const;

private:
    friend class AudioKit;
    friend class AudioStream;
    friend class AudioEffect;
    explicit AudioBus(uint32_t id) : id_(id) {}
    uint32_t id_ = 0;
};

// What the kit has done, for tests.
enum class AudioEvent {
    Played,     // started or resumed by play()
    Paused,
    Resumed,    // by setPaused(false)
    Stopped,    // by stop(), by destroying a sounding stream, or by shut-down
    Finished,   // reached its end by itself
    KitSuspended,
    KitResumed,
};

struct AudioLogEntry {
    double time = 0;   // the kit's clock, seconds
    AudioEvent event = AudioEvent::Played;
    std::string name;  // the stream's name; empty for the kit's own events
    float volume = 0;  // the stream's own volume then
    int loopCount = 0;
    std::uint64_t order = 0;  // place among the events of both audio logs
};

class AudioKit {
public:
    // Starts the kit with a fresh clock and log; `activity` is the host's handle, kept for the
    // platform layer. Starting a running kit changes nothing. Returns whether the kit runs.
    static bool start(void* activity);
    static bool isRunning();
    static void* activity();
    // Destroys every object and stops; harmless when not running. The log is kept.
    static void shutdown();

    // Moves every sounding stream by dt seconds; nothing moves while suspended.
    static void update(float dt);
    static void suspend();
    static void resume();
    static bool isSuspended();
    static double clock();  // seconds of update since start

    static AudioMixer masterMixer();
    // A new mixer under `parent` (the master mixer when empty); empty when not running.
    static AudioMixer createMixer(const std::string& name, AudioMixer parent = {});
    // Its streams and child mixers move to its parent. The master mixer cannot be destroyed.
    static void destroyMixer(AudioMixer mixer);

    // Empty when not running or when the file is missing or not audio (logged). New streams are
    // stopped at frame 0 on the master mixer, volume 1, pan 0, pitch 0, speed 1.
    static AudioStream openStream(const std::string& name, StreamSource source);
    static void destroyStream(AudioStream stream);

    static AudioEffect createEffect(EffectKind kind);  // with the kind's default parameters
    static void destroyEffect(AudioEffect effect);
    static AudioBus createBus();
    // Its sounds are left without a bus; its effects stay alive, on no bus.
    static void destroyBus(AudioBus bus);

    static const std::vector<AudioLogEntry>& log();
    static void clearLog();
};

}  // namespace pf
