// The pause and the tap wait, how a jump button's stop of tag-40 actions cancels the pause, the
// catcher under a window, and the event load and mini-game commands that go on at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Scene.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// Row 5 of one command and a waiting line, started.
class WaitTest : public ::testing::Test {
protected:
    Dungeon* startWith(const std::string& command) {
        h.addRow(5, {command, "#wait", "#wait"});
        Dungeon* field = h.enter();
        if (field) h.start(5);
        return field;
    }

    ScriptHarness h;
};

// Counts the matching children, since getChildByTag gives back a single node and could not tell
// one catcher from two.
int catchersOf(const Dungeon& field) {
    int count = 0;
    for (const pf::Node* child : field.getChildren()) count += child->getTag() == Dungeon::TAG_TAP_CATCHER ? 1 : 0;
    return count;
}

}  // namespace

TEST(WaitCommandTest, APauseGoesOnAfterItsSecondsAndWithoutThemAtTheNextActionUpdate) {
    struct Case {
        std::string line;
        // Set 0.05 seconds short of the pause, so that the 0.1 added later crosses the end: 1.45
        // is still held, 1.55 is not. A value of 0 marks the rows whose time is absent, empty, not
        // a number or negative.
        double heldFor;  // seconds the script still waits
    };
    const std::vector<Case> cases = {
        {"#停止:\n時間:1.5", 1.45}, {"#停止:", 0},         {"#停止:\n時間:", 0},
        {"#停止:\n時間:abc", 0},    {"#停止:\n時間:-3", 0}, {"#停止:\n 時間: 0.5秒", 0.45},
    };
    for (const Case& c : cases) {
        ScriptHarness h;
        h.addRow(5, {c.line, "#wait"});
        Dungeon* field = h.enter();
        ASSERT_NE(field, nullptr);
        h.start(5);
        // The handler returned without a continue step; the pause runs under tag 40.
        EXPECT_EQ(field->currentLine, 0) << c.line;
        EXPECT_NE(field->getActionByTag(Dungeon::ACTION_TAG_SCRIPT_WAIT), nullptr) << c.line;
        if (c.heldFor > 0) {
            h.advance(c.heldFor);
            EXPECT_EQ(field->currentLine, 0) << c.line;
            h.advance(0.1);
        } else {
            h.fixture().step(1);  // the next action update
        }
        EXPECT_EQ(field->currentLine, 1) << c.line;
        EXPECT_EQ(field->getActionByTag(Dungeon::ACTION_TAG_SCRIPT_WAIT), nullptr) << c.line;
    }
}

TEST_F(WaitTest, StoppingTheTag40ActionsCancelsThePauseForGood) {
    Dungeon* field = startWith("#停止:\n時間:1");
    ASSERT_NE(field, nullptr);
    field->stopAllActionsByTag(Dungeon::ACTION_TAG_SCRIPT_WAIT);
    h.advance(5);
    EXPECT_EQ(field->currentLine, 0);
    EXPECT_TRUE(field->isEventRunning);
    EXPECT_EQ(h.lines(), (Lines{"#停止:\n時間:1"}));
}

// A time far beyond any timer range must count as very long, and must not wrap round or turn into
// no pause at all.
TEST_F(WaitTest, AHugePauseHoldsTheScript) {
    Dungeon* field = startWith("#停止:\n時間:1e300");
    ASSERT_NE(field, nullptr);
    h.advance(100);
    EXPECT_EQ(field->currentLine, 0);
    EXPECT_TRUE(field->isEventRunning);
}

