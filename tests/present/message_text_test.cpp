#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/Dungeon.h"

using namespace std::string_literals;

namespace {

using Pages = std::vector<std::string>;

}  // namespace

TEST(MessageTextTest, PagesHoldAtMostThreeLinesUpToTheFirstNul) {
    struct Case {
        std::string text;
        Pages pages;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"abc", {"abc"}},
        {"a\nb\nc", {"a\nb\nc"}},
        {"a\nb\nc\nd", {"a\nb\nc", "d"}},
        {"A\n\n\n\nB", {"A\n\n", "\nB"}},
        {"\n\n\n\n\n\n", {}},                 // line breaks alone give no page
        {"\n\n\nA", {"A"}},                   // nor a stretch of them before the text
        {"a\n\n", {"a\n\n"}},                 // trailing line breaks stay in the last page
        {"a\n\n\n", {"a\n\n"}},               // the third ends the page, nothing follows
        {"a\nb\nc\nd\ne\nf\ng", {"a\nb\nc", "d\ne\nf", "g"}},
        {"あ\nい\nう\nえ", {"あ\nい\nう", "え"}},
        {"ab\0cd\n\n\nx"s, {"ab"}},
        {"\0abc"s, {}},
        {"\x80\n\xF0\x9F\x98\x80", {"\x80\n\xF0\x9F\x98\x80"}},  // bytes are only counted, never cut
    };
    for (const Case& c : cases) EXPECT_EQ(Dungeon::toPages(c.text), c.pages) << c.text;
}

TEST(MessageTextTest, TheLeadInTakesTheRoomOfTheShownText) {
    struct Case {
        std::string shown;
        std::string leadIn;
    };
    const std::vector<Case> cases = {
        {"", ""},
        {"AB\nC", "  \n "},
        {"ああ", "　　"},
        {"a\r\n~", " \n\n "},
        {"\t", "　"},                        // a control byte takes a letter's room
        {"\x7F" "ab", "　"},                  // and the two bytes after it
        {"\x80" "a", "　"},                   // a lone continuation byte, not read past the end
        {"\xF0\x9F\x98\x80", "　　"},         // a four-byte letter: three bytes, then one more
        {"a\0b"s, " 　"},
    };
    for (const Case& c : cases) EXPECT_EQ(Dungeon::getLeadIn(c.shown), c.leadIn) << c.shown;
}

TEST(MessageTextTest, TheTextFollowsItsMarkerOrTheKeywordAndOneByte) {
    struct Case {
        std::string line;
        std::string keyword;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"#メッセージ:\nスピード:1\nテキスト:\nhello\nworld", "#メッセージ:", "hello\nworld"},
        {"#メッセージ:\nhello", "#メッセージ:", "hello"},
        {"#メッセージ:\nスピード:1\nhello", "#メッセージ:", "スピード:1\nhello"},  // keys are shown
        {"#メッセージ:\nテキスト:hello", "#メッセージ:", "テキスト:hello"},  // no line break: no marker
        {"#メッセージ:\nテキスト:\na\nテキスト:\nb", "#メッセージ:", "a\nテキスト:\nb"},  // the first marker
        {"#メッセージ:", "#メッセージ:", ""},
        {"#メッセージ:\n", "#メッセージ:", ""},
        {"#バックログ:xyz", "#バックログ:", "yz"},
        {"#テロップ:\ncaption", "#テロップ:", "caption"},
    };
    for (const Case& c : cases) EXPECT_EQ(Dungeon::getCommandText(c.line, c.keyword), c.text) << c.line;
}
