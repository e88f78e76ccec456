// Balloons, walk steps, facings, idle turning and sprite sheets on the harness's tiny map, from
// script lines and from the executors; the layer names of pictures and the event rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/NineSlice.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TreeDump.h"
#include "toolkit/SheetAnimation.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// Event 1 on (3, 3) runs the lines; event 2 stands on (3, 6); the player on (0, 3), a follower
// with it. Walking sheets of 64 x 128 (four facings), a balloon mark and its sheet, and the
// balloon's sound are in the package.
struct CharacterField {
    ScriptHarness h;
    Dungeon* field = nullptr;

    // The files and the player's place must be set before run() enters the field. The walking
    // sheets hold two step columns and four facing rows of 32 x 32.
    CharacterField() {
        h.fixture().writeImage("npc.png", 64, 128);
        h.fixture().writeImage("other.png", 64, 128);
        h.fixture().writeImage("short.png", 64, 96);  // no row for facing right
        h.fixture().writeImage("mark.png", 16, 16);
        h.fixture().writeImage("mark_anim_16_16_2_0.1_1.png", 32, 16);
        // Stored under the name that the tap test looks for among the played sounds.
        h.fixture().copySampleFile("SYSTEM/sound/decision.mp3", "SYSTEM/sound/fukidashi_next.mp3");
        h.fixture().game().map_pos_x = 0;
        h.fixture().game().map_pos_y = 3;
        h.fixture().game().map_party_file_paths = {"hero.png"};
    }
    // Adds the rows before entering, since the map's events come from them, and then starts event
    // 1. A test that needs further rows adds them before this call. Returns null when the field
    // cannot be entered, so callers assert on the result before they use any event.
    Dungeon* run(const Lines& lines) {
        h.addRow(1, lines, 3, 3);
        h.addRow(2, {"#wait"}, 3, 6);
        field = h.enter();
        if (field) h.start(1);
        return field;
    }
    CEvent* event(int no) const { return field->getEvent(no); }
    // Tests end their scripts with "#wait" and ask for it here, to see whether the line before it
    // let the script go on.
    bool ran(const std::string& line) const { return h.ran(line); }
    // Finds just the balloon that waits for a tap, by its tag. One attached to an event is reached
    // through the event's balloon pointer instead.
    pf::Node* waitingBalloon() const { return field->tiledMap->getChildByTag(Dungeon::TAG_TAP_MARK); }
};

// The text a text balloon shows; "" for none.
std::string balloonText(const pf::Node* balloon) {
    // Null is allowed, so that a missing balloon gives a failed comparison and not a crash.
    if (!balloon) return "";
    for (const pf::Node* child : balloon->getChildren()) {
        if (const auto* label = dynamic_cast<const pf::Label*>(child)) return label->getString();
    }
    return "";
}

// The left edge of the shown frame in pixels, so 0 is the left step column of a walking sheet and
// 32 the right one.
float column(const CEvent* event) { return event->getTextureRect().origin.x; }

}  // namespace

// ---- balloons ----

TEST(CharacterExecutorsTest, ABalloonWithoutParameterWaitsForATapWhereItWasPut) {
    CharacterField f;
    ASSERT_NE(f.run({"#吹き出し:こんにちは", "#wait"}), nullptr);
    CEvent* speaker = f.event(1);
    pf::Node* balloon = f.waitingBalloon();
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->getLocalZOrder(), 1000);
    EXPECT_EQ(balloonText(balloon), "こんにちは");
    EXPECT_EQ(balloon->getPosition(), speaker->getBalloonSettingPosition(balloon));
    // The map alone holds this balloon, which is why moving the speaker below leaves it where it
    // is.
    EXPECT_EQ(speaker->balloon, nullptr) << "not attached";
    EXPECT_TRUE(f.field->isWaitingTap);
    // The script stops at the balloon until the tap below lets it run on.
    EXPECT_FALSE(f.ran("#wait"));

    // It does not follow its event.
    const pf::Vec2 put = balloon->getPosition();
    speaker->setPosition(speaker->getPosition() + pf::Vec2(64, 0));
    EXPECT_EQ(balloon->getPosition(), put);

    // Forgets the sounds recorded so far, so that the one found below can only come from the tap.
    f.h.fixture().driver().clearRecords();
    f.h.tap({160, 200});
    EXPECT_EQ(f.waitingBalloon(), nullptr);
    EXPECT_FALSE(f.field->isWaitingTap);
    EXPECT_TRUE(f.ran("#wait"));
    const Lines sounds = f.h.fixture().driver().soundEvents();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "effect played SYSTEM/sound/fukidashi_next.mp3"), sounds.end());
}

