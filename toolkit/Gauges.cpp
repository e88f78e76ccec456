/*
 * Draws two gauges that work in different ways. The life gauge turns hit points into a LifePage,
 * which holds all the page arithmetic, and then places one heart per container, with the partly
 * filled heart made of a front and a clipped back. The security gauge is a layer whose tagged
 * children also serve as its memory: the animation finds them by tag, reads the shown share back
 * from the label's text and writes the next one. Both the first drawing and the animation take
 * their value from securityShare and write it through showFill and showPercentage, so bar and text
 * stay in step.
 */
#include "text/ShownTexts.h"
#include "toolkit/Gauges.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "data/GameState.h"
#include "data/RunningGame.h"
#include "platform/actions/Actions.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteBatch.h"
#include "toolkit/Labels.h"
#include "text/TagString.h"
#include "toolkit/SystemFiles.h"

namespace {

// ---- life gauge ----

constexpr int kHitPointsPerHeart = 4;
constexpr int kHeartsPerRow = 10;
constexpr int kHeartsPerPage = 20;
constexpr int kHitPointsPerPage = kHeartsPerPage * kHitPointsPerHeart;
// Every heart and front of a full page, and room to spare.
constexpr size_t kBatchRoom = 29;
constexpr const char* kWholeHeart = "life/4of4.png";
// Above the first row and beside the first heart.
constexpr float kTopMargin = 9;
constexpr float kSideMargin = 1;
constexpr float kPageNumberScale = 0.85f;
constexpr float kArrowScale = 0.75f;

// A heart filled `quarters` quarters, which is also the container holding only that many.
std::string heartFrame(int quarters) { return "life/" + std::to_string(quarters) + "of4.png"; }
// The unfilled rest of a heart filled `quarters` quarters.
std::string restFrame(int quarters) { return "life/" + std::to_string(quarters) + "of4_r.png"; }

// Rounds up, so a started heart counts as one: 9 hit points need 3 hearts, 8 need 2 and 0 need
// none.
int heartsFor(int hitPoints) { return hitPoints / kHitPointsPerHeart + (hitPoints % kHitPointsPerHeart != 0); }
// The quarters that `hitPoints` leave in their last heart: 1 to 4.
int lastQuarters(int hitPoints) {
    // A remainder of 0 means the last heart is whole: 10 gives 2, while 8 gives 4.
    const int rest = hitPoints % kHitPointsPerHeart;
    return rest == 0 ? kHitPointsPerHeart : rest;
}

// What one page of the gauge shows.
struct LifePage {
    int cur = 0;
    int containers = 0;  // over all pages
    int page = 0;        // the page holding `cur`, from 0
    int capacity = 0;    // hit points the page's containers hold
    int onPage = 0;      // containers on the page
    int rows = 1;
    int filledOnPage = 0;
    int hitPointsOnPage = 0;

    // Accepts a current value above the maximum. The hearts filled on the page may then outnumber
    // its containers, and the drawing loop, which runs over containers, leaves out the surplus.
    LifePage(int current, int maximum) {
        cur = std::max(current, 0);
        const int max = std::max(maximum, 0);
        const int filled = heartsFor(cur);
        containers = heartsFor(max);
        // Subtracting 1 keeps a full page on itself: 80 hit points fill 20 hearts and stay on page
        // 0, while 81 start heart 21 and move to page 1. With no filled heart, -1 / 20 truncates
        // to 0, so the page is never negative.
        page = (filled - 1) / kHeartsPerPage;
        const int firstHitPoint = page * kHitPointsPerPage, firstHeart = page * kHeartsPerPage;
        // For a maximum of 90 on page 1, 90 - 80 leaves a capacity of 10 in 23 - 20 = 3
        // containers. The lower limit matters when the current value lies on a page beyond the
        // maximum, where the difference is negative.
        capacity = std::clamp(max - firstHitPoint, 0, kHitPointsPerPage);
        onPage = std::clamp(containers - firstHeart, 0, kHeartsPerPage);
        // 10 containers give 1 row and 11 give 2. An empty page still gives 1, because -1 / 10
        // truncates to 0, so the layer keeps the height of one row.
        rows = (onPage - 1) / kHeartsPerRow + 1;
        filledOnPage = filled - firstHeart;
        hitPointsOnPage = cur - firstHitPoint;
    }

