// The talk window on its own over a field: its bands and areas, the layout of left and right
// cells, read marks, spacers, the end button, the opening and pop-in timings, and what counts as
// a tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/EventDispatcher.h"
#include "platform/input/MenuItem.h"
#include "platform/widgets/ListView.h"
#include "present/TalkWindow.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TreeDump.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/Window.h"
#include "toolkit/SystemFiles.h"

using testenv::ScriptHarness;

namespace {

// Cells and spacers alike are expected to take the window's full width, whatever they hold.
constexpr float kWidth = 320;
// Right-hand cells keep this room free at their outer edge, so their icons end at 320 - 8 = 312
// instead of running under the scroll bar.
constexpr float kScrollBarRoom = 6 + 2;  // the list's scroll bar width and 2

// The content size of a node leaves out its own scale, so the layout checks multiply it in. A node
// waiting to pop in at scale 0 would measure as nothing here.
pf::Size shown(const pf::Node& node) {
    return {node.getContentSize().width * node.getScaleX(), node.getContentSize().height * node.getScaleY()};
}

// What a cell holds, found by kind.
struct CellParts {
    pf::Node* icon = nullptr;
    pf::Node* name = nullptr;
    pf::Node* content = nullptr;
    pf::Node* readMark = nullptr;
};

// The read mark is taken out by its tag first, because it is the one child with a tag to find it
// by. The others are told apart by their order alone, so a new untagged child placed before the
// content would shift the parts.
CellParts partsOf(const pf::Node& cell) {
    CellParts parts;
    parts.readMark = cell.getChildByTag(TalkWindow::TAG_READ_MARK);
    for (pf::Node* child : cell.getChildren()) {
        if (child == parts.readMark) continue;
        if (!parts.icon) parts.icon = child;  // the icon comes first, then the name and the content
        else if (!parts.name) parts.name = child;
        else if (!parts.content) parts.content = child;
    }
    return parts;
}

// A field waiting in row 5, with a 32 x 32 icon, a 32 x 24 icon, a 48 x 30 picture and a title icon.
class TalkWindowTest : public ::testing::Test {
protected:
    // The game's colours are set before the field is entered, and the tree test expects them again
    // in the bottom band. Row 5 holds nothing but a wait, so the script does not open a talk
    // window of its own while a test runs.
    void SetUp() override {
        h.fixture().writeImage("icon.png", 32, 32);
        h.fixture().writeImage("small_icon.png", 32, 24);
        h.fixture().writeImage("photo.png", 48, 30);
        h.fixture().writeImage("title_icon.png", 16, 16);
        h.fixture().game().map_menu_color = {10, 20, 30};
        h.fixture().game().map_frame_color = {200, 100, 50};
        h.fixture().copySampleFile(sysfile::kTalkWaitingSheet);
        h.addRow(5, {"#wait"}, 3, 3);
        field = h.enter();
        ASSERT_NE(field, nullptr);
        GC::initConfig();  // the end button's icon and caption
        h.start(5);
    }
    // An open window, its opening over unless asked otherwise.
    TalkWindow* open(bool waitForOpening = true) {
        // Each touch that the window takes for a tap adds one to the counter, which is how the
        // tests below see taps.
        window = TalkWindow::create([this] { ++taps; });
        field->addChild(window, Dungeon::Z_TALK_WINDOW, Dungeon::TAG_TALK_WINDOW);
        // 0.2 s covers the opening of 0.1 s and also the 0.15 s that cells made during it wait, so
        // a test that starts here sees no leftover delay.
        if (waitForOpening) h.advance(0.2);
        return window;
    }
    // The talk command's reading of a cell's position word.
    static TalkWindow::Side sideOf(const std::string& position) {
        // Just one word means right; an empty position, 左 or anything else falls to the left side.
        return position == "右" ? TalkWindow::Side::Right : TalkWindow::Side::Left;
    }
    // Makes a cell and adds it to the end of the list. A refused cell comes back as null and
    // leaves the list as it was, so callers that dereference the result count on a usable icon and
    // text.
    pf::Node* pushCell(const std::string& position, const std::string& text, const std::string& tag = "",
                       const std::string& image = "", const std::string& icon = "icon.png") {
        // The last argument makes the cell asynchronous: it skips the pop-in and has its full
        // scale at once. Without it the content would start at scale 0 and the sizes could not be
        // measured right after creation.
        pf::Node* cell = window->createCell({icon, "ミナ", image, text, tag}, sideOf(position), true);
        if (cell) window->listView->pushBackItem(cell);
        return cell;
    }
    // Sends one whole touch, down, moved and up, under the same id and without advancing the
    // clock. The release is at the moved point, so the distance between the two arguments is all
    // that decides whether it is a tap.
    void drag(const pf::Vec2& from, const pf::Vec2& to) {
        pf::EventDispatcher& touches = pf::Director::instance().getEventDispatcher();
        touches.dispatchTouchBegan(0, from);
        touches.dispatchTouchMoved(0, to);
        touches.dispatchTouchEnded(0, to);
    }

