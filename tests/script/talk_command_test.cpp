// The talk command: entries one tap at a time, asynchronous and silent entries, the end entry
// and its button, titles, read marks and backlog lines, the choice spacer under an open talk,
// and the end of the script closing the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/input/MenuItem.h"
#include "platform/widgets/ListView.h"
#include "present/TalkWindow.h"
#include "tests/support/RowFixture.h"
#include "toolkit/Window.h"
#include "toolkit/SystemFiles.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// Heard once for each tap that moves the talk on, the tap after the last entry included.
constexpr const char* kWay = "SYSTEM/sound/message_way.mp3";
// Heard when an end entry closes the window, by its button or, for an asynchronous one, by itself.
constexpr const char* kCancel = "SYSTEM/sound/cancel.mp3";

// One entry with a speaker; `keys` are further lines of keys.
std::string says(const std::string& text, const std::string& keys = "", const std::string& name = "ミナ") {
    // The text stands last and without a line break, so entries can be joined with +: the "#" of
    // the next entry ends the text. Joined entries form one script line with one queue; separate
    // elements of the list given to run() are separate script lines.
    return "#トーク:\nアイコン:icon.png\n名前:" + name + "\n" + keys + (keys.empty() ? "" : "\n") + "テキスト:\n" + text;
}

class TalkTest : public testenv::RowFixture {
protected:
    // Prepares what the entries refer to: three images that load, the sound and the indicator
    // sheet, and %who%, which stands for ユウ. Any other image name in a test is therefore one that
    // does not load.
    Dungeon* run(const Lines& lines) {
        return RowFixture::run(lines, [](ScriptHarness& h) {
            h.fixture().writeImage("icon.png", 32, 32);
            h.fixture().writeImage("photo.png", 40, 30);
            h.fixture().writeImage("title.png", 16, 16);
            h.fixture().copySampleFile("SYSTEM/sound/message_way.mp3");
            h.fixture().copySampleFile(sysfile::kTalkWaitingSheet);
            h.fixture().game().variables = {{"%who%", "ユウ"}};
            GC::initConfig();
        });
    }
    // Null while no talk is open, which is how the tests see that a window has closed.
    TalkWindow* window() const { return field->getTalkWindow(); }
    // The texts of the cells' balloons, top to bottom; "<picture>" for a cell without one.
    Lines cells() const {
        // The label is looked for two levels down, inside a part of the cell. A read mark is a
        // direct child of the cell, so it is not mistaken for the text. A closed window gives an
        // empty list, the same as a window without cells, so tests that care check window() as
        // well.
        Lines texts;
        if (!window()) return texts;
        for (pf::Node* item : window()->listView->getItems()) {
            if (item->getTag() == TalkWindow::TAG_SPACER) continue;
            std::string text = "<picture>";
            for (pf::Node* part : item->getChildren()) {
                for (pf::Node* inner : part->getChildren()) {
                    if (auto* label = dynamic_cast<pf::Label*>(inner)) text = label->getString();
                }
            }
            texts.push_back(text);
        }
        return texts;
    }
    // Needs an open window. The first child of a spacer is the typing indicator, which several
    // tests ask for its visibility.
    std::vector<pf::Node*> spacers() const {
        std::vector<pf::Node*> found;
        for (pf::Node* item : window()->listView->getItems()) {
            if (item->getTag() == TalkWindow::TAG_SPACER) found.push_back(item);
        }
        return found;
    }
    // A point in the window away from the end button, so this tap moves entries on but does not
    // close the talk.
    void tapWindow() { harness->tap({160, 300}); }
    void tapEndButton() {
        // The icon's position is relative to its parent, so the parent converts it to the world
        // point the tap needs.
        const pf::Node* icon = window()->endIcon;
        harness->tap(icon->getParent()->convertToWorldSpace(icon->getPosition()));
    }
    int count(const char* sound) const {
        const Lines played = effectsPlayed();
        return int(std::count(played.begin(), played.end(), sound));
    }
    // Looks for the line placed after the talk, so it has a meaning only in scripts that contain
    // "#wait:next".
    bool wentOn() const { return harness->ran("#wait:next"); }
};

}  // namespace

