// The picture a particle file embeds as "textureImageData", as the common particle designer
// writes it: base64 text of a PNG or TIFF file, compressed with gzip (or zlib) or not.
//
// What the data may become is bounded: it unpacks to at most kMaxEmbeddedBytes, and the picture
// it holds has at most kMaxEmbeddedBytes / 4 pixels, so a few bytes of a hostile file cannot ask
// for more memory than a picture of 2048 x 2048.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/graphics/Image.h"

namespace pf {

inline constexpr size_t kMaxEmbeddedBytes = size_t{16} << 20;

// Null for empty text, text that is no base64, damaged or oversized compressed data, and bytes
// that are no PNG or TIFF picture within the bound.
std::optional<Image> decodeEmbeddedImage(std::string_view base64Text);

}  // namespace pf
