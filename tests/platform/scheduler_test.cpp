// Timed callbacks on the virtual clock: exact counts, delays, repeats, pausing, and changes made
// from inside callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scheduler.h"
#include "tests/platform/EngineFixture.h"

namespace {

// The tests share one running scene with one node in it and a list of recorded runs. Callbacks
// append to the list while the director steps its virtual clock, so times can be compared exactly
// and no test waits in real time.
class SchedulerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        restart();
    }

    // A fresh clock, scene and node, for each case of a table.
    void restart() {
        // The reset comes first, because the new scene has to run on the new clock. The scene and
        // node pointers of the previous case are replaced below and must not be kept across this
        // call.
        director().reset();
        runs.clear();
        scene = runScene();
        node = pf::Node::create();
        scene->addChild(node);
    }

    // Records every run: the virtual time it happened at and the time step it got.
    std::function<void(float)> recorder(const std::string& tag = "run") {
        // The tag is captured by value, so the callback may outlive the argument. The fixture is
        // captured by pointer and has to outlive every schedule that uses the recorder.
        return [this, tag](float dt) {
            runs.push_back({tag, director().elapsedMicros(), dt});
        };
    }

    size_t countOf(const std::string& tag) const {
        size_t n = 0;
        // The comparison adds 1 for a matching tag and 0 otherwise.
        for (const Run& run : runs) n += run.tag == tag;
        return n;
    }

    // Tests that only count runs store 0 for the time and step.
    struct Run {
        std::string tag;
        int64_t atMicros;
        float dt;
    };

    // Plain pointers that restart() sets anew. The node stays alive through its parent, the scene.
    pf::Scene* scene = nullptr;
    pf::Node* node = nullptr;
    std::vector<Run> runs;
};

// The expected count is the number of whole intervals that fit into the time: 1.49 s at 0.5 s
// gives 2 runs, and 1.9 s at 2 s gives none. The frame length changes only how the runs are spread
// over frames.
TEST_F(SchedulerTest, IntervalCallbacksRunOncePerWholeIntervalAndGetTheIntervalAsStep) {
    struct Case {
        float interval;
        double frameSeconds;
        double seconds;
        size_t expectedRuns;
    };
    const Case cases[] = {
        {0.01f, 1.0 / 60, 1.0, 100},  // catches up: one or two runs per frame
        {0.01f, 1.0 / 60, 3.0, 300},
        {0.01f, 1.0 / 30, 1.0, 100},
        {0.01f, 0.25, 1.0, 100},      // many runs inside one long frame
        {0.5f, 1.0 / 60, 1.0, 2},
        {0.5f, 1.0 / 60, 1.49, 2},
        {0.03f, 1.0 / 60, 0.3, 10},
        {0.02f, 1.0 / 60, 1.0, 50},
        {2.0f, 1.0 / 60, 1.9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " frame " << c.frameSeconds
                                        << " for " << c.seconds << " s");
        restart();
        // Set after restart(), so that the reset cannot undo the frame length of this case.
        director().setAnimationInterval(c.frameSeconds);
        node->schedule("tick", recorder(), c.interval);
        director().advance(c.seconds);

        EXPECT_EQ(runs.size(), c.expectedRuns);
        // Each run gets exactly the interval, even when several runs share a frame, so the steps
        // are not stretched to the frame length.
        for (const Run& run : runs) EXPECT_EQ(run.dt, c.interval);
    }
}

TEST_F(SchedulerTest, CatchingUpHappensWithinTheFrameThatIsDue) {
    // One run is due every 10000 us. The first frame ends at 16667 and holds only the run due at
    // 10000; the second ends at 33333 and holds those due at 20000 and 30000; the fourth, from
    // 50000 to 66667, holds only the one due at 60000. The remainder of a frame has to carry over,
    // or the total after 100000 us would fall short of 10.
    node->schedule("tick", recorder(), 0.01f);
    std::vector<size_t> perFrame;
    for (int frame = 0; frame < 6; ++frame) {
        size_t before = runs.size();
        director().stepFrame();
        perFrame.push_back(runs.size() - before);
    }
    // Frames end at 16667, 33333, 50000, 66667, 83333 and 100000 us.
    EXPECT_EQ(perFrame, (std::vector<size_t>{1, 2, 2, 1, 2, 2}));
}

