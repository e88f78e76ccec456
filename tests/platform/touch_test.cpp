/*
 * Tests how the dispatcher routes touches and named custom events to listeners. The helpers build
 * listeners that write each callback into a journal shared by the fixture, and a test compares
 * that journal, or one phase of it, with the expected order. Touch listeners are bound either to a
 * node or to a fixed priority, then began, moved and ended are fed in by finger id. Only a
 * listener whose onBegan returned true hears the later phases of that touch. Several tests change
 * listeners, nodes or the dispatcher from inside a callback and check what is still delivered and
 * when objects are freed.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/input/EventDispatcher.h"
#include "platform/input/Touch.h"
#include "tests/platform/RunningTreeFixture.h"

using pf::EventDispatcher;
using pf::Node;
using pf::Touch;
using pf::TouchListener;
using pf::Vec2;

namespace {

using Journal = std::vector<std::string>;

// The first value is what onBegan returns, the second goes to setSwallowTouches, so {false, true}
// declines although it is set to swallow. The defaults claim a touch and share it with the
// listeners behind.
struct ListenerSpec {
    bool claims = true;
    bool swallows = false;
};

// A listener that writes "<name> <phase>" for every callback it receives.
TouchListener* journaling(const std::string& name, Journal& journal, ListenerSpec spec = {}) {
    TouchListener* listener = TouchListener::create();
    listener->setSwallowTouches(spec.swallows);
    // The name and spec are copied because the callbacks run long after this function has
    // returned. The journal is held by reference and must outlive the last dispatch.
    listener->onBegan = [&journal, name, spec](const Touch&) {
        journal.push_back(name + " began");
        return spec.claims;
    };
    listener->onMoved = [&journal, name](const Touch&) { journal.push_back(name + " moved"); };
    listener->onEnded = [&journal, name](const Touch&) { journal.push_back(name + " ended"); };
    listener->onCancelled = [&journal, name](const Touch&) { journal.push_back(name + " cancelled"); };
    return listener;
}

// The names that heard the given phase, in order.
std::vector<std::string> heard(const Journal& journal, const std::string& phase) {
    std::vector<std::string> names;
    for (const std::string& entry : journal) {
        // Splits at the first space, so a listener name must not contain one: "fixed-1 began"
        // gives "fixed-1" and "began". The rest of the entry has to equal the phase exactly, so
        // "left began 1" is not counted as "began".
        auto space = entry.find(' ');
        if (entry.substr(space + 1) == phase) names.push_back(entry.substr(0, space));
    }
    return names;
}

class TouchTest : public RunningTreeFixture {
protected:
    // Binds the listener to a node, so its turn depends on where that node is drawn. The returned
    // pointer lets a test replace callbacks after registration.
    TouchListener* listenOn(Node* node, const std::string& name, ListenerSpec spec = {}) {
        TouchListener* listener = journaling(name, journal, spec);
        dispatcher().addTouchListener(listener, node);
        return listener;
    }
    // Binds the listener to a number instead of a node. Lower numbers come first; negative ones go
    // before the node listeners, zero and above after them.
    TouchListener* listenAt(int priority, const std::string& name, ListenerSpec spec = {}) {
        TouchListener* listener = journaling(name, journal, spec);
        dispatcher().addTouchListener(listener, priority);
        return listener;
    }
    // Puts finger 0 down and leaves it down until an ended follows. Journaling listeners ignore
    // the location, so the size and position of their nodes play no part.
    void press() { dispatcher().dispatchTouchBegan(0, {10, 10}); }
    void dragAndRelease() {
        dispatcher().dispatchTouchMoved(0, {12, 12});
        dispatcher().dispatchTouchEnded(0, {12, 12});
    }

    // One journal for the listeners of a test, so that the interleaving between them is recorded
    // as well as what each one heard.
    Journal journal;
};

// All thirteen listeners claim without swallowing, so each phase must reach every one of them in
// the same order. They are registered in a mixed order, so registration order alone can't produce
// the expected list.
TEST_F(TouchTest, TouchesAreOfferedTopDrawnFirstBetweenNegativeAndOtherFixedPriorities) {
    // Drawn: back, root, middleBehind, middle, middleFront, top, topLater.
    Node* middle = addNode(root, 0);
    Node* top = addNode(root, 1);
    Node* back = addNode(root, -1);
    // Has the same z as top but is added later, so it is drawn over top and must be offered the
    // touch first.
    Node* topLater = addNode(root, 1);
    Node* middleFront = addNode(middle, 0);
    Node* middleBehind = addNode(middle, -1);

    listenAt(3, "fixed3");
    listenOn(back, "back");
    listenOn(middle, "middle");
    listenAt(-1, "fixed-1");
    listenOn(middleFront, "middleFront");
    listenOn(root, "root");
    listenAt(0, "fixed0");
    listenOn(topLater, "topLater");
    listenOn(middleBehind, "middleBehind");
    listenAt(-5, "fixed-5");
    listenOn(top, "top");
    // A second listener on the same node: drawing order can't separate the two, so the one
    // registered first goes first. The two listeners at priority 3 are settled the same way.
    listenOn(top, "topSecond");
    listenAt(3, "fixed3Later");

    press();
    dragAndRelease();

    // Reads as -5 and -1, then the drawn nodes from front to back, then 0 and the two at 3.
    std::vector<std::string> expected = {"fixed-5", "fixed-1",      "topLater", "top",  "topSecond",
                                         "middleFront", "middle",  "middleBehind", "root", "back",
                                         "fixed0",      "fixed3",  "fixed3Later"};
    EXPECT_EQ(heard(journal, "began"), expected);
    EXPECT_EQ(heard(journal, "moved"), expected);
    EXPECT_EQ(heard(journal, "ended"), expected);
}

TEST_F(TouchTest, OrderFollowsTheTreeAtTheTimeOfTheTouch) {
    Node* first = addNode(root, 0);
    Node* second = addNode(root, 0);
    listenOn(first, "first");
    listenOn(second, "second");

    press();
    // Ends the touch before the next press, because a began for a finger still down would first
    // cancel the old touch.
    dispatcher().dispatchTouchEnded(0, {10, 10});
    EXPECT_EQ(heard(journal, "began"), (std::vector<std::string>{"second", "first"}));

    journal.clear();
    // Lifts first above second without registering anything again. The next touch must use the new
    // drawing order, so an order kept from the previous touch would fail here.
    first->setLocalZOrder(2);
    press();
    dispatcher().dispatchTouchEnded(0, {10, 10});
    EXPECT_EQ(heard(journal, "began"), (std::vector<std::string>{"first", "second"}));
}

// The name serves as the test's suffix and as its printed form. The expected journal covers all
// phases, in the order in which both listeners hear them.
struct SwallowCase {
    const char* name;
    ListenerSpec upper;
    Journal expected;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name instead
// of the raw bytes of the struct.
void PrintTo(const SwallowCase& c, std::ostream* os) { *os << c.name; }

class SwallowTest : public TouchTest, public ::testing::WithParamInterface<SwallowCase> {};

// The lower listener is the same in each case, so a difference in the journal comes from the upper
// one's spec alone.
TEST_P(SwallowTest, UpperListenerDecidesWhatTheLowerOneHears) {
    listenOn(addNode(root, 1), "upper", GetParam().upper);
    listenOn(addNode(root, 0), "lower", {true, true});
    press();
    dragAndRelease();
    EXPECT_EQ(journal, GetParam().expected);
}

// Swallowing counts only together with a claim: {true, true} keeps even began from the lower
// listener, while {false, true} lets the touch pass and the upper listener hears nothing after its
// began. The last lambda turns case names into test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SwallowTest,
    ::testing::Values(
        SwallowCase{"swallowingClaimHidesTheTouch", {true, true}, {"upper began", "upper moved", "upper ended"}},
        SwallowCase{"sharedClaimReachesBoth",
                    {true, false},
                    {"upper began", "lower began", "upper moved", "lower moved", "upper ended", "lower ended"}},
        SwallowCase{"declinedTouchGoesOnAndNothingMoreComes",
                    {false, true},
                    {"upper began", "lower began", "lower moved", "lower ended"}},
        SwallowCase{"declinedWithoutSwallowing", {false, false}, {"upper began", "lower began", "lower moved", "lower ended"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers four reasons for silence: a disabled listener, a paused node, a node outside the running
// tree and a listener without onBegan. The last one still has its other callbacks, but without a
// began it can't claim, so they don't run either.
TEST_F(TouchTest, ListenersThatCannotReceiveAreSkipped) {
    Node* disabledNode = addNode(root);
    TouchListener* disabled = listenOn(disabledNode, "disabled");
    disabled->setEnabled(false);
    Node* pausedNode = addNode(root);
    listenOn(pausedNode, "paused");
    pausedNode->pause();
    Node* offstage = Node::create();
    listenOn(offstage, "offstage");
    Node* invisible = addNode(root);
    invisible->setVisible(false);
    listenOn(invisible, "invisible");
    TouchListener* noBegan = listenAt(1, "noBegan");
    noBegan->onBegan = nullptr;

    press();
    dragAndRelease();
    // Visibility is the listener's own business, so the invisible node still hears the touch.
    EXPECT_EQ(journal, (Journal{"invisible began", "invisible moved", "invisible ended"}));

    journal.clear();
    disabled->setEnabled(true);
    pausedNode->resume();
    root->addChild(offstage);  // registered before it ran: heard once it runs
    press();
    // With their obstacles gone, the listeners answer from the last added node to the first. The
    // offstage node joined the root last and so comes first; noBegan stays silent.
    EXPECT_EQ(heard(journal, "began"), (std::vector<std::string>{"offstage", "invisible", "paused", "disabled"}));
}

TEST_F(TouchTest, PausingRecursivelyReachesTheSubtree) {
    Node* parent = addNode(root);
    Node* child = addNode(parent);
    listenOn(parent, "parent");
    listenOn(child, "child");

    // Without the recursive flag only the parent's own listener stops; the child's still hears the
    // touch.
    dispatcher().pauseEventListenersForTarget(parent);
    press();
    dragAndRelease();
    EXPECT_EQ(heard(journal, "began"), (std::vector<std::string>{"child"}));

    journal.clear();
    // The parent is already paused here and is paused a second time. Pauses don't add up, since
    // the single recursive resume below brings both listeners back.
    dispatcher().pauseEventListenersForTarget(parent, true);
    press();
    dragAndRelease();
    EXPECT_TRUE(journal.empty());

    dispatcher().resumeEventListenersForTarget(parent, true);
    press();
    EXPECT_EQ(heard(journal, "began"), (std::vector<std::string>{"child", "parent"}));
}

// Removal with cleanup drops the listeners of the whole subtree, here window and button, which
// takes the count from 3 to 1. Removal without cleanup leaves the listener registered but silent
// until its node runs again.
TEST_F(TouchTest, CleanedUpNodesDropTheirListenersAndDetachedOnesAreSilent) {
    Node* window = addNode(root);
    Node* button = addNode(window);
    listenOn(window, "window");
    listenOn(button, "button");
    Node* kept = addNode(root);
    listenOn(kept, "kept");
    ASSERT_EQ(dispatcher().touchListenerCount(), 3u);

    // The extra reference keeps the node alive while it has no parent. It is given back only after
    // the root has taken the node again.
    kept->retain();
    kept->removeFromParent(false);
    window->removeFromParent(true);
    EXPECT_EQ(dispatcher().touchListenerCount(), 1u);
    press();
    dragAndRelease();
    EXPECT_TRUE(journal.empty());

    root->addChild(kept);
    kept->release();
    press();
    EXPECT_EQ(heard(journal, "began"), (std::vector<std::string>{"kept"}));
}

TEST_F(TouchTest, RemovingForATargetRecursivelyTakesTheSubtree) {
    Node* parent = addNode(root);
    Node* child = addNode(parent);
    listenOn(parent, "parent");
    listenOn(child, "child");
    listenAt(1, "fixed");

    // Takes the parent's own listener only, so the count goes from 3 to 2.
    dispatcher().removeEventListenersForTarget(parent);
    EXPECT_EQ(dispatcher().touchListenerCount(), 2u);
    // The parent has no listener left by now, yet the recursive call must still go down to the
    // child. The fixed listener belongs to no node and stays.
    dispatcher().removeEventListenersForTarget(parent, true);
    EXPECT_EQ(dispatcher().touchListenerCount(), 1u);
    press();
    EXPECT_EQ(heard(journal, "began"), (std::vector<std::string>{"fixed"}));
}

TEST_F(TouchTest, DisabledDispatcherDropsTouchesAndCancelsThoseInFlight) {
    listenOn(addNode(root), "node");
    dispatcher().setEnabled(false);
    // A tap is a began and an ended with no moved between them, as the last journal of this test
    // shows. While the dispatcher is off, neither arrives.
    play.tap({10, 10});
    EXPECT_TRUE(journal.empty());

    dispatcher().setEnabled(true);
    press();
    // The touch is already claimed when the dispatcher goes off. Its claimant gets one cancelled,
    // and the drag and release that follow add nothing.
    dispatcher().setEnabled(false);
    dragAndRelease();
    EXPECT_EQ(journal, (Journal{"node began", "node cancelled"}));

    journal.clear();
    dispatcher().setEnabled(true);
    dragAndRelease();  // the old touch is gone for good
    EXPECT_TRUE(journal.empty());
    play.tap({10, 10});
    EXPECT_EQ(journal, (Journal{"node began", "node ended"}));
}

// Both listeners claim the touch, and the upper one turns the dispatcher off while the ended is
// being delivered. The lower one then gets cancelled in place of ended, so each claimant still
// hears exactly one closing phase.
TEST_F(TouchTest, DisablingFromInsideAnEndCancelsTheRemainingClaimants) {
    TouchListener* upper = listenOn(addNode(root, 1), "upper");
    listenOn(addNode(root, 0), "lower");
    upper->onEnded = [this](const Touch&) {
        journal.push_back("upper ended");
        dispatcher().setEnabled(false);  // a scene change starting
    };
    play.tap({10, 10});
    EXPECT_EQ(journal, (Journal{"upper began", "lower began", "upper ended", "lower cancelled"}));
}

// The action is a plain function pointer, so the lambdas in the table can't capture anything and
// get the dispatcher and both listeners as arguments.
struct RemovalCase {
    const char* name;
    // Runs inside the upper listener's began; gets the upper and the lower listener.
    void (*duringUpperBegan)(EventDispatcher&, TouchListener* upper, TouchListener* lower);
    Journal expected;
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class RemovalDuringDispatchTest : public TouchTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalDuringDispatchTest, RemovedListenersHearNothingMore) {
    TouchListener* upper = listenOn(addNode(root, 1), "upper");
    TouchListener* lower = listenOn(addNode(root, 0), "lower");
    // Replaces the journaling onBegan so that the action runs before the lower listener has had
    // its turn. It claims without swallowing, so only the action can keep the touch from the lower
    // one.
    upper->onBegan = [&, upper, lower](const Touch&) {
        journal.push_back("upper began");
        GetParam().duringUpperBegan(dispatcher(), upper, lower);
        return true;
    };
    press();
    dragAndRelease();
    EXPECT_EQ(journal, GetParam().expected);
}

// A listener removed or disabled before its turn isn't offered the touch at all. In the second
// case the upper one returns true after removing itself, but that claim no longer counts: moved
// and ended go to the lower listener alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalDuringDispatchTest,
    ::testing::Values(
        RemovalCase{"lowerRemovedBeforeItsTurn",
                    [](EventDispatcher& d, TouchListener*, TouchListener* lower) { d.removeTouchListener(lower); },
                    {"upper began", "upper moved", "upper ended"}},
        RemovalCase{"upperRemovesItself",
                    [](EventDispatcher& d, TouchListener* upper, TouchListener*) {
                        d.removeTouchListener(upper);
                        EXPECT_FALSE(upper->isRegistered());  // still a live object
                    },
                    {"upper began", "lower began", "lower moved", "lower ended"}},
        RemovalCase{"lowerDisabled",
                    [](EventDispatcher&, TouchListener*, TouchListener* lower) { lower->setEnabled(false); },
                    {"upper began", "upper moved", "upper ended"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TouchTest, ClaimantRemovedDuringAMoveGetsNoMoreOfIt) {
    TouchListener* upper = listenOn(addNode(root, 1), "upper");
    TouchListener* lower = listenOn(addNode(root, 0), "lower");
    // Both listeners have claimed the touch when the upper one removes the lower in the middle of
    // a move. The lower one then misses this same move and the ended, and gets no cancelled
    // either.
    upper->onMoved = [&, lower](const Touch&) {
        journal.push_back("upper moved");
        dispatcher().removeTouchListener(lower);
    };
    press();
    dragAndRelease();
    EXPECT_EQ(journal, (Journal{"upper began", "lower began", "upper moved", "upper ended"}));
}

TEST_F(TouchTest, ListenerAddedDuringADeliveryWaitsForTheNextTouch) {
    TouchListener* upper = listenOn(addNode(root, 1), "upper");
    Node* lowerNode = addNode(root, 0);
    upper->onBegan = [&, lowerNode](const Touch&) {
        journal.push_back("upper began");
        // The count is 1 only during the first tap, so just one listener is added. It isn't
        // offered the touch being delivered, even though its node lies behind and the upper
        // listener declines.
        if (dispatcher().touchListenerCount() == 1) listenOn(lowerNode, "added");
        return false;
    };
    play.tap({10, 10});
    EXPECT_EQ(journal, (Journal{"upper began"}));
    journal.clear();
    play.tap({10, 10});
    EXPECT_EQ(journal, (Journal{"upper began", "added began", "added ended"}));
}

// The callback removes both the node and its listener while each has only one other owner. The
// dispatcher has to keep both alive until the callback returns, and release them by the end of the
// tap.
TEST_F(TouchTest, NodeRemovingItselfInItsCallbackLivesUntilTheCallbackReturns) {
    bool destroyed = false;
    DestructionProbe* node = DestructionProbe::create(&destroyed);
    root->addChild(node);
    // Drops the pool's reference. Without this the node would outlive the tap anyway and the check
    // on destroyed would fail.
    pf::AutoreleasePool::current().drain();  // only the parent holds it now
    TouchListener* listener = TouchListener::create();
    listener->onBegan = [&](const Touch&) {
        node->removeFromParent();
        EXPECT_FALSE(destroyed);
        node->setTag(7);  // still usable
        // The dispatcher is the listener's last owner, so this would free it and the running
        // closure if nothing else held on to them. The next line reads the listener to show that
        // it still exists.
        dispatcher().removeTouchListener(listener);
        EXPECT_FALSE(listener->isSwallowTouches());
        return true;
    };
    dispatcher().addTouchListener(listener, node);
    pf::AutoreleasePool::current().drain();  // only the dispatcher holds the listener now

    play.tap({10, 10});
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(dispatcher().touchListenerCount(), 0u);
}

TEST_F(TouchTest, NodeDroppedByItsWindowDuringAnEndIsFreedAfterwards) {
    bool destroyed = false;
    Node* window = addNode(root);
    DestructionProbe* button = DestructionProbe::create(&destroyed);
    window->addChild(button);
    // Leaves the window as the button's only owner, so that closing the window really lets go of
    // the button.
    pf::AutoreleasePool::current().drain();
    TouchListener* listener = journaling("button", journal);
    listener->onEnded = [&](const Touch&) {
        window->removeFromParent();  // the window closes, taking the button with it
        EXPECT_FALSE(destroyed);
        // Reads the node after its window has been removed. The -1 in the expected entry is the
        // tag of a node that was never given one.
        journal.push_back("button ended " + std::to_string(button->getTag()));
    };
    dispatcher().addTouchListener(listener, button);

    play.tap({10, 10});
    EXPECT_EQ(journal, (Journal{"button began", "button ended -1"}));
    EXPECT_TRUE(destroyed);
}

// A listener whose callbacks hold the last reference to a node: letting the listener go frees
// the node, whose destructor reaches back into the dispatcher while it is removing the listener.
struct HeldNodeRemoval {
    const char* name;
    // Each way takes the holder's listener off the dispatcher: directly, through its target, or by
    // cleaning up the target. Unused parameters keep one signature for all of them.
    void (*remove)(EventDispatcher&, TouchListener* holder, Node* holderTarget);
};

void PrintTo(const HeldNodeRemoval& c, std::ostream* os) { *os << c.name; }

class HeldNodeRemovalTest : public TouchTest, public ::testing::WithParamInterface<HeldNodeRemoval> {};

TEST_P(HeldNodeRemovalTest, FreeingWhatACallbackHeldIsSafeAndTheOthersStay) {
    bool heldDestroyed = false;
    Node* held = DestructionProbe::create(&heldDestroyed);
    Node* holderTarget = addNode(root, 1);
    TouchListener* holder = TouchListener::create();
    // The closure owns a reference to the held node for as long as the callback exists. It returns
    // false, so the holder isn't among the claimants of the touch.
    holder->onBegan = [keep = pf::RefPtr<Node>(held)](const Touch&) { return false; };
    dispatcher().addTouchListener(holder, holderTarget);
    // The held node is in no tree, so this listener hears nothing. It gives the node's destruction
    // something to remove from the dispatcher in the middle of the outer removal.
    dispatcher().addTouchListener(TouchListener::create(), held);  // the freed node's own listener
    listenOn(addNode(root, 0), "after");
    listenAt(2, "fixed");
    press();  // a touch in flight, claimed by the listeners that stay
    // Releases what the pool still holds. From here on the closure's reference alone keeps the
    // node alive, which the assertion after it confirms before the removal.
    pf::AutoreleasePool::current().drain();
    ASSERT_FALSE(heldDestroyed);

    GetParam().remove(dispatcher(), holder, holderTarget);
    EXPECT_TRUE(heldDestroyed);
    // The remaining claimants must still get moved and ended, in order, although two listeners
    // vanished from the dispatcher while their touch was down.
    dragAndRelease();
    EXPECT_EQ(journal, (Journal{"after began", "fixed began", "after moved", "fixed moved", "after ended",
                                "fixed ended"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldNodeRemovalTest,
    ::testing::Values(
        HeldNodeRemoval{"removeTouchListener",
                        [](EventDispatcher& d, TouchListener* holder, Node*) { d.removeTouchListener(holder); }},
        HeldNodeRemoval{"removeForTarget",
                        [](EventDispatcher& d, TouchListener*, Node* target) {
                            d.removeEventListenersForTarget(target);
                        }},
        HeldNodeRemoval{"cleanupOfTheTarget", [](EventDispatcher&, TouchListener*, Node* target) {
                            target->removeFromParent(true);
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

// The same chain as above, but with the whole list being emptied. The held node dies while its own
// listener is also on the way out, and the count must still end at zero.
TEST_F(TouchTest, RemovingEveryListenerFreesWhatTheirCallbacksHeld) {
    bool heldDestroyed = false;
    Node* held = DestructionProbe::create(&heldDestroyed);
    TouchListener* holder = listenOn(addNode(root, 1), "holder", {false, false});
    // This closure is never called, since the holder declines the touch. It serves only to own the
    // node.
    holder->onEnded = [keep = pf::RefPtr<Node>(held)](const Touch&) {};
    dispatcher().addTouchListener(TouchListener::create(), held);
    listenOn(addNode(root, 0), "after");
    press();
    pf::AutoreleasePool::current().drain();

    // The second listener has claimed the touch that is still down. Once removed it hears neither
    // moved, ended nor cancelled.
    dispatcher().removeAllEventListeners();
    EXPECT_TRUE(heldDestroyed);
    EXPECT_EQ(dispatcher().touchListenerCount(), 0u);
    dragAndRelease();
    EXPECT_EQ(journal, (Journal{"holder began", "after began"}));
}

TEST_F(TouchTest, CallbacksMayReplaceThemselvesWhileTheyRun) {
    TouchListener* listener = TouchListener::create();
    const std::string name = "a name too long for the small buffer of a std::function";
    // Assigning to onBegan from within replaces the function object that is running. The name is
    // captured by value, so reading it after the assignment shows whether the old closure has
    // survived.
    listener->onBegan = [this, listener, name](const Touch&) {
        listener->onBegan = [this](const Touch&) {
            journal.push_back("new began");
            return true;
        };
        journal.push_back(name + " began");  // its captures are still alive
        return true;
    };
    listener->onEnded = [this, listener, name](const Touch&) {
        // Clears the callback during its own call. On the second tap the new onBegan claims the
        // touch, but no onEnded is left, so the journal stops at "new began".
        listener->onEnded = nullptr;
        journal.push_back(name + " ended");
    };
    dispatcher().addTouchListener(listener, addNode(root));
    play.tap({10, 10});
    play.tap({10, 10});
    EXPECT_EQ(journal, (Journal{name + " began", name + " ended", "new began"}));
}

class FingerTest : public TouchTest {
protected:
    // Claims touches that land inside the node's box.
    void listenInside(Node* node, const std::string& name) {
        // Only onBegan is replaced below; moved, ended and cancelled keep their journaling
        // callbacks.
        TouchListener* listener = journaling(name, journal, {true, true});
        listener->onBegan = [this, node, name](const Touch& touch) {
            // The box starts at zero because the touch is converted into the node's own space
            // before the test. A touch outside returns before the journal is written, so a
            // declined offer leaves no entry.
            pf::Rect box(Vec2(), node->getContentSize());
            if (!box.contains(node->convertToNodeSpace(touch.getLocation()))) return false;
            journal.push_back(name + " began " + std::to_string(touch.getId()));
            return true;
        };
        dispatcher().addTouchListener(listener, node);
    }
};

// Two fingers overlap in time, and each id keeps its own claimant: the end of finger 2 reaches the
// right listener while finger 1 is still held by the left. Phases for a finger that isn't down are
// dropped.
TEST_F(FingerTest, EachFingerGoesToTheListenerThatClaimedIt) {
    listenInside(addNode(root, 0, {0, 0, 100, 100}), "left");
    listenInside(addNode(root, 0, {200, 0, 100, 100}), "right");

    dispatcher().dispatchTouchBegan(1, {50, 50});
    dispatcher().dispatchTouchBegan(2, {250, 50});
    dispatcher().dispatchTouchMoved(1, {60, 50});
    dispatcher().dispatchTouchEnded(2, {250, 50});
    dispatcher().dispatchTouchCancelled(1, {60, 50});
    dispatcher().dispatchTouchEnded(1, {60, 50});   // already over
    dispatcher().dispatchTouchMoved(3, {250, 50});  // never began
    EXPECT_EQ(journal, (Journal{"left began 1", "right began 2", "left moved", "right ended", "left cancelled"}));
}

TEST_F(FingerTest, ABeganForAFingerStillDownCancelsTheOldTouch) {
    listenInside(addNode(root, 0, {0, 0, 100, 100}), "left");
    listenInside(addNode(root, 0, {200, 0, 100, 100}), "right");
    dispatcher().dispatchTouchBegan(1, {50, 50});
    // Reuses id 1 with no ended in between. The left listener must hear its cancelled before the
    // new touch is offered to the right one.
    dispatcher().dispatchTouchBegan(1, {250, 50});
    dispatcher().dispatchTouchEnded(1, {250, 50});
    EXPECT_EQ(journal, (Journal{"left began 1", "left cancelled", "right began 1", "right ended"}));
}

TEST_F(TouchTest, TouchCarriesItsStartPreviousAndCurrentLocation) {
    // Keeps a copy of the touch from each phase, so the three states can be compared once the
    // touch is over.
    std::vector<Touch> seen;
    TouchListener* listener = TouchListener::create();
    listener->onBegan = [&](const Touch& t) { seen.push_back(t); return true; };
    listener->onMoved = [&](const Touch& t) { seen.push_back(t); };
    listener->onEnded = [&](const Touch& t) { seen.push_back(t); };
    dispatcher().addTouchListener(listener, 0);

    dispatcher().dispatchTouchBegan(4, {10, 20});
    dispatcher().dispatchTouchMoved(4, {15, 30});
    dispatcher().dispatchTouchEnded(4, {18, 26});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].getLocation(), Vec2(10, 20));
    EXPECT_EQ(seen[1].getPreviousLocation(), Vec2(10, 20));
    // The delta is the current location minus the previous one: (15, 30) - (10, 20) = (5, 10). At
    // the ended, the previous location has moved on to (15, 30), while the start stays at (10,
    // 20).
    EXPECT_EQ(seen[1].getDelta(), Vec2(5, 10));
    EXPECT_EQ(seen[2].getLocation(), Vec2(18, 26));
    EXPECT_EQ(seen[2].getPreviousLocation(), Vec2(15, 30));
    for (const Touch& t : seen) {
        EXPECT_EQ(t.getStartLocation(), Vec2(10, 20));
        EXPECT_EQ(t.getId(), 4);
    }
}

TEST_F(TouchTest, RegisteringTwiceKeepsTheFirstRegistration) {
    Node* node = addNode(root);
    TouchListener* listener = listenOn(node, "once");
    // The listener is already bound to the node, so this call changes nothing: the target stays,
    // the count stays at 1 and the tap is heard once.
    dispatcher().addTouchListener(listener, -3);
    EXPECT_EQ(listener->getTarget(), node);
    EXPECT_EQ(dispatcher().touchListenerCount(), 1u);
    play.tap({10, 10});
    EXPECT_EQ(journal, (Journal{"once began", "once ended"}));
}

// ---- custom events ----

class CustomEventTest : public RunningTreeFixture {
protected:
    // The payload arrives as an untyped pointer and is read as a std::string, so a test must pass
    // the address of one or nothing at all. Without a payload the entry is the bare name.
    EventDispatcher::CustomListenerId listen(const std::string& event, const std::string& name) {
        return dispatcher().addCustomEventListener(event, [this, name](void* data) {
            journal.push_back(name + (data ? " " + *static_cast<std::string*>(data) : ""));
        });
    }
    Journal journal;
};

TEST_F(CustomEventTest, EventsReachTheirNameInOrderOfAdditionWithThePayload) {
    listen("update_done", "first");
    listen("other", "other");
    listen("update_done", "second");
    std::string payload = "v2";
    dispatcher().dispatchCustomEvent("update_done", &payload);
    // An event without listeners is simply ignored.
    dispatcher().dispatchCustomEvent("nobody_listens");
    EXPECT_EQ(journal, (Journal{"first v2", "second v2"}));
}

// An id takes away one listener and leaves others with the same event name; removal by name takes
// all that remain for that event. Listeners of other events stay.
TEST_F(CustomEventTest, RemovalByIdOrByName) {
    auto first = listen("event", "first");
    listen("event", "second");
    listen("kept", "kept");
    dispatcher().removeCustomEventListener(first);
    dispatcher().dispatchCustomEvent("event");
    EXPECT_EQ(journal, (Journal{"second"}));

    journal.clear();
    dispatcher().removeCustomEventListeners("event");
    dispatcher().dispatchCustomEvent("event");
    dispatcher().dispatchCustomEvent("kept");
    EXPECT_EQ(journal, (Journal{"kept"}));
}

TEST_F(CustomEventTest, RemovalDuringDispatchIsSafe) {
    // Declared before the listeners because the callback needs ids that exist only after
    // registration. It captures them by reference and reads them at dispatch time, when both are
    // set.
    EventDispatcher::CustomListenerId second = 0, self = 0;
    self = dispatcher().addCustomEventListener("event", [&](void*) {
        dispatcher().removeCustomEventListener(self);
        dispatcher().removeCustomEventListener(second);
        journal.push_back("self removed " + std::to_string(self));  // its captures are still alive
    });
    second = listen("event", "second");
    dispatcher().addCustomEventListener("event", [&](void*) {
        journal.push_back("third");
        // Adds a listener on every dispatch, and each addition waits for the next one. The second
        // round therefore hears "third" and one "added", not the one added during that round.
        listen("event", "added");
    });

    dispatcher().dispatchCustomEvent("event");
    EXPECT_EQ(journal, (Journal{"self removed " + std::to_string(self), "third"}));
    journal.clear();
    dispatcher().dispatchCustomEvent("event");
    EXPECT_EQ(journal, (Journal{"third", "added"}));
}

// Turning the dispatcher off stops touches only; custom events go through regardless.
TEST_F(CustomEventTest, StillDeliveredWhileTouchesAreOff) {
    listen("event", "heard");
    dispatcher().setEnabled(false);
    dispatcher().dispatchCustomEvent("event");
    EXPECT_EQ(journal, (Journal{"heard"}));
}

}  // namespace
