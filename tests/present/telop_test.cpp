// Telops on the virtual clock: the layer and page fades, refused taps, the closing fades and the
// late continue step, auto pages, appended and kept telops, and the peek at the next line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "tests/support/RowFixture.h"

namespace {

using Lines = std::vector<std::string>;

// A point above the bottom band, so the tap lands on the field where the telop is shown.
constexpr pf::Vec2 kFieldPoint{160, 200};

// Times are seconds since the start of the row.
class TelopTest : public testenv::RowFixture {
protected:
    // Moves the clock to a time counted from the row's start, so the tests can be read as a
    // timeline. A time already past advances by 0, never backwards.
    void at(double seconds) { harness->advance(std::max(0.0, seconds - secondsSinceStart())); }
    void tap() { harness->tap(kFieldPoint); }

    pf::Node* layer() const { return field->hudLayer->getChildByTag(Dungeon::TAG_TELOP_LAYER); }
    // Gives the layer's labels in child order, the older page first, and an empty list when there
    // is no telop layer. A page that is still fading out is included.
    std::vector<pf::Label*> texts() const {
        std::vector<pf::Label*> found;
        if (pf::Node* l = layer()) {
            for (pf::Node* child : l->getChildren()) {
                if (auto* label = dynamic_cast<pf::Label*>(child)) found.push_back(label);
            }
        }
        return found;
    }
    Lines shownTexts() const {
        Lines strings;
        for (const pf::Label* label : texts()) strings.push_back(label->getString());
        return strings;
    }
    bool ran(const std::string& line) const { return ranCount(line) > 0; }
    const std::vector<STRUCT_BACKLOG>& backlog() const { return harness->fixture().game().backlog; }
};

}  // namespace

TEST_F(TelopTest, TheDefaultStyleFadesTheLayerThenTheTextAndClosesTwoAndAHalfSecondsAfterTheTap) {
    run({"#テロップ:\nテキスト:\n第一章", "#after", "#wait"});
    ASSERT_NE(layer(), nullptr);
    EXPECT_EQ(layer()->getPosition(), pf::Vec2(0, 0));
    EXPECT_EQ(layer()->getContentSize(), pf::Size(320, 480));
    EXPECT_EQ(layer()->getColor(), pf::Color3B(34, 34, 34));
    EXPECT_TRUE(field->telopSet.isTelopRunning);
    EXPECT_NE(field->getActionByTag(Dungeon::ACTION_TAG_SCRIPT_WAIT), nullptr);  // the first page's delay

    struct Check {
        double time;
        int layerOpacity;  // -1: not checked
        // A third value, -2, stands for a text partly faded in, with its opacity strictly between
        // 0 and 255.
        int textOpacity;   // -1: no text yet
        bool fading;
    };
    // The layer takes 2 s to reach 230, so it is at 115 after 1 s. The text then exists at opacity
    // 0 for 0.5 s and fades in over another 0.5 s, which makes it full at 3 s and ends the effect.
    for (const Check& c : {Check{1.0, 115, -1, true}, Check{1.95, -1, -1, true}, Check{2.05, 230, 0, true},
                           Check{2.45, 230, 0, true}, Check{2.75, 230, -2, true}, Check{3.05, 230, 255, false}}) {
        at(c.time);
        if (c.layerOpacity >= 0) EXPECT_NEAR(layer()->getOpacity(), c.layerOpacity, 3) << c.time;
        if (c.textOpacity == -1) {
            EXPECT_TRUE(texts().empty()) << c.time;
        } else {
            ASSERT_EQ(texts().size(), 1u) << c.time;
            if (c.textOpacity >= 0) {
                EXPECT_EQ(texts().front()->getOpacity(), c.textOpacity) << c.time;
            } else {
                EXPECT_GT(texts().front()->getOpacity(), 0) << c.time;
                EXPECT_LT(texts().front()->getOpacity(), 255) << c.time;
            }
        }
        EXPECT_EQ(field->telopSet.isEffecting, c.fading) << c.time;
        if (c.fading) tap();  // refused while anything fades
        EXPECT_FALSE(ran("#after")) << c.time;
    }
    const pf::Label* text = texts().front();
    EXPECT_EQ(text->getString(), "第一章");
    EXPECT_EQ(text->getTag(), 2);
    EXPECT_EQ(text->getAnchorPoint(), pf::Vec2(0.5f, 1));
    EXPECT_EQ(text->getPosition(), pf::Vec2(160, 284));  // 184 above the bottom band
    ASSERT_EQ(backlog().size(), 1u);
    EXPECT_EQ(backlog().front().type, STRUCT_BACKLOG::TELOP);
    EXPECT_EQ(backlog().front().alignment, STRUCT_BACKLOG::CENTER);

    at(4);
    tap();
    EXPECT_TRUE(field->telopSet.isEffecting);
    // After the tap at 4 s the text fades for 0.5 s, until 4.5, and the layer follows for 2 s,
    // until 6.5. Half-way through that, at 5.5, the layer is back at 115. The next line has to
    // wait for both.
    at(4.45);
    EXPECT_EQ(texts().size(), 1u);
    EXPECT_NEAR(layer()->getOpacity(), 230, 3);
    at(4.55);
    EXPECT_TRUE(texts().empty());  // faded out and removed
    at(5.5);
    EXPECT_NEAR(layer()->getOpacity(), 115, 3);
    at(6.45);
    EXPECT_FALSE(ran("#after"));
    EXPECT_TRUE(field->telopSet.isTelopRunning);
    at(6.55);
    EXPECT_TRUE(ran("#after"));
    EXPECT_EQ(layer(), nullptr);
    EXPECT_FALSE(field->telopSet.isTelopRunning || field->telopSet.isEffecting || field->isTouchLocked);
}

