// The sample game teaches the command language: every keyword of the keyword table stands in a
// script of its content database, so a keyword added later without a use in the sample fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/KeywordTable.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/TestEnv.h"

namespace {

constexpr int kScriptColumns = 30;

// The option lines and every script column of every map event, as one text.
std::string sampleScripts() {
    std::string columns = "ifnull(option, '') || char(10) || ";
    for (int column = 1; column <= kScriptColumns; ++column) {
        if (column > 1) columns += " || char(10) || ";
        columns += "ifnull(event" + std::to_string(column) + ", '')";
    }
    std::string scripts;
    const std::string database = testenv::binaryDir() + "/package/main";
    for (const std::string& row :
         testenv::ContentFixture::queryRows(database, "SELECT " + columns + " FROM table_event")) {
        scripts += row + "\n";
    }
    return scripts;
}

}  // namespace

// A keyword holds one colon, its last byte, and no second "#", so no keyword stands inside
// another and a plain search finds exactly its uses.
TEST(SampleKeywords, EveryKeywordOfTheTableStandsInAScriptOfTheSample) {
    const std::string scripts = sampleScripts();
    ASSERT_FALSE(scripts.empty());
    std::vector<std::string> unused;
    for (const script::KeywordRow& row : script::keywordTable()) {
        if (scripts.find(row.keyword) == std::string::npos) unused.emplace_back(row.keyword);
    }
    std::string list;
    for (const std::string& keyword : unused) list += " " + keyword;
    EXPECT_TRUE(unused.empty()) << unused.size() << " keyword(s) without a use in the sample:" << list;
}

TEST(SampleKeywords, TheSearchTellsAKeywordFromTheOnesThatEndLikeIt) {
    // "#エフェクト:" ends "#アニメーションエフェクト:" but never stands inside it.
    for (const script::KeywordRow& row : script::keywordTable()) {
        for (const script::KeywordRow& other : script::keywordTable()) {
            if (&row == &other) continue;
            EXPECT_EQ(other.keyword.find(row.keyword), std::string_view::npos) << row.keyword << " in " << other.keyword;
        }
    }
}
