// The engine's table view with touch swallowing off, so that the menus inside its cells and the
// window below it hear the same touches; and a way to stop its scrolling at once.
#pragma once

#include "platform/widgets/TableView.h"

class CTableView : public pf::TableView {
public:
    static CTableView* create(pf::TableViewDataSource* dataSource, const pf::Size& size);
    static CTableView* create(pf::TableViewDataSource* dataSource, const pf::Size& size, pf::Node* container);

    // Stops an animated scroll, zeroes the scroll distance and ends the deceleration; the
    // offset stays where it is.
    void stopContainerAction();

protected:
    CTableView() = default;
};
