// Reference counting, the autorelease pools, and objects kept alive through their own callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "platform/actions/Actions.h"
#include "platform/input/Menu.h"
#include "platform/core/PlayDriver.h"
#include "platform/core/Ref.h"
#include "tests/platform/EngineFixture.h"

namespace {

// A plain Ref that reports its destruction.
class Probe : public pf::Ref {
public:
    // The flag is optional, but one that is given must outlive the probe, whose destructor writes
    // to it.
    explicit Probe(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Probe() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    bool* destroyed_;
};

// Autoreleases a new Probe while it is being destroyed, the way a destructor may make objects.
class SpawnsWhileDying : public pf::Ref {
public:
    explicit SpawnsWhileDying(bool* childDestroyed) : childDestroyed_(childDestroyed) {}
    // The child goes into the pool while that pool is in the middle of a drain, which is the case
    // the test for queued objects needs.
    ~SpawnsWhileDying() override { (new Probe(childDestroyed_))->autorelease(); }

private:
    bool* childDestroyed_;
};

// Removes itself from the tree in its update and notes whether it was destroyed meanwhile.
class SelfRemover : public pf::Node {
public:
    // Static, because the object may be gone by the time the flags are read; a member could not be
    // looked at then.
    static inline bool destroyed = false;
    static inline bool destroyedDuringUpdate = false;

