/*
 * Turns the tile data of a layer into 32-bit ids. CSV goes straight to ids; base64 text becomes
 * bytes, which can be unpacked and are then read four at a time. Unpacking runs zlib or zstd into
 * a growing buffer that stops one byte past the limit, and only afterwards is too much output told
 * from a damaged stream.
 */
#include "platform/tiled/TileData.h"

#include <zlib.h>
#include <zstd.h>
#include <zstd_errors.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <utility>

namespace pf::tmx {

namespace {

// std::isspace is undefined for negative values other than EOF, which a plain char above 0x7F can
// be, hence the cast.
bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

constexpr int kNotBase64 = -1;

// Indexed by the byte itself: 'A' gives 0, '/' gives 63, and a byte outside the alphabet gives
// kNotBase64.
constexpr std::array<int, 256> base64Values() {
    std::array<int, 256> values{};
    values.fill(kNotBase64);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = i;
    return values;
}

// Output that grows with what a stream really holds, doubling from 4 KiB up to a capacity.
class OutputBuffer {
public:
    explicit OutputBuffer(size_t capacity) : capacity_(capacity) {}

    // Room after what was written so far; false when the capacity is reached.
    bool makeRoom() {
        // Grows only when the buffer is full: with a capacity of 10001 the sizes are 4096, 8192,
        // 10001. Growing may move the bytes, so free() has to be asked again after each call.
        if (written_ < bytes_.size()) return true;
        if (bytes_.size() == capacity_) return false;
        bytes_.resize(std::min(capacity_, std::max<size_t>(bytes_.size() * 2, 4096)));
        return true;
    }
    char* free() { return bytes_.data() + written_; }
    size_t freeSize() const { return bytes_.size() - written_; }
    void wrote(size_t count) { written_ += count; }
    size_t size() const { return written_; }
    std::string take() {
        bytes_.resize(written_);
        return std::move(bytes_);
    }

private:
    std::string bytes_;
    size_t written_ = 0;
    size_t capacity_;
};

enum class Unpacked { Whole, Damaged, WindowTooLarge };

Unpacked unpackZlib(std::string_view bytes, Compression compression, OutputBuffer& out) {
    z_stream stream{};
    // 15 is the largest window; adding 16 makes zlib expect a gzip header and trailer instead of
    // its own.
    const int windowBits = compression == Compression::Gzip ? 15 + 16 : 15;
    if (inflateInit2(&stream, windowBits) != Z_OK) return Unpacked::Damaged;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    while (status == Z_OK && out.makeRoom()) {
        // avail_out is a uInt, so a larger room is offered in parts.
        const uInt room = static_cast<uInt>(std::min<size_t>(out.freeSize(), UINT32_MAX));
        stream.next_out = reinterpret_cast<Bytef*>(out.free());
        stream.avail_out = room;
        status = ::inflate(&stream, Z_NO_FLUSH);
        out.wrote(room - stream.avail_out);
        // No progress with input left over means the stream is cut short.
        if (status == Z_BUF_ERROR) break;
    }
    inflateEnd(&stream);
    // Only Z_STREAM_END shows that the stream was complete and its checksum matched.
    return status == Z_STREAM_END ? Unpacked::Whole : Unpacked::Damaged;
}

// The largest window a frame may ask for: one that holds the whole output, never more; between
// the smallest window zstd knows (1 KiB) and the largest its decoder allows by default (128 MiB).
int zstdWindowLogFor(size_t limit) {
    // A limit of 1,000,000 gives 20, as 2^19 is 524,288 and 2^20 is 1,048,576.
    int log = 10;
    while (log < 27 && (size_t{1} << log) < limit) ++log;
    return log;
}

Unpacked unpackZstd(std::string_view bytes, size_t limit, OutputBuffer& out) {
    ZSTD_DCtx* context = ZSTD_createDCtx();
    if (!context) return Unpacked::Damaged;
    // A frame header can ask for a large window however little the frame holds; the decoder
    // refuses one above this bound.
    ZSTD_DCtx_setParameter(context, ZSTD_d_windowLogMax, zstdWindowLogFor(limit));
    ZSTD_inBuffer input{bytes.data(), bytes.size(), 0};
    size_t frameLeft = 1;  // not 0 while a frame is not complete
    Unpacked result = Unpacked::Damaged;
    while (out.makeRoom()) {
        ZSTD_outBuffer output{out.free(), out.freeSize(), 0};
        const size_t readBefore = input.pos;
        frameLeft = ZSTD_decompressStream(context, &output, &input);
        out.wrote(output.pos);
        if (ZSTD_isError(frameLeft)) {
            const bool window = ZSTD_getErrorCode(frameLeft) == ZSTD_error_frameParameter_windowTooLarge;
            result = window ? Unpacked::WindowTooLarge : Unpacked::Damaged;
            break;
        }
        const bool inputUsedUp = input.pos == input.size;
        // A frame that ends with input left over does not end the loop, as the next round starts
        // on the frame that follows. Input used up with the output full needs another round too,
        // to fetch what the decoder still holds.
        if (inputUsedUp && frameLeft == 0) result = Unpacked::Whole;
        // Input used up inside a frame with room to spare is a stream cut short; no progress at all
        // is a damaged one.
        if (inputUsedUp && (frameLeft == 0 || output.pos < output.size)) break;
        if (input.pos == readBefore && output.pos == 0) break;
    }
    ZSTD_freeDCtx(context);
    return result;
}

}  // namespace

std::optional<std::vector<uint32_t>> decodeCsv(std::string_view text, size_t limit, std::string& error) {
    std::vector<uint32_t> ids;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && isSpace(text[i])) ++i;
        if (i == n) break;
        uint64_t value = 0;
        const size_t digitsStart = i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<uint64_t>(text[i] - '0');
            // Checked after each digit, so value stays within 4294967295 * 10 + 9 and cannot
            // overflow 64 bits.
            if (value > UINT32_MAX) {
                error = "tile id out of range in CSV data";
                return std::nullopt;
            }
            ++i;
        }
        while (i < n && isSpace(text[i])) ++i;
        // Catches an empty place ("1,,2"), a sign or a letter, and two numbers with only a space
        // between them ("1 2").
        if (i == digitsStart || (i < n && text[i] != ',')) {
            error = "CSV data holds something other than tile ids";
            return std::nullopt;
        }
        if (ids.size() == limit) {
            error = "a layer holds more than " + std::to_string(limit) + " tiles";
            return std::nullopt;
        }
        ids.push_back(static_cast<uint32_t>(value));
        if (i < n) ++i;  // the comma
    }
    return ids;
}

