// The effect commands on events on the virtual clock: each step key alone and together, times and
// defaults, the three ways a step runs (waited, once, repeating), and the stops of repeats
// (waiting, asynchronous, twice, de-duplicated), with the event's look and place checked where
// each cycle ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Action.h"
#include "platform/services/Log.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// Event 1 on (3, 3) runs the lines; event 2 stands on (5, 5). Both show a walking sheet of four
// facings at the events' scale of 2; the map is 10 x 10 tiles (320 pixels high).
struct EffectField {
    ScriptHarness h;
    // Null until run() has entered the field.
    Dungeon* field = nullptr;

    EffectField() { h.fixture().writeImage("npc.png", 64, 128); }
    Dungeon* run(const Lines& lines) {
        // Event 2 has to be added before play(), which enters the field and starts event 1.
        h.addRow(2, {"#wait"}, 5, 5);
        return field = h.play(1, lines, 3, 3);
    }
    CEvent* event(int no = 1) const { return field->getEvent(no); }
    // One update is a hundredth of a second, so a step of 0.5 s takes 50.
    void step(int updates = 1) { h.fixture().step(updates); }
    int updatesUntil(const std::string& line) { return h.updatesUntil(line); }
};

// Where an event stands on its tile of the 10 x 10 map.
pf::Vec2 standingPoint(int x, int y) { return {float(x * 32 + 16), float(320 - (y + 1) * 32 - 2)}; }

// The defaults describe an untouched event, so a row names only what its step leaves changed; a
// jump or a blink ends with no change at all.
struct LookCase {
    std::string step;  // the keys after "#エフェクト:"
    // A step without time still costs one update. A shake can outlast its time because passes are
    // whole: 0.3 s with passes of 0.2 s takes two, hence 40 updates.
    int updates;       // until the script goes on
    uint8_t opacity = 255;
    pf::Color3B color{255, 255, 255};
    pf::Vec2 scale{2, 2};
    int facing = 0;
};

}  // namespace

TEST(EventEffectsTest, EachStepKeyAloneAndTogetherEndsOnItsLookAfterItsTime) {
    const LookCase cases[] = {
        {"\n透明:100\n時間:0.5", 50, 100},
        {"\n透明:300", 1, 44},  // the low eight bits
        {"\n色:[10,20,30]\n時間:0.25", 25, 255, {10, 20, 30}},
        {"\nサイズ:1.5\n時間:0.2", 20, 255, {255, 255, 255}, {1.5f, 1.5f}},
        {"\nサイズ横:1.5", 1, 255, {255, 255, 255}, {1.5f, 1}},
        {"\nサイズ縦:1.5", 1, 255, {255, 255, 255}, {1, 1.5f}},  // a decimal, as every size key
        {"\nサイズ縦:3\nサイズ横:0.5", 1, 255, {255, 255, 255}, {0.5f, 3}},
        {"\nサイズ:3\nサイズ横:0.5\nサイズ縦:4", 1, 255, {255, 255, 255}, {3, 3}},
        {"\n跳躍:2\n時間:0.4", 40},
        {"\n点滅:3\n時間:0.3", 30},
        {"\n揺らす:[0,3,0.05]\n時間:0.3", 40},  // two passes of four moves
        {"\n揺らす:[2,3,0.05]\n時間:0.3", 30},  // one pass of six moves
        {"\n回転:1\n時間:0.4", 40},
        {"\n回転:0\n時間:0.4", 40, 255, {255, 255, 255}, {2, 2}, 2},  // one change, to the left
        {"\n回転:abc", 1, 255, {255, 255, 255}, {2, 2}, 2},
        {"\n透明:0\n色:[255,0,0]\nサイズ:3\n時間:0.2", 20, 0, {255, 0, 0}, {3, 3}},
        {"\n透明:0\n色:[255,0,0]\nサイズ:3\nデフォルト:する\n時間:0.2", 20, 255, {255, 255, 255}, {1, 1}},
        {"\n", 1},  // no keys: no time, the running event
        {"\n時間:abc\n透明:9", 1, 9},
        {"\n時間:-3\n透明:9", 1, 9},
        {"\n跳躍:0\n点滅:letters\n時間:0.1", 10},
    };
    // Each row gets a field of its own, so no look carries over. In the row with "デフォルト:する" that
    // key beats the opacity, colour and size beside it and ends at scale 1, not at the events'
    // usual 2.
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.step);
        EffectField f;
        ASSERT_NE(f.run({"#エフェクト:" + c.step, "#wait"}), nullptr);
        EXPECT_EQ(f.updatesUntil("#wait"), c.updates);
        const CEvent* event = f.event();
        EXPECT_EQ(event->getOpacity(), c.opacity);
        EXPECT_EQ(event->getColor(), c.color);
        EXPECT_FLOAT_EQ(event->getScaleX(), c.scale.x);
        EXPECT_FLOAT_EQ(event->getScaleY(), c.scale.y);
        EXPECT_EQ(event->direction, c.facing);
        EXPECT_EQ(event->getPosition(), standingPoint(3, 3)) << "jumps and shakes end where they began";
        EXPECT_TRUE(event->isVisible());
        EXPECT_FALSE(event->isFloating);
        EXPECT_EQ(event->getUserObject(), nullptr) << "a step that does not repeat keeps no snapshot";
    }
}

