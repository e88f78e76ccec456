// The commands of what the party owns and is, with their executors: money and its rate, items
// and equipment with the menu-bar slots they rebuild, worn and shown pieces, skills, status
// values of characters and of a map enemy, the party and the followers on the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "data/GC.h"
#include "data/GameState.h"
#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Ref.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/MenuFieldFixture.h"

using testenv::MenuFieldFixture;
using Type = GC::MenuType;
using Lines = std::vector<std::string>;

namespace {

// What the script must have dispatched after a command that goes on exactly once.
const Lines kNext{MenuFieldFixture::kWindowScriptNextLine};
// The command lines below spell this number out as 敵:21, so both have to change together.
constexpr int kEnemyEvent = 21;

// The tests depend on gaps in these tables: there is no item 99 and no piece 9, and character 3
// has no sprite. The sword adds hit points, so wearing it moves the maximum, while the hat adds
// only defence.
const char* const kContent = R"sql(
INSERT INTO table_item (no, name, file_source, type, value, buy_price, sell_price, description, property) VALUES
    (3, 'herb', 'herb.png', '', '', 1, 1, '', ''), (5, 'key', 'key.png', '', '', 1, 1, '', '');
INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare, gacha, file_source, hp, atk, def,
                         special, description) VALUES
    (1, '1,2', 0, 'sword', 1, 0, 'sword.png', 10, 4, 0, '', ''), (7, '1,2', 0, 'hat', 1, 0, 'hat.png', 0, 0, 2, '', '');
INSERT INTO table_character (no, name, file_source, hp, atk, def) VALUES
    (1, 'hero', 'hero.png', 40, 5, 5), (2, 'mage', 'mage.png', 30, 3, 2), (3, 'ghost', NULL, 20, 1, 1);
)sql";

// A field with a hero who leads the party, a mage known to the game but outside the party, one
// enemy on the map and a menu bar with four slots. The game state is filled in before the field is
// entered, since the scene is built from it.
struct Inventory : ::testing::Test {
    MenuFieldFixture f;
    Dungeon* field = nullptr;

    void SetUp() override {
        // cat.png belongs to no table row; it serves the followers that are named by path alone.
        for (const char* image : {"sword.png", "hat.png", "mage.png", "cat.png"}) f.writeImage(image, 64, 128);
        f.addRows(kContent);
        testenv::EventRow foe;
        foe.no = kEnemyEvent, foe.posX = 5, foe.posY = 5, foe.enemyNo = 1, foe.fileSource = "hero.png";
        f.addEvent(foe);
        // A default enemy record. The enemy test counts on its 10 hit points and its defence of 1.
        f.addEnemy({});
        f.addWindowScript();
        STRUCT_CURRENT_GAME_SET& game = f.game();
        // Slots 1 and 4 show items, 2 the life display and 5 the equipment; 3 stays empty. The
        // slot lists expected by the tests are read against this layout.
        game.map_menus[1] = {Type::ITEM, {true, ""}};
        game.map_menus[2] = {Type::HP, {true, ""}};
        game.map_menus[4] = {Type::ITEM, {true, ""}};
        game.map_menus[5] = {Type::EQUIP, {true, ""}};
        STRUCT_CHARACTER_DATA mage;
        mage.no = 2, mage.max_hp = mage.current_hp = 30, mage.atk = 3, mage.def = 2;
        game.characters.push_back(mage);
        game.characters.front().atk = game.characters.front().def = 5;
        game.player_file = "hero.png";
        field = f.enter();
        ASSERT_NE(field, nullptr);
        // Messages from entering the field are dropped, so later log checks see only what the
        // commands wrote.
        pf::Log::clear();
    }
    // Runs one command handler as a script would. The whole list of dispatched lines is compared,
    // so a handler that does not go on, or goes on twice, fails in whichever test calls it.
    void run(void (Dungeon::*handler)(const std::string&), const std::string& line) {
        f.runInScript(handler, line);
        EXPECT_EQ(f.dispatched, kNext) << line << ": goes on once";
    }
    STRUCT_CURRENT_GAME_SET& game() { return f.game(); }
    // Returns a reference into the game's list, so a value read through it is current, but it must
    // not be kept while characters are added.
    STRUCT_CHARACTER_DATA& character(int no) {
        for (STRUCT_CHARACTER_DATA& c : game().characters) {
            if (c.no == no) return c;
        }
        // ADD_FAILURE marks the test as failed without leaving the function, which still has to
        // return a reference; the first character serves for that.
        ADD_FAILURE() << "no character " << no;
        return game().characters.front();
    }
    // The slot number is the tag of its node in the menu layer. A slot without a node gives null.
    pf::Node* slotNode(int slot) const { return field->mapMenuLayer->getChildByTag(slot); }

