// What the talk and user-input commands show, drawn headless over a field. The frames are kept in
// the build folder for a look by eye (talk_window.png, input_window.png); the tests check chosen
// pixels.
#include <gtest/gtest.h>

#include <string>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/graphics/Image.h"
#include "platform/widgets/EditBox.h"
#include "platform/widgets/ListView.h"
#include "present/InputWindow.h"
#include "present/TalkWindow.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ScriptHarness.h"
#include "toolkit/SystemFiles.h"

namespace {

using fixtures::pixelAt;

// A point inside a node's box on the screen, `inset` from its left edge, at half its height.
pf::Vec2 insideLeft(const pf::Node& node, float inset) {
    const pf::Size size = node.getContentSize();
    return node.convertToWorldSpace({inset, size.height / 2});
}

// Row 5 of the lines, started on a drawn field with the sample's talk pictures.
class TalksDrawing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error; }
    Dungeon* run(const std::vector<std::string>& lines) {
        for (const char* file : {"image/hero.png", "image/talk_hero.png", "image/talk_traveler.png", "image/letter.png",
                                 "image/talk_title.png", sysfile::kTalkWaitingSheet})
            h.fixture().copySampleFile(file);
        h.fixture().game().map_menu_color = {40, 36, 30};
        h.addRow(5, lines, 3, 3);
        drawing.attach();
        Dungeon* field = h.enter();
        GC::initConfig();
        if (field) h.start(5);
        return field;
    }

    fixtures::GameDrawing drawing;
    testenv::ScriptHarness h;
};

std::string traveller(const std::string& keys) {
    return "#トーク:\nアイコン:talk_traveler.png\n名前:旅人\n" + keys;
}

}  // namespace

TEST_F(TalksDrawing, ATalkShowsItsTitleBalloonsOnBothSidesAPictureAndTheTypingIndicator) {
    Dungeon* field = run({traveller("\nタイトル:旅途中的相遇\nタイトルアイコン:talk_title.png\n非同期:する\nテキスト:\n你好，年青人。") +
                              "#トーク:\nアイコン:talk_hero.png\n名前:勇者\n位置:右\nタグ:q\n非同期:する\nテキスト:\n你好！你叫什么名字？" +
                              "#トーク:\nタグ:q\n既読:已看\n非同期:する" + traveller("画像:letter.png\n非同期:する") +
                              traveller("テキスト:\n信上有我的名字，\n可是被雨打湿了。"),
                          "#wait"});
    ASSERT_NE(field, nullptr);
    h.advance(1);
    const pf::Image frame = drawing.capture("talk_window.png");
    TalkWindow* window = field->getTalkWindow();
    ASSERT_NE(window, nullptr);
    // The talk area under its faint net, the bottom band in the game's menu colour.
    EXPECT_TRUE(fixtures::near(pixelAt(frame, 160, 110), {199, 194, 171, 255}, 16));
    EXPECT_TRUE(fixtures::near(pixelAt(frame, 250, 50), {40, 36, 30, 255}, 4));
    // The first balloon is light, the hero's dark.
    const pf::ListView* list = window->listView;
    auto balloonOf = [&](size_t index) { return list->getItem(index)->getChildren()[2]; };
    EXPECT_TRUE(fixtures::near(pixelAt(frame, insideLeft(*balloonOf(0), 4)), {235, 231, 215, 255}, 4));
    EXPECT_TRUE(fixtures::near(pixelAt(frame, insideLeft(*balloonOf(1), 4)), {72, 70, 58, 255}, 4));
    // The title's letters in the bar at the top.
    EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(100, 445, 120, 30)));
}

TEST_F(TalksDrawing, AQuestionShowsItsFieldOverTheBackdropAndConfirmsTheAnswerBesideItsJumpButton) {
    Dungeon* field = run({"#ユーザー入力:\n変数:%name%\nタイトル:她叫什么名字？$\n背景色:[24,40,72]\nウインドウ色:[70,50,40]\n"
                          "#ジャンプボタン:\n算了:2",
                          "#wait"});
    ASSERT_NE(field, nullptr);
    h.advance(0.1);
    auto* window = dynamic_cast<InputWindow*>(field->getChildByTag(Dungeon::TAG_TEXT_INPUT_WINDOW));
    ASSERT_NE(window, nullptr);
    auto* box = dynamic_cast<pf::EditBox*>(window->getChildByTag(InputWindow::TAG_EDIT_BOX));
    box->insertText("Mina");
    box->pressReturn();
    h.advance(0.5);
    const pf::Image frame = drawing.capture("input_window.png");
    EXPECT_TRUE(fixtures::near(pixelAt(frame, 300, 60), {24, 40, 72, 255}, 4));   // the backdrop
    EXPECT_TRUE(fixtures::near(pixelAt(frame, 300, 212), {70, 50, 40, 255}, 8));  // the confirmation
    EXPECT_TRUE(fixtures::near(pixelAt(frame, 285, 315), {70, 50, 40, 255}, 8));   // the field's inside
    EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(24, 300, 120, 30)));  // the answer typed in the field
    EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(0, 440, 80, 40)));    // the jump button in the corner
}
