// The edit box: the one keyboard and what it types, the delegate's reports, what shows, and a
// delegate that removes the box from inside a report.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Label.h"
#include "platform/widgets/EditBox.h"
#include "tests/platform/RunningTreeFixture.h"
#include "tests/support/TestEnv.h"

using pf::EditBox;

namespace {

using Reports = std::vector<std::string>;

// Writes "<name> <report>" for every report; the return may run a test's own step.
class RecordingDelegate : public pf::EditBoxDelegate {
public:
    // The report list is held by reference, so several delegates can append to one list and the
    // order of reports between boxes can be compared. The list must outlive the delegate.
    RecordingDelegate(std::string name, Reports& reports) : name_(std::move(name)), reports_(reports) {}
    void editBoxEditingDidBegin(EditBox*) override { reports_.push_back(name_ + " began"); }
    void editBoxEditingDidEnd(EditBox*) override { reports_.push_back(name_ + " ended"); }
    void editBoxTextChanged(EditBox*, const std::string& text) override { reports_.push_back(name_ + " text " + text); }
    // The report is written before onReturn runs, so it is in the list even when the step takes
    // the box out of the scene. The box is not touched again here after the step.
    void editBoxReturn(EditBox* box) override {
        reports_.push_back(name_ + " return " + box->getText());
        if (onReturn) onReturn(box);
    }
    // Empty unless a test sets it. Calling an empty std::function throws, hence the check before
    // the call.
    std::function<void(EditBox*)> onReturn;

private:
    std::string name_;
    Reports& reports_;
};

class EditBoxTest : public RunningTreeFixture {
protected:
    // A 200 x 40 box centred at (x, 100) in the running scene.
    EditBox* addBox(RecordingDelegate& delegate, float x = 160) {
        EditBox* box = EditBox::create({200, 40}, pf::Node::create());
        box->setFont(testenv::kSystemFontFile, 20);
        box->setPlaceholderFont(testenv::kSystemFontFile, 20);
        box->setDelegate(&delegate);
        box->setPosition(x, 100);
        root->addChild(box);
        return box;
    }

    // Declared before both delegates because they bind to it: members are built in this order and
    // destroyed in reverse, so the list is there for as long as either delegate is.
    Reports reports;
    RecordingDelegate first{"first", reports};
    RecordingDelegate second{"second", reports};
};

}  // namespace

TEST_F(EditBoxTest, ATapOnTheBoxOpensTheKeyboardAndATapBesideItDoesNot) {
    EditBox* box = addBox(first);
    play.tap({30, 100});  // left of the box's 60..260
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(reports.empty());
    // The box is 40 high around y 100, so it covers 80..120, and (70, 110) lies inside on both
    // axes.
    play.tap({70, 110});
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(EditBox::getEditingBox(), box);
    play.tap({70, 110});  // already open: no second report
    EXPECT_EQ(reports, Reports{"first began"});
}

TEST_F(EditBoxTest, OneKeyboardServesOneBoxAtATime) {
    EditBox* a = addBox(first, 110);
    EditBox* b = addBox(second, 210);
    a->openKeyboard();
    // Opening b ends the editing of a first, which is why "first ended" stands before "second
    // began" in the list.
    b->openKeyboard();
    EXPECT_FALSE(a->isEditing());
    EXPECT_TRUE(b->isEditing());
    a->insertText("x");  // the keyboard no longer types into a
    b->insertText("y");
    EXPECT_EQ(reports, (Reports{"first began", "first ended", "second began", "second text y"}));
    EXPECT_EQ(a->getText(), "");
}

TEST_F(EditBoxTest, TheKeyboardTypesWithinTheModeAndTheMaximumInLetters) {
    struct Case {
        const char* label;
        EditBox::InputMode mode;
        // Zero sets no limit: the first case types six letters and keeps them all.
        int maxLength;
        std::string typed;
        std::string text;
    };
    // Worked through for the second case: "あいうえ" is four letters of three bytes each, and a
    // maximum of 3 keeps three letters, which is nine bytes. In the mixed case a, é, 😀 and あ take
    // 1, 2, 4 and 3 bytes but fill the maximum of 4, so only the b is dropped.
    const std::vector<Case> cases = {
        {"any number of letters", EditBox::InputMode::SingleLine, 0, "名前はアリス", "名前はアリス"},
        {"the maximum counts letters, not bytes", EditBox::InputMode::SingleLine, 3, "あいうえ", "あいう"},
        {"mixed widths count one each", EditBox::InputMode::SingleLine, 4, "aé😀あb", "aé😀あ"},
        {"a single line types no line break", EditBox::InputMode::SingleLine, 0, "a\nb\r", "ab"},
        {"any mode types them", EditBox::InputMode::Any, 0, "a\nb", "a\nb"},
        {"decimal keeps digits, a sign and a point", EditBox::InputMode::Decimal, 0, "-1.5e3x", "-1.53"},
    };
    for (const Case& c : cases) {
        // Each case gets a new box, so no text, mode or maximum carries over from the case before.
        EditBox* box = addBox(first);
        box->setInputMode(c.mode);
        box->setMaxLength(c.maxLength);
        box->openKeyboard();
        box->insertText(c.typed);
        EXPECT_EQ(box->getText(), c.text) << c.label;
        box->removeFromParent();
    }
}

