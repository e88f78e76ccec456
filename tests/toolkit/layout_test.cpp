// The widgets' node trees against their specified numbers. Label sizes come from the real font,
// so where a label's size matters the expectations are built from the label that was made.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteBatch.h"
#include "platform/input/Menu.h"
#include "tests/support/TreeDump.h"
#include "tests/toolkit/WidgetFixture.h"
#include "toolkit/BackGround.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Window.h"

using testenv::expectTree;

namespace {

// A number as the tree dump writes it: at most three decimals, no trailing zeros.
std::string num(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", double(value));
    std::string written = text;
    // "%.3f" writes a decimal point for each finite number, so the stripping of zeros stops there
    // at the latest: 100.000 becomes "100." and not "1", and 0.250 becomes "0.25".
    written.erase(written.find_last_not_of('0') + 1);
    if (written.back() == '.') written.pop_back();
    // A tiny negative such as -0.0001 prints as "-0.000" and is stripped to "-0"; it must come out
    // as plain "0" to match a zero in the expected tree.
    return written == "-0" ? "0" : written;
}

std::string point(float x, float y) { return num(x) + "," + num(y); }

// The content size is taken before scaling, so it has to be multiplied by the node's own scale to
// give the room it takes in its parent. Scales further up the tree are not included.
float scaledWidth(const pf::Node* node) { return node->getContentSize().width * node->getScaleX(); }
float scaledHeight(const pf::Node* node) { return node->getContentSize().height * node->getScaleY(); }

// Looks at direct children only, in child order, and gives null when none is a label. Labels
// nested deeper are not found.
const pf::Label* firstLabel(const pf::Node* parent) {
    for (const pf::Node* child : parent->getChildren()) {
        if (auto* label = dynamic_cast<const pf::Label*>(child)) return label;
    }
    return nullptr;
}

// The typed counterpart of firstLabel: the first direct child that is a T or derives from it, or
// null. With several matches the child order decides.
template <class T>
T* childOfClass(const pf::Node* parent) {
    for (pf::Node* child : parent->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) return found;
    }
    return nullptr;
}

using LayoutTest = WidgetTest;

}  // namespace

// ---- labels, sprites, icons, slots ----

TEST_F(LayoutTest, LabelsArePixelFontTextAtAQuarterOfTheirSize) {
    struct Case {
        pf::Label* label;
        const char* font;
    };
    for (const Case& c : {Case{CF::createLabel("是否继续？", 64), "SYSTEM/fonts/PixelMplus12Regular.ttf"},
                          Case{CF::createLabelBold("DEF", 64), "SYSTEM/fonts/PixelMplus12Bold.ttf"}}) {
        SCOPED_TRACE(c.font);
        // The colour here is the node's own tint, which stays white. The letters get their colour
        // from the label's text colour, checked separately below.
        expectTree(c.label, "Label anchor=0.5,0.5 scale=0.25 color=255,255,255 text=\"" + c.label->getString() + "\"");
        EXPECT_EQ(c.label->getFontFile(), c.font);
        EXPECT_EQ(c.label->getFontSize(), 64);
        EXPECT_EQ(c.label->getLineHeight(), 84);
        EXPECT_EQ(c.label->getTextColor(), pf::Color4B(235, 231, 215, 255));
        EXPECT_EQ(c.label->getHorizontalAlignment(), pf::TextAlign::Left);
        EXPECT_EQ(c.label->getVerticalAlignment(), pf::TextVAlign::Top);
        EXPECT_EQ(c.label->getDimensions(), pf::Size(0, 0));
    }
}

TEST_F(LayoutTest, MenuIconsCarryTheirCaptionJustBelow) {
    for (const char* image : {"menu_exit.png", "SYSTEM/image/comp.png"}) {
        SCOPED_TRACE(image);
        pf::Sprite* icon = CF::createMenuIcon(image, "关闭");
        ASSERT_NE(icon, nullptr);
        // The caption is placed in the icon's own coordinates, so its x is half the width of
        // whichever image was loaded. Taking it from the sprite lets images of different sizes
        // share one expectation.
        const float halfWidth = icon->getContentSize().width / 2;
        expectTree(icon, "Sprite name=关闭 anchor=0.5,0.5 color=235,231,215 image=" + std::string(image) + "\n"
                         "  Label pos=" + point(halfWidth, -2) + " anchor=0.5,0 scale=0.162 color=235,231,215 text=\"关闭\"");
        // The tree text keeps only three decimals and shows this scale as 0.162, so the full value
        // needs its own check.
        EXPECT_FLOAT_EQ(firstLabel(icon)->getScale(), 0.1625f);
    }
}

