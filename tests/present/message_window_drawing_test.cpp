// The message window drawn headless over a field, with the player's portrait at the left on its
// dimmed background, and with the sample elder's greeting, whose first letter the game's font
// lacks. The frames are kept as message_window.png and message_welcome.png in the build folder
// for a look by eye; the tests check chosen pixels of them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "field/Dungeon.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Label.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TestEnv.h"

namespace {

using fixtures::pixelAt;

// The first letter of a message as drawn: the frame (kept as `pngName` unless that is empty), and
// the letter's box on the screen.
struct FirstLetter {
    pf::Image frame;
    pf::Rect box;
};

FirstLetter drawMessage(fixtures::GameDrawing& drawing, const std::string& text, const std::string& pngName) {
    testenv::ScriptHarness h;
    h.addRow(5, {"#メッセージ:\nテキスト:\n" + text, "#wait"}, 3, 3);
    drawing.attach();
    Dungeon* field = h.enter();
    if (!field) return {};
    h.start(5);
    h.advance(2);
    const Window* window = field->getMessageWindow();
    const auto* label = window ? dynamic_cast<const pf::Label*>(
                                     window->contentLayer->getChildByTag(field->messageSet.textTag))
                               : nullptr;
    if (!label) return {};
    const pf::Rect& box = label->getGlyphs()[0].box;
    const pf::Vec2 low = label->convertToWorldSpace(box.origin);
    const pf::Vec2 high = label->convertToWorldSpace({box.maxX(), box.maxY()});
    return {pngName.empty() ? drawing.frame() : drawing.capture(pngName), pf::Rect(low, pf::Size(high.x - low.x, high.y - low.y))};
}

}  // namespace

// 欢 is not in the game's font; drawn from the fallback font it differs from the box that a
// letter no font has gets (a private-use letter), which is what it was drawn as before.
TEST(MessageWindowDrawing, ALetterTheGameFontLacksIsInked) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    const FirstLetter welcome = drawMessage(drawing, "欢迎来到村庄。", "message_welcome.png");
    const FirstLetter missing = drawMessage(drawing, "\U0010FFFD迎来到村庄。", "");
    ASSERT_GT(welcome.box.size.width, 0);
    const pf::Rect& box = welcome.box;
    EXPECT_TRUE(fixtures::anyLightLetter(welcome.frame, box));
    int differing = 0;
    for (int y = int(box.minY()); y < int(box.maxY()); ++y) {
        for (int x = int(box.minX()); x < int(box.maxX()); ++x) differing += pixelAt(welcome.frame, x, y) != pixelAt(missing.frame, x, y);
    }
    EXPECT_GT(differing, 10);
}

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