TEST(CharacterExecutorsTest, BalloonFormsShowAttachOrNothingAndGoOn) {
    // ATTACHED_SHEET differs from ATTACHED_PICTURE by a running action: both are SheetAnimation
    // nodes, but the plain picture stands still.
    enum Shown { NOTHING, ATTACHED_TEXT, ATTACHED_PICTURE, ATTACHED_SHEET };
    struct Case {
        std::string line;
        Shown shown;
        std::string text;  // of a text balloon
        // Part of the expected log message; empty when the case makes no claim about the log.
        std::string logged;
    };
    const Case cases[] = {
        {"#吹き出し:やあ\nパラメータ:継続", ATTACHED_TEXT, "やあ", ""},
        {"#吹き出し:%who%さん\nパラメータ:継続", ATTACHED_TEXT, "ゆうさん", ""},
        {"#吹き出し:mark.png\nパラメータ:継続", ATTACHED_PICTURE, "", ""},
        {"#吹き出し:mark_anim_16_16_2_0.1_1.png\nパラメータ:継続", ATTACHED_SHEET, "", ""},
        {"#吹き出し:\n誰:1", NOTHING, "", ""},  // nothing to say: no wait either
        {"#吹き出し:missing.png", NOTHING, "", "#吹き出し: the balloon picture \"missing.png\" cannot be loaded"},
        {"#吹き出し:やあ\n誰:9", NOTHING, "", "#吹き出し: \"9\" names no event"},
        {"#吹き出し:\nパラメータ:削除", NOTHING, "", ""},  // without a balloon to take off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh field for each case, so that no balloon or waiting state is carried over.
        CharacterField f;
        // Set before the script runs, because the second case has "%who%" replaced in its text
        // while the line is executed.
        f.h.fixture().game().variables = {{"%who%", "ゆう"}};
        // The log outlives the field, so a message from an earlier case could otherwise satisfy
        // the check below.
        pf::Log::clear();
        ASSERT_NE(f.run({c.line, "#wait"}), nullptr);
        EXPECT_TRUE(f.ran("#wait")) << "goes on at once";
        // Neither a waiting balloon nor the waiting flag may remain, even in the cases where the
        // picture or the event is missing.
        EXPECT_EQ(f.waitingBalloon(), nullptr);
        EXPECT_FALSE(f.field->isWaitingTap);
        const pf::Node* balloon = f.event(1)->balloon;
        if (!c.logged.empty()) {
            EXPECT_TRUE(pf::Log::contains(c.logged));
        }
        if (c.shown == NOTHING) {
            EXPECT_EQ(balloon, nullptr);
            continue;
        }
        ASSERT_NE(balloon, nullptr);
        EXPECT_EQ(balloon->getParent(), f.field->tiledMap);
        EXPECT_EQ(balloon->getLocalZOrder(), 1000);
        EXPECT_EQ(balloon->getPosition(), f.event(1)->getBalloonSettingPosition(balloon));
        if (c.shown == ATTACHED_TEXT) {
            EXPECT_EQ(balloonText(balloon), c.text);
            continue;
        }
        const auto* picture = dynamic_cast<const SheetAnimation*>(balloon);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->getAnchorPoint(), pf::Vec2(0, 0));
        // A still picture has no running action, while the sheet's animation is one.
        EXPECT_EQ(picture->getNumberOfRunningActions() > 0, c.shown == ATTACHED_SHEET);
    }
}

