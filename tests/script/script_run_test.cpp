/*
 * Tests how the field scene steps through an event's lines and what surrounds a run: the covered
 * menu and map name bands, terrain following, task batches and the clean-up at the end. A hook
 * records the lines offered to the dispatcher and decides by its answer whether a line is taken,
 * so no real command has to run. A run begins with a current event and runEvent, goes on with
 * feedBackEvent when a line is done, and ends with a refused line or endEvent. The hook belongs to
 * Dungeon itself and not to one scene, so it is set anew before every test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/input/Menu.h"
#include "tests/support/FieldFixture.h"

using testenv::EventRow;
using testenv::FieldFixture;

namespace {

// A field with a party of two and the map events 5 (lines "#a", "#b", "#c") and 6, past its start;
// the hook records every line the dispatcher is offered and answers with `accepts`.
class ScriptRunTest : public ::testing::Test {
protected:
    // The map, the party picture and the event rows have to exist before the scene is entered. The
    // updates afterwards bring the map name to full opacity, which bandsUncovered and the scroll
    // test count on.
    void SetUp() override {
        f.addPlainMap();
        f.writeImage("npc.png", 32, 32);
        f.game().map_party_file_paths = {"hero.png"};
        EventRow script;
        script.no = 5, script.posX = 3, script.lines = {"#a", "#b", "#c"};
        f.addEvent(script);
        EventRow other;
        other.no = 6, other.posX = 4, other.lines = {"#other"};
        f.addEvent(other);
        Dungeon::scriptHooks.runLine = [this](Dungeon&, const std::string& line) {
            dispatched.push_back(line);
            return accepts;
        };
        field = f.enter();
        ASSERT_NE(field, nullptr);
        f.runPastStartDelay();
        f.step(200);  // the map name has faded in
    }

    // Null when the child is missing or is no menu; the two checks below use the result directly,
    // so they need the field as SetUp leaves it.
    pf::Menu* menuBlocker() const {
        return dynamic_cast<pf::Menu*>(field->mapMenuLayer->getChildByTag(Dungeon::TAG_BLOCKER));
    }
    pf::Node* nameBlocker() const { return field->mapNameLayer->getChildByTag(Dungeon::TAG_BLOCKER); }
    pf::Node* nameLabel() const { return field->mapNameLayer->getChildByTag(Dungeon::TAG_MAP_NAME_LABEL); }

    // The blocker's opacity reaches its half-transparent image through the menu and its item.
    bool bandsCovered() const {
        // Opacity multiplies down the tree: 127 of 255 over an image that is itself
        // half-transparent gives 127 * 127 / 255, about 63. A blocker that did not pass its
        // opacity on would show about 127 here.
        const pf::Node* image = menuBlocker()->getItems().front()->getChildren().front();
        return menuBlocker()->isEnabled() && menuBlocker()->getOpacity() == 127 && image->getDisplayedOpacity() == 63 &&
               nameBlocker()->getOpacity() == 127;
    }
    bool bandsUncovered() const {
        // Being invisible is not enough: the menu has to be disabled as well, or it would go on
        // taking taps.
        return !menuBlocker()->isEnabled() && menuBlocker()->getOpacity() == 0 && nameBlocker()->getOpacity() == 0 &&
               nameLabel()->getOpacity() == 255;
    }

    // runEvent without a text runs the current event's line at the cursor, and the hook has been
    // called by the time it returns.
    void start(int eventNo) {
        field->setCurrentEvent(field->getEvent(eventNo));
        field->runEvent();
    }

    FieldFixture f;
    Dungeon* field = nullptr;
    std::vector<std::string> dispatched;
    // False stands for a line that the dispatcher does not take, which ends a script.
    bool accepts = true;
};

}  // namespace

TEST_F(ScriptRunTest, ARunStepCoversTheBandsAndARefusedLineEndsTheScript) {
    start(5);
    EXPECT_EQ(dispatched, (std::vector<std::string>{"#a"}));
    EXPECT_TRUE(field->isEventRunning);
    EXPECT_TRUE(bandsCovered());
    EXPECT_EQ(nameLabel()->getOpacity(), 0);

    accepts = false;
    field->feedBackEvent();
    EXPECT_EQ(dispatched, (std::vector<std::string>{"#a", "#b"}));
    EXPECT_EQ(field->currentLine, 1);
    EXPECT_FALSE(field->isEventRunning);
    EXPECT_TRUE(bandsUncovered());
    EXPECT_EQ(field->currentEvent, field->getEvent(5));  // the cursor stays after the end
}

TEST_F(ScriptRunTest, AnEmptyFirstLineCoversTheBandsAndEndsAtOnce) {
    // Looks at the bands from inside the step, since they are uncovered again before runEvent
    // returns.
    Dungeon::scriptHooks.runLine = [this](Dungeon&, const std::string& line) {
        dispatched.push_back(bandsCovered() ? "covered " + line : "open " + line);
        return false;
    };
    // The cursor is set by hand to reach the second column. Row 6 has one line, so the step finds
    // an empty text there, offers it to the dispatcher like any other and is refused.
    field->currentEvent = field->getEvent(6);
    field->currentEventNo = 6;
    field->currentLine = 1;  // event2 of row 6 is NULL
    field->runEvent();
    EXPECT_EQ(dispatched, (std::vector<std::string>{"covered "}));
    EXPECT_FALSE(field->isEventRunning);
    EXPECT_TRUE(bandsUncovered());
}

TEST_F(ScriptRunTest, NoRunStepWhileAListIsSteppedThrough) {
    // Each flag is raised alone and lowered at the end of its pass, so each has to hold the step
    // back by itself. Held back means without a trace: the queue and task mode stay, which a real
    // step would clear.
    for (bool Dungeon::*flag : {&Dungeon::isTimerRunning, &Dungeon::isCallBackRunning, &Dungeon::isAsyncRunning,
                                &Dungeon::isTerrainEventRunning}) {
        field->*flag = true;
        field->isTaskMode = true;
        field->tasks = {"#queued"};
        start(5);
        EXPECT_TRUE(dispatched.empty());
        EXPECT_FALSE(field->isEventRunning);
        EXPECT_TRUE(field->isTaskMode);
        EXPECT_FALSE(field->isTerrainSuspended);
        field->*flag = false;
    }
}

TEST_F(ScriptRunTest, TerrainFollowingIsOffForEveryEventDuringARun) {
    start(5);
    EXPECT_TRUE(field->isTerrainSuspended);
    for (const CEvent* event : field->events) EXPECT_FALSE(event->terrainData.isFollowTerrain) << event->eventNo;
    // Only the first step of a run switches the flag off; set by hand in mid-run, it has to
    // survive the next step.
    field->events.back()->terrainData.isFollowTerrain = true;  // a later step does not clear it again
    field->feedBackEvent();
    EXPECT_TRUE(field->events.back()->terrainData.isFollowTerrain);

    field->endEvent();
    EXPECT_FALSE(field->isTerrainSuspended);
    for (const CEvent* event : field->events) EXPECT_TRUE(event->terrainData.isFollowTerrain) << event->eventNo;
}

TEST_F(ScriptRunTest, WithoutACurrentEventTheRunStepEndsTheScript) {
    // The state of a run that has lost its event: the step has to take the end path and release
    // the touch lock, or the player would stay locked.
    field->isEventRunning = true;
    field->isTouchLocked = true;
    field->setCurrentEvent(nullptr);
    field->runEvent();
    EXPECT_TRUE(dispatched.empty());
    EXPECT_FALSE(field->isEventRunning);
    EXPECT_FALSE(field->isTouchLocked);
    EXPECT_FALSE(field->isTerrainSuspended);
}

TEST_F(ScriptRunTest, AStartDuringAScrollLeavesTheMapNameAsItIs) {
    // The fade is not stepped, so the label still has its 255 and one running action. A normal
    // start sets the label to 0; during a scroll both have to stay untouched, while the bands are
    // covered all the same.
    nameLabel()->runAction(pf::act::fadeTo(5, 100));
    field->isScrolling = true;
    start(5);
    EXPECT_EQ(nameLabel()->getOpacity(), 255);
    EXPECT_EQ(nameLabel()->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(bandsCovered());
}

TEST_F(ScriptRunTest, ARunStepLeavesTaskMode) {
    // The counterpart of the step that is held back: with none of the list flags up, the queued
    // task is dropped without running and the event's own line is offered.
    field->isTaskMode = true;
    field->tasks = {"#queued"};
    start(5);
    EXPECT_FALSE(field->isTaskMode);
    EXPECT_TRUE(field->tasks.empty());
    EXPECT_EQ(dispatched, (std::vector<std::string>{"#a"}));
}

TEST_F(ScriptRunTest, TheDispatcherRemovesTheMessageWindowUnlessTheLineOpensAMessageOrAChoice) {
    // The match is on the start of the line, colon included: #メッセージ設定: shares the word but not the
    // colon after it, and a leading blank is enough to miss.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"#メッセージ:\nテキスト:x", true},
        {"#選択肢:\n選択肢1:a", true},
        {"#メッセージ設定:\n文字色:[1,2,3]", false},
        {"#フラグ:\nf:1", false},
        {"", false},
        {" #メッセージ:", false},
    };
    for (const auto& [line, kept] : cases) {
        // The hook sees each line after the rule and before its handler.
        bool windowSeen = false;
        Dungeon::scriptHooks.runLine = [&](Dungeon& scene, const std::string&) {
            windowSeen = scene.hudLayer->getChildByTag(Dungeon::TAG_MESSAGE_WINDOW) != nullptr;
            return false;
        };
        // A bare node with the window's tag will do, as the rule goes by the tag.
        field->hudLayer->addChild(pf::Node::create(), 0, Dungeon::TAG_MESSAGE_WINDOW);
        field->runEvent(line);
        EXPECT_EQ(windowSeen, kept) << line;
        // Removes the node where the rule kept it, so that the next case starts with a single one.
        field->hudLayer->removeChildByTag(Dungeon::TAG_MESSAGE_WINDOW);
    }
}

TEST_F(ScriptRunTest, ScriptLinesComeFromTheirRowAndColumn) {
    // Written while the field is open, so the text has to be read at the call and not kept from
    // the start. Line n is column n + 1: 29 is the last one, event30, while 30 and -1 fall outside
    // and read as empty. The value put into event2 is a blob, not a text.
    f.content().execOn(f.content().workingDbPath(),
                       "UPDATE table_event SET event30 = '#last', event2 = X'2361' WHERE no = 5;");
    const std::vector<std::tuple<int, int, std::string>> cases = {
        {5, 0, "#a"}, {5, 2, "#c"}, {5, 29, "#last"}, {5, 30, ""}, {5, -1, ""},
        {6, 1, ""},      // NULL
        {5, 1, "#a"},    // any value but NULL reads as its text
        {99, 0, ""},     // no such row
    };
    for (const auto& [no, line, text] : cases) EXPECT_EQ(field->getEventText(no, line), text) << no << ":" << line;
}

TEST_F(ScriptRunTest, ConditionParametersHoldLineByLine) {
    // With 2 as money, >=2 holds and >=3 fails. One failing condition makes the whole text fail,
    // lines without a condition are passed over, and a condition with no content holds.
    f.game().money = 2;
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"#有効:\n", true},
        {"#有効:\n条件:お金:お金>=3", false},
        {"a\n条件:お金:お金>=2\nb", true},
        {"条件:お金:お金>=2\n条件:お金:お金>=3", false},
        {"x条件:  お金:お金>=1  ", true},
        {"条件:", true},
    };
    for (const auto& [text, holds] : cases) EXPECT_EQ(field->isIfsFromParameters(text), holds) << text;
}

TEST_F(ScriptRunTest, TheEndResetsTheStylesRemovesTheWindowsAndBringsBackTheReturnEvent) {
    start(5);
    // Both styles are changed, but only the working one goes back to its default of 0.03; the
    // saved one has to keep its 1.
    field->messageSet.letterInterval = field->savedMessageSet.letterInterval = 1;
    field->backLogSet.windowOpacity = 3;
    field->telopSet.isTelopRunning = true;
    field->isTaskMode = true;
    field->tasks = {"#t"};
    // Two choice windows share a tag, so taking away the first match is not enough. Tag 77 is none
    // of the script's windows and has to survive.
    for (int tag : std::vector<int>{Dungeon::TAG_MESSAGE_WINDOW, Dungeon::TAG_TELOP_LAYER, Dungeon::TAG_CHOICE_WINDOW,
                    Dungeon::TAG_CHOICE_WINDOW, Dungeon::TAG_JUMP_BUTTONS, 77})
        field->hudLayer->addChild(pf::Node::create(), 0, tag);
    // Hangs on the scene itself and not on the HUD, so clearing the HUD would not reach it.
    field->addChild(pf::Node::create(), 0, Dungeon::TAG_TEXT_INPUT_WINDOW);
    field->returnEvent = field->getEvent(6);
    field->isTouchLocked = true;

    field->endEvent();
    EXPECT_FALSE(field->isEventRunning);
    EXPECT_FALSE(field->isTouchLocked);
    EXPECT_EQ(field->currentEvent, field->getEvent(6));
    EXPECT_EQ(field->currentEventNo, 6);
    EXPECT_EQ(field->currentLine, 0);
    EXPECT_EQ(field->returnEvent, nullptr);
    EXPECT_FALSE(field->isTaskMode);
    EXPECT_TRUE(field->tasks.empty());
    EXPECT_FLOAT_EQ(field->messageSet.letterInterval, 0.03f);
    EXPECT_FLOAT_EQ(field->savedMessageSet.letterInterval, 1);
    EXPECT_EQ(field->backLogSet.windowOpacity, 230);
    EXPECT_FALSE(field->telopSet.isTelopRunning);
    ASSERT_EQ(field->hudLayer->getChildrenCount(), 1u);
    EXPECT_EQ(field->hudLayer->getChildren().front()->getTag(), 77);
    EXPECT_EQ(field->getChildByTag(Dungeon::TAG_TEXT_INPUT_WINDOW), nullptr);
    EXPECT_TRUE(bandsUncovered());
}

TEST_F(ScriptRunTest, ATaskBatchRunsItsLinesThenTheScriptGoesOn) {
    start(5);
    dispatched.clear();
    field->tasks = {"#first", "#unknown", "#second"};
    field->isTaskMode = true;
    Dungeon::scriptHooks.runLine = [this](Dungeon&, const std::string& line) {
        dispatched.push_back(line);
        // A refused task is skipped, where a refused script line would end the run.
        return line != "#unknown";
    };
    field->runEventNextTask();
    EXPECT_EQ(dispatched, (std::vector<std::string>{"#first"}));
    // Offers two lines in one call: #unknown is refused, so the batch moves on to #second at once.
    // The script's own cursor stays at 0 meanwhile, as tasks do not count as lines of the event.
    field->feedBackEvent();  // the first task ends
    EXPECT_EQ(dispatched, (std::vector<std::string>{"#first", "#unknown", "#second"}));
    EXPECT_EQ(field->currentLine, 0);
    field->feedBackEvent();  // the second one ends: the batch is over
    EXPECT_FALSE(field->isTaskMode);
    EXPECT_EQ(field->currentLine, 1);
    EXPECT_EQ(dispatched.back(), "#b");
}
