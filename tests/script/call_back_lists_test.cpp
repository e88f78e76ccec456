// Call-back lists: which pieces reach the dispatcher, what the guards stop, that guards and jumps
// that let the list go on leave an open message window alone, and how a jump turns the list into
// a script run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// With 5 money: this holds.
const std::string kHolds = "条件:お金:お金>=1";
const std::string kFails = "条件:お金:お金>=100";

// Row 5 of waiting lines and row 6, on a field with 5 money; every dispatched line is recorded
// with whether the list's flag was set.
class CallBackListTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.addRow(5, {"#wait", "#wait"});
        h.addRow(6, {"#six", "#wait"}, 2, 1);
        field = h.enter();
        ASSERT_NE(field, nullptr);
        h.fixture().game().money = 5;
        const auto observer = Dungeon::scriptHooks.runLine;
        Dungeon::scriptHooks.runLine = [this, observer](Dungeon& scene, const std::string& line) {
            (scene.isCallBackRunning ? inPass : outsidePass).push_back(line);
            currents.push_back(scene.currentEvent);
            return observer(scene, line);
        };
    }

    ScriptHarness h;
    Dungeon* field = nullptr;
    Lines inPass;
    Lines outsidePass;
    std::vector<CEvent*> currents;  // the current event at each dispatch
};

}  // namespace

TEST_F(CallBackListTest, GuardsStopWhatFollowsThemAndOnlyOtherCommandsAreDispatched) {
    struct Case {
        std::string list;
        Lines dispatched;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"#a#b\n", {"#a", "#b"}},
        {"#a\n\n\n#b", {"#a", "#b"}},
        {"#有効:\n" + kFails + "\n#a", {}},
        {"#有効:\n" + kHolds + "\n#a", {"#a"}},
        {"#有効:\n#a", {"#a"}},
        {"#無効:\n" + kHolds + "\n#a", {}},
        {"#無効:\n" + kFails + "\n#a", {"#a"}},
        {"#a\n#無効:\n#b", {"#a"}},
        {"#有効:\n" + kHolds + "\n#a\n#無効:\n" + kHolds + "\n#b", {"#a"}},
        {"#無効:\n" + kFails + "\n#有効:\n" + kFails + "\n#a", {}},
        // Jumps not taken: failing conditions, and (mended) no line or row named.
        {"#ジャンプ:2\n誰:6\n" + kFails + "\n#a", {"#a"}},
        {"#ジャンプ:\n" + kHolds + "\n#a", {"#a"}},
        {"#ジャンプ:\n誰:\n#a", {"#a"}},
        // A keyword inside a piece is part of it.
        {"#a 有効:\n" + kFails + "\n#b", {"#a 有効:\n" + kFails, "#b"}},
    };
    for (const Case& c : cases) {
        inPass.clear();
        outsidePass.clear();
        field->hudLayer->addChild(pf::Node::create(), 0, Dungeon::TAG_MESSAGE_WINDOW);
        field->runCallBackEvent(c.list);
        EXPECT_EQ(inPass, c.dispatched) << c.list;
        EXPECT_TRUE(outsidePass.empty()) << c.list;
        EXPECT_FALSE(field->isCallBackRunning) << c.list;
        EXPECT_FALSE(field->isEventRunning) << c.list;
        EXPECT_EQ(field->returnEvent, nullptr) << c.list;
        // Only a dispatched piece closes the open message window.
        EXPECT_EQ(field->hudLayer->getChildByTag(Dungeon::TAG_MESSAGE_WINDOW) != nullptr, c.dispatched.empty())
            << c.list;
        field->hudLayer->removeChildByTag(Dungeon::TAG_MESSAGE_WINDOW);
    }
}

TEST_F(CallBackListTest, ImmediateAndWaitingPiecesDoNotMoveTheCursorOfAWaitingScript) {
    h.start(5);
    field->runCallBackEvent("#ノベルテロップ:#wait#ノベルテロップ:");
    EXPECT_EQ(inPass, (Lines{"#ノベルテロップ:", "#wait", "#ノベルテロップ:"}));
    EXPECT_EQ(field->currentEvent, h.event(5));
    EXPECT_EQ(field->currentLine, 0);
    EXPECT_TRUE(field->isEventRunning);
}

TEST_F(CallBackListTest, AJumpThatHoldsEndsTheListAndRunsWithTheCurrentEventToComeBack) {
    h.start(5);
    outsidePass.clear();
    field->runCallBackEvent("#a#ジャンプ:2\n誰:6\n" + kHolds + "\n#b");
    EXPECT_EQ(inPass, (Lines{"#a"}));
    EXPECT_EQ(outsidePass, (Lines{"#ジャンプ:2\n誰:6\n" + kHolds, "#wait"}));
    EXPECT_FALSE(field->isCallBackRunning);
    EXPECT_EQ(field->currentEventNo, 6);
    EXPECT_EQ(field->currentLine, 1);
    EXPECT_EQ(field->returnEvent, h.event(5));

    field->feedBackEvent();  // row 6 ends: row 5 is current again at its first line
    EXPECT_FALSE(field->isEventRunning);
    EXPECT_EQ(field->currentEvent, h.event(5));
    EXPECT_EQ(field->currentEventNo, 5);
    EXPECT_EQ(field->currentLine, 0);
    EXPECT_EQ(field->returnEvent, nullptr);
}

TEST_F(CallBackListTest, AJumpWithoutACurrentEventStartsFromThePlayerAndLeavesNoReturnEvent) {
    field->setCurrentEvent(nullptr);
    field->runCallBackEvent("#ジャンプ:1\n誰:6");
    EXPECT_EQ(outsidePass, (Lines{"#ジャンプ:1\n誰:6", "#six"}));
    EXPECT_EQ(currents, (std::vector<CEvent*>{field->player, h.event(6)}));
    EXPECT_FALSE(field->isEventRunning);
    // The run ended where it ended: no event to come back to.
    EXPECT_EQ(field->currentEventNo, 6);
    EXPECT_EQ(field->currentLine, 0);
    EXPECT_EQ(field->returnEvent, nullptr);
}

TEST_F(CallBackListTest, AJumpNamingNoTargetChangesNoFlagCursorOrReturnEvent) {
    h.start(5);
    field->runCallBackEvent("#ジャンプ:\n" + kHolds + "#b");
    EXPECT_EQ(inPass, (Lines{"#b"}));
    EXPECT_EQ(field->currentEvent, h.event(5));
    EXPECT_EQ(field->currentLine, 0);
    EXPECT_EQ(field->returnEvent, nullptr);
    EXPECT_TRUE(field->isEventRunning);
    EXPECT_FALSE(field->isCallBackRunning);
}
