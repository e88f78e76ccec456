// The jump button: its panel, text or picture, and its tap, which ends every running
// presentation and wait once and runs the target line of the row that made it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/RowFixture.h"
#include "toolkit/SheetAnimation.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// A spot well left of the button's tap point, so a tap here is meant for whatever wait is running
// and not for the button.
constexpr pf::Vec2 kFieldPoint{160, 300};

// Row 5: a jump button to line 6, one waiting command, then lines that hold the script. A cut
// that let the command's wait go on would run "#wait-after"; a second continue step would leave
// the target line.
Lines rowWith(const std::string& command, const std::string& target = "6") {
    // Targets count from 1 while currentLine counts from 0: target "6" is "#wait-target", whose
    // currentLine is 5, and the command under test sits at index 1. A line added or removed here
    // shifts those numbers in the tests.
    return {"#ジャンプボタン:\nスキップ:" + target, command, "#wait-after", "#wait-3", "#wait-4", "#wait-target"};
}

// Row 6 stands by for walks; pictures of 40 x 20 as the test names them.
class JumpButtonTest : public testenv::RowFixture {
protected:
    // The callback holds images by reference, so it has to be called before this method returns.
    // Row 6 starts at tile (5, 5), which the walk and glide tests count on.
    Dungeon* run(const Lines& lines, const std::vector<std::string>& images = {}) {
        return RowFixture::run(lines, [&images](ScriptHarness& h) {
            for (const std::string& image : images) h.fixture().writeImage(image, 40, 20);
            h.addRow(6, {"#wait"}, 5, 5);
        });
    }
    // Null when the layer has no child with the tag, or one that is not a Window; the tests use
    // that to see that the button is gone.
    Window* button() const { return dynamic_cast<Window*>(field->hudLayer->getChildByTag(Dungeon::TAG_JUMP_BUTTONS)); }
    // The menu may hang in either layer of the panel, so both are searched, background first, and
    // the first item of the first menu found is taken. It dereferences button() at once, so call
    // it only while the button exists.
    pf::MenuItem* item() const {
        for (const pf::Node* layer : {static_cast<pf::Node*>(button()->backgroundLayer), static_cast<pf::Node*>(button()->contentLayer)}) {
            for (pf::Node* child : layer->getChildren()) {
                if (auto* menu = dynamic_cast<pf::Menu*>(child)) return menu->getItems().front();
            }
        }
        return nullptr;
    }
    // Near the screen's right edge, where no choice panel covers the button.
    void tapButton() {
        const pf::Size size = item()->getContentSize();
        const pf::Vec2 centre = item()->convertToWorldSpace({size.width / 2, size.height / 2});
        // Only x is moved: a centre at x 298 is tapped at 314, while one at 316 stays where it is.
        harness->tap({std::max(centre.x, 314.0f), centre.y});
    }
    bool decisionPlayed() const { return played("SYSTEM/sound/decision.mp3"); }
};

}  // namespace

TEST_F(JumpButtonTest, ATextButtonSlidesInToTheRightEdgeAboveTheBottomBand) {
    // The style line comes before the button's line, because the caption takes the text colour
    // that is set when the button is made.
    run({"#メッセージ設定:\n文字色:[7,8,9]", "#ジャンプボタン:\nスキップ:6,2", "#wait"});
    Window* panel = button();
    ASSERT_NE(panel, nullptr);
    const pf::Label* caption = dynamic_cast<const pf::Label*>(panel->contentLayer->getChildren().front());
    ASSERT_NE(caption, nullptr);
    // The caption is drawn at a quarter of its content size, with 40 added for the sides. A label
    // 240 wide gives a panel of 100, and then jumpButtonX is 320 - 100 + 4 = 224.
    const float width = caption->getContentSize().width * 0.25f + 40;
    EXPECT_EQ(panel->getContentSize(), pf::Size(width, 44));
    EXPECT_EQ(caption->getColor(), pf::Color3B(7, 8, 9));
    EXPECT_EQ(caption->getPosition(), pf::Vec2(width / 2, 22));
    // Checked before the test moves the clock: the panel already stands one unit left of
    // jumpButtonStartX.
    EXPECT_EQ(panel->getPosition(), pf::Vec2(319, 100));
    EXPECT_FLOAT_EQ(field->jumpButtonStartX, 320);
    EXPECT_FLOAT_EQ(field->jumpButtonX, 320 - width + 4);  // the thin frame's border and margin beyond the edge
    // The slide must be over within 0.08 s, since the panel is then expected exactly at
    // jumpButtonX.
    harness->advance(0.08);
    EXPECT_EQ(panel->getPosition(), pf::Vec2(field->jumpButtonX, 100));
    EXPECT_EQ(item()->getTag(), 6);  // the line's leading number
    // The name carries the number of the row that made the button, the tag the line to run.
    EXPECT_EQ(item()->getName(), "5");
}