    ScriptHarness h;
    Dungeon* field = nullptr;
    TalkWindow* window = nullptr;
    int taps = 0;
};

}  // namespace

TEST_F(TalkWindowTest, TheBottomBandTalkAreaTitleBarAndListStandWhereTheyBelong) {
    open();
    // The heights add up to the screen: the band takes 0 to 100, the list 100 to 440, and the
    // title bar starts at 100 + 340 = 440 and ends at 480. The bar is 328 wide from x -4, so it
    // overhangs the screen by 4 on both sides. The band's two colours are those given to the game
    // in SetUp.
    testenv::expectTree(window, R"(
        TalkWindow size=320,480 color=0,0,0 opacity=255
          ColorLayer pos=0,100 size=320,380 color=199,194,171
            BackGround
            Window z=1 pos=-4,340 size=328,40
          ListView pos=0,100 size=320,340
            ClippingRectNode
            ColorLayer z=1 color=235,231,215 opacity=200
          ColorLayer z=100 pos=0,0 size=320,100 color=10,20,30
            ColorLayer pos=0,96 size=320,2 color=200,100,50
            Sprite z=1 pos=32,75 color=128,128,128
            Menu z=1
    )", {.maxDepth = 2});
    const pf::ListView* list = window->listView;
    EXPECT_TRUE(list->isClippingToBounds());
    EXPECT_TRUE(list->isBounceable());
    // The list covers the talk area, so it has to pass touches on; if it swallowed them, a tap
    // there would not reach the window.
    EXPECT_FALSE(list->isSwallowTouches());
    EXPECT_FLOAT_EQ(list->getScrollBarWidth(), 6);
    EXPECT_EQ(list->getScrollBarCornerOffset(), pf::Vec2(3, 0));
    // The title bar's scan lines gave way to the net, and a dark line runs along its foot.
    const pf::Node* net = window->titleBar->backgroundLayer->getChildByTag(Window::Tags::CUSTOM);
    ASSERT_NE(net, nullptr);
    // The net is recognised by its image path in the dump, since the tag only shows that some
    // custom node is there.
    EXPECT_NE(testenv::dumpTree(net).find("background/net_32x32.png"), std::string::npos);
    testenv::expectTree(window->titleBar->contentLayer, R"(
        Layer
          ColorLayer size=328,4 color=71,66,39
            ColorLayer size=328,4 color=0,0,0 opacity=16
    )");
}