    SelfRemover() = default;
    ~SelfRemover() override { destroyed = true; }
    void update(float) override {
        removeFromParent();
        // Keeps what held inside the update, before the later destruction sets the first flag.
        destroyedDuringUpdate = destroyed;
    }
};

struct Initialisable : pf::Ref {
    // Hands its argument back, so a test chooses whether makeAutoreleased() sees a success or a
    // failure.
    bool init(bool succeed) { return succeed; }
};

using RefCountTest = EngineTest;

TEST_F(RefCountTest, LastReleaseDestroysAndLiveCountFollows) {
    // Counts are compared with this start value because the engine has live objects of its own.
    int64_t before = pf::Ref::liveCount();
    bool destroyed = false;
    auto* probe = new Probe(&destroyed);
    EXPECT_EQ(probe->referenceCount(), 1u);
    EXPECT_EQ(pf::Ref::liveCount(), before + 1);

    probe->retain();
    probe->release();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(probe->referenceCount(), 1u);

    probe->release();
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(pf::Ref::liveCount(), before);
}

TEST_F(RefCountTest, AutoreleasedObjectLivesUntilThePoolDrains) {
    bool kept = false, dropped = false;
    auto* retained = new Probe(&kept);
    retained->autorelease();
    // The count is now 2: one reference the pool will give back and one the test keeps. After the
    // drain it is 1, and the explicit release below ends the object.
    retained->retain();
    (new Probe(&dropped))->autorelease();
    EXPECT_EQ(pf::AutoreleasePool::bottom().size(), 2u);

    pf::AutoreleasePool::bottom().drain();
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(kept);
    EXPECT_EQ(retained->referenceCount(), 1u);
    EXPECT_EQ(pf::AutoreleasePool::bottom().size(), 0u);
    retained->release();
    EXPECT_TRUE(kept);
}

TEST_F(RefCountTest, EachAutoreleaseGivesBackOneReference) {
    bool destroyed = false;
    auto* probe = new Probe(&destroyed);
    // Two references and two autoreleases: the pool holds the same object twice and has to release
    // it once for each entry. Treating it as a single entry would leave it alive.
    probe->retain();
    probe->autorelease();
    probe->autorelease();
    pf::AutoreleasePool::bottom().drain();
    EXPECT_TRUE(destroyed);
}

TEST_F(RefCountTest, ScopedPoolTakesNewObjectsAndDrainsOnlyThemWhenItCloses) {
    bool outer = false, inner = false;
    (new Probe(&outer))->autorelease();
    {
        // While this is open it is the current pool, so new objects go to it and not to the bottom
        // one; its closing brace drains it.
        pf::ScopedAutoreleasePool scope;
        EXPECT_NE(&pf::AutoreleasePool::current(), &pf::AutoreleasePool::bottom());
        (new Probe(&inner))->autorelease();
        EXPECT_EQ(pf::AutoreleasePool::current().size(), 1u);
    }
    EXPECT_TRUE(inner);
    EXPECT_FALSE(outer);
    EXPECT_EQ(&pf::AutoreleasePool::current(), &pf::AutoreleasePool::bottom());
    pf::AutoreleasePool::bottom().drain();
    EXPECT_TRUE(outer);
}

TEST_F(RefCountTest, ObjectsQueuedWhileDrainingAreReleasedInTheSameDrain) {
    bool child = false;
    (new SpawnsWhileDying(&child))->autorelease();
    // The child is queued during this call, so a drain that handled only the entries present at
    // its start would leave it behind.
    pf::AutoreleasePool::bottom().drain();
    EXPECT_TRUE(child);
    EXPECT_EQ(pf::AutoreleasePool::bottom().size(), 0u);
}

TEST_F(RefCountTest, RefPtrHoldsOneReferenceThroughCopiesMovesAndReset) {
    bool destroyed = false;
    auto* probe = new Probe(&destroyed);
    {
        // The RefPtr takes a reference of its own, making two, so the one that came with `new` has
        // to be released.
        pf::RefPtr<Probe> first(probe);
        probe->release();  // the RefPtr now holds the only reference
        EXPECT_EQ(probe->referenceCount(), 1u);
        pf::RefPtr<Probe> copy = first;
        EXPECT_EQ(probe->referenceCount(), 2u);
        // A move hands the reference over and leaves `copy` empty, so the count stays at 2, where
        // a second copy would have made it 3.
        pf::RefPtr<Probe> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(probe->referenceCount(), 2u);
        moved.reset();
        EXPECT_EQ(probe->referenceCount(), 1u);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed);
}

TEST_F(RefCountTest, MakeAutoreleasedFreesObjectsWhoseInitFails) {
    int64_t before = pf::Ref::liveCount();
    EXPECT_EQ(pf::makeAutoreleased<Initialisable>(false), nullptr);
    EXPECT_EQ(pf::Ref::liveCount(), before);

    Initialisable* made = pf::makeAutoreleased<Initialisable>(true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(pf::AutoreleasePool::current().size(), 1u);
    // The pool held the only reference, so `made` must not be used after this.
    pf::AutoreleasePool::current().drain();
    EXPECT_EQ(pf::Ref::liveCount(), before);
}

TEST_F(RefCountTest, TheFramePoolDrainsAtTheEndOfEveryFrame) {
    pf::Scene* scene = runScene();
    scene->addChild(RecordingNode::create("kept", &log));
    // Nothing but the pool holds this node, while the scene holds the other, so the drain at the
    // end of the frame destroys only this one.
    RecordingNode::create("loose", &log);
    log.clear();

    director().stepFrame();
    EXPECT_EQ(log, std::vector<std::string>{"loose.destroyed"});
    EXPECT_NE(scene->getChildByName("kept"), nullptr);
}

TEST_F(RefCountTest, ParentAndUserObjectKeepTheirReferencesUntilTheyLetGo) {
    pf::Node* parent = pf::Node::create();
    // Needed to bring the parent through the drain, which gives back the reference from create().
    // One is left for the release at the end.
    parent->retain();
    parent->addChild(RecordingNode::create("child", &log));
    bool userDestroyed = false;
    auto* user = new Probe(&userDestroyed);
    parent->setUserObject(user);
    // From here on the parent's reference alone keeps the user object, so setting it to null
    // destroys it at once.
    user->release();
    pf::AutoreleasePool::bottom().drain();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(userDestroyed);

    parent->setUserObject(nullptr);
    EXPECT_TRUE(userDestroyed);
    parent->release();
    // The child went with its parent, which held its last reference.
    EXPECT_EQ(log, std::vector<std::string>{"child.destroyed"});
}

TEST_F(RefCountTest, NodeRemovingItselfInItsScheduledCallbackLivesUntilTheCallbackReturns) {
    pf::Scene* scene = runScene();
    RecordingNode* node = RecordingNode::create("self", &log);
    scene->addChild(node);
    pf::AutoreleasePool::bottom().drain();  // the scene holds the only reference now
    log.clear();
    // A delay of 0 makes it due in the next frame. Removal takes away the scene's reference, the
    // last one, so only what the engine holds during the call keeps the node usable for the lines
    // after it.
    node->scheduleOnce("leave", [node](float) {
        node->removeFromParent();
        node->record("still here");
        EXPECT_EQ(node->getParent(), nullptr);
        EXPECT_FALSE(node->isRunning());
    }, 0);

    director().stepFrame();
    // The order is the proof: the node leaves the scene, still records from within the callback,
    // and is destroyed only after that.
    EXPECT_EQ(log, (std::vector<std::string>{"self.exitStart", "self.exit", "self.still here",
                                             "self.destroyed"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(RefCountTest, NodeRemovingItselfInItsUpdateLivesUntilTheUpdateReturns) {
    pf::Scene* scene = runScene();
    auto* node = new SelfRemover();
    scene->addChild(node);
    // Gives up the reference from `new`, so the scene's is the last and removal would otherwise
    // destroy the node in mid-update.
    node->release();
    node->scheduleUpdate();
    SelfRemover::destroyed = false;
    // Starts at the value that fails, so an update that never ran cannot pass for a good one.
    SelfRemover::destroyedDuringUpdate = true;

    director().stepFrame();
    EXPECT_FALSE(SelfRemover::destroyedDuringUpdate);
    EXPECT_TRUE(SelfRemover::destroyed);
}

TEST_F(RefCountTest, NodeDestroyedWhileScheduledTakesItsSchedulesWithIt) {
    pf::Scene* scene = runScene();
    pf::Node* node = pf::Node::create();
    scene->addChild(node);
    int runs = 0;
    node->schedule("tick", [&runs](float) { ++runs; });
    node->scheduleUpdate();
    director().stepFrame();
    ASSERT_EQ(runs, 1);

    // The first frame's drain already took the reference from create(), so this removal destroys
    // the node and its pointer no longer leads to an object.
    node->removeFromParent(false);  // no cleanup: only the destructor can drop the schedules
    director().stepFrame();
    director().stepFrame();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(director().getScheduler().isScheduled("tick", node));
}

// ---- nodes let go of inside their own callbacks ----

// A menu item (and so a node) that reports its destruction and runs `onUpdate` in its update.
class CallbackProbe : public pf::MenuItem {
public:
    explicit CallbackProbe(bool* destroyed) : destroyed_(destroyed) {
        // The box runs from (0, 0) to (100, 40), so the tap at (10, 10) falls inside it.
        setContentSize({100, 40});
        setAnchorPoint({0, 0});
    }
    ~CallbackProbe() override { *destroyed_ = true; }

    std::function<void()> onUpdate;
    void update(float) override {
        // Runs a copy, so the function and what it captured stay alive even if `onUpdate` is
        // changed or destroyed during the call. An empty function is skipped.
        if (auto run = onUpdate) run();
    }

private:
    bool* destroyed_;
};

// How the engine comes to run `callback` on `probe`, and running it.
struct CallbackKind {
    const char* name;
    // A plain function pointer, so the lambdas in the table below cannot capture anything; all
    // they need comes in as arguments.
    void (*arrangeAndRun)(CallbackProbe* probe, std::function<void()> callback);
};

enum class Remover { Itself, ItsWindow };

void stepOnce() { pf::Director::instance().stepFrame(); }

// No frame has to run for this: the driver sends the tap at once.
void tapOnTheProbe() { pf::PlayDriver().tap({10, 10}); }

pf::TouchListener* swallowingListenerOn(pf::Node* node) {
    pf::TouchListener* listener = pf::TouchListener::create();
    listener->setSwallowTouches(true);
    // Accepts the touch, so a caller interested in its end need only set onEnded.
    listener->onBegan = [](const pf::Touch&) { return true; };
    pf::Director::instance().getEventDispatcher().addTouchListener(listener, node);
    return listener;
}

const CallbackKind kCallbackKinds[] = {
    {"scheduleOnce",
     [](CallbackProbe* probe, std::function<void()> callback) {
         probe->scheduleOnce("run", [callback](float) { callback(); }, 0);
         stepOnce();
     }},
    {"intervalCatchingUp",
     [](CallbackProbe* probe, std::function<void()> callback) {
         // At 1/60 s a frame, an interval of 0.001 s falls due about 16 times in one step. After
         // the callback has removed the node, the rest of them must not run.
         probe->schedule("run", [callback](float) { callback(); }, 0.001f);
         stepOnce();
     }},
    {"update",
     [](CallbackProbe* probe, std::function<void()> callback) {
         probe->onUpdate = callback;
         probe->scheduleUpdate();
         stepOnce();
     }},
    {"actionCallback",
     [](CallbackProbe* probe, std::function<void()> callback) {
         // The move after the callback leaves the sequence unfinished, so the engine still has an
         // action in hand for a node that has just been removed.
         probe->runAction(pf::act::sequence({pf::act::callback(callback), pf::act::moveBy(1, {10, 0})}));
         stepOnce();
     }},
    {"actionAfterADelay",
     [](CallbackProbe* probe, std::function<void()> callback) {
         // The delay lasts longer than one frame, so the callback comes from a later step of a
         // sequence already under way; 0.1 s is enough to reach it.
         probe->runAction(pf::act::sequence({pf::act::delay(0.05f), pf::act::callback(callback)}));
         pf::Director::instance().advance(0.1);
     }},
    {"touchBegan",
     [](CallbackProbe* probe, std::function<void()> callback) {
         // Replaces the default handler. It still has to return a value after the callback, when
         // the node is already out of the tree.
         swallowingListenerOn(probe)->onBegan = [callback](const pf::Touch&) {
             callback();
             return true;
         };
         tapOnTheProbe();
     }},
    {"touchEnded",
     [](CallbackProbe* probe, std::function<void()> callback) {
         swallowingListenerOn(probe)->onEnded = [callback](const pf::Touch&) { callback(); };
         tapOnTheProbe();
     }},
    {"menuItemActivated",
     [](CallbackProbe* probe, std::function<void()> callback) {
         // Reaches the probe through the menu's own handling of the tap, not through a listener
         // attached to it.
         probe->setCallback([callback](pf::MenuItem*) { callback(); });
         tapOnTheProbe();
     }},
};

// Eight ways into a callback times two removers give sixteen tests, all with the same body.
class RemovedInsideItsOwnCallback : public EngineTest,
                                    public ::testing::WithParamInterface<std::tuple<CallbackKind, Remover>> {};

// The window holds a menu holding the probe; after set-up the tree holds the only references.
TEST_P(RemovedInsideItsOwnCallback, LivesUntilTheCallbackReturnsAndIsFreedAfterwards) {
    const CallbackKind& kind = std::get<0>(GetParam());
    const Remover remover = std::get<1>(GetParam());  // not a binding: clang 14 cannot capture one
    pf::Scene* scene = runScene();
    pf::Node* window = pf::Node::create();
    scene->addChild(window);
    pf::Menu* menu = pf::Menu::create();
    menu->setPosition(0, 0);
    window->addChild(menu);
    bool destroyed = false;
    auto* probe = pf::autoreleasedNew<CallbackProbe>(&destroyed);
    menu->addChild(probe);
    // Takes back the pool's references, so removing the probe or its window gives up the last one.
    // Without this the pool would keep the probe alive and the test would prove nothing.
    pf::AutoreleasePool::bottom().drain();

    int runs = 0;
    bool aliveAfterRemoval = false;
    // The captures are by reference, which holds because the callback runs before arrangeAndRun()
    // returns.
    kind.arrangeAndRun(probe, [&] {
        ++runs;
        (remover == Remover::Itself ? static_cast<pf::Node*>(probe) : window)->removeFromParent();
        // Noted here, inside the callback; the same flag is looked at again once the engine has
        // finished, when it must have turned.
        aliveAfterRemoval = !destroyed;
        probe->setTag(7);  // still usable
        EXPECT_FALSE(probe->isRunning());
    });
    EXPECT_EQ(runs, 1);  // a node removed with cleanup runs nothing more
    EXPECT_TRUE(aliveAfterRemoval);
    // The test drains no pool itself, so the engine must have let go by the time the step or tap
    // returned.
    EXPECT_TRUE(destroyed);
    // When the probe removes itself the window stays as the scene's one child; when the window
    // goes the scene is empty.
    EXPECT_EQ(scene->getChildrenCount(), remover == Remover::Itself ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, RemovedInsideItsOwnCallback,
                         ::testing::Combine(::testing::ValuesIn(kCallbackKinds),
                                            ::testing::Values(Remover::Itself, Remover::ItsWindow)),
                         [](const auto& info) {
                             // GoogleTest wants names that are unique and made of letters, digits
                             // and underscores, so a new kind needs a name of that form, such as
                             // "update", which gives "update_itself".
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Remover::Itself ? "_itself" : "_byItsWindow");
                         });

}  // namespace