TEST_F(JumpButtonTest, APictureButtonShowsThePictureWithoutItsPanelAndAMissingOneItsNameOnText) {
    struct Case {
        const char* picture;
        bool shown;
        pf::Size size;  // of the panel; 0 for a text button
    };
    // The panel is 6 larger than the picture each way: 40 x 20 gives 46 x 26. The sheet is the
    // same 40 x 20 file, but its panel of 26 x 26 fits a single frame of 20 x 20.
    for (const Case& c : {Case{"skip.png", true, {46, 26}}, Case{"skip_anim_20_20_2_0.1_1.png", true, {26, 26}},
                          Case{"none.png", false, {}}}) {
        run({std::string("#ジャンプボタン:\n") + c.picture + ":6", "#wait", "#wait", "#wait", "#wait", "#target"},
            {"skip.png", "skip_anim_20_20_2_0.1_1.png"});
        ASSERT_NE(button(), nullptr) << c.picture;
        EXPECT_EQ(button()->backgroundLayer->isVisible(), !c.shown) << c.picture;
        auto* picture = dynamic_cast<pf::ImageMenuItem*>(item());
        // A text button has another kind of item, so picture is null there and must not be asked
        // for its image.
        const auto* look = picture ? dynamic_cast<SheetAnimation*>(picture->getNormalImage()) : nullptr;
        EXPECT_EQ(look != nullptr, c.shown) << c.picture;
        if (c.shown) {
            EXPECT_EQ(button()->getContentSize(), c.size) << c.picture;
            // While pressed the picture is darkened to 166 of 255, about 65 percent.
            EXPECT_EQ(picture->getSelectedImage()->getColor(), pf::Color3B(166, 166, 166)) << c.picture;
        } else {
            const auto* caption = dynamic_cast<const pf::Label*>(button()->contentLayer->getChildren().front());
            ASSERT_NE(caption, nullptr) << c.picture;
            EXPECT_EQ(caption->getString(), c.picture);
        }
        // Lets the slide finish, so that the tap point is worked out from the button's resting
        // place.
        harness->advance(0.1);
        tapButton();
        EXPECT_EQ(harness->lines().back(), "#target") << c.picture;
        const STRUCT_BACKLOG& entry = harness->fixture().game().backlog.back();
        EXPECT_EQ(entry.type, STRUCT_BACKLOG::JUMP_BUTTON) << c.picture;
        EXPECT_EQ(entry.text, c.picture);
    }
}

