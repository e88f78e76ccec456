/*
 * Checks the cells that BackLogWindow builds from backlog entries, and then the window as a whole:
 * its list, its scrolling and what closing it does to a waiting script. Cell tests call createCell
 * on a bare window and take the result apart with CellParts. Window tests fill the game's backlog
 * first and open the window afterwards, through the field, through the menu bar or by adding it by
 * hand. Every test starts from the field that SetUp enters, so files and menu slots must be in
 * place before that call. Closing goes through the exit icon, after which opened() must find
 * nothing.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/input/EventDispatcher.h"
#include "platform/graphics/Label.h"
#include "platform/widgets/ListView.h"
#include "present/BackLogWindow.h"
#include "tests/support/MenuFieldFixture.h"
#include "toolkit/Labels.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/Window.h"

using testenv::MenuFieldFixture;
using Kind = STRUCT_BACKLOG::Type;
using Lines = std::vector<std::string>;
using pf::Color3B;
using pf::Size;
using pf::Vec2;

namespace {

constexpr int kScript = testenv::MenuFieldFixture::kWindowScript;
constexpr Color3B kWindowColor{34, 34, 34};
constexpr Color3B kLight{235, 231, 215};
constexpr Color3B kBlue{20, 40, 160};
constexpr Color3B kRed{200, 30, 30};
constexpr float kWidth = 320;

// The frame colour is fixed to kRed, unlike the text and the usual window colours, so that a
// panel's frame cannot be mistaken for another part. The default window colour is the backlog
// window's own, for which the cells expect a background of opacity 0.
STRUCT_BACKLOG entry(int type, const std::string& text, const Color3B& windowColor = kWindowColor,
                     int alignment = STRUCT_BACKLOG::LEFT, float scale = 0.25f) {
    return {text, CF::kRegularFontFile, kLight, scale, windowColor, kRed, type, alignment};
}

// A default entry stands for "no neighbour" at either end of the backlog.
const STRUCT_BACKLOG kNone;

// The parts of a cell, found by class in the order the cell adds them.
struct CellParts {
    // Children of other classes are passed over. Labels and layers keep the order of the cell's
    // children, which the accessors below depend on.
    explicit CellParts(pf::Node* cell) : cell(cell) {
        for (pf::Node* child : cell->getChildren()) {
            if (auto* label = dynamic_cast<pf::Label*>(child)) labels.push_back(label);
            else if (auto* panel = dynamic_cast<Window*>(child)) this->panel = panel;
            else if (auto* image = dynamic_cast<SheetAnimation*>(child)) this->image = image;
            else if (auto* layer = dynamic_cast<pf::ColorLayer*>(child)) layers.push_back(layer);
        }
    }
    // The background must be the first colour layer and the separator the second. With fewer
    // layers, at() throws and the test fails instead of reading past the vector.
    pf::ColorLayer* background() const { return layers.at(0); }
    pf::ColorLayer* separator() const { return layers.at(1); }
    pf::Label* text() const { return labels.at(0); }
    Size shown(const pf::Node* node) const {
        return {node->getContentSize().width * node->getScaleX(), node->getContentSize().height * node->getScaleY()};
    }

    // Plain pointers into the cell's tree: they keep nothing alive.
    pf::Node* cell;
    std::vector<pf::ColorLayer*> layers;
    std::vector<pf::Label*> labels;
    // Panel and image stay null when the cell has none, which the jump button test uses to tell a
    // picture from a text cell.
    Window* panel = nullptr;
    SheetAnimation* image = nullptr;
};

struct BacklogWindowTest : ::testing::Test {
    MenuFieldFixture f;
    Dungeon* field = nullptr;

    // The script, the picture and the menu slot have to exist before enter() builds the field.
    void SetUp() override {
        f.addWindowScript();
        // The height of 100 is more than a 90 high cell can hold, so the jump button test sees its
        // cell grow.
        f.writeImage("button.png", 40, 100);
        // The slot that tapSlot(4) taps later.
        f.game().map_menus[4] = {GC::MenuType::BACKLOG, {true, ""}};
        field = f.enter();
        ASSERT_NE(field, nullptr);
    }

    std::vector<STRUCT_BACKLOG>& backlog() { return f.game().backlog; }

    // Adds the window without going through popUpBacklogWindow or popUpMenu. It gets no
    // TAG_MODAL_WINDOW here, so a search for that tag finds only a window opened some other way.
    BackLogWindow* openAsMessageWindowDoes() {
        BackLogWindow* window = BackLogWindow::create();
        window->setDelegate(field);
        field->addChild(window, 2100);
        return window;
    }
    // Searches by class and not by tag, so that it also finds a window added by
    // openAsMessageWindowDoes. Null means that the window is closed.
    BackLogWindow* opened() const {
        for (pf::Node* child : field->getChildren()) {
            if (auto* window = dynamic_cast<BackLogWindow*>(child)) return window;
        }
        return nullptr;
    }
};

// ---- cells ----

struct CellCase {
    const char* name;
    // In the order of the backlog, which is not the order of createCell's parameters.
    STRUCT_BACKLOG previous, entry, next;
    float height;
    Color3B background;
    // 0 lets the window's own colour show through; 255 covers it with the entry's colour.
    int backgroundOpacity;
    bool separator;
    Vec2 textAt;  // the text label's position
};

// GoogleTest finds this by argument type and prints the case's name in a failure instead of the
// bytes of the struct.
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class BacklogCellTest : public BacklogWindowTest, public ::testing::WithParamInterface<CellCase> {};

// One line of text is 84 high at the font size, 21 at scale 0.25; three at 0.5 are 126.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BacklogCellTest,
    ::testing::Values(
        CellCase{"messageInTheWindowColour", kNone, entry(Kind::MESSAGE, "a"), entry(Kind::MESSAGE, "b"), 90,
                 kWindowColor, 0, false, {8, 76}},
        CellCase{"messageInItsOwnColour", kNone, entry(Kind::MESSAGE, "a", kBlue), kNone, 90, kBlue, 255, false,
                 {8, 76}},
        CellCase{"messageBeforeATelop", kNone, entry(Kind::MESSAGE, "a"), entry(Kind::TELOP, "t"), 90, kWindowColor,
                 0, true, {8, 76}},
        CellCase{"tallMessageGrows", kNone,
                 entry(Kind::MESSAGE, "1\n2\n3", kWindowColor, STRUCT_BACKLOG::LEFT, 0.5f), kNone, 140,
                 kWindowColor, 0, false, {8, 126}},
        CellCase{"centredTelopBeforeAMessage", kNone, entry(Kind::TELOP, "t", kBlue, STRUCT_BACKLOG::CENTER),
                 entry(Kind::MESSAGE, "m"), 90, kBlue, 255, true, {160, 45}},
        CellCase{"telopBeforeATelop", kNone, entry(Kind::TELOP, "t", kBlue, STRUCT_BACKLOG::CENTER),
                 entry(Kind::TELOP, "u"), 90, kBlue, 255, false, {160, 45}},
        CellCase{"optionAfterAMessageTakesItsColour", entry(Kind::MESSAGE, "m", kBlue),
                 entry(Kind::CHOICE, "yes", kWindowColor, STRUCT_BACKLOG::CENTER), entry(Kind::TELOP, "t"), 90,
                 kBlue, 255, true, {160, 45}},
        CellCase{"optionBetweenMessages", entry(Kind::MESSAGE, "m", kBlue),
                 entry(Kind::CHOICE, "yes", kWindowColor, STRUCT_BACKLOG::CENTER), entry(Kind::MESSAGE, "n"), 90,
                 kBlue, 255, false, {160, 45}},
        CellCase{"firstAndOnlyOption", kNone, entry(Kind::CHOICE, "yes", kRed, STRUCT_BACKLOG::CENTER), kNone, 90,
                 kRed, 255, false, {160, 45}},
        CellCase{"talkLine", kNone,
                 {"Eva:\nhello", CF::kRegularFontFile, {34, 34, 34}, 0.25f, kLight, kLight, Kind::TALK, 0}, kNone, 90,
                 kLight, 255, false, {8, 74}},
        CellCase{"unknownKind", kNone, entry(9, "x"), entry(9, "y"), 90, kWindowColor, 0, true, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A left-aligned message stands 14 below the top of its cell: 90 - 14 = 76, and 140 - 14 = 126 for
// the tall one, whose height is its 126 of text plus 14. Centred text stands at half the width and
// height, (160, 45). An unknown kind leaves its text at (0, 0).
TEST_P(BacklogCellTest, KindDecidesBackgroundSeparatorAndPlace) {
    const CellCase& c = GetParam();
    BackLogWindow* window = BackLogWindow::create();
    // The next entry goes before the previous one. Swapping them would still compile, as both have
    // the same type, but would upset the separator and the colour an option takes over.
    CellParts parts(window->createCell(c.entry, c.next, c.previous));
    EXPECT_EQ(parts.cell->getContentSize(), Size(kWidth, c.height));
    EXPECT_EQ(parts.background()->getContentSize(), Size(kWidth, c.height));
    EXPECT_EQ(parts.background()->getColor(), c.background);
    EXPECT_EQ(parts.background()->getOpacity(), c.backgroundOpacity);
    EXPECT_EQ(parts.separator()->isVisible(), c.separator);
    EXPECT_EQ(parts.separator()->getContentSize(), Size(kWidth, 1));
    EXPECT_EQ(parts.separator()->getPosition(), Vec2(0, 0));
    EXPECT_EQ(parts.text()->getPosition(), c.textAt);
    EXPECT_EQ(parts.text()->getScale(), c.entry.scale);
    EXPECT_EQ(parts.text()->getTextColor().rgb(), c.entry.textColor);
}

// The lines stay flush left while the block as a whole is centred. With the anchor at the top
// left, half the shown size is taken from x and added to y: two lines at scale 0.25 are 42 high,
// so y is 45 + 21 = 66.
TEST_F(BacklogWindowTest, LeftAlignedTelopIsCentredAsABlock) {
    BackLogWindow* window = BackLogWindow::create();
    CellParts parts(window->createCell(entry(Kind::TELOP, "a long line\nshort"), kNone, kNone));
    // Measured from the label, because the width depends on the font.
    const Size text = parts.shown(parts.text());
    EXPECT_EQ(parts.text()->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(parts.text()->getPosition(), Vec2(160 - text.width / 2, 45 + text.height / 2));
}

// The panel leaves 16 free on both sides, 320 - 2 * 16 = 288, and is centred on the cell's middle:
// 23 + 44 / 2 = 45. Its body takes the entry's window colour and its frame the frame colour.
TEST_F(BacklogWindowTest, OptionStandsOnAPanelInItsStylesColours) {
    BackLogWindow* window = BackLogWindow::create();
    CellParts parts(window->createCell(entry(Kind::CHOICE, "yes", kBlue, STRUCT_BACKLOG::CENTER), kNone, kNone));
    ASSERT_NE(parts.panel, nullptr);
    EXPECT_EQ(parts.panel->getContentSize(), Size(288, 44));
    EXPECT_EQ(parts.panel->getPosition(), Vec2(16, 23));
    EXPECT_EQ(parts.panel->backgroundLayer->getColor(), kBlue);
    EXPECT_EQ(parts.panel->getFrameColor(), kRed);
    EXPECT_GT(parts.text()->getLocalZOrder(), parts.panel->getLocalZOrder()) << "the text shows over its panel";
}

TEST_F(BacklogWindowTest, JumpButtonTextStandsOnAPanelAtTheRightEdge) {
    BackLogWindow* window = BackLogWindow::create();
    CellParts parts(window->createCell(entry(Kind::JUMP_BUTTON, "Run", kBlue, STRUCT_BACKLOG::CENTER), kNone, kNone));
    ASSERT_NE(parts.panel, nullptr);
    // The panel is as wide as its text plus 40. A text 60 wide gives a panel of 100 at x = 224,
    // which ends at 324, 4 beyond the cell, with the text at 224 + 50 = 274.
    const float panelWidth = parts.shown(parts.text()).width + 40;
    EXPECT_EQ(parts.panel->getContentSize(), Size(panelWidth, 44));
    EXPECT_EQ(parts.panel->getPosition(), Vec2(kWidth - panelWidth + 4, 23)) << "border and margin beyond the edge";
    EXPECT_EQ(parts.text()->getPosition(), Vec2(kWidth - panelWidth + 4 + panelWidth / 2, 45));
}

TEST_F(BacklogWindowTest, JumpButtonPictureShowsAtTheRightEdgeAndAMissingOneAsText) {
    BackLogWindow* window = BackLogWindow::create();
    CellParts picture(window->createCell(entry(Kind::JUMP_BUTTON, "button.png"), kNone, kNone));
    ASSERT_NE(picture.image, nullptr);
    EXPECT_EQ(picture.panel, nullptr);
    EXPECT_EQ(picture.text()->getScale(), 0) << "the name is hidden";
    // The picture's height of 100 plus 14, and the picture stands at half of that, 57.
    EXPECT_EQ(picture.cell->getContentSize(), Size(kWidth, 114)) << "grown to the picture";
    // Half the picture's width of 40, and 2 more, from the right edge.
    EXPECT_EQ(picture.image->getPosition(), Vec2(kWidth - 20 - 2, 57));

    // SetUp writes no such file, so the cell must fall back to the name on a panel, at the normal
    // scale and height.
    CellParts missing(window->createCell(entry(Kind::JUMP_BUTTON, "gone.png"), kNone, kNone));
    EXPECT_EQ(missing.image, nullptr);
    ASSERT_NE(missing.panel, nullptr) << "shown as a text cell";
    EXPECT_EQ(missing.text()->getString(), "gone.png");
    EXPECT_EQ(missing.text()->getScale(), 0.25f);
    EXPECT_EQ(missing.cell->getContentSize(), Size(kWidth, 90));
}

TEST_F(BacklogWindowTest, TalkLineShowsTheSentenceWithTheNameSmallAboveIt) {
    BackLogWindow* window = BackLogWindow::create();
    // Written out in full because entry() cannot set the dark text colour that the name has to
    // share.
    const STRUCT_BACKLOG talk{"Eva:\nhello", CF::kRegularFontFile, {34, 34, 34}, 0.25f, kLight, kLight, Kind::TALK, 0};
    CellParts parts(window->createCell(talk, kNone, kNone));
    ASSERT_EQ(parts.labels.size(), 2u);
    EXPECT_EQ(parts.text()->getString(), "hello");
    // The sentence is the first label and the name the second.
    pf::Label* name = parts.labels[1];
    EXPECT_EQ(name->getString(), "Eva");
    // 0.65 of the sentence's scale: 0.25 * 0.65 = 0.1625.
    EXPECT_EQ(name->getScale(), 0.1625f);
    EXPECT_EQ(name->getAnchorPoint(), Vec2(0, 0));
    // Both labels share one point, and the name's anchor at its lower left makes it rise from
    // there.
    EXPECT_EQ(name->getPosition(), parts.text()->getPosition());
    EXPECT_EQ(name->getTextColor().rgb(), Color3B(34, 34, 34));
}

// ---- the window ----

TEST_F(BacklogWindowTest, ListsEveryEntryOldestAtTheTopAndOpensAtTheNewest) {
    // Each text is its index, so that the order in the list can be read back from the cells.
    for (int i = 0; i < STRUCT_BACKLOG::MAX_ENTRIES; ++i) backlog().push_back(entry(Kind::MESSAGE, std::to_string(i)));
    field->popUpBacklogWindow();
    BackLogWindow* window = opened();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getContentSize(), Size(320, 480));
    EXPECT_EQ(window->getColor(), kWindowColor);
    EXPECT_EQ(window->getOpacity(), 220);

    pf::ListView* list = window->listView;
    EXPECT_EQ(list->getPosition(), Vec2(0, 100));
    EXPECT_EQ(list->getViewSize(), Size(320, 380));
    EXPECT_FALSE(list->isSwallowTouches());
    EXPECT_EQ(list->getScrollBarWidth(), 6);
    ASSERT_EQ(list->itemCount(), 99u);
    EXPECT_EQ(CellParts(list->getItem(0)).text()->getString(), "0");
    EXPECT_EQ(CellParts(list->getItem(98)).text()->getString(), "98");
    EXPECT_EQ(list->getItem(98)->convertToWorldSpace({0, 0}), Vec2(0, 100)) << "the newest entry shows at the bottom";
    // All 99 cells of 90 are stacked up from the bottom of the list at 100, so the oldest one's
    // top lies at 9010, far above the view.
    EXPECT_EQ(list->getItem(0)->convertToWorldSpace({0, 90}).y, 100 + 99 * 90);
}

TEST_F(BacklogWindowTest, DraggingScrollsTheListWhileTheWindowTakesTheTouch) {
    // Twenty cells of 90 make 1800, well over the 380 of the view, so there is something to
    // scroll.
    for (int i = 0; i < 20; ++i) backlog().push_back(entry(Kind::MESSAGE, std::to_string(i)));
    BackLogWindow* window = openAsMessageWindowDoes();
    const float atEnd = window->listView->getContentOffset().y;
    auto& touches = pf::Director::instance().getEventDispatcher();
    touches.dispatchTouchBegan(0, {160, 200});
    // The finger moves down by 50, which pulls the older entries above into view and lowers the
    // offset.
    touches.dispatchTouchMoved(0, {160, 150});
    touches.dispatchTouchEnded(0, {160, 150});
    // Gives any movement after the release time to end before the offset is compared.
    f.step(100);
    EXPECT_LT(window->listView->getContentOffset().y, atEnd) << "dragged towards older entries";
    // The menu-bar slot under the window does not hear the tap: no window opens.
    ASSERT_TRUE(f.tapSlot(4));
    EXPECT_EQ(field->getChildByTag(Dungeon::TAG_MODAL_WINDOW), nullptr);
    EXPECT_EQ(opened(), window);
}

TEST_F(BacklogWindowTest, WindowWithoutEntriesOpensAndCloses) {
    // Makes sure that the list starts from an empty backlog, whatever entering the field left
    // there.
    backlog().clear();
    field->popUpBacklogWindow();
    BackLogWindow* window = opened();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->listView->itemCount(), 0u);
    f.step();
    ASSERT_TRUE(f.tapExitIcon());
    EXPECT_EQ(opened(), nullptr);
}

// ---- openers ----

TEST_F(BacklogWindowTest, OpenedByAScriptItContinuesByExactlyOneLineOnClosing) {
    backlog() = {entry(Kind::MESSAGE, "m"), entry(Kind::CHOICE, "yes", kBlue, STRUCT_BACKLOG::CENTER)};
    f.waitInScript(kScript);
    // The true marks the window as opened by the script, so closing it has to continue that
    // script.
    field->popUpMenu(GC::MenuType::BACKLOG, true, "");
    BackLogWindow* window = opened();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->openedByEvent);
    EXPECT_EQ(window->listView->itemCount(), 2u);
    f.step();
    EXPECT_TRUE(f.dispatched.empty());
    // Drops the sounds heard so far, so that the next call returns only what closing plays.
    f.takePlayedSounds();
    ASSERT_TRUE(f.tapExitIcon());
    EXPECT_EQ(f.takePlayedSounds(), Lines{"cancel.ogg"});
    EXPECT_EQ(opened(), nullptr);
    EXPECT_EQ(f.dispatched, Lines{"#次"});
    EXPECT_EQ(field->currentLine, 1);
}

TEST_F(BacklogWindowTest, OpenedFromTheMenuBarOrTheMessageWindowItContinuesNothing) {
    backlog() = {entry(Kind::MESSAGE, "m")};
    f.waitInScript(kScript);
    field->isEventRunning = false;  // the menu bar opens only between scripts
    ASSERT_TRUE(f.tapSlot(4));
    BackLogWindow* fromBar = opened();
    ASSERT_NE(fromBar, nullptr);
    EXPECT_EQ(fromBar->getTag(), Dungeon::TAG_MODAL_WINDOW);
    EXPECT_FALSE(fromBar->openedByEvent);
    f.step();
    ASSERT_TRUE(f.tapExitIcon());
    EXPECT_EQ(opened(), nullptr);

    // With an event running again, a window that wrongly continued the script would show in
    // dispatched and currentLine.
    field->isEventRunning = true;
    openAsMessageWindowDoes();
    f.step();
    ASSERT_TRUE(f.tapExitIcon());
    EXPECT_EQ(opened(), nullptr);
    EXPECT_TRUE(f.dispatched.empty());
    EXPECT_EQ(field->currentLine, 0);
}

}  // namespace
