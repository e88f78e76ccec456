/*
 * Builds the icon row for both title scenes and opens a window for each icon tapped. One entry
 * point makes a layer of its own for the row, the other fills a layer the title already has, and
 * the first ends in the second. The callbacks keep a pointer to the title and put their window on
 * it under one shared tag, by which it is also found and removed again. Finishing a row also
 * schedules the ad request, as an action of the row's layer.
 */
#include "title/TitleIconRow.h"

#include "data/GC.h"
#include "data/RunningGame.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "text/ShownTexts.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "toolkit/Window.h"
#include "windows/AchievementWindow.h"
#include "windows/InfoWindow.h"

namespace titleIconRow {

namespace {

constexpr pf::Color3B kGrey{127, 127, 127};
constexpr pf::Color3B kWhite{255, 255, 255};
constexpr pf::Color3B kSoundtrackPanel{1, 181, 212};
constexpr const char* kAchievementsWord = "実績";
constexpr const char* kNoticeIcon = "menu_info.png";
constexpr const char* kSoundtrackIcon = "menu_music.png";

// Channel by channel, rounded down: grey 127 and white 255 give 191.
pf::Color3B averaged(const pf::Color3B& a, const pf::Color3B& b) {
    return {uint8_t((a.r + b.r) / 2), uint8_t((a.g + b.g) / 2), uint8_t((a.b + b.b) / 2)};
}

pf::Sprite* tinted(const std::string& image, const pf::Color3B& color) {
    pf::Sprite* sprite = CF::createSprite(image);
    if (sprite) sprite->setColor(color);
    return sprite;
}

// An icon of the image in `normal`, pressed in `pressed`; null when the image is missing.
pf::MenuItem* iconItem(const std::string& image, const pf::Color3B& normal, const pf::Color3B& pressed,
                       const pf::MenuItem::Callback& onTap) {
    pf::Sprite* shown = tinted(image, normal);
    if (!shown) return nullptr;
    pf::MenuItem* item = pf::ImageMenuItem::create(shown, tinted(image, pressed), onTap);
    // Without this the fade set on the menu would stop at the item and not reach its sprites.
    item->setCascadeOpacityEnabled(true);
    return item;
}

// A missing item counts as zero wide and zero high, so callers need no check of their own.
float widthOf(const pf::MenuItem* item) { return item ? item->getContentSize().width : 0; }
float heightOf(const pf::MenuItem* item) { return item ? item->getContentSize().height : 0; }

// Replaces the title's window by this one.
void open(pf::Node& title, pf::Node* window) {
    CF::playSystemEffect(sysfile::kDecisionSound);
    // The caller has already created the new window at this point; the old one is removed even
    // when that creation failed and the new one is null.
    title.removeChildByTag(kWindowTag);
    if (!window) return;
    window->setPosition(0, 0);
    title.addChild(window, kWindowOrder, kWindowTag);
}

void whitenMessage(pf::Node& confirm) {
    // The cast gives null both for a missing child and for one of another type, and the window
    // then keeps its colours.
    auto* message = dynamic_cast<Window*>(confirm.getChildByTag(CF::CONFIRM_MESSAGE_TAG));
    if (!message) return;
    for (pf::Node* child : message->contentLayer->getChildren()) {
        if (auto* label = dynamic_cast<pf::Label*>(child)) {
            label->setColor(kWhite);
            label->setTextColor(pf::Color4B(kWhite, 255));
        }
    }
}

pf::Node* soundtrackQuestion(pf::Node& title) {
    pf::Node* titleNode = &title;
    // The window is returned unattached. Its answers remove it by the shared window tag, so it has
    // to be added through open, which sets that tag.
    pf::Layer* confirm = CF::createConfirmWindow(
        kSoundtrackPanel, shownText::kSoundtrackQuestion, [](pf::MenuItem*) {},
        [titleNode](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kDecisionSound);
            titleNode->removeChildByTag(kWindowTag);
            CF::openUrl(GC::MUSIC_LINK);
        },
        [titleNode](pf::MenuItem*) {
            CF::playSystemEffect(sysfile::kCancelSound);
            titleNode->removeChildByTag(kWindowTag);
        },
        0);
    if (confirm) whitenMessage(*confirm);
    return confirm;
}

void requestAdUnlessSkipped(pf::Node& row) {
    // The flag is used up by the first row built while it is set; the next row requests an ad
    // again. Without a flag to point to, the ad is requested.
    if (bool* skip = runningState().skipInterstitialOnce; skip && *skip) {
        *skip = false;
        return;
    }
    // Run on the row's layer, so that the request is dropped if the layer goes before the delay is
    // over.
    row.runAction(pf::act::sequence({pf::act::delay(kAdDelaySeconds), pf::act::callback([] { CF::openAd(); })}));
}

}  // namespace

