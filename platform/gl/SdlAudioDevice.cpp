#include "platform/gl/SdlAudioDevice.h"

#include <SDL2/SDL.h>
#include <dlfcn.h>

#include <vector>

namespace pf {
namespace {

constexpr double kLongestQueue = 0.25;  // seconds
constexpr double kHeadStart = 0.05;     // seconds of silence queued first, against a late frame
constexpr int kBytesPerFrame = 2 * sizeof(float);

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints a block of its own lines to standard error when it finds no card; the runner says
// once that it runs without sound instead. SDL loads ALSA itself, so the same library is told
// here, when it is installed, to keep its messages to itself. It stays loaded for SDL.
void quietenAlsa() {
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return;
    auto setHandler = reinterpret_cast<int (*)(ErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler) setHandler(ignoreAlsaMessage);
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(std::string& error) {
    quietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = AudioOutput::kRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 1024;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const std::vector<float> silence(2 * size_t(kHeadStart * AudioOutput::kRate), 0.0f);
    SDL_QueueAudio(device, silence.data(), uint32_t(silence.size() * sizeof(float)));
    SDL_PauseAudioDevice(device, 0);
    return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(device));
}

SdlAudioDevice::~SdlAudioDevice() {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::write(const float* stereo, int frames) {
    if (queuedSeconds() + double(frames) / AudioOutput::kRate > kLongestQueue) return;
    SDL_QueueAudio(device_, stereo, uint32_t(frames * kBytesPerFrame));
}

double SdlAudioDevice::queuedSeconds() const {
    return double(SDL_GetQueuedAudioSize(device_)) / kBytesPerFrame / AudioOutput::kRate;
}

}  // namespace pf
