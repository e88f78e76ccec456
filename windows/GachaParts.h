// What the files of the gacha window share: its music, text formatting and buttons.
#pragma once

#include <string>

#include "platform/input/MenuItem.h"

class Window;

namespace pf {
class ImageMenuItem;
class Menu;
class Node;
}  // namespace pf

namespace gacha {

// The music by the names the system music is played by, and by its records' names.
inline constexpr const char* kStandbyMusicName = "bgm_gacha_standby.ogg";
inline constexpr const char* kActionMusicName = "bgm_gacha_action.ogg";
inline constexpr const char* kStandbyMusicRecord = "SYSTEM/sound/bgm_gacha_standby.ogg";
inline constexpr const char* kActionMusicRecord = "SYSTEM/sound/bgm_gacha_action.ogg";

// A text with its one "%d" filled in.
std::string formatted(const char* format, int value);

// The music record of the name fades to silence over `ms` and then stops; nothing when it is
// not playing.
void stopMusicSoftly(const std::string& recordName, float ms);

// A button over the panel's face: clear, white at alpha 128 while pressed. Returns its menu.
pf::Menu* addInvisibleButton(Window& panel, const pf::MenuItem::Callback& onTap);

// A button of two images, the pressed one tinted grey; null without a normal image.
pf::ImageMenuItem* imageButton(pf::Node* normal, pf::Node* pressed, const pf::MenuItem::Callback& onTap);

}  // namespace gacha