TEST_F(LayoutTest, MenuSlotsAreCentredOnOddTenthsOfTheWidth) {
    // Slot n stands at (2n - 1) tenths of the design width. With a width of 320, slot 2 is at 3
    // tenths, which is 96, and slot 5 at 9 tenths, which is 288.
    for (const auto& [slot, x] : std::vector<std::pair<int, float>>{{1, 32}, {2, 96}, {3, 160}, {4, 224}, {5, 288}}) {
        EXPECT_FLOAT_EQ(CF::getMenuPositionX(slot), x) << slot;
    }
    // The position must follow the design width in force at the time of the call: slot 3 is at 5
    // tenths, so a width of 480 moves it from 160 to 240.
    director().setDesignResolution({480, 720}, pf::ResolutionPolicy::ShowAll);
    EXPECT_FLOAT_EQ(CF::getMenuPositionX(3), 240);
}

// ---- amounts and stars ----

TEST_F(LayoutTest, AnAmountWithAUnitTextIsOneLabel) {
    for (const auto& [unitFirst, shown] : std::vector<std::pair<bool, std::string>>{{false, "500G"}, {true, "G500"}}) {
        SCOPED_TRACE(shown);
        // Both an image and a unit text are given here. The text wins: it is joined to the number
        // in one string and no sprite is made.
        pf::Layer* money = CF::createMoneyLayer(500, {34, 34, 34}, unitFirst, "menu_rare_star.png", "G");
        const pf::Label* label = firstLabel(money);
        ASSERT_NE(label, nullptr);
        expectTree(money, "Layer size=" + point(scaledWidth(label), scaledHeight(label)) + "\n"
                          "  Label pos=0,0 anchor=0,0 scale=0.25 color=34,34,34 text=\"" + shown + "\"");
    }
}

TEST_F(LayoutTest, AnAmountWithAUnitIconSitsTwoPointsApartFromIt) {
    for (const bool iconFirst : {false, true}) {
        SCOPED_TRACE(iconFirst ? "icon first" : "number first");
        pf::Layer* money = CF::createMoneyLayer(120, {255, 206, 16}, iconFirst, "menu_rare_star.png", "");
        const pf::Label* label = firstLabel(money);
        ASSERT_NE(label, nullptr);
        const float labelWidth = scaledWidth(label);
        // With the icon first, the number starts after the icon's 12 and the gap of 2, at x = 14.
        // Otherwise it starts at 0 and the icon follows at the label's width plus 2.
        const std::string labelLine = "  Label pos=" + point(iconFirst ? 12 + 2 : 0, 0) +
                                      " anchor=0,0 scale=0.25 color=255,206,16 text=\"120\"";
        const std::string iconLine = "  Sprite pos=" + point(iconFirst ? 0 : labelWidth + 2, 0) +
                                     " size=12,12 anchor=0,0 image=menu_rare_star.png";
        // The label is the first child in both orders; only the x positions change. The layer's
        // width is label, icon and gap together, and its height is the sum of the label's height
        // and the icon's 12.
        expectTree(money, "Layer size=" + point(labelWidth + 12 + 2, scaledHeight(label) + 12) + "\n" + labelLine +
                              "\n" + iconLine);
        EXPECT_TRUE(childOfClass<pf::Sprite>(money)->getTexture()->isNearestNeighbour());
    }
}

TEST_F(LayoutTest, AnAmountWithoutUnitIsAnEmptyLayer) {
    // With neither a unit text nor an image, not even the number is shown: the layer has no
    // children and no size, although the amount is 500.
    expectTree(CF::createMoneyLayer(500, {34, 34, 34}, true, "", ""), "Layer size=0,0", {.withDefaults = true});
}

