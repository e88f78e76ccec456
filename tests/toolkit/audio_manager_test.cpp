/*
 * Plays keyed sound effects, fades and music playlists through the real managers and checks what
 * reaches the sound engine, the audio kit and the log. One fixture serves both suites: it lays out
 * the sound files, starts the kit and holds the two managers until the test ends. Tests make time
 * pass by stepping the director, so durations are counted in frames. Many checks read a manager's
 * map or flag beside the engine's state, because the two can differ: a key can outlast the sound
 * it names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/audio/AudioKit.h"
#include "platform/audio/SoundEffects.h"
#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/support/TestEnv.h"
#include "toolkit/AudioManager.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/Playback.h"

using State = pf::SoundEffects::State;
using Event = pf::SoundEffects::Event;

namespace {

// One tick at 60 frames a second, so frames(30) is 0.5 s and frames(6) is 0.1 s.
constexpr double kFrame = 1.0 / 60;
const char* const kLongSound = "sound/bgm/field.ogg";  // 4.0 s
const char* const kShortSound = "SYSTEM/sound/cancel.mp3";  // 0.2 s

// The package's sounds, plus an effect folder and a second music track of the test's own.
class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pf::Log::setEcho(false);
        pf::Log::clear();
        pf::Director::instance().reset();
        pf::SoundEffects::instance().reset();
        // Folder names are appended to this path without a separator, so it is expected to end in
        // one.
        extraFolder_ = testenv::makeTempDir("sounds");
        const std::string package = testenv::sourceDir() + "/content/package/";
        std::filesystem::create_directories(extraFolder_ + "sound/effect");
        std::filesystem::create_directories(extraFolder_ + "sound/bgm");
        // The copy has a name the package's effect does not use, so a logged path shows which
        // folder the sound came from.
        std::filesystem::copy_file(package + "SYSTEM/sound/decision.ogg", extraFolder_ + "sound/effect/hit.ogg");
        // A copy of field.ogg has the same length, which lets the playlist tests compare the
        // positions of the two tracks directly.
        std::filesystem::copy_file(package + "sound/bgm/field.ogg", extraFolder_ + "sound/bgm/stem.ogg");
        pf::FileUtils& files = pf::FileUtils::instance();
        files.reset();
        files.setResourceRoot(testenv::sourceDir() + "/content/");
        files.setSearchPaths({"package", extraFolder_});

        // A failed ASSERT leaves SetUp and skips the test body, but TearDown still runs. The
        // manager pointers are still null then, which is why TearDown checks them.
        ASSERT_TRUE(pf::AudioKit::start(&activity_));
        music_ = CAudioManager::getInstance();
        effects_ = AudioManager::getInstance();
        ASSERT_TRUE(music_ && effects_);
        // The fixture takes its own reference to each manager, paired with the release in
        // TearDown, so the pointers stay usable for the whole test.
        music_->retain();
        effects_->retain();
    }

    void TearDown() override {
        // The fixture's references go first, while the director and the kit are still up; the kit
        // is shut down after the director's reset.
        if (effects_) effects_->release();
        if (music_) music_->release();
        pf::Director::instance().reset();
        pf::AudioKit::shutdown();
        pf::SoundEffects::instance().reset();
        pf::FileUtils::instance().reset();
        std::filesystem::remove_all(extraFolder_);
        pf::Log::setEcho(true);
    }

    // Steps one tick at a time instead of one long step, so a fade moves gradually and a callback
    // due on the following tick can be told apart from the end of the fade.
    static void frames(int count, double dt = kFrame) {
        for (int i = 0; i < count; ++i) pf::Director::instance().stepFrame(dt);
    }

    static pf::SoundEffects& engine() { return pf::SoundEffects::instance(); }

    // Searches from the back, since entries for other events may follow the latest play. A sound
    // must have been played before this is called.
    static const pf::SoundEffects::LogEntry& lastPlayed() {
        const auto& log = engine().log();
        const auto found = std::find_if(log.rbegin(), log.rend(), [](const auto& e) { return e.event == Event::Played; });
        EXPECT_NE(found, log.rend());
        return *found;
    }

    // Asks the scheduler itself, while isUpdateScheduled is the manager's own record; the fade
    // tests check that the two agree.
    bool tickScheduled() const {
        return pf::Director::instance().getScheduler().isUpdateScheduled(effects_);
    }

    // Only its address is used, as the pointer the kit is started with.
    int activity_ = 0;
    std::string extraFolder_;
    CAudioManager* music_ = nullptr;
    AudioManager* effects_ = nullptr;
};

using AudioManagerTest = SoundFixture;
using PlaybackTest = SoundFixture;

// ---- kit sounds ----

// Times from scripts become kit frames; those beyond the frame range are held at its ends.
TEST_F(AudioManagerTest, PlayPositionsInMillisecondsOutsideTheFrameRangeAreHeldAtItsEnds) {
    pf::AudioStream stream = pf::AudioKit::openStream(kLongSound, pf::StreamSource::Asset);
    ASSERT_TRUE(stream);
    const struct {
        float ms;
        int frame;
    } cases[] = {
        {1000, 44100}, {1e38f, stream.length()}, {-1e38f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    // 1000 ms gives frame 44100, so the kit counts 44100 frames a second. 1e38 ms is far more than
    // an int can hold, so it has to be limited before the conversion. NaN fails every ordered
    // comparison and needs its own answer, which is frame 0.
    for (const auto& c : cases) {
        // Moves to 2 s, frame 88200, before each case. No case expects that frame, so a call that
        // did nothing would be noticed.
        music_->setPlayPositionMs(stream, 2000);
        music_->setPlayPositionMs(stream, c.ms);
        EXPECT_EQ(stream.playPosition(), c.frame) << c.ms;
    }
}

// ---- keyed sounds ----

TEST_F(AudioManagerTest, PlayWithAKeyRemembersTheSoundAndAnotherPlayUnderItTakesTheKey) {
    const int first = effects_->play(kLongSound, "rain", true, 0.5f);
    ASSERT_NE(first, pf::SoundEffects::kInvalidId);
    EXPECT_EQ(effects_->getAudioId("rain"), first);
    EXPECT_EQ(lastPlayed().path, kLongSound);
    EXPECT_FLOAT_EQ(lastPlayed().volume, 0.5f);
    EXPECT_TRUE(lastPlayed().loop);

    const int second = effects_->play(kLongSound, "rain", true, 1.0f);
    EXPECT_EQ(effects_->getAudioId("rain"), second);
    effects_->stop("rain");
    // The second play only moved the key to the new id. The first sound goes on and can now be
    // reached by its id alone.
    EXPECT_EQ(engine().getState(first), State::Playing);
    // The engine reports Error for an id whose sound has been stopped or has ended.
    EXPECT_EQ(engine().getState(second), State::Error);
    EXPECT_EQ(effects_->getAudioId("rain"), -1);
    EXPECT_TRUE(effects_->audioMap.empty());
}

TEST_F(AudioManagerTest, StopWithTheEmptyKeySilencesEverythingAndTheNextPlaySweeps) {
    const int keyed = effects_->play(kLongSound, "wind", true, 1.0f);
    const int unkeyed = effects_->play(kLongSound, "", false, 1.0f);
    effects_->stop("");
    EXPECT_EQ(engine().getState(keyed), State::Error);
    EXPECT_EQ(engine().getState(unkeyed), State::Error);
    // Stopping with the empty key acts on the engine's sounds and leaves the map alone, so "wind"
    // still has an entry for a dead sound until the next play clears it.
    EXPECT_EQ(effects_->audioMap.count("wind"), 1u);

    effects_->play(kShortSound, "", false, 1.0f);
    EXPECT_EQ(effects_->audioMap.count("wind"), 0u);
}

TEST_F(AudioManagerTest, AnEndedSoundIsSweptAtTheNextPlay) {
    effects_->play(kShortSound, "click", false, 1.0f);
    frames(6);  // 0.1 s
    EXPECT_EQ(effects_->audioMap.count("click"), 1u);
    // Together 13 frames, about 0.217 s, just beyond the sound's length.
    frames(7);  // past 0.2 s
    EXPECT_EQ(engine().getState(effects_->getAudioId("click")), State::Error);
    effects_->play(kShortSound, "other", false, 1.0f);
    EXPECT_EQ(effects_->audioMap.count("click"), 0u);
    EXPECT_EQ(effects_->audioMap.count("other"), 1u);
}

TEST_F(AudioManagerTest, StopByIdRemovesTheEntryHoldingIt) {
    const int id = effects_->play(kLongSound, "a", true, 1.0f);
    effects_->play(kLongSound, "b", true, 1.0f);
    // The id overload has to find the entry by its value; "b" plays the same file under another id
    // and must stay.
    effects_->stop(id);
    EXPECT_EQ(engine().getState(id), State::Error);
    EXPECT_EQ(effects_->audioMap.count("a"), 0u);
    EXPECT_EQ(effects_->audioMap.count("b"), 1u);
}

TEST_F(AudioManagerTest, PauseResumeLoopAndVolumeReachTheKeysSound) {
    const int id = effects_->play(kLongSound, "bell", true, 1.0f);
    // Has no key, so calls for "bell" must miss it, while calls with the empty key must reach it.
    const int other = effects_->play(kLongSound, "", true, 1.0f);
    effects_->pause("bell");
    EXPECT_EQ(engine().getState(id), State::Paused);
    EXPECT_EQ(engine().getState(other), State::Playing);
    effects_->resume("bell");
    EXPECT_EQ(engine().getState(id), State::Playing);
    effects_->pause(id);
    EXPECT_EQ(engine().getState(id), State::Paused);
    effects_->resume(id);
    effects_->setVolume("bell", 0.25f);
    EXPECT_FLOAT_EQ(engine().getVolume(id), 0.25f);

    effects_->pause("");
    EXPECT_EQ(engine().getState(other), State::Paused);
    effects_->resume("");
    EXPECT_EQ(engine().getState(other), State::Playing);

    // Without looping the sound ends with its current pass.
    effects_->setLoop("bell", false);
    EXPECT_FALSE(engine().isLoop(id));
    // 242 frames are about 4.03 s, just over one pass of the 4.0 s file. No frame was stepped
    // earlier, so "bell" is still in its first pass here, and the other sound shows that looping
    // continues.
    frames(4 * 60 + 2);
    EXPECT_EQ(engine().getState(id), State::Error);
    EXPECT_EQ(engine().getState(other), State::Playing);
}

TEST_F(AudioManagerTest, BadFilesAndUnknownKeysDisturbNothing) {
    const int playing = effects_->play(kLongSound, "keep", true, 0.7f);
    // A missing file, an empty name and a name that is not valid UTF-8 all give the invalid id and
    // leave no entry under the key.
    for (const std::string& file : std::vector<std::string>{"sound/effect/missing.ogg", "", "sound/effect/\xff\x01.ogg"}) {
        EXPECT_EQ(effects_->play(file, "bad", false, 1.0f), pf::SoundEffects::kInvalidId) << file;
        EXPECT_EQ(effects_->getAudioId("bad"), -1);
    }
    for (const std::string& key : std::vector<std::string>{"unknown", "\xff\xfe", "キー"}) {
        effects_->stop(key);
        effects_->pause(key);
        effects_->setVolume(key, 0);
        effects_->setLoop(key, false);
        // The callback must not run for an unknown key, and the check after the loop shows that
        // such a fade does not schedule the tick either.
        effects_->setFade(key, 1, 0, [] { FAIL() << "no fade for an unknown key"; });
    }
    EXPECT_FALSE(tickScheduled());
    EXPECT_EQ(engine().getState(playing), State::Playing);
    EXPECT_FLOAT_EQ(engine().getVolume(playing), 0.7f);
    EXPECT_EQ(effects_->getAudioId("keep"), playing);

    // Keys are compared as plain bytes, so one that is not valid UTF-8 still finds its sound.
    const int odd = effects_->play(kShortSound, "\xff\x01 key", false, 1.0f);
    EXPECT_EQ(effects_->getAudioId("\xff\x01 key"), odd);
}

TEST_F(AudioManagerTest, VolumesOutsideZeroToOneAreHeldInsideAndFadesStillEndOnTime) {
    struct Case {
        float asked;
        float held;
    };
    for (const Case& c : {Case{-0.5f, 0.0f}, Case{1.5f, 1.0f}, Case{0.25f, 0.25f}}) {
        const int id = effects_->play(kLongSound, "loud", true, c.asked);
        EXPECT_FLOAT_EQ(engine().getVolume(id), c.held) << c.asked;
        // The factor gives -2, 6 and 1, so setVolume is tried below the range, above it and
        // exactly at its upper end.
        effects_->setVolume("loud", c.asked * 4);
        EXPECT_FLOAT_EQ(engine().getVolume(id), std::clamp(c.asked * 4, 0.0f, 1.0f)) << c.asked;
    }

    int ended = 0;
    effects_->setVolume("loud", 0.5f);
    // The target 3.0 is out of range too: the volume ends at 1.0, and the fade still takes its 0.5
    // s.
    effects_->setFade("loud", 0.5f, 3.0f, [&] { ++ended; });
    frames(30);  // the fade's 0.5 s
    EXPECT_FLOAT_EQ(engine().getVolume(effects_->getAudioId("loud")), 1.0f);
    EXPECT_EQ(ended, 0);
    // The callback comes one tick after the volume has reached its target.
    frames(1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(effects_->isUpdateScheduled);
}

// ---- fades ----

TEST_F(AudioManagerTest, TwoSecondFadeReachesItsTargetThenCallsBackAndUnschedules) {
    const int id = effects_->play(kLongSound, "sea", true, 1.0f);
    int callbacks = 0;
    effects_->setFade("sea", 2.0f, 0.0f, [&] { ++callbacks; });
    EXPECT_TRUE(effects_->isUpdateScheduled);
    EXPECT_TRUE(tickScheduled());

    frames(60);
    // 60 of the fade's 120 frames have passed, so half of the volume is left.
    EXPECT_NEAR(engine().getVolume(id), 0.5f, 0.02f);
    frames(59);
    EXPECT_GT(engine().getVolume(id), 0.0f);
    int ticks = 119;
    // Adding up 1/60 s steps in floating point may put the end at tick 120 or 121. The limit of
    // 130 keeps a fade that never ends from hanging the test.
    while (engine().getVolume(id) > 0.0f && ticks < 130) {
        frames(1);
        ++ticks;
    }
    EXPECT_LE(ticks, 121);
    EXPECT_EQ(callbacks, 0);
    frames(1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_FALSE(effects_->isUpdateScheduled);
    EXPECT_FALSE(tickScheduled());
    // The end of a fade clears only the fade flag; the sound keeps its key and goes on at volume
    // 0.
    EXPECT_FALSE(effects_->audioMap.at("sea").isFade);
    frames(5);
    EXPECT_EQ(callbacks, 1);
}

TEST_F(AudioManagerTest, AFadeCallBackMayStopAndFadeOtherSounds) {
    effects_->play(kLongSound, "first", true, 1.0f);
    const int second = effects_->play(kLongSound, "second", true, 1.0f);
    // The callback changes the map during the manager's own tick: it removes the entry whose fade
    // has just ended and starts another fade. The tick must survive the removal and stay scheduled
    // for the new fade.
    effects_->setFade("first", 0.1f, 0.0f, [this] {
        effects_->stop("first");
        effects_->setFade("second", 0.1f, 0.2f, nullptr);
    });
    // A 0.1 s fade takes about 6 frames plus one for its callback, so 10 frames are enough for the
    // first, and 10 more for the second.
    frames(10);
    EXPECT_EQ(effects_->audioMap.count("first"), 0u);
    EXPECT_TRUE(effects_->isUpdateScheduled);
    frames(10);
    EXPECT_FLOAT_EQ(engine().getVolume(second), 0.2f);
    EXPECT_FALSE(effects_->isUpdateScheduled);
}

TEST_F(AudioManagerTest, TicksWithoutTimeMoveNoFade) {
    const int id = effects_->play(kLongSound, "hum", true, 1.0f);
    effects_->setFade("hum", 1.0f, 0.0f, nullptr);
    frames(6);
    const float volume = engine().getVolume(id);
    const float left = effects_->audioMap.at("hum").fadeTime;
    // Calls update directly, as a frame of zero or negative length would. The comparisons below
    // are exact because neither may move the volume or the time left.
    for (float dt : {0.0f, -1.0f}) effects_->update(dt);
    EXPECT_EQ(engine().getVolume(id), volume);
    EXPECT_EQ(effects_->audioMap.at("hum").fadeTime, left);
    EXPECT_TRUE(effects_->audioMap.at("hum").isFade);
}

// ---- background ----

TEST_F(AudioManagerTest, BackgroundHoldsFadesAndResumesOnlyWhatItPaused) {
    const int fading = effects_->play(kLongSound, "fading", true, 1.0f);
    const int scriptPaused = effects_->play(kLongSound, "held", true, 1.0f);
    // Paused before the manager goes to the background, so resumeAM must not wake it.
    effects_->pause("held");
    effects_->setFade("fading", 1.0f, 0.0f, nullptr);
    frames(30);
    const float volume = engine().getVolume(fading);

    effects_->pauseAM();
    EXPECT_TRUE(effects_->isPaused);
    EXPECT_EQ(engine().getState(fading), State::Paused);
    frames(30);
    // The fade's clock stands still as well; otherwise these 30 frames would have used up the
    // remaining 0.5 s.
    EXPECT_EQ(engine().getVolume(fading), volume);

    effects_->resumeAM();
    EXPECT_FALSE(effects_->isPaused);
    EXPECT_EQ(engine().getState(fading), State::Playing);
    EXPECT_EQ(engine().getState(scriptPaused), State::Paused);
    frames(15);
    // 15 frames are a quarter of the 1 s fade, so it goes on from about 0.5 to about 0.25 without
    // a jump for the time spent paused.
    EXPECT_NEAR(engine().getVolume(fading), volume - 0.25f, 0.02f);
}

// ---- CF sound functions ----

TEST_F(PlaybackTest, InterfaceSoundsPlayTheirMp3AndEffectsTheirOwnFile) {
    struct Case {
        // Both functions share this signature, so one table covers them.
        int (*play)(const std::string&, bool);
        const char* name;
        bool loop;
        const char* path;
    };
    const std::vector<Case> cases = {
        {CF::playSystemEffect, "decision.ogg", false, "SYSTEM/sound/decision.mp3"},
        {CF::playSystemEffect, "cancel.mp3", true, "SYSTEM/sound/cancel.mp3"},
        {CF::playEffect, "hit.ogg", false, "sound/effect/hit.ogg"},
    };
    for (const Case& c : cases) {
        const int id = c.play(c.name, c.loop);
        EXPECT_NE(id, pf::SoundEffects::kInvalidId) << c.name;
        EXPECT_EQ(lastPlayed().id, id);
        EXPECT_EQ(lastPlayed().path, c.path);
        EXPECT_EQ(lastPlayed().loop, c.loop);
        EXPECT_FLOAT_EQ(lastPlayed().volume, 1.0f);
    }
    // These functions play without a key, so their sounds can be controlled only by the returned
    // id.
    EXPECT_TRUE(effects_->audioMap.empty());
    EXPECT_EQ(CF::playEffect("nothing.ogg", false), pf::SoundEffects::kInvalidId);
}

TEST_F(PlaybackTest, MusicPlaysFromItsFolderWithTheLoopCountOrLogsTheMissingName) {
    CAudioManager::STRUCT_SOUND_DATA* field = CF::playBackgroundMusic("field.ogg", -1);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->name, "sound/bgm/field.ogg");
    EXPECT_EQ(field->sound.loopCount(), -1);
    EXPECT_TRUE(field->sound.isPlaying());
    EXPECT_EQ(field->sound.mixer(), music_->bgmMixer);

    CAudioManager::STRUCT_SOUND_DATA* system = CF::playSystemBackgroundMusic("save_complete.ogg", 2);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->name, "SYSTEM/sound/save_complete.ogg");
    EXPECT_EQ(system->sound.loopCount(), 2);

    EXPECT_EQ(CF::playBackgroundMusic("gone.ogg", 0), nullptr);
    EXPECT_TRUE(pf::Log::contains("missing file:gone.ogg"));
    // The message carries the name as the caller gave it, without the folder.
    EXPECT_FALSE(pf::Log::contains("missing file:sound/bgm/gone.ogg"));
    EXPECT_EQ(CF::playSystemBackgroundMusic("gone.ogg", 0), nullptr);
    // The two failed plays left no entry behind.
    EXPECT_EQ(music_->bgmSounds.size(), 2u);
}

TEST_F(PlaybackTest, PlaylistTracksPlayInStepWithTheirVolumesAndEffects) {
    struct Case {
        std::vector<float> volumes;
        std::vector<std::string> effects;
        float firstVolume, secondVolume;
        bool firstDistortion, secondDistortion;
    };
    // A missing volume list means 1.0 for each track. A list as long as the playlist is matched
    // track by track, and with any other count the first volume goes to all, so 0.5, 0.3, 0.1 for
    // two tracks gives 0.5 twice. Effects apply only when the counts match.
    const std::vector<Case> cases = {
        {{1.0f}, {}, 1.0f, 1.0f, false, false},
        {{}, {"ディストーション"}, 1.0f, 1.0f, false, false},  // one effect for two tracks: none
        {{1.0f, 0.0f}, {"", "ディストーション"}, 1.0f, 0.0f, false, true},
        {{0.5f, 0.3f, 0.1f}, {"a", "b", "c"}, 0.5f, 0.5f, false, false},  // counts differ
        {{2.0f}, {}, 1.0f, 1.0f, false, false},  // out of range: clamped
    };
    for (const Case& c : cases) {
        // Starts the first track alone for 0.5 s, about 22050 frames. The playlist then has to
        // keep this same sound and start the stem at its current position; a stem started at 0
        // would trail by that much.
        CAudioManager::STRUCT_SOUND_DATA* leader = CF::playBackgroundMusic("field.ogg", -1);
        frames(30);
        CF::playBackgroundMusic("field.ogg,stem.ogg", -1, c.volumes, c.effects);
        CAudioManager::STRUCT_SOUND_DATA* stem = music_->getSoundData("sound/bgm/stem.ogg");
        ASSERT_TRUE(leader && stem);
        EXPECT_EQ(music_->getSoundData("sound/bgm/field.ogg"), leader);
        EXPECT_FLOAT_EQ(leader->sound.volume(), c.firstVolume);
        EXPECT_FLOAT_EQ(stem->sound.volume(), c.secondVolume);
        EXPECT_EQ(leader->isDistortion, c.firstDistortion);
        EXPECT_EQ(stem->isDistortion, c.secondDistortion);
        // In step to the frame (the kit keeps fractions of a frame that a set position drops).
        EXPECT_NEAR(stem->sound.playPosition(), leader->sound.playPosition(), 1);
        frames(20);
        EXPECT_NEAR(stem->sound.playPosition(), leader->sound.playPosition(), 1);
        EXPECT_TRUE(stem->sound.isPlaying());
        // Clears both tracks, so the next case does not find them already playing.
        music_->stopAllMusic();
    }
}

TEST_F(PlaybackTest, EffectTextsNameTheEffectsAnywhereInAnyOrder) {
    // Names are found anywhere in the text, whatever stands between them. The first text names the
    // ring modulator before the biquad filter, yet the filter comes first on the bus, so the text
    // does not set the order of the chain.
    CF::playBackgroundMusic("field.ogg,stem.ogg", 0, {},
                            {"リングモジュレータ と Biquadフィルタ", "ディストーション/ビットクラッシュ"});
    CAudioManager::STRUCT_SOUND_DATA* first = music_->getSoundData("sound/bgm/field.ogg");
    CAudioManager::STRUCT_SOUND_DATA* second = music_->getSoundData("sound/bgm/stem.ogg");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->isBiquad && first->isRingMod);
    EXPECT_FALSE(first->isBitCrusher || first->isDistortion);
    ASSERT_EQ(first->sound.bus().effects().size(), 2u);
    EXPECT_EQ(first->sound.bus().effects()[0].kind(), pf::EffectKind::BiquadFilter);
    EXPECT_TRUE(second->isBitCrusher && second->isDistortion);
    EXPECT_FALSE(second->isBiquad || second->isRingMod);
}

TEST_F(PlaybackTest, APlaylistStopsAtItsFirstMissingTrack) {
    CF::playBackgroundMusic("field.ogg,missing.ogg,stem.ogg", 0, {}, {});
    EXPECT_NE(music_->getSoundData("sound/bgm/field.ogg"), nullptr);
    // stem.ogg exists, so it is absent only because the list was given up at the missing name. The
    // track before the gap keeps its entry.
    EXPECT_EQ(music_->getSoundData("sound/bgm/stem.ogg"), nullptr);
    EXPECT_TRUE(pf::Log::contains("missing file:missing.ogg"));
    EXPECT_EQ(music_->bgmSounds.size(), 1u);
}

TEST_F(PlaybackTest, EmptyPiecesOfAPlaylistAreSkipped) {
    // Volumes are matched after the empty pieces are dropped: two tracks, two volumes, so the stem
    // gets 0.0. Counting all five pieces would make the counts differ and give both tracks 1.0.
    CF::playBackgroundMusic(",field.ogg,,stem.ogg,", 0, {1.0f, 0.0f}, {});
    CAudioManager::STRUCT_SOUND_DATA* stem = music_->getSoundData("sound/bgm/stem.ogg");
    ASSERT_NE(stem, nullptr);
    EXPECT_EQ(stem->sound.volume(), 0.0f);
    EXPECT_EQ(music_->bgmSounds.size(), 2u);
    // Lists without a single name add nothing and leave the two current tracks in place.
    CF::playBackgroundMusic(",,", 0, {}, {});
    CF::playBackgroundMusic("", 0, {}, {});
    EXPECT_EQ(music_->bgmSounds.size(), 2u);
}

}  // namespace
