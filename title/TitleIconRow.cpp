#include "title/TitleIconRow.h"

#include <vector>

#include "data/GC.h"
#include "data/RunningGame.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "text/ShownTexts.h"
#include "title/TitleLook.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/AchievementWindow.h"
#include "windows/InfoWindow.h"

namespace titlerow {

namespace {

constexpr pf::Color3B kGrey{127, 127, 127};
constexpr pf::Color3B kSoundtrackColor{1, 181, 212};
constexpr float kRowY = 67;

pf::Sprite* tinted(const std::string& frame, const pf::Color3B& color) {
    pf::Sprite* sprite = CF::createSprite(frame);
    if (sprite) sprite->setColor(color);
    return sprite;
}

pf::MenuItem* iconItem(const std::string& frame, const pf::Color3B& normal, const pf::Color3B& pressed,
                       const pf::MenuItem::Callback& onTap) {
    pf::Sprite* image = tinted(frame, normal);
    if (!image) return nullptr;
    return pf::ImageMenuItem::create(image, tinted(frame, pressed), onTap);
}

// Plays the decision sound and puts the window over the title in place of the one there.
void openOver(pf::Node& title, pf::Node* window) {
    CF::playSystemEffect(sysfile::kDecisionSound);
    title.removeChildByTag(kChildWindowTag);
    if (!window) return;
    window->setPosition(0, 0);
    title.addChild(window, kChildWindowOrder, kChildWindowTag);
}

pf::Node* soundtrackQuestion(pf::Node& title) {
    pf::Node* owner = &title;
    pf::Layer* confirm = CF::createConfirmWindow(
        kSoundtrackColor, shownText::kSoundtrackQuestion, [](pf::MenuItem*) {},
        [owner](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kDecisionSound);
            owner->removeChildByTag(kChildWindowTag);
            CF::openUrl(GC::MUSIC_LINK);
        },
        [owner](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kCancelSound);
            owner->removeChildByTag(kChildWindowTag);
        },
        0);
    if (auto* panel = dynamic_cast<Window*>(confirm->getChildByTag(CF::CONFIRM_MESSAGE_TAG))) {
        for (pf::Node* text : panel->contentLayer->getChildren()) text->setColor(pf::Color3B::white());
    }
    return confirm;
}

}  // namespace

void addIconRow(pf::Node& title, pf::Node& row) {
    const pf::Color3B text = titlelook::currentLook().text_color;
    const pf::Color3B averaged{uint8_t((127 + text.r) / 2), uint8_t((127 + text.g) / 2), uint8_t((127 + text.b) / 2)};
    const float width = title.getContentSize().width;
    pf::Node* owner = &title;
    std::vector<pf::MenuItem*> items;
    float y = kRowY;

    pf::MenuItem* achievements = nullptr;
    if (GC::COMPLETE_ITEMS.find("実績") != std::string::npos) {
        achievements = iconItem(GC::MENU_ACHIEVEMENT_PATH, pf::Color3B::white(), kGrey,
                                [owner](pf::MenuItem*) { openOver(*owner, AchievementWindow::create()); });
    }
    if (achievements) {
        const pf::Size size = achievements->getContentSize();
        achievements->setPosition(size.width / 2, size.height / 2 + kRowY);
        y = size.height / 2 + kRowY;
        items.push_back(achievements);
    }
    pf::MenuItem* notice = iconItem("menu_info.png", text, averaged,
                                    [owner](pf::MenuItem*) { openOver(*owner, InfoWindow::create()); });
    if (notice) {
        notice->setPosition(width - notice->getContentSize().width / 2, y);
        items.push_back(notice);
    }
    if (!GC::MUSIC_LINK.empty()) {
        pf::MenuItem* soundtrack = iconItem("menu_music.png", text, kGrey,
                                            [owner](pf::MenuItem*) { openOver(*owner, soundtrackQuestion(*owner)); });
        if (soundtrack) {
            const float iconWidth = soundtrack->getContentSize().width;
            soundtrack->setPosition(achievements ? width - 1.5f * iconWidth : iconWidth / 2, y);
            items.push_back(soundtrack);
        }
    }
    pf::Menu* menu = pf::Menu::create(items);
    menu->setPosition(0, 0);
    menu->setOpacity(0);
    menu->runAction(pf::act::fadeIn(kFadeInSeconds));
    row.addChild(menu);

    const RunningState& state = runningState();
    if (state.skipInterstitialOnce && *state.skipInterstitialOnce) {
        *state.skipInterstitialOnce = false;
        return;
    }
    title.runAction(pf::act::sequence({pf::act::delay(kAdDelaySeconds), pf::act::callback([] { CF::openAd(); })}));
}

}  // namespace titlerow
