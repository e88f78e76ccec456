/*
 * Checks by ear, as it were, that the manager's fades and pan moves reach the mixed output: a
 * steady tone is played, and its level is measured per channel over short stretches of the
 * recording.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/MixedSound.h"
#include "toolkit/CAudioManager.h"

using fixtures::sineRms;
using fixtures::tone;

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;

// The music manager updates the kit itself, once a frame.
class MusicMixingTest : public fixtures::MixedSoundTest {
protected:
    void SetUp() override {
        MixedSoundTest::SetUp();
        // Takes the base fixture's own kit update off the scheduler. Together with the manager's
        // it would move the sound twice in a frame.
        director().getScheduler().unschedule("kit", this);
        manager = CAudioManager::getInstance();
        ASSERT_NE(manager, nullptr);
        manager->retain();
        write("tone.ogg", tone(441, 0.5, 4));
    }
    void TearDown() override {
        manager->release();
        MixedSoundTest::TearDown();
    }
    CAudioManager* manager = nullptr;
};

}  // namespace

TEST_F(MusicMixingTest, AFadeIsHeardReachingItsTargetOnTime) {
    struct Case {
        float target;
        bool inFrames;
    };
    // The second case gives the length as 44100 audio frames, which is the same second as 1000 ms.
    for (const Case& c : std::vector<Case>{{0, false}, {0.2f, true}}) {
        // Starts an empty recording, so that the measured times count from the start of this case.
        device.clear();
        CAudioManager::STRUCT_SOUND_DATA* track = manager->play("tone.ogg", false);
        ASSERT_NE(track, nullptr);
        if (c.inFrames) manager->setFade(track, c.target, 44100);
        else manager->setFadeMs(track, c.target, 1000);
        play(2);
        const double full = sineRms(0.5);
        EXPECT_NEAR(rms(kLeft, 0, 0.05), full, 0.03 * full) << c.target;
        // Halfway the volume is the mean of 1 and the target, for example 0.6 for a target of 0.2.
        EXPECT_NEAR(rms(kLeft, 0.48, 0.52), full * (1 + c.target) / 2, 0.03 * full) << c.target;
        // Shortly before the end the level must still lie above the target, which rules out a fade
        // that arrives early.
        EXPECT_GT(rms(kLeft, 0.9, 0.95), full * c.target + 0.02) << c.target;
        EXPECT_NEAR(rms(kLeft, 1.05, 1.9), full * c.target, 0.01) << c.target;
        manager->stopAllMusic();
    }
}

TEST_F(MusicMixingTest, APanMoveCarriesTheSoundFromOneSideToTheOther) {
    CAudioManager::STRUCT_SOUND_DATA* track = manager->play("tone.ogg", false);
    CAudioManager::setPan(track->sound, -1);
    manager->setPanMoveMs(track, 1, 2000);
    play(2.5);
    const double full = sineRms(0.5);
    EXPECT_NEAR(rms(kLeft, 0, 0.05), full, 0.02);
    EXPECT_LT(rms(kRight, 0, 0.05), 0.05 * full);
    // Passing the centre after one second, both sides are at full level: panning only lowers the
    // far side.
    EXPECT_NEAR(rms(kLeft, 0.95, 1.05), full, 0.03);
    EXPECT_NEAR(rms(kRight, 0.95, 1.05), full, 0.03);
    EXPECT_LT(rms(kLeft, 2.05, 2.4), 1e-3);
    EXPECT_NEAR(rms(kRight, 2.05, 2.4), full, 0.02);
    // In between the energy shifts steadily.
    EXPECT_GT(rms(kLeft, 1.4, 1.5), rms(kLeft, 1.8, 1.9));
    EXPECT_LT(rms(kRight, 0.2, 0.3), rms(kRight, 0.6, 0.7));
}
