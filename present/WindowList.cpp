/*
 * Builds a list view and sets up its touch, bounce and scroll bar behaviour, then hands it back
 * with no parent and no items, both left to the caller.
 */
#include "present/WindowList.h"

#include <cstdint>

#include "platform/widgets/ListView.h"
#include "toolkit/Labels.h"

namespace windowList {

namespace {

constexpr float kScrollBarWidth = 6;
// Out of 255, so the bar stays slightly see-through over the text.
constexpr uint8_t kScrollBarOpacity = 200;

}  // namespace

pf::ListView* create(const pf::Size& size, const pf::Vec2& scrollBarCorner) {
    pf::ListView* list = pf::ListView::create(size);
    list->setClippingToBounds(true);
    list->setBounceable(true);
    list->setTouchEnabled(true);
    list->setSwallowTouches(false);
    list->setScrollBarWidth(kScrollBarWidth);
    list->setScrollBarColor(CF::kTextColor);
    list->setScrollBarOpacity(kScrollBarOpacity);
    list->setScrollBarAutoHide(true);
    list->setScrollBarCornerOffset(scrollBarCorner);
    return list;
}

}  // namespace windowList
