// Timing and values of the actions: composition, timed changes, repeats, animation and easing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/actions/Actions.h"
#include "platform/actions/Easing.h"
#include "tests/platform/ActionFixture.h"

using namespace pf;

namespace {

using ActionsTest = ActionFixture;

// Frame numbers (from 1) at which the callbacks of a test ran.
struct FrameLog {
    // One entry per call, so the list shows how often a mark ran as well as when.
    std::vector<uint64_t> frames;
    FiniteAction* mark() {
        // frameCount() does not yet include the frame being updated, so one is added to make the
        // first update frame 1. The callback keeps a pointer to this log, which therefore has to
        // outlive the action.
        return act::callback([this] { frames.push_back(Director::instance().frameCount() + 1); });
    }
};

// ---- when things run ----

TEST_F(ActionsTest, RunActionDoesNothingUntilTheNextUpdate) {
    int calls = 0;
    // Both parts are instant, so if runAction advanced anything itself, the count and the position
    // would change before the first step.
    node->runAction(act::sequence({act::callback([&] { ++calls; }), act::place({5, 6})}));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    step(0.25);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(5, 6));
}

// The first update after runAction advances the action by that frame's whole time step.
TEST_F(ActionsTest, FirstUpdateUsesTheFramesTimeStep) {
    node->runAction(act::moveBy(1, {100, 0}));
    step(0.25);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
    step(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 75);
}

TEST_F(ActionsTest, StartValuesAreReadAtTheFirstUpdate) {
    node->setPosition(10, 10);
    // The action is created and added while the node is at x = 10. From 50 to 110 the middle is
    // 80; a start read too early would give 60.
    node->runAction(act::moveTo(1, {110, 10}));
    node->setPosition(50, 10);  // after runAction, before the first update
    step(0.5);
    EXPECT_FLOAT_EQ(node->getPositionX(), 80);
}

// `expectedFrame` is the first frame n for which n * dt reaches `seconds`, and at least 1. For 1 s
// in steps of 0.3 s it is 4, as three frames give only 0.9 s.
struct DelayCase {
    float seconds;
    double dt;
    uint64_t expectedFrame;
};

class DelayTiming : public ActionFixture, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayTiming, CallbackAfterADelayRunsInTheFrameWhereTheTimeIsReached) {
    const DelayCase c = GetParam();
    FrameLog log;
    node->runAction(act::sequence({act::delay(c.seconds), log.mark()}));
    // Three frames more than needed, so a callback that ran late or a second time would be seen in
    // the log.
    step(c.dt, static_cast<int>(c.expectedFrame) + 3);
    ASSERT_EQ(log.frames.size(), 1u);
    EXPECT_EQ(log.frames[0], c.expectedFrame);
}

// The steps of 1/60, 0.01 and 0.1 s do not add up exactly in binary, and the rounding must not
// push the callback one frame later. A delay of 0 and one shorter than a frame both end in frame
// 1.
INSTANTIATE_TEST_SUITE_P(Table, DelayTiming,
                         ::testing::Values(DelayCase{1, 0.25, 4}, DelayCase{1, 0.3, 4}, DelayCase{1, 1.0 / 60, 60},
                                           DelayCase{1, 0.01, 100}, DelayCase{0.01f, 0.01, 1},
                                           DelayCase{0.5f, 1, 1}, DelayCase{0, 0.25, 1}, DelayCase{2.5f, 0.1, 25}));

TEST_F(ActionsTest, InstantActionsOfASequenceAllRunInOneUpdateInOrder) {
    std::string order;
    // The middle callback writes 'h' only if hide() already took effect, which shows that each
    // part is applied before the next one runs, not just that the callbacks are in order.
    node->runAction(act::sequence({act::callback([&] { order += 'a'; }), act::hide(), act::place({3, 4}),
                                   act::callback([&] { order += node->isVisible() ? 'v' : 'h'; }),
                                   act::show(), act::callback([&] { order += 'c'; })}));
    step(0.25);
    EXPECT_EQ(order, "ahc");
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getPosition(), Vec2(3, 4));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, SequenceHandsUnusedTimeToTheNextStep) {
    node->runAction(act::sequence({act::moveBy(0.3f, {30, 0}), act::moveBy(0.3f, {0, 30})}));
    // After the second step 0.5 s have passed: the first move took 0.3 s, and the 0.2 s left over
    // move the node 20 upwards in the same update.
    step(0.25);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
    step(0.25);
    // Compared exactly, because a finished step has to set its end value even when the frame went
    // past its end.
    EXPECT_EQ(node->getPositionX(), 30);
    EXPECT_NEAR(node->getPositionY(), 20, 1e-3);  // 0.2 s of the second step's 0.3 s
    step(0.25);
    EXPECT_EQ(node->getPosition(), Vec2(30, 30));
}

