// What every game window on the frame (windows/WindowFrame.h) shares: the colour layer that
// claims every touch, the opener it reports to, closing as its exit icon closes it, and the
// destructor that takes the listener, the timed updates and the children away. A window that
// lists rows in the engine's table view is a `ListWindow`: it is the table's data source and
// delegate, and states only how a row's cell is built, refreshed and highlighted.
#pragma once

#include <new>
#include <utility>

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/widgets/TableView.h"
#include "windows/WindowFrame.h"

class CTableView;

namespace pf {
class TouchListener;
}

class GameWindow : public pf::ColorLayer {
public:
    ~GameWindow() override;

    // Closes the window as its exit icon does.
    virtual void exitWindow() = 0;

    void setDelegate(pf::Node* node) { delegate = node; }

    pf::Node* delegate = nullptr;  // the opener the closing report goes to; not owned

protected:
    GameWindow() = default;

    // Allocates a W and runs `init` on it; null when either fails.
    template <class W, class Init>
    static W* make(W* allocated, Init init) {
        if (!allocated) return nullptr;
        return pf::autoreleasedIfInitialised(allocated, std::move(init));
    }

    // The frame's colour layer and the touch listener the destructor takes away; false when
    // the frame cannot be set up.
    bool initFrame(const pf::Color4B& fill, windowframe::TouchHandlers handlers = {});

    // Held, so that the destructor can still take it from the dispatcher after the removal from
    // the parent has dropped the dispatcher's own reference.
    pf::RefPtr<pf::TouchListener> touchListener;
};

class ListWindow : public GameWindow, public pf::TableViewDataSource, public pf::TableViewDelegate {
public:
    // A reused cell is refreshed with the row's contents, a new one built for it.
    pf::TableViewCell* tableCellAtIndex(pf::TableView* table, ssize_t index) override;
    // The row's highlight shows while a finger is on it.
    void tableCellHighlight(pf::TableView* table, pf::TableViewCell* cell) override;
    void tableCellUnhighlight(pf::TableView* table, pf::TableViewCell* cell) override;

    CTableView* tableView = nullptr;  // a child of the window

protected:
    ListWindow() = default;

    virtual void buildCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) = 0;
    virtual void refreshCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) = 0;
    // The part a finger on the row lights; null where rows have none.
    virtual pf::Node* highlightOf(pf::TableViewCell*) const { return nullptr; }
};
