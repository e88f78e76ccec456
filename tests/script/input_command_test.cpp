// The user-input command: its keys and their defaults, the title up to "$", the jump button in
// the top-left corner above the window, and the ways the question ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/widgets/EditBox.h"
#include "present/InputWindow.h"
#include "tests/support/RowFixture.h"
#include "toolkit/Window.h"

namespace {

using Lines = std::vector<std::string>;

// Adds access to the open question on top of the row fixture, whose run() plays the given lines
// and which supplies field and harness. The helpers look the nodes up again at each call, so they
// follow a window that has been replaced or closed.
class InputCommandTest : public testenv::RowFixture {
protected:
    // Null when no question is open. The edit box, the title and confirm() use the result
    // unchecked, so they need an open window.
    InputWindow* window() const {
        return dynamic_cast<InputWindow*>(field->getChildByTag(Dungeon::TAG_TEXT_INPUT_WINDOW));
    }
    pf::EditBox* box() const { return dynamic_cast<pf::EditBox*>(window()->getChildByTag(InputWindow::TAG_EDIT_BOX)); }
    std::string title() const {
        // The title is the first label of the window.
        for (pf::Node* child : window()->getChildren()) {
            if (auto* label = dynamic_cast<pf::Label*>(child)) return label->getString();
        }
        return "<none>";
    }
    // The button hangs on the HUD layer and not in the window, which is why its drawing place
    // depends on that layer.
    Window* jumpButton() const { return dynamic_cast<Window*>(field->hudLayer->getChildByTag(Dungeon::TAG_JUMP_BUTTONS)); }
    // Where the child stands among the field's children in drawing order.
    size_t drawingPlace(const pf::Node* child) const {
        // A child that is not on the field gets the place after the last one and would seem to be
        // drawn on top, so pass only nodes known to be there.
        const auto& order = field->sortedChildren();
        return size_t(std::find(order.begin(), order.end(), child) - order.begin());
    }
    // Plays an answer from start to finish: the text goes into the box, the return key ends the
    // typing, and decision() then confirms and closes the window. Time is advanced in between, as
    // the window is driven by the clock. Do not use a window pointer fetched earlier after this.
    void confirm(const std::string& text) {
        harness->advance(0.02);
        box()->setText(text);
        box()->pressReturn();
        harness->advance(0.25);
        window()->decision();
    }
};

}  // namespace