TEST_F(TalkTest, EntriesShowOneATapAndTheTapAfterTheLastGoesOnWithTheWindowOpen) {
    // Three entries in one script line: going from one to the next is the work of the talk, and
    // the script moves only when the last is tapped.
    run({says("一") + says("二") + says("三"), "#wait:next"});
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->getLocalZOrder(), Dungeon::Z_TALK_WINDOW);
    EXPECT_EQ(window()->getPosition(), pf::Vec2(0, 0));
    EXPECT_EQ(cells(), Lines{"一"});
    EXPECT_TRUE(field->isTalkActive);
    harness->advance(0.3);
    tapWindow();
    EXPECT_EQ(cells(), (Lines{"一", "二"}));
    tapWindow();
    EXPECT_EQ(cells(), (Lines{"一", "二", "三"}));
    EXPECT_FALSE(wentOn());
    tapWindow();
    EXPECT_TRUE(wentOn());
    // No longer active although the window is still there: the flag follows the waiting for an
    // entry, not the window.
    EXPECT_FALSE(field->isTalkActive);
    // Two taps to the next entry and one from the last entry to the script.
    EXPECT_EQ(count(kWay), 3);
    // Between talk lines the open window takes taps and does nothing with them.
    tapWindow();
    EXPECT_EQ(count(kWay), 3);
    EXPECT_EQ(cells().size(), 3u);
    // The typing indicator stands under the newest cell.
    ASSERT_EQ(spacers().size(), 1u);
    EXPECT_TRUE(spacers().front()->getChildren().front()->isVisible());
}

TEST_F(TalkTest, AnAsynchronousEntryShowsWithTheOneAfterItWhichWaits) {
    run({says("先", "非同期:する") + says("後"), "#wait:next"});
    // Both cells are there before any tap, because the first entry does not wait.
    EXPECT_EQ(cells(), (Lines{"先", "後"}));
    EXPECT_FALSE(wentOn());
    harness->advance(0.3);
    tapWindow();
    EXPECT_TRUE(wentOn());
    EXPECT_EQ(spacers().size(), 1u);  // one indicator, under the newest cell
}

TEST_F(TalkTest, TheEndEntryLightsTheEndButtonWhichAloneClosesTheWindowAndGoesOn) {
    run({says("またね") + "#トーク:終了", "#wait:next"});
    harness->advance(0.3);
    // While an ordinary entry waits the button is disabled, so the talk cannot be closed early.
    EXPECT_FALSE(window()->endItem->isEnabled());
    tapWindow();  // to the end entry
    ASSERT_NE(window(), nullptr);
    EXPECT_TRUE(window()->endItem->isEnabled());
    EXPECT_EQ(window()->endIcon->getColor(), pf::Color3B(235, 231, 215));
    harness->advance(0.02);
    EXPECT_GT(window()->endIcon->getScaleX(), 1.4f);  // the pop
    // The indicator gave way to an empty spacer of its height.
    ASSERT_EQ(spacers().size(), 1u);
    EXPECT_FALSE(spacers().front()->getChildren().front()->isVisible());
    // Lets the pop run out, so the taps below are not ignored merely because something still
    // moves.
    harness->advance(0.6);
    tapWindow();
    tapWindow();
    EXPECT_NE(window(), nullptr);
    EXPECT_FALSE(wentOn());
    // Still the one tap that led to the end entry: the two taps on the window made no sound and
    // moved nothing.
    EXPECT_EQ(count(kWay), 1);
    tapEndButton();
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(wentOn());
    EXPECT_EQ(count(kCancel), 1);
    EXPECT_FALSE(field->isTalkActive);
}

TEST_F(TalkTest, AnEndEntryOnItsOwnOpensAWindowThatOnlyItsButtonCloses) {
    run({"#トーク:終了", "#wait:next"});
    ASSERT_NE(window(), nullptr);
    // The end entry itself makes no cell.
    EXPECT_TRUE(cells().empty());
    harness->advance(0.3);
    tapWindow();
    EXPECT_FALSE(wentOn());
    tapEndButton();
    EXPECT_TRUE(wentOn());
}

