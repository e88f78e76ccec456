/*
 * Checks the CF functions for flags, warps and achievements against the tables they leave behind
 * in the save database. A test seeds rows with raw SQL or starts from empty tables, calls CF, then
 * reads the tables back directly, so a wrong write can't be hidden by a matching wrong read. The
 * working slot is game_no 0, and rows under other numbers are there to show that CF leaves them
 * alone. Some tests also take the content databases away, after which the calls have to leave the
 * save as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/Flags.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/TestEnv.h"

using testenv::ContentFixture;
using Rows = std::vector<std::string>;

namespace {

// Number 3 has a NULL name, so tests can tell an achievement without a name from one the content
// lacks.
const char* const kAchievements =
    "INSERT INTO table_achievement (no, name) VALUES (1, '初めての一歩'), (2, '宝箱'), (3, NULL);";

class FlagsTest : public ::testing::Test {
protected:
    // Runs after the content member is built, because init() needs the databases that the member
    // provides. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override {
        pf::Log::setEcho(false);  // the lost-content cases log every failed open
        ASSERT_TRUE(DataBase::init());
    }

    void exec(const std::string& sql) const { ContentFixture::execOn(content.saveDbPath(), sql); }
    Rows query(const std::string& sql) const { return ContentFixture::queryRows(content.saveDbPath(), sql); }

    // Rows come back as columns joined by '|', with NULL spelled out. Sorting by slot first and
    // then by name in byte order fixes the expected lists: slot -1 precedes 0, and 'questA'
    // precedes 'quest_1' because 'A' is below '_'.
    Rows flags() const {
        return query("SELECT flag_name, flag_value, game_no FROM table_flag ORDER BY game_no, flag_name");
    }
    Rows globalFlags() const {
        return query("SELECT flag_name, flag_value FROM table_global_flag ORDER BY flag_name");
    }
    Rows warps() const {
        return query("SELECT map_name, is_nearest, game_no FROM table_warp ORDER BY game_no, map_name");
    }
    Rows achievements() const { return query("SELECT no, is_get, is_hint FROM table_achievement ORDER BY no"); }

    // Neither a packaged nor a working content database: every connection fails to open.
    void loseContent() const {
        std::filesystem::remove(content.packagedDbPath());
        std::filesystem::remove(content.workingDbPath());
        testenv::nextFrame();
    }

    ContentFixture content{kAchievements};
};

}  // namespace

// ---- flags ----

TEST_F(FlagsTest, SetFlagPairsTheNonEmptyLinesOfBothTexts) {
    // Blank lines are dropped before names and values are counted, and unequal counts write
    // nothing at all. "a\n\nb" with "1\n2" gives two of each and pairs a=1, b=2; "扉\n宝" with "開\n"
    // gives two names but one value, so not even the first is stored.
    struct Case {
        const char* names;
        const char* values;
        Rows expected;
    };
    const Case cases[] = {
        {"a\nb", "1", {}},
        {"a", "", {}},
        {"", "", {}},
        {"a\n\nb", "1\n2", {"a|1|0", "b|2|0"}},
        {"扉\n宝", "開\n", {}},
        {"扉\n宝", "開\n空", {"宝|空|0", "扉|開|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names);
        // All cases share one save database, so the rows of the previous case must go first.
        exec("DELETE FROM table_flag");
        CF::setFlag(c.names, c.values);
        EXPECT_EQ(flags(), c.expected);
    }
}

TEST_F(FlagsTest, SetFlagReplacesTheWorkingSlotsRowAndLeavesOtherSlots) {
    exec("INSERT INTO table_flag VALUES ('door', 'closed', 0), ('door', 'closed', 1), ('door', 'x', -1)");
    CF::setFlag("door", "open");
    EXPECT_EQ(flags(), (Rows{"door|x|-1", "door|open|0", "door|closed|1"}));
    EXPECT_EQ(CF::getFlag("door"), "open");
}

TEST_F(FlagsTest, PatternSetsEveryMatchingFlagOfTheWorkingSlotAndCreatesNone) {
    exec("INSERT INTO table_flag VALUES ('quest_1', '5', 0), ('QUESTx2', '5', 0), ('questA', '5', 0),"
         "('quest', '5', 0), ('my_quest1', '5', 0), ('quest_9', '5', 1)");
    // The pattern follows SQL LIKE: '*' stands for any run of characters, '_' for exactly one, and
    // ASCII case is ignored. So 'questA' and 'QUESTx2' match, while 'quest' lacks the extra
    // character and 'my_quest1' has a prefix that the pattern doesn't allow.
    CF::setFlag("quest_*", "0");
    EXPECT_EQ(flags(), (Rows{"QUESTx2|0|0", "my_quest1|5|0", "quest|5|0", "questA|0|0", "quest_1|0|0",
                             "quest_9|5|1"}));

    CF::setFlag("*1", "9");
    EXPECT_EQ(CF::getFlag("my_quest1"), "9");
    EXPECT_EQ(CF::getFlag("quest_1"), "9");
    EXPECT_EQ(CF::getFlag("questA"), "0");

    // A pattern only updates rows that exist; it is not stored as a flag name itself.
    CF::setFlag("nothing*", "1");
    EXPECT_EQ(flags().size(), 6u);
}

TEST_F(FlagsTest, QuotesAndSqlInNamesAndValuesAreStoredAsTheyAre) {
    const std::string name = "a'); DROP TABLE table_flag; --";
    const std::string value = "x' OR '1'='1";
    CF::setFlag(name + "\n\"q\"", value + "\n\"");
    EXPECT_EQ(CF::getFlag(name), value);
    EXPECT_EQ(CF::getFlag("\"q\""), "\"");
    // An empty answer for "a" shows that the quote inside the longer name did not cut it short.
    EXPECT_EQ(CF::getFlag("a"), "");
    EXPECT_EQ(flags().size(), 2u);
}

TEST_F(FlagsTest, GetFlagIsEmptyForUnsetNullAndOtherSlotsFlags) {
    exec("INSERT INTO table_flag VALUES ('null', NULL, 0), ('elsewhere', '1', 2), ('set', '0', 0)");
    EXPECT_EQ(CF::getFlag("null"), "");
    EXPECT_EQ(CF::getFlag("elsewhere"), "");
    EXPECT_EQ(CF::getFlag("unset"), "");
    EXPECT_EQ(CF::getFlag("set"), "0");
    // Unlike a pattern, a plain lookup is case-sensitive.
    EXPECT_EQ(CF::getFlag("SET"), "");
}

TEST_F(FlagsTest, GlobalFlagsAreOneRowPerNameForEveryGame) {
    exec("INSERT INTO table_global_flag VALUES ('clear_1', 'no'), ('clear_2', 'no'), ('other', 'no')");
    CF::setGlobalFlag("clear_*\nnew", "yes\n1");
    EXPECT_EQ(globalFlags(), (Rows{"clear_1|yes", "clear_2|yes", "new|1", "other|no"}));
    // Two names against one value: the whole call is dropped, so 'new' keeps 1.
    CF::setGlobalFlag("new\nother", "2");
    EXPECT_EQ(globalFlags(), (Rows{"clear_1|yes", "clear_2|yes", "new|1", "other|no"}));
    CF::setGlobalFlags({"new"}, {"2"});
    EXPECT_EQ(globalFlags(), (Rows{"clear_1|yes", "clear_2|yes", "new|2", "other|no"}));
    EXPECT_TRUE(flags().empty());
}

TEST_F(FlagsTest, AFailingFlagKeepsTheFlagsWrittenBeforeItAndStopsTheRest) {
    // RAISE(ABORT) undoes only the failing insert and leaves the surrounding transaction open, so
    // whether 'first' survives depends on how setFlag ends its batch.
    exec("CREATE TRIGGER refuse_bad BEFORE INSERT ON table_flag WHEN NEW.flag_name = 'bad' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    CF::setFlag("first\nbad\nlast", "1\n2\n3");
    EXPECT_EQ(flags(), (Rows{"first|1|0"}));

    // The batch was committed: the next write finds no transaction left open.
    CF::setFlag("last", "3");
    EXPECT_EQ(flags(), (Rows{"first|1|0", "last|3|0"}));
}

TEST_F(FlagsTest, WithoutDatabasesFlagsChangeNothing) {
    exec("INSERT INTO table_flag VALUES ('f', '1', 0); INSERT INTO table_global_flag VALUES ('g', '1')");
    loseContent();
    CF::setFlag("f\nnew", "2\n2");
    CF::setGlobalFlag("g", "2");
    EXPECT_EQ(CF::getFlag("f"), "");
    content.buildPackage(kAchievements);
    EXPECT_EQ(flags(), (Rows{"f|1|0"}));
    EXPECT_EQ(globalFlags(), (Rows{"g|1"}));
}

// ---- warps ----

TEST_F(FlagsTest, EntryWarpAddsAMapOnceAndKeepsItsNearestMark) {
    // 'town' exists only in slot 3, which must not count as present in slot 0, and 'inn' carries a
    // mark that adding it again must not reset.
    exec("INSERT INTO table_warp VALUES ('inn', 1, 0), ('town', 0, 3)");
    CF::setEntryWarp("town");
    CF::setEntryWarp("town");
    CF::setEntryWarp("inn");
    EXPECT_EQ(warps(), (Rows{"inn|1|0", "town|0|0", "town|0|3"}));
}

TEST_F(FlagsTest, DeleteWarpRemovesOnlyTheWorkingSlotsRow) {
    exec("INSERT INTO table_warp VALUES ('town', 1, 0), ('town', 0, 3), ('cave', 0, 0)");
    CF::setDeleteWarp("town");
    CF::setDeleteWarp("unknown");
    EXPECT_EQ(warps(), (Rows{"cave|0|0", "town|0|3"}));
}

TEST_F(FlagsTest, NearestFacilityIsExactlyTheLastMarkedMapOfTheWorkingSlot) {
    exec("INSERT INTO table_warp VALUES ('a', 0, 0), ('b', 0, 0), ('old', 1, 0), ('a', 1, 5)");
    // Marking clears every other mark in the slot, including the one 'old' started with, but not
    // the mark in slot 5.
    CF::setNearestFacility("a");
    CF::setNearestFacility("b");
    EXPECT_EQ(warps(), (Rows{"a|0|0", "b|1|0", "old|0|0", "a|1|5"}));

    // A map without a row gets one, already marked.
    CF::setNearestFacility("new'map");
    EXPECT_EQ(warps(), (Rows{"a|0|0", "b|0|0", "new'map|1|0", "old|0|0", "a|1|5"}));
}

TEST_F(FlagsTest, WithoutDatabasesWarpsChangeNothing) {
    exec("INSERT INTO table_warp VALUES ('a', 1, 0)");
    loseContent();
    CF::setEntryWarp("b");
    CF::setNearestFacility("b");
    CF::setDeleteWarp("a");
    EXPECT_EQ(warps(), (Rows{"a|1|0"}));
}

// ---- achievements ----

TEST_F(FlagsTest, LookingUpAnAchievementAddsARowForEveryContentAchievement) {
    exec("INSERT INTO table_achievement VALUES (2, 1, 1)");
    // Asking for a number without a row fills in all missing content rows with NULL states; the
    // existing row 2 keeps its values.
    EXPECT_FALSE(CF::isAlreadyAchievement(1));
    EXPECT_EQ(achievements(), (Rows{"1|NULL|NULL", "2|1|1", "3|NULL|NULL"}));
    EXPECT_TRUE(CF::isAlreadyAchievement(2));
    EXPECT_FALSE(CF::isAlreadyAchievement(99));
    EXPECT_EQ(achievements().size(), 3u);
}

TEST_F(FlagsTest, AchievementsThatNewContentAddsGetTheirRowsAtTheNextLookUp) {
    EXPECT_FALSE(CF::isAlreadyAchievement(1));
    content.buildPackage(std::string(kAchievements) + "INSERT INTO table_achievement (no, name) VALUES (4, '新');");
    ASSERT_TRUE(DataBase::init());
    EXPECT_FALSE(CF::isAlreadyAchievement(1));  // a known row: nothing to complete
    EXPECT_EQ(achievements().size(), 3u);
    // Number 4 has no row yet, so this call adds it before marking it.
    EXPECT_TRUE(CF::setAchievement(4));
    EXPECT_EQ(achievements(), (Rows{"1|NULL|NULL", "2|NULL|NULL", "3|NULL|NULL", "4|1|1"}));
}

TEST_F(FlagsTest, AchievementNumberZeroIsNeverObtained) {
    // The stored row says obtained, yet the answer is still false, and the missing rows are filled
    // in as for a number that has no row.
    exec("INSERT INTO table_achievement VALUES (0, 1, 1)");
    EXPECT_FALSE(CF::isAlreadyAchievement(0));
    EXPECT_EQ(achievements(), (Rows{"0|1|1", "1|NULL|NULL", "2|NULL|NULL", "3|NULL|NULL"}));
}

TEST_F(FlagsTest, SetAchievementAnswersTrueOnlyWhenNewlyObtained) {
    EXPECT_TRUE(CF::setAchievement(2));
    EXPECT_EQ(achievements(), (Rows{"1|NULL|NULL", "2|1|1", "3|NULL|NULL"}));
    EXPECT_FALSE(CF::setAchievement(2));

    // Deleting resets both columns to 0 and keeps the row, which lets the achievement count as
    // newly obtained again.
    CF::setDeleteAchievement(2);
    EXPECT_EQ(achievements(), (Rows{"1|NULL|NULL", "2|0|0", "3|NULL|NULL"}));
    EXPECT_FALSE(CF::isAlreadyAchievement(2));
    EXPECT_TRUE(CF::setAchievement(2));
    EXPECT_TRUE(CF::isAlreadyAchievement(2));
}

TEST_F(FlagsTest, SetAchievementIsFalseForAnAchievementTheContentLacks) {
    exec("INSERT INTO table_achievement VALUES (7, 0, 0)");  // left from an older content version
    EXPECT_FALSE(CF::setAchievement(99));
    // A leftover row isn't enough: the number must be in the content too, and the row stays
    // unchanged.
    EXPECT_FALSE(CF::setAchievement(7));
    EXPECT_EQ(achievements(), (Rows{"1|NULL|NULL", "2|NULL|NULL", "3|NULL|NULL", "7|0|0"}));
}

TEST_F(FlagsTest, SetAchievementIsFalseWithoutDatabases) {
    loseContent();
    EXPECT_FALSE(CF::setAchievement(1));
    EXPECT_FALSE(CF::isAlreadyAchievement(1));
    EXPECT_TRUE(achievements().empty());
}

TEST_F(FlagsTest, HintRevealsWithoutObtaining) {
    EXPECT_TRUE(CF::setAchievementHint(3));
    // Only is_hint is set; is_get stays NULL, which reads as not obtained.
    EXPECT_EQ(achievements(), (Rows{"1|NULL|NULL", "2|NULL|NULL", "3|NULL|1"}));
    EXPECT_FALSE(CF::isAlreadyAchievement(3));
    // True here does not mean that the achievement exists: 42 gets no row.
    EXPECT_TRUE(CF::setAchievementHint(42));
    EXPECT_EQ(achievements().size(), 3u);
}

// Unlike a lookup, deleting does not fill in the missing rows, so an empty table stays empty.
TEST_F(FlagsTest, DeleteAchievementDoesNotAddRows) {
    CF::setDeleteAchievement(1);
    EXPECT_TRUE(achievements().empty());
}

TEST_F(FlagsTest, AchievementNameComesFromTheContent) {
    EXPECT_EQ(CF::getAchievement(1), "初めての一歩");
    // A NULL name and an unknown number both give an empty string, so callers can't tell them
    // apart by the name.
    EXPECT_EQ(CF::getAchievement(3), "");
    EXPECT_EQ(CF::getAchievement(99), "");
    loseContent();
    EXPECT_EQ(CF::getAchievement(1), "");
}