TEST_F(JumpButtonTest, TheTapCutsEachKindOfWaitOnceAndRunsTheTargetLineOnce) {
    struct Case {
        const char* label;
        std::string command;
        double tapAt;            // seconds after the start
        // Moves the command on to its next phase, such as a telop that starts to close, so that
        // the button's tap falls into that phase.
        bool fieldTapFirst;      // a tap on the field just before the button's
    };
    // Each tapAt falls inside the phase its label names, so changing a duration means checking the
    // time too. Six letters at 0.1 s take 0.6 s, and 0.3 is half-way; two letters at the default
    // 0.03 s are typed by 0.06, so 0.5 lies in the one-second auto page wait.
    const std::vector<Case> cases = {
        {"a delay", "#停止:\n時間:1", 0.5, false},
        {"a message typing under auto page", "#メッセージ:\n自動改ページ:0.2\nスピード:0.1\nテキスト:\nabcdef", 0.3, false},
        {"the auto page after typing", "#メッセージ:\n自動改ページ:1\nテキスト:\nab", 0.5, false},
        {"a page lock", "#メッセージ:\n改ページ禁止:2\nテキスト:\nab", 1, false},
        {"the telop layer fading in", "#テロップ:\nテキスト:\nT", 1, false},
        {"a telop page shown", "#テロップ:\nテキスト:\nT", 3.5, false},
        {"a telop closing", "#テロップ:\nテキスト:\nT", 3.5, true},
        {"a tap wait", "#タップ待ち:", 0.5, false},
        {"a message's end queued for the next frame", "#メッセージ:\nテキスト:\nab", 1, true},
        {"a choice", "#選択肢:\nA:3\nB:4", 1, false},
        {"a walk", "#移動:\n誰:6\nx:5\ny:9", 0.1, false},
        {"a balloon waiting for its tap", "#吹き出し:やあ\n誰:6", 0.5, false},
    };
    for (const Case& c : cases) {
        run(rowWith(c.command));
        harness->advance(c.tapAt);
        if (c.fieldTapFirst) harness->tap(kFieldPoint);
        ASSERT_NE(button(), nullptr) << c.label;
        tapButton();
        // Checked with no time passed since the tap, so the target line has to run within the tap
        // itself.
        EXPECT_EQ(ranCount("#wait-target"), 1) << c.label;
        // Longer than the delays written in the commands, the longest being 2 s, so a timer that
        // outlived the cut would fire here and show up in the counts below.
        harness->advance(5);
        harness->tap(kFieldPoint);  // nothing a cut wait held may take it
        harness->advance(1);
        EXPECT_EQ(ranCount("#wait-target"), 1) << c.label;
        EXPECT_EQ(ranCount("#wait-after"), 0) << c.label;
        EXPECT_TRUE(field->isEventRunning) << c.label;
        EXPECT_EQ(field->currentLine, 5) << c.label;
        for (int tag : {Dungeon::TAG_MESSAGE_WINDOW, Dungeon::TAG_TELOP_LAYER, Dungeon::TAG_CHOICE_WINDOW,
                        Dungeon::TAG_JUMP_BUTTONS}) {
            EXPECT_EQ(field->hudLayer->getChildByTag(tag), nullptr) << c.label << " " << tag;
        }
        EXPECT_EQ(field->getChildByTag(Dungeon::TAG_TAP_CATCHER), nullptr) << c.label;
        EXPECT_FALSE(field->messageSet.isRunning || field->telopSet.isTelopRunning || field->isTouchLocked) << c.label;
        EXPECT_EQ(field->getActionByTag(Dungeon::ACTION_TAG_SCRIPT_WAIT), nullptr) << c.label;
        EXPECT_FALSE(field->isWaitingMove || field->isWaitingTap) << c.label;
        EXPECT_TRUE(field->movingEvents.empty()) << c.label;
        EXPECT_EQ(field->tiledMap->getChildByTag(Dungeon::TAG_TAP_MARK), nullptr) << c.label;
    }
}

