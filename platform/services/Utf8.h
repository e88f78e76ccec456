// Letters of UTF-8 texts, as the edit box and the text checks walk them.
#pragma once

#include <cstddef>
#include <string>

namespace pf {

// Bytes of the UTF-8 letter that starts at byte `at`, as its lead byte announces it with all its
// continuation bytes present; 1 for a byte that starts no such letter.
inline size_t utf8LetterLength(const std::string& text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 1;
    if ((lead >> 5) == 0x6) {
        length = 2;
    } else if ((lead >> 4) == 0xE) {
        length = 3;
    } else if ((lead >> 3) == 0x1E) {
        length = 4;
    }
    if (at + length > text.size()) return 1;
    for (size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

// The code point of the letter of `length` bytes (as utf8LetterLength gives it) at byte `at`; a
// byte that starts no letter stands for itself.
inline char32_t utf8LetterAt(const std::string& text, size_t at, size_t length) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (length == 1) return lead;
    char32_t code = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3F);
    return code;
}

}  // namespace pf
