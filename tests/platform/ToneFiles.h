// Sound files made in the test: tones and other plain signals, written as Ogg Vorbis or MP3 with
// the project's own encoders.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "content/tools/SoundEncoders.h"

namespace fixtures {

enum class SoundFormat { Ogg, Mp3 };

// A clip of `seconds` whose channels follow `wave(channel, seconds since the start)`.
inline sound::Clip makeClip(int rate, int channels, double seconds, const std::function<double(int, double)>& wave) {
    sound::Clip clip;
    clip.sampleRate = rate;
    clip.channels = channels;
    const int frames = static_cast<int>(std::lround(seconds * rate));
    for (int i = 0; i < frames; ++i)
        for (int channel = 0; channel < channels; ++channel) clip.samples.push_back(float(wave(channel, double(i) / rate)));
    return clip;
}

inline double sine(double frequency, double amplitude, double t) {
    return amplitude * std::sin(2 * 3.14159265358979323846 * frequency * t);
}

// A sine of the amplitude on every channel.
inline sound::Clip tone(double frequency, double amplitude, double seconds, int rate = 44100, int channels = 1) {
    return makeClip(rate, channels, seconds, [=](int, double t) { return sine(frequency, amplitude, t); });
}

inline void writeClip(const std::string& path, const sound::Clip& clip, SoundFormat format) {
    static int serial = 100;
    const std::vector<unsigned char> bytes =
        format == SoundFormat::Ogg ? sound::encodeVorbis(clip, serial++) : sound::encodeMp3(clip);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace fixtures
