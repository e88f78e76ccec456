#include "platform/tiled/TileData.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace pf::tmx {

namespace {

bool isSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

constexpr int kNotBase64 = -1;

constexpr std::array<int, 256> base64Values() {
    std::array<int, 256> values{};
    values.fill(kNotBase64);
    const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(alphabet[i])] = i;
    return values;
}

}  // namespace

std::optional<std::vector<uint32_t>> decodeCsv(std::string_view text, std::string& error) {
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
            if (value > UINT32_MAX) {
                error = "tile id out of range in CSV data";
                return std::nullopt;
            }
            ++i;
        }
        while (i < n && isSpace(text[i])) ++i;
        if (i == digitsStart || (i < n && text[i] != ',')) {
            error = "CSV data holds something other than tile ids";
            return std::nullopt;
        }
        ids.push_back(static_cast<uint32_t>(value));
        if (i < n) ++i;  // the comma
    }
    return ids;
}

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

std::optional<std::string> inflate(std::string_view bytes, Compression compression, size_t limit, std::string& error) {
    z_stream stream{};
    const int windowBits = compression == Compression::Gzip ? 15 + 16 : 15;
    if (inflateInit2(&stream, windowBits) != Z_OK) {
        error = "cannot start inflating";
        return std::nullopt;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());

    // One byte beyond the limit tells an oversized stream from one that fits exactly.
    const size_t capacity = limit + 1;
    std::string out;
    int status = Z_OK;
    while (status == Z_OK && out.size() < capacity) {
        const size_t produced = out.size();
        out.resize(std::min(capacity, std::max<size_t>(produced * 2, 4096)));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = static_cast<uInt>(out.size() - produced);
        status = ::inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - stream.avail_out);
        // No progress with input left over means the stream is cut short.
        if (status == Z_BUF_ERROR) break;
    }
    inflateEnd(&stream);
    if (out.size() > limit) {
        error = "compressed data holds more than the layer's tiles";
        return std::nullopt;
    }
    if (status != Z_STREAM_END) {
        error = "damaged compressed data";
        return std::nullopt;
    }
    return out;
}

std::vector<uint32_t> idsFromBytes(std::string_view bytes) {
    std::vector<uint32_t> ids(bytes.size() / 4);
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
        ids[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    return ids;
}

}  // namespace pf::tmx