TEST_F(ActionsTest, InstantAfterATimedStepRunsInTheFrameTheStepEnds) {
    FrameLog log;
    // The delay of 0.25 s ends exactly with frame 1, so the second mark falls into that frame too.
    // The last one is due at 0.55 s, which is reached in frame 3, at 0.75 s.
    node->runAction(act::sequence({log.mark(), act::delay(0.25f), log.mark(), act::delay(0.3f), log.mark()}));
    step(0.25, 4);
    EXPECT_EQ(log.frames, (std::vector<uint64_t>{1, 1, 3}));
}

TEST_F(ActionsTest, SpawnRunsItsPartsTogetherAndEndsWithTheLongest) {
    FrameLog log;
    // The null part is skipped. The fade ends at 0.5 s, but the sequence waits for the move and
    // sets its mark at 1 s, in frame 4.
    node->runAction(act::sequence({act::spawn({act::moveBy(1, {100, 0}), act::fadeTo(0.5f, 0), nullptr}),
                                   log.mark(), act::moveBy(1, {0, 100})}));
    step(0.25, 2);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_FLOAT_EQ(node->getPositionX(), 50);
    step(0.25, 2);
    EXPECT_EQ(log.frames, std::vector<uint64_t>{4});
    // The spawn used up frame 4 completely, so the upward move has had no time yet.
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

TEST_F(ActionsTest, SpawnHandsOnTheTimeItsLongestPartDidNotUse) {
    // The spawn lasts as long as its longer part, 0.6 s. Three steps make 0.75 s, so 0.15 s is
    // left and moves the node by 15; counting from the shorter part would give 45.
    node->runAction(act::sequence({act::spawn({act::delay(0.3f), act::delay(0.6f)}), act::moveBy(1, {100, 0})}));
    step(0.25, 3);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3);
}

TEST_F(ActionsTest, MovesByInASpawnAddUp) {
    node->setPosition(10, 20);
    // Relative moves have to add their own change to the position as they find it. If each wrote
    // start plus offset, the last part would wipe out the others.
    node->runAction(act::spawn({act::moveBy(1, {100, 0}), act::moveBy(0.5f, {0, 40}), act::jumpBy(1, {0, 0}, 8, 1)}));
    step(0.25);
    EXPECT_FLOAT_EQ(node->getPositionX(), 35);
    // At a quarter of the time a hop of height 8 stands at 4 * 8 * 0.25 * 0.75 = 6. The slide
    // lasts 0.5 s and has covered 20 of its 40.
    EXPECT_FLOAT_EQ(node->getPositionY(), 20 + 20 + 6);  // half of the slide, hop at 3/4 of its height
    step(0.25, 3);
    EXPECT_EQ(node->getPosition(), Vec2(110, 60));
}

TEST_F(ActionsTest, EmptyCompositesEndAtOnce) {
    FrameLog log;
    // The repeat has a delay of 1 s inside but a count of 0, so it takes no time either and the
    // mark falls into the first frame.
    node->runAction(act::sequence({act::sequence({}), act::spawn({}), act::repeat(act::delay(1), 0), log.mark()}));
    step(0.25);
    EXPECT_EQ(log.frames, std::vector<uint64_t>{1});
}

TEST_F(ActionsTest, NullPartsGiveNullOrAreSkipped) {
    EXPECT_EQ(act::repeat(nullptr, 2), nullptr);
    EXPECT_EQ(act::repeatForever(nullptr), nullptr);
    EXPECT_EQ(act::easeIn(nullptr, 2), nullptr);
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    // The null in the middle neither cuts the list short nor counts: 1 + 2 = 3.
    EXPECT_FLOAT_EQ(act::sequence({act::delay(1), nullptr, act::delay(2)})->getDuration(), 3);
}

