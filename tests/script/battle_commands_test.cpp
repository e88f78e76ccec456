// The enemy gauge command, the battle command's set-up from script lines where it meets the
// gauge (the slide, the cancel panel's delay, the followers), and the party's recovery.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/GC.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Scene.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/BattleFixture.h"
#include "toolkit/Labels.h"

using testenv::BattleFixture;
using Lines = std::vector<std::string>;

namespace {

// The event that the lines with "誰:6" name; it differs from the fixture's own enemy event, number
// 5.
constexpr int kOtherEnemy = 6;
constexpr float kBandY = 420;  // the top band's content layer

// The battle fixture with the gauge and recovery lines going to their handlers too, and the
// battle lines recorded when they run; a second enemy event stands on (6, 6).
struct BattleField {
    BattleFixture f;
    Dungeon* field = nullptr;
    Lines battleLines;

    // Builds the field and then puts its own hook in place. Settings of the game that the field
    // reads while it is entered, such as the menu slots or the party's pictures, have to be made
    // before this call.
    void enter(const Lines& script) {
        f.script = script;
        testenv::EventRow other;
        other.no = kOtherEnemy, other.fileSource = "slime.png", other.posX = 6, other.posY = 6;
        // Both events stand for the same enemy record, so cases that change from one to the other
        // differ in the event number and not in the hit points.
        other.collisionType = 1, other.enemyNo = f.enemy.no;
        f.addEvent(other);
        field = f.enter();
        ASSERT_NE(field, nullptr);
        // False hands a line to the field's own handlers; true ends it here, after it was
        // recorded. The hook holds a pointer to this object, which must therefore stay alive and
        // in place while lines run.
        Dungeon::scriptHooks.runLine = [this](Dungeon&, const std::string& line) {
            if (line.rfind("#戦闘:", 0) == 0) battleLines.push_back(line);
            for (const char* keyword : {"#戦闘:", "#敵HP表示:", "#回復:"}) {
                if (line.rfind(keyword, 0) == 0) return false;
            }
            if (line.empty()) return false;
            f.dispatched.push_back(line);
            return true;
        };
    }
    pf::Node* gauge() const { return field->getChildByTag(Dungeon::TAG_ENEMY_GAUGE); }
    // One full width to the left of the screen's edge: a gauge 200 wide starts at -200 and slides
    // to 0.
    float hiddenX() const { return -gauge()->getContentSize().width; }
    // Gauge, battle and recovery lines leave the hook before they are recorded, so the first entry
    // means that the script reached the line after them.
    bool wentOn() const { return !f.dispatched.empty(); }
    // Updates until the next line runs; -1 past the limit.
    int updatesUntilGoingOn(int limit = 500) {
        for (int updates = 0; updates <= limit; ++updates) {
            // Checked before stepping, so 0 means that the next line ran within the call that
            // started the script.
            if (wentOn()) return updates;
            f.step();
        }
        return -1;
    }
    // Updates from now until the fight has started; -1 past the limit.
    int updatesUntilTheFight(int limit = 500) {
        for (int updates = 0; updates <= limit; ++updates) {
            if (field->battleData.isStarted) return updates;
            f.step();
        }
        return -1;
    }
};

// Brings the helpers into the tests directly. Tests that go through several cases build a
// BattleField for each instead, so no gauge or number is carried over.
struct BattleCommands : ::testing::Test, BattleField {};

}  // namespace

// ---- the enemy gauge ----

TEST_F(BattleCommands, TheGaugeSlidesInToTheLifeColumnAndTheScriptGoesOnAfterTheSlide) {
    enter({"#敵HP表示:表示", "#次の行"});
    f.startScript();
    ASSERT_NE(gauge(), nullptr);
    EXPECT_EQ(gauge()->getLocalZOrder(), 1000);
    EXPECT_EQ(gauge()->getParent(), field);
    EXPECT_EQ(gauge()->getColor(), pf::Color3B::black());
    EXPECT_EQ(gauge()->getOpacity(), 0);
    EXPECT_EQ(gauge()->getPosition(), pf::Vec2(hiddenX(), kBandY));
    EXPECT_EQ(field->enemyHpVisibleNo, BattleFixture::kEnemyEvent);
    EXPECT_NE(field->getActionByTag(Dungeon::ACTION_TAG_SCRIPT_WAIT), nullptr) << "a wait a jump button cuts";
    // The slide takes 50 updates. Halfway the gauge must be on its way, neither at its start nor
    // at its end, and the script goes on after the other 25.
    f.step(25);
    EXPECT_GT(gauge()->getPositionX(), hiddenX());
    EXPECT_LT(gauge()->getPositionX(), 0);
    EXPECT_EQ(updatesUntilGoingOn(), 25);
    EXPECT_EQ(gauge()->getPosition(), pf::Vec2(0, kBandY)) << "slot 1's column without a life slot";
}