TEST_F(TalkWindowTest, CellsStandOnTheirSideWithIconNameAndContentPlacedByTheirSizes) {
    open();
    struct Case {
        const char* label;
        std::string position;
        std::string text;
        std::string image;
        std::string icon;
    };
    // Between them the cases cover both sides, one and two lines of text, two icon heights, and a
    // picture in place of a balloon.
    const std::vector<Case> cases = {
        {"left balloon", "", "こんにちは", "", "icon.png"},
        {"right balloon", "右", "はい", "", "icon.png"},
        {"any other position is left", "左", "二行の\nはなし", "", "small_icon.png"},
        {"a picture without text", "右", "", "photo.png", "small_icon.png"},
    };
    for (const Case& c : cases) {
        pf::Node* cell = pushCell(c.position, c.text, "t", c.image, c.icon);
        ASSERT_NE(cell, nullptr) << c.label;
        const bool right = c.position == "右";
        const CellParts parts = partsOf(*cell);
        ASSERT_TRUE(parts.icon && parts.name && parts.content) << c.label;
        EXPECT_NE(dynamic_cast<SheetAnimation*>(parts.icon), nullptr) << c.label;
        EXPECT_NE(dynamic_cast<pf::Label*>(parts.name), nullptr) << c.label;
        const pf::Size iconSize = shown(*parts.icon);
        const pf::Size contentSize = shown(*parts.content);
        // The taller of the two columns sets the height: name plus content, or the icon. With a
        // name of 12, content of 30 and an icon of 32, l is 42 and the cell 62 high, 10 of it
        // above and 10 below.
        const float l = std::max(contentSize.height + shown(*parts.name).height, iconSize.height);
        EXPECT_EQ(cell->getContentSize(), pf::Size(kWidth, l + 20)) << c.label;
        EXPECT_EQ(cell->getName(), "t");
        const float edge = kWidth - kScrollBarRoom;
        // Icon and name hang from the same top line at l + 10. A right cell mirrors the left one
        // by anchoring the icon at its right edge, on x 312.
        EXPECT_EQ(parts.icon->getPosition(), pf::Vec2(right ? edge : 0, l + 10)) << c.label;
        EXPECT_EQ(parts.icon->getAnchorPoint(), pf::Vec2(right ? 1 : 0, 1)) << c.label;
        EXPECT_EQ(parts.name->getPosition(), pf::Vec2(right ? edge - iconSize.width : iconSize.width, l + 10)) << c.label;
        // The content hangs from its top corner, and its height + 10 puts its foot at 10 above the
        // cell's. When the icon is the taller column, the spare height falls between name and
        // content. The indent of 37 is fixed, whatever the icon's width, so a right cell's content
        // ends at 312 - 37 = 275.
        EXPECT_EQ(parts.content->getPosition(), pf::Vec2(right ? edge - 37 : 37, contentSize.height + 10)) << c.label;
        EXPECT_EQ(parts.content->getAnchorPoint(), pf::Vec2(right ? 1 : 0, 1)) << c.label;
        ASSERT_EQ(parts.readMark != nullptr, right) << c.label;
        if (parts.readMark) {
            // A right cell's content is placed by its right edge, so its width is taken off to
            // find the left one. Content 100 wide puts the mark's right edge at 275 - 100 - 4 =
            // 171, with its foot level with the content's.
            EXPECT_EQ(parts.readMark->getPosition(),
                      pf::Vec2(parts.content->getPositionX() - contentSize.width - 4, 10)) << c.label;
            EXPECT_FLOAT_EQ(parts.readMark->getScaleX(), 0.1875f);
            EXPECT_EQ(parts.readMark->getAnchorPoint(), pf::Vec2(1, 0));
        }
    }
}