TEST(EventEffectsTest, ChangesAreLinearAndAJumpLiftsTheEventWhileItsShadowStays) {
    EffectField f;
    ASSERT_NE(f.run({"#エフェクト:\n透明:55\n跳躍:1\n時間:1", "#wait"}), nullptr);
    CEvent* event = f.event();
    // The shadow's height is kept from the start to compare at the top of the hop, where the event
    // has risen one tile, from y 190 to 222.
    const float shadowY = event->shadow->getPositionY();
    f.step(50);
    EXPECT_EQ(event->getOpacity(), 155) << "half-way from 255 to 55";
    EXPECT_FLOAT_EQ(event->getPositionY(), standingPoint(3, 3).y + 32) << "the top of the hop";
    EXPECT_TRUE(event->isFloating);
    EXPECT_FLOAT_EQ(event->shadow->getPositionY(), shadowY) << "the shadow stays on the ground";
    EXPECT_EQ(f.updatesUntil("#wait"), 50);
    EXPECT_FALSE(event->isFloating);
}

// A positive count follows the cycle 0, 2, 1, 3 and a negative one runs it backwards, starting
// after the present facing. One turn is four changes spread evenly over the time, so -2 in 0.8 s
// makes eight changes 0.1 s apart. A count of 0 makes a single change.
TEST(EventEffectsTest, TurningGoesThroughTheFacingsInItsOrderFromTheOneAfterThePresent) {
    const struct {
        std::string keys;
        int start;
        std::vector<int> facings;  // one per tenth of a second
    } cases[] = {
        {"回転:1\n時間:0.4", 0, {2, 1, 3, 0}},
        {"回転:1\n時間:0.4", 1, {3, 0, 2, 1}},
        {"回転:-2\n時間:0.8", 0, {3, 1, 2, 0, 3, 1, 2, 0}},
        {"回転:0\n時間:0.1", 3, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys + " from " + std::to_string(c.start));
        EffectField f;
        ASSERT_NE(f.run({"#wait"}), nullptr);
        CEvent* event = f.event();
        event->setDirection(c.start);
        // Called directly, because the starting facing can be set only once the field has been
        // entered.
        f.field->runEventEffect("#エフェクト:\n" + c.keys);
        std::vector<int> seen;
        for (size_t i = 0; i < c.facings.size(); ++i) {
            // The first change falls on the first update and the others follow every ten, so each
            // sample is taken just after a change.
            f.step(i == 0 ? 1 : 10);
            seen.push_back(event->direction);
        }
        EXPECT_EQ(seen, c.facings);
    }
}

