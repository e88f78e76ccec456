/*
 * Draws a rectangle of a texture as a single quad. Creation from a file, a texture or a sprite
 * frame, and later changes of texture or frame, end in showFrame, which takes a reference on the
 * texture, clears the image name and stores the rectangle, rotation, trim offset and untrimmed
 * size. getDrawRect turns those into the quad's place in node space, and draw adds texture
 * coordinates and colour. Functions that are given a name store it only after showFrame has run,
 * because showFrame wipes it.
 */
#include "platform/graphics/Sprite.h"

#include "platform/render/Quads.h"
#include "platform/services/Log.h"

namespace pf {

namespace {

Rect wholeTexture(const Texture& texture) { return {Vec2(), texture.getContentSize()}; }

}  // namespace

Sprite::Sprite() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

Sprite* Sprite::create(const std::string& fileName) {
    return autoreleasedIfInitialised(new Sprite(), [&](Sprite& s) { return s.initWithFile(fileName); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrame(frameName);
    if (!frame) {
        Log::write("missing sprite frame:%s", frameName.c_str());
        return nullptr;
    }
    // initWithSpriteFrame refuses only a null frame, which was ruled out above, so the result is
    // used without a test.
    Sprite* sprite = createWithSpriteFrame(frame);
    sprite->imageName_ = frameName;
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return autoreleasedIfInitialised(new Sprite(), [&](Sprite& s) { return s.initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rect) {
    return autoreleasedIfInitialised(new Sprite(), [&](Sprite& s) { return s.initWithTexture(texture, rect); });
}

bool Sprite::initWithFile(const std::string& fileName) {
    if (!initWithTexture(TextureCache::instance().addImage(fileName))) return false;
    imageName_ = fileName;
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture* texture, const Rect& rect) {
    if (!texture) return false;
    // A rectangle with either side zero or negative stands for the whole texture; the default
    // argument relies on this.
    const Rect shown = (rect.size.width > 0 && rect.size.height > 0) ? rect : wholeTexture(*texture);
    showFrame(texture, shown, false, Vec2(), shown.size);
    return true;
}

bool Sprite::setTexture(const std::string& fileName) {
    Texture* texture = TextureCache::instance().addImage(fileName);
    if (!texture) return false;
    setTexture(texture);
    imageName_ = fileName;
    return true;
}

void Sprite::setTexture(Texture* texture) {
    if (!texture) return;
    showFrame(texture, wholeTexture(*texture), false, Vec2(), texture->getContentSize());
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    textureRect_ = rect;
    rectRotated_ = rotated;
    // A bare rectangle has no trim, so an offset left by an earlier atlas frame must not move it.
    trimOffset_ = Vec2();
    untrimmedSize_ = untrimmedSize;
    setContentSize(untrimmedSize);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    showFrame(frame->getTexture(), frame->getRect(), frame->isRotated(), frame->getOffset(), frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrame(frameName);
    if (!frame) return false;
    setSpriteFrame(frame);
    imageName_ = frameName;
    return true;
}

SpriteFrame* Sprite::getSpriteFrame() const {
    return SpriteFrame::create(texture_, textureRect_, rectRotated_, trimOffset_, untrimmedSize_);
}

// The region is centred in the untrimmed frame, then moved by the trim offset. For a 20×20 frame,
// a 10×8 region and offset (2,1), x is 5+2=7 and y is 6+1=7. Flipping in x mirrors the place
// inside the frame as well: 20-7-10=3.
Rect Sprite::getDrawRect() const {
    const Size& shown = textureRect_.size;
    float x = (untrimmedSize_.width - shown.width) / 2 + trimOffset_.x;
    float y = (untrimmedSize_.height - shown.height) / 2 + trimOffset_.y;
    if (flippedX_) x = untrimmedSize_.width - x - shown.width;
    if (flippedY_) y = untrimmedSize_.height - y - shown.height;
    return {x, y, shown.width, shown.height};
}

void Sprite::setNearestNeighbour(bool on) {
    if (texture_) texture_->setNearestNeighbour(on);
}

void Sprite::draw(Renderer& renderer, const DrawState& own) {
    if (!texture_ || textureRect_.size.width <= 0 || textureRect_.size.height <= 0) return;
    const CornerUvs uvs = frameRegionUvs(*texture_, textureRect_, rectRotated_, Rect(Vec2(), textureRect_.size),
                                         flippedX_, flippedY_);
    const Quad quad = makeQuad(own.world, getDrawRect(), uvs, displayedColor(own));
    drawTextured(renderer, *this, texture_, std::span(&quad, 1));
}

void Sprite::showFrame(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& untrimmed) {
    // The texture must not be null here. The same texture keeps the reference already held; a
    // different one is retained until it is replaced or the sprite is destroyed.
    if (texture != texture_) {
        texture->retain();
        if (texture_) texture_->release();
        texture_ = texture;
    }
    imageName_.clear();  // the callers that know a name set it afterwards
    // setTextureRect zeroes the trim offset, so the frame's own offset has to be stored after it.
    setTextureRect(rect, rotated, untrimmed);
    trimOffset_ = offset;
}

}  // namespace pf
