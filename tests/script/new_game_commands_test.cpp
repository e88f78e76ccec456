// The new game in place against the rows it leaves in slots 0 and -1: each carry-over word, the
// flags by name and pattern, quests, variables, timers, what always comes along, and the leader;
// and the way to the title with its fade, its tap blocker and no further line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/ScriptHarness.h"
#include "toolkit/AppPlatform.h"

using testenv::ContentFixture;
using testenv::ScriptHarness;
using Game = STRUCT_CURRENT_GAME_SET;

namespace {

using Lines = std::vector<std::string>;

// A game in its fourth slot with something of everything: characters 1 and 2 in the party (1
// wearing equipment 7), items, money and its counters, an extra level, flags, quests,
// variables and two timers. Character 3 is the settings' first character.
struct NewGameField {
    // Holds the fixture, the script and its trace; the tests reach the content and the game
    // through it.
    ScriptHarness h;
    Dungeon* field = nullptr;

    // Only content rows are added here. A test may add more rows between construction and run(),
    // because run() is what installs the content.
    NewGameField() {
        // The default of %hp_bonus% is 1 while run() gives the game 9, so a carried variable can
        // be told from one that starts afresh. The hp of 30 likewise differs from the 33 that
        // character 1 has in the game.
        h.fixture().addRows(R"(
            INSERT INTO table_character (no, name, file_source, hp, atk, def) VALUES
                (1, 'Ann', 'hero.png', 30, 5, 5), (2, 'Bo', 'hero.png', 20, 4, 4), (3, 'Cy', 'hero.png', 10, 1, 1);
            INSERT INTO table_equip (no, name, hp) VALUES (7, 'Sword', 3);
            INSERT INTO table_variable (name, value) VALUES ('%hp_bonus%', '1'), ('%luck%', '0');
        )");
    }
    // Plays `line` as row 1 and returns the field, or nullptr if it could not be entered. The
    // order matters: content is installed, saved rows are written, the field is entered, the game
    // in memory is filled, and only then does the row start, so the command finds both the rows
    // and the values in place.
    Dungeon* run(const std::string& line) {
        h.addRow(1, {line, "#wait"});
        h.fixture().installContent();
        // Flags and quests come from the database rows, unlike the money, party and variables
        // below, which are set in memory. The last column is the slot, 0 here.
        ContentFixture::execOn(saveDb(), R"(
            INSERT INTO table_flag VALUES ('door_1', 'open', 0), ('door_2', 'shut', 0), ('DOOR_X', 'x', 0),
                ('key', '1', 0), ('keys', '2', 0), ('axc', '3', 0);
            INSERT INTO table_quest VALUES (1, 2, 0, 1, 0), (2, 4, 1, 0, 0);)");
        field = h.enter();
        if (!field) return nullptr;
        Game& game = h.fixture().game();
        game.tmp_game_no = 4;
        game.ending_count = 2;
        game.player_name = "Hero";
        game.party_nos = {1, 2};
        // Character 1 has 33 as its maximum hp and wears equipment 7; character 2 wears nothing.
        game.characters = {{1, 33, 20, 5, 5, "", 7, 7, "Ann", ""}, {2, 20, 20, 4, 4, "", 0, 0, "Bo", ""}};
        game.items.resize(1);
        game.items[0].no = 1;
        game.items[0].qty = 3;
        game.equips.resize(1);
        game.equips[0].no = 7;
        game.equips[0].qty = 1;
        game.money = 500;
        game.rare_money = 40;
        game.consumed_money = 60;
        game.consumed_rare_money = 8;
        game.money_up_rate = 1.5f;
        game.extra_level = 2;
        game.variables = {{"%hp_bonus%", "9"}, {"%name%", "Ann"}};
        // Far in the future: they stay armed through the test.
        game.timers = {{"egg", 4102444800, -1, "#a", false}, {"oven", 4102444900, -1, "#b", false}};
        // Character 3 is outside the party {1, 2}, so a fresh party cannot be mistaken for a
        // carried one.
        GC::FIRST_CHARA_NO = 3;
        h.start(1);
        return field;
    }
    std::string saveDb() { return h.fixture().content().saveDbPath(); }
    Lines rows(const std::string& sql) { return ContentFixture::queryRows(saveDb(), sql); }
    // Returns one string per row, its columns joined by "|". Sorting by the first column gives a
    // fixed order in which capitals come before small letters, so "DOOR_X" stands ahead of "axc".
    Lines slot(const std::string& table, const std::string& columns, int no) {
        return rows("SELECT " + columns + " FROM " + table + " WHERE game_no = " + std::to_string(no) + " ORDER BY 1");
    }
    Game& game() { return h.fixture().game(); }
};

}  // namespace