    // Which of the listed slots show another node than before the call.
    template <class Call>
    std::vector<int> rebuilt(const std::vector<int>& slots, Call call) {
        // Holding references keeps the old nodes alive during the call. Otherwise a new node could
        // be given the freed address of the old one, and a rebuilt slot would look unchanged.
        std::vector<pf::RefPtr<pf::Node>> before;
        for (int slot : slots) before.emplace_back(slotNode(slot));
        call();
        std::vector<int> changed;
        for (size_t i = 0; i < slots.size(); ++i) {
            // Slots are reported in the order they were listed, so the result can be compared
            // directly with a list such as {1, 4}.
            if (slotNode(slots[i]) != before[i].get()) changed.push_back(slots[i]);
        }
        return changed;
    }
    std::vector<int> rebuiltBy(void (Dungeon::*handler)(const std::string&), const std::string& line) {
        // The four slots that SetUp fills are watched together, so an unexpected rebuild of
        // another slot fails as well.
        return rebuilt({1, 2, 4, 5}, [&] { run(handler, line); });
    }
    // The owned record, or a record of quantity -1 when none is owned.
    template <class Entry>
    static Entry owned(const std::vector<Entry>& list, int no) {
        for (const Entry& e : list) {
            if (e.no == no) return e;
        }
        Entry none;
        // An owned entry may have a quantity of 0, so 0 could not stand for a missing one.
        none.qty = -1;
        return none;
    }
};

using Slots = std::vector<int>;

}  // namespace

// ---- money ----

TEST_F(Inventory, TheMoneyRateAddsWithinItsLimitsAndResets) {
    struct Case {
        std::string value;
        float expected;
    };
    // The rate carries over from case to case, starting at 1: three times 0.5 gives 2.5, the reset
    // word returns it to 1, -10 stops at 0 and 2000000 stops at 999999. The last value is no
    // number and leaves the rate as it is.
    const std::vector<Case> cases = {
        {"0.5", 1.5f}, {"0.5", 2}, {"0.5", 2.5f}, {"リセット", 1}, {"-10", 0}, {"2000000", 999999}, {"金", 999999},
    };
    for (const Case& c : cases) {
        run(&Dungeon::runEventMoneyRate, "#お金取得率増減:" + c.value);
        EXPECT_FLOAT_EQ(game().money_up_rate, c.expected) << c.value;
    }
}

TEST_F(Inventory, MoneyExpandsItsPlaceholdersAndKeepsItsLimits) {
    struct Case {
        std::string value;
        int money;
        int expected;
        int consumed;
    };
    // Consumed money counts what was really taken, not what was asked for: with 200 owned and -300
    // requested, the balance ends at 0 and 200 is consumed. The two extreme values are the ends of
    // the int range; added to the balance as an int, the large one would overflow instead of
    // stopping at MONEY_MAX.
    const std::vector<Case> cases = {
        {"%出費%", 200, 0, 200},  // the variable holds -300
        {"150", 10, 160, 0},
        {"金貨", 10, 10, 0},
        {"2147483647", 999999990, CF::MONEY_MAX, 0},
        {"-2147483648", 5, 0, 5},
    };
    CF::setVariable("%出費%", "-300");
    for (const Case& c : cases) {
        // Both kinds of money start from the same amount and the counters from 0, so the cases do
        // not depend on each other and one expected value serves both commands.
        game().money = game().rare_money = c.money;
        game().consumed_money = game().consumed_rare_money = 0;
        run(&Dungeon::runEventMoney, "#お金増減:" + c.value);
        run(&Dungeon::runEventRareMoney, "#レアお金増減:" + c.value);
        EXPECT_EQ(game().money, c.expected) << c.value;
        EXPECT_EQ(game().rare_money, c.expected) << c.value;
        EXPECT_EQ(game().consumed_money, c.consumed) << c.value;
        EXPECT_EQ(game().consumed_rare_money, c.consumed) << c.value;
    }
}

