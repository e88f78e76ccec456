// The gacha window. The draws come with the game's menu windows; for now it is the empty modal
// frame that closes through its exit icon and reports as the full window will.
#pragma once

#include "windows/ModalWindow.h"

class GachaWindow : public ModalWindow {
public:
    // The field scene that opens it: on closing it refreshes its life display and, when a
    // script opened the window (`openedByEvent`), continues that script.
    static GachaWindow* create(pf::Node* fieldScene);

    bool openedByEvent = false;

protected:
    friend class ModalWindow;
    GachaWindow() = default;
    bool init(pf::Node* fieldScene);
    void reportClosing() override;
};