TEST_F(SchedulerTest, IntervalZeroRunsOncePerFrameWithTheFrameStep) {
    node->schedule("frame", recorder(), 0);
    director().stepFrame(0.02);
    director().stepFrame(0.05);
    // Without an argument the frame has the default length of 1/60 s. The clock counts whole
    // microseconds, and 16667 us is about 0.33 us longer than 1/60 s, so the step is compared with
    // a tolerance of one microsecond.
    director().stepFrame();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FLOAT_EQ(runs[0].dt, 0.02f);
    EXPECT_FLOAT_EQ(runs[1].dt, 0.05f);
    EXPECT_NEAR(runs[2].dt, 1.0f / 60, 1e-6);
}

// The repeat count names the runs after the first, so a count of 2 gives three runs. A delay takes
// the place of the first interval: interval 0.25 with delay 1.5 runs at 1.5 s and then at 1.75 s.
// With interval 0 the repeats come on successive frames.
TEST_F(SchedulerTest, DelayAndRepeatDecideWhenAndHowOftenACallbackRuns) {
    struct Case {
        float interval;
        unsigned repeat;
        float delay;
        std::vector<int64_t> expectedMicros;  // frame end times of the runs within 2 s
    };
    const Case cases[] = {
        {0.5f, 2, 0, {500000, 1000000, 1500000}},
        {0.5f, 0, 0, {500000}},
        {0.5f, pf::Scheduler::kRepeatForever, 0.25f, {250000, 750000, 1250000, 1750000}},
        {0.25f, 1, 1.5f, {1500000, 1750000}},
        {0, 0, 0.5f, {500000}},  // once after a delay
        {0, 2, 0, {16667, 33333, 50000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "interval " << c.interval << " repeat " << c.repeat
                                        << " delay " << c.delay);
        restart();
        node->schedule("tick", recorder(), c.interval, c.repeat, c.delay);
        director().advance(2.0);

        std::vector<int64_t> at;
        for (const Run& run : runs) at.push_back(run.atMicros);
        EXPECT_EQ(at, c.expectedMicros);
        // The finite schedules have used up their runs within the 2 s and must have removed
        // themselves. Only the endless one is still there.
        EXPECT_EQ(node->isScheduled("tick"), c.repeat == pf::Scheduler::kRepeatForever);
    }
}

// Times beyond the microsecond clock's range never come due; they must not wrap round to the past.
TEST_F(SchedulerTest, IntervalsAndDelaysBeyondTheClocksRangeNeverComeDue) {
    // The value still fits a float, whose largest is about 3.4e38, but as microseconds it would be
    // 3e44, far above the 9.2e18 that a signed 64-bit count can hold.
    const float beyond = 3e38f;
    node->schedule("interval", recorder("interval"), beyond, pf::Scheduler::kRepeatForever, 0);
    node->schedule("delay", recorder("delay"), 0.5f, pf::Scheduler::kRepeatForever, beyond);
    node->schedule("infinite", recorder("infinite"), std::numeric_limits<float>::infinity(),
                   pf::Scheduler::kRepeatForever, 0);
    director().advance(2.0);
    EXPECT_TRUE(runs.empty());
    // The callback is kept waiting, not dropped, although it cannot come due.
    EXPECT_TRUE(node->isScheduled("interval"));
}

TEST_F(SchedulerTest, ScheduleOnceRunsOnceAndIsNoLongerScheduledWhileItRuns) {
    // Starts as true so that the final check passes only if the callback ran and saw the key gone.
    bool scheduledDuringRun = true;
    node->scheduleOnce("once", [&](float) {
        scheduledDuringRun = node->isScheduled("once");
        runs.push_back({"once", director().elapsedMicros(), 0});
    }, 0.1f);
    EXPECT_TRUE(node->isScheduled("once"));
    director().advance(1.0);
    ASSERT_EQ(runs.size(), 1u);
    // 0.1 s is the end of the sixth frame of 1/60 s.
    EXPECT_EQ(runs[0].atMicros, 100000);
    EXPECT_FALSE(scheduledDuringRun);
}

TEST_F(SchedulerTest, AOnceCallbackMayScheduleItselfAgainUnderItsKey) {
    // The function refers to itself by reference, so the variable has to live as long as runs are
    // pending. Scheduling under the same key works because the old entry is already gone when the
    // callback starts; were it removed after the call, the new entry would be lost with it.
    std::function<void(float)> rearm = [&](float) {
        runs.push_back({"once", director().elapsedMicros(), 0});
        if (runs.size() < 3) node->scheduleOnce("once", rearm, 0.2f);
    };
    node->scheduleOnce("once", rearm, 0.2f);
    director().advance(2.0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].atMicros, 200000);
    EXPECT_EQ(runs[1].atMicros, 400000);
    // Each new wait counts from the run that asked for it, so the runs fall at 0.2, 0.4 and 0.6 s.
    // The third does not schedule another.
    EXPECT_EQ(runs[2].atMicros, 600000);
}

