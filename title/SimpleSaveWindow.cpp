#include "title/SimpleSaveWindow.h"

SimpleSaveWindow* SimpleSaveWindow::create() { return make<SimpleSaveWindow>(); }

bool SimpleSaveWindow::init() { return initWindow({34, 34, 34, 220}); }