// ---- items and equipment ----

TEST_F(Inventory, ItemCountsRebuildTheItemSlotsWhenTheUnreadCountChanges) {
    struct Case {
        std::string line;
        int no;
        int qty;
        bool unread;
        Slots rebuilt;
    };
    // The cases build on each other. Item 3 goes from 3 to 6, then 206 is cut to 99, and -500 ends
    // at 0. The slots follow the number of unread entries: a larger quantity of an item already
    // unread changes nothing, while marking it read or unread, or losing the last one, does. Item
    // 5 is marked unread at quantity 0 and so is not counted.
    const std::vector<Case> cases = {
        {"#アイテム増減:3\n個数:3", 3, 3, true, {1, 4}},
        {"#アイテム増減:3\n個数:3", 3, 6, true, {}},
        {"#アイテム増減:3\n個数:200", 3, 99, true, {}},
        {"#アイテム増減:3\nチェック:既読", 3, 99, false, {1, 4}},
        {"#アイテム増減:3\nチェック:未読", 3, 99, true, {1, 4}},
        {"#アイテム増減:3\n個数:-500", 3, 0, true, {1, 4}},  // an entry of none shows no badge
        {"#アイテム増減:5", 5, 0, true, {}},                  // a new entry of quantity 0
        {"#アイテム増減:99\n個数:1", 99, -1, false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rebuiltBy(&Dungeon::runEventItem, c.line), c.rebuilt) << c.line;
        const STRUCT_ITEM_DATA item = owned(game().items, c.no);
        EXPECT_EQ(item.qty, c.qty) << c.line;
        if (c.qty >= 0) {
            EXPECT_EQ(item.unread, c.unread) << c.line;
        }
    }
    EXPECT_TRUE(pf::Log::contains("#アイテム増減: the content has no item 99"));
}

TEST_F(Inventory, PiecesOfOneLineRunInLineOrder) {
    // Item 3 is named twice: 2 are added, then 1 is taken and the entry is marked read. In another
    // order the quantity or the flag could end differently.
    run(&Dungeon::runEventItem, "#アイテム増減:3\n個数:2\n#アイテム増減:5\n個数:1\n#アイテム増減:3\n個数:-1\nチェック:既読");
    EXPECT_EQ(owned(game().items, 3).qty, 1);
    EXPECT_FALSE(owned(game().items, 3).unread);
    EXPECT_EQ(owned(game().items, 5).qty, 1);
    // An empty line has no pieces to apply, yet the script still has to go on once, which run()
    // checks.
    run(&Dungeon::runEventItem, "");
}

TEST_F(Inventory, EquipmentRebuildsItsSlotsAndTheLifeDisplayWhenTheLeadersMaximumMoves) {
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventEquip, "#装備増減:1\n個数:1"), (Slots{5})) << "unread, nobody wears it";
    // Wearing the sword raises the leader's maximum, so the life display is rebuilt; the number of
    // unread pieces stays the same, so slot 5 is not.
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventEquipOfCharacter, "#装備変更:1\n誰:1"), Slots{2});
    const float worn = CF::getHp(1);
    // The hero has 40 hit points without equipment, so anything above that comes from the worn
    // piece.
    EXPECT_GT(worn, 40);
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventEquip, "#装備増減:1\n個数:1"), Slots{2}) << "a second copy of the worn piece";
    EXPECT_GT(CF::getHp(1), worn);
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventEquip, "#装備増減:7\n個数:1\nチェック:既読"), Slots{})
        << "a read piece nobody wears";
    // None left: the unread badge drops it and the worn piece counts at its least.
    const float copies = CF::getHp(1);
    // Removing both copies touches two displays: the piece no longer counts as unread, which
    // concerns slot 5, and the leader's maximum falls, which concerns slot 2.
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventEquip, "#装備増減:1\n個数:-2"), (Slots{2, 5}));
    EXPECT_LT(CF::getHp(1), copies);
}

