// Streaming decoders of Ogg Vorbis (libvorbisfile) and MP3 (libmpg123) files: a file is read
// a chunk at a time from its read position, which can be moved to any frame; nothing is decoded
// ahead of what is asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioFile.h"

namespace pf {

class AudioDecoder {
public:
    // Null when the file is missing, unreadable or not audio (see AudioFile.h). The path is used
    // as it is.
    static std::unique_ptr<AudioDecoder> open(const std::string& path);
    virtual ~AudioDecoder() = default;

    const AudioFileInfo& info() const { return info_; }
    // Up to `frames` frames from the read position, as stereo pairs (a mono file on both sides,
    // channels beyond the second left out); fewer at the end of the file, 0 after it.
    virtual int read(float* stereo, int frames) = 0;
    // Moves the read position to the frame (the file's own rate); false when it cannot.
    virtual bool seek(int64_t frame) = 0;

protected:
    explicit AudioDecoder(const AudioFileInfo& info) : info_(info) {}

private:
    AudioFileInfo info_;
};

}  // namespace pf
