// The scrolling list of the full-screen windows that read back what was said (the backlog, the
// talk).
#pragma once

#include "platform/core/Types.h"

namespace pf {
class ListView;
}

namespace windowList {

// A vertical list of that size: clipped, bouncing, watching touches without taking them from
// the window behind it, with a thin light scroll bar that hides itself, `scrollBarCorner` in
// from its corner.
pf::ListView* create(const pf::Size& size, const pf::Vec2& scrollBarCorner);

}  // namespace windowList
