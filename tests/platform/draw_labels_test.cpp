// Pixel tests of labels: ink inside the letter boxes, colours, outline, letters on their own.
#include <filesystem>

#include "platform/graphics/Label.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/TestEnv.h"

using fixtures::near;
using pf::Color4B;
using pf::Label;

namespace {

// SetUp packages a system font under this path, and the labels ask for the same path; the two must
// stay equal or the labels find no font.
constexpr const char* kFont = "fonts/text.ttf";
// "一" is one horizontal stroke: the middle of its box is ink in any font that has it.
constexpr const char* kStroke = "一";
constexpr Color4B kBlack{0, 0, 0, 255};

class LabelDrawing : public fixtures::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // This has to come after the base set-up and before the first label is made, since the
        // labels load their font by this name.
        packageSystemFontAs(kFont);
    }

    // The large default size makes a single stroke several pixels thick, so a sample in its middle
    // is solid ink and not a softened edge. The scene holds the label once it is added.
    Label* addLabel(const std::string& text, float size = 120) {
        Label* label = Label::createWithTTF(text, kFont, size);
        label->setPosition(160, 240);
        scene->addChild(label);
        return label;
    }
    // The middle of letter i's box, in the scene.
    static pf::Vec2 middleOf(const Label* label, size_t i) {
        // The glyph box is in the label's own space, so its middle is converted before it can be
        // used as a sampling point. The index must be that of an existing glyph, as nothing checks
        // it here.
        const pf::Rect& box = label->getGlyphs()[i].box;
        return label->convertToWorldSpace({box.midX(), box.midY()});
    }
    static pf::Rect worldBoxOf(const Label* label, size_t i) {
        const pf::Rect& box = label->getGlyphs()[i].box;
        // Only the origin is converted while the size is taken over unchanged, so the result is
        // right just as long as the label is neither scaled nor rotated. The tests here only move
        // it.
        const pf::Vec2 low = label->convertToWorldSpace(box.origin);
        return {low, box.size};
    }
};

TEST_F(LabelDrawing, InkFillsTheLetterBoxInTextColourTimesNodeColour) {
    Label* label = addLabel(kStroke);
    label->setTextColor(Color4B(255, 255, 0, 255));
    // Yellow text times a magenta node leaves the one channel both have: 255 x 255 / 255 red, 255
    // x 0 green and 0 x 255 blue. If either colour were ignored, the sample would be yellow or
    // magenta.
    label->setColor(pf::Color3B(255, 0, 255));
    const pf::Image frame = drawFrame();
    const pf::Vec2 middle = middleOf(label, 0);
    EXPECT_TRUE(near(at(frame, middle.x, middle.y), {255, 0, 0, 255}));
    const pf::Rect box = worldBoxOf(label, 0);
    // The samples keep three pixels away from the box so that soft edges cannot touch them.
    EXPECT_TRUE(near(at(frame, box.minX() - 3, middle.y), kBlack)) << "left of the box";
    EXPECT_TRUE(near(at(frame, box.maxX() + 3, middle.y), kBlack)) << "right of the box";
    EXPECT_TRUE(near(at(frame, middle.x, box.maxY() + 3), kBlack)) << "above the box";
    EXPECT_TRUE(near(at(frame, middle.x, box.minY() - 3), kBlack)) << "below the box";
}

