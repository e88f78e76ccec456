/*
 * Keeps the state of the sound engine in one shared record and moves it forward by the time each
 * update passes in. Mixers, streams, effects and buses sit in tables keyed by id; the public
 * classes hold an id and look it up on each call, so a handle to a destroyed object does nothing
 * or gives a neutral value. An update moves the playing streams, wraps their loops, starts chained
 * sounds and logs events. While an output is on, it also leaves a list of motions, which the
 * mixdown turns into samples and then clears.
 */
#include "platform/audio/AudioKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/Mixdown.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/services/NumberCast.h"

namespace pf {
namespace {

// Lengths, positions and loop points of streams count frames at this rate, whatever the rate of
// the file.
constexpr double kFramesPerSecond = 44100.0;

enum class Transport { Stopped, Playing, Paused };

// Mixers form a tree through their parent ids. No object has the id 0, so a walk upwards ends at
// the master.
struct MixerState {
    std::string name;
    uint32_t parent = 0;  // 0 for the master mixer
    float volume = 1;
    bool paused = false;
};

// Links to the next sound, the mixer and the bus are ids looked up at each use, not pointers, so a
// destroyed target is simply not found.
struct StreamState {
    std::string name;
    std::string path;  // the file it is read from
    int length = 0;
    double position = 0;  // fractional frames, so slow speeds still move
    Transport transport = Transport::Stopped;
    int loopStart = 0;
    // The region excludes this frame: a position equal to loopEnd no longer loops.
    int loopEnd = 0;
    int loopCount = 0;
    // Jumps back still to make: negative for endless, 0 to play on to the end of the sound.
    int loopsRemaining = 0;
    float volume = 1;
    float pan = 0;
    PanMatrix panMatrix;
    float pitchShift = 0;
    float speed = 1;
    uint32_t next = 0;
    uint32_t mixer = 0;
    uint32_t bus = 0;
    uint64_t movedInUpdate = 0;  // the update that last moved it, so no stream moves twice
    std::unique_ptr<Voice> voice;  // while an output hears it
};

// The value arrays are indexed by the enumerator itself, so DistortionMix has to stay the last one
// of EffectParam.
constexpr size_t kParamCount = static_cast<size_t>(EffectParam::DistortionMix) + 1;

// The bus id here and the list in BusState describe the same membership, and the functions that
// change one also change the other.
struct EffectState {
    EffectKind kind = EffectKind::BiquadFilter;
    std::array<float, kParamCount> values{};
    uint32_t bus = 0;
    EffectProcessor processor;
};

// How one stream moved in an update, for the output: when (seconds of the kit's time since the
// last block) and through which frames.
struct Motion {
    // Held as an id because the stream may be destroyed before the next block is mixed.
    uint32_t stream = 0;
    double from = 0;
    double to = 0;
    std::vector<mixdown::Stretch> stretches;
};

struct BusState {
    // The effects run in the order of this list.
    std::vector<uint32_t> effects;
};

struct ParamRange {
    EffectParam param;
    float defaultValue;
    float min;
    float max;
};

// One table serves both for the starting values in createEffect and for the limits in setParam.
// The lists are static, so the pointers that findParamRange takes into them stay valid.
const std::vector<ParamRange>& paramRangesOf(EffectKind kind) {
    static const std::vector<ParamRange> biquad = {
        {EffectParam::FilterType, 0, 0, 6},
        {EffectParam::FilterFrequency, 1000, 10, 20000},
        {EffectParam::FilterQ, 0.7071f, 0.1f, 20},
        {EffectParam::FilterGain, 0, -24, 24},
    };
    static const std::vector<ParamRange> bitCrusher = {
        {EffectParam::CrushBits, 8, 1, 16},
        {EffectParam::CrushHoldMs, 0, 0, 100},
    };
    static const std::vector<ParamRange> ringModulator = {
        {EffectParam::RingFrequency, 440, 0, 20000},
        {EffectParam::RingMix, 1, 0, 1},
    };
    static const std::vector<ParamRange> distortion = {
        {EffectParam::DistortionDrive, 10, 1, 100},
        {EffectParam::DistortionMix, 1, 0, 1},
    };
    switch (kind) {
        case EffectKind::BiquadFilter: return biquad;
        case EffectKind::BitCrusher: return bitCrusher;
        case EffectKind::RingModulator: return ringModulator;
        case EffectKind::Distortion: return distortion;
    }
    return biquad;
}

const ParamRange* findParamRange(EffectKind kind, EffectParam param) {
    for (const ParamRange& range : paramRangesOf(kind))
        if (range.param == param) return &range;
    // Null tells the caller that this kind of effect has no such parameter.
    return nullptr;
}

// NaN gives the neutral value.
float clampUnit(float value) { return value >= 0 ? std::min(value, 1.0f) : 0.0f; }
float clampPan(float pan) { return std::isnan(pan) ? 0.0f : std::clamp(pan, -1.0f, 1.0f); }

// start and shutdown replace this whole record with a fresh one, so a new field is reset by its
// default value without further code.
struct Kit {
    bool running = false;
    bool suspended = false;
    void* activity = nullptr;
    double clock = 0;
    uint64_t updateCount = 0;
    uint32_t master = 0;
    std::map<uint32_t, MixerState> mixers;
    // Adding or erasing an entry of a map leaves pointers to the other entries valid; moveStream
    // and the loops over the tables rely on that.
    std::map<uint32_t, StreamState> streams;  // ordered by id, that is by opening
    std::map<uint32_t, EffectState> effects;
    std::map<uint32_t, BusState> buses;
    std::vector<AudioLogEntry> log;
    // Kept for the output's next block while a device is attached.
    std::vector<Motion> motions;
    // Kit time gathered since the last block; the times in the motions are measured on the same
    // scale.
    double motionSeconds = 0;
};

Kit& kit() {
    static Kit state;
    return state;
}

// Ids are never reused, not even across a restart, so an old handle can never reach a new object.
uint32_t newId() {
    static uint32_t last = 0;
    // Counting up before returning makes 1 the first id, which leaves 0 free to mean "none".
    return ++last;
}

template <typename State>
State* find(std::map<uint32_t, State>& table, uint32_t id) {
    auto found = table.find(id);
    return found == table.end() ? nullptr : &found->second;
}

MixerState* findMixer(uint32_t id) { return find(kit().mixers, id); }
StreamState* findStream(uint32_t id) { return find(kit().streams, id); }
EffectState* findEffect(uint32_t id) { return find(kit().effects, id); }
BusState* findBus(uint32_t id) { return find(kit().buses, id); }

// The stream's name, volume and loop count are copied as they are now, so an entry outlives its
// stream. Events of the kit itself pass null and keep the entry's defaults.
void record(AudioEvent event, const StreamState* stream) {
    AudioLogEntry entry;
    entry.time = kit().clock;
    entry.event = event;
    entry.order = nextAudioLogOrder();
    if (stream) {
        entry.name = stream->name;
        entry.volume = stream->volume;
        entry.loopCount = stream->loopCount;
    }
    kit().log.push_back(std::move(entry));
}

// One paused mixer anywhere above is enough. The walk ends because a new mixer can only hang below
// an existing one, so the tree has no cycles.
bool isMixerPaused(uint32_t id) {
    for (MixerState* mixer = findMixer(id); mixer; mixer = findMixer(mixer->parent))
        if (mixer->paused) return true;
    return false;
}

// Volumes multiply up the tree: 0.5 below a parent of 0.5 gives 0.25. An unknown id gives 1.
float mixerVolume(uint32_t id) {
    float volume = 1;
    for (MixerState* mixer = findMixer(id); mixer; mixer = findMixer(mixer->parent)) volume *= mixer->volume;
    return volume;
}

void rewind(StreamState& stream) {
    stream.transport = Transport::Stopped;
    stream.position = 0;
    stream.loopsRemaining = stream.loopCount;
}

// A paused stream keeps the loops it has left, while a stopped one gets its full count. The
// position is left alone, so one set beforehand is where the sound begins.
void startPlaying(StreamState& stream) {
    if (stream.transport == Transport::Playing) return;
    if (stream.transport == Transport::Stopped) stream.loopsRemaining = stream.loopCount;
    stream.transport = Transport::Playing;
    record(AudioEvent::Played, &stream);
}

// Moves the stream by `frames`, wrapping through its loop region, and writes down the stretches it
// went through when asked. Returns the frames left over when the stream reached its end, nothing
// while it goes on.
std::optional<double> advance(StreamState& stream, double frames, std::vector<mixdown::Stretch>* stretches) {
    // Unheard example: position 500, length 1000, loop 200 to 600, 2 loops left, 1000 frames. The
    // first 100 reach 600 and wrap to 200, leaving 900 frames and 1 loop. Two passes of 400 would
    // fit but only one is left, so 500 frames remain and the stream stops moving at 700.
    double position = stream.position;
    for (;;) {
        // A position already past the region, for instance after setPlayPosition, plays on to the
        // end even with loops left.
        const bool looping = stream.loopsRemaining != 0 && position < stream.loopEnd;
        const double boundary = looping ? stream.loopEnd : stream.length;
        const double run = std::min(frames, boundary - position);
        if (stretches && run > 0) stretches->push_back({position, run});
        // The comparison is strict, so landing exactly on the boundary already counts as a wrap or
        // as the end.
        if (position + frames < boundary) {
            stream.position = position + frames;
            return std::nullopt;
        }
        frames -= boundary - position;
        // The stored position is not brought up to date here; the caller rewinds a stream that has
        // ended. A sound that ends exactly on time returns 0, which is still a value and not the
        // same as nothing.
        if (!looping) return frames;
        position = stream.loopStart;
        // A negative count is left untouched, which is what makes a loop endless.
        if (stream.loopsRemaining > 0) --stream.loopsRemaining;
        // Unheard, whole passes inside one update are skipped in one go, so a long update stays
        // cheap.
        if (stretches) continue;
        // Above zero whenever the stream loops: setLoop refuses empty regions, and a new stream's
        // region is its whole sound.
        const double span = stream.loopEnd - stream.loopStart;
        double passes = std::floor(frames / span);
        if (stream.loopsRemaining > 0) {
            // The cap also keeps the cast to int below in range.
            passes = std::min(passes, static_cast<double>(stream.loopsRemaining));
            stream.loopsRemaining -= static_cast<int>(passes);
        }
        frames -= passes * span;
    }
}

// Moves one stream by `seconds`, from `start` seconds into the update; when it ends, its next
// sound starts and takes the remaining time. A sound that was already moved in this update (a
// chain back to an earlier sound) starts but waits for the next update, which also ends any cycle
// of chained sounds. While an output hears the kit, each move is written down for it.
void moveStream(uint32_t id, double start, double seconds) {
    Kit& state = kit();
    for (;;) {
        StreamState* stream = findStream(id);
        // Tested again for each sound in the chain, so a next sound under a paused mixer is
        // started but does not move.
        if (!stream || stream->transport != Transport::Playing || isMixerPaused(stream->mixer)) return;
        // Marked before moving, so that a chain leading back to this sound finds it already done.
        stream->movedInUpdate = state.updateCount;
        Motion* motion = nullptr;
        // The pointer is good only until the next motion is added, which happens in the next round
        // after its last use.
        if (mixdown::isOn()) motion = &state.motions.emplace_back(Motion{id, start, start + seconds, {}});
        // Speed scales how many frames a second covers: at speed 2 a second is 88200 frames.
        const double perSecond = kFramesPerSecond * stream->speed;
        const std::optional<double> leftover = advance(*stream, seconds * perSecond, motion ? &motion->stretches : nullptr);
        if (!leftover) return;
        // Back from frames to seconds, since the next sound may have another speed. If 0.06 of 0.1
        // seconds are left over, this motion ends 0.04 seconds after its start, and the next sound
        // begins there with 0.06 seconds to go.
        const double leftoverSeconds = *leftover / perSecond;
        if (motion) motion->to -= leftoverSeconds;
        // Has to come before startPlaying: a sound chained to itself must be stopped by then, or
        // it would count as playing already and not start again.
        rewind(*stream);
        record(AudioEvent::Finished, stream);
        StreamState* next = findStream(stream->next);
        if (!next) return;
        // Read before startPlaying changes it. A sound that was already playing gets its time from
        // its own turn in the update, so the leftover must not be added to it.
        const bool wasMoving = next->transport == Transport::Playing;
        startPlaying(*next);
        if (wasMoving || next->movedInUpdate == state.updateCount) return;
        id = stream->next;
        start += seconds - leftoverSeconds;
        seconds = leftoverSeconds;
    }
}

// The file's length in the kit's frames, rounded down; nothing when it does not fit an int (a
// header that claims hours beyond any real sound).
std::optional<int> lengthInKitFrames(const AudioFileInfo& info) {
    const std::int64_t perSecond = static_cast<std::int64_t>(kFramesPerSecond);
    // Whole seconds and the rest apart, so that no product can overflow.
    const std::int64_t seconds = info.sampleFrames / info.sampleRate;
    // With the seconds held to the int range, the product below stays far inside 64 bits.
    if (seconds > std::numeric_limits<int>::max()) return std::nullopt;
    const std::int64_t rest = info.sampleFrames % info.sampleRate;
    // For 72000 frames at 48000 Hz: 1 second and 24000 frames over, so 44100 + 24000 * 44100 /
    // 48000 = 44100 + 22050 = 66150.
    return checkedCast<int>(seconds * perSecond + rest * perSecond / info.sampleRate);
}

// The balance of a stereo sound: the side it moves away from grows quieter.
std::array<float, 2> panGains(float pan) { return {pan > 0 ? 1 - pan : 1.0f, pan < 0 ? 1 + pan : 1.0f}; }

// One motion heard into the target, from frame `first` of the block on.
void hearMotion(StreamState& stream, const Motion& motion, float* target, int frames, std::vector<float>& scratch) {
    // The voice is made when the stream is first heard, so a stream that no output hears holds no
    // voice.
    if (!stream.voice) stream.voice = std::make_unique<Voice>(stream.path);
    // A voice that did not open is kept, so the stream stays silent without a new attempt at each
    // motion until it stops and the voice is dropped.
    if (!stream.voice->isOpen()) return;
    // One buffer serves all motions of a block, so what the last one left has to be cleared.
    scratch.assign(2 * size_t(frames), 0.0f);
    stream.voice->render(motion.stretches, frames, scratch.data());
    stream.voice->pitch.process(stream.pitchShift, scratch.data(), frames);
    // Volume, pan and pitch are read while mixing, not while moving: the latest setting holds for
    // all motions in the block.
    const float volume = stream.volume * mixerVolume(stream.mixer);
    // A pan of 0.25 gives gains of 0.75 on the left and 1 on the right.
    const std::array<float, 2> pan = panGains(stream.pan);
    const PanMatrix& m = stream.panMatrix;
    addWithGains(*stream.voice, scratch.data(), target, frames, volume * pan[0], volume * pan[1],
                 {m.leftToLeft, m.rightToLeft, m.leftToRight, m.rightToRight});
}

}  // namespace

// The kit's part of a block: each motion spread over its share of the block, a stream on a bus
// through the bus's effects in their order; then the motions are done with.
void mixdown::mixKitInto(float* stereo, int frames) {
    Kit& state = kit();
    // Without a buffer or any gathered time nothing is mixed, but the motions are still cleared
    // below and do not pile up.
    if (stereo && frames > 0 && state.motionSeconds > 0) {
        std::map<uint32_t, std::vector<float>> buses;
        std::vector<float> scratch;
        const auto frameAt = [&](double seconds) {
            // The gathered time is spread over the block whatever its size: with 0.02 seconds
            // gathered and 1000 frames, 0.005 seconds falls on frame 250.
            return std::clamp(static_cast<int>(std::lround(seconds / state.motionSeconds * frames)), 0, frames);
        };
        for (const Motion& motion : state.motions) {
            StreamState* stream = findStream(motion.stream);
            const int first = frameAt(motion.from);
            const int count = frameAt(motion.to) - first;
            // Skips streams destroyed since they moved and motions too short to cover a frame.
            if (!stream || count <= 0) continue;
            float* target = stereo;
            if (findBus(stream->bus)) {
                std::vector<float>& bus = buses[stream->bus];
                // Fills with silence only when the bus is first used in this block; later motions
                // find the full size and add to what is there.
                bus.resize(2 * size_t(frames), 0.0f);
                target = bus.data();
            }
            hearMotion(*stream, motion, target + 2 * first, count, scratch);
        }
        for (auto& [id, sound] : buses) {
            // The effects run once over the sum of the bus, not once for each stream. Only buses
            // heard in this block are in the map, and they were found above, so the lookup cannot
            // fail.
            for (uint32_t effectId : findBus(id)->effects) {
                // destroyEffect takes its id out of the bus first, so an id in this list still has
                // its effect.
                EffectState* effect = findEffect(effectId);
                effect->processor.process(static_cast<int>(effect->kind), effect->values.data(), sound.data(), frames);
            }
            for (size_t i = 0; i < sound.size(); ++i) stereo[i] += sound[i];
        }
    }
    state.motions.clear();
    state.motionSeconds = 0;
    // A stopped sound lets its file go; it is opened again when it plays.
    for (auto& [id, stream] : state.streams)
        if (stream.transport == Transport::Stopped) stream.voice.reset();
}

// ---- AudioMixer ----

AudioMixer::operator bool() const { return findMixer(id_) != nullptr; }

std::string AudioMixer::name() const {
    const MixerState* mixer = findMixer(id_);
    return mixer ? mixer->name : std::string();
}

AudioMixer AudioMixer::parent() const {
    const MixerState* mixer = findMixer(id_);
    // The parent of the master has the id 0, which gives a handle that tests false.
    return mixer ? AudioMixer(mixer->parent) : AudioMixer();
}

void AudioMixer::setVolume(float volume) {
    if (MixerState* mixer = findMixer(id_)) mixer->volume = clampUnit(volume);
}

float AudioMixer::volume() const {
    const MixerState* mixer = findMixer(id_);
    return mixer ? mixer->volume : 0.0f;
}

// The check is needed because mixerVolume gives 1 for an unknown id, while a dead handle should
// report 0.
float AudioMixer::effectiveVolume() const { return findMixer(id_) ? mixerVolume(id_) : 0.0f; }

void AudioMixer::setPaused(bool paused) {
    // The streams below keep their own transport and log nothing; moveStream asks for the pause
    // each time it would move one.
    if (MixerState* mixer = findMixer(id_)) mixer->paused = paused;
}

bool AudioMixer::isPaused() const {
    const MixerState* mixer = findMixer(id_);
    return mixer && mixer->paused;
}

bool AudioMixer::isEffectivelyPaused() const { return isMixerPaused(id_); }

// ---- AudioStream ----

AudioStream::operator bool() const { return findStream(id_) != nullptr; }

std::string AudioStream::name() const {
    const StreamState* stream = findStream(id_);
    return stream ? stream->name : std::string();
}

int AudioStream::length() const {
    const StreamState* stream = findStream(id_);
    return stream ? stream->length : 0;
}

void AudioStream::play() {
    // Playing a paused stream continues it from where it stands, but logs it as played, not as
    // resumed.
    if (StreamState* stream = findStream(id_)) startPlaying(*stream);
}

void AudioStream::stop() {
    StreamState* stream = findStream(id_);
    if (!stream) return;
    // A stopped stream logs nothing, yet is still rewound below, which undoes a position set
    // before playing.
    if (stream->transport != Transport::Stopped) record(AudioEvent::Stopped, stream);
    rewind(*stream);
}

void AudioStream::setPaused(bool paused) {
    StreamState* stream = findStream(id_);
    if (!stream) return;
    // Only a playing stream can be paused and only a paused one resumed; other requests change
    // nothing and log nothing.
    if (paused && stream->transport == Transport::Playing) {
        stream->transport = Transport::Paused;
        record(AudioEvent::Paused, stream);
    } else if (!paused && stream->transport == Transport::Paused) {
        stream->transport = Transport::Playing;
        record(AudioEvent::Resumed, stream);
    }
}

bool AudioStream::isPaused() const {
    const StreamState* stream = findStream(id_);
    return stream && stream->transport == Transport::Paused;
}

bool AudioStream::isPlaying() const {
    const StreamState* stream = findStream(id_);
    return stream && stream->transport == Transport::Playing;
}

void AudioStream::setLoop(int startFrame, int endFrame) {
    StreamState* stream = findStream(id_);
    if (!stream) return;
    startFrame = std::clamp(startFrame, 0, stream->length);
    endFrame = std::clamp(endFrame, 0, stream->length);
    // An empty region leaves the old loop in place. With a length of 1000, 800 to 5000 becomes 800
    // to 1000, while 1200 to 1500 becomes 1000 to 1000 and is ignored.
    if (endFrame <= startFrame) return;
    stream->loopStart = startFrame;
    stream->loopEnd = endFrame;
}

int AudioStream::loopStart() const {
    const StreamState* stream = findStream(id_);
    return stream ? stream->loopStart : 0;
}

int AudioStream::loopEnd() const {
    const StreamState* stream = findStream(id_);
    return stream ? stream->loopEnd : 0;
}

void AudioStream::setLoopCount(int count) {
    StreamState* stream = findStream(id_);
    if (!stream) return;
    // Anything below 0 becomes -1, endless. A count of 2 plays the region three times, as it
    // counts the jumps back.
    stream->loopCount = std::max(count, -1);
    // Takes effect at once, even in the middle of playing: the loops already made are forgotten.
    stream->loopsRemaining = stream->loopCount;
}

int AudioStream::loopCount() const {
    const StreamState* stream = findStream(id_);
    return stream ? stream->loopCount : 0;
}

int AudioStream::loopsRemaining() const {
    const StreamState* stream = findStream(id_);
    return stream ? stream->loopsRemaining : 0;
}

void AudioStream::setPlayPosition(int frame) {
    // The length itself is allowed; a playing stream placed there ends in its next move with all
    // of the time left over.
    if (StreamState* stream = findStream(id_)) stream->position = std::clamp(frame, 0, stream->length);
}

int AudioStream::playPosition() const {
    const StreamState* stream = findStream(id_);
    return stream ? static_cast<int>(stream->position) : 0;
}

void AudioStream::setVolume(float volume) {
    if (StreamState* stream = findStream(id_)) stream->volume = clampUnit(volume);
}

float AudioStream::volume() const {
    const StreamState* stream = findStream(id_);
    return stream ? stream->volume : 0.0f;
}

float AudioStream::effectiveVolume() const {
    const StreamState* stream = findStream(id_);
    return stream ? stream->volume * mixerVolume(stream->mixer) : 0.0f;
}

void AudioStream::setPan(float pan) {
    if (StreamState* stream = findStream(id_)) stream->pan = clampPan(pan);
}

float AudioStream::pan() const {
    const StreamState* stream = findStream(id_);
    return stream ? stream->pan : 0.0f;
}

void AudioStream::setPanMatrix(const PanMatrix& matrix) {
    if (StreamState* stream = findStream(id_)) stream->panMatrix = matrix;
}

PanMatrix AudioStream::panMatrix() const {
    const StreamState* stream = findStream(id_);
    return stream ? stream->panMatrix : PanMatrix();
}

void AudioStream::setPitchShift(float halfSteps) {
    if (StreamState* stream = findStream(id_)) stream->pitchShift = halfSteps;
}

float AudioStream::pitchShift() const {
    const StreamState* stream = findStream(id_);
    return stream ? stream->pitchShift : 0.0f;
}

void AudioStream::setSpeed(float speed) {
    StreamState* stream = findStream(id_);
    // moveStream divides by the speed, so zero, negative, infinite and NaN values are ignored and
    // the old speed stays.
    if (stream && speed > 0 && std::isfinite(speed)) stream->speed = speed;
}

float AudioStream::speed() const {
    const StreamState* stream = findStream(id_);
    return stream ? stream->speed : 0.0f;
}

void AudioStream::setNextSound(AudioStream next) {
    // An invalid handle stores 0, which is also the way to undo a chain.
    if (StreamState* stream = findStream(id_)) stream->next = findStream(next.id_) ? next.id_ : 0;
}

AudioStream AudioStream::nextSound() const {
    const StreamState* stream = findStream(id_);
    // The next sound may have been destroyed since it was set, so it is looked up again.
    return stream && findStream(stream->next) ? AudioStream(stream->next) : AudioStream();
}

void AudioStream::setMixer(AudioMixer mixer) {
    // A stream always has a mixer: an invalid handle puts it on the master.
    if (StreamState* stream = findStream(id_)) stream->mixer = findMixer(mixer.id_) ? mixer.id_ : kit().master;
}

AudioMixer AudioStream::mixer() const {
    const StreamState* stream = findStream(id_);
    return stream ? AudioMixer(stream->mixer) : AudioMixer();
}

void AudioStream::setBus(AudioBus bus) {
    // With 0 the stream goes straight into the output, past any effects.
    if (StreamState* stream = findStream(id_)) stream->bus = findBus(bus.id_) ? bus.id_ : 0;
}

AudioBus AudioStream::bus() const {
    const StreamState* stream = findStream(id_);
    return stream && findBus(stream->bus) ? AudioBus(stream->bus) : AudioBus();
}

// ---- AudioEffect ----

AudioEffect::operator bool() const { return findEffect(id_) != nullptr; }

EffectKind AudioEffect::kind() const {
    const EffectState* effect = findEffect(id_);
    return effect ? effect->kind : EffectKind::BiquadFilter;
}

bool AudioEffect::setParam(EffectParam param, float value) {
    EffectState* effect = findEffect(id_);
    const ParamRange* range = effect ? findParamRange(effect->kind, param) : nullptr;
    // NaN has to be refused here, as the clamp below would let it through.
    if (!range || std::isnan(value)) return false;
    value = std::clamp(value, range->min, range->max);
    // The type is a whole number kept in a float: 2.6 becomes 3. Its limits are whole too, so
    // rounding after the clamp cannot leave the range.
    if (param == EffectParam::FilterType) value = std::round(value);
    effect->values[static_cast<size_t>(param)] = value;
    return true;
}

float AudioEffect::param(EffectParam param) const {
    const EffectState* effect = findEffect(id_);
    if (!effect || !findParamRange(effect->kind, param)) return 0.0f;
    return effect->values[static_cast<size_t>(param)];
}

AudioBus AudioEffect::bus() const {
    const EffectState* effect = findEffect(id_);
    return effect && findBus(effect->bus) ? AudioBus(effect->bus) : AudioBus();
}

// ---- AudioBus ----

AudioBus::operator bool() const { return findBus(id_) != nullptr; }

void AudioBus::addEffect(AudioEffect effect) {
    EffectState* state = findEffect(effect.id_);
    if (!findBus(id_) || !state) return;
    // An effect sits on one bus at a time. Adding it again to the same bus moves it to the end of
    // the order.
    if (BusState* previous = findBus(state->bus)) std::erase(previous->effects, effect.id_);
    state->bus = id_;
    findBus(id_)->effects.push_back(effect.id_);
}

void AudioBus::removeEffect(AudioEffect effect) {
    BusState* bus = findBus(id_);
    EffectState* state = findEffect(effect.id_);
    // An effect that sits on another bus is left there.
    if (!bus || !state || state->bus != id_) return;
    std::erase(bus->effects, effect.id_);
    state->bus = 0;
}

void AudioBus::removeAllEffects() {
    BusState* bus = findBus(id_);
    if (!bus) return;
    for (uint32_t effectId : bus->effects)
        if (EffectState* effect = findEffect(effectId)) effect->bus = 0;
    bus->effects.clear();
}

std::vector<AudioEffect> AudioBus::effects() const {
    std::vector<AudioEffect> result;
    if (const BusState* bus = findBus(id_))
        for (uint32_t effectId : bus->effects) result.push_back(AudioEffect(effectId));
    return result;
}

// ---- AudioKit ----

bool AudioKit::start(void* activity) {
    Kit& state = kit();
    if (state.running) return true;
    // Also drops the log that shutdown kept from the run before.
    state = Kit();
    state.running = true;
    state.activity = activity;
    state.master = newId();
    state.mixers[state.master] = MixerState{"master", 0, 1, false};
    return true;
}

bool AudioKit::isRunning() { return kit().running; }
void* AudioKit::activity() { return kit().activity; }

void AudioKit::shutdown() {
    Kit& state = kit();
    if (!state.running) return;
    // Has to run before the reset, which takes away both the streams and the clock that the
    // entries need.
    for (auto& [id, stream] : state.streams)
        if (stream.transport != Transport::Stopped) record(AudioEvent::Stopped, &stream);
    std::vector<AudioLogEntry> log = std::move(state.log);
    state = Kit();
    state.log = std::move(log);  // kept so that tests can read what happened up to the end
}

void AudioKit::update(float dt) {
    Kit& state = kit();
    // Written as a negation so that NaN is refused along with zero and negative times.
    if (!state.running || state.suspended || !(dt > 0)) return;
    state.clock += dt;
    ++state.updateCount;
    if (mixdown::isOn()) mixdown::ensureHooked();
    // Taken before this update's time is added, so its motions follow those of earlier updates:
    // after two updates of 0.016 seconds, the third starts at 0.032.
    const double start = state.motionSeconds;
    // Streams opened by a chained start are not added during the pass, so iterating is safe.
    for (auto& [id, stream] : state.streams)
        if (stream.movedInUpdate != state.updateCount) moveStream(id, start, dt);
    if (mixdown::isOn()) state.motionSeconds += dt;
}

void AudioKit::suspend() {
    Kit& state = kit();
    if (!state.running || state.suspended) return;
    // The streams keep their transport; update simply returns early, so the clock and all
    // positions stand still until resume.
    state.suspended = true;
    record(AudioEvent::KitSuspended, nullptr);
}

void AudioKit::resume() {
    Kit& state = kit();
    if (!state.running || !state.suspended) return;
    state.suspended = false;
    record(AudioEvent::KitResumed, nullptr);
}

bool AudioKit::isSuspended() { return kit().suspended; }
double AudioKit::clock() { return kit().clock; }

AudioMixer AudioKit::masterMixer() { return kit().running ? AudioMixer(kit().master) : AudioMixer(); }

AudioMixer AudioKit::createMixer(const std::string& name, AudioMixer parent) {
    Kit& state = kit();
    if (!state.running) return {};
    const uint32_t id = newId();
    state.mixers[id] = MixerState{name, findMixer(parent.id_) ? parent.id_ : state.master, 1, false};
    return AudioMixer(id);
}

void AudioKit::destroyMixer(AudioMixer mixer) {
    Kit& state = kit();
    MixerState* doomed = findMixer(mixer.id_);
    // The master cannot be destroyed, since streams and mixers without a valid mixer fall back to
    // it.
    if (!doomed || mixer.id_ == state.master) return;
    const uint32_t parent = doomed->parent;
    // Children and streams move up to the parent, so they lose the volume and pause of the
    // destroyed mixer but keep those above it.
    for (auto& [id, child] : state.mixers)
        if (child.parent == mixer.id_) child.parent = parent;
    for (auto& [id, stream] : state.streams)
        if (stream.mixer == mixer.id_) stream.mixer = parent;
    state.mixers.erase(mixer.id_);
}

AudioStream AudioKit::openStream(const std::string& name, StreamSource source) {
    Kit& state = kit();
    if (!state.running) return {};
    const std::string path = source == StreamSource::Asset ? FileUtils::instance().fullPathForFilename(name) : name;
    const std::optional<AudioFileInfo> info = path.empty() ? std::nullopt : readAudioFileInfo(path);
    const std::optional<int> length = info ? lengthInKitFrames(*info) : std::nullopt;
    // Covers a path that was not found, a file that is not audio and a length beyond int.
    if (!length) {
        Log::write("audio kit: cannot open %s (missing or not audio)", name.c_str());
        return {};
    }
    StreamState stream;
    stream.name = name;
    stream.path = path;
    stream.length = *length;
    // The region starts as the whole sound, so setLoopCount alone is enough to repeat it.
    stream.loopEnd = stream.length;
    stream.mixer = state.master;
    const uint32_t id = newId();
    state.streams[id] = std::move(stream);
    return AudioStream(id);
}

void AudioKit::destroyStream(AudioStream stream) {
    StreamState* doomed = findStream(stream.id_);
    if (!doomed) return;
    // Logged while the stream still exists. Sounds chained to it need no change, as their stored
    // id is no longer found.
    if (doomed->transport != Transport::Stopped) record(AudioEvent::Stopped, doomed);
    kit().streams.erase(stream.id_);
}

AudioEffect AudioKit::createEffect(EffectKind kind) {
    Kit& state = kit();
    if (!state.running) return {};
    EffectState effect;
    effect.kind = kind;
    // Slots of parameters that belong to other kinds stay 0, and setParam and param do not reach
    // them.
    for (const ParamRange& range : paramRangesOf(kind))
        effect.values[static_cast<size_t>(range.param)] = range.defaultValue;
    const uint32_t id = newId();
    state.effects[id] = effect;
    return AudioEffect(id);
}

void AudioKit::destroyEffect(AudioEffect effect) {
    EffectState* doomed = findEffect(effect.id_);
    if (!doomed) return;
    if (BusState* bus = findBus(doomed->bus)) std::erase(bus->effects, effect.id_);
    kit().effects.erase(effect.id_);
}

AudioBus AudioKit::createBus() {
    Kit& state = kit();
    if (!state.running) return {};
    const uint32_t id = newId();
    state.buses[id] = BusState();
    return AudioBus(id);
}

void AudioKit::destroyBus(AudioBus bus) {
    Kit& state = kit();
    if (!findBus(bus.id_)) return;
    // Frees the effects first, so they outlive the bus and can be added to another one.
    bus.removeAllEffects();
    for (auto& [id, stream] : state.streams)
        if (stream.bus == bus.id_) stream.bus = 0;
    state.buses.erase(bus.id_);
}

// The reference follows the live log: later events appear in it, and clearLog or a new start
// empties it.
const std::vector<AudioLogEntry>& AudioKit::log() { return kit().log; }
void AudioKit::clearLog() { kit().log.clear(); }

}  // namespace pf
