/*
 * Builds table views that leave touches to others, and can halt a scroll in progress.
 */
#include "toolkit/CTableView.h"

CTableView* CTableView::create(pf::TableViewDataSource* dataSource, const pf::Size& size) {
    return create(dataSource, size, nullptr);
}

CTableView* CTableView::create(pf::TableViewDataSource* dataSource, const pf::Size& size, pf::Node* container) {
    CTableView* table = pf::autoreleasedIfInitialised(new CTableView(), [&](CTableView& view) {
        return view.init(dataSource, size, container);
    });
    // Set only after a successful init; a failed one gives null, which goes back to the caller.
    if (table) table->setSwallowTouches(false);
    return table;
}

void CTableView::stopContainerAction() {
    stopAnimatedScroll();
    setScrollDistance(pf::Vec2());
    stopDeceleration();
}
