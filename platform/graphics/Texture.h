// Decoded images and the cache that shares them.
//
// A texture keeps its pixels as straight (not premultiplied) RGBA bytes, rows from the top of the
// image down; the renderer uploads them when it first draws the texture and again whenever the
// revision changes. One pixel is one point.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Types.h"

namespace pf {

class Texture : public Ref {
public:
    // Decodes a PNG file given by its full path; null (and a log line) when it cannot be read or
    // is wider or higher than 8192 pixels.
    static Texture* createFromFile(const std::string& fullPath);
    // Takes width × height × 4 RGBA bytes; null when the byte count does not match.
    static Texture* createWithPixels(int width, int height, std::vector<uint8_t> rgba);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return {float(width_), float(height_)}; }
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    // The pixel at column x, row y counted from the top; transparent black outside the image.
    Color4B pixelAt(int x, int y) const;

    // Full path of the file the pixels came from; empty for textures made from pixels.
    const std::string& getPath() const { return path_; }
    // Grows each time the pixels are replaced, so an uploaded copy knows it is stale.
    uint32_t getRevision() const { return revision_; }

    // Pixel art is drawn with nearest-neighbour sampling; smooth (linear) sampling is the default.
    void setNearestNeighbour(bool on) { nearestNeighbour_ = on; }
    bool isNearestNeighbour() const { return nearestNeighbour_; }

    // Decodes the file again into this texture; false (pixels unchanged) when that fails.
    bool reloadFromFile();

private:
    Texture() = default;
    bool decodeFile(const std::string& fullPath);

    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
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
    size_t count() const { return textures_.size(); }

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    TextureCache() = default;
    ~TextureCache();

    std::map<std::string, Texture*> textures_;
};

}  // namespace pf