// Plays the command once per list of words, then checks the game in memory and compares the saved
// summary of both slots with it.
TEST(NewGameCommandsTest, EachWordCarriesItsPartAndTheRestStartsAfresh) {
    struct Case {
        std::string words;
        std::function<void(const Game&)> check;
    };
    // Words may be separated by commas or run together. Several contain one another, so a longer
    // word must not also count as the shorter one inside it.
    const std::vector<Case> cases = {
        {"", [](const Game& g) {
             EXPECT_EQ(g.party_nos, std::vector<int>{3});
             EXPECT_TRUE(g.items.empty());
             EXPECT_TRUE(g.equips.empty());
             EXPECT_EQ(g.money, 0);
             EXPECT_EQ(g.rare_money, 0);
             EXPECT_EQ(g.extra_level, 0);
             EXPECT_FLOAT_EQ(g.money_up_rate, 1.0f);
         }},
        {"アイテム,仲間", [](const Game& g) {
             // The items come along in the quantity-bearing list, and the party stays {1, 2}
             // instead of becoming {3}.
             EXPECT_EQ(g.items.size(), 1u);
             EXPECT_EQ(g.party_nos, (std::vector<int>{1, 2}));
         }},
        {"ステータス,仲間", [](const Game& g) {
             ASSERT_EQ(g.characters.size(), 2u);
             // 33 is the value from the running game; a character built afresh from the content
             // would have 30.
             EXPECT_FLOAT_EQ(g.characters[0].max_hp, 33);
         }},
        {"消費レアお金", [](const Game& g) {
             // 消費レアお金 ends in both レアお金 and お金, yet neither of those amounts may come along with
             // it.
             EXPECT_EQ(g.consumed_rare_money, 8);
             EXPECT_EQ(g.rare_money, 0);
             EXPECT_EQ(g.money, 0);
         }},
        {"レアお金消費お金", [](const Game& g) {
             // Without a comma the text still splits into レアお金 and 消費お金. Plain money and the
             // consumed rare money stay at 0, although their words share characters with these
             // two.
             EXPECT_EQ(g.rare_money, 40);
             EXPECT_EQ(g.consumed_money, 60);
             EXPECT_EQ(g.money, 0);
             EXPECT_EQ(g.consumed_rare_money, 0);
         }},
        {"お金取得率", [](const Game& g) {
             // This word begins with お金 but carries the rate alone, so the 500 money is lost.
             EXPECT_FLOAT_EQ(g.money_up_rate, 1.5f);
             EXPECT_EQ(g.money, 0);
         }},
        {"お金,装備,エクストラレベル", [](const Game& g) {
             EXPECT_EQ(g.money, 500);
             EXPECT_EQ(g.equips.size(), 1u);
             EXPECT_EQ(g.extra_level, 2);
         }},
        {"宝物,なにか", [](const Game& g) { EXPECT_EQ(g.money, 0); }},
    };
    // A new field per case keeps one new game from being the starting point of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        NewGameField f;
        ASSERT_NE(f.run("#ニューゲーム:\n引き継ぎ:" + c.words), nullptr);
        // The new game happens in place, so the script goes on to its next line.
        EXPECT_TRUE(f.h.ran("#wait"));
        const Game& g = f.game();
        c.check(g);
        // Always along.
        EXPECT_EQ(g.tmp_game_no, 4);
        EXPECT_EQ(g.ending_count, 2);
        // The leader becomes the player character, name included.
        EXPECT_EQ(g.player_name, g.party_nos.front() == 1 ? "Ann" : "Cy");
        // Slots 0 and -1 hold the new game.
        const std::string summary = "money, rare_money, extra_level, tmp_game_no, ending_count, player_name";
        // For お金,装備,エクストラレベル the row reads "500|0|2|4|2|Cy": money and extra level are carried,
        // rare money is not, and the party falls back to character 3.
        EXPECT_EQ(f.slot("table_save", summary, 0),
                  Lines{std::to_string(g.money) + "|" + std::to_string(g.rare_money) + "|" +
                        std::to_string(g.extra_level) + "|4|2|" + g.player_name});
        // Comparing the two slots with each other is enough here, since slot 0 has just been
        // checked against the game.
        EXPECT_EQ(f.slot("table_save", summary, -1), f.slot("table_save", summary, 0));
    }
}

