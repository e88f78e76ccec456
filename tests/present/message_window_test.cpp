/*
 * Plays message scripts on a field and checks the window they open: typing, page turns, auto
 * pages, page locks, appended text, portraits, the backlog and malformed letters. The fixture
 * writes the script as row 5, enters the field and starts the row, then reads the results from the
 * live Dungeon, its messageSet, the window's content layer and the recorded sounds and script
 * lines. A test calls run first and then alternates time or taps with checks. Tables of cases call
 * fresh before each run, because field points into the harness that fresh replaces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "present/BackLogWindow.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TestEnv.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// The window covers y 390 to 480, so y 200 lies below it and y 435 at half its height. A tap at
// the first point reaches the message, one at the second opens the backlog.
constexpr pf::Vec2 kFieldPoint{160, 200};   // on the field, below the message window
constexpr pf::Vec2 kWindowPoint{160, 435};  // inside the message window

// Scripts of row 5 on a field; the interface sounds of messages exist, so they show in the log.
// `fresh` starts over with a new field, for tables of cases.
class MessageWindowTest : public ::testing::Test {
protected:
    void SetUp() override { fresh(); }

    void fresh() {
        // Destroys the old harness before the new one is built. Assigning alone would construct
        // the second while the first still lived.
        harness.reset();
        harness = std::make_unique<ScriptHarness>();
        ScriptHarness& h = *harness;
        for (const std::string name : {"message_next.mp3", "backlog.mp3"}) {
            h.fixture().copySampleFile("SYSTEM/sound/decision.mp3", "SYSTEM/sound/" + name);
        }
        // 64 x 128 holds two columns and four rows of 32 x 32 cells, so a cell at (32, 96) is the
        // last that fits.
        h.fixture().writeImage("face.png", 40, 60);
        h.fixture().writeImage("npc.png", 64, 128);
    }

    // Plays the lines as row 5 and remembers the field. The records are cleared between enter and
    // start: later would lose sounds of the first message, earlier would keep those of entering.
    Dungeon* run(const Lines& lines) {
        ScriptHarness& h = *harness;
        h.addRow(5, lines, 3, 3);
        field = h.enter();
        h.fixture().driver().clearRecords();
        h.start(5);
        return field;
    }

    // Null while no message window is open; shown and cursorShown test for that before looking
    // inside.
    Window* window() const { return field->getMessageWindow(); }
    // Tag 0 stands for the label messageSet.textTag names, the one being typed. The marker text
    // tells a missing label from an empty one, which a freshly turned page has.
    std::string shown(int tag = 0) const {
        const Window* w = window();
        const auto* label =
            w ? dynamic_cast<pf::Label*>(w->contentLayer->getChildByTag(tag ? tag : field->messageSet.textTag)) : nullptr;
        return label ? label->getString() : "<no label>";
    }
    // Tag 1 is the cursor; text labels are numbered from 2.
    bool cursorShown() const { return window() && window()->contentLayer->getChildByTag(1); }
    // Counts from the clearing of the records in run, so a test reads the total for its whole
    // script.
    int pageSounds() const {
        const Lines events = harness->fixture().driver().soundEvents();
        return int(std::count(events.begin(), events.end(), "effect played SYSTEM/sound/message_next.mp3"));
    }
    bool ran(const std::string& line) const {
        const Lines lines = harness->lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    std::vector<std::string> backlogTexts() const {
        std::vector<std::string> texts;
        for (const STRUCT_BACKLOG& entry : harness->fixture().game().backlog) texts.push_back(entry.text);
        return texts;
    }
    // Sprites the message placed on the field scene at the portraits' drawing order.
    std::vector<pf::Sprite*> portraits() const {
        std::vector<pf::Sprite*> found;
        for (pf::Node* child : field->getChildren()) {
            auto* sprite = dynamic_cast<pf::Sprite*>(child);
            // The cast to Sprite leaves out the portrait background, which has the same drawing
            // order; the cast to CEvent leaves out events.
            if (sprite && child->getLocalZOrder() == Dungeon::Z_TACHIE && !dynamic_cast<CEvent*>(child))
                found.push_back(sprite);
        }
        return found;
    }
    void frames(int count) { harness->fixture().driver().runFrames(count); }
    void advance(double seconds) { harness->advance(seconds); }
    void tap(const pf::Vec2& point) { harness->tap(point); }

    std::unique_ptr<ScriptHarness> harness;
    // Set by run. After fresh it is stale until the next run.
    Dungeon* field = nullptr;
};

}  // namespace

TEST_F(MessageWindowTest, TheWindowSpansTheTopOfTheScreenInTheStylesLooks) {
    run({"#メッセージ:\nウインドウ色:[10,20,30]\nウインドウ透明:300\nフレーム色:[1,2,3]\n文字色:[200,0,0]\n文字サイズ:2\n"
         "テキスト:\nabc",
         "#wait"});
    const Window* w = window();
    ASSERT_NE(w, nullptr);
    // 390 + 90 = 480, the height of the screen, with y counted upwards.
    EXPECT_EQ(w->getPosition(), pf::Vec2(0, 390));
    EXPECT_EQ(w->getContentSize(), pf::Size(320, 90));
    EXPECT_EQ(w->backgroundLayer->getColor(), pf::Color3B(10, 20, 30));
    EXPECT_EQ(w->backgroundLayer->getOpacity(), 44);  // 300, the low 8 bits
    EXPECT_EQ(w->getFrameColor(), pf::Color3B(1, 2, 3));
    const auto* label = dynamic_cast<pf::Label*>(w->contentLayer->getChildByTag(2));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getColor(), pf::Color3B(200, 0, 0));
    EXPECT_FLOAT_EQ(label->getScaleX(), 0.5f);
    // With the anchor at the label's top left corner, this point stays put however many lines the
    // text has.
    EXPECT_EQ(label->getPosition(), pf::Vec2(15, 76));
    EXPECT_EQ(label->getAnchorPoint(), pf::Vec2(0, 1));
}

TEST_F(MessageWindowTest, LettersTypeOnePerIntervalAfterLeadingBlanksAndLineBreaksShowAtOnce) {
    // The two wide blanks and both line breaks come before the first letter, so they cost no time.
    // "a" is due at 0.1 s and "b" at 0.2 s.
    run({"#メッセージ:\nスピード:0.1\nテキスト:\n　　\n\nab", "#wait"});
    struct Step {
        double after;  // seconds since the previous step
        const char* shown;
        bool typing;
    };
    // The waits add up to 0, 0.09, 0.1 and 0.2 s: just before the first letter, on it, and on the
    // last one, where typing ends and the cursor appears.
    for (const Step& step : {Step{0, "　　\n\n", true}, Step{0.09, "　　\n\n", true}, Step{0.01, "　　\n\na", true},
                             Step{0.1, "　　\n\nab", false}}) {
        advance(step.after);
        EXPECT_EQ(shown(), step.shown) << step.after;
        EXPECT_EQ(field->messageSet.isEffecting, step.typing) << step.shown;
        EXPECT_EQ(cursorShown(), !step.typing) << step.shown;
    }
}

TEST_F(MessageWindowTest, AnIntervalOfZeroTypesOneLetterPerFrameAndABlankPageEndsAtOnce) {
    // A page takes three lines. The first is "abc" with two empty lines, the second a wide blank
    // and a line break. Line breaks after a letter are typed one per frame, unlike leading ones.
    run({"#メッセージ:\nスピード:0\nテキスト:\nabc\n\n\n　\n", "#wait"});
    for (const char* expected : {"a", "ab", "abc", "abc\n", "abc\n\n"}) {
        frames(1);
        EXPECT_EQ(shown(), expected);
    }
    EXPECT_TRUE(cursorShown());
    // No frame follows this tap, so the second page must be complete within the tap itself.
    tap(kFieldPoint);
    EXPECT_EQ(shown(), "　\n");  // the second page: blanks and line breaks only
    EXPECT_FALSE(field->messageSet.isEffecting);
    EXPECT_TRUE(cursorShown());
}

TEST_F(MessageWindowTest, TapsShowThePageTurnItAndEndTheMessageOnALaterFrame) {
    run({"#メッセージ:\nテキスト:\nabc\nd\ne\nfg", "#after", "#wait"});
    // Two frames are too few to type the page, so the next tap meets it unfinished.
    frames(2);
    EXPECT_TRUE(field->messageSet.isEffecting);
    tap(kFieldPoint);  // during typing: the page at once, no sound
    EXPECT_EQ(shown(), "abc\nd\ne");
    EXPECT_TRUE(field->messageSet.isSkipped);
    EXPECT_TRUE(cursorShown());
    EXPECT_EQ(pageSounds(), 0);

    tap(kFieldPoint);  // the next page, with its sound
    EXPECT_EQ(pageSounds(), 1);
    EXPECT_EQ(field->messageSet.pageIndex, 2);
    // The label of the new page exists but is empty until its first letter is due.
    EXPECT_EQ(shown(), "");
    EXPECT_FALSE(cursorShown());
    advance(0.1);
    EXPECT_EQ(shown(), "fg");

    tap(kFieldPoint);  // the end: the script goes on, but not inside the tap
    EXPECT_EQ(pageSounds(), 2);
    EXPECT_FALSE(field->messageSet.isRunning);
    EXPECT_FALSE(ran("#after"));
    // The window outlives the message until the next line runs.
    EXPECT_NE(window(), nullptr);
    frames(1);
    EXPECT_TRUE(ran("#after"));
    EXPECT_EQ(window(), nullptr);  // a line that is no message closes the window
    // Each page becomes an entry of its own, the older first.
    EXPECT_EQ(backlogTexts(), (Lines{"abc\nd\ne", "fg"}));
    EXPECT_EQ(harness->fixture().game().backlog.front().type, STRUCT_BACKLOG::MESSAGE);
}

TEST_F(MessageWindowTest, AutoPageTurnsByItselfRefusesTapsAndShowsNoCursor) {
    run({"#メッセージ:\n自動改ページ:2\nテキスト:\na\nb\nc\nd", "#after", "#wait"});
    EXPECT_TRUE(field->isTouchLocked);
    advance(0.2);
    EXPECT_EQ(shown(), "a\nb\nc");
    tap(kFieldPoint);
    EXPECT_EQ(field->messageSet.pageIndex, 1);
    // This is 2.1 s after the start and the page still stands: the 2 s count from the end of
    // typing, not from the opening of the message.
    advance(1.9);
    EXPECT_EQ(field->messageSet.pageIndex, 1);
    advance(0.1);
    EXPECT_EQ(field->messageSet.pageIndex, 2);
    EXPECT_FALSE(cursorShown());
    // Covers typing "d" and its own 2 s wait, after which the script goes on and the touch lock is
    // released.
    advance(2.1);
    EXPECT_TRUE(ran("#after"));
    EXPECT_FALSE(field->isTouchLocked || field->messageSet.isRunning);
    EXPECT_EQ(pageSounds(), 0);
}

TEST_F(MessageWindowTest, APageLockRefusesTapsForItsTimeAndThenShowsTheCursorOnlyOnATypedPage) {
    struct Case {
        const char* label;
        const char* speed;
        bool cursorAfterLock;
    };
    for (const Case& c : {Case{"typed in 1 s", "0.1", true}, Case{"typed in 5 s", "0.5", false}}) {
        fresh();
        // The first page is eight digits and two line breaks, ten letters in all: 1 s at 0.1 and 5
        // s at 0.5. The lock of 3 s thus ends after typing in one case and during it in the other.
        run({std::string("#メッセージ:\n改ページ禁止:3\nスピード:") + c.speed + "\nテキスト:\n01234567\n\n\nnext", "#wait"});
        advance(1.5);
        EXPECT_TRUE(field->isTouchLocked) << c.label;
        EXPECT_FALSE(cursorShown()) << c.label;
        tap(kFieldPoint);  // refused
        EXPECT_FALSE(field->messageSet.isSkipped) << c.label;
        EXPECT_EQ(field->messageSet.pageIndex, 1) << c.label;
        // 3.1 s in all, just past the lock.
        advance(1.6);
        EXPECT_FALSE(field->isTouchLocked) << c.label;
        EXPECT_EQ(cursorShown(), c.cursorAfterLock) << c.label;
        // 5.6 s in all. The slow page is now typed too, yet gets no cursor, because typing was
        // still going on when the lock ended. The tap below turns it all the same.
        advance(2.5);
        EXPECT_FALSE(field->messageSet.isEffecting) << c.label;
        EXPECT_EQ(cursorShown(), c.cursorAfterLock) << c.label;
        tap(kFieldPoint);
        EXPECT_EQ(field->messageSet.pageIndex, 2) << c.label;
        advance(3);
        EXPECT_EQ(shown(), "next") << c.label;
        EXPECT_FALSE(cursorShown()) << c.label;  // later pages of a locked message show none
    }
}

TEST_F(MessageWindowTest, AppendedPagesKeepTheLabelsFollowTheOldTextAndExtendTheNewestBacklogEntry) {
    run({"#メッセージ:\nテキスト:\nAB\nC", "#メッセージ:\n追記:する\nテキスト:\nD", "#メッセージ:\n追記:する\nテキスト:\n\nE",
         "#wait"});
    // Each round types a message out, ends it with one tap and lets the frame run the next line.
    for (int message = 0; message < 2; ++message) {
        advance(1);
        tap(kFieldPoint);
        frames(1);
    }
    advance(1);
    ASSERT_NE(window(), nullptr);
    // Each follows the newest label, so the third starts below the second's text.
    Lines labels;
    for (const pf::Node* child : window()->contentLayer->getChildren()) {
        if (const auto* label = dynamic_cast<const pf::Label*>(child))
            labels.push_back(std::to_string(child->getTag()) + ":" + label->getString());
    }
    // The older text is repeated as blanks to hold its room. "AB" and "C" become two blanks and
    // one, so "D" lands right after "C"; the third label blanks that line too and starts "E" below
    // it.
    EXPECT_EQ(labels, (Lines{"2:AB\nC", "3:  \n D", "4:  \n  \nE"}));
    EXPECT_EQ(backlogTexts(), (Lines{"AB\nCD\nE"}));
}

TEST_F(MessageWindowTest, PortraitsStandInTheirSlotsMoveAndAKeylessMessageShowsThePlayerInTheirPlace) {
    run({"#メッセージ:\n立ち絵:face.png\n立ち絵位置:左\n立ち絵背景色:[255,255,255]\nテキスト:\na",
         "#メッセージ:\n既存立ち絵:左→右\n立ち絵:5\n立ち絵向き:右2\nテキスト:\nb",
         "#メッセージ:\nテキスト:\nc",
         "#end"});
    std::vector<pf::Sprite*> shownPortraits = portraits();
    ASSERT_EQ(shownPortraits.size(), 1u);
    pf::Sprite* face = shownPortraits.front();
    // Left stands 48 from the left edge and right at 272, 48 from the right edge of 320.
    EXPECT_EQ(face->getPosition(), pf::Vec2(48, 240));
    EXPECT_EQ(field->messageSet.tachie.left.get(), face);
    ASSERT_TRUE(field->messageSet.tachie.backgroundLayer);
    EXPECT_EQ(field->messageSet.tachie.backgroundLayer->getColor(), pf::Color3B(255, 255, 255));
    EXPECT_EQ(field->messageSet.tachie.backgroundLayer->getOpacity(), 128);
    EXPECT_EQ(field->messageSet.tachie.backgroundLayer->getLocalZOrder(), Dungeon::Z_TACHIE);

    // The first tap completes the page, the second ends the message.
    tap(kFieldPoint);
    tap(kFieldPoint);
    frames(1);  // the second moves it right and adds event 5's fourth row, second cell, centred
    // The slot changes hands as the message opens; the sprite's position is checked after 0.25 s,
    // when its move is over.
    EXPECT_EQ(field->messageSet.tachie.right.get(), face);
    EXPECT_FALSE(field->messageSet.tachie.left);
    ASSERT_TRUE(field->messageSet.tachie.center);
    const pf::Sprite* event = field->messageSet.tachie.center.get();
    // Second cell across, fourth row down: 1 * 32 and 3 * 32.
    EXPECT_EQ(event->getTextureRect(), pf::Rect(32, 96, 32, 32));
    EXPECT_FLOAT_EQ(event->getScaleX(), 7);
    EXPECT_EQ(event->getPosition(), pf::Vec2(160, 240));
    advance(0.25);
    EXPECT_EQ(face->getPosition(), pf::Vec2(272, 240));

    tap(kFieldPoint);
    tap(kFieldPoint);
    frames(1);  // the third, without portrait keys, replaces both by the player's top-left cell
    ASSERT_EQ(portraits().size(), 1u);
    const pf::Sprite* player = portraits().front();
    EXPECT_EQ(field->messageSet.tachie.center.get(), player);
    EXPECT_FALSE(field->messageSet.tachie.left || field->messageSet.tachie.right);
    EXPECT_EQ(player->getTexture(), field->player->getTexture());
    EXPECT_EQ(player->getTextureRect(), pf::Rect(0, 0, 32, 32));
    EXPECT_EQ(player->getPosition(), pf::Vec2(160, 240));

    tap(kFieldPoint);
    tap(kFieldPoint);
    frames(1);  // "#end" is no command: the script ends, which resets the styles
    EXPECT_FALSE(field->isEventRunning);
    EXPECT_TRUE(portraits().empty());
    EXPECT_FALSE(field->messageSet.tachie.backgroundLayer);
}

TEST_F(MessageWindowTest, PortraitKeysWithoutASourceShowThePlayerAndAnUnknownSourceNone) {
    struct Case {
        const char* label;
        const char* keys;
        const char* slot;  // where the player stands; "" for no portrait
    };
    for (const Case& c : {Case{"an empty source is the player", "立ち絵:\n立ち絵位置:左\n", "left"},
                          Case{"moves without a source", "既存立ち絵:左→右\n", "center"},
                          Case{"an event neither on the map nor in the content", "立ち絵:77\n", ""}}) {
        fresh();
        run({std::string("#メッセージ:\n") + c.keys + "テキスト:\na", "#wait"});
        const Dungeon::STRUCT_MESSAGE_TACHIE_DATA& tachie = field->messageSet.tachie;
        // Names the filled slot; an empty string means that none of the three is.
        const std::string slot = tachie.left ? "left" : tachie.center ? "center" : tachie.right ? "right" : "";
        EXPECT_EQ(slot, c.slot) << c.label;
        EXPECT_EQ(portraits().size(), slot.empty() ? 0u : 1u) << c.label;
    }
}

TEST_F(MessageWindowTest, TappingTheWindowOpensTheBacklogWhichDoesNotContinueTheScript) {
    run({"#メッセージ:\nテキスト:\nabc", "#after", "#wait"});
    advance(1);
    EXPECT_TRUE(harness->tap(kWindowPoint));
    // Searched by type, as the window carries no tag to look it up by.
    BackLogWindow* backlog = [this]() -> BackLogWindow* {
        for (pf::Node* child : field->getChildren()) {
            if (auto* window = dynamic_cast<BackLogWindow*>(child)) return window;
        }
        return nullptr;
    }();
    ASSERT_NE(backlog, nullptr);
    EXPECT_EQ(backlog->getLocalZOrder(), Dungeon::Z_MESSAGE_BACKLOG);
    EXPECT_EQ(backlog->getTag(), pf::Node::kNoTag);
    EXPECT_FALSE(backlog->openedByEvent);
    EXPECT_TRUE(field->messageSet.isRunning);  // the tap did not reach the message
    const Lines sounds = harness->fixture().driver().soundEvents();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "effect played SYSTEM/sound/backlog.mp3"), sounds.end());

    backlog->exitWindow();
    // A message ended by a tap goes on one frame later, so two frames would show a wrong
    // continuation.
    frames(2);
    EXPECT_FALSE(ran("#after"));
    EXPECT_TRUE(field->messageSet.isRunning);
}

TEST_F(MessageWindowTest, OddTextsAndAMissingFontTypeToTheEndAndTheScriptGoesOn) {
    struct Case {
        const char* label;
        std::string message;
        std::string typed;
    };
    // 0x80 cannot begin a UTF-8 letter, and 0xF0 announces four bytes of which the last case has
    // two. The bytes must come out unchanged and typing must still finish.
    const std::vector<Case> cases = {
        {"a missing font", "#メッセージ:\nフォント:SYSTEM/fonts/none.ttf\nテキスト:\nあa", "あa"},
        {"a lone continuation byte and a four-byte letter", "#メッセージ:\nテキスト:\n\x80z\xF0\x9F\x98\x80", "\x80z\xF0\x9F\x98\x80"},
        {"a four-byte letter cut at the end", "#メッセージ:\nテキスト:\nb\xF0\x9F", "b\xF0\x9F"},
    };
    for (const Case& c : cases) {
        fresh();
        run({c.message, "#after", "#wait"});
        advance(1);
        EXPECT_EQ(shown(), c.typed) << c.label;
        EXPECT_FALSE(field->messageSet.isEffecting) << c.label;
        if (c.message.find("none.ttf") != std::string::npos) {
            EXPECT_TRUE(harness->fixture().driver().logged("missing file:SYSTEM/fonts/none.ttf"));
        }
        tap(kFieldPoint);
        frames(1);
        EXPECT_TRUE(ran("#after")) << c.label;
    }
}

TEST_F(MessageWindowTest, AnAutoPageOrAPageLockOfAScriptThatHasEndedDoesNothing) {
    for (const char* keys : {"自動改ページ:1", "改ページ禁止:1"}) {
        fresh();
        run({std::string("#メッセージ:\n") + keys + "\nテキスト:\na", "#after", "#wait"});
        advance(0.1);
        field->endEvent();
        field->currentLine = 0;
        field->isTouchLocked = true;  // as a later wait would hold it
        advance(2);
        EXPECT_FALSE(ran("#after")) << keys;
        EXPECT_TRUE(field->isTouchLocked) << keys;
        EXPECT_EQ(field->currentLine, 0) << keys;
    }
}
