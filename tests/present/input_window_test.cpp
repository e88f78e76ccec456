// The input window: the text check with its conversion table, the cut and the letter check,
// the kept-letter filter, and the typing, confirmation and error flows through the edit box.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/widgets/EditBox.h"
#include "present/InputWindow.h"
#include "tests/support/RowFixture.h"
#include "tests/support/TreeDump.h"
#include "toolkit/Window.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

constexpr const char* kDecision = "SYSTEM/sound/decision.mp3";
constexpr const char* kCancel = "SYSTEM/sound/cancel.mp3";

// Every printable ASCII sign from "!" to "}", and the half-width katakana of the table.
std::string printableSigns() {
    std::string signs;
    // Runs from 0x21 to 0x7D, 93 signs. The blank just before and the tilde just after are left
    // out because the table has no entry for them; both have refused cases of their own.
    for (char sign = '!'; sign <= '}'; ++sign) signs += sign;
    return signs;
}
// Matches printableSigns() position by position. A fixed offset from ASCII could not produce it:
// the hyphen becomes ー and the square brackets become 【 and 】.
constexpr const char* kFullWidthSigns =
    "！”＃＄％＆’（）＊＋，ー．／０１２３４５６７８９：；＜＝＞？＠ＡＢＣＤＥＦＧＨＩＪＫＬＭＮＯＰＱＲＳＴＵＶＷＸＹＺ【＼】＾＿｀"
    "ａｂｃｄｅｆｇｈｉｊｋｌｍｎｏｐｑｒｓｔｕｖｗｘｙｚ｛｜｝";
// Pairs with kFullWidthKana letter by letter, the two voicing marks included. The small ｧ and the
// long mark ｰ are not in it; they pass through unchanged in a case of their own.
constexpr const char* kHalfWidthKana = "ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜｦﾝﾞﾟ";
constexpr const char* kFullWidthKana = "アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヲン゛゜";

// A field whose row 5 waits; the window opens over it with the field as its opener.
class InputWindowTest : public testenv::RowFixture {
protected:
    InputWindow* open(InputWindow::STRUCT_INPUT_SET set = {}, bool fieldOpens = true) {
        // The script stands at the first #wait while the window is open, so #wait:after runs only
        // when the window makes the field go on.
        run({"#wait", "#wait:after"});
        if (set.variableName.empty()) set.variableName = "%名前%";
        window = InputWindow::create(fieldOpens ? field : nullptr, field->visibleSize, set);
        // Even a window without an opener becomes a child of the field under this tag, so isOpen()
        // works for both kinds.
        field->addChild(window, Dungeon::Z_WINDOW, Dungeon::TAG_TEXT_INPUT_WINDOW);
        harness->advance(0.02);  // the keyboard opens
        return window;
    }
    pf::EditBox* box() const { return dynamic_cast<pf::EditBox*>(window->getChildByTag(InputWindow::TAG_EDIT_BOX)); }
    void answer(const std::string& text) {
        box()->setText(text);
        box()->pressReturn();
        // The panel appears within 0.02 s of the return key and has unfolded by 0.22 s, so after
        // 0.25 s it has its full size and press() can hit a button.
        harness->advance(0.25);  // the panel is up
    }
    // Null when no confirmation is open, and also while an answered one shrinks away, since that
    // one no longer has the tag. panelTexts() and press() use the result unchecked, so a
    // confirmation must be open when they are called.
    Window* panel() const { return dynamic_cast<Window*>(window->getChildByTag(InputWindow::TAG_CONFIRM_PANEL)); }
    Lines panelTexts() const {
        Lines texts;
        for (pf::Node* child : panel()->contentLayer->getChildren()) {
            if (auto* label = dynamic_cast<pf::Label*>(child)) texts.push_back(label->getString());
        }
        return texts;
    }
    // "是" (0) or "否" (1) of the open confirmation, tapped.
    void press(size_t button) {
        // The way down leads from the panel's content layer to the button bar, a Window of its
        // own, and to the menu in the bar's background layer. The item's position is relative to
        // its parent and has to become a world position for the tap.
        for (pf::Node* child : panel()->contentLayer->getChildren()) {
            auto* bar = dynamic_cast<Window*>(child);
            if (!bar) continue;
            for (pf::Node* node : bar->backgroundLayer->getChildren()) {
                if (auto* menu = dynamic_cast<pf::Menu*>(node)) {
                    const pf::MenuItem* item = menu->getItems().at(button);
                    harness->tap(item->getParent()->convertToWorldSpace(item->getPosition()));
                    // The tap can take the panel or the whole window out of the scene, so the
                    // loops must not go on over its children.
                    return;
                }
            }
        }
        ADD_FAILURE() << "no button bar";
    }
    int count(const char* sound) const {
        const Lines played = effectsPlayed();
        return int(std::count(played.begin(), played.end(), sound));
    }
    bool isOpen() const { return field->getChildByTag(Dungeon::TAG_TEXT_INPUT_WINDOW) != nullptr; }