    // Places in row r: full rows of 10, the last one holding the rest.
    int placesInRow(int row) const {
        if (row < rows - 1) return kHeartsPerRow;
        const int rest = onPage % kHeartsPerRow;
        // A remainder of 0 stands for a full row when there are containers (20 % 10), but for no
        // places at all when the page is empty.
        return rest == 0 && onPage >= 1 ? kHeartsPerRow : rest;
    }
    // True once the containers go past the end of this page: on page 0, 21 containers give 20 >
    // 19, while 20 give 19 > 19 and no arrow.
    bool hasMoreAfterPage() const { return containers - 1 - page * kHeartsPerPage > kHeartsPerPage - 1; }
    // The page's last container holds only what the maximum leaves for it.
    std::string containerFrame(int index) const {
        // A capacity of 10 ends in a container of 2 quarters, "life/2of4.png"; a full page of 80
        // ends in a whole one.
        return index == onPage - 1 ? heartFrame(lastQuarters(capacity)) : kWholeHeart;
    }
};

void paint(pf::Node* node, const pf::Color4B& color) {
    node->setColor(color.rgb());
    node->setOpacity(color.a);
}

// Hearts are frames of the menu atlas, which the reference heart has loaded; taking the frames
// straight from the cache spares a file look-up per heart.
pf::Sprite* heartAt(const std::string& frame, const pf::Vec2& place, const pf::Color4B& color) {
    pf::Sprite* heart = pf::Sprite::createWithSpriteFrameName(frame);
    if (!heart) return nullptr;
    heart->setPosition(place);
    paint(heart, color);
    return heart;
}

// Lets callers pass on the result of heartAt unchecked, since it is null when the frame is
// missing.
void addTo(pf::Node* parent, pf::Node* child) {
    if (child) parent->addChild(child);
}

// The back of a partial heart, shown only where its front leaves the heart unfilled.
pf::ClippingNode* clippedBack(const std::string& container, int quarters, const pf::Vec2& place,
                              const pf::Color4B& empty) {
    pf::Sprite* stencil = pf::Sprite::createWithSpriteFrameName(restFrame(quarters));
    if (stencil) stencil->setPosition(place);
    pf::ClippingNode* clip = pf::ClippingNode::create(stencil);
    clip->setAlphaThreshold(0);
    addTo(clip, heartAt(container, place, empty));
    return clip;
}

pf::Label* pageMark(const std::string& text, float scale, const pf::Vec2& place, const pf::Color4B& outline,
                    int outlineWidth) {
    pf::Label* label = CF::createLabelBold(text, 64);
    // Multiplies the scale that createLabelBold has already set instead of replacing it, so
    // `scale` is relative to a normal label.
    label->setScale(label->getScale() * scale);
    label->setPosition(place);
    label->enableOutline(outline, outlineWidth);
    return label;
}

// ---- security gauge ----

constexpr pf::Color4B kSecurityBackground{198, 0, 0, 255};
constexpr pf::Color3B kSecurityNotFull{139, 219, 236};
constexpr pf::Color3B kSecurityFull{76, 236, 157};
constexpr pf::Color4B kPercentageColor{CF::kTextColor, 255};
constexpr pf::Color4B kPercentageOutline{CF::kDarkColor, 255};
constexpr pf::Color4B kSteppedOutline{0, 0, 0, 255};
constexpr int kPercentageOutlineWidth = 2;
// Inside the frame's 2-point border.
constexpr float kSecurityInset = 2;
constexpr float kSmallLetterScale = 0.75f;
// Must not get much smaller, because each step starts from the label's text, which has one
// decimal. 0.005 moves the text by 0.5 and survives the rounding; a step below 0.0005 would be
// rounded away each time and the animation would never arrive.
constexpr float kSecurityStep = 0.005f;
constexpr float kSecurityStepSeconds = 0.01f;

// The running game's security share; a maximum of 0 or less has nothing to share, so 0.
float securityShare() {
    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    if (game.security_point_max <= 0) return 0;
    return game.security_point / game.security_point_max;
}

// The share as the label writes it, with its decimal digit and its "%" small.
void showPercentage(pf::Label* label, float share) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%s", double(share) * 100, "%");
    label->setString(text);
    const int letters = label->getStringLength();
    // The last two letters are the decimal digit and the "%". The others are set back to full size
    // because the text can change length: the letter at index 3 is the small digit in "99.5%" but
    // the point in "100.0%". Index 0 can be left out, as the shortest text, such as "0.0%", has
    // four letters.
    for (int i = letters - 1; i >= 1; --i) {
        if (pf::Node* letter = label->getLetter(i)) letter->setScale(i >= letters - 2 ? kSmallLetterScale : 1.0f);
    }
}

