// Pictures in memory: PNG bytes that decode back to the same pixels, and the cover scaling of
// screenshots.
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace {

// Pixel (x, y) holds x and y in its red and green, so a pixel shows where it came from.
pf::Image numbered(int width, int height) {
    pf::Image image{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &image.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = uint8_t(x * 7 + y * 13), p[3] = uint8_t(255 - x * 20 - y * 9);
        }
    }
    return image;
}

pf::Image decoded(const std::vector<uint8_t>& png) {
    png_image read;
    std::memset(&read, 0, sizeof read);
    read.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&read, png.data(), png.size())) return {};
    read.format = PNG_FORMAT_RGBA;
    pf::Image image{int(read.width), int(read.height), std::vector<uint8_t>(PNG_IMAGE_SIZE(read))};
    if (!png_image_finish_read(&read, nullptr, image.rgba.data(), 0, nullptr)) return {};
    return image;
}

TEST(ImageTest, PngKeepsEveryByteWithAlphaAndTheColoursWithout) {
    const pf::Image picture = numbered(5, 3);
    EXPECT_EQ(decoded(pf::encodePng(picture, true)).rgba, picture.rgba);

    pf::Image opaque = picture;
    for (size_t i = 3; i < opaque.rgba.size(); i += 4) opaque.rgba[i] = 255;
    EXPECT_EQ(decoded(pf::encodePng(picture, false)).rgba, opaque.rgba) << "colours kept, not composed on black";

    EXPECT_TRUE(pf::encodePng(pf::Image{2, 2, std::vector<uint8_t>(15)}).empty()) << "too few bytes";
    EXPECT_TRUE(pf::encodePng(pf::Image{}).empty());
}

// The picture scaled over width x height pixels that were grey before.
pf::Image covered(const pf::Image& picture, int width, int height) {
    pf::Image target = pf::Image::filled(width, height, {9, 9, 9, 9});
    pf::scaleToCover(picture, width, height, target.rgba.data());
    return target;
}

TEST(ImageTest, ScalingToCoverCentresAndCutsWhatSticksOut) {
    const pf::Image source = numbered(4, 6);
    struct Case {
        const char* name;
        int width, height;
        // The source pixels of the target's top-left and bottom-right pixels.
        int firstX, firstY, lastX, lastY;
    };
    const Case cases[] = {
        {"twice the size", 8, 12, 0, 0, 3, 5},
        {"wider: the top and bottom rows cut", 8, 8, 0, 1, 3, 4},
        {"higher: the outer columns cut", 2, 6, 1, 0, 2, 5},
        {"half the size, from the pixels under the centres", 2, 3, 1, 1, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pf::Image scaled = covered(source, c.width, c.height);
        EXPECT_EQ(scaled.at(0, 0), source.at(c.firstX, c.firstY));
        EXPECT_EQ(scaled.at(c.width - 1, c.height - 1), source.at(c.lastX, c.lastY));
    }
    const pf::Image twice = covered(source, 8, 12);
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 8; ++x) ASSERT_EQ(twice.at(x, y), source.at(x / 2, y / 2)) << x << "," << y;
    }
    EXPECT_EQ(covered(source, 4, 6).rgba, source.rgba) << "the same size as it is";
    EXPECT_EQ(covered(pf::Image{}, 2, 2).rgba, pf::Image::filled(2, 2, {9, 9, 9, 9}).rgba) << "nothing to cover with";
}

}  // namespace
