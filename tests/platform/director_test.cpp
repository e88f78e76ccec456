// The director: frame order, the virtual clock, scene changes and transitions, the screen, reset.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/actions/Actions.h"
#include "tests/platform/EngineFixture.h"

namespace {

using DirectorTest = EngineTest;

// ---- the frame ----

TEST_F(DirectorTest, AFrameRunsSchedulerThenActionsThenHooksThenTheSceneChangeThenTheDrain) {
    // Events from the scheduler, an action, a hook, two scenes and a loose node share one log, so
    // a single comparison fixes the order of all the stages of a frame.
    RecordingScene* first = RecordingScene::create("first", &log);
    director().runWithScene(first);
    pf::Node* node = pf::Node::create();
    first->addChild(node);
    // Without this drain the pool would still hold a reference to the first scene, and
    // "first.destroyed" would come only with the drain at the end of the frame instead of right
    // after "first.exit".
    pf::AutoreleasePool::bottom().drain();  // as after an earlier frame: only the director holds it
    // Created after the drain above, this node is owned only by the pool, so its destruction marks
    // the moment the frame drains the pool.
    RecordingNode::create("loose", &log);   // waits in the frame's pool
    node->scheduleOnce("scheduled", [this](float) { log.push_back("scheduler"); }, 0);
    node->runAction(pf::act::callback([this] { log.push_back("action"); }));
    director().addFrameEndHook([this](float) { log.push_back("hook"); });
    // The director has to keep its own reference to the requested scene: the second scene also
    // sits in the pool, yet the drain at the end of the frame must not destroy it.
    director().replaceScene(RecordingScene::create("second", &log));
    // Drops what entering the first scene logged, so that only the events of the frame itself are
    // compared.
    log.clear();

    director().stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"scheduler", "action", "hook", "first.exitStart",
                                             "first.exit", "first.destroyed", "second.enter",
                                             "second.enterDone", "loose.destroyed"}));
    EXPECT_EQ(director().frameCount(), 1u);
}

TEST_F(DirectorTest, TheClockKeepsWholeMicrosecondsWithoutDrift) {
    // A frame of 1/60 s is 16666.67 microseconds. Rounding each frame on its own to 16667 would
    // give 1000020 after 60 frames, so the exact total shows that the fraction is carried from
    // frame to frame.
    for (int i = 0; i < 60; ++i) director().stepFrame();
    EXPECT_EQ(director().elapsedMicros(), 1000000);
    // 59 seconds are 3540 more frames, which with the first 60 make 3600.
    director().advance(59.0);
    EXPECT_EQ(director().elapsedMicros(), 60000000);
    EXPECT_EQ(director().frameCount(), 3600u);
}

TEST_F(DirectorTest, AdvanceShortensTheLastFrameToLandOnTheExactTime) {
    struct Case {
        double seconds;
        uint64_t frames;
        int64_t micros;
    };
    // 0.01 s is shorter than a frame, so one frame of 10000 microseconds runs. 0.02 s takes a full
    // frame of 16667 and a short one of 3333. Zero and negative times run no frame at all.
    const Case cases[] = {{0.01, 1, 10000}, {0.5, 30, 500000}, {0.02, 2, 20000},
                          {1.0 / 60, 1, 16667}, {0, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // The expected counts are absolute, so each case has to start with the frame count and the
        // clock at zero.
        director().reset();
        director().advance(c.seconds);
        EXPECT_EQ(director().frameCount(), c.frames);
        EXPECT_EQ(director().elapsedMicros(), c.micros);
    }
}

TEST_F(DirectorTest, AStoppedLoopIgnoresFramesUntilStartedAndAnEndedOneForGood) {
    // Stopping blocks both ways of driving the loop, a single step and an advance, and the ignored
    // frames are not made up after the restart: the count then goes from 0 to 1.
    director().stopAnimation();
    EXPECT_FALSE(director().isAnimating());
    director().stepFrame();
    director().advance(1.0);
    EXPECT_EQ(director().frameCount(), 0u);

    director().startAnimation();
    director().stepFrame();
    EXPECT_EQ(director().frameCount(), 1u);

    director().end();
    EXPECT_TRUE(director().hasEnded());
    director().advance(1.0);
    EXPECT_EQ(director().frameCount(), 1u);
}

TEST_F(DirectorTest, AnimationIntervalSetsTheDefaultFrameStep) {
    // The second call must leave the first value in place, since a frame step of zero would never
    // move the clock.
    director().setAnimationInterval(0.05);
    director().setAnimationInterval(0);  // ignored
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 0.05);
    director().stepFrame();
    EXPECT_EQ(director().elapsedMicros(), 50000);
    // A step given explicitly counts for this frame alone in place of the interval: 50000 + 1000 =
    // 51000 microseconds.
    director().stepFrame(0.001);
    EXPECT_EQ(director().elapsedMicros(), 51000);
}

