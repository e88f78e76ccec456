// The ways out of a screen into the title or the field, shared by the title and the save windows.
#pragma once

namespace pf {
class Node;
}

namespace scenechange {

// The drawing order of the blocker and of what covers the screen while a fade runs.
inline constexpr int kBlockerOrder = 106;

// A clear full-size item over `parent` at the blocker's drawing order that takes every tap while
// the scene changes.
void addInputBlocker(pf::Node& parent);

// Replaces the running scene by a new title scene, through a fade of `seconds` in the fade colour
// of the look the title chose. The title resets the running game as it is made, so callers pass
// the game's fade time from before. Nothing happens when no title scene can be made.
void toTitle(float seconds);

// Replaces the running scene by a new field scene of the running game, through a white fade of
// `seconds`.
void toField(float seconds);

}  // namespace scenechange