TEST_F(SchedulerTest, UnschedulingItselfStopsEvenInTheMiddleOfACatchUp) {
    director().setAnimationInterval(0.1);  // ten runs due per frame
    node->schedule("tick", [&](float) {
        runs.push_back({"tick", 0, 0});
        // The third of the ten runs due in the first frame removes the entry, so the catch-up loop
        // has to look again after each call. Without that the count would reach 10 in this frame.
        if (runs.size() == 3) node->unschedule("tick");
    }, 0.01f);
    director().advance(0.5);
    EXPECT_EQ(runs.size(), 3u);
    EXPECT_FALSE(node->isScheduled("tick"));
}

TEST_F(SchedulerTest, UnschedulingAnotherCallbackStopsItBeforeItsTurnInTheSameFrame) {
    pf::Node* other = pf::Node::create();
    scene->addChild(other);
    // This callback is scheduled first and so runs first. When it removes the other one, that
    // entry is already due in the same frame but has not had its turn.
    node->schedule("first", [&](float) {
        runs.push_back({"first", 0, 0});
        other->unschedule("second");
    });
    other->schedule("second", recorder("second"));
    director().advance(0.5);
    // Half a second holds 30 frames of 1/60 s, and a callback without an interval runs once in
    // each.
    EXPECT_EQ(countOf("first"), 30u);
    EXPECT_EQ(countOf("second"), 0u);
}

TEST_F(SchedulerTest, UnschedulingEverythingFromACallbackStopsTheRestOfThePass) {
    node->schedule("first", [&](float) {
        runs.push_back({"first", 0, 0});
        // This also removes the running callback itself, which is why it is counted once and not
        // 30 times.
        director().getScheduler().unscheduleAll();
    });
    node->schedule("second", recorder("second"));
    director().advance(0.5);
    EXPECT_EQ(countOf("first"), 1u);
    EXPECT_EQ(countOf("second"), 0u);
}

TEST_F(SchedulerTest, CallbacksScheduledDuringAPassStartWithTheNextFrame) {
    node->scheduleOnce("starter", [&](float) {
        runs.push_back({"starter", director().elapsedMicros(), 0});
        // The new entry is added while the scheduler is going through its callbacks. It must not
        // join that pass, or it would get a step for a frame that began before it was scheduled.
        node->schedule("late", recorder("late"), 0);
    }, 0);
    director().stepFrame();
    EXPECT_EQ(countOf("late"), 0u);
    director().stepFrame();
    ASSERT_EQ(countOf("late"), 1u);
    // 33333 us is the end of the second frame.
    EXPECT_EQ(runs.back().atMicros, 33333);
}

TEST_F(SchedulerTest, SchedulingAKeyAgainReplacesTheCallbackAndRestartsItsTiming) {
    node->schedule("tick", recorder("old"), 0.5f);
    director().advance(0.4);
    // The old callback was due at 0.5 s. The new one counts from 0.4 s and is due at 0.9 s, so
    // nothing has run at 0.8 s and one run follows in the last 0.1 s.
    node->schedule("tick", recorder("new"), 0.5f);
    director().advance(0.4);
    EXPECT_EQ(countOf("old"), 0u);
    EXPECT_EQ(countOf("new"), 0u);
    director().advance(0.1);
    EXPECT_EQ(countOf("new"), 1u);
}

TEST_F(SchedulerTest, APausedNodeLosesNoTimeAndGoesOnWhereItStopped) {
    node->schedule("tick", recorder(), 0.5f);
    director().advance(0.3);
    node->pause();
    EXPECT_TRUE(node->isPaused());
    director().advance(1.0);
    EXPECT_TRUE(runs.empty());
    node->resume();
    director().advance(0.2);
    ASSERT_EQ(runs.size(), 1u);
    // The node had 0.3 s behind it before the pause and needs 0.2 s more. The clock itself went on
    // through the paused second, so the run is stamped 0.3 + 1.0 + 0.2 = 1.5 s.
    EXPECT_EQ(runs[0].atMicros, 1500000);
}

TEST_F(SchedulerTest, PausingFromInsideACallbackStopsTheCatchUp) {
    director().setAnimationInterval(0.1);
    node->schedule("tick", [&](float) {
        runs.push_back({"tick", 0, 0});
        // Ten runs are due in this frame, and the pause has to end the loop after the first. After
        // resume() the next frame again gets one run before the callback pauses the node anew.
        node->pause();
    }, 0.01f);
    director().stepFrame();
    EXPECT_EQ(runs.size(), 1u);
    node->resume();
    director().stepFrame();
    EXPECT_EQ(runs.size(), 2u);
}