// ---- the ways a step runs ----

TEST(EventEffectsTest, AnAsynchronousStepStartsWithTheNextAndTheScriptWaitsForTheLast) {
    EffectField f;
    // One line holds both steps: the first does not hold up the second, and the script waits for
    // the second alone, 1 s in all.
    ASSERT_NE(f.run({"#エフェクト:\n透明:0\n時間:0.5\n非同期:する\n#エフェクト:\n誰:2\n色:[0,0,255]\n時間:1", "#wait"}),
              nullptr);
    f.step(50);
    EXPECT_EQ(f.event(1)->getOpacity(), 0);
    // Red and green fall from 255 to 0 over 100 updates; after 50 they stand at 127.5, shown as
    // 128. A start one update late would give 130.
    EXPECT_EQ(f.event(2)->getColor(), pf::Color3B(128, 128, 255)) << "started in the same frame";
    EXPECT_FALSE(f.h.ran("#wait"));
    EXPECT_EQ(f.updatesUntil("#wait"), 50);
    EXPECT_EQ(f.event(2)->getColor(), pf::Color3B(0, 0, 255));
}

TEST(EventEffectsTest, WaitedStepsRunOneAfterAnother) {
    EffectField f;
    // The steps follow each other on one line, so the keyword itself separates them; no line break
    // is needed.
    ASSERT_NE(f.run({"#エフェクト:\n透明:0\n時間:0.3#エフェクト:\n透明:200\n時間:0.2#エフェクト:\n誰:2\n回転:0", "#wait"}),
              nullptr);
    f.step(30);
    EXPECT_EQ(f.event(1)->getOpacity(), 0);
    f.step(20);
    EXPECT_EQ(f.event(1)->getOpacity(), 200);
    EXPECT_EQ(f.event(2)->direction, 0) << "not started yet";
    // The turn has no time key but is waited for, so it takes the one update that a step without
    // time costs.
    EXPECT_EQ(f.updatesUntil("#wait"), 1);
    EXPECT_EQ(f.event(2)->direction, 2);
}

TEST(EventEffectsTest, AOneShotJumpOrShakeCarriesTag41AndBlocksANewJump) {
    EffectField f;
    // The first jump is asynchronous, so the second line runs while the tag is still on the event.
    // Its jump is left out, yet its wait of 1 s is kept, which is why the script goes on only
    // after 100 updates.
    ASSERT_NE(f.run({"#エフェクト:\n跳躍:1\n時間:1\n非同期:する", "#エフェクト:\n跳躍:1\n時間:1", "#wait"}), nullptr);
    CEvent* event = f.event();
    EXPECT_NE(event->getActionByTag(Dungeon::ACTION_TAG_EVENT_JUMP), nullptr);
    f.step(50);
    EXPECT_FLOAT_EQ(event->getPositionY(), standingPoint(3, 3).y + 32) << "one hop: the second jump was not added";
    EXPECT_EQ(f.updatesUntil("#wait"), 50);
    EXPECT_EQ(event->getActionByTag(Dungeon::ACTION_TAG_EVENT_JUMP), nullptr);

    // Only steps that move the event carry the tag; a fade or a turn leaves the event free to
    // jump.
    const struct {
        std::string step;
        bool tagged;
    } kinds[] = {{"揺らす:[2,0,0.1]\n時間:0.4", true}, {"透明:0\n時間:0.4", false}, {"回転:1\n時間:0.4", false}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.step);
        f.field->runEventEffect("#エフェクト:\n非同期:する\n" + kind.step);
        EXPECT_EQ(event->getActionByTag(Dungeon::ACTION_TAG_EVENT_JUMP) != nullptr, kind.tagged);
        // Longer than the 0.4 s of the step, so its tag is gone before the next kind is tried.
        f.step(50);
    }
}

