/*
 * Exercises the effects of a fight on both sides: damage, recovery, invincibility, misses, gauges,
 * the map shake and the fight cloud. The fixture starts a real fight and pauses its turns; tests
 * then call an effect on the Dungeon, step frames of 0.01 seconds, and look at hit points,
 * recorded sounds and children of the battle layer. Those children are found by tag or by drawing
 * order, so a replaced node shows as a different pointer under the same tag. Tests about turn
 * counting resume the fight first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "field/Battle.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/services/Random.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/BattleFixture.h"
#include "toolkit/Gauges.h"
#include "toolkit/Labels.h"
#include "toolkit/SheetAnimation.h"

using testenv::BattleFixture;
using Lines = std::vector<std::string>;

namespace {

// Tags of the battle layer's direct children, for lookup through child(). The enum is unscoped so
// that its values pass as plain ints. The cloud (1) and the flash (11) are not here because they
// are children of the FIGHTERS node and are looked up there.
enum Tag : int {
    PLAYER_GAUGE = 3,
    PLAYER_MARKER = 4,
    PLAYER_TURNS = 5,
    ENEMY_GAUGE = 6,
    ENEMY_MARKER = 7,
    ENEMY_TURNS = 8,
    FIGHTERS = 9,
};
// The colour of a settled invincibility marker; a new one starts in kRed and reaches this after 30
// frames.
constexpr pf::Color3B kTextColor{235, 231, 215};
constexpr pf::Color3B kRed{255, 0, 0};

// A fight whose turn steps stand still, so that effects run alone.
struct BattleEffects : ::testing::Test {
    BattleFixture f;
    Dungeon* field = nullptr;

    // The pause comes before the 50 frames, so the opening blow's effects run out without another
    // turn starting. That blow may have cost hit points and left sounds, hence the reset to 40 and
    // the emptied record: tests count on 40 hit points, defence 1 and only their own sounds.
    void SetUp() override {
        f.enemy.hp = 40;
        f.enemy.def = 1;
        field = f.enter();
        ASSERT_NE(field, nullptr);
        f.startFight();
        field->pauseBattle();
        f.step(50);  // the first blow's effects end
        enemy().current_hp = 40;
        f.takeSounds();
    }
    CEvent::STRUCT_ENEMY_DATA& enemy() { return f.enemyEvent()->enemyData; }
    STRUCT_CHARACTER_DATA& leader() { return f.game().characters.front(); }
    pf::Node* child(int tag) { return f.battleChild(tag); }
    // Children of the battle layer at a drawing order, in arrival order.
    std::vector<pf::Node*> atOrder(int order) {
        std::vector<pf::Node*> found;
        for (pf::Node* node : f.battleLayer()->getChildren()) {
            if (node->getLocalZOrder() == order) found.push_back(node);
        }
        return found;
    }
    // Recognises the labels by their text, since they carry no tag the tests know; the cast skips
    // gauges and other nodes.
    std::vector<pf::Label*> missLabels() {
        std::vector<pf::Label*> found;
        for (pf::Node* node : f.battleLayer()->getChildren()) {
            auto* label = dynamic_cast<pf::Label*>(node);
            if (label && label->getString() == "MISS") found.push_back(label);
        }
        return found;
    }
    // Counts sprites, not whole hearts: a heart can consist of a container, a back and a front, so
    // a count may exceed the number of hearts gained or lost.
    static int heartsOfColor(const pf::Node* gauge, const pf::Color3B& color) {
        const std::vector<pf::Sprite*> hearts = CF::getLifeLayerChildren(gauge);
        return int(std::count_if(hearts.begin(), hearts.end(),
                                 [&](const pf::Sprite* heart) { return heart->getColor() == color; }));
    }
};

// ---- arithmetic ----

TEST_F(BattleEffects, DamageTakesAtLeastOneNeverGoesBelowZeroAndNothingFromAnInvincibleSide) {
    struct Case {
        const char* name;
        bool toPlayer;
        int attack;
        float defence;
        float current;
        int invincibleTurns;
        float after;
    };
    // The loss is attack minus defence, at least 1, and hit points stop at 0. So 10 against 3
    // takes 7 (20 to 13), while 10 against 9.5 leaves 0.5, which is raised to 1 (20 to 19).
    // Invincible turns cancel the loss altogether, including the minimum of 1.
    const Case cases[] = {
        {"10 against 15", false, 10, 15, 20, 0, 19},
        {"10 against 3", false, 10, 3, 20, 0, 13},
        {"a fraction left", false, 10, 9.5f, 20, 0, 19},
        {"more than is left", false, 100, 1, 5, 0, 0},
        {"invincible enemy", false, 100, 1, 20, 2, 20},
        {"player hit", true, 10, 1, 20, 0, 11},
        {"player 10 against 15", true, 10, 15, 20, 0, 19},
        {"invincible player", true, 100, 1, 20, 1, 20},
        {"player at 0", true, 10, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both counters are written in each case, so turns from an earlier case can't shield the
        // side now being hit.
        field->battleData.playerInvincibleTurns = c.toPlayer ? c.invincibleTurns : 0;
        field->battleData.enemyInvincibleTurns = c.toPlayer ? 0 : c.invincibleTurns;
        if (c.toPlayer) {
            leader().def = c.defence;
            leader().current_hp = c.current;
        } else {
            enemy().def = c.defence;
            enemy().current_hp = c.current;
        }
        field->doDamage(c.toPlayer, c.attack);
        EXPECT_FLOAT_EQ(c.toPlayer ? leader().current_hp : enemy().current_hp, c.after);
        EXPECT_EQ(f.takeSounds(), Lines{c.toPlayer ? "battle_damage_player.mp3" : "battle_damage_enemy.mp3"})
            << "the hit sounds also against an invincible side";
    }
}

TEST_F(BattleEffects, RecoveryStopsAtTheMaximum) {
    struct Case {
        bool toPlayer;
        float current;
        int amount;
        float after;
    };
    // Both sides have a maximum of 40: 38 + 5 would be 43 and is cut to 40. The sound is expected
    // even when nothing is gained.
    const Case cases[] = {{false, 30, 5, 35}, {false, 38, 5, 40}, {false, 40, 5, 40},
                          {true, 30, 5, 35},  {true, 38, 5, 40},  {true, 40, 0, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.toPlayer ? "player " : "enemy ") + std::to_string(c.current));
        (c.toPlayer ? leader().current_hp : enemy().current_hp) = c.current;
        field->doRecovery(c.toPlayer, c.amount);
        EXPECT_FLOAT_EQ(c.toPlayer ? leader().current_hp : enemy().current_hp, c.after);
        EXPECT_EQ(f.takeSounds(), Lines{c.toPlayer ? "battle_recovery_player.mp3" : "battle_recovery_enemy.mp3"});
    }
}

TEST_F(BattleEffects, InvincibilityReplacesTheTurnsAndTheTurnStepsCountThemDown) {
    // Zero turns must do nothing at all: no sound, no marker, no count.
    field->doInvincible(true, 0);
    EXPECT_EQ(field->battleData.playerInvincibleTurns, 0);
    EXPECT_TRUE(f.takeSounds().empty());
    EXPECT_EQ(child(PLAYER_MARKER), nullptr);

    field->doInvincible(true, 3);
    field->doInvincible(true, 2);
    EXPECT_EQ(field->battleData.playerInvincibleTurns, 2) << "replaced, not added";
    EXPECT_EQ(f.takeSounds(), (Lines{"battle_invincible_player.mp3", "battle_invincible_player.mp3"}));
    auto* count = dynamic_cast<pf::Label*>(child(PLAYER_TURNS));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "2");

    // The player's step counts down, unless the turns were just granted.
    field->battleData.isInvincibleFresh = true;
    // Turn steps have stood still since SetUp, so nothing could count down before this call.
    field->resumeBattle();
    // The enemy's step comes first and clears the fresh mark, so the player's step that follows
    // already subtracts: 2 becomes 1. Had the mark survived until the player's step, the count
    // would still be 2.
    f.step(2 * BattleFixture::kStepUpdates);  // enemy, then player
    EXPECT_EQ(field->battleData.playerInvincibleTurns, 1) << "the enemy's step spent the fresh mark";
    EXPECT_EQ(dynamic_cast<pf::Label*>(child(PLAYER_TURNS))->getString(), "1");
    // The next pair of steps brings 1 to 0, which must also take the marker and its count off the
    // layer.
    f.step(2 * BattleFixture::kStepUpdates);
    EXPECT_EQ(field->battleData.playerInvincibleTurns, 0);
    EXPECT_EQ(child(PLAYER_MARKER), nullptr);
    EXPECT_EQ(child(PLAYER_TURNS), nullptr);
}

TEST_F(BattleEffects, TheEnemysTurnsCountDownAtItsOwnSteps) {
    field->doInvincible(false, 1);
    ASSERT_NE(child(ENEMY_MARKER), nullptr);
    field->resumeBattle();
    // One step is enough because the enemy moves first after the resume, and its own step lowers
    // its own turns.
    f.step(BattleFixture::kStepUpdates);
    EXPECT_EQ(field->battleData.enemyInvincibleTurns, 0);
    EXPECT_EQ(child(ENEMY_MARKER), nullptr);
    EXPECT_EQ(child(ENEMY_TURNS), nullptr);
}

TEST_F(BattleEffects, WithoutTheBattleLayerOnlyTheNumbersChangeAndMissesStaySilent) {
    field->removeChildByTag(Dungeon::TAG_BATTLE_LAYER);
    const pf::Vec2 mapAt = field->tiledMap->getPosition();
    // 11 against defence 1 takes 10, from 40 to 30.
    field->doDamage(false, 11);
    field->doRecovery(true, 0);
    field->doInvincible(false, 2);
    EXPECT_FLOAT_EQ(enemy().current_hp, 30);
    EXPECT_EQ(field->battleData.enemyInvincibleTurns, 2);
    EXPECT_EQ(f.takeSounds(),
              (Lines{"battle_damage_enemy.mp3", "battle_recovery_player.mp3", "battle_invincible_enemy.mp3"}));
    // None of these four may leave a sound, now or later. With a layer present the invincibility
    // miss sounds only after 30 frames, so the 50 frames below are needed to catch a late one.
    field->effectDamageMiss(true);
    field->effectRecoveryMiss(false);
    field->effectFinishMiss(true);
    field->effectInvincibleMiss(true);
    field->doDamage(true, 5);
    f.step(50);
    EXPECT_EQ(f.takeSounds(), Lines{"battle_damage_player.mp3"});
    EXPECT_EQ(field->tiledMap->getPosition(), mapAt) << "no shake";
}

// ---- gauges ----

TEST_F(BattleEffects, ARedrawnGaugeKeepsTagPlaceColourAndOpacityAndThePlayersItsTopEdge) {
    leader().max_hp = 100;
    leader().current_hp = 84;  // the second page: one row
    field->updateMapMenu(field->lifeMenuSlot);
    pf::Node* layer = f.battleLayer();
    // Swaps in a gauge drawn for 84 of 100, because the one from the start of the fight was made
    // for other hit points. Its y is 100 minus its height, which puts the top edge at 100.
    layer->removeChildByTag(PLAYER_GAUGE);
    pf::ColorLayer* start = CF::createLifeLayer(84, 100);
    start->setPosition(0, 100 - start->getContentSize().height);
    layer->addChild(start, 0, PLAYER_GAUGE);
    // Values a newly made gauge would hardly have by itself, so finding them on the new gauge
    // shows they were carried over.
    for (const int tag : {PLAYER_GAUGE, ENEMY_GAUGE}) {
        child(tag)->setColor({10, 20, 30});
        child(tag)->setOpacity(77);
    }
    // The references keep the old gauges alive after they leave the layer. Their places can then
    // still be read, and a new gauge can't reuse the address and pass for the old one.
    const pf::RefPtr<pf::Node> oldPlayer(child(PLAYER_GAUGE));
    const pf::RefPtr<pf::Node> oldEnemy(child(ENEMY_GAUGE));

    // With no defence, 4 takes exactly 4 and lands on 80, where the number of rows changes. The
    // enemy loses 5 - 1 = 4.
    leader().def = 0;
    field->doDamage(true, 4);  // 80: the first page, two rows
    field->doDamage(false, 5);
    for (const auto& [tag, old] : {std::pair{PLAYER_GAUGE, oldPlayer.get()}, std::pair{ENEMY_GAUGE, oldEnemy.get()}}) {
        SCOPED_TRACE(tag);
        const pf::Node* gauge = child(tag);
        ASSERT_NE(gauge, nullptr);
        EXPECT_NE(gauge, old);
        EXPECT_EQ(old->getParent(), nullptr) << "the old gauge is gone";
        EXPECT_EQ(gauge->getColor(), pf::Color3B(10, 20, 30));
        EXPECT_EQ(gauge->getOpacity(), 77);
        EXPECT_EQ(gauge->getPositionX(), old->getPositionX());
    }
    const pf::Node* player = child(PLAYER_GAUGE);
    // The taller gauge must grow downwards: its y drops by the added height while y plus height
    // stays the same.
    EXPECT_GT(player->getContentSize().height, oldPlayer->getContentSize().height);
    EXPECT_FLOAT_EQ(player->getPositionY() + player->getContentSize().height,
                    oldPlayer->getPositionY() + oldPlayer->getContentSize().height);
    EXPECT_EQ(child(ENEMY_GAUGE)->getPositionY(), oldEnemy->getPositionY());
}

TEST_F(BattleEffects, LostHeartsShowYellowOverTheOldPlaceAndGoAfterFourTenths) {
    field->doDamage(false, 9);  // 40 -> 32: two hearts lost
    // The turn label shares drawing order 1, so two nodes are expected; the overlay arrived last
    // and is therefore the back one.
    const std::vector<pf::Node*> overlays = atOrder(1);
    ASSERT_EQ(overlays.size(), 2u) << "the label and the overlay";
    const pf::Node* overlay = overlays.back();
    EXPECT_EQ(overlay->getOpacity(), 0);
    // The two containers lost, and the back of the last heart left (hidden by its full front).
    EXPECT_EQ(heartsOfColor(overlay, {255, 255, 0}), 3);
    EXPECT_EQ(overlay->getPosition(), child(ENEMY_GAUGE)->getPosition());
    // Frame 39 still shows the overlay and frame 40 removes it, which pins the 0.4 seconds to the
    // frame.
    f.step(39);
    EXPECT_EQ(atOrder(1).size(), 2u);
    f.step(1);
    EXPECT_EQ(atOrder(1).size(), 1u);

    field->doDamage(true, 9);
    ASSERT_EQ(atOrder(1).size(), 2u);
    EXPECT_EQ(heartsOfColor(atOrder(1).back(), {255, 255, 0}), 3);
    f.step(40);
    EXPECT_EQ(atOrder(1).size(), 1u);
}

TEST_F(BattleEffects, WonHeartsShowGreenAndTheNewGaugeAppearsAfterHalfASecond) {
    // From 20 to 28 at four hit points a heart is five to seven hearts, so two are won.
    enemy().current_hp = 20;
    const pf::RefPtr<pf::Node> old(child(ENEMY_GAUGE));
    field->doRecovery(false, 8);
    const std::vector<pf::Node*> overlays = atOrder(2);
    ASSERT_EQ(overlays.size(), 1u);
    EXPECT_EQ(heartsOfColor(overlays.front(), {0, 255, 0}), 3) << "two containers and a back";
    // The new gauge takes the tag at once but stays hidden, while the old one loses its tag and
    // remains on show until frame 50. A lookup by tag during the change therefore already finds
    // the new gauge.
    pf::Node* gauge = child(ENEMY_GAUGE);
    ASSERT_NE(gauge, old.get());
    EXPECT_FALSE(gauge->isVisible());
    EXPECT_EQ(old->getTag(), pf::Node::kNoTag);
    f.step(49);
    EXPECT_FALSE(gauge->isVisible());
    EXPECT_NE(old->getParent(), nullptr);
    f.step(1);
    EXPECT_TRUE(gauge->isVisible());
    EXPECT_EQ(old->getParent(), nullptr);
    EXPECT_TRUE(atOrder(2).empty());
}

TEST_F(BattleEffects, ANewMarkerBlinksAndOneThatReplacesAnotherKeepsStill) {
    field->doInvincible(false, 2);
    // Holds the marker past its removal from the layer, because its parent is still read at the
    // end of the test.
    const pf::RefPtr<pf::Node> kept(child(ENEMY_MARKER));
    pf::Node* marker = kept.get();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getLocalZOrder(), 1);
    EXPECT_EQ(marker->getPosition(), child(ENEMY_GAUGE)->getPosition());
    EXPECT_EQ(heartsOfColor(marker, kRed), 10);
    auto* count = dynamic_cast<pf::Label*>(child(ENEMY_TURNS));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->getString(), "2");
    EXPECT_EQ(count->getPosition(), marker->getPosition() + pf::Vec2(marker->getContentSize().width / 2, 30));
    // Checked at frames 30, 160 and 190 in total: settled colour, grey, settled colour again, so
    // the blinking goes on after its first round.
    f.step(30);
    EXPECT_EQ(heartsOfColor(marker, kTextColor), 10);
    f.step(130);
    EXPECT_EQ(heartsOfColor(marker, {108, 103, 110}), 10);
    f.step(30);
    EXPECT_EQ(heartsOfColor(marker, kTextColor), 10) << "for ever";

    field->doInvincible(false, 3);
    pf::Node* second = child(ENEMY_MARKER);
    ASSERT_NE(second, marker);
    // A replacement starts in the settled colour and none of its hearts runs an action. The
    // replaced marker gives up its tag at once but leaves the layer only by frame 50.
    EXPECT_EQ(heartsOfColor(second, kTextColor), 10);
    for (const pf::Sprite* heart : CF::getLifeLayerChildren(second)) EXPECT_EQ(heart->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(dynamic_cast<pf::Label*>(child(ENEMY_TURNS))->getString(), "3");
    EXPECT_EQ(marker->getTag(), pf::Node::kNoTag);
    f.step(50);
    EXPECT_EQ(marker->getParent(), nullptr);
}

TEST_F(BattleEffects, ThePlayersCountStandsNearTheMarkersTop) {
    field->doInvincible(true, 4);
    const pf::Node* marker = child(PLAYER_MARKER);
    const pf::Node* gauge = child(PLAYER_GAUGE);
    ASSERT_NE(marker, nullptr);
    EXPECT_FLOAT_EQ(marker->getPositionY() + marker->getContentSize().height,
                    gauge->getPositionY() + gauge->getContentSize().height);
    const pf::Size& size = marker->getContentSize();
    // Measured 30 down from the top, unlike the enemy's count, which stands 30 up from the
    // marker's position.
    EXPECT_EQ(child(PLAYER_TURNS)->getPosition(), marker->getPosition() + pf::Vec2(size.width / 2, size.height - 30));
}

TEST_F(BattleEffects, RecoveryOfAnInvincibleSideRedrawsItsMarker) {
    enemy().current_hp = 20;
    field->doInvincible(false, 2);
    const pf::RefPtr<pf::Node> marker(child(ENEMY_MARKER));
    field->doRecovery(false, 8);
    ASSERT_NE(child(ENEMY_MARKER), marker.get());
    // 20 + 8 = 28 hit points make seven hearts. They have the settled colour from the start
    // because this marker replaces another.
    EXPECT_EQ(heartsOfColor(child(ENEMY_MARKER), kTextColor), 7) << "the new hit points";
}

// ---- misses ----

TEST_F(BattleEffects, MissesPlayTheirSoundsAndFloatALabel) {
    // The flag names the side the effect falls on, except for a finish, where it names the side
    // that acts: the player's failed finish puts its label on the enemy's gauge. The enemy's
    // failed finish has neither sound nor label, which gauge 0 stands for.
    struct Case {
        const char* name;
        std::function<void(Dungeon&)> miss;
        Lines sounds;
        int gauge;  // the label's gauge, 0 for none
    };
    const Case cases[] = {
        {"attack on the player", [](Dungeon& d) { d.effectDamageMiss(true); }, {"battle_damage_miss_player.mp3"},
         PLAYER_GAUGE},
        {"attack on the enemy", [](Dungeon& d) { d.effectDamageMiss(false); }, {"battle_damage_miss_enemy.mp3"},
         ENEMY_GAUGE},
        {"player's recovery", [](Dungeon& d) { d.effectRecoveryMiss(true); }, {"battle_recovery_miss_player.mp3"},
         PLAYER_GAUGE},
        {"enemy's recovery", [](Dungeon& d) { d.effectRecoveryMiss(false); }, {"battle_recovery_miss_enemy.mp3"},
         ENEMY_GAUGE},
        {"player's finish", [](Dungeon& d) { d.effectFinishMiss(true); }, {"battle_finish_miss_player.mp3"},
         ENEMY_GAUGE},
        {"enemy's finish", [](Dungeon& d) { d.effectFinishMiss(false); }, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.miss(*field);
        EXPECT_EQ(f.takeSounds(), c.sounds);
        const std::vector<pf::Label*> labels = missLabels();
        ASSERT_EQ(labels.size(), c.gauge ? 1u : 0u);
        if (!c.gauge) continue;
        const pf::Node* gauge = child(c.gauge);
        const pf::Size& size = gauge->getContentSize();
        EXPECT_EQ(labels.front()->getPosition(), gauge->getPosition() + pf::Vec2(size.width / 2, size.height / 2));
        EXPECT_EQ(labels.front()->getLocalZOrder(), 3);
        EXPECT_FLOAT_EQ(labels.front()->getScaleX(), 0.35f);
        EXPECT_FLOAT_EQ(labels.front()->getScaleY(), 0.25f);
        // Lets the label run out, since the next case counts the labels on the layer and expects
        // only its own.
        f.step(40);
        EXPECT_TRUE(missLabels().empty());
    }
}

TEST_F(BattleEffects, AnInvincibilityMissFlashesTheGaugeThenSoundsAndLabels) {
    field->effectInvincibleMiss(false);
    const std::vector<pf::Node*> flashes = atOrder(1);
    // The turn label and the flash layer, in that order of arrival.
    ASSERT_EQ(flashes.size(), 2u);
    const pf::Node* flash = flashes.back();
    EXPECT_EQ(heartsOfColor(flash, kRed), 10);
    EXPECT_TRUE(f.takeSounds().empty());
    // Sound and label wait for frame 30, the moment the flash turns from red to the settled
    // colour; the flash layer itself goes by frame 50.
    f.step(30);
    EXPECT_EQ(f.takeSounds(), Lines{"battle_invincible_miss_enemy.mp3"});
    EXPECT_EQ(missLabels().size(), 1u);
    EXPECT_EQ(heartsOfColor(flash, kTextColor), 10);
    f.step(20);
    EXPECT_EQ(atOrder(1).size(), 1u) << "the flash layer is gone";

    // A side with a marker flashes in the marker's colour.
    field->doInvincible(true, 2);
    // Drops the sound of granting the turns.
    f.takeSounds();
    field->effectInvincibleMiss(true);
    // The marker also has drawing order 1, so the flash is picked as the newest arrival.
    EXPECT_EQ(heartsOfColor(atOrder(1).back(), kTextColor), 10);
    EXPECT_EQ(heartsOfColor(atOrder(1).back(), kRed), 0);
}

// ---- the map, the flash and the flourish ----

TEST_F(BattleEffects, TheShakeReturnsTheMapExactlyToWhereItWas) {
    const pf::Vec2 home = field->tiledMap->getPosition();
    field->doDamage(true, 3);
    // Five frames in, the map must be off its place, or the later check would also pass without a
    // shake. The final comparison is exact because even a small remainder would add up over many
    // hits and shift the map.
    f.step(5);
    EXPECT_NE(field->tiledMap->getPosition(), home);
    f.step(25);
    EXPECT_EQ(field->tiledMap->getPosition(), home);
}

TEST_F(BattleEffects, AHitOnTheEnemyReplaysTheFlash) {
    field->resumeBattle();
    f.step(30);
    auto* flash = dynamic_cast<SheetAnimation*>(child(FIGHTERS)->getChildByTag(11));
    ASSERT_NE(flash, nullptr);
    // The first play has run to its last picture, index 3, so index 0 after the hit can only mean
    // a restart.
    EXPECT_EQ(flash->getCurrentAnimationIndex(), 3) << "played once";
    field->doDamage(false, 3);
    f.step(1);
    EXPECT_EQ(flash->getCurrentAnimationIndex(), 0);
}

TEST_F(BattleEffects, TheFightCloudCoversBothFightersAndTheFlashSitsOnIt) {
    pf::Node* fighters = child(FIGHTERS);
    auto* cloud = dynamic_cast<SheetAnimation*>(fighters->getChildByTag(1));
    auto* flash = dynamic_cast<SheetAnimation*>(fighters->getChildByTag(11));
    ASSERT_NE(cloud, nullptr);
    ASSERT_NE(flash, nullptr);
    EXPECT_TRUE(cloud->isLoop);
    EXPECT_EQ(flash->getLocalZOrder(), 2);
    // Two fighters 64 wide side by side span 128, and the cloud picture is 36 wide, so the scale
    // is about 3.56.
    EXPECT_FLOAT_EQ(cloud->getScaleX(), (64 + 64) / 36.0f);
    // Fighters are placed in map coordinates and the cloud in those of the battle layer, hence the
    // map's position added to the midpoint.
    const pf::Vec2 middle = (getNodeCenterPosition(field->player) + getNodeCenterPosition(f.enemyEvent())) * 0.5f;
    EXPECT_EQ(cloud->getPosition(), middle + field->tiledMap->getPosition());
    EXPECT_EQ(flash->getPosition(), cloud->getPosition());
    EXPECT_FLOAT_EQ(flash->getScaleX(), cloud->getScaleX());
    EXPECT_FALSE(field->player->isVisible());
    EXPECT_FALSE(f.enemyEvent()->isVisible());
}

TEST(BattleLooks, AStillEnemyShowsItsUpperHalfAboveACloudOnItAlone) {
    // Builds its own fixture because the script has to be set before the field is entered, which
    // BattleEffects already does in SetUp.
    BattleFixture still;
    still.script = {"#戦闘:\n敵エフェクト:動かない"};
    Dungeon* d = still.enter();
    ASSERT_NE(d, nullptr);
    still.startFight();
    const pf::Node* fighters = still.battleChild(FIGHTERS);
    const pf::Node* cloud = fighters->getChildByTag(1);
    const CEvent* foe = still.enemyEvent();
    EXPECT_EQ(cloud->getPosition(), getNodeCenterPosition(foe) + d->tiledMap->getPosition());
    // The first figure of the fighters layer; the player's flourish follows it.
    const pf::Sprite* half = nullptr;
    for (pf::Node* node : fighters->getChildren()) {
        // Keeps the first sprite at order 1 and ignores later ones, as the flourish has the same
        // order.
        if (!half && node->getLocalZOrder() == 1) half = dynamic_cast<pf::Sprite*>(node);
    }
    ASSERT_NE(half, nullptr);
    EXPECT_FLOAT_EQ(half->getTextureRect().size.height, foe->getTextureRect().size.height / 2);
    EXPECT_EQ(half->getPosition(), foe->getPosition() + d->tiledMap->getPosition() + pf::Vec2(0, 32));
}

TEST_F(BattleEffects, TheFlourishJumpsOutOfTheCloudAndBackAndIsGoneAfterFourTenths) {
    // A fixed seed makes the random offset the same in each run; the checks below still accept the
    // whole range of 1 to 10 on both axes, in either direction.
    pf::Random::seed(7);
    pf::Node* fighters = child(FIGHTERS);
    const size_t before = fighters->getChildrenCount();
    effectBattleAttackSprite(*field, field->player);
    ASSERT_EQ(fighters->getChildrenCount(), before + 1);
    const auto* copy = dynamic_cast<pf::Sprite*>(fighters->getChildren().back());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getLocalZOrder(), 1);
    EXPECT_FLOAT_EQ(copy->getTextureRect().size.height, field->player->getTextureRect().size.height * 0.75f);
    const pf::Vec2 offset = copy->getPosition() - fighters->getChildByTag(1)->getPosition();
    for (float d : {offset.x, offset.y}) {
        EXPECT_GE(std::fabs(d), 1);
        EXPECT_LE(std::fabs(d), 10);
    }
    // After 20 frames the copy stands mirrored across the cloud's centre: an offset of (3, -5)
    // would have become (-3, 5). By frame 40 it is removed, so the copy pointer must not be used
    // after that step.
    f.step(20);
    EXPECT_EQ(copy->getPosition() - fighters->getChildByTag(1)->getPosition(), offset * -1.0f);
    f.step(20);
    EXPECT_EQ(fighters->getChildrenCount(), before);
}

TEST_F(BattleEffects, TheCentreOfANodeFollowsItsAnchorAndScale) {
    struct Case {
        pf::Vec2 anchor;
        float scale;
        pf::Vec2 centre;
    };
    // The centre is the position plus (0.5 - anchor) times size times scale. For anchor (1, 1) at
    // scale 0.5 that is 100 - 0.5 * 20 * 0.5 = 95 and 50 - 0.5 * 40 * 0.5 = 40.
    const Case cases[] = {{{0.5f, 0.5f}, 1, {100, 50}}, {{0, 0}, 1, {110, 70}}, {{0.5f, 0}, 2, {100, 90}},
                          {{1, 1}, 0.5f, {95, 40}}};
    for (const Case& c : cases) {
        pf::RefPtr<pf::Node> node(pf::Node::create());
        node->setContentSize({20, 40});
        node->setPosition(100, 50);
        node->setAnchorPoint(c.anchor);
        node->setScale(c.scale);
        EXPECT_EQ(getNodeCenterPosition(node.get()), c.centre);
    }
}

}  // namespace
