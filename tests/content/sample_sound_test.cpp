// The sound commands of the sample village, as its rows stand in the built content database,
// carried out with the sample sounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/SoundEffects.h"
#include "tests/script/SoundField.h"
#include "tests/support/TestEnv.h"

namespace {

// The script lines of a sample event, in order.
std::vector<std::string> sampleLines(int no) {
    // Reads event1 to event5 and stops at the first empty column, so a gap would cut off the lines
    // behind it and a sixth line would not be seen. NULL is turned into an empty string and ends
    // the script in the same way; a number without a row gives no lines at all. Event 141 fills
    // three columns, so its loop ends at the fourth.
    std::vector<std::string> lines;
    for (int column = 1; column <= 5; ++column) {
        const std::vector<std::string> text = testenv::ContentFixture::queryRows(
            testenv::binaryDir() + "/package/main",
            "SELECT coalesce(event" + std::to_string(column) + ", '') FROM table_event WHERE no = " + std::to_string(no));
        if (text.empty() || text[0].empty()) break;
        lines.push_back(text[0]);
    }
    return lines;
}

// The sounds are copied in the constructor, so they are there before a test runs its first line.
struct SampleSounds : testenv::SoundField {
    SampleSounds() {
        for (const char* file : {"sound/bgm/field.ogg", "sound/bgm/field_bells.ogg", "sound/effect/chime.ogg",
                                 "sound/effect/brook.ogg"})
            p.h.fixture().copySampleFile(file);
    }
};

}  // namespace

TEST(SampleSoundTest, TheMusiciansBellsJoinTheTuneInStepAndFadeInAndOut) {
    const std::vector<std::string> lines = sampleLines(141);
    // The exact count guards the indexes below and fails if the sample event gains or loses a
    // line.
    ASSERT_EQ(lines.size(), 3u);
    SampleSounds s;
    ASSERT_TRUE(s.run(lines[0]));
    ASSERT_TRUE(s.plays("field.ogg") && s.plays("field_bells.ogg"));
    EXPECT_EQ(s.game().current_bgms, "field.ogg,field_bells.ogg");
    EXPECT_FLOAT_EQ(s.track("field_bells.ogg")->sound.volume(), 0);
    s.advance(3.1);
    EXPECT_FLOAT_EQ(s.track("field_bells.ogg")->sound.volume(), 0.6f);
    // Comparing the positions catches bells that play at the right volume but out of step with the
    // tune.
    EXPECT_NEAR(s.track("field_bells.ogg")->sound.playPosition(), s.track("field.ogg")->sound.playPosition(), 1);

    // The middle line is a message; its kind is checked but it is not run, as this test is about
    // the sounds.
    ASSERT_TRUE(lines[1].starts_with("#メッセージ:"));
    ASSERT_TRUE(s.run(lines[2]));
    // The bells leave the saved list at once, while their track lives on until its fade is over
    // and is gone 2.1 seconds later.
    EXPECT_EQ(s.game().current_bgms, "field.ogg");
    s.advance(2.1);
    EXPECT_EQ(s.track("field_bells.ogg"), nullptr);
    EXPECT_TRUE(s.plays("field.ogg"));
}

TEST(SampleSoundTest, TheBellRingersChimeLowersTheMusicWhileItRings) {
    const std::vector<std::string> lines = sampleLines(142);
    ASSERT_EQ(lines.size(), 2u);
    SampleSounds s;
    ASSERT_TRUE(s.run(lines[0]));
    EXPECT_TRUE(s.effect("chime.ogg")->sound.isPlaying());
    EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), 0.5f);
    // The two steps enclose the moment the music comes back: still at half volume after 1.5
    // seconds, at full volume after 1.7.
    s.advance(1.5);
    EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), 0.5f);
    s.advance(0.2);
    EXPECT_FLOAT_EQ(s.music().bgmMixer.volume(), 1);
}

TEST(SampleSoundTest, TheBrookFadesInOverQuieterMusicAndAwayAgain) {
    const std::vector<std::string> lines = sampleLines(143);
    ASSERT_EQ(lines.size(), 5u);
    SampleSounds s;
    pf::SoundEffects& engine = pf::SoundEffects::instance();
    ASSERT_TRUE(s.run(lines[0]));
    ASSERT_TRUE(s.run(lines[1]));
    // The effect is looked up without its extension, and -1 would mean that it is not playing. The
    // id is kept because the check after the fade needs it.
    const int brook = s.effects->getAudioId("brook");
    ASSERT_NE(brook, -1);
    EXPECT_TRUE(engine.isLoop(brook));
    s.advance(2.1);
    EXPECT_NEAR(s.music().bgmMixer.volume(), 0.4f, 1e-4);
    EXPECT_FLOAT_EQ(engine.getVolume(brook), 0.6f);
    EXPECT_FLOAT_EQ(s.game().current_bgm_mixer_volume, 0.4f);

    // The line at index 2 is left out; the last two undo what the first two did.
    ASSERT_TRUE(s.run(lines[3]));
    ASSERT_TRUE(s.run(lines[4]));
    s.advance(2.2);
    // The id taken earlier no longer belongs to a sound once the brook has faded away, and the
    // engine answers Error for it.
    EXPECT_EQ(engine.getState(brook), pf::SoundEffects::State::Error);
    EXPECT_NEAR(s.music().bgmMixer.volume(), 1, 1e-4);
}
