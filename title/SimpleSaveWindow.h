// The field's quick-save window. Saving, loading and the way back to the title come with the
// title screens and save slots; for now it is the empty modal frame that closes through its
// exit icon.
#pragma once

#include "windows/ModalWindow.h"

class SimpleSaveWindow : public ModalWindow {
public:
    static SimpleSaveWindow* create();
    // When the window closes and the node is the field scene, the waiting script goes on.
    void setDelegate(pf::Node* node) { delegate = node; }

protected:
    friend class ModalWindow;
    SimpleSaveWindow() = default;
    bool init();
    void reportClosing() override { continueScriptOfDelegate(); }
};
