#include "toolkit/ScreenShots.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "data/DataBase.h"
#include "platform/core/Director.h"
#include "platform/graphics/Sprite.h"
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

// Every capture has a file of its own, so captures asked for in one frame do not overwrite each
// other's pictures.
std::string newTemporaryName() {
    static int captures = 0;
    return "_tmp_" + std::to_string(++captures) + ".png";
}

void runAtFrameEnd(std::function<void()> work) {
    auto hookId = std::make_shared<int>(0);
    *hookId = pf::Director::instance().addFrameEndHook([work = std::move(work), hookId](float) {
        pf::Director::instance().removeFrameEndHook(*hookId);
        work();
    });
}

// The capture read back; the file itself is gone afterwards either way.
pf::Texture* takeCapture(bool written, const std::string& fullPath) {
    pf::Texture* capture = nullptr;
    if (written) {
        capture = pf::Texture::createFromFile(fullPath);
        if (capture) capture->getPixels();
    }
    std::error_code ignored;
    std::filesystem::remove(fullPath, ignored);
    return capture;
}

// The capture drawn over a target of the visible size times the scale: scaled to cover it,
// centred, so what sticks out on one axis is cut off.
pf::RenderTexture* drawAtTargetSize(pf::Texture* capture, float scale) {
    const pf::Size visible = pf::Director::instance().getVisibleSize();
    const int width = int(visible.width * scale), height = int(visible.height * scale);
    pf::RenderTexture* target = pf::RenderTexture::create(width, height);
    if (!target) return nullptr;
    const pf::Vec2 centre(float(width) / 2, float(height) / 2);
    target->setPosition(centre);

    pf::Sprite* picture = pf::Sprite::createWithTexture(capture);
    picture->setNearestNeighbour(true);
    const pf::Size captured = picture->getContentSize();
    picture->setScale(std::max(float(width) / captured.width, float(height) / captured.height));
    picture->setPosition(centre);
    target->begin();
    picture->visit();
    target->end();
    return target;
}

void saveCapture(const ScreenShotRequest& request, bool written, const std::string& capturePath) {
    pf::Texture* capture = takeCapture(written, capturePath);
    if (!capture) return request.fail("no capture");
    pf::RenderTexture* target = drawAtTargetSize(capture, request.scale);
    if (!target) return request.fail("no picture of that size");
    target->saveToFile(request.name, true, [&request](pf::RenderTexture* picture, bool saved, const std::string& path) {
        if (!saved) return request.fail("not written");
        if (request.onSaved) request.onSaved(picture, path);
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
    pf::captureScreen(newTemporaryName(), [request = std::move(request)](bool written, const std::string& path) {
        saveCapture(request, written, path);
    });
}

void saveScreenShot(const std::string& name, ScreenShotSaved onSaved, ScreenShotFailed onFailed) {
    saveScreenShot(name, std::move(onSaved), kDefaultScale, std::move(onFailed));
}

}  // namespace CF
