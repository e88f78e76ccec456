#include "platform/graphics/Image.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <fstream>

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

std::vector<uint8_t> encodePng(const Image& image, bool withAlpha) {
    if (image.empty() || image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) return {};
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    // Screenshots are written while the game runs: fast compression over the smallest file.
    png.flags = PNG_IMAGE_FLAG_FAST;
    // Without alpha the pixels are written as RGB: libpng drops the alpha channel (composing on
    // black is not wanted, so the colour bytes are kept as they are).
    std::vector<uint8_t> rgb;
    const void* pixels = image.rgba.data();
    if (!withAlpha) {
        png.format = PNG_FORMAT_RGB;
        rgb.reserve(size_t(image.width) * size_t(image.height) * 3);
        for (size_t i = 0; i < image.rgba.size(); i += 4) rgb.insert(rgb.end(), &image.rgba[i], &image.rgba[i + 3]);
        pixels = rgb.data();
    }
    // One pass into room for the worst case: asking for the size first would compress twice.
    std::vector<uint8_t> encoded(PNG_IMAGE_PNG_SIZE_MAX(png));
    png_alloc_size_t size = encoded.size();
    if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, pixels, 0, nullptr)) return {};
    encoded.resize(size);
    return encoded;
}

bool writePng(const std::string& path, const Image& image, bool withAlpha) {
    const std::vector<uint8_t> encoded = encodePng(image, withAlpha);
    if (encoded.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(encoded.data()), std::streamsize(encoded.size()));
    out.close();
    return bool(out);
}

}  // namespace pf
