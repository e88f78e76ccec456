// The caption band drawn headless over the bottom menu band: black from edge to edge, with the
// caption in black letters outlined in white at its top-left. The frame is kept as
// caption_band.png in the build folder for a look by eye; the test checks chosen pixels of it.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Image.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/script/CommandRow.h"
#include "tests/support/TestEnv.h"

namespace {

bool isBlack(const pf::Color4B& c) { return c.r <= 16 && c.g <= 16 && c.b <= 16; }
bool isWhite(const pf::Color4B& c) { return c.r >= 200 && c.g >= 200 && c.b >= 200; }

// How many pixels of the scene rectangle (origin bottom-left) are of the kind.
int countIn(const pf::Image& frame, const pf::Rect& box, bool (*kind)(const pf::Color4B&)) {
    int count = 0;
    for (int y = int(box.origin.y); y < int(box.origin.y + box.size.height); ++y) {
        for (int x = int(box.origin.x); x < int(box.origin.x + box.size.width); ++x) {
            count += kind(fixtures::pixelAt(frame, x, y)) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

TEST(CaptionBandDrawing, TheBandCoversTheBottomBandWithAnOutlinedCaption) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        testenv::Played p(false);
        drawing.attach();
        ASSERT_NE(p.field = p.h.enter(), nullptr);
        const pf::Rect caption(0, 76, 160, 24);  // the label's corner of the band
        const pf::Rect rightEnd(200, 0, 120, 70);
        const pf::Rect frameLine(200, 94, 120, 6);  // the bottom band's top edge
        p.h.advance(0.1);
        const pf::Image before = drawing.frame();

        ASSERT_TRUE(p.run("#文字列追加:村の入口 Village"));
        p.h.advance(0.5);
        const pf::Image frame = drawing.capture("caption_band.png");

        EXPECT_EQ(countIn(frame, rightEnd, isBlack), int(rightEnd.size.width * rightEnd.size.height));
        EXPECT_GT(countIn(frame, caption, isWhite), 100);
        EXPECT_GT(countIn(frame, caption, isBlack), 100);
        // The band lies over the bottom band's frame line.
        EXPECT_LT(countIn(before, frameLine, isBlack), int(frameLine.size.width * frameLine.size.height));
        EXPECT_EQ(countIn(frame, frameLine, isBlack), int(frameLine.size.width * frameLine.size.height));
    }
}
