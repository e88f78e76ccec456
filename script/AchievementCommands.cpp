// Granting and revoking achievements. A newly obtained achievement is captured with its banner
// on the screen, so the share bar and the achievements window can show the moment it was won.
#include <algorithm>

#include "data/Flags.h"
#include "data/GC.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "text/TagString.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/ShareBar.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"

namespace {

constexpr const char* kShareBarName = "SNSWINDOW";
constexpr int Z_SHARE_BAR = 1000;
constexpr float kSlideSeconds = 0.3f;

std::string valueOf(const std::string& text, const char* key) { return CF::getTagValue(text, key, "\n"); }

std::string screenShotNameOf(int no) { return "acv_" + std::to_string(no) + ".png"; }

// The size as drawn, since the content size leaves the node's own scale out. A null node counts as
// zero, so a missing icon takes no room in the layout.
pf::Size scaledSize(const pf::Node* node) {
    if (!node) return {0, 0};
    return {node->getContentSize().width * node->getScaleX(), node->getContentSize().height * node->getScaleY()};
}

}  // namespace

// Without a number, or when setAchievement returns false, the script goes on at once. With the
// effect switched off only the capture is made. Otherwise the banner slides in, the screen is
// captured, the share bar slides in, and a tap sends the banner out and resumes the script.
void Dungeon::runEventAchievementSet(const std::string& line) {
    const std::string number = valueOf(line, "#実績登録:");
    const int no = CF::toInt(number);
    if (number.empty() || !CF::setAchievement(no)) {
        feedBackEvent();
        return;
    }
    if (valueOf(line, "エフェクト:") == "いいえ") {
        captureThenContinue(screenShotNameOf(no));
        return;
    }
    // A line without the sound key plays the sound too; only another value silences it.
    const std::string sound = valueOf(line, "効果音:");
    if (sound.empty() || sound == "する") CF::playSystemEffect(sysfile::kAchievementSound);

    std::string name = CF::getAchievement(no);
    CF::conversionString(name);
    pf::Label* label = CF::createLabel(name, 64);
    label->setScale(messageSet.baseScale);
    pf::Sprite* icon = CF::createSprite(GC::MENU_ACHIEVEMENT_PATH);
    const pf::Size labelSize = scaledSize(label);
    const pf::Size iconSize = scaledSize(icon);

    const float width = visibleSize.width - 32;
    // The taller of the two with its padding decides: a label 40 high and an icon 64 high give
    // max(70, 80) = 80.
    const float height = std::max(labelSize.height + 30, iconSize.height + 16);
    Window* banner = Window::create({0, 0, 0, 255}, width, height, Window::FRAME_THIN);
    if (!banner) {
        feedBackEvent();
        return;
    }
    addChild(banner, Z_ACHIEVEMENT_BANNER, TAG_ACHIEVEMENT_BANNER);
    // Centred, with its bottom edge on the top edge of the screen, so it starts just out of sight.
    banner->setPosition(visibleSize.width / 2 - width / 2, visibleSize.height);
    banner->setFrameColor({254, 219, 24});
    const float inset = float(banner->param.border + banner->param.margin);
    const float iconX = iconSize.width / 2 + inset;
    if (icon) {
        icon->setPosition(iconX, height / 2 - 3);
        banner->contentLayer->addChild(icon);
    }
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(iconX + iconSize.width / 2 + inset, height / 2);
    banner->contentLayer->addChild(label);
    // The name carries the capture's file name to the capture step below, which reads it back from
    // the banner.
    banner->setName(screenShotNameOf(no));
    banner->contentLayer->setTag(no);

    const std::function<void()> resume = continueAfterWait();
    // Each later step finds the banner again: it may have gone meanwhile, and then the script
    // goes on without it.
    const auto withBanner = [this, resume](std::function<void(Window&)> step) {
        return [this, resume, step] {
            if (auto* shown = dynamic_cast<Window*>(getChildByTag(TAG_ACHIEVEMENT_BANNER))) {
                step(*shown);
            } else {
                resume();
            }
        };
    };
    // The item hangs on the banner, so the banner's position is taken off again to lay the clear
    // cover over the whole screen: a banner at (16, 560) puts it at (-16, -560).
    const auto waitForTap = withBanner([this, resume, height](Window& shown) {
        pf::ColorLayer* cover = pf::ColorLayer::create({0, 0, 0, 0}, visibleSize.width, visibleSize.height);
        pf::MenuItem* item = pf::ImageMenuItem::create(cover);
        item->setAnchorPoint({0, 0});
        item->setPosition(-shown.getPosition());
        item->setCallback([this, resume, height](pf::MenuItem* tapped) {
            // A second tap during the slide out would start another slide and resume the script
            // twice.
            tapped->setEnabled(false);
            pf::Node* banner = getChildByTag(TAG_ACHIEVEMENT_BANNER);
            if (!banner) {
                resume();
                return;
            }
            banner->removeChildByName(kShareBarName);
            banner->runAction(pf::act::sequence({pf::act::moveBy(kSlideSeconds, {0, height}),
                                                 pf::act::callback([this, resume] {
                                                     // The banner goes before the script does, so a
                                                     // following achievement command cannot find this one
                                                     // by its tag.
                                                     removeChildByTag(TAG_ACHIEVEMENT_BANNER);
                                                     resume();
                                                 })}));
        });
        pf::Menu* menu = pf::Menu::create({item});
        menu->setPosition(0, 0);
        shown.addChild(menu);
    });
    const auto showShareBar = [this, no, waitForTap](Window& shown) {
        pf::Layer* bar = CF::createAchievementSNSMenu({0, 60}, no);
        if (!bar) {
            waitForTap();
            return;
        }
        shown.addChild(bar, Z_SHARE_BAR);
        bar->setName(kShareBarName);
        // Also relative to the banner: the bar starts at the right edge of the screen and moves
        // left by its own width. Taps are awaited only once it has arrived.
        bar->setPosition(pf::Vec2(visibleSize.width, 100) - shown.getPosition());
        bar->runAction(pf::act::sequence(
            {pf::act::moveBy(0.2f, {-bar->getContentSize().width, 0}), pf::act::callback(waitForTap)}));
    };
    // The capture holds the banner; without a capture there is nothing to share.
    const auto capture = withBanner([this, withBanner, showShareBar, waitForTap](Window& shown) {
        // The banner is looked up afresh when the capture reports back, as it may have gone by
        // then; waitForTap does its own lookup.
        captureScreen(
            shown.getName(), [withBanner, showShareBar](const std::string&) { withBanner(showShareBar)(); },
            waitForTap);
    });
    // Stops short by the inset, leaving the top border above the screen: height 80 and inset 10
    // move it down 70.
    banner->runAction(pf::act::sequence({pf::act::moveBy(kSlideSeconds, {0, -(height - inset)}), pf::act::callback(capture)}));
}

// Each piece gets its keyword back before it is handed on, and the script continues once, after
// the last piece.
void Dungeon::runEventAchievementSetDelete(const std::string& line) {
    for (const std::string& piece : CF::toVectorString(line, "#実績解除:")) {
        doEventAchievementSetDelete("#実績解除:" + piece);
    }
    feedBackEvent();
}