    // Held by the field as its child. After an accepted answer the window has left the field, so
    // box(), panel(), answer() and press() must not be used until open() has set a new one.
    InputWindow* window = nullptr;
};

}  // namespace

TEST_F(InputWindowTest, TheTextBecomesFullWidthIsCutToTheMaximumAndMustBeThreeByteLetters) {
    struct Case {
        const char* label;
        int maxLength;
        std::string typed;
        std::string decent;  // "" for a refused text
    };
    // The maximum counts letters, not bytes, and the cut comes before the letter check: "あい う"
    // with a maximum of 2 loses its blank and passes. A byte length divisible by three is not
    // enough, as "ééé" with 6 bytes shows. The last byte cases have the three-byte shape but
    // encode U+D800 and an overlong "/".
    const std::vector<Case> cases = {
        {"ASCII letters become full-width", 18, "abc", "ａｂｃ"},
        {"every sign of the table", -1, printableSigns(), kFullWidthSigns},
        {"the yen sign and the bullet", 18, "¥•", "￥・"},
        {"half-width katakana, voicing marks apart", -1, kHalfWidthKana, kFullWidthKana},
        {"ka and the voicing mark stay two letters", 18, "ｶﾞ", "カ゛"},
        {"letters without an entry stay as they are", 18, "ｧｰ", "ｧｰ"},
        {"an ASCII blank is refused", 18, "a b", ""},
        {"a tilde has no entry", 18, "a~", ""},
        {"full-width blanks are letters", 18, "　　", "　　"},
        {"ASCII blanks alone are refused", 18, "   ", ""},
        {"hiragana cut to three", 3, "あいうえ", "あいう"},
        {"ASCII cut to three after the table", 3, "abcd", "ａｂｃ"},
        {"a blank beyond the maximum is cut away", 2, "あい う", "あい"},
        {"a maximum of 0 cuts everything", 0, "あい", ""},
        {"a line break is refused", 18, "あ\n", ""},
        {"a control byte is refused", 18, "\x01あい", ""},
        {"one four-byte letter is refused", 18, "😀", ""},
        {"three four-byte letters are refused though 12 bytes", 18, "😀😀😀", ""},
        {"three two-byte letters are refused though 6 bytes", 18, "ééé", ""},
        {"one two-byte letter is refused", 18, "é", ""},
        {"a text ending in a two-byte letter is refused", 18, "あいé", ""},
        {"a text ending in a four-byte letter is refused", 18, "あい😀", ""},
        {"a cut inside a letter cannot happen", 2, "éあい", ""},
        {"broken UTF-8 is refused", 18, "\xE3\x81\xE3\x81\xE3\x81", ""},
        {"a surrogate is refused", 18, "\xED\xA0\x80", ""},
        {"an overlong form is refused", 18, "\xE0\x80\xAF", ""},
        {"an empty text", 18, "", ""},
    };
    open();
    for (const Case& c : cases) {
        // getDecentString() reads the maximum at each call, so one window serves all the cases.
        window->maxLength = c.maxLength;
        EXPECT_EQ(window->getDecentString(c.typed), c.decent) << c.label;
    }
    window->maxLength = -1;
    EXPECT_EQ(window->getDecentString(std::string(30, 'x')).size(), 30u * 3);  // no cut below 0
}

