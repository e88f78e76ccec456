// Where the sample's events stand: a player can reach each of them, and the village's sign
// points the way the forest's gate really lies.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ContentFixture.h"
#include "tests/support/TestEnv.h"

namespace {

std::string builtDatabase() { return testenv::binaryDir() + "/package/main"; }

}  // namespace

// Two events on one tile are one talk too many unless their conditions take turns (the hunter
// before, during and after his quest); one that always shows hides the other for good.
TEST(SampleLayout, NoEventThatAlwaysShowsSharesItsTileWithAnother) {
    const std::vector<std::string> shared = testenv::ContentFixture::queryRows(
        builtDatabase(),
        "SELECT a.map_name || ' (' || a.pos_x || ', ' || a.pos_y || '): ' || a.no || ' and ' || b.no "
        "FROM table_event a JOIN table_event b ON a.map_name = b.map_name AND a.pos_x = b.pos_x "
        "AND a.pos_y = b.pos_y AND a.no < b.no "
        "WHERE ifnull(a.enable_condition, '') || ifnull(a.disable_condition, '') = '' "
        "OR ifnull(b.enable_condition, '') || ifnull(b.disable_condition, '') = ''");
    EXPECT_EQ(shared, std::vector<std::string>{});
}

// The gate that leads to the forest stands on the village's top row, so the sign says north.
TEST(SampleLayout, TheVillageSignPointsToTheSideOfTheForestGate) {
    EXPECT_EQ(testenv::ContentFixture::queryRows(
                  builtDatabase(), "SELECT pos_y FROM table_event WHERE map_name = 'village' AND summary = 'north gate'"),
              std::vector<std::string>{"0.0"});
    std::ifstream in(testenv::binaryDir() + "/package/maps/tilesets/village.tsx", std::ios::binary);
    const std::string tileset((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(tileset.empty());
    EXPECT_NE(tileset.find("#メッセージ:$テキスト:$北边是森林。"), std::string::npos);
    EXPECT_EQ(tileset.find("东边是森林"), std::string::npos);
}