TEST(CharacterExecutorsTest, AnAttachedBalloonIsReplacedFollowsItsEventAndIsTakenOff) {
    CharacterField f;
    ASSERT_NE(f.run({"#吹き出し:一\nパラメータ:継続", "#吹き出し:二\nパラメータ:継続", "#wait"}), nullptr);
    CEvent* speaker = f.event(1);
    ASSERT_NE(speaker->balloon, nullptr);
    EXPECT_EQ(balloonText(speaker->balloon), "二");
    int balloons = 0;
    // Counts by drawing order, which the tap cursor shares with the balloons. A first balloon left
    // behind in the map would make it three.
    for (const pf::Node* child : f.field->tiledMap->getChildren()) balloons += child->getLocalZOrder() == 1000 ? 1 : 0;
    EXPECT_EQ(balloons, 2) << "the second balloon and the tap cursor";
    speaker->setPosition(speaker->getPosition() + pf::Vec2(0, 32));
    EXPECT_EQ(speaker->balloon->getPosition(), speaker->getBalloonSettingPosition(speaker->balloon));

    // Holds a reference of its own, so that the node can still be asked for its parent after the
    // event and the map have let go of it.
    const pf::RefPtr<pf::Node> second(speaker->balloon);
    EXPECT_TRUE(f.field->setBalloon(speaker, "#吹き出し:\nパラメータ:削除"));
    EXPECT_EQ(speaker->balloon, nullptr);
    EXPECT_EQ(second->getParent(), nullptr);
}

TEST(CharacterExecutorsTest, ATextBalloonTakesItsColoursOrTheDefaults) {
    struct Case {
        std::string keys;
        pf::Color3B body;
        pf::Color3B text;
    };
    const Case cases[] = {
        {"", {235, 231, 215}, {0, 0, 0}},
        {"\n背景色:[10,20,30]\n文字色:[200,100,50]", {10, 20, 30}, {200, 100, 50}},
    };
    CharacterField f;
    ASSERT_NE(f.run({"#wait"}), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Called directly instead of through a script line, always for event 2, so the second case
        // also replaces the balloon of the first.
        ASSERT_TRUE(f.field->setBalloon(f.event(2), "#吹き出し:色" + c.keys + "\nパラメータ:継続"));
        const pf::Node* balloon = f.event(2)->balloon;
        ASSERT_NE(balloon, nullptr);
        for (const pf::Node* child : balloon->getChildren()) {
            if (dynamic_cast<const pf::NineSlice*>(child)) {
                // The nine-slice picture is the balloon's body and takes the background colour,
                // while the label takes the text colour.
                EXPECT_EQ(child->getColor(), c.body);
            } else if (dynamic_cast<const pf::Label*>(child)) {
                EXPECT_EQ(child->getColor(), c.text);
            }
        }
    }
}

// ---- walk steps ----

TEST(CharacterExecutorsTest, StepValuesToggleOrPickTheFrameColumn) {
    struct Case {
        std::string value;
        float from;
        float to;
    };
    // An empty value switches to the other column, "左" and "右" pick 0 and 32 whatever was shown
    // before, and "中" leaves the column as it is.
    const Case cases[] = {{"", 0, 32}, {"", 32, 0}, {"左", 32, 0}, {"右", 0, 32}, {"右", 32, 32}, {"中", 0, 0}};
    CharacterField f;
    ASSERT_NE(f.run({"#wait"}), nullptr);
    CEvent* stepper = f.event(1);
    stepper->isStepEnabled = false;  // the toggle works without the step animation
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + " from " + std::to_string(int(c.from)));
        // Brings the sheet to the starting column of the case, because the same event is used for
        // all of them and keeps its last frame.
        if (column(stepper) != c.from) stepper->actionStep(true);
        ASSERT_EQ(column(stepper), c.from);
        f.field->doEventStep("#足踏み:" + c.value + "\n誰:1");
        EXPECT_EQ(column(stepper), c.to);
    }
    // Neither the toggles nor the script values may switch the step animation on.
    EXPECT_FALSE(stepper->isStepEnabled);
}