TEST_F(LayoutTest, StarsStandSideBySideTaggedFromOne) {
    // Star i has tag i and stands at (i - 1) times the star's width, so the third is at 24 and the
    // layer is 3 x 12 = 36 wide.
    expectTree(CF::createRareLayer(3),
               "Layer size=36,12\n"
               "  Sprite tag=1 pos=0,0 size=12,12 anchor=0,0 color=255,255,0 image=menu_rare_star.png\n"
               "  Sprite tag=2 pos=12,0 size=12,12 anchor=0,0 color=255,255,0 image=menu_rare_star.png\n"
               "  Sprite tag=3 pos=24,0 size=12,12 anchor=0,0 color=255,255,0 image=menu_rare_star.png");
    // The layer takes its size from the image used: this star is 16 x 16, so a single one gives a
    // 16 x 16 layer.
    expectTree(CF::createRareLayer(1, "menu_rare_star2.png"),
               "Layer size=16,16\n"
               "  Sprite tag=1 pos=0,0 anchor=0,0 color=255,255,0 image=menu_rare_star2.png");
    // Zero and negative counts both give an empty layer rather than null.
    for (const int none : {0, -2}) expectTree(CF::createRareLayer(none), "Layer size=0,0", {.withDefaults = true});
}

// ---- balloons ----

TEST_F(LayoutTest, ABalloonBodyIsItsTextPlusEightAndAtLeast32Wide) {
    for (const std::string& shown : {std::string("好"), std::string("今天的天气真好啊")}) {
        SCOPED_TRACE(shown);
        std::string text = shown;
        pf::Node* balloon = CF::createBalloon(text, {200, 190, 180}, {10, 20, 30});
        ASSERT_NE(balloon, nullptr);
        // The label's drawn width plus 8, but never under 32, so a label narrower than 24 gets the
        // minimum. The longer sample text is there to exercise the growing side.
        const float width = std::max(scaledWidth(firstLabel(balloon)) + 8, 32.0f);
        const float height = 36;  // the pointer piece's height
        // Body and pointer share the balloon's centre, while the text sits 1 right of it and 1
        // down. For a balloon 32 wide and 36 high that is 16,18 for the first two and 17,17 for
        // the label.
        expectTree(balloon,
                   "Node size=" + point(width, height) + " anchor=0,0\n"
                   "  NineSlice z=0 pos=" + point(width / 2, height / 2) + " size=" + point(width, height) +
                       " anchor=0.5,0.5 color=200,190,180 image=balloon/base.png\n"
                   "  Sprite z=1 pos=" + point(width / 2, height / 2) + " color=200,190,180 image=balloon/center.png\n"
                   "  Label z=2 pos=" + point(width / 2 + 1, height / 2 - 1) + " scale=0.25 color=10,20,30 text=\"" + shown + "\"");
        if (shown == "好") {
            // The expected width above is computed from the label itself, so it would also hold
            // for a wide label. This makes sure the short text really reaches the minimum.
            EXPECT_EQ(width, 32) << "one letter is still 32 wide";
        }
    }
}

// ---- framed panels ----

TEST_F(LayoutTest, APanelIsBackgroundScanLinesFrameAndContent) {
    struct Case {
        int kind;
        const char* frame;
    };
    // Kind 5 stands for a value with no frame of its own: it gets the same frame image as kind 0.
    for (const Case& c : {Case{0, "frame/1.png"}, Case{1, "frame/2.png"}, Case{5, "frame/1.png"}}) {
        SCOPED_TRACE(c.kind);
        // 100 x 60: a background of 96 x 56 takes 2 x 1 scan-line tiles of 64.
        Window* panel = Window::create({20, 30, 40, 200}, 100, 60, Window::Frame(c.kind));
        // The background is inset by 2 on each side, hence 96 x 56. The frame is its child, so it
        // needs the position -2,-2 to cover the panel's full 100 x 60 again.
        expectTree(panel,
                   "Window size=100,60\n"
                   "  ColorLayer tag=-1 z=1 pos=2,2 size=96,56 color=20,30,40 opacity=200\n"
                   "    BackGround tag=10 z=0 pos=0,0\n"
                   "      SpriteBatch pos=0,0 size=96,56 image=SYSTEM/image/textureatlas/menu1.png\n"
                   "        Sprite tag=1 pos=0,0 anchor=0,0 scale=1 color=0,0,0 opacity=16 image=background/line_64x64.png\n"
                   "        Sprite tag=2 pos=64,0 anchor=0,0 scale=1 color=0,0,0 opacity=16 image=background/line_64x64.png\n"
                   "    NineSlice tag=5 z=2 pos=-2,-2 size=100,60 anchor=0,0 color=235,231,215 image=" + std::string(c.frame) + "\n"
                   "  Layer z=2 pos=0,0 size=100,60");
        const auto* scanLines = dynamic_cast<const BackGround*>(panel->backgroundLayer->getChildByTag(Window::Tags::CUSTOM));
        // The second tile runs from 64 to 128, past the background's 96, and the single row is 64
        // high against 56. This region cuts off the overhang.
        EXPECT_EQ(scanLines->getClippingRegion(), pf::Rect(0, 0, 96, 56));
    }
}

