// The backlog window over a field, drawn headless with entries of every kind: the frame is kept as
// backlog_window.png in the build folder for a look by eye; the test checks chosen pixels of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "field/Dungeon.h"
#include "platform/graphics/Image.h"
#include "platform/widgets/ListView.h"
#include "present/BackLogWindow.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/MenuFieldFixture.h"
#include "tests/support/TestEnv.h"
#include "toolkit/Labels.h"

namespace {

constexpr pf::Color3B kWindow{34, 34, 34};
constexpr pf::Color3B kBlue{30, 60, 150};
constexpr pf::Color3B kWine{110, 30, 50};
constexpr pf::Color3B kLight{235, 231, 215};

STRUCT_BACKLOG entry(int type, const std::string& text, const pf::Color3B& window, int alignment = STRUCT_BACKLOG::LEFT) {
    return {text, CF::kRegularFontFile, kLight, 0.25f, window, kLight, type, alignment};
}

using fixtures::pixelAt;

}  // namespace

TEST(BacklogWindowDrawing, CellsShowInTheLookTheirTextsHad) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        testenv::MenuFieldFixture f;
        f.copySampleFile("image/hero.png");
        f.game().backlog = {
            entry(STRUCT_BACKLOG::MESSAGE, "村の北に古い塔がある。\n夜になると灯りがともる。", kWindow),
            entry(STRUCT_BACKLOG::CHOICE, "塔へ行く", kWindow, STRUCT_BACKLOG::CENTER),
            entry(STRUCT_BACKLOG::TELOP, "―― 第一章 ――", kWine, STRUCT_BACKLOG::CENTER),
            entry(STRUCT_BACKLOG::MESSAGE, "The door is locked.\nA cold wind blows.", kBlue),
            entry(STRUCT_BACKLOG::JUMP_BUTTON, "スキップ", kBlue, STRUCT_BACKLOG::CENTER),
            {"長老:\n気をつけて行きなさい。", CF::kRegularFontFile, {34, 34, 34}, 0.25f, kLight, kLight,
             STRUCT_BACKLOG::TALK, STRUCT_BACKLOG::LEFT},
            entry(STRUCT_BACKLOG::JUMP_BUTTON, "hero.png", kWindow, STRUCT_BACKLOG::CENTER),
        };
        drawing.attach();
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        field->popUpBacklogWindow();
        f.step(10);
        const pf::Image frame = drawing.capture("backlog_window.png");

        auto* window = dynamic_cast<BackLogWindow*>(field->getChildByTag(Dungeon::TAG_MODAL_WINDOW));
        ASSERT_NE(window, nullptr);
        const pf::ListView* list = window->listView;
        // The talk cell: light all over, scan lines darkening it a little.
        const pf::Node* talk = list->getItem(5);
        EXPECT_TRUE(fixtures::near(pixelAt(frame, talk->convertToWorldSpace({300, 10})), {235, 231, 215, 255}, 24));
        // The blue message: its own opaque background.
        const pf::Node* message = list->getItem(3);
        EXPECT_TRUE(fixtures::near(pixelAt(frame, message->convertToWorldSpace({300, 40})), {30, 60, 150, 255}, 16));
        // Lines only where the kinds change: under the jump button between a message and a talk
        // line, not under the message before the jump button.
        const pf::Vec2 buttonLine = list->getItem(4)->convertToWorldSpace({2, 0.5f});
        EXPECT_TRUE(fixtures::near(pixelAt(frame, buttonLine), {235, 231, 215, 255}, 24));
        const pf::Vec2 messageBottom = message->convertToWorldSpace({2, 0.5f});
        EXPECT_TRUE(fixtures::near(pixelAt(frame, messageBottom), {30, 60, 150, 255}, 16));
        // The bottom bar is black.
        EXPECT_TRUE(fixtures::near(pixelAt(frame, {300, 10}), {0, 0, 0, 255}));
    }
}