TEST_F(InputCommandTest, KeysGiveTheWindowItsQuestionAndLooksWithTheirDefaults) {
    struct Case {
        const char* label;
        std::string keys;
        InputWindow::STRUCT_INPUT_SET expected;
    };
    InputWindow::STRUCT_INPUT_SET all;
    all.variableName = "%名前%";
    all.maxLength = 6;
    all.defaultText = "勇者";
    all.textColor = {1, 2, 3};
    all.placeholder = "名前";
    all.placeholderColor = {4, 5, 6};
    all.titleColor = {7, 8, 9};
    all.backdropColor = {10, 11, 12};
    all.backdropOpacity = 100;
    all.windowColor = {13, 14, 15};
    all.windowOpacity = 150;
    all.allowEmpty = true;
    // Out-of-range numbers wrap into a byte and are not clamped: 300 becomes 300 - 256 = 44, -1
    // becomes 255 and 256 becomes 0. A length that is no number becomes 0. Any field not set here
    // keeps the struct's default.
    InputWindow::STRUCT_INPUT_SET odd;
    odd.maxLength = 0;
    odd.textColor = {44, 255, 0};
    odd.backdropOpacity = 44;
    odd.windowOpacity = 255;
    // The first case compares against an untouched struct, so its member defaults are the
    // command's defaults. In the last one, "はい" is not the word that allows an empty answer, so
    // that setting stays as it was.
    const std::vector<Case> cases = {
        {"nothing but the keyword", "", {}},
        {"every key",
         "変数:%名前%\n最大文字数:6\nデフォルト文字:勇者\n文字色:[1,2,3]\nプレースホルダー:名前\nプレースホルダー色:[4,5,6]\n"
         "タイトル色:[7,8,9]\n背景色:[10,11,12]\n背景透明:100\nウインドウ色:[13,14,15]\nウインドウ透明:150\n未入力許可:する",
         all},
        {"numbers that are none, colours and opacities out of range",
         "最大文字数:abc\n文字色:[300,-1,256]\n背景透明:300\nウインドウ透明:-1\n未入力許可:はい", odd},
    };
    for (const Case& c : cases) {
        run({"#ユーザー入力:\n" + c.keys, "#wait"});
        const InputWindow* shown = window();
        ASSERT_NE(shown, nullptr) << c.label;
        const InputWindow::STRUCT_INPUT_SET& e = c.expected;
        EXPECT_EQ(shown->variableName, e.variableName) << c.label;
        EXPECT_EQ(shown->maxLength, e.maxLength) << c.label;
        EXPECT_EQ(shown->defaultText, e.defaultText) << c.label;
        EXPECT_EQ(shown->textColor, e.textColor) << c.label;
        EXPECT_EQ(shown->titleColor, e.titleColor) << c.label;
        EXPECT_EQ(shown->windowColor, pf::Color4B(e.windowColor, e.windowOpacity)) << c.label;
        EXPECT_EQ(shown->allowEmpty, e.allowEmpty) << c.label;
        // The backdrop is the window node's own colour and opacity, whereas the colour of the
        // panel is kept in windowColor together with its opacity.
        EXPECT_EQ(shown->getColor(), e.backdropColor) << c.label;
        EXPECT_EQ(shown->getOpacity(), e.backdropOpacity) << c.label;
        EXPECT_EQ(box()->getPlaceHolder(), e.placeholder) << c.label;
        EXPECT_EQ(box()->getPlaceholderLabel()->getTextColor(), pf::Color4B(e.placeholderColor, 255)) << c.label;
        EXPECT_EQ(shown->getLocalZOrder(), Dungeon::Z_WINDOW) << c.label;
        EXPECT_EQ(shown->getContentSize(), pf::Size(320, 480)) << c.label;
    }
}

TEST_F(InputCommandTest, TheTitleRunsToItsDollarOrToTheEndOfTheQuestion) {
    struct Case {
        std::string line;
        std::string title;
    };
    // Without a "$" the title runs on over the following keys and stops only before the next
    // block. With no title at all, a full-width space stands in.
    const std::vector<Case> cases = {
        {"#ユーザー入力:\nタイトル:あなたの\n名前は？$\n変数:%a%", "あなたの\n名前は？"},
        {"#ユーザー入力:\nタイトル:名前\n変数:%a%", "名前\n変数:%a%"},
        {"#ユーザー入力:\nタイトル:名前\n変数:%a%\n#ジャンプボタン:\nやめる:1", "名前\n変数:%a%\n"},
        {"#ユーザー入力:", "　"},
    };
    for (const Case& c : cases) {
        run({c.line, "#wait"});
        EXPECT_EQ(title(), c.title) << c.line;
        // The keys are still read even where the title has swallowed their text, so the variable
        // is known in both forms.
        if (c.line.find("変数:") != std::string::npos) {
            EXPECT_EQ(window()->variableName, "%a%") << c.line;
        }
    }
}

TEST_F(InputCommandTest, TheQuestionWaitsForItsAnswerWhichIsStoredBeforeTheNextLine) {
    run({"#ユーザー入力:\n変数:%名前%", "#wait:next"});
    harness->advance(2);
    // Two seconds without an answer change nothing, as the question has no time limit within them.
    EXPECT_FALSE(harness->ran("#wait:next"));
    confirm("mina");
    // The half-width letters typed in are stored as their full-width forms.
    EXPECT_EQ(CF::getVariable("%名前%"), "ｍｉｎａ");
    EXPECT_TRUE(harness->ran("#wait:next"));
    EXPECT_EQ(window(), nullptr);
}

