/*
 * Drives a running scene through the play driver and checks frames, taps, coordinates and records.
 * The fixture puts an empty menu at the origin; tests add items that write their name and the
 * frame number to a shared journal, so the journal's order shows what ran when. Taps are either
 * queued for a coming frame or sent at once, and both go through the screen mapping of the current
 * frame size and policy. Audio, sound effect and Java call records outlive a test, so they are
 * reset after each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/AudioKit.h"
#include "platform/audio/SoundEffects.h"
#include "platform/core/PlayDriver.h"
#include "platform/input/Menu.h"
#include "platform/services/JavaBridge.h"
#include "platform/services/Log.h"
#include "tests/platform/PackageFiles.h"
#include "tests/platform/RunningTreeFixture.h"

using pf::Menu;
using pf::MenuItem;
using pf::Size;
using pf::Vec2;
using Lines = std::vector<std::string>;

namespace {

class PlayDriverTest : public RunningTreeFixture {
protected:
    void SetUp() override {
        RunningTreeFixture::SetUp();
        fixtures::usePackageUnder(fixtures::committedContentRoot());
        menu = Menu::create();
        // With the menu at the origin, the corners given to addItem() are design coordinates as
        // they stand.
        menu->setPosition(0, 0);
        root->addChild(menu);
    }

    void TearDown() override {
        // These are shared by the whole process, so without the resets the next test would start
        // with this one's streams, effects and calls.
        pf::AudioKit::shutdown();
        pf::SoundEffects::instance().reset();
        pf::JavaBridge::reset();
        fixtures::releasePackage();
        RunningTreeFixture::TearDown();
    }

    // A 100 x 40 item whose box starts at `corner`; an activation writes "<name> <frame>".
    void addItem(const std::string& name, Vec2 corner) {
        // The frame number is read when the item is activated, not when it is made.
        MenuItem* item = MenuItem::create([this, name](MenuItem*) { journal.push_back(name + " " + std::to_string(play.frame())); });
        item->setContentSize(Size(100, 40));
        // Anchored at its lower left, an item at (100, 100) covers x 100 to 200 and y 100 to 140.
        item->setAnchorPoint(Vec2(0, 0));
        item->setPosition(corner);
        menu->addChild(item);
    }

    // Writes "update <frame>" in every frame's updates.
    void journalUpdates() {
        root->schedule("journal", [this](float) { journal.push_back("update " + std::to_string(play.frame())); });
    }

    Menu* menu = nullptr;
    Lines journal;
};

TEST_F(PlayDriverTest, FramesRunOnTheVirtualClockAtTheAnimationInterval) {
    int drawn = 0;
    play.afterFrame = [&] {
        ++drawn;
        EXPECT_EQ(director().frameCount(), uint64_t(play.frame())) << "the frame has finished";
    };
    play.runFrames(3);
    EXPECT_EQ(play.frame(), 3);
    // Three frames of 1/60 s are 50000 microseconds; two more of half a second bring it to
    // 1050000.
    EXPECT_EQ(director().elapsedMicros(), 50000);

    director().setAnimationInterval(0.5);
    play.runFrames(2);
    EXPECT_EQ(director().elapsedMicros(), 1050000);
    EXPECT_EQ(drawn, 5);
}

TEST_F(PlayDriverTest, ScheduledTapsReachTheirItemsAtTheStartOfTheirFrame) {
    addItem("ok", {100, 100});
    addItem("cancel", {100, 200});
    journalUpdates();
    // Queued first but due last: taps go by frame, and by order of queuing only within one frame.
    play.tapAt(3, {150, 220});
    play.tapAt(2, {120, 110});
    play.tapAt(2, {150, 230});  // after the other tap of its frame
    play.runFrames(3);
    EXPECT_EQ(journal, (Lines{"update 1", "ok 2", "cancel 2", "update 2", "cancel 3", "update 3"}));
}

TEST_F(PlayDriverTest, ATapNowReachesTheItemUnderIt) {
    addItem("ok", {100, 100});
    play.runFrames(4);
    // Just inside the item's far corner at (200, 140). The result says whether the point was on
    // the screen, not whether anything was hit, so the tap beside the item returns true as well.
    EXPECT_TRUE(play.tap({199, 139}));
    EXPECT_TRUE(play.tap({201, 120}));  // beside the item: on the screen, but nothing there
    EXPECT_EQ(journal, (Lines{"ok 4"}));
}

TEST_F(PlayDriverTest, TapsForFramesThatHaveRunAreRefused) {
    addItem("ok", {100, 100});
    play.runFrames(2);
    play.tapAt(2, {150, 120});
    // One more frame shows that the refused tap is not delivered late either.
    play.runFrames(1);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(play.logged("play: tap for frame 2 refused"));
}

TEST_F(PlayDriverTest, RunUntilStopsInTheFrameTheConditionComesToHold) {
    int updates = 0;
    root->schedule("count", [&](float) { ++updates; });
    // The condition is also tested after the fifth and last frame; otherwise this would return
    // false.
    EXPECT_TRUE(play.runUntil([&] { return updates == 5; }, 5));  // holding after the last frame allowed
    EXPECT_EQ(play.frame(), 5);
    EXPECT_TRUE(play.runUntil([&] { return updates == 5; }, 100));  // holds already: no frame runs
    EXPECT_EQ(play.frame(), 5);
}

TEST_F(PlayDriverTest, ARunWhoseConditionNeverHoldsStopsAtItsFrameLimit) {
    EXPECT_FALSE(play.runUntil([] { return false; }, 30));
    EXPECT_EQ(play.frame(), 30);

    // In the background the director ignores frames; the limit still ends the run.
    director().stopAnimation();
    // The limit counts the driver's own frames: they go on from 30 to 40 while the director's
    // count stays at 30, so the condition cannot come to hold.
    EXPECT_FALSE(play.runUntil([&] { return director().frameCount() > 30; }, 10));
    EXPECT_EQ(play.frame(), 40);
    EXPECT_EQ(director().frameCount(), 30u);
}

// ---- the screen ----

TEST_F(PlayDriverTest, DesignPointsGoToTheScreenThroughTheViewport) {
    // The scale is the smaller of 1080 / 320 = 3.375 and 1920 / 480 = 4. The design is then 1620
    // pixels high, and half of the 300 left over goes to each bar. Design y runs up and screen y
    // down, so design y 0 lands at 1920 - 150 = 1770.
    director().setFrameSize({1080, 1920});  // ShowAll: bars of 150 pixels above and below
    EXPECT_EQ(pf::designToScreen({0, 0}), Vec2(0, 1770));
    EXPECT_EQ(pf::designToScreen({320, 480}), Vec2(1080, 150));
    EXPECT_EQ(pf::screenToDesign({540, 960}), Vec2(160, 240));
    EXPECT_EQ(pf::screenToDesign({0, 1920}), Vec2(0, -150 / 3.375f));  // the lower bar

    // Here the height decides: 960 / 480 = 2 makes the design 640 pixels wide, and 768 - 640
    // leaves 64 on each side.
    director().setFrameSize({768, 960});  // bars of 64 pixels at the sides
    EXPECT_EQ(pf::designToScreen({0, 0}), Vec2(64, 960));
    EXPECT_EQ(pf::screenToDesign({704, 0}), Vec2(320, 480));
}

TEST_F(PlayDriverTest, TapsReachTheirItemOnEveryScreen) {
    addItem("ok", {100, 100});
    using P = pf::ResolutionPolicy;
    const struct {
        Size frame;
        P policy;
    } screens[] = {{{1080, 1920}, P::ShowAll}, {{768, 960}, P::ShowAll}, {{1080, 1920}, P::NoBorder}, {{640, 480}, P::ExactFit}};
    for (const auto& screen : screens) {
        director().setFrameSize(screen.frame);
        director().setDesignResolution({320, 480}, screen.policy);
        // The same design point lies inside the item and on the screen in all four set-ups. No
        // frame runs in between, hence four entries for frame 0.
        EXPECT_TRUE(play.tap({110, 135}));
    }
    EXPECT_EQ(journal, Lines(4, "ok 0"));
}

TEST_F(PlayDriverTest, APointCutOffTheScreenCannotBeTapped) {
    addItem("edge", {0, 100});
    director().setFrameSize({1080, 1920});
    // NoBorder takes the larger scale, 4, so the design is 1280 pixels wide on a screen of 1080.
    // 100 pixels are cut from each side, which is 25 design units.
    director().setDesignResolution({320, 480}, pf::ResolutionPolicy::NoBorder);  // shows x from 25 to 295
    // The item covers x 0 to 100, so both taps are over it; only the cut at 25 tells them apart.
    EXPECT_FALSE(play.tap({10, 120}));
    EXPECT_TRUE(play.logged("play: tap at 10,120 is off the screen"));
    EXPECT_TRUE(play.tap({30, 120}));
    EXPECT_EQ(journal, (Lines{"edge 0"}));
}

// ---- what the game recorded ----

TEST_F(PlayDriverTest, RecordsAreReadAndClearedThroughTheDriver) {
    pf::Log::write("menu opened");
    ASSERT_TRUE(pf::JavaBridge::callStaticVoidMethod("org/quenda/app/GameActivity", "setBanner", "(Z)V", {true}));
    int activity = 0;
    ASSERT_TRUE(pf::AudioKit::start(&activity));
    pf::AudioStream music = pf::AudioKit::openStream("sound/bgm/field.ogg", pf::StreamSource::Asset);
    ASSERT_TRUE(music);
    music.play();
    pf::SoundEffects::instance().play("SYSTEM/sound/decision.mp3");
    // Suspending between the play and the stop shows that streams, effects and the kit write to
    // one list, in order of time.
    pf::AudioKit::suspend();
    pf::SoundEffects::instance().stopAll();

    EXPECT_EQ(play.logLines().back(), "menu opened");
    EXPECT_TRUE(play.logged("opened"));
    // Asserted, because the next line reads the first element.
    ASSERT_EQ(play.javaCalls().size(), 1u);
    EXPECT_EQ(play.javaCalls()[0].methodName, "setBanner");
    EXPECT_EQ(play.soundEvents(), (Lines{"stream played sound/bgm/field.ogg", "effect played SYSTEM/sound/decision.mp3",
                                         "kit suspended", "effect stopped SYSTEM/sound/decision.mp3"}));

    play.clearRecords();
    EXPECT_TRUE(play.logLines().empty());
    EXPECT_TRUE(play.javaCalls().empty());
    EXPECT_TRUE(play.soundEvents().empty());
}

}  // namespace
