/*
 * Builds window panels and inspects the nodes and parameters they end up with: which frame is
 * chosen, how large the background becomes, where separator lines go and which parts a frame
 * colour reaches. The parts are found by tag among the children of the background layer, where the
 * frame and the separator lines share one tag and the scan lines have another. The frame is picked
 * while the panel is created, so the tests that take pictures out of the atlas do so before they
 * build it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics/NineSlice.h"
#include "platform/graphics/SpriteBatch.h"
#include "platform/services/Log.h"
#include "tests/toolkit/WidgetFixture.h"
#include "toolkit/BackGround.h"
#include "toolkit/Window.h"

using pf::Color3B;
using pf::Rect;
using pf::Size;
using pf::Vec2;

namespace {

const pf::Color4B kBody(34, 34, 34, 240);
// The colour a frame reports until setFrameColor is called.
const Color3B kUntinted(235, 231, 215);

Window* panel(Window::Frame kind, float width = 200, float height = 100) {
    return Window::create(kBody, width, height, kind);
}

// Returns the frame itself as well as the separator lines, in child order. The tests rely on that
// order when they take back() as the line added last, which is valid only once a frame or a line
// exists.
std::vector<pf::Node*> frameTagged(const Window* window) {
    std::vector<pf::Node*> nodes;
    for (pf::Node* child : window->backgroundLayer->getChildren()) {
        if (child->getTag() == Window::Tags::FRAME) nodes.push_back(child);
    }
    return nodes;
}

// Null if no child has the tag or if it is of another type, so callers assert on the result before
// using it.
const BackGround* scanLines(const Window* window) {
    return dynamic_cast<const BackGround*>(window->backgroundLayer->getChildByTag(Window::Tags::CUSTOM));
}

// The kind is a plain int so that the table can hold values no enumerator is shown for, such as
// -1, and cast them when the panel is made.
struct KindCase {
    int kind;
    const char* frameName;
    int border;
};

}  // namespace

using WindowTest = WidgetTest;

// Only kind 1 gives the thin frame with its border of 2. An unknown kind is drawn thick but still
// kept as passed in param.frame. Margin, cap insets and text origin come out the same for either
// border.
TEST_F(WindowTest, EveryKindButOneDrawsTheThickFrame) {
    for (const KindCase& c : std::vector<KindCase>{{0, "frame/1.png", 4}, {1, "frame/2.png", 2},
                                                   {2, "frame/1.png", 4}, {-1, "frame/1.png", 4}}) {
        SCOPED_TRACE(c.kind);
        Window* window = panel(Window::Frame(c.kind), 200, 100);
        EXPECT_EQ(window->param.frame, c.kind) << "the kind passed is kept";
        EXPECT_EQ(window->param.frameName, c.frameName);
        EXPECT_EQ(window->param.border, c.border);
        EXPECT_EQ(window->param.margin, 2);
        EXPECT_EQ(window->param.capInsets, Rect(10, 10, 10, 10));
        EXPECT_EQ(window->param.textOrigin, Vec2(15, 86));
        auto* frame = dynamic_cast<pf::NineSlice*>(window->backgroundLayer->getChildByTag(Window::Tags::FRAME));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->getSpriteFrame(), pf::SpriteFrameCache::instance().getSpriteFrame(c.frameName));
    }
}

TEST_F(WindowTest, FrameColourTintsTheFrameAndItsLinesButNotTheScanLines) {
    Window* window = panel(Window::FRAME_THIN);
    EXPECT_EQ(window->getFrameColor(), kUntinted);
    window->addHorizontalLine({196, 2}, {0, 50});
    EXPECT_EQ(frameTagged(window).back()->getColor(), kUntinted) << "a line takes the frame's colour";

    window->setFrameColor({200, 40, 40});
    EXPECT_EQ(window->getFrameColor(), Color3B(200, 40, 40));
    for (const pf::Node* node : frameTagged(window)) EXPECT_EQ(node->getColor(), Color3B(200, 40, 40));
    window->addVerticalLine({2, 96}, {100, 0});
    EXPECT_EQ(frameTagged(window).back()->getColor(), Color3B(200, 40, 40)) << "a later line takes the colour now";
    // The frame, the horizontal line and the vertical line.
    EXPECT_EQ(frameTagged(window).size(), 3u);

    const BackGround* lines = scanLines(window);
    ASSERT_NE(lines, nullptr);
    // An empty batch would let the loop below pass without checking a single tile.
    ASSERT_GT(lines->batchNode->getChildrenCount(), 0u);
    for (const pf::Node* tile : lines->batchNode->getChildren()) {
        EXPECT_EQ(tile->getColor(), Color3B(0, 0, 0));
        EXPECT_EQ(tile->getOpacity(), 16);
    }
    // The body keeps its own colour too; the tint goes to the nodes with the frame's tag.
    EXPECT_EQ(window->backgroundLayer->getColor(), kBody.rgb());
}

// With a margin of 2 a line asked to be 196 long becomes 196 - 3 x 2 = 190, and one of 96 becomes
// 90, while the thickness stays. The point (0, 60) turns into position (2, 58): in by 2 along the
// line and back by 2 across it. For the upright line (120, 0) turns into (118, 2) in the same way.
TEST_F(WindowTest, SeparatorsAreThreeMarginsShorterAndHangFromTheirPoint) {
    Window* window = panel(Window::FRAME_THIN, 200, 100);
    window->addHorizontalLine({196, 2}, {0, 60});
    const pf::Node* across = frameTagged(window).back();
    EXPECT_EQ(across->getContentSize(), Size(190, 2));
    EXPECT_EQ(across->getPosition(), Vec2(2, 58));
    EXPECT_EQ(across->getLocalZOrder(), Window::Zs::FRAME);
    EXPECT_EQ(across->getOpacity(), 255);

    window->addVerticalLine({2, 96}, {120, 0});
    const pf::Node* upright = frameTagged(window).back();
    EXPECT_EQ(upright->getContentSize(), Size(2, 90));
    EXPECT_EQ(upright->getPosition(), Vec2(118, 2));
}

TEST_F(WindowTest, TheInnerRectangleIsCentredOnTheBackground) {
    Window* window = panel(Window::FRAME_THIN, 200, 100);
    EXPECT_EQ(window->backgroundLayer->getContentSize(), Size(196, 96));
    // The origin of this rectangle holds its centre, not a corner: (98, 48) is half of the 196 x
    // 96 background. The size is 2 less than the background each way.
    EXPECT_EQ(window->getInnerRect(), Rect(98, 48, 194, 94));
}

TEST_F(WindowTest, AMissingThinFrameFallsBackToTheThickOne) {
    useAtlasWithout({"frame/2.png"});
    Window* window = panel(Window::FRAME_THIN, 200, 100);
    // Here the kind is rewritten to the one really drawn, unlike an unknown kind, which is kept as
    // passed.
    EXPECT_EQ(window->param.frame, Window::FRAME_THICK);
    EXPECT_EQ(window->param.frameName, "frame/1.png");
    EXPECT_EQ(window->param.border, 4);
    // The background stays 2 in from the edge although the border is now 4, so its place does not
    // follow the thicker border.
    EXPECT_EQ(window->backgroundLayer->getPosition(), Vec2(2, 2));
    EXPECT_EQ(window->backgroundLayer->getContentSize(), Size(196, 96));
    EXPECT_NE(window->backgroundLayer->getChildByTag(Window::Tags::FRAME), nullptr);
    // Falling back is silent; a line is logged only when the thick frame is missing as well.
    EXPECT_TRUE(pf::Log::lines().empty());
}

// Asks for the thin frame, so both pictures are tried. The single log line names the thick one,
// the last resort, and scan lines, content layer and separators must work without any frame node.
TEST_F(WindowTest, WithoutAnyFrameEverythingElseIsBuiltAndOneLineLogged) {
    useAtlasWithout({"frame/1.png", "frame/2.png"});
    Window* window = panel(Window::FRAME_THIN, 200, 100);
    EXPECT_EQ(window->backgroundLayer->getChildByTag(Window::Tags::FRAME), nullptr);
    EXPECT_EQ(window->getFrameColor(), Color3B::white());
    EXPECT_EQ(pf::Log::lines(), (std::vector<std::string>{"missing sprite frame:frame/1.png"}));
    ASSERT_NE(scanLines(window), nullptr);
    EXPECT_GT(scanLines(window)->batchNode->getChildrenCount(), 0u);
    ASSERT_NE(window->contentLayer, nullptr);
    EXPECT_EQ(window->contentLayer->getContentSize(), Size(200, 100));
    window->addHorizontalLine({196, 2}, {0, 50});
    EXPECT_EQ(frameTagged(window).back()->getColor(), Color3B::white()) << "lines of a frameless panel are white";
}
