#include "toolkit/ScreenShots.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "data/DataBase.h"
#include "platform/core/Director.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Texture.h"
#include "platform/render/RenderTexture.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"

namespace {

// Save slot 0 holds the running game.
constexpr int kRunningGameSlot = 0;
constexpr float kDefaultScale = 2;

struct ScreenShotRequest {
    std::string name;
    float scale = kDefaultScale;
    CF::ScreenShotSaved onSaved;
    CF::ScreenShotFailed onFailed;

    void fail(const char* reason) const {
        pf::Log::write("screenshot not saved:%s (%s)", name.c_str(), reason);
        if (onFailed) onFailed();
    }
};

bool leavesWritableFolder(const std::string& name) {
    const std::filesystem::path path(name);
    return path.is_absolute() || std::any_of(path.begin(), path.end(), [](const auto& piece) { return piece == ".."; });
}

void runAtFrameEnd(std::function<void()> work) {
    auto hookId = std::make_shared<int>(0);
    *hookId = pf::Director::instance().addFrameEndHook([work = std::move(work), hookId](float) {
        pf::Director::instance().removeFrameEndHook(*hookId);
        work();
    });
}

// The frame at the visible size times the scale: taken as it is when it has that size, else
// scaled straight into the picture to cover it, centred, so what sticks out on one axis
// (letterbox bars) is cut off. Null when no picture of that size can be made.
pf::RenderTexture* pictureOf(pf::Image frame, float scale) {
    const pf::Size visible = pf::Director::instance().getVisibleSize();
    const int width = int(visible.width * scale), height = int(visible.height * scale);
    if (frame.width == width && frame.height == height) return pf::RenderTexture::createWithPicture(std::move(frame));
    pf::RenderTexture* picture = pf::RenderTexture::create(width, height);
    if (picture) pf::scaleToCover(frame, width, height, picture->getTexture()->editPixels());
    return picture;
}

// The frame is read once, turned into the picture once and encoded once.
void saveCapture(const ScreenShotRequest& request, pf::Image frame) {
    if (frame.empty()) return request.fail("no capture");
    pf::RenderTexture* picture = pictureOf(std::move(frame), request.scale);
    if (!picture) return request.fail("no picture of that size");
    picture->saveToFile(request.name, true, [&request](pf::RenderTexture* saved, bool written, const std::string& path) {
        if (!written) return request.fail("not written");
        if (request.onSaved) request.onSaved(saved, path);
    });
}

}  // namespace

namespace CF {

std::string getScreenShotPath(const std::string& name) { return pf::FileUtils::instance().getWritablePath() + name; }

std::string getCurrentImgDataPath(const std::string& name) {
    DataBase::createImgDataDir(kRunningGameSlot);
    return DataBase::getImgDataDirPath(kRunningGameSlot) + name;
}

std::string getCurrentImgDataFullPath(const std::string& name) {
    DataBase::createImgDataDir(kRunningGameSlot);
    return DataBase::getImgDataDirFullPath(kRunningGameSlot) + name;
}

void saveScreenShot(const std::string& name, ScreenShotSaved onSaved, float scale, ScreenShotFailed onFailed) {
    ScreenShotRequest request{name, scale, std::move(onSaved), std::move(onFailed)};
    if (leavesWritableFolder(name)) {
        runAtFrameEnd([request = std::move(request)] { request.fail("outside the writable folder"); });
        return;
    }
    pf::captureScreenPixels([request = std::move(request)](pf::Image frame) { saveCapture(request, std::move(frame)); });
}

void saveScreenShot(const std::string& name, ScreenShotSaved onSaved, ScreenShotFailed onFailed) {
    saveScreenShot(name, std::move(onSaved), kDefaultScale, std::move(onFailed));
}

}  // namespace CF
