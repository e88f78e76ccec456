// Tag strings and lists: the readers and writers of parameter texts.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Types.h"

namespace CF {

// Parameter texts are lines of "key:value"; keys are found by a plain search anywhere in the
// text, the first occurrence wins, and absent keys read as the empty text. Numbers inside
// values read leniently: leading white space, an optional sign, digits; trailing text is
// ignored and a piece without digits reads 0.

// The text after the first `startTag` (from the start when it is empty) up to the next
// `endTag` or the end, trimmed of spaces (0x20 only). Absent start tag or empty end tag: "".
std::string getTagValue(const std::string& text, const std::string& startTag,
                               const std::string& endTag);
// The number at the start of a text, read as list pieces are read (saturating at the int
// range, resp. the float range); whatever follows it is ignored.
int toInt(const std::string& text);
float toFloat(const std::string& text);
// The part after the first `tag`; the whole text when the tag is empty or absent.
std::string eraseTagLeft(const std::string& text, const std::string& tag);
// The part before the first `tag`; the whole text when absent, "" when the tag is empty.
std::string eraseTagRight(const std::string& text, const std::string& tag);

// Pieces between separators; empty pieces are dropped, nothing is trimmed. An empty
// separator gives the whole text as one piece.
std::vector<std::string> toVectorString(const std::string& text,
                                               const std::string& separator);
// Comma lists of numbers; out-of-range numbers saturate at the limits of the type.
std::vector<int> toVectorInt(const std::string& text);
std::vector<float> toVectorFloat(const std::string& text);
// "x,y"; missing parts read 0.
pf::Vec2 toVec2(const std::string& text);
// "[r,g,b]"; each channel keeps the low 8 bits of its number; "" gives white.
pf::Color3B toColor(const std::string& text);

std::string toString(const std::vector<int>& numbers);
// Six significant digits, as a text stream writes them by default.
std::string toString(const std::vector<float>& numbers);
// The separator goes before an element only once something has been written.
std::string toString(const std::vector<std::string>& texts,
                            const std::string& separator);

// Replaces every occurrence, never rescanning inserted text; an empty search does nothing.
void replaceStr(std::string& text, const std::string& search,
                       const std::string& replacement);
// Replaces the first occurrence; an empty search inserts at the start.
void replaceFirstStr(std::string& text, const std::string& search,
                            const std::string& replacement);

}  // namespace CF
