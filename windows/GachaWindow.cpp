#include "windows/GachaWindow.h"

#include "field/Dungeon.h"

GachaWindow* GachaWindow::create(pf::Node* fieldScene) { return make<GachaWindow>(fieldScene); }

bool GachaWindow::init(pf::Node* fieldScene) {
    delegate = fieldScene;
    return initWindow({0, 0, 0, 255});
}

void GachaWindow::reportClosing() {
    Dungeon* field = asFieldScene(delegate);
    if (!field) return;
    field->feedBackGacha();
    if (openedByEvent) field->feedBackEvent();
}