TEST_F(TalkTest, AnAsynchronousEndEntryClosesAtOnceAndWhatFollowsItIsNotShown) {
    // The entries are joined in one line, so the third is already queued behind the end entry when
    // the window closes.
    run({says("じゃあ", "非同期:する") + "#トーク:終了\n非同期:する" + says("見えない"), "#wait:next"});
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(wentOn());
    EXPECT_EQ(count(kCancel), 1);
    // The entry behind the end must not stay queued, or it could turn up in a later talk.
    EXPECT_TRUE(field->talkQueue.empty());
}

TEST_F(TalkTest, ASilentTalkMakesNoSoundAndTheNextWindowSoundsAgain) {
    // The silence is asked for in the first entry alone, yet it holds for the second entry and for
    // the end button of the same window.
    run({says("静か", "サイレント:する") + says("に") + "#トーク:終了", says("音あり"), "#wait:next"});
    harness->advance(0.3);
    // One tap to the second entry and one to the end entry; then the button closes the window.
    tapWindow();
    tapWindow();
    tapEndButton();
    EXPECT_EQ(count(kWay), 0);
    EXPECT_EQ(count(kCancel), 0);
    // The next line opens a new window, which is not silent.
    ASSERT_NE(window(), nullptr);
    EXPECT_FALSE(field->isTalkSilent);
    harness->advance(0.3);
    tapWindow();
    // The one sound belongs to the tap on the second talk line, so the silence ended with its
    // window.
    EXPECT_EQ(count(kWay), 1);
    EXPECT_TRUE(wentOn());
}

TEST_F(TalkTest, TalkLinesGoIntoTheBacklogAsNameAndTextUntilTheTalkSaysOtherwise) {
    // The switch lasts: しない on the second entry also keeps the third, which says nothing about it,
    // out of the backlog, until する on the fourth turns it on again.
    run({says("一行目") + says("書かない", "バックログ追記:しない") + says("まだ") + says("再開", "バックログ追記:する") +
             "#トーク:\nアイコン:icon.png\n名前:ミナ\n画像:photo.png",
         "#wait:next"});
    harness->advance(0.3);
    // Five entries, the picture included, take one tap each.
    for (int i = 0; i < 5; ++i) tapWindow();
    ASSERT_TRUE(wentOn());
    const std::vector<STRUCT_BACKLOG>& backlog = harness->fixture().game().backlog;
    ASSERT_EQ(backlog.size(), 2u);  // a picture writes nothing
    EXPECT_EQ(backlog[0].text, "ミナ:\n一行目");
    EXPECT_EQ(backlog[1].text, "ミナ:\n再開");
    const STRUCT_BACKLOG& line = backlog[0];
    EXPECT_EQ(line.type, STRUCT_BACKLOG::TALK);
    EXPECT_EQ(line.font, "SYSTEM/fonts/PixelMplus12Regular.ttf");
    EXPECT_FLOAT_EQ(line.scale, 0.25f);
    EXPECT_EQ(line.textColor, pf::Color3B(34, 34, 34));
    EXPECT_EQ(line.windowColor, pf::Color3B(235, 231, 215));
    EXPECT_EQ(line.frameColor, pf::Color3B(235, 231, 215));
    EXPECT_EQ(line.alignment, STRUCT_BACKLOG::LEFT);
}

TEST_F(TalkTest, ANewWindowWritesTheBacklogAgain) {
    // Everything up to the second talk is asynchronous, so no tap is needed. The first window
    // closes with the backlog switched off, and the new one must not take that over. Its line is
    // already written while the entry still waits for its tap.
    run({says("書かない", "バックログ追記:しない\n非同期:する") + "#トーク:終了\n非同期:する", says("新しい窓"), "#wait"});
    const std::vector<STRUCT_BACKLOG>& backlog = harness->fixture().game().backlog;
    ASSERT_EQ(backlog.size(), 1u);
    EXPECT_EQ(backlog[0].text, "ミナ:\n新しい窓");
}

