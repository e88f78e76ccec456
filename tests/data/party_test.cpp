/*
 * Tests who belongs to the party and which member is the player character, using the CF functions
 * on the current game set and a small content database. Joining reads a character row, adds the
 * number to party_nos and keeps a state record in characters; the first number is the leader,
 * whose name and sprite become the player's. Leaving drops the number but not the record, so a
 * return finds the old state. The list of companion sprites on the map is tested separately at the
 * end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/DataBase.h"
#include "data/GameState.h"
#include "data/Variables.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/TestEnv.h"
#include "text/TagString.h"

using testenv::ContentFixture;
using Game = STRUCT_CURRENT_GAME_SET;
using Nos = std::vector<int>;
using Files = std::vector<std::string>;

namespace {

// Values such as 70.5 are exact in a float, so the tests can compare with EXPECT_EQ. Character 4
// has NULL stats and a placeholder for a name.
const char* const kCharacters = R"sql(
INSERT INTO table_character (no, name, sex, file_source, description, hp, atk, def) VALUES
    (1, '勇者', '男', 'hero.png', '', 100, 12, 8),
    (2, '魔法师', '女', 'mage.png', '', 70.5, 16, 5),
    (3, '战士', '男', 'warrior.png', '', 140, 14, 12),
    (4, '%旅人名%', '女', 'traveler.png', '', NULL, NULL, NULL);
)sql";

class PartyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DataBase::init()); }

    // Needs an empty party, since the result has to equal nos exactly. A failed ASSERT here leaves
    // only this helper; the calling test goes on.
    void joinAll(const Nos& nos) {
        for (int no : nos) CF::setEntryParty(no);
        ASSERT_EQ(game.party_nos, nos);
    }

    ContentFixture content{kCharacters};
    GameApp app;
    Game& game = app.currentGameSet;
};

TEST_F(PartyTest, FirstMemberBecomesThePlayerCharacter) {
    CF::setEntryParty(2);
    EXPECT_EQ(game.party_nos, Nos{2});
    EXPECT_EQ(game.player_name_org, "魔法师");
    EXPECT_EQ(game.player_name, "魔法师");
    EXPECT_EQ(game.player_file, "mage.png");
    ASSERT_EQ(game.characters.size(), 1u);
    const STRUCT_CHARACTER_DATA& mage = game.characters[0];
    EXPECT_EQ(mage.no, 2);
    EXPECT_EQ(mage.max_hp, 70.5f);
    EXPECT_EQ(mage.current_hp, 70.5f);
    EXPECT_EQ(mage.atk, 16.0f);
    EXPECT_EQ(mage.def, 5.0f);
    EXPECT_EQ(mage.status, "");
    EXPECT_EQ(mage.equip_no, 0);
    EXPECT_EQ(mage.visual_equip_no, 0);
    EXPECT_EQ(mage.name, "魔法师");
    EXPECT_EQ(mage.sex, "女");
}

TEST_F(PartyTest, LaterMembersJoinBehindTheLeader) {
    joinAll({1, 3});
    CF::setEntryParty(3);  // already there
    EXPECT_EQ(game.party_nos, (Nos{1, 3}));
    EXPECT_EQ(game.characters.size(), 2u);
    EXPECT_EQ(game.player_name, "勇者");
}

TEST_F(PartyTest, NullStatsOfTheContentReadZero) {
    CF::setVariable("%旅人名%", "小红");
    CF::setEntryParty(4);
    ASSERT_EQ(game.characters.size(), 1u);
    EXPECT_EQ(game.characters[0].max_hp, 0.0f);
    EXPECT_EQ(game.characters[0].current_hp, 0.0f);
    EXPECT_EQ(game.player_name, "小红");
}

TEST_F(PartyTest, ACharacterThatJoinedBeforeComesBackWithItsState) {
    joinAll({1, 2});
    // Values the content row does not hold, so finding them after the return proves that the old
    // record was used again.
    game.characters[1].current_hp = 3.5f;
    game.characters[1].equip_no = 7;
    game.characters[1].status = "毒";
    ASSERT_FALSE(CF::setDeleteParty(2));
    CF::setEntryParty(2);
    EXPECT_EQ(game.party_nos, (Nos{1, 2}));
    ASSERT_EQ(game.characters.size(), 2u);
    EXPECT_EQ(game.characters[1].current_hp, 3.5f);
    EXPECT_EQ(game.characters[1].equip_no, 7);
    EXPECT_EQ(game.characters[1].status, "毒");
}

TEST_F(PartyTest, NumberWithoutContentRowJoinsNobody) {
    // A leftover name with a placeholder makes the expansion visible: it turns into 小红 although
    // character 9 supplies no name.
    game.player_name = "%旅人名%";
    CF::setVariable("%旅人名%", "小红");
    CF::setEntryParty(9);
    EXPECT_TRUE(game.party_nos.empty());
    EXPECT_TRUE(game.characters.empty());
    // The empty party made it the player character first, which found no row.
    EXPECT_EQ(game.player_name, "小红");
    EXPECT_EQ(game.player_file, "");
}

TEST_F(PartyTest, UnreadableContentJoinsNobody) {
    joinAll({1});
    std::filesystem::remove(content.packagedDbPath());
    std::filesystem::remove(content.workingDbPath());
    testenv::nextFrame();
    // The leader is in place, so a failed read must add neither a number nor a record.
    CF::setEntryParty(2);
    EXPECT_EQ(game.party_nos, Nos{1});
    EXPECT_EQ(game.characters.size(), 1u);
}

TEST_F(PartyTest, RemovingMembers) {
    struct Case {
        Nos party;
        int removed;
        bool leaderChanged;
        Nos after;
        std::string player;
    };
    const Case cases[] = {
        {{1}, 1, false, {1}, "勇者"},               // the last member stays
        {{1, 2}, 3, false, {1, 2}, "勇者"},         // not a member
        {{1, 2}, 1, true, {2}, "魔法师"},
        {{1, 2, 3}, 2, false, {1, 3}, "勇者"},
        {{3, 1, 2}, 3, true, {1, 2}, "勇者"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CF::toString(c.party) + " without " + std::to_string(c.removed));
        // Records outlive membership, so without the reset the counts and state of one case would
        // carry into the next.
        game.reset();
        joinAll(c.party);
        EXPECT_EQ(CF::setDeleteParty(c.removed), c.leaderChanged);
        EXPECT_EQ(game.party_nos, c.after);
        EXPECT_EQ(game.player_name, c.player);
        EXPECT_EQ(game.characters.size(), c.party.size());  // records stay
    }
}

TEST_F(PartyTest, MovingAMemberToTheFront) {
    struct Case {
        Nos party;
        int head;
        bool leaderChanged;
        Nos after;
        std::string player;
    };
    // The chosen member moves up and the rest keep their order: {1, 2, 3} with head 3 gives {3, 1,
    // 2}, not a swap to {3, 2, 1}. A member already in front, or a non-member, changes nothing and
    // returns false.
    const Case cases[] = {
        {{1, 2, 3}, 1, false, {1, 2, 3}, "勇者"},
        {{1, 2, 3}, 3, true, {3, 1, 2}, "战士"},
        {{1, 2, 3}, 2, true, {2, 1, 3}, "魔法师"},
        {{1, 2}, 4, false, {1, 2}, "勇者"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CF::toString(c.party) + " head " + std::to_string(c.head));
        game.reset();
        joinAll(c.party);
        EXPECT_EQ(CF::setHeadParty(c.head), c.leaderChanged);
        EXPECT_EQ(game.party_nos, c.after);
        EXPECT_EQ(game.player_name, c.player);
    }
    game.reset();
    EXPECT_FALSE(CF::setHeadParty(1));
}

TEST_F(PartyTest, MapCompanions) {
    // The flag asks for uniqueness: with false the same sprite is added twice, with true a present
    // one is refused. Deleting removes both copies at once and returns false when nothing matched.
    EXPECT_TRUE(CF::setEntryMapPartys("mage.png", false));
    EXPECT_TRUE(CF::setEntryMapPartys("mage.png", false));
    EXPECT_FALSE(CF::setEntryMapPartys("mage.png", true));
    EXPECT_TRUE(CF::setEntryMapPartys("warrior.png", true));
    EXPECT_EQ(game.map_party_file_paths, (Files{"mage.png", "mage.png", "warrior.png"}));

    EXPECT_TRUE(CF::setDeleteMapPartys("mage.png"));
    EXPECT_EQ(game.map_party_file_paths, Files{"warrior.png"});
    EXPECT_FALSE(CF::setDeleteMapPartys("mage.png"));
    EXPECT_FALSE(CF::setDeleteMapPartys(""));
}

}  // namespace
