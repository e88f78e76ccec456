/*
 * Looks at the first four bytes of a file to choose between Ogg Vorbis and MP3, then hands the
 * path to the matching decoder, which opens it again through its own library. A decoder's open
 * step checks the stream before the object is built, so a decoder that exists has a positive rate,
 * channel count and frame count. Reading loops over the library until the request is filled or the
 * stream gives no more, and turns any channel count into stereo float pairs. The library handles
 * belong to the decoder objects and are released with them.
 */
#include "platform/audio/AudioDecoder.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/services/NumberCast.h"

namespace pf {
namespace {

// A unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Interleaved samples of any channel count as stereo pairs.
void toStereo(const float* samples, int channels, int frames, float* stereo) {
    // With three channels, frame 2 starts at samples[6]: samples[6] and samples[7] go to stereo[4]
    // and stereo[5], and samples[8] is dropped.
    for (int i = 0; i < frames; ++i) {
        const float left = samples[i * channels];
        stereo[2 * i] = left;
        stereo[2 * i + 1] = channels > 1 ? samples[i * channels + 1] : left;
    }
}

class VorbisDecoder final : public AudioDecoder {
public:
    static std::unique_ptr<AudioDecoder> open(const std::string& path) {
        auto file = std::make_unique<OggVorbis_File>();
        if (ov_fopen(path.c_str(), file.get()) != 0) return nullptr;
        const vorbis_info* info = ov_info(file.get(), -1);
        const ogg_int64_t frames = ov_pcm_total(file.get(), -1);
        // The header holds the rate in 32 unsigned bits; beyond the int range it is not a real rate.
        const std::optional<int> rate = info ? checkedCast<int>(info->rate) : std::nullopt;
        if (!rate || *rate <= 0 || frames <= 0 || info->channels <= 0) {
            // The unique_ptr frees only the memory of the struct; what the library opened inside
            // it has to be cleared by hand before this return.
            ov_clear(file.get());
            return nullptr;
        }
        return std::unique_ptr<AudioDecoder>(
            new VorbisDecoder(std::move(file), {AudioFormat::OggVorbis, *rate, info->channels, frames}));
    }
    ~VorbisDecoder() override { ov_clear(file_.get()); }

    int read(float* stereo, int frames) override {
        int done = 0;
        while (done < frames) {
            float** channels = nullptr;
            int section = 0;
            // The library lends pointers to its own buffers, one for each channel, and gives at
            // most the frames asked for. Asking for frames - done therefore keeps the copy below
            // inside the caller's buffer.
            const long got = ov_read_float(file_.get(), &channels, frames - done, &section);
            if (got == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
            // 0 is the end of the stream and the other negative values are errors; either way the
            // frames gathered so far are returned.
            if (got <= 0) break;
            const bool mono = info().channels == 1;
            for (long i = 0; i < got; ++i) {
                stereo[2 * (done + i)] = channels[0][i];
                stereo[2 * (done + i) + 1] = mono ? channels[0][i] : channels[1][i];
            }
            done += static_cast<int>(got);
        }
        return done;
    }

    bool seek(int64_t frame) override { return ov_pcm_seek(file_.get(), frame) == 0; }

private:
    VorbisDecoder(std::unique_ptr<OggVorbis_File> file, const AudioFileInfo& info)
        : AudioDecoder(info), file_(std::move(file)) {}
    std::unique_ptr<OggVorbis_File> file_;
};

struct Mpg123Deleter {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Mpg123Ptr = std::unique_ptr<mpg123_handle, Mpg123Deleter>;

class Mp3Decoder final : public AudioDecoder {
public:
    static std::unique_ptr<AudioDecoder> open(const std::string& path) {
        // The static is set on the first call only, so a failed library start makes every later
        // MP3 open fail too.
        static const bool libraryReady = mpg123_init() == MPG123_OK;
        if (!libraryReady) return nullptr;
        Mpg123Ptr handle(mpg123_new(nullptr, nullptr));
        if (!handle) return nullptr;
        mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        if (mpg123_open(handle.get(), path.c_str()) != MPG123_OK) return nullptr;
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK) return nullptr;
        // A full scan counts the frames really present, so a cut file is not taken at its header's
        // word, and makes seeking exact.
        if (mpg123_scan(handle.get()) != MPG123_OK) return nullptr;
        const off_t frames = mpg123_length(handle.get());
        const std::optional<int> intRate = checkedCast<int>(rate);
        if (!intRate || *intRate <= 0 || frames <= 0 || channels <= 0) return nullptr;
        // Whatever the stream says later, it is decoded as 16-bit samples at its first format.
        mpg123_format_none(handle.get());
        if (mpg123_format(handle.get(), rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) return nullptr;
        return std::unique_ptr<AudioDecoder>(
            new Mp3Decoder(std::move(handle), {AudioFormat::Mp3, *intRate, channels, static_cast<int64_t>(frames)}));
    }

