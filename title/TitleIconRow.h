// The row of icons under a title's menu: the achievements window (when the settings complete
// "実績"), the notice window and the soundtrack link (when there is one). Each icon opens its
// window over the title at order 105 with tag 10, in place of the one there. The row asks for a
// full-screen ad half a second later, unless the running state says to skip it once.
#pragma once

#include "platform/core/Node.h"

namespace titlerow {

inline constexpr int kChildWindowTag = 10;
inline constexpr int kChildWindowOrder = 105;
inline constexpr float kFadeInSeconds = 0.5f;
inline constexpr float kAdDelaySeconds = 0.5f;

// The icons' menu in `row`, fading in; the windows go to `title`, which also runs the ad's delay.
void addIconRow(pf::Node& title, pf::Node& row);

}  // namespace titlerow
