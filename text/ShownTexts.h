// The fixed texts the code shows, as constants read from the one list of them,
// text/ShownTexts.def (see there how to add one).
#pragma once

namespace shownText {

#define SHOWN_TEXT(constant, text) inline constexpr const char* constant = text;
#include "text/ShownTexts.def"
#undef SHOWN_TEXT

// Every text of the list, in its order.
inline constexpr const char* kAll[] = {
#define SHOWN_TEXT(constant, text) text,
#include "text/ShownTexts.def"
#undef SHOWN_TEXT
};

}  // namespace shownText
