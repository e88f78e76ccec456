/*
 * Opens the sound device under different SDL audio drivers and checks what becomes of the blocks
 * written to it. Each test first puts an AudioDriver in place, because the driver is picked from
 * the environment when the device opens. Without a usable driver the open fails with a message,
 * the disk driver leaves a file of samples to compare with the block, and the dummy driver shows
 * how long the queue may grow.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gl/SdlAudioDevice.h"
#include "tests/support/TestEnv.h"

namespace {

using namespace std::chrono_literals;

// SDL's audio driver for one test, by name, with the settings it reads from the environment.
struct AudioDriver {
    explicit AudioDriver(const char* name, const std::vector<std::pair<const char*, std::string>>& settings = {}) {
        setenv("SDL_AUDIODRIVER", name, 1);
        for (const auto& [key, value] : settings) {
            setenv(key, value.c_str(), 1);
            // Only the pointer is kept for the destructor, so the names have to outlive this
            // object, as string literals do.
            keys.push_back(key);
        }
    }
    ~AudioDriver() {
        unsetenv("SDL_AUDIODRIVER");
        for (const char* key : keys) unsetenv(key);
    }
    std::vector<const char*> keys;
};

std::vector<float> readFloats(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<float> values;
    // The loop ends at the first read that cannot fill a whole float, so a sample only partly
    // written is left out. A file that does not exist yet gives no values.
    for (float value = 0; in.read(reinterpret_cast<char*>(&value), sizeof value);) values.push_back(value);
    return values;
}

}  // namespace

TEST(SdlAudioDeviceTest, WithoutADriverNoDeviceOpensAndTheReasonIsGiven) {
    AudioDriver none("no-such-driver");
    std::string error;
    EXPECT_EQ(pf::SdlAudioDevice::open(error), nullptr);
    EXPECT_FALSE(error.empty());
}

// SDL's disk driver plays into a file at the card's pace: at least the head start of silence
// (more when this test falls behind the card), then the block as it was written.
TEST(SdlAudioDeviceTest, ABlockIsPlayedWholeAfterAShortSilence) {
    const std::string folder = testenv::makeTempDir("sdl-audio");
    const std::string file = folder + "played.raw";
    AudioDriver disk("disk", {{"SDL_DISKAUDIOFILE", file}});
    std::string error;
    std::unique_ptr<pf::SdlAudioDevice> device = pf::SdlAudioDevice::open(error);
    ASSERT_NE(device, nullptr) << error;
    constexpr int kFrames = 4410;
    std::vector<float> block(2 * kFrames);
    // Both channels get the same ramp from 1/4410 up to 1. No sample is 0, so the first nonzero
    // value in the file marks where the block starts.
    for (int i = 0; i < kFrames; ++i) block[2 * i] = block[2 * i + 1] = float(i + 1) / kFrames;
    device->write(block.data(), kFrames);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Returns the samples so far and the index of the first nonzero one. While only silence has
    // been played that index equals the size, so the wait below goes on.
    const auto played = [&] {
        std::vector<float> samples = readFloats(file);
        size_t start = 0;
        while (start < samples.size() && samples[start] == 0) ++start;
        return std::make_pair(samples, start);
    };
    while (played().first.size() < played().second + block.size() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    // The device is closed before the file is read for the last time.
    device.reset();

    const auto [samples, start] = played();
    // The index counts samples, two to a frame, so half of it is the silence in frames.
    EXPECT_GE(start / 2, 2205u);
    // Stops the test here if the block is cut short, since the loop below would read past the end.
    ASSERT_GE(samples.size(), start + block.size());
    for (size_t i = 0; i < block.size(); ++i) ASSERT_FLOAT_EQ(samples[start + i], block[i]) << i;
    std::filesystem::remove_all(folder);
}

TEST(SdlAudioDeviceTest, AGameRunningAheadOfTheCardHasItsBlocksDropped) {
    AudioDriver dummy("dummy");
    std::string error;
    std::unique_ptr<pf::SdlAudioDevice> device = pf::SdlAudioDevice::open(error);
    ASSERT_NE(device, nullptr) << error;
    const std::vector<float> block(2 * 4410, 0.1f);
    device->write(block.data(), 4410);
    EXPECT_GT(device->queuedSeconds(), 0.05);
    for (int i = 0; i < 10; ++i) device->write(block.data(), 4410);
    // Eleven blocks were written without waiting. The queue stays within a quarter of a second, so
    // the later ones were dropped and the sound cannot lag further behind the game.
    EXPECT_LE(device->queuedSeconds(), 0.25);
}