// The share the label shows.
float shownShare(const pf::Label* label) {
    // The added ":" gives getTagValue an opening mark, so "50.0%" is read as the part between ":"
    // and "%" and becomes 0.5. The result is only as exact as the label, in steps of 0.001.
    return CF::toFloat(CF::getTagValue(":" + label->getString(), ":", "%")) / 100.0f;
}

void showFill(pf::Node* fill, float share, const pf::Color3B& notFull, const pf::Color3B& full) {
    // Only the width is limited. The colour follows the share itself, so 1.2 draws a full bar in
    // the full colour while the label still shows 120.0%.
    fill->setScaleX(std::clamp(share, 0.0f, 1.0f));
    fill->setColor(share >= 1 ? full : notFull);
}

// The children of a security gauge that its animation works on; all null unless every one is
// there.
struct SecurityParts {
    pf::ColorLayer* fill = nullptr;
    pf::Label* percentage = nullptr;
    pf::Node* notFull = nullptr;
    pf::Node* full = nullptr;

    explicit SecurityParts(const pf::Node* gauge) {
        if (!gauge) return;
        auto* fillLayer = dynamic_cast<pf::ColorLayer*>(gauge->getChildByTag(CF::SecurityGaugeTags::FILL));
        auto* label = dynamic_cast<pf::Label*>(gauge->getChildByTag(CF::SecurityGaugeTags::PERCENTAGE));
        pf::Node* notFullKeeper = gauge->getChildByTag(CF::SecurityGaugeTags::NOT_FULL_COLOR);
        pf::Node* fullKeeper = gauge->getChildByTag(CF::SecurityGaugeTags::FULL_COLOR);
        // Leaving before any field is set keeps the four pointers all null or all valid, which is
        // why complete() needs to test only one.
        if (!fillLayer || !label || !notFullKeeper || !fullKeeper) return;
        fill = fillLayer, percentage = label, notFull = notFullKeeper, full = fullKeeper;
    }
    bool complete() const { return fill != nullptr; }
};

// One step of the animation towards `target`; the last one stops every action of the gauge.
void stepSecurityGauge(pf::Node* gauge, float target, float step) {
    // The children are looked up again at every step, so a child removed during the animation ends
    // it instead of leaving a stale pointer.
    const SecurityParts parts(gauge);
    if (!parts.complete()) {
        gauge->stopAllActions();
        return;
    }
    float value = shownShare(parts.percentage) + step;
    // The direction of the step picks the comparison, and an overshoot lands on the target: from
    // 0.498 towards 0.5 the sum is 0.503, which becomes 0.5. The code after this block still has
    // to run, since it draws that final value.
    if (step > 0 ? value >= target : value <= target) {
        gauge->stopAllActions();
        value = target;
    }
    // The colours come from the two keeper nodes, not from the constants, so a gauge whose keepers
    // are recoloured animates in its own colours.
    showFill(parts.fill, value, parts.notFull->getColor(), parts.full->getColor());
    parts.percentage->enableOutline(kSteppedOutline, kPercentageOutlineWidth);
    showPercentage(parts.percentage, value);
}

}  // namespace

