// The novel telop window on its own over a field: parts typed letter by letter, bracket commands,
// the cursor after the last letter, taps, its locks and its end, which continues the script.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Label.h"
#include "present/NovelTelopWindow.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

constexpr pf::Vec2 kAnywhere{160, 240};

// A field whose row 5 waits at its first line; the window opens over it with the field as
// delegate, or with another node.
class NovelTelopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.fixture().copySampleFile("SYSTEM/sound/decision.mp3");
        h.addRow(5, {"#wait", "#after", "#wait"}, 3, 3);
        field = h.enter();
        ASSERT_NE(field, nullptr);
        h.start(5);
        h.fixture().driver().clearRecords();
    }
    NovelTelopWindow* open(const std::string& text, pf::Node* delegate = nullptr) {
        window = NovelTelopWindow::create(delegate ? delegate : field, text);
        field->addChild(window.get(), Dungeon::Z_WINDOW);
        return window.get();
    }
    std::string shown() const {
        const auto* label = dynamic_cast<const pf::Label*>(window->contentLayer->getChildByTag(window->messageSet.textTag));
        return label ? label->getString() : "<no label>";
    }
    bool cursorShown() const { return window->contentLayer->getChildByTag(window->messageSet.cursorTag) != nullptr; }
    bool isOpen() const { return window->getParent() != nullptr; }
    int decisions() {
        const Lines sounds = h.fixture().driver().soundEvents();
        return int(std::count(sounds.begin(), sounds.end(), "effect played SYSTEM/sound/decision.mp3"));
    }
    bool continued() const { return h.lines().back() == "#after"; }

    ScriptHarness h;
    Dungeon* field = nullptr;
    pf::RefPtr<NovelTelopWindow> window;  // held, so that a closed window can still be asked
};

}  // namespace

TEST_F(NovelTelopWindowTest, ANewPageCommandClearsTheWindowOnTheNextTapAndTheLastTapContinuesTheScript) {
    open("一行目。[p]二行目。");
    window->runMessage();
    EXPECT_TRUE(window->messageSet.isEffecting);
    EXPECT_FALSE(cursorShown());
    h.advance(0.5);
    EXPECT_EQ(shown(), "一行目。");
    EXPECT_TRUE(cursorShown());
    EXPECT_TRUE(window->messageSet.isNewPagePending);

    h.tap(kAnywhere);
    EXPECT_EQ(decisions(), 1);
    EXPECT_FALSE(window->messageSet.isNewPagePending);
    EXPECT_EQ(window->contentLayer->getChildrenCount(), 1u);  // the old label went; a new one types
    h.advance(0.5);
    EXPECT_EQ(shown(), "二行目。");
    EXPECT_FALSE(continued());

    h.tap(kAnywhere);
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(continued());
}

TEST_F(NovelTelopWindowTest, PartsAndBracketCommandsBuildTheTextOnOneLabelUntilANewPage) {
    struct Case {
        const char* text;
        Lines afterEachTap;  // the label's text once typed, first before any tap
    };
    const std::vector<Case> cases = {
        {"AB[x]CD", {"AB", "ABCD"}},
        {"AB[i]CD", {"AB", "ABCD"}},
        {"A[sp]B", {"A　B"}},
        {"AB[CD", {"AB", "ABCD"}},  // an unclosed bracket ends the part and is skipped
        {"A[x]\n\n\nB", {"A", "A\nB"}},
        {"A[x]\n[y]B", {"A", "AB"}},  // a lone line break is no part: the next one follows at once
    };
    for (const Case& c : cases) {
        open(c.text);
        window->runMessage();
        for (size_t i = 0; i < c.afterEachTap.size(); ++i) {
            if (i > 0) h.tap(kAnywhere);
            h.advance(1);
            EXPECT_EQ(shown(), c.afterEachTap[i]) << c.text << " " << i;
        }
        h.tap(kAnywhere);
        EXPECT_FALSE(isOpen()) << c.text;
    }
}

TEST_F(NovelTelopWindowTest, BlanksAndLineBreaksShowAtOnceAndATapDuringTypingShowsTheRest) {
    open("　\n　[p]abcdef");
    window->runMessage();
    EXPECT_EQ(shown(), "　\n　");
    EXPECT_FALSE(window->messageSet.isEffecting);
    EXPECT_TRUE(cursorShown());
    h.tap(kAnywhere);
    h.advance(0.07);
    EXPECT_EQ(shown(), "ab");
    h.tap(kAnywhere);
    EXPECT_EQ(shown(), "abcdef");
    EXPECT_FALSE(window->messageSet.isEffecting);
    EXPECT_EQ(decisions(), 1);  // the skip plays nothing
}

TEST_F(NovelTelopWindowTest, TheCursorStandsJustAfterTheLastTypedLetter) {
    open("a\nbcd");
    window->runMessage();
    std::vector<pf::Vec2> positions;
    for (int letter = 0; letter < 5; ++letter) {
        h.advance(0.03);
        positions.push_back(window->messageSet.cursorPosition);
    }
    EXPECT_LT(positions[1].y, positions[0].y);  // after the line break: the next line
    EXPECT_LT(positions[1].x, positions[0].x);
    EXPECT_LT(positions[2].x, positions[3].x);
    EXPECT_LT(positions[3].x, positions[4].x);
    const auto* label = dynamic_cast<const pf::Label*>(window->contentLayer->getChildByTag(2));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "a\nbcd");  // the probe leaves the text as typed
    EXPECT_GT(positions[4].x, label->getPositionX());
    ASSERT_TRUE(cursorShown());
    const pf::Vec2 cursor = window->contentLayer->getChildByTag(1)->getPosition();
    EXPECT_FLOAT_EQ(cursor.x, positions[4].x);
    EXPECT_NEAR(cursor.y, positions[4].y, 1);  // it bobs by a point
}

TEST_F(NovelTelopWindowTest, AutoPageGoesOnByItselfAndAPageLockRefusesTapsUntilItEnds) {
    open("A[x]B");
    window->messageSet.autoPageTime = 1;
    window->runMessage();
    h.advance(0.5);
    EXPECT_FALSE(cursorShown());
    h.advance(0.7);
    EXPECT_EQ(shown(), "AB");

    open("C[x]D");
    window->messageSet.pageLockTime = 1;
    window->runMessage();
    window->setUntouchable();
    h.advance(0.5);
    EXPECT_FALSE(cursorShown());
    h.tap(kAnywhere);
    EXPECT_EQ(shown(), "C");
    h.advance(0.6);
    EXPECT_TRUE(cursorShown());
    h.tap(kAnywhere);
    h.advance(0.5);
    EXPECT_EQ(shown(), "CD");
}

TEST_F(NovelTelopWindowTest, TapsBeforeItRunsDoNothingAndAnotherDelegateContinuesNothing) {
    pf::Node* other = pf::Node::create();
    field->addChild(other);
    open("A", other);
    h.tap(kAnywhere);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(decisions(), 0);
    window->runMessage();
    h.advance(0.1);
    h.tap(kAnywhere);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(continued());
}
