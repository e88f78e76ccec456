// The looks of a menu entry's icon, shared by the menu bar and the menu screen's grid: white or
// grey by whether the entry is enabled, and its badge. A badge text holding ".png" is a picture
// (a sprite sheet plays), any other text a bold label that grows to the left from where "0:00"
// would end; the item entry without a text counts the unread items. A text holding a timer
// placeholder is refreshed by its owner every so often.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/GC.h"
#include "platform/core/Types.h"

namespace pf {
class Label;
class Sprite;
}  // namespace pf

namespace windowbar {

inline constexpr uint8_t kDisabledGrey = 128;
inline constexpr pf::Color3B kDisabledIconColor{kDisabledGrey, kDisabledGrey, kDisabledGrey};

// The icon white and its caption in `captionColor`, or both grey when disabled.
void paintIcon(pf::Sprite& icon, bool enabled, const pf::Color3B& captionColor);

// The badge of an entry from its unexpanded text. Returns the label of a timer badge, named by
// the unexpanded text so that it can be expanded again; null for every other badge.
pf::Label* addBadge(pf::Sprite& icon, GC::MenuType type, bool enabled, const std::string& rawText);

// Each timer badge shows its name's text expanded anew.
void refreshTimerBadges(const std::vector<pf::Label*>& badges);

}  // namespace windowbar
