// The backlog window: what the player has read. The list of entries comes with the message
// presentation; for now it is the empty modal frame that closes through its exit icon.
#pragma once

#include <string>

#include "data/GameRecords.h"
#include "windows/ModalWindow.h"

class BackLogWindow : public ModalWindow {
public:
    using BacklogType = STRUCT_BACKLOG::Type;

    // Appends an entry to the running game's history (nothing while no game runs); the oldest
    // entries go while the history is longer than STRUCT_BACKLOG::MAX_ENTRIES.
    static void addBacklog(const std::string& text, int type, const std::string& font, float scale,
                           const pf::Color3B& textColor, const pf::Color3B& windowColor,
                           const pf::Color3B& frameColor, int alignment);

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