// ---- exact ends ----

struct EndCase {
    std::string name;
    // A factory rather than an action, because the table outlives the tests and each run needs a
    // new action of its own.
    std::function<Tween*()> make;
    Vec2 start;
    Vec2 expectedEnd;
};

class MovesEndExactly : public ActionFixture, public ::testing::WithParamInterface<std::tuple<EndCase, double>> {};

TEST_P(MovesEndExactly, LastUpdateSetsTheExactEndPoint) {
    const auto& [c, dt] = GetParam();
    node->setPosition(c.start);
    FrameLog log;
    node->runAction(act::sequence({c.make(), log.mark()}));
    // Enough frames to go past the end at 1 s for each step size: for 0.07 the count is 14 + 2 =
    // 16 frames, or 1.12 s.
    step(dt, static_cast<int>(1.0 / dt) + 2);
    ASSERT_EQ(log.frames.size(), 1u);
    // EXPECT_EQ on purpose: a tolerance would hide an end point that was reached by adding up
    // small increments.
    EXPECT_EQ(node->getPositionX(), c.expectedEnd.x);
    EXPECT_EQ(node->getPositionY(), c.expectedEnd.y);
}

// These decimals have no exact binary form, so rounding on the way to the end would show in the
// comparison.
const Vec2 kStart(1.3f, 2.9f);
const Vec2 kOffset(0.1f, -7.7f);

// Five moves times four step sizes. For the relative moves the expected end is one addition of the
// offset to the start, which is how exact the action has to be.
INSTANTIATE_TEST_SUITE_P(
    Table, MovesEndExactly,
    ::testing::Combine(
        ::testing::Values(
            EndCase{"moveTo", [] { return act::moveTo(1, {10.7f, -4.9f}); }, kStart, {10.7f, -4.9f}},
            EndCase{"moveBy", [] { return act::moveBy(1, kOffset); }, kStart, kStart + kOffset},
            EndCase{"jumpTo", [] { return act::jumpTo(1, {-3.3f, 0.7f}, 33.3f, 3); }, kStart, {-3.3f, 0.7f}},
            EndCase{"jumpBy", [] { return act::jumpBy(1, kOffset, 12.5f, 2); }, kStart, kStart + kOffset},
            EndCase{"eased", [] { return act::easeElasticOut(act::moveTo(1, {9.9f, 9.1f})); }, kStart, {9.9f, 9.1f}}),
        ::testing::Values(0.07, 1.0 / 60, 0.3, 0.01)),
    [](const auto& info) {
        // Each name occurs once per step size, and gtest needs unique names, so the index is
        // added. The step size itself could not be used because of its decimal point.
        return std::get<0>(info.param).name + "_" + std::to_string(info.index);
    });

TEST_F(ActionsTest, JumpFollowsItsHops) {
    // Two hops share the second, so each lasts 0.5 s and covers 50 of the way. A quarter into a
    // hop the height is 4 * 40 * 0.25 * 0.75 = 30, in its middle 40, and between the hops 0.
    node->runAction(act::jumpBy(1, {100, 0}, 40, 2));
    const std::vector<Vec2> expected = {{12.5f, 30}, {25, 40}, {37.5f, 30}, {50, 0}, {62.5f, 30}, {75, 40}};
    for (const Vec2& point : expected) {
        step(0.125);
        EXPECT_FLOAT_EQ(node->getPositionX(), point.x);
        EXPECT_NEAR(node->getPositionY(), point.y, 1e-4);
    }
    step(0.125, 2);
    EXPECT_EQ(node->getPosition(), Vec2(100, 0));
}

// ---- looks ----

struct LookCase {
    // One row of the table: `prepare` sets the start value, `make` builds the change of 1 s, and
    // `read` returns the property as floats so that opacity, color and scale can be compared in
    // the same way.
    std::string name;
    std::function<void(Node*)> prepare;
    std::function<Tween*()> make;
    std::function<std::vector<float>(Node*)> read;
    std::vector<float> atHalf;
    std::vector<float> atEnd;
};

