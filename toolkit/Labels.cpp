/*
 * Makes the text labels, the sprites and the small composed layers that the screens are put
 * together from. Labels are created with a large font and scaled down, so anything that measures
 * them goes through scaledSize. Sprites are looked up in the menu atlas first, which has to be
 * loaded before the frame cache is asked. The composed layers are given the size of their
 * contents, so that callers can place them by content size, and the layer builders return an empty
 * layer instead of null when there is nothing to show.
 */
#include "toolkit/Labels.h"

#include <algorithm>
#include <string>

#include "data/Variables.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/NineSlice.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/services/Log.h"
#include "toolkit/MenuAtlas.h"

namespace {

// The callers here ask for font size 64, which appears as 64 * 0.25 = 16; the line height of 84
// shrinks with it to 21.
constexpr float kLabelScale = 0.25f;
constexpr float kLineHeight = 84;
constexpr float kCaptionScale = 0.1625f;
constexpr const char* kDefaultStar = "menu_rare_star.png";
constexpr pf::Color3B kStarColor{255, 255, 0};
constexpr const char* kBalloonBody = "balloon/base.png";
constexpr const char* kBalloonPointer = "balloon/center.png";
const pf::Rect kBalloonInsets(4, 8, 24, 20);
constexpr float kBalloonMinWidth = 32;
// Room around the text inside the balloon body.
constexpr float kBalloonPadding = 8;
// Between a number and its unit icon.
constexpr float kUnitGap = 2;

pf::Label* createLabelIn(const char* font, const std::string& text, float fontSize) {
    pf::Label* label = pf::Label::createWithTTF(text, font, fontSize, {}, pf::TextAlign::Left,
                                                pf::TextVAlign::Top);
    label->setScale(kLabelScale);
    label->setLineHeight(kLineHeight);
    label->setTextColor(pf::Color4B(CF::kTextColor, 255));
    return label;
}

// The content size leaves out the node's own scale: a label 400 wide at scale 0.25 takes up 100 in
// its parent. A null node counts as size 0.
pf::Size scaledSize(const pf::Node* node) {
    if (!node) return {};
    const pf::Size& size = node->getContentSize();
    return {size.width * node->getScaleX(), size.height * node->getScaleY()};
}

// A layer that is exactly as large as what it holds (layers start at the design size).
pf::Layer* layerOfSize(const pf::Size& size) {
    pf::Layer* layer = pf::Layer::create();
    layer->setContentSize(size);
    return layer;
}

void placeAtCorner(pf::Node* node, pf::Node* parent, const pf::Vec2& corner) {
    node->setAnchorPoint({0, 0});
    node->setPosition(corner);
    parent->addChild(node);
}

// The amount and its icon side by side; a missing icon takes no room but its gap.
pf::Layer* createAmountWithIcon(const std::string& amount, const pf::Color3B& color, bool iconFirst,
                                const std::string& icon) {
    pf::Label* label = CF::createLabel(amount, 64);
    label->setColor(color);
    pf::Sprite* iconSprite = CF::createSprite(icon);
    // createSprite does this only for pictures loaded from a file, so it is repeated here for
    // icons that come from the atlas.
    if (iconSprite) iconSprite->setNearestNeighbour(true);
    const pf::Size labelSize = scaledSize(label);
    const pf::Size iconSize = iconSprite ? iconSprite->getContentSize() : pf::Size();

    pf::Layer* layer = layerOfSize({labelSize.width + iconSize.width + kUnitGap,
                                    labelSize.height + iconSize.height});
    // The left edge of whichever part comes second: after an icon 12 wide the amount starts at 14.
    // With a missing icon in first place it starts at 2.
    const float second = (iconFirst ? iconSize.width : labelSize.width) + kUnitGap;
    placeAtCorner(label, layer, {iconFirst ? second : 0, 0});
    if (iconSprite) placeAtCorner(iconSprite, layer, {iconFirst ? 0 : second, 0});
    return layer;
}

}  // namespace

pf::Label* CF::createLabel(const std::string& text, float fontSize) {
    return createLabelIn(kRegularFontFile, text, fontSize);
}

pf::Label* CF::createLabelBold(const std::string& text, float fontSize) {
    return createLabelIn(kBoldFontFile, text, fontSize);
}

pf::Sprite* CF::createSprite(const std::string& name) {
    menuAtlas::load();
    // An atlas frame wins over a file of the same name. The result is null when neither can be
    // loaded, so callers have to check it.
    if (pf::SpriteFrameCache::instance().getSpriteFrame(name)) return pf::Sprite::createWithSpriteFrameName(name);
    pf::Sprite* sprite = pf::Sprite::create(name);
    if (sprite) sprite->setNearestNeighbour(true);
    return sprite;
}