TEST_F(TalkWindowTest, ABalloonIsItsTextWithRoomAndCutCornersInTheColoursOfItsSide) {
    open();
    for (const bool right : {false, true}) {
        const CellParts parts = partsOf(*pushCell(right ? "右" : "", "おはよう"));
        const auto* balloon = dynamic_cast<const pf::ColorLayer*>(parts.content);
        ASSERT_NE(balloon, nullptr);
        const pf::Label* text = nullptr;
        const pf::Sprite* pointer = nullptr;
        const pf::ColorLayer* cross = nullptr;
        // The children are told apart by type, and the last one of a type wins. A second label or
        // colour layer in the balloon would make this search ambiguous.
        for (pf::Node* child : balloon->getChildren()) {
            if (auto* label = dynamic_cast<pf::Label*>(child)) text = label;
            else if (auto* layer = dynamic_cast<pf::ColorLayer*>(child)) cross = layer;
            else if (auto* sprite = dynamic_cast<pf::Sprite*>(child)) pointer = sprite;
        }
        ASSERT_TRUE(text && pointer && cross);
        const pf::Size size = balloon->getContentSize();
        // The extra 26 and 12 leave 13 beside the text on both sides and 6 above and below, before
        // the text is lowered by 1.
        EXPECT_EQ(size, pf::Size(shown(*text).width + 26, shown(*text).height + 12));
        EXPECT_EQ(text->getPosition(), pf::Vec2(size.width / 2, size.height / 2 - 1));
        // The second layer is 4 wider and 4 lower than the balloon and shifted by (-2, 2). For a
        // balloon of 100 x 40 it spans -2 to 102 across and 2 to 38 up, so the two together form a
        // box with a 2 x 2 notch at each corner. They need the same colour to look like one shape.
        EXPECT_EQ(cross->getContentSize(), pf::Size(size.width + 4, size.height - 4));
        EXPECT_EQ(cross->getPosition(), pf::Vec2(-2, 2));
        // A layer normally ignores its anchor when it is positioned. That has to be off here, or a
        // right balloon would start at its position instead of ending there.
        EXPECT_FALSE(balloon->isIgnoreAnchorPointForPosition());
        const pf::Color3B fill = right ? pf::Color3B{72, 70, 58} : pf::Color3B{235, 231, 215};
        EXPECT_EQ(balloon->getColor(), fill);
        EXPECT_EQ(cross->getColor(), fill);
        EXPECT_EQ(pointer->getColor(), fill);
        EXPECT_EQ(text->getTextColor(), right ? pf::Color4B(235, 231, 215, 255) : pf::Color4B(34, 34, 34, 255));
        // Both sides share the left-pointing image. The right one is flipped and stands 6 past the
        // balloon's right edge, where the left one stands 6 before its left edge.
        EXPECT_EQ(pointer->getImageName(), "talk/balloon_left.png");
        EXPECT_EQ(pointer->isFlippedX(), right);
        EXPECT_EQ(pointer->getPosition(), pf::Vec2(right ? size.width + 6 : -6, size.height - 4));
    }
}

TEST_F(TalkWindowTest, NoCellWithoutTextAndPictureOrWithAFileThatDoesNotLoad) {
    open();
    // Null is the answer in three cases: neither text nor picture, an icon that does not load, and
    // a picture that does not load when there is no text to show instead.
    EXPECT_EQ(window->createCell({"icon.png", "ミナ", "", "", ""}, TalkWindow::Side::Left, false), nullptr);
    EXPECT_EQ(window->createCell({"missing.png", "ミナ", "", "やあ", ""}, TalkWindow::Side::Left, false), nullptr);
    EXPECT_EQ(window->createCell({"icon.png", "ミナ", "missing.png", "", ""}, TalkWindow::Side::Left, false), nullptr);
    // The text wins over a missing picture.
    EXPECT_NE(window->createCell({"icon.png", "ミナ", "missing.png", "やあ", ""}, TalkWindow::Side::Left, false), nullptr);
}

