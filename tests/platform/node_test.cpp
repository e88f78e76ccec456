// The scene graph: children and drawing order, look-ups and removal, transforms, look, and the
// enter / exit life cycle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/actions/Actions.h"
#include "platform/input/EventDispatcher.h"
#include "platform/input/Touch.h"
#include "tests/platform/EngineFixture.h"

namespace {

using NodeTest = EngineTest;

// The names come out in the order of the given list, so a whole ordering compares as one value and
// a failure prints names instead of pointers.
std::vector<std::string> namesOf(const std::vector<pf::Node*>& nodes) {
    std::vector<std::string> names;
    for (const pf::Node* node : nodes) names.push_back(node->getName());
    return names;
}

// The parent holds the child once it is added, so the returned pointer is a borrowed one. This
// overload of addChild leaves the child's tag alone.
pf::Node* namedChild(pf::Node* parent, const std::string& name, int z) {
    pf::Node* child = pf::Node::create();
    parent->addChild(child, z, name);
    return child;
}

// Turns and skews give rounded floating-point results, so points are compared within 0.001 on each
// axis. The label tells which axis was off.
void expectNear(const pf::Vec2& actual, const pf::Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

// ---- drawing order ----

TEST_F(NodeTest, ChildrenDrawByOrderThenByArrivalAndReorderedOnesGoLastAmongEquals) {
    // Children sort by order first and by arrival second. Setting an order counts as a new arrival
    // even when the number stays the same: with a, b and c at 0, setting a to 0 again gives b, c,
    // a.
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> added;
        // applied after adding: reorder the named child to the order (or re-add it when "readd")
        std::vector<std::pair<const char*, int>> reorders;
        bool readd;
        std::vector<std::string> expected;
    };
    // In the ascending row b and d share -1 and keep their arrival order, then come c at 0 and a
    // at 2. In the row with two reorders b arrives anew first and a after it, so the untouched c
    // leads: c, b, a.
    const Case cases[] = {
        {"equal orders keep arrival", {{"a", 0}, {"b", 0}, {"c", 0}}, {}, false, {"a", "b", "c"}},
        {"ascending order", {{"a", 2}, {"b", -1}, {"c", 0}, {"d", -1}}, {}, false, {"b", "d", "c", "a"}},
        {"reorder to the same order goes last", {{"a", 0}, {"b", 0}, {"c", 0}}, {{"a", 0}}, false,
         {"b", "c", "a"}},
        {"reorder below", {{"a", 0}, {"b", 0}, {"c", 0}}, {{"c", -5}}, false, {"c", "a", "b"}},
        {"two reorders", {{"a", 1}, {"b", 1}, {"c", 1}}, {{"b", 1}, {"a", 1}}, false, {"c", "b", "a"}},
        {"re-added goes last", {{"a", 0}, {"b", 0}, {"c", 0}}, {{"a", 0}}, true, {"b", "c", "a"}},
    };
    for (const Case& c : cases) {
        // Names the row in the output of a failing expectation, since all rows run through the
        // same lines.
        SCOPED_TRACE(c.what);
        pf::Node* parent = pf::Node::create();
        for (auto [name, z] : c.added) namedChild(parent, name, z);
        for (auto [name, z] : c.reorders) {
            pf::Node* child = parent->getChildByName(name);
            if (c.readd) {
                // Removal gives up the parent's reference, so this one holds the child until
                // addChild takes it over again. The child keeps its name through the move, so
                // addChild needs none here.
                pf::RefPtr<pf::Node> keep(child);
                child->removeFromParent();
                parent->addChild(child, z);
            } else {
                child->setLocalZOrder(z);
            }
        }
        EXPECT_EQ(namesOf(parent->sortedChildren()), c.expected);
    }
}

TEST_F(NodeTest, GetChildrenStaysInArrivalOrderAfterAReorder) {
    pf::Node* parent = pf::Node::create();
    namedChild(parent, "a", 0);
    namedChild(parent, "b", 5);
    namedChild(parent, "c", 0);
    parent->reorderChild(parent->getChildByName("a"), 1);
    // b has order 5 and a now has 1, so the drawing order would be c, a, b. getChildren goes by
    // arrival alone, and the reorder moved a to its end.
    EXPECT_EQ(namesOf(parent->getChildren()), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(parent->getChildByName("a")->getLocalZOrder(), 1);
    // The reorder gave a a newer arrival number than c, although c was added later.
    EXPECT_GT(parent->getChildByName("a")->getOrderOfArrival(),
              parent->getChildByName("c")->getOrderOfArrival());
}

// ---- look-ups, adding and removing ----

TEST_F(NodeTest, LookUpsFindTheFirstMatchInArrivalOrder) {
    pf::Node* parent = pf::Node::create();
    pf::Node* first = pf::Node::create();
    pf::Node* second = pf::Node::create();
    parent->addChild(first, 0, 30);
    // Order -1 makes the second child draw before the first, so a look-up that walked the drawing
    // order would return the wrong one.
    parent->addChild(second, -1, 30);
    first->setName("window");
    second->setName("window");
    EXPECT_EQ(parent->getChildByTag(30), first);
    EXPECT_EQ(parent->getChildByName("window"), first);
    EXPECT_EQ(parent->getChildByTag(12), nullptr);
    EXPECT_EQ(parent->getChildByName("none"), nullptr);
}

TEST_F(NodeTest, AddingWithoutATagKeepsTheChildsOwnTag) {
    pf::Node* parent = pf::Node::create();
    pf::Node* child = pf::Node::create();
    // The tag is set before the add, so the check below would fail if addChild without a tag reset
    // it to kNoTag.
    child->setTag(14);
    parent->addChild(child);
    EXPECT_EQ(parent->getChildByTag(14), child);
    pf::Node* named = pf::Node::create();
    parent->addChild(named, 3, std::string("band"));
    EXPECT_EQ(named->getName(), "band");
    EXPECT_EQ(named->getLocalZOrder(), 3);
    EXPECT_EQ(named->getTag(), pf::Node::kNoTag);
}

TEST_F(NodeTest, AChildWithAParentOrAnAncestorIsNotAdded) {
    pf::Node* root = pf::Node::create();
    pf::Node* middle = pf::Node::create();
    pf::Node* leaf = pf::Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    pf::Node* other = pf::Node::create();

    other->addChild(leaf);   // already has a parent
    leaf->addChild(root);    // would make a cycle
    leaf->addChild(leaf);
    other->addChild(nullptr);
    EXPECT_EQ(leaf->getParent(), middle);
    // root has no parent, so the rule against a second parent does not cover it. It is refused
    // because it is leaf's ancestor through middle; a link from leaf back to root would leave a
    // walk up the parents without an end.
    EXPECT_EQ(root->getParent(), nullptr);
    // The refused adds leave nothing behind: other was given a node that has a parent and a null,
    // and holds neither.
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(leaf->getChildrenCount(), 0u);
}

TEST_F(NodeTest, RemovalWithCleanupStopsSchedulesActionsAndListenersOfTheWholeSubtree) {
    pf::Scene* scene = runScene();
    pf::Node* parent = pf::Node::create();
    pf::Node* child = pf::Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    // This reference holds the parent after the removal, and the parent still holds the child, so
    // both can be asked for their state below.
    pf::RefPtr<pf::Node> keepParent(parent);
    for (pf::Node* node : {parent, child}) {
        node->schedule("tick", [](float) {});
        // No frame runs between here and the checks, so the count of running actions can fall to
        // zero only through the removal, not because the delay ran out.
        node->runAction(pf::act::delay(10));
        pf::TouchListener* listener = pf::TouchListener::create();
        listener->onBegan = [](const pf::Touch&) { return true; };
        director().getEventDispatcher().addTouchListener(listener, node);
    }
    // Stops the test if the listeners were not registered, as the zero at the end would then prove
    // nothing.
    ASSERT_EQ(director().getEventDispatcher().touchListenerCount(), 2u);

    parent->removeFromParent(true);
    // Cleanup is asked of the parent only, yet it must reach the child too, which stays attached
    // to the parent.
    for (pf::Node* node : {parent, child}) {
        EXPECT_FALSE(node->isScheduled("tick"));
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        EXPECT_FALSE(node->isRunning());
    }
    EXPECT_EQ(director().getEventDispatcher().touchListenerCount(), 0u);
}

TEST_F(NodeTest, RemovalWithoutCleanupKeepsSchedulesForTheNextEntry) {
    pf::Scene* scene = runScene();
    pf::Node* node = pf::Node::create();
    scene->addChild(node);
    pf::RefPtr<pf::Node> keep(node);
    int runs = 0;
    node->schedule("tick", [&runs](float) { ++runs; });

    // Without cleanup the schedule stays registered but rests: advancing by 0.5 brings no call
    // while the node is outside the scene.
    node->removeFromParent(false);
    director().advance(0.5);
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(node->isScheduled("tick"));

    scene->addChild(node);
    // One frame gives exactly one call, so the time spent outside the scene is not made up for on
    // the return.
    director().stepFrame();
    EXPECT_EQ(runs, 1);
}

TEST_F(NodeTest, RemovalByTagByNameAndAllReleaseTheChildren) {
    pf::Node* parent = pf::Node::create();
    // The drain below releases what the pool holds, and this parent is in no tree, so it needs a
    // reference of its own until the release at the end.
    parent->retain();
    RecordingNode* a = RecordingNode::create("a", &log);
    RecordingNode* b = RecordingNode::create("b", &log);
    RecordingNode* c = RecordingNode::create("c", &log);
    RecordingNode* d = RecordingNode::create("d", &log);
    parent->addChild(a, 0, 7);
    parent->addChild(b);
    parent->addChild(c);
    parent->addChild(d);
    // Drops the references held since create, which leaves the parent as the children's only
    // owner. Without this the pool would keep a and b alive, and their destroyed entries would not
    // be in the log yet.
    pf::AutoreleasePool::bottom().drain();

    parent->removeChildByTag(7);
    parent->removeChildByName("b");
    parent->removeChildByName("missing");
    // The parent never entered a scene, so the log has no enter or exit entries, only the
    // destructions. Removing a name that no child has adds nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"a.destroyed", "b.destroyed"}));
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_EQ(log.size(), 4u);
    parent->release();
}

TEST_F(NodeTest, RemovingAChildOfAnotherParentDoesNothing) {
    pf::Node* parent = pf::Node::create();
    pf::Node* stranger = pf::Node::create();
    pf::Node* child = pf::Node::create();
    parent->addChild(child);
    // Only a node's own parent can remove it; a call on another node is ignored and leaves the
    // link as it was.
    stranger->removeChild(child);
    EXPECT_EQ(child->getParent(), parent);
}

TEST_F(NodeTest, RootNodeIsTheSceneOrNull) {
    pf::Scene* scene = pf::Scene::create();
    pf::Node* middle = pf::Node::create();
    pf::Node* leaf = pf::Node::create();
    middle->addChild(leaf);
    // middle is the topmost node here but not a scene, so the answer is null rather than middle.
    EXPECT_EQ(leaf->getRootNode(), nullptr);
    scene->addChild(middle);
    // The scene is not run in this test; being the topmost ancestor is enough.
    EXPECT_EQ(leaf->getRootNode(), scene);
    EXPECT_EQ(scene->getRootNode(), scene);
}

TEST_F(NodeTest, UserObjectIsRetainedAndReplacedSafely) {
    pf::Node* node = pf::Node::create();
    pf::Node* object = pf::Node::create();
    node->setUserObject(object);
    // One reference is the pool's since create, the other is the node's. Setting null later gives
    // the node's back, and the count returns to 1.
    EXPECT_EQ(object->referenceCount(), 2u);
    node->setUserObject(object);  // the same again keeps one reference
    EXPECT_EQ(object->referenceCount(), 2u);
    node->setUserObject(nullptr);
    EXPECT_EQ(object->referenceCount(), 1u);
    node->setUserObject(object);
    EXPECT_EQ(node->getUserObject(), object);
}

// ---- transforms ----

TEST_F(NodeTest, NodeToParentTransformAppliesAnchorScaleRotationAndSkew) {
    struct Case {
        const char* what;
        pf::Vec2 position, anchor;
        bool ignoreAnchor;
        float scaleX, scaleY, rotation, skewX;
        // local is a point in the node's own space, expected is the same point in its parent's
        // space.
        pf::Vec2 local, expected;
    };
    const pf::Vec2 kAt(100, 50);
    // With a 40 by 20 content the centre anchor is (20, 10), and that point lands on (100, 50).
    // Scaling by 2 and 3 around it sends the corner (0, 0) to 100 - 40 and 50 - 30, so (60, 20).
    // Positive angles turn clockwise with y pointing up: (10, 0) becomes (0, -10), hence (100,
    // 40). Scale comes before rotation: (10, 0) grows to (20, 0), turns to (0, -20) and gives
    // (100, 30). A skew of 45 degrees adds y times tan 45 to x, so (0, 10) becomes (10, 10).
    const Case cases[] = {
        {"anchor at the centre", kAt, {0.5f, 0.5f}, false, 1, 1, 0, 0, {0, 0}, {80, 40}},
        {"anchor at the top right", kAt, {1, 1}, false, 1, 1, 0, 0, {40, 20}, {100, 50}},
        {"ignored anchor", kAt, {0.5f, 0.5f}, true, 1, 1, 0, 0, {0, 0}, {100, 50}},
        {"scale around the anchor", kAt, {0.5f, 0.5f}, false, 2, 3, 0, 0, {0, 0}, {60, 20}},
        {"negative scale mirrors", kAt, {0, 0}, false, -1, 1, 0, 0, {10, 5}, {90, 55}},
        {"quarter turn clockwise", kAt, {0, 0}, false, 1, 1, 90, 0, {10, 0}, {100, 40}},
        {"turn around the centre", kAt, {0.5f, 0.5f}, false, 1, 1, 180, 0, {0, 0}, {120, 60}},
        {"scale then turn", kAt, {0, 0}, false, 2, 1, 90, 0, {10, 0}, {100, 30}},
        {"skew along x", kAt, {0, 0}, false, 1, 1, 0, 45, {0, 10}, {110, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pf::Node* node = pf::Node::create();
        // The anchor is a fraction of this size; with an empty size every anchor would fall on (0,
        // 0) and the anchor rows would show nothing.
        node->setContentSize({40, 20});
        node->setPosition(c.position);
        node->setAnchorPoint(c.anchor);
        // When this is set, the corner (0, 0) lands on the position instead of the anchor, which
        // stays at the centre in that row.
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        node->setScale(c.scaleX, c.scaleY);
        node->setRotation(c.rotation);
        node->setSkewX(c.skewX);
        expectNear(node->nodeToParentTransform().apply(c.local), c.expected);
    }
}

TEST_F(NodeTest, WorldAndNodeSpaceConversionsRoundTripThroughNestedTransforms) {
    pf::Node* root = pf::Node::create();
    root->setPosition(15, -7);
    pf::Node* middle = pf::Node::create();
    middle->setContentSize({50, 30});
    middle->setAnchorPoint({0.5f, 0.5f});
    middle->setPosition(120, 80);
    middle->setRotation(30);
    // Unequal scales, together with the turns and the skew, make the order in which the transforms
    // combine matter, so a swapped order shows up as a wrong point.
    middle->setScale(1.5f, 0.75f);
    pf::Node* leaf = pf::Node::create();
    leaf->setContentSize({10, 10});
    leaf->setAnchorPoint({1, 0});
    leaf->setPosition(5, 25);
    leaf->setRotation(-110);
    leaf->setSkewY(12);
    root->addChild(middle);
    middle->addChild(leaf);

    // The round trip shows only that the two conversions undo each other. The comparison with the
    // parents' chain below is what shows that they lead to the right place.
    for (pf::Vec2 world : {pf::Vec2(0, 0), pf::Vec2(160, 240), pf::Vec2(-33.5f, 410)}) {
        pf::Vec2 local = leaf->convertToNodeSpace(world);
        expectNear(leaf->convertToWorldSpace(local), world);
    }
    // The world transform is the chain of parent transforms.
    pf::Vec2 viaParents = root->nodeToParentTransform().apply(
        middle->nodeToParentTransform().apply(leaf->nodeToParentTransform().apply({3, 4})));
    // The innermost call runs first: the point goes from leaf to middle, from middle to root, and
    // from root to the world, as root has no parent.
    expectNear(leaf->convertToWorldSpace({3, 4}), viaParents);
}

TEST_F(NodeTest, ConvertingAPointInsideAButtonGivesItsLocalCoordinates) {
    pf::Node* panel = pf::Node::create();
    panel->setPosition(40, 60);
    pf::Node* button = pf::Node::create();
    button->setContentSize({80, 20});
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(100, 100);
    panel->addChild(button);
    // The button's bottom-left corner lies at x = 40 + 100 - 40 = 100 and y = 60 + 100 - 10 = 150.
    // So (140, 160) is its centre, (40, 10), and (100, 150) is its origin.
    expectNear(button->convertToNodeSpace({140, 160}), {40, 10});
    expectNear(button->convertToNodeSpace({100, 150}), {0, 0});
}

TEST_F(NodeTest, BoundingBoxIsTheAxisAlignedBoxOfTheTransformedContent) {
    struct Case {
        const char* what;
        pf::Vec2 anchor;
        bool ignoreAnchor;
        float scale, rotation;
        pf::Rect expected;
    };
    // The doubled box grows around the anchor to 80 by 40 and starts at 100 - 40 and 50 - 20.
    // Turned clockwise by 90 degrees around the bottom-left corner, the content spans 0 to 20 in x
    // and -40 to 0 in y, so the box starts at (100, 10) with its sides swapped.
    const Case cases[] = {
        {"centred anchor", {0.5f, 0.5f}, false, 1, 0, {80, 40, 40, 20}},
        {"ignored anchor", {0.5f, 0.5f}, true, 1, 0, {100, 50, 40, 20}},
        {"doubled", {0.5f, 0.5f}, false, 2, 0, {60, 30, 80, 40}},
        {"quarter turn swaps the sides", {0.5f, 0.5f}, false, 1, 90, {90, 30, 20, 40}},
        {"bottom-left anchor turned", {0, 0}, false, 1, 90, {100, 10, 20, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pf::Node* node = pf::Node::create();
        node->setContentSize({40, 20});
        node->setPosition(100, 50);
        node->setAnchorPoint(c.anchor);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        node->setScale(c.scale);
        node->setRotation(c.rotation);
        pf::Rect box = node->getBoundingBox();
        expectNear(box.origin, c.expected.origin);
        EXPECT_NEAR(box.size.width, c.expected.size.width, 1e-3);
        EXPECT_NEAR(box.size.height, c.expected.size.height, 1e-3);
    }
}

// ---- look ----

TEST_F(NodeTest, VisibilityInTreeNeedsEveryAncestorVisible) {
    pf::Node* root = pf::Node::create();
    pf::Node* middle = pf::Node::create();
    pf::Node* leaf = pf::Node::create();
    root->addChild(middle);
    middle->addChild(leaf);
    EXPECT_TRUE(leaf->isVisibleInTree());
    root->setVisible(false);
    // Hiding the root leaves the leaf's own flag as it was; only the answer that takes in the
    // ancestors changes.
    EXPECT_TRUE(leaf->isVisible());
    EXPECT_FALSE(leaf->isVisibleInTree());
    root->setVisible(true);
    leaf->setVisible(false);
    EXPECT_FALSE(leaf->isVisibleInTree());
    // Hiding works downwards only, so the hidden leaf does not affect its parent.
    EXPECT_TRUE(middle->isVisibleInTree());
}

TEST_F(NodeTest, DisplayedColourAndOpacityMultiplyThroughCascadingAncestors) {
    struct Case {
        const char* what;
        // Each flag says whether that node passes its look on to its children, not whether it
        // takes on its parent's.
        bool rootCascades, middleCascades;
        pf::Color3B expectedColor;
        uint8_t expectedOpacity;
    };
    // root (255,0,255) 128, middle (128,255,255) 255, leaf (255,255,0) 102
    const Case cases[] = {
        {"nothing cascades", false, false, {255, 255, 0}, 102},
        {"only the middle cascades", false, true, {128, 255, 0}, 102},
        {"both cascade", true, true, {128, 0, 0}, 51},
        {"a non-cascading middle stops the chain", true, false, {255, 255, 0}, 102},
    };
    // When both cascade, the leaf's red is 255 * 128 / 255 = 128, its green falls to 0 through the
    // root, and its blue is 0 already. The opacity is 102 * 128 / 255 = 51.2, given as 51.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pf::Node* root = pf::Node::create();
        pf::Node* middle = pf::Node::create();
        pf::Node* leaf = pf::Node::create();
        root->addChild(middle);
        middle->addChild(leaf);
        root->setColor({255, 0, 255});
        root->setOpacity(128);
        middle->setColor({128, 255, 255});
        leaf->setColor({255, 255, 0});
        leaf->setOpacity(102);
        root->setCascadeColorEnabled(c.rootCascades);
        root->setCascadeOpacityEnabled(c.rootCascades);
        // With this off the root's values get no further than the middle, so the leaf shows its
        // own colour even if the root cascades.
        middle->setCascadeColorEnabled(c.middleCascades);
        middle->setCascadeOpacityEnabled(c.middleCascades);
        EXPECT_EQ(leaf->getDisplayedColor(), c.expectedColor);
        EXPECT_EQ(leaf->getDisplayedOpacity(), c.expectedOpacity);
        // Cascading must not write into the node's own colour, or the ancestors' share would be
        // multiplied in again the next time.
        EXPECT_EQ(leaf->getColor(), pf::Color3B(255, 255, 0));
    }
}

// ---- enter and exit ----

TEST_F(NodeTest, EnteringAndLeavingWalkTheTreeAndRunHooksAfterTheOverrides) {
    RecordingNode* parent = RecordingNode::create("parent", &log);
    RecordingNode* child = RecordingNode::create("child", &log);
    parent->addChild(child);
    parent->onEnterHook = [this] { log.push_back("parent.enterHook"); };
    child->onExitHook = [this] { log.push_back("child.exitHook"); };
    pf::Scene* scene = runScene();

    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    // Entering takes two passes, each from the children up: enter for the whole subtree, then
    // enterDone. A hook runs right after the override of its own node.
    EXPECT_EQ(log, (std::vector<std::string>{"child.enter", "parent.enter", "parent.enterHook",
                                             "child.enterDone", "parent.enterDone"}));
    log.clear();

    pf::RefPtr<pf::Node> keep(parent);
    parent->removeFromParent();
    EXPECT_FALSE(parent->isRunning());
    EXPECT_FALSE(child->isRunning());
    // Leaving also takes two passes with children first, exitStart and then exit. The child's hook
    // comes before parent.exit, so it follows its own node and does not wait for the whole walk.
    EXPECT_EQ(log, (std::vector<std::string>{"child.exitStart", "parent.exitStart", "child.exit",
                                             "child.exitHook", "parent.exit"}));
}

TEST_F(NodeTest, AddingToANodeOutsideTheRunningSceneEntersNothing) {
    pf::Node* parent = pf::Node::create();
    parent->addChild(RecordingNode::create("child", &log));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(parent->getChildByName("child")->isRunning());
}

TEST_F(NodeTest, ChildrenAddedFromAnEnterCallbackEnterOnce) {
    pf::Scene* scene = runScene();
    pf::Node* parent = pf::Node::create();
    // This hook runs while the parent is still entering, before the enterDone pass. The new child
    // enters through addChild, and the pending pass must not report it a second time.
    parent->onEnterHook = [this, parent] {
        if (!parent->getChildByName("late")) parent->addChild(RecordingNode::create("late", &log));
    };
    scene->addChild(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"late.enter", "late.enterDone"}));
}

TEST_F(NodeTest, AHookThatClearsItselfDoesNotBreakTheCall) {
    pf::Scene* scene = runScene();
    pf::Node* node = pf::Node::create();
    int calls = 0;
    // The captures live inside the stored callable. Clearing it in mid-call would leave the
    // increment reading a destroyed capture unless the node keeps the callable alive until the
    // call returns.
    node->onEnterHook = [node, &calls] {
        node->onEnterHook = nullptr;
        ++calls;
    };
    scene->addChild(node);
    EXPECT_EQ(calls, 1);
}

TEST_F(NodeTest, ActionsOfANodeWaitForItToEnter) {
    pf::Node* node = pf::Node::create();
    // The node has no parent while the director advances, so it is held by hand until the release
    // at the end.
    node->retain();
    node->runAction(pf::act::moveTo(0.5f, {100, 0}));
    director().advance(1.0);
    // A move of 0.5 would have ended by now had it started, so the unchanged position shows that
    // it is still waiting.
    EXPECT_EQ(node->getPosition(), pf::Vec2(0, 0));

    runScene()->addChild(node);
    director().advance(1.0);
    EXPECT_EQ(node->getPosition(), pf::Vec2(100, 0));
    node->release();
}

}  // namespace