TEST_F(Inventory, WornAndShownPiecesOfTheLeaderRefreshThePlayer) {
    run(&Dungeon::runEventEquip, "#装備増減:1\n個数:1\n#装備増減:7\n個数:1");
    // The sprite follows equipment only while this is on. A later test covers the same commands
    // with it off.
    field->isEquipVisible = true;

    EXPECT_EQ(rebuiltBy(&Dungeon::runEventEquipOfCharacter, "#装備変更:1\n誰:1"), Slots{2});
    EXPECT_EQ(character(1).equip_no, 1);
    EXPECT_EQ(field->player->fileName, "sword.png");
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventVisualEquipOfCharacter, "#見た目変更:7\n誰:1"), Slots{2});
    EXPECT_EQ(field->player->fileName, "hat.png") << "the look wins over the worn piece";
    // Taking the look off brings back the worn sword, and taking the sword off brings back the
    // hero's own sprite; the order is look, worn piece, then player file.
    run(&Dungeon::runEventVisualEquipOfCharacter, "#見た目変更:外す\n誰:1");
    EXPECT_EQ(field->player->fileName, "sword.png");
    run(&Dungeon::runEventEquipOfCharacter, "#装備変更:外す\n誰:1");
    EXPECT_EQ(field->player->fileName, "hero.png");
    EXPECT_EQ(character(1).equip_no, 0);

    // Pieces not owned, characters not met and empty keys change nothing.
    for (const std::string line : {"#装備変更:9\n誰:1", "#装備変更:1\n誰:8", "#装備変更:1", "#装備変更:\n誰:1"}) {
        EXPECT_EQ(rebuiltBy(&Dungeon::runEventEquipOfCharacter, line), Slots{}) << line;
        EXPECT_EQ(character(1).equip_no, 0) << line;
    }
    // Another character's piece refreshes nothing on the map.
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventEquipOfCharacter, "#装備変更:1\n誰:2"), Slots{});
    EXPECT_EQ(character(2).equip_no, 1);
    EXPECT_EQ(field->player->fileName, "hero.png");
}

TEST_F(Inventory, AWornPieceOfTheLeaderRebuildsTheLifeDisplayAlsoWhenEquipmentIsNotShown) {
    run(&Dungeon::runEventEquip, "#装備増減:1\n個数:1");
    field->isEquipVisible = false;
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventEquipOfCharacter, "#装備変更:1\n誰:1"), Slots{2})
        << "the life display shows the maximum with the piece";
    EXPECT_EQ(field->player->fileName, "hero.png");
    // A look adds nothing to the hit points, so with equipment hidden there is nothing to redraw.
    // With equipment shown, the same command rebuilds slot 2.
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventVisualEquipOfCharacter, "#見た目変更:1\n誰:1"), Slots{});
}

TEST_F(Inventory, ShowingEquipmentFollowsOnlyItsTwoWords) {
    run(&Dungeon::runEventEquip, "#装備増減:1\n個数:1");
    run(&Dungeon::runEventEquipOfCharacter, "#装備変更:1\n誰:1");
    run(&Dungeon::runEventEquipVisible, "#装備表示:無効");
    EXPECT_FALSE(field->isEquipVisible);
    EXPECT_EQ(field->player->fileName, "hero.png");
    // A word other than the two known ones leaves the flag alone. It is tried while the flag is
    // off, so reading it as "on" would show.
    run(&Dungeon::runEventEquipVisible, "#装備表示:はい");
    EXPECT_FALSE(field->isEquipVisible);
    run(&Dungeon::runEventEquipVisible, "#装備表示:有効");
    EXPECT_TRUE(field->isEquipVisible);
    EXPECT_EQ(field->player->fileName, "sword.png");
}

// ---- skills ----

TEST_F(Inventory, SkillsAreAddedOnceRemovedAndReset) {
    struct Case {
        std::string line;
        std::vector<int> skills;
    };
    // The list carries over. A skill already there is not added again but the rest of the line
    // still applies, new skills go to the end, and removing one that is missing does nothing. The
    // reset clears the list whatever number stands before it.
    const std::vector<Case> cases = {
        {"#技設定:12", {12}},
        {"#技設定:12\n#技設定:4", {12, 4}},
        {"#技設定:12\n操作:削除", {4}},
        {"#技設定:30\n操作:削除", {4}},
        {"#技設定:\n操作:追加", {4}},
        {"#技設定:99\n操作:リセット", {}},
    };
    for (const Case& c : cases) {
        run(&Dungeon::runEventSkillSet, c.line);
        EXPECT_EQ(game().skills, c.skills) << c.line;
    }
}