TEST_F(TalkWindowTest, AReadMarkReachesEveryRightCellOfItsTagAndNoOther) {
    open();
    std::vector<pf::Node*> marked;
    for (int i = 0; i < 3; ++i) marked.push_back(pushCell("右", "メッセージ", "m"));
    // A left cell with the same tag must stay without a mark, while a right cell with another tag
    // must keep its own unchanged.
    pf::Node* left = pushCell("", "返事", "m");
    pf::Node* other = pushCell("右", "別の話", "n");
    window->setRead("m", "既読");
    window->setRead("", "空の名前");  // names nothing
    window->setRead("none", "誰も");
    auto markOf = [](const pf::Node* cell) {
        return dynamic_cast<const pf::Label*>(cell->getChildByTag(TalkWindow::TAG_READ_MARK))->getString();
    };
    for (pf::Node* cell : marked) EXPECT_EQ(markOf(cell), "既読");
    EXPECT_EQ(left->getChildByTag(TalkWindow::TAG_READ_MARK), nullptr);
    // A right cell has its mark from the start, holding one full-width space, so an unread message
    // still has a node that setRead can find by tag.
    EXPECT_EQ(markOf(other), "　");
}

TEST_F(TalkWindowTest, SpacersKeepTheirRoomAtTheEndAndGoTogetherLeavingEveryCell) {
    open();
    pushCell("", "一");
    window->setPaddingWaiting();
    pf::Node* waiting = window->listView->getItem(1);
    ASSERT_EQ(waiting->getChildren().size(), 1u);
    const pf::Node* indicator = waiting->getChildren().front();
    EXPECT_EQ(waiting->getTag(), TalkWindow::TAG_SPACER);
    EXPECT_EQ(waiting->getContentSize(), pf::Size(kWidth, 36 + 20));
    // The place is half the indicator's 36 past the content indent of 37, and half of it above a
    // foot of 20, which gives (55, 38). The 36 + 20 in the item's height are the same two amounts.
    EXPECT_EQ(indicator->getPosition(), pf::Vec2(18 + 37, 20 + 18));
    EXPECT_EQ(indicator->getColor(), pf::Color3B(0, 0, 0));
    EXPECT_EQ(indicator->getOpacity(), 180);
    EXPECT_TRUE(indicator->isVisible());

    window->setPaddingNoneImage();
    // This spacer still has its indicator as a child and merely hides it, so the child is there to
    // be asked.
    EXPECT_FALSE(window->listView->getItem(2)->getChildren().front()->isVisible());
    window->setPaddingHeight(77);
    // A height that is given outright is used as it is, without the extra 20 of the waiting
    // spacer.
    EXPECT_EQ(window->listView->getItem(3)->getContentSize(), pf::Size(kWidth, 77));
    // A cell after the spacers puts them in the middle of the list, so removal has to go by the
    // tag and cannot just cut off the end. Of five items, the two cells remain.
    pushCell("右", "二");

    window->removePadding();
    ASSERT_EQ(window->listView->itemCount(), 2u);
    for (pf::Node* item : window->listView->getItems()) EXPECT_NE(item->getTag(), TalkWindow::TAG_SPACER);
    window->removePadding();  // none left
    EXPECT_EQ(window->listView->itemCount(), 2u);
}

TEST_F(TalkWindowTest, ASpacerScrollsTheListToItsEnd) {
    open();
    // Twelve cells make the list taller than its view of 340; in a shorter list there would be
    // nothing to scroll.
    for (int i = 0; i < 12; ++i) pushCell(i % 2 ? "右" : "", "行" + std::to_string(i));
    pf::ListView* list = window->listView;
    list->setContentOffset(list->minContainerOffset());  // the top of the list
    window->setPaddingHeight(150);
    EXPECT_EQ(list->getContentOffset(), list->maxContainerOffset());
    // This guards the check above: if the two ends of the scroll range were the same offset, the
    // list would be at its end without having moved.
    EXPECT_LT(list->minContainerOffset().y, -150);
}

