// The dotted-version comparison on any two texts (the input split at its first line end): an
// answer of -1, 0 or 1, the same either way round with the sign turned, and 0 for a text with
// itself.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/services/VersionCompare.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = std::min(input.find('\n'), input.size());
    const std::string_view a = input.substr(0, split);
    const std::string_view b = split < input.size() ? input.substr(split + 1) : std::string_view();
    const int ab = pf::compareVersions(a, b);
    if (ab < -1 || ab > 1 || pf::compareVersions(b, a) != -ab) __builtin_trap();
    if (pf::compareVersions(a, a) != 0 || pf::compareVersions(b, b) != 0) __builtin_trap();
    return 0;
}