std::vector<float> opacityOf(Node* n) { return {static_cast<float>(n->getOpacity())}; }
std::vector<float> colorOf(Node* n) {
    const Color3B c = n->getColor();
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
}
std::vector<float> scaleOf(Node* n) { return {n->getScaleX(), n->getScaleY()}; }
std::vector<float> rotationOf(Node* n) { return {n->getRotation()}; }
std::vector<float> skewOf(Node* n) { return {n->getSkewX(), n->getSkewY()}; }

class LookChanges : public ActionFixture, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookChanges, ValueAtHalfTimeAndAtTheEnd) {
    const LookCase& c = GetParam();
    c.prepare(node);
    node->runAction(c.make());
    step(0.5);
    EXPECT_EQ(c.read(node), c.atHalf);
    // The second half is cut unevenly, so the end value has to come from the action's end and not
    // from a convenient step.
    step(0.3);
    step(0.2);
    EXPECT_EQ(c.read(node), c.atEnd);
}

// Channels are rounded to the nearest value: 255 to 0 is 127.5 halfway, so 128. tintBy clamps its
// result, not its offset: blue goes from 50 by 300, so it is 200 at half time and 255 at the end.
// scaleBy multiplies, so 2 by 3 ends at 6. rotateTo goes straight from 350 to 90 through 220,
// without the shorter way round, and rotateBy does not wrap 730.
INSTANTIATE_TEST_SUITE_P(
    Table, LookChanges,
    ::testing::Values(
        LookCase{"fadeOut", [](Node*) {}, [] { return act::fadeOut(1); }, opacityOf, {128}, {0}},
        LookCase{"fadeIn", [](Node* n) { n->setOpacity(0); }, [] { return act::fadeIn(1); }, opacityOf, {128}, {255}},
        LookCase{"fadeTo", [](Node* n) { n->setOpacity(100); }, [] { return act::fadeTo(1, 200); }, opacityOf, {150}, {200}},
        LookCase{"tintTo", [](Node*) {}, [] { return act::tintTo(1, {0, 100, 255}); }, colorOf, {128, 178, 255}, {0, 100, 255}},
        LookCase{"tintBy", [](Node* n) { n->setColor({200, 100, 50}); }, [] { return act::tintBy(1, -100, 50, 300); },
                 colorOf, {150, 125, 200}, {100, 150, 255}},
        LookCase{"scaleTo", [](Node*) {}, [] { return act::scaleTo(1, 2); }, scaleOf, {1.5f, 1.5f}, {2, 2}},
        LookCase{"scaleToXY", [](Node*) {}, [] { return act::scaleTo(1, 2, 3); }, scaleOf, {1.5f, 2}, {2, 3}},
        LookCase{"scaleBy", [](Node* n) { n->setScale(2); }, [] { return act::scaleBy(1, 3); }, scaleOf, {4, 4}, {6, 6}},
        LookCase{"scaleByXY", [](Node* n) { n->setScale(2, 4); }, [] { return act::scaleBy(1, 2, 0.5f); }, scaleOf,
                 {3, 3}, {4, 2}},
        LookCase{"rotateTo", [](Node* n) { n->setRotation(350); }, [] { return act::rotateTo(1, 90); }, rotationOf,
                 {220}, {90}},
        LookCase{"rotateBy", [](Node* n) { n->setRotation(10); }, [] { return act::rotateBy(1, 720); }, rotationOf,
                 {370}, {730}},
        LookCase{"skewBy", [](Node* n) { n->setSkewX(5); }, [] { return act::skewBy(1, 30, -60); }, skewOf,
                 {20, -30}, {35, -60}}),
    [](const auto& info) { return info.param.name; });

TEST_F(ActionsTest, BlinkHidesThenShowsOncePerShareOfTheTime) {
    // Two blinks in 1 s take 0.5 s each, hidden for the first half and shown for the second. The
    // samples at 0.25 and 0.75 s fall on the change and already read 'v'; the one at 0.5 s starts
    // the next blink and reads '-'.
    node->runAction(act::blink(1, 2));
    std::string seen;
    for (int i = 0; i < 8; ++i) {
        step(0.125);
        seen += node->isVisible() ? 'v' : '-';
    }
    EXPECT_EQ(seen, "-vv--vvv");  // the last update restores the visibility of the start
}

