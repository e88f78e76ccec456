// The invisible button laid over a bar icon: clear until pressed, then a light veil over the icon.
#pragma once

#include "platform/input/MenuItem.h"

namespace pf {
class Node;
}

namespace windowbar {

// A button of the icon's size at the icon's position; the caller puts it into a menu at (0, 0)
// beside the icon, so both share one coordinate space.
pf::MenuItem* createIconButton(const pf::Node& icon, const pf::MenuItem::Callback& callback);

}  // namespace windowbar
