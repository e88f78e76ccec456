/*
 * Builds the modal window as one root layer holding up to three tagged children: a dim full-screen
 * menu, a message panel and a bar of buttons. createConfirmWindow puts them together back to
 * front, and the helpers above it make the panels, the captions and the touch areas. Captions and
 * buttons are separate nodes laid over each other, the caption in a panel's content layer and the
 * button in its background layer. No state is kept here: a tap goes straight to the caller's
 * call-back.
 */
#include "text/ShownTexts.h"
#include "toolkit/ConfirmWindow.h"

#include <vector>

#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "toolkit/Labels.h"
#include "toolkit/Window.h"

namespace {

const pf::Color4B kPanelColor(CF::kDarkColor, 240);
constexpr uint8_t kPanelBackgroundOpacity = 250;
const pf::Color4B kDimColor(0, 0, 0, 128);
constexpr float kMessageHeight = 200;
constexpr float kMessageY = 122;
// The text stands this much above the message panel's centre.
constexpr float kTextRaise = 11;
// Taken from the width as a whole, so the bar ends 16 short of the screen on either side.
constexpr float kBarInset = 32;
constexpr float kBarHeight = 44;
// Puts the middle of the bar, 100 + 44 / 2 = 122, on the lower edge of the message panel
// (kMessageY), so that the two overlap by half the bar's height.
constexpr float kBarY = 100;
constexpr float kUnfoldSeconds = 0.07f;

// An invisible button that lights up while pressed.
pf::MenuItem* createButton(const pf::Size& size, const pf::Vec2& position, int tag,
                           const pf::MenuItem::Callback& callback) {
    pf::MenuItem* item = pf::ImageMenuItem::create(
        pf::ColorLayer::create({255, 255, 255, 0}, size.width, size.height),
        pf::ColorLayer::create({255, 255, 255, 128}, size.width, size.height), callback);
    item->setTag(tag);
    item->setPosition(position);
    return item;
}

void addCaption(Window* bar, const char* text, const pf::Vec2& position) {
    pf::Label* caption = CF::createLabel(text, 64);
    caption->setPosition(position);
    bar->contentLayer->addChild(caption, 1);
}

Window* createPanel(float width, float height) {
    Window* panel = Window::create(kPanelColor, width, height, Window::FRAME_THIN);
    panel->backgroundLayer->setOpacity(kPanelBackgroundOpacity);
    return panel;
}

// Needs at least one call-back that is set; createConfirmWindow checks this before calling. Which
// of them are set decides between two half-width buttons and a single full-width one.
Window* createButtonBar(float visibleWidth, const pf::MenuItem::Callback& onYes,
                        const pf::MenuItem::Callback& onNo, int tag) {
    const float width = visibleWidth - kBarInset;
    Window* bar = createPanel(width, kBarHeight);
    bar->setPosition(visibleWidth / 2 - width / 2, kBarY);
    const float m = float(bar->param.margin);
    const pf::Size face = bar->backgroundLayer->getContentSize();

    std::vector<pf::MenuItem*> buttons;
    if (onYes && onNo) {
        const pf::Size half(face.width / 2, face.height);
        struct Choice {
            const char* caption;
            float share;  // of the bar's width, at the choice's centre
            const pf::MenuItem::Callback& callback;
        };
        for (const Choice& choice : {Choice{shownText::kYes, 0.25f, onYes}, Choice{shownText::kNo, 0.75f, onNo}}) {
            // With a visible width of 320 the bar is 288 wide, so the two centres lie at 72 and
            // 216, less the margin m.
            const pf::Vec2 at(width * choice.share - m, kBarHeight * 0.5f - m);
            addCaption(bar, choice.caption, at);
            buttons.push_back(createButton(half, at, tag, choice.callback));
        }
    } else {
        const pf::Vec2 at(width / 2, kBarHeight / 2);
        addCaption(bar, shownText::kOk, at);
        buttons.push_back(createButton(face, at - pf::Vec2(0, m), tag, onYes ? onYes : onNo));
    }
    pf::Menu* menu = pf::Menu::create(buttons);
    menu->setPosition(0, 0);
    bar->backgroundLayer->addChild(menu);

    // The bar starts flat and grows to its full height; without the action it would stay
    // invisible.
    bar->setScaleY(0);
    bar->runAction(pf::act::scaleTo(kUnfoldSeconds, 1, 1));
    return bar;
}

}  // namespace

pf::Layer* CF::createConfirmWindow(const pf::Color3B& color, const std::string& text,
                                   const pf::MenuItem::Callback& onBackground,
                                   const pf::MenuItem::Callback& onYes,
                                   const pf::MenuItem::Callback& onNo, int tag) {
    const pf::Size visible = pf::Director::instance().getVisibleSize();
    pf::Layer* root = pf::Layer::create();
    root->setPosition(0, 0);

    // The item has no pressed picture, so a tap on the dim area gives no visible sign.
    pf::MenuItem* dim = pf::ImageMenuItem::create(
        pf::ColorLayer::create(kDimColor, visible.width, visible.height), nullptr, onBackground);
    dim->setTag(CONFIRM_BACKGROUND_TAG);
    dim->setPosition(visible.width / 2, visible.height / 2);
    pf::Menu* dimMenu = pf::Menu::create({dim});
    dimMenu->setPosition(0, 0);
    root->addChild(dimMenu, 0, CONFIRM_BACKGROUND_TAG);

    Window* message = createPanel(visible.width, kMessageHeight);
    message->setPosition(0, kMessageY);
    // Recolours the message panel only; the button bar keeps the colour of kPanelColor.
    message->backgroundLayer->setColor(color);
    pf::Label* label = createLabel(text, 64);
    label->setPosition(visible.width / 2, kMessageHeight / 2 + kTextRaise);
    message->contentLayer->addChild(label);
    root->addChild(message, 0, CONFIRM_MESSAGE_TAG);

    // Without a bar, onBackground is the only call-back left through which a tap can close the
    // window.
    if (onYes || onNo) root->addChild(createButtonBar(visible.width, onYes, onNo, tag), 0, CONFIRM_BUTTONS_TAG);
    return root;
}