pf::ColorLayer* CF::createLifeLayer(int cur, int max, const pf::Color4B& full, const pf::Color4B& empty,
                                    bool showPage, const pf::Size& size) {
    const LifePage page(cur, max);
    pf::ColorLayer* layer = pf::ColorLayer::create({0, 0, 0, 0});
    layer->setContentSize(size);
    // Must come before any other heart is made: createSprite loads the menu atlas, and heartAt and
    // clippedBack rely on its frames being in the cache. The sprite itself is never added; it only
    // lends its texture and size.
    pf::Sprite* reference = createSprite(kWholeHeart);
    if (!reference) return layer;
    pf::SpriteBatch* batch = pf::SpriteBatch::create(reference->getTexture(), kBatchRoom);
    layer->addChild(batch);

    const pf::Size heart = reference->getContentSize();
    // The width is always that of ten hearts, however few are shown, plus the side margin of 1 on
    // both sides. This has to be settled before `first` is worked out, which measures down from
    // the layer's top.
    if (size == pf::Size()) {
        layer->setContentSize({kHeartsPerRow * heart.width + 2, page.rows * heart.height + 2 * kTopMargin});
    }
    const pf::Vec2 first(heart.width / 2 + kSideMargin, layer->getContentSize().height - kTopMargin - heart.height / 2);
    auto place = [&](int row, int k) { return pf::Vec2(first.x + k * heart.width, first.y - row * heart.height); };

    if (page.cur > kHitPointsPerPage && showPage) {
        // 81 to 160 hit points give 1 and 161 give 2, so the number counts the full pages before
        // this one.
        const std::string number = std::to_string((page.cur - 1) / kHitPointsPerPage);
        layer->addChild(pageMark(number, kPageNumberScale, {first.x, first.y - 1}, full, 4), 1);
    }
    if (page.hasMoreAfterPage() && showPage) {
        // An arrow means that this page is full, so this is the place of its twentieth heart, at
        // the right end of the second row.
        const pf::Vec2 tenth = place(page.rows - 1, kHeartsPerRow - 1);
        const int outlineWidth = full == kLifeFullColor ? 4 : 5;
        pf::Label* arrow = pageMark(shownText::kNextPageArrow, kArrowScale, {tenth.x + heart.width / 4, tenth.y + 2 - heart.height / 4},
                                    full, outlineWidth);
        arrow->setTextColor(empty);
        layer->addChild(arrow, 1);
    }

    // With 10 of 16 hit points, places 0 and 1 get whole hearts, place 2 a front of 2 quarters
    // over a clipped back, and place 3 an empty container. At 0 hit points filledOnPage - 1 is -1,
    // which no index matches, so every container is drawn empty.
    for (int row = 0; row < page.rows; ++row) {
        for (int k = 0; k < page.placesInRow(row); ++k) {
            const int index = row * kHeartsPerRow + k;
            const pf::Vec2 at = place(row, k);
            if (index < page.filledOnPage - 1) {
                addTo(batch, heartAt(kWholeHeart, at, full));
            } else if (index == page.filledOnPage - 1) {
                const int quarters = lastQuarters(page.hitPointsOnPage);
                addTo(batch, heartAt(heartFrame(quarters), at, full));
                // The clipping node is no sprite, so it goes on the layer and not into the batch;
                // getLifeLayerChildren therefore has to search both.
                layer->addChild(clippedBack(page.containerFrame(index), quarters, at, empty));
            } else {
                addTo(batch, heartAt(page.containerFrame(index), at, empty));
            }
        }
    }
    return layer;
}

pf::ColorLayer* CF::createLifeLayer(int cur, int max, const pf::Color4B& full, const pf::Color4B& empty,
                                    const pf::Size& size) {
    return createLifeLayer(cur, max, full, empty, true, size);
}

pf::ColorLayer* CF::createLifeLayer(int cur, int max) {
    return createLifeLayer(cur, max, kLifeFullColor, kLifeEmptyColor, true, pf::Size());
}

pf::ColorLayer* CF::createLifeLayer(int characterNo) {
    return createLifeLayer(getStatusValue(characterNo, STATUS_CURRENT_HP), getStatusValue(characterNo, STATUS_MAX_HP));
}

