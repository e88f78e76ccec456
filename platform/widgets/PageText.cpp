#include "platform/widgets/PageText.h"

#include <string_view>

#include "platform/services/Utf8.h"

namespace pf {

namespace {

// From here on letters are CJK-like: each one may start or end a line on its own.
constexpr char32_t kFirstCjk = 0x2E80;
// Marks that never start a line, and marks that never end one.
constexpr std::u32string_view kClosingMarks = U"、。，．・：；？！）」』】〕〉》〙〗｝］ー…‥ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ!),.:;?]}";
constexpr std::u32string_view kOpeningMarks = U"（「『【〔〈《〘〖｛［([{";

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isCjk(char32_t c) { return c >= kFirstCjk; }

// Whether a line may break between the two neighbouring letters.
bool breaksBetween(char32_t before, char32_t after) {
    if (!isCjk(before) && !isCjk(after)) return false;
    return kClosingMarks.find(after) == std::u32string_view::npos &&
           kOpeningMarks.find(before) == std::u32string_view::npos;
}

}  // namespace

void splitPageText(const std::string& text, const std::function<void(const std::string&)>& onWord,
                   const std::function<void(const std::string&)>& onBlank) {
    std::string word;
    char32_t previous = 0;
    auto endWord = [&] {
        if (!word.empty()) onWord(word);
        word.clear();
    };
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8LetterLength(text, at);
        const char32_t letter = utf8LetterAt(text, at, length);
        if (isBlank(letter)) {
            endWord();
            onBlank(text.substr(at, length));
        } else {
            if (!word.empty() && breaksBetween(previous, letter)) endWord();
            word.append(text, at, length);
        }
        previous = letter;
        at += length;
    }
    endWord();
}

}  // namespace pf
