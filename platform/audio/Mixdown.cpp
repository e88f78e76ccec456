/*
 * Turns stretches of a sound's positions into blocks of interleaved stereo samples and shapes
 * them. A Voice decodes through a sliding window of file frames and resamples into the block;
 * PitchShifter and EffectProcessor then rework a block in place, and addWithGains adds one into a
 * target through a pan matrix and gains. These objects carry state from block to block (window,
 * delay line, phases, filter history, last gains), so one object must serve one run of sound and
 * get its blocks in order, or the joins will click.
 */
#include "platform/audio/Mixdown.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioKit.h"

namespace pf {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kKitRate = 44100.0;

// The array is indexed by the EffectParam value itself, so it needs a slot for the parameters of
// all kinds, not just those of the effect at hand.
float param(const float* params, EffectParam which) { return params[static_cast<size_t>(which)]; }

}  // namespace

// ---- Voice ----

Voice::Voice(const std::string& path) : decoder_(AudioDecoder::open(path)) {
    // A file at 22050 Hz gives 0.5, so kit frame 88200 is file frame 44100. Without a decoder
    // render() returns early.
    if (decoder_) fileFramesPerKitFrame_ = decoder_->info().sampleRate / kKitRate;
}

Voice::~Voice() = default;

// Brings `frame` and the one after it, which interpolation needs, into the window. The window ends
// where the decoder reads next, so windowStart_ plus its frames equals readPosition_. With frames
// 1000 to 1999 held, a call for 1999 drops 999 frames and reads on, as 2000 is missing.
void Voice::reach(int64_t frame) {
    const int64_t windowFrames = static_cast<int64_t>(window_.size() / 2);
    if (frame >= windowStart_ && frame + 1 < windowStart_ + windowFrames) return;
    // A short gap forward is cheaper to decode through than to seek over; a step back, as when a
    // loop starts again, has to seek.
    const bool ahead = frame >= windowStart_ && frame < readPosition_ + kWindow;
    if (ahead) {
        // Goes on reading: frames behind the one wanted leave the window.
        const int64_t drop = std::min(frame - windowStart_, windowFrames);
        window_.erase(window_.begin(), window_.begin() + 2 * drop);
        windowStart_ += drop;
    } else {
        // When the seek is refused, reading goes on from the decoder's place, and frameAt() gives
        // silence for frames outside the window.
        if (!decoder_->seek(frame)) frame = readPosition_;
        window_.clear();
        windowStart_ = readPosition_ = frame;
        atEnd_ = false;
    }
    while (!atEnd_ && frame + 1 >= readPosition_) {
        const size_t old = window_.size();
        window_.resize(old + 2 * kChunk);
        const int got = decoder_->read(window_.data() + old, kChunk);
        window_.resize(old + 2 * size_t(got));
        readPosition_ += got;
        // Only an empty read marks the end; a short one just leads to another read. Without the
        // flag, positions past the last frame would keep this loop running.
        atEnd_ = got == 0;
    }
}

void Voice::frameAt(double fileFrame, float& left, float& right) {
    const int64_t first = static_cast<int64_t>(fileFrame);
    reach(first);
    // Linear interpolation: file frame 10.25 takes 0.75 of frame 10 and 0.25 of frame 11.
    const double weight = fileFrame - double(first);
    const auto sample = [this](int64_t frame, int channel) {
        const int64_t index = frame - windowStart_;
        return index >= 0 && 2 * index < int64_t(window_.size()) ? window_[size_t(2 * index + channel)] : 0.0f;
    };
    left = float(sample(first, 0) * (1 - weight) + sample(first + 1, 0) * weight);
    right = float(sample(first, 1) * (1 - weight) + sample(first + 1, 1) * weight);
}

// Spreads the stretches evenly over the block, so speed is heard as resampling: 1470 kit frames in
// a block of 735 give a step of 2. When there is nothing to play the buffer is left as it was, not
// zeroed.
void Voice::render(const std::vector<mixdown::Stretch>& stretches, int frames, float* stereo) {
    double total = 0;
    for (const mixdown::Stretch& stretch : stretches) total += stretch.frames;
    if (!decoder_ || frames <= 0 || total <= 0) return;
    const double step = total / frames;
    size_t at = 0;
    double into = 0;  // kit frames into stretches[at]
    // The surplus carries into the next stretch, so a loop seam loses no time. The last stretch is
    // never left, which keeps rounding in `into` from running off the vector.
    for (int i = 0; i < frames; ++i) {
        while (into >= stretches[at].frames && at + 1 < stretches.size()) into -= stretches[at++].frames;
        frameAt((stretches[at].start + into) * fileFramesPerKitFrame_, stereo[2 * i], stereo[2 * i + 1]);
        into += step;
    }
}

// ---- PitchShifter ----

