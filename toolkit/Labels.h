// The factories of the game's look: pixel-font labels, sprites from the menu atlas or from files,
// captioned menu icons and their slots, amount displays, rows of stars and speech balloons.
// They hand new nodes to the caller, who adds them; none of them keeps state.
#pragma once

#include <string>

#include "platform/core/Types.h"
#include "toolkit/SystemFiles.h"

namespace pf {
class Label;
class Layer;
class Node;
class Sprite;
}  // namespace pf

namespace CF {

// Text colour of labels and tint of menu icons and their captions; also the frame of windows.
inline constexpr pf::Color3B kTextColor{235, 231, 215};
// The dark grey of windows and panels and of the outlines around light text.
inline constexpr pf::Color3B kDarkColor{34, 34, 34};
// The game's two pixel fonts.
inline constexpr const char* kRegularFontFile = sysfile::kRegularFont;
inline constexpr const char* kBoldFontFile = sysfile::kBoldFont;

// Labels are laid out at the font size (64 for all normal text) and shown at scale 0.25, so
// text is rasterised at four times its shown size. Lines align left and top, line height 84,
// text colour kTextColor; the anchor stays at the centre.
pf::Label* createLabel(const std::string& text, float fontSize);
pf::Label* createLabelBold(const std::string& text, float fontSize);

// The menu atlas frame of that name, else the image file of that name with nearest-neighbour
// sampling. Null (the engine logs the missing file) when it is neither.
pf::Sprite* createSprite(const std::string& name);

// A sprite of `image` tinted kTextColor and named by its caption, with the caption hanging just
// below it. Null when the image is missing: the icon is the root of its tree.
pf::Sprite* createMenuIcon(const std::string& image, const std::string& caption);

// X of the centre of a menu-bar slot (1 to 5): the tenths 1, 3, 5, 7 and 9 of the visible width.
float getMenuPositionX(int slot);

// An amount written with "%d" in `color`, with a unit text (one label, the unit before or after
// the number) or, when the text is empty, a unit icon 2 points apart from the number. The
// layer's content size covers its content; both empty give an empty layer of size zero. A
// missing icon leaves its place empty.
pf::Layer* createMoneyLayer(int amount, const pf::Color3B& color, bool unitFirst,
                            const std::string& icon, const std::string& unit);

// `count` yellow stars of an atlas frame side by side from (0, 0), tagged 1 to count; the
// layer is as large as the row. A count of 0 or less, or a missing frame, gives an empty layer
// of size zero.
pf::Layer* createRareLayer(int count, const std::string& starFrame);
pf::Layer* createRareLayer(int count);

// Expands the placeholders of `text` in place, then builds a speech balloon of it: a body at
// least 32 wide, tinted `balloonColor`, with its pointer, and the text in `textColor`. The
// node's origin is the body's lower-left corner and its content size the body's size. Null
// when the expanded text is empty.
pf::Node* createBalloon(std::string& text, const pf::Color3B& balloonColor,
                        const pf::Color3B& textColor);

}  // namespace CF
