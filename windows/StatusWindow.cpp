#include "windows/StatusWindow.h"

#include "data/GC.h"

StatusWindow* StatusWindow::create() {
    return make<StatusWindow>();
}

bool StatusWindow::init() { return initWindow(pf::Color4B(GC::BACKGROUND_COLOR_STATUS, 255)); }