void PitchShifter::process(float halfSteps, float* stereo, int frames) {
    if (halfSteps == 0 || !std::isfinite(halfSteps)) {
        line_.clear();  // starts afresh when a shift comes back
        return;
    }
    if (line_.empty()) {
        line_.assign(2 * kLength, 0);
        write_ = 0;
        phase_ = 0;
    }
    // Twelve half steps give a ratio of 2. The delay changes by 1 - ratio frames per frame, here
    // shrinking by 1, so a head moves through the line at twice the writing speed.
    const double ratio = std::exp2(double(halfSteps) / 12);
    // Two frames short of the ring, so that a tap never blends the newest frame with the oldest.
    const double span = kLength - 2;
    const double drift = (1 - ratio) / span;
    const auto tap = [this](double delay, int channel) {
        double place = write_ - delay;
        if (place < 0) place += kLength;
        const int first = static_cast<int>(place);
        const int second = (first + 1) % kLength;
        const double weight = place - first;
        return line_[size_t(2 * first + channel)] * (1 - weight) + line_[size_t(2 * second + channel)] * weight;
    };
    for (int i = 0; i < frames; ++i) {
        line_[size_t(2 * write_)] = stereo[2 * i];
        line_[size_t(2 * write_ + 1)] = stereo[2 * i + 1];
        const double other = std::fmod(phase_ + 0.5, 1.0);
        // A head's delay jumps across the whole span when its phase wraps. Its gain is 0 at that
        // moment, and the other head, half a span away, carries the sound alone.
        const double gain = std::sin(kPi * phase_) * std::sin(kPi * phase_);  // the other head gets 1 - gain
        for (int channel = 0; channel < 2; ++channel)
            stereo[2 * i + channel] = float(tap(phase_ * span, channel) * gain + tap(other * span, channel) * (1 - gain));
        phase_ += drift;
        // Keeps the phase in 0..1 in both directions, as the drift is negative for upward shifts.
        phase_ -= std::floor(phase_);
        write_ = (write_ + 1) % kLength;
    }
}

// ---- EffectProcessor ----

void EffectProcessor::process(int kind, const float* params, float* stereo, int frames) {
    switch (static_cast<EffectKind>(kind)) {
        case EffectKind::BiquadFilter: filter(params, stereo, frames); return;
        case EffectKind::BitCrusher: crush(params, stereo, frames); return;
        case EffectKind::RingModulator: {
            const double step = 2 * kPi * param(params, EffectParam::RingFrequency) / kKitRate;
            const float mix = param(params, EffectParam::RingMix);
            for (int i = 0; i < frames; ++i) {
                const float carrier = float(std::sin(phase_));
                for (int channel = 0; channel < 2; ++channel) {
                    float& sample = stereo[2 * i + channel];
                    sample = sample * (1 - mix) + sample * carrier * mix;
                }
                // Kept between blocks so the carrier runs on unbroken, and wrapped so it stays
                // precise.
                phase_ = std::fmod(phase_ + step, 2 * kPi);
            }
            return;
        }
        case EffectKind::Distortion: {
            const float drive = param(params, EffectParam::DistortionDrive);
            const float mix = param(params, EffectParam::DistortionMix);
            // With drive 10 and mix 1, a sample of 0.1 becomes tanh(1), about 0.76.
            for (int i = 0; i < 2 * frames; ++i) stereo[i] = stereo[i] * (1 - mix) + std::tanh(stereo[i] * drive) * mix;
            return;
        }
    }
}

