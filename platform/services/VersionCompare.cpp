#include "platform/services/VersionCompare.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <optional>

namespace pf {

namespace {

using Parts = std::array<int, 4>;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One "%d" at `at`: blanks, an optional sign, then at least one digit; the value is held at the
// int range however many digits follow. Nothing when no digit comes.
std::optional<int> readPart(std::string_view text, size_t& at) {
    while (at < text.size() && isBlank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at >= text.size() || !isDigit(text[at])) return std::nullopt;
    const std::int64_t limit = negative ? -std::int64_t{INT_MIN} : INT_MAX;
    std::int64_t value = 0;
    for (; at < text.size() && isDigit(text[at]); ++at) value = std::min(limit, value * 10 + (text[at] - '0'));
    return static_cast<int>(negative ? -value : value);
}

// The parts of a version, or nothing when the text does not begin with a number. A text of
// blanks only reads as zeros.
std::optional<Parts> readParts(std::string_view text) {
    Parts parts{};
    size_t at = 0;
    while (at < text.size() && isBlank(text[at])) ++at;
    if (at == text.size()) return parts;
    for (size_t index = 0; index < parts.size(); ++index) {
        if (index > 0) {
            if (at >= text.size() || text[at] != '.') break;
            ++at;
        }
        const std::optional<int> part = readPart(text, at);
        if (!part) {
            if (index == 0) return std::nullopt;
            break;
        }
        parts[index] = *part;
    }
    return parts;
}

int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

int compareVersions(std::string_view a, std::string_view b) {
    const std::optional<Parts> partsA = readParts(a);
    const std::optional<Parts> partsB = readParts(b);
    if (!partsA || !partsB) return sign(a.compare(b));
    for (size_t index = 0; index < partsA->size(); ++index) {
        if ((*partsA)[index] != (*partsB)[index]) return (*partsA)[index] > (*partsB)[index] ? 1 : -1;
    }
    return 0;
}

}  // namespace pf
