/*
 * Plays generated clips through streams, mixers, buses and sound effects, then measures what
 * reached the output device by level, pitch or single samples. Each test follows the same path:
 * write a clip to a file, open it, set it up, start it, advance the clock with `play`, and measure
 * a window of the recording. Window times count from the last `device.clear()`, so successive
 * `play` calls extend one timeline. Cases that share a test clear the device and destroy their
 * stream, or the earlier sound would leak into the next measurement.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/AudioKit.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/SoundEffects.h"
#include "tests/platform/MixedSound.h"

using fixtures::MixedSoundTest;
using fixtures::sineRms;
using fixtures::SoundFormat;
using fixtures::tone;

namespace {

constexpr int kLeft = 0;
constexpr int kRight = 1;

using AudioMixingTest = MixedSoundTest;

// A signal that never repeats, so that two copies out of step differ.
sound::Clip noise(double seconds) {
    // The seed is local and fixed, so each call starts the same sequence again.
    uint32_t state = 12345;
    return fixtures::makeClip(44100, 1, seconds, [&state](int, double) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits give a fraction from 0 up to but not including 1, which shifting and
        // scaling turn into samples from -0.4 up to 0.4, well inside full scale.
        return (double(state >> 8) / double(1u << 24) - 0.5) * 0.8;
    });
}

}  // namespace

TEST_F(AudioMixingTest, ATuneAtHalfVolumeMixesAtHalfAmplitudeWhateverItsFile) {
    struct Case {
        const char* name;
        SoundFormat format;
        int rate, channels;
    };
    const std::vector<Case> cases = {
        {"mono.ogg", SoundFormat::Ogg, 44100, 1},
        {"stereo22.ogg", SoundFormat::Ogg, 22050, 2},
        {"mono.mp3", SoundFormat::Mp3, 44100, 1},
        {"mono22.mp3", SoundFormat::Mp3, 22050, 1},
    };
    for (const Case& c : cases) {
        write(c.name, tone(441, 0.5, 2, c.rate, c.channels), c.format);
        pf::AudioStream full = open(c.name);
        full.play();
        play(1);
        // The window leaves out the first and last fifth of the second, so starting effects and
        // codec edges do not disturb the level.
        const double level = rms(kLeft, 0.2, 0.8);
        EXPECT_NEAR(level, sineRms(0.5), 0.02) << c.name;
        // Both sides come from the same mix, so they are held to a far tighter tolerance than the
        // comparison with the ideal sine.
        EXPECT_NEAR(rms(kRight, 0.2, 0.8), level, 1e-3) << c.name;
        EXPECT_NEAR(frequency(kLeft, 0.2, 0.8), 441, 3) << c.name;
        // Only one of the clip's two seconds has been played; left alive, the stream would sound
        // on into the next measurement.
        pf::AudioKit::destroyStream(full);

        // The same file at half volume, and at full volume under a mixer at half.
        for (const bool throughMixer : {false, true}) {
            device.clear();
            pf::AudioStream half = open(c.name);
            if (throughMixer) {
                // This handle goes out of scope before the stream plays, so the case also relies
                // on the mixer's volume outlasting the handle.
                pf::AudioMixer mixer = pf::AudioKit::createMixer("half");
                mixer.setVolume(0.5f);
                half.setMixer(mixer);
            } else {
                half.setVolume(0.5f);
            }
            half.play();
            play(1);
            // Dividing by the level measured from the same file cancels what its codec does to the
            // amplitude, which allows a tolerance of 0.01.
            EXPECT_NEAR(rms(kLeft, 0.2, 0.8) / level, 0.5, 0.01) << c.name << (throughMixer ? " mixer" : "");
            pf::AudioKit::destroyStream(half);
        }
        device.clear();
    }
}

TEST_F(AudioMixingTest, PanMovesTheEnergyBetweenTheChannels) {
    struct Case {
        float pan;
        double left, right;  // shares of the full level
    };
    const std::string name = write("tone.ogg", tone(441, 0.5, 2));
    // Panning lowers the far side and leaves the near side at full level: at -0.5 the left keeps 1
    // and the right falls to 1 - 0.5 = 0.5, while the centre keeps both at 1.
    for (const Case& c : std::vector<Case>{{-1, 1, 0}, {-0.5f, 1, 0.5}, {0, 1, 1}, {0.5f, 0.5, 1}, {1, 0, 1}}) {
        device.clear();
        pf::AudioStream stream = open(name);
        stream.setPan(c.pan);
        stream.play();
        play(1);
        EXPECT_NEAR(rms(kLeft, 0.2, 0.8), c.left * sineRms(0.5), 0.01) << c.pan;
        EXPECT_NEAR(rms(kRight, 0.2, 0.8), c.right * sineRms(0.5), 0.01) << c.pan;
        pf::AudioKit::destroyStream(stream);
    }

    // The pan matrix sends the left channel of a stereo file to the right.
    device.clear();
    const std::string leftOnly = write("left.ogg", fixtures::makeClip(44100, 2, 2, [](int channel, double t) {
                                           return channel == 0 ? fixtures::sine(441, 0.5, t) : 0;
                                       }));
    pf::AudioStream crossed = open(leftOnly);
    // The ones are the crossing terms and the zeros the straight ones. As the file's right channel
    // is silent, the output's left must fall silent too.
    crossed.setPanMatrix({0, 1, 1, 0});
    crossed.play();
    play(1);
    EXPECT_LT(rms(kLeft, 0.2, 0.8), 0.01);
    EXPECT_NEAR(rms(kRight, 0.2, 0.8), sineRms(0.5), 0.02);
}

TEST_F(AudioMixingTest, TwoTracksStartedInStepStayInStepThroughTheirLoops) {
    const std::string name = write("noise.ogg", noise(1));
    pf::AudioStream left = open(name);
    pf::AudioStream right = open(name);
    for (pf::AudioStream* stream : {&left, &right}) {
        // The region is given in frames and -1 repeats it without end. After reaching frame 30000
        // the sound wraps every 20000 frames, so three seconds, 132300 frames, take in several
        // wraps where the two streams could drift apart.
        stream->setLoop(10000, 30000);
        stream->setLoopCount(-1);
        // Panned fully apart, each stream has one output channel to itself, so comparing the
        // channels compares the streams.
        stream->setPan(stream == &left ? -1 : 1);
        stream->play();
    }
    play(3);
    // Without these two checks an empty or silent recording would pass, since it has no differing
    // samples either.
    ASSERT_GT(device.frames(), pf::AudioOutput::kRate * 2);
    ASSERT_GT(rms(kLeft, 0, 3), 0.1);
    int differing = 0;
    for (int i = 0; i < device.frames(); ++i) differing += sample(kLeft, i) != sample(kRight, i);
    EXPECT_EQ(differing, 0);
}

TEST_F(AudioMixingTest, APausedTrackAndAPausedMixerAddNothing) {
    const std::string low = write("low.ogg", tone(441, 0.3, 3));
    const std::string high = write("high.ogg", tone(1102.5, 0.3, 3));
    pf::AudioStream kept = open(low);
    pf::AudioStream paused = open(high);
    kept.play();
    paused.play();
    play(0.5);
    // Tones of different frequencies add in power, not in amplitude, so two equal ones give √2
    // times the level of one: about 0.3 instead of 0.21.
    EXPECT_NEAR(rms(kLeft, 0.1, 0.5), sineRms(0.3) * std::sqrt(2.0), 0.02);
    paused.setPaused(true);
    play(0.5);
    // The recording is not cleared in this test, so the second half second lies at 0.5 to 1.0, and
    // the window opens a little after the pause.
    EXPECT_NEAR(rms(kLeft, 0.6, 1.0), sineRms(0.3), 0.01);
    EXPECT_NEAR(frequency(kLeft, 0.6, 1.0), 441, 3);

    pf::AudioMixer mixer = pf::AudioKit::createMixer("music");
    // The other stream is already paused, so silence from here on can only come from the pause of
    // the mixer that `kept` has joined.
    kept.setMixer(mixer);
    mixer.setPaused(true);
    play(0.5);
    EXPECT_LT(rms(kLeft, 1.1, 1.5), 1e-4);
}

TEST_F(AudioMixingTest, ALoopRegionRepeatsForItsCountThenTheSoundPlaysOnToItsEnd) {
    // Quiet for the first second, loud for the second.
    const std::string name = write("steps.ogg", fixtures::makeClip(44100, 1, 2, [](int, double t) {
                                       return fixtures::sine(441, t < 1 ? 0.2 : 0.6, t);
                                   }));
    struct Case {
        int loopCount;
        std::vector<double> levels;  // of the seconds 0, 1, 2, 3 and 4
    };
    // The count gives the extra passes through the region, not the total: 0 plays the loud second
    // once, 1 plays it twice and then ends, and -1 keeps it going through all five seconds
    // measured.
    for (const Case& c : std::vector<Case>{{0, {0.2, 0.6, 0, 0, 0}}, {1, {0.2, 0.6, 0.6, 0, 0}}, {-1, {0.2, 0.6, 0.6, 0.6, 0.6}}}) {
        device.clear();
        pf::AudioStream stream = open(name);
        // These frames span the loud second, from 1 s to 2 s at 44100 Hz, so each repeat shows up
        // as another second at 0.6.
        stream.setLoop(44100, 88200);
        stream.setLoopCount(c.loopCount);
        stream.play();
        play(5);
        for (size_t second = 0; second < c.levels.size(); ++second)
            EXPECT_NEAR(rms(kLeft, second + 0.2, second + 0.8), sineRms(c.levels[second]), 0.02)
                << "loops " << c.loopCount << ", second " << second;
        pf::AudioKit::destroyStream(stream);
    }
}

TEST_F(AudioMixingTest, SpeedChangesTimeAndPitchAndAPitchShiftOnlyThePitch) {
    struct Case {
        float speed, halfSteps;
        double heard;     // the frequency heard
        double sounding;  // seconds the 2-second sound lasts
    };
    const std::string name = write("tone.ogg", tone(441, 0.5, 2));
    // Speed 2 doubles 441 Hz to 882 and halves two seconds to one. Twelve half steps are an
    // octave, a factor of 2, so the pitch doubles as well but the length stays at two seconds.
    for (const Case& c : std::vector<Case>{{2, 0, 882, 1}, {0.5f, 0, 220.5, 4}, {1, 12, 882, 2}, {1, -12, 220.5, 2}}) {
        device.clear();
        pf::AudioStream stream = open(name);
        stream.setSpeed(c.speed);
        stream.setPitchShift(c.halfSteps);
        stream.play();
        // Long enough for the slowest case, which sounds for 4 s and is then checked for silence
        // up to 4.3 s.
        play(4.5);
        EXPECT_NEAR(frequency(kLeft, 0.2, 0.9), c.heard, c.heard * 0.03) << c.speed << " " << c.halfSteps;
        // These two windows bracket the expected end: at half speed there must be sound from 3.7
        // to 3.9 s and silence from 4.1 to 4.3 s.
        EXPECT_GT(rms(kLeft, c.sounding - 0.3, c.sounding - 0.1), 0.2) << c.speed << " " << c.halfSteps;
        EXPECT_LT(rms(kLeft, c.sounding + 0.1, c.sounding + 0.3), 0.01) << c.speed << " " << c.halfSteps;
        pf::AudioKit::destroyStream(stream);
    }
}

TEST_F(AudioMixingTest, TheEffectsOfABusShapeTheSoundOfItsStreams) {
    using pf::EffectKind;
    using pf::EffectParam;
    const std::string low = write("low.ogg", tone(441, 0.5, 2));
    const std::string high = write("high.ogg", tone(5000, 0.5, 2));
    struct Case {
        const char* label;
        EffectKind kind;
        std::string file;
        std::function<void(MixedSoundTest&)> check;
    };
    const auto& self = *this;
    // The ring case follows from multiplying two equal sines, which gives a constant and a sine at
    // twice the frequency: 441 becomes 882. In the distortion case even a full-scale sine reaches
    // an RMS of only about 0.71, so a level above 0.85 requires a squarer wave.
    const std::vector<Case> cases = {
        {"a low pass keeps a low tone", EffectKind::BiquadFilter, low,
         [&](MixedSoundTest&) { EXPECT_GT(self.rms(kLeft, 0.2, 0.8), 0.9 * sineRms(0.5)); }},
        {"a low pass cuts a high tone", EffectKind::BiquadFilter, high,
         [&](MixedSoundTest&) { EXPECT_LT(self.rms(kLeft, 0.2, 0.8), 0.1 * sineRms(0.5)); }},
        {"one bit leaves three levels", EffectKind::BitCrusher, low,
         [&](MixedSoundTest&) {
             std::set<float> levels;
             for (int i = fixtures::MixedSoundTest::frameOf(0.2); i < fixtures::MixedSoundTest::frameOf(0.8); ++i)
                 levels.insert(self.sample(kLeft, i));
             EXPECT_LE(levels.size(), 3u);
         }},
        {"a ring at the tone's own frequency doubles it", EffectKind::RingModulator, low,
         [&](MixedSoundTest&) { EXPECT_NEAR(self.frequency(kLeft, 0.2, 0.8), 882, 10); }},
        {"distortion squares the tone off", EffectKind::Distortion, low,
         [&](MixedSoundTest&) { EXPECT_GT(self.rms(kLeft, 0.2, 0.8), 0.85); }},
    };
    for (const Case& c : cases) {
        device.clear();
        pf::AudioBus bus = pf::AudioKit::createBus();
        pf::AudioEffect effect = pf::AudioKit::createEffect(c.kind);
        // The other kinds run on their defaults, so the filter cases also pin the default to a low
        // pass that lets 441 Hz through and cuts 5000 Hz.
        if (c.kind == EffectKind::BitCrusher) effect.setParam(EffectParam::CrushBits, 1);
        if (c.kind == EffectKind::RingModulator) effect.setParam(EffectParam::RingFrequency, 441);
        bus.addEffect(effect);
        pf::AudioStream stream = open(c.file);
        stream.setBus(bus);
        stream.play();
        play(1);
        // The checks print no case name themselves, so the trace is what tells which effect
        // failed.
        SCOPED_TRACE(c.label);
        c.check(*this);
        // Users go before what they use: the stream, then the bus it plays through, then the
        // effect on that bus.
        pf::AudioKit::destroyStream(stream);
        pf::AudioKit::destroyBus(bus);
        pf::AudioKit::destroyEffect(effect);
    }
}

TEST_F(AudioMixingTest, ANextSoundFollowsWithoutAGap) {
    pf::AudioStream first = open(write("first.ogg", tone(441, 0.5, 0.5)));
    pf::AudioStream second = open(write("second.ogg", tone(882, 0.5, 1)));
    // The second stream is never started by hand, so hearing it at all proves that the link works.
    first.setNextSound(second);
    first.play();
    play(1.2);
    EXPECT_NEAR(frequency(kLeft, 0.1, 0.4), 441, 3);
    EXPECT_NEAR(frequency(kLeft, 0.6, 0.9), 882, 5);
    // Steps through the change at 0.5 s in windows of 10 ms. A full tone measures about 0.35, so a
    // window that lost more than two thirds of its sound would fall below 0.2.
    for (double at = 0.45; at < 0.55; at += 0.01) EXPECT_GT(rms(kLeft, at, at + 0.01), 0.2) << at;
}

TEST_F(AudioMixingTest, SoundEffectsMixAtTheirVolumeForAsLongAsTheyPlay) {
    const std::string name = write("blip.ogg", tone(441, 0.5, 1));
    pf::SoundEffects& effects = pf::SoundEffects::instance();
    // The tone's amplitude of 0.5 at volume 0.5 gives the 0.25 expected below.
    const int once = effects.play(name, false, 0.5f);
    play(0.4);
    EXPECT_NEAR(rms(kLeft, 0.1, 0.4), sineRms(0.25), 0.01);
    effects.pause(once);
    play(0.3);
    EXPECT_LT(rms(kLeft, 0.45, 0.7), 1e-4);
    // The effect played 0.4 s, then paused for 0.3 s. Resumed at 0.7 s with 0.6 s left, it ends at
    // 1.3 s, provided that the pause used up none of it.
    effects.resume(once);
    play(1);
    EXPECT_NEAR(rms(kLeft, 0.75, 1.25), sineRms(0.25), 0.01);
    EXPECT_LT(rms(kLeft, 1.35, 1.7), 1e-4);  // ended after its second of play

    device.clear();
    // The clip lasts one second, so sound after 1.2 s shows that the second argument makes it
    // repeat.
    effects.play(name, true, 1);
    play(2.5);
    EXPECT_NEAR(rms(kLeft, 1.2, 2.4), sineRms(0.5), 0.02);
}

TEST_F(AudioMixingTest, TheMixIsClippedToFullScale) {
    const std::string name = write("loud.ogg", tone(441, 0.9, 1));
    // Both copies start together and would sum to a peak of about 1.8. The equality below demands
    // that the mix reaches 1 and does not exceed it.
    for (int i = 0; i < 2; ++i) open(name).play();
    play(0.5);
    float peak = 0;
    for (float s : device.samples()) peak = std::max(peak, std::abs(s));
    EXPECT_FLOAT_EQ(peak, 1);
}

TEST_F(AudioMixingTest, TheNullDeviceHearsTheVirtualClockAlsoAfterADirectorReset) {
    play(1.5);
    EXPECT_EQ(device.framesWritten(), 66150);
    director().reset();
    // The kit gets its time from this scheduled update, which the test registers anew after the
    // reset. The frame total must then carry on from 66150 without a restart or a lost second.
    director().getScheduler().schedule([](float dt) { pf::AudioKit::update(dt); }, this, "kit", 0,
                                       pf::Scheduler::kRepeatForever, 0, false);
    play(1);
    EXPECT_EQ(device.framesWritten(), 66150 + 44100);

    // The device holds a bounded recording: after 500 stereo frames it keeps at least its 100 and
    // at most twice that, while the written total still counts all 500.
    pf::NullAudioDevice small(100);
    const std::vector<float> frames(2 * 500, 0.25f);
    small.write(frames.data(), 500);
    EXPECT_GE(small.frames(), 100);
    EXPECT_LE(small.frames(), 200);
    EXPECT_EQ(small.framesWritten(), 500);
}
