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

// SDL's disk driver plays into a file at the card's pace: the head start of silence, then the
// blocks as they were written.
TEST(SdlAudioDeviceTest, BlocksArePlayedAfterAShortSilenceInTheirOrder) {
    const std::string folder = testenv::makeTempDir("sdl-audio");
    const std::string file = folder + "played.raw";
    AudioDriver disk("disk", {{"SDL_DISKAUDIOFILE", file}});
    std::string error;
    std::unique_ptr<pf::SdlAudioDevice> device = pf::SdlAudioDevice::open(error);
    ASSERT_NE(device, nullptr) << error;
    constexpr int kFrames = 4410;
    std::vector<float> block(2 * kFrames);
    for (int i = 0; i < kFrames; ++i) block[2 * i] = block[2 * i + 1] = float(i + 1) / kFrames;
    device->write(block.data(), kFrames / 2);
    device->write(block.data() + kFrames, kFrames / 2);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    const size_t wanted = (2205 + kFrames) * 2 * sizeof(float);
    while (std::filesystem::file_size(file) < wanted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    device.reset();

    const std::vector<float> played = readFloats(file);
    ASSERT_GE(played.size(), 2 * size_t(2205 + kFrames));
    size_t start = 0;
    while (start < played.size() && played[start] == 0) ++start;
    EXPECT_EQ(start / 2, 2205u);
    for (size_t i = 0; i < block.size() && start + i < played.size(); ++i)
        ASSERT_FLOAT_EQ(played[start + i], block[i]) << i;
    std::filesystem::remove_all(folder);
}

TEST(SdlAudioDeviceTest, AGameRunningAheadOfTheCardHasItsBlocksDropped) {
    AudioDriver dummy("dummy");
    std::string error;
    std::unique_ptr<pf::SdlAudioDevice> device = pf::SdlAudioDevice::open(error);
    ASSERT_NE(device, nullptr) << error;
    const std::vector<float> block(2 * 4410, 0.1f);
    for (int i = 0; i < 10; ++i) device->write(block.data(), 4410);
    EXPECT_LE(device->queuedSeconds(), 0.25);
    EXPECT_GE(device->queuedSeconds(), 0.1);
}