TEST(BattleCommandsTest, GaugeLinesWaitForWhatSlides) {
    struct Case {
        const char* name;
        const char* line;
        // With an enemy given here the gauge is put up before the script starts, which lets a case
        // show what becomes of an old gauge.
        int shownBefore;  // the enemy whose gauge stands already, -1 none
        bool gaugeAfter;
        // It does not follow the gauge in each case: for an event that does not exist the gauge
        // goes, but the number stays at 5, while hiding sets it to -1.
        int visibleNo;
        // A slide counts in full, 20 for 0.2 s. Where there is nothing to slide it is 1, and 0
        // where the line does not wait.
        int updates;  // until the script goes on
    };
    const Case cases[] = {
        {"the same enemy again", "#敵HP表示:表示", BattleFixture::kEnemyEvent, true, 5, 1},
        {"another enemy", "#敵HP表示:表示\n誰:6\n時間:0.2", BattleFixture::kEnemyEvent, true, 6, 20},
        {"without waiting", "#敵HP表示:表示\n非同期:する", -1, true, 5, 0},
        {"no such event", "#敵HP表示:表示\n誰:77", BattleFixture::kEnemyEvent, false, 5, 1},
        {"hidden", "#敵HP表示:隠す\n時間:0.2", BattleFixture::kEnemyEvent, false, -1, 20},
        {"hidden, none shown", "#敵HP表示:隠す", -1, false, -1, 1},
        {"no value", "#敵HP表示:\n誰:6", -1, false, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleField t;
        t.enter({c.line, "#次の行"});
        if (c.shownBefore >= 0) {
            t.field->doEventEnemyHpVisibled(true, c.shownBefore, 0);
            t.f.step();
        }
        // Holding a reference keeps the old gauge alive after its removal. Otherwise its parent
        // could not be read, and a new gauge might get the same address and pass for the old one.
        const pf::RefPtr<pf::Node> before(t.gauge());
        t.f.startScript();
        EXPECT_EQ(t.updatesUntilGoingOn(), c.updates);
        // The asynchronous case goes on while its gauge is still moving; 60 updates let the slide
        // of 50 finish before the position is compared.
        t.f.step(60);
        EXPECT_EQ(t.gauge() != nullptr, c.gaugeAfter);
        EXPECT_EQ(t.field->enemyHpVisibleNo, c.visibleNo);
        if (t.gauge()) {
            EXPECT_EQ(t.gauge()->getPosition(), pf::Vec2(0, kBandY));
            EXPECT_NE(t.gauge(), before.get()) << "rebuilt with the current hit points";
        }
        if (before && !t.gauge()) {
            EXPECT_EQ(before->getParent(), nullptr);
        }
    }
}

TEST_F(BattleCommands, WithALifeSlotTheGaugeStandsInItsColumn) {
    // Set before entering, because the field finds its life slot then.
    f.game().map_menus[2] = {GC::MenuType::HP, {true, ""}};
    enter({"#敵HP表示:表示\n非同期:する", "#次の行"});
    ASSERT_EQ(field->lifeMenuSlot, 2);
    f.startScript();
    f.step(50);
    // The gauge is laid out for slot 1, so its x is the distance from that column to the one of
    // the life slot; with slot 1 it would be 0.
    EXPECT_EQ(gauge()->getPositionX(), CF::getMenuPositionX(2) - CF::getMenuPositionX(1));
}

TEST_F(BattleCommands, AJumpButtonCutsTheGaugeWait) {
    enter({"#敵HP表示:表示", "#次の行"});
    f.startScript();
    f.step(10);
    field->cancelWaits();
    // Twice the length of the slide: the script would have gone on long before if the wait had
    // merely been shortened.
    f.step(100);
    EXPECT_FALSE(wentOn());
    EXPECT_EQ(gauge()->getPosition(), pf::Vec2(0, kBandY)) << "the slide itself goes on";
}

// ---- the battle's own gauge after the gauge command ----

TEST(BattleCommandsTest, AFightAgainstTheEnemyShownStartsHalfASecondAfterItsLine) {
    struct Case {
        const char* gaugeLine;
        int updates;  // from the battle line to the fight
    };
    // With the same enemy shown the fight begins after 50 updates; with the gauge of enemy 6
    // standing it takes 100.
    const Case cases[] = {{"#敵HP表示:表示", 50}, {"#敵HP表示:表示\n誰:6", 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gaugeLine);
        BattleField t;
        t.enter({c.gaugeLine, "#戦闘:", "#次の行"});
        t.f.startScript();
        // Waits for the gauge line to let the script through. The limit ends the loop if the
        // battle line does not come, and the assertion below then reports it.
        for (int updates = 0; t.battleLines.empty() && updates < 100; ++updates) t.f.step();
        ASSERT_EQ(t.battleLines.size(), 1u);
        EXPECT_EQ(t.gauge(), nullptr) << "the battle shows its own";
        EXPECT_EQ(t.field->enemyHpVisibleNo, BattleFixture::kEnemyEvent);
        EXPECT_EQ(t.updatesUntilTheFight(), c.updates);
    }
}

TEST(BattleCommandsTest, TheCancelPanelSlidesInDuringTheGaugesLastTenthOfASecond) {
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown);
        BattleField t;
        t.enter({"#戦闘:", "#次の行"});
        // Just the number is set, without a gauge on the field: it is what decides whether the
        // panel waits.
        if (shown) t.field->enemyHpVisibleNo = BattleFixture::kEnemyEvent;
        t.f.startScript();
        // The panel's own slide takes 10 updates, from x 320 to 264. It waits for 40 when the
        // battle's gauge has to slide in first, so both end at update 50, and starts at once when
        // the enemy was shown.
        const int delay = shown ? 0 : 40;
        t.f.step(delay);
        const pf::Node* panel = t.f.battleChild(1);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getPositionX(), 320) << "still outside the screen";
        t.f.step(5);
        EXPECT_LT(panel->getPositionX(), 320);
        EXPECT_GT(panel->getPositionX(), 264);
        t.f.step(5);
        EXPECT_EQ(panel->getPositionX(), 264);
    }
}

