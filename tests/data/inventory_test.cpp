/*
 * Checks the rules for money, owned items and equipment, worn pieces and status values against a
 * real content database. The fixture is given SQL rows for its content, DataBase::init() prepares
 * the files, and the tests then call functions that take no game argument but change the record
 * inside the app, which the tests read back directly. Tests of adding entries go through the
 * content rows, while tests of wearing and status values put characters and pieces straight into
 * the record. Expected texts and numbers therefore depend on those rows, and expected indexes on
 * the order of the lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/DataBase.h"
#include "data/GameState.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"

using testenv::ContentFixture;
using Game = STRUCT_CURRENT_GAME_SET;

namespace {

// The gaps and odd rows are used by the tests: item 6 is NULL past its name, item 9 has an empty
// type, and number 77 must stay absent from both tables.
const char* const kContentRows = R"sql(
INSERT INTO table_item (no, name, file_source, type, value, buy_price, sell_price, description, property) VALUES
    (2, '回城卷轴', 'scroll.png', '最寄り', '', 50, 25, '回到传送点。', ''),
    (3, '传送石', 'stone.png', 'ワープ', '', 200, 100, '', ''),
    (4, '旧地图', 'map.png', 'イベント', '1,1', 0, 0, '', '#売却:しない'),
    (5, '药草', 'herb.png', '薬', '30', 10, 5, '恢复少量体力。', 'p'),
    (6, '空', NULL, NULL, NULL, NULL, NULL, NULL, NULL),
    (9, '金币袋', 'coins.png', '', '100', 0, 50, '', '');
INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare, gacha, file_source, hp, atk, def,
                         special, description) VALUES
    (1, '1,3', 2, '铁剑', 2, 1, 'sword_%颜色%.png', 0, 8.5, 0, '#技値:2', '铁匠打的剑。'),
    (7, '2', 0, '魔杖', 3, 1, 'wand.png', 10, 6, 1, '#足音:wand.ogg', '');
)sql";

class InventoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DataBase::init());
        // Drops whatever the setup logged, so a test that reads the log starts from an empty one.
        pf::Log::clear();
    }

    // Both files have to go: with the package still there, the working copy could be made from it
    // again.
    void removeDatabases() const {
        std::filesystem::remove(content.packagedDbPath());
        std::filesystem::remove(content.workingDbPath());
    }

    // The reference points at the element inside game.characters, so fields set through it reach
    // the game. Use it before adding another character, because a growing list may move its
    // elements.
    STRUCT_CHARACTER_DATA& addCharacter(int no, float maxHp, float currentHp, int equipNo = 0) {
        STRUCT_CHARACTER_DATA character;
        character.no = no;
        character.max_hp = maxHp;
        character.current_hp = currentHp;
        character.equip_no = equipNo;
        game.characters.push_back(character);
        return game.characters.back();
    }

    // Appends without sorting or looking for the same number, so a test that relies on an index
    // must add its pieces in the order it expects. As with addCharacter, use the reference before
    // the next call.
    STRUCT_EQUIP_DATA& addPiece(int no, int qty, float hp = 0, float atk = 0, float def = 0) {
        STRUCT_EQUIP_DATA piece;
        piece.no = no;
        piece.qty = qty;
        piece.hp = hp;
        piece.atk = atk;
        piece.def = def;
        game.equips.push_back(piece);
        return game.equips.back();
    }

    std::vector<int> itemNos() const {
        std::vector<int> nos;
        for (const STRUCT_ITEM_DATA& item : game.items) nos.push_back(item.no);
        return nos;
    }

    // The order of these members matters: content exists before app is built and outlives it, and
    // game refers into app, so it has to come after it.
    ContentFixture content{kContentRows};
    GameApp app;
    Game& game = app.currentGameSet;
};

// ---- money ----

struct MoneyCase {
    // The first two fields are the state before the call, amount is the argument, and the last two
    // are the state wanted afterwards.
    int money;
    int consumed;
    int amount;
    int wantMoney;
    int wantConsumed;
};

// Both totals end within 0 to 999999999, and gains leave the spent total alone. With 500 and a
// spent total of 999999989, an amount of -20 gives 480, while 1000000009 is cut to 999999999. The
// INT_MIN and INT_MAX rows need care in the arithmetic, since negating INT_MIN or adding to
// INT_MAX does not fit in an int.
const MoneyCase kMoneyCases[] = {
    {100, 0, -150, 0, 100},                     // only what was there is spent
    {999999989, 0, 20, 999999999, 0},           // gains stop at the maximum
    {500, 999999989, -20, 480, 999999999},      // the spent total stops too
    {10, 7, -10, 0, 17},
    {10, 7, 0, 10, 7},
    {0, 0, INT_MIN, 0, 0},                      // nothing to spend
    {999999999, 5, INT_MAX, 999999999, 5},      // no overflow on the way
    {INT_MAX, 0, INT_MAX, 999999999, 0},        // a damaged save above the limit
    {100, INT_MAX, -1, 99, 999999999},
    {-50, 3, 20, 0, 3},                         // a negative balance spends nothing
};

// Runs the money table on one purse; the other purse must stay as it was.
struct Purse {
    // Pointers to members let one table run on either pair of fields.
    int STRUCT_CURRENT_GAME_SET::*balance;
    int STRUCT_CURRENT_GAME_SET::*consumed;
};

// The change function receives just the amount, so game must be the record it works on, here the
// one in the fixture's app. Both purses are written anew for each case, which keeps the cases
// independent, and the differing values 42 and 43 would also reveal a swap of the other purse's
// fields.
void expectMoneyLimits(STRUCT_CURRENT_GAME_SET& game, void (*change)(int), Purse purse, Purse other) {
    for (const MoneyCase& c : kMoneyCases) {
        SCOPED_TRACE(std::to_string(c.money) + " + " + std::to_string(c.amount));
        game.*purse.balance = c.money;
        game.*purse.consumed = c.consumed;
        game.*other.balance = 42;
        game.*other.consumed = 43;
        change(c.amount);
        EXPECT_EQ(game.*purse.balance, c.wantMoney);
        EXPECT_EQ(game.*purse.consumed, c.wantConsumed);
        EXPECT_EQ(game.*other.balance, 42);
        EXPECT_EQ(game.*other.consumed, 43);
    }
}

constexpr Purse kMoney{&STRUCT_CURRENT_GAME_SET::money, &STRUCT_CURRENT_GAME_SET::consumed_money};
constexpr Purse kRareMoney{&STRUCT_CURRENT_GAME_SET::rare_money, &STRUCT_CURRENT_GAME_SET::consumed_rare_money};

TEST_F(InventoryTest, MoneyStaysWithinItsLimits) { expectMoneyLimits(game, CF::setMoney, kMoney, kRareMoney); }

TEST_F(InventoryTest, RareMoneyStaysWithinItsLimits) {
    expectMoneyLimits(game, CF::setRareMoney, kRareMoney, kMoney);
}

// ---- items and equipment ----

TEST_F(InventoryTest, FirstItemComesFromTheContentAndLaterChangesAreClamped) {
    // True means that a new entry was added to the list.
    EXPECT_TRUE(CF::setItemQty(5, 3));
    ASSERT_EQ(game.items.size(), 1u);
    const STRUCT_ITEM_DATA& item = game.items[0];
    EXPECT_EQ(item.no, 5);
    EXPECT_EQ(item.qty, 3);
    EXPECT_EQ(item.name, "药草");
    EXPECT_EQ(item.file_source, "herb.png");
    EXPECT_EQ(item.type, STRUCT_ITEM_DATA::NORMAL);
    EXPECT_EQ(item.value, "30");
    EXPECT_EQ(item.buy_price, 10);
    EXPECT_EQ(item.sell_price, 5);
    EXPECT_EQ(item.description, "恢复少量体力。");
    EXPECT_EQ(item.property, "p");
    EXPECT_TRUE(item.unread);

    // False here does not mean that nothing happened: the entry was already owned and its amount
    // did change. 3 - 10 is raised to 0 and the entry stays in the list, then 0 + 120 is cut to
    // 99. Adding INT_MAX to 99 must not wrap round to a negative amount.
    EXPECT_FALSE(CF::setItemQty(5, -10));
    ASSERT_EQ(game.items.size(), 1u);
    EXPECT_EQ(game.items[0].qty, 0);
    EXPECT_FALSE(CF::setItemQty(5, 120));
    EXPECT_EQ(game.items[0].qty, 99);
    EXPECT_FALSE(CF::setItemQty(5, INT_MAX));
    EXPECT_EQ(game.items[0].qty, 99);
    EXPECT_FALSE(CF::setItemQty(5, INT_MIN));
    EXPECT_EQ(game.items[0].qty, 0);
}

TEST_F(InventoryTest, FirstEntryTakesTheAmountWithoutUpperLimit) {
    // The limit of 99 holds for later changes but not for the first amount, so 150 stays 150. A
    // negative amount becomes 0, and even an amount of 0 adds an entry.
    const std::pair<int, int> cases[] = {{150, 150}, {-4, 0}, {0, 0}, {99, 99}};
    for (const auto& [amount, qty] : cases) {
        SCOPED_TRACE(amount);
        // Without emptying the lists, the second round would change an existing entry instead of
        // adding a first one.
        game.items.clear();
        game.equips.clear();
        EXPECT_TRUE(CF::setItemQty(2, amount));
        EXPECT_TRUE(CF::setEquipQty(7, amount));
        ASSERT_EQ(game.items.size(), 1u);
        ASSERT_EQ(game.equips.size(), 1u);
        EXPECT_EQ(game.items[0].qty, qty);
        EXPECT_EQ(game.equips[0].qty, qty);
    }
}

TEST_F(InventoryTest, ItemKindsFollowTheirWords) {
    // Three words have a kind of their own; any other content tried here, be it another word, NULL
    // or an empty text, gives NORMAL.
    const std::pair<int, int> cases[] = {{2, STRUCT_ITEM_DATA::NEAREST}, {3, STRUCT_ITEM_DATA::WARP},
                                         {4, STRUCT_ITEM_DATA::EVENT},   {5, STRUCT_ITEM_DATA::NORMAL},
                                         {6, STRUCT_ITEM_DATA::NORMAL},  {9, STRUCT_ITEM_DATA::NORMAL}};
    for (const auto& [no, type] : cases) ASSERT_TRUE(CF::setItemQty(no, 1));
    for (const auto& [no, type] : cases) {
        SCOPED_TRACE(no);
        // The init capture is there because C++17 does not let a lambda capture a structured
        // binding by its plain name.
        const auto item = std::find_if(game.items.begin(), game.items.end(), [no = no](auto& i) { return i.no == no; });
        ASSERT_NE(item, game.items.end());
        EXPECT_EQ(item->type, type);
    }
    // NULL columns of the content leave the record's defaults.
    EXPECT_EQ(game.items[4].no, 6);
    EXPECT_EQ(game.items[4].file_source, "");
    EXPECT_EQ(game.items[4].buy_price, 0);
}

TEST_F(InventoryTest, ListsStaySortedByNumber) {
    // The numbers are added out of order on purpose, so the sorted result cannot come from
    // appending.
    for (int no : {9, 2, 5, 3}) ASSERT_TRUE(CF::setItemQty(no, 1));
    EXPECT_EQ(itemNos(), (std::vector<int>{2, 3, 5, 9}));
    ASSERT_TRUE(CF::setEquipQty(7, 1));
    ASSERT_TRUE(CF::setEquipQty(1, 1));
    ASSERT_EQ(game.equips.size(), 2u);
    EXPECT_EQ(game.equips[0].no, 1);
    EXPECT_EQ(game.equips[1].no, 7);
}

TEST_F(InventoryTest, NumbersWithoutContentRowAddNothing) {
    // An unknown number also answers false, the same as a change to an owned entry, so the lists
    // have to be checked to tell the two apart.
    EXPECT_FALSE(CF::setItemQty(77, 1));
    EXPECT_FALSE(CF::setEquipQty(77, 1));
    EXPECT_TRUE(game.items.empty());
    EXPECT_TRUE(game.equips.empty());
}

TEST_F(InventoryTest, UnreadableContentAddsNothing) {
    removeDatabases();
    EXPECT_FALSE(CF::setItemQty(5, 1));
    EXPECT_FALSE(CF::setEquipQty(1, 1));
    EXPECT_TRUE(game.items.empty());
    EXPECT_TRUE(game.equips.empty());
}

TEST_F(InventoryTest, ContentWithoutAColumnStillGivesTheItem) {
    content.buildPackage(std::string(kContentRows) + "ALTER TABLE table_item DROP COLUMN property;"
                                                     "DROP TABLE table_equip;");
    // Copies the rebuilt package over the working content; without it the calls below would read
    // the rows from SetUp. The log is cleared after this, so the two lines counted at the end come
    // from the two calls.
    ASSERT_TRUE(DataBase::init());
    pf::Log::clear();
    EXPECT_TRUE(CF::setItemQty(5, 1));
    EXPECT_FALSE(CF::setEquipQty(1, 1));
    ASSERT_EQ(game.items.size(), 1u);
    EXPECT_EQ(game.items[0].name, "药草");
    EXPECT_EQ(game.items[0].property, "");
    EXPECT_TRUE(game.equips.empty());
    EXPECT_EQ(pf::Log::lines().size(), 2u);
    EXPECT_TRUE(pf::Log::contains("main.table_item missing: property"));
    EXPECT_TRUE(pf::Log::contains("main missing: table_equip"));
}

TEST_F(InventoryTest, FirstPieceComesFromTheContent) {
    EXPECT_TRUE(CF::setEquipQty(1, 2));
    ASSERT_EQ(game.equips.size(), 1u);
    const STRUCT_EQUIP_DATA& piece = game.equips[0];
    EXPECT_EQ(piece.qty, 2);
    // The text '1,3' of the content row is split into numbers.
    EXPECT_EQ(piece.visible_character_nos, (std::vector<int>{1, 3}));
    EXPECT_EQ(piece.extra_level, 2);
    EXPECT_EQ(piece.name, "铁剑");
    EXPECT_EQ(piece.file_source, "sword_%颜色%.png");
    EXPECT_EQ(piece.hp, 0.0f);
    EXPECT_EQ(piece.atk, 8.5f);
    EXPECT_EQ(piece.special, "#技値:2");
    EXPECT_EQ(piece.description, "铁匠打的剑。");
    EXPECT_EQ(piece.rare, 2);
    EXPECT_TRUE(piece.unread);
    EXPECT_FALSE(CF::setEquipQty(1, 200));
    EXPECT_EQ(game.equips[0].qty, 99);
}

TEST_F(InventoryTest, UnreadMarksChangeOnlyOwnedEntries) {
    ASSERT_TRUE(CF::setItemQty(2, 1));
    ASSERT_TRUE(CF::setEquipQty(7, 1));
    CF::setItemIsUnread(2, false);
    CF::setEquipIsUnread(7, false);
    // Item 3 and piece 1 have content rows but are not owned, so marking them must not bring them
    // into the lists.
    CF::setItemIsUnread(3, false);
    CF::setEquipIsUnread(1, false);
    EXPECT_FALSE(game.items[0].unread);
    EXPECT_FALSE(game.equips[0].unread);
    EXPECT_EQ(game.items.size(), 1u);
    EXPECT_EQ(game.equips.size(), 1u);
    CF::setItemIsUnread(2, true);
    EXPECT_TRUE(game.items[0].unread);
}

// ---- wearing pieces ----

TEST_F(InventoryTest, WearingAPieceTakesItOffTheOtherWearer) {
    addPiece(7, 1);
    addCharacter(1, 100, 100, 7);
    addCharacter(2, 100, 100);
    EXPECT_TRUE(CF::setEquipOfCharacter(2, 7));
    EXPECT_EQ(game.characters[0].equip_no, 0);
    EXPECT_EQ(game.characters[1].equip_no, 7);
}

TEST_F(InventoryTest, PieceNotOwnedChangesNothing) {
    addPiece(7, 1);
    addCharacter(1, 100, 100, 7);
    // Piece 8 is not in the list, so the request is refused before the worn piece 7 is touched.
    EXPECT_FALSE(CF::setEquipOfCharacter(1, 8));
    EXPECT_FALSE(CF::setVisualEquipOfCharacter(1, 8));
    EXPECT_EQ(game.characters[0].equip_no, 7);
    EXPECT_EQ(game.characters[0].visual_equip_no, 0);
}

TEST_F(InventoryTest, UnknownCharacterAnswersFalseButOthersLoseThePiece) {
    addPiece(7, 1);
    addCharacter(1, 100, 100, 7);
    // The piece is taken off its wearer although no character 5 exists, so a false answer does not
    // promise an unchanged game.
    EXPECT_FALSE(CF::setEquipOfCharacter(5, 7));
    EXPECT_EQ(game.characters[0].equip_no, 0);
    EXPECT_FALSE(CF::setEquipOfCharacter(5, 0));
}

TEST_F(InventoryTest, CurrentHpFollowsALowerMaximumOnly) {
    addPiece(7, 3, 100);  // adds 100 x 2.5 = 250
    addCharacter(1, 300, 300);
    EXPECT_TRUE(CF::setEquipOfCharacter(1, 7));
    EXPECT_EQ(CF::getStatusValue(1, CF::STATUS_MAX_HP), 550);
    EXPECT_EQ(game.characters[0].current_hp, 300.0f);  // putting it on heals nothing

    // 540.5 lies below the maximum of 550 with the piece on. Taking it off brings the maximum back
    // to 300, and the current HP is cut to that.
    game.characters[0].current_hp = 540.5f;
    EXPECT_TRUE(CF::setEquipOfCharacter(1, 0));
    EXPECT_EQ(game.characters[0].equip_no, 0);
    EXPECT_EQ(game.characters[0].current_hp, 300.0f);
}

TEST_F(InventoryTest, TheOtherWearerKeepsItsCurrentHp) {
    addPiece(7, 1, 100);
    // With the piece the maximum is 100 + 150 = 250, so 240 fits. Once the piece moves to
    // character 2 the maximum falls to 100, yet the cut applies to the character named in the
    // call, and 240 stays.
    addCharacter(1, 100, 240, 7);
    addCharacter(2, 100, 100);
    EXPECT_TRUE(CF::setEquipOfCharacter(2, 7));
    EXPECT_EQ(game.characters[0].current_hp, 240.0f);
}

TEST_F(InventoryTest, VisualPieceIsShownOnOneCharacterAndChangesNoValue) {
    EXPECT_FALSE(CF::setVisualEquipOfCharacter(1, 0));  // nobody has joined yet
    // Owning five does not allow two characters to show the piece, and the large bonuses would
    // stand out if a visual piece counted towards a status value.
    addPiece(7, 5, 100, 100, 100);
    addCharacter(1, 100, 100);
    addCharacter(2, 100, 100);
    EXPECT_TRUE(CF::setVisualEquipOfCharacter(1, 7));
    EXPECT_TRUE(CF::setVisualEquipOfCharacter(2, 7));
    EXPECT_EQ(game.characters[0].visual_equip_no, 0);
    EXPECT_EQ(game.characters[1].visual_equip_no, 7);
    EXPECT_EQ(game.characters[1].equip_no, 0);
    EXPECT_EQ(CF::getStatusValue(2, CF::STATUS_ATK), 0);
    EXPECT_TRUE(CF::setVisualEquipOfCharacter(2, 0));
    EXPECT_EQ(game.characters[1].visual_equip_no, 0);
}

TEST_F(InventoryTest, WornPieceIndexAndSpecialText) {
    addPiece(1, 1).special = "#技値:2";
    addPiece(7, 1).special = "#足音:wand.ogg";
    addCharacter(1, 100, 100, 7);
    addCharacter(2, 100, 100);
    addCharacter(3, 100, 100, 8);  // a piece no longer owned
    EXPECT_EQ(CF::getEquipIdx(1), 1);
    EXPECT_EQ(CF::getEquipSpecial(1), "#足音:wand.ogg");
    // Three different reasons lead to the same answer: character 2 wears nothing, character 3
    // wears a number that is not in the list, and character 4 does not exist.
    for (int no : {2, 3, 4}) {
        EXPECT_EQ(CF::getEquipIdx(no), -1) << no;
        EXPECT_EQ(CF::getEquipSpecial(no), "") << no;
    }
}

// ---- status values ----

TEST_F(InventoryTest, StatusValuesAddTheWornPieceUpToTheirCaps) {
    struct Case {
        float base;
        float bonus;
        int qty;
        int kind;
        int want;
    };
    // The owned quantity acts as the level of the piece. For a bonus of 10 and a quantity of 5,
    // the piece gives 10 + 10 x 0.5 x 5 = 35, plus 1 for five full levels, so 100 becomes 136. HP
    // stops at 800, attack and defence at 999, and fractions are cut off, so 50.7 reads as 50.
    const Case cases[] = {
        {700, 100, 3, CF::STATUS_MAX_HP, 800},  // 950 capped
        {100, 10, 5, CF::STATUS_MAX_HP, 136},   // 100 + 35 + 1
        {50.7f, 0, 0, CF::STATUS_MAX_HP, 50},
        {990, 10, 0, CF::STATUS_ATK, 999},
        {12, 8.5f, 2, CF::STATUS_ATK, 29},      // 12 + 17
        {5, 2, 1, CF::STATUS_DEF, 8},
        {998, 0, 10, CF::STATUS_DEF, 999},      // the level term alone passes the cap
        {1234.9f, 100, 3, CF::STATUS_CURRENT_HP, 1234},  // no cap; the piece adds nothing
        {77.5f, 100, 3, 9, 77},                 // any other kind reads the current HP
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.base));
        game.characters.clear();
        game.equips.clear();
        // One bonus and one base fill all the fields, so the kind alone decides which cap and
        // which rule apply.
        addPiece(7, c.qty, c.bonus, c.bonus, c.bonus);
        STRUCT_CHARACTER_DATA& character = addCharacter(1, c.base, c.base, 7);
        character.atk = c.base;
        character.def = c.base;
        EXPECT_EQ(CF::getStatusValue(1, c.kind), c.want);
    }
}

TEST_F(InventoryTest, StatusValueFloatAccessors) {
    addPiece(7, 1, 10, 4, 2);
    STRUCT_CHARACTER_DATA& character = addCharacter(1, 100, 60.5f, 7);
    character.atk = 12;
    character.def = 8;
    // At quantity 1 each bonus counts one and a half times: 100 + 15, 12 + 6 and 8 + 3. Current HP
    // ignores the piece and loses its fraction even though the accessor returns a float.
    EXPECT_EQ(CF::getHp(1), 115.0f);
    EXPECT_EQ(CF::getCurrentHp(1), 60.0f);
    EXPECT_EQ(CF::getAtk(1), 18.0f);
    EXPECT_EQ(CF::getDef(1), 11.0f);
    // Character 2 was not added, and an unknown character reads as 0 for these kinds.
    for (int kind = 0; kind <= 3; ++kind) EXPECT_EQ(CF::getStatusValue(2, kind), 0) << kind;
}

TEST_F(InventoryTest, EquipValueGrowsWithTheLevel) {
    struct Case {
        float base;
        int n;
        int level;
        float want;
    };
    // The rows fit base x (1 + level / 2) plus 1 for every full five levels. Base 10 at level 5
    // gives 35 + 1 = 36, level 3 gives 25 with no extra, and base 0 at level 10 still gives 2. A
    // negative base grows downwards, so -4 at level 2 becomes -8.
    const Case cases[] = {{10, 0, 0, 10}, {10, 99, 3, 25}, {10, 0, 5, 36}, {0, 0, 10, 2}, {-4, 0, 2, -8},
                          {1.5f, 0, 4, 4.5f}};
    for (const Case& c : cases) {
        // Exact comparison of floats works here because the wanted values are whole numbers or
        // halves, which a float holds exactly.
        EXPECT_EQ(CF::calcEquipValue(c.base, c.n, c.level), c.want) << c.base << " level " << c.level;
    }
}

}  // namespace
