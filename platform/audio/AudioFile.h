// Reads what the audio engines need to know about a sound file: its format, rate and length.
//
// Only the headers (and, for MP3, the frame headers) are read; no sound is decoded. A file counts
// as audio when it is an Ogg Vorbis stream or begins with an ID3 tag or an MPEG audio frame, and
// holds at least one sample frame. A file cut short in its audio data is taken for the part that
// is there; one cut inside its headers is not audio.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pf {

enum class AudioFormat { OggVorbis, Mp3 };

struct AudioFileInfo {
    AudioFormat format = AudioFormat::OggVorbis;
    int sampleRate = 0;         // the file's own rate, Hz
    int channels = 0;
    int64_t sampleFrames = 0;   // at the file's own rate

    double seconds() const { return static_cast<double>(sampleFrames) / sampleRate; }
};

// Empty when the file is missing, unreadable or not audio. The path is used as it is. (Read
// through the file's decoder, AudioDecoder.h.)
std::optional<AudioFileInfo> readAudioFileInfo(const std::string& path);

}  // namespace pf
