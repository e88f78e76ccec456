// Defeated-enemy revival: records count down one step per area change or forced step, enemies
// whose record runs out come back unless they stand in the player's area, and the conditions
// decide whether they come back at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/services/Random.h"
#include "tests/field/WalkField.h"

using walk::tileOf;
using walk::WalkField;

namespace {

constexpr int kEnemy = 5;

// A 30 x 20 field with the player at (2, 4) in area (0, 0) and a blocking touch enemy.
struct EnemyField : WalkField {
    EnemyField(const pf::Vec2& enemyTile, const std::string& pattern = "1,2,3") : WalkField({2, 4}) {
        testenv::EventRow& row = event(kEnemy, enemyTile, 2);
        row.enemyNo = 1;
        row.collisionType = 1;
        testenv::EnemyRow enemy;
        enemy.hp = 10;
        if (!pattern.empty()) enemy.battlePattern = pattern;
        addEnemy(enemy);
    }
    // Beaten, as a battle leaves it: hidden, harmless and recorded with a full count.
    CEvent* beat(float currentHp = 0) {
        CEvent* enemy = field->getEvent(kEnemy);
        enemy->enemyData.current_hp = currentHp;
        if (currentHp <= 0) field->disableEvent(kEnemy);
        game().tmp_enemies = {{kEnemy, currentHp, "", 5}};
        return enemy;
    }
    int cell(const CEvent* event) const {
        return field->mapData[size_t(event->tilePos.y)][size_t(event->tilePos.x)];
    }
};

}  // namespace

TEST(EnemyRevivalTest, ARecordRunsOutAtTheFifthStepAndTheEnemyComesBackUnlessThePlayerSeesIt) {
    struct Case {
        const char* label;
        pf::Vec2 enemyTile;
        bool force;
        std::string enable;
        std::string disable;
        int money;
        bool revives;  // at the fifth step
    };
    const std::vector<Case> cases = {
        {"another area", {15, 4}, false, "", "", 0, true},
        {"the player's area", {5, 4}, false, "", "", 0, false},
        {"forced in the player's area", {5, 4}, true, "", "", 0, true},
        {"forced far away", {25, 14}, true, "", "", 0, true},
        {"enable condition fails", {15, 4}, false, "お金:お金>=100", "", 0, false},
        {"enable condition holds", {15, 4}, false, "お金:お金>=100", "", 100, true},
        {"disable condition holds", {15, 4}, false, "", "お金:お金>=100", 100, false},
        {"disable condition fails", {15, 4}, false, "", "お金:お金>=100", 0, true},
    };
    for (const Case& c : cases) {
        EnemyField f(c.enemyTile);
        Dungeon* field = f.start();
        CEvent* enemy = f.beat();
        enemy->enableCondition = c.enable;
        enemy->disableCondition = c.disable;
        f.game().money = c.money;
        for (int step = 1; step <= 4; ++step) {
            field->proceedTmpEnemyRestoreCount(c.force);
            ASSERT_EQ(f.game().tmp_enemies.size(), 1u) << c.label;
            EXPECT_EQ(f.game().tmp_enemies[0].restore_count, 5 - step) << c.label;
            EXPECT_FALSE(enemy->isVisible()) << c.label;
        }
        field->proceedTmpEnemyRestoreCount(c.force);
        EXPECT_EQ(enemy->isVisible(), c.revives) << c.label;
        EXPECT_EQ(enemy->collisionType, c.revives ? 1 : 0) << c.label;
        EXPECT_EQ(enemy->startType, c.revives ? 2 : 0) << c.label;
        EXPECT_EQ(f.cell(enemy), c.revives ? kEnemy : 0) << c.label;
        EXPECT_EQ(enemy->enemyData.current_hp, c.revives ? 10 : 0) << c.label;
        // Only an enemy in sight keeps its record; failing conditions drop it for the visit.
        const bool kept = !c.revives && !c.force && c.enemyTile.x < 10;
        EXPECT_EQ(f.game().tmp_enemies.size(), kept ? 1u : 0u) << c.label;
    }
}

