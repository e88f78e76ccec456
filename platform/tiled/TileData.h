// Decoding of the tile data of a TMX layer: CSV, base64, and base64 with zlib or gzip
// compression. Every decoder gives the layer's global tile ids in reading order (rows from the
// top, left to right) or nothing, with the reason in `error`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::tmx {

// Comma-separated decimal ids; white space around them is ignored.
std::optional<std::vector<uint32_t>> decodeCsv(std::string_view text, std::string& error);

// Standard base64; white space anywhere is ignored, padding is optional.
std::optional<std::string> decodeBase64(std::string_view text, std::string& error);

enum class Compression { None, Zlib, Gzip };

// Inflates a zlib or gzip stream into at most `limit` bytes; a stream that holds more, or that
// is damaged or cut short, gives nothing. Memory grows with the output, not with the limit.
std::optional<std::string> inflate(std::string_view bytes, Compression compression, size_t limit, std::string& error);

// Little-endian 32-bit ids; the byte count must be a multiple of 4.
std::vector<uint32_t> idsFromBytes(std::string_view bytes);

}  // namespace pf::tmx
