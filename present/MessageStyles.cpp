#include "field/Dungeon.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Sprite.h"
#include "toolkit/Labels.h"

namespace {

template <class NodeT>
void removeAndForget(NodeT*& node) {
    if (node) node->removeFromParent();
    node = nullptr;
}

}  // namespace

void Dungeon::STRUCT_MESSAGE_TACHIE_DATA::reset() {
    removeAndForget(left);
    removeAndForget(center);
    removeAndForget(right);
    const std::string none;
    set(none, none, none, none);
    removeAndForget(backgroundLayer);
    backgroundColor = pf::Color4B(0, 0, 0, 128);
}

void Dungeon::STRUCT_MESSAGE_TACHIE_DATA::set(const std::string& source_, const std::string& direction_,
                                              const std::string& position_, const std::string& moves_) {
    source = source_;
    direction = direction_;
    position = position_;
    moves = moves_;
}

void Dungeon::STRUCT_MESSAGE_SET::reset() {
    letterInterval = 0.03f;
    font = CF::kRegularFontFile;
    fadeUnit = 1.0f;
    scale = baseScale;
    textColor = CF::kTextColor;
    alignment = 1;
    windowColor = pf::Color3B(34, 34, 34);
    windowOpacity = 230;
    frameColor = pf::Color3B(235, 231, 215);
    backgroundTime = 2.0f;
    autoPageTime = 0;
    pageLockTime = 0;
    pages.clear();
    letters.clear();
    pageIndex = 0;
    isRunning = isTelopRunning = isEffecting = isSkipped = isLeadingNewLine = isKeepLayer = false;
    textTag = cursorTag + 1;
    tachie.reset();
}