TEST_F(TelopTest, ATapOnAShownPageFadesItOutAndTheNextOneInWithoutASound) {
    // A page holds three lines, so the fourth one, d, starts a second page.
    run({"#テロップ:\nスピード:0.2\n背景表示:0.1\nテキスト:\na\nb\nc\nd", "#after", "#wait"});
    // What was recorded before this point is dropped, so the sound check further down concerns the
    // page turn.
    harness->fixture().driver().clearRecords();
    at(1);
    EXPECT_EQ(shownTexts(), (Lines{"a\nb\nc"}));
    tap();
    // The index moves on within the tap itself, before either page has finished its fade.
    EXPECT_EQ(field->telopSet.pageIndex, 2);
    EXPECT_EQ(shownTexts(), (Lines{"a\nb\nc", "d"}));  // the old page fades while the new one waits
    at(2);
    EXPECT_EQ(shownTexts(), (Lines{"d"}));
    EXPECT_TRUE(effectsPlayed().empty());
    ASSERT_EQ(backlog().size(), 2u);
    EXPECT_EQ(backlog()[1].text, "d");
    tap();
    at(3);
    EXPECT_TRUE(ran("#after"));
}

TEST_F(TelopTest, AutoPageFadesEachPageInLongerTurnsByItselfAndRefusesTapsUntilClosed) {
    // The blank lines count towards the three lines of a page, so a page with just "a" on it is
    // followed by one with "b".
    run({"#テロップ:\n自動改ページ:3\n背景表示:1\nテキスト:\na\n\n\nb", "#after", "#wait"});
    EXPECT_TRUE(field->isTouchLocked);
    at(3.4);  // the layer by 1 s, the wait by 0.5 s, and the fade-in of 3.5 s
    EXPECT_EQ(field->telopSet.pageIndex, 1);
    tap();
    EXPECT_EQ(field->telopSet.pageIndex, 1);
    // The first page is done at 1 + 0.5 + 3.5 = 5 s, and the second comes by itself. That one ends
    // at 9 s, and the closing fades of 0.5 s and 1 s bring the end to 10.5 s.
    at(5.1);
    EXPECT_EQ(field->telopSet.pageIndex, 2);
    EXPECT_EQ(shownTexts().back(), "b");
    at(8.9);  // the second page's 4 s, then the closing 0.5 + 1 s
    EXPECT_FALSE(ran("#after"));
    EXPECT_TRUE(field->isTouchLocked);
    at(10.6);
    EXPECT_TRUE(ran("#after"));
    EXPECT_FALSE(field->isTouchLocked);
}

TEST_F(TelopTest, AKeptTelopGoesOnAtOnceAndTheAppendedOneAddsBelowItWithoutALayerFade) {
    run({"#テロップ:\n背景表示:0.5\nテキスト:\nAB\nC", "#テロップ:\n追記:する\nテキスト:\nD", "#after", "#wait"});
    EXPECT_TRUE(field->telopSet.isKeepLayer);
    at(2);
    tap();  // the last page of a kept telop: the next line runs within the tap
    EXPECT_TRUE(ran("#テロップ:\n追記:する\nテキスト:\nD"));
    // The tap has already started the second telop, and no appending line follows that one, so the
    // flag is down again.
    EXPECT_FALSE(field->telopSet.isKeepLayer);
    harness->fixture().step(1);  // the open layer shows the first page at the next frame
    // The appended label lies over the first one, with a space for each letter already shown: two
    // for AB and one for C. That puts D right behind C. The backlog has no such overlay and holds
    // the joined text in a single entry.
    EXPECT_EQ(shownTexts(), (Lines{"AB\nC", "  \n D"}));
    EXPECT_EQ(texts().back()->getTag(), 3);
    ASSERT_EQ(backlog().size(), 1u);
    EXPECT_EQ(backlog().front().text, "AB\nCD");

    at(4);
    tap();
    at(7);
    EXPECT_TRUE(ran("#after"));
    EXPECT_EQ(layer(), nullptr);
}

TEST_F(TelopTest, TheLastPageOfAKeptTelopReplacesThePageBeforeIt) {
    run({"#テロップ:\n背景表示:0.1\nテキスト:\na\n\n\nb", "#テロップ:\n追記:する\nテキスト:\nc", "#wait"});
    at(1.5);
    tap();
    at(3);
    // Keeping a telop holds on to its last page alone; "a" still fades out when "b" takes its
    // place.
    EXPECT_EQ(shownTexts(), (Lines{"b"}));
}