TEST_F(SchedulerTest, SchedulesOfANodeOutsideTheRunningSceneWaitForItsEntry) {
    pf::Node* outside = pf::Node::create();
    // The node has no parent yet, so this reference keeps it alive while frames pass. It is given
    // back at the end of the test.
    outside->retain();
    outside->schedule("tick", recorder(), 0);
    outside->scheduleUpdate();
    // A node outside the running scene counts as paused, so schedules can be set up early without
    // running.
    EXPECT_TRUE(outside->isPaused());
    director().advance(0.5);
    EXPECT_TRUE(runs.empty());

    // Entering the running scene lifts the pause, with no call to resume().
    scene->addChild(outside);
    EXPECT_FALSE(outside->isPaused());
    director().stepFrame();
    EXPECT_EQ(runs.size(), 1u);

    outside->removeFromParent(false);  // leaves, keeping its schedules
    director().advance(0.5);
    EXPECT_EQ(runs.size(), 1u);
    EXPECT_TRUE(outside->isScheduled("tick"));
    outside->release();
}

TEST_F(SchedulerTest, UpdatesRunBeforeKeyedCallbacksInTheOrderTheyWereScheduled) {
    RecordingNode* a = RecordingNode::create("a", &log);
    RecordingNode* b = RecordingNode::create("b", &log);
    scene->addChild(a);
    scene->addChild(b);
    // Scheduled before both updates but expected last, because keyed callbacks come after the
    // updates whatever the order of the calls.
    a->schedule("keyed", [&](float) { log.push_back("a.keyed"); });
    b->scheduleUpdate();
    a->scheduleUpdate();
    a->scheduleUpdate();  // no second entry
    // Only what the coming frame logs is to be compared.
    log.clear();
    director().stepFrame();
    // b asked for its update first and so goes first, although a was added to the scene before it.
    EXPECT_EQ(log, (std::vector<std::string>{"b.update", "a.update", "a.keyed"}));
}

TEST_F(SchedulerTest, UnscheduleAllCallbacksAlsoStopsTheUpdate) {
    RecordingNode* a = RecordingNode::create("a", &log);
    scene->addChild(a);
    a->scheduleUpdate();
    a->schedule("keyed", [&](float) { log.push_back("a.keyed"); });
    // The per-frame update has no key, yet this call has to remove it together with the keyed
    // callbacks.
    a->unscheduleAllCallbacks();
    log.clear();
    director().advance(0.5);
    EXPECT_TRUE(log.empty());
    // Asks the scheduler directly, so the update entry is known to be gone and not merely idle.
    EXPECT_FALSE(director().getScheduler().isUpdateScheduled(a));
}

TEST_F(SchedulerTest, CallbackCapturesAreFreedWhenTheCallbackIsUnscheduled) {
    pf::Node* held = pf::Node::create();
    pf::RefPtr<pf::Node> capture(held);
    // The count covers every live object, so it is taken while the node exists and compared only
    // as a difference.
    int64_t withCapture = pf::Ref::liveCount();
    // The callback holds its own copy of the pointer. Once the local one is reset and the pool
    // drained, that copy alone keeps the node alive.
    node->schedule("holder", [capture](float) {});
    capture.reset();
    director().stepFrame();  // drains the pool; the callback still holds the node
    EXPECT_EQ(pf::Ref::liveCount(), withCapture);
    node->unschedule("holder");
    // The count drops at once, with no frame in between, so the captures are freed by unschedule()
    // itself and not by a later pass.
    EXPECT_EQ(pf::Ref::liveCount(), withCapture - 1);
}

