/*
 * Holds RGBA pixels in reference-counted textures and caches those loaded from files by full path.
 * Loading reads only the PNG header for the size and keeps the compressed bytes in pendingPng_;
 * decodePending turns them into pixels when getPixels, editPixels or pixelAt first needs them.
 * Replacing or editing pixels raises revision_. The cache keeps one reference on each texture it
 * stores.
 */
#include "platform/graphics/Texture.h"

#include <png.h>

#include <cstring>

#include "platform/graphics/Image.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"

namespace pf {

namespace {

// The header's size is believed only up to this side: no drawable texture is larger, and a few
// bytes of a damaged or hostile file must not ask for gigabytes.
constexpr png_uint_32 kMaxSide = 8192;

// Reads the header only; false for no PNG or a side beyond kMaxSide.
bool readPngHeader(const std::string& bytes, png_uint_32& width, png_uint_32& height) {
    png_image image;
    // libpng's simplified interface needs the structure zeroed and its version set before reading
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    width = image.width;
    height = image.height;
    // Reading stops after the header, so the state libpng holds for the rest must be freed here.
    png_image_free(&image);
    return width <= kMaxSide && height <= kMaxSide;
}

uint64_t nextSerial = 1;
uint64_t decodes = 0;

struct DestroyListeners {
    int nextId = 1;
    std::map<int, Texture::DestroyListener> byId;
};

DestroyListeners& destroyListeners() {
    static DestroyListeners* listeners = new DestroyListeners();  // outlives static textures
    return *listeners;
}

}  // namespace

// Serials count up and are not reused, so they tell textures apart even when a new one gets the
// address of a destroyed one.
Texture::Texture() : serial_(nextSerial++) {}

Texture::~Texture() {
    // Listeners get the serial, as the object is already going away. A listener must not remove
    // itself here, because that would erase the entry the loop stands on.
    for (const auto& [id, listener] : destroyListeners().byId) listener(serial_);
}

int Texture::addDestroyListener(DestroyListener listener) {
    DestroyListeners& listeners = destroyListeners();
    const int id = listeners.nextId++;
    listeners.byId[id] = std::move(listener);
    return id;
}

void Texture::removeDestroyListener(int id) { destroyListeners().byId.erase(id); }

uint64_t Texture::decodeCount() { return decodes; }

Texture* Texture::createFromFile(const std::string& fullPath) {
    auto* texture = new Texture();
    if (!texture->readFile(fullPath)) {
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture* Texture::createWithPixels(int width, int height, std::vector<uint8_t> rgba) {
    // Each pixel takes four bytes, so a 2×3 image needs exactly 24. The sign tests come first
    // because a negative side would become a huge size_t.
    if (width < 0 || height < 0 || rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
    auto* texture = new Texture();
    texture->width_ = width;
    texture->height_ = height;
    texture->pixels_ = std::move(rgba);
    texture->autorelease();
    return texture;
}

const std::vector<uint8_t>& Texture::getPixels() const {
    decodePending();
    return pixels_;
}

bool Texture::replacePixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width < 0 || height < 0 || rgba.size() != size_t(width) * size_t(height) * 4) return false;
    // Without this, the next getPixels would decode the old file over the new pixels.
    pendingPng_.reset();
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    ++revision_;
    return true;
}

uint8_t* Texture::editPixels() {
    // Decoding first gives the caller the real image to edit and keeps a later decode from
    // overwriting the edits.
    decodePending();
    ++revision_;
    return pixels_.data();
}

Color4B Texture::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    // Rows follow one another without padding: in a texture 10 wide, pixel (3,2) starts at byte
    // (2*10+3)*4=92.
    const uint8_t* p = &getPixels()[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// A reload is asked for because the pixels are wanted: it decodes at once, so a broken file
// leaves the old pixels.
bool Texture::reloadFromFile() {
    if (path_.empty()) return false;
    std::string bytes;
    Image image;
    if (!FileUtils::instance().readFile(path_, bytes) || !decodePng(bytes, image)) {
        Log::write("cannot decode image:%s", path_.c_str());
        return false;
    }
    ++decodes;
    replacePixels(image.width, image.height, std::move(image.rgba));
    return true;
}

bool Texture::readFile(const std::string& fullPath) {
    auto bytes = std::make_unique<std::string>();
    png_uint_32 width = 0, height = 0;
    if (!FileUtils::instance().readFile(fullPath, *bytes)) {
        Log::write("missing file:%s", fullPath.c_str());
        return false;
    }
    if (!readPngHeader(*bytes, width, height)) {
        Log::write("cannot decode image:%s", fullPath.c_str());
        return false;
    }
    width_ = int(width);
    height_ = int(height);
    pixels_.clear();
    pendingPng_ = std::move(bytes);
    path_ = fullPath;
    ++revision_;
    return true;
}

void Texture::decodePending() const {
    if (!pendingPng_) return;
    // Moving the bytes out empties pendingPng_, so decoding is tried once, whether it succeeds or
    // not.
    const std::unique_ptr<std::string> bytes = std::move(pendingPng_);
    Image image;
    ++decodes;
    // The size from the header has already been handed out, so an image of another size counts as
    // broken.
    if (decodePng(*bytes, image) && image.width == width_ && image.height == height_) {
        pixels_ = std::move(image.rgba);
        return;
    }
    Log::write("cannot decode image:%s", path_.c_str());
    // Transparent pixels of the announced size keep indexing by width_ and height_ within the
    // buffer.
    pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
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
    // This is the cache's own reference, which keeps the texture alive after its autorelease.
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
    // The texture is reloaded in place, so its holders keep their pointer. On failure the result
    // is null, but the old texture stays cached.
    return cached->reloadFromFile() ? cached : nullptr;
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(textures_, [](const auto& entry) {
        // A count above one means that something besides the cache still holds the texture.
        if (entry.second->referenceCount() > 1) return false;
        entry.second->release();
        return true;
    });
}

// Only the cache's references are given back; a texture that a sprite has retained lives on.
void TextureCache::removeAllTextures() {
    for (auto& [path, texture] : textures_) texture->release();
    textures_.clear();
}

}  // namespace pf