// Carries party, status and equipment together and looks at what reaches the character rows; the
// variables, which are not named, must fall back to their defaults.
TEST(NewGameCommandsTest, TheLeaderIsSavedWithoutEquipmentAndTheSkillsAreLoaded) {
    NewGameField f;
    // Must come before run(), which installs the content that the skill table is loaded from.
    f.h.fixture().addRows("INSERT INTO table_skill (no, name) VALUES (1, 'Slash'), (2, 'Heal');");
    ASSERT_NE(f.run("#ニューゲーム:\n引き継ぎ:仲間ステータス装備"), nullptr);
    EXPECT_EQ(f.game().skill_table.size(), 2u);
    // Character 1 wore equipment 7 when the line ran, but its row has equip_no 0 even though 装備
    // was among the words.
    EXPECT_EQ(f.slot("table_character", "no, equip_no", 0), (Lines{"1|0", "2|0"}));
    EXPECT_EQ(f.slot("table_character", "no, equip_no", -1), (Lines{"1|0", "2|0"}));
    // %hp_bonus% is back at 1 instead of 9, and %name%, which existed only in the running game, is
    // gone.
    EXPECT_EQ(f.slot("table_variable", "variable_name, variable_value", 0), (Lines{"%SYSTEM_GACHA_DISCOUNT%|0", "%hp_bonus%|1", "%luck%|0"}))
        << "the content's defaults";
}

