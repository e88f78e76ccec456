// Small files that the texture, atlas and label tests make at run time.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/graphics/Texture.h"
#include "platform/core/Types.h"
#include "tests/platform/PackageFiles.h"
#include "tests/support/TestEnv.h"

namespace fixtures {

// An RGBA image whose pixel (x, y) is `colorAt(x, y)`, rows from the top.
struct Image : pf::Image {
    template <class ColorAt>
    static Image make(int width, int height, ColorAt colorAt) {
        Image image;
        image.width = width;
        image.height = height;
        image.rgba.resize(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const pf::Color4B c = colorAt(x, y);
                uint8_t* p = &image.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
                p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
            }
        }
        return image;
    }
    static Image filled(int width, int height, pf::Color4B color) {
        return make(width, height, [&](int, int) { return color; });
    }
};

// Writes the image as a PNG in a libpng pixel format (PNG_FORMAT_RGBA, _RGB, _GRAY, _GA,
// _RGBA_COLORMAP ...): the engine's writer encodes it as RGBA, libpng reads that back in the wanted
// format, which is then written.
inline bool writePng(const std::string& path, const Image& image, png_uint_32 format = PNG_FORMAT_RGBA) {
    const std::vector<uint8_t> encoded = pf::encodePng(image);
    if (encoded.empty()) return false;
    if (format == PNG_FORMAT_RGBA) return pf::writePng(path, image);

    png_image converted;
    std::memset(&converted, 0, sizeof converted);
    converted.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&converted, encoded.data(), encoded.size())) return false;
    converted.format = format;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(converted));
    std::vector<uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(converted));
    if (!png_image_finish_read(&converted, nullptr, pixels.data(), 0, colormap.data())) return false;
    return png_image_write_to_file(&converted, path.c_str(), 0, pixels.data(), 0, colormap.data()) != 0;
}

// The text with the first `from` in it replaced.
inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

inline void writeText(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh resource folder with the search path "package", empty caches and a quiet, empty log.
class EngineFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testenv::makeTempDir("engine-files");
        std::filesystem::create_directories(root + "package");
        usePackageUnder(root);
    }
    void TearDown() override {
        pf::SpriteFrameCache::instance().removeAll();
        pf::TextureCache::instance().removeAllTextures();
        releasePackage();
        std::filesystem::remove_all(root);
    }
    // Full path of a file in the package folder.
    std::string packaged(const std::string& name) const { return root + "package/" + name; }
    void writePackagedPng(const std::string& name, const Image& image) {
        std::filesystem::create_directories(std::filesystem::path(packaged(name)).parent_path());
        ASSERT_TRUE(writePng(packaged(name), image)) << name;
    }
    // A font of the machine (by default its system font), linked into the package under `name`.
    void packageSystemFontAs(const std::string& name, const std::string& font = testenv::kSystemFontFile) const {
        std::filesystem::create_directories(std::filesystem::path(packaged(name)).parent_path());
        std::filesystem::create_symlink(font, packaged(name));
    }

    pf::ScopedAutoreleasePool pool;
    std::string root;
};

}  // namespace fixtures
