// A node that shows a rectangle of a texture.
//
// The texture rectangle is in texture pixels from the image's top-left corner. The content size
// is the shown frame's untrimmed size; a trimmed atlas frame covers only part of it (drawRect).
// The anchor starts at the centre.
#pragma once

#include <string>

#include "platform/core/Node.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/graphics/Texture.h"

namespace pf {

class Sprite : public Node {
public:
    // The whole image file (through the texture cache and the FileUtils search paths); null when
    // it is missing or no PNG.
    static Sprite* create(const std::string& fileName);
    // The named frame of the sprite-frame cache; null when there is none.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A rectangle of the texture; the whole texture when the rectangle is empty.
    static Sprite* createWithTexture(Texture* texture, const Rect& rect = {});

    bool initWithFile(const std::string& fileName);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture* texture, const Rect& rect = {});
    ~Sprite() override;

    Texture* getTexture() const { return texture_; }
    // Shows the whole new texture. False (nothing changes) when the file cannot be loaded.
    bool setTexture(const std::string& fileName);
    void setTexture(Texture* texture);

    // An untrimmed, unrotated rectangle; the content size becomes its size.
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return textureRect_; }
    bool isTextureRectRotated() const { return rectRotated_; }

    void setSpriteFrame(SpriteFrame* frame);
    // False (nothing changes) when the cache has no frame of that name.
    bool setSpriteFrame(const std::string& frameName);
    // A new frame describing what the sprite shows now; null without a texture.
    SpriteFrame* getSpriteFrame() const;

    // The file or sprite-frame name of what the sprite shows; empty once it was given a texture or
    // a frame object instead. Choosing a rectangle of the texture keeps it.
    const std::string& getImageName() const { return imageName_; }

    // Where the texture rectangle lands inside the untrimmed frame, in node space (y up).
    Rect getDrawRect() const;

    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    void setFlippedY(bool flipped) { flippedY_ = flipped; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    // Sets the sampling of the texture, so every sprite sharing it changes too.
    void setNearestNeighbour(bool on);

    void draw(Renderer& renderer, const DrawState& own) override;

protected:
    Sprite();

private:
    void showFrame(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& untrimmed);

    Texture* texture_ = nullptr;
    std::string imageName_;
    Rect textureRect_;
    bool rectRotated_ = false;
    Vec2 trimOffset_;
    Size untrimmedSize_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace pf
