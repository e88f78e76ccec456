// The installed fonts that draw the letters a game font lacks, found through fontconfig: the
// first font in fontconfig's order of preference for Chinese and Japanese text that has the
// letter, CJK fonts before all others. Fontconfig's list is read once; the answer for each letter
// is kept.
#pragma once

#include <optional>
#include <string>

namespace pf {

// A face of a font file (an index above 0 picks one of the faces of a collection).
struct FontFace {
    std::string path;
    int index = 0;
};

// Null when no installed font has the letter.
std::optional<FontFace> fallbackFaceFor(char32_t letter);

}  // namespace pf