TEST_F(ActionsTest, BlinkOfAHiddenNodeEndsHidden) {
    node->setVisible(false);
    node->runAction(act::blink(1, 1));
    step(0.75);
    // The blink shows the node in the second half of its share even though it began hidden; only
    // its end puts the first state back.
    EXPECT_TRUE(node->isVisible());
    step(0.25);
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionsTest, StoppedBlinkDoesNotLeaveTheNodeHidden) {
    Action* blinking = node->runAction(act::blink(1, 2));
    step(0.125);
    ASSERT_FALSE(node->isVisible());
    // Stopped while hidden. The action has to restore the visibility itself, because no further
    // update will reach it.
    node->stopAction(blinking);
    EXPECT_TRUE(node->isVisible());
}

// ---- repeats ----

TEST_F(ActionsTest, RepeatedMoveByEndsAtExactlyTheSumOfItsOffsets) {
    node->setPosition(kStart);
    node->runAction(act::repeat(act::moveBy(0.7f, {10, -2.5f}), 3));
    // Thirty steps of 0.09 s make 2.7 s, more than the 2.1 s needed. The borders between the
    // repeats, at 0.7 and 1.4 s, fall inside frames.
    step(0.09, 30);
    // The offset is added three times, not multiplied by 3, since the two can differ in the last
    // bit. The repeat must start each round at the exact end of the one before.
    EXPECT_EQ(node->getPosition(), kStart + Vec2(10, -2.5f) + Vec2(10, -2.5f) + Vec2(10, -2.5f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatRunsItsActionTheGivenNumberOfTimes) {
    int calls = 0;
    FrameLog log;
    // The callback comes first in the round, so the calls are due at 0, 0.3 and 0.6 s, and the
    // repeat ends at 0.9 s, after its last delay.
    node->runAction(act::sequence({act::repeat(act::sequence({act::callback([&] { ++calls; }), act::delay(0.3f)}), 3),
                                   log.mark()}));
    step(0.25);
    EXPECT_EQ(calls, 1);
    step(0.25);
    EXPECT_EQ(calls, 2);  // 0.5 s: the second run began at 0.3 s
    step(0.25, 4);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(log.frames, std::vector<uint64_t>{4});  // 0.9 s of 1.0
}

TEST_F(ActionsTest, RepeatOfInstantActionsRunsAllTimesInOneUpdate) {
    int calls = 0;
    // A counted repeat of an instant is finite, so all its rounds fit into one update. The endless
    // form is held to one round per update.
    node->runAction(act::repeat(act::callback([&] { ++calls; }), 5));
    step(0.25);
    EXPECT_EQ(calls, 5);
}

// A step every 0.01 s of action time, however the frames cut the time.
TEST_F(ActionsTest, RepeatForeverCatchesUpWithinAFrame) {
    int calls = 0;
    node->runAction(act::repeatForever(act::sequence({act::delay(0.01f), act::callback([&] { ++calls; })})));
    // Sixty frames of 1/60 s make 1 s, or 100 cycles. A frame holds one and two thirds of a cycle,
    // so the count is right only if the rest of each frame is carried over.
    step(1.0 / 60, 60);
    EXPECT_EQ(calls, 100);
    step(0.25);
    EXPECT_EQ(calls, 125);
}

TEST_F(ActionsTest, RepeatForeverOfAnInstantRunsOncePerUpdate) {
    int calls = 0;
    // An instant uses no time, so catching up would never finish; one run per update is the limit
    // that keeps the loop from hanging.
    node->runAction(act::repeatForever(act::callback([&] { ++calls; })));
    step(0.25, 3);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RepeatForeverKeepsGoing) {
    node->runAction(act::repeatForever(act::moveBy(1, {10, 0})));
    // 2.5 s cover two and a half rounds, each starting where the last one ended: 10 + 10 + 5 = 25.
    step(0.25, 10);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// ---- frame animation ----

// A node with its own notion of a frame, as a sprite has.
class FramedNode : public Node {
public:
    // The frame is passed as a plain Ref, so the animation reaches it through the getter and
    // setter pair and needs no sprite class.
    Ref* getFrame() const { return frame_.get(); }
    void setFrame(Ref* frame) {
        frame_ = frame;
        // Counts each call, even with the frame already shown, so redundant sets can be seen.
        ++frameChanges;
    }
    int frameChanges = 0;

private:
    RefPtr<Ref> frame_;
};

// Gives each test a framed node showing `original` and an animation of three frames of 0.1 s; the
// tests then set loops and restoring as they need.
class AnimationTest : public ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        framed = pf::autoreleasedNew<FramedNode>();
        scene->addChild(framed);
        original = Node::create();
        framed->setFrame(original);
        // Setting the original frame counted as a change, so the counter starts over here.
        framed->frameChanges = 0;
        // Plain nodes do as frames, because they are told apart by address and never drawn.
        for (int i = 0; i < 3; ++i) animation.frames.emplace_back(Node::create());
        animation.delayPerFrame = 0.1f;
        animation.access = frameAccessOf(&FramedNode::getFrame, &FramedNode::setFrame);
    }
    void TearDown() override {
        // The animation is a member and would hold its frames beyond the base TearDown, which
        // checks that every object is freed, so they have to be let go first.
        animation = {};
        ActionFixture::TearDown();
    }

    // Index of the frame shown, or -1 for the original one.
    int shownFrame() const {
        for (size_t i = 0; i < animation.frames.size(); ++i) {
            if (framed->getFrame() == animation.frames[i].get()) return static_cast<int>(i);
        }
        // A result of -2 stands for a frame that is neither from the animation nor the original,
        // such as null, so it cannot pass as one of the expected values.
        return framed->getFrame() == original ? -1 : -2;
    }

    FramedNode* framed = nullptr;
    Ref* original = nullptr;
    Animation animation;
};

TEST_F(AnimationTest, ShowsEachFrameForItsDelayOverTheLoops) {
    animation.loops = 2;
    Tween* animate = act::animate(animation);
    ASSERT_NE(animate, nullptr);
    // 3 frames * 0.1 s * 2 loops.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.6f);
    framed->runAction(animate);
    std::vector<int> shown;
    // The offset of 0.05 s puts the samples in the middle of the frames, at 0.05, 0.15 and so on,
    // away from the borders where rounding would decide.
    step(0.05);
    shown.push_back(shownFrame());
    for (int i = 0; i < 6; ++i) {
        step(0.1);
        shown.push_back(shownFrame());
    }
    // The last sample, at 0.65 s, is past the end and still shows frame 2, as restoring is not
    // asked for.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1, 2, 2}));
    // Six frames were due, three in each loop; the updates after the end set nothing more.
    EXPECT_EQ(framed->frameChanges, 6);
}

TEST_F(AnimationTest, RestoresTheOriginalFrameAtTheEndOrWhenStopped) {
    animation.restoreOriginalFrame = true;
    framed->runAction(act::animate(animation));
    step(0.15);
    EXPECT_EQ(shownFrame(), 1);
    // 0.35 s is past the one loop of 0.3 s, so the original frame is back.
    step(0.2);
    EXPECT_EQ(shownFrame(), -1);

    Action* again = framed->runAction(act::animate(animation));
    step(0.05);
    EXPECT_EQ(shownFrame(), 0);
    // The second run is cut short in its first frame, so the stop itself has to put the original
    // back.
    framed->stopAction(again);
    EXPECT_EQ(shownFrame(), -1);
}

TEST_F(AnimationTest, NeedsFramesASetterAndALoop) {
    // Each copy lacks one single thing, so each null result below can be put down to that one
    // cause.
    Animation empty = animation;
    empty.frames.clear();
    Animation noSetter = animation;
    noSetter.access.set = nullptr;
    Animation noLoop = animation;
    noLoop.loops = 0;
    EXPECT_EQ(act::animate(empty), nullptr);
    EXPECT_EQ(act::animate(noSetter), nullptr);
    EXPECT_EQ(act::animate(noLoop), nullptr);
}

// ---- easing ----

struct CurveCase {
    // One sample of one curve. A curve that is put together from pieces gets a row for each piece,
    // marked _a and _b.
    std::string name;
    std::function<float(float)> curve;
    float t;
    float expected;
};

class EasingCurves : public ::testing::TestWithParam<CurveCase> {};

TEST_P(EasingCurves, ValueAtSamplePoint) {
    const CurveCase& c = GetParam();
    EXPECT_NEAR(c.curve(c.t), c.expected, 1e-5) << c.name << " at " << c.t;
}

// An eased action scales its change by the curve's value, so anything but exactly 0 and 1 at the
// ends would make it start or finish off its mark.
TEST_P(EasingCurves, StartsAtExactlyZeroAndEndsAtExactlyOne) {
    const CurveCase& c = GetParam();
    EXPECT_EQ(c.curve(0), 0.0f) << c.name;
    EXPECT_EQ(c.curve(1), 1.0f) << c.name;
}

// The table stores functions of one argument, so the curves that take a rate as well are wrapped
// with the rate fixed at 2.
float rate2In(float t) { return ease::in(t, 2); }
float rate2Out(float t) { return ease::out(t, 2); }
float rate2InOut(float t) { return ease::inOut(t, 2); }
float elastic(float t) { return ease::elasticOut(t); }
float elasticIn(float t) { return ease::elasticIn(t); }
float elasticInOut(float t) { return ease::elasticInOut(t); }

INSTANTIATE_TEST_SUITE_P(
    Table, EasingCurves,
    ::testing::Values(CurveCase{"in2", rate2In, 0.5f, 0.25f}, CurveCase{"out2", rate2Out, 0.25f, 0.5f},
                      CurveCase{"inOut2_a", rate2InOut, 0.25f, 0.125f}, CurveCase{"inOut2_b", rate2InOut, 0.75f, 0.875f},
                      CurveCase{"sineIn", ease::sineIn, 0.5f, 0.2928932f}, CurveCase{"sineOut", ease::sineOut, 0.5f, 0.7071068f},
                      CurveCase{"sineInOut", ease::sineInOut, 0.25f, 0.1464466f},
                      CurveCase{"exponentialIn", ease::exponentialIn, 0.5f, 0.03125f},
                      CurveCase{"exponentialOut", ease::exponentialOut, 0.5f, 0.96875f},
                      CurveCase{"exponentialInOut_a", ease::exponentialInOut, 0.25f, 0.015625f},
                      CurveCase{"exponentialInOut_b", ease::exponentialInOut, 0.75f, 0.984375f},
                      CurveCase{"backIn", ease::backIn, 0.5f, -0.0876975f},
                      CurveCase{"backOut", ease::backOut, 0.5f, 1.0876975f},
                      CurveCase{"backInOut", ease::backInOut, 0.25f, -0.0996818f},
                      CurveCase{"bounceOut_a", ease::bounceOut, 0.2f, 0.3025f},
                      CurveCase{"bounceOut_b", ease::bounceOut, 0.5f, 0.765625f},
                      CurveCase{"bounceIn", ease::bounceIn, 0.5f, 0.234375f},
                      CurveCase{"bounceInOut_a", ease::bounceInOut, 0.25f, 0.1171875f},
                      CurveCase{"bounceInOut_b", ease::bounceInOut, 0.75f, 0.8828125f},
                      CurveCase{"elasticOut", elastic, 0.5f, 1.015625f}, CurveCase{"elasticIn", elasticIn, 0.5f, -0.015625f},
                      CurveCase{"elasticInOut", elasticInOut, 0.25f, 0.0119694f}),
    [](const auto& info) { return info.param.name; });

TEST_F(ActionsTest, EasedActionFollowsItsCurveAndEndsExactly) {
    node->runAction(act::easeIn(act::moveTo(1, {100, 0}), 2));
    step(0.5);
    // Half the time with rate 2 is a quarter of the way: 0.5 * 0.5 * 100.
    EXPECT_FLOAT_EQ(node->getPositionX(), 25);
    step(0.5);
    EXPECT_EQ(node->getPositionX(), 100);
}

TEST_F(ActionsTest, BackOutOvershootsTheTargetOnTheWay) {
    node->runAction(act::easeBackOut(act::moveTo(1, {100, 0})));
    step(0.5);
    // The curve gives 1.0876975 at half time, and the move must follow it beyond its target
    // without being cut off at 100.
    EXPECT_NEAR(node->getPositionX(), 108.76975f, 1e-3);
    step(0.5);
    EXPECT_EQ(node->getPositionX(), 100);
}

TEST_F(ActionsTest, EasingsNest) {
    // The two curves cancel out, so the scale goes evenly from 1 to 5 and is 1 + 4 * 0.25 = 2
    // after a quarter of the time.
    node->runAction(act::easeOut(act::easeIn(act::scaleTo(1, 5), 2), 2));  // (t^(1/2))^2 = t
    step(0.25);
    EXPECT_FLOAT_EQ(node->getScale(), 2);
}

// ---- subclasses see what actions change ----

// Counts the calls of every virtual setter an action may use.
class SetterLog : public Node {
public:
    static SetterLog* create() { return autoreleasedNew<SetterLog>(); }

    // Counts first and then passes the call on, so the action still finds the node changed as
    // usual. The comma keeps both in one statement.
    void setPosition(const Vec2& p) override { ++calls["position"], Node::setPosition(p); }
    void setScale(float s) override { ++calls["scale"], Node::setScale(s); }
    // Both forms of setScale share one key, as a subclass may see a scale change through either.
    void setScale(float sx, float sy) override { ++calls["scale"], Node::setScale(sx, sy); }
    void setVisible(bool v) override { ++calls["visible"], Node::setVisible(v); }
    void setOpacity(uint8_t o) override { ++calls["opacity"], Node::setOpacity(o); }
    void setColor(const Color3B& c) override { ++calls["color"], Node::setColor(c); }
    Action* runAction(Action* action) override { return ++calls["runAction"], Node::runAction(action); }

    // An entry appears when its setter is first called, so the size of the map is the number of
    // different setters used.
    std::map<std::string, int> calls;
};

TEST_F(ActionsTest, EveryChangeAnActionMakesGoesThroughTheVirtualSetters) {
    // Each row names the one setter that its action is expected to use, beside a factory for the
    // action.
    const struct {
        const char* setter;
        std::function<FiniteAction*()> make;
    } cases[] = {
        {"position", [] { return act::moveTo(0.5f, {3, 4}); }},
        {"position", [] { return act::moveBy(0.5f, {3, 4}); }},
        {"position", [] { return act::jumpTo(0.5f, {3, 4}, 10, 1); }},
        {"position", [] { return act::jumpBy(0.5f, {3, 4}, 10, 2); }},
        {"position", [] { return act::place({3, 4}); }},
        {"scale", [] { return act::scaleTo(0.5f, 2); }},
        {"scale", [] { return act::scaleBy(0.5f, 2, 3); }},
        {"opacity", [] { return act::fadeTo(0.5f, 9); }},
        {"opacity", [] { return act::fadeOut(0.5f); }},
        {"color", [] { return act::tintTo(0.5f, {1, 2, 3}); }},
        {"visible", [] { return act::hide(); }},
        {"visible", [] { return act::show(); }},
        {"visible", [] { return act::toggleVisibility(); }},
        {"visible", [] { return act::blink(0.5f, 2); }},
    };
    for (const auto& c : cases) {
        // A new node for each row, so its counts begin empty and do not mix with those of the row
        // before.
        SetterLog* logged = SetterLog::create();
        scene->addChild(logged);
        // The call goes through a Node pointer, so it reaches the override only if runAction is
        // virtual in the base class.
        Node* asNode = logged;
        asNode->runAction(c.make());
        // 0.75 s, so the actions of 0.5 s run to their end and the final value is also set while
        // the calls are counted.
        step(0.25, 3);
        EXPECT_EQ(logged->calls["runAction"], 1) << c.setter;
        EXPECT_GE(logged->calls[c.setter], 1) << c.setter;
        // Exactly two keys, runAction and the expected setter. A third would mean that the action,
        // or adding the node to the scene, changed something else as well.
        EXPECT_EQ(logged->calls.size(), 2u) << c.setter << ": no other setter";
        logged->removeFromParent();
    }
}

}  // namespace