TEST_F(BattleCommands, FollowersFaceThePlayerAndGatherOnItAfterTheSlide) {
    f.game().map_party_file_paths = {"hero.png"};
    enter({"#戦闘:", "#次の行"});
    CEvent* follower = field->partyEvents.at(1);
    // The tile and the position on the screen are set separately, so both are moved to (2, 4).
    // Direction 0 differs from the expected 1, which makes the turn visible.
    follower->setPos({2, 4});
    follower->setPosition(Dungeon::convertEventPosition(field->getMapPositionFromTilePos({2, 4})));
    follower->setDirection(0);
    f.startScript();
    EXPECT_EQ(follower->direction, 1) << "up, towards the player on (2, 2)";
    const pf::Vec2 start = follower->getPosition();
    // The follower keeps its place for the 50 updates of the gauge's slide, then needs 10 more to
    // reach the player.
    f.step(50);
    EXPECT_EQ(follower->getPosition(), start) << "waits for the slide";
    f.step(10);
    EXPECT_EQ(follower->getPosition(), field->player->getPosition());
}

// ---- recovery ----

TEST_F(BattleCommands, RecoveryFillsThePartyUpToItsMaximumAndNeverLowers) {
    f.game().map_menus[2] = {GC::MenuType::HP, {true, ""}};
    enter({"#回復:", "#次の行"});
    std::vector<STRUCT_CHARACTER_DATA>& characters = f.game().characters;
    characters.front().current_hp = 5;
    STRUCT_CHARACTER_DATA above;
    // The current value lies above the maximum and has to stay at 50. The two copies below keep
    // the maximum of 30.7 but start at 1, so the one in the party ends at 30 and the one outside
    // it stays at 1.
    above.no = 2, above.max_hp = 30.7f, above.current_hp = 50;  // after an equipment change
    STRUCT_CHARACTER_DATA low = above;
    low.no = 3, low.current_hp = 1;
    STRUCT_CHARACTER_DATA away = low;
    away.no = 4;  // not in the party
    characters.insert(characters.end(), {above, low, away});
    f.game().party_nos = {1, 2, 3};
    // Kept by reference so that the old display's address cannot be reused, which would make the
    // comparison at the end meaningless.
    const pf::RefPtr<pf::Node> menuGauge(field->mapMenuLayer->getChildByTag(2));
    f.startScript();
    EXPECT_TRUE(wentOn()) << "at once";
    EXPECT_FLOAT_EQ(characters[0].current_hp, 40);
    EXPECT_FLOAT_EQ(characters[1].current_hp, 50);
    EXPECT_FLOAT_EQ(characters[2].current_hp, 30) << "the whole part of the maximum";
    EXPECT_FLOAT_EQ(characters[3].current_hp, 1);
    EXPECT_NE(field->mapMenuLayer->getChildByTag(2), menuGauge.get()) << "the life display is redrawn";
}
