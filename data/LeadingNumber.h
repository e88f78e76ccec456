// The number at the start of a setting text, read as tag-string lists read their pieces: white
// space and a sign, then digits (and for decimals a fraction and an exponent); whatever follows
// is ignored, and a text without a number reads 0.
#pragma once

#include <string>
#include <vector>

#include "data/CF.h"

inline int readLeadingInt(const std::string& text) {
    const std::vector<int> numbers = CF::toVectorInt(CF::eraseTagRight(text, ","));
    return numbers.empty() ? 0 : numbers.front();
}

inline float readLeadingFloat(const std::string& text) {
    const std::vector<float> numbers = CF::toVectorFloat(CF::eraseTagRight(text, ","));
    return numbers.empty() ? 0.0f : numbers.front();
}