TEST_F(TalkTest, AReadMarkEntryMarksEveryRightCellOfItsTag) {
    // Three cells carry the tag q, but the third has no 位置:右 and gets no mark. The last entry
    // names a tag that no cell has, so it marks nothing.
    run({says("見た？", "位置:右\nタグ:q\n非同期:する") + says("見てね", "位置:右\nタグ:q\n非同期:する") +
             says("うん", "タグ:q\n非同期:する") + "#トーク:\nタグ:q\n既読:既読\n非同期:する" +
             "#トーク:\nタグ:nobody\n既読:既読",
         "#wait:next"});
    std::vector<std::string> marks;
    for (pf::Node* item : window()->listView->getItems()) {
        // The mark is a direct child of the cell, so the cell's tag lookup finds it and cells
        // without one are passed over.
        if (auto* mark = dynamic_cast<pf::Label*>(item->getChildByTag(TalkWindow::TAG_READ_MARK)))
            marks.push_back(mark->getString());
    }
    EXPECT_EQ(marks, (Lines{"既読", "既読"}));
    EXPECT_FALSE(wentOn());  // the keyless last entry waits for its tap
}

TEST_F(TalkTest, AHashInsideATextStartsAKeylessEntryThatWaitsForItsTap) {
    run({says("一番#目だよ"), "#wait:next"});
    // The text ends before the "#"; what follows is an entry of its own that has no icon, name or
    // text and so adds no cell.
    EXPECT_EQ(cells(), Lines{"一番"});
    harness->advance(0.3);
    tapWindow();  // to the keyless "#目だよ"
    EXPECT_FALSE(wentOn());
    EXPECT_EQ(cells(), Lines{"一番"});
    tapWindow();
    EXPECT_TRUE(wentOn());
}

TEST_F(TalkTest, TitlesNamesAndTextsShowTheirPlaceholdersExpanded) {
    run({says("%who%、こんにちは", "\nタイトル:%who%との話\nタイトルアイコン:title.png", "%who%"), "#wait"});
    EXPECT_EQ(cells(), Lines{"ユウ、こんにちは"});
    const pf::Layer* bar = window()->titleBar->contentLayer;
    const auto* title = dynamic_cast<const pf::Label*>(bar->getChildByTag(TalkWindow::TAG_TITLE_LABEL));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "ユウとの話");
    EXPECT_NE(bar->getChildByTag(TalkWindow::TAG_TITLE_ICON), nullptr);
    // The backlog keeps the expanded text too, for the name as well as for what is said.
    EXPECT_EQ(harness->fixture().game().backlog.back().text, "ユウ:\nユウ、こんにちは");
}

TEST_F(TalkTest, EntriesThatCannotShowACellStillWaitAndTheTalkGoesOn) {
    struct Case {
        const char* label;
        std::string entry;
        const char* log;  // "" for an entry that drops nothing
    };
    const std::vector<Case> cases = {
        {"no icon", "#トーク:\n名前:ミナ\nテキスト:\nやあ", "without icon or name"},
        {"no name", "#トーク:\nアイコン:icon.png\nテキスト:\nやあ", "without icon or name"},
        {"an icon that does not load", "#トーク:\nアイコン:nothing.png\n名前:ミナ\nテキスト:\nやあ", "does not load"},
        {"a picture that does not load", "#トーク:\nアイコン:icon.png\n名前:ミナ\n画像:nothing.png", "does not load"},
        {"neither text nor picture", "#トーク:\nアイコン:icon.png\n名前:ミナ", "says nothing"},
        {"only a title", "#トーク:\n\nタイトル:題", ""},
    };
    for (const Case& c : cases) {
        // Each entry opens the window and waits for one tap even though no cell appears, so a
        // faulty entry cannot rush the script past the player or hold it for good.
        run({c.entry, "#wait:next"});
        ASSERT_NE(window(), nullptr) << c.label;
        EXPECT_TRUE(cells().empty()) << c.label;
        EXPECT_FALSE(wentOn()) << c.label;
        // An empty string begins with its terminating zero, so the title entry skips the check of
        // the log.
        if (*c.log) {
            EXPECT_TRUE(harness->fixture().driver().logged(c.log)) << c.label;
        }
        harness->advance(0.3);
        tapWindow();
        EXPECT_TRUE(wentOn()) << c.label;
    }
}

TEST_F(TalkTest, AVeryLongTextMakesOneWideBalloonThatTheListCuts) {
    std::string text;
    for (int i = 0; i < 400; ++i) text += "話";
    // The title is just as long, so the title bar has to take an overlong text as well.
    run({says(text, "\nタイトル:" + text), "#wait"});
    ASSERT_EQ(cells().size(), 1u);
    // 400 characters stay in one balloon instead of being broken to the width of the list, so the
    // clipping checked next is what keeps it inside.
    EXPECT_GT(window()->listView->getItem(0)->getChildren().back()->getContentSize().width, 320);
    EXPECT_TRUE(window()->listView->isClippingToBounds());
}