// ---- status values ----

TEST_F(Inventory, StatusValuesOfCharactersStayInTheirLimits) {
    struct Case {
        std::string line;
        int no;
        float current;
        float maximum;
        float atk;
        Slots rebuilt;
    };
    // The cases build on each other. A change of HP moves the maximum and the current value
    // together: 40 + 500 gives 540, another 500 stops at 800, and -900 ends at 0. Without 誰 the
    // leader is meant. A maximum change of the mage rebuilds slot 2 too, although she does not
    // lead. The last three cases name an unknown status, an unknown character and a value that is
    // no number, so the mage's values repeat.
    const std::vector<Case> cases = {
        {"#ステータス増減:-999\n種類:現在HP", 1, 0, 40, 5, {2}},
        {"#ステータス増減:999\n種類:現在HP\n誰:先頭", 1, 40, 40, 5, {2}},
        {"#ステータス増減:500\n種類:HP", 1, 540, 540, 5, {2}},
        {"#ステータス増減:500\n種類:HP", 1, 800, 800, 5, {2}},
        {"#ステータス増減:-900\n種類:HP", 1, 0, 0, 5, {2}},
        {"#ステータス増減:-7\n種類:ATK", 1, 0, 0, 0, {}},
        {"#ステータス増減:3\n種類:ATK\n誰:2", 2, 30, 30, 6, {}},
        {"#ステータス増減:-3\n種類:HP\n誰:2", 2, 27, 27, 6, {2}},
        {"#ステータス増減:5\n種類:MP\n誰:2", 2, 27, 27, 6, {}},
        {"#ステータス増減:5\n種類:ATK\n誰:9", 2, 27, 27, 6, {}},
        {"#ステータス増減:強い\n種類:ATK\n誰:2", 2, 27, 27, 6, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rebuiltBy(&Dungeon::runEventStatusChange, c.line), c.rebuilt) << c.line;
        EXPECT_FLOAT_EQ(character(c.no).current_hp, c.current) << c.line;
        EXPECT_FLOAT_EQ(character(c.no).max_hp, c.maximum) << c.line;
        EXPECT_FLOAT_EQ(character(c.no).atk, c.atk) << c.line;
    }
    EXPECT_TRUE(pf::Log::contains("#ステータス増減: no status \"MP\""));
    EXPECT_TRUE(pf::Log::contains("#ステータス増減: no character \"9\""));
}

TEST_F(Inventory, TheCurrentHitPointsOfTheLeaderReachTheMaximumWithTheWornPiece) {
    run(&Dungeon::runEventEquip, "#装備増減:1\n個数:1");
    run(&Dungeon::runEventEquipOfCharacter, "#装備変更:1\n誰:1");
    run(&Dungeon::runEventStatusChange, "#ステータス増減:999\n種類:現在HP");
    // The current value is filled up to the maximum with its fraction cut off, so it can lie
    // slightly below getHp().
    EXPECT_FLOAT_EQ(character(1).current_hp, std::trunc(CF::getHp(1)));
    EXPECT_GT(character(1).current_hp, 40);
}

