/*
 * Drives CAudioManager through Director frames and checks what its records, streams and mixers
 * hold afterwards. A request by name goes to play or createSoundData, which gives back a record
 * wrapping one stream, listed in bgmSounds or seSounds. The setters leave fades, pan moves,
 * reserved jumps or sync partners in that record, and the frame update moves them on together with
 * the kit. The fixture starts the kit before it asks for the manager and takes both down again
 * after the test, so that state does not carry over. Durations are checked by counting frames of
 * 1/60 s, which are 735 audio frames at 44.1 kHz.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/AudioKit.h"
#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/support/TestEnv.h"
#include "toolkit/CAudioManager.h"

using Record = CAudioManager::STRUCT_SOUND_DATA;

namespace {

// Sample sounds of the package, with their lengths in frames at 44.1 per ms.
const char* const kField = "sound/bgm/field.ogg";                // 176400 (4.0 s)
const char* const kDecision = "SYSTEM/sound/decision.ogg";       // 6615 (0.15 s)
const char* const kCancel = "SYSTEM/sound/cancel.ogg";           // 8820 (0.20 s)
const char* const kSaveComplete = "SYSTEM/sound/save_complete.ogg";  // 26460 (0.60 s)
constexpr int kFieldFrames = 176400;

// Seconds per Director step. At 44100 audio frames per second one step moves a sound by 735, so 30
// steps give 22050.
constexpr double kFrame = 1.0 / 60;
// Readable names for the bool that play, createSoundData and the mixer setters take to choose
// between the music and the effect side.
constexpr bool kMusic = false;
constexpr bool kEffect = true;

class MusicManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::Log::setEcho(false);
        pf::Log::clear();
        pf::Director::instance().reset();
        pf::FileUtils& files = pf::FileUtils::instance();
        files.reset();
        files.setResourceRoot(testenv::sourceDir() + "/content/");
        files.setSearchPaths({"package"});
        // The kit has to run before the manager is asked for, because getInstance gives null
        // without it.
        ASSERT_TRUE(pf::AudioKit::start(&activity_));
        // Empties the kit's log, so that the Played and Stopped counts of a test start from zero.
        pf::AudioKit::clearLog();
        manager_ = CAudioManager::getInstance();
        ASSERT_NE(manager_, nullptr);
        // Without this reference the manager would be freed at the end of the first frame and
        // would take the kit down with it.
        manager_->retain();
    }

    void TearDown() override {
        // Gives back the reference taken in SetUp. The pointer is still null when an assertion in
        // SetUp failed before it was set, since gtest runs TearDown in that case too.
        if (manager_) manager_->release();
        pf::Director::instance().reset();
        pf::AudioKit::shutdown();
        pf::FileUtils::instance().reset();
        pf::Log::setEcho(true);
    }

    // Steps the Director count times. This is what runs the manager's update, so without a call
    // here no fade, jump or sync moves on.
    static void frames(int count, double dt = kFrame) {
        for (int i = 0; i < count; ++i) pf::Director::instance().stepFrame(dt);
    }

    // Counts the starts logged for a sound since the last clearLog. The log holds resolved paths,
    // so the name goes through the same file lookup before it is compared.
    static int playedCount(const std::string& name) {
        const std::string fullPath = pf::FileUtils::instance().fullPathForFilename(name);
        return static_cast<int>(std::count_if(pf::AudioKit::log().begin(), pf::AudioKit::log().end(),
                                              [&](const pf::AudioLogEntry& entry) {
                                                  return entry.event == pf::AudioEvent::Played && entry.name == fullPath;
                                              }));
    }

    // Compares addresses and not contents, so a copy of the record under the same name would not
    // count as being in the list.
    bool inList(const std::list<Record>& list, const Record* record) const {
        return std::any_of(list.begin(), list.end(), [&](const Record& r) { return &r == record; });
    }

    // Only its address matters: AudioKit::start is given a pointer to it.
    int activity_ = 0;
    CAudioManager* manager_ = nullptr;
};

// ---- life cycle ----

TEST(MusicManagerLifeTest, NoManagerWithoutTheKitAndTheKitGoesWithTheManager) {
    // Clears what an earlier test may have left running, since the first check needs a kit that is
    // certainly down.
    pf::Director::instance().reset();
    pf::AudioKit::shutdown();
    EXPECT_EQ(CAudioManager::getInstance(), nullptr);

    int activity = 0;
    ASSERT_TRUE(pf::AudioKit::start(&activity));
    CAudioManager* manager = CAudioManager::getInstance();
    ASSERT_NE(manager, nullptr);
    // A second call gives the same object as long as the first one lives.
    EXPECT_EQ(CAudioManager::getInstance(), manager);
    EXPECT_EQ(manager->bgmMixer.name(), "bgm");
    EXPECT_EQ(manager->seMixer.name(), "se");
    EXPECT_EQ(manager->bgmMixer.parent(), pf::AudioKit::masterMixer());
    EXPECT_EQ(manager->seMixer.parent(), pf::AudioKit::masterMixer());
    EXPECT_FLOAT_EQ(manager->bgmMixer.volume(), 1.0f);
    // A manager without a mixer fade holds the target -1 and no remaining time.
    EXPECT_FLOAT_EQ(manager->bgmFadeTarget, -1.0f);
    EXPECT_EQ(manager->bgmFadeRemainingMs, 0.0f);

    // Nobody kept it: the end of the frame frees it, and the kit shuts down with it.
    pf::Director::instance().stepFrame(kFrame);
    EXPECT_FALSE(pf::AudioKit::isRunning());
    pf::Director::instance().reset();
}

TEST_F(MusicManagerTest, UpdateRunsEveryFrameAndMovesTheKit) {
    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    frames(30);
    // 30 steps of 735 frames make 22050. The tolerance of 1 takes up the rounding of 1/60.
    EXPECT_NEAR(music->sound.playPosition(), 22050, 1);
    EXPECT_TRUE(music->isStarted);
}

// ---- records ----

TEST_F(MusicManagerTest, MusicAskedForAgainIsTheSameRecordStillPlaying) {
    Record* first = manager_->play(kField, kMusic);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, kField);
    EXPECT_EQ(first->fileName, kField);
    EXPECT_EQ(first->sound.mixer(), manager_->bgmMixer);
    frames(10);
    const int position = first->sound.playPosition();

    // For music that is still playing, the request finds the record by name and leaves its stream
    // alone. The position stays at that of frame 10, and the log shows a single start.
    Record* again = manager_->play(kField, kMusic);
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->sound.playPosition(), position);
    EXPECT_EQ(manager_->bgmSounds.size(), 1u);
    EXPECT_EQ(playedCount(kField), 1);
}

TEST_F(MusicManagerTest, EffectAskedForAgainIsResetAndPlaysFromTheStart) {
    Record* effect = manager_->play(kSaveComplete, kEffect);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->sound.mixer(), manager_->seMixer);
    // Moves each setting away from its default first, so that the checks after the second play can
    // tell a reset from a value that was never touched.
    CAudioManager::setLoop(effect->sound, 100, 2000);
    CAudioManager::setLoopCount(effect->sound, 3);
    CAudioManager::setPan(effect->sound, -0.5f);
    CAudioManager::setPitchShift(effect->sound, 2);
    CAudioManager::setSpeed(effect->sound, 2);
    CAudioManager::setVolume(effect->sound, 0.3f);
    // The four flags stand for biquad filter, bit crusher, ring modulator and distortion, in this
    // order.
    manager_->setEffectBus(effect, true, false, false, false);
    manager_->setFadeMs(effect, 0, 500);
    frames(5);

    Record* again = manager_->play(kSaveComplete, kEffect);
    ASSERT_EQ(again, effect);
    // Streams are handles: this copy refers to the same sound as the one in the record.
    const pf::AudioStream sound = effect->sound;
    EXPECT_TRUE(sound.isPlaying());
    EXPECT_EQ(sound.playPosition(), 0);
    EXPECT_EQ(sound.loopStart(), 0);
    // After the reset the loop region spans the whole sound, and a loop count of 0 means that it
    // plays through once.
    EXPECT_EQ(sound.loopEnd(), sound.length());
    EXPECT_EQ(sound.loopCount(), 0);
    EXPECT_EQ(sound.pan(), 0.0f);
    EXPECT_EQ(sound.pitchShift(), 0.0f);
    EXPECT_EQ(sound.speed(), 1.0f);
    EXPECT_EQ(sound.volume(), 1.0f);
    EXPECT_TRUE(effect->effects.empty());
    EXPECT_FALSE(effect->isBiquad);
    // isStarted is set by the update, and no frame has run since the second play.
    EXPECT_FALSE(effect->isStarted);
    EXPECT_EQ(effect->fadeRemainingMs, 0.0f);
    EXPECT_EQ(playedCount(kSaveComplete), 2);
    EXPECT_EQ(manager_->seSounds.size(), 1u);
}

TEST_F(MusicManagerTest, AnEffectRequestForAnOpenMusicNameResetsTheMusicRecord) {
    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    frames(10);
    // The lookup by name does not care which side was asked for. The effect request therefore
    // finds the music record, stops and rewinds it as it would an effect, and adds nothing to
    // seSounds.
    Record* asked = manager_->createSoundData(kField, kEffect);
    EXPECT_EQ(asked, music);
    EXPECT_FALSE(music->sound.isPlaying());
    EXPECT_EQ(music->sound.playPosition(), 0);
    EXPECT_TRUE(manager_->seSounds.empty());
}

TEST_F(MusicManagerTest, RecordsKeepTheirAddressWhileOthersComeAndGo) {
    Record* field = manager_->play(kField, kMusic);
    Record* decision = manager_->play(kDecision, kMusic);
    Record* cancel = manager_->play(kCancel, kMusic);
    ASSERT_TRUE(field && decision && cancel);

    // Takes out the record in the middle of the list. Callers keep raw pointers to records, so the
    // neighbours must not move; std::list guarantees that, where a vector would shift its
    // elements.
    manager_->stop(kDecision);
    for (int i = 0; i < 20; ++i) manager_->createSoundData(kSaveComplete, kEffect);
    ASSERT_NE(manager_->play(kSaveComplete, kMusic), nullptr);

    EXPECT_EQ(manager_->getSoundData(kField), field);
    EXPECT_EQ(manager_->getSoundData(kCancel), cancel);
    EXPECT_EQ(field->name, kField);
    EXPECT_EQ(cancel->name, kCancel);
    EXPECT_TRUE(field->sound.isPlaying());
    EXPECT_EQ(manager_->getSoundData(kDecision), nullptr);
}

TEST_F(MusicManagerTest, StopRemovesTheMusicRecordAndOnlyStopsTheEffectRecord) {
    // The same name open on both mixers: an effect record is made before the music one.
    Record* effect = manager_->play(kCancel, kEffect);
    ASSERT_NE(effect, nullptr);
    // The music record is put together by hand, as a request by name would look for an open record
    // first.
    Record music;
    music.name = kCancel;
    music.fileName = kCancel;
    music.sound = pf::AudioKit::openStream(pf::FileUtils::instance().fullPathForFilename(kCancel),
                                           pf::StreamSource::File);
    music.sound.setMixer(manager_->bgmMixer);
    music.sound.play();
    // The list stores a copy of the record, but the handle in the copy still refers to the same
    // stream. That is why musicSound below can show what became of it.
    manager_->bgmSounds.push_back(music);
    const pf::AudioStream musicSound = music.sound;

    manager_->stop(kCancel);
    EXPECT_TRUE(manager_->bgmSounds.empty());
    EXPECT_FALSE(musicSound);  // destroyed
    ASSERT_EQ(manager_->seSounds.size(), 1u);
    // The effect record stays at its old address with its stream still open but stopped, ready for
    // the next request.
    EXPECT_EQ(&manager_->seSounds.front(), effect);
    EXPECT_TRUE(effect->sound);
    EXPECT_FALSE(effect->sound.isPlaying());
}

TEST_F(MusicManagerTest, DestroyedSoundLeavesTheRecordButNoLongerFindsIt) {
    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    manager_->setEffectBus(music, false, true, false, false);
    const pf::AudioEffect crusher = music->effects.front();
    // Ends the stream and its effects and clears the flags, but leaves the record in its list, so
    // the pointer can still be read. getSoundData passes over it, as it no longer has a sound.
    manager_->destroyCkSound(music);
    EXPECT_FALSE(music->sound);
    EXPECT_FALSE(crusher);
    EXPECT_FALSE(music->isBitCrusher);
    EXPECT_TRUE(inList(manager_->bgmSounds, music));
    EXPECT_EQ(manager_->getSoundData(kField), nullptr);
}

TEST_F(MusicManagerTest, StopAllStopsEverySoundAndEmptiesTheLists) {
    ASSERT_NE(manager_->play(kField, kMusic), nullptr);
    ASSERT_NE(manager_->play(kCancel, kEffect), nullptr);
    manager_->stopAllMusic();
    manager_->stopAllSe();
    EXPECT_TRUE(manager_->bgmSounds.empty());
    EXPECT_TRUE(manager_->seSounds.empty());
    // The log was emptied in SetUp, so the two entries belong to the two sounds started above.
    const auto stopped = std::count_if(pf::AudioKit::log().begin(), pf::AudioKit::log().end(),
                                       [](const pf::AudioLogEntry& e) { return e.event == pf::AudioEvent::Stopped; });
    EXPECT_EQ(stopped, 2);
}

// ---- bad input ----

TEST_F(MusicManagerTest, FilesThatAreNotSoundGiveNullAndDisturbNothing) {
    const std::string folder = testenv::makeTempDir("music-bad");
    std::string fieldBytes;
    ASSERT_TRUE(pf::FileUtils::instance().readFile(kField, fieldBytes));
    struct Case {
        const char* file;
        std::string bytes;
    };
    // Each file fails in its own way: no bytes, a real sound cut off after 40 bytes, plain text,
    // and a bare four-letter signature under a file name that is not valid UTF-8.
    const std::vector<Case> cases = {
        {"empty.ogg", ""},
        {"truncated.ogg", fieldBytes.substr(0, 40)},
        {"text.ogg", "this is not a sound"},
        {"odd\xff\x01name.ogg", "OggS"},
    };
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // manager tries to open the file.
    for (const Case& c : cases) std::ofstream(folder + c.file, std::ios::binary) << c.bytes;

    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    frames(3);
    // No frame runs between this reading and the check at the end, so the position has to match
    // exactly.
    const int position = music->sound.playPosition();

    std::vector<std::string> names = {"sound/bgm/missing.ogg", ""};
    for (const Case& c : cases) names.push_back(folder + c.file);
    for (const std::string& name : names) {
        for (bool isEffect : {kMusic, kEffect}) {
            EXPECT_EQ(manager_->play(name, isEffect), nullptr) << name;
            // A next sound that cannot be opened must leave the chain empty as well, which the
            // nextSound check after the loop confirms.
            EXPECT_EQ(manager_->setNextSound(music->sound, name), nullptr) << name;
        }
    }
    // The one record left is the music started above: a failed open leaves none behind on either
    // side.
    EXPECT_EQ(manager_->bgmSounds.size(), 1u);
    EXPECT_TRUE(manager_->seSounds.empty());
    EXPECT_FALSE(music->sound.nextSound());
    EXPECT_TRUE(music->sound.isPlaying());
    EXPECT_EQ(music->sound.playPosition(), position);
    std::filesystem::remove_all(folder);
}

TEST_F(MusicManagerTest, NullHandlesAndRecordsAreIgnored) {
    // A default-constructed stream refers to no sound. The setters have to accept it, as they have
    // to accept a null record.
    const pf::AudioStream none;
    CAudioManager::setLoop(none, 0, 10);
    CAudioManager::setVolume(none, 0.5f);
    CAudioManager::setPlayPositionMs(none, 10);
    manager_->play(static_cast<Record*>(nullptr));
    manager_->setFadeMs(nullptr, 0, 100);
    manager_->setFadeAfterStop(nullptr, true);
    manager_->setPanMoveMs(nullptr, 1, 100);
    manager_->setSyncPlayPosition(nullptr, none);
    manager_->setReservPlayPosition(nullptr, 1, 2);
    manager_->setEffectBus(nullptr, true, true, true, true);
    manager_->setSeForAdjustmentBgm(nullptr);
    manager_->destroyCkSound(nullptr);
    // The file itself can be opened, but without a first sound there is nothing to chain it to.
    // The call gives null and must not leave an unused record in a list.
    EXPECT_EQ(manager_->setNextSound(none, kCancel), nullptr);
    EXPECT_EQ(manager_->setReservPlayPositionAndNextSound(nullptr, 10, kCancel, 0), nullptr);
    EXPECT_TRUE(manager_->seSounds.empty());
    EXPECT_TRUE(manager_->bgmSounds.empty());
}

// ---- milliseconds and frames ----

TEST_F(MusicManagerTest, MillisecondOperationsConvertAt44Point1FramesPerMsTruncating) {
    Record* music = manager_->createSoundData(kField, kMusic);
    ASSERT_NE(music, nullptr);
    CAudioManager::setLoopMs(music->sound, 100.5f, 1000);
    EXPECT_EQ(music->sound.loopStart(), 4432);  // 4432.05
    EXPECT_EQ(music->sound.loopEnd(), 44100);
    CAudioManager::setPlayPositionMs(music->sound, 0.99f);
    EXPECT_EQ(music->sound.playPosition(), 43);  // 43.659
    // setFade takes audio frames while the record keeps milliseconds: 441 / 44.1 = 10. setPanMove
    // and setMixerFade convert in the same way.
    manager_->setFade(music, 0.5f, 441);
    EXPECT_FLOAT_EQ(music->fadeRemainingMs, 10.0f);
    manager_->setPanMove(music, 1, 882);
    EXPECT_FLOAT_EQ(music->panRemainingMs, 20.0f);
    manager_->setMixerFade(0, 4410, kEffect);
    EXPECT_FLOAT_EQ(manager_->seFadeRemainingMs, 100.0f);
    EXPECT_FLOAT_EQ(CAudioManager::toMs(44100), 1000.0f);
}

// ---- loops and chains ----

TEST_F(MusicManagerTest, LoopRegionRepeatsItsCountThenPlaysOnToTheEnd) {
    Record* effect = manager_->play(kDecision, kEffect);  // 0.15 s
    ASSERT_NE(effect, nullptr);
    CAudioManager::setLoopMs(effect->sound, 0, 100);
    // The count gives extra passes, so the looped part is heard three times. In frames this is 2 *
    // 4410 + 6615 = 15435, which falls between step 20 (14700) and step 22 (16170).
    CAudioManager::setLoopCount(effect->sound, 2);
    // Two extra passes of 0.1 s, then the last 0.15 s: 0.35 s in all.
    frames(20);  // 0.333 s
    EXPECT_TRUE(effect->sound.isPlaying());
    frames(2);   // 0.367 s
    EXPECT_FALSE(effect->sound.isPlaying());

    // A count of -1 loops without end.
    CAudioManager::setLoopCount(effect->sound, -1);
    // Playing by record restarts the ended sound but keeps the loop count just set, whereas
    // playing an effect by name would reset it to 0.
    manager_->play(effect);
    // Two seconds, far beyond the 0.15 s of the sound, so only the endless loop can keep it
    // playing.
    frames(120);
    EXPECT_TRUE(effect->sound.isPlaying());
    EXPECT_LT(effect->sound.playPosition(), 4410);
}

TEST_F(MusicManagerTest, NextSoundStartsWhenTheFirstEndsOnTheSameMixer) {
    Record* first = manager_->play(kDecision, kEffect);
    ASSERT_NE(first, nullptr);
    // The new record follows the mixer of the sound it is chained to, and so goes to the matching
    // list. It is opened here but stays silent until its turn.
    Record* next = manager_->setNextSound(first->sound, kCancel);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->sound.mixer(), manager_->seMixer);
    EXPECT_TRUE(inList(manager_->seSounds, next));
    EXPECT_EQ(first->sound.nextSound(), next->sound);
    EXPECT_FALSE(next->sound.isPlaying());

    // Ten steps are 7350 frames and decision has 6615, so the change falls into the last of them.
    frames(10);  // 0.167 s: decision (0.15 s) has ended
    EXPECT_FALSE(first->sound.isPlaying());
    EXPECT_TRUE(next->sound.isPlaying());

    Record* music = manager_->play(kField, kMusic);
    Record* afterMusic = manager_->setNextSound(music->sound, kSaveComplete);
    ASSERT_NE(afterMusic, nullptr);
    EXPECT_EQ(afterMusic->sound.mixer(), manager_->bgmMixer);
    EXPECT_TRUE(inList(manager_->bgmSounds, afterMusic));
}

TEST_F(MusicManagerTest, ReservedPositionJumpsToTheEndAndTheNextSoundTakesOverAtItsStart) {
    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    // Both times are converted to frames: the jump is due at 500 * 44.1 = 22050, and the next
    // sound is placed at 100 * 44.1 = 4410 beforehand. The jump goes to the end of the track, so
    // that the track finishes and the chain takes over.
    Record* next = manager_->setReservPlayPositionAndNextSoundMs(music, 500, kSaveComplete, 100);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(music->reservPlayPosition, 22050);
    EXPECT_EQ(music->reservJumpPosition, kFieldFrames);
    EXPECT_EQ(next->sound.playPosition(), 4410);

    // Step 30 lands right on 22050, where rounding may leave the position just short. Step 31
    // makes sure that the jump has happened.
    frames(31);  // past 0.5 s: the jump goes to the end
    EXPECT_EQ(music->reservPlayPosition, 0);
    // The jump only places the track at its end. One more frame lets the kit finish it and start
    // the next sound.
    frames(1);
    EXPECT_FALSE(music->sound.isPlaying());
    EXPECT_TRUE(next->sound.isPlaying());
    EXPECT_GT(next->sound.playPosition(), 4410);
}

TEST_F(MusicManagerTest, AnOpenJumpTargetIsSettledWhenTheSoundFirstPlays) {
    struct Case {
        bool chained;
        int expectedTarget;
    };
    // A jump target of -1 is left open until the sound plays, because the right place depends on
    // the chain: the start for a track on its own, the end for a track with a next sound.
    for (const Case& c : {Case{false, 0}, Case{true, kFieldFrames}}) {
        Record* music = manager_->createSoundData(kField, kMusic);
        ASSERT_NE(music, nullptr);
        if (c.chained) {
            ASSERT_NE(manager_->setNextSound(music->sound, kCancel), nullptr);
        }
        // The jump is due after a full second and the single frame below covers 735 of its 44100
        // frames, so only the settling of the target shows here.
        manager_->setReservPlayPosition(music, 44100, -1);
        EXPECT_EQ(music->reservJumpPosition, -1);
        manager_->play(music);
        frames(1);
        EXPECT_EQ(music->reservJumpPosition, c.expectedTarget) << c.chained;
        // Removes the record, so that the next case opens a new one without the chain and target
        // of this one.
        manager_->stopAllMusic();
    }
}

TEST_F(MusicManagerTest, ReservedJumpWithoutANextSoundGoesBackToTheStart) {
    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    manager_->setReservPlayPosition(music, 22050, 0);
    frames(31);
    // The jump falls into step 30 or 31, so at most about one step of 735 frames has been played
    // since. A reservation works once: its position is back at 0.
    EXPECT_LT(music->sound.playPosition(), 2000);
    EXPECT_EQ(music->reservPlayPosition, 0);
    EXPECT_TRUE(music->sound.isPlaying());
}

// ---- fades ----

TEST_F(MusicManagerTest, FadeOfOneSecondReachesItsTargetAfterSixtyFrames) {
    struct Case {
        bool isEffect;
        bool stopAfterFade;
        bool staysListed;
    };
    // A stop request removes a music record when its fade ends. For an effect the record stays
    // listed and the sound plays on at volume 0.
    for (const Case& c : {Case{kMusic, false, true}, Case{kMusic, true, false}, Case{kEffect, true, true}}) {
        Record* record = manager_->play(kField, c.isEffect);
        ASSERT_NE(record, nullptr);
        // The record may be removed during the frames below, which would leave its pointer
        // dangling. The stream handle can still be asked afterwards and then turns false.
        const pf::AudioStream sound = record->sound;
        manager_->setFadeMs(record, 0.0f, 1000);
        // Has to follow setFadeMs, because starting a fade clears the stop request.
        manager_->setFadeAfterStop(record, c.stopAfterFade);
        frames(30);
        EXPECT_NEAR(sound.volume(), 0.5f, 0.02f);
        // Step 59 leaves 1/60 of the volume, about 0.017. Two more steps follow instead of one, as
        // float rounding can push the end into step 61.
        frames(29);
        EXPECT_GT(sound.volume(), 0.0f);
        frames(2);
        EXPECT_EQ(sound.volume(), 0.0f);
        EXPECT_EQ(bool(sound), c.staysListed);
        EXPECT_EQ(manager_->getSoundData(kField) != nullptr, c.staysListed);
        if (c.staysListed) {
            EXPECT_TRUE(sound.isPlaying());
        }
        manager_->stopAllMusic();
        manager_->stopAllSe();
    }
}

TEST_F(MusicManagerTest, FadeTargetsOutsideZeroToOneEndOnTimeAtTheNearestVolume) {
    struct Case {
        float target;
        float held;
    };
    // From 0.5 the line to -2 crosses 0 after a fifth of the time, 100 ms, and the line to 5
    // crosses 1 after a ninth, about 56 ms. The volume then stays at that limit while the fade
    // runs out its 500 ms, so the stop still comes on time.
    for (const Case& c : {Case{-2.0f, 0.0f}, Case{5.0f, 1.0f}}) {
        Record* record = manager_->play(kField, kMusic);
        ASSERT_NE(record, nullptr);
        const pf::AudioStream sound = record->sound;
        CAudioManager::setVolume(sound, 0.5f);
        manager_->setFadeMs(record, c.target, 500);
        manager_->setFadeAfterStop(record, true);
        // 29 steps are about 483 ms, just short of the end.
        frames(29);
        ASSERT_TRUE(sound) << c.target;
        EXPECT_FLOAT_EQ(sound.volume(), c.held) << c.target;
        frames(2);  // the fade's 0.5 s are over (the last step may land one frame late in floats)
        EXPECT_FALSE(sound) << c.target;
        EXPECT_EQ(manager_->getSoundData(kField), nullptr) << c.target;
        manager_->stopAllMusic();
    }
}

TEST_F(MusicManagerTest, AStoppingFadeEndsThePassAndTheRestIsSteppedNextFrame) {
    Record* leaving = manager_->play(kField, kMusic);
    Record* staying = manager_->play(kSaveComplete, kMusic);
    ASSERT_TRUE(leaving && staying);
    // 10 ms is less than one step of 16.7 ms, so this fade ends and removes its record in the
    // first frame. It was played first and thus comes before the other one in the list.
    manager_->setFadeMs(leaving, 0, 10);
    manager_->setFadeAfterStop(leaving, true);
    manager_->setFadeMs(staying, 0, 1000);
    frames(1);
    EXPECT_EQ(manager_->getSoundData(kField), nullptr);
    EXPECT_EQ(staying->sound.volume(), 1.0f);  // not stepped in the frame of the removal
    frames(1);
    EXPECT_LT(staying->sound.volume(), 1.0f);
}

TEST_F(MusicManagerTest, ANewFadeCallsOffAnEarlierStopRequest) {
    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    manager_->setFadeMs(music, 0, 100);
    manager_->setFadeAfterStop(music, true);
    manager_->setFadeMs(music, 0.5f, 100);
    EXPECT_FALSE(music->isFadeAfterStop);
    // 20 steps are 333 ms, longer than either fade, so a stop request that had survived would have
    // removed the track by now.
    frames(20);
    EXPECT_EQ(manager_->getSoundData(kField), music);
    EXPECT_FLOAT_EQ(music->sound.volume(), 0.5f);
}

TEST_F(MusicManagerTest, PlayingAMusicTrackThatFadesOutToItsStopKeepsIt) {
    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    CAudioManager::setVolume(music->sound, 0.8f);
    manager_->setFadeMs(music, 0, 500);
    manager_->setFadeAfterStop(music, true);
    // 250 of 500 ms: the volume is about halfway down from 0.8, near 0.4.
    frames(15);
    EXPECT_LT(music->sound.volume(), 0.5f);

    // The request calls off both the fade and the stop, and puts the volume back to the 0.8 it had
    // before the fade began.
    EXPECT_EQ(manager_->play(kField, kMusic), music);
    EXPECT_FALSE(music->isFadeAfterStop);
    EXPECT_FLOAT_EQ(music->sound.volume(), 0.8f);
    // A full second, well past the end of the old fade, so anything left of it would show.
    frames(60);
    EXPECT_EQ(manager_->getSoundData(kField), music);
    EXPECT_TRUE(music->sound.isPlaying());
    EXPECT_FLOAT_EQ(music->sound.volume(), 0.8f);
}

TEST_F(MusicManagerTest, FramesWithoutTimeMoveNoFade) {
    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    CAudioManager::setVolume(music->sound, 0.2f);
    manager_->setFadeMs(music, 1.0f, 1000);
    manager_->setPanMoveMs(music, 1.0f, 1000);
    manager_->setMixerFadeMs(0, 1000, kMusic);
    // One ordinary step gets the fades under way, so that a wrong move in the calls below would
    // change the values.
    frames(1);
    const float volume = music->sound.volume();
    const float pan = music->sound.pan();
    const float mixerVolume = manager_->bgmMixer.volume();
    const float remaining = music->fadeRemainingMs;

    // Calls update directly, as the point is the step itself: zero or negative time must neither
    // move a value nor use up or add remaining time.
    for (float dt : {0.0f, -0.5f}) manager_->update(dt);
    EXPECT_EQ(music->sound.volume(), volume);
    EXPECT_EQ(music->sound.pan(), pan);
    EXPECT_EQ(manager_->bgmMixer.volume(), mixerVolume);
    EXPECT_EQ(music->fadeRemainingMs, remaining);

    float left = 100;
    EXPECT_EQ(CAudioManager::getValueFromTimeToTheTarget(0.5f, 1.0f, left, 0.0f), CAudioManager::FADE_NULL);
    EXPECT_EQ(left, 100.0f);
}

TEST_F(MusicManagerTest, TimedStepIsAStraightLineThatLandsOnTheTarget) {
    float remaining = 100;
    // The arguments are the current value, the target, the remaining milliseconds, which are
    // updated in place, and the step in seconds. 25 of 100 ms cover a quarter of the way from 0 to
    // 1.
    EXPECT_FLOAT_EQ(CAudioManager::getValueFromTimeToTheTarget(0, 1, remaining, 0.025f), 0.25f);
    EXPECT_FLOAT_EQ(remaining, 75.0f);
    // The step that passes the target lands on it and leaves the time below 0.
    remaining = 10;
    EXPECT_FLOAT_EQ(CAudioManager::getValueFromTimeToTheTarget(1, 0, remaining, 0.025f), 0.0f);
    EXPECT_FLOAT_EQ(remaining, -25.0f);
    // Once the remaining time is below 0 there is nothing left to step, and the caller gets
    // FADE_NULL in place of a value.
    EXPECT_EQ(CAudioManager::getValueFromTimeToTheTarget(1, 0, remaining, 0.025f), CAudioManager::FADE_NULL);
}

TEST_F(MusicManagerTest, PanMovesToItsTarget) {
    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    manager_->setPanMoveMs(music, -1.0f, 500);
    // 250 of 500 ms, half the way from the centre to -1. The 20 steps that follow run past the
    // end, and the pan stays on its target.
    frames(15);
    EXPECT_NEAR(music->sound.pan(), -0.5f, 0.02f);
    frames(20);
    EXPECT_EQ(music->sound.pan(), -1.0f);
}

TEST_F(MusicManagerTest, FadesWaitWhileASoundIsPaused) {
    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    manager_->setFadeMs(music, 0, 1000);
    music->sound.setPaused(true);
    // Half a second passes without using up any of the fade, so after the resume it still has its
    // whole 1000 ms to go.
    frames(30);
    EXPECT_EQ(music->sound.volume(), 1.0f);
    manager_->play(music);  // resumes
    frames(30);
    EXPECT_NEAR(music->sound.volume(), 0.5f, 0.02f);
}

TEST_F(MusicManagerTest, MixerFadeToSilenceLeavesEverySoundPlaying) {
    Record* music = manager_->play(kField, kMusic);
    Record* effect = manager_->play(kSaveComplete, kEffect);
    ASSERT_TRUE(music && effect);
    // The effect lasts 0.6 s and the 40 steps below 0.667 s. Without the loop it would end by
    // itself and the isPlaying check would fail.
    CAudioManager::setLoopCount(effect->sound, -1);
    manager_->setMixerFadeMs(0, 500, kMusic);
    manager_->setMixerFadeMs(0.5f, 500, kEffect);
    frames(40);
    EXPECT_EQ(manager_->bgmMixer.volume(), 0.0f);
    EXPECT_FLOAT_EQ(manager_->seMixer.volume(), 0.5f);
    EXPECT_TRUE(music->sound.isPlaying());
    EXPECT_TRUE(effect->sound.isPlaying());
    // The sound keeps its own volume; it is silent because its effective volume takes in that of
    // the mixer.
    EXPECT_EQ(music->sound.effectiveVolume(), 0.0f);
}

TEST_F(MusicManagerTest, MixerPauseHoldsItsSounds) {
    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    // Paused before the first frame, so the position must still be 0 after ten steps.
    manager_->setMixerPause(kMusic);
    frames(10);
    EXPECT_EQ(music->sound.playPosition(), 0);
    manager_->setMixerResume(kMusic);
    frames(10);
    EXPECT_GT(music->sound.playPosition(), 0);
    manager_->setMixerVolume(0.25f, kEffect);
    EXPECT_FLOAT_EQ(manager_->seMixer.volume(), 0.25f);
}

TEST_F(MusicManagerTest, AdjustmentHalvesTheMusicMixerAndRemembersIt) {
    Record* voice = manager_->play(kCancel, kEffect);
    ASSERT_NE(voice, nullptr);
    manager_->setMixerVolume(0.8f, kMusic);
    // Saves the mixer volume of 0.8 before halving it to 0.4, so that the old value is not lost.
    manager_->setSeForAdjustmentBgm(voice);
    EXPECT_TRUE(voice->isAdjustmentBgm);
    EXPECT_FLOAT_EQ(manager_->savedBgmVolume, 0.8f);
    EXPECT_FLOAT_EQ(manager_->bgmMixer.volume(), 0.4f);
}

// ---- synchronisation and effects ----

TEST_F(MusicManagerTest, ASyncedSoundTakesThePartnersPositionWhenItStartsPlaying) {
    Record* leader = manager_->play(kField, kMusic);
    ASSERT_NE(leader, nullptr);
    frames(20);
    Record* stem = manager_->createSoundData(kSaveComplete, kMusic);
    ASSERT_NE(stem, nullptr);
    // Takes over the partner's position at once and also remembers the partner for the moment the
    // sound starts.
    manager_->setSyncPlayPosition(stem, leader->sound);
    // After 20 steps the leader is at about 14700, inside the 26460 frames of the stem. The
    // minimum covers a leader that has gone beyond the end of the stem.
    EXPECT_EQ(stem->sound.playPosition(), std::min(leader->sound.playPosition(), stem->sound.length()));
    EXPECT_EQ(stem->syncSound, leader->sound);

    frames(5);  // not playing yet: waits
    // Moves the stem away from the position it was given, so that the match below can only come
    // from the sync in the update.
    CAudioManager::setPlayPosition(stem->sound, 0);
    manager_->play(stem);
    frames(1);
    EXPECT_EQ(stem->sound.playPosition(), std::min(leader->sound.playPosition(), stem->sound.length()));
    // The sync happens once: the partner is forgotten as soon as the position has been taken.
    EXPECT_FALSE(stem->syncSound);
}

TEST_F(MusicManagerTest, EffectBusCarriesExactlyTheChosenKindsInTheFixedOrder) {
    Record* music = manager_->play(kField, kMusic);
    ASSERT_NE(music, nullptr);
    manager_->setEffectBus(music, true, false, true, false);
    pf::AudioBus bus = music->sound.bus();
    ASSERT_TRUE(bus);
    std::vector<pf::AudioEffect> chain = bus.effects();
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].kind(), pf::EffectKind::BiquadFilter);
    EXPECT_EQ(chain[1].kind(), pf::EffectKind::RingModulator);
    EXPECT_EQ(std::vector<pf::AudioEffect>(music->effects.begin(), music->effects.end()), chain);
    EXPECT_TRUE(music->isBiquad && music->isRingMod);
    EXPECT_FALSE(music->isBitCrusher || music->isDistortion);
    // Keeps handles to the old effects, to show below that they are destroyed and not just taken
    // off the bus.
    const std::vector<pf::AudioEffect> oldChain = chain;

    // A new chain replaces the old one, and the flags name what the track now carries.
    manager_->setEffectBus(music, false, false, false, true);
    chain = music->sound.bus().effects();
    ASSERT_EQ(chain.size(), 1u);
    EXPECT_EQ(chain[0].kind(), pf::EffectKind::Distortion);
    EXPECT_FALSE(bus);
    for (const pf::AudioEffect& old : oldChain) EXPECT_FALSE(old);
    EXPECT_TRUE(music->isDistortion);
    EXPECT_FALSE(music->isBiquad || music->isRingMod || music->isBitCrusher);

    // With no kind chosen the track still gets a bus, only an empty one.
    manager_->setEffectBus(music, false, false, false, false);
    EXPECT_TRUE(music->sound.bus());
    EXPECT_TRUE(music->sound.bus().effects().empty());
    EXPECT_TRUE(music->effects.empty());
}

}  // namespace
