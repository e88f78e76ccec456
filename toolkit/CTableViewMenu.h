// A menu for the cells of a scrolling list: it does not swallow touches, so the list under it
// still scrolls, and it gives up its press once the finger is more than kDragDistance points
// from where it went down, so dragging the list never presses a button (coming back does not
// bring the press back).
#pragma once

#include <vector>

#include "platform/input/Menu.h"

class CTableViewMenu : public pf::Menu {
public:
    static constexpr float kDragDistance = 20;

    static CTableViewMenu* createWithArray(const std::vector<pf::MenuItem*>& items);
    bool initWithArray(const std::vector<pf::MenuItem*>& items);

protected:
    CTableViewMenu() = default;

    void onTouchMoved(const pf::Touch& touch) override;
    void onTouchEnded(const pf::Touch& touch) override;
    void onTouchCancelled(const pf::Touch& touch) override;

private:
    static bool isDrag(const pf::Touch& touch);
};
