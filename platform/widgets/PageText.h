// How the web view cuts a page's text into the pieces its lines are filled with.
#pragma once

#include <functional>
#include <string>

namespace pf {

// Hands the text on in order as words and blanks. A line may break at a blank, and between any
// two letters of Chinese or Japanese text, except before closing marks (、。」）... and the
// long-vowel mark) and after opening ones (「（...), which stay with their neighbour. Spaced text
// keeps its words whole.
void splitPageText(const std::string& text, const std::function<void(const std::string&)>& onWord,
                   const std::function<void(const std::string&)>& onBlank);

}  // namespace pf