TEST_F(JumpButtonTest, AGlideCutWhileItRunsLeavesTheEventsCellOnTheTileItsSpriteEndsOn) {
    // Four tiles at 0.04 s each; the tap comes half-way.
    run(rowWith("#移動:\n誰:6\nマップ無視:する\nx:5\ny:9"));
    CEvent* glider = field->getEvent(6);
    // mapData is indexed by row and then column, so tile (5, 9) is mapData[9][5]; the start tile
    // reads the same both ways.
    ASSERT_EQ(field->mapData[5][5], 6);
    harness->advance(0.08);
    // Guards the timing: if the glide were already over, the tap would cut nothing and the checks
    // below would prove little.
    ASSERT_TRUE(glider->moveData.isPaused) << "still gliding";
    tapButton();
    // Well past the 0.16 s of the whole glide, so the sprite is at rest before it is compared with
    // the tile and the map cell.
    harness->advance(1);
    const pf::Vec2 goal{5, 9};
    EXPECT_EQ(glider->tilePos.x, 5);
    EXPECT_EQ(glider->tilePos.y, 9);
    EXPECT_EQ(glider->getPosition(), Dungeon::convertEventPosition(field->getMapPositionFromTilePos(goal)));
    EXPECT_EQ(field->mapData[9][5], 6) << "the cell is where the sprite stands";
    EXPECT_EQ(field->mapData[5][5], 0) << "and not where it started";
    EXPECT_FALSE(glider->moveData.isPaused);
}

TEST_F(JumpButtonTest, TheTapLogsItSoundsResetsTheStylesAndCutsWalksAndTheTapMark) {
    // Both style lines set values away from the defaults, 0.5 against 0.03 and 9 against 2, so the
    // reset after the tap can be seen.
    run({"#メッセージ設定:\nスピード:0.5\nウインドウ色:[1,2,3]", "#テロップ設定:\n背景表示:9", "#ジャンプボタン:\nスキップ:6",
         "#wait", "#wait", "#wait-target"});
    // The row only waits, so the walk, both wait flags and the tap mark are put in place by hand.
    CEvent* walker = field->getEvent(6);
    walker->moveData.route = {{5, 6}, {5, 7}};
    field->movingEvents = {walker};
    field->isWaitingMove = field->isWaitingTap = true;
    field->tiledMap->addChild(pf::Node::create(), Dungeon::Z_CURSOR, Dungeon::TAG_TAP_MARK);
    harness->advance(0.1);
    tapButton();
    EXPECT_TRUE(decisionPlayed());
    const STRUCT_BACKLOG& entry = harness->fixture().game().backlog.back();
    EXPECT_EQ(entry.type, STRUCT_BACKLOG::JUMP_BUTTON);
    EXPECT_EQ(entry.text, "スキップ");
    EXPECT_EQ(entry.windowColor, pf::Color3B(34, 34, 34));  // the button keeps its own background
    EXPECT_EQ(entry.alignment, STRUCT_BACKLOG::CENTER);
    EXPECT_FLOAT_EQ(field->messageSet.letterInterval, 0.03f);
    EXPECT_FLOAT_EQ(field->telopSet.backgroundTime, 2);
    EXPECT_TRUE(walker->moveData.route.empty());
    EXPECT_TRUE(field->movingEvents.empty());
    EXPECT_FALSE(field->isWaitingMove || field->isWaitingTap);
    EXPECT_EQ(field->tiledMap->getChildByTag(Dungeon::TAG_TAP_MARK), nullptr);
    EXPECT_EQ(harness->lines().back(), "#wait-target");
}

TEST_F(JumpButtonTest, AButtonRunsTheRowThatMadeItAlsoFromACommonScript) {
    // Calls the base fixture directly, because the helper above has no way to add a common row.
    RowFixture::run({"#ジャンプ:1\n誰:900", "#wait-own"}, [](ScriptHarness& h) {
        h.addCommonRow(900, {"#ジャンプボタン:\nスキップ:3", "#wait", "#wait-common-target"});
    });
    ASSERT_NE(button(), nullptr);
    harness->advance(0.1);
    tapButton();
    ASSERT_FALSE(harness->trace().empty());
    // Target 3 is counted in row 900, the row that made the button, giving index 2 there. The
    // current event is still 5, the one that jumped into the common script.
    EXPECT_EQ(harness->trace().back().row, 900);
    EXPECT_EQ(harness->trace().back().lineIndex, 2);
    EXPECT_EQ(field->currentEvent, field->getEvent(5));
}

