// Comparing dotted content versions ("1.2.10.0").
#pragma once

#include <string_view>

namespace pf {

// 1 when `a` is newer than `b`, -1 when older, 0 when equal. Each text gives up to four decimal
// parts separated by "." (as "%d.%d.%d.%d" reads them: blanks before a part are skipped, a sign
// is allowed); parts not read count 0, and a part beyond the int range is held at its limit. A
// text that yields no number at all (after its leading blanks it does not begin with an
// optionally signed digit) makes the answer a byte-wise comparison of the two texts; an empty or
// blank text is not such a text, it reads as 0.0.0.0.
int compareVersions(std::string_view a, std::string_view b);

}  // namespace pf
