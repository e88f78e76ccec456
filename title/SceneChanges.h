// The ways out of a screen into the title or the field, and the full-screen item that covers a
// screen meanwhile; shared by the title screens and the save and developer windows.
#pragma once

#include "platform/core/Types.h"
#include "platform/input/MenuItem.h"

namespace pf {
class Node;
}

namespace scenechange {

// The drawing order of the blocker and of what covers the screen while a fade runs.
inline constexpr int kBlockerOrder = 106;

// A menu at (0, 0) in `parent` holding one item of the parent's size in `color`, centred: every
// tap there lands on the item and runs `onTap` (nothing when empty). Returns the item.
pf::MenuItem* addCoverItem(pf::Node& parent, int z, int tag, const pf::Color4B& color,
                           const pf::MenuItem::Callback& onTap = {});

// A clear full-size item over `parent` at the blocker's drawing order that takes every tap while
// the scene changes.
void addInputBlocker(pf::Node& parent);

// The fade colour of the title look in use; the default look's without one.
pf::Color3B titleFadeColor();

// Replaces the running scene by a new title scene, through a fade of `seconds` in the fade colour
// of the look the title chose. The title resets the running game as it is made, so callers pass
// the game's fade time from before. Nothing happens when no title scene can be made.
void toTitle(float seconds);

// Replaces the running scene by a new field scene of the running game, through a fade of
// `seconds` in `color`. A new field sets the fade time from its map, so callers read it before.
void toField(float seconds, const pf::Color3B& color = pf::Color3B::white());

}  // namespace scenechange