TEST_F(EditBoxTest, DeletingTakesTheLastLetterAwayAndTypingAtTheMaximumChangesNothing) {
    EditBox* box = addBox(first);
    box->setMaxLength(2);
    box->openKeyboard();
    // Two letters in one call reach the maximum exactly and give one report with the whole text,
    // not one report per letter.
    box->insertText("あa");
    box->insertText("b");  // full: no report
    // Deleting goes by letters: first the one byte of "a", then all three bytes of "あ". Taking
    // single bytes would leave broken UTF-8 in the second report.
    box->deleteBackward();
    box->deleteBackward();
    box->deleteBackward();  // empty: no report
    EXPECT_EQ(reports, (Reports{"first began", "first text あa", "first text あ", "first text "}));
}

TEST_F(EditBoxTest, ReturnClosesTheKeyboardFirstAndCodeNeitherTypesNorReports) {
    EditBox* box = addBox(first);
    box->insertText("closed");  // no keyboard yet
    box->pressReturn();
    // Text set by code gives no report whether the keyboard is closed, as here, or open, as two
    // lines further on. The return report carries "ほし", so the second call did replace the text.
    box->setText("set by code");
    box->openKeyboard();
    box->setText("ほし");
    box->pressReturn();
    box->openKeyboard();
    // Closing by code reports only the end of editing, while pressReturn reports the end and then
    // the return.
    box->closeKeyboard();
    EXPECT_EQ(reports, (Reports{"first began", "first ended", "first return ほし", "first began", "first ended"}));
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
}

TEST_F(EditBoxTest, ThePlaceholderShowsWhileTheTextIsEmptyAndALongTextShowsItsEnd) {
    EditBox* box = addBox(first);
    box->setPlaceHolder("name");
    box->setPlaceholderFontColor({166, 166, 166});
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_FALSE(box->getTextLabel()->isVisible());
    EXPECT_EQ(box->getPlaceholderLabel()->getString(), "name");
    EXPECT_EQ(box->getPlaceholderLabel()->getTextColor(), pf::Color4B(166, 166, 166, 255));

    box->setText("short");
    EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
    EXPECT_TRUE(box->getTextLabel()->isVisible());
    EXPECT_FLOAT_EQ(box->getTextLabel()->getPositionX(), EditBox::kTextInset);

    // Sixty letters at size 20 are far wider than the 200 of the box, so the label has to start
    // left of the box, at a negative x, for its end to show.
    box->setText(std::string(60, 'w'));
    const pf::Label* label = box->getTextLabel();
    const float end = label->getPositionX() + label->getContentSize().width;
    EXPECT_LT(label->getPositionX(), 0);
    // The right end stops short of the box's edge by the inset and the caret's width, which leaves
    // room for the caret after the last letter.
    EXPECT_FLOAT_EQ(end, 200 - EditBox::kTextInset - EditBox::kCaretWidth);
}

TEST_F(EditBoxTest, TheCaretBlinksAfterTheTextWhileTheKeyboardIsOpen) {
    EditBox* box = addBox(first);
    box->setText("ab");
    EXPECT_FALSE(box->getCaret()->isVisible());
    box->openKeyboard();
    const pf::Label* label = box->getTextLabel();
    EXPECT_FLOAT_EQ(box->getCaret()->getPositionX(), label->getPositionX() + label->getContentSize().width);
    std::vector<bool> shown;
    // Each round reads the caret before it moves the clock, so the first sample is the moment of
    // opening, when the caret shows, and the next ones lie one blink time apart.
    for (int half = 0; half < 4; ++half) {
        shown.push_back(box->getCaret()->isVisible());
        director().advance(EditBox::kCaretBlinkSeconds);
    }
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, false}));
    box->pressReturn();
    director().advance(EditBox::kCaretBlinkSeconds);
    EXPECT_FALSE(box->getCaret()->isVisible());
}

TEST_F(EditBoxTest, LeavingTheSceneClosesTheKeyboardWithoutAReport) {
    EditBox* box = addBox(first);
    box->openKeyboard();
    // Unlike closeKeyboard, removal sends no "ended" report, so a delegate that counts on began
    // and ended coming in pairs does not get the second one here.
    box->removeFromParent();
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
    EXPECT_EQ(reports, Reports{"first began"});
    EditBox* outside = EditBox::create({10, 10}, nullptr);
    outside->openKeyboard();  // not in the running scene
    EXPECT_EQ(EditBox::getEditingBox(), nullptr);
}

TEST_F(EditBoxTest, ADelegateMayRemoveTheBoxWhenItHearsTheReturn) {
    EditBox* box = addBox(first);
    first.onReturn = [](EditBox* returned) { returned->removeFromParent(); };
    box->openKeyboard();
    box->insertText("ok");
    box->pressReturn();
    // Runs one frame after the box has left the tree from inside its own pressReturn, so that any
    // work still waiting for the box would come up here.
    director().stepFrame();
    EXPECT_EQ(reports.back(), "first return ok");
    EXPECT_TRUE(root->getChildren().empty());
}
