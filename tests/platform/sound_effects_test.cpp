/*
 * Drives the sound effect service through simulated time and checks what it reports. Time moves
 * only when a test steps the Director, so lengths are exact multiples of the frame time and no
 * test waits for real playback. Each test plays files from the committed content, steps frames,
 * then reads a sound's state by id and the service's log of events. The Director and the service
 * are singletons shared by all tests, so both are reset before and after each one. An id whose
 * sound has ended or been stopped reports State::Error, the same as an id that was never given
 * out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/audio/SoundEffects.h"
#include "tests/platform/OggPatch.h"
#include "tests/platform/PackageFiles.h"

using namespace pf;

namespace {

using State = SoundEffects::State;
using Event = SoundEffects::Event;

// With the default frame of 0.05 s these last 3, 4 and 80 frames. A test that needs a sound to
// outlive its frames uses the last one or a loop.
const char* const kDecision = "SYSTEM/sound/decision.mp3";  // 0.15 s
const char* const kCancel = "SYSTEM/sound/cancel.mp3";      // 0.20 s
const char* const kField = "sound/bgm/field.ogg";           // 4.0 s

class SoundEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::usePackageUnder(fixtures::committedContentRoot());
        Director::instance().reset();
        sfx().reset();
    }

    void TearDown() override {
        sfx().reset();
        Director::instance().reset();
        fixtures::releasePackage();
    }

    static SoundEffects& sfx() { return SoundEffects::instance(); }

    // Steps the whole engine by hand. A larger dt lets a test jump past the end of a short sound's
    // pass within one frame.
    static void frames(int count, double dt = 0.05) {
        for (int i = 0; i < count; ++i) Director::instance().stepFrame(dt);
    }

    // Reduces the log to its order of events, so a test can show that a repeated or ignored call
    // added no entry.
    static std::vector<Event> loggedEvents() {
        std::vector<Event> events;
        for (const SoundEffects::LogEntry& entry : sfx().log()) events.push_back(entry.event);
        return events;
    }
};

TEST_F(SoundEffectsTest, PlayGivesIdsFromZeroAndLogsWhatPlayed) {
    const int first = sfx().play(kDecision);
    const int second = sfx().play(kField, true, 0.25f);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(sfx().getState(first), State::Playing);
    EXPECT_TRUE(sfx().isLoop(second));
    EXPECT_FLOAT_EQ(sfx().getVolume(second), 0.25f);

    // An assertion that stops the test, because the next line indexes the second entry.
    ASSERT_EQ(sfx().log().size(), 2u);
    const SoundEffects::LogEntry& entry = sfx().log()[1];
    EXPECT_EQ(entry.event, Event::Played);
    EXPECT_EQ(entry.id, second);
    EXPECT_EQ(entry.path, kField);
    EXPECT_FLOAT_EQ(entry.volume, 0.25f);
    EXPECT_TRUE(entry.loop);
    // No frame has been stepped since the reset, so the clock still stands at zero.
    EXPECT_DOUBLE_EQ(entry.time, 0);
}

TEST_F(SoundEffectsTest, BadFilesGiveTheInvalidIdAndLeaveOtherSoundsAlone) {
    // File names are appended directly to this path, so it has to end in a separator.
    const std::string dir = testenv::makeTempDir("sound-effects");
    std::ifstream in(fixtures::committedContentRoot() + "package/" + kDecision, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each temporary stream closes at the end of its statement, so the bytes are on disk before
    // the service opens the file.
    std::ofstream(dir + "empty.mp3") << "";
    std::ofstream(dir + "text.mp3") << "no sound in here\n";
    std::ofstream(dir + "cut.mp3", std::ios::binary) << mp3.substr(0, 4);
    std::filesystem::create_directory(dir + "folder.mp3");

    // This takes id 0 and loops, so it must still be playing after the failures, and the next
    // successful play must get id 1.
    const int music = sfx().play(kField, true);
    for (const std::string& name : std::vector<std::string>{"SYSTEM/sound/missing.mp3", "", dir + "empty.mp3",
                                                            dir + "text.mp3", dir + "cut.mp3", dir + "folder.mp3"}) {
        // Cleared for each name, so a line left by the previous bad file cannot satisfy the check.
        Log::clear();
        EXPECT_EQ(sfx().play(name), SoundEffects::kInvalidId) << name;
        EXPECT_FALSE(sfx().preload(name)) << name;
        EXPECT_TRUE(Log::contains("sound effects: cannot play " + name)) << name;
    }
    EXPECT_EQ(sfx().getState(music), State::Playing);
    EXPECT_EQ(sfx().play(kDecision), 1);  // failed plays use up no id
    std::filesystem::remove_all(dir);
}

// A length in microseconds must fit 64 bits, and a rate an int.
TEST_F(SoundEffectsTest, HeadersClaimingLengthsOrRatesBeyondRangeCannotPlay) {
    const std::string dir = testenv::makeTempDir("sound-effects");
    std::ifstream in(fixtures::committedContentRoot() + "package/" + kField, std::ios::binary);
    const std::string ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // At 22050 Hz, 2^62 frames come to about 2.1e20 microseconds, beyond the signed 64-bit limit
    // of about 9.2e18.
    std::ofstream(dir + "ages_long.ogg", std::ios::binary) << fixtures::withLastGranule(ogg, std::uint64_t{1} << 62);
    // 3,000,000,000 fits an unsigned 32-bit header field but exceeds 2,147,483,647, the largest
    // 32-bit int.
    std::ofstream(dir + "rate_beyond_int.ogg", std::ios::binary) << fixtures::withSampleRate(ogg, 3'000'000'000u);
    // 2^40 frames at 22050 Hz: about 1.6 years, still a length
    std::ofstream(dir + "long.ogg", std::ios::binary) << fixtures::withLastGranule(ogg, std::uint64_t{1} << 40);
    for (const char* name : {"ages_long.ogg", "rate_beyond_int.ogg"}) {
        Log::clear();
        EXPECT_EQ(sfx().play(dir + name), SoundEffects::kInvalidId) << name;
        EXPECT_TRUE(Log::contains("sound effects: cannot play " + dir + name)) << name;
    }
    // About 5e13 microseconds fits easily, so a length is refused for leaving the range and not
    // for being implausible.
    EXPECT_TRUE(sfx().preload(dir + "long.ogg"));
    std::filesystem::remove_all(dir);
}

TEST_F(SoundEffectsTest, ASoundEndsWhenItHasPlayedItsLength) {
    struct Case {
        int framesBefore;  // frames of 0.05 s before the play
        int framesToEnd;   // frames after which it has ended
    };
    // A sound played between frames counts from then; 0.15 s is three frames either way.
    for (const Case& c : std::vector<Case>{{0, 3}, {2, 3}}) {
        // Both resets are repeated for each case, so the clock starts from zero again and the
        // expected end time can be computed from frame counts alone.
        Director::instance().reset();
        sfx().reset();
        frames(c.framesBefore);
        std::vector<std::pair<int, double>> finished;
        const int id = sfx().play(kDecision);
        // The callback records the clock as well as the id, which shows that it runs in the very
        // frame in which the sound ends.
        sfx().setFinishCallback(id, [&](int endedId) {
            finished.emplace_back(endedId, Director::instance().elapsedMicros() / 1e6);
        });
        // Stops one frame short: 0.10 s of 0.15 s has been played.
        frames(c.framesToEnd - 1);
        EXPECT_EQ(sfx().getState(id), State::Playing) << c.framesBefore;
        EXPECT_TRUE(finished.empty()) << c.framesBefore;
        frames(1);
        EXPECT_EQ(sfx().getState(id), State::Error) << c.framesBefore;
        // With two frames before the play this is 0.05 * (2 + 3) = 0.25 s; with none it is 0.15 s.
        const double endTime = 0.05 * (c.framesBefore + c.framesToEnd);
        ASSERT_EQ(finished.size(), 1u) << c.framesBefore;
        EXPECT_EQ(finished[0].first, id);
        // A tolerance is needed because 0.05 has no exact binary form.
        EXPECT_NEAR(finished[0].second, endTime, 1e-9);
        EXPECT_EQ(sfx().log().back().event, Event::Finished);
        EXPECT_NEAR(sfx().log().back().time, endTime, 1e-9);
        frames(3);
        EXPECT_EQ(finished.size(), 1u);  // once only
    }
}

TEST_F(SoundEffectsTest, ASoundPlayedDuringAFrameCountsFromThatFramesTime) {
    frames(1);
    int id = SoundEffects::kInvalidId;
    // The callback has to run just once: a second run would put a fresh sound's id in the
    // variable, and the last check would find it playing.
    Director::instance().getScheduler().schedule([&](float) { id = sfx().play(kDecision); }, this, "play", 0, 0,
                                                 0, false);
    frames(1);  // t = 0.1: played in the scheduler, then the end-of-frame pass
    ASSERT_NE(id, SoundEffects::kInvalidId);
    // The clock reads 0.2 s. Had the sound been counted from the start of its frame, at 0.05 s, it
    // would already have ended here.
    frames(2);
    EXPECT_EQ(sfx().getState(id), State::Playing);  // 0.1 s played
    frames(1);
    EXPECT_EQ(sfx().getState(id), State::Error);
}

TEST_F(SoundEffectsTest, LoopingSoundsNeverEndUntilLoopingIsSwitchedOff) {
    const int id = sfx().play(kDecision, true);  // passes of 0.15 s
    bool finished = false;
    sfx().setFinishCallback(id, [&](int) { finished = true; });
    // Steps of 0.1 s do not line up with passes of 0.15 s, so the service has to work out where in
    // a pass a frame falls.
    frames(4, 0.1);  // t = 0.4: two passes and 0.1 s into the third
    EXPECT_EQ(sfx().getState(id), State::Playing);

    // Switched off by game code in the frame that reaches 0.5 s: the pass under way began at 0.45 s.
    Director::instance().getScheduler().schedule([&](float) { sfx().setLoop(id, false); }, this, "unloop", 0, 0, 0,
                                                 false);
    frames(1, 0.1);
    EXPECT_FALSE(sfx().isLoop(id));
    // Switching looping off lets the current pass finish: 0.5 s is only 0.05 s into the pass that
    // ends at 0.6 s.
    EXPECT_EQ(sfx().getState(id), State::Playing);
    frames(1, 0.1);
    EXPECT_TRUE(finished);
    EXPECT_EQ(sfx().getState(id), State::Error);
    EXPECT_NEAR(sfx().log().back().time, 0.6, 1e-9);
}

TEST_F(SoundEffectsTest, PausedTimeDoesNotCount) {
    const int id = sfx().play(kDecision);
    frames(2);
    sfx().pause(id);
    // The second pause must change nothing; the event list below holds a single Paused entry.
    sfx().pause(id);
    EXPECT_EQ(sfx().getState(id), State::Paused);
    // One second of pause, far more than the 0.05 s the sound has left.
    frames(20);
    EXPECT_EQ(sfx().getState(id), State::Paused);
    sfx().resume(id);
    // 0.10 s before the pause and 0.05 s after it make up the full 0.15 s.
    frames(1);
    EXPECT_EQ(sfx().getState(id), State::Error);
    EXPECT_EQ(loggedEvents(), (std::vector<Event>{Event::Played, Event::Paused, Event::Resumed, Event::Finished}));
    // Entry 2 is the resume: 2 + 20 frames of 0.05 s put it at 1.1 s.
    EXPECT_NEAR(sfx().log()[2].time, 1.1, 1e-9);
}

TEST_F(SoundEffectsTest, PauseAllAndResumeAllReachEverySound) {
    const int a = sfx().play(kDecision);
    const int b = sfx().play(kCancel);
    // Pausing one sound first shows that pauseAll logs nothing for it, while resumeAll still wakes
    // it.
    sfx().pause(b);
    sfx().pauseAll();
    EXPECT_EQ(sfx().getState(a), State::Paused);
    // Half a second would outlast both sounds if paused time counted.
    frames(10);
    sfx().resumeAll();
    EXPECT_EQ(sfx().getState(a), State::Playing);
    EXPECT_EQ(sfx().getState(b), State::Playing);
    EXPECT_EQ(loggedEvents(), (std::vector<Event>{Event::Played, Event::Played, Event::Paused, Event::Paused,
                                                  Event::Resumed, Event::Resumed}));
}

TEST_F(SoundEffectsTest, StoppingReleasesTheIdWithoutTheFinishCallback) {
    const int a = sfx().play(kDecision);
    const int b = sfx().play(kCancel, true);
    const int c = sfx().play(kField);
    bool called = false;
    sfx().setFinishCallback(a, [&](int) { called = true; });
    frames(1);
    sfx().stop(a);
    // A second stop finds no sound under the id and must add no log entry.
    sfx().stop(a);
    EXPECT_EQ(sfx().getState(a), State::Error);
    // Runs well past the 0.15 s at which the stopped sound would have ended. The loop and the 4 s
    // sound log nothing meanwhile, so the stop stays the last entry.
    frames(10);
    EXPECT_FALSE(called);
    EXPECT_EQ(sfx().log().back().event, Event::Stopped);
    EXPECT_NEAR(sfx().log().back().time, 0.05, 1e-9);

    sfx().stopAll();
    EXPECT_EQ(sfx().getState(b), State::Error);
    EXPECT_EQ(sfx().getState(c), State::Error);
    // Three plays and three stops: stopAll must not log the sound that was already stopped.
    EXPECT_EQ(sfx().log().size(), 6u);
}

TEST_F(SoundEffectsTest, OperationsOnIdsThatAreNotPlayingAreIgnored) {
    const int ended = sfx().play(kDecision);
    frames(3);
    // Covers the invalid id, one whose sound has ended and one never given out.
    for (int id : {SoundEffects::kInvalidId, ended, 99}) {
        sfx().stop(id);
        sfx().pause(id);
        sfx().resume(id);
        sfx().setLoop(id, true);
        sfx().setVolume(id, 0.5f);
        // Fails the test if the callback is ever run for such an id.
        sfx().setFinishCallback(id, [](int) { FAIL(); });
        EXPECT_EQ(sfx().getState(id), State::Error) << id;
        EXPECT_FALSE(sfx().isLoop(id)) << id;
        EXPECT_EQ(sfx().getVolume(id), 0.0f) << id;
    }
    EXPECT_EQ(loggedEvents(), (std::vector<Event>{Event::Played, Event::Finished}));
}

TEST_F(SoundEffectsTest, VolumesAreClamped) {
    struct Case {
        float given, kept;
    };
    // NaN needs its own rule, since every ordering comparison with it is false and a plain pair of
    // limit checks can let it through.
    for (const Case& c : std::vector<Case>{{0.4f, 0.4f}, {-1, 0}, {2, 1}, {NAN, 0}}) {
        const int id = sfx().play(kField, true, c.given);
        EXPECT_FLOAT_EQ(sfx().getVolume(id), c.kept) << c.given;
        // Moves the volume away from what play() set, so the next check sees the effect of
        // setVolume itself. For 2 the volume goes 1, 0.5, 1.
        sfx().setVolume(id, 0.5f);
        sfx().setVolume(id, c.given);
        EXPECT_FLOAT_EQ(sfx().getVolume(id), c.kept) << c.given;
    }
}

TEST_F(SoundEffectsTest, AFinishCallbackMayPlayAndStopSounds) {
    const int looping = sfx().play(kField, true);
    const int first = sfx().play(kDecision);
    int chained = SoundEffects::kInvalidId;
    // Only the latest callback counts; this one fails the test if it still runs.
    sfx().setFinishCallback(first, [](int) { FAIL() << "replaced"; });
    sfx().setFinishCallback(first, [&](int) {
        // The callback removes one sound and adds another while the service is still dealing with
        // the one that ended.
        sfx().stop(looping);
        chained = sfx().play(kDecision);
    });
    frames(3);
    EXPECT_EQ(sfx().getState(looping), State::Error);
    ASSERT_NE(chained, SoundEffects::kInvalidId);
    // The chained sound began at 0.15 s, the moment of the callback, so after two frames it has
    // played 0.10 s and needs one more.
    frames(2);
    EXPECT_EQ(sfx().getState(chained), State::Playing);
    frames(1);
    EXPECT_EQ(sfx().getState(chained), State::Error);
}

TEST_F(SoundEffectsTest, NoTimePassesWhileTheFrameLoopIsStopped) {
    const int id = sfx().play(kDecision);
    Director::instance().stopAnimation();
    // These steps would add up to 0.5 s, but none of it may reach the sound, which still needs its
    // full three frames after the restart.
    frames(10);
    EXPECT_EQ(sfx().getState(id), State::Playing);
    Director::instance().startAnimation();
    frames(3);
    EXPECT_EQ(sfx().getState(id), State::Error);
}

TEST_F(SoundEffectsTest, PreloadReadsGoodFiles) {
    EXPECT_TRUE(sfx().preload(kDecision));
    // A path that already includes the content root must work as well as one relative to the
    // package.
    EXPECT_TRUE(sfx().preload(fixtures::committedContentRoot() + "package/" + kCancel));
    // The log records playback, so preloading leaves it empty.
    EXPECT_TRUE(sfx().log().empty());
}

TEST_F(SoundEffectsTest, SoundsStillEndAfterTheDirectorIsReset) {
    // Makes the service hook into the Director before the reset. The service itself is not reset,
    // so the next play has to get it hooked in again, or the new sound would never end.
    sfx().play(kDecision);
    Director::instance().reset();  // drops every frame-end hook
    const int id = sfx().play(kDecision);
    frames(3);
    EXPECT_EQ(sfx().getState(id), State::Error);
}

}  // namespace
