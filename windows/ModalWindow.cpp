#include "windows/ModalWindow.h"

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Ref.h"
#include "toolkit/Playback.h"
#include "windows/WindowFrame.h"

void ModalWindow::failNextSetUps(int count) { windowframe::failNextSetUps(count); }

bool ModalWindow::initWindow(const pf::Color4B& color, BottomBar look) {
    if (!initFrame(color)) return false;
    const bool framed = look == BottomBar::GameColours;
    pf::ColorLayer* bar = windowframe::addBottomBar(*this, framed);
    if (!framed) bar->setColor(pf::Color3B::black());
    windowframe::addExitIcon(*bar, [this](pf::MenuItem*) { exitWindow(); });
    return true;
}

Dungeon* ModalWindow::asFieldScene(pf::Node* node) { return windowframe::fieldSceneOf(node); }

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
