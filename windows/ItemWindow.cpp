#include "windows/ItemWindow.h"

#include "data/GC.h"
#include "field/Dungeon.h"

ItemWindow* ItemWindow::create() { return make<ItemWindow>(); }

bool ItemWindow::init() { return initWindow(pf::Color4B(GC::BACKGROUND_COLOR_ITEM, 255)); }

void ItemWindow::reportClosing() {
    Dungeon* field = asFieldScene(delegate);
    if (!field) return;
    field->feedBackItem();
    if (openedByEvent) field->feedBackEvent();
}
