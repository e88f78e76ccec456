#include "windows/AchievementWindow.h"

#include "data/GC.h"

AchievementWindow* AchievementWindow::create() {
    return make<AchievementWindow>();
}

bool AchievementWindow::init() { return initWindow(pf::Color4B(GC::BACKGROUND_COLOR_ACHIEVEMENT, 255)); }