TEST_F(LayoutTest, APanelWithoutAnyFrameKeepsTheRest) {
    useAtlasWithout({"frame/1.png", "frame/2.png"});
    // Without the frame images the panel is still created, just with no NineSlice child. Depth 2
    // ends at the BackGround, so its tiles are not compared here.
    expectTree(Window::create({20, 30, 40, 200}, 100, 60, Window::FRAME_THIN),
               "Window size=100,60\n"
               "  ColorLayer z=1 pos=2,2 size=96,56\n"
               "    BackGround tag=10\n"
               "  Layer z=2 size=100,60",
               {.maxDepth = 2});
}

TEST_F(LayoutTest, SeparatorLinesSitInTheBackgroundAtTheFramesOrder) {
    Window* panel = Window::create({20, 30, 40, 200}, 100, 60, Window::FRAME_THIN);
    panel->setFrameColor({9, 203, 62});
    // The line's place is given in panel coordinates but ends up in the background layer, where
    // 0,30 becomes 2,28 and the length of 96 becomes 90. The vertical line is treated alike along
    // its own axis: 50,0 becomes 48,2 and 56 becomes 50.
    panel->addHorizontalLine({96, 2}, {0, 30});
    panel->addVerticalLine({2, 56}, {50, 0});
    // The lines carry the frame's tag 5 and order 2 as well as its colour, so the tag alone does
    // not tell a line from the frame.
    expectTree(panel->backgroundLayer,
               "ColorLayer\n"
               "  BackGround tag=10 z=0\n"
               "  NineSlice tag=5 z=2 color=9,203,62\n"
               "  ColorLayer tag=5 z=2 pos=2,28 size=90,2 color=9,203,62 opacity=255\n"
               "  ColorLayer tag=5 z=2 pos=48,2 size=2,50 color=9,203,62 opacity=255",
               {.maxDepth = 1});
}

// ---- tiled backgrounds ----

TEST_F(LayoutTest, TilesStartAtTheBottomLeftInTheirColour) {
    BackGround* background = BackGround::createAtlas(pf::Rect(0, 6, 100, 20));
    // A tile of 64 at scale 1.5 covers 96, so the second starts at 96 to fill the last 4 of the
    // width of 100. One row is enough for a height of 20.
    background->drawTiles("background/line_64x64.png", 1.5f, {173, 255, 255, 64});
    expectTree(background,
               "BackGround\n"
               "  SpriteBatch pos=0,0 size=100,20 image=SYSTEM/image/textureatlas/menu1.png\n"
               "    Sprite tag=1 pos=0,0 size=64,64 anchor=0,0 scale=1.5 color=173,255,255 opacity=64 image=background/line_64x64.png\n"
               "    Sprite tag=2 pos=96,0 size=64,64 anchor=0,0 scale=1.5 color=173,255,255 opacity=64 image=background/line_64x64.png");
    // The origin 0,6 shows up only in the clipping region; the batch and its first tile stay at
    // 0,0.
    EXPECT_EQ(background->getClippingRegion(), pf::Rect(0, 6, 100, 20));
    EXPECT_EQ(background->batchNode->getCapacity(), 29u);
}

// ---- confirm windows ----

namespace {

// One combination of answers and the button bar it should give. Empty `captions` mean that no bar
// is expected at all, and `buttons` is then not looked at.
struct ConfirmCase {
    const char* name;
    bool yes, no;
    // Lines under the button bar's content layer and under its menu.
    std::string captions, buttons;
};

}  // namespace

