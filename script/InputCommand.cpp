// "#ユーザー入力:": the text-input window over the field, and the jump button that leaves the
// question, moved into the top-left corner above it.
#include <string>

#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/services/Log.h"
#include "present/InputWindow.h"
#include "text/TagString.h"
#include "toolkit/Window.h"

namespace {

constexpr const char* kJumpButtonTag = "#ジャンプボタン:";
constexpr float kJumpButtonSlideSeconds = 0.07f;

// The keys of the question; absent keys keep the window's defaults.
InputWindow::STRUCT_INPUT_SET readQuestion(const std::string& part) {
    // An absent key gives empty text, and the readers below take that as "not given". The lambda
    // refers to the part instead of copying it, so it must stay inside this function.
    auto value = [&part](const char* key) { return CF::getTagValue(part, key, "\n"); };
    auto colorOr = [&value](const char* key, const pf::Color3B& fallback) {
        const std::string text = value(key);
        return text.empty() ? fallback : CF::toColor(text);
    };
    // An absent key means fully opaque. The number is made unsigned before the mask, so 300
    // becomes 44 and -1 becomes 255.
    auto opacityOr255 = [&value](const char* key) {
        const std::string text = value(key);
        // Out-of-range opacities keep their lowest eight bits.
        return text.empty() ? uint8_t(255) : uint8_t(unsigned(CF::toInt(text)) & 0xFF);
    };
    InputWindow::STRUCT_INPUT_SET set;
    set.variableName = value("変数:");
    const std::string maxLength = value("最大文字数:");
    // Set only when given, since converting empty text would overwrite the window's own limit.
    if (!maxLength.empty()) set.maxLength = CF::toInt(maxLength);
    set.defaultText = value("デフォルト文字:");
    set.textColor = CF::toColor(value("文字色:"));
    set.placeholder = value("プレースホルダー:");
    set.placeholderColor = colorOr("プレースホルダー色:", set.placeholderColor);
    // The title ends at "$" and not at the line's end, so it can hold line breaks.
    set.title = CF::getTagValue(part, "タイトル:", "$");
    set.titleColor = CF::toColor(value("タイトル色:"));
    set.backdropColor = colorOr("背景色:", set.backdropColor);
    set.backdropOpacity = opacityOr255("背景透明:");
    set.windowColor = colorOr("ウインドウ色:", set.windowColor);
    set.windowOpacity = opacityOr255("ウインドウ透明:");
    set.allowEmpty = value("未入力許可:") == "する";
    return set;
}

}  // namespace

// Once the window is up, this method does not call feedBackEvent, so the script stays at the
// question.
void Dungeon::runEventInputUser(const std::string& line) {
    const std::string question = CF::eraseTagRight(line, kJumpButtonTag);
    const std::string jumpPart = CF::eraseTagLeft(line, kJumpButtonTag);

    InputWindow* window = InputWindow::create(this, visibleSize, readQuestion(question));
    if (!window) {
        pf::Log::write("#ユーザー入力: the input window cannot be made; the script goes on");
        feedBackEvent();
        return;
    }
    addChild(window, Z_WINDOW, TAG_TEXT_INPUT_WINDOW);
    window->setPosition(0, 0);
    if (jumpPart.empty() || !hudLayer) return;
    // The split above took the keyword off, and doJumpButton is given it back in front.
    doJumpButton(kJumpButtonTag + jumpPart);
    // The buttons draw above the window, which has the same drawing order.
    reorderChild(hudLayer, Z_WINDOW);
    moveJumpButtonToTopLeft();
}

void Dungeon::moveJumpButtonToTopLeft() {
    // The caller has already checked hudLayer, which is used here without a test.
    auto* panel = dynamic_cast<Window*>(hudLayer->getChildByTag(TAG_JUMP_BUTTONS));
    if (!panel) return;
    const pf::Size size = panel->getContentSize();
    const float y = visibleSize.height - size.height;
    // An earlier action still moving the panel would pull against the slide started below.
    panel->stopAllActions();
    panel->setPosition(-size.width, y);
    // With a border of 4 and a margin of 6, the panel slides from one width left of the edge to x
    // = -10.
    panel->runAction(pf::act::moveTo(kJumpButtonSlideSeconds, {-float(panel->param.border + panel->param.margin), y}));
}
