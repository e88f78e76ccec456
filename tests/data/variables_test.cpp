/*
 * Checks how script variables are set, appended to, added to, erased and read back through the CF
 * functions. Values live in the game set's in-memory list, and a name in double percent signs also
 * gets a row in the save database, so the tests compare the list, the cross-game names and the
 * table after the calls. A test starts with its own fixture content and app, once the database has
 * opened.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/GameApp.h"
#include "data/DataBase.h"
#include "data/Variables.h"
#include "tests/support/ContentFixture.h"

using testenv::ContentFixture;
using Rows = std::vector<std::string>;

namespace {

class VariablesTest : public ::testing::Test {
protected:
    // A fatal failure here makes the framework skip the test body, so no test runs on an unopened
    // database.
    void SetUp() override { ASSERT_TRUE(DataBase::init()); }

    void exec(const std::string& sql) const { ContentFixture::execOn(content.saveDbPath(), sql); }
    // Columns come back joined by a bar, as in %%score%%|10, and the sort keeps expectations
    // independent of insertion order.
    Rows savedGlobals() const {
        return ContentFixture::queryRows(content.saveDbPath(),
                                         "SELECT variable_name, variable_value FROM "
                                         "table_global_variable ORDER BY variable_name");
    }
    // The variable list as "name=value" entries, in list order.
    Rows variables() const {
        Rows entries;
        for (const STRUCT_VARIABLE& v : game.variables)
            entries.push_back(v.variable_name + "=" + v.variable_value);
        return entries;
    }

    // Members are built in declaration order: content comes before the app, and game can bind to
    // the set only because app is already built.
    ContentFixture content;
    GameApp app;
    STRUCT_CURRENT_GAME_SET& game = app.currentGameSet;
};

}  // namespace

TEST_F(VariablesTest, SetAndAppend) {
    CF::setVariable("%hp%", "5");
    // Appending joins text, so "5" and "0" make "50", while the append to the unset %mp% creates
    // it. The last plain set repeats the value and must not add a second entry.
    CF::setVariable("%hp%", "0", true);
    CF::setVariable("%mp%", "3", true);
    CF::setVariable("%hp%", "50");
    EXPECT_EQ(variables(), (Rows{"%hp%=50", "%mp%=3"}));
    EXPECT_EQ(CF::getVariable("%hp%"), "50");
    EXPECT_EQ(CF::getVariable("%none%"), "");
    EXPECT_TRUE(savedGlobals().empty());
}

TEST_F(VariablesTest, NamesWithoutBothDelimitersChangeNothing) {
    // Both ends need the percent sign: "a%b%" fails at its start, and the two names with an outer
    // space show that nothing is trimmed.
    for (const char* name : {"hp", "%hp", "hp%", "", "a%b%", " %hp%", "%hp% "}) {
        CF::setVariable(name, "1");
        CF::setGlobalVariable(name, "1", false, true);
        CF::setVariableInt(name, 1, true);
    }
    EXPECT_TRUE(game.variables.empty());
    EXPECT_TRUE(game.global_variable_names.empty());
    EXPECT_TRUE(savedGlobals().empty());
}

TEST_F(VariablesTest, CrossGameVariableIsKeptUnderItsSinglePercentNameAndWrittenAtOnce) {
    CF::setVariable("%%score%%", "10");
    EXPECT_EQ(variables(), (Rows{"%score%=10"}));
    EXPECT_EQ(game.global_variable_names, (Rows{"%score%"}));
    EXPECT_EQ(savedGlobals(), (Rows{"%%score%%|10"}));
    EXPECT_EQ(CF::getVariable("%%score%%"), "10");
    EXPECT_EQ(CF::getVariable("%score%"), "10");

    // An unchanged value is not written again.
    exec("DELETE FROM table_global_variable");
    // The row was just deleted, so a write would bring it back; an empty table proves the equal
    // value was skipped.
    CF::setVariable("%%score%%", "10");
    EXPECT_TRUE(savedGlobals().empty());
    EXPECT_EQ(game.global_variable_names, (Rows{"%score%"}));

    // Text is appended to "10", giving "105"; being a change, it brings the row back.
    CF::setVariable("%%score%%", "5", true);
    EXPECT_EQ(savedGlobals(), (Rows{"%%score%%|105"}));
}

TEST_F(VariablesTest, CrossGameRowHoldsTheExpandedValue) {
    game.money = 5;
    CF::setVariable("%%greet%%", "hi %SYSTEM_RO_MONEY%");
    // The list keeps the placeholder, while the row gets the money of this moment, 5.
    EXPECT_EQ(variables(), (Rows{"%greet%=hi %SYSTEM_RO_MONEY%"}));
    EXPECT_EQ(savedGlobals(), (Rows{"%%greet%%|hi 5"}));
}

TEST_F(VariablesTest, FillingWithoutWriteOnlyListsTheName) {
    CF::setGlobalVariable("%%clears%%", "2", false, false);
    EXPECT_EQ(variables(), (Rows{"%clears%=2"}));
    EXPECT_EQ(game.global_variable_names, (Rows{"%clears%"}));
    EXPECT_TRUE(savedGlobals().empty());
}

TEST_F(VariablesTest, ValuesKeepTheirPlaceholdersAndExpandOnReading) {
    // The double signs in the value are stored as single ones. Reading %a% then looks up %b%
    // afresh, so setting %b% later changes the result without touching %a%.
    CF::setVariable("%a%", "%%b%%");
    EXPECT_EQ(variables(), (Rows{"%a%=%b%"}));
    EXPECT_EQ(CF::getVariable("%a%"), "＊＊＊");
    CF::setVariable("%b%", "7");
    EXPECT_EQ(CF::getVariable("%a%"), "7");
}

TEST_F(VariablesTest, SetVariableIntAddsAndSaturates) {
    // The sum is held to the int range: 2147482647 + 2000 exceeds 2147483647 and stops there. For
    // 99999999999 the clamp comes after adding, since clamping first would give 2147481647. Text
    // without a leading number counts as 0, and " +12xyz" as 12.
    const struct {
        const char* initial;  // nullptr: no such variable yet
        int number;
        bool add;
        const char* expected;
    } cases[] = {
        {"2147482647", 2000, true, "2147483647"},
        {"-2147483000", -1000, true, "-2147483648"},
        {"99999999999", -2000, true, "2147483647"},
        {"abc", 5, true, "5"},
        {" +12xyz", 3, true, "15"},
        {"-4", 3, true, "-1"},
        {nullptr, 4, true, "4"},
        {"100", 7, false, "7"},
        {"1", INT_MIN, false, "-2147483648"},
    };
    for (const auto& c : cases) {
        // Without this the nullptr case would add 4 to the -1 left by the case before it and get
        // 3.
        game.variables.clear();
        if (c.initial) CF::setVariable("%n%", c.initial);
        CF::setVariableInt("%n%", c.number, c.add);
        EXPECT_EQ(CF::getVariable("%n%"), c.expected)
            << (c.initial ? c.initial : "(none)") << " " << c.number;
    }
}

TEST_F(VariablesTest, SetVariableIntOnCrossGameNameWritesTheRow) {
    CF::setVariableInt("%%plays%%", 1, true);
    CF::setVariableInt("%%plays%%", 1, true);
    EXPECT_EQ(savedGlobals(), (Rows{"%%plays%%|2"}));
}

TEST_F(VariablesTest, EraseOfOneGameVariable) {
    CF::setVariable("%hp%", "5");
    CF::setVariable("%mp%", "3");
    CF::setVariableErase("%hp%");
    EXPECT_EQ(variables(), (Rows{"%mp%=3"}));
}

TEST_F(VariablesTest, EraseOfCrossGameVariable) {
    CF::setVariable("%%score%%", "10");
    exec("INSERT INTO table_global_variable VALUES ('%%other%%', 'kept')");
    // The row was inserted by plain SQL, so its name is not in global_variable_names and the erase
    // must leave the row alone.
    CF::setVariableErase("%%other%%");  // never listed as cross-game in this game
    CF::setVariableErase("%%score%%");
    EXPECT_EQ(savedGlobals(), (Rows{"%%other%%|kept"}));
    EXPECT_TRUE(game.global_variable_names.empty());
    EXPECT_TRUE(game.variables.empty());
}

TEST_F(VariablesTest, PlayerNameFollowsItsVariable) {
    game.player_name_org = "%name%";
    game.player_name = "ユウ";
    CF::setVariable("%name%", "アキ");
    EXPECT_EQ(game.player_name, "アキ");
    // The variable joins the texts, but the player's name takes only the text passed in this call.
    CF::setVariable("%name%", "ラ", true);
    EXPECT_EQ(CF::getVariable("%name%"), "アキラ");
    EXPECT_EQ(game.player_name, "ラ");
    CF::setVariable("%other%", "x");
    EXPECT_EQ(game.player_name, "ラ");
}

TEST_F(VariablesTest, UnusableDatabaseKeepsTheChangeInMemory) {
    std::filesystem::remove(content.packagedDbPath());
    std::filesystem::remove(content.workingDbPath());
    CF::setVariable("%%score%%", "10");
    EXPECT_EQ(CF::getVariable("%%score%%"), "10");
    EXPECT_EQ(game.global_variable_names, (Rows{"%score%"}));
}

// A load sets its variables all at once: the same list, the same outcome as one by one.
TEST_F(VariablesTest, SettingManyAtOnceEndsAsSettingThemOneByOne) {
    using NameValues = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        Rows before;  // name=value entries already there
        NameValues values;
    };
    const Case cases[] = {
        {"new and existing names", {"%a%=1", "%b%=2"}, {{"%b%", "20"}, {"%c%", "3"}, {"%a%", "10"}}},
        {"one name twice", {}, {{"%a%", "1"}, {"%a%", "2"}}},
        {"names without delimiters", {"%a%=1"}, {{"a", "9"}, {"%a", "9"}, {"%a%", "5"}}},
        {"a value with cross-game placeholders", {}, {{"%a%", "x%%hp%%y"}}},
        {"the player's name", {}, {{"%name%", "Ann"}}},
        {"a cross-game name", {"%g%=1"}, {{"%%g%%", "7"}, {"%g%", "8"}}},
    };
    // Fills the list directly, not through setVariable, so the start state doesn't depend on the
    // code being tested. The reset must come first, or it would undo the name and entries set
    // here.
    const auto fill = [&](const Rows& before) {
        game.reset();
        game.player_name_org = "%name%";
        for (const std::string& entry : before) {
            const size_t equals = entry.find('=');
            game.variables.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.before);
        for (const auto& [name, value] : c.values) CF::setVariable(name, value);
        const Rows oneByOne = variables();
        const std::string playerOneByOne = game.player_name;
        const Rows globalsOneByOne = savedGlobals();
        // Emptied so that rows found after the second run can only come from setVariables.
        exec("DELETE FROM table_global_variable");

        fill(c.before);
        CF::setVariables(c.values);
        EXPECT_EQ(variables(), oneByOne);
        EXPECT_EQ(game.player_name, playerOneByOne);
        EXPECT_EQ(savedGlobals(), globalsOneByOne);
        exec("DELETE FROM table_global_variable");
    }
}
