/*
 * Plays whole fights of the dungeon screen in simulated time and checks what they leave behind. A
 * battle script line is read into Dungeon's battleData, the battle layer slides in, player and
 * enemy steps alternate, and the outcome jumps to a script line, goes on to the next one or ends
 * the script. Settings on the BattleFixture go in before enter(), which builds the field from
 * them; then startScript() runs the line, startFight() goes on to the player's first step, and
 * step(n) passes n updates. A hundred updates make one second. Later changes have to go to the
 * live event, the game data or battleData.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/GC.h"
#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/BattleFixture.h"
#include "tests/support/TreeDump.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Window.h"

using testenv::BattleFixture;
using Lines = std::vector<std::string>;

namespace {

// Tags of the battle layer's children, repeated here as plain numbers, so a changed tag in the
// battle code has to be changed here as well. ENEMY_GAUGE is the gauge inside the battle layer;
// the field's own gauge goes by Dungeon::TAG_ENEMY_GAUGE.
enum Tag : int { CANCEL = 1, BLOCKER = 2, PLAYER_GAUGE = 3, ENEMY_GAUGE = 6, FIGHTERS = 9, LABEL = 10, CONFIRM = 11, ACTION = 12 };

// Shared ground for tests of a single fight: a test adjusts f, calls enter() and then works on
// field, which is null until that call. Table tests use plain TEST with a BattleFixture per row
// instead, so that no row inherits the state of the one before.
struct Battle : ::testing::Test {
    BattleFixture f;
    Dungeon* field = nullptr;

    // Returns void because gtest's ASSERT macros need that. A failing ASSERT leaves just this
    // helper, not the test that called it.
    void enter() {
        field = f.enter();
        ASSERT_NE(field, nullptr);
    }
    // The data of the event on the map, by reference, so that tests can change a running fight.
    // f.enemy is a different thing: the settings from which the field is built, to be filled in
    // before enter().
    CEvent::STRUCT_ENEMY_DATA& enemy() { return f.enemyEvent()->enemyData; }
    std::string labelText(int tag) {
        auto* label = dynamic_cast<pf::Label*>(f.battleChild(tag));
        return label ? label->getString() : "<none>";
    }
    // The confirmation's yes (0) or no (1) button.
    pf::MenuItem* confirmButton(int index) {
        // The buttons sit two levels down: the confirmation holds a bar window under its own tag,
        // and that window's background layer holds the menu. The first menu found there is taken;
        // at() throws if the index is past its items.
        pf::Node* confirm = f.battleChild(CONFIRM);
        if (!confirm) return nullptr;
        auto* bar = dynamic_cast<Window*>(confirm->getChildByTag(CF::CONFIRM_BUTTONS_TAG));
        for (pf::Node* child : bar->backgroundLayer->getChildren()) {
            if (auto* menu = dynamic_cast<pf::Menu*>(child)) return menu->getItems().at(size_t(index));
        }
        return nullptr;
    }
    void tapCancelPanel() {
        auto* panel = dynamic_cast<Window*>(f.battleChild(CANCEL));
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(f.tapNode(panel->backgroundLayer));
    }
    // Lets the confirmation's bar unfold, then taps yes or no.
    void answer(bool yes) {
        // The fighters are paused while the question is open, so these 10 updates do not shorten
        // the wait for the next step.
        f.step(10);
        pf::MenuItem* button = confirmButton(yes ? 0 : 1);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(f.tapNode(button));
    }
};

// ---- set-up ----

struct LineCase {
    // A battle line and the record it must give. The expectation is written as a change to a
    // default record, so a row names just the fields its line touches.
    const char* line;
    Dungeon::STRUCT_BATTLE_DATA expected;
};

// Starts from a default-constructed record and lets the callback alter it. The row with the empty
// callback thereby checks that a bare battle line leaves the defaults as they are.
Dungeon::STRUCT_BATTLE_DATA record(const std::function<void(Dungeon::STRUCT_BATTLE_DATA&)>& change) {
    Dungeon::STRUCT_BATTLE_DATA data;
    change(data);
    return data;
}

TEST(BattleCases, TheBattleLineFillsTheRecord) {
    const LineCase cases[] = {
        {"#戦闘:", record([](auto&) {})},
        {"#戦闘:\n勝利:3,\n敗北:4,PLAYER\nキャンセル:5,7\n条件終了:6,NEXT", record([](auto& d) {
             // Targets are stored as written, trailing comma included; they are split when the
             // fight ends and the jump is made.
             d.winJump = "3,", d.loseJump = "4,PLAYER", d.cancelJump = "5,7", d.conditionJump = "6,NEXT";
         })},
        {"#戦闘:\nキャンセル:不可", record([](auto& d) { d.isCancelable = false; })},
        // Every condition in order, up to the first empty one.
        {"#戦闘:\n条件:変数:%a%>=1\n条件:変数:%b%>=2\n条件:\n条件:変数:%c%>=3",
         record([](auto& d) { d.endConditions = {"変数:%a%>=1", "変数:%b%>=2"}; })},
        {"#戦闘:\nエフェクト省略:お金、消滅", record([](auto& d) { d.isVanishEffectOmitted = d.isMoneyEffectOmitted = true; })},
        {"#戦闘:\nエフェクト省略:消滅", record([](auto& d) { d.isVanishEffectOmitted = true; })},
        {"#戦闘:\n敵エフェクト:動かない/非表示", record([](auto& d) { d.isEnemyVisible = d.isEnemyMoving = false; })},
        {"#戦闘:\n敵エフェクト:動かない", record([](auto& d) { d.isEnemyMoving = false; })},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        BattleFixture fixture;
        // The script is this one line, and no update is stepped after startScript(), so the record
        // is seen as read, before the fight starts.
        fixture.script = {c.line};
        // Unsorted and with a duplicate on purpose: 4, 2, 4 has to arrive in the record as 2, 4.
        fixture.game().skills = {4, 2, 4};
        Dungeon* d = fixture.enter();
        ASSERT_NE(d, nullptr);
        fixture.startScript();
        Dungeon::STRUCT_BATTLE_DATA expected = c.expected;
        // These two fields come from the enemy and the game data, not from the line, so they are
        // the same for the whole table and are filled in here.
        expected.isEnemyBeatable = true;  // the enemy has no finish skill
        expected.skillNos = {2, 4};
        const Dungeon::STRUCT_BATTLE_DATA& got = d->battleData;
        EXPECT_EQ(got.winJump, expected.winJump);
        EXPECT_EQ(got.loseJump, expected.loseJump);
        EXPECT_EQ(got.cancelJump, expected.cancelJump);
        EXPECT_EQ(got.conditionJump, expected.conditionJump);
        EXPECT_EQ(got.endConditions, expected.endConditions);
        EXPECT_EQ(got.isCancelable, expected.isCancelable);
        EXPECT_EQ(got.isVanishEffectOmitted, expected.isVanishEffectOmitted);
        EXPECT_EQ(got.isMoneyEffectOmitted, expected.isMoneyEffectOmitted);
        EXPECT_EQ(got.isEnemyVisible, expected.isEnemyVisible);
        EXPECT_EQ(got.isEnemyMoving, expected.isEnemyMoving);
        EXPECT_EQ(got.isEnemyBeatable, expected.isEnemyBeatable);
        EXPECT_EQ(got.skillNos, expected.skillNos);
        EXPECT_FALSE(got.isStarted);
    }
}

TEST_F(Battle, AnEnemyWithAFinishSkillIsNotBeatableByHitPoints) {
    // A finish skill number is enough to clear isEnemyBeatable; such an enemy stays in the fight
    // at zero hit points, as the ACTION panel test shows.
    f.enemy.finishNo = 9;
    enter();
    f.startScript();
    EXPECT_FALSE(field->battleData.isEnemyBeatable);
}

TEST_F(Battle, AnEventWithoutEnemyOnlyContinuesTheScript) {
    enter();
    // Set after entering, because it is the live event that is asked for its enemy. With -1 no
    // layer is built, and the script must still go on or the event would hang.
    enemy().no = -1;
    f.startScript();
    EXPECT_EQ(f.battleLayer(), nullptr);
    EXPECT_EQ(f.dispatched, Lines{"#次の行"});
    EXPECT_TRUE(pf::Log::contains("#戦闘: no running event with an enemy; no fight starts"));
}

TEST_F(Battle, TheLayerHoldsTheBlockerTheCancelPanelTheLabelAndTheEnemyGauge) {
    enter();
    // A plain node under the field gauge's tag is enough here: starting the battle must remove
    // whatever carries that tag, since the battle layer brings its own gauge.
    field->addChild(pf::Node::create(), 1000, Dungeon::TAG_ENEMY_GAUGE);
    f.startScript();
    ASSERT_NE(f.battleLayer(), nullptr);
    EXPECT_EQ(field->getChildByTag(Dungeon::TAG_ENEMY_GAUGE), nullptr);
    EXPECT_EQ(f.battleLayer()->getLocalZOrder(), 1000);
    EXPECT_EQ(field->enemyHpVisibleNo, BattleFixture::kEnemyEvent);
    // Compares just the direct children and the listed fields, so changes inside the gauge or the
    // panel do not disturb this test.
    testenv::expectTree(f.battleLayer(), R"(
        Layer tag=24 z=1000 pos=0,0
          ColorLayer tag=6 color=0,0,0 opacity=0
          Label tag=10 z=1 pos=320,426 anchor=1,0 text="　"
          Menu tag=2 z=1000
          Window tag=1 z=1000 pos=320,424
    )", {.only = {testenv::Field::Tag, testenv::Field::Order, testenv::Field::Position, testenv::Field::Anchor,
                  testenv::Field::Color, testenv::Field::Opacity, testenv::Field::Text},
         .maxDepth = 1});
    // The start position depends on the gauge's own width: at minus that width its right edge
    // touches x = 0, so the whole gauge is hidden before it slides in.
    const pf::Node* gauge = f.battleChild(ENEMY_GAUGE);
    EXPECT_EQ(gauge->getPosition(), pf::Vec2(-gauge->getContentSize().width, 420)) << "left of the screen";

    // The first 50 updates bring the gauge to x = 0 and the cancel panel from x = 320 to 264.
    // Another 50 pass before the fight counts as started, which makes 100 in all.
    f.step(50);
    EXPECT_EQ(f.battleChild(ENEMY_GAUGE)->getPosition(), pf::Vec2(0, 420));
    EXPECT_EQ(f.battleChild(CANCEL)->getPosition(), pf::Vec2(264, 424));
    EXPECT_FALSE(field->battleData.isStarted);
    f.step(50);
    EXPECT_TRUE(field->battleData.isStarted);
}

TEST_F(Battle, TheGaugeOfTheEnemyAlreadyShownStandsAtOnceAndTheFightStartsHalfASecondLater) {
    enter();
    // Marks this enemy's gauge as already on screen. The slide of the gauge is then skipped and
    // the start comes after 50 updates instead of 100, while the cancel panel still slides in.
    field->enemyHpVisibleNo = BattleFixture::kEnemyEvent;
    f.startScript();
    EXPECT_EQ(f.battleChild(ENEMY_GAUGE)->getPosition(), pf::Vec2(0, 420));
    f.step(49);
    EXPECT_FALSE(field->battleData.isStarted);
    f.step(1);
    EXPECT_TRUE(field->battleData.isStarted);
    EXPECT_EQ(f.battleChild(CANCEL)->getPosition(), pf::Vec2(264, 424));
}

TEST_F(Battle, ThePartyGathersOnThePlayerAndGoesBackToItsTilesAfterwards) {
    // Two picture paths give three party events.
    f.game().map_party_file_paths = {"hero.png", "hero.png"};
    enter();
    CEvent* player = field->player;
    ASSERT_EQ(field->partyEvents.size(), 3u);
    const int playerOrder = player->getLocalZOrder();
    // Positions are noted before the script starts, because the gathering moves the members and
    // the end of the fight has to bring them back to exactly these points.
    std::vector<pf::Vec2> homes;
    for (CEvent* member : field->partyEvents) homes.push_back(member->getPosition());
    // A follower drawn above the player hands its order over.
    field->eventLayer->reorderChild(field->partyEvents[2], playerOrder + 3);

    f.startScript();
    // The player's old order is kept in the record, since it is overwritten for the fight: it
    // rises by 3 here and must drop back to playerOrder when the layer closes.
    EXPECT_EQ(field->battleData.playerZOrder, playerOrder);
    EXPECT_EQ(player->getLocalZOrder(), playerOrder + 3);
    EXPECT_EQ(field->eventLayer->sortedChildren().back(), player) << "the player draws above every follower";
    f.step(60);
    // By update 60 the members stand on the player's spot; by update 100, when the fight starts,
    // they are hidden.
    for (CEvent* member : field->partyEvents) EXPECT_EQ(member->getPosition(), player->getPosition());
    f.step(40);
    for (CEvent* member : field->partyEvents) EXPECT_FALSE(member->isVisible());

    // Zero hit points are noticed at the next step's end check, so one step length is enough to
    // close the fight.
    enemy().current_hp = 0;
    f.step(BattleFixture::kStepUpdates);
    ASSERT_EQ(f.battleLayer(), nullptr);
    EXPECT_EQ(player->getLocalZOrder(), playerOrder);
    for (size_t i = 0; i < homes.size(); ++i) {
        EXPECT_EQ(field->partyEvents[i]->getPosition(), homes[i]) << i;
        EXPECT_TRUE(field->partyEvents[i]->isVisible()) << i;
    }
}

// ---- turns ----

TEST_F(Battle, StepsAlternateEveryHalfSecondFromThePlayersAtTheStart) {
    // A plain blow takes attack minus defence: the leader deals 6 - 1 = 5 and the enemy 4 - 1 = 3.
    // From 100 and 40 hit points this gives 95 and 40 after the first step, then 95 and 37 after
    // the second.
    f.enemy.hp = 100;
    f.enemy.atk = 4;
    f.enemy.def = 1;
    f.leaderAtk = 6;
    f.leaderDef = 1;
    enter();
    f.startScript();
    // One update short of the start nothing has been struck. The next update starts the fight and
    // carries out the player's first step in the same frame.
    f.step(BattleFixture::kStartUpdates - 1);
    EXPECT_EQ(f.turn(), 0);
    EXPECT_FLOAT_EQ(enemy().current_hp, 100);
    f.step(1);
    // One table row per step: the turn count and both sides' hit points after it.
    struct Row {
        int turn;
        float enemyHp;
        float leaderHp;
    };
    const Row rows[] = {{1, 95, 40}, {2, 95, 37}, {3, 90, 37}, {4, 90, 34}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.turn);
        EXPECT_EQ(f.turn(), row.turn);
        EXPECT_FLOAT_EQ(enemy().current_hp, row.enemyHp);
        EXPECT_FLOAT_EQ(f.leaderCurrentHp(), row.leaderHp);
        // Stops one update before the next step is due and checks that the turn has not moved,
        // then the last update lets it happen. This pins the interval from both sides.
        f.step(BattleFixture::kStepUpdates - 1);
        EXPECT_EQ(f.turn(), row.turn) << "not before half a second";
        f.step(1);
    }
}

// Pattern entries as the rows show them: a positive number is a skill, 0 a plain attack and -1 an
// idle turn. For "3,0,-1" the leader goes 40 (skill without effect), 37 (blow), 37 (idle), and 37
// again as the pattern starts over.
TEST(BattleCases, EnemyPatternsUseSkillsPlainAttacksAndIdleEntries) {
    struct Case {
        const char* pattern;
        std::vector<float> leaderHpAfterEnemySteps;
    };
    // Leader 40 hit points, defence 1; the enemy hits for 3. A skill without a record ends at
    // once and lets the player's step follow in the same frame.
    const Case cases[] = {
        {"3,0,-1", {40, 37, 37, 37}},
        {"", {37, 34, 31, 28}},
        {"-1", {40, 40, 40, 40}},
        {"0,-1", {37, 37, 34, 34}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        BattleFixture fixture;
        fixture.enemy.hp = 1000;
        fixture.enemy.atk = 4;
        // The row with the empty text leaves the fixture's own pattern untouched, and the enemy
        // then strikes plainly at each of its steps.
        if (*c.pattern) fixture.enemy.battlePattern = c.pattern;
        Dungeon* d = fixture.enter();
        ASSERT_NE(d, nullptr);
        fixture.startFight();
        for (float expected : c.leaderHpAfterEnemySteps) {
            fixture.step(BattleFixture::kStepUpdates);
            EXPECT_FLOAT_EQ(fixture.leaderCurrentHp(), expected);
            // After a blow or an idle turn the player's step comes next and is passed here, so
            // that the loop's next round begins with an enemy step. After a skill without a record
            // the player's step has already happened in the same frame, isPlayerTurn is false and
            // nothing more may be passed.
            if (d->battleData.isPlayerTurn && d->battleData.enemySkillNo < 1) fixture.step(BattleFixture::kStepUpdates);
        }
    }
}

TEST_F(Battle, AnEnemySkillStepIsFollowedByThePlayersAtOnceAndTheIndexStartsOver) {
    f.enemy.hp = 1000;
    f.enemy.battlePattern = "3,0";
    enter();
    f.startFight();
    EXPECT_EQ(f.turn(), 1);
    f.step(BattleFixture::kStepUpdates);
    EXPECT_EQ(f.turn(), 3) << "the skill's step and the player's";
    // The index points at the entry for the enemy's next step: 1 after the skill, then 0 again
    // once the plain attack in entry 1 is used.
    EXPECT_EQ(enemy().battle_pattern_index, 1);
    EXPECT_FALSE(field->battleData.isPlayerTurn);
    EXPECT_FALSE(field->battleData.isSkillEffectRunning);
    f.step(BattleFixture::kStepUpdates);
    EXPECT_EQ(f.turn(), 4);
    EXPECT_EQ(enemy().battle_pattern_index, 0);
    // An index beyond the pattern takes the first entry and starts over.
    enemy().battle_pattern_index = 7;
    // Two step lengths give three turns: the player's (5), then the enemy's skill from the first
    // entry (6) and the player's follow-up in the same frame (7). The index ends at 0, not at 1,
    // because 7 lay outside the pattern.
    f.step(2 * BattleFixture::kStepUpdates);
    EXPECT_EQ(f.turn(), 7);
    EXPECT_EQ(enemy().battle_pattern_index, 0);
}

TEST_F(Battle, TheTurnCountsTheStepsThatPassTheEndCheck) {
    f.enemy.hp = 12;  // three blows of 4
    f.enemy.def = 1;
    enter();
    f.startFight();
    // More time than needed; the count must stand still once the fight is over. With 12 hit points
    // the enemy is at 8, 4 and 0 after turns 1, 3 and 5, and the end check before the sixth step
    // closes the fight without counting it.
    f.step(10 * BattleFixture::kStepUpdates);
    EXPECT_EQ(f.battleLayer(), nullptr);
    EXPECT_EQ(f.turn(), 5) << "player, enemy, player, enemy, player; the sixth step ends the fight";
}

TEST_F(Battle, EndConditionsThatHoldAtTheFirstStepEndTheFightBeforeAnyBlow) {
    // 10>=9 holds as numbers but not as text, where "1" sorts before "9", so the row also needs a
    // numeric comparison. It holds from the start, and the fight is over before startFight()
    // returns.
    f.script = {"#戦闘:\n条件:変数:10>=9\n条件終了:7,"};
    enter();
    f.startFight();
    EXPECT_EQ(f.battleLayer(), nullptr);
    EXPECT_EQ(f.turn(), 0);
    EXPECT_FLOAT_EQ(enemy().current_hp, 10);
    EXPECT_FLOAT_EQ(f.leaderCurrentHp(), 40);
    EXPECT_EQ(f.jumps, (std::vector<std::pair<std::string, std::string>>{{"", "7"}}));
}

TEST_F(Battle, EndConditionsEndTheFightOnceTheyAllHold) {
    f.enemy.hp = 1000;
    f.script = {"#戦闘:\n条件:変数:%a%>=1\n条件:変数:%b%>=1", "#次の行"};
    enter();
    f.startFight();
    // Set after the first step, so the conditions cannot end the fight before it has begun. Both
    // have to hold at the same end check; with just %a% set, two further steps pass.
    CF::setVariableInt("%a%", 1, false);
    f.step(2 * BattleFixture::kStepUpdates);
    EXPECT_NE(f.battleLayer(), nullptr) << "one of two holds";
    EXPECT_FALSE(field->battleData.isConditionMet);
    CF::setVariableInt("%b%", 1, false);
    f.step(BattleFixture::kStepUpdates);
    EXPECT_EQ(f.battleLayer(), nullptr);
    EXPECT_EQ(f.dispatched, Lines{"#次の行"}) << "no target: the script goes on";
}

// ---- the ACTION panel ----

TEST_F(Battle, TheActionPanelShowsWithSkillsAndTurnsIntoFinishAtAFinishableEnemysEnd) {
    f.game().skills = {1};
    f.enemy.hp = 4;
    f.enemy.def = 1;
    f.enemy.finishNo = 9;
    enter();
    f.startScript();
    f.step(BattleFixture::kStartUpdates - 1);
    // Changed one update before the first blow. Without it 4 hit points would be gone at once and
    // the panel could not be seen in its ACTION state first.
    enemy().current_hp = 100;  // the first blow leaves it standing
    f.step(1);
    auto* panel = dynamic_cast<Window*>(f.battleChild(ACTION));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPosition(), pf::Vec2(60, 98));
    EXPECT_EQ(panel->getContentSize(), pf::Size(200, 44));
    EXPECT_EQ(panel->backgroundLayer->getColor(), pf::Color3B(189, 184, 161));
    auto* text = dynamic_cast<pf::Label*>(panel->contentLayer->getChildByTag(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "ACTION");

    enemy().current_hp = 4;
    // Two steps are needed because the enemy's comes first; the player's blow of 4 then brings the
    // enemy to exactly 0.
    f.step(BattleFixture::kStepUpdates * 2);
    EXPECT_FLOAT_EQ(enemy().current_hp, 0);
    ASSERT_NE(f.battleLayer(), nullptr) << "a finishable enemy is not beaten by hit points";
    ASSERT_EQ(f.battleChild(ACTION), panel) << "the same panel, recoloured";
    EXPECT_EQ(panel->backgroundLayer->getColor(), pf::Color3B(31, 195, 195));
    EXPECT_EQ(text->getString(), "FINISH");
    // Four more steps must not close the layer: with a finish skill set, reaching zero hit points
    // does not end the fight.
    f.step(BattleFixture::kStepUpdates * 4);
    EXPECT_NE(f.battleLayer(), nullptr);
}

TEST_F(Battle, WithoutSkillsNoPanelShows) {
    enter();
    f.startFight();
    EXPECT_EQ(f.battleChild(ACTION), nullptr);
}

TEST_F(Battle, TheActionTapOpensTheRouletteAndThePanelComesBackAfterTheSkill) {
    f.game().skills = {1};
    f.enemy.hp = 1000;
    enter();
    f.startFight();
    // Throws away the sounds of the fight so far, so that the next takeSounds() holds just those
    // of the tap.
    f.takeSounds();
    ASSERT_TRUE(f.tapNode(f.battleChild(ACTION)));
    EXPECT_EQ(f.battleChild(ACTION), nullptr);
    EXPECT_EQ(f.takeSounds(), (Lines{"decision.mp3", "battle_ac_roulette.mp3"}));
    EXPECT_TRUE(field->battleData.isRouletteOpen);
    const int turn = f.turn();
    f.step(BattleFixture::kStepUpdates * 2);
    EXPECT_EQ(f.turn(), turn) << "the fight waits for the needle";
    // While the roulette is open this tap stops the needle. Before it, two full step lengths must
    // leave the turn count alone.
    ASSERT_TRUE(f.driver().tap({160, 300}));
    f.step(75);  // the stop shows; skill 1 has no record and ends at once
    f.step(BattleFixture::kStepUpdates * 2);
    EXPECT_EQ(f.turn(), turn + 2);
    EXPECT_NE(f.battleChild(ACTION), nullptr) << "back at the next player step";
}

// ---- cancel and give up ----

TEST_F(Battle, TheCancelButtonPausesAsksAndNoResumesWithTheTimeLeft) {
    f.enemy.hp = 1000;
    enter();
    f.startFight();
    // Uses up 20 of the 50 updates between two steps. The pause must keep the remaining 30, which
    // the 29 and 1 updates at the end check.
    f.step(20);
    f.takeSounds();
    tapCancelPanel();
    pf::Node* confirm = f.battleChild(CONFIRM);
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getLocalZOrder(), 1000);
    auto* message = dynamic_cast<Window*>(confirm->getChildByTag(CF::CONFIRM_MESSAGE_TAG));
    ASSERT_NE(message, nullptr);
    auto* question = dynamic_cast<pf::Label*>(message->contentLayer->getChildren().front());
    EXPECT_EQ(question->getString(), "是否取消战斗？");
    EXPECT_FALSE(f.battleChild(CANCEL)->isVisible());
    EXPECT_TRUE(f.battleChild(FIGHTERS)->isPaused());

    // Long enough for four steps if the fight were not paused.
    f.step(200);
    EXPECT_EQ(f.turn(), 1) << "no step while the question is open";
    answer(false);
    EXPECT_EQ(f.battleChild(CONFIRM), nullptr);
    EXPECT_TRUE(f.battleChild(CANCEL)->isVisible());
    EXPECT_FALSE(f.battleChild(FIGHTERS)->isPaused());
    EXPECT_EQ(f.takeSounds(), (Lines{"decision.mp3", "cancel.mp3"}));
    f.step(29);
    EXPECT_EQ(f.turn(), 1);
    f.step(1);
    EXPECT_EQ(f.turn(), 2) << "the pending step kept its 30 updates";
}

TEST_F(Battle, ACancelledFightWithoutTargetEndsTheScript) {
    f.enemy.hp = 1000;
    enter();
    f.startFight();
    tapCancelPanel();
    answer(true);
    // Confirming just sets the flag and changes the label; the layer stays until a player step
    // finds the flag.
    EXPECT_TRUE(field->battleData.isCanceled);
    EXPECT_EQ(labelText(LABEL), "正在取消…");
    EXPECT_EQ(f.battleChild(CANCEL), nullptr);
    EXPECT_EQ(f.battleChild(ACTION), nullptr);
    EXPECT_FALSE(f.battleChild(FIGHTERS)->isPaused());
    ASSERT_TRUE(field->isEventRunning);
    // The fight was cancelled right after the player's first step, so the enemy's step is still
    // pending and is carried out. The player's step that follows closes the layer.
    f.step(BattleFixture::kStepUpdates);
    EXPECT_NE(f.battleLayer(), nullptr) << "the enemy's step comes first";
    f.step(BattleFixture::kStepUpdates);
    EXPECT_EQ(f.battleLayer(), nullptr);
    // Unlike the other outcomes, a cancelled fight without a target does not go on to the next
    // script line: the event ends and nothing is dispatched.
    EXPECT_FALSE(field->isEventRunning);
    EXPECT_TRUE(f.dispatched.empty());
    EXPECT_TRUE(f.enemyEvent()->isVisible());
}

TEST_F(Battle, ACancelConfirmedBeforeTheEnemysStepLetsItActOnceMore) {
    f.enemy.hp = 1000;
    f.enemy.atk = 4;
    f.script = {"#戦闘:\nキャンセル:9,", "#次の行"};
    enter();
    f.startFight();
    // isPlayerTurn tells whose step comes next. It must be the enemy's here, otherwise the cancel
    // would take effect without the extra blow.
    ASSERT_FALSE(field->battleData.isPlayerTurn);
    tapCancelPanel();
    answer(true);
    f.step(BattleFixture::kStepUpdates);
    EXPECT_FLOAT_EQ(f.leaderCurrentHp(), 37) << "the enemy's blow";
    EXPECT_NE(f.battleLayer(), nullptr);
    f.step(BattleFixture::kStepUpdates);
    EXPECT_EQ(f.battleLayer(), nullptr);
    // Turn 1 is the player's first step and turn 2 the enemy's last blow; the step that ends the
    // fight is not counted.
    EXPECT_EQ(f.turn(), 2);
    EXPECT_EQ(f.jumps, (std::vector<std::pair<std::string, std::string>>{{"", "9"}}));
}

TEST_F(Battle, GivingUpLosesTheFight) {
    f.enemy.hp = 1000;
    // With cancelling forbidden the same button offers to give up instead, and yes counts as a
    // defeat that takes the losing target, 4.
    f.script = {"#戦闘:\nキャンセル:不可\n敗北:4,", "#次の行"};
    f.game().map_menus[2] = {GC::MenuType::HP, {true, ""}};
    enter();
    ASSERT_EQ(field->lifeMenuSlot, 2);
    f.startFight();
    tapCancelPanel();
    auto* message = dynamic_cast<Window*>(f.battleChild(CONFIRM)->getChildByTag(CF::CONFIRM_MESSAGE_TAG));
    auto* question = dynamic_cast<pf::Label*>(message->contentLayer->getChildren().front());
    EXPECT_EQ(question->getString(), "是否放弃？\n　\n※选择放弃\n 将视作输掉战斗\n 回到重开地点");
    // Holding a reference keeps the old gauge alive. If it were freed, the new gauge could be
    // placed at the same address and the comparison below would wrongly report no change.
    const pf::RefPtr<pf::Node> menuGauge(field->mapMenuLayer->getChildByTag(2));
    answer(true);
    EXPECT_FLOAT_EQ(f.leaderCurrentHp(), 0);
    EXPECT_NE(field->mapMenuLayer->getChildByTag(2), menuGauge.get()) << "the menu-bar gauge is redrawn";
    EXPECT_FALSE(field->battleData.isCanceled);
    EXPECT_EQ(f.battleChild(CANCEL), nullptr);
    // One step is enough here, unlike after a cancel: the leader's zero hit points are already
    // noticed at the check before the enemy's step.
    f.step(BattleFixture::kStepUpdates);
    EXPECT_EQ(f.battleLayer(), nullptr);
    EXPECT_EQ(f.jumps, (std::vector<std::pair<std::string, std::string>>{{"", "4"}}));
}

TEST_F(Battle, TheCancelButtonIsIgnoredBeforeTheStartAndWhileTheFightEnds) {
    f.enemy.hp = 1000;
    enter();
    f.startScript();
    // At 60 updates the panel has finished its slide but the fight has not started, so the tap
    // reaches a resting panel and still opens no question.
    f.step(60);
    tapCancelPanel();
    EXPECT_EQ(f.battleChild(CONFIRM), nullptr) << "not started";
    f.step(40);
    // Set by hand, so that this one condition is tested without driving a real roulette.
    field->battleData.isRouletteOpen = true;
    tapCancelPanel();
    EXPECT_EQ(f.battleChild(CONFIRM), nullptr) << "roulette open";
    field->battleData.isRouletteOpen = false;
    enemy().current_hp = 0;
    tapCancelPanel();
    EXPECT_EQ(f.battleChild(CONFIRM), nullptr) << "the fight ends";
}

// ---- outcome ----

struct OutcomeCase {
    const char* name;
    const char* line;
    std::function<void(BattleFixture&, Dungeon&)> decide;  // at the first step's frame
    bool enemyShown;
    Lines dispatched;
    std::vector<std::pair<std::string, std::string>> jumps;
    bool scriptRuns;
};

TEST(BattleCases, TheOutcomeTakesItsTargetOrGoesOn) {
    // Four different target lines, so the jump shows which outcome was chosen. The rows keep
    // pointers into this string, which therefore has to outlive the table.
    const std::string targets = "#戦闘:\n条件:変数:%end%>=1\n条件終了:11,\n敗北:12,\n勝利:13,\nキャンセル:14,";
    // These helpers put the fight directly into the state that the end check looks at. The cancel
    // helper sets the flag itself and so skips the question window.
    const auto win = [](BattleFixture& b, Dungeon&) { b.enemyEvent()->enemyData.current_hp = 0; };
    const auto lose = [](BattleFixture& b, Dungeon&) { b.game().characters.front().current_hp = 0; };
    const auto meet = [](BattleFixture&, Dungeon&) { CF::setVariableInt("%end%", 1, false); };
    const auto cancel = [](BattleFixture&, Dungeon& d) { d.battleData.isCanceled = true; };
    using Jumps = std::vector<std::pair<std::string, std::string>>;
    const OutcomeCase cases[] = {
        {"conditions", targets.c_str(), meet, true, {"#L11"}, Jumps{{"", "11"}}, true},
        {"lost", targets.c_str(), lose, true, {"#L12"}, Jumps{{"", "12"}}, true},
        {"won", targets.c_str(), win, false, {"#L13"}, Jumps{{"", "13"}}, true},
        {"cancelled", targets.c_str(), cancel, true, {"#L14"}, Jumps{{"", "14"}}, true},
        {"conditions before a loss", targets.c_str(),
         [&](BattleFixture& b, Dungeon& d) {
             meet(b, d);
             lose(b, d);
         },
         true, {"#L11"}, Jumps{{"", "11"}}, true},
        {"lost, no target", "#戦闘:\n条件:変数:%end%>=1", lose, true, {"#次の行"}, {}, true},
        {"won, no target", "#戦闘:", win, false, {"#次の行"}, {}, true},
        {"conditions, no target", "#戦闘:\n条件:変数:%end%>=1", meet, true, {"#次の行"}, {}, true},
        {"cancelled, no target", "#戦闘:", cancel, true, {}, {}, false},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per row also has to bring fresh variables: the first row sets %end%, and
        // the row after it expects a defeat, not the conditions' outcome.
        BattleFixture fixture;
        fixture.enemy.hp = 1000;
        fixture.script = {c.line, "#次の行"};
        for (int line = 3; line <= 14; ++line) fixture.script.push_back("#L" + std::to_string(line));
        Dungeon* d = fixture.enter();
        ASSERT_NE(d, nullptr);
        fixture.startFight();
        c.decide(fixture, *d);
        // Two steps cover the slowest outcome: a cancel waits for the enemy's step and takes
        // effect at the player's.
        fixture.step(2 * BattleFixture::kStepUpdates);
        EXPECT_EQ(fixture.battleLayer(), nullptr);
        EXPECT_EQ(fixture.enemyEvent()->isVisible(), c.enemyShown);
        EXPECT_EQ(fixture.dispatched, c.dispatched);
        EXPECT_EQ(fixture.jumps, c.jumps);
        EXPECT_EQ(d->isEventRunning, c.scriptRuns);
        EXPECT_EQ(d->enemyHpVisibleNo, -1);
        EXPECT_FALSE(d->battleData.isStarted) << "reset";
    }
}

TEST_F(Battle, AFightEndedByAFinishingSkillOfThePlayersListWhileTheEnemyStandsShowsItAgain) {
    f.enemy.hp = 1000;
    f.enemy.finishNo = 9;
    enter();
    f.startFight();
    ASSERT_FALSE(f.enemyEvent()->isVisible());
    // The finish skill number made this false at the start; it is switched back by hand to reach
    // the case where a finishing skill ends the fight while the enemy still has hit points.
    field->battleData.isEnemyBeatable = true;
    field->effectSkillEnd(true);
    EXPECT_EQ(f.battleLayer(), nullptr);
    EXPECT_TRUE(f.enemyEvent()->isVisible()) << "a living enemy is never left hidden";
    EXPECT_EQ(f.dispatched, Lines{"#次の行"});
}

TEST_F(Battle, WithoutTheEnemyGaugeTheFightClosesAtOnceAndTheScriptGoesOn) {
    enter();
    f.startScript();
    // Takes the gauge away before the start and calls startBattle() directly. The fight must close
    // without a turn and dispatch the next line, so that the script does not hang.
    f.battleLayer()->removeChildByTag(ENEMY_GAUGE);
    field->startBattle();
    EXPECT_EQ(f.battleLayer(), nullptr);
    EXPECT_EQ(f.turn(), 0);
    EXPECT_EQ(f.dispatched, Lines{"#次の行"});
}

TEST_F(Battle, AWinPaysTheRewardAtTheRateInWholePerCentsAndShowsBothLabels) {
    f.enemy.money = 20;
    f.game().money_up_rate = 1.15f;
    f.game().money = 100;
    enter();
    f.startScript();
    // The enemy is beaten before the start, so the first end check wins the fight without a blow.
    enemy().current_hp = 0;
    f.step(BattleFixture::kStartUpdates);
    // The rate 1.15 counts as 115 per cent: 20 becomes 23, and 100 + 23 = 123. The money is paid
    // at once, before the coin and labels appear.
    EXPECT_EQ(f.game().money, 123);
    // The coin and the labels follow the vanishing (18 frames of 0.04 s and 0.1 s).
    f.step(82);
    std::vector<std::string> labels;
    for (pf::Node* child : field->tiledMap->getChildren()) {
        if (auto* label = dynamic_cast<pf::Label*>(child)) labels.push_back(label->getString());
    }
    // The base reward and the extra 3 from the rate are shown as separate labels.
    EXPECT_EQ(labels, (Lines{"20", "+3 "}));
    std::vector<pf::Color4B> colours;
    // Walks the children in the same order as above, so the first colour belongs to "20" and the
    // second to "+3 ".
    for (pf::Node* child : field->tiledMap->getChildren()) {
        if (auto* label = dynamic_cast<pf::Label*>(child)) colours.push_back(label->getTextColor());
    }
    EXPECT_EQ(colours, (std::vector<pf::Color4B>{{255, 255, 0, 255}, {33, 167, 213, 255}}));
    f.step(60);
    for (pf::Node* child : field->tiledMap->getChildren()) EXPECT_NE(child->getLocalZOrder(), 2000);
}

TEST(BattleCases, TheRewardTable) {
    struct Case {
        int money;
        float rate;
        int held;
        int after;
    };
    // Rates below 1 lower the reward, 20 at 50 per cent giving 10, and an enemy without money
    // leaves the held 5 unchanged whatever the rate.
    const Case cases[] = {
        {20, 1.15f, 0, 23}, {20, 1.0f, 0, 20}, {20, 0.5f, 0, 10}, {0, 2.0f, 5, 5},
        // 999999999 x 500 passes 32 bits; the money store holds its own limit.
        {999999999, 5.0f, 0, 999999999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        BattleFixture fixture;
        fixture.enemy.money = c.money;
        fixture.game().money_up_rate = c.rate;
        fixture.game().money = c.held;
        ASSERT_NE(fixture.enter(), nullptr);
        fixture.startScript();
        fixture.enemyEvent()->enemyData.current_hp = 0;
        fixture.step(BattleFixture::kStartUpdates);
        EXPECT_EQ(fixture.game().money, c.after);
    }
}

TEST_F(Battle, TheDefeatedEnemyIsRecordedHiddenAndFreesItsTile) {
    enter();
    // The enemy's number on its map cell is checked first, so that the 0 at the end proves the
    // cell was freed by the victory.
    ASSERT_EQ(field->mapData[2][3], BattleFixture::kEnemyEvent);
    f.startFight();
    f.step(10 * BattleFixture::kStepUpdates);
    ASSERT_EQ(f.battleLayer(), nullptr);
    ASSERT_EQ(f.game().tmp_enemies.size(), 1u);
    const STRUCT_TMP_ENEMY_DATA& saved = f.game().tmp_enemies.front();
    EXPECT_EQ(saved.no, BattleFixture::kEnemyEvent);
    // The last blow can take more than is left: 10 hit points fall to three blows of 4, so the
    // saved value is checked as zero or below.
    EXPECT_LE(saved.current_hp, 0);
    EXPECT_EQ(saved.restore_count, 5);
    CEvent* enemy = f.enemyEvent();
    EXPECT_FALSE(enemy->isVisible());
    EXPECT_EQ(enemy->collisionType, 0);
    EXPECT_EQ(enemy->startType, 0);
    EXPECT_EQ(field->mapData[2][3], 0);
}

TEST(BattleCases, BothGaugesStandAtTheLifeSlotsColumnOrAtSlotOne) {
    // Slot 0 stands for a menu bar without a life entry, in which case the gauges use slot 1's
    // column.
    for (int slot : {0, 3}) {
        SCOPED_TRACE(slot);
        BattleFixture fixture;
        fixture.enemy.hp = 1000;
        if (slot) fixture.game().map_menus[slot] = {GC::MenuType::HP, {true, ""}};
        Dungeon* d = fixture.enter();
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(d->lifeMenuSlot, slot);
        fixture.startFight();
        // The layer's x is measured from slot 1's column, so slot 1 and the missing slot give 0,
        // and slot 3 gives the distance between the two columns.
        const float x = CF::getMenuPositionX(slot ? slot : 1) - CF::getMenuPositionX(1);
        const pf::Node* player = fixture.battleChild(PLAYER_GAUGE);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->getPositionX(), x);
        EXPECT_EQ(player->getPositionY() + player->getContentSize().height, 100) << "top at the band's top";
        EXPECT_EQ(fixture.battleChild(ENEMY_GAUGE)->getPositionX(), x);
    }
}

// ---- bad input ----

TEST(BattleCases, OddNumbersNeverStallTheFight) {
    struct Case {
        const char* name;
        double hp, atk, def;
        bool leaderRecord;
        const char* line;
    };
    const Case cases[] = {
        {"enemy without hit points", 0, 3, 1, true, "#戦闘:"},
        {"enemy below zero", -5, 3, 1, true, "#戦闘:"},
        {"negative attack and defence", 10, -50, -50, true, "#戦闘:"},
        {"huge numbers", 1e12, 1e12, -1e12, true, "#戦闘:"},
        {"leader without record", 10, 3, 1, false, "#戦闘:"},
        {"target without comma", 0, 3, 1, true, "#戦闘:\n勝利:7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleFixture fixture;
        fixture.enemy.hp = c.hp;
        fixture.enemy.atk = c.atk;
        fixture.enemy.def = c.def;
        fixture.script = {c.line, "#次の行"};
        // The party now names a character without a record. The one whose hit points are read
        // below is no longer a member and must come through unhurt.
        if (!c.leaderRecord) fixture.game().party_nos = {8};
        Dungeon* d = fixture.enter();
        ASSERT_NE(d, nullptr);
        fixture.startFight();
        // Far more time than a normal fight needs; the point is that the layer is gone and the
        // script moved on, whichever side won.
        fixture.step(40 * BattleFixture::kStepUpdates);
        EXPECT_EQ(fixture.battleLayer(), nullptr);
        EXPECT_TRUE(!fixture.dispatched.empty() || !fixture.jumps.empty()) << "the script went on";
        if (!c.leaderRecord) {
            EXPECT_FLOAT_EQ(fixture.leaderCurrentHp(), 40) << "a record outside the party";
        }
    }
}

// The part before the first comma is the second half of the recorded jump and the rest is the
// first: "abc,5" gives 5 and abc. Further commas stay in the rest, and without a comma the rest is
// empty.
TEST(BattleCases, JumpTargetsSplitAtTheFirstComma) {
    struct Case {
        const char* target;
        std::pair<std::string, std::string> jump;
    };
    const Case cases[] = {{"7", {"", "7"}}, {"abc,5", {"5", "abc"}}, {"3,PLAYER,x", {"PLAYER,x", "3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        BattleFixture fixture;
        fixture.script = {std::string("#戦闘:\n勝利:") + c.target};
        ASSERT_NE(fixture.enter(), nullptr);
        fixture.startScript();
        fixture.enemyEvent()->enemyData.current_hp = 0;
        fixture.step(BattleFixture::kStartUpdates);
        EXPECT_EQ(fixture.jumps, (std::vector<std::pair<std::string, std::string>>{c.jump}));
    }
}

TEST(BattleCases, WithoutPicturesOrSoundsTheNumbersAndTheTimingStay) {
    for (bool assets : {true, false}) {
        SCOPED_TRACE(assets ? "with" : "without");
        BattleFixture fixture;
        // Switched before enter(), so that the field is built with or without the files.
        fixture.withPictures = fixture.withSounds = assets;
        fixture.enemy.hp = 20;
        fixture.enemy.money = 7;
        Dungeon* d = fixture.enter();
        ASSERT_NE(d, nullptr);
        fixture.startFight();
        EXPECT_EQ(fixture.turn(), 1);
        fixture.step(4 * BattleFixture::kStepUpdates);
        EXPECT_EQ(fixture.turn(), 5);
        // After five turns the leader has struck three times for 4, 20 - 12 = 8, and the enemy
        // twice for 2, 40 - 4 = 36. Both runs must give the same numbers at the same updates.
        EXPECT_FLOAT_EQ(fixture.enemyEvent()->enemyData.current_hp, 8);
        EXPECT_FLOAT_EQ(fixture.leaderCurrentHp(), 36);
        fixture.step(20 * BattleFixture::kStepUpdates);
        EXPECT_EQ(fixture.battleLayer(), nullptr);
        EXPECT_EQ(fixture.game().money, 7);
    }
}

TEST_F(Battle, ReplacingTheSceneInTheMiddleOfAFightLeavesNothingBehind) {
    f.game().skills = {1};
    f.enemy.hp = 1000;
    enter();
    f.startFight();
    // The question is open and a step is pending when the scene is replaced, so both would show up
    // as a late callback.
    tapCancelPanel();
    pf::Director::instance().replaceScene(pf::Scene::create());
    // Ten step lengths give a leftover timer the chance to fire; none may reach the removed
    // dungeon or dispatch a script line.
    f.step(10 * BattleFixture::kStepUpdates);
    EXPECT_EQ(Dungeon::getRunning(), nullptr);
    EXPECT_TRUE(f.dispatched.empty());
}

}  // namespace
