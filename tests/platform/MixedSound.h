// Tests of what the engine's sound output hears: a null device attached on the director's virtual
// clock, the audio kit updated once a frame (as the music manager does), sound files made by the
// test in a package folder of its own, and readings of the mixed samples.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/audio/AudioKit.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/SoundEffects.h"
#include "platform/core/Director.h"
#include "tests/platform/PackageFiles.h"
#include "tests/platform/ToneFiles.h"
#include "tests/support/TestEnv.h"

namespace fixtures {

class MixedSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = testenv::makeTempDir("mixed-sound");
        std::filesystem::create_directories(folder_ + "package");
        usePackageUnder(folder_);
        director().reset();
        pf::SoundEffects::instance().reset();
        ASSERT_TRUE(pf::AudioKit::start(&activity_));
        pf::AudioOutput::attach(&device);
        director().getScheduler().schedule([](float dt) { pf::AudioKit::update(dt); }, this, "kit", 0,
                                           pf::Scheduler::kRepeatForever, 0, false);
    }

    void TearDown() override {
        pf::AudioOutput::detach(&device);
        director().reset();
        pf::AudioKit::shutdown();
        pf::SoundEffects::instance().reset();
        releasePackage();
        std::filesystem::remove_all(folder_);
    }

    static pf::Director& director() { return pf::Director::instance(); }

    // A sound file in the package; its name.
    std::string write(const std::string& name, const sound::Clip& clip, SoundFormat format = SoundFormat::Ogg) {
        writeClip(folder_ + "package/" + name, clip, format);
        return name;
    }
    static pf::AudioStream open(const std::string& name) {
        pf::AudioStream stream = pf::AudioKit::openStream(name, pf::StreamSource::Asset);
        EXPECT_TRUE(stream) << name;
        return stream;
    }
    static void play(double seconds) { director().advance(seconds); }

    // ---- readings of the device's samples, by seconds from the attachment ----
    float sample(int channel, int frame) const { return device.samples()[size_t(2 * frame + channel)]; }
    static int frameOf(double seconds) { return static_cast<int>(seconds * pf::AudioOutput::kRate); }
    double rms(int channel, double from, double to) const {
        double sum = 0;
        const int first = frameOf(from), last = std::min(frameOf(to), device.frames());
        for (int i = first; i < last; ++i) sum += double(sample(channel, i)) * sample(channel, i);
        return last > first ? std::sqrt(sum / (last - first)) : 0;
    }
    double mean(int channel, double from, double to) const {
        double sum = 0;
        const int first = frameOf(from), last = std::min(frameOf(to), device.frames());
        for (int i = first; i < last; ++i) sum += sample(channel, i);
        return last > first ? sum / (last - first) : 0;
    }
    // The frequency the samples swing through their mean at, from the crossings of it.
    double frequency(int channel, double from, double to) const {
        const double middle = mean(channel, from, to);
        int crossings = 0;
        for (int i = frameOf(from) + 1; i < std::min(frameOf(to), device.frames()); ++i)
            crossings += (sample(channel, i - 1) - middle < 0) != (sample(channel, i) - middle < 0);
        return crossings / 2.0 / (to - from);
    }

    pf::NullAudioDevice device{30 * pf::AudioOutput::kRate};

private:
    std::string folder_;
    int activity_ = 0;
};

// The level of a sine of this amplitude.
inline double sineRms(double amplitude) { return amplitude / std::sqrt(2.0); }

}  // namespace fixtures