TEST_F(DirectorTest, FrameEndHooksRunInOrderAndMayRemoveThemselvesOrAddOthers) {
    int second = 0;
    // The hook captures its own id by reference because the id is assigned only after the lambda
    // has been built. It is read later, when the frame runs the hook.
    int first = director().addFrameEndHook([&](float) {
        log.push_back("first");
        // Removing a hook while the hooks are being run must not make the loop skip the next one,
        // so "second" is still expected in this frame.
        director().removeFrameEndHook(first);
        // A hook added from within a hook first runs in the following frame, which is why "added"
        // is missing from the first comparison.
        director().addFrameEndHook([this](float) { log.push_back("added"); });
    });
    second = director().addFrameEndHook([this](float dt) {
        log.push_back("second");
        EXPECT_NEAR(dt, 1.0f / 60, 1e-6);
    });
    director().stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    log.clear();
    // With "second" removed here and "first" gone by its own hand, only the hook added during the
    // last frame is left to run.
    director().removeFrameEndHook(second);
    director().stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"added"}));
}

// ---- scenes ----

TEST_F(DirectorTest, RunWithSceneEntersAtOnce) {
    RecordingScene* scene = RecordingScene::create("only", &log);
    director().runWithScene(scene);
    EXPECT_EQ(director().getRunningScene(), scene);
    EXPECT_TRUE(scene->isRunning());
    EXPECT_EQ(log, (std::vector<std::string>{"only.enter", "only.enterDone"}));
    // Gives up the pool's reference from create, so the count that remains shows who else owns the
    // scene.
    pf::AutoreleasePool::bottom().drain();
    EXPECT_EQ(scene->referenceCount(), 1u);  // the director's
}

TEST_F(DirectorTest, ReplaceSceneWithoutTransitionChangesAtTheEndOfTheFrame) {
    director().runWithScene(RecordingScene::create("old", &log));
    // Leaves the director as the only owner of the old scene, so that it is destroyed during the
    // change, before the new scene enters.
    pf::AutoreleasePool::bottom().drain();
    RecordingScene* next = RecordingScene::create("new", &log);
    log.clear();
    director().replaceScene(next);
    // The call only files a request. Until the frame ends the old scene stays the running one, and
    // neither scene gets a callback.
    EXPECT_NE(director().getRunningScene(), next);
    EXPECT_TRUE(log.empty());

    director().stepFrame();
    EXPECT_EQ(director().getRunningScene(), next);
    EXPECT_EQ(log, (std::vector<std::string>{"old.exitStart", "old.exit", "old.destroyed",
                                             "new.enter", "new.enterDone"}));
    EXPECT_FALSE(director().isTransitioning());
    EXPECT_EQ(director().lastTransition().kind, pf::TransitionKind::None);
}

