// Readers and writers of tag strings, lists, points and colours.
#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cstdint>
#include <locale>
#include <sstream>
#include <string_view>

#include "text/TagString.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The C library's white-space set, without depending on the current locale.
bool isWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Returns the size of `piece` when nothing but white space is left, so callers test the position
// before reading a character there.
size_t skipWhiteSpace(std::string_view piece, size_t pos) {
    while (pos < piece.size() && isWhiteSpace(piece[pos])) ++pos;
    return pos;
}

// Advances `pos` past a '+' or '-'; true when it was a minus.
bool takeSign(std::string_view piece, size_t& pos) {
    // No sign leaves `pos` alone and counts as positive. One sign at most is taken: in "--5" the
    // second '-' stands where a digit is expected, so the piece reads 0.
    if (pos >= piece.size() || (piece[pos] != '+' && piece[pos] != '-')) return false;
    return piece[pos++] == '-';
}

// Reads "[ws][sign]digits..." and ignores the rest; saturates at the int limits.
int readInt(std::string_view piece) {
    size_t pos = skipWhiteSpace(piece, 0);
    const bool negative = takeSign(piece, pos);
    // One more than INT_MAX is the magnitude of INT_MIN, so "-2147483648" is read exactly rather
    // than being cut one short.
    constexpr std::int64_t kMagnitudeCap = std::int64_t{INT_MAX} + 1;
    std::int64_t magnitude = 0;
    for (; pos < piece.size() && isDigit(piece[pos]); ++pos) {
        // Capping after each digit keeps the intermediate product near 2.1e10 at most, so a digit
        // string of any length cannot overflow the 64-bit value. Once the cap is reached, further
        // digits leave it there.
        magnitude = std::min(magnitude * 10 + (piece[pos] - '0'), kMagnitudeCap);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // The cap fits only the negative side: "2147483648" arrives here as INT_MAX + 1 and is lowered
    // to INT_MAX.
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// The decimal number at the start of a piece: its extent and its order of magnitude, so that a
// value too large or too small for a double can still be told apart.
struct DecimalExtent {
    size_t begin = 0;       // first digit or '.', after the sign
    size_t end = 0;         // one past the last character of the number
    bool negative = false;
    bool hasDigits = false;
    // For "123.4" this is 3, for "0.05" it is -1, since 0.05 lies in [0.01, 0.1).
    std::int64_t order = 0;  // the value lies in [10^(order-1), 10^order)
};

// The digits at `pos`; moves `pos` past them.
std::string_view takeDigits(std::string_view piece, size_t& pos) {
    const size_t start = pos;
    while (pos < piece.size() && isDigit(piece[pos])) ++pos;
    // An empty view, with `pos` unmoved, when no digit stands there.
    return piece.substr(start, pos - start);
}

// Digits that are all zeros, or no digits, make the search return npos, which the minimum turns
// into the length: "007" gives 2, "000" gives 3, "" gives 0.
std::int64_t leadingZeroCount(std::string_view digits) {
    return static_cast<std::int64_t>(std::min(digits.find_first_not_of('0'), digits.size()));
}

// Moves `pos` past the exponent only when it has at least one digit; otherwise `pos` stays on the
// 'e', which keeps the 'e' out of the extent that scanDecimal records.
std::int64_t readExponent(std::string_view piece, size_t& pos) {
    if (pos >= piece.size() || (piece[pos] != 'e' && piece[pos] != 'E')) return 0;
    size_t digitsAt = pos + 1;
    const bool negative = takeSign(piece, digitsAt);
    if (digitsAt >= piece.size() || !isDigit(piece[digitsAt])) return 0;  // "1e" is just 1
    // Far beyond the powers of ten a double can hold, yet small enough that the sum never
    // overflows. The cap touches only the order of magnitude, as the conversion in readFloat reads
    // the exponent's own characters.
    constexpr std::int64_t kExponentCap = 1'000'000;
    std::int64_t exponent = 0;
    for (pos = digitsAt; pos < piece.size() && isDigit(piece[pos]); ++pos) {
        exponent = std::min(exponent * 10 + (piece[pos] - '0'), kExponentCap);
    }
    return negative ? -exponent : exponent;
}

// Only measures the number, in the order sign, integer digits, fraction, exponent; readFloat
// converts the characters between `begin` and `end`. `end` and `order` mean something only when
// `hasDigits` is true.
DecimalExtent scanDecimal(std::string_view piece) {
    DecimalExtent number;
    size_t pos = skipWhiteSpace(piece, 0);
    number.negative = takeSign(piece, pos);
    number.begin = pos;

    const std::string_view integerDigits = takeDigits(piece, pos);
    std::string_view fractionDigits;
    if (pos < piece.size() && piece[pos] == '.') {
        ++pos;
        fractionDigits = takeDigits(piece, pos);
    }
    // Digits on one side of the point are enough, so "5." and ".5" are numbers, while "." and "-"
    // are not.
    number.hasDigits = !integerDigits.empty() || !fractionDigits.empty();
    if (!number.hasDigits) return number;

    const std::int64_t exponent = readExponent(piece, pos);
    number.end = pos;
    // Leading zeros add nothing to the size: "007.5" has 3 - 2 = 1 significant integer digit.
    const std::int64_t significantIntegerDigits =
        static_cast<std::int64_t>(integerDigits.size()) - leadingZeroCount(integerDigits);
    // "12.5e3" gives 3 + 2 = 5, as 12500 lies in [10^4, 10^5). With no significant integer digit,
    // the zeros after the point count downwards: "0.05e1" gives 1 - 1 = 0, as 0.5 lies in [0.1,
    // 1).
    number.order = exponent + (significantIntegerDigits > 0 ? significantIntegerDigits
                                                            : -leadingZeroCount(fractionDigits));
    return number;
}

// Reads "[ws][sign]digits[.digits][e[sign]digits]..." and ignores the rest; values beyond the
// float range saturate at the largest finite float, values too small become 0.
float readFloat(std::string_view piece) {
    const DecimalExtent number = scanDecimal(piece);
    if (!number.hasDigits) return 0.0f;

    double magnitude = 0;
    // The range starts after the sign because from_chars refuses a leading '+'; the minus is put
    // back at the end. from_chars also ignores the locale, so '.' is the decimal point everywhere.
    const std::from_chars_result parsed =
        std::from_chars(piece.data() + number.begin, piece.data() + number.end, magnitude,
                        std::chars_format::general);
    // from_chars reports overflow and underflow with the same error and leaves `magnitude`
    // untouched, so the order tells them apart: "1e999" has order 1000 and becomes DBL_MAX,
    // "1e-999" has order -998 and becomes 0.
    if (parsed.ec == std::errc::result_out_of_range) magnitude = number.order > 0 ? DBL_MAX : 0.0;
    // The comparison is made on the double, before the conversion, because converting a double
    // beyond the float range is undefined.
    const float value = magnitude > FLT_MAX ? FLT_MAX : static_cast<float>(magnitude);
    return number.negative ? -value : value;
}

std::string_view trimSpaces(std::string_view value) {
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    return value;
}

// Calls `visit` with every non-empty piece between separators.
template <typename Visit>
void forEachPiece(std::string_view text, std::string_view separator, Visit visit) {
    // An empty separator would be found at `pos` itself and move `pos` by nothing, so the loop
    // below would never end.
    if (separator.empty()) {
        if (!text.empty()) visit(text);
        return;
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = text.find(separator, pos);
        if (next == std::string_view::npos) next = text.size();
        // Two separators in a row, or one at the start, give next == pos and no visit: "a,,b"
        // visits "a" and "b".
        if (next > pos) visit(text.substr(pos, next - pos));
        // After the last piece this lands beyond the end of the text, which ends the loop.
        pos = next + separator.size();
    }
}

std::ostringstream makeStream() {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());  // no digit grouping, '.' as the decimal point
    return stream;
}

template <typename Number>
std::string joinNumbers(const std::vector<Number>& numbers) {
    std::ostringstream stream = makeStream();
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) stream << ',';
        stream << numbers[i];
    }
    return stream.str();
}

}  // namespace

