/*
 * Drives the confirm window through taps at screen points and judges it by which call-backs
 * answer. Each call-back writes its name and the sender's tag into one shared list, and a listener
 * outside the window writes "below", so a tap that slips through the window shows up in the list.
 * A window has to be in the scene and its bar unfolded before a button's centre is worked out and
 * tapped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/input/EventDispatcher.h"
#include "platform/core/PlayDriver.h"
#include "platform/input/Menu.h"
#include "tests/toolkit/WidgetFixture.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Window.h"

using pf::MenuItem;
using pf::Vec2;

namespace {

// Differs from the 1 that the background item reports, so a recorded tag also tells which item was
// the sender.
constexpr int kButtonTag = 42;

class ConfirmWindowTest : public WidgetTest {
protected:
    // While a window is open no expected list contains "below", so the window has to take the
    // touch before this listener gets it.
    void SetUp() override {
        WidgetTest::SetUp();
        below = pf::TouchListener::create();
        below->onBegan = [this](const pf::Touch&) {
            calls.push_back("below");
            return true;
        };
        director().getEventDispatcher().addTouchListener(below, 1);
    }

    // Writes which call-back ran, with the tag of the item it received.
    MenuItem::Callback recorder(const std::string& name) {
        // The name is captured by value because the parameter is gone by the time a button is
        // tapped; a yes button records "yes:42".
        return [this, name](MenuItem* sender) { calls.push_back(name + ":" + std::to_string(sender->getTag())); };
    }

    // Opens a window and lets its button bar unfold.
    pf::Layer* open(bool background, bool yes, bool no) {
        pf::Layer* window = CF::createConfirmWindow({80, 20, 20}, "是否继续？", background ? recorder("background") : nullptr,
                                                    yes ? recorder("yes") : nullptr, no ? recorder("no") : nullptr,
                                                    kButtonTag);
        scene->addChild(window);
        // Six frames outlast the 0.07 s unfolding. Earlier the bar is still squashed vertically,
        // and points computed from its buttons would be off.
        play.runFrames(6);  // 0.1 s
        return window;
    }

    static std::vector<MenuItem*> buttons(pf::Layer* window) {
        // A dynamic_cast of null gives null, so a window without a bar ends in the same empty list
        // as a child of another type.
        auto* bar = dynamic_cast<Window*>(window->getChildByTag(CF::CONFIRM_BUTTONS_TAG));
        if (!bar) return {};
        for (pf::Node* child : bar->backgroundLayer->getChildren()) {
            if (auto* menu = dynamic_cast<pf::Menu*>(child)) return menu->getItems();
        }
        return {};
    }

    // Captions are labels in the bar's content layer, while the menu items that take the taps sit
    // in its background layer, hence two separate searches.
    static std::vector<std::string> captions(pf::Layer* window) {
        std::vector<std::string> texts;
        auto* bar = dynamic_cast<Window*>(window->getChildByTag(CF::CONFIRM_BUTTONS_TAG));
        if (!bar) return texts;
        for (pf::Node* child : bar->contentLayer->getChildren()) {
            if (auto* label = dynamic_cast<pf::Label*>(child)) texts.push_back(label->getString());
        }
        return texts;
    }

    static Vec2 centreOnScreen(const pf::Node* node) {
        const pf::Size size = node->getContentSize();
        return node->convertToWorldSpace({size.width / 2, size.height / 2});
    }

    std::vector<std::string> tapAt(const Vec2& point) {
        // Emptying the list first makes the result hold this tap's calls alone. The tap itself
        // must report true even where no call-back is expected.
        calls.clear();
        EXPECT_TRUE(play.tap(point));
        return calls;
    }

    pf::TouchListener* below = nullptr;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

const Vec2 kOnTheMessage(160, 250);
const Vec2 kAboveEverything(160, 460);
const Vec2 kBesideTheBar(4, 120);

}  // namespace

TEST_F(ConfirmWindowTest, YesAndNoButtonsReachOnlyTheirOwnCallBack) {
    pf::Layer* window = open(true, true, true);
    EXPECT_EQ(captions(window), (std::vector<std::string>{"是", "否"}));
    const std::vector<MenuItem*> items = buttons(window);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_LT(centreOnScreen(items[0]).x, centreOnScreen(items[1]).x) << "yes on the left";

    EXPECT_EQ(tapAt(centreOnScreen(items[0])), (Calls{"yes:42"}));
    EXPECT_EQ(tapAt(centreOnScreen(items[1])), (Calls{"no:42"}));
    for (const Vec2& elsewhere : {kOnTheMessage, kAboveEverything, kBesideTheBar}) {
        // Taps off the buttons go to the background call-back, which receives tag 1 and not the
        // button tag.
        EXPECT_EQ(tapAt(elsewhere), (Calls{"background:1"})) << elsewhere.x << "," << elsewhere.y;
    }
}

TEST_F(ConfirmWindowTest, OneCallBackGivesOneOkButton) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes only" : "no only");
        // Exactly one of the two call-backs is passed in each round; the caption is the same for
        // both, but the tap must still reach the one given.
        pf::Layer* window = open(true, yes, !yes);
        EXPECT_EQ(captions(window), (std::vector<std::string>{"ＯＫ"}));
        const std::vector<MenuItem*> items = buttons(window);
        ASSERT_EQ(items.size(), 1u);
        const std::string expected = yes ? "yes:42" : "no:42";
        EXPECT_EQ(tapAt(centreOnScreen(items[0])), (Calls{expected}));
        EXPECT_EQ(tapAt(centreOnScreen(items[0]) + Vec2(100, 0)), (Calls{expected})) << "the button spans the bar";
        EXPECT_EQ(tapAt(kOnTheMessage), (Calls{"background:1"}));
        window->removeFromParent();
    }
}

TEST_F(ConfirmWindowTest, WithoutButtonsOnlyTheBackgroundAnswers) {
    pf::Layer* window = open(true, false, false);
    EXPECT_EQ(window->getChildByTag(CF::CONFIRM_BUTTONS_TAG), nullptr);
    for (const Vec2& anywhere : {kOnTheMessage, kAboveEverything, Vec2(160, 110)}) {
        EXPECT_EQ(tapAt(anywhere), (Calls{"background:1"}));
    }
}

TEST_F(ConfirmWindowTest, WithNoCallBackAtAllTapsAreSwallowedAndNothingCloses) {
    pf::Layer* window = open(false, false, false);
    // An empty list, without "below", is what tells a swallowed tap from one that passed through.
    for (const Vec2& anywhere : {kOnTheMessage, kAboveEverything}) EXPECT_EQ(tapAt(anywhere), Calls{});
    director().advance(5);
    EXPECT_EQ(window->getParent(), scene);
}

TEST_F(ConfirmWindowTest, TheBarUnfoldsIn70Milliseconds) {
    pf::Layer* window = CF::createConfirmWindow({34, 34, 34}, "?", nullptr, recorder("yes"), nullptr, 0);
    scene->addChild(window);
    pf::Node* bar = window->getChildByTag(CF::CONFIRM_BUTTONS_TAG);
    EXPECT_EQ(bar->getScaleY(), 0);
    // Half of the 70 ms: the height must be strictly between flat and full, which rules out a bar
    // that jumps open.
    director().advance(0.035);
    EXPECT_GT(bar->getScaleY(), 0);
    EXPECT_LT(bar->getScaleY(), 1);
    director().advance(0.035);
    EXPECT_EQ(bar->getScaleX(), 1);
    EXPECT_EQ(bar->getScaleY(), 1);
}

TEST_F(ConfirmWindowTest, ACallBackMayRemoveTheWindow) {
    pf::Layer* window = nullptr;
    // Captured by reference because the pointer is still null when the lambda is built; a copy
    // would stay null. The window is removed while its own button's call-back is running, so
    // neither it nor its items are used after the tap.
    window = CF::createConfirmWindow({34, 34, 34}, "?", nullptr,
                                     [&window](MenuItem*) { window->removeFromParent(); }, nullptr, 0);
    scene->addChild(window);
    play.runFrames(6);
    const std::vector<MenuItem*> items = buttons(window);
    ASSERT_EQ(items.size(), 1u);
    tapAt(centreOnScreen(items[0]));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(tapAt(kOnTheMessage), (Calls{"below"})) << "gone: taps reach what lies below";
}