TEST_F(TalkWindowTest, TheEndButtonStartsDisabledLightsUpAndPops) {
    open();
    ASSERT_TRUE(window->endIcon && window->endLabel && window->endItem);
    EXPECT_EQ(window->endIcon->getColor(), pf::Color3B(128, 128, 128));
    EXPECT_EQ(window->endLabel->getColor(), pf::Color3B(128, 128, 128));
    EXPECT_FALSE(window->endItem->isEnabled());
    window->setEnabledEndButton(true);
    EXPECT_EQ(window->endIcon->getColor(), pf::Color3B(235, 231, 215));
    EXPECT_EQ(window->endLabel->getColor(), pf::Color3B(235, 231, 215));
    EXPECT_TRUE(window->endItem->isEnabled());
    window->runActionEndButton();
    h.advance(0.02);
    // The icon jumps to nearly one and a half times its size and then shrinks back. It is still
    // above 1.1 after 0.27 s and back at exactly 1 by 0.57 s.
    EXPECT_GT(window->endIcon->getScaleX(), 1.45f);
    h.advance(0.25);
    EXPECT_GT(window->endIcon->getScaleX(), 1.1f);
    h.advance(0.3);
    EXPECT_FLOAT_EQ(window->endIcon->getScaleX(), 1);
}

TEST_F(TalkWindowTest, OnlyATouchThatStaysWithinTwentyPointsIsATap) {
    open();
    struct Case {
        pf::Vec2 to;
        int taps;
    };
    // The limit is on the straight distance and includes 20 itself. A move of (12, 12) is about 17
    // long and counts; (15, 15) is about 21.2 and does not, though neither part of it reaches 20.
    for (const Case& c : {Case{{200, 300}, 1}, Case{{200, 320}, 1}, Case{{200, 321}, 0}, Case{{212, 312}, 1}, Case{{215, 315}, 0},
                          Case{{230, 300}, 0}}) {
        taps = 0;
        drag({200, 300}, c.to);
        EXPECT_EQ(taps, c.taps) << c.to.x << "," << c.to.y;
    }
}

TEST_F(TalkWindowTest, TheEndButtonTakesOverFromPlainTapsOnceItsCallBackIsSet) {
    open();
    int ends = 0;
    // The icon's position is relative to its parent, so it has to be converted before it can serve
    // as a touch point on the screen.
    const pf::Vec2 button = window->endIcon->getParent()->convertToWorldSpace(window->endIcon->getPosition());
    // Disabled, the button lets the tap through to the window.
    h.tap(button);
    EXPECT_EQ(taps, 1);
    window->onEnd = [&ends] { ++ends; };
    window->setEnabledEndButton(true);
    // With onEnd set, a tap on the talk area no longer reaches the plain tap callback, so the
    // count stays at 1. A tap on the enabled button calls onEnd alone.
    h.tap({160, 300});
    EXPECT_EQ(taps, 1);
    h.tap(button);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(taps, 1);
}

TEST_F(TalkWindowTest, TheWindowGrowsOpenAndCellsMadeMeanwhilePopInOnceItHasOpened) {
    open(false);
    EXPECT_FLOAT_EQ(window->openTime, 0.1f);
    pf::Node* early = window->createCell({"icon.png", "ミナ", "", "早い", ""}, TalkWindow::Side::Left, false);
    window->listView->pushBackItem(early);
    const CellParts parts = partsOf(*early);
    const float iconWidth = shown(*parts.icon).width;
    EXPECT_FLOAT_EQ(window->getScaleX(), 0);
    EXPECT_FLOAT_EQ(parts.content->getScaleX(), 0);
    // The icon slides in instead of growing: it starts a quarter of its width outside its side,
    // and its full size can be measured even now.
    EXPECT_FLOAT_EQ(parts.icon->getPositionX(), -iconWidth / 4);
    h.advance(0.11);
    EXPECT_FLOAT_EQ(window->getScaleX(), 1);
    EXPECT_FLOAT_EQ(window->openTime, 0);
    h.advance(0.03);  // 0.14: still waiting for 1.5 x the opening time
    EXPECT_FLOAT_EQ(parts.content->getScaleX(), 0);
    // Now 0.26 s have passed: the wait of 0.15 s and then 0.11 s, which is enough for the pop-in
    // itself, as the later cell below shows.
    h.advance(0.12);
    EXPECT_FLOAT_EQ(parts.content->getScaleX(), 1);
    EXPECT_FLOAT_EQ(parts.icon->getPositionX(), 0);

    // Later cells pop at once; asynchronous ones show as they are.
    pf::Node* later = window->createCell({"icon.png", "ミナ", "", "遅い", ""}, TalkWindow::Side::Right, false);
    pf::Node* async = window->createCell({"icon.png", "ミナ", "", "同時", ""}, TalkWindow::Side::Right, true);
    const CellParts laterParts = partsOf(*later);
    EXPECT_FLOAT_EQ(laterParts.icon->getPositionX(), kWidth - kScrollBarRoom + shown(*laterParts.icon).width / 4);
    EXPECT_FLOAT_EQ(partsOf(*async).content->getScaleX(), 1);
    window->listView->pushBackItem(later);
    h.advance(0.11);
    EXPECT_FLOAT_EQ(laterParts.content->getScaleX(), 1);
    EXPECT_FLOAT_EQ(laterParts.icon->getPositionX(), kWidth - kScrollBarRoom);
}

