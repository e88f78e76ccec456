// The web view's text: the fonts it is written in, and how it is cut into the pieces its lines
// are filled with.
#pragma once

#include <functional>
#include <string>

namespace pf {

// The font files of a page's text, regular and bold (names through the search paths).
struct PageFonts {
    std::string regular;
    std::string bold;
};

// Hands the text on in order as words and blanks. A line may break at a blank, and between any
// two letters of Chinese or Japanese text, except before closing marks (、。」）... and the
// long-vowel mark) and after opening ones (「（...), which stay with their neighbour. Spaced text
// keeps its words whole.
void splitPageText(const std::string& text, const std::function<void(const std::string&)>& onWord,
                   const std::function<void(const std::string&)>& onBlank);

}  // namespace pf
