/*
 * Drives the audio kit through its public calls and checks positions, volumes, links between
 * objects and the event log, with no real time involved. Sounds are opened as streams, and
 * AudioKit::update(dt) moves the kit's clock and the playing streams by dt seconds, so expected
 * positions are plain arithmetic in frames of 44100 per second. The kit is one global state: the
 * fixture sets up the sample package and starts the kit before each test, then shuts it down and
 * releases the package. Streams, mixers, buses and effects are handles that turn empty once their
 * object is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/AudioKit.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/platform/OggPatch.h"
#include "tests/platform/PackageFiles.h"

using namespace pf;

namespace {

// Lengths of the committed sample sounds, in kit frames (44100 per second).
constexpr int kDecisionFrames = 6615;       // 0.15 s at 44100 Hz
constexpr int kSaveCompleteFrames = 26460;  // 0.60 s at 44100 Hz
// The file holds 4.0 * 22050 = 88200 frames of its own; converted to kit frames that doubles to
// 176400.
constexpr int kFieldFrames = 176400;        // 4.0 s at 22050 Hz

const char* const kDecisionOgg = "SYSTEM/sound/decision.ogg";
const char* const kDecisionMp3 = "SYSTEM/sound/decision.mp3";
const char* const kSaveCompleteOgg = "SYSTEM/sound/save_complete.ogg";
const char* const kFieldOgg = "sound/bgm/field.ogg";

// Gives the path on disk of a packaged sound, for tests that read its bytes or open it without the
// search paths.
std::string packagedPath(const std::string& name) { return fixtures::committedContentRoot() + "package/" + name; }

// Reads in binary mode, so the bytes can be cut or patched at exact offsets. A file that cannot be
// opened gives an empty string.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces what was in the file. The temporary stream is closed on return, so the kit can open the
// file at once.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs each test against a freshly started kit, with the committed sample package in place.
class AudioKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The package comes first, so that asset names can be resolved once the kit runs.
        fixtures::usePackageUnder(fixtures::committedContentRoot());
        ASSERT_TRUE(AudioKit::start(&activity_));
    }

    void TearDown() override {
        // Takes down in the reverse order of SetUp(): the kit stops before the package its streams
        // came from is released.
        AudioKit::shutdown();
        fixtures::releasePackage();
    }

    // Opens a packaged sound. A failure is recorded but does not end the test, which then goes on
    // with an empty handle.
    static AudioStream open(const std::string& asset) {
        AudioStream stream = AudioKit::openStream(asset, StreamSource::Asset);
        EXPECT_TRUE(stream) << asset;
        return stream;
    }

    // Makes several equal updates, for tests that need the state after separate steps. One update
    // of the summed time is a different case, covered by the long-update test.
    static void run(int updates, float dt) {
        for (int i = 0; i < updates; ++i) AudioKit::update(dt);
    }

    // Only its address matters: it is the pointer handed to AudioKit::start() and compared in the
    // life cycle test.
    int activity_ = 0;
};

// ---- opening ----

TEST_F(AudioKitTest, LengthsAreInFramesAt44100WhateverTheFileRate) {
    struct Case {
        const char* asset;
        int frames;
    };
    // field.ogg is the case that shows the conversion, as its own rate is 22050. A new stream's
    // loop region spans the whole sound.
    for (const Case& c : std::vector<Case>{{kDecisionOgg, kDecisionFrames},
                                           {kDecisionMp3, kDecisionFrames},
                                           {"SYSTEM/sound/save_complete.mp3", kSaveCompleteFrames},
                                           {kFieldOgg, kFieldFrames}}) {
        AudioStream stream = open(c.asset);
        EXPECT_EQ(stream.length(), c.frames) << c.asset;
        EXPECT_EQ(stream.loopStart(), 0) << c.asset;
        EXPECT_EQ(stream.loopEnd(), c.frames) << c.asset;
        EXPECT_EQ(stream.name(), c.asset);
    }
}

// A full path works with either source, while a package-relative name needs StreamSource::Asset,
// which searches the package.
TEST_F(AudioKitTest, FilePathsAreUsedAsTheyAreAndAssetsGoThroughTheSearchPaths) {
    EXPECT_TRUE(AudioKit::openStream(packagedPath(kFieldOgg), StreamSource::File));
    EXPECT_TRUE(AudioKit::openStream(packagedPath(kFieldOgg), StreamSource::Asset));
    EXPECT_TRUE(AudioKit::openStream(kFieldOgg, StreamSource::Asset));
    EXPECT_FALSE(AudioKit::openStream(kFieldOgg, StreamSource::File));  // not below the working folder
}

TEST_F(AudioKitTest, BadFilesGiveNoStreamAndLeaveOtherSoundsAlone) {
    const std::string dir = testenv::makeTempDir("audio-kit");
    const std::string ogg = readBytes(packagedPath(kFieldOgg));
    const std::string mp3 = readBytes(packagedPath(kDecisionMp3));
    writeBytes(dir + "empty.ogg", "");
    writeBytes(dir + "text.ogg", "this is not a sound\n");
    // 30 bytes end just inside the first Ogg page, so not even the first header packet is whole.
    writeBytes(dir + "ogg_headers_cut.ogg", ogg.substr(0, 30));
    writeBytes(dir + "ogg_no_audio_page.ogg", ogg.substr(0, 3000));
    writeBytes(dir + "mp3_header_only.mp3", mp3.substr(0, 4));
    // The length is given because the last sync byte is zero and would otherwise be lost as the
    // string's terminator. The four bytes look like the start of an MP3 frame, but no valid audio
    // follows.
    writeBytes(dir + "sync_then_garbage.mp3", std::string("\xff\xfb\x90\x00", 4) + std::string(400, 'x'));
    std::filesystem::create_directory(dir + "folder.ogg");

    // This sound plays throughout, to show that failed opens do not disturb it.
    AudioStream music = open(kFieldOgg);
    music.play();
    for (const char* name : {"missing.ogg", "empty.ogg", "text.ogg", "ogg_headers_cut.ogg", "ogg_no_audio_page.ogg",
                             "mp3_header_only.mp3", "sync_then_garbage.mp3", "folder.ogg"}) {
        // Cleared for each name, so the message found below comes from this file's attempts.
        Log::clear();
        EXPECT_FALSE(AudioKit::openStream(dir + name, StreamSource::File)) << name;
        EXPECT_FALSE(AudioKit::openStream(dir + name, StreamSource::Asset)) << name;
        EXPECT_TRUE(Log::contains("audio kit: cannot open " + dir + name)) << name;
        AudioKit::update(0.25f);
    }
    EXPECT_TRUE(music.isPlaying());
    // One update of 0.25 s, or 11025 frames, was made for each of the eight names: 88200 frames,
    // half of field.ogg.
    EXPECT_EQ(music.playPosition(), 8 * 11025);
    std::filesystem::remove_all(dir);
}

// field.ogg runs at 22050 Hz, so each of its frames is two kit frames.
TEST_F(AudioKitTest, HeadersClaimingLengthsOrRatesBeyondRangeAreNotAudio) {
    const std::string dir = testenv::makeTempDir("audio-kit");
    const std::string ogg = readBytes(packagedPath(kFieldOgg));
    // Doubling 0x3FFFFFFF gives 0x7FFFFFFE, which still fits an int, while 0x40000000 doubles to
    // 0x80000000, one past the largest int. The rate of 3000000000 is likewise beyond an int's
    // 2147483647.
    const struct {
        const char* name;
        std::string bytes;
        int length;  // 0: refused
    } cases[] = {
        {"largest.ogg", fixtures::withLastGranule(ogg, 0x3FFFFFFF), 0x7FFFFFFE},
        {"one_frame_too_long.ogg", fixtures::withLastGranule(ogg, 0x40000000), 0},
        {"ages_long.ogg", fixtures::withLastGranule(ogg, std::uint64_t{1} << 62), 0},
        {"rate_beyond_int.ogg", fixtures::withSampleRate(ogg, 3'000'000'000u), 0},
    };
    for (const auto& c : cases) {
        Log::clear();
        writeBytes(dir + c.name, c.bytes);
        AudioStream stream = AudioKit::openStream(dir + c.name, StreamSource::File);
        // A refused file gives an empty handle, whose length reads 0, so one comparison covers
        // both outcomes.
        EXPECT_EQ(stream.length(), c.length) << c.name;
        // The log has to agree with the result: a message for each refusal and none for the file
        // that opens.
        EXPECT_EQ(Log::contains("audio kit: cannot open " + dir + c.name), c.length == 0) << c.name;
    }
    std::filesystem::remove_all(dir);
}

TEST_F(AudioKitTest, AFileCutInItsAudioPlaysThePartThatIsThere) {
    const std::string dir = testenv::makeTempDir("audio-kit");
    const std::string ogg = readBytes(packagedPath(kFieldOgg));
    const std::string mp3 = readBytes(packagedPath("SYSTEM/sound/save_complete.mp3"));
    // Cut far enough in to keep the headers and some audio. How many frames survive depends on
    // where the cut falls, so the length is only checked to lie between 0 and the full one.
    writeBytes(dir + "cut.ogg", ogg.substr(0, ogg.size() * 4 / 5));
    writeBytes(dir + "cut.mp3", mp3.substr(0, mp3.size() / 2));

    struct Case {
        const char* name;
        int fullLength;
    };
    for (const Case& c : std::vector<Case>{{"cut.ogg", kFieldFrames}, {"cut.mp3", kSaveCompleteFrames}}) {
        AudioStream stream = AudioKit::openStream(dir + c.name, StreamSource::File);
        // Ends the test on an empty handle, whose length of 0 would only repeat the failure.
        ASSERT_TRUE(stream) << c.name;
        EXPECT_GT(stream.length(), 0) << c.name;
        EXPECT_LT(stream.length(), c.fullLength) << c.name;
    }
    std::filesystem::remove_all(dir);
}

// ---- life cycle ----

TEST_F(AudioKitTest, StartKeepsTheActivityAndASecondStartChangesNothing) {
    AudioStream stream = open(kFieldOgg);
    int otherActivity = 0;
    // A second start still reports success, but the first activity pointer is kept and the open
    // stream stays valid.
    EXPECT_TRUE(AudioKit::start(&otherActivity));
    EXPECT_EQ(AudioKit::activity(), &activity_);
    EXPECT_TRUE(stream);
}

TEST_F(AudioKitTest, ShutDownTwiceAndCallsAfterItAreHarmless) {
    AudioStream stream = open(kFieldOgg);
    AudioMixer mixer = AudioKit::createMixer("bgm");
    AudioBus bus = AudioKit::createBus();
    AudioEffect effect = AudioKit::createEffect(EffectKind::Distortion);
    // Left playing, so that shutdown has a sound to stop and log.
    stream.play();

    AudioKit::shutdown();
    // The second shutdown finds nothing running and has to leave the log as it was, since its last
    // entry is read next.
    AudioKit::shutdown();
    EXPECT_FALSE(AudioKit::isRunning());
    EXPECT_EQ(AudioKit::log().back().event, AudioEvent::Stopped);  // the playing stream

    // Kept handles are empty now; using them, and the kit, does nothing.
    EXPECT_FALSE(stream);
    EXPECT_FALSE(mixer);
    EXPECT_FALSE(bus);
    EXPECT_FALSE(effect);
    stream.play();
    stream.setVolume(0.5f);
    mixer.setPaused(true);
    bus.addEffect(effect);
    // Setters on an empty handle do nothing; setParam also reports false, as it does for a value
    // it refuses.
    EXPECT_FALSE(effect.setParam(EffectParam::DistortionDrive, 5));
    AudioKit::destroyStream(stream);
    AudioKit::destroyMixer(mixer);
    AudioKit::update(1.0f);
    AudioKit::suspend();
    AudioKit::resume();
    EXPECT_FALSE(stream.isPlaying());
    // An empty handle answers queries with zero or false rather than with a new stream's defaults.
    EXPECT_EQ(stream.volume(), 0.0f);
    EXPECT_FALSE(AudioKit::masterMixer());
    // A kit that is not running hands out empty handles from its open and create calls, even for a
    // valid asset.
    EXPECT_FALSE(AudioKit::openStream(kFieldOgg, StreamSource::Asset));
    EXPECT_FALSE(AudioKit::createMixer("se"));
    EXPECT_FALSE(AudioKit::createEffect(EffectKind::BiquadFilter));
    EXPECT_FALSE(AudioKit::createBus());

    // A restarted kit never hands an old handle a new object.
    ASSERT_TRUE(AudioKit::start(&activity_));
    AudioStream fresh = open(kFieldOgg);
    EXPECT_TRUE(fresh);
    EXPECT_FALSE(stream);
    // The earlier play and stop entries are gone after the restart, and opening a stream adds
    // none.
    EXPECT_TRUE(AudioKit::log().empty());
}

// ---- the virtual clock ----

TEST_F(AudioKitTest, PositionMovesByElapsedTimeTimesSpeed) {
    struct Case {
        float speed;
        int updates;  // of 0.25 s
        int position;
    };
    // Position is time * speed * 44100. The last case gives 0.25 * 1.5 * 44100 = 16537.5, and the
    // half frame is dropped.
    for (const Case& c : std::vector<Case>{{1.0f, 4, 44100}, {2.0f, 2, 44100}, {0.5f, 2, 11025}, {1.5f, 1, 16537}}) {
        AudioStream stream = open(kFieldOgg);
        stream.setSpeed(c.speed);
        stream.play();
        run(c.updates, 0.25f);
        EXPECT_EQ(stream.playPosition(), c.position) << "speed " << c.speed;
        AudioKit::destroyStream(stream);
    }
    // The clock counts updates whatever the streams' speeds: nine updates make 2.25 s over the
    // four cases.
    EXPECT_DOUBLE_EQ(AudioKit::clock(), 0.25 * (4 + 2 + 2 + 1));
}

TEST_F(AudioKitTest, OnlyPlayingStreamsMove) {
    AudioStream idle = open(kFieldOgg);
    AudioStream paused = open(kFieldOgg);
    paused.play();
    paused.setPaused(true);
    // A play position can be set on a sound that was never started, and updates leave it there.
    idle.setPlayPosition(1000);
    AudioKit::update(0.5f);
    AudioKit::update(0.0f);
    // Zero and negative times are ignored by the clock too, which is why it still reads 0.5 below.
    AudioKit::update(-1.0f);
    EXPECT_EQ(idle.playPosition(), 1000);
    EXPECT_EQ(paused.playPosition(), 0);
    EXPECT_DOUBLE_EQ(AudioKit::clock(), 0.5);
}

TEST_F(AudioKitTest, LoopRegionWrapsCountsDownThenPlaysToTheEnd) {
    AudioStream stream = open(kFieldOgg);  // 176400 frames; one update of 0.25 s is 11025
    stream.setLoop(44100, 88200);
    // The count is the number of jumps back, so with 2 the region is heard three times before the
    // sound plays on.
    stream.setLoopCount(2);
    stream.play();
    struct Step {
        int updates;
        int position;
        int loopsRemaining;
        bool playing;
    };
    for (const Step& s : std::vector<Step>{{4, 44100, 2, true},
                                           {4, 44100, 1, true},   // reached 88200: back to 44100
                                           {2, 66150, 1, true},
                                           {2, 44100, 0, true},
                                           {4, 88200, 0, true},   // no pass left: plays on
                                           {7, 165375, 0, true},
                                           {1, 0, 2, false}}) {   // reached 176400: ended
        run(s.updates, 0.25f);
        EXPECT_EQ(stream.playPosition(), s.position);
        EXPECT_EQ(stream.loopsRemaining(), s.loopsRemaining);
        EXPECT_EQ(stream.isPlaying(), s.playing);
    }
    EXPECT_EQ(AudioKit::log().back().event, AudioEvent::Finished);
    // 24 updates of 0.25 s make 6.0 s: 4 s for the sound itself and 1 s for each of the two
    // repeats.
    EXPECT_DOUBLE_EQ(AudioKit::log().back().time, 6.0);
}

TEST_F(AudioKitTest, LongUpdatesWrapWholePassesAtOnce) {
    struct Case {
        int loopCount;
        float dt;
        int position;
        int loopsRemaining;
        bool playing;
    };
    // Loop region 44100..88200 (1 s): the first pass reaches its end after 2 s, each further one after 1 s.
    // With 3 loops the last pass starts at 4 s and runs on to the end at 7 s.
    for (const Case& c : std::vector<Case>{{-1, 100.25f, 55125, -1, true},
                                           {3, 3.5f, 66150, 1, true},
                                           {3, 4.5f, 66150, 0, true},
                                           {3, 6.75f, 165375, 0, true},
                                           {3, 7.0f, 0, 3, false}}) {
        AudioStream stream = open(kFieldOgg);
        stream.setLoop(44100, 88200);
        stream.setLoopCount(c.loopCount);
        stream.play();
        // One update has to carry the sound across several loop ends. With 3.5 s it jumps at 2 s
        // and 3 s, leaving one loop and half a second: 44100 + 22050 = 66150.
        AudioKit::update(c.dt);
        EXPECT_EQ(stream.playPosition(), c.position) << c.loopCount << " loops, " << c.dt << " s";
        EXPECT_EQ(stream.loopsRemaining(), c.loopsRemaining) << c.loopCount << " loops, " << c.dt << " s";
        EXPECT_EQ(stream.isPlaying(), c.playing) << c.loopCount << " loops, " << c.dt << " s";
        AudioKit::destroyStream(stream);
    }
}

TEST_F(AudioKitTest, LoopSettingsAreClampedAndEmptyRegionsRefused) {
    AudioStream stream = open(kDecisionOgg);
    struct Case {
        int start, end;
        int expectedStart, expectedEnd;
    };
    // Bounds are clamped to 0 and the length before the region is taken. The cases share one
    // stream, so the refused ones also show that the whole-sound region set before them is still
    // in force.
    for (const Case& c : std::vector<Case>{{100, 200, 100, 200},
                                           {-50, 99999, 0, kDecisionFrames},
                                           {300, 300, 0, kDecisionFrames},   // empty: refused
                                           {500, 400, 0, kDecisionFrames}}) {  // reversed: refused
        stream.setLoop(c.start, c.end);
        EXPECT_EQ(stream.loopStart(), c.expectedStart) << c.start << ".." << c.end;
        EXPECT_EQ(stream.loopEnd(), c.expectedEnd) << c.start << ".." << c.end;
    }
    // Any negative count given here becomes -1, the value for endless looping.
    stream.setLoopCount(-7);
    EXPECT_EQ(stream.loopCount(), -1);
    stream.setPlayPosition(-10);
    EXPECT_EQ(stream.playPosition(), 0);
    stream.setPlayPosition(kDecisionFrames + 10);
    // The length itself is an allowed position, one past the last frame.
    EXPECT_EQ(stream.playPosition(), kDecisionFrames);
}

TEST_F(AudioKitTest, PlayStopAndPauseFollowTheirRules) {
    AudioStream stream = open(kFieldOgg);
    stream.setVolume(0.5f);
    stream.setLoopCount(3);
    stream.play();
    AudioKit::update(0.25f);
    stream.play();  // already playing: no restart
    EXPECT_EQ(stream.playPosition(), 11025);

    // Pausing makes isPlaying() false but keeps the position, unlike stop(), which also returns it
    // to 0.
    stream.setPaused(true);
    EXPECT_FALSE(stream.isPlaying());
    EXPECT_TRUE(stream.isPaused());
    AudioKit::update(0.25f);
    EXPECT_EQ(stream.playPosition(), 11025);
    stream.play();  // resumes where it was
    EXPECT_TRUE(stream.isPlaying());
    AudioKit::update(0.25f);
    EXPECT_EQ(stream.playPosition(), 22050);

    stream.stop();
    EXPECT_FALSE(stream.isPlaying());
    EXPECT_EQ(stream.playPosition(), 0);
    stream.setPaused(true);  // not started: nothing to pause
    EXPECT_FALSE(stream.isPaused());
    stream.setPlayPosition(5000);
    stream.play();  // a stopped sound starts at its play position
    AudioKit::update(0.25f);
    // 5000 + 11025: stop() had reset the position, and play() starts from the one set since.
    EXPECT_EQ(stream.playPosition(), 16025);

    struct Expected {
        AudioEvent event;
        double time;
    };
    // Calls that change nothing leave no entry: neither the second play() nor the setPaused() on
    // the stopped sound appears. The clock runs on while the sound is paused, so the resume is
    // logged at 0.5.
    const std::vector<Expected> expected = {{AudioEvent::Played, 0},    {AudioEvent::Paused, 0.25},
                                            {AudioEvent::Played, 0.5},  {AudioEvent::Stopped, 0.75},
                                            {AudioEvent::Played, 0.75}};
    // The sizes must match before the loop indexes the log by the expected entries.
    ASSERT_EQ(AudioKit::log().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const AudioLogEntry& entry = AudioKit::log()[i];
        EXPECT_EQ(entry.event, expected[i].event) << i;
        EXPECT_DOUBLE_EQ(entry.time, expected[i].time) << i;
        EXPECT_EQ(entry.name, kFieldOgg) << i;
        EXPECT_FLOAT_EQ(entry.volume, 0.5f) << i;
        EXPECT_EQ(entry.loopCount, 3) << i;
    }
}

TEST_F(AudioKitTest, SettingsAreKeptWithinTheirRanges) {
    AudioStream stream = open(kFieldOgg);
    struct VolumeCase {
        float given, kept;
    };
    // Volume is kept in 0..1 and pan, below, in -1..1. NaN has no nearest bound and becomes 0 for
    // both.
    for (const VolumeCase& c : std::vector<VolumeCase>{{0.3f, 0.3f}, {-0.5f, 0}, {1.5f, 1}, {NAN, 0}}) {
        stream.setVolume(c.given);
        EXPECT_FLOAT_EQ(stream.volume(), c.kept) << c.given;
    }
    for (const VolumeCase& c : std::vector<VolumeCase>{{-0.25f, -0.25f}, {-3, -1}, {3, 1}, {NAN, 0}}) {
        stream.setPan(c.given);
        EXPECT_FLOAT_EQ(stream.pan(), c.kept) << c.given;
    }
    // Set away from the normal speed of 1, so a refused value that reset the speed would show.
    // Speeds that are zero, negative or not finite are refused, not clamped.
    stream.setSpeed(2);
    for (float refused : {0.0f, -1.0f, NAN, INFINITY}) {
        stream.setSpeed(refused);
        EXPECT_FLOAT_EQ(stream.speed(), 2) << refused;
    }
    stream.setPitchShift(-3.5f);
    EXPECT_FLOAT_EQ(stream.pitchShift(), -3.5f);
    EXPECT_EQ(stream.panMatrix(), PanMatrix());
    const PanMatrix swapped{0, 1, 1, 0};
    stream.setPanMatrix(swapped);
    EXPECT_EQ(stream.panMatrix(), swapped);
}

// ---- chained sounds ----

TEST_F(AudioKitTest, AFinishedSoundStartsItsNextSoundWithTheRestOfTheUpdate) {
    struct Case {
        bool nextOpenedFirst;  // whether the next sound is stepped before or after the first one
        int nextStart;
    };
    // Both opening orders are tried because the result must not depend on which stream the kit
    // reaches first within an update.
    for (const Case& c : std::vector<Case>{{false, 0}, {true, 0}, {false, 1000}, {true, 1000}}) {
        AudioStream next = c.nextOpenedFirst ? open(kSaveCompleteOgg) : AudioStream();
        AudioStream first = open(kDecisionOgg);  // 0.15 s
        if (!c.nextOpenedFirst) next = open(kSaveCompleteOgg);
        next.setPlayPosition(c.nextStart);
        first.setNextSound(next);
        first.play();
        AudioKit::update(0.25f);
        EXPECT_FALSE(first.isPlaying());
        EXPECT_TRUE(next.isPlaying());
        // The update is 11025 frames and the first sound uses 6615, so the next one moves 4410
        // from its own start, to 4410 or 5410. A full step on top would show as 11025 more.
        EXPECT_EQ(next.playPosition(), c.nextStart + 11025 - kDecisionFrames) << c.nextOpenedFirst;
        AudioKit::destroyStream(first);
        AudioKit::destroyStream(next);
    }
}

TEST_F(AudioKitTest, ANextSoundAlreadyPlayingIsLeftAlone) {
    AudioStream first = open(kDecisionOgg);
    AudioStream next = open(kFieldOgg);
    first.setNextSound(next);
    next.play();
    first.play();
    AudioKit::update(0.25f);
    // It moves by its own update alone; the time left over from the first sound is not added.
    EXPECT_EQ(next.playPosition(), 11025);
    int plays = 0;
    for (const AudioLogEntry& entry : AudioKit::log()) plays += entry.event == AudioEvent::Played;
    // The two entries come from the explicit play() calls, so the chain did not start the sound
    // again.
    EXPECT_EQ(plays, 2);
}

TEST_F(AudioKitTest, AChainBackToASoundAlreadyMovedWaitsForTheNextUpdate) {
    AudioStream a = open(kDecisionOgg);
    AudioStream b = open(kDecisionMp3);
    a.setNextSound(b);
    b.setNextSound(a);
    a.play();
    // A stream moves once per update. Without that rule two short sounds chained to each other
    // would keep passing the rest of a long update back and forth.
    AudioKit::update(1.0f);  // a ends, b takes the rest and ends, a starts again
    EXPECT_TRUE(a.isPlaying());
    EXPECT_EQ(a.playPosition(), 0);
    EXPECT_FALSE(b.isPlaying());
    AudioKit::update(0.1f);
    EXPECT_EQ(a.playPosition(), 4410);
}

TEST_F(AudioKitTest, DestroyingTheNextSoundUnchainsIt) {
    AudioStream first = open(kDecisionOgg);
    AudioStream next = open(kFieldOgg);
    first.setNextSound(next);
    EXPECT_EQ(first.nextSound(), next);
    next.play();
    AudioKit::destroyStream(next);
    // Destroying a playing sound counts as stopping it and is logged as such.
    EXPECT_EQ(AudioKit::log().back().event, AudioEvent::Stopped);
    EXPECT_FALSE(first.nextSound());
    first.play();
    // 0.25 s outlasts the 0.15 s sound, so its end is reached with the link already gone.
    AudioKit::update(0.25f);
    EXPECT_FALSE(first.isPlaying());
}

// ---- mixers ----

TEST_F(AudioKitTest, MixerVolumesMultiplyDownTheChain) {
    AudioMixer music = AudioKit::createMixer("bgm");
    AudioMixer stems = AudioKit::createMixer("stems", music);
    AudioStream stream = open(kFieldOgg);
    stream.setMixer(stems);
    // A mixer created without a parent hangs below the master mixer.
    EXPECT_EQ(music.parent(), AudioKit::masterMixer());
    EXPECT_EQ(stems.name(), "stems");

    struct Case {
        float master, music, stems, sound, effective;
    };
    // The effective volume is the product of the sound's own volume and those of the mixers up to
    // the master: 0.5 four times over gives 0.0625. One mixer at 0 silences what is below it.
    for (const Case& c : std::vector<Case>{{1, 1, 1, 1, 1},
                                           {1, 0.5f, 0.5f, 1, 0.25f},
                                           {0.5f, 0.5f, 0.5f, 0.5f, 0.0625f},
                                           {1, 0, 1, 1, 0},
                                           {1, 2, 1, 1, 1}}) {  // above 1 is kept at 1
        AudioKit::masterMixer().setVolume(c.master);
        music.setVolume(c.music);
        stems.setVolume(c.stems);
        stream.setVolume(c.sound);
        EXPECT_FLOAT_EQ(stream.effectiveVolume(), c.effective);
    }
    // A mixer's effective volume covers itself and the mixers above it. Here all are at 1, as the
    // 2 given to music was clamped.
    EXPECT_FLOAT_EQ(stems.effectiveVolume(), 1);
}

TEST_F(AudioKitTest, APausedMixerHoldsEverySoundBelowIt) {
    AudioMixer music = AudioKit::createMixer("bgm");
    AudioMixer stems = AudioKit::createMixer("stems", music);
    AudioStream below = open(kFieldOgg);
    AudioStream beside = open(kFieldOgg);
    below.setMixer(stems);
    below.play();
    beside.play();

    music.setPaused(true);
    // Being held is worked out from the parents; the child's own flag stays false, so releasing
    // music alone is enough to free it.
    EXPECT_TRUE(stems.isEffectivelyPaused());
    EXPECT_FALSE(stems.isPaused());
    AudioKit::update(0.25f);
    EXPECT_EQ(below.playPosition(), 0);
    EXPECT_TRUE(below.isPlaying());  // its own state is untouched
    EXPECT_EQ(beside.playPosition(), 11025);

    music.setPaused(false);
    AudioKit::update(0.25f);
    // The held 0.25 s is not made up afterwards: only the update after the release counts.
    EXPECT_EQ(below.playPosition(), 11025);
}

TEST_F(AudioKitTest, DestroyingAMixerHandsItsSoundsAndChildrenToItsParent) {
    AudioMixer music = AudioKit::createMixer("bgm");
    AudioMixer stems = AudioKit::createMixer("stems", music);
    AudioStream stream = open(kFieldOgg);
    stream.setMixer(music);
    AudioKit::destroyMixer(music);
    EXPECT_FALSE(music);
    // Children move up one level, so no mixer or sound is left pointing at the destroyed one.
    EXPECT_EQ(stems.parent(), AudioKit::masterMixer());
    EXPECT_EQ(stream.mixer(), AudioKit::masterMixer());
    // The master mixer cannot be destroyed. It is the last parent for sounds and mixers, so the
    // request is ignored.
    AudioKit::destroyMixer(AudioKit::masterMixer());
    EXPECT_TRUE(AudioKit::masterMixer());
}

TEST_F(AudioKitTest, SuspendFreezesEverything) {
    AudioStream music = open(kFieldOgg);
    AudioStream jingle = open(kDecisionOgg);
    music.play();
    jingle.play();
    AudioKit::update(0.1f);
    AudioKit::suspend();
    AudioKit::suspend();
    // Ignored as a whole: neither the streams nor the clock move, though 5 s would have ended both
    // sounds.
    AudioKit::update(5.0f);
    EXPECT_EQ(music.playPosition(), 4410);
    EXPECT_TRUE(jingle.isPlaying());
    // The clock adds up the float time as a double, and 0.1f widened is not the double 0.1, so the
    // expected value takes the same route.
    EXPECT_DOUBLE_EQ(AudioKit::clock(), static_cast<double>(0.1f));

    AudioKit::resume();
    AudioKit::update(0.1f);
    EXPECT_EQ(music.playPosition(), 8820);
    EXPECT_FALSE(jingle.isPlaying());  // 0.15 s long

    std::vector<AudioEvent> kitEvents;
    for (const AudioLogEntry& entry : AudioKit::log())
        if (entry.name.empty()) kitEvents.push_back(entry.event);
    // Entries for the kit itself carry no sound name, which is how they are picked out. The second
    // suspend() changed nothing and added no entry.
    EXPECT_EQ(kitEvents, (std::vector<AudioEvent>{AudioEvent::KitSuspended, AudioEvent::KitResumed}));
}

// ---- effects and buses ----

TEST_F(AudioKitTest, EffectsStartWithTheirKindsDefaults) {
    struct Case {
        EffectKind kind;
        EffectParam param;
        float value;
    };
    for (const Case& c : std::vector<Case>{{EffectKind::BiquadFilter, EffectParam::FilterType, 0},
                                           {EffectKind::BiquadFilter, EffectParam::FilterFrequency, 1000},
                                           {EffectKind::BiquadFilter, EffectParam::FilterQ, 0.7071f},
                                           {EffectKind::BiquadFilter, EffectParam::FilterGain, 0},
                                           {EffectKind::BitCrusher, EffectParam::CrushBits, 8},
                                           {EffectKind::BitCrusher, EffectParam::CrushHoldMs, 0},
                                           {EffectKind::RingModulator, EffectParam::RingFrequency, 440},
                                           {EffectKind::RingModulator, EffectParam::RingMix, 1},
                                           {EffectKind::Distortion, EffectParam::DistortionDrive, 10},
                                           {EffectKind::Distortion, EffectParam::DistortionMix, 1}}) {
        AudioEffect effect = AudioKit::createEffect(c.kind);
        EXPECT_EQ(effect.kind(), c.kind);
        EXPECT_FLOAT_EQ(effect.param(c.param), c.value) << static_cast<int>(c.param);
    }
    // The numeric values are fixed as well as the names, so reordering the kinds fails here.
    EXPECT_EQ(static_cast<int>(EffectKind::BiquadFilter), 0);
    EXPECT_EQ(static_cast<int>(EffectKind::BitCrusher), 1);
    EXPECT_EQ(static_cast<int>(EffectKind::RingModulator), 2);
    EXPECT_EQ(static_cast<int>(EffectKind::Distortion), 3);
}

TEST_F(AudioKitTest, EffectParametersAreClampedAndOnlyOfTheirKind) {
    struct Case {
        EffectKind kind;
        EffectParam param;
        float given;
        bool accepted;
        float kept;
    };
    // Finite values are clamped to the parameter's range, and the filter type is also rounded: 2.6
    // becomes 3 and 9 becomes 6. NaN is refused and leaves the default, while a parameter of
    // another kind is refused and reads 0.
    for (const Case& c : std::vector<Case>{{EffectKind::BiquadFilter, EffectParam::FilterFrequency, 250, true, 250},
                                           {EffectKind::BiquadFilter, EffectParam::FilterFrequency, 1e6f, true, 20000},
                                           {EffectKind::BiquadFilter, EffectParam::FilterType, 2.6f, true, 3},
                                           {EffectKind::BiquadFilter, EffectParam::FilterType, 9, true, 6},
                                           {EffectKind::BitCrusher, EffectParam::CrushBits, 0, true, 1},
                                           {EffectKind::RingModulator, EffectParam::RingMix, 0.25f, true, 0.25f},
                                           {EffectKind::Distortion, EffectParam::DistortionDrive, NAN, false, 10},
                                           {EffectKind::Distortion, EffectParam::FilterQ, 3, false, 0},
                                           {EffectKind::BitCrusher, EffectParam::RingFrequency, 3, false, 0}}) {
        AudioEffect effect = AudioKit::createEffect(c.kind);
        EXPECT_EQ(effect.setParam(c.param, c.given), c.accepted) << static_cast<int>(c.param) << " " << c.given;
        EXPECT_FLOAT_EQ(effect.param(c.param), c.kept) << static_cast<int>(c.param) << " " << c.given;
    }
}

TEST_F(AudioKitTest, BusesKeepTheirEffectsInOrderAndAnEffectOnOneBusAtMost) {
    AudioBus bus = AudioKit::createBus();
    AudioBus other = AudioKit::createBus();
    AudioEffect filter = AudioKit::createEffect(EffectKind::BiquadFilter);
    AudioEffect ring = AudioKit::createEffect(EffectKind::RingModulator);
    AudioEffect crusher = AudioKit::createEffect(EffectKind::BitCrusher);
    bus.addEffect(filter);
    bus.addEffect(ring);
    bus.addEffect(crusher);
    EXPECT_EQ(bus.effects(), (std::vector<AudioEffect>{filter, ring, crusher}));

    // Adding an effect that sits on another bus takes it off that one first; the order of those
    // left behind is kept.
    other.addEffect(ring);  // moves
    EXPECT_EQ(bus.effects(), (std::vector<AudioEffect>{filter, crusher}));
    EXPECT_EQ(ring.bus(), other);
    bus.removeEffect(ring);  // not on this bus
    // Removing through the wrong bus has no effect, so ring stays on other.
    EXPECT_EQ(other.effects(), std::vector<AudioEffect>{ring});

    // A destroyed effect also leaves its bus, so the list never holds an empty handle for it.
    AudioKit::destroyEffect(filter);
    EXPECT_EQ(bus.effects(), std::vector<AudioEffect>{crusher});
    bus.removeAllEffects();
    EXPECT_TRUE(bus.effects().empty());
    // Taken off its bus, an effect has an empty bus handle and can be added again.
    EXPECT_FALSE(crusher.bus());
}

TEST_F(AudioKitTest, DestroyingABusTakesItsSoundsOffItAndKeepsItsEffects) {
    AudioStream stream = open(kFieldOgg);
    AudioBus bus = AudioKit::createBus();
    AudioEffect distortion = AudioKit::createEffect(EffectKind::Distortion);
    bus.addEffect(distortion);
    stream.setBus(bus);
    EXPECT_EQ(stream.bus(), bus);

    AudioKit::destroyBus(bus);
    EXPECT_FALSE(stream.bus());
    // A bus does not own its effects: they outlive it and just lose their link to it.
    EXPECT_TRUE(distortion);
    EXPECT_FALSE(distortion.bus());
    // An empty bus is a valid argument and means that the sound is on no bus.
    stream.setBus(AudioBus());
    EXPECT_FALSE(stream.bus());
}

}  // namespace