TEST(EventEffectsTest, ARepeatWithoutAsynchronousPlaysOnceAndIsWaitedFor) {
    EffectField f;
    ASSERT_NE(f.run({"#エフェクト:\n透明:0\n時間:0.3\nリピート:する", "#wait"}), nullptr);
    EXPECT_EQ(f.updatesUntil("#wait"), 30);
    // Time enough for two more cycles of 0.3 s, had the step gone on repeating.
    f.step(60);
    EXPECT_EQ(f.event()->getOpacity(), 0);
    EXPECT_EQ(f.event()->getActionByTag(1), nullptr);
    EXPECT_EQ(f.event()->getUserObject(), nullptr);
}

TEST(EventEffectsTest, AStepNamingNoEventEndsTheCommandAndTheScriptGoesOn) {
    EffectField f;
    // The step naming event 99 sits between two good ones, to tell what was already started from
    // what comes after.
    ASSERT_NE(f.run({"#エフェクト:\n透明:9\n非同期:する#エフェクト:\n誰:99\n透明:0#エフェクト:\n誰:2\n透明:0", "#wait"}),
              nullptr);
    EXPECT_TRUE(f.h.ran("#wait")) << "at once";
    EXPECT_TRUE(f.h.fixture().driver().logged("\"99\" names no event"));
    // Gives a third step started by mistake the time to show on event 2.
    f.step(5);
    EXPECT_EQ(f.event(1)->getOpacity(), 9) << "the step started before goes on";
    EXPECT_EQ(f.event(2)->getOpacity(), 255) << "the steps after it are dropped";
}

TEST(EventEffectsTest, AWaitCutShortOrAScriptEndedMeanwhileIsNotMovedOnByTheEffect) {
    for (const bool byJumpButton : {true, false}) {
        SCOPED_TRACE(byJumpButton ? "cut short" : "ended");
        EffectField f;
        ASSERT_NE(f.run({"#エフェクト:\n透明:0\n時間:0.5", "#wait"}), nullptr);
        // The cut comes at 0.2 s. The 50 updates after it run past the fade's end at 0.5 s, the
        // moment when its completion could wrongly move the script on.
        f.step(20);
        if (byJumpButton) {
            f.field->cancelWaits();
        } else {
            f.field->endEvent();
        }
        f.step(50);
        EXPECT_EQ(f.event()->getOpacity(), 0) << "the effect itself plays on";
        EXPECT_FALSE(f.h.ran("#wait"));
    }
}

// With nothing after the keyword there is no step to wait for. The same keyword followed by a line
// break is one empty step and takes an update.
TEST(EventEffectsTest, AKeywordWithoutStepsGoesOnAtOnce) {
    EffectField f;
    ASSERT_NE(f.run({"#エフェクト:", "#wait"}), nullptr);
    EXPECT_TRUE(f.h.ran("#wait"));
}

// ---- repeats and their stops ----

namespace {

// A repeating fade of event 1 to 0 over 0.5 s, stopped by the line after a pause of `stopAfter`.
Lines repeatThenStop(const std::string& extraKeys, const std::string& stopLine, const std::string& stopAfter = "0.7") {
    // The repeat is asynchronous so that the pause after it begins at once. The extra keys are
    // appended as they are and must bring their own leading line break.
    return {"#エフェクト:\n透明:0\n時間:0.5\nリピート:する\n非同期:する" + extraKeys, "#停止:\n時間:" + stopAfter, stopLine,
            "#wait"};
}

}  // namespace

