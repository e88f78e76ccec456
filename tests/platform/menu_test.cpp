/*
 * Drives menus with touches and checks which item is pressed, shown as pressed and activated, how
 * items and menus survive being removed in the middle of a touch, and how items look and are
 * aligned. MenuTest puts a menu at the scene's origin and a fallback listener behind it, which
 * counts the touches the menu lets through. Button callbacks append names to a shared list, so a
 * test sends its touches first and then compares that list with the taps it expects. Tests of
 * single items mostly do without a menu and call select, activate and setEnabled directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/input/Menu.h"
#include "tests/platform/RunningTreeFixture.h"
#include "tests/support/TreeDump.h"

using pf::ImageMenuItem;
using pf::LabelMenuItem;
using pf::Menu;
using pf::MenuItem;
using pf::Node;
using pf::Rect;
using pf::Size;
using pf::Touch;
using pf::TouchListener;
using pf::Vec2;

namespace {

// A plain node with a name and a size is enough for an item to show or hide, and the name tells
// the tests which one is on view.
Node* image(const std::string& name, Size size = {100, 40}) {
    Node* node = Node::create();
    node->setName(name);
    node->setContentSize(size);
    return node;
}

// The name of the only visible image of an item.
std::string shownImage(const ImageMenuItem* item) {
    // Stays empty when no image shows, and turns into "several" when two do, so either mistake
    // fails a comparison with a single name. Images an item was created without are null and
    // skipped.
    std::string shown;
    for (Node* candidate : {item->getNormalImage(), item->getSelectedImage(), item->getDisabledImage()}) {
        if (!candidate || !candidate->isVisible()) continue;
        if (!shown.empty()) return "several";
        shown = candidate->getName();
    }
    return shown;
}

// Shared ground for the touch tests: a holder node under the root, the menu inside it and the
// fallback listener behind.
class MenuTest : public RunningTreeFixture {
protected:
    void SetUp() override {
        // The base comes first, since the root and the dispatcher used below belong to it.
        RunningTreeFixture::SetUp();
        holder = addNode(root, 0, {0, 0, 0, 0});
        menu = Menu::create();
        // With the menu at the origin, an item's position in the menu is also its position in the
        // scene, so touch points can be read straight off the boxes.
        menu->setPosition(0, 0);
        holder->addChild(menu);
        TouchListener* fallback = TouchListener::create();
        // Counts a touch the menu did not swallow, and returns true to claim it.
        fallback->onBegan = [this](const Touch&) {
            ++fallbackTouches;
            return true;
        };
        dispatcher().addTouchListener(fallback, 1);
    }

    // A 100 x 40 button whose box starts at `corner`; its taps are written to `activations`.
    ImageMenuItem* addButton(const std::string& name, Vec2 corner, int z = 0) {
        // Three images with different names, so that shownImage can tell the states apart.
        ImageMenuItem* item = ImageMenuItem::create(image("normal"), image("selected"), image("disabled"));
        item->setName(name);
        item->setAnchorPoint(Vec2(0, 0));
        item->setPosition(corner);
        item->setCallback([this](MenuItem* sender) { activations.push_back(sender->getName()); });
        menu->addChild(item, z);
        return item;
    }

    // The menu's parent, there so that a case can hide an ancestor without touching the menu
    // itself.
    Node* holder = nullptr;
    Menu* menu = nullptr;
    int fallbackTouches = 0;
    std::vector<std::string> activations;
};

// A change made to a standard button at (100, 100), a touch point, and whether the menu must claim
// the touch. The arrange function may be empty, when the button is tested as it is.
struct ClaimCase {
    const char* name;
    std::function<void(Menu*, MenuItem*, Node* holder)> arrange;
    Vec2 point;
    bool claimed;
};

void PrintTo(const ClaimCase& c, std::ostream* os) { *os << c.name; }

class MenuClaimTest : public MenuTest, public ::testing::WithParamInterface<ClaimCase> {};

// Presses and releases at one point. Claiming, selection, swallowing and activation must agree: a
// claimed press selects the button, never reaches the fallback and activates once on release; an
// unclaimed one does the opposite on each count.
TEST_P(MenuClaimTest, ClaimsOnlyOnAnEnabledVisibleItemUnderTheFinger) {
    ImageMenuItem* button = addButton("button", {100, 100});
    if (GetParam().arrange) GetParam().arrange(menu, button, holder);

    dispatcher().dispatchTouchBegan(0, GetParam().point);
    EXPECT_EQ(menu->isTracking(), GetParam().claimed);
    EXPECT_EQ(button->isSelected(), GetParam().claimed);
    EXPECT_EQ(fallbackTouches, GetParam().claimed ? 0 : 1) << "a claimed touch is swallowed";
    dispatcher().dispatchTouchEnded(0, GetParam().point);
    EXPECT_EQ(activations.size(), GetParam().claimed ? 1u : 0u);
}

// The button covers (100, 100) to (200, 140) with its far edges included, so x 200 is a hit and x
// 201 a miss. Moving the menu by 50 moves the box with it, to x 150 to 250: 240 then hits and 120
// no longer does.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuClaimTest,
    ::testing::Values(
        ClaimCase{"inside", nullptr, {150, 120}, true},
        ClaimCase{"onTheFarCorner", nullptr, {200, 140}, true},
        ClaimCase{"justOutside", nullptr, {201, 120}, false},
        ClaimCase{"itemDisabled", [](Menu*, MenuItem* b, Node*) { b->setEnabled(false); }, {150, 120}, false},
        ClaimCase{"itemInvisible", [](Menu*, MenuItem* b, Node*) { b->setVisible(false); }, {150, 120}, false},
        ClaimCase{"menuInvisible", [](Menu* m, MenuItem*, Node*) { m->setVisible(false); }, {150, 120}, false},
        ClaimCase{"ancestorInvisible", [](Menu*, MenuItem*, Node* h) { h->setVisible(false); }, {150, 120}, false},
        ClaimCase{"menuDisabled", [](Menu* m, MenuItem*, Node*) { m->setEnabled(false); }, {150, 120}, false},
        ClaimCase{"menuMoved", [](Menu* m, MenuItem*, Node*) { m->setPosition(50, 0); }, {240, 120}, true},
        ClaimCase{"menuMovedAwayFromPoint", [](Menu* m, MenuItem*, Node*) { m->setPosition(50, 0); }, {120, 120}, false},
        ClaimCase{"scaledItemCoversMore",
                  [](Menu*, MenuItem* b, Node*) {
                      // The tested point (240, 170) lies outside the unscaled box and inside the
                      // doubled one, so a hit proves that scale and anchor are both taken into
                      // account.
                      b->setAnchorPoint(Vec2(0.5f, 0));
                      b->setPosition(150, 100);
                      b->setScale(2);  // box (50,100)-(250,180)
                  },
                  {240, 170}, true}),
    [](const auto& info) { return std::string(info.param.name); });

enum class Phase { Moved, Ended, Cancelled };

// What happens after a press on the left button, and the names activated by the end.
struct GestureCase {
    const char* name;
    std::vector<std::pair<Phase, Vec2>> afterPress;  // the press lands on "left" at (50, 20)
    std::vector<std::string> activations;
};

void PrintTo(const GestureCase& c, std::ostream* os) { *os << c.name; }

class MenuGestureTest : public MenuTest, public ::testing::WithParamInterface<GestureCase> {};

// The left button covers x 0 to 100 and the right one x 150 to 250, both y 0 to 40. The item under
// the finger at release is the one that counts, not the one first pressed.
TEST_P(MenuGestureTest, ReleaseActivatesTheItemUnderTheFinger) {
    addButton("left", {0, 0});
    addButton("right", {150, 0});
    dispatcher().dispatchTouchBegan(0, {50, 20});
    for (const auto& [phase, point] : GetParam().afterPress) {
        if (phase == Phase::Moved) dispatcher().dispatchTouchMoved(0, point);
        if (phase == Phase::Ended) dispatcher().dispatchTouchEnded(0, point);
        if (phase == Phase::Cancelled) dispatcher().dispatchTouchCancelled(0, point);
    }
    EXPECT_EQ(activations, GetParam().activations);
    // However the gesture ends, by release or by cancelling, the menu must hold neither a touch
    // nor a selected item, or the next press would start from a stale state.
    EXPECT_FALSE(menu->isTracking());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
}

// x 120 falls in the gap between the buttons. One case ends outside without any move before it, so
// the menu has to look at the release point itself and not rely on the last move.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuGestureTest,
    ::testing::Values(
        GestureCase{"tap", {{Phase::Ended, {50, 20}}}, {"left"}},
        GestureCase{"releasedOutside", {{Phase::Moved, {120, 20}}, {Phase::Ended, {120, 20}}}, {}},
        GestureCase{"releasedOutsideWithoutMove", {{Phase::Ended, {50, 300}}}, {}},
        GestureCase{"outAndBackIn", {{Phase::Moved, {50, 300}}, {Phase::Moved, {60, 30}}, {Phase::Ended, {60, 30}}}, {"left"}},
        GestureCase{"slidOntoAnotherItem", {{Phase::Moved, {200, 20}}, {Phase::Ended, {200, 20}}}, {"right"}},
        GestureCase{"cancelledOnTheItem", {{Phase::Moved, {55, 20}}, {Phase::Cancelled, {55, 20}}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, ItemIsSelectedOnlyWhileTheFingerIsOnIt) {
    ImageMenuItem* button = addButton("button", {0, 0});
    dispatcher().dispatchTouchBegan(0, {10, 10});
    EXPECT_TRUE(button->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), button);
    EXPECT_EQ(shownImage(button), "selected");

    // The box ends at y 40, so at y 60 the finger has left it, though the menu still follows the
    // touch: coming back selects the button again.
    dispatcher().dispatchTouchMoved(0, {10, 60});
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(shownImage(button), "normal");

    dispatcher().dispatchTouchMoved(0, {90, 30});
    EXPECT_TRUE(button->isSelected());
    EXPECT_TRUE(activations.empty());

    dispatcher().dispatchTouchEnded(0, {90, 30});
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(shownImage(button), "normal");
    EXPECT_EQ(activations, (std::vector<std::string>{"button"}));
}

TEST_F(MenuTest, CallbackReceivesTheItemAsSender) {
    ImageMenuItem* button = addButton("button", {0, 0});
    MenuItem* sender = nullptr;
    // Replaces the callback set by addButton, so this tap does not write to the activations list.
    button->setCallback([&](MenuItem* s) { sender = s; });
    play.tap({10, 10});
    EXPECT_EQ(sender, button);
}

using ProbeItem = DestructionProbeOf<MenuItem>;

// A 100 x 40 item with its box from (0, 0) that reports its destruction.
ProbeItem* probeItem(bool* destroyed) {
    // The flag is written when the item is destroyed, so it must outlive the item.
    ProbeItem* item = ProbeItem::create(destroyed);
    item->setContentSize(Size(100, 40));
    item->setAnchorPoint(Vec2(0, 0));
    return item;
}

TEST_F(MenuTest, ItemRemovedInItsOwnCallbackLivesUntilItReturns) {
    bool destroyed = false;
    ProbeItem* item = probeItem(&destroyed);
    menu->addChild(item);
    // While the pool held a reference too, the item would survive its removal whatever the menu
    // did, and the test would prove nothing.
    pf::AutoreleasePool::current().drain();  // only the menu holds it now
    item->setCallback([&](MenuItem* sender) {
        sender->removeFromParent();
        EXPECT_FALSE(destroyed);
        // Writes to the item after its removal, which is valid as long as the running activation
        // keeps it alive.
        sender->setTag(3);
        EXPECT_FALSE(sender->isSelected());
    });
    play.tap({10, 10});
    // The item outlives its callback but not the tap: no reference may be left behind once the
    // touch is over.
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(menu->getChildren().empty());
}

TEST_F(MenuTest, WindowClosedFromAnItemCallbackIsFreedAfterTheTouch) {
    bool itemDestroyed = false;
    bool windowDestroyed = false;
    DestructionProbe* window = DestructionProbe::create(&windowDestroyed);
    root->addChild(window, 5);
    Menu* windowMenu = Menu::create();
    windowMenu->setPosition(0, 0);
    window->addChild(windowMenu);
    ProbeItem* closeButton = probeItem(&itemDestroyed);
    windowMenu->addChild(closeButton);
    pf::AutoreleasePool::current().drain();

    // Removing the window drops the last reference to it, which takes the parent from its menu.
    // The menu and the button are still in use by the running touch, so they must stay alive and
    // joined until the callback returns.
    closeButton->setCallback([&](MenuItem*) {
        window->removeFromParent();
        EXPECT_EQ(windowMenu->getParent(), nullptr);
        EXPECT_FALSE(windowMenu->isTracking());
        EXPECT_EQ(closeButton->getParent(), windowMenu);
    });
    play.tap({10, 10});
    EXPECT_TRUE(itemDestroyed);
    EXPECT_TRUE(windowDestroyed);
    // Removing the window in its callback must not hand the touch on to the listener behind.
    EXPECT_EQ(fallbackTouches, 0);
}

TEST_F(MenuTest, DisablingTheMenuDuringAPressDropsIt) {
    ImageMenuItem* button = addButton("button", {0, 0});
    dispatcher().dispatchTouchBegan(0, {10, 10});
    // Disabling the menu clears the selection at once and gives up the press, so the release that
    // follows finds nothing to activate. The tap after enabling it again shows that the dropped
    // press left no trace.
    menu->setEnabled(false);
    EXPECT_FALSE(button->isSelected());
    dispatcher().dispatchTouchEnded(0, {10, 10});
    EXPECT_TRUE(activations.empty());

    menu->setEnabled(true);
    play.tap({10, 10});
    EXPECT_EQ(activations, (std::vector<std::string>{"button"}));
}

TEST_F(MenuTest, ItemDisabledDuringAPressIsNotActivated) {
    ImageMenuItem* button = addButton("button", {0, 0});
    dispatcher().dispatchTouchBegan(0, {10, 10});
    // Here the item is disabled and not the menu: it loses its selection and changes its image at
    // once, and the release under the finger must not activate it.
    button->setEnabled(false);
    EXPECT_FALSE(button->isSelected());
    EXPECT_EQ(shownImage(button), "disabled");
    dispatcher().dispatchTouchEnded(0, {10, 10});
    EXPECT_TRUE(activations.empty());
}

TEST_F(MenuTest, TopmostOverlappingItemWins) {
    ImageMenuItem* under = ImageMenuItem::create(image("normal"));
    under->setName("under");
    ImageMenuItem* over = ImageMenuItem::create(image("normal"));
    over->setName("over");
    // Both items cover the same box, so the drawing order alone decides between them.
    for (MenuItem* item : {under, over}) {
        item->setAnchorPoint(Vec2(0, 0));
        item->setCallback([this](MenuItem* sender) { activations.push_back(sender->getName()); });
    }
    Menu* listed = Menu::create({under, over});  // later in the list is drawn on top
    listed->setPosition(0, 0);
    root->addChild(listed, 1);
    play.tap({10, 10});
    // A hidden item no longer takes the touch, and the one beneath it gets the second tap. It
    // still counts as one of the menu's items, as the last check shows.
    over->setVisible(false);
    play.tap({10, 10});
    EXPECT_EQ(activations, (std::vector<std::string>{"over", "under"}));
    EXPECT_EQ(listed->getItems(), (std::vector<MenuItem*>{under, over}));
}

TEST_F(MenuTest, NonSwallowingMenuSharesTheTouch) {
    addButton("button", {0, 0});
    menu->setSwallowTouches(false);
    play.tap({10, 10});
    EXPECT_EQ(activations, (std::vector<std::string>{"button"}));
    EXPECT_EQ(fallbackTouches, 1);
}

TEST_F(MenuTest, OneFingerAtATime) {
    addButton("left", {0, 0});
    addButton("right", {150, 0});
    dispatcher().dispatchTouchBegan(1, {10, 10});
    // A second finger on another button is refused while the first is held, so it goes on to the
    // fallback. Its release must not activate "right" nor end the first finger's press, which
    // still activates "left".
    dispatcher().dispatchTouchBegan(2, {160, 10});
    EXPECT_EQ(fallbackTouches, 1);
    dispatcher().dispatchTouchEnded(2, {160, 10});
    dispatcher().dispatchTouchEnded(1, {10, 10});
    EXPECT_EQ(activations, (std::vector<std::string>{"left"}));
}

TEST_F(MenuTest, LeavingTheSceneDuringAPressResetsTheMenu) {
    ImageMenuItem* button = addButton("button", {0, 0});
    // Keeps the menu alive between its removal and its return to the holder, which then has a
    // reference of its own.
    menu->retain();
    dispatcher().dispatchTouchBegan(0, {10, 10});
    menu->removeFromParent(true);
    EXPECT_FALSE(menu->isTracking());
    EXPECT_FALSE(button->isSelected());
    // The release arrives after the menu has left the scene and must not reach it; the single
    // activation expected at the end comes from the later tap.
    dispatcher().dispatchTouchEnded(0, {10, 10});

    holder->addChild(menu);  // cleaned up and back: it listens again
    menu->release();
    play.tap({10, 10});
    EXPECT_EQ(activations, (std::vector<std::string>{"button"}));
}

// A menu that gives up a press once the finger has travelled too far, as scrolling lists need.
class DragCancellingMenu : public Menu {
protected:
    // Once the press has been cancelled the menu no longer tracks, so later moves stop at the
    // first line and cannot select an item again. A distance of exactly 20 is still passed on to
    // the menu.
    void onTouchMoved(const Touch& touch) override {
        if (!isTracking()) return;
        if (touch.getLocation().distance(touch.getStartLocation()) > 20) onTouchCancelled(touch);
        else Menu::onTouchMoved(touch);
    }
};

TEST_F(MenuTest, SubclassesCanRefineTheTouchHandlers) {
    DragCancellingMenu* list = pf::autoreleasedNew<DragCancellingMenu>();
    list->setPosition(0, 0);
    root->addChild(list, 1);
    ImageMenuItem* cell = ImageMenuItem::create(image("normal", {300, 100}));
    cell->setAnchorPoint(Vec2(0, 0));
    cell->setCallback([this](MenuItem*) { activations.push_back("cell"); });
    list->addChild(cell);

    // The first gesture ends 20 away from its start, just within the limit, and activates the
    // cell. The second reaches 30, which cancels it, and coming back to the start does not revive
    // it. The cell is 300 wide, so the finger stays on it and the distance alone makes the
    // difference.
    dispatcher().dispatchTouchBegan(0, {10, 10});
    dispatcher().dispatchTouchMoved(0, {30, 10});
    dispatcher().dispatchTouchEnded(0, {30, 10});
    dispatcher().dispatchTouchBegan(0, {10, 10});
    dispatcher().dispatchTouchMoved(0, {40, 10});
    dispatcher().dispatchTouchMoved(0, {10, 10});
    dispatcher().dispatchTouchEnded(0, {10, 10});
    EXPECT_EQ(activations, (std::vector<std::string>{"cell"}));
}

// ---- items ----

struct LookCase {
    // The item's two states, which optional images it has, and the name of the image that must
    // show.
    bool enabled;
    bool selected;
    bool hasSelectedImage;
    bool hasDisabledImage;
    const char* shown;
};

class ImageLookTest : public RunningTreeFixture, public ::testing::WithParamInterface<LookCase> {};

TEST_P(ImageLookTest, ShowsTheImageOfItsState) {
    const LookCase& c = GetParam();
    ImageMenuItem* item = ImageMenuItem::create(image("normal", {30, 20}), c.hasSelectedImage ? image("selected") : nullptr,
                                                c.hasDisabledImage ? image("disabled") : nullptr);
    // Selection comes before setEnabled, since a disabled item refuses to be selected. The order
    // lets a case go through selected and then disabled.
    if (c.selected) item->select();
    item->setEnabled(c.enabled);
    EXPECT_EQ(shownImage(item), c.shown);
    // The size follows the normal image of 30 x 20, not the 100 x 40 of the other two.
    EXPECT_EQ(item->getContentSize(), Size(30, 20));
}

// Disabled wins over selected, and a state without an image of its own falls back to the normal
// one.
INSTANTIATE_TEST_SUITE_P(Cases, ImageLookTest,
                         ::testing::Values(LookCase{true, false, true, true, "normal"},
                                           LookCase{true, true, true, true, "selected"},
                                           LookCase{true, true, false, true, "normal"},
                                           LookCase{false, false, true, true, "disabled"},
                                           LookCase{false, true, true, true, "disabled"},
                                           LookCase{false, false, true, false, "normal"}));

TEST_F(RunningTreeFixture, ImagesAreAnchoredAtTheItemsCornerAndCanBeReplaced) {
    Node* normal = image("normal", {30, 20});
    // An anchor and a position that would show the image in the wrong place, so the tree below
    // proves that the item resets both.
    normal->setAnchorPoint(Vec2(0.5f, 0.5f));
    normal->setPosition(99, 99);
    ImageMenuItem* item = ImageMenuItem::create(normal);
    item->retain();
    testenv::expectTree(item, R"(
        ImageMenuItem
          Node name=normal pos=0,0 anchor=0,0
    )");

    // The old image must lose its parent and the item must take the new size, or its touch area
    // would still be that of the old image.
    item->setNormalImage(image("bigger", {60, 50}));
    EXPECT_EQ(normal->getParent(), nullptr);
    testenv::expectTree(item, R"(
        ImageMenuItem size=60,50
          Node name=bigger
    )");
    item->release();
}

TEST_F(RunningTreeFixture, DimmingAMenuDimsTheImagesOfItsItems) {
    Node* normal = image("normal", {30, 20});
    normal->setOpacity(128);
    Menu* menu = Menu::create({ImageMenuItem::create(normal)});
    menu->retain();
    menu->setOpacity(127);
    menu->setColor(pf::Color3B(255, 0, 51));
    // Opacities multiply through menu, item and image: 128 * 127 / 255 is 63 in whole numbers. The
    // image's own color is white, so the menu's color shows unchanged.
    EXPECT_EQ(normal->getDisplayedOpacity(), 128 * 127 / 255);
    EXPECT_EQ(normal->getDisplayedColor(), pf::Color3B(255, 0, 51));
    menu->release();
}

TEST_F(RunningTreeFixture, DisabledItemIgnoresActivationAndSelection) {
    int calls = 0;
    MenuItem* item = MenuItem::create([&](MenuItem*) { ++calls; });
    // Selected first, so that disabling has something to clear; selecting it again while disabled
    // must have no effect either.
    item->select();
    item->setEnabled(false);
    EXPECT_FALSE(item->isSelected());
    item->select();
    EXPECT_FALSE(item->isSelected());
    item->activate();
    EXPECT_EQ(calls, 0);
    item->setEnabled(true);
    item->activate();
    // One call in all: the activation while disabled was dropped, not kept for later.
    EXPECT_EQ(calls, 1);
}

TEST_F(RunningTreeFixture, CallbackMayReplaceItselfWhileRunning) {
    std::vector<int> calls;
    MenuItem* item = MenuItem::create();
    int round = 1;
    // Setting a new callback from inside the running one would destroy its captures if the item
    // ran its stored copy in place. Writing round * 10 after the replacement uses those captures;
    // the second activation then runs the new callback, giving 1, 10, 99.
    item->setCallback([&calls, &round](MenuItem* sender) {
        calls.push_back(round);
        sender->setCallback([&calls](MenuItem*) { calls.push_back(99); });
        calls.push_back(round * 10);  // the old callback's captures are still intact
    });
    item->activate();
    item->activate();
    EXPECT_EQ(calls, (std::vector<int>{1, 10, 99}));
}

TEST_F(RunningTreeFixture, LabelItemGreysItsLabelWhileDisabled) {
    Node* label = image("label", {60, 20});
    label->setColor(pf::Color3B(10, 20, 30));
    LabelMenuItem* item = LabelMenuItem::create(label);
    EXPECT_EQ(item->getLabel(), label);
    EXPECT_EQ(label->getParent(), item);
    EXPECT_EQ(item->getContentSize(), Size(60, 20));

    item->setEnabled(false);
    EXPECT_EQ(label->getColor(), LabelMenuItem::kDefaultDisabledColor);
    // A new disabled color shows at once on an item that is already disabled, and must not
    // overwrite the label's own color, which comes back on enabling.
    item->setDisabledColor(pf::Color3B(1, 2, 3));
    EXPECT_EQ(label->getColor(), pf::Color3B(1, 2, 3));
    item->setEnabled(true);
    EXPECT_EQ(label->getColor(), pf::Color3B(10, 20, 30));
}

TEST_F(MenuTest, LabelItemIsTappable) {
    LabelMenuItem* item = LabelMenuItem::create(image("label", {60, 20}),
                                                [this](MenuItem*) { activations.push_back("label"); });
    item->setPosition(100, 100);  // centred: box (70,90)-(130,110)
    menu->addChild(item);
    play.tap({75, 95});
    // 5 to the left of the box, so this tap adds nothing to the list.
    play.tap({65, 95});
    EXPECT_EQ(activations, (std::vector<std::string>{"label"}));
}

// ---- alignment ----

std::vector<Rect> boxes(const Menu* menu) {
    std::vector<Rect> result;
    // The boxes are in the menu's space with anchor and scale applied, so items of different kinds
    // can be compared by what they cover.
    for (MenuItem* item : menu->getItems()) result.push_back(item->getBoundingBox());
    return result;
}

class MenuAlignTest : public MenuTest {
protected:
    // Three items that differ in what alignment must allow for: a plain one, one anchored at its
    // corner and one scaled to twice its size, 60 x 20. All start at (500, 500), far from any
    // expected place, so an item left unmoved shows up.
    void SetUp() override {
        MenuTest::SetUp();
        ImageMenuItem* wide = ImageMenuItem::create(image("normal", {100, 40}));
        ImageMenuItem* cornered = ImageMenuItem::create(image("normal", {50, 20}));
        cornered->setAnchorPoint(Vec2(0, 0));
        ImageMenuItem* scaled = ImageMenuItem::create(image("normal", {30, 10}));
        scaled->setScale(2);
        for (MenuItem* item : {wide, cornered, scaled}) {
            item->setPosition(500, 500);
            menu->addChild(item);
        }
    }
};

TEST_F(MenuAlignTest, VerticallyStacksTopToBottomCentredOnTheOrigin) {
    menu->alignItemsVertically(10);  // total height 40 + 20 + 20 + 2 * 10 = 100
    // From the top at 50: the first spans y 50 to 10, the second 0 to -20 after a gap of 10, the
    // third -30 to -50. Each x is minus half the width, so the corner anchor does not shift its
    // item.
    std::vector<Rect> expected = {{-50, 10, 100, 40}, {-25, -20, 50, 20}, {-30, -50, 60, 20}};
    EXPECT_EQ(boxes(menu), expected);
}

TEST_F(MenuAlignTest, HorizontallyLinesUpLeftToRightCentredOnTheOrigin) {
    menu->alignItemsHorizontally(5);  // total width 100 + 50 + 60 + 2 * 5 = 220
    // From the left at -110: the first ends at -10, the second runs from -5 to 45 and the third
    // from 50 to 110, with 5 between them. Each y is minus half the height.
    std::vector<Rect> expected = {{-110, -20, 100, 40}, {-5, -10, 50, 20}, {50, -10, 60, 20}};
    EXPECT_EQ(boxes(menu), expected);
}

}  // namespace
