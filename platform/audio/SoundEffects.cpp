/*
 * Plays sounds as timers on the director's virtual clock and, while mixing is on, renders the time
 * they have played into a block of samples. play() opens a record holding the clock time counted
 * so far; countTime() moves it forward, and hear() turns the time not yet heard into samples in
 * the shared buffer heard_. Time has to be counted before it is heard, and both must happen before
 * a record is erased. The frame-end hook does this for every sound and releases the finished ones,
 * and mixInto() hands the buffer to the output and empties it.
 */
#include "platform/audio/SoundEffects.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioFile.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/Mixdown.h"
#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/services/NumberCast.h"

namespace pf {
namespace {

// Between two steps of the director this stands still, so calls made within one frame see the same
// time.
int64_t clockNow() { return Director::instance().elapsedMicros(); }

float clampVolume(float volume) { return volume >= 0 ? std::min(volume, 1.0f) : 0.0f; }  // NaN gives 0

constexpr double kOutputFramesPerMicro = AudioOutput::kRate / 1e6;

}  // namespace

SoundEffects& SoundEffects::instance() {
    static SoundEffects engine;
    return engine;
}

// Lengths are cached by full path, so different spellings of one file share an entry. Failures are
// not cached: a file that was missing is looked for again at the next call.
std::optional<int64_t> SoundEffects::lengthOf(const std::string& path) {
    const std::string fullPath = FileUtils::instance().fullPathForFilename(path);
    if (fullPath.empty()) return std::nullopt;
    if (auto known = lengths_.find(fullPath); known != lengths_.end()) return known->second;
    const std::optional<AudioFileInfo> info = readAudioFileInfo(fullPath);
    if (!info) return std::nullopt;
    // A header claiming more microseconds than 64 bits hold is not a sound that can be timed.
    const std::optional<int64_t> rounded = checkedCast<int64_t>(std::round(info->seconds() * 1e6));
    if (!rounded) return std::nullopt;
    // At least one microsecond, because setLoop() and onFrameEnd() take remainders by the length
    // and a zero would divide by zero.
    const int64_t micros = std::max<int64_t>(1, *rounded);
    lengths_[fullPath] = micros;
    return micros;
}

// A failed play uses up no id. A successful one counts from the present clock time, so its first
// time is added when the clock next moves.
int SoundEffects::play(const std::string& path, bool loop, float volume) {
    const std::optional<int64_t> length = lengthOf(path);
    if (!length) {
        Log::write("sound effects: cannot play %s (missing or not audio)", path.c_str());
        return kInvalidId;
    }
    ensureFrameEndHook();
    if (mixdown::isOn()) mixdown::ensureHooked();
    Sound sound;
    sound.path = path;
    sound.length = *length;
    sound.loop = loop;
    sound.volume = clampVolume(volume);
    sound.countedTo = clockNow();
    const int id = nextId_++;
    // Must come before the emplace, which moves the path out of `sound`.
    record(Event::Played, id, sound);
    sounds_.emplace(id, std::move(sound));
    return id;
}

bool SoundEffects::preload(const std::string& path) { return lengthOf(path).has_value(); }

void SoundEffects::stop(int id) {
    auto found = sounds_.find(id);
    if (found == sounds_.end()) return;
    // What played since the last block goes into heard_ now, as the voice and its position vanish
    // with the record.
    hearUpToNow(found->second);
    record(Event::Stopped, id, found->second);
    sounds_.erase(found);
}

void SoundEffects::stopAll() {
    for (auto& [id, sound] : sounds_) {
        hearUpToNow(sound);
        record(Event::Stopped, id, sound);
    }
    sounds_.clear();
}

void SoundEffects::pause(int id) {
    Sound* sound = find(id);
    if (!sound || sound->paused) return;
    // Has to precede the flag, since countTime() adds nothing to a paused sound. Time still
    // unheard is kept and rendered at the next hear(), which does not look at the flag.
    countTime(*sound, clockNow());
    sound->paused = true;
    record(Event::Paused, id, *sound);
}

void SoundEffects::resume(int id) {
    Sound* sound = find(id);
    if (!sound || !sound->paused) return;
    sound->paused = false;
    // Counting starts afresh here, so the pause itself is never added to the played time.
    sound->countedTo = clockNow();
    record(Event::Resumed, id, *sound);
}

void SoundEffects::pauseAll() {
    // Sounds already paused are passed over by pause() and get no second log entry.
    for (const auto& [id, sound] : sounds_) pause(id);
}

void SoundEffects::resumeAll() {
    for (const auto& [id, sound] : sounds_) resume(id);
}

void SoundEffects::setLoop(int id, bool loop) {
    Sound* sound = find(id);
    if (!sound) return;
    // Time counted while it was looping wraps into the current pass before the flag changes.
    countTime(*sound, clockNow());
    // With a length of 1,000,000 and 1,006,667 counted, 6,667 remains. Without the wrap the sound
    // would count as finished at the next frame end instead of playing out its pass.
    if (sound->loop) sound->played %= sound->length;
    sound->loop = loop;
}

bool SoundEffects::isLoop(int id) const {
    const Sound* sound = find(id);
    return sound && sound->loop;
}

void SoundEffects::setVolume(int id, float volume) {
    if (Sound* sound = find(id)) sound->volume = clampVolume(volume);
}

float SoundEffects::getVolume(int id) const {
    const Sound* sound = find(id);
    return sound ? sound->volume : 0.0f;
}

SoundEffects::State SoundEffects::getState(int id) const {
    const Sound* sound = find(id);
    if (!sound) return State::Error;
    return sound->paused ? State::Paused : State::Playing;
}

void SoundEffects::setFinishCallback(int id, FinishCallback callback) {
    if (Sound* sound = find(id)) sound->onFinish = std::move(callback);
}

// Finish call-backs are dropped with their sounds and do not run.
void SoundEffects::reset() {
    if (frameEndHook_) Director::instance().removeFrameEndHook(*frameEndHook_);
    frameEndHook_.reset();
    sounds_.clear();
    lengths_.clear();
    log_.clear();
    heard_.clear();
    nextId_ = 0;
}

SoundEffects::Sound* SoundEffects::find(int id) {
    auto found = sounds_.find(id);
    return found == sounds_.end() ? nullptr : &found->second;
}

const SoundEffects::Sound* SoundEffects::find(int id) const {
    auto found = sounds_.find(id);
    return found == sounds_.end() ? nullptr : &found->second;
}

// The entry copies the sound's path, volume and loop flag, so it outlives the sound; callers
// record before they erase.
void SoundEffects::record(Event event, int id, const Sound& sound) {
    const double seconds = static_cast<double>(clockNow()) / 1e6;
    log_.push_back(LogEntry{seconds, event, id, sound.path, sound.volume, sound.loop, nextAudioLogOrder()});
}

void SoundEffects::countTime(Sound& sound, int64_t now) {
    // The clock only goes back when the director is reset; no time has passed for the sound then.
    const int64_t passed = sound.paused ? 0 : std::max<int64_t>(0, now - sound.countedTo);
    // A second call at the same clock time adds 0, so stop(), the frame end and mixInto() can all
    // count the same sound.
    sound.played += passed;
    if (mixdown::isOn()) sound.unheard += passed;
    sound.countedTo = now;
}

void SoundEffects::hearUpToNow(Sound& sound) {
    countTime(sound, clockNow());
    hear(sound, mixdown::pendingFrames());
}

// The sound's unheard time from where hearing stands in its file, a looping sound round and round,
// added at the start of the block (every sound plays from the frame's start on the virtual clock).
void SoundEffects::hear(Sound& sound, int blockFrames) {
    if (sound.unheard <= 0 || !mixdown::isOn()) return;
    // The fraction of a frame is carried to the next call, so rounding never adds up. At 44100
    // frames a second, 16,667 microseconds give 735.01 frames: 735 are heard now and about 0.01 is
    // kept.
    const double due = double(sound.unheard) * kOutputFramesPerMicro + sound.heardCarry;
    sound.unheard = 0;
    const int frames = static_cast<int>(due);
    sound.heardCarry = due - frames;
    const double length = double(sound.length) * kOutputFramesPerMicro;
    // Time beyond the block (a block cut short) goes by unheard, so hearing keeps its place.
    const int skipped = std::max(0, frames - blockFrames);
    // If 1000 frames are due and the block takes 735, the position moves on by 265 before anything
    // is rendered.
    sound.heardTo = sound.loop ? std::fmod(sound.heardTo + skipped, length) : std::min(sound.heardTo + skipped, length);
    std::vector<mixdown::Stretch> stretches;
    double left = frames - skipped;
    // Cuts the time into runs that end at the file's end. With a length of 1000, the position at
    // 900 and 300 frames left, a looping sound gets 900 to 1000 and then 0 to 200; any other gets
    // the first run and stops with 200 left over.
    while (left > 0 && length > 0) {
        if (sound.heardTo >= length) {
            if (!sound.loop) break;
            sound.heardTo = 0;
        }
        const double run = std::min(left, length - sound.heardTo);
        stretches.push_back({sound.heardTo, run});
        sound.heardTo += run;
        left -= run;
    }
    // Leaves out what lay past the end of a non-looping sound, so render() does not stretch the
    // last run over the whole block.
    const int heardFrames = static_cast<int>(frames - skipped - left);
    if (heardFrames <= 0) return;
    // Created when first heard and then kept, because it holds the decoder's place and the last
    // gains.
    if (!sound.voice) sound.voice = std::make_shared<Voice>(FileUtils::instance().fullPathForFilename(sound.path));
    std::vector<float> rendered(2 * size_t(heardFrames), 0.0f);
    sound.voice->render(stretches, heardFrames, rendered.data());
    // Only grows, so what other sounds have already added to this block stays.
    if (heard_.size() < 2 * size_t(blockFrames)) heard_.resize(2 * size_t(blockFrames), 0.0f);
    addWithGains(*sound.voice, rendered.data(), heard_.data(), heardFrames, sound.volume, sound.volume, {1, 0, 0, 1});
}

void SoundEffects::mixInto(float* stereo, int frames) {
    const int64_t now = clockNow();
    for (auto& [id, sound] : sounds_) {
        countTime(sound, now);
        hear(sound, frames);
    }
    if (stereo)
        for (size_t i = 0; i < std::min(heard_.size(), 2 * size_t(frames)); ++i) stereo[i] += heard_[i];
    // Emptying matters beyond freeing the block: the next resize() in hear() fills with zeros only
    // what lies past the current size, so leftover samples would sound again.
    heard_.clear();
}

// The director drops its hooks when it is reset, so the hook is put back at every play; this
// keeps exactly one in place.
void SoundEffects::ensureFrameEndHook() {
    Director& director = Director::instance();
    // When a finish call-back plays a sound, this replaces the very hook that is running. The
    // director then only marks the old one, and the new one first runs in the next frame.
    if (frameEndHook_) director.removeFrameEndHook(*frameEndHook_);
    frameEndHook_ = director.addFrameEndHook([this](float) { onFrameEnd(); });
}

void SoundEffects::onFrameEnd() {
    const int64_t now = clockNow();
    const int blockFrames = mixdown::pendingFrames();
    std::vector<std::pair<int, FinishCallback>> finished;
    for (auto& [id, sound] : sounds_) {
        countTime(sound, now);
        hear(sound, blockFrames);
        if (sound.loop) {
            // Keeps the played time inside the current pass, so that switching looping off later
            // leaves only the rest of that pass.
            sound.played %= sound.length;
        } else if (sound.played >= sound.length) {
            record(Event::Finished, id, sound);
            finished.emplace_back(id, std::move(sound.onFinish));
        }
    }
    // Erased before the call-backs run, so inside its own call-back a finished id already has the
    // state Error.
    for (const auto& [id, callback] : finished) sounds_.erase(id);
    // After the pass, so that a call-back may play or stop sounds freely.
    for (const auto& [id, callback] : finished)
        if (callback) callback(id);
}

}  // namespace pf
