/*
 * Turns base64 text into an image by decoding it, unpacking a gzip or zlib stream and reading the
 * result as PNG or TIFF. The leading bytes decide at each step, not a name or a declared type. PNG
 * goes to the engine's own decoder, while TIFF goes through libtiff with callbacks that read from
 * the string in memory. The pixel count is checked before either picture is decoded, and a failure
 * at any step ends in an empty result.
 */
#include "platform/graphics/EmbeddedImage.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/tiled/TileData.h"

namespace pf {

namespace {

// A pixel takes four bytes of RGBA, so 16 MiB allows 4194304 pixels.
constexpr uint64_t kMaxEmbeddedPixels = kMaxEmbeddedBytes / 4;

bool startsWith(const std::string& bytes, std::string_view prefix) {
    return bytes.size() >= prefix.size() && std::string_view(bytes).substr(0, prefix.size()) == prefix;
}

bool isPng(const std::string& bytes) { return startsWith(bytes, "\x89PNG\r\n\x1a\n"); }
// The lengths are given because both signatures hold a zero byte, at which a plain literal would
// be cut short: the second would shrink to "MM".
bool isTiff(const std::string& bytes) {
    return startsWith(bytes, std::string_view("II*\0", 4)) || startsWith(bytes, std::string_view("MM\0*", 4));
}

// The width and height of the header chunk, which the format puts first.
bool pngWithinBound(const std::string& bytes) {
    // The signature takes 8 bytes, the chunk's length and type 4 each, then width at 16 and height
    // at 20, which ends at byte 24.
    if (bytes.size() < 24) return false;
    const auto bigEndian = [&](size_t at) {
        uint32_t value = 0;
        // The cast to unsigned keeps bytes above 0x7f from being sign-extended. Bytes 00 00 01 00
        // give 256.
        for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
        return value;
    };
    // Multiplied in 64 bits, where two 32-bit sizes cannot overflow.
    return uint64_t{bigEndian(16)} * bigEndian(20) <= kMaxEmbeddedPixels;
}

std::optional<Image> decodePngBytes(const std::string& bytes) {
    Image image;
    if (!pngWithinBound(bytes) || !decodePng(bytes, image)) return std::nullopt;
    return image;
}

// ---- TIFF, read from memory ----

struct TiffSource {
    // Only a reference, so the bytes must outlive the open TIFF.
    const std::string& bytes;
    toff_t at = 0;
};

tsize_t readTiff(thandle_t handle, tdata_t into, tsize_t size) {
    auto& source = *static_cast<TiffSource*>(handle);
    // A seek may have gone past the end; the unsigned subtraction would wrap there, so nothing is
    // left to read.
    const toff_t left = source.at < source.bytes.size() ? source.bytes.size() - source.at : 0;
    const auto count = std::min<toff_t>(left, toff_t(std::max<tsize_t>(size, 0)));
    std::memcpy(into, source.bytes.data() + source.at, count);
    source.at += count;
    return tsize_t(count);
}
tsize_t writeTiff(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t seekTiff(thandle_t handle, toff_t offset, int whence) {
    auto& source = *static_cast<TiffSource*>(handle);
    const toff_t base = whence == SEEK_CUR ? source.at : whence == SEEK_END ? source.bytes.size() : 0;
    source.at = base + offset;
    return source.at;
}
// Nothing to close: the bytes belong to the caller.
int closeTiff(thandle_t) { return 0; }
toff_t sizeOfTiff(thandle_t handle) { return static_cast<TiffSource*>(handle)->bytes.size(); }
// Zero reports that no mapping is available, so libtiff reads through readTiff().
int noMapping(thandle_t, tdata_t*, toff_t*) { return 0; }
void noUnmapping(thandle_t, tdata_t, toff_t) {}

// The reader hands out pixels with their colour multiplied by their alpha; the engine keeps it
// straight.
void unpremultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        // Zero alpha would divide by zero, and full alpha leaves the colour as it is.
        if (alpha == 0 || alpha == 255) continue;
        // Divides by alpha with rounding: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128.
        // The cap holds colours larger than their alpha to 255.
        for (size_t k = 0; k < 3; ++k) rgba[i + k] = uint8_t(std::min(255u, (rgba[i + k] * 255u + alpha / 2) / alpha));
    }
}

std::optional<Image> decodeTiffBytes(const std::string& bytes) {
    // The reader's own messages would go to standard error; a picture that fails is reported by
    // the particle file that holds it.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    TiffSource source{bytes};
    // Mode "r" reads and "m" turns memory mapping off. `source` is used by the callbacks until
    // TIFFClose().
    TIFF* tiff = TIFFClientOpen("textureImageData", "rm", &source, readTiff, writeTiff, seekTiff, closeTiff,
                                sizeOfTiff, noMapping, noUnmapping);
    if (!tiff) return std::nullopt;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::optional<Image> image;
    // A size tag that is absent leaves its 0 and is turned down here, before the raster is
    // allocated.
    if (width > 0 && height > 0 && uint64_t{width} * height <= kMaxEmbeddedPixels) {
        std::vector<uint32_t> raster(size_t(width) * height);
        // Asks for the top row first, as libtiff's plain RGBA call would start at the bottom. The
        // final 0 lets it carry on past read errors in the data.
        if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
            Image decoded{int(width), int(height), std::vector<uint8_t>(raster.size() * 4)};
            for (size_t i = 0; i < raster.size(); ++i) {
                const uint32_t pixel = raster[i];
                // The macros take the channels out of the packed 32-bit value, so the result does
                // not depend on the machine's byte order.
                decoded.rgba[i * 4] = uint8_t(TIFFGetR(pixel));
                decoded.rgba[i * 4 + 1] = uint8_t(TIFFGetG(pixel));
                decoded.rgba[i * 4 + 2] = uint8_t(TIFFGetB(pixel));
                decoded.rgba[i * 4 + 3] = uint8_t(TIFFGetA(pixel));
            }
            unpremultiply(decoded.rgba);
            image = std::move(decoded);
        }
    }
    TIFFClose(tiff);
    return image;
}

