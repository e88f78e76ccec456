// The item window. Its list and item use come with the game's menu windows; for now it is the
// empty modal frame that closes through its exit icon and reports as the full window will.
#pragma once

#include "windows/ModalWindow.h"

class ItemWindow : public ModalWindow {
public:
    static ItemWindow* create();
    // On closing, a field scene delegate refreshes its item badges and, when a script opened
    // the window, continues that script.
    void setDelegate(pf::Node* node) { delegate = node; }

    bool openedByEvent = false;

protected:
    friend class ModalWindow;
    ItemWindow() = default;
    bool init();
    void reportClosing() override;
};