TEST(CharacterExecutorsTest, StepLinesTakeEveryPieceAndTheParty) {
    CharacterField f;
    ASSERT_NE(f.run({"#wait", "#wait", "#wait", "#wait"}), nullptr);
    // Puts the events on column 0, so that a column of 32 afterwards comes from the lines below.
    for (CEvent* event : f.field->events) event->actionStepLeft();
    // Each line goes on to the next "#wait" of the running script.
    for (const char* line : {"#足踏み:", "#足踏み:\n誰:2", "#足踏み:右\n誰:PARTY#足踏み:右"}) f.field->runEvent(line);
    EXPECT_EQ(f.field->currentLine, 3);
    EXPECT_EQ(column(f.event(1)), 32) << "the second piece without a who string: the running event";
    EXPECT_EQ(column(f.event(2)), 32);
    for (const CEvent* member : f.field->partyEvents) EXPECT_EQ(column(member), 32);
}

// ---- facings ----

TEST(CharacterExecutorsTest, FacingsFromEveryValueForm) {
    struct Case {
        std::string value;
        std::string who;
        // 0 is down, 1 up, 2 left and 3 right. Since the target starts facing up, an expected 1
        // means either that up was asked for or that nothing changed.
        int facing;  // from up (1)
    };
    const Case cases[] = {
        {"下", "1", 0},      {"左", "1", 2},     {"右", "1", 3},     {"上", "1", 1},
        {"PLAYER", "1", 2},  // the player on (0, 3), left of event 1 on (3, 3)
        {"0", "1", 2},       {"xyz", "1", 2},    {"PARTY", "1", 2},  // read as the number 0
        {"2", "1", 0},       // event 2 below
        {"-1", "1", 3},      // the follower, moved to (6, 3)
        {"7", "1", 1},       {"-5", "1", 1},     {"", "1", 1},       // nobody to face, no value
        {"PLAYER", "PLAYER", 1},                                    // the player faces itself
        {"右", "", 3},                                              // the running event
        {"右", "3", 1},                                             // a sheet without that row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + " of " + c.who);
        CharacterField f;
        // Has to come before run(), which enters the field with the rows present at that time.
        f.h.addRow(3, {}, 5, 5);
        ASSERT_NE(f.run({"#wait"}), nullptr);
        // The sheet is 96 high and so has rows 0 to 2. Facing right would need row 3, so "右" must
        // leave this event facing up.
        f.event(3)->setEventTexture("short.png");
        // Puts the follower to the right of event 1, opposite the player, so that "-1" and
        // "PLAYER" give different facings.
        f.field->partyEvents[1]->setPos({6, 3});
        // An empty who string gives the fallback, event 1, just as the turn line is expected to
        // pick the running event.
        CEvent* target = f.field->getEventFromWhoStr(c.who, f.event(1));
        target->setDirection(1);
        f.field->doEventTurn("#向き:" + c.value + "\n誰:" + c.who);
        EXPECT_EQ(target->direction, c.facing);
        // The picture has to follow the facing: direction 3 shows the row that begins at 96.
        EXPECT_EQ(target->getTextureRect().origin.y, float(target->direction) * 32) << "the facing's row";
        if (c.value == "7") {
            EXPECT_TRUE(pf::Log::contains("#向き: \"7\" names no event to face"));
        }
    }
}

TEST(CharacterExecutorsTest, OneTurnLineTurnsOneEventForEachPiece) {
    CharacterField f;
    // Every "#向き" inside the line starts a new piece with its own target. The last piece names no
    // event and must not keep the others from turning or the script from going on.
    ASSERT_NE(f.run({"#向き:左\n誰:1#向き:上\n誰:2#向き:上\n誰:42", "#wait"}), nullptr);
    EXPECT_TRUE(f.ran("#wait"));
    EXPECT_EQ(f.event(1)->direction, 2);
    EXPECT_EQ(f.event(2)->direction, 1);
    EXPECT_TRUE(pf::Log::contains("#向き: \"42\" names no event; nothing changes"));
}

// ---- idle turning ----

