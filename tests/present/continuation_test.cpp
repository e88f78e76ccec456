/*
 * Steps a script by hand through the field's continue call, then checks the idle-turn and image
 * commands and the resets of the message style and battle data. The fixture swaps the line runner
 * for a hook that records and accepts what it is offered, so a test can compare the field's
 * current line with the lines really dispatched. The two reset tests need no field: they fill a
 * struct with unusual values, call reset and tell what returns to its default from what survives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Sprite.h"
#include "tests/support/FieldFixture.h"

using testenv::EventRow;
using testenv::FieldFixture;

namespace {

// A field with the map event 5 (lines "#a", "#b"), past its start; the hook records the lines
// the dispatcher is offered and accepts them.
class ContinuationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Map, images and event row are in place before enter(), which builds the field from them.
        f.addPlainMap();
        f.writeImage("npc.png", 64, 128);
        f.writeImage("look.png", 64, 64);
        EventRow script;
        script.no = 5, script.posX = 3, script.lines = {"#a", "#b"};
        f.addEvent(script);
        // Set before enter(), so a line run at any time after the entry lands in the record.
        Dungeon::scriptHooks.runLine = [this](Dungeon&, const std::string& line) {
            dispatched.push_back(line);
            return true;
        };
        field = f.enter();
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use the field
        // without checking it again.
        ASSERT_NE(field, nullptr);
        f.runPastStartDelay();
        event = field->getEvent(5);
    }

    FieldFixture f;
    Dungeon* field = nullptr;
    CEvent* event = nullptr;
    std::vector<std::string> dispatched;
};

}  // namespace

TEST_F(ContinuationTest, TheContinueStepAdvancesOneLineUnlessAListIsSteppedThrough) {
    field->setCurrentEvent(event);
    field->runEvent();
    // Each flag is raised alone, to show that any one of the four is enough to hold the script on
    // its line.
    for (bool Dungeon::*flag : {&Dungeon::isTimerRunning, &Dungeon::isTerrainEventRunning,
                                &Dungeon::isCallBackRunning, &Dungeon::isAsyncRunning}) {
        field->*flag = true;
        field->feedBackEvent();
        EXPECT_EQ(field->currentLine, 0);
        field->*flag = false;
    }
    EXPECT_EQ(dispatched, (std::vector<std::string>{"#a"}));
    field->feedBackEvent();
    EXPECT_EQ(field->currentLine, 1);
    EXPECT_EQ(dispatched, (std::vector<std::string>{"#a", "#b"}));
}

TEST_F(ContinuationTest, WithoutACurrentEventTheLineStaysAndTheScriptEnds) {
    field->setCurrentEvent(nullptr);
    // An arbitrary line, so that an increment or a reset to 0 would both show.
    field->currentLine = 4;
    field->isEventRunning = true;
    field->feedBackEvent();
    EXPECT_EQ(field->currentLine, 4);
    EXPECT_FALSE(field->isEventRunning);
    EXPECT_TRUE(dispatched.empty());
}

TEST_F(ContinuationTest, IdleActionsJoinAndLeaveTheActionList) {
    field->setTurnChange(nullptr, "#向き変化:\nタイプ:ランダム");
    EXPECT_TRUE(field->actionEvents.empty());
    field->setTurnChange(event, "#向き変化:\nタイプ:ランダム");
    // Setting a second type on an event already listed replaces the type, here with 1, and does
    // not list the event twice.
    field->setTurnChange(event, "#向き変化:\nタイプ:上下");
    EXPECT_EQ(field->actionEvents, (std::vector<CEvent*>{event}));
    EXPECT_EQ(event->actionData.type, 1);
    field->setTurnChange(event, "#向き変化:\nタイプ:なし");
    EXPECT_TRUE(field->actionEvents.empty());
}

TEST_F(ContinuationTest, TheGraphicCommandShowsTheExpandedImage) {
    f.game().variables = {{"%look%", "look"}};
    // The value ends at the line break and loses the blanks around it, so " %look%.png " becomes
    // "look.png" and the key on the next line plays no part.
    field->doEventGraphic(event, "#グラフィック: %look%.png \n次:x");
    EXPECT_EQ(event->fileName, "look.png");
    EXPECT_FALSE(event->isStepEnabled);  // a square image is one frame
    // Without an event the command has to return quietly; surviving the call is the whole check.
    field->doEventGraphic(nullptr, "#グラフィック:look.png");
}

TEST(MessageStyleTest, ResetRestoresTheDefaultsAndTakesThePortraitsOff) {
    pf::ScopedAutoreleasePool pool;
    pf::Scene* scene = pf::Scene::create();
    Dungeon::STRUCT_MESSAGE_SET style;
    EXPECT_EQ(style.frame, Window::FRAME_THIN);
    style.baseScale = 0.5f;
    style.cursorTag = 7;
    style.isAppend = true;
    style.frame = Window::FRAME_THICK;
    style.letterInterval = 2;
    style.textColor = {1, 2, 3};
    style.pages = {"p"};
    style.letters = {"l"};
    style.isRunning = style.isEffecting = style.isSkipped = style.isKeepLayer = true;
    style.tachie.left = pf::Sprite::createWithTexture(nullptr);
    style.tachie.backgroundLayer = pf::ColorLayer::create();
    // Both nodes hang in a scene so that the child count of 0 below proves reset detaches them,
    // not merely drops its references.
    scene->addChild(style.tachie.left.get());
    scene->addChild(style.tachie.backgroundLayer.get());
    style.tachie.set("a", "b", "c", "d");
    style.tachie.backgroundColor = {9, 9, 9, 9};

    style.reset();
    EXPECT_FLOAT_EQ(style.letterInterval, 0.03f);
    EXPECT_EQ(style.font, "SYSTEM/fonts/PixelMplus12Regular.ttf");
    EXPECT_FLOAT_EQ(style.fadeUnit, 1);
    EXPECT_FLOAT_EQ(style.scale, 0.5f);  // from the kept base scale
    EXPECT_EQ(style.textColor, pf::Color3B(235, 231, 215));
    EXPECT_EQ(style.alignment, 1);
    EXPECT_EQ(style.windowColor, pf::Color3B(34, 34, 34));
    EXPECT_EQ(style.windowOpacity, 230);
    EXPECT_FLOAT_EQ(style.backgroundTime, 2);
    EXPECT_TRUE(style.pages.empty() && style.letters.empty());
    EXPECT_FALSE(style.isRunning || style.isEffecting || style.isSkipped || style.isKeepLayer);
    EXPECT_EQ(style.textTag, 8);
    // These survive the reset: a frame put back to its default would read FRAME_THIN, as checked
    // at the start.
    EXPECT_EQ(style.frame, Window::FRAME_THICK);
    EXPECT_EQ(style.cursorTag, 7);
    EXPECT_TRUE(style.isAppend);
    EXPECT_FALSE(style.tachie.left);
    EXPECT_FALSE(style.tachie.backgroundLayer);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    // Joining the four texts lets one comparison show that each is empty.
    EXPECT_EQ(style.tachie.source + style.tachie.direction + style.tachie.position + style.tachie.moves, "");
    EXPECT_EQ(style.tachie.backgroundColor, pf::Color4B(0, 0, 0, 128));
}

TEST(BattleDataTest, ResetRestoresTheDefaultsButKeepsTheHitCounts) {
    Dungeon::STRUCT_BATTLE_DATA battle;
    EXPECT_TRUE(battle.isEnemyVisible && battle.isEnemyMoving && battle.isCancelable && battle.isPlayerTurn);
    battle.isStarted = battle.isRouletteOpen = battle.isConditionMet = true;
    // True by default, so it is turned off here to make its return visible.
    battle.isCancelable = false;
    battle.playerHitCount = 3;
    battle.enemyHitCount = 4;
    battle.enemyInvincibleTurns = 2;
    battle.winJump = "3,";
    battle.endConditions = {"お金:お金>=1"};
    battle.battleSkills.resize(2);
    battle.reset();
    EXPECT_FALSE(battle.isStarted || battle.isRouletteOpen || battle.isConditionMet);
    EXPECT_TRUE(battle.isCancelable);
    EXPECT_EQ(battle.enemyInvincibleTurns, 0);
    EXPECT_EQ(battle.winJump, "");
    EXPECT_TRUE(battle.endConditions.empty() && battle.battleSkills.empty());
    EXPECT_EQ(battle.playerHitCount, 3);
    EXPECT_EQ(battle.enemyHitCount, 4);
}
