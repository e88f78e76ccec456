// Encoders of the project's sound tools: Ogg Vorbis and MP3 files from samples made in code.
// The output is the same on every run (fixed stream serials, no time stamps). Needs libvorbisenc
// and libmp3lame.
#pragma once

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace sound {

// Turns a clip of float samples into the bytes of a whole Ogg Vorbis or MP3 file, returned in
// memory. Both encoders divide the sample count by the channels to get the frames, so channels
// must not be zero. The Vorbis path feeds the library in chunks and gathers finished pages as they
// appear, while the MP3 path hands over the clip in one call and patches the first frame
// afterwards. Failures that are checked are thrown as std::runtime_error.
struct Clip {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // -1..1, interleaved when there are two channels
};

// The page's pointers lead into the stream's own memory and hold only until the next call on that
// stream, so the bytes are copied at once.
inline void appendPage(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

inline std::vector<unsigned char> encodeVorbis(const Clip& clip, int serial) {
    vorbis_info info;
    vorbis_info_init(&info);
    // Variable bit rate; the library's quality scale runs from -0.1 to 1.
    if (vorbis_encode_init_vbr(&info, clip.channels, clip.sampleRate, 0.3f) != 0)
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
    // Flushing closes the page after the three header packets even though it is not full, because
    // Vorbis in Ogg requires the audio to begin on a fresh page.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    // Feeds the frames in chunks, one buffer per channel, then an empty write that marks the end
    // of the stream.
    const size_t chunk = 1024;
    const size_t channels = static_cast<size_t>(clip.channels);
    // Whole frames only: 5 samples in two channels give 2 frames, and the odd sample is left out.
    const size_t frames = clip.samples.size() / channels;
    size_t start = 0;
    bool ended = false;
    while (!ended) {
        // 2500 frames go in as 1024, 1024 and 452, then 0, which ends the loop. An empty clip gets
        // 0 at once.
        const size_t count = std::min(chunk, frames - start);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
            ended = true;
        } else {
            // The library lends one array per channel, so interleaved samples are split here: in
            // stereo, with start 1024, i 3 and channel 1, the sample read is number 2055.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i)
                for (size_t channel = 0; channel < channels; ++channel)
                    buffer[channel][i] = clip.samples[(start + i) * channels + channel];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            start += count;
        }
        // Drained after every write, including the empty one, since that last write releases the
        // remaining blocks. Blocks overlap, so an early write may yield none.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                // Only full pages come out here; the flush after the loop collects the rest.
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) appendPage(out, page);
            }
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0) appendPage(out, page);

    // Torn down in reverse order of set-up: the block and the analysis state refer to info, which
    // must go last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

inline std::vector<unsigned char> encodeMp3(const Clip& clip) {
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, clip.sampleRate);
    lame_set_out_samplerate(lame, clip.sampleRate);
    const bool stereo = clip.channels == 2;
    lame_set_num_channels(lame, clip.channels);
    lame_set_mode(lame, stereo ? JOINT_STEREO : MONO);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);  // the info frame carries the exact length for gapless decoders
    if (lame_init_params(lame) < 0) throw std::runtime_error("mp3 encoder set-up failed");

    const int count = static_cast<int>(clip.samples.size()) / clip.channels;
    // LAME's worst case for one call is 1.25 bytes a frame plus 7200; the other 8192 leave room
    // for the flush. One second at 44100 Hz gets 55125 + 7200 + 8192 = 70517 bytes.
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * count + 7200 + 8192));
    int written = stereo ? lame_encode_buffer_interleaved_ieee_float(lame, clip.samples.data(), count, out.data(),
                                                                     static_cast<int>(out.size()))
                         : lame_encode_buffer_ieee_float(lame, clip.samples.data(), clip.samples.data(), count,
                                                         out.data(), static_cast<int>(out.size()));
    if (written < 0) throw std::runtime_error("mp3 encoding failed");
    const int flushed = lame_encode_flush(lame, out.data() + written, static_cast<int>(out.size()) - written);
    if (flushed < 0) throw std::runtime_error("mp3 flush failed");
    out.resize(static_cast<size_t>(written + flushed));

    // The first frame was written as a placeholder; put the finished info frame over it.
    std::vector<unsigned char> tag(4096);
    // Asked for after the flush, when the totals are final, and before lame_close frees the
    // encoder.
    const size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (tagSize == 0 || tagSize > out.size()) throw std::runtime_error("mp3 info frame missing");
    std::copy_n(tag.begin(), tagSize, out.begin());
    lame_close(lame);
    return out;
}

}  // namespace sound