TEST_F(InputCommandTest, AJumpButtonRestsTopLeftAboveTheWindowAndItsTapLeavesTheVariableAlone) {
    // The old value is put in before the script starts, so that a tap on the button can be seen to
    // leave it untouched.
    run({"#ユーザー入力:\n変数:%名前%\n#ジャンプボタン:\nやめる:3", "#wait", "#wait:jumped"}, [](testenv::ScriptHarness& h) {
        h.fixture().game().variables = {{"%名前%", "旧名"}};
    });
    Window* button = jumpButton();
    ASSERT_NE(button, nullptr);
    // The whole HUD layer is raised above the window; otherwise the window would cover the button.
    EXPECT_GT(drawingPlace(field->hudLayer), drawingPlace(window()));
    const pf::Size size = button->getContentSize();
    // The button starts one full width outside the left edge, with its top at the screen height of
    // 480.
    EXPECT_EQ(button->getPosition(), pf::Vec2(-size.width, 480 - size.height));
    harness->advance(0.1);
    // At rest it sits further left than 0 by its border and margin, so that its left frame lies
    // off the screen.
    const float rest = -float(button->param.border + button->param.margin);
    EXPECT_EQ(button->getPosition(), pf::Vec2(rest, 480 - size.height));

    harness->tap(button->convertToWorldSpace({size.width / 2, size.height / 2}));
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(harness->ran("#wait:jumped"));
    EXPECT_EQ(CF::getVariable("%名前%"), "旧名");
}

TEST_F(InputCommandTest, ConfirmingTheAnswerTakesTheJumpButtonAway) {
    run({"#ユーザー入力:\n変数:%名前%\n#ジャンプボタン:\nやめる:3", "#wait:next", "#wait"});
    confirm("a");
    EXPECT_EQ(jumpButton(), nullptr);
    EXPECT_TRUE(harness->ran("#wait:next"));
}

TEST_F(InputCommandTest, WithoutAButtonEntryTheHudStaysBelowTheWindow) {
    // The three lines stand for a block without entries, no block at all, and an entry that lacks
    // its colon and line number. None of them may create a button.
    for (const std::string line : {"#ユーザー入力:\n変数:%a%\n#ジャンプボタン:", "#ユーザー入力:\n変数:%a%",
                                   "#ユーザー入力:\n#ジャンプボタン:\nやめる"}) {
        run({line, "#wait"});
        EXPECT_EQ(jumpButton(), nullptr) << line;
        if (line.ends_with("#ジャンプボタン:")) {
            EXPECT_LT(drawingPlace(field->hudLayer), drawingPlace(window())) << line;
        }
    }
}

TEST_F(InputCommandTest, AnEarlierJumpButtonMovesIntoTheCornerAndTheAnswerRemovesIt) {
    // A line without "#ジャンプボタン:" hands itself over whole, which names no button.
    run({"#ジャンプボタン:\nスキップ:4", "#ユーザー入力:\n変数:%a%", "#wait:next", "#wait"});
    ASSERT_NE(jumpButton(), nullptr);
    harness->advance(0.1);
    // A negative x is the mark of the corner position, where border and margin hang over the left
    // edge.
    EXPECT_LT(jumpButton()->getPositionX(), 0);
    confirm("b");
    EXPECT_EQ(jumpButton(), nullptr);
}

TEST_F(InputCommandTest, TheEndOfTheScriptTakesTheWindowAway) {
    run({"#ユーザー入力:\n変数:%a%", "#wait"});
    ASSERT_NE(window(), nullptr);
    // The script ends with the question still open and unanswered. The window has to go, the edit
    // box has to give up its editing state, and nothing may be stored in the variable.
    field->endEvent();
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(pf::EditBox::getEditingBox(), nullptr);
    EXPECT_TRUE(CF::getVariable("%a%").empty());
}
