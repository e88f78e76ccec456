// The row of icons along the foot of the title screens: the achievements window (only when the
// game has achievements among its completion items), the notice window, and the soundtrack link
// (only when the game has one). The row fades in and opens its windows as the title's own
// children, one at a time. Building the row also requests the title's interstitial ad, unless
// the flag that skips it once is set, which this clears.
#pragma once

#include "platform/core/Types.h"
#include "title/SmartTitle.h"

namespace pf {
class Node;
}

namespace titleIconRow {

inline constexpr int kRowTag = SmartTitle::kIconRowTag;
inline constexpr int kRowOrder = SmartTitle::kIconOrder;
// The window an icon opens; opening another replaces it.
inline constexpr int kWindowTag = SmartTitle::kChildWindowTag;
inline constexpr int kWindowOrder = SmartTitle::kChildWindowOrder;
inline constexpr float kRowHeight = 67;
inline constexpr float kFadeSeconds = 0.5f;
inline constexpr float kAdDelaySeconds = 0.5f;

// Adds the row to a title in the look's text colour; nothing when the title has it already.
// SmartTitle::addOhterMenu builds it on the title scene.
void add(pf::Node& title, const pf::Color3B& textColor);
// The row's icons in a layer the title has already, which may hold more (the second title's
// menu layer).
void addInto(pf::Node& title, pf::Node& row, const pf::Color3B& textColor);

}  // namespace titleIconRow
