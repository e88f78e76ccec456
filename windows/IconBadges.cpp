/*
 * Decides what sits on a menu icon: a picture, a text label or a count of unread items. addBadge()
 * expands the raw text, chooses between the three and hands back a label only for timer texts. The
 * caller keeps those labels and passes them to refreshTimerBadges(), which expands the raw text
 * stored as each label's name again. paintIcon() works separately on the icon and the labels
 * directly under it.
 */
#include "windows/IconBadges.h"

#include <algorithm>

#include "data/RunningGame.h"
#include "data/Variables.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "text/ShownTexts.h"
#include "toolkit/Labels.h"
#include "toolkit/SheetAnimation.h"

namespace windowbar {

namespace {

// Badges sit up and to the right of the icon's centre.
constexpr float kBadgeShiftX = 14;
constexpr float kUnreadShiftX = 15;
constexpr float kBadgeShiftY = 12;
constexpr int kBadgeOutline = 6;
constexpr int kUnreadOutline = 4;
constexpr float kTimerBadgeScale = 0.1875f;
constexpr float kUnreadCountScale = 0.15f;
constexpr const char* kTimerMark = "%TIMER_";
constexpr const char* kPictureMark = ".png";
// Long badges end where a badge of this text ends.
constexpr const char* kBadgeReference = "0:00";
constexpr pf::Color3B kWhite{255, 255, 255};

// A disabled entry's badge colours lie halfway to the icon's grey.
pf::Color3B dimmed(const pf::Color3B& color) {
    // The sum is computed as int, so it cannot wrap in 8 bits: a channel of 255 gives (255 + 128)
    // / 2 = 191.
    const auto half = [](uint8_t channel) { return uint8_t((channel + kDisabledGrey) / 2); };
    return {half(color.r), half(color.g), half(color.b)};
}

float scaledWidth(const pf::Node& node) { return node.getContentSize().width * node.getScaleX(); }

pf::Vec2 iconCentre(const pf::Node& icon) {
    const pf::Size& size = icon.getContentSize();
    return {size.width / 2, size.height / 2};
}

void addPicture(pf::Sprite& icon, const std::string& file) {
    SheetAnimation* picture = SheetAnimation::create(file);
    if (!picture) return;
    picture->setPosition(iconCentre(icon));
    icon.addChild(picture);
    if (picture->isReady) picture->runAnimation();
}

pf::Label* addTextBadge(pf::Sprite& icon, const std::string& text) {
    pf::Label* badge = CF::createLabelBold(text, 64);
    badge->setPosition(iconCentre(icon) + pf::Vec2(kBadgeShiftX, kBadgeShiftY));
    // The reference label is made for its width alone and is not added to the icon.
    const pf::Label* reference = CF::createLabelBold(kBadgeReference, 64);
    if (scaledWidth(*badge) > scaledWidth(*reference)) {
        // A wider badge is pinned by its right edge, half a reference width past the usual centre.
        // With a reference 40 wide that edge stays 20 to the right of the centre, and extra
        // characters spread left.
        badge->setAnchorPoint({1, 0.5f});
        badge->setPositionX(badge->getPositionX() + scaledWidth(*reference) / 2);
    }
    badge->setTextColor(pf::Color4B(GC::BADGE_BASE_COLOR, 255));
    badge->enableOutline(pf::Color4B(GC::BADGE_OUTLINE_COLOR, 255), kBadgeOutline);
    icon.addChild(badge);
    return badge;
}

int unreadItemCount() {
    const std::vector<STRUCT_ITEM_DATA>& items = runningGameOrNewGame().items;
    // Items at quantity 0 stay in the list with their unread flag, so the quantity is checked as
    // well.
    return int(std::count_if(items.begin(), items.end(), [](const STRUCT_ITEM_DATA& item) {
        return item.qty >= 1 && item.unread;
    }));
}

void addUnreadBadge(pf::Sprite& icon, bool enabled) {
    const int count = unreadItemCount();
    if (count == 0) return;
    const pf::Color3B base = enabled ? GC::BADGE_BASE_COLOR : dimmed(GC::BADGE_BASE_COLOR);
    const pf::Color3B outline = enabled ? GC::BADGE_OUTLINE_COLOR : dimmed(GC::BADGE_OUTLINE_COLOR);
    const pf::Vec2 at = iconCentre(icon) + pf::Vec2(kUnreadShiftX, kBadgeShiftY);
    pf::Label* square = CF::createLabel(shownText::kBadgeSquare, 64);
    square->setTextColor(pf::Color4B(base, 255));
    square->enableOutline(pf::Color4B(outline, 255), kUnreadOutline);
    square->setPosition(at);
    icon.addChild(square);
    pf::Label* number = CF::createLabel(std::to_string(count), 64);
    // The digits take the square's outline colour, dimmed along with it when the entry is
    // disabled.
    number->setTextColor(pf::Color4B(outline, 255));
    number->setScale(kUnreadCountScale);
    number->setPosition(at - pf::Vec2(0, 1));
    icon.addChild(number);
}

}  // namespace

void paintIcon(pf::Sprite& icon, bool enabled, const pf::Color3B& captionColor) {
    icon.setColor(enabled ? kWhite : kDisabledIconColor);
    for (pf::Node* child : icon.getChildren()) {
        // This reaches every label directly under the icon, so a text badge added before the call
        // is recoloured like the caption.
        if (dynamic_cast<pf::Label*>(child)) child->setColor(enabled ? captionColor : kDisabledIconColor);
    }
}

pf::Label* addBadge(pf::Sprite& icon, GC::MenuType type, bool enabled, const std::string& rawText) {
    std::string text = rawText;
    CF::conversionString(text);
    // The test runs on the expanded text, so a placeholder may expand to a picture's name. A text
    // that expands to nothing counts as no text.
    if (text.find(kPictureMark) != std::string::npos) {
        addPicture(icon, text);
    } else if (!text.empty()) {
        pf::Label* badge = addTextBadge(icon, text);
        // The mark is sought in the raw text, because expansion may already have replaced it.
        if (rawText.find(kTimerMark) == std::string::npos) return nullptr;
        badge->setScale(kTimerBadgeScale);
        badge->setName(rawText);
        return badge;
    } else if (type == GC::MenuType::ITEM) {
        addUnreadBadge(icon, enabled);
    }
    return nullptr;
}

void refreshTimerBadges(const std::vector<pf::Label*>& badges) {
    for (pf::Label* badge : badges) {
        std::string text = badge->getName();
        CF::conversionString(text);
        // Just the string changes; the anchor and position chosen when the badge was built stay.
        badge->setString(text);
    }
}

}  // namespace windowbar
