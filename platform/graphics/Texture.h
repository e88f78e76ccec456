// Decoded images and the cache that shares them.
//
// A texture keeps its pixels as straight (not premultiplied) RGBA bytes, rows from the top of the
// image down; the renderer uploads them when it first draws the texture and again whenever the
// revision changes. One pixel is one point. A texture from a file reads only the PNG header at
// first; the pixels are decoded when something first needs them (drawing, pixelAt), so a launch
// that loads a whole atlas decodes nothing it does not show.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace pf {

class Texture : public Ref {
public:
    // A PNG file given by its full path; null (and a log line) when it cannot be read, has no
    // PNG header or is wider or higher than 8192 pixels. A file whose pixels turn out broken
    // when decoded logs one line and shows transparent pixels.
    static Texture* createFromFile(const std::string& fullPath);
    // Takes width × height × 4 RGBA bytes; null when the byte count does not match.
    static Texture* createWithPixels(int width, int height, std::vector<uint8_t> rgba);
    ~Texture() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return {float(width_), float(height_)}; }
    // Decodes the file first when that has not happened yet.
    const std::vector<uint8_t>& getPixels() const;
    bool isDecoded() const { return !pendingPng_; }
    // Replaces the pixels (a new revision); false when the byte count does not match.
    bool replacePixels(int width, int height, std::vector<uint8_t> rgba);
    // The pixels to change in place; the revision grows, so the renderer uploads them again.
    uint8_t* editPixels();
    // The pixel at column x, row y counted from the top; transparent black outside the image.
    Color4B pixelAt(int x, int y) const;

    // Full path of the file the pixels came from; empty for textures made from pixels.
    const std::string& getPath() const { return path_; }
    // Grows each time the pixels are replaced, so an uploaded copy knows it is stale.
    uint32_t getRevision() const { return revision_; }
    // Unique for the life of the program (never reused), so uploaded copies can be keyed by it.
    uint64_t getSerial() const { return serial_; }
    // Renderers keep uploaded copies; they hear here when a texture goes away.
    using DestroyListener = std::function<void(uint64_t serial)>;
    static int addDestroyListener(DestroyListener listener);
    static void removeDestroyListener(int id);
    // How many textures have decoded their file so far (for the launch benchmark).
    static uint64_t decodeCount();

    // Pixel art is drawn with nearest-neighbour sampling; smooth (linear) sampling is the default.
    void setNearestNeighbour(bool on) { nearestNeighbour_ = on; }
    bool isNearestNeighbour() const { return nearestNeighbour_; }

    // Decodes the file again into this texture; false (pixels unchanged) when that fails.
    bool reloadFromFile();

private:
    Texture();
    bool readFile(const std::string& fullPath);
    void decodePending() const;

    int width_ = 0;
    int height_ = 0;
    mutable std::vector<uint8_t> pixels_;
    mutable std::unique_ptr<std::string> pendingPng_;  // file bytes not decoded yet
    uint64_t serial_ = 0;
    std::string path_;
    uint32_t revision_ = 0;
    bool nearestNeighbour_ = false;
};

// Textures by the full path of their file. Names are resolved through the FileUtils search paths.
class TextureCache {
public:
    static TextureCache& instance();

    // The cached texture of the file, decoding it on first use; null when the file is missing
    // or no PNG.
    Texture* addImage(const std::string& name);
    // The cached texture of the file, or null when it has not been added.
    Texture* getTextureForName(const std::string& name) const;
    // Decodes the file again into its cached texture (sprites showing it see the new pixels),
    // or adds it when it is not cached. Null when the file cannot be decoded; a cached texture
    // then keeps its old pixels.
    Texture* reloadTexture(const std::string& name);
    // Drops the cache's hold on every texture; textures still shown by sprites live on.
    void removeAllTextures();
    // Drops the textures that only the cache holds; the director does this once a scene has left.
    void removeUnusedTextures();
    size_t count() const { return textures_.size(); }

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    TextureCache() = default;
    ~TextureCache();

    std::map<std::string, Texture*> textures_;
};

}  // namespace pf
