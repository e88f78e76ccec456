// What the telop, choice, jump-button, confirm-dialog and novel telop commands show, drawn
// headless over a field. The frames are kept in the build folder for a look by eye (telop.png,
// choice_window.png, confirm_dialog.png, novel_telop.png); the tests check chosen pixels.
#include <gtest/gtest.h>

#include <string>

#include "field/Dungeon.h"
#include "platform/graphics/Image.h"
#include "present/NovelTelopWindow.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ScriptHarness.h"

namespace {

using fixtures::pixelAt;

// Row 5 of the lines, started on a drawn field.
class PanelsDrawing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error; }
    Dungeon* run(const std::vector<std::string>& lines) {
        h.fixture().copySampleFile("image/hero.png");
        h.addRow(5, lines, 3, 3);
        drawing.attach();
        Dungeon* field = h.enter();
        if (field) h.start(5);
        return field;
    }

    fixtures::GameDrawing drawing;
    testenv::ScriptHarness h;
};

}  // namespace

TEST_F(PanelsDrawing, ATelopDimsTheFieldAndShowsItsTextCentredAboveTheBottomBand) {
    ASSERT_NE(run({"#テロップ:\nテキスト:\n第一章\nはじまりの村", "#wait"}), nullptr);
    h.advance(3.5);
    const pf::Image frame = drawing.capture("telop.png");
    // The dark layer over the field and the bands, at 230 of 255.
    EXPECT_TRUE(fixtures::near(pixelAt(frame, 20, 150), {34, 34, 34, 255}, 24));
    // Two centred lines whose top stands at 284.
    EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(130, 262, 60, 22)));
    EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(110, 241, 100, 21)));
    EXPECT_FALSE(fixtures::anyLightLetter(frame, pf::Rect(0, 150, 80, 150)));
}

TEST_F(PanelsDrawing, ChoicesStackAboveTheBottomBandUnderTheMessageBesideTheJumpButton) {
    ASSERT_NE(run({"#ジャンプボタン:\nスキップ:5", "#メッセージ設定:\nウインドウ色:[40,60,110]", "#メッセージ:\nテキスト:\nどうする？",
                   "#選択肢:\n話を聞く:5\n村を出る:5\nやめる:5", "#wait"}),
              nullptr);
    h.advance(1);
    h.tap({160, 300});
    h.advance(0.5);
    const pf::Image frame = drawing.capture("choice_window.png");
    // The three panels in the message style's window colour, 42 apart from the band up.
    for (float y : {122.0f, 164.0f, 206.0f}) EXPECT_TRUE(fixtures::near(pixelAt(frame, 30, y), {40, 60, 110, 255}, 16)) << y;
    EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(110, 196, 100, 20)));  // the first option on top
    // The message above them, the jump button at the right edge over the lowest panel.
    EXPECT_TRUE(fixtures::near(pixelAt(frame, 300, 400), {40, 60, 110, 255}, 16));
    EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(270, 112, 50, 20)));
}

TEST_F(PanelsDrawing, AConfirmDialogAsksOverTheDimmedField) {
    ASSERT_NE(run({"#確認ダイアログ:\n背景色:[90,40,40]\nはい:2\nいいえ:\nテキスト:\n村を出ますか？", "#wait"}), nullptr);
    h.advance(0.5);
    const pf::Image frame = drawing.capture("confirm_dialog.png");
    EXPECT_TRUE(fixtures::near(pixelAt(frame, 20, 300), {90, 40, 40, 255}, 24));  // the question panel
    EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(90, 222, 140, 22)));                     // its text
    EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(70, 112, 40, 20)));                      // "是"
    EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(214, 112, 40, 20)));                     // "否"
}

TEST_F(PanelsDrawing, TheNovelTelopTypesOverTheWholeScreenWithItsCursor) {
    Dungeon* field = run({"#wait"});
    ASSERT_NE(field, nullptr);
    NovelTelopWindow* window = NovelTelopWindow::create(field, "その日、村に一通の手紙が届いた。\n差出人の名はない。");
    field->addChild(window, Dungeon::Z_WINDOW);
    window->runMessage();
    h.advance(2);
    const pf::Image frame = drawing.capture("novel_telop.png");
    EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(15, 445, 150, 20)));  // the first line at the top left
    EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(15, 424, 150, 20)));  // the second below it
}
