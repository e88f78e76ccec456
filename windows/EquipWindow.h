// The equipment window. Equipping comes with the game's menu windows; for now it is the empty
// modal frame that closes through its exit icon.
#pragma once

#include "windows/ModalWindow.h"

class EquipWindow : public ModalWindow {
public:
    static EquipWindow* create();
    // When a script opened the window (`openedByEvent`), closing continues it in a field scene
    // delegate.
    void setDelegate(pf::Node* node) { delegate = node; }

    bool openedByEvent = false;

protected:
    friend class ModalWindow;
    EquipWindow() = default;
    bool init();
    void reportClosing() override;
};
