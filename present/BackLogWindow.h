// The backlog window: what the player has read, one cell per entry in the look it was shown in,
// oldest at the top, opened at the newest. It shows the history as it was when it was built.
#pragma once

#include <string>
#include <vector>

#include "data/GameRecords.h"
#include "windows/ModalWindow.h"

namespace pf {
class ListView;
}

class BackLogWindow : public ModalWindow {
public:
    using BacklogType = STRUCT_BACKLOG::Type;

    // Appends an entry to the running game's history (nothing while no game runs); the oldest
    // entries go while the history is longer than STRUCT_BACKLOG::MAX_ENTRIES.
    static void addBacklog(const std::string& text, int type, const std::string& font, float scale,
                           const pf::Color3B& textColor, const pf::Color3B& windowColor,
                           const pf::Color3B& frameColor, int alignment);

    static BackLogWindow* create();

    // The cell of one entry, as wide as the list; a neighbour of kind NONE stands for none, and
    // the entry's own kind and colour then take its place.
    pf::Node* createCell(const STRUCT_BACKLOG& entry, const STRUCT_BACKLOG& next,
                         const STRUCT_BACKLOG& previous) const;

    // When a script opened the window, closing continues it in a field scene delegate.
    bool openedByEvent = false;
    pf::ListView* listView = nullptr;  // a child of the window

protected:
    BackLogWindow() = default;
    bool init();
    void reportClosing() override;

private:
    void listEntries(const std::vector<STRUCT_BACKLOG>& backlog);
};