TEST(CharacterExecutorsTest, TurnChangesKeepTheActionListWithoutDuplicates) {
    CharacterField f;
    ASSERT_NE(f.run({"#向き変化:\n誰:2\nタイプ:PLAYER", "#向き変化:どれでも\n誰:2\nタイプ:右左\n時間:0.5",
                     "#向き変化:\n誰:9\nタイプ:ランダム", "#wait"}),
              nullptr);
    EXPECT_TRUE(f.ran("#wait"));
    // Event 2 is named by two lines but listed once, and event 9, which does not exist, adds
    // nothing.
    EXPECT_EQ(f.field->actionEvents, std::vector<CEvent*>{f.event(2)});
    EXPECT_EQ(f.event(2)->actionData.type, 1);
    // The directions keep the order of the letters in "右左": right is 3, left is 2. The later line
    // has replaced the PLAYER type of the first.
    EXPECT_EQ(f.event(2)->actionData.directions, (std::vector<int>{3, 2}));
    EXPECT_FLOAT_EQ(f.event(2)->actionData.interval, 0.5f);

    f.field->doEventTurnChange("#向き変化:\nタイプ:ランダム");  // the running event
    f.field->doEventTurnChange("#向き変化:\n誰:2\nタイプ:なし");
    // The first call adds event 1 and the second, with "なし", takes event 2 off the list.
    EXPECT_EQ(f.field->actionEvents, std::vector<CEvent*>{f.event(1)});
    // An empty line holds no piece, so the list stays as it was.
    f.field->doEventTurnChange("");
    EXPECT_EQ(f.field->actionEvents.size(), 1u);
}

// ---- sprite sheets ----

TEST(CharacterExecutorsTest, GraphicLinesChangeTheSheetOfEveryTarget) {
    CharacterField f;
    // With this value "%look%.png" names other.png, one of the sheets the constructor writes.
    f.h.fixture().game().variables = {{"%look%", "other"}};
    ASSERT_NE(f.run({"#グラフィック:%look%.png\n誰:PARTY#グラフィック:missing.png\n誰:2", "#wait"}), nullptr);
    EXPECT_TRUE(f.ran("#wait"));
    for (const CEvent* member : f.field->partyEvents) EXPECT_EQ(member->fileName, "other.png");
    // Event 1 runs the line but is not in the party, so its own sheet must stay.
    EXPECT_EQ(f.event(1)->fileName, "npc.png");
    EXPECT_EQ(f.event(2)->fileName, "npc.png") << "keeps the sheet it shows";
    EXPECT_TRUE(pf::Log::contains("#グラフィック: the sheet \"missing.png\" cannot be loaded; event 2 keeps its picture"));

    // A square picture is one frame and faces down only.
    f.field->doEventGraphic("#グラフィック:mark.png");
    EXPECT_EQ(f.event(1)->fileName, "mark.png");
    // A picture of one frame has no second column to step to, so the step animation is switched
    // off.
    EXPECT_FALSE(f.event(1)->isStepEnabled);
}

// ---- layer names and the event rectangle ----

TEST(CharacterExecutorsTest, LayerNamesBecomeDrawingOrders) {
    // A number right after "メニュー" is added to 1000 and the result held between 900 and 1100: -2
    // gives 998, while 250 and a number too large for an int both end at 1100. With a colon in
    // between, the number is not read and 1000 remains. Names must match exactly, so a trailing
    // space or a part of a name gives -1.
    const std::vector<std::pair<std::string, int>> cases = {
        {"最奥", 0},           {"上下メニューより奥", 998}, {"最前より奥", 999}, {"最前", 1000},
        {"最前より前", 1001},  {"メニュー", 1000},          {"メニュー5", 1005}, {"メニュー:5", 1000},
        {"メニュー-2", 998},   {"メニュー-300", 900},       {"メニュー250", 1100},
        {"メニュー99999999999", 1100},
        {"", -1},              {"最前 ", -1},               {"奥", -1},          {"上メニュー", -1},
    };
    for (const auto& [name, order] : cases) EXPECT_EQ(Dungeon::toLocalZorder(name), order) << name;
}

TEST(CharacterExecutorsTest, TheEventRectangleStandsAroundTheFeet) {
    CharacterField f;
    ASSERT_NE(f.run({"#wait"}), nullptr);
    const CEvent* event = f.event(1);
    const pf::Vec2 feet = event->getPosition();
    // The rectangle reaches 20 to either side of the feet, 4 below them and 36 above.
    EXPECT_EQ(Dungeon::getEventRect(event), pf::Rect(feet.x - 20, feet.y - 4, 40, 40));
    // No event gives an empty rectangle, so callers may pass the result of a failed lookup.
    EXPECT_EQ(Dungeon::getEventRect(nullptr), pf::Rect());
}
