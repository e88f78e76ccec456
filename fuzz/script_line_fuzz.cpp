// The script line layer on any bytes: each line goes through the keyword look-up, and its
// parameter text through the tag-string readers and the letter functions, with keys taken from
// the line itself as well as the ones scripts use most.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/KeywordTable.h"
#include "text/Letters.h"
#include "text/TagString.h"

namespace {

// The text before the line's first colon, with the colon: the key of its first "key:value".
std::string firstKeyOf(const std::string& line) {
    const size_t colon = line.find(':');
    return colon == std::string::npos ? "" : line.substr(0, colon + 1);
}

void readParameters(const std::string& text, int width) {
    for (const std::string& key : {firstKeyOf(text), std::string("テキスト:"), std::string("x:"), std::string("")}) {
        const std::string value = CF::getTagValue(text, key, "\n");
        CF::toInt(value);
        CF::toFloat(value);
        CF::toVectorInt(value);
        CF::toVectorFloat(value);
        CF::toVec2(value);
        CF::toColor(value);
        CF::eraseTagLeft(text, key);
        CF::eraseTagRight(text, key);
        std::string replaced = text;
        CF::replaceStr(replaced, key, value);
        CF::replaceFirstStr(replaced, value, key);
    }
    CF::toString(CF::toVectorString(text, ","), "$");
    CF::toVectorLetter(text);
    CF::omitStr(text, width);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the shortening width, from -8 to 247 letters.
    const int width = int(data[0]) - 8;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line(text.substr(start, end - start));
        script::findKeyword(line);
        readParameters(line, width);
        start = end + 1;
    }
    // A command's parameter text runs over several lines.
    readParameters(std::string(text), width);
    return 0;
}