pf::Sprite* CF::createMenuIcon(const std::string& image, const std::string& caption) {
    pf::Sprite* icon = createSprite(image);
    if (!icon) return nullptr;
    // Storing the caption as the node's name lets other code tell the icons apart without reading
    // the label.
    icon->setName(caption);
    icon->setColor(kTextColor);
    pf::Label* label = createLabel(caption, 64);
    label->setAnchorPoint({0.5f, 0});
    label->setPosition(icon->getContentSize().width * 0.5f, -2);
    // Replaces the scale set by createLabel and does not multiply it, so the caption appears at 64
    // * 0.1625 = 10.4.
    label->setScale(kCaptionScale);
    label->setColor(kTextColor);
    icon->addChild(label);
    return icon;
}

float CF::getMenuPositionX(int slot) {
    // Slots count from 1 and mark the centres of five equal columns: at a width of 320, slot 1 is
    // at 32, slot 2 at 96 and slot 5 at 288.
    return pf::Director::instance().getVisibleSize().width / 10 * float(2 * slot - 1);
}

pf::Layer* CF::createMoneyLayer(int amount, const pf::Color3B& color, bool unitFirst,
                                const std::string& icon, const std::string& unit) {
    const std::string number = std::to_string(amount);
    // A unit text takes precedence over an icon, and `unitFirst` orders either of them. With both
    // empty, the amount is not shown at all.
    if (!unit.empty()) {
        pf::Label* label = createLabel(unitFirst ? unit + number : number + unit, 64);
        label->setColor(color);
        pf::Layer* layer = layerOfSize(scaledSize(label));
        placeAtCorner(label, layer, {0, 0});
        return layer;
    }
    if (!icon.empty()) return createAmountWithIcon(number, color, unitFirst, icon);
    return layerOfSize({});
}

pf::Layer* CF::createRareLayer(int count, const std::string& starFrame) {
    if (count <= 0) return layerOfSize({});
    menuAtlas::load();
    const pf::SpriteFrame* frame = pf::SpriteFrameCache::instance().getSpriteFrame(starFrame);
    if (!frame) {
        pf::Log::write("missing sprite frame:%s", starFrame.c_str());
        return layerOfSize({});
    }
    // The original size includes transparent borders trimmed off in the atlas, so the stars keep
    // their intended spacing.
    const pf::Size star = frame->getOriginalSize();
    pf::Layer* layer = layerOfSize({star.width * float(count), star.height});
    for (int i = 0; i < count; ++i) {
        pf::Sprite* sprite = pf::Sprite::createWithSpriteFrameName(starFrame);
        sprite->setColor(kStarColor);
        placeAtCorner(sprite, layer, {star.width * float(i), 0});
        // Tags run from 1 to `count`, from left to right, so a single star can be fetched by its
        // position.
        sprite->setTag(i + 1);
    }
    return layer;
}

pf::Layer* CF::createRareLayer(int count) { return createRareLayer(count, kDefaultStar); }

pf::Node* CF::createBalloon(std::string& text, const pf::Color3B& balloonColor,
                            const pf::Color3B& textColor) {
    // Converts the caller's own string in place, so it is changed after the call. The test for
    // empty text has to follow, since the conversion decides what is left to show; callers must
    // expect null.
    conversionString(text);
    if (text.empty()) return nullptr;
    menuAtlas::load();

    pf::Node* balloon = pf::Node::create();
    pf::Label* label = createLabel(text, 64);
    label->setColor(textColor);
    pf::Sprite* pointer = pf::Sprite::createWithSpriteFrameName(kBalloonPointer);
    // A text 100 wide gives a body of 108, while one of 10 would give 18 and is raised to 32. The
    // height is the pointer's, so that body and pointer line up when both are centred on the same
    // point.
    const pf::Size bodySize(std::max(scaledSize(label).width + kBalloonPadding, kBalloonMinWidth),
                            pointer ? pointer->getContentSize().height : 0);
    const pf::Vec2 bodyCentre(bodySize.width / 2, bodySize.height / 2);
    balloon->setContentSize(bodySize);

    if (pf::NineSlice* body = pf::NineSlice::createWithSpriteFrameName(kBalloonBody, kBalloonInsets)) {
        body->setPreferredSize(bodySize);
        body->setPosition(bodyCentre);
        body->setColor(balloonColor);
        balloon->addChild(body);
    }
    if (pointer) {
        pointer->setPosition(bodyCentre);
        pointer->setColor(balloonColor);
        balloon->addChild(pointer, 1);
    }
    label->setPosition(bodyCentre + pf::Vec2(1, -1));
    balloon->addChild(label, 2);
    return balloon;
}
