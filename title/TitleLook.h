// The parts of the title look that the title scenes build alike: the choice of the look by the
// achievements obtained, its background, band, picture, particles, music, tiled overlay and the
// cover in its fade colour that fades away.
#pragma once

#include <functional>

#include "data/TitleSet.h"
#include "platform/core/Node.h"

namespace titlelook {

inline constexpr int kCoverTag = 1;
inline constexpr int kCoverOrder = 105;
inline constexpr float kCoverHoldSeconds = 1.0f;
inline constexpr float kCoverFadeSeconds = 2.0f;

// The current title look after the choice: with more than one look, the first (in stored order)
// whose achievement is obtained, else the last; with one look, the one there. A database that
// cannot be read counts as no achievement obtained.
void chooseLook();
// The current title look; the default look while nothing is registered.
const STRUCT_TITLE_SET_DATA& currentLook();

// Background colour (order 0), the black band with the copyright label (order 100), the title
// picture (order 1, falling back to the system title picture) and the particle systems of the
// three layers (orders 0, 2 and 101), in that order.
void addBackground(pf::Node& title, const STRUCT_TITLE_SET_DATA& look);
void addBand(pf::Node& title);
void addTitleImage(pf::Node& title, const STRUCT_TITLE_SET_DATA& look);
void addParticles(pf::Node& title, const STRUCT_TITLE_SET_DATA& look);
// Stops all music and plays the look's music, when it names one, as the running game's music.
void startMusic(const STRUCT_TITLE_SET_DATA& look);
// The tiled overlay over the whole screen with its twinkle.
void addTiledOverlay(pf::Node& title, int z);
// The cover (tag 1, order 105): a tap on it, or the end of its hold and fade, runs `onGone`
// once and removes it.
void addCover(pf::Node& title, const pf::Color3B& color, const std::function<void()>& onGone);

}  // namespace titlelook
