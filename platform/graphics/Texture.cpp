#include "platform/graphics/Texture.h"

#include <png.h>

#include <cstring>

#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"

namespace pf {

namespace {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// The header's size is believed only up to this side: no drawable texture is larger, and a few
// bytes of a damaged or hostile file must not ask for gigabytes.
constexpr png_uint_32 kMaxSide = 8192;

// Any PNG colour type and depth comes out as 8-bit RGBA.
bool decodePng(const std::string& bytes, DecodedImage& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (image.width > kMaxSide || image.height > kMaxSide) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba = std::move(rgba);
    return true;
}

}  // namespace

Texture* Texture::createFromFile(const std::string& fullPath) {
    auto* texture = new Texture();
    if (!texture->decodeFile(fullPath)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture* Texture::createWithPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width < 0 || height < 0 || rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
    auto* texture = new Texture();
    texture->width_ = width;
    texture->height_ = height;
    texture->pixels_ = std::move(rgba);
    texture->autorelease();
    return texture;
}

Color4B Texture::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool Texture::reloadFromFile() { return !path_.empty() && decodeFile(path_); }

bool Texture::decodeFile(const std::string& fullPath) {
    std::string bytes;
    DecodedImage image;
    if (!FileUtils::instance().readFile(fullPath, bytes)) {
        Log::write("missing file:%s", fullPath.c_str());
        return false;
    }
    if (!decodePng(bytes, image)) {
        Log::write("cannot decode image:%s", fullPath.c_str());
        return false;
    }
    width_ = image.width;
    height_ = image.height;
    pixels_ = std::move(image.rgba);
    path_ = fullPath;
    ++revision_;
    return true;
}

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture* TextureCache::addImage(const std::string& name) {
    const std::string fullPath = FileUtils::instance().fullPathForFilename(name);
    if (fullPath.empty()) {
        Log::write("missing file:%s", name.c_str());
        return nullptr;
    }
    if (auto found = textures_.find(fullPath); found != textures_.end()) return found->second;
    Texture* texture = Texture::createFromFile(fullPath);
    if (!texture) return nullptr;
    texture->retain();
    textures_[fullPath] = texture;
    return texture;
}

Texture* TextureCache::getTextureForName(const std::string& name) const {
    const auto found = textures_.find(FileUtils::instance().fullPathForFilename(name));
    return found == textures_.end() ? nullptr : found->second;
}

Texture* TextureCache::reloadTexture(const std::string& name) {
    Texture* cached = getTextureForName(name);
    if (!cached) return addImage(name);
    return cached->reloadFromFile() ? cached : nullptr;
}

void TextureCache::removeAllTextures() {
    for (auto& [path, texture] : textures_) texture->release();
    textures_.clear();
}

}  // namespace pf
