// The screenshot command, which keeps the screen in the running game's picture folder for the
// picture commands to show again, and the tap image, which waits for a tap over a dimmed screen.
#include <algorithm>

#include "data/DataBase.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/services/Log.h"
#include "text/TagString.h"
#include "toolkit/ScreenShots.h"

namespace {

std::string valueOf(const std::string& text, const char* key) { return CF::getTagValue(text, key, "\n"); }

// Tags the picture under the background, so that the tap can find it again for its fade-out.
constexpr int kTapImagePictureTag = 1;
// Used when the line has no "背景透明:" value; on the 0 to 255 opacity scale it leaves about a quarter
// of the field's light.
constexpr uint8_t kDefaultDimming = 192;

// A large picture shrinks to fit the screen; a small one keeps its size.
float fittingScale(const pf::Size& picture, const pf::Size& screen) {
    // The smaller ratio wins and serves both axes, so the proportions stay. A 640 x 400 picture on
    // a 320 x 480 screen gives 0.5 and 1, hence 0.5.
    const float a = picture.width < screen.width ? 1.0f : screen.width / picture.width;
    const float b = picture.height < screen.height ? 1.0f : screen.height / picture.height;
    return std::min(a, b);
}

}  // namespace

// Refuses a slash or two dots in a row anywhere, even in "a..b". An empty name passes, so the
// caller has to test for that first.
bool Dungeon::isPlainFileName(const std::string& name) {
    return name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

void Dungeon::captureScreen(const std::string& name, std::function<void(const std::string&)> onSaved,
                            std::function<void()> onFailed) {
    // Both callbacks hold this reference, which keeps the Dungeon alive until the capture has
    // reported back.
    const pf::RefPtr<Dungeon> self(this);
    CF::saveScreenShot(
        name, [self, onSaved](pf::RenderTexture*, const std::string& fullPath) { onSaved(fullPath); }, 2.0f,
        [self, onFailed] { onFailed(); });
}

void Dungeon::captureThenContinue(const std::string& name, std::function<void(const std::string&)> onSaved) {
    // One continuation serves both outcomes, so a failed capture still lets the script go on.
    const std::function<void()> resume = continueAfterWait();
    captureScreen(
        name,
        [this, resume, onSaved](const std::string& fullPath) {
            // The saved picture is dealt with before the script moves, so the next line already
            // finds the result. The tag marks the short delay as a script wait.
            if (onSaved) onSaved(fullPath);
            pf::FiniteAction* step = pf::act::sequence({pf::act::delay(0.01f), pf::act::callback(resume)});
            step->setTag(ACTION_TAG_SCRIPT_WAIT);
            runAction(step);
        },
        resume);
}

void Dungeon::runEventScreenShot(const std::string& line) {
    const std::string name = valueOf(line, "#スクリーンショット:");
    if (name.empty()) {
        feedBackEvent();
        return;
    }
    if (!isPlainFileName(name)) {
        pf::Log::line("#スクリーンショット: \"" + name + "\" is not a plain file name; nothing captured");
        feedBackEvent();
        return;
    }
    // Cutting the name off the end leaves the folder with its closing slash: "img/a.png" less the
    // 5 characters of "a.png" is "img/". The stamp changes before the capture and so also when
    // that fails.
    const std::string fullPath = CF::getCurrentImgDataFullPath(name);
    // Slot copies compare the stamp to see that the folder's pictures changed.
    DataBase::updateTimeStamp(fullPath.substr(0, fullPath.size() - name.size()));
    captureThenContinue(CF::getCurrentImgDataPath(name), [](const std::string& savedPath) {
        // Pictures already made from the file show the new capture.
        pf::TextureCache& cache = pf::TextureCache::instance();
        if (cache.getTextureForName(savedPath)) cache.reloadTexture(savedPath);
    });
}

void Dungeon::runEventTapImage(const std::string& line) {
    const std::string file = valueOf(line, "#タップ画像:");
    pf::Sprite* picture = file.empty() ? nullptr : pf::Sprite::create(file);
    if (!picture) {
        if (!file.empty()) pf::Log::line("#タップ画像: \"" + file + "\" cannot be loaded; nothing shown");
        feedBackEvent();
        return;
    }
    const std::string colorText = valueOf(line, "背景色:");
    const std::string dimmingText = valueOf(line, "背景透明:");
    const pf::Color3B color = colorText.empty() ? pf::Color3B::black() : CF::toColor(colorText);
    // Clamped while still an int, because the cast to uint8_t below would wrap: 300 would become
    // 44 instead of 255.
    const int dimming = dimmingText.empty() ? kDefaultDimming : std::clamp(CF::toInt(dimmingText), 0, 255);

    pf::ColorLayer* background = pf::ColorLayer::create({color.r, color.g, color.b, 255}, visibleSize.width,
                                                        visibleSize.height);
    background->setOpacity(static_cast<uint8_t>(dimming));
    background->setPosition(0, 0);
    // The tap reads the fade-out from here.
    background->setName(valueOf(line, "フェードアウト:"));
    addChild(background, Z_TAP_IMAGE, TAG_TAP_IMAGE);

    picture->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    picture->setScale(fittingScale(picture->getContentSize(), visibleSize));
    background->addChild(picture, 1, kTapImagePictureTag);

    // An invisible button as large as the screen, so a tap anywhere counts, not just one on the
    // picture.
    pf::ColorLayer* cover = pf::ColorLayer::create({0, 0, 0, 0}, visibleSize.width, visibleSize.height);
    cover->setOpacity(0);
    pf::MenuItem* item = pf::ImageMenuItem::create(cover);
    item->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    item->setCallback([this, resume = continueAfterWait()](pf::MenuItem* tapped) { onTapImageTapped(tapped, resume); });
    pf::Menu* catcher = pf::Menu::create({item});
    catcher->setPosition(0, 0);
    background->addChild(catcher, Z_TAP_IMAGE, TAG_TAP_IMAGE);

    const std::string refusalText = valueOf(line, "タップ禁止:");
    if (!refusalText.empty()) {
        // Taps do nothing until the delay is over. The action runs on the menu itself, so it needs
        // no other owner for the pointer it captures.
        catcher->setEnabled(false);
        catcher->runAction(pf::act::sequence(
            {pf::act::delay(CF::toFloat(refusalText)), pf::act::callback([catcher] { catcher->setEnabled(true); })}));
    }
    const float fadeIn = CF::toFloat(valueOf(line, "フェードイン:"));
    if (fadeIn > 0) {
        // Read before the opacity is zeroed, so the fade ends at the dimming asked for, such as
        // 192, and not at full black.
        const uint8_t shown = background->getOpacity();
        background->setOpacity(0);
        picture->setOpacity(0);
        background->runAction(pf::act::fadeTo(fadeIn, shown));
        picture->runAction(pf::act::fadeIn(fadeIn));
    }
}

void Dungeon::onTapImageTapped(pf::MenuItem* item, const std::function<void()>& resume) {
    // Disabled first, so that a second tap during the fade-out cannot resume the script twice.
    item->setEnabled(false);
    pf::Node* background = getChildByTag(TAG_TAP_IMAGE);
    // With no background left there is nothing to fade, but the script must still be released from
    // its wait.
    if (!background) {
        resume();
        return;
    }
    const float fadeOut = CF::toFloat(background->getName());
    if (fadeOut <= 0) {
        // Resumes before the removal, as the function belongs to the callback of an item under
        // this background and could be destroyed with it. The pointer was fetched earlier, so a
        // tap image added by the next line is not the one removed.
        resume();
        background->removeFromParent();
        return;
    }
    if (pf::Node* picture = background->getChildByTag(kTapImagePictureTag)) {
        picture->runAction(pf::act::fadeOut(fadeOut));
    }
    // Here the script waits for the whole fade; the action keeps its own copy of the continuation.
    background->runAction(pf::act::sequence(
        {pf::act::fadeTo(fadeOut, 0), pf::act::callback(resume), pf::act::removeSelf()}));
}
