// The action manager: tags, clones, stopping from inside callbacks, lifetimes and pausing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/actions/ActionManager.h"
#include "platform/actions/Actions.h"
#include "platform/services/Log.h"
#include "tests/platform/ActionFixture.h"
#include "tests/platform/RunningTreeFixture.h"

using namespace pf;

namespace {

using ActionManagerTest = ActionFixture;

// Hands the action back so that a tag can be set inside a runAction call. The tag goes on the
// outermost action, not on the parts of a sequence.
Action* tagged(Action* action, int tag) {
    action->setTag(tag);
    return action;
}

// ---- tags ----

TEST_F(ActionManagerTest, FindsActionsByTagBeforeAndWhileTheyRun) {
    // Two actions share tag 7, and the look-up gives the one added first. After 1.25 s the 1 s
    // delay is over and the same look-up finds the 2 s one.
    Action* first = node->runAction(tagged(act::delay(1), 7));
    Action* second = node->runAction(tagged(act::delay(2), 7));
    EXPECT_EQ(node->getActionByTag(7), first);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    step(0.25);
    EXPECT_EQ(node->getActionByTag(7), first);
    step(1);
    EXPECT_EQ(node->getActionByTag(7), second);  // the first one has ended
    EXPECT_EQ(node->getActionByTag(8), nullptr);
    // The look-up covers the actions of the node itself and does not search its children.
    EXPECT_EQ(scene->getActionByTag(7), nullptr);
}

// The tag is compared at each look-up rather than stored when the action is added, so a change
// takes effect at once, for finding as well as for stopping.
TEST_F(ActionManagerTest, TagOfARunningActionCanChange) {
    Action* action = node->runAction(tagged(act::repeatForever(act::delay(1)), 1));
    step(0.25);
    action->setTag(2);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    EXPECT_EQ(node->getActionByTag(2), action);
    node->stopActionByTag(2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, StopByTagRemovesTheFirstStopAllByTagRemovesEvery) {
    int ticks[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        // Actions 0 and 1 get tag 4 and action 2 gets tag 9. `i` is captured by value because the
        // callbacks run after the loop has ended.
        node->runAction(tagged(act::repeatForever(act::callback([&ticks, i] { ++ticks[i]; })), i == 2 ? 9 : 4));
    }
    // Removes action 0 alone, so in the next update actions 1 and 2 tick once each.
    node->stopActionByTag(4);
    step(0.25);
    EXPECT_EQ(ticks[0], 0);
    EXPECT_EQ(ticks[1], 1);
    EXPECT_EQ(ticks[2], 1);
    node->stopAllActionsByTag(9);
    node->stopAllActionsByTag(4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    step(0.25);
    // Still the one tick each from before: nothing ran after both tags were stopped.
    EXPECT_EQ(ticks[1] + ticks[2], 2);
}

// kNoTag is the tag of every action that was not given one, so it must not work as a key;
// otherwise stopping by it would end unrelated actions.
TEST_F(ActionManagerTest, UntaggedActionsAreNotReachedByTag) {
    node->runAction(act::delay(1));
    EXPECT_EQ(node->getActionByTag(Action::kNoTag), nullptr);
    node->stopAllActionsByTag(Action::kNoTag);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// ---- clones ----

TEST_F(ActionManagerTest, CloneIsAnUnstartedCopyForAnotherNode) {
    Node* other = Node::create();
    scene->addChild(other);
    other->setPosition(100, 100);
    // The reference keeps the original usable for clone() whatever the manager does with it.
    RefPtr<Action> original = tagged(act::sequence({act::moveBy(1, {10, 0}), act::moveBy(1, {0, 10})}), 3);
    node->runAction(original.get());
    step(1.5);

    // Cloned 1.5 s into a 2 s sequence. The copy takes over the tag and the steps but not the
    // progress, so it starts from the first move.
    Action* copy = original->clone();
    EXPECT_EQ(copy->getTag(), 3);
    EXPECT_FALSE(copy->isRunning());
    other->runAction(copy);
    // The original uses its last 0.5 s and ends at (10, 10), while the copy is half through its
    // first move: 100 + 5 = 105.
    step(0.5);
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    EXPECT_FLOAT_EQ(other->getPositionX(), 105);
    EXPECT_EQ(other->getPositionY(), 100);
    step(1.5);
    EXPECT_EQ(other->getPosition(), Vec2(110, 110));
}

// The callback is given its target when it runs instead of capturing a node, which is what lets
// one action serve as a template. The original itself is never run here.
TEST_F(ActionManagerTest, CallbackWithTargetActsOnTheNodeOfEachClone) {
    Node* other = Node::create();
    scene->addChild(other);
    RefPtr<Action> hideTarget = act::callbackWithTarget([](Node* target) { target->setVisible(false); });
    other->runAction(hideTarget->clone());
    step(0.25);
    EXPECT_TRUE(node->isVisible());
    EXPECT_FALSE(other->isVisible());
}

TEST_F(ActionManagerTest, AnActionRunsOnOneNodeAtATime) {
    Node* other = Node::create();
    scene->addChild(other);
    // The echo is off for the two refused calls below and must be switched on again, as the
    // setting is shared by the whole process.
    Log::setEcho(false);
    RefPtr<Action> move = act::moveBy(1, {10, 0});
    node->runAction(move.get());
    // Both this call and the repeated one on the first node leave the running action as it was:
    // one action on `node`, none on `other`.
    other->runAction(move.get());
    node->runAction(move.get());
    Log::setEcho(true);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    step(1);
    EXPECT_EQ(node->getPositionX(), 10);
    other->runAction(move.get());  // done and let go by the manager: free to run again
    step(0.5);
    EXPECT_EQ(other->getPositionX(), 5);
}

// ---- stopping from inside ----

struct StopCase {
    // Becomes part of the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    std::string name;
    // What the first callback does to end the run; it gets the node and the running action.
    std::function<void(Node*, Action*)> stop;
};

// Each way of ending a run is tested against the same sequence, so a new way needs just one more
// StopCase.
class StopFromOwnCallback : public ActionFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopFromOwnCallback, NothingMoreOfTheActionRuns) {
    RefPtr<Node> keep(node);  // so the node can be inspected after it left the tree
    int after = 0;
    Action* running = nullptr;
    // The callback captures `running` by reference, and runAction runs nothing itself, so the
    // variable is set before the first update reads it.
    running = node->runAction(tagged(
        act::sequence({act::moveBy(0.25f, {10, 0}), act::callback([&] { GetParam().stop(node, running); }),
                       act::callback([&] { ++after; }), act::moveBy(1, {0, 10})}),
        5));
    step(0.5);  // the move ends after 0.25 s and the first callback runs in the same update
    // Another 1.5 s would be enough to finish the upward move of 1 s, so a sequence that was
    // merely delayed would show up in the position.
    step(0.5, 3);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// "stopByTag" relies on the tag 5 set in the test. "removeNode" works through the cleanup of the
// removal, and "managerClear" goes past the node straight to the manager.
INSTANTIATE_TEST_SUITE_P(
    Table, StopFromOwnCallback,
    ::testing::Values(StopCase{"stopAction", [](Node* n, Action* a) { n->stopAction(a); }},
                      StopCase{"stopByTag", [](Node* n, Action*) { n->stopActionByTag(5); }},
                      StopCase{"stopAll", [](Node* n, Action*) { n->stopAllActions(); }},
                      StopCase{"removeNode", [](Node* n, Action*) { n->removeFromParent(); }},
                      StopCase{"managerClear", [](Node*, Action*) { Director::instance().getActionManager().removeAllActions(); }}),
    [](const auto& info) { return info.param.name; });

// The looping step that stops itself once it reaches its goal, all within one long frame.
TEST_F(ActionManagerTest, EndlessStepStoppingItselfStopsAtOnce) {
    // One update of 1 s has room for 100 cycles of 0.01 s. The catching-up has to notice the stop
    // after the fifth cycle and drop the remaining time.
    int steps = 0;
    node->runAction(act::repeatForever(act::sequence({act::delay(0.01f), act::callback([&] {
        if (++steps == 5) node->stopAllActions();
    })})));
    step(1);
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, StopInsideASpawnSkipsItsOtherParts) {
    // The stopping part comes first, so the move has not yet been advanced in this update. If it
    // still got its share, the node would be at x = 5.
    node->runAction(act::spawn({act::callback([&] { node->stopAllActions(); }), act::moveBy(1, {10, 0})}));
    step(0.5);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

TEST_F(ActionManagerTest, StoppedActionRunAgainFromItsCallbackRestartsNextUpdate) {
    int runs = 0;
    Action* sequence = nullptr;
    // Run 1 and run 2 each stop the sequence and add it again, which puts off its restart to the
    // following update. Run 3 lets it go on, so the move gets that update's 0.5 s and reaches x =
    // 5.
    sequence = act::sequence({act::callback([&] {
                                  if (++runs < 3) {
                                      node->stopAction(sequence);
                                      node->runAction(sequence);
                                  }
                              }),
                              act::moveBy(1, {10, 0})});
    node->runAction(sequence);
    step(0.5);
    EXPECT_EQ(runs, 1);
    // The move must not use the rest of the first update, although its action is registered again
    // by then.
    EXPECT_EQ(node->getPositionX(), 0);
    step(0.5, 2);
    EXPECT_EQ(runs, 3);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
}

// An action added during an update waits for the next one, so the 0.25 s of the first step is not
// applied to it. The second step moves it to 25.
TEST_F(ActionManagerTest, ActionRunFromACallbackStartsOnTheNextUpdate) {
    node->runAction(act::callback([&] { node->runAction(act::moveBy(1, {100, 0})); }));
    step(0.25);
    EXPECT_EQ(node->getPositionX(), 0);
    step(0.25);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
}

// ---- lifetimes ----

TEST_F(ActionManagerTest, RemoveSelfTakesTheNodeOutAndEndsItsActions) {
    bool destroyed = false;
    DestructionProbe* child = DestructionProbe::create(&destroyed);
    scene->addChild(child);
    int after = 0;
    // The delay ends in the very update that removes the node, so the trailing callback would be
    // next in line in the same pass.
    child->runAction(act::sequence({act::delay(0.25f), act::removeSelf(), act::callback([&] { ++after; })}));
    // Added second, so its turn comes after the removal in the same update. A count above 0 would
    // mean that it ran on a node already taken out.
    child->runAction(act::repeatForever(act::callback([&] { ++after; })));
    step(0.25);
    EXPECT_TRUE(destroyed);
    // The one child left is the fixture's own node.
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_EQ(after, 0);  // the cleanup of the removal also ended the endless callback
}

// Taking the node out also drops its actions, among them the one whose callback is running. Node
// and callback have to outlast that call, and the node is freed by the end of the update.
TEST_F(ActionManagerTest, NodeRemovedInsideACallbackLivesUntilTheCallbackReturns) {
    bool destroyed = false;
    DestructionProbe* child = DestructionProbe::create(&destroyed);
    scene->addChild(child);
    bool aliveAfterRemoval = false;
    child->runAction(act::callback([&] {
        child->removeFromParent();
        aliveAfterRemoval = !destroyed;
        child->setPosition(1, 1);  // still safe to use
    }));
    step(0.25);
    EXPECT_TRUE(aliveAfterRemoval);
    EXPECT_TRUE(destroyed);
}

// Once it is off the tree, the node is held by its running action alone. That is why
// stopAllActions frees it on the spot, without another step.
TEST_F(ActionManagerTest, RunningActionsKeepTheirNodeAlive) {
    bool destroyed = false;
    DestructionProbe* child = DestructionProbe::create(&destroyed);
    scene->addChild(child);
    child->runAction(act::moveBy(1, {10, 0}));
    child->removeFromParent(false);  // off the tree, actions kept
    step(0.25);
    EXPECT_FALSE(destroyed);
    child->stopAllActions();
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionManagerTest, LeavingWithCleanupRemovesTheActionsOfTheSubtree) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    // Without these references the two nodes could be freed by the removal, and the counts below
    // would read freed memory.
    RefPtr<Node> keepParent(parent), keepChild(child);
    child->runAction(act::moveBy(1, {10, 0}));
    parent->runAction(act::moveBy(1, {10, 0}));
    // Called on the parent alone; the child's action has to go as well, since cleanup runs through
    // the whole subtree.
    parent->removeFromParent(true);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(parent->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, ResetReleasesEverything) {
    for (int i = 0; i < 3; ++i) {
        Node* child = Node::create();
        scene->addChild(child);
        // The node is captured as a plain pointer: a RefPtr held by its own endless action would
        // form a cycle. At 1.0 s each callback adds a delay, so the test ends with an endless
        // cycle under way and a new action waiting.
        child->runAction(act::repeatForever(act::sequence({act::moveBy(1, {1, 0}), act::callback([child] {
            child->runAction(act::delay(1));
        })})));
    }
    step(1.5);
    // TearDown resets the director and checks that every object is gone.
}

// ---- pausing ----

TEST_F(ActionManagerTest, PausedNodeDoesNotAdvance) {
    node->runAction(act::moveBy(1, {100, 0}));
    step(0.25);
    node->pause();
    step(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
    node->resume();
    step(0.25);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
}

// An action on a node outside the running scene is accepted but held. It reads its start position
// when it first advances: 7 + 25 = 32, not 25.
TEST_F(ActionManagerTest, NodeOutsideTheRunningSceneStartsWhenItJoins) {
    Node* loose = Node::create();
    RefPtr<Node> keep(loose);
    loose->runAction(act::moveBy(1, {100, 0}));
    step(0.5);
    EXPECT_EQ(loose->getPositionX(), 0);
    loose->setPosition(7, 0);
    scene->addChild(loose);
    step(0.25);
    EXPECT_FLOAT_EQ(loose->getPositionX(), 32);  // started from where it was when it joined
}

TEST_F(ActionManagerTest, NodeTakenOutWithoutCleanupResumesWhereItWas) {
    // Keeps the node alive between the two parents, independent of what its actions hold.
    RefPtr<Node> keep(node);
    node->runAction(act::moveBy(1, {100, 0}));
    step(0.25);
    // With `false` the action stays registered and merely waits. The 0.5 s off the tree does not
    // count, and the move goes on from 25.
    node->removeFromParent(false);
    step(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
    scene->addChild(node);
    step(0.25);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
}

// Moved to another parent within one frame (a layer change), a node keeps every action where it
// was, tagged ones and endless ones too.
TEST_F(ActionManagerTest, ActionsGoOnWhenTheirNodeMovesToAnotherParent) {
    Node* other = Node::create();
    scene->addChild(other);
    RefPtr<Node> keep(node);
    node->runAction(act::moveBy(1, {100, 0}));
    int cycles = 0;
    node->runAction(tagged(act::repeatForever(act::sequence({act::delay(0.25f), act::callback([&] { ++cycles; })})), 1));
    step(0.25);
    // No update falls between leaving and joining, so neither action loses time: after two steps
    // of 0.25 s the move is at 50 and the cycle of 0.25 s has ended twice.
    node->removeFromParent(false);
    other->addChild(node);
    step(0.25);
    EXPECT_EQ(node->getParent(), other);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
    EXPECT_EQ(cycles, 2);
    EXPECT_NE(node->getActionByTag(1), nullptr);
}

// The repeat-and-stop handshake of endless cycles: a cycle re-tagged while it runs is stopped by
// a check inside itself, at the check's place, however long the frame.
TEST_F(ActionManagerTest, AnEndlessCycleRetaggedWhileItRunsStopsAtItsOwnCheck) {
    int passes = 0;
    // Ends the cycle only once it carries tag 2, so the first pass, still tagged 1, goes through
    // the check at 0.5 s.
    const auto check = act::callbackWithTarget([](Node* target) {
        if (target->getActionByTag(2)) target->stopActionByTag(2);
    });
    Action* cycle = node->runAction(tagged(
        act::repeatForever(act::sequence({act::moveBy(0.5f, {10, 0}), check, act::moveBy(0.5f, {-10, 0}),
                                          act::callback([&] { ++passes; })})),
        1));
    step(0.75);  // half-way back
    // From here the cycle still has 0.25 s of the way back, which completes pass 1. The second
    // move out then ends at x = 10 and the check finds tag 2 there.
    cycle->setTag(2);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    step(5);  // one long frame: the cycle ends at its next check, not in the middle of a move
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // A second pass would mean that the check's stop came too late, and 0 would mean that the
    // cycle was cut off before it got back.
    EXPECT_EQ(passes, 1);
    EXPECT_FLOAT_EQ(node->getPositionX(), 10) << "stopped at the check, after the move out";
}

// The pause takes effect inside the running update: the move, added after the callback, gets none
// of that update's 0.25 s.
TEST_F(ActionManagerTest, PausingFromACallbackHoldsTheNodesLaterActions) {
    node->runAction(act::callback([&] { node->pause(); }));
    node->runAction(act::moveBy(1, {100, 0}));
    step(0.25);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_TRUE(director().getActionManager().isTargetPaused(node));
    node->resume();
    step(0.25);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
}

TEST_F(ActionManagerTest, ActionsOfANodeRunInTheOrderTheyWereAdded) {
    std::string order;
    // Each callback has its own copy of `c`, while all append to the one string, so the string
    // records the order of the calls.
    for (char c : std::string("abc")) node->runAction(act::callback([&order, c] { order += c; }));
    step(0.25);
    EXPECT_EQ(order, "abc");
}

}  // namespace
