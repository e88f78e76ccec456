#include "title/SimpleSaveWindow.h"

#include "toolkit/Labels.h"

SimpleSaveWindow* SimpleSaveWindow::create() { return make<SimpleSaveWindow>(); }

bool SimpleSaveWindow::init() { return initWindow({CF::kDarkColor, 220}); }
