// The share bar: three buttons that hand a text and a picture to the phone's sharing (a
// short-message service, a chat service that takes the text only, the general share sheet).
#pragma once

#include "platform/core/Types.h"

#include <string>

namespace pf {
class Layer;
}

namespace CF {

// Each button's name: the share text, this separator, the picture path.
inline constexpr const char* kShareNameSeparator = "##:##";

// A layer three times as wide as high (the size grown to that shape) holding a framed black
// panel with the three buttons. The buttons share exactly the text and picture given here; an
// empty picture path shares no picture.
pf::Layer* createSNSMenu(const pf::Size& size, const std::string& text, const std::string& picturePath);

// The share bar of an achievement of the content: its shortened, expanded name, and its
// screenshot "acv_<no>.png", its attached picture, or none. An unknown achievement shares an
// empty name and no picture.
pf::Layer* createAchievementSNSMenu(const pf::Size& size, int achievementNo);

}  // namespace CF
