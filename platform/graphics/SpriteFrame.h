// Named regions of atlas textures, and the cache that reads them from property-list atlases.
//
// Rectangles are in texture pixels with the origin at the top-left corner of the image. A frame
// may be trimmed (its transparent border cut away when the atlas was packed): the sprite still
// has the original size, and the offset moves the trimmed region's centre away from the centre
// of the original (points, y up). A rotated frame is stored in the texture turned a quarter
// turn clockwise, so it covers rect.height × rect.width texels there; `rect` gives the size the
// frame is shown at.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/core/Ref.h"
#include "platform/graphics/Texture.h"
#include "platform/core/Types.h"

namespace pf {

class SpriteFrame : public Ref {
public:
    // Autoreleased; null without a texture.
    static SpriteFrame* create(Texture* texture, const Rect& rect, bool rotated = false,
                               const Vec2& offset = {}, const Size& originalSize = {});
    ~SpriteFrame() override;

    Texture* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    // The untrimmed size; equals the rectangle's size for frames that were not trimmed.
    const Size& getOriginalSize() const { return originalSize_; }

private:
    SpriteFrame() = default;

    Texture* texture_ = nullptr;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

// Frames by name, filled from XML property-list atlases.
//
// An atlas is a <dict> with "frames" (frame name -> frame dict) and "metadata" ("format",
// "realTextureFileName" or "textureFileName"). Frame dicts are read by format:
//   0: "x", "y", "width", "height", "offsetX", "offsetY", "originalWidth", "originalHeight";
//   1: "frame" "{{x,y},{w,h}}", "offset" "{x,y}", "sourceSize" "{w,h}";
//   2: as 1, plus "rotated";
//   3: "textureRect", "spriteOffset", "spriteSourceSize", "textureRotated", and "aliases"
//      (further names of the same frame).
// An atlas without "format" is read by the keys of its first frame: "x" means format 0,
// "textureRect" format 3, anything else format 2.
// The texture file is looked for next to the atlas file; an atlas naming none uses the atlas's
// own name with ".png" in place of ".plist".
class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    // Adds every frame of the atlas (resolved through the FileUtils search paths). An atlas that
    // was added before is not read again. False, with a log line, when the atlas or its texture
    // cannot be read; frames of the same name from an earlier atlas are replaced.
    bool addSpriteFramesWithFile(const std::string& plistName);
    bool isAtlasLoaded(const std::string& plistName) const;
    // Null when no frame has that name.
    SpriteFrame* getSpriteFrame(const std::string& name) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Forgets every frame and atlas, so atlases are read again when next added.
    void removeAll();
    size_t count() const { return frames_.size(); }

    SpriteFrameCache(const SpriteFrameCache&) = delete;
    SpriteFrameCache& operator=(const SpriteFrameCache&) = delete;

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache();

    std::map<std::string, SpriteFrame*> frames_;
    std::set<std::string> loadedAtlases_;  // full paths
};

}  // namespace pf
