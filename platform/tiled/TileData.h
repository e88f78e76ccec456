// Decoding of the tile data of a TMX layer: CSV, base64, and base64 with zlib, gzip or zstd
// compression. Every decoder gives the layer's global tile ids in reading order (rows from the
// top, left to right) or nothing, with the reason in `error`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf::tmx {

// Comma-separated decimal ids, at most `limit` of them; white space around them is ignored.
std::optional<std::vector<uint32_t>> decodeCsv(std::string_view text, size_t limit, std::string& error);

// Standard base64; white space anywhere is ignored, padding is optional.
std::optional<std::string> decodeBase64(std::string_view text, std::string& error);

enum class Compression { Zlib, Gzip, Zstd };

// Unpacks a zlib, gzip or zstd stream into at most `limit` bytes; a stream that holds more, or
// that is damaged or cut short, gives nothing. Memory grows with the output, not with the limit,
// and a zstd frame asking for a window larger than the limit is refused.
std::optional<std::string> decompress(std::string_view bytes, Compression compression, size_t limit,
                                      std::string& error);

// Little-endian 32-bit ids; the byte count must be a multiple of 4.
std::vector<uint32_t> idsFromBytes(std::string_view bytes);

}  // namespace pf::tmx
