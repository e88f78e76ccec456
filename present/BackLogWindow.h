// The backlog window: what the player has read. The list of entries comes with the message
// presentation; for now it is the empty modal frame that closes through its exit icon.
#pragma once

#include "windows/ModalWindow.h"

class BackLogWindow : public ModalWindow {
public:
    static BackLogWindow* create();
    // When a script opened the window (`openedByEvent`), closing continues it in a field scene
    // delegate.
    void setDelegate(pf::Node* node) { delegate = node; }

    bool openedByEvent = false;

protected:
    friend class ModalWindow;
    BackLogWindow() = default;
    bool init();
    void reportClosing() override;
};