std::string CF::getTagValue(const std::string& text, const std::string& startTag,
                            const std::string& endTag) {
    size_t valueStart = 0;
    if (!startTag.empty()) {
        const size_t found = text.find(startTag);
        if (found == std::string::npos) return "";
        valueStart = found + startTag.size();
    }
    if (endTag.empty()) return "";
    // The search starts behind the start tag, so an end tag standing earlier in the text is passed
    // over and both tags may be the same string.
    size_t valueEnd = text.find(endTag, valueStart);
    if (valueEnd == std::string::npos) valueEnd = text.size();
    const std::string_view value = std::string_view(text).substr(valueStart, valueEnd - valueStart);
    return std::string(trimSpaces(value));
}

std::string CF::eraseTagLeft(const std::string& text, const std::string& tag) {
    if (tag.empty()) return text;
    const size_t found = text.find(tag);
    if (found == std::string::npos) return text;
    return text.substr(found + tag.size());
}

std::string CF::eraseTagRight(const std::string& text, const std::string& tag) {
    if (tag.empty()) return "";
    const size_t found = text.find(tag);
    if (found == std::string::npos) return text;
    return text.substr(0, found);
}

std::vector<std::string> CF::toVectorString(const std::string& text, const std::string& separator) {
    std::vector<std::string> pieces;
    forEachPiece(text, separator, [&](std::string_view piece) { pieces.emplace_back(piece); });
    return pieces;
}

