#include "present/BackLogWindow.h"

BackLogWindow* BackLogWindow::create() { return make<BackLogWindow>(); }

bool BackLogWindow::init() { return initWindow({34, 34, 34, 220}); }

void BackLogWindow::reportClosing() {
    if (openedByEvent) continueScriptOfDelegate();
}
