/*
 * Checks the table of script commands from two sides: the rows as they stand, and the lookup that
 * finds a row from a line of script. The first test compares the rows pairwise and feeds each
 * keyword back to the lookup; the second sends awkward lines through the lookup and compares the
 * keyword found, an empty string meaning no row.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "script/KeywordTable.h"

using script::Family;
using script::findKeyword;
using script::keywordTable;

TEST(KeywordTableTest, HoldsEachOfTheCommandsOnceAndNoKeywordBeginsAnother) {
    const auto& rows = keywordTable();
    ASSERT_EQ(rows.size(), 108u);
    std::set<std::string_view> seen;
    for (const script::KeywordRow& row : rows) {
        EXPECT_TRUE(seen.insert(row.keyword).second) << row.keyword;
        EXPECT_EQ(row.keyword.front(), '#') << row.keyword;
        // One colon, the last byte: what lets a line be matched by its text up to the colon.
        EXPECT_EQ(row.keyword.find(':'), row.keyword.size() - 1) << row.keyword;
        EXPECT_NE(row.handler, nullptr) << row.keyword;
        for (const script::KeywordRow& other : rows) {
            if (&other != &row) {
                // rfind at position 0 can match only at the start, so a result of 0 means this
                // keyword begins the other. With no such pair, a line fits at most one row.
                EXPECT_NE(other.keyword.rfind(row.keyword, 0), 0u) << row.keyword << " " << other.keyword;
            }
        }
        // Compares addresses: the lookup returns the table's own row, whatever text follows the
        // colon.
        EXPECT_EQ(findKeyword(std::string(row.keyword) + "\n誰:1"), &row);
    }
    EXPECT_EQ(rows.front().keyword, "#メッセージ設定:");
    EXPECT_EQ(rows[8].keyword, "#ジャンプ:");
    EXPECT_EQ(rows.back().keyword, "#トーク:");
    EXPECT_EQ(rows.back().family, Family::Talk);
    EXPECT_EQ(findKeyword("#マップ情報変更:")->family, Family::MapInfo);
    EXPECT_EQ(findKeyword("#マップ移動:")->family, Family::Map);
}

TEST(KeywordTableTest, OnlyAKeywordAtTheVeryStartOfTheLineMatches) {
    // A megabyte without a colon.
    const std::string longLine = "#停止" + std::string(1 << 20, 'x');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"#停止:1", "#停止:"},
        {"#停止", ""},
        {" #停止:", ""},
        {"text#停止:", ""},
        {"#停止：1", ""},  // a full-width colon
        {"#効果音+:a.ogg", "#効果音+:"},
        {"#効果音:a.ogg", "#効果音:"},
        {"#メニュー画面設定:", "#メニュー画面設定:"},
        {"#メニュー画面:ステータス", "#メニュー画面:"},
        {"#無効:", ""},
        {"#\xff\xfe:", ""},
        {"", ""},
        {"#", ""},
        {"#:", ""},
        {longLine, ""},
        {"#フラグ:\n#停止:", "#フラグ:"},
    };
    for (const auto& [line, keyword] : cases) {
        const script::KeywordRow* row = findKeyword(line);
        EXPECT_EQ(row ? std::string(row->keyword) : "", keyword) << line.substr(0, 40);
    }
}
