#include "platform/graphics/Image.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace pf {

Image Image::filled(int width, int height, Color4B color) {
    Image image{width, height, std::vector<uint8_t>(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4)};
    for (size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = color.r, image.rgba[i + 1] = color.g, image.rgba[i + 2] = color.b, image.rgba[i + 3] = color.a;
    }
    return image;
}

Color4B Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// The same bound as the texture's: no drawable texture is larger, and a few bytes of a damaged or
// hostile file must not ask for gigabytes.
constexpr png_uint_32 kMaxDecodedSide = 8192;

bool decodePng(const std::string& bytes, Image& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (image.width > kMaxDecodedSide || image.height > kMaxDecodedSide) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out = {int(image.width), int(image.height), std::move(rgba)};
    return true;
}

namespace {

using Sink = std::vector<uint8_t>;

void appendToSink(png_structp png, png_bytep data, size_t length) {
    Sink& sink = *static_cast<Sink*>(png_get_io_ptr(png));
    sink.insert(sink.end(), data, data + length);
}

void writeToFile(png_structp png, png_bytep data, size_t length) {
    if (std::fwrite(data, 1, length, static_cast<std::FILE*>(png_get_io_ptr(png))) != length) png_error(png, "write");
}

void noFlush(png_structp) {}

[[noreturn]] void failEncoding(png_structp png, png_const_charp) { png_longjmp(png, 1); }

void ignoreWarning(png_structp, png_const_charp) {}

bool fits(int width, int height, const std::vector<uint8_t>& rgba) {
    return width > 0 && height > 0 && rgba.size() == size_t(width) * size_t(height) * 4;
}

// Hands the PNG to `write` as it is made, in the pieces zlib gives. libpng reports errors by a
// long jump back here, so nothing in this function owns memory that such a jump would leak.
bool encodeInto(void* destination, png_rw_ptr write, int width, int height, const uint8_t* rgba, bool withAlpha) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failEncoding, ignoreWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, destination, write, noFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    // Without alpha libpng drops the fourth byte of every pixel as it writes (composing on black
    // is not wanted, so the colour bytes are kept as they are).
    if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    const size_t rowBytes = size_t(width) * 4;
    for (int y = 0; y < height; ++y) png_write_row(png, rgba + size_t(y) * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha) {
    if (!fits(width, height, rgba)) return {};
    Sink encoded;
    if (!encodeInto(&encoded, appendToSink, width, height, rgba.data(), withAlpha)) return {};
    return encoded;
}

std::vector<uint8_t> encodePng(const Image& image, bool withAlpha) {
    return encodePng(image.width, image.height, image.rgba, withAlpha);
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba, bool withAlpha) {
    if (!fits(width, height, rgba)) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool encoded = encodeInto(file, writeToFile, width, height, rgba.data(), withAlpha);
    const bool closed = std::fclose(file) == 0;
    if (encoded && closed) return true;
    std::remove(path.c_str());
    return false;
}

bool writePng(const std::string& path, const Image& image, bool withAlpha) {
    return writePng(path, image.width, image.height, image.rgba, withAlpha);
}

void scaleToCover(const Image& picture, int width, int height, uint8_t* into) {
    if (picture.empty() || width <= 0 || height <= 0) return;
    const float scale = std::max(float(width) / float(picture.width), float(height) / float(picture.height));
    // The source pixel under the centre of target pixel i, the pictures' centres on each other.
    const auto sourceOf = [scale](int i, int target, int source) {
        const float at = (float(i) + 0.5f - float(target) / 2) / scale + float(source) / 2;
        return std::clamp(int(std::floor(at)), 0, source - 1);
    };
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x) columns[size_t(x)] = sourceOf(x, width, picture.width);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = &picture.rgba[size_t(sourceOf(y, height, picture.height)) * size_t(picture.width) * 4];
        for (int x = 0; x < width; ++x, into += 4) std::memcpy(into, row + size_t(columns[size_t(x)]) * 4, 4);
    }
}

}  // namespace pf