TEST_F(InputWindowTest, ExclusionKanjiKeepsTheListedLettersOfAWholeThreeByteText) {
    struct Case {
        std::string text;
        std::string kept;
    };
    // Kanji drop out one by one while kana, the full-width signs and marks such as ♪ stay. A text
    // with a letter of another byte length gives nothing at all, even if it holds あ. An empty
    // result can therefore also mean that only kanji were given.
    const std::vector<Case> cases = {
        {"あ漢字カ", "あカ"},
        {kFullWidthSigns, kFullWidthSigns},
        {"ひらがなカタカナ、。", "ひらがなカタカナ、。"},
        {"ゐゑヰヱヴヵ♪★", "ゐゑヰヱヴヵ♪★"},
        {"あ漢a", ""},   // 7 bytes
        {"名前", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(InputWindow::exclusionKanji(c.text), c.kept) << c.text;
}

TEST_F(InputWindowTest, TheWindowShowsTitleFieldAndNoteAndOpensTheKeyboard) {
    InputWindow::STRUCT_INPUT_SET set;
    set.title = "名前は？";
    set.titleColor = {10, 20, 30};
    set.textColor = {40, 50, 60};
    set.placeholder = "ここに";
    set.placeholderColor = {1, 2, 3};
    set.backdropColor = {70, 80, 90};
    set.backdropOpacity = 100;
    set.windowColor = {5, 6, 7};
    set.windowOpacity = 200;
    set.maxLength = 6;
    // open() is not used here because it already advances the time, and the keyboard has to be
    // seen closed first.
    run({"#wait"});
    window = InputWindow::create(field, field->visibleSize, set);
    field->addChild(window, Dungeon::Z_WINDOW, Dungeon::TAG_TEXT_INPUT_WINDOW);
    EXPECT_FALSE(box()->isEditing());  // a moment later
    harness->advance(0.02);
    EXPECT_TRUE(box()->isEditing());
    testenv::expectTree(window, R"(
        InputWindow size=320,480 color=70,80,90 opacity=100
          ColorLayer pos=160,315 size=276,46 anchor=0.5,0.5 color=5,6,7 opacity=200
          Label pos=160,382 scale=0.25 color=10,20,30 text="名前は？"
          Label scale=0.188 color=10,20,30 text="※　无法使用特殊文字　"
          EditBox tag=1 z=1 pos=160,315 size=280,50
    )", {.maxDepth = 1});
    EXPECT_EQ(box()->getMaxLength(), 6);
    EXPECT_EQ(box()->getReturnType(), pf::EditBox::ReturnType::Done);
    EXPECT_EQ(box()->getPlaceHolder(), "ここに");
    EXPECT_EQ(box()->getPlaceholderLabel()->getTextColor(), pf::Color4B(1, 2, 3, 255));
    EXPECT_FLOAT_EQ(box()->getPlaceholderLabel()->getFontSize(), 20);
    EXPECT_EQ(box()->getTextLabel()->getFontFile(), "SYSTEM/fonts/PixelMplus12Regular.ttf");
    // The note stands 4 below the field.
    const pf::Node* note = window->getChildren()[3];
    // The box is centred at 315 and 50 high, so its lower edge lies at 290. The note's height
    // counts at its scale of 0.1875, which the tree above prints as 0.188.
    EXPECT_FLOAT_EQ(note->getPositionY(), 315 - 25 - note->getContentSize().height * 0.1875f - 4);
}

TEST_F(InputWindowTest, AUsableAnswerIsConfirmedAndStoredAndTheScriptGoesOn) {
    open();
    // Jump buttons are put up so that the test can see them taken away when the script goes on.
    field->doJumpButton("#ジャンプボタン:\nやめる:1");
    answer("abc");
    EXPECT_EQ(box()->getText(), "ａｂｃ");
    ASSERT_NE(panel(), nullptr);
    EXPECT_EQ(panelTexts(), (Lines{"ａｂｃ", "确定吗？"}));
    EXPECT_EQ(panel()->getPosition(), pf::Vec2(-10, 110));
    EXPECT_EQ(panel()->getContentSize(), pf::Size(340, 120));
    EXPECT_EQ(count(kDecision), 1);
    // Storing the variable, closing the window and continuing the script are all expected from
    // this tap, with no further advance.
    press(0);
    EXPECT_EQ(CF::getVariable("%名前%"), "ａｂｃ");
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(harness->ran("#wait:after"));
    EXPECT_EQ(field->hudLayer->getChildByTag(Dungeon::TAG_JUMP_BUTTONS), nullptr);
    EXPECT_EQ(count(kDecision), 2);
}

TEST_F(InputWindowTest, TheConfirmationUnfoldsAfterAMoment) {
    open();
    // answer() would run past the unfolding, so the text and the return key are given by hand.
    box()->setText("a");
    box()->pressReturn();
    EXPECT_EQ(panel(), nullptr);
    harness->advance(0.02);
    ASSERT_NE(panel(), nullptr);
    EXPECT_FLOAT_EQ(panel()->getScaleY(), 0);
    harness->advance(0.1);
    EXPECT_LT(panel()->getScaleY(), 0.2f);
    harness->advance(0.1);
    EXPECT_FLOAT_EQ(panel()->getScaleY(), 1);
}

TEST_F(InputWindowTest, NoReopensTheKeyboardAndThePanelShrinksAway) {
    open();
    answer("あ");
    press(1);
    EXPECT_FALSE(box()->isEditing());
    harness->advance(0.02);
    EXPECT_TRUE(box()->isEditing());
    EXPECT_EQ(panel(), nullptr);  // on its way out, no longer the open one
    EXPECT_EQ(count(kDecision), 2);  // the confirmation, then its shrinking
    harness->advance(0.15);
    // The four left are the window's own parts: the colour layer, the title, the note and the edit
    // box.
    EXPECT_EQ(window->getChildren().size(), 4u);  // gone
    EXPECT_TRUE(CF::getVariable("%名前%").empty());
    EXPECT_FALSE(harness->ran("#wait:after"));
}

TEST_F(InputWindowTest, TypingAgainWhileAConfirmationShowsReplacesItWithTwoSounds) {
    open();
    answer("あ");
    ASSERT_EQ(count(kDecision), 1);
    box()->openKeyboard();  // a tap on the field
    box()->setText("い");
    box()->pressReturn();
    harness->advance(0.02);  // the old panel still shrinks
    // One sound came with the first confirmation; the shrinking of the old panel and the opening
    // of the new one add one each.
    EXPECT_EQ(count(kDecision), 3);
    int tagged = 0;
    // Both panels are children at this moment. If the old one kept its tag, panel() could find it
    // instead of the new one.
    for (pf::Node* child : window->getChildren()) tagged += child->getTag() == InputWindow::TAG_CONFIRM_PANEL;
    EXPECT_EQ(tagged, 1);
    harness->advance(0.25);
    EXPECT_EQ(panelTexts().front(), "い");
    press(1);  // "否" takes the new panel away
    harness->advance(0.2);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(InputWindowTest, EmptyOrUnusableAnswersFallBackToTheDefaultOrTheErrorPanel) {
    struct Case {
        const char* label;
        std::string defaultText;
        bool allowEmpty;
        std::string typed;
        std::string confirmed;  // "<error>" for the error panel
    };
    // An unusable text counts as an empty one. The default is taken first if there is one, then
    // allowEmpty lets "" through, and only when neither helps does the error panel come.
    const std::vector<Case> cases = {
        {"empty, no default", "", false, "", "<error>"},
        {"unusable, no default", "", false, "😀", "<error>"},
        {"empty, with a default", "勇者", false, "", "勇者"},
        {"unusable, with a default", "勇者", false, "a b", "勇者"},
        {"empty allowed, no default", "", true, "", ""},
        {"empty allowed, the default wins", "勇者", true, "", "勇者"},
    };
    for (const Case& c : cases) {
        InputWindow::STRUCT_INPUT_SET set;
        set.defaultText = c.defaultText;
        set.allowEmpty = c.allowEmpty;
        open(set);
        answer(c.typed);
        // The same count of 1 is expected in every case, so the test relies on the run() inside
        // open() to start the list of sounds afresh.
        EXPECT_EQ(count(kDecision), 1) << c.label;
        if (c.confirmed == "<error>") {
            EXPECT_EQ(panel(), nullptr) << c.label;
            ASSERT_NE(window->getChildByTag(InputWindow::TAG_ERROR_LAYER), nullptr) << c.label;
            continue;
        }
        ASSERT_NE(panel(), nullptr) << c.label;
        EXPECT_EQ(panelTexts().front(), c.confirmed) << c.label;
        // An unset variable also reads as empty, so without an old value the case that confirms ""
        // could not show that anything was stored.
        CF::setVariable("%名前%", "old");
        press(0);
        EXPECT_EQ(CF::getVariable("%名前%"), c.confirmed) << c.label;
        EXPECT_TRUE(harness->ran("#wait:after")) << c.label;
    }
}

TEST_F(InputWindowTest, ATapOnTheErrorPanelTakesItAwayAndReopensTheKeyboard) {
    open();
    answer("");
    pf::Node* error = window->getChildByTag(InputWindow::TAG_ERROR_LAYER);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getContentSize(), pf::Size(320, 480));
    EXPECT_EQ(error->getOpacity(), 128);
    EXPECT_NE(testenv::dumpTree(error).find("该文字无效。"), std::string::npos);
    // The layer covers the whole 320 by 480 window, so a tap near a corner, away from the message,
    // must work too.
    harness->tap({40, 40});
    EXPECT_EQ(window->getChildByTag(InputWindow::TAG_ERROR_LAYER), nullptr);
    EXPECT_EQ(count(kCancel), 1);
    harness->advance(0.02);
    EXPECT_TRUE(box()->isEditing());
}

TEST_F(InputWindowTest, WithoutAFieldOpenerTheAnswerIsStoredAndNothingGoesOn) {
    // Only the opener is missing: the window still lies in the field, stores the answer and
    // closes, but has no field to continue.
    open({}, false);
    answer("x");
    press(0);
    EXPECT_EQ(CF::getVariable("%名前%"), "ｘ");
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(harness->ran("#wait:after"));
}

TEST_F(InputWindowTest, ANameTheStoreIgnoresStillLetsTheScriptGoOn) {
    InputWindow::STRUCT_INPUT_SET set;
    // The store ignores a name without the % signs. The script must go on all the same, or it
    // would stay at the first #wait with the window already answered.
    set.variableName = "名前";  // no delimiters
    open(set);
    answer("y");
    press(0);
    EXPECT_TRUE(CF::getVariable("%名前%").empty());
    EXPECT_TRUE(harness->ran("#wait:after"));
}
