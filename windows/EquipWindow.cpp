#include "windows/EquipWindow.h"

EquipWindow* EquipWindow::create() { return make<EquipWindow>(); }

bool EquipWindow::init() { return initWindow({0, 0, 0, 255}); }

void EquipWindow::reportClosing() {
    if (openedByEvent) continueScriptOfDelegate();
}