TEST_F(JumpButtonTest, AButtonWhoseLineIsNoNumberCutsTheWaitsAndThenGoesOnOnce) {
    // A word and a plain 0 both end up as tag 0, which stands for no target.
    for (const char* line : {"abc", "0"}) {
        run(rowWith("#停止:\n時間:1", line));
        ASSERT_NE(button(), nullptr) << line;
        EXPECT_EQ(item()->getTag(), 0) << line;
        harness->advance(0.5);
        const size_t entries = harness->fixture().game().backlog.size();
        tapButton();
        // The delay has half a second left at the tap. If it were not cut, it would continue the
        // script a second time within these 3 s and leave line index 2.
        harness->advance(3);
        EXPECT_EQ(ranCount("#wait-after"), 1) << line;
        EXPECT_EQ(field->currentLine, 2) << line;
        EXPECT_EQ(button(), nullptr) << line;
        // Without a target the tap leaves no backlog entry and plays no decision sound; it just
        // steps to the next line.
        EXPECT_EQ(harness->fixture().game().backlog.size(), entries) << line;
        EXPECT_FALSE(decisionPlayed()) << line;
    }
}

TEST_F(JumpButtonTest, ClosingTheChoicePanelsAlsoRemovesTheMessageWindow) {
    run({"#wait"});
    field->hudLayer->addChild(pf::Node::create(), 0, Dungeon::TAG_MESSAGE_WINDOW);
    // Five panels are opened but closed with one call, so that call has to clear them together.
    for (int i = 0; i < 5; ++i) ASSERT_NE(field->popUpChoiceWindow(), nullptr);
    field->popDownChoiceWindow();
    EXPECT_EQ(field->hudLayer->getChildByTag(Dungeon::TAG_CHOICE_WINDOW), nullptr);
    EXPECT_EQ(field->hudLayer->getChildByTag(Dungeon::TAG_MESSAGE_WINDOW), nullptr);
}

TEST_F(JumpButtonTest, ACutTelopLeavesNoPageDueForTheTelopThatFollows) {
    run(rowWith("#テロップ:\nテキスト:\nfirst", "6"));
    harness->fixture().content().execOn(harness->fixture().content().workingDbPath(),
                                        "UPDATE table_event SET event6 = '#テロップ:' || char(10) || 'テキスト:' || "
                                        "char(10) || 'second', event7 = '#wait' WHERE no = 5");
    harness->advance(1);
    tapButton();  // during the first layer's fade: the second telop starts its own
    // A page is due 2 s after its telop starts. The first began at 0 and the second at 1, so at
    // 2.5 the first one's page would have come, but the second's is due at 3; the step to 3.1 then
    // shows it.
    harness->advance(1.5);
    EXPECT_EQ(field->telopSet.pageIndex, 0);  // not the first telop's delay
    harness->advance(0.6);
    EXPECT_EQ(field->telopSet.pageIndex, 1);
    EXPECT_EQ(harness->lines().back(), "#テロップ:\nテキスト:\nsecond");
}

TEST_F(JumpButtonTest, APageDueAfterTheTelopEndedShowsNothingAndDoesNotContinue) {
    run({"#wait"});
    // The layer is present although no telop is running, so effectTelop has a place to draw, and
    // the empty layer shows that it chose not to.
    field->hudLayer->addChild(pf::ColorLayer::create(), 0, Dungeon::TAG_TELOP_LAYER);
    const int line = field->currentLine;
    field->effectTelop("late");
    EXPECT_EQ(field->hudLayer->getChildByTag(Dungeon::TAG_TELOP_LAYER)->getChildrenCount(), 0u);
    EXPECT_EQ(field->currentLine, line);
    EXPECT_TRUE(harness->fixture().game().backlog.empty());
}
