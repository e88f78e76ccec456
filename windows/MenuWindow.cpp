#include "windows/MenuWindow.h"

MenuWindow* MenuWindow::create(pf::Node* fieldScene) { return make<MenuWindow>(fieldScene); }

bool MenuWindow::init(pf::Node* fieldScene) {
    delegate = fieldScene;
    return initWindow({0, 0, 0, 128});
}

void MenuWindow::reportClosing() {
    if (openedByEvent) continueScriptOfDelegate();
}
