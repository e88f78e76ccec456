/*
 * Hands a window's set-up and teardown to the shared frame helpers and keeps the touch listener
 * between the two. For list windows it also fills table rows, either from a recycled cell or from
 * a new one.
 */
#include "windows/GameWindow.h"

#include "platform/core/Director.h"
#include "platform/input/Touch.h"
#include "platform/widgets/TableView.h"

GameWindow::~GameWindow() { windowframe::releaseFrame(*this, touchListener.get()); }

bool GameWindow::initFrame(const pf::Color4B& fill, windowframe::TouchHandlers handlers) {
    touchListener = windowframe::initFrame(*this, fill, std::move(handlers));
    return touchListener.get() != nullptr;
}

pf::TableViewCell* ListWindow::tableCellAtIndex(pf::TableView* table, ssize_t index) {
    if (pf::TableViewCell* cell = table->dequeueCell()) {
        // The recycled cell still shows another row, so refreshCell() has to overwrite whatever
        // differs by row.
        refreshCell(*table, *cell, index);
        return cell;
    }
    pf::TableViewCell* cell = pf::TableViewCell::create();
    buildCell(*table, *cell, index);
    return cell;
}

void ListWindow::tableCellHighlight(pf::TableView*, pf::TableViewCell* cell) {
    if (pf::Node* highlight = highlightOf(cell)) highlight->setVisible(true);
}

void ListWindow::tableCellUnhighlight(pf::TableView*, pf::TableViewCell* cell) {
    if (pf::Node* highlight = highlightOf(cell)) highlight->setVisible(false);
}