int CF::toInt(const std::string& text) { return readInt(text); }

float CF::toFloat(const std::string& text) { return readFloat(text); }

// Positions are not kept for empty pieces, but a piece without digits still takes a place: "1,,3"
// gives {1, 3}, while "1,x,3" gives {1, 0, 3}.
std::vector<int> CF::toVectorInt(const std::string& text) {
    std::vector<int> numbers;
    forEachPiece(text, ",", [&](std::string_view piece) { numbers.push_back(readInt(piece)); });
    return numbers;
}

std::vector<float> CF::toVectorFloat(const std::string& text) {
    std::vector<float> numbers;
    forEachPiece(text, ",", [&](std::string_view piece) { numbers.push_back(readFloat(piece)); });
    return numbers;
}

// x is read from the text before the first comma, y from the text between that comma and the line
// break. "1,2,3" gives (1, 2), because the reader stops at the second comma; "10" has no comma, so
// its y is read from "" and is 0.
pf::Vec2 CF::toVec2(const std::string& text) {
    if (text.empty()) return {0, 0};
    return {readFloat(eraseTagRight(text, ",")), readFloat(getTagValue(text, ",", "\n"))};
}

// Each channel is looked up after the texts of the channels before it, so a space after a
// comma loses the channels that follow; content relies on this reading.
pf::Color3B CF::toColor(const std::string& text) {
    if (text.empty()) return pf::Color3B::white();
    // For "[255,128,0]" red is "255", green is what follows "255,", and blue is what follows
    // "255,128,". In "[255, 128,0]" green is trimmed to "128", "255,128," is then not found, and
    // blue reads 0.
    const std::string red = getTagValue(text, "[", ",");
    const std::string green = getTagValue(text, red + ",", ",");
    const std::string blue = getTagValue(text, red + "," + green + ",", "]");
    // The narrowing wraps instead of saturating: 300 becomes 44 and -1 becomes 255.
    return {static_cast<std::uint8_t>(readInt(red)), static_cast<std::uint8_t>(readInt(green)),
            static_cast<std::uint8_t>(readInt(blue))};
}

std::string CF::toString(const std::vector<int>& numbers) { return joinNumbers(numbers); }

std::string CF::toString(const std::vector<float>& numbers) { return joinNumbers(numbers); }

std::string CF::toString(const std::vector<std::string>& texts, const std::string& separator) {
    std::string joined;
    for (const std::string& text : texts) {
        // The test looks at the joined text, not at the index, so leading empty texts leave no
        // trace while later ones do: {"", "a", "", "b"} with "," gives "a,,b".
        if (!joined.empty()) joined += separator;
        joined += text;
    }
    return joined;
}

// Builds the result aside while reading the original, so the search never meets inserted text.
// Matches do not overlap: replacing "aa" by "b" in "aaa" gives "ba".
void CF::replaceStr(std::string& text, const std::string& search, const std::string& replacement) {
    if (search.empty()) return;
    size_t found = text.find(search);
    if (found == std::string::npos) return;
    std::string replaced;
    size_t copiedUpTo = 0;
    for (; found != std::string::npos; found = text.find(search, copiedUpTo)) {
        replaced.append(text, copiedUpTo, found - copiedUpTo).append(replacement);
        copiedUpTo = found + search.size();
    }
    replaced.append(text, copiedUpTo);
    // `text` is overwritten only after the last read, so `search` or `replacement` may even be the
    // same string as `text`.
    text = std::move(replaced);
}

void CF::replaceFirstStr(std::string& text, const std::string& search,
                         const std::string& replacement) {
    const size_t pos = text.find(search);
    if (pos != std::string::npos) text.replace(pos, search.size(), replacement);
}
