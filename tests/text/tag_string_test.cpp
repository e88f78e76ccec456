// Tag-string readers and writers: key look-up, cutting, lists, numbers, points, colours and
// map-menu lists.
#include <cfloat>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/MapMenus.h"
#include "text/TagString.h"

namespace {

using Strings = std::vector<std::string>;

// The value starts right after the first start text and runs to the next end text behind it, or to
// the end of the text when there is none. In "x,a:1,2" the key is found at 2, the value starts at
// 4 and the comma at 5 closes it, so the comma at 1 plays no part. An absent key and a blank value
// both read as "", so the result does not tell them apart.
TEST(TagStringTest, GetTagValueFindsTheFirstOccurrenceAndTrimsSpaces) {
    struct Case {
        std::string text, start, end, expected;
    };
    const Case cases[] = {
        {"速さ:  3 \n", "速さ:", "\n", "3"},
        {"速さ:3", "速さ:", "\n", "3"},
        {"色:1\n色:2", "色:", "\n", "1"},
        {"文字色:5\n色:7", "色:", "\n", "5"},                // a key ending another key
        {"速さ:3\n", "速さ:", "", ""},                        // empty end tag
        {"abc,def", "", ",", "abc"},                          // empty start tag reads from 0
        {"速さ:    \n時間:1", "速さ:", "\n", ""},             // only spaces
        {"時間:1", "速さ:", "\n", ""},                        // absent key
        {"速", "速さ:", "\n", ""},                            // text shorter than the key
        {"a:\t1　\r\n", "a:", "\n", "\t1　\r"},               // only 0x20 is trimmed
        {"x,a:1,2", "a:", ",", "1"},                          // end searched after the value start
        {"a: b c \nd", "a:", "\n", "b c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " | " + c.start);
        EXPECT_EQ(CF::getTagValue(c.text, c.start, c.end), c.expected);
    }
}

// eraseTagLeft keeps what follows the tag and eraseTagRight what precedes it. When the tag is
// absent both hand back the whole text, not an empty one. An empty tag counts as found at 0:
// everything follows it and nothing precedes it.
TEST(TagStringTest, EraseTagCutsAtTheFirstOccurrenceWithoutTrimming) {
    struct Case {
        std::string text, tag, left, right;
    };
    const Case cases[] = {
        {"a:b:c", ":", "b:c", "a"},
        {"a:b:c", "#", "a:b:c", "a:b:c"},  // absent tag
        {"a:b:c", "", "a:b:c", ""},        // empty tag
        {":abc", ":", "abc", ""},
        {"a : b", ":", " b", "a "},
        {"名前:勇者\n本文", "\n", "本文", "名前:勇者"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " | " + c.tag);
        EXPECT_EQ(CF::eraseTagLeft(c.text, c.tag), c.left);
        EXPECT_EQ(CF::eraseTagRight(c.text, c.tag), c.right);
    }
}

// Because empty pieces vanish, a piece's index need not be its position in the text: ",a,,b,"
// gives a at 0 and b at 1. In "a###b" the separator matches at 1, the search goes on from 3, and
// the left-over "#" stays with the b.
TEST(TagStringTest, ToVectorStringDropsEmptyPiecesAndKeepsSpaces) {
    struct Case {
        std::string text, separator;
        Strings expected;
    };
    const Case cases[] = {
        {",a,,b,", ",", {"a", "b"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"abc", ",", {"abc"}},
        {" a , b", ",", {" a ", " b"}},
        {"あ##:##い##:##", "##:##", {"あ", "い"}},
        {"a###b", "##", {"a", "#b"}},  // search resumes after the separator
        {"一\n二", "\n", {"一", "二"}},
        {"abc", "", {"abc"}},  // an empty separator leaves the text whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " | " + c.separator);
        EXPECT_EQ(CF::toVectorString(c.text, c.separator), c.expected);
    }
}

// A piece that is no number still takes a place as 0, while an empty piece takes none: "3,-2,
// 7,abc" gives four entries, ",," gives none. Blanks are skipped before the sign but not after it,
// so " \t-8" is -8 and "- 5" is 0.
TEST(TagStringTest, ToVectorIntReadsLenientlyAndSaturates) {
    struct Case {
        std::string text;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"3,-2, 7,abc", {3, -2, 7, 0}},
        {"1, 2,x", {1, 2, 0}},
        {"", {}},
        {",,", {}},
        {"12px", {12}},
        {"12,34", {12, 34}},  // each piece ends at its comma
        {"+5,007", {5, 7}},
        {" \t-8", {-8}},
        {"- 5,--5,+-5", {0, 0, 0}},
        {"1.9,0x1A", {1, 0}},
        {"2147483647,2147483648", {INT_MAX, INT_MAX}},
        {"-2147483648,-99999999999999999999", {INT_MIN, INT_MIN}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CF::toVectorInt(c.text), c.expected);
    }
}

// 1e39 fits a double but not a float, and 1e999 fits neither; both must end at FLT_MAX with their
// sign, not at infinity.
TEST(TagStringTest, ToVectorFloatReadsDecimalNumbers) {
    struct Case {
        std::string text;
        std::vector<float> expected;
    };
    // Four hundred nines are close to 1e400, past the largest double of about 1.8e308, so a long
    // run of digits must saturate without an exponent too.
    const std::string fourHundredDigits(400, '9');
    const Case cases[] = {
        {"0.5,1", {0.5f, 1.0f}},
        {"", {}},
        {"-2.25, 3.5px", {-2.25f, 3.5f}},
        {"1e3,1.5e-2,2E+1", {1000.0f, 0.015f, 20.0f}},
        {".5,5.,+.5e1", {0.5f, 5.0f, 5.0f}},
        {"1e,1e+,1.5,2e3", {1.0f, 1.0f, 1.5f, 2000.0f}},  // an exponent needs digits
        {"abc,.,-,e5", {0.0f, 0.0f, 0.0f, 0.0f}},
        {"inf,nan,0x10", {0.0f, 0.0f, 0.0f}},            // only plain decimals count
        {"1e39,1e999,-1e999", {FLT_MAX, FLT_MAX, -FLT_MAX}},
        {fourHundredDigits, {FLT_MAX}},
        {"1e-999,-1e-999", {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The floats are compared exactly, so "1.5e-2" must give the very float of 0.015f. Zero
        // and minus zero compare equal, so the sign of "-1e-999" is left open.
        EXPECT_EQ(CF::toVectorFloat(c.text), c.expected);
    }
}

// The two readers part at the decimal point: for "0.5e1x" toInt stops after the 0, while toFloat
// takes the exponent as well and gives 5.
TEST(TagStringTest, ToIntAndToFloatReadTheLeadingNumberLikeAListPiece) {
    struct Case {
        const char* text;
        int integer;
        float decimal;
    };
    const Case cases[] = {
        {"12px", 12, 12.0f},        {"", 0, 0.0f},         {" -7,3", -7, -7.0f},
        {"0.5e1x", 0, 5.0f},        {"abc", 0, 0.0f},      {"99999999999", 2147483647, 1e11f},
        {"+3.25", 3, 3.25f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CF::toInt(c.text), c.integer) << c.text;
        EXPECT_FLOAT_EQ(CF::toFloat(c.text), c.decimal) << c.text;
        // An empty text gives an empty list, and front() on that is undefined, so the comparison
        // is left out for it.
        if (*c.text) {
            EXPECT_EQ(CF::toVectorInt(c.text).front(), c.integer) << c.text;
        }
    }
}

// A missing part reads as 0 without spoiling the other: "5" has no comma, so x is 5 and y is 0. In
// "1,2,3" the third number is dropped.
TEST(TagStringTest, ToVec2ReadsXBeforeTheFirstCommaAndYUpToALineBreak) {
    struct Case {
        std::string text;
        pf::Vec2 expected;
    };
    const Case cases[] = {
        {"16,-8.5", {16.0f, -8.5f}},
        {"5", {5.0f, 0.0f}},
        {"", {0.0f, 0.0f}},
        {" 3 , 4 ", {3.0f, 4.0f}},
        {"1,2\n3", {1.0f, 2.0f}},
        {"1,2,3", {1.0f, 2.0f}},
        {"a,b", {0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const pf::Vec2 point = CF::toVec2(c.text);
        EXPECT_EQ(point.x, c.expected.x);
        EXPECT_EQ(point.y, c.expected.y);
    }
}

// Green and blue are looked up behind the texts already read, which have lost their spaces. In
// "[1, 2, 3]" the text "1," leads to green 2, but the text looked for next has no space before the
// 2, so blue stays 0. Without a bracket red is 0, yet the commas still lead to 2 and 3. A channel
// keeps its low byte: 300 - 256 = 44, and -1 becomes 255.
TEST(TagStringTest, ToColorReadsChannelsAfterThePreviousChannelTexts) {
    struct Case {
        std::string text;
        pf::Color3B expected;
    };
    const Case cases[] = {
        {"[255,128,0]", {255, 128, 0}},
        {"", {255, 255, 255}},
        {"[300,0,0]", {44, 0, 0}},
        {"[256,-1,7]", {0, 255, 7}},
        {"[1, 2, 3]", {1, 2, 0}},
        {"1,2,3", {0, 2, 3}},
        {"[ 10 ,20,30]", {10, 0, 0}},  // "10," is not in the text
        {"[5,15,5]", {5, 15, 5}},
        {"[9999999999,0,0]", {255, 0, 0}},  // saturates at INT_MAX, low byte 0xFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CF::toColor(c.text), c.expected);
    }
}

// Floats go out with the stream's six significant digits, so 1234567 becomes 1.23457e+06 and loses
// its last digit; integers are written in full.
TEST(TagStringTest, NumberListsWriteInPlainAndDefaultStreamForm) {
    EXPECT_EQ(CF::toString(std::vector<int>{}), "");
    EXPECT_EQ(CF::toString(std::vector<int>{1, -2, 30}), "1,-2,30");
    EXPECT_EQ(CF::toString(std::vector<int>{INT_MIN, 1000000}), "-2147483648,1000000");

    EXPECT_EQ(CF::toString(std::vector<float>{}), "");
    EXPECT_EQ(CF::toString(std::vector<float>{0.5f, 1.0f}), "0.5,1");
    EXPECT_EQ(CF::toString(std::vector<float>{1234567.0f, -2.5f, 0.0001f}),
              "1.23457e+06,-2.5,0.0001");
}

// The round trip is exact because six digits are enough for these values; 1234567 would come back
// as 1234570.
TEST(TagStringTest, FloatListsReadBackWhatIsWritten) {
    const std::vector<float> volumes{0.5f, 1.0f, 0.25f, 0.0f};
    EXPECT_EQ(CF::toVectorFloat(CF::toString(volumes)), volumes);
}

// Whether a separator is written depends on the output so far, not on the index: {"", "a"} gives
// "a" but {"a", ""} gives "a,". Leading empty texts leave no trace and toVectorString drops the
// later ones, so a list with empty texts does not read back unchanged.
TEST(TagStringTest, TextListsWriteTheSeparatorOnlyAfterSomethingWasWritten) {
    struct Case {
        Strings texts;
        std::string separator, expected;
    };
    const Case cases[] = {
        {{}, ",", ""},
        {{"", "a"}, ",", "a"},
        {{"a", "", "b"}, ",", "a,,b"},
        {{"a", ""}, ",", "a,"},
        {{"", ""}, ",", ""},
        {{"一", "二"}, "##:##", "一##:##二"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(CF::toString(c.texts, c.separator), c.expected);
    }
}

// Gives the nested braces in the tests a known element type to convert to.
CF::MapMenu menuOf(std::initializer_list<CF::MapMenu::value_type> entries) { return entries; }

// An entry is [slot,type,flag,text], with the type as its number and the flag as 0 or 1. The slots
// go in as 2, 1, -3 and come out ascending; type 105 passes both ways as a plain number.
TEST(TagStringTest, MapMenuIsWrittenInSlotOrderAndReadsBack) {
    const CF::MapMenu menus = menuOf({
        {2, {GC::MenuType::ITEM, {true, "x"}}},
        {1, {GC::MenuType::STATUS, {false, "ステータス"}}},
        {-3, {static_cast<GC::MenuType>(105), {true, ""}}},
    });
    const std::string written = CF::toString(menus);
    EXPECT_EQ(written, "[-3,105,1,]##:##[1,1,0,ステータス]##:##[2,2,1,x]");
    EXPECT_EQ(CF::toMapMenuType(written), menus);
    EXPECT_EQ(CF::toString(CF::MapMenu{}), "");
    EXPECT_TRUE(CF::toMapMenuType("").empty());
}

// The second entry for slot 1 is dropped whole, not merged. A flag of 2 counts as true, and "a]b"
// ends at its first bracket, so a text holding "]" does not survive a write and a read.
TEST(TagStringTest, MapMenuReadingKeepsTheFirstSlotAndCutsTextsAtABracket) {
    const CF::MapMenu read =
        CF::toMapMenuType("[1,1,0,a]##:##[1,2,1,b]##:##[4,8,2, 装備 ]##:##[5,9,1,a]b]");
    const CF::MapMenu expected = menuOf({
        {1, {GC::MenuType::STATUS, {false, "a"}}},
        {4, {GC::MenuType::EQUIP, {true, "装備"}}},
        {5, {GC::MenuType::QUEST, {true, "a"}}},
    });
    EXPECT_EQ(read, expected);
}

// The search goes on behind the inserted text, which keeps "a" to "aa" from running for ever. In
// "aaa" the match at 0 uses up two letters, and the one left over is no second "aa".
TEST(TagStringTest, ReplaceStrReplacesEveryOccurrenceOnce) {
    struct Case {
        std::string text, search, replacement, expected;
    };
    const Case cases[] = {
        {"a.ogg.ogg", ".ogg", ".mp3", "a.mp3.mp3"},
        {"aXa", "a", "aa", "aaXaa"},  // inserted text is not searched again
        {"aaa", "aa", "b", "ba"},
        {"a,b,c", ",", "", "abc"},
        {"abc", "x", "y", "abc"},
        {"abc", "", "y", "abc"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " | " + c.search);
        std::string text = c.text;
        CF::replaceStr(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected);
    }
}

// An empty search text is found at 0 here, so the replacement goes in front. replaceStr leaves the
// text alone in that case, so the two differ in more than the number of replacements.
TEST(TagStringTest, ReplaceFirstStrReplacesOnlyTheFirstOccurrence) {
    struct Case {
        std::string text, search, replacement, expected;
    };
    const Case cases[] = {
        {"a.ogg.ogg", ".ogg", ".mp3", "a.mp3.ogg"},
        {"abc", "x", "y", "abc"},
        {"abc", "", "X", "Xabc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " | " + c.search);
        std::string text = c.text;
        CF::replaceFirstStr(text, c.search, c.replacement);
        EXPECT_EQ(text, c.expected);
    }
}

}  // namespace
