// The mixing inside the engine's audio, shared by the audio kit, the sound-effect engine and the
// output (not for the rest of the engine).
//
// A block is the output's next write: the frames of the director's time since the last one. The
// kit writes down how each stream moved in its updates (stretches of positions in the sound, with
// their share of the kit's time); the sound-effect engine counts how long each sound played. When
// the block is written both render into it through voices: a voice streams one sound's file and
// reads it at any position, between decoded frames, so speeds and file rates all come out at the
// output rate.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class AudioDecoder;

namespace mixdown {

// Frames in the kit's unit (44100 per second of the sound) played in one go.
struct Stretch {
    double start = 0;
    double frames = 0;
};

// A device is attached; until then nobody renders and nothing is kept for a block.
bool isOn();
// Frames of the coming block: the director's time since the last block.
int pendingFrames();
// Puts the output's end-of-frame work back when a director reset dropped it.
void ensureHooked();

// The kit's and the sound-effect engine's parts of a block, added into `stereo`.
void mixKitInto(float* stereo, int frames);

}  // namespace mixdown

// Turns the pitch by half steps without changing the speed: two read heads glide through a short
// delay line and cross-fade, each taking over while the other jumps back.
class PitchShifter {
public:
    void process(float halfSteps, float* stereo, int frames);

private:
    static constexpr int kLength = 2048;  // frames of delay line, about 46 ms
    std::vector<float> line_;
    int write_ = 0;
    double phase_ = 0;
};

// One sound's way from its file into the mix.
class Voice {
public:
    explicit Voice(const std::string& path);
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    bool isOpen() const { return decoder_ != nullptr; }
    // `frames` output frames along the stretches, which are spread evenly over them.
    void render(const std::vector<mixdown::Stretch>& stretches, int frames, float* stereo);

    PitchShifter pitch;
    // The gains the last block ended with, so a change glides over the next block; negative
    // before the first.
    float leftGain = -1;
    float rightGain = -1;

private:
    static constexpr int kChunk = 1024;
    static constexpr int kWindow = 4096;
    // The frame of the file's own rate at the fractional place, between its neighbours.
    void frameAt(double fileFrame, float& left, float& right);
    // Makes the window hold `frame` and the one after it, decoding forward or seeking.
    void reach(int64_t frame);

    std::unique_ptr<AudioDecoder> decoder_;
    double fileFramesPerKitFrame_ = 1;
    std::vector<float> window_;  // stereo frames from windowStart_
    int64_t windowStart_ = 0;
    int64_t readPosition_ = 0;  // the decoder's, just past the window
    bool atEnd_ = false;
};

// The sound of one effect of a bus; its settings come with every block, its state stays.
class EffectProcessor {
public:
    // `kind` and `params` as the kit keeps them (EffectKind and EffectParam order).
    void process(int kind, const float* params, float* stereo, int frames);

private:
    // Biquad filter.
    std::array<float, 4> filterFor_{};  // the settings the coefficients were made for
    std::array<double, 5> coefficients_{};
    std::array<std::array<double, 4>, 2> history_{};  // x1, x2, y1, y2 per channel
    // Bit crusher.
    std::array<float, 2> held_{};
    int heldFor_ = 0;
    // Ring modulator.
    double phase_ = 0;

    void filter(const float* params, float* stereo, int frames);
    void crush(const float* params, float* stereo, int frames);
};

// Adds the voice's frames into the target with the gains gliding from the last block's, the
// pan matrix applied first.
void addWithGains(Voice& voice, const float* source, float* target, int frames, float leftGain, float rightGain,
                  const std::array<float, 4>& matrix);

}  // namespace pf