TEST_F(WaitTest, TwoTapWaitsInARowNeedTwoTapsAndEachTapRemovesItsOwnCatcher) {
    h.addRow(5, {"#タップ待ち:", "#タップ待ち:", "#wait"});
    Dungeon* field = h.enter();
    ASSERT_NE(field, nullptr);
    // Another child that happens to carry the tag, looked up first: no tap removes it.
    pf::Node* other = pf::Node::create();
    // Added before the script starts, so a lookup by tag finds this node first. A tap that removed
    // its catcher by tag would take the wrong one.
    field->addChild(other, 0, Dungeon::TAG_TAP_CATCHER);
    h.start(5);
    // The extra node and the catcher of the first wait.
    ASSERT_EQ(catchersOf(*field), 2);
    pf::Node* first = field->getChildren().back();
    EXPECT_EQ(first->getTag(), Dungeon::TAG_TAP_CATCHER);
    EXPECT_EQ(first->getLocalZOrder(), Dungeon::Z_TAP_CATCHER);
    EXPECT_EQ(field->currentLine, 0);

    ASSERT_TRUE(h.tap({160, 240}));
    EXPECT_EQ(field->currentLine, 1);
    ASSERT_EQ(catchersOf(*field), 2);
    // The first tap has removed its catcher and the second wait has added its own, so the count
    // stays at 2 while the last child is a different node. From here on first is good for
    // comparing addresses only.
    EXPECT_NE(field->getChildren().back(), first);

    h.advance(0.1);
    ASSERT_TRUE(h.tap({10, 470}));  // anywhere, the bottom band too
    EXPECT_EQ(field->currentLine, 2);
    // Only the extra node is left, as the next check confirms.
    EXPECT_EQ(catchersOf(*field), 1);
    EXPECT_EQ(field->getChildByTag(Dungeon::TAG_TAP_CATCHER), other);
    EXPECT_EQ(h.lines(), (Lines{"#タップ待ち:", "#タップ待ち:", "#wait"}));
}

TEST_F(WaitTest, AWindowAboveTheCatcherGetsItsTapsFirst) {
    Dungeon* field = startWith("#タップ待ち:");
    ASSERT_NE(field, nullptr);
    int windowTaps = 0;
    pf::MenuItem* button =
        pf::ImageMenuItem::create(pf::ColorLayer::create({255, 255, 255, 255}, 100, 100), nullptr, nullptr,
                                  [&windowTaps](pf::MenuItem*) { ++windowTaps; });
    button->setPosition(50, 50);
    pf::Menu* window = pf::Menu::create({button});
    window->setPosition(0, 0);
    // The window's drawing order puts it above the catcher, so its button is offered the tap
    // first.
    field->addChild(window, Dungeon::Z_WINDOW);

    ASSERT_TRUE(h.tap({50, 50}));
    EXPECT_EQ(windowTaps, 1);
    EXPECT_EQ(field->currentLine, 0);
    EXPECT_EQ(catchersOf(*field), 1);

    // This point is outside the button, so the tap falls through to the catcher and ends the wait.
    ASSERT_TRUE(h.tap({200, 300}));
    EXPECT_EQ(windowTaps, 1);
    EXPECT_EQ(field->currentLine, 1);
    EXPECT_EQ(catchersOf(*field), 0);
}

TEST_F(WaitTest, EventLoadsAddEachBlocksEventsOnceAndGoOnOnce) {
    for (const auto& [no, tag] : std::vector<std::pair<int, std::string>>{{11, "a"}, {12, "b"}, {13, "b"}}) {
        testenv::EventRow row;
        // The rows belong to another map, so entering the field does not bring them in and only a
        // load by tag can. Columns 3, 4 and 5 (no - 8) keep them on separate tiles.
        row.no = no, row.mapName = "elsewhere", row.loadTag = tag, row.posX = no - 8, row.posY = 4;
        h.fixture().addEvent(row);
    }
    Dungeon* field = startWith("#イベントロード:a\n#イベントロード:b");
    ASSERT_NE(field, nullptr);
    // Two commands in one line move the script by one line, not by two.
    EXPECT_EQ(field->currentLine, 1);
    for (int no : {11, 12, 13}) EXPECT_NE(field->getEvent(no), nullptr) << no;
    // The count to compare with after the second load, which must add nothing.
    const size_t loaded = field->events.size();

    // Tags already on the map, an empty tag and a tag no row has add nothing.
    field->runEvent("#イベントロード:b#イベントロード:#イベントロード:none");
    EXPECT_EQ(field->events.size(), loaded);
    // A load that adds nothing still goes on, and again by one line for its three commands.
    EXPECT_EQ(field->currentLine, 2);
    EXPECT_EQ(h.lines().back(), "#wait");
}

TEST(WaitCommandTest, AMiniGameGoesOnAtOnce) {
    for (const std::string line : {"#ミニゲーム:パズル", "#ミニゲーム:"}) {
        ScriptHarness harness;
        harness.addRow(5, {line, "#wait"});
        ASSERT_NE(harness.enter(), nullptr);
        harness.start(5);
        EXPECT_EQ(harness.field()->currentLine, 1) << line;
    }
}
