/*
 * Evaluates one-line conditions with CF::isIf against a prepared game and compares each answer
 * with the expected one. The fixture writes content rows and the running game first, enters the
 * field scene, then fills the player database and picks the nodes that the conditions are
 * evaluated with. Tables of cases go through expectCases; further tests change one part of that
 * state, such as the party, the current event, the database files or the random seed, and ask
 * again. Reading the player database before and after the large tables shows that evaluating a
 * condition changes none of the rows compared.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "data/Condition.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "platform/services/WallClock.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/FieldFixture.h"

using testenv::ContentFixture;

namespace {

// The frozen present. Timers are set relative to it, so the seconds left are exact numbers however
// long a test takes.
constexpr std::int64_t kNow = 1'700'000'000;

// Character 3 has no sprite file, which covers a companion test by character whose lookup finds a
// row but no path to compare.
const char* const kContentRows =
    "INSERT INTO table_character (no, name, file_source) VALUES "
    "(1, '勇者', 'hero.png'), (2, '魔法使い', 'mage.png'), (3, '村人', NULL);";

// Several rows exist to be passed over: flag 'f' is 2 in working slot 0 but 7 in slot -1,
// 'slot1only' and quest 9 belong to slot 1, quest 7 is not obtained, and achievement 8 holds
// NULLs. A query that forgot the slot or the obtained mark would give a wrong answer.
const char* const kSaveRows =
    "INSERT INTO table_flag VALUES ('f', '2', 0), ('nine', '9', 0), ('null', NULL, 0), "
    "('a''b', '1', 0), ('slot1only', '1', 1), ('f', '7', -1);"
    "INSERT INTO table_global_flag VALUES ('g', 'yes'), ('gnum', '9');"
    "INSERT INTO table_quest (no, status, is_get, unread, game_no) VALUES "
    "(3, 1, 1, 0, 0), (7, 1, 0, 0, 0), (9, 1, 1, 0, 1);"
    "INSERT INTO table_achievement VALUES (2, 1, 1), (5, 0, 0), (8, NULL, NULL);";

// Which node a condition is evaluated with.
enum class Target { Player, Null, PlainNode };

// A row that names no target is evaluated with the player; rows for facing and position also pass
// null or a plain node to get a false answer.
struct Case {
    const char* line;
    bool expected;
    Target target = Target::Player;
};

// The running game of fillGame in a field scene on the map "village": the player stands on tile
// (3, 4) facing up, and the current event is the enemy event 12.
class ConditionTest : public ::testing::Test {
protected:
    // Maps, characters, the enemy and the event are written before the scene is entered, because
    // the event looked up afterwards comes from those rows.
    void SetUp() override {
        f.writeMap("village.tmx", 10, 10, {testenv::filledLayer("bg", 10, 10, 1)});
        testenv::MapRow village;
        village.mapName = "village", village.mapFile = "village.tmx";
        f.addMap(village);
        f.addRows(kContentRows);
        testenv::EnemyRow enemyRow;
        // The fraction checks truncation: the table expects 敵:HP==30 to hold for 30.9, where
        // rounding would give 31.
        enemyRow.hp = 30.9;
        enemyRow.atk = 7.0;
        enemyRow.def = 4.0;
        f.addEnemy(enemyRow);
        testenv::EventRow foe;
        foe.no = 12, foe.mapName = "village", foe.fileSource = "hero.png", foe.posX = 6, foe.enemyNo = 1;
        f.addEvent(foe);
        // Has to come before any timer is evaluated; with a running clock タイマー:boss==60 would
        // depend on how fast the test runs.
        pf::WallClock::freezeAt(kNow);
        fillGame(f.game());
        f.game().map_pos_x = 3, f.game().map_pos_y = 4, f.game().map_direction = 1;

        field = f.enter();
        ASSERT_NE(field, nullptr);
        // These inserts name no columns or create no tables, so the player database must already
        // have its schema when they run.
        ContentFixture::execOn(f.content().saveDbPath(), kSaveRows);
        player = field->player;
        enemy = field->getEvent(12);
        ASSERT_NE(enemy, nullptr);
        // Differs from the maximum of 30.9, so the cases for 現在HP and HP cannot pass by reading
        // the same field; 12.5 is compared as 12.
        enemy->enemyData.current_hp = 12.5f;
        field->currentEvent = enemy;
        plainNode = pf::Node::create();
        field->addChild(plainNode);
    }

    // The clock is shared by the whole process, so a frozen time left behind would reach the tests
    // that run next.
    void TearDown() override { pf::WallClock::useRealTime(); }

    // Fills only the game it is given and opens no database. Fractions such as 80.9 hit points and
    // 12.7 security points are there to be cut down to 80 and 12.
    static void fillGame(STRUCT_CURRENT_GAME_SET& game) {
        game.money = 100;
        game.rare_money = 5;
        game.consumed_money = 30;
        game.consumed_rare_money = 2;
        game.ending_count = 2;
        game.extra_level = 3;
        game.security_point = 12.7f;
        game.map_name = "village";
        game.party_nos = {1, 2};
        // Character 1 matches through hero.png. Character 2 is in the party, but mage.png is
        // missing here, so a companion test for her is false although the party test is true.
        game.map_party_file_paths = {"hero.png", "npc.png"};

        STRUCT_ITEM_DATA herb;
        herb.no = 3, herb.qty = 2, herb.name = "薬草";
        STRUCT_ITEM_DATA antidote;
        // An item with quantity 0 still has a record, so アイテム:4<1 is true. Item 5 has no record,
        // and both アイテム:5<1 and アイテム:5>=0 are false.
        antidote.no = 4, antidote.qty = 0, antidote.name = "毒消し";
        game.items = {herb, antidote};

        STRUCT_EQUIP_DATA sword;
        sword.no = 10, sword.qty = 1, sword.name = "木の剣", sword.atk = 4, sword.def = 2;
        STRUCT_EQUIP_DATA shield;
        shield.no = 11, shield.qty = 0, shield.name = "盾";
        game.equips = {sword, shield};

        STRUCT_CHARACTER_DATA hero;
        hero.no = 1, hero.max_hp = 120, hero.current_hp = 80.9f, hero.atk = 15, hero.def = 9, hero.equip_no = 10;
        STRUCT_CHARACTER_DATA mage;
        // Piece 99 is not among the owned equipment; the test that makes her the leader relies on
        // that.
        mage.no = 2, mage.equip_no = 99;
        game.characters = {hero, mage};

        STRUCT_TIMER boss;
        // The start time works as the moment the timer runs out: kNow + 60 leaves 60 seconds, and
        // kNow - 5 below leaves -5, even though is_finished is still false.
        boss.tag = "boss", boss.start_time = kNow + 60, boss.is_finished = false;
        STRUCT_TIMER done;
        done.tag = "done", done.start_time = kNow - 5, done.is_finished = false;
        game.timers = {boss, done};

        // Variables are replaced before the comparison: アイテム:%item%==2 becomes item 3, the herb,
        // of which two are owned.
        game.variables = {{"%count%", "5"}, {"%item%", "3"}, {"%empty%", ""}, {"%map%", "village"}};
    }

    pf::Node* nodeFor(Target target) const {
        switch (target) {
            case Target::Player: return player;
            case Target::Null: return nullptr;
            case Target::PlainNode: return plainNode;
        }
        // An enum can hold a value outside its names, so the function still needs a result after
        // the switch.
        return nullptr;
    }

    void expectCases(const std::vector<Case>& cases) const {
        for (const Case& c : cases) {
            EXPECT_EQ(CF::isIf(c.line, nodeFor(c.target)), c.expected) << c.line;
        }
    }

    // Each row starts with its table's label so that the four selects can share one result, and
    // global flags get NULL for the slot they lack. Sorting by the slot as well keeps the two rows
    // of flag 'f' in a fixed order, so two calls can be compared directly.
    std::vector<std::string> saveRows() const {
        return ContentFixture::queryRows(
            f.content().saveDbPath(),
            "SELECT 'flag', flag_name, flag_value, game_no FROM table_flag UNION ALL "
            "SELECT 'global', flag_name, flag_value, NULL FROM table_global_flag UNION ALL "
            "SELECT 'quest', no, is_get, game_no FROM table_quest UNION ALL "
            "SELECT 'achievement', no, is_get, is_hint FROM table_achievement ORDER BY 1, 2, 4");
    }

    // Neither a packaged nor a working content database: no connection opens.
    void loseContent() const {
        // Both files have to go: with the package still present, opening a connection would copy
        // it to the working place again.
        std::filesystem::remove(f.content().packagedDbPath());
        std::filesystem::remove(f.content().workingDbPath());
    }

    // Keeps the folders, databases and scene of the test. The pointers below are borrowed from
    // that scene and are of use only while it exists.
    testenv::FieldFixture f;
    Dungeon* field = nullptr;
    CEvent* player = nullptr;
    CEvent* enemy = nullptr;
    pf::Node* plainNode = nullptr;
};

}  // namespace

// The kind decides how values compare. 変数:10>=9 holds as numbers, while フラグ:nine>=10 holds because
// the text "9" sorts after "10". Quests ask for an obtained row that fits: no>=3 finds quest 3,
// but no>=5 finds nothing, since 7 is not obtained and 9 belongs to another slot. For quests !=
// means that the number is not obtained, so no!=7 is true.
TEST_F(ConditionTest, EveryKindAgainstTheRunningGame) {
    const std::vector<std::string> rowsBefore = saveRows();
    expectCases({
        // the line itself
        {"", true},
        {"フラグ", false},
        {":==", false},
        {"不明:1==1", false},
        {"フラグ:f!=2==2", false},  // "==" is searched first: left "f!=2", right "2"
        // variables: "==" and "!=" as text, the others as decimal numbers
        {"変数:%count%>=5", true},
        {"変数:%count%>5", false},
        {"変数:%count%<10", true},
        {"変数:10>=9", true},
        {"変数:10==10.0", false},
        {"変数:10!=10.0", true},
        {"変数:abc>=0", true},
        {"変数:abc", false},
        {"変数:%empty%==", false},
        {"変数:%empty%!=", false},
        {"変数:%count%!=", true},
        {"変数:a ==a", false},  // the left side keeps its spaces
        {"変数:a==  a", true},  // the right side is trimmed
        {"変数:  a==a", true},
        {"変数:1e3>999.5", true},
        {"変数:0x10>1", false},  // not a decimal number: reads 0
        {"変数:a<b==a<b", true},
        {"変数:%unknown%==", false},
        // flags of the working slot, compared as texts
        {"フラグ:f==2", true},
        {"フラグ:f==7", false},
        {"フラグ:f!=1", true},
        {"フラグ:f!=2", false},
        {"フラグ:f<3", true},
        {"フラグ:f>2", false},
        {"フラグ:nine>=10", true},
        {"フラグ:unset>=10", false},
        {"フラグ:unset!=1", true},
        {"フラグ:unset==1", false},
        {"フラグ:null!=1", true},
        {"フラグ:f==", false},
        {"フラグ:f!=", false},
        {"フラグ:==2", false},
        {"フラグ:slot1only==1", false},
        {"フラグ:slot1only!=1", true},
        {"フラグ:a'b==1", true},
        {"フラグ:f' OR '1'='1==2", false},
        {"フラグ:f==2' OR '1'='1", false},
        {"フラグ:f');DROP TABLE table_flag;--!=1", true},
        // cross-game flags
        {"グローバルフラグ:g==yes", true},
        {"グローバルフラグ:g!=yes", false},
        {"グローバルフラグ:none!=yes", true},
        {"グローバルフラグ:gnum>=10", true},
        {"グローバルフラグ:f==2", false},
        // obtained quests of the working slot and obtained achievements
        {"クエスト:no>=3", true},
        {"クエスト:no==3", true},
        {"クエスト:no>=5", false},
        {"クエスト:no==9", false},
        {"クエスト:no!=3", false},
        {"クエスト:no!=7", true},
        {"クエスト:==3", false},
        {"実績:no==2", true},
        {"実績:no>1", true},
        {"実績:no==5", false},
        {"実績:no==8", false},
        {"実績:no!=2", false},
        {"実績:no<2", false},
        // money
        {"お金:お金==100", true},
        {"お金:お金>100", false},
        {"お金:お金>99", true},
        {"お金:お金<101", true},
        {"お金:レアお金<=5", true},
        {"お金:ゴールド==100", false},
        {"消費お金:お金==30", true},
        {"消費お金:レアお金>2", false},
        // owned items and equipment: by number (digits only) or by name
        {"アイテム:3>=2", true},
        {"アイテム:3>2", false},
        {"アイテム:薬草==2", true},
        {"アイテム:%item%==2", true},
        {"アイテム:4<1", true},
        {"アイテム:5<1", false},
        {"アイテム:5>=0", false},
        {"アイテム:3>=x", true},
        {"アイテム:3 ==2", false},
        {"装備:10==1", true},
        {"装備:木の剣>0", true},
        {"装備:11==0", true},
        {"装備:12>=0", false},
        // the leader's piece
        {"装備中:番号==10", true},
        {"装備中:番号!=10", false},
        {"装備中:名前==木の剣", true},
        {"装備中:名前!=盾", true},
        {"装備中:番号>=1", false},
        {"装備中:色==1", false},
        // party
        {"パーティ:キャラクター==2", true},
        {"パーティ:キャラクター!=2", false},
        {"パーティ:キャラクター!=3", true},
        {"パーティ:キャラクター>=1", false},
        {"パーティ:人数==2", true},
        {"パーティ:人数>2", false},
        {"パーティ:先頭==1", true},
        {"パーティ:先頭!=1", false},
        {"パーティ:先頭==2", false},
        {"パーティ:先頭>=1", false},
        {"パーティ:誰==1", false},
        // map companions, by file or by the content's sprite file of a character
        {"マップ表示用仲間:パス==hero.png", true},
        {"マップ表示用仲間:パス!=hero.png", false},
        {"マップ表示用仲間:パス==mage.png", false},
        {"マップ表示用仲間:キャラクター==1", true},
        {"マップ表示用仲間:キャラクター==2", false},
        {"マップ表示用仲間:キャラクター!=2", true},
        {"マップ表示用仲間:キャラクター!=99", true},
        {"マップ表示用仲間:キャラクター==3", false},
        {"マップ表示用仲間:キャラクター>=1", false},
        // the leader's status with equipment
        {"ステータス:現在HP==80", true},
        {"ステータス:HP==120", true},
        {"ステータス:ATK==21", true},
        {"ステータス:DEF==12", true},
        {"ステータス:DEF>12", false},
        {"ステータス:MP==0", false},
        // the current event's enemy
        {"敵:HP==30", true},
        {"敵:現在HP==12", true},
        {"敵:ATK>=7", true},
        {"敵:DEF<4", false},
        {"敵:MP==0", false},
        // map name
        {"マップ名:現在==village", true},
        {"マップ名:現在!=village", false},
        {"マップ名:現在==%map%", true},
        {"マップ名:以前==village", false},
        {"マップ名:現在>=a", false},
        // facing of the node
        {"向き:現在==上", true},
        {"向き:現在!=下", true},
        {"向き:現在==下", false},
        {"向き:現在>=下", false},
        {"向き:現在==北", false},
        {"向き:以前==上", false},
        {"向き:現在==上", false, Target::Null},
        {"向き:現在==上", false, Target::PlainNode},
        // tile position of the node
        {"座標:x>=3,y<5", true},
        {"座標:x==3", true},
        {"座標:y==5", false},
        {"座標:x>3,y==4", false},
        {"座標:y<5,x==2", false},
        {"座標:z==1", true},
        {"座標:x ==9", true},  // "x " names no coordinate
        {"座標:x==", false},
        {"座標:z==1", false, Target::Null},
        {"座標:z==1", false, Target::PlainNode},
        // timers: seconds left, negative once run out
        {"タイマー:boss==60", true},
        {"タイマー:boss>59", true},
        {"タイマー:done<0", true},
        {"タイマー:done==-5", true},
        {"タイマー:none>=-100", false},
        {"タイマー:boss<9999999999", true},
        {"タイマー:boss>=9999999999", false},
        // counters
        {"クリア:回数==2", true},
        {"クリア:回数>2", false},
        {"クリア:数==2", false},
        {"エクストラ:レベル>=3", true},
        {"エクストラ:レベル<3", false},
        {"治安:ポイント==12", true},
        {"治安:ポイント>12", false},
        // random numbers
        {"乱数:[6-1]==7", false},
        {"乱数:[3-3]==3", true},
        {"乱数:[3-3]!=3", false},
        {"乱数:==3", false},
    });
    // Also covers the flag names that contain SQL: had one of them run as a statement, this read
    // would fail or differ.
    EXPECT_EQ(saveRows(), rowsBefore);
}

// Without a leader, his status and equipment give false whichever way the test is put: 番号==0 and
// 番号!=0 both fail. The party's own tests still answer, because nobody being the leader does
// satisfy 先頭!=1.
TEST_F(ConditionTest, WithAnEmptyPartyOnlyTheNegativeLeaderTestHolds) {
    f.game().party_nos.clear();
    expectCases({
        {"パーティ:先頭!=1", true},
        {"パーティ:先頭==1", false},
        {"パーティ:人数>=1", false},
        {"パーティ:人数==0", true},
        {"パーティ:キャラクター!=1", true},
        {"ステータス:HP>=0", false},
        {"装備中:番号==0", false},
        {"装備中:番号!=0", false},
    });
}

TEST_F(ConditionTest, ALeaderWithoutRecordOrOwnedPieceWearsTheEmptyPiece) {
    f.game().party_nos = {2};  // wears piece 99, which is not owned
    expectCases({
        {"装備中:番号==0", true},
        {"装備中:名前!=木の剣", true},
        {"装備中:名前==木の剣", false},
    });
    // A leader number without a record differs from an empty party: he counts as having 0 hit
    // points and piece 0, so the equality tests hold here.
    f.game().party_nos = {42};  // no record at all
    expectCases({{"装備中:番号==0", true}, {"装備中:番号!=0", false}, {"ステータス:HP==0", true}});
}

// The enemy is taken from the current event of the running field scene and not from the node
// passed in, which is why null works as the node throughout.
TEST_F(ConditionTest, EnemyNeedsARunningFieldSceneWithACurrentEvent) {
    EXPECT_TRUE(CF::isIf("敵:HP>0", nullptr));
    field->currentEvent = nullptr;
    EXPECT_FALSE(CF::isIf("敵:HP>0", nullptr));
    // Opposite comparisons both being false shows that the enemy is missing, and not read as one
    // with 0 hit points.
    EXPECT_FALSE(CF::isIf("敵:HP<=0", nullptr));

    pf::Director::instance().replaceScene(pf::Scene::create());
    // The new scene takes over during the frame, so the step is needed before getRunning can
    // answer null. From here on the fixture's scene pointers are not used again.
    pf::Director::instance().stepFrame();
    ASSERT_EQ(Dungeon::getRunning(), nullptr);
    EXPECT_FALSE(CF::isIf("敵:HP<=0", nullptr));

    pf::Director::instance().reset();
    EXPECT_FALSE(CF::isIf("敵:HP<=0", nullptr));
}

// A missing row and a failed query have to give different answers. フラグ:unset!=1 is true while the
// table can be read, but false once the statement cannot be prepared or no connection opens.
TEST_F(ConditionTest, DatabaseKindsAreFalseWhenTheDatabasesCannotBeUsed) {
    const std::vector<Case> readers = {
        {"フラグ:unset!=1", false},
        {"フラグ:f==2", false},
        {"グローバルフラグ:none!=yes", false},
        {"クエスト:no!=99", false},
        {"実績:no!=99", false},
        {"マップ表示用仲間:キャラクター!=99", false},
    };
    // A statement that cannot be prepared: the player database lost its tables.
    ContentFixture::execOn(f.content().saveDbPath(),
                           "DROP TABLE table_flag; DROP TABLE table_global_flag; DROP TABLE table_quest;"
                           "DROP TABLE table_achievement;");
    // Character sprites come from the content database, so its working copy needs its own damage
    // to make the companion condition fail.
    ContentFixture::execOn(f.content().workingDbPath(), "DROP TABLE table_character;");
    expectCases(readers);

    loseContent();
    expectCases(readers);
    // Money is read from the running game, so it still answers without any database file.
    EXPECT_TRUE(CF::isIf("お金:お金==100", nullptr));
}

// Works out the expected number from the same seed: low bound plus draw modulo 6. This fixes the
// formula and the use of the shared engine, and the reversed range [6-1] has to give the same
// number as [1-6].
TEST_F(ConditionTest, RandomNumbersReplayTheSharedEngineWithBothBoundsIncluded) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        pf::Random::seed(seed);
        const std::int64_t expected = 1 + pf::Random::next() % 6;
        const std::string same = std::to_string(expected);
        // Both the calculation above and isIf draw from one engine, so it is seeded again before
        // each evaluation to replay the same draw.
        pf::Random::seed(seed);
        EXPECT_TRUE(CF::isIf("乱数:[1-6]==" + same, nullptr)) << seed;
        pf::Random::seed(seed);
        EXPECT_TRUE(CF::isIf("乱数:[6-1]==" + same, nullptr)) << seed;
    }
    bool sawLow = false;
    bool sawHigh = false;
    // Each call below draws a new number. A fixed seed makes the 200 rounds repeatable, and both
    // ends must turn up to show that neither bound is left out.
    pf::Random::seed(7);
    for (int draw = 0; draw < 200; ++draw) {
        EXPECT_TRUE(CF::isIf("乱数:[1-6]>=1", nullptr));
        EXPECT_TRUE(CF::isIf("乱数:[1-6]<=6", nullptr));
        sawLow = sawLow || CF::isIf("乱数:[1-6]==1", nullptr);
        sawHigh = sawHigh || CF::isIf("乱数:[1-6]==6", nullptr);
    }
    EXPECT_TRUE(sawLow);
    EXPECT_TRUE(sawHigh);
}

// The range holds 2147483647 + 2147483648 + 1 = 4294967296 numbers, one more than 32 bits can
// count, so the width has to be calculated in a wider type.
TEST_F(ConditionTest, RandomRangeSpanningTheWholeIntRangeDoesNotOverflow) {
    // The first dash after the digits separates the bounds and the second is the minus sign of the
    // other bound. The larger bound stands first, so swapping is tested too.
    const std::string bounds = "乱数:[2147483647--2147483648]";
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        pf::Random::seed(seed);
        // Widened to 64 bits before the addition; the draw is added without a modulo because the
        // range covers every 32-bit value.
        const std::int64_t expected = std::int64_t{INT_MIN} + pf::Random::next();
        pf::Random::seed(seed);
        EXPECT_TRUE(CF::isIf(bounds + "==" + std::to_string(expected), nullptr)) << seed;
    }
    EXPECT_TRUE(CF::isIf(bounds + ">=-2147483648", nullptr));
    EXPECT_TRUE(CF::isIf(bounds + "<=2147483647", nullptr));
}

// Broken lines must give a plain answer without failing. In f====2 the first "==" splits the line
// and leaves "==2" on the right, which is not the flag's 2. In [a-b] both letters read as 0, so
// the draw is 0 and the comparison with 0 holds.
TEST_F(ConditionTest, MalformedLinesAreFalseAndNeverTouchTheDatabases) {
    const std::vector<std::string> rowsBefore = saveRows();
    expectCases({
        {"フラグ:\nf==2", false},
        {"フラグ:f==2\nお金:お金==1", true},  // the rest ends at the line break
        {"フラグ:f====2", false},
        {"フラグ:%%==2", false},
        {"フラグ:*==2", false},
        {"アイテム:99999999999999999999>=0", false},
        {"お金:お金>=99999999999999999999", false},
        {"お金:お金<=-99999999999999999999", false},
        {"乱数:[a-b]==0", true},
        {"乱数:[1-6", false},
        {"座標:,,,==", false},
        {"向き:現在==", false},
        {"ステータス:", false},
        {"フラグ:f'--==", false},
        {"\xff\xfe:\x01==\x02", false},
    });
    EXPECT_EQ(saveRows(), rowsBefore);
}