// The picture's file bytes: unpacked when they are a gzip or zlib stream.
std::optional<std::string> unpacked(const std::string& bytes) {
    std::string error;
    if (startsWith(bytes, "\x1f\x8b")) return tmx::decompress(bytes, tmx::Compression::Gzip, kMaxEmbeddedBytes, error);
    // A zlib header: deflate with a window of up to 32 KiB, its check bits a multiple of 31.
    const bool zlib = bytes.size() >= 2 && (uint8_t(bytes[0]) & 0x8f) == 0x08 &&
                      (uint8_t(bytes[0]) << 8 | uint8_t(bytes[1])) % 31 == 0;
    // The common header 78 9c passes: 0x78 & 0x8f is 0x08, and 0x789c = 30876 = 31 * 996. The
    // first bytes of PNG (0x89) and TIFF (0x49 or 0x4d) fail the mask, so such files are not taken
    // for zlib.
    if (zlib) return tmx::decompress(bytes, tmx::Compression::Zlib, kMaxEmbeddedBytes, error);
    // Bytes that were not compressed are held to the same limit as unpacked ones.
    if (bytes.size() > kMaxEmbeddedBytes) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<Image> decodeEmbeddedImage(std::string_view base64Text) {
    std::string error;
    std::optional<std::string> text = tmx::decodeBase64(base64Text, error);
    if (!text || text->empty()) return std::nullopt;
    const std::optional<std::string> file = unpacked(*text);
    if (!file) return std::nullopt;
    if (isPng(*file)) return decodePngBytes(*file);
    if (isTiff(*file)) return decodeTiffBytes(*file);
    return std::nullopt;
}

}  // namespace pf
