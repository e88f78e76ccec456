// What the title screens and their windows share: the full-screen item that covers a screen, and
// the fades from them to the field and to the title.
#pragma once

#include "platform/core/Node.h"
#include "platform/core/Types.h"
#include "platform/input/MenuItem.h"

namespace screens {

// A menu at (0, 0) in `parent` holding one item of the parent's size in `color`, centred: every
// tap there lands on the item and runs `onTap` (nothing when empty). Returns the item.
pf::MenuItem* addCoverItem(pf::Node& parent, int z, int tag, const pf::Color4B& color,
                           const pf::MenuItem::Callback& onTap = {});

// The current title look's fade colour; white without one.
pf::Color3B titleFadeColor();

// A new field scene replaces the running one through a fade of the running game's scene fade
// time in `color`. The field reads everything from the running game.
void fadeToField(const pf::Color3B& color);
// The title scene replaces the running one through a fade of the scene fade time in the title
// look's fade colour.
void fadeToTitle();

}  // namespace screens
