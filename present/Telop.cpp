// The telop: a full-screen colour layer on the HUD layer that fades in, page texts that fade in
// above the bottom band and out again on a tap, and the layer fading away before the script
// goes on.
#include <cmath>
#include <cstdint>

#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "present/BackLogWindow.h"

namespace {

// The text's top stands this far above the bottom band, plus one and a half lines of the base
// text size.
constexpr float kTextRaise = 160;

}  // namespace

float Dungeon::popUpTelopLayer() {
    telopSet.isEffecting = true;
    if (!hudLayer || hudLayer->getChildByTag(TAG_TELOP_LAYER)) return 0;
    pf::ColorLayer* layer =
        pf::ColorLayer::create(pf::Color4B(telopSet.windowColor, 255), visibleSize.width, visibleSize.height);
    hudLayer->addChild(layer, 0, TAG_TELOP_LAYER);
    layer->setPosition(0, 0);
    layer->setOpacity(0);
    layer->runAction(pf::act::fadeTo(telopSet.backgroundTime, static_cast<std::uint8_t>(telopSet.windowOpacity)));
    return telopSet.backgroundTime;
}

void Dungeon::effectTelop(const std::string& page) {
    // A page due after a jump button or the end of the script cut the telop short.
    if (!telopSet.isTelopRunning) return;
    if (telopSet.isAppend) ++telopSet.textTag;
    telopSet.isEffecting = true;
    pf::Node* layer = hudLayer ? hudLayer->getChildByTag(TAG_TELOP_LAYER) : nullptr;
    if (!layer) {
        popDownTelopLayer();
        feedBackEvent();
        return;
    }
    // Every page but an appended one replaces the texts on the layer.
    if (!telopSet.isAppend) removeTelopMessage();

    if (telopSet.isAppend) {
        telopSet.isAppend = false;
        appendToNewestBacklog(page, telopSet.isLeadingNewLine);
        telopSet.isLeadingNewLine = false;
    } else {
        BackLogWindow::addBacklog(page, STRUCT_BACKLOG::TELOP, telopSet.font, telopSet.scale, telopSet.textColor,
                                  telopSet.windowColor, telopSet.frameColor, telopSet.alignment);
    }

    pf::Label* label = createTextLabel(page, telopSet);
    layer->addChild(label, 0, telopSet.textTag);
    label->setAnchorPoint({0.5f, 1});
    label->setHorizontalAlignment(static_cast<pf::TextAlign>(telopSet.alignment));
    label->setPosition(visibleSize.width * 0.5f,
                       bottomBandTop() + kTextRaise + std::trunc(telopSet.baseScale * 64 * 1.5f));
    label->setOpacity(0);

    const float half = telopSet.fadeUnit * 0.5f;
    label->runAction(pf::act::sequence({
        pf::act::delay(half),
        pf::act::fadeIn(half + telopSet.autoPageTime),
        pf::act::callback([this] {
            if (telopSet.autoPageTime != 0) {
                nextTelop();
            } else {
                telopSet.isEffecting = false;
            }
        }),
    }));
}

void Dungeon::nextTelop() {
    if (telopSet.pageIndex < int(telopSet.pages.size())) {
        effectTelop(telopSet.pages[size_t(telopSet.pageIndex)]);
        ++telopSet.pageIndex;
        return;
    }
    // The line's keys are undone; an appended telop follows the newest text.
    const int newestTag = telopSet.textTag;
    if (telopSet.isKeepLayer) {
        telopSet = savedTelopSet;
        telopSet.textTag = newestTag;
        // Held until the next telop takes the layer over: taps do not reach the map meanwhile.
        telopSet.isTelopRunning = telopSet.isEffecting = true;
        feedBackEvent();
        return;
    }
    const float closing = popDownTelopLayer();
    telopSet = savedTelopSet;
    telopSet.isTelopRunning = telopSet.isEffecting = true;
    if (nextFuncs.empty()) nextFuncs.push_back([this] { runNextEvent(); });
    pf::Action* close = runAction(pf::act::sequence({pf::act::delay(closing), pf::act::callback([this] {
                                                         telopSet.isTelopRunning = telopSet.isEffecting = false;
                                                         isTouchLocked = false;
                                                         runNextFuncs();
                                                     })}));
    close->setTag(ACTION_TAG_SCRIPT_WAIT);
}

void Dungeon::removeTelopMessage() {
    pf::Node* layer = hudLayer ? hudLayer->getChildByTag(TAG_TELOP_LAYER) : nullptr;
    if (!layer) return;
    const float half = telopSet.fadeUnit * 0.5f;
    for (pf::Node* text : layer->getChildren()) {
        text->runAction(pf::act::sequence({pf::act::fadeOut(half), pf::act::removeSelf()}));
    }
}

float Dungeon::popDownTelopLayer() {
    telopSet.isEffecting = true;
    const float half = telopSet.fadeUnit * 0.5f;
    if (pf::Node* layer = hudLayer ? hudLayer->getChildByTag(TAG_TELOP_LAYER) : nullptr) {
        removeTelopMessage();
        layer->runAction(pf::act::sequence({
            pf::act::delay(half),
            pf::act::fadeTo(telopSet.backgroundTime, 0),
            pf::act::callbackWithTarget([](pf::Node* node) {
                node->removeAllChildren();
                node->removeFromParent();
            }),
        }));
    }
    return half + telopSet.backgroundTime;
}