TEST_F(Inventory, AMapEnemysValuesChangeAndItsShownGaugeIsRebuiltAtOnce) {
    CEvent* foe = field->getEvent(kEnemyEvent);
    ASSERT_NE(foe, nullptr);
    field->doEventEnemyHpVisibled(true, kEnemyEvent, 0.5f);
    // Sixty frames let the gauge come to rest, so that its position can be compared with the
    // rebuilt one.
    f.step(60);
    // The reference keeps the first gauge alive after it is replaced; its address and position are
    // still needed below.
    const pf::RefPtr<pf::Node> gauge(field->getChildByTag(Dungeon::TAG_ENEMY_GAUGE));
    ASSERT_NE(gauge.get(), nullptr);

    run(&Dungeon::runEventStatusChange, "#ステータス増減:-5\n種類:現在HP\n敵:21");
    EXPECT_FLOAT_EQ(foe->enemyData.current_hp, 5);
    // The gauge is looked up again under its tag without a frame in between, so a replacement that
    // came in only with the next frame would fail.
    pf::Node* shown = field->getChildByTag(Dungeon::TAG_ENEMY_GAUGE);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, gauge.get());
    EXPECT_EQ(shown->getPosition(), gauge->getPosition()) << "in place at once";

    struct Case {
        std::string line;
        float current;
        float maximum;
        float def;
    };
    // The enemy enters with 5 of 10 hit points from the command above. Adding 50 stops at 10, a
    // larger maximum lifts both values to 15, and -20 takes both to 0. Defence goes from 1 to 0,
    // not to -3. Event 99 is not on the map, so the last case changes nothing and only writes a
    // message.
    const std::vector<Case> cases = {
        {"#ステータス増減:50\n種類:現在HP\n敵:21", 10, 10, 1},
        {"#ステータス増減:5\n種類:HP\n敵:21", 15, 15, 1},
        {"#ステータス増減:-20\n種類:HP\n敵:21", 0, 0, 1},
        {"#ステータス増減:-4\n種類:DEF\n敵:21", 0, 0, 0},
        {"#ステータス増減:9\n種類:DEF\n敵:99", 0, 0, 0},
    };
    for (const Case& c : cases) {
        run(&Dungeon::runEventStatusChange, c.line);
        EXPECT_FLOAT_EQ(foe->enemyData.current_hp, c.current) << c.line;
        EXPECT_FLOAT_EQ(foe->enemyData.hp, c.maximum) << c.line;
        EXPECT_FLOAT_EQ(foe->enemyData.def, c.def) << c.line;
    }
    EXPECT_TRUE(pf::Log::contains("#ステータス増減: no event 99 on the map"));
}

// ---- the party ----

TEST_F(Inventory, ThePartyRefreshesTheMapOnlyWhenTheLeaderChanges) {
    run(&Dungeon::runEventPartyChange, "#仲間増減:離脱\n誰:1");
    EXPECT_EQ(game().party_nos, std::vector<int>{1}) << "the last member stays";
    // New members go to the end of the list, so the leader and the life display stay as they are.
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventPartyChange, "#仲間増減:加入\n誰:2\n#仲間増減:加入\n誰:3"), Slots{});
    EXPECT_EQ(game().party_nos, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventPartyChange, "#仲間増減:離脱\n誰:3"), Slots{});
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventPartyOrder, "#仲間先頭:1"), Slots{}) << "the leader already";
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventPartyOrder, "#仲間先頭:5"), Slots{}) << "outside the party";
    // Member 2 moves to the front and the others keep following: {1, 2} becomes {2, 1}.
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventPartyOrder, "#仲間先頭:2"), Slots{2});
    EXPECT_EQ(game().party_nos, (std::vector<int>{2, 1}));
    // When the leader leaves, the next in the list leads, so a removal can refresh the map as
    // well.
    EXPECT_EQ(rebuiltBy(&Dungeon::runEventPartyChange, "#仲間増減:離脱\n誰:2"), Slots{2});
    EXPECT_EQ(game().party_nos, std::vector<int>{1});
    run(&Dungeon::runEventPartyOrder, "#仲間先頭:");
    run(&Dungeon::runEventPartyChange, "#仲間増減:加入");
    EXPECT_EQ(game().party_nos, std::vector<int>{1});
}

