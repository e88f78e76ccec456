#include "windows/QuestWindow.h"

QuestWindow* QuestWindow::create() {
    return make<QuestWindow>();
}

bool QuestWindow::init() { return initWindow({78, 74, 65, 255}); }