    int read(float* stereo, int frames) override {
        const int channels = info().channels;
        int done = 0;
        while (done < frames) {
            // One pass never exceeds kChunkFrames, the size both scratch buffers were given in the
            // constructor.
            const int wanted = std::min(frames - done, kChunkFrames);
            size_t bytes = 0;
            // The library counts in bytes: a full stereo chunk asks for 1152 * 2 * 2 = 4608.
            const int result = mpg123_read(handle_.get(), samples_.data(), size_t(wanted) * channels * sizeof(short), &bytes);
            const int got = static_cast<int>(bytes / (sizeof(short) * channels));
            // Dividing by 32768 maps -32768 to exactly -1.0 and 32767 to just under 1.0.
            for (int i = 0; i < got * channels; ++i) floats_[i] = samples_[i] / 32768.0f;
            toStereo(floats_.data(), channels, got, stereo + 2 * done);
            done += got;
            // The last call may deliver frames together with its end or error result, so they are
            // counted before this test. A notice of a new format is no end, and reading goes on.
            if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
            // Success without a single frame would otherwise repeat this loop for ever.
            if (got == 0 && result == MPG123_OK) break;
        }
        return done;
    }

    bool seek(int64_t frame) override { return mpg123_seek(handle_.get(), static_cast<off_t>(frame), SEEK_SET) >= 0; }

private:
    static constexpr int kChunkFrames = 1152;
    Mp3Decoder(Mpg123Ptr handle, const AudioFileInfo& info)
        : AudioDecoder(info),
          handle_(std::move(handle)),
          samples_(size_t(kChunkFrames) * info.channels),
          floats_(size_t(kChunkFrames) * info.channels) {}
    Mpg123Ptr handle_;
    std::vector<short> samples_;
    std::vector<float> floats_;
};

bool startsLikeMp3(const std::array<unsigned char, 4>& head) {
    const bool id3Tag = std::memcmp(head.data(), "ID3", 3) == 0;
    // An MPEG frame begins with eleven set bits: a byte of 0xFF, then the top three bits of the
    // next. For FF FB, 0xFB & 0xE0 is 0xE0, so it passes.
    const bool frameSync = head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
    return id3Tag || frameSync;
}

}  // namespace

std::unique_ptr<AudioDecoder> AudioDecoder::open(const std::string& path) {
    std::array<unsigned char, 4> head{};
    {
        FilePtr file(std::fopen(path.c_str(), "rb"));
        // A file shorter than four bytes is refused here. The inner scope closes this handle
        // before a decoder opens the same path.
        if (!file || std::fread(head.data(), 1, head.size(), file.get()) != head.size()) return nullptr;
    }
    if (std::memcmp(head.data(), "OggS", 4) == 0) return VorbisDecoder::open(path);
    if (startsLikeMp3(head)) return Mp3Decoder::open(path);
    return nullptr;
}

std::optional<AudioFileInfo> readAudioFileInfo(const std::string& path) {
    const std::unique_ptr<AudioDecoder> decoder = AudioDecoder::open(path);
    if (!decoder) return std::nullopt;
    // The info is copied into the result before the decoder, and the file it holds open, goes
    // away.
    return decoder->info();
}

}  // namespace pf
