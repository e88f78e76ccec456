// The message window drawn headless over a field, with the player's portrait at the left on its
// dimmed background. The frame is kept as message_window.png in the build folder for a look by
// eye; the test checks chosen pixels of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "field/Dungeon.h"
#include "platform/graphics/Image.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TestEnv.h"

using fixtures::pixelAt;

TEST(MessageWindowDrawing, TheWindowTypesItsTextAtTheTopBesideThePortrait) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        testenv::ScriptHarness h;
        h.fixture().copySampleFile("image/hero.png");
        h.addRow(5, {"#メッセージ:\n立ち絵:0\n立ち絵向き:右1\n立ち絵位置:左\nウインドウ色:[20,40,90]\nウインドウ透明:255\n"
                     "テキスト:\nこんにちは、旅の人。\nHello, traveller.\n三行目です。",
                     "#wait"},
                 3, 3);
        drawing.attach();
        Dungeon* field = h.enter();
        ASSERT_NE(field, nullptr);
        h.start(5);
        h.advance(2);
        const pf::Image frame = drawing.capture("message_window.png");

        // The window's own colour inside its frame, at the top of the screen.
        EXPECT_TRUE(fixtures::near(pixelAt(frame, 300, 400), {20, 40, 90, 255}, 12));
        // Letters of the first line near the text origin.
        EXPECT_TRUE(fixtures::anyLightLetter(frame, pf::Rect(15, 450, 120, 16)));
        // The portrait stands at the left, over the dimmed field; the right of the field is dimmed only.
        const pf::Color4B portrait = pixelAt(frame, 48, 240);
        const pf::Color4B dimmed = pixelAt(frame, 300, 200);
        EXPECT_NE(portrait, dimmed);
    }
}
