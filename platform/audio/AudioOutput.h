// Where the engine's sound goes. One device at a time is fed at the end of every director frame
// with one block: everything the audio kit's streams and the sound-effect engine's sounds played
// during the frame, decoded, mixed and clipped to -1..1. Blocks are as long as the frames'
// time on the director's clock, so a device that keeps what it is given (the null device) holds
// the sound of the virtual clock sample by sample.
//
// Without a device nothing is decoded or mixed. A director reset drops the output's end-of-frame
// work along with every other hook; the output puts it back at the next kit update or sound.
//
// Main thread only: devices are written from the frame loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pf {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // `frames` frames of interleaved stereo floats at AudioOutput::kRate.
    virtual void write(const float* stereo, int frames) = 0;
};

// Plays nothing and keeps the newest frames it was given (at least `keptFrames` of them).
class NullAudioDevice final : public AudioDevice {
public:
    explicit NullAudioDevice(int keptFrames = 60 * 44100);
    void write(const float* stereo, int frames) override;
    // Interleaved stereo, oldest first.
    const std::vector<float>& samples() const { return samples_; }
    int frames() const { return static_cast<int>(samples_.size() / 2); }
    int64_t framesWritten() const { return framesWritten_; }
    void clear() { samples_.clear(); }

private:
    std::size_t keptSamples_;
    std::vector<float> samples_;
    int64_t framesWritten_ = 0;
};

class AudioOutput {
public:
    static constexpr int kRate = 44100;

    // The device the mix goes to from now on; null detaches. Not owned: detach it before it goes.
    static void attach(AudioDevice* device);
    // Detaches the device when it is the attached one.
    static void detach(AudioDevice* device);
    static AudioDevice* device();
    // Mixes what has played since the last block and writes it to the device at once; the
    // director's end-of-frame work calls this every frame.
    static void flush();
};

}  // namespace pf