TEST_F(TelopTest, ThePeekReadsTheNextLinesAppendKeyAsTheStyleReaderDoes) {
    struct Case {
        const char* next;  // "" for a last line
        bool kept;
    };
    // The value must be する once the spaces around it are gone, so するよ fails. The first such key
    // decides, which is why しない wins over a later する. The command is not looked at: the key counts
    // even in a message's text.
    for (const Case& c : {Case{"#テロップ:\n追記:する\nテキスト:\nb", true}, Case{"#テロップ:\n追記: する \nテキスト:\nb", true},
                          Case{"#メッセージ:\nテキスト:\n追記:する", true}, Case{"#テロップ:\n追記:するよ", false},
                          Case{"#テロップ:\n追記:しない\nテキスト:\n追記:する", false}, Case{"", false}}) {
        Lines lines = {"#テロップ:\nテキスト:\na"};
        // An empty case adds nothing, so the telop is the last line of the row and there is no
        // next line to peek at.
        if (*c.next) lines.push_back(c.next);
        run(lines);
        EXPECT_EQ(field->telopSet.isKeepLayer, c.kept) << c.next;
    }
}

TEST_F(TelopTest, ATelopWithoutAPageGoesOnAtOnceIsNotRunningAndKeepsItsKeys) {
    for (const char* telop : {"#テロップ:", "#テロップ:\n背景表示:7\nテキスト:\n\n\n\n"}) {
        run({telop, "#wait"});
        EXPECT_EQ(harness->lines(), (Lines{telop, "#wait"})) << telop;
        EXPECT_EQ(layer(), nullptr) << telop;
        EXPECT_FALSE(field->telopSet.isTelopRunning) << telop;
        tap();
        harness->fixture().driver().runFrames(2);
        EXPECT_EQ(field->currentLine, 1) << telop;
    }
    // No telop was closed here, so nothing has undone the second line's key and its 7 is still in
    // place.
    EXPECT_FLOAT_EQ(field->telopSet.backgroundTime, 7);
}

TEST_F(TelopTest, TheLinesKeysShapeTheTelopAndItsBacklogEntryAndAreUndoneAtTheEnd) {
    run({"#テロップ設定:\nスピード:0.4", "#テロップ:\n文字揃え:左\nウインドウ色:[10,20,30]\nウインドウ透明:300\n文字色:[200,0,0]\n"
         "文字サイズ:2\nスピード:0.2\n背景表示:0.5\nテキスト:\nlong line\nab", "#after", "#wait"});
    at(1.5);
    EXPECT_EQ(layer()->getColor(), pf::Color3B(10, 20, 30));
    // 300 does not fit in the single byte of an opacity, so 256 drops out and 44 is left.
    EXPECT_EQ(layer()->getOpacity(), 44);
    ASSERT_EQ(texts().size(), 1u);
    const pf::Label* text = texts().front();
    EXPECT_EQ(text->getHorizontalAlignment(), pf::TextAlign::Left);
    EXPECT_EQ(text->getColor(), pf::Color3B(200, 0, 0));
    EXPECT_FLOAT_EQ(text->getScaleX(), 0.5f);
    EXPECT_EQ(text->getPosition(), pf::Vec2(160, 284));  // the block stays centred
    ASSERT_EQ(backlog().size(), 1u);
    EXPECT_EQ(backlog().front().alignment, STRUCT_BACKLOG::LEFT);
    EXPECT_EQ(backlog().front().textColor, pf::Color3B(200, 0, 0));
    EXPECT_EQ(backlog().front().windowColor, pf::Color3B(10, 20, 30));
    // The line's own keys are undone within this tap, before the closing fades have run.
    tap();
    EXPECT_FLOAT_EQ(field->telopSet.fadeUnit, 0.4f);  // the setting row's unit, not the line's
    EXPECT_EQ(field->telopSet.alignment, 1);
}

TEST_F(TelopTest, APageLockRefusesTapsForItsTimeButNotOnceTheScriptHasEnded) {
    run({"#テロップ:\n改ページ禁止:2\n背景表示:0.1\nスピード:0.2\nテキスト:\na", "#after", "#wait"});
    // The page is fully shown by 0.1 + 0.2 + 0.2 = 0.5 s, so at 1 s nothing but the lock can
    // refuse the tap.
    at(1);
    EXPECT_TRUE(field->isTouchLocked);
    tap();
    EXPECT_EQ(texts().size(), 1u);
    at(2.1);
    EXPECT_FALSE(field->isTouchLocked);

    run({"#テロップ:\n改ページ禁止:2\nテキスト:\na", "#after", "#wait"});
    // The row ends while its 2 s lock is still pending. When that time runs out, it must not clear
    // a touch lock that by then belongs to something else.
    field->endEvent();
    field->isTouchLocked = true;  // as a later wait would hold it
    at(3);
    EXPECT_TRUE(field->isTouchLocked);
}
