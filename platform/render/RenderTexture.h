// A node that is drawn into: nodes visited between begin() and end() land in its pixels at once,
// with the world's (0, 0) to (width, height) covering it, one point per pixel. It shows those
// pixels over its content size (anchor at the centre, like a sprite).
//
//   RenderTexture* target = RenderTexture::create(640, 960);
//   target->begin();
//   picture->visit();
//   target->end();
//   target->saveToFile("shot.png", true, [](RenderTexture*, bool written, const std::string& path) {});
#pragma once

#include <functional>
#include <string>

#include "platform/core/Node.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Texture.h"

namespace pf {

class RenderTexture : public Node {
public:
    // Null, with a log line, for a size of zero or less or beyond the renderer's limit.
    static RenderTexture* create(int width, int height);
    // One that holds the picture (straight alpha, rows from the top) as if it had been drawn
    // into; null as above, and for a picture whose bytes do not match its size.
    static RenderTexture* createWithPicture(Image picture);
    ~RenderTexture() override;

    // Starts drawing into it, cleared to `clear`. Without a renderer nothing is drawn (logged).
    void begin(Color4B clear = {0, 0, 0, 0});
    // Ends the drawing; the texture holds the new pixels.
    void end();
    // The pixels of the last end() (transparent before), straight alpha, rows from the top.
    Texture* getTexture() const { return texture_; }
    int getPixelsWide() const { return texture_->getPixelsWide(); }
    int getPixelsHigh() const { return texture_->getPixelsHigh(); }

    // Writes the pixels as a PNG (RGBA, or RGB without alpha) under the name in the writable
    // folder, then calls back with itself, whether the file was written and its full path.
    using SavedCallback = std::function<void(RenderTexture*, bool written, const std::string& fullPath)>;
    bool saveToFile(const std::string& fileName, bool withAlpha, const SavedCallback& callback = {});

    void draw(Renderer& renderer, const DrawState& own) override;

protected:
    RenderTexture() = default;

private:
    static bool sizeInRange(int width, int height);
    static RenderTexture* holding(Image picture);

    Texture* texture_ = nullptr;
    bool drawing_ = false;
};

// Captures the screen once the current frame is drawn (the next frame when none is running)
// into a PNG under the name in the writable folder. The call-back runs in that frame's
// end-of-frame work with whether the file was written and its full path.
using CaptureCallback = std::function<void(bool written, const std::string& fullPath)>;
void captureScreen(const std::string& fileName, CaptureCallback callback);
// The same into a file named by its full path (the desktop runner's chosen frames).
void captureScreenToPath(const std::string& fullPath, CaptureCallback callback);
// The screen's pixels once the current frame is drawn, read back once (straight alpha, rows from
// the top), for the call-back in that frame's end-of-frame work; empty without a renderer.
using FrameCallback = std::function<void(Image frame)>;
void captureScreenPixels(FrameCallback callback);

}  // namespace pf
