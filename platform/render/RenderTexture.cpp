/*
 * Keeps an offscreen picture that can be drawn into, shown as a node and saved, and also captures
 * the screen. Drawing belongs between begin and end: begin opens a target on the Director's
 * renderer, and end fetches the picture and puts it into texture_, which shows the earlier pixels
 * until then. The capture functions build on one another, from file name to full path to
 * captureScreenPixels, which waits for the end of a frame. Both kinds of saving go through
 * writeFile.
 */
#include "platform/render/RenderTexture.h"

#include <memory>

#include "platform/core/Director.h"
#include "platform/render/Quads.h"
#include "platform/render/Renderer.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"

namespace pf {

namespace {

// Writes the pixels; logs a failure.
bool writeFile(int width, int height, const std::vector<uint8_t>& rgba, const std::string& fullPath, bool withAlpha) {
    // The size is tested first, so writePng is not called for an empty picture.
    if (width <= 0 || height <= 0 || !writePng(fullPath, width, height, rgba, withAlpha)) {
        Log::write("cannot write file:%s", fullPath.c_str());
        return false;
    }
    return true;
}

}  // namespace

RenderTexture* RenderTexture::create(int width, int height) {
    if (!sizeInRange(width, height)) return nullptr;
    // Four zero bytes per pixel make the picture start fully transparent. Casting before
    // multiplying keeps the product out of int range trouble.
    return holding(Image{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4)});
}

RenderTexture* RenderTexture::createWithPicture(Image picture) {
    // The range check comes first, so a negative width or height is never cast to size_t. The byte
    // count must then match exactly, at four bytes per pixel.
    if (!sizeInRange(picture.width, picture.height) ||
        picture.rgba.size() != size_t(picture.width) * size_t(picture.height) * 4)
        return nullptr;
    return holding(std::move(picture));
}

bool RenderTexture::sizeInRange(int width, int height) {
    const Renderer* renderer = Director::instance().getRenderer();
    // Without a renderer there is no device limit to ask for, so a fixed one lets pictures be
    // created anyway.
    const int limit = renderer ? renderer->maxTextureSide() : 8192;
    if (width > 0 && height > 0 && width <= limit && height <= limit) return true;
    Log::write("render texture size out of range:%dx%d", width, height);
    return false;
}

RenderTexture* RenderTexture::holding(Image picture) {
    auto* target = new RenderTexture();
    target->texture_ = Texture::createWithPixels(picture.width, picture.height, std::move(picture.rgba));
    // This reference keeps the texture for as long as the node lives; the destructor gives it
    // back.
    target->texture_->retain();
    target->setAnchorPoint({0.5f, 0.5f});
    target->setContentSize(Size(float(target->texture_->getPixelsWide()), float(target->texture_->getPixelsHigh())));
    target->autorelease();
    return target;
}

RenderTexture::~RenderTexture() { texture_->release(); }

void RenderTexture::begin(Color4B clear) {
    Renderer* renderer = Director::instance().getRenderer();
    // Returning before drawing_ is set makes the matching end do nothing as well.
    if (!renderer) {
        Log::line("no renderer: a render texture stays as it was");
        return;
    }
    // A second begin before end is ignored together with its clear colour, so targets and ends
    // stay paired.
    if (drawing_) return;
    drawing_ = true;
    const int width = getPixelsWide(), height = getPixelsHigh();
    renderer->beginTarget(width, height, Rect(0, 0, float(width), float(height)), clear);
}

void RenderTexture::end() {
    Renderer* renderer = Director::instance().getRenderer();
    if (!drawing_ || !renderer) return;
    drawing_ = false;
    Image picture = renderer->endTarget();
    // The pixels change inside the same texture object, so anyone holding it sees the new picture.
    // An empty result leaves the old pixels in place.
    if (!picture.empty()) texture_->replacePixels(picture.width, picture.height, std::move(picture.rgba));
}

bool RenderTexture::saveToFile(const std::string& fileName, bool withAlpha, const SavedCallback& callback) {
    // The callback may release this object, which must stay valid while it is being passed along.
    RefPtr<RenderTexture> keepAlive(this);
    const std::string fullPath = FileUtils::instance().getWritablePath() + fileName;
    // The pixels come from texture_, so a save between begin and end writes the picture from
    // before begin.
    const bool written = writeFile(getPixelsWide(), getPixelsHigh(), texture_->getPixels(), fullPath, withAlpha);
    // The callback runs before this function returns, and on failure too.
    if (callback) callback(this, written, fullPath);
    return written;
}

void RenderTexture::draw(Renderer& renderer, const DrawState& own) {
    const Quad quad = makeQuad(own.world, Rect(Vec2(), getContentSize()), wholeTextureUvs(), displayedColor(own));
    drawTextured(renderer, *this, texture_, std::span(&quad, 1));
}

void captureScreen(const std::string& fileName, CaptureCallback callback) {
    captureScreenToPath(FileUtils::instance().getWritablePath() + fileName, std::move(callback));
}

void captureScreenToPath(const std::string& fullPath, CaptureCallback callback) {
    captureScreenPixels([fullPath, callback = std::move(callback)](const Image& frame) {
        // An empty frame counts as a failed write, and the callback still hears of it. The file is
        // written without alpha.
        const bool written = !frame.empty() && writeFile(frame.width, frame.height, frame.rgba, fullPath, false);
        if (callback) callback(written, fullPath);
    });
}

void captureScreenPixels(FrameCallback callback) {
    Director& director = Director::instance();
    // The hook must know its own id to remove itself, but the id exists only once addFrameEndHook
    // has returned. The shared int is captured first and filled in afterwards.
    auto hookId = std::make_shared<int>(0);
    *hookId = director.addFrameEndHook([callback = std::move(callback), hookId](float) {
        Director& director = Director::instance();
        // Removing itself makes the capture happen once; otherwise it would repeat after each
        // frame.
        director.removeFrameEndHook(*hookId);
        Renderer* renderer = director.getRenderer();
        if (!renderer) Log::line("no renderer: nothing to capture");
        // Without a renderer the callback still runs and gets an empty image, so a caller waiting
        // for it is not left hanging.
        if (callback) callback(renderer ? renderer->readFrame() : Image());
    });
}

}  // namespace pf