TEST_F(TalkTest, AChoiceUnderAnOpenTalkKeepsOneSpacerUpToItsTopPanel) {
    run({says("どうする？"), "#選択肢:\nA:4\nB:4", "#wait", "#wait:after"});
    harness->advance(0.3);
    tapWindow();  // the talk line is done; the choice follows
    ASSERT_EQ(spacers().size(), 1u);
    // Two panels on the bottom band, 42 apart: the top one stands at 142 and is 44 high.
    EXPECT_FLOAT_EQ(spacers().front()->getContentSize().height, 142 + 44 - 100);
    // The list stands at its furthest offset, so the newest cell is scrolled up above the room the
    // spacer gives the panels.
    EXPECT_EQ(window()->listView->getContentOffset(), window()->listView->maxContainerOffset());
    // The choice panels draw above the talk.
    harness->advance(0.5);
    // 164 is the middle of the top panel: 142 plus half of its height of 44.
    harness->tap({160, 164});
    EXPECT_TRUE(harness->ran("#wait:after"));
    EXPECT_EQ(spacers().size(), 1u);  // stays after the tap
}

TEST_F(TalkTest, TheEndOfTheScriptClosesATalkLeftOpen) {
    // There is no end entry and no line after the talk, so nothing but the end of the script can
    // close the window.
    run({says("さようなら")});
    harness->advance(0.3);
    tapWindow();  // the last line of the script is done
    EXPECT_EQ(window(), nullptr);
    EXPECT_FALSE(field->isTalkActive);
    EXPECT_FALSE(field->isEventRunning);
}

TEST_F(TalkTest, AnEntryThatHidesTheIndicatorKeepsItsRoomEmpty) {
    run({says("静かに", "待機アニメーション表示:しない"), "#wait"});
    ASSERT_EQ(spacers().size(), 1u);
    // The spacer has its full height although the indicator is hidden, so the cells do not move
    // when it is switched off.
    EXPECT_FLOAT_EQ(spacers().front()->getContentSize().height, 36 + 20);
    EXPECT_FALSE(spacers().front()->getChildren().front()->isVisible());
}

TEST_F(TalkTest, AMessageBetweenTalkLinesIsReadOnWhileTheWindowStaysOpen) {
    run({says("一"), "#メッセージ:\nテキスト:\n途中で", says("二"), "#wait"});
    harness->advance(0.3);
    tapWindow();  // the talk line is done; the message follows
    harness->advance(1);
    ASSERT_NE(field->getMessageWindow(), nullptr);
    // The talk is not active between its lines, so the open window leaves this tap to the message.
    tapWindow();  // through the open talk window to the message
    harness->advance(0.5);
    EXPECT_EQ(field->getMessageWindow(), nullptr);
    EXPECT_EQ(cells(), (Lines{"一", "二"}));  // the next talk line in the same window
    // Just the tap on the first talk entry; the one that read the message on is not a talk tap.
    EXPECT_EQ(count(kWay), 1);
}

TEST_F(TalkTest, AJumpButtonLeavesTheTalkWithNothingLeftToWaitFor) {
    run({"#ジャンプボタン:\nスキップ:4", says("一") + says("二") + "#トーク:終了", "#wait", "#wait:target"});
    harness->advance(0.3);
    const auto* button = dynamic_cast<Window*>(field->hudLayer->getChildByTag(Dungeon::TAG_JUMP_BUTTONS));
    ASSERT_NE(button, nullptr);
    const pf::Size size = button->getContentSize();
    harness->tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
    ASSERT_TRUE(harness->ran("#wait:target"));
    // Emptied after the jump, so that an entry here could only come from the taps below.
    harness->clearTrace();
    tapWindow();
    tapWindow();
    // The window stays, but the queued entries are gone: a tap neither shows 二 nor reaches the end
    // entry that would enable the button.
    EXPECT_EQ(cells(), Lines{"一"});
    EXPECT_FALSE(window()->endItem->isEnabled());
    EXPECT_TRUE(harness->trace().empty());  // nothing moved the script on
    EXPECT_EQ(count(kWay), 0);
}