void add(pf::Node& title, const pf::Color3B& textColor) {
    // Returning here also avoids a second ad request, since that is made while the row is filled.
    if (title.getChildByTag(kRowTag)) return;
    pf::Layer* row = pf::Layer::create();
    row->setPosition(0, 0);
    title.addChild(row, kRowOrder, kRowTag);
    addInto(title, *row, textColor);
}

void addInto(pf::Node& title, pf::Node& row, const pf::Color3B& textColor) {
    const float width = pf::Director::instance().getVisibleSize().width;
    pf::Node* titleNode = &title;
    std::vector<pf::MenuItem*> items;
    float y = kRowHeight;

    pf::MenuItem* achievements = nullptr;
    if (GC::COMPLETE_ITEMS.find(kAchievementsWord) != std::string::npos) {
        achievements = iconItem(GC::MENU_ACHIEVEMENT_PATH, kWhite, kGrey,
                                [titleNode](pf::MenuItem*) { open(*titleNode, AchievementWindow::create()); });
    }
    if (achievements) {
        // Puts the icon's lower edge at the row height: an icon 40 high is centred at 40 / 2 + 67
        // = 87. The icons after it share this centre line; without an achievements icon they are
        // centred at 67 itself.
        y = heightOf(achievements) / 2 + kRowHeight;
        achievements->setPosition(widthOf(achievements) / 2, y);
        items.push_back(achievements);
    }
    if (pf::MenuItem* notice = iconItem(kNoticeIcon, textColor, averaged(kGrey, textColor), [titleNode](pf::MenuItem*) {
            open(*titleNode, InfoWindow::create());
        })) {
        notice->setPosition(width - widthOf(notice) / 2, y);
        items.push_back(notice);
    }
    if (!GC::MUSIC_LINK.empty()) {
        if (pf::MenuItem* soundtrack = iconItem(kSoundtrackIcon, textColor, kGrey, [titleNode](pf::MenuItem*) {
                open(*titleNode, soundtrackQuestion(*titleNode));
            })) {
            const float iconWidth = widthOf(soundtrack);
            // Beside an achievements icon it stands just left of the notice icon, otherwise it
            // takes the free left edge. On a width of 320 with icons 40 wide the centre is 320 -
            // 60 = 260 in the first case and 20 in the second.
            soundtrack->setPosition(achievements ? width - 1.5f * iconWidth : iconWidth / 2, y);
            items.push_back(soundtrack);
        }
    }

    pf::Menu* menu = pf::Menu::create(items);
    menu->setPosition(0, 0);
    // Passes the menu's opacity on to the items, so that one fade shows the whole row.
    menu->setCascadeOpacityEnabled(true);
    menu->setOpacity(0);
    menu->runAction(pf::act::fadeIn(kFadeSeconds));
    row.addChild(menu);
    requestAdUnlessSkipped(row);
}

}  // namespace titleIconRow

// This title has no menu layer to share, so the row gets a layer of its own.
void SmartTitle::addOhterMenu() { titleIconRow::add(*this, textColor()); }
