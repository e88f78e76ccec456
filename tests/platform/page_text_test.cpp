// The pieces the web view fills its lines with: words, blanks, and letters of CJK text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/widgets/PageAddress.h"
#include "platform/widgets/PageText.h"

namespace {

using Pieces = std::vector<std::string>;

// Words as they are, blanks as "_".
Pieces piecesOf(const std::string& text) {
    // Both callbacks append to the same list, so it keeps the order of the text. The blank's own
    // characters are dropped, which makes a tab and a space look alike here.
    Pieces pieces;
    pf::splitPageText(text, [&](const std::string& word) { pieces.push_back(word); },
                      [&](const std::string&) { pieces.push_back("_"); });
    return pieces;
}

}  // namespace

// Each blank is a piece of its own, so two leading spaces give two. Closing marks, small kana and
// the long-vowel sign stay with the letter before them, and opening marks go with the letter
// after.
TEST(PageText, LinesMayBreakAtBlanksAndBetweenCjkLettersButNotAtTheirMarks) {
    const struct {
        const char* text;
        Pieces pieces;
    } cases[] = {
        {"the quick fox", {"the", "_", "quick", "_", "fox"}},
        {"  two\tblanks ", {"_", "_", "two", "_", "blanks", "_"}},
        {"村长在", {"村", "长", "在"}},
        {"欢迎。村长", {"欢", "迎。", "村", "长"}},
        {"「你好」吧", {"「你", "好」", "吧"}},
        {"ゲーム、です", {"ゲー", "ム、", "で", "す"}},
        {"ちょっと", {"ちょっ", "と"}},
        {"quenda示例game", {"quenda", "示", "例", "game"}},
        {"点击(这里)!", {"点", "击", "(这", "里)!"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(piecesOf(c.text), c.pieces) << c.text;
}

TEST(PageText, ABrokenByteStaysInItsWord) {
    // The byte 0xff cannot occur in valid UTF-8. The literal is split after it because the c would
    // otherwise be read as another hex digit.
    EXPECT_EQ(piecesOf("ab\xff" "c d"), (Pieces{"ab\xff" "c", "_", "d"}));
}

TEST(PageAddress, ReferencesAreReadAgainstThePage) {
    const std::string page = "file:///pkg/SYSTEM/html/info.html";
    const struct {
        const char* reference;
        std::string resolved;
    } cases[] = {
        {"news.html", "file:///pkg/SYSTEM/html/news.html"},
        {"./pictures/top.png", "file:///pkg/SYSTEM/html/pictures/top.png"},
        {"../image/now_loading.png", "file:///pkg/SYSTEM/image/now_loading.png"},
        {"../../../../up.html", "file:///up.html"},
        {"a/./b/../c.html?x=1#y", "file:///pkg/SYSTEM/html/a/c.html?x=1#y"},
        {"pictures/", "file:///pkg/SYSTEM/html/pictures/"},
        {"#help", page + "#help"},
        {"/other/page.html", "file:///other/page.html"},
        {"https://example.org/quenda", "https://example.org/quenda"},
        {"mailto:team@example.org", "mailto:team@example.org"},
        {"", page},
    };
    // A reference replaces what follows the page's last slash. Steps up stop at the root: four of
    // them from /pkg/SYSTEM/html/ still give /up.html.
    for (const auto& c : cases) EXPECT_EQ(pf::resolvePageAddress(page, c.reference), c.resolved) << c.reference;
    // The old fragment is replaced, not added to.
    EXPECT_EQ(pf::resolvePageAddress(page + "#news", "#help"), page + "#help");
    EXPECT_EQ(pf::resolvePageAddress("https://example.org", "a.html"), "https://example.org/a.html");
    // The slash inside the query does not count as a folder, so the base is /x/.
    EXPECT_EQ(pf::resolvePageAddress("https://example.org/x/y.html?q=/z", "a.html"), "https://example.org/x/a.html");
}

TEST(PageAddress, TheLocalFileOfAnAddressLeavesOutItsQueryAndPart) {
    const struct {
        const char* address;
        const char* path;
        const char* fragment;
    } cases[] = {
        {"file:///pkg/info.html", "/pkg/info.html", ""},
        {"file:///pkg/info.html#news", "/pkg/info.html", "news"},
        {"file:///pkg/info.html?from=top#news", "/pkg/info.html", "news"},
        {"https://example.org/info.html", "", ""},
        {"info.html", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pf::localPathOf(c.address), c.path) << c.address;
        EXPECT_EQ(pf::fragmentOf(c.address), c.fragment) << c.address;
    }
}