// The scheduler on its own, with plain (non-node) targets.
TEST(PlainSchedulerTest, TargetsKeepTheirPauseStateWhileTheyHaveSchedules) {
    pf::Scheduler scheduler;
    // Only the address serves as the target, so an int will do.
    int owner = 0;
    int runsA = 0, runsB = 0;
    scheduler.schedule([&](float) { ++runsA; }, &owner, "a", 0, pf::Scheduler::kRepeatForever, 0, true);
    // The last argument asks for a running target, but the target is already known as paused. One
    // pause state covers both keys, so neither callback runs in the first update.
    scheduler.schedule([&](float) { ++runsB; }, &owner, "b", 0, pf::Scheduler::kRepeatForever, 0, false);
    EXPECT_TRUE(scheduler.isTargetPaused(&owner));  // the state it was first scheduled with
    // The time step is given in whole microseconds, here 10 ms.
    scheduler.update(10000);
    EXPECT_EQ(runsA + runsB, 0);

    scheduler.resumeTarget(&owner);
    scheduler.update(10000);
    EXPECT_EQ(runsA, 1);
    EXPECT_EQ(runsB, 1);

    scheduler.pauseTarget(&owner);
    scheduler.schedule([&](float) { runsA += 10; }, &owner, "a", 0, pf::Scheduler::kRepeatForever, 0, false);
    EXPECT_TRUE(scheduler.isTargetPaused(&owner));  // replacing a callback keeps the state

    // With its last schedule the target is forgotten, along with its pause state.
    scheduler.unscheduleAllForTarget(&owner);
    EXPECT_FALSE(scheduler.isScheduled("a", &owner));
    EXPECT_FALSE(scheduler.isTargetPaused(&owner));
    // The target is new again, so this time the state passed here counts. With no repeats the
    // callback runs once and raises runsB from 1 to 2.
    scheduler.schedule([&](float) { ++runsB; }, &owner, "b", 0, 0, 0, false);
    scheduler.update(10000);
    EXPECT_EQ(runsB, 2);
}

TEST(PlainSchedulerTest, ACallbackMayDestroyTheSchedulerEntriesOfOthersAndItself) {
    pf::Scheduler scheduler;
    int a = 0, b = 0;
    std::vector<std::string> order;
    scheduler.schedule([&](float) {
        order.push_back("a");
        // b is due in the same update but has not had its turn, so it must not run at all.
        scheduler.unscheduleAllForTarget(&b);
        // The entry is removed while its own function is still running, so the scheduler must not
        // touch it as a live entry after the call. With 0.01 s in an update of 50000 us, five runs
        // were due and only the first may happen.
        scheduler.unscheduleAllForTarget(&a);
    }, &a, "x", 0.01f, pf::Scheduler::kRepeatForever, 0, false);
    scheduler.schedule([&](float) { order.push_back("b"); }, &b, "y", 0, pf::Scheduler::kRepeatForever, 0, false);
    scheduler.update(50000);
    scheduler.update(50000);
    EXPECT_EQ(order, std::vector<std::string>{"a"});
}

// Runs an action when it is destroyed, as the captures of a callback may.
class OnDestruction {
public:
    explicit OnDestruction(std::function<void()> action) : action_(std::move(action)) {}
    // Both the copy and the original carry the action, and each runs it when destroyed. The test
    // therefore holds the object through a shared pointer, so that copying a callback does not set
    // it off.
    OnDestruction(const OnDestruction& other) : action_(other.action_) {}
    ~OnDestruction() {
        // An empty function would throw when called, which in a destructor ends the program.
        if (action_) action_();
    }

private:
    std::function<void()> action_;
};

TEST(PlainSchedulerTest, CapturesThatUnscheduleWhenFreedDoNotBreakARemovalOfSeveral) {
    pf::Scheduler scheduler;
    int owner = 0;
    int other = 0;
    // The action runs when the last owner lets go. Once the local pointers are reset below, that
    // is the callback stored in the scheduler.
    auto unscheduleSibling = std::make_shared<OnDestruction>([&] { scheduler.unschedule("b", &owner); });
    auto unscheduleOther = std::make_shared<OnDestruction>([&] { scheduler.unscheduleAllForTarget(&other); });
    scheduler.schedule([unscheduleSibling](float) {}, &owner, "a", 0, pf::Scheduler::kRepeatForever, 0, false);
    scheduler.schedule([unscheduleOther](float) {}, &owner, "b", 0, pf::Scheduler::kRepeatForever, 0, false);
    scheduler.schedule([](float) {}, &other, "c", 0, pf::Scheduler::kRepeatForever, 0, false);
    unscheduleSibling.reset();
    unscheduleOther.reset();

    // Freeing the captures of "a" calls back into the scheduler to remove "b", which this same
    // removal is about to reach, and freeing those of "b" removes "c" of another target. A loop
    // that kept an iterator or reference across the freeing would be left with one to a vanished
    // entry.
    scheduler.unscheduleAllForTarget(&owner);
    EXPECT_FALSE(scheduler.isScheduled("a", &owner));
    EXPECT_FALSE(scheduler.isScheduled("b", &owner));
    EXPECT_FALSE(scheduler.isScheduled("c", &other));
}

}  // namespace
