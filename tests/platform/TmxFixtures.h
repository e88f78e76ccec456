// Tiled map files written in code, for the map-loader tests and benchmarks.
#pragma once

#include <zlib.h>
#include <zstd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures::tmx {

// The flip bits Tiled writes into a global tile id.
constexpr uint32_t kFlipH = 0x80000000u;
// The three flags take the top three bits and are or-ed into an id, so tile 5 with H and D set is
// 0xA0000005.
constexpr uint32_t kFlipV = 0x40000000u;
constexpr uint32_t kFlipD = 0x20000000u;

// The last id gets a newline in place of a comma: {1, 2, 3} gives "\n1,2,3\n" and an empty list
// gives "\n". No line is broken at the map's width, so a reader has to cut the rows itself.
inline std::string csv(const std::vector<uint32_t>& ids) {
    std::string text = "\n";
    for (size_t i = 0; i < ids.size(); ++i) text += std::to_string(ids[i]) + (i + 1 < ids.size() ? "," : "\n");
    return text;
}

// Writes four bytes per id, lowest first, by shifting, so the result does not depend on the host's
// byte order: 0x80000001 becomes 01 00 00 80.
inline std::string littleEndian(const std::vector<uint32_t>& ids) {
    std::string bytes;
    for (uint32_t id : ids) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(char((id >> shift) & 0xff));
    }
    return bytes;
}

// Turns each three bytes into four characters and pads a short last group with "=". The four bytes
// 01 00 00 00 become "AQAAAA==".
inline std::string base64(const std::string& bytes) {
    static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        // The cast through uint8_t matters where char is signed: a later byte of 0x80 or more
        // would otherwise sign-extend and overwrite the bits of the bytes before it.
        uint32_t chunk = uint32_t(uint8_t(bytes[i])) << 16;
        if (n > 1) chunk |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (n > 2) chunk |= uint32_t(uint8_t(bytes[i + 2]));
        text += alphabet[(chunk >> 18) & 63];
        text += alphabet[(chunk >> 12) & 63];
        text += n > 1 ? alphabet[(chunk >> 6) & 63] : '=';
        text += n > 2 ? alphabet[chunk & 63] : '=';
    }
    return text;
}

// zlib (windowBits 15) or gzip (15 + 16) stream of the bytes.
inline std::string deflated(const std::string& bytes, bool gzip) {
    // The empty braces leave the allocator fields null, which makes zlib use its own default
    // allocator.
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound has to come after deflateInit2, since the bound depends on the stream's
    // settings. With this much room one deflate call with Z_FINISH can write the whole stream.
    std::string out(deflateBound(&stream, uLong(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    // Cuts off the unused zero bytes, which would otherwise be encoded as trailing data after the
    // stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// A zstd frame of the bytes, which states its size.
inline std::string zstdCompressed(const std::string& bytes) {
    // Sized for the worst case first, then cut to the length that ZSTD_compress returns.
    std::string out(ZSTD_compressBound(bytes.size()), '\0');
    out.resize(ZSTD_compress(out.data(), out.size(), bytes.data(), bytes.size(), 19));
    return out;
}

// Csv writes the ids as text. The others pass them through littleEndian and end in base64, with
// the named compression in between.
enum class Encoding { Csv, Base64, Zlib, Gzip, Zstd };

// The <data> element of a layer in one of the encodings Tiled writes.
inline std::string data(const std::vector<uint32_t>& ids, Encoding encoding) {
    switch (encoding) {
        case Encoding::Csv: return "<data encoding=\"csv\">" + csv(ids) + "</data>";
        // The text stands between newlines here but not in the compressed forms, so a reader meets
        // both layouts.
        case Encoding::Base64: return "<data encoding=\"base64\">\n" + base64(littleEndian(ids)) + "\n</data>";
        case Encoding::Zlib:
            return "<data encoding=\"base64\" compression=\"zlib\">" + base64(deflated(littleEndian(ids), false)) +
                   "</data>";
        case Encoding::Gzip:
            return "<data encoding=\"base64\" compression=\"gzip\">" + base64(deflated(littleEndian(ids), true)) +
                   "</data>";
        case Encoding::Zstd:
            return "<data encoding=\"base64\" compression=\"zstd\">" + base64(zstdCompressed(littleEndian(ids))) +
                   "</data>";
    }
    return "";
}

// `extraAttributes` follows a closing quote directly, so it must begin with a space. Strings are
// inserted without XML escaping, and the number of ids in `dataElement` is not checked against
// width and height.
inline std::string layer(const std::string& name, int width, int height, const std::string& dataElement,
                         const std::string& extraAttributes = "") {
    return "<layer id=\"1\" name=\"" + name + "\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\"" + extraAttributes + ">" + dataElement + "</layer>";
}

// An embedded tileset of 32-pixel tiles in one image.
inline std::string tileset(uint32_t firstGid, const std::string& image, int columns, int tileCount,
                           const std::string& tiles = "") {
    // The image height rounds up to whole rows: 10 tiles in 4 columns give (10 + 3) / 4 = 3 rows,
    // so 96 pixels. `columns` must not be zero.
    return "<tileset firstgid=\"" + std::to_string(firstGid) + "\" name=\"t" + std::to_string(firstGid) +
           "\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"" + std::to_string(tileCount) + "\" columns=\"" +
           std::to_string(columns) + "\"><image source=\"" + image + "\" width=\"" + std::to_string(columns * 32) +
           "\" height=\"" + std::to_string((tileCount + columns - 1) / columns * 32) + "\"/>" + tiles + "</tileset>";
}

// A group layer around other layers.
inline std::string group(const std::string& name, const std::string& layers, const std::string& extraAttributes = "") {
    return "<group id=\"9\" name=\"" + name + "\"" + extraAttributes + ">" + layers + "</group>";
}

// An infinite map's layer: `chunks` are <chunk> elements, in the encoding the <data> names.
inline std::string chunkedLayer(const std::string& name, const std::string& chunks,
                                const std::string& encoding = "encoding=\"csv\"") {
    // `encoding` is the attribute text itself, so compressed chunks need both the encoding and the
    // compression attribute in it. The 30 x 20 size matches the one infiniteMap writes.
    return "<layer id=\"1\" name=\"" + name + "\" width=\"30\" height=\"20\"><data " + encoding + ">" + chunks +
           "</data></layer>";
}

// `text` is the bare payload, such as the result of csv() or base64(), in the encoding that the
// enclosing chunkedLayer names. It should hold width * height ids.
inline std::string chunk(int x, int y, int width, int height, const std::string& text) {
    return "<chunk x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) + "\">" + text + "</chunk>";
}

// `body` holds the finished tilesets and layers in file order. As with layer, `extraAttributes`
// needs a leading space.
inline std::string map(int width, int height, const std::string& body, const std::string& extraAttributes = "",
                       int tileSize = 32) {
    const std::string tile = std::to_string(tileSize);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"" + tile + "\" tileheight=\"" + tile + "\" infinite=\"0\"" + extraAttributes + ">\n" +
           body + "\n</map>\n";
}

// An infinite map as the editor saves it: the size it was made with, and its layers in chunks.
inline std::string infiniteMap(const std::string& body) {
    // The chunk size of 4 x 4 is an editor setting in the header; the size of each chunk in `body`
    // is whatever was passed to chunk().
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
           "renderorder=\"right-down\" width=\"30\" height=\"20\" tilewidth=\"32\" tileheight=\"32\" "
           "infinite=\"1\">\n<editorsettings><chunksize width=\"4\" height=\"4\"/></editorsettings>\n" +
           body + "\n</map>\n";
}

}  // namespace fixtures::tmx
