/*
 * Finds the format, rate, channel count and length of a sound file without producing samples. The
 * first four bytes pick the reader, which opens the path again with its library, collects the
 * numbers and gives up its handle before returning. A failed step, or a rate or length that is not
 * positive, gives an empty result.
 */
#include "platform/audio/AudioFile.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/services/NumberCast.h"

namespace pf {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::optional<AudioFileInfo> readVorbis(const std::string& path) {
    OggVorbis_File vorbis;
    if (ov_fopen(path.c_str(), &vorbis) != 0) return std::nullopt;
    std::optional<AudioFileInfo> result;
    const vorbis_info* info = ov_info(&vorbis, -1);
    // The -1 asks for the whole stream. A length the library cannot tell comes back negative and
    // is turned away by the test for frames > 0.
    const ogg_int64_t frames = ov_pcm_total(&vorbis, -1);
    // The header holds the rate in 32 unsigned bits; beyond the int range it is not a real rate.
    const std::optional<int> rate = info ? checkedCast<int>(info->rate) : std::nullopt;
    if (rate && *rate > 0 && frames > 0) result = AudioFileInfo{AudioFormat::OggVorbis, *rate, info->channels, frames};
    // Both outcomes pass through here, because the struct on the stack does not close its file by
    // itself.
    ov_clear(&vorbis);
    return result;
}

struct Mpg123Deleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

std::optional<AudioFileInfo> readMp3(const std::string& path) {
    static const bool libraryReady = mpg123_init() == MPG123_OK;
    if (!libraryReady) return std::nullopt;
    // From here on the handle closes itself on each early return.
    std::unique_ptr<mpg123_handle, Mpg123Deleter> handle(mpg123_new(nullptr, nullptr));
    if (!handle) return std::nullopt;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open(handle.get(), path.c_str()) != MPG123_OK) return std::nullopt;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK) return std::nullopt;
    // A full scan counts the frames really present, so a cut file is not taken at its header's word.
    if (mpg123_scan(handle.get()) != MPG123_OK) return std::nullopt;
    // An unknown length is negative, so the check below refuses it together with an empty file.
    const off_t frames = mpg123_length(handle.get());
    const std::optional<int> intRate = checkedCast<int>(rate);
    if (!intRate || *intRate <= 0 || frames <= 0) return std::nullopt;
    return AudioFileInfo{AudioFormat::Mp3, *intRate, channels, static_cast<int64_t>(frames)};
}

bool startsLikeMp3(const std::array<unsigned char, 4>& head) {
    const bool id3Tag = std::memcmp(head.data(), "ID3", 3) == 0;
    const bool frameSync = head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
    return id3Tag || frameSync;
}

}  // namespace

std::optional<AudioFileInfo> readAudioFileInfo(const std::string& path) {
    std::array<unsigned char, 4> head{};
    {
        // The block ends the life of this handle before the library opens the path for itself.
        FilePtr file(std::fopen(path.c_str(), "rb"));
        if (!file || std::fread(head.data(), 1, head.size(), file.get()) != head.size()) return std::nullopt;
    }
    if (std::memcmp(head.data(), "OggS", 4) == 0) return readVorbis(path);
    if (startsLikeMp3(head)) return readMp3(path);
    return std::nullopt;
}

}  // namespace pf
