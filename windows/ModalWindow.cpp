#include "windows/ModalWindow.h"

#include <typeinfo>

#include "data/RunningGame.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/input/EventDispatcher.h"
#include "platform/input/Menu.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Touch.h"
#include "toolkit/Labels.h"
#include "toolkit/MenuAtlas.h"
#include "toolkit/Playback.h"
#include "windows/IconButton.h"

namespace {

constexpr float kBarHeight = 100;
constexpr float kLineHeight = 2;
constexpr float kIconDrop = 25;  // bar icons stand this far below the bar's top edge
constexpr int kBarOrder = 100;

int setUpFailures = 0;

pf::ColorLayer* solidLayer(const pf::Color3B& color, float width, float height) {
    return pf::ColorLayer::create(pf::Color4B(color, 255), width, height);
}

}  // namespace

void ModalWindow::failNextSetUps(int count) { setUpFailures = count; }

bool ModalWindow::initWindow(const pf::Color4B& color, BottomBar bar) {
    if (setUpFailures > 0) {
        --setUpFailures;
        return false;
    }
    const pf::Size visible = pf::Director::instance().getVisibleSize();
    if (!initWithColor(color, visible.width, visible.height)) return false;
    pf::TouchListener* listener = pf::TouchListener::create();
    listener->setSwallowTouches(true);
    listener->onBegan = [](const pf::Touch&) { return true; };
    pf::Director::instance().getEventDispatcher().addTouchListener(listener, this);
    menuAtlas::load();
    addBottomBar(bar);
    return true;
}

void ModalWindow::addBottomBar(BottomBar look) {
    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    const float width = getContentSize().width;
    const bool framed = look == BottomBar::GameColours;
    pf::ColorLayer* bar = solidLayer(framed ? game.map_menu_color : pf::Color3B::black(), width, kBarHeight);
    bar->setPosition(0, 0);
    addChild(bar, kBarOrder);
    if (framed) {
        pf::ColorLayer* line = solidLayer(game.map_frame_color, width, kLineHeight);
        line->setPosition(0, kBarHeight - 2 * kLineHeight);
        bar->addChild(line);
    }

    pf::Sprite* exitIcon = CF::createMenuIcon(GC::MENU_EXIT_PATH, GC::MENU_EXIT_NAME);
    if (!exitIcon) return;
    exitIcon->setPosition(CF::getMenuPositionX(1), kBarHeight - kIconDrop);
    bar->addChild(exitIcon, 1);
    pf::Menu* menu = pf::Menu::create({windowbar::createIconButton(*exitIcon, [this](pf::MenuItem*) { exitWindow(); })});
    menu->setPosition(0, 0);
    bar->addChild(menu, 1);
}

Dungeon* ModalWindow::asFieldScene(pf::Node* node) {
    if (!node || typeid(*node) != typeid(Dungeon)) return nullptr;
    return static_cast<Dungeon*>(node);
}

void ModalWindow::continueScriptOfDelegate() {
    if (Dungeon* field = asFieldScene(delegate)) field->feedBackEvent();
}

void ModalWindow::exitWindow() {
    // The report may remove the window (a script that ends tidies the field), so it is kept
    // alive until it has taken itself out.
    pf::RefPtr<ModalWindow> keep(this);
    CF::playSystemEffect(closingSound());
    reportClosing();
    removeFromParent();
}
