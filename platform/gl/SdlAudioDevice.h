// The sound card, through SDL2's audio: the output's blocks are queued to an SDL audio device of
// 44100 Hz float stereo, which plays them on SDL's own audio thread. Nothing of ours runs there.
//
// The game's frames and the card's clock are not the same clock: a block that would put more
// than a quarter of a second in the queue is dropped (the game ran ahead), and the card plays
// silence while the queue is empty (the game fell behind).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioOutput.h"

namespace pf {

class SdlAudioDevice final : public AudioDevice {
public:
    // Null when SDL's audio or no device of it opens; `error` then says why.
    static std::unique_ptr<SdlAudioDevice> open(std::string& error);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void write(const float* stereo, int frames) override;
    // Seconds of sound waiting in the queue.
    double queuedSeconds() const;

private:
    explicit SdlAudioDevice(uint32_t device) : device_(device) {}
    uint32_t device_;
};

}  // namespace pf