TEST_F(LayoutTest, AConfirmWindowIsDimBackgroundMessageAndButtonBar) {
    // The handler does nothing because only its presence matters here: a null handler means that
    // the answer is not offered.
    const pf::MenuItem::Callback answer = [](pf::MenuItem*) {};
    // Each answer gets half of the bar's inner 284, with centres 144 apart. A button has two
    // faces, a fully clear one shown at first and a half-opaque white one hidden. Tag 42 is the
    // last argument of createConfirmWindow and is put on each button.
    const std::string halfButtons =
        "Menu pos=0,0\n"
        "  ImageMenuItem tag=42 pos=70,20 size=142,40 anchor=0.5,0.5\n"
        "    ColorLayer size=142,40 color=255,255,255 opacity=0 visible=true\n"
        "    ColorLayer size=142,40 color=255,255,255 opacity=128 visible=false\n"
        "  ImageMenuItem tag=42 pos=214,20 size=142,40 anchor=0.5,0.5\n"
        "    ColorLayer size=142,40 color=255,255,255 opacity=0 visible=true\n"
        "    ColorLayer size=142,40 color=255,255,255 opacity=128 visible=false";
    const std::string wholeButton =
        "Menu pos=0,0\n"
        "  ImageMenuItem tag=42 pos=144,20 size=284,40 anchor=0.5,0.5\n"
        "    ColorLayer size=284,40 color=255,255,255 opacity=0 visible=true\n"
        "    ColorLayer size=284,40 color=255,255,255 opacity=128 visible=false";
    // A single answer is captioned this way whether it is the yes or the no handler. The letters
    // are full-width characters, so plain ASCII "OK" would not match.
    const std::string ok = "Layer z=2 size=288,44\n  Label z=1 pos=144,22 scale=0.25 text=\"ＯＫ\"";
    const std::vector<ConfirmCase> cases = {
        {"yes and no", true, true,
         "Layer z=2 size=288,44\n  Label z=1 pos=70,20 scale=0.25 text=\"是\"\n  Label z=1 pos=214,20 scale=0.25 text=\"否\"",
         halfButtons},
        {"yes", true, false, ok, wholeButton},
        {"no", false, true, ok, wholeButton},
        {"neither", false, false, "", ""},
    };
    for (const ConfirmCase& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Layer* window = CF::createConfirmWindow({80, 20, 20}, "是否继续？", nullptr, c.yes ? answer : nullptr,
                                                    c.no ? answer : nullptr, 42);
        std::string top =
            "Layer pos=0,0\n"
            "  Menu tag=1 z=0 pos=0,0\n"
            "  Window tag=2 z=0 pos=0,122 size=320,200\n";
        // The tree is read straight after creation, when the bar's vertical scale is still 0. Its
        // x of 16 centres 288 in 320, and at full scale its 44 from y = 100 would be centred on
        // 122, the message window's lower edge.
        if (!c.captions.empty()) top += "  Window tag=3 z=0 pos=16,100 size=288,44 scale=1,0\n";
        expectTree(window, top, {.maxDepth = 1});

        expectTree(window->getChildByTag(CF::CONFIRM_BACKGROUND_TAG),
                   "Menu\n"
                   "  ImageMenuItem tag=1 pos=160,240 size=320,480\n"
                   "    ColorLayer pos=0,0 size=320,480 color=0,0,0 opacity=128");

        auto* message = dynamic_cast<Window*>(window->getChildByTag(CF::CONFIRM_MESSAGE_TAG));
        ASSERT_NE(message, nullptr);
        // The caller gives only red, green and blue for the message window; the opacity of 250 is
        // the window's own, and the button bar has the same.
        expectTree(message,
                   "Window\n"
                   "  ColorLayer z=1 pos=2,2 size=316,196 color=80,20,20 opacity=250\n"
                   "    BackGround tag=10\n"
                   "    NineSlice tag=5 image=frame/2.png\n"
                   "  Layer z=2 size=320,200\n"
                   "    Label z=0 pos=160,111 scale=0.25 text=\"是否继续？\"",
                   {.maxDepth = 2});

        auto* bar = dynamic_cast<Window*>(window->getChildByTag(CF::CONFIRM_BUTTONS_TAG));
        // Checks both directions: a bar must exist when captions are expected and must be missing
        // when there are none. The cast passes a null from the tag lookup through as null.
        ASSERT_EQ(bar != nullptr, !c.captions.empty());
        // Past the check above, null can only be the case without answers, which has nothing more
        // to compare.
        if (!bar) continue;
        // The buttons' menu lies in the background layer below the frame, while the captions are
        // in the content layer, which has the higher order in the window. The captions therefore
        // stay above a button's white face.
        expectTree(bar->backgroundLayer,
                   "ColorLayer pos=2,2 size=284,40 color=34,34,34 opacity=250\n"
                   "  BackGround tag=10\n"
                   "  Menu z=0\n"
                   "  NineSlice tag=5 image=frame/2.png",
                   {.maxDepth = 1});
        expectTree(bar->contentLayer, c.captions);
        // The search starts at the bar's background layer, so it finds the menu with the answers
        // and not the dimming menu, which hangs directly under the confirm window.
        expectTree(childOfClass<pf::Menu>(bar->backgroundLayer), c.buttons);
    }
}
