// "#文字列追加:" and "#文字列削除:": a black caption band over the bottom menu band, sliding in
// from the left and out again. The script never waits for its animation.
#include <string>

#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "toolkit/Labels.h"
#include "text/TagString.h"

namespace {

constexpr int kLabelTag = 1;
constexpr float kFadeSeconds = 0.34f;
constexpr float kSlideSeconds = 0.17f;
constexpr float kLabelScale = 0.225f;
const pf::Color4B kTextColor{0, 0, 0, 255};
const pf::Color4B kOutlineColor{255, 255, 255, 200};
constexpr int kOutlineWidth = 6;

pf::ColorLayer* captionBandOf(const Dungeon& field) {
    return dynamic_cast<pf::ColorLayer*>(field.getChildByTag(Dungeon::TAG_CAPTION_BAND));
}

// The band rests over the bottom band at (0, 0); it starts just left of the screen.
void slideInCaptionBand(Dungeon& field, const std::string& text) {
    const float width = field.visibleSize.width;
    const float height = field.menuBarLayer ? field.menuBarLayer->getContentSize().height : 0;
    auto* band = pf::ColorLayer::create(pf::Color4B(0, 0, 0, 255), width, height);
    pf::Label* label = CF::createLabel(text, 64);
    label->setScale(kLabelScale);
    label->setAnchorPoint({0, 1});
    label->setPosition({4, height - 2});
    label->setTextColor(kTextColor);
    label->enableOutline(kOutlineColor, kOutlineWidth);
    label->setOpacity(0);
    band->addChild(label, 0, kLabelTag);
    band->setPosition({-width, 0});
    field.addChild(band, Dungeon::Z_CAPTION_BAND, Dungeon::TAG_CAPTION_BAND);
    label->runAction(pf::act::fadeTo(kFadeSeconds, 255));
    band->runAction(pf::act::spawn({pf::act::fadeTo(kFadeSeconds, 255), pf::act::moveTo(kSlideSeconds, {0, 0})}));
}

}  // namespace

void Dungeon::runEventStringAdd(const std::string& line) {
    std::string text = CF::eraseTagLeft(line, "#文字列追加:");
    CF::conversionString(text);
    pf::ColorLayer* shown = captionBandOf(*this);
    const auto* label = shown ? dynamic_cast<const pf::Label*>(shown->getChildByTag(kLabelTag)) : nullptr;
    if (!label || label->getString() != text) {
        removeChildByTag(TAG_CAPTION_BAND);
        if (!text.empty()) slideInCaptionBand(*this, text);
    }
    feedBackEvent();
}

void Dungeon::runEventStringRemove(const std::string&) {
    if (pf::ColorLayer* band = captionBandOf(*this)) {
        // A band on its way out is no longer the one shown: a caption added meanwhile, even of
        // the same text, slides in anew.
        band->setTag(pf::Node::kNoTag);
        const pf::Vec2 away{-band->getContentSize().width, band->getPosition().y};
        band->runAction(pf::act::sequence({pf::act::spawn({pf::act::fadeTo(kSlideSeconds, 0),
                                                           pf::act::moveTo(kSlideSeconds, away)}),
                                           pf::act::removeSelf()}));
    }
    feedBackEvent();
}