// Coefficients of the usual second-order audio filters, made again when a setting changes.
void EffectProcessor::filter(const float* params, float* stereo, int frames) {
    const std::array<float, 4> settings = {param(params, EffectParam::FilterType), param(params, EffectParam::FilterFrequency),
                                           param(params, EffectParam::FilterQ), param(params, EffectParam::FilterGain)};
    if (settings != filterFor_) {
        filterFor_ = settings;
        // The cap of 21609 Hz keeps w0 below pi, where the sine, and alpha with it, would fall to
        // 0.
        const double w0 = 2 * kPi * std::min<double>(settings[1], kKitRate * 0.49) / kKitRate;
        const double cosine = std::cos(w0);
        const double alpha = std::sin(w0) / (2 * settings[2]);
        // Divided by 40, not 20, because the gain reached is the square of this: 6 dB gives about
        // 1.41, and so about 2 at the peak.
        const double amplitude = std::pow(10.0, settings[3] / 40.0);
        const double shelf = 2 * std::sqrt(amplitude) * alpha;
        double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
        switch (static_cast<int>(settings[0])) {
            case 0: b0 = b2 = (1 - cosine) / 2, b1 = 1 - cosine, a0 = 1 + alpha, a1 = -2 * cosine, a2 = 1 - alpha; break;
            case 1: b0 = b2 = (1 + cosine) / 2, b1 = -(1 + cosine), a0 = 1 + alpha, a1 = -2 * cosine, a2 = 1 - alpha; break;
            case 2: b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * cosine, a2 = 1 - alpha; break;
            case 3: b0 = b2 = 1, b1 = -2 * cosine, a0 = 1 + alpha, a1 = -2 * cosine, a2 = 1 - alpha; break;
            case 4:
                b0 = 1 + alpha * amplitude, b1 = -2 * cosine, b2 = 1 - alpha * amplitude;
                a0 = 1 + alpha / amplitude, a1 = -2 * cosine, a2 = 1 - alpha / amplitude;
                break;
            case 5:
                b0 = amplitude * ((amplitude + 1) - (amplitude - 1) * cosine + shelf);
                b1 = 2 * amplitude * ((amplitude - 1) - (amplitude + 1) * cosine);
                b2 = amplitude * ((amplitude + 1) - (amplitude - 1) * cosine - shelf);
                a0 = (amplitude + 1) + (amplitude - 1) * cosine + shelf;
                a1 = -2 * ((amplitude - 1) + (amplitude + 1) * cosine);
                a2 = (amplitude + 1) + (amplitude - 1) * cosine - shelf;
                break;
            default:
                b0 = amplitude * ((amplitude + 1) + (amplitude - 1) * cosine + shelf);
                b1 = -2 * amplitude * ((amplitude - 1) + (amplitude + 1) * cosine);
                b2 = amplitude * ((amplitude + 1) + (amplitude - 1) * cosine - shelf);
                a0 = (amplitude + 1) - (amplitude - 1) * cosine + shelf;
                a1 = 2 * ((amplitude - 1) - (amplitude + 1) * cosine);
                a2 = (amplitude + 1) - (amplitude - 1) * cosine - shelf;
                break;
        }
        // Dividing by a0 here spares the loop a division per sample. The history is kept, so a
        // changed setting does not restart the filter.
        coefficients_ = {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    }
    const auto& [b0, b1, b2, a1, a2] = coefficients_;
    for (int channel = 0; channel < 2; ++channel) {
        auto& [x1, x2, y1, y2] = history_[size_t(channel)];
        for (int i = 0; i < frames; ++i) {
            float& sample = stereo[2 * i + channel];
            const double y = b0 * sample + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            // The older values must move first, and x1 must take the input before the output
            // overwrites it in place.
            x2 = x1, x1 = sample, y2 = y1, y1 = y;
            sample = float(y);
        }
    }
}

// Fewer levels, and each sample held for the hold time.
void EffectProcessor::crush(const float* params, float* stereo, int frames) {
    // Steps on each side of zero: 8 bits give 128, so 0.3 becomes 38/128, about 0.297.
    const double levels = std::exp2(param(params, EffectParam::CrushBits) - 1);
    // 1 ms is 44 frames; a hold of 0 still lasts one frame, so only the levels change.
    const int hold = std::max(1, static_cast<int>(param(params, EffectParam::CrushHoldMs) * kKitRate / 1000));
    for (int i = 0; i < frames; ++i) {
        // The count runs on across blocks, so a hold may span several, and a new hold time counts
        // from the next sample taken.
        if (heldFor_ <= 0) {
            for (int channel = 0; channel < 2; ++channel)
                held_[size_t(channel)] = float(std::round(stereo[2 * i + channel] * levels) / levels);
            heldFor_ = hold;
        }
        --heldFor_;
        stereo[2 * i] = held_[0];
        stereo[2 * i + 1] = held_[1];
    }
}

// ---- gains ----

void addWithGains(Voice& voice, const float* source, float* target, int frames, float leftGain, float rightGain,
                  const std::array<float, 4>& matrix) {
    // A negative stored gain means none has been used yet, so the first block starts at its full
    // gain instead of sliding to it.
    const float fromLeft = voice.leftGain < 0 ? leftGain : voice.leftGain;
    const float fromRight = voice.rightGain < 0 ? rightGain : voice.rightGain;
    const auto& [leftToLeft, rightToLeft, leftToRight, rightToRight] = matrix;
    for (int i = 0; i < frames; ++i) {
        // Ramps to the new gain over the block to avoid a click: from 0 to 1 in 4 frames gives
        // 0.25, 0.5, 0.75, 1.
        const float along = float(i + 1) / float(frames);
        const float left = fromLeft + (leftGain - fromLeft) * along;
        const float right = fromRight + (rightGain - fromRight) * along;
        const float inLeft = source[2 * i];
        const float inRight = source[2 * i + 1];
        target[2 * i] += (leftToLeft * inLeft + rightToLeft * inRight) * left;
        target[2 * i + 1] += (leftToRight * inLeft + rightToRight * inRight) * right;
    }
    voice.leftGain = leftGain;
    voice.rightGain = rightGain;
}

}  // namespace pf
