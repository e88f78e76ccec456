// The quests window. Its contents come with the game's menu windows; for now it is the empty
// modal frame that closes through its exit icon.
#pragma once

#include "windows/ModalWindow.h"

class QuestWindow : public ModalWindow {
public:
    // Null when its set-up fails.
    static QuestWindow* create();
    // When the window closes and the node is the field scene, the waiting script goes on.
    void setDelegate(pf::Node* node) { delegate = node; }

protected:
    friend class ModalWindow;
    QuestWindow() = default;
    bool init();
    void reportClosing() override { continueScriptOfDelegate(); }
};
