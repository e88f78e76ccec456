// Letters by the one-or-three-byte rule, and shortening texts to a width.
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "text/Letters.h"

namespace {

using Strings = std::vector<std::string>;

std::string join(const Strings& letters) {
    std::string joined;
    for (const std::string& letter : letters) joined += letter;
    return joined;
}

TEST(LettersTest, ToVectorLetterCutsOneOrThreeBytes) {
    struct Case {
        std::string text;
        Strings expected;
    };
    const Case cases[] = {
        {"Aあ\nい", {"A", "あ", "\n", "い"}},
        {"", {}},
        {" ~\r\x0B\x0C", {" ", "~", "\r", "\x0B", "\x0C"}},
        {"あ\xE3\x81", {"あ", "\xE3\x81"}},        // last letter cut short by the end
        {"\xC3\xA9x", {"\xC3\xA9x"}},              // é takes the byte after it
        {"\x80" "AB" "c", {"\x80" "AB", "c"}},     // a stray continuation byte opens a letter
        {"\x80", {"\x80"}},
        {"\tab", {"\tab"}},                        // other controls are three bytes
        {"\x7F", {"\x7F"}},
        {std::string("a\0b", 3), {"a", std::string("\0b", 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Strings letters = CF::toVectorLetter(c.text);
        EXPECT_EQ(letters, c.expected);
        EXPECT_EQ(join(letters), c.text);
    }
}

TEST(LettersTest, OmitStrKeepsTheFirstLineWithinTheWidth) {
    struct Case {
        std::string text;
        int width;
        std::string expected;
    };
    const Case cases[] = {
        {"あいう", 2, "あい…"},
        {"あい", 2, "あい"},
        {"ab", 2, "ab"},
        {"abcdefg", 2, "abcdef…"},
        {"あい。", 2, "あい。"},          // "。" always fits
        {"あい。。う", 2, "あい。。…"},
        {"あ\nい", 2, "あ…"},             // a line break cuts even when the line fits
        {"\nabc", 2, "…"},
        {"ab\r\ncd", 5, "ab\r…"},
        {"aあ", 1, "a…"},
        {"", 2, ""},
        {"", 0, ""},
        {"あ", 0, "…"},
        {"。", 0, "。"},
        {"。あ", 0, "。…"},
        {"a", -1, "…"},
        {"あいう", INT_MAX, "あいう"},
        {"ab\xE3", 1, "ab\xE3"},          // a truncated last letter counts its real bytes
        {"\x80" "AB" "c", 1, "\x80" "AB…"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " | " + std::to_string(c.width));
        EXPECT_EQ(CF::omitStr(c.text, c.width), c.expected);
    }
}

}  // namespace