// Each letter adds 6 bits, and a byte is taken as soon as 8 are waiting. In "TWFu", T (19) and W
// (22) make 12 bits, whose top 8 are 77, 'M'; the other 4 wait for the next letter. A letter after
// padding is refused.
std::optional<std::string> decodeBase64(std::string_view text, std::string& error) {
    static constexpr std::array<int, 256> values = base64Values();
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int bitCount = 0;
    bool padded = false;
    for (const char c : text) {
        if (isSpace(c)) continue;
        if (c == '=') {
            padded = true;
            continue;
        }
        const int value = values[static_cast<unsigned char>(c)];
        if (value == kNotBase64 || padded) {
            error = "damaged base64 data";
            return std::nullopt;
        }
        bits = (bits << 6) | static_cast<uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<char>((bits >> bitCount) & 0xff));
        }
    }
    return bytes;
}

std::optional<std::string> decompress(std::string_view bytes, Compression compression, size_t limit,
                                      std::string& error) {
    // zlib's avail_in is a uInt, and limit + 1 below must not wrap to 0.
    if (bytes.size() > UINT32_MAX || limit == SIZE_MAX) {
        error = "compressed data too large";
        return std::nullopt;
    }
    // One byte beyond the limit tells an oversized stream from one that fits exactly.
    OutputBuffer out(limit + 1);
    const Unpacked unpacked =
        compression == Compression::Zstd ? unpackZstd(bytes, limit, out) : unpackZlib(bytes, compression, out);
    // The size is looked at first: a stream stopped by the full buffer can also come back as
    // Damaged and would otherwise be reported as such.
    if (out.size() > limit) {
        error = "compressed data holds more than the layer's tiles";
        return std::nullopt;
    }
    if (unpacked != Unpacked::Whole) {
        error = unpacked == Unpacked::WindowTooLarge ? "compressed data asks for more memory than the layer's tiles"
                                                      : "damaged compressed data";
        return std::nullopt;
    }
    return out.take();
}

std::vector<uint32_t> idsFromBytes(std::string_view bytes) {
    std::vector<uint32_t> ids(bytes.size() / 4);
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
        // Putting the id together from single bytes works for any alignment and byte order of the
        // machine: bytes 02 01 00 00 give 258.
        ids[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    return ids;
}

}  // namespace pf::tmx
