// The menu screen. Its grid of entries comes with the game's menu windows; for now it is the
// empty modal frame that closes through its exit icon.
#pragma once

#include "toolkit/SystemFiles.h"
#include "windows/ModalWindow.h"

class MenuWindow : public ModalWindow {
public:
    // The field scene that opens it; closing continues its script when `openedByEvent` is set.
    static MenuWindow* create(pf::Node* fieldScene);

    bool openedByEvent = false;

protected:
    friend class ModalWindow;
    MenuWindow() = default;
    bool init(pf::Node* fieldScene);
    void reportClosing() override;
    const char* closingSound() const override { return sysfile::kMenuCloseSound; }
};
