#include "platform/audio/AudioOutput.h"

#include <algorithm>
#include <optional>

#include "platform/audio/Mixdown.h"
#include "platform/audio/SoundEffects.h"
#include "platform/core/Director.h"

namespace pf {
namespace {

struct Output {
    AudioDevice* device = nullptr;
    std::optional<int> hook;
    int64_t mixedFrame = 0;  // the output frame the last block ended on, by the director's clock
    std::vector<float> block;
};

Output& output() {
    static Output state;
    return state;
}

// A frame longer than this (only a test steps so far at once) is heard as its last stretch.
constexpr int64_t kLongestBlock = 10 * AudioOutput::kRate;

int64_t frameNow() {
    return Director::instance().elapsedMicros() * AudioOutput::kRate / 1'000'000;
}

}  // namespace

// ---- the null device ----

NullAudioDevice::NullAudioDevice(int keptFrames) : keptSamples_(2 * size_t(std::max(keptFrames, 1))) {}

void NullAudioDevice::write(const float* stereo, int frames) {
    samples_.insert(samples_.end(), stereo, stereo + 2 * frames);
    framesWritten_ += frames;
    // Trimmed in large steps, so that a long run copies little.
    if (samples_.size() > 2 * keptSamples_) samples_.erase(samples_.begin(), samples_.end() - keptSamples_);
}

// ---- the output ----

void AudioOutput::attach(AudioDevice* device) {
    Output& state = output();
    state.device = device;
    // What was kept for a block before goes unheard.
    mixdown::mixKitInto(nullptr, 0);
    SoundEffects::instance().mixInto(nullptr, 0);
    state.mixedFrame = frameNow();
    if (device) mixdown::ensureHooked();
}

void AudioOutput::detach(AudioDevice* device) {
    if (output().device == device) attach(nullptr);
}

AudioDevice* AudioOutput::device() { return output().device; }

void AudioOutput::flush() {
    Output& state = output();
    if (!state.device) return;
    const int frames = mixdown::pendingFrames();
    state.mixedFrame += frames;
    state.block.assign(2 * size_t(frames), 0.0f);
    mixdown::mixKitInto(state.block.data(), frames);
    SoundEffects::instance().mixInto(state.block.data(), frames);
    for (float& sample : state.block) sample = std::clamp(sample, -1.0f, 1.0f);
    if (frames > 0) state.device->write(state.block.data(), frames);
}

// ---- for the kit and the sound-effect engine ----

bool mixdown::isOn() { return output().device != nullptr; }

int mixdown::pendingFrames() {
    Output& state = output();
    const int64_t now = frameNow();
    // The clock only goes back when the director is reset, to 0; the output starts again from there.
    if (now < state.mixedFrame) state.mixedFrame = 0;
    state.mixedFrame = std::max(state.mixedFrame, now - kLongestBlock);
    return static_cast<int>(now - state.mixedFrame);
}

void mixdown::ensureHooked() {
    Output& state = output();
    Director& director = Director::instance();
    if (state.hook && director.hasFrameEndHook(*state.hook)) return;
    state.hook = director.addFrameEndHook([](float) { AudioOutput::flush(); });
}

}  // namespace pf