std::vector<pf::Sprite*> CF::getLifeLayerChildren(const pf::Node* lifeLayer) {
    std::vector<pf::Sprite*> hearts;
    if (!lifeLayer) return hearts;
    for (const pf::Node* child : lifeLayer->getChildren()) {
        // Passes over the page number and the arrow. The last filled heart yields two sprites, its
        // front from the batch and its back from the clipping node, so 10 of 16 hit points return
        // 5 sprites for 4 containers.
        if (!dynamic_cast<const pf::SpriteBatch*>(child) && !dynamic_cast<const pf::ClippingNode*>(child)) continue;
        for (pf::Node* heart : child->getChildren()) {
            if (auto* sprite = dynamic_cast<pf::Sprite*>(heart)) hearts.push_back(sprite);
        }
    }
    return hearts;
}

pf::Layer* CF::createSecurityGauge() {
    const float share = securityShare();
    pf::Layer* gauge = pf::Layer::create();
    pf::Sprite* frame = createSprite(sysfile::kSecurityGaugePicture);
    const pf::Size frameSize = frame ? frame->getContentSize() : pf::Size();
    gauge->setContentSize(frameSize);
    if (frame) {
        frame->setNearestNeighbour(true);
        frame->setAnchorPoint({0, 0});
        frame->setPosition(0, 0);
        gauge->addChild(frame, 1);
    }

    const pf::Size inside(frameSize.width - 2 * kSecurityInset, frameSize.height - 2 * kSecurityInset);
    // The lower left anchor keeps the left edge in place when showFill scales the width, so the
    // fill grows to the right over the background.
    auto bar = [&](const pf::Color4B& color) {
        pf::ColorLayer* layer = pf::ColorLayer::create(color, inside.width, inside.height);
        layer->setIgnoreAnchorPointForPosition(false);
        layer->setAnchorPoint({0, 0});
        layer->setPosition(kSecurityInset, kSecurityInset);
        return layer;
    };
    gauge->addChild(bar(kSecurityBackground));
    pf::ColorLayer* fill = bar({255, 255, 255, 255});
    showFill(fill, share, kSecurityNotFull, kSecurityFull);
    gauge->addChild(fill, 0, SecurityGaugeTags::FILL);

    pf::Label* percentage = createLabelBold("　", 64);
    // Anchored at its right edge, so a longer text such as "100.0%" grows to the left and stays
    // inside the frame's right border.
    percentage->setAnchorPoint({1, 0});
    percentage->setPosition(frameSize.width - kSecurityInset, 0);
    percentage->setTextColor(kPercentageColor);
    percentage->enableOutline(kPercentageOutline, kPercentageOutlineWidth);
    showPercentage(percentage, share);
    gauge->addChild(percentage, 2, SecurityGaugeTags::PERCENTAGE);

    // This node and the next only carry a colour for stepSecurityGauge to read back.
    pf::Node* notFull = pf::Node::create();
    notFull->setColor(kSecurityNotFull);
    gauge->addChild(notFull, 0, SecurityGaugeTags::NOT_FULL_COLOR);
    pf::Node* full = pf::Node::create();
    full->setColor(kSecurityFull);
    gauge->addChild(full, 0, SecurityGaugeTags::FULL_COLOR);
    return gauge;
}

pf::Action* CF::effectSecurityGauge(pf::Node* gauge) {
    const SecurityParts parts(gauge);
    if (!parts.complete()) return nullptr;
    const float target = securityShare();
    const float shown = shownShare(parts.percentage);
    // Compares the exact share with the one rounded by the label. A share of 1/3 shown as 33.3%
    // counts as different, so an action starts and its first step lands on the target.
    if (target == shown) return nullptr;
    const float step = target > shown ? kSecurityStep : -kSecurityStep;
    // The delay comes first, so the gauge changes only after 0.01 seconds. A rise from 0.2 to 0.5
    // takes about 60 rounds; the repetition has no end of its own and relies on stepSecurityGauge
    // to stop it.
    pf::Action* animation = pf::act::repeatForever(pf::act::sequence({
        pf::act::delay(kSecurityStepSeconds),
        pf::act::callbackWithTarget([target, step](pf::Node* node) { stepSecurityGauge(node, target, step); }),
    }));
    return gauge->runAction(animation);
}