// Flags are chosen by their own setting, separate from the carry-over words, and checked through
// the names left in both slots.
TEST(NewGameCommandsTest, FlagsComeAlongByNameOrPattern) {
    struct Case {
        std::string flags;
        Lines names;
    };
    // Without "*" a name must match in full, so "key" leaves "keys" behind. With "*" it is a
    // pattern: letter case is ignored (door* finds DOOR_X) and "_" stands for one character (a_c*
    // finds axc). An empty setting takes no flag, while a lone comma takes them all. The last
    // entry is matched as a plain name, quote included, and the queries below still find the
    // table.
    const std::vector<Case> cases = {
        {"", {}},
        {"key", {"key"}},
        {"door*,key", {"DOOR_X", "door_1", "door_2", "key"}},
        {"key*", {"key", "keys"}},
        {"a_c*", {"axc"}},
        {"*", {"DOOR_X", "axc", "door_1", "door_2", "key", "keys"}},
        {",", {"DOOR_X", "axc", "door_1", "door_2", "key", "keys"}},
        {"none'; DROP TABLE table_flag; --", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        NewGameField f;
        ASSERT_NE(f.run("#ニューゲーム:\nフラグ:" + c.flags), nullptr);
        EXPECT_EQ(f.slot("table_flag", "flag_name", 0), c.names);
        EXPECT_EQ(f.slot("table_flag", "flag_name", -1), c.names);
        // Shows that the value travels with the name. The lists with more than two names, of four
        // and six entries, are the ones that hold door_1; the shorter ones do not, so the count is
        // 1 or 0.
        EXPECT_EQ(f.rows("SELECT COUNT(*) FROM table_flag WHERE game_no = 0 AND flag_name = 'door_1' AND flag_value = 'open'"),
                  Lines{c.names.size() > 2 ? "1" : "0"});
    }
}

// Quest 1 is under way and quest 2 completed (is_get 1).
TEST(NewGameCommandsTest, QuestsComeAlongCompletedOrAll) {
    struct Case {
        std::string words;
        Lines rows;
    };
    // No word drops both quests, 済 keeps the completed one and 全 keeps both, with status and
    // unread mark unchanged.
    for (const Case& c : {Case{"", {}}, Case{"クエスト済", {"2|4|1|0"}}, Case{"クエスト全", {"1|2|0|1", "2|4|1|0"}}}) {
        SCOPED_TRACE(c.words);
        NewGameField f;
        ASSERT_NE(f.run("#ニューゲーム:\n引き継ぎ:" + c.words), nullptr);
        EXPECT_EQ(f.slot("table_quest", "no, status, is_get, unread", 0), c.rows);
        EXPECT_EQ(f.slot("table_quest", "no, status, is_get, unread", -1), c.rows);
    }
}

TEST(NewGameCommandsTest, VariablesAndTimersComeAlongByExactName) {
    NewGameField f;
    // Emptied first, so that the message looked for below can only come from this run.
    pf::Log::clear();
    // Each list mixes names that exist with one that does not: %gone% among the variables and
    // "stove" among the timers.
    ASSERT_NE(f.run("#ニューゲーム:\n変数:%name%,%gone%,%hp_bonus%\nタイマー:oven,stove"), nullptr);
    // The carried 9 replaces the default 1, %name% is added though the content has no such
    // variable, and %luck% keeps its default.
    EXPECT_EQ(f.slot("table_variable", "variable_name, variable_value", 0),
              (Lines{"%SYSTEM_GACHA_DISCOUNT%|0", "%hp_bonus%|9", "%luck%|0", "%name%|Ann"}));
    EXPECT_TRUE(pf::Log::contains("#ニューゲーム: no variable %gone% to carry over"));
    // "egg" was armed but not named, so it is dropped; "stove" matches nothing and creates no
    // timer.
    ASSERT_EQ(f.game().timers.size(), 1u);
    EXPECT_EQ(f.game().timers[0].tag, "oven");
    EXPECT_EQ(f.slot("table_timer", "tag", -1), Lines{"oven"});
}

// Carrying over a party of nobody must leave it empty and must not stop the script.
TEST(NewGameCommandsTest, AnEmptyPartyGetsTheFirstCharacterAndAPartyOfNoneSkipsTheLeader) {
    NewGameField f;
    // The command sits in row 2 because run() fills the party just before it starts row 1. Row 1
    // merely waits, which leaves room to empty the party in between.
    f.h.addRow(2, {"#ニューゲーム:\n引き継ぎ:仲間", "#wait"}, 2, 1);
    ASSERT_NE(f.run("#wait"), nullptr);
    f.game().party_nos.clear();
    f.h.start(2);
    EXPECT_TRUE(f.game().party_nos.empty());
    // The last line would still be the command itself if the missing leader had halted the script.
    EXPECT_EQ(f.h.lines().back(), "#wait");
}

// Follows the change of scene from the command to the end of the fade, with a tap in the middle.
TEST(NewGameCommandsTest, TheTitleComesWithAFadeAndTheNextLineNeverRuns) {
    NewGameField f;
    pf::Scene* title = nullptr;
    // Keeps a pointer to the scene the command asks for, so the running scene can be compared with
    // it later.
    CF::setTitleSceneFactory([&title] { return title = pf::Scene::create(); });
    f.h.addRow(2, {"#タイトル画面:", "#wait"}, 2, 1);
    ASSERT_NE(f.run("#wait"), nullptr);
    GameApp* app = GameApp::getInstance();
    ASSERT_NE(app, nullptr);
    // Set to false so that finding it true afterwards proves the command set it.
    app->skipInterstitialOnce = false;
    // The fade takes 0.5 s: at 0.3 s it must still run, and at 0.3 + 0.4 = 0.7 s it must be over.
    f.game().scene_fade_time = 0.5f;
    // Drops the "#wait" of row 1, since the trace is compared as a whole at the end.
    f.h.clearTrace();
    f.h.start(2);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(app->skipInterstitialOnce);
    bool blocked = false;
    // The blocker is recognised by its z order among the field's children.
    for (pf::Node* child : f.field->getChildren()) blocked = blocked || child->getLocalZOrder() == Dungeon::Z_BLOCKER;
    EXPECT_TRUE(blocked);
    // Tapped during the fade, when a tap that got through could move the script on to "#wait".
    f.h.tap({160, 240});
    f.h.advance(0.3);
    EXPECT_TRUE(pf::Director::instance().isTransitioning()) << "still fading";
    f.h.advance(0.4);
    EXPECT_FALSE(pf::Director::instance().isTransitioning());
    EXPECT_EQ(pf::Director::instance().getRunningScene(), title);
    EXPECT_EQ(f.h.lines(), Lines{"#タイトル画面:"}) << "taps were swallowed and the next line never ran";
    // The factory refers to the local `title`, so it must not outlive this test.
    CF::setTitleSceneFactory({});
}
