// The row of icons along the foot of the title screens: the achievements window (only when the
// game has achievements among its completion items), the notice window, and the soundtrack link
// (only when the game has one). The row fades in and opens its windows as the title's own
// children, one at a time. Building the row also requests the title's interstitial ad, unless
// the flag that skips it once is set, which this clears.
#pragma once

#include "platform/core/Types.h"

namespace pf {
class Node;
}

namespace titleIconRow {

inline constexpr int kRowTag = 2;
inline constexpr int kRowOrder = 100;
// The window an icon opens; opening another replaces it.
inline constexpr int kWindowTag = 10;
inline constexpr int kWindowOrder = 105;
inline constexpr float kRowHeight = 67;
inline constexpr float kFadeSeconds = 0.5f;
inline constexpr float kAdDelaySeconds = 0.5f;
// The page the notice icon opens.
inline constexpr const char* kNoticePage = "SYSTEM/html/info.html";

// Adds the row to the title in the look's text colour; nothing when the title has it already.
void add(pf::Node& title, const pf::Color3B& textColor);

}  // namespace titleIconRow
