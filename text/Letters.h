// Letters and shortening of shown texts.
#pragma once

#include <string>
#include <vector>

namespace CF {

// A letter is one byte for printable ASCII and the line breaks 0x0A-0x0D, and three bytes
// (fewer at the very end of the text) for every other leading byte.

// The text cut into letters; joining them gives the text back.
std::vector<std::string> toVectorLetter(const std::string& text);
// The first line of the text, kept to 3 x `width` bytes ("。" always fits); "…" marks a cut.
std::string omitStr(const std::string& text, int width);

}  // namespace CF