TEST_F(TalkWindowTest, TheTypingIndicatorGrowsAfterItsPauses) {
    open();
    window->setPaddingWaiting();
    const pf::Node* indicator = window->listView->getItem(0)->getChildren().front();
    // The opening is already over, so this delay is the indicator's own. It is still at scale 0
    // after 0.19 s and fully grown by 0.31 s.
    h.advance(0.19);
    EXPECT_FLOAT_EQ(indicator->getScaleX(), 0);
    h.advance(0.12);
    EXPECT_FLOAT_EQ(indicator->getScaleX(), 1);
}

TEST_F(TalkWindowTest, TheTitleSitsCentredWithItsIconJustLeftOfIt) {
    open();
    window->setTitle("title_icon.png", "村の話");
    const pf::Layer* bar = window->titleBar->contentLayer;
    const auto* title = dynamic_cast<const pf::Label*>(bar->getChildByTag(TalkWindow::TAG_TITLE_LABEL));
    const pf::Node* icon = bar->getChildByTag(TalkWindow::TAG_TITLE_ICON);
    ASSERT_TRUE(title && icon);
    const pf::Size barSize = window->titleBar->getContentSize();
    EXPECT_EQ(title->getPosition(), pf::Vec2(barSize.width / 2, barSize.height / 2));
    EXPECT_EQ(title->getTextColor(), pf::Color4B(34, 34, 34, 255));
    EXPECT_EQ(title->getOutlineColor(), pf::Color4B(235, 231, 215, 255));
    EXPECT_EQ(title->getOutlineSize(), 6);
    EXPECT_EQ(icon->getAnchorPoint(), pf::Vec2(0, 0.5f));
    // The bar is 328 wide, so the title's centre is at 164, which is 160 on the screen because the
    // bar starts at -4. The icon is placed by its left edge: a title 60 wide puts it at 164 - 30 -
    // 16 = 118.
    EXPECT_EQ(icon->getPosition(), pf::Vec2(barSize.width / 2 - shown(*title).width / 2 - 16, barSize.height / 2));

    // Empty values keep what shows; a new title replaces the old one.
    window->setTitle("", "");
    // Comparing the nodes themselves shows that an empty value leaves them in place, and does not
    // rebuild them with the same look.
    EXPECT_EQ(bar->getChildByTag(TalkWindow::TAG_TITLE_LABEL), title);
    EXPECT_EQ(bar->getChildByTag(TalkWindow::TAG_TITLE_ICON), icon);
    window->setTitle("", "新しい話");
    // The label is looked up again because the new title replaces the old node, so the earlier
    // pointer must not be used any more.
    EXPECT_EQ(dynamic_cast<const pf::Label*>(bar->getChildByTag(TalkWindow::TAG_TITLE_LABEL))->getString(), "新しい話");
}
