/*
 * Turns the "key:value" lines of a style command into changes to a style record. The parser first
 * collects the value of each known key and then applies them in a fixed order, so later keys can
 * override earlier ones and the default key has the last word. One parser serves the message,
 * backlog and telop records; each command passes its own record and then calls `feedBackEvent`.
 * The resets give a record its starting values, and they also take the portraits it holds out of
 * the scene.
 */
#include <array>
#include <cmath>
#include <cstdint>

#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Sprite.h"
#include "toolkit/Labels.h"
#include "text/TagString.h"

namespace {

template <class NodeT>
void removeAndForget(pf::RefPtr<NodeT>& node) {
    if (node) node->removeFromParent();
    node.reset();
}

// The style keys in the order they are applied. "立ち絵:", "背景色:" and "背景透明:" end longer
// keys ("既存立ち絵:", "立ち絵背景色:", "立ち絵背景透明:"), so they count only at a line start.
enum Key : size_t {
    SPEED,
    FONT,
    TEXT_SIZE,
    TEXT_COLOR,
    ALIGNMENT,
    WINDOW_COLOR,
    WINDOW_OPACITY,
    FRAME_COLOR,
    BACKGROUND_COLOR,
    BACKGROUND_OPACITY,
    BACKGROUND_TIME,
    AUTO_PAGE,
    PAGE_LOCK,
    APPEND,
    TACHIE_SOURCE,
    TACHIE_DIRECTION,
    TACHIE_POSITION,
    TACHIE_MOVES,
    TACHIE_BACKGROUND_COLOR,
    TACHIE_BACKGROUND_OPACITY,
    DEFAULT,
    KEY_COUNT
};

// Indexed by `Key`, so both lists must change together. One string too few would still compile and
// leave a null pointer in the last place.
constexpr std::array<const char*, KEY_COUNT> kKeys = {
    "スピード:", "フォント:", "文字サイズ:", "文字色:", "文字揃え:", "ウインドウ色:", "ウインドウ透明:",
    "フレーム色:", "\n背景色:", "\n背景透明:", "背景表示:", "自動改ページ:", "改ページ禁止:", "追記:",
    "\n立ち絵:", "立ち絵向き:", "立ち絵位置:", "既存立ち絵:", "立ち絵背景色:", "立ち絵背景透明:", "デフォルト:",
};

// Text size s shows at trunc(s x 0.25 x 100) / 100, worked in single precision.
float scaleOfTextSize(float size) { return std::trunc(size * 0.25f * 100.0f) / 100.0f; }

// An empty value leaves the member alone, so a key with nothing after it counts as a key not
// given.
void setIfGiven(float& member, const std::string& value) {
    if (!value.empty()) member = CF::toFloat(value);
}

void setIfGiven(int& member, const std::string& value) {
    if (!value.empty()) member = CF::toInt(value);
}

void setIfGiven(pf::Color3B& member, const std::string& value) {
    if (!value.empty()) member = CF::toColor(value);
}

}  // namespace

// Copies of a record share their nodes, so resetting one copy takes the portraits off the screen
// for the others too.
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
    windowColor = CF::kDarkColor;
    windowOpacity = 230;
    frameColor = CF::kTextColor;
    backgroundTime = 2.0f;
    autoPageTime = 0;
    pageLockTime = 0;
    pages.clear();
    letters.clear();
    pageIndex = 0;
    isRunning = isTelopRunning = isEffecting = isSkipped = isLeadingNewLine = isKeepLayer = false;
    // Text labels and the cursor are children of the same layer and are found by tag, so text tags
    // start just above the cursor's.
    textTag = cursorTag + 1;
    tachie.reset();
}

// Keys not given keep the record's present style, except the append flag and the four portrait
// texts, which are overwritten on each call.
void Dungeon::setMessageSet(const std::string& text, STRUCT_MESSAGE_SET* set) {
    if (!set) return;
    std::array<std::string, KEY_COUNT> value;
    for (size_t key = 0; key < KEY_COUNT; ++key) value[key] = CF::getTagValue(text, kKeys[key], "\n");

    if (!value[SPEED].empty()) set->letterInterval = set->fadeUnit = CF::toFloat(value[SPEED]);
    if (!value[FONT].empty()) set->font = value[FONT];
    // Size 1.5 gives 37.5, cut to 37, so a scale of 0.37.
    if (!value[TEXT_SIZE].empty()) set->scale = scaleOfTextSize(CF::toFloat(value[TEXT_SIZE]));
    if (!value[TEXT_COLOR].empty()) {
        std::string color = value[TEXT_COLOR];
        CF::conversionString(color);
        set->textColor = CF::toColor(color);
    }
    if (value[ALIGNMENT] == "左") set->alignment = 0;
    if (value[ALIGNMENT] == "中央") set->alignment = 1;
    if (value[ALIGNMENT] == "右") set->alignment = 2;
    setIfGiven(set->windowColor, value[WINDOW_COLOR]);
    setIfGiven(set->windowOpacity, value[WINDOW_OPACITY]);
    setIfGiven(set->frameColor, value[FRAME_COLOR]);
    // Writes the same member as the window colour key above, so this one wins when a text gives
    // both; the opacity below works likewise.
    setIfGiven(set->windowColor, value[BACKGROUND_COLOR]);
    setIfGiven(set->windowOpacity, value[BACKGROUND_OPACITY]);
    setIfGiven(set->backgroundTime, value[BACKGROUND_TIME]);
    setIfGiven(set->autoPageTime, value[AUTO_PAGE]);
    setIfGiven(set->pageLockTime, value[PAGE_LOCK]);
    set->isAppend = value[APPEND] == "する";
    set->tachie.set(value[TACHIE_SOURCE], value[TACHIE_DIRECTION], value[TACHIE_POSITION], value[TACHIE_MOVES]);
    pf::Color4B& background = set->tachie.backgroundColor;
    // The colour key keeps the present alpha and the opacity key changes nothing but alpha, so
    // either can be given alone.
    if (!value[TACHIE_BACKGROUND_COLOR].empty()) background = pf::Color4B(CF::toColor(value[TACHIE_BACKGROUND_COLOR]), background.a);
    if (!value[TACHIE_BACKGROUND_OPACITY].empty())
        background.a = static_cast<std::uint8_t>(CF::toInt(value[TACHIE_BACKGROUND_OPACITY]));
    // Comes last, so it undoes the other keys of the same text; the append flag survives because
    // the reset leaves it out.
    if (value[DEFAULT] == "はい") set->reset();
}

void Dungeon::runEventMessageSet(const std::string& line) {
    setMessageSet(line, &messageSet);
    feedBackEvent();
}

void Dungeon::runEventBackLogSet(const std::string& line) {
    setMessageSet(line, &backLogSet);
    feedBackEvent();
}

void Dungeon::runEventTelopSet(const std::string& line) {
    setMessageSet(line, &telopSet);
    feedBackEvent();
}
