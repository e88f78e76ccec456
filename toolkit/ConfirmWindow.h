// The modal question every screen asks the player.
#pragma once

#include <string>

#include "platform/core/Types.h"
#include "platform/input/MenuItem.h"

namespace pf {
class Layer;
}

namespace CF {

// Tags of the confirm window's children.
inline constexpr int CONFIRM_BACKGROUND_TAG = 1;  // the dim full-screen menu, and its one item
inline constexpr int CONFIRM_MESSAGE_TAG = 2;     // the message panel
inline constexpr int CONFIRM_BUTTONS_TAG = 3;     // the button bar

// A root layer at (0, 0) for the caller to add on top: a dim full-screen item that takes every
// touch the buttons do not (running `onBackground`, which may be empty), a panel in `color`
// showing the text, and, when a yes or a no call-back is given, a bar that unfolds in 0.07 s
// with "是" and "否" for both or one "ＯＫ" for whichever is given. The buttons carry `tag`;
// every call-back receives the tapped item. Nothing closes by itself: the caller's call-backs
// remove the layer.
pf::Layer* createConfirmWindow(const pf::Color3B& color, const std::string& text,
                               const pf::MenuItem::Callback& onBackground,
                               const pf::MenuItem::Callback& onYes,
                               const pf::MenuItem::Callback& onNo, int tag);

}  // namespace CF
