/*
 * Checks each move and release against the drag distance before the base menu sees it, and turns a
 * drag into a cancelled press.
 */
#include "toolkit/CTableViewMenu.h"

CTableViewMenu* CTableViewMenu::createWithArray(const std::vector<pf::MenuItem*>& items) {
    return pf::autoreleasedIfInitialised(new CTableViewMenu(),
                                         [&](CTableViewMenu& menu) { return menu.initWithArray(items); });
}

bool CTableViewMenu::initWithArray(const std::vector<pf::MenuItem*>& items) {
    addItems(items);
    setSwallowTouches(false);
    return true;
}

bool CTableViewMenu::isDrag(const pf::Touch& touch) {
    // The limit itself still counts as a press: a finger 12 across and 16 down is exactly 20 away.
    return touch.getLocation().distance(touch.getStartLocation()) > kDragDistance;
}

void CTableViewMenu::onTouchMoved(const pf::Touch& touch) {
    if (!isTracking()) return;
    if (isDrag(touch)) Menu::onTouchCancelled(touch);
    else Menu::onTouchMoved(touch);
}

void CTableViewMenu::onTouchEnded(const pf::Touch& touch) {
    if (!isTracking()) return;
    // Catches a drag that no move event reported.
    if (isDrag(touch)) Menu::onTouchCancelled(touch);
    else Menu::onTouchEnded(touch);
}

void CTableViewMenu::onTouchCancelled(const pf::Touch& touch) {
    if (isTracking()) Menu::onTouchCancelled(touch);
}