// Above the stroke's ink the outline shows, in its own colour, within its size.
TEST_F(LabelDrawing, OutlineSurroundsTheInk) {
    Label* label = addLabel(kStroke);
    label->enableOutline(Color4B(255, 0, 0, 255), 4);
    const pf::Image frame = drawFrame();
    const pf::Vec2 middle = middleOf(label, 0);
    // The climb below starts from ink, so a middle that is not white must end the test here; the
    // samples that follow would otherwise be measured from the wrong place.
    ASSERT_TRUE(near(at(frame, middle.x, middle.y), {255, 255, 255, 255}));
    // y climbs one pixel at a time to the first one that is no longer white. The cap of 60 ends
    // the search even if white never stops, and the tolerance of 40 still counts a slightly soft
    // edge as ink.
    float y = middle.y;
    while (y < middle.y + 60 && near(at(frame, middle.x, y), {255, 255, 255, 255}, 40)) ++y;
    // The outline is 4 wide and starts about where the ink ends, so y + 2 falls inside it and y +
    // 7 is clear of it with room for soft edges.
    EXPECT_TRUE(near(at(frame, middle.x, y + 2), {255, 0, 0, 255}, 40)) << "the outline above the ink at " << y;
    EXPECT_TRUE(near(at(frame, middle.x, y + 7), kBlack, 40)) << "and no further than its size";
}

TEST_F(LabelDrawing, OneLetterChangesAlone) {
    // One of the two strokes has to become a std::string first, because two character pointers
    // cannot be added.
    Label* label = addLabel(std::string(kStroke) + kStroke);
    // The sampling points are taken before anything is changed, so all three frames are compared
    // at the same places.
    const pf::Vec2 first = middleOf(label, 0), second = middleOf(label, 1);
    const pf::Rect secondBox = worldBoxOf(label, 1);
    // This point lies 0.3 of the box height above the box: empty at natural size, covered once the
    // letter is three times as tall.
    const float aboveBox = secondBox.maxY() + secondBox.size.height * 0.3f;
    const pf::Image before = drawFrame();
    EXPECT_TRUE(near(at(before, second.x, second.y), {255, 255, 255, 255}));
    EXPECT_TRUE(near(at(before, second.x, aboveBox), kBlack));

    label->getLetter(1)->setScaleY(3);
    label->getLetter(0)->setColor(pf::Color3B(0, 255, 0));
    const pf::Image scaled = drawFrame();
    EXPECT_TRUE(near(at(scaled, second.x, aboveBox), {255, 255, 255, 255})) << "the scaled letter reaches higher";
    EXPECT_TRUE(near(at(scaled, first.x, first.y), {0, 255, 0, 255})) << "the first letter only changes colour";

    // Nothing lies behind the label, so hiding the letter leaves black where its ink was.
    label->getLetter(1)->setVisible(false);
    EXPECT_TRUE(near(at(drawFrame(), second.x, second.y), kBlack));
}

TEST_F(LabelDrawing, MissingFontKeepsTheFallbackSizeAndDrawsNothing) {
    Label* label = Label::createWithTTF("ABC", "fonts/absent.ttf", 20);
    scene->addChild(label);
    drawFrame();
    // The width of 30 equals three letters at half the font size of 20, so layout around the label
    // still gets a usable size although there is no glyph to measure.
    EXPECT_FLOAT_EQ(label->getContentSize().width, 30);
    EXPECT_EQ(renderer().stats().drawCalls, 0u);
    // The list is compared as a whole: making the label and then drawing it must report the
    // missing file once, not once for each use.
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"missing file:fonts/absent.ttf"});
}

// Fifty short labels of one font share a glyph page, so they cost a draw call together.
TEST_F(LabelDrawing, LabelsOfOneFontBatchTogether) {
    for (int i = 0; i < 50; ++i) {
        // The texts differ in their numbers, so the labels have to share a draw call through their
        // glyph page and not through being equal.
        Label* label = Label::createWithTTF("Hp " + std::to_string(i), kFont, 12);
        // Five columns and ten rows keep the labels on the 320 x 480 screen: label 7 stands at x =
        // 40 + 2 x 60 = 160 and y = 20 + 1 x 40 = 60, and the last one at (280, 380). The division
        // must stay an integer one or the rows become slopes.
        label->setPosition(40 + (i % 5) * 60, 20 + (i / 5) * 40);
        scene->addChild(label);
    }
    drawFrame();
    EXPECT_EQ(renderer().stats().drawCalls, 1u);
}

}  // namespace