TEST(EventEffectsTest, AStoppedRepeatEndsAtItsCheckAndTheWaitingStopGivesTheLookBack) {
    const struct {
        std::string keys;
        int updates;  // from the start until the script goes on after the stop
        uint8_t opacity;
    } cases[] = {
        // Out 0.5 s, the check, back in 0.5 s: asked at 0.7 s, it ends transparent at 1.5 s, and
        // the poll of that frame, which comes after the event's actions, finds it ended.
        {"", 150, 0},
        // Out, back in, then the check: it ends opaque at 1 s.
        {"\nリピート終了時:復元する", 100, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        EffectField f;
        ASSERT_NE(f.run(repeatThenStop(c.keys, "#エフェクトリピート停止:\n誰:1")), nullptr);
        CEvent* event = f.event();
        EXPECT_TRUE(f.h.ran("#停止:\n時間:0.7")) << "the repeat does not hold the script";
        // Tag 1 marks a running repeat and tag 2, checked below, the request to stop it.
        ASSERT_NE(event->getActionByTag(1), nullptr);
        ASSERT_NE(event->getUserObject(), nullptr) << "the snapshot";
        // Reaches the end of the 0.7 s pause, so the stop line has just run.
        f.step(70);
        event->setPosition(40, 40);  // moved and turned meanwhile
        event->setDirection(3);
        EXPECT_NE(event->getActionByTag(2), nullptr) << "asked to stop";
        // The count starts from here, so the 70 updates already spent are added: 80 more make 150
        // in the first case, 30 more make 100 in the second.
        EXPECT_EQ(f.updatesUntil("#wait") + 70, c.updates);
        // The transparent result also agrees with the snapshot, which holds the step's own values
        // when the repeat does not restore.
        EXPECT_EQ(event->getOpacity(), c.opacity);
        EXPECT_EQ(event->getPosition(), standingPoint(3, 3)) << "back on its tile";
        EXPECT_EQ(event->direction, 0) << "the facing of the snapshot";
        EXPECT_EQ(event->getUserObject(), nullptr);
        EXPECT_EQ(event->getNumberOfRunningActions(), 0u);
    }
}

// With the restoring key the snapshot holds the look from before the step, white at scale 2;
// without it, the look the step leads to. It is read before any update, so it must be filled in
// when the step starts.
TEST(EventEffectsTest, TheSnapshotHoldsTheStepsValuesUnlessTheRepeatRestores) {
    const struct {
        std::string keys;
        pf::Color3B color;
        pf::Vec2 scale;
    } cases[] = {
        {"\n色:[0,0,0]\nサイズ:1\n非同期:する\nリピート:する\n時間:0.2", {0, 0, 0}, {1, 1}},
        {"\n色:[0,0,0]\nサイズ:1\n非同期:する\nリピート:する\nリピート終了時:復元する\n時間:0.2", {255, 255, 255}, {2, 2}},
        {"\nデフォルト:する\n非同期:する\nリピート:する\n時間:0.2", {255, 255, 255}, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        EffectField f;
        ASSERT_NE(f.run({"#wait"}), nullptr);
        CEvent* event = f.event();
        f.field->runEventEffect("#エフェクト:" + c.keys);
        // The snapshot is a plain node used as a record: colour and scale sit in their own fields
        // and the facing in its tag.
        const auto* snapshot = dynamic_cast<pf::Node*>(event->getUserObject());
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(snapshot->getColor(), c.color);
        EXPECT_FLOAT_EQ(snapshot->getScaleX(), c.scale.x);
        EXPECT_FLOAT_EQ(snapshot->getScaleY(), c.scale.y);
        EXPECT_EQ(snapshot->getTag(), 0) << "the facing at the start";
    }
}

TEST(EventEffectsTest, AnAsynchronousStopGoesOnAtOnceAndLeavesTheLookOfTheCheck) {
    EffectField f;
    ASSERT_NE(f.run(repeatThenStop("", "#エフェクトリピート停止:\n誰:1\n非同期:する")), nullptr);
    CEvent* event = f.event();
    EXPECT_EQ(f.updatesUntil("#wait"), 70) << "in the frame of the stop";
    EXPECT_NE(event->getActionByTag(2), nullptr) << "the cycle runs to its check";
    // Moved off its tile, so that a restored place would show.
    event->setPosition(40, 40);
    // The stop came at 0.7 s and the check at 1.5 s lies 80 updates on; one more goes just past
    // it.
    f.step(81);
    EXPECT_EQ(event->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(event->getOpacity(), 0);
    EXPECT_EQ(event->getPosition(), pf::Vec2(40, 40)) << "nothing is restored";
    EXPECT_NE(event->getUserObject(), nullptr) << "the snapshot stays";
}

TEST(EventEffectsTest, OneStopEndsOneCycleOfEachEventNamedHoweverOftenItIsNamed) {
    EffectField f;
    const std::string repeat = "#エフェクト:\n誰:PLAYER\n色:[0,0,0]\n時間:0.2\nリピート:する\n非同期:する";
    // "PLAYER", "0" and "-0" all name the player, who is counted once, so just one of the two
    // equal repeats is asked to stop.
    ASSERT_NE(f.run({repeat, repeat, "#エフェクトリピート停止:\n誰:PLAYER,0,-0,PLAYER\n非同期:する", "#wait"}), nullptr);
    CEvent* player = f.field->player;
    EXPECT_TRUE(f.h.ran("#wait"));
    f.step(45);
    EXPECT_NE(player->getActionByTag(1), nullptr) << "the second cycle still repeats";
    EXPECT_EQ(player->getActionByTag(2), nullptr) << "the first has ended";

    f.field->runEventEffectStop("#エフェクトリピート停止:\n誰:PLAYER");
    // A repeat checks at 0.2 s and then every 0.4 s, after fading back and out again. Asked at
    // 0.45 s, this one ends at 0.6 s, inside these updates.
    f.step(45);
    EXPECT_EQ(player->getNumberOfRunningActions(), 0u);
}

TEST(EventEffectsTest, AStopWaitsForEveryTargetAndSkipsNamesOfNoEvent) {
    EffectField f;
    // The names 77, abc and -5 match no event and must neither end the command nor be waited for.
    ASSERT_NE(f.run({"#エフェクト:\n透明:0\n時間:0.3\nリピート:する\n非同期:する"
                     "#エフェクト:\n誰:2\n透明:0\n時間:0.6\nリピート:する\n非同期:する",
                     "#エフェクトリピート停止:\n誰:1,77,2,abc,-5", "#wait"}),
              nullptr);
    // Event 1 checks at 0.3 s; event 2 at 0.6 s. Each gets its snapshot back when its own ends.
    f.step(31);
    EXPECT_EQ(f.event(1)->getUserObject(), nullptr);
    EXPECT_NE(f.event(2)->getUserObject(), nullptr);
    EXPECT_FALSE(f.h.ran("#wait"));
    // 31 + 29 = 60 updates, the length of event 2's first fade.
    EXPECT_EQ(f.updatesUntil("#wait"), 29) << "in the frame of event 2's check";
    EXPECT_EQ(f.event(2)->getOpacity(), 0);
    EXPECT_EQ(f.event(2)->getPosition(), standingPoint(5, 5));
}

// No name, a name of no event and events that are not repeating each leave nothing to wait for,
// and the events keep their place.
TEST(EventEffectsTest, StopsWithoutRepeatsGoOnAtOnce) {
    for (const std::string stop : {"#エフェクトリピート停止:", "#エフェクトリピート停止:\n誰:77", "#エフェクトリピート停止:\n誰:1,2"}) {
        SCOPED_TRACE(stop);
        EffectField f;
        ASSERT_NE(f.run({stop, "#wait"}), nullptr);
        EXPECT_TRUE(f.h.ran("#wait"));
        EXPECT_EQ(f.event()->getPosition(), standingPoint(3, 3));
    }
}

TEST(EventEffectsTest, AStopWhileTheMapScrollsRestoresTheLookButNotThePlace) {
    EffectField f;
    ASSERT_NE(f.run({"#エフェクト:\nサイズ:3\n時間:0.2\nリピート:する\n非同期:する", "#wait"}), nullptr);
    CEvent* event = f.event();
    // Away from the standing point of its tile, (112, 190), so that a restored place would show.
    event->setPosition(50, 60);
    // Still set when the cycle ends at 0.2 s, which is when the place would otherwise be put back.
    f.field->isScrolling = true;
    f.field->runEventEffectStop("#エフェクトリピート停止:\n誰:1");
    f.step(50);
    EXPECT_EQ(event->getUserObject(), nullptr);
    // The snapshot's scale, which is the step's own 3 because the repeat does not restore.
    EXPECT_FLOAT_EQ(event->getScaleX(), 3);
    EXPECT_EQ(event->getPosition(), pf::Vec2(50, 60));
}

TEST(EventEffectsTest, ASecondRepeatReplacesTheSnapshotAndNeedsItsOwnStop) {
    EffectField f;
    ASSERT_NE(f.run({"#エフェクト:\n透明:0\n時間:0.2\nリピート:する\n非同期:する",
                     "#エフェクト:\nサイズ:3\n時間:0.3\nリピート:する\n非同期:する", "#wait"}),
              nullptr);
    CEvent* event = f.event();
    const auto* snapshot = dynamic_cast<pf::Node*>(event->getUserObject());
    ASSERT_NE(snapshot, nullptr);
    // An event has room for one snapshot, so the later repeat's takes the place of the earlier
    // one.
    EXPECT_FLOAT_EQ(snapshot->getScaleX(), 3) << "the second step's";
    // Nothing has faded yet when the second snapshot is taken, so it holds the full opacity
    // although the first repeat is heading for 0.
    EXPECT_EQ(snapshot->getOpacity(), 255);
    f.field->runEventEffectStop("#エフェクトリピート停止:\n誰:1\n非同期:する");
    // Both repeats pass a check within this second, but the single stop asked only one of them to
    // end.
    f.step(100);
    EXPECT_NE(event->getActionByTag(1), nullptr);
}

// A shake along both axes has six moves to a pass. With a period of zero or less no number of
// passes would reach the time, and with 0.000001 a pass lasts 0.000006 s, so 0.5 s would need over
// 80,000 of them.
TEST(EventEffectsTest, AShakeWhoseMovesTakeNoTimeBuildsNoShakeAndTheStepStillLastsItsTime) {
    for (const std::string period : {"0", "-1", "", "0.000001"}) {
        SCOPED_TRACE(period);
        EffectField f;
        ASSERT_NE(f.run({"#エフェクト:\n揺らす:[3,3," + period + "]\n時間:0.5", "#wait"}), nullptr);
        EXPECT_EQ(f.updatesUntil("#wait"), 50);
        EXPECT_EQ(f.event()->getPosition(), standingPoint(3, 3));
        // Against a huge time, nothing counts passes one by one or runs them all in one frame.
        f.field->runEventEffect("#エフェクト:\n誰:2\n揺らす:[3,3," + period + "]\n時間:1e30\n非同期:する");
        // A few updates are enough: a shake built by mistake would show at once as a shifted place
        // or a stalled frame.
        f.step(3);
        EXPECT_EQ(f.event(2)->getPosition(), standingPoint(5, 5));
    }
}

TEST(EventEffectsTest, AHugeTimeOrCountStillShakesAndTurnsFrameByFrame) {
    EffectField f;
    // Both steps are asynchronous, so the script reaches its end although the shake would outlast
    // any run.
    ASSERT_NE(f.run({"#エフェクト:\n揺らす:[0,3,0.05]\n時間:1e30\n非同期:する", "#エフェクト:\n誰:2\n回転:99999999\n時間:0.1\n非同期:する",
                     "#wait"}),
              nullptr);
    EXPECT_TRUE(f.h.ran("#wait"));
    f.step(5);
    // The first move lasts 0.05 s, so it is just complete after five updates: 190 + 3 = 193.
    EXPECT_FLOAT_EQ(f.event()->getPositionY(), standingPoint(3, 3).y + 3) << "the first move of the first pass";
    // A whole turn is four changes and comes back to its first facing, so even 99999999 turns end
    // on 0.
    EXPECT_EQ(f.event(2)->direction, 0) << "whole turns in no time end where they began";
}