TEST(EnemyRevivalTest, AnEnemyInSightComesBackAtTheFirstStepAfterThePlayerLeavesItsArea) {
    EnemyField f({5, 4});
    Dungeon* field = f.start();
    CEvent* enemy = f.beat();
    for (int step = 0; step < 7; ++step) field->proceedTmpEnemyRestoreCount(false);
    EXPECT_FALSE(enemy->isVisible());
    ASSERT_EQ(f.game().tmp_enemies.size(), 1u);
    EXPECT_EQ(f.game().tmp_enemies[0].restore_count, -2);

    field->player->setPos({12, 4});
    field->proceedTmpEnemyRestoreCount(false);
    EXPECT_TRUE(enemy->isVisible());
    EXPECT_TRUE(f.game().tmp_enemies.empty());
}

TEST(EnemyRevivalTest, AWoundedEnemyGetsItsFullHitPointsAndAPatternEntryFromTheSharedRandomEngine) {
    for (const std::string pattern : {"1,2,3", "4", ""}) {
        EnemyField f({15, 4}, pattern);
        Dungeon* field = f.start();
        CEvent* enemy = f.beat(4);
        ASSERT_TRUE(enemy->isVisible());
        const size_t entries = enemy->enemyData.battle_pattern.size();
        pf::Random::seed(77);
        const int expected = int(pf::Random::uniformReal() * double(entries));
        pf::Random::seed(77);
        for (int step = 0; step < 5; ++step) field->proceedTmpEnemyRestoreCount(false);
        EXPECT_EQ(enemy->enemyData.current_hp, 10) << pattern;
        EXPECT_EQ(enemy->enemyData.battle_pattern_index, expected) << pattern;
        if (entries == 0) EXPECT_EQ(enemy->enemyData.battle_pattern_index, 0);
    }
}

TEST(EnemyRevivalTest, RecordsOfEventsNotOnTheMapAreDroppedAtTheFirstStepKeepingTheWalkInPlace) {
    EnemyField f({15, 4});
    Dungeon* field = f.start();
    f.beat();
    f.game().tmp_enemies = {{99, 0, "", 5}, {kEnemy, 0, "", 2}, {98, 0, "", 1}, {0, 0, "", 1}, {-1, 0, "", 1}};
    field->proceedTmpEnemyRestoreCount(false);
    ASSERT_EQ(f.game().tmp_enemies.size(), 1u);
    EXPECT_EQ(f.game().tmp_enemies[0].no, kEnemy);
    EXPECT_EQ(f.game().tmp_enemies[0].restore_count, 1);
    // The party are no enemies, whatever a record says.
    EXPECT_TRUE(field->player->isVisible());

    field->proceedTmpEnemyRestoreCount(false);
    EXPECT_TRUE(f.game().tmp_enemies.empty());
    EXPECT_TRUE(field->getEvent(kEnemy)->isVisible());
}

TEST(EnemyRevivalTest, TheFifthScrollToAnotherAreaRevivesAnEnemyFoughtThere) {
    EnemyField f({5, 6});
    Dungeon* field = f.start();
    CEvent* enemy = f.beat();
    // Back and forth over the edge between areas (0, 0) and (1, 0).
    for (int scroll = 1; scroll <= 5; ++scroll) {
        EXPECT_FALSE(enemy->isVisible()) << scroll;
        const bool right = scroll % 2 == 1;
        f.tap(right ? pf::Vec2(9, 4) : pf::Vec2(10, 5));
        f.walkUntilStill();
        EXPECT_EQ(tileOf(field->player), right ? pf::Vec2(10, 4) : pf::Vec2(9, 5)) << scroll;
    }
    // The fifth change ends in area (1, 0): the enemy in area (0, 0) is out of sight.
    EXPECT_TRUE(enemy->isVisible());
    EXPECT_TRUE(f.game().tmp_enemies.empty());
}
