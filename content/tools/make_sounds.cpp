// Writes the sample game's sounds: short interface blips and a music loop, synthesised from
// plain tones so that every byte of them is the project's own.
//
// Usage: make_sounds <package-folder>
// Writes SYSTEM/sound/{decision,cancel,save_complete,fukidashi_next,treasure_get,message_way}.{ogg,mp3}
// and sound/bgm/field.ogg below the folder. The output is the same on every run (fixed stream serials, no time stamps).
#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Note {
    double frequency;  // Hz; 0 is a rest
    double seconds;
};

struct Clip {
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, -1..1
};

// A soft tone: a sine with a little third harmonic, a 5 ms attack and an exponential decay.
void appendNote(Clip& clip, const Note& note, double loudness, double decayPerSecond) {
    const int count = static_cast<int>(std::lround(note.seconds * clip.sampleRate));
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / clip.sampleRate;
        const double attack = std::min(1.0, t / 0.005);
        const double release = std::min(1.0, (note.seconds - t) / 0.005);
        const double envelope = attack * release * std::exp(-decayPerSecond * t);
        const double phase = 2 * kPi * note.frequency * t;
        const double wave = note.frequency > 0 ? std::sin(phase) + 0.2 * std::sin(3 * phase) : 0;
        clip.samples.push_back(static_cast<float>(loudness * envelope * wave / 1.2));
    }
}

Clip makeClip(int sampleRate, const std::vector<Note>& notes, double loudness, double decay) {
    Clip clip;
    clip.sampleRate = sampleRate;
    for (const Note& note : notes) appendNote(clip, note, loudness, decay);
    return clip;
}

void writeBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void appendPage(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

std::vector<unsigned char> encodeVorbis(const Clip& clip, int serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, clip.sampleRate, 0.3f) != 0)
        throw std::runtime_error("vorbis encoder set-up failed");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    std::vector<unsigned char> out;
    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    // Feeds the samples in chunks, then an empty write that marks the end of the stream.
    const size_t chunk = 1024;
    size_t start = 0;
    bool ended = false;
    while (!ended) {
        const size_t count = std::min(chunk, clip.samples.size() - start);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
            ended = true;
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            std::copy_n(clip.samples.begin() + static_cast<std::ptrdiff_t>(start), count, buffer[0]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            start += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) appendPage(out, page);
            }
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<unsigned char> encodeMp3(const Clip& clip) {
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, clip.sampleRate);
    lame_set_out_samplerate(lame, clip.sampleRate);
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);  // the info frame carries the exact length for gapless decoders
    if (lame_init_params(lame) < 0) throw std::runtime_error("mp3 encoder set-up failed");

    const int count = static_cast<int>(clip.samples.size());
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * count + 7200 + 8192));
    int written = lame_encode_buffer_ieee_float(lame, clip.samples.data(), clip.samples.data(), count,
                                                out.data(), static_cast<int>(out.size()));
    if (written < 0) throw std::runtime_error("mp3 encoding failed");
    const int flushed = lame_encode_flush(lame, out.data() + written, static_cast<int>(out.size()) - written);
    if (flushed < 0) throw std::runtime_error("mp3 flush failed");
    out.resize(static_cast<size_t>(written + flushed));

    // The first frame was written as a placeholder; put the finished info frame over it.
    std::vector<unsigned char> tag(4096);
    const size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (tagSize == 0 || tagSize > out.size()) throw std::runtime_error("mp3 info frame missing");
    std::copy_n(tag.begin(), tagSize, out.begin());
    lame_close(lame);
    return out;
}

// C major arpeggio frequencies.
constexpr double C5 = 523.25, E5 = 659.26, G5 = 783.99, C6 = 1046.50, A4 = 440.0, E4 = 329.63;
constexpr double C4 = 261.63, D4 = 293.66, F4 = 349.23, G4 = 392.00;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <package-folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path package = argv[1];
    try {
        struct Interface {
            const char* name;
            Clip clip;
        };
        const std::vector<Interface> interfaceSounds = {
            {"decision", makeClip(44100, {{C6, 0.05}, {G5 * 2, 0.10}}, 0.5, 12)},    // 0.15 s
            {"cancel", makeClip(44100, {{E5, 0.08}, {A4, 0.12}}, 0.5, 10)},          // 0.20 s
            {"save_complete", makeClip(44100, {{C5, 0.12}, {E5, 0.12}, {G5, 0.12}, {C6, 0.24}}, 0.5, 3)},  // 0.60 s
        };
        int serial = 1;
        const auto writeInterfaceSound = [&](const Interface& sound) {
            const auto folder = package / "SYSTEM" / "sound";
            writeBytes(folder / (std::string(sound.name) + ".ogg"), encodeVorbis(sound.clip, serial++));
            writeBytes(folder / (std::string(sound.name) + ".mp3"), encodeMp3(sound.clip));
        };
        for (const Interface& sound : interfaceSounds) writeInterfaceSound(sound);
        // Four bars of eight quarter notes at 120 beats a minute: 4.0 s at 22050 Hz.
        const Clip field = makeClip(22050,
                                    {{C4, 0.5}, {E4, 0.5}, {G4, 0.5}, {E4, 0.5}, {F4, 0.5}, {A4, 0.5},
                                     {G4, 0.5}, {D4, 0.5}},
                                    0.4, 2);
        writeBytes(package / "sound" / "bgm" / "field.ogg", encodeVorbis(field, serial++));
        // Written after the music, so that the earlier files keep their stream serials.
        const std::vector<Interface> fieldSounds = {
            {"fukidashi_next", makeClip(44100, {{G5, 0.04}, {C6, 0.06}}, 0.4, 14)},           // 0.10 s
            {"treasure_get", makeClip(44100, {{G5, 0.08}, {C6, 0.08}, {E5 * 2, 0.20}}, 0.5, 6)},  // 0.36 s
        };
        for (const Interface& sound : fieldSounds) writeInterfaceSound(sound);
        // A soft pop as a talk goes on to its next line.
        const std::vector<Interface> talkSounds = {
            {"message_way", makeClip(44100, {{E5, 0.03}, {A4 * 2, 0.05}}, 0.35, 16)},  // 0.08 s
        };
        for (const Interface& sound : talkSounds) writeInterfaceSound(sound);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_sounds: %s\n", error.what());
        return 1;
    }
    return 0;
}
