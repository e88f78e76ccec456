// Cutting texts into letters for the typewriter, and shortening texts to a width.
//
// The content is written with one-byte (ASCII) and three-byte (CJK) UTF-8 characters only, so a
// letter is judged by its first byte alone; any other byte, even a stray continuation byte,
// opens a three-byte letter, cut short where the text ends.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "text/Letters.h"
#include "text/ShownTexts.h"

namespace {

constexpr int kWideLetterBytes = 3;
constexpr std::string_view kFullStop = "。";

size_t letterLength(std::string_view text, size_t pos) {
    const auto lead = static_cast<std::uint8_t>(text[pos]);
    const bool printableAscii = lead >= 0x20 && lead <= 0x7E;
    const bool lineBreak = lead >= 0x0A && lead <= 0x0D;
    if (printableAscii || lineBreak) return 1;
    return std::min<size_t>(kWideLetterBytes, text.size() - pos);
}

size_t countLetters(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); pos += letterLength(text, pos)) ++count;
    return count;
}

}  // namespace

std::vector<std::string> CF::toVectorLetter(const std::string& text) {
    std::vector<std::string> letters;
    letters.reserve(countLetters(text));
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = letterLength(text, pos);
        letters.emplace_back(text, pos, length);
        pos += length;
    }
    return letters;
}

std::string CF::omitStr(const std::string& text, int width) {
    const size_t lineEnd = text.find('\n');
    const std::string_view firstLine = std::string_view(text).substr(0, lineEnd);
    bool cut = lineEnd != std::string::npos;

    // The kept letters are always a prefix of the first line, so only its end is sought.
    const std::int64_t allowedBytes = std::int64_t{width} * std::int64_t{kWideLetterBytes};
    size_t keptEnd = 0;
    while (keptEnd < firstLine.size()) {
        const size_t length = letterLength(firstLine, keptEnd);
        const bool fullStop = firstLine.substr(keptEnd, length) == kFullStop;
        if (!fullStop && static_cast<std::int64_t>(keptEnd + length) > allowedBytes) {
            cut = true;
            break;
        }
        keptEnd += length;
    }

    std::string shortened(firstLine.substr(0, keptEnd));
    if (cut) shortened += shownText::kCutMark;
    return shortened;
}