TEST_F(Inventory, FollowersJoinOnceOrAgainAndLeaveTogether) {
    // Index 0 of partyEvents is the player, so the followers are counted from 1.
    const auto followers = [this] {
        Lines files;
        for (size_t i = 1; i < field->partyEvents.size(); ++i) files.push_back(field->partyEvents[i]->fileName);
        return files;
    };
    // The second piece names a sprite that already follows and is passed over. A copy needs 重複:する,
    // as the next command shows.
    run(&Dungeon::runEventMapPartyChange, "#マップ表示用仲間増減:加入\nパス:cat.png\n#マップ表示用仲間増減:加入\nパス:cat.png");
    EXPECT_EQ(followers(), Lines{"cat.png"});
    run(&Dungeon::runEventMapPartyChange, "#マップ表示用仲間増減:加入\nパス:cat.png\n重複:する");
    run(&Dungeon::runEventMapPartyChange, "#マップ表示用仲間増減:加入\n誰:2\nパス:cat.png");
    EXPECT_EQ(followers(), (Lines{"cat.png", "cat.png", "mage.png"})) << "the character's sprite wins over the path";
    EXPECT_EQ(game().map_party_file_paths, (Lines{"cat.png", "cat.png", "mage.png"}));
    // Character 3 has no sprite in the content, and the command after it names neither a character
    // nor a path.
    run(&Dungeon::runEventMapPartyChange, "#マップ表示用仲間増減:加入\n誰:3");
    run(&Dungeon::runEventMapPartyChange, "#マップ表示用仲間増減:加入");
    EXPECT_EQ(followers().size(), 3u) << "no sprite, no follower";

    run(&Dungeon::runEventMapPartyChange, "#マップ表示用仲間増減:離脱\n順番:-1");
    EXPECT_EQ(followers(), Lines{"mage.png"}) << "the sprite of follower 1 leaves with every copy";
    EXPECT_EQ(game().map_party_file_paths, Lines{"mage.png"});
    // The follower that stays is still registered with the scene's events, and exactly once.
    EXPECT_EQ(std::count(field->events.begin(), field->events.end(), field->partyEvents.back()), 1);
    run(&Dungeon::runEventMapPartyChange, "#マップ表示用仲間増減:全離脱");
    EXPECT_TRUE(followers().empty());
    EXPECT_TRUE(game().map_party_file_paths.empty());
    // Even when the followers leave together, the player keeps its place at index 0.
    EXPECT_EQ(field->partyEvents.size(), 1u);
    EXPECT_EQ(field->partyEvents.front(), field->player);
}

TEST_F(Inventory, FollowersBehindOneThatLeavesCloseUpOntoItsTile) {
    run(&Dungeon::runEventMapPartyChange,
        "#マップ表示用仲間増減:加入\nパス:cat.png\n#マップ表示用仲間増減:加入\nパス:mage.png\n#マップ表示用仲間増減:加入\nパス:hat.png");
    ASSERT_EQ(field->partyEvents.size(), 4u);
    // Spread them out as a walk would leave them.
    for (size_t i = 1; i < 4; ++i) {
        CEvent* follower = field->partyEvents[i];
        follower->setPos({float(i), 6});
        follower->setDirection(int(i));
    }
    CEvent* cat = field->partyEvents[1];
    // Held by reference so that its parent can still be asked for after the follower has left and
    // dropped it.
    const pf::RefPtr<pf::Node> shadow(cat->shadow);
    ASSERT_NE(shadow.get(), nullptr);
    const pf::Vec2 catTile(1, 6);
    run(&Dungeon::runEventMapPartyChange, "#マップ表示用仲間増減:離脱\nパス:cat.png");
    ASSERT_EQ(field->partyEvents.size(), 3u);
    // Both remaining followers end on the tile of the one that left and face its way; they do not
    // move up by one place each.
    for (size_t i = 1; i < 3; ++i) {
        const CEvent* follower = field->partyEvents[i];
        EXPECT_EQ(follower->tilePos.x, 1) << i;
        EXPECT_EQ(follower->tilePos.y, 6) << i;
        EXPECT_EQ(follower->direction, 1) << i;
        const float mapHeight = field->tiledMap->getContentSize().height;
        // Tiles are 32 wide, so column 1 has its middle at 1 * 32 + 16 = 48.
        EXPECT_FLOAT_EQ(follower->getPositionX(), catTile.x * 32 + 16) << i;
        // Tile rows count down from the top while node positions count up from the bottom, hence
        // the subtraction: row 6 lies at the map height minus 7 * 32 + 2 = 226.
        EXPECT_FLOAT_EQ(follower->getPositionY(), mapHeight - (catTile.y + 1) * 32 - 2) << i;
    }
    EXPECT_EQ(shadow->getParent(), nullptr) << "the shadow went with it";
    // cat is used here only as an address to search for; it is not read after the follower has
    // left.
    EXPECT_EQ(std::find(field->events.begin(), field->events.end(), cat), field->events.end());
}