TEST_F(DirectorTest, TransitionsAreRecordedAndTheirEndComesAfterTheirDuration) {
    struct Case {
        pf::Transition transition;
        // At 60 frames a second this is the duration times 60, as in 0.25 s giving 15. A duration
        // shorter than a frame, such as 0.01 s, still takes one whole frame.
        uint64_t framesUntilFinished;  // frames after the one in which the change started
    };
    const Case cases[] = {
        {{pf::TransitionKind::Fade, 1.0f, pf::Color3B::white()}, 60},
        {{pf::TransitionKind::Fade, 0.5f, {12, 34, 56}}, 30},
        {{pf::TransitionKind::TurnOffTiles, 0.25f}, 15},
        {{pf::TransitionKind::FadeTilesUp, 0.1f}, 6},
        {{pf::TransitionKind::FadeTilesDown, 0.01f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "duration " << c.transition.duration);
        director().reset();
        // Cleared after the reset, not before it, because the reset makes the scene left running
        // by the previous case log its exit.
        log.clear();
        RecordingScene* old = RecordingScene::create("old", &log);
        director().runWithScene(old);
        RecordingScene* next = RecordingScene::create("new", &log);
        director().replaceScene(next, c.transition);
        // The transition is recorded as soon as it is requested, before any frame has started it.
        const pf::Transition& recorded = director().lastTransition();
        EXPECT_EQ(recorded.kind, c.transition.kind);
        EXPECT_EQ(recorded.duration, c.transition.duration);
        EXPECT_EQ(recorded.color, c.transition.color);
        log.clear();

        // In the starting frame the new scene already becomes the running one and enters, while
        // the old one has only begun to exit and stays alive and running. Events are switched off
        // until the transition ends.
        director().stepFrame();  // the change starts
        EXPECT_TRUE(director().isTransitioning());
        EXPECT_FALSE(director().getEventDispatcher().isEnabled());
        EXPECT_EQ(director().getRunningScene(), next);
        EXPECT_TRUE(old->isRunning());
        EXPECT_EQ(log, (std::vector<std::string>{"old.exitStart", "new.enter"}));
        log.clear();

        // Runs all but the last of the expected frames. With an expected count of 1 the loop does
        // nothing, and the step after it is the finishing one.
        for (uint64_t i = 1; i < c.framesUntilFinished; ++i) director().stepFrame();
        EXPECT_TRUE(log.empty()) << "finished one frame early";
        EXPECT_TRUE(director().isTransitioning());

        // The old scene leaves and is destroyed before the new one is told that its entry is done,
        // and only then do events come back on.
        director().stepFrame();
        EXPECT_EQ(log, (std::vector<std::string>{"old.exit", "old.destroyed", "new.enterDone"}));
        EXPECT_FALSE(director().isTransitioning());
        EXPECT_TRUE(director().getEventDispatcher().isEnabled());
    }
}

// Durations beyond the microsecond clock's range are taken for what they say, not wrapped around.
TEST_F(DirectorTest, ATransitionLongerThanTheClockCanCountDoesNotEndAtOnce) {
    // A signed 64-bit count of microseconds ends near 9.2e12 seconds, so neither value can be
    // converted to one. Ten seconds of frames must leave both transitions still under way.
    for (const float duration : {3e38f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(duration);
        director().reset();
        director().runWithScene(RecordingScene::create("old", &log));
        director().replaceScene(RecordingScene::create("new", &log), {pf::TransitionKind::Fade, duration});
        director().advance(10.0);
        EXPECT_TRUE(director().isTransitioning());
    }
}

TEST_F(DirectorTest, BothScenesRunWhileATransitionDoes) {
    pf::Scene* old = runScene();
    int oldTicks = 0, newTicks = 0;
    old->schedule("tick", [&](float) { ++oldTicks; });
    pf::Scene* next = pf::Scene::create();
    // Scheduled before the scene has entered, so the ticks can start only once it is running.
    next->schedule("tick", [&](float) { ++newTicks; });
    director().replaceScene(next, {pf::TransitionKind::CrossFade, 0.5f});
    // 0.25 s is 15 frames. The scheduler runs before the scene change within a frame, so the new
    // scene misses the first tick, while the old one, still in transition, gets all 15.
    director().advance(0.25);
    EXPECT_EQ(oldTicks, 15);
    EXPECT_EQ(newTicks, 14);  // entered at the end of the first frame
}

TEST_F(DirectorTest, AZeroDurationOrNoKindChangesWithoutATransition) {
    // Either half of the request is enough to rule out a transition: a real kind with no duration,
    // or a duration with no kind. Both cases change scene within one frame.
    for (pf::Transition transition :
         {pf::Transition{pf::TransitionKind::Fade, 0}, pf::Transition{pf::TransitionKind::None, 2}}) {
        director().reset();
        runScene();
        pf::Scene* next = pf::Scene::create();
        director().replaceScene(next, transition);
        director().stepFrame();
        EXPECT_FALSE(director().isTransitioning());
        EXPECT_EQ(director().getRunningScene(), next);
    }
}

TEST_F(DirectorTest, AChangeRequestedDuringATransitionWaitsForItsEnd) {
    director().runWithScene(RecordingScene::create("a", &log));
    director().replaceScene(RecordingScene::create("b", &log), {pf::TransitionKind::Fade, 0.5f});
    director().stepFrame();
    RecordingScene* c = RecordingScene::create("c", &log);
    // The director must hold this scene while it waits, since the pool's reference goes with the
    // next frame, long before the change.
    director().replaceScene(c);
    log.clear();

    // 0.5 s is 30 frames, exactly what the running transition needs. The waiting change follows in
    // the same frame that ends it, so "b" finishes entering before it is made to leave.
    director().advance(0.5);
    EXPECT_EQ(director().getRunningScene(), c);
    EXPECT_EQ(log, (std::vector<std::string>{"a.exit", "a.destroyed", "b.enterDone", "b.exitStart",
                                             "b.exit", "b.destroyed", "c.enter", "c.enterDone"}));
}

TEST_F(DirectorTest, ALaterRequestBeforeTheChangeReplacesTheEarlierOne) {
    runScene();
    director().replaceScene(RecordingScene::create("dropped", &log));
    RecordingScene* kept = RecordingScene::create("kept", &log);
    // The director lets go of the earlier request here, but the pool still holds that scene. It is
    // therefore destroyed in the drain after "kept" has entered, without ever having been entered
    // itself.
    director().replaceScene(kept);
    director().stepFrame();
    EXPECT_EQ(director().getRunningScene(), kept);
    EXPECT_EQ(log, (std::vector<std::string>{"kept.enter", "kept.enterDone", "dropped.destroyed"}));
}

TEST_F(DirectorTest, ReplacingTheRunningSceneWithItselfIsIgnored) {
    pf::Scene* scene = runScene();
    // The request is dropped even though it names a transition, so the scene is neither exited nor
    // entered again.
    director().replaceScene(scene, {pf::TransitionKind::Fade, 1});
    director().stepFrame();
    EXPECT_FALSE(director().isTransitioning());
    EXPECT_EQ(director().getRunningScene(), scene);
    EXPECT_TRUE(scene->isRunning());
}

TEST_F(DirectorTest, RunWithSceneWhileOneRunsReplacesItAtTheEndOfTheFrame) {
    pf::Scene* first = runScene();
    pf::Scene* second = pf::Scene::create();
    // With a scene already running this call acts as a replacement request and waits for the end
    // of the frame, unlike the first call, which enters at once.
    director().runWithScene(second);
    EXPECT_EQ(director().getRunningScene(), first);
    director().stepFrame();
    EXPECT_EQ(director().getRunningScene(), second);
}

TEST_F(DirectorTest, ChangingSceneCleansUpTheOldScenesNodes) {
    pf::Scene* old = runScene();
    pf::Node* survivor = pf::Node::create();
    // This extra reference keeps the node alive after its scene is gone, so it can still be asked
    // about its state. The release at the end of the test balances it.
    survivor->retain();
    old->addChild(survivor);
    survivor->schedule("tick", [](float) {});
    director().replaceScene(pf::Scene::create());
    director().stepFrame();
    EXPECT_FALSE(survivor->isScheduled("tick"));
    EXPECT_FALSE(survivor->isRunning());
    survivor->release();
}

// ---- screen ----

TEST_F(DirectorTest, VisibleAreaAndViewportFollowTheResolutionPolicy) {
    // The visible size and origin are in design units, while the viewport is in pixels of the
    // frame.
    struct Case {
        pf::Size frame;
        pf::ResolutionPolicy policy;
        pf::Size visible;
        pf::Vec2 origin;
        pf::Rect viewport;
    };
    using P = pf::ResolutionPolicy;
    // For a 1080 x 1920 frame the scales are 1080/320 = 3.375 and 1920/480 = 4. ShowAll takes the
    // smaller: 480 * 3.375 = 1620 high, with (1920 - 1620) / 2 = 150 below. NoBorder takes the
    // larger: 320 * 4 = 1280 wide, starting at -100, so 1080/4 = 270 units are visible from x =
    // 25. ExactFit scales each axis by itself.
    const Case cases[] = {
        {{320, 480}, P::ShowAll, {320, 480}, {0, 0}, {0, 0, 320, 480}},
        {{640, 960}, P::ShowAll, {320, 480}, {0, 0}, {0, 0, 640, 960}},
        {{1080, 1920}, P::ShowAll, {320, 480}, {0, 0}, {0, 150, 1080, 1620}},  // bars top and bottom
        {{768, 960}, P::ShowAll, {320, 480}, {0, 0}, {64, 0, 640, 960}},       // bars at the sides
        {{1080, 1920}, P::NoBorder, {270, 480}, {25, 0}, {-100, 0, 1280, 1920}},
        {{640, 480}, P::ExactFit, {320, 480}, {0, 0}, {0, 0, 640, 480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        director().setFrameSize(c.frame);
        director().setDesignResolution({320, 480}, c.policy);
        EXPECT_EQ(director().getVisibleSize(), c.visible);
        EXPECT_EQ(director().getVisibleOrigin(), c.origin);
        EXPECT_EQ(director().getViewport(), c.viewport);
    }
}

TEST_F(DirectorTest, ResetRestoresTheDefaults) {
    // Each setting is first moved away from its default, so that a reset which forgot one of them
    // would show up below.
    runScene();
    director().setAnimationInterval(0.5);
    director().setFrameSize({1000, 1000});
    director().setDesignResolution({100, 100}, pf::ResolutionPolicy::NoBorder);
    director().setProjection2D(true);
    director().setDepthTest(false);
    director().addFrameEndHook([this](float) { log.push_back("hook"); });
    director().getEventDispatcher().setEnabled(false);
    director().stopAnimation();
    director().end();

    director().reset();
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_DOUBLE_EQ(director().getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(director().getFrameSize(), pf::Size(320, 480));
    EXPECT_EQ(director().getDesignResolution(), pf::Size(320, 480));
    EXPECT_EQ(director().getResolutionPolicy(), pf::ResolutionPolicy::ShowAll);
    EXPECT_FALSE(director().isProjection2D());
    EXPECT_TRUE(director().isDepthTest());
    EXPECT_TRUE(director().getEventDispatcher().isEnabled());
    EXPECT_TRUE(director().isAnimating());
    EXPECT_FALSE(director().hasEnded());
    // One frame checks three things at once: the loop runs again after the stop and the end, the
    // hook is gone, and the step is back to 1/60 s.
    director().stepFrame();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(director().elapsedMicros(), 16667);
}

TEST_F(DirectorTest, ResetDuringATransitionFreesBothScenes) {
    director().runWithScene(RecordingScene::create("old", &log));
    director().replaceScene(RecordingScene::create("new", &log), {pf::TransitionKind::Fade, 1});
    // This frame starts the transition and drains the pool, so afterwards only the director holds
    // the two scenes and the reset itself destroys them.
    director().stepFrame();
    log.clear();
    director().reset();
    // Each scene gets its exit before it is destroyed, the old one first. The new scene, cut off
    // before its entry was done, gets no "exitStart".
    EXPECT_EQ(log, (std::vector<std::string>{"old.exit", "old.destroyed", "new.exit", "new.destroyed"}));
    EXPECT_FALSE(director().isTransitioning());
}

}  // namespace
