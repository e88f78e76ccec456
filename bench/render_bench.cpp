// Drawing costs: a headless frame of 1,000 atlas sprites and 50 labels (all of it, and our own
// part apart from the driver's), a screen capture, a 640 x 960 render texture saved as PNG, and
// the launch to the splash's first drawn frame against the work it cannot avoid.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "platform/audio/AudioKit.h"
#include "platform/audio/SoundEffects.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/gl/HeadlessHost.h"
#include "platform/graphics/GlyphAtlas.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/render/RenderTexture.h"
#include "platform/services/FileUtils.h"
#include "platform/services/JavaBridge.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "bench/NoDriverRenderer.h"
#include "bench/SharedHost.h"
#include "tests/support/TestEnv.h"
#include "toolkit/AppPlatform.h"

namespace {

constexpr const char* kFont = testenv::kSystemFontFile;

// Benchmarks that draw through the real driver attach this host after the director has been reset,
// because buildBusyScene and freshEngine both begin with that reset.
pf::HeadlessHost& host() { return bench::sharedHost(); }


// 1,000 sprites cut from one 512 x 512 atlas, turned and scattered, and 50 labels of one font.
void buildBusyScene() {
    pf::Director& director = pf::Director::instance();
    director.reset();
    pf::Log::setEcho(false);
    // The fixed seed gives every benchmark that builds this scene the same positions and angles,
    // so the whole frame and our own part of it are measured on the same picture.
    pf::Random::seed(7);
    std::vector<uint8_t> pixels(512 * 512 * 4);
    // The remainder keeps each value between 0 and 250, so it fits a byte: byte 1 is 7, and byte
    // 36 is 252 % 251 = 1. Every fourth byte is alpha, so the transparency varies as well.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7 % 251);
    pf::Texture* atlas = pf::Texture::createWithPixels(512, 512, std::move(pixels));
    pf::Scene* scene = pf::Scene::create();
    for (int i = 0; i < 1000; ++i) {
        // The atlas holds 16 x 16 cells of 32 pixels, and the sprites go through them row by row,
        // starting again after 256. Sprite 300 takes column 300 % 16 = 12 and row 18 % 16 = 2,
        // which is the cell at (384, 64).
        const pf::Rect cell(float(i % 16 * 32), float(i / 16 % 16 * 32), 32, 32);
        pf::Sprite* sprite = pf::Sprite::createWithTexture(atlas, cell);
        sprite->setPosition(float(pf::Random::uniformInt(0, 320)), float(pf::Random::uniformInt(0, 480)));
        sprite->setRotation(float(pf::Random::uniformInt(0, 359)));
        scene->addChild(sprite);
    }
    for (int i = 0; i < 50; ++i) {
        // The texts run from "HP 100/999" to "HP 149/999": no two labels are equal, yet they share
        // one font, one size and a handful of glyphs.
        pf::Label* label = pf::Label::createWithTTF("HP " + std::to_string(100 + i) + "/999", kFont, 12);
        // Five labels to a row and ten rows: label 7 stands at (40 + 2 * 60, 20 + 1 * 45) = (160,
        // 65), and the last one at (280, 425).
        label->setPosition(float(40 + i % 5 * 60), float(20 + i / 5 * 45));
        scene->addChild(label, 1);
    }
    director.runWithScene(scene);
}

// The renderer's counters keep growing, so the cost of a frame is the difference of two snapshots
// divided by the iterations: 600 more draw calls over 200 frames are reported as 3. Call it after
// the timing loop, with `before` taken after the warm-up frame; otherwise the first uploads are
// spread over the measured frames.
void reportPerFrame(benchmark::State& state, const pf::RenderStats& before, const pf::RenderStats& after) {
    const double frames = double(state.iterations());
    state.counters["draw_calls"] = double(after.drawCalls - before.drawCalls) / frames;
    state.counters["uploads"] = double(after.uploads - before.uploads) / frames;
    state.counters["quads"] = double(after.quads - before.quads) / frames;
}

void BM_BusyFrameTotal(benchmark::State& state) {
    buildBusyScene();
    pf::Gles2Renderer& renderer = host().renderer();
    host().attach();
    pf::Director::instance().stepFrame();  // the first frame uploads the atlas and the glyphs
    const pf::RenderStats before = renderer.stats();
    for (auto _ : state) {
        pf::Director::instance().stepFrame();
        // Waiting for the driver inside the loop charges each frame with its own drawing; without
        // it, queued work could spill into a later iteration or past the end of the timing.
        renderer.finish();
    }
    reportPerFrame(state, before, renderer.stats());
    pf::Director::instance().reset();
}
BENCHMARK(BM_BusyFrameTotal)->Unit(benchmark::kMicrosecond);

void BM_BusyFrameOwnWork(benchmark::State& state) {
    buildBusyScene();
    bench::NoDriverRenderer renderer;
    // The director is given the address of a local object, so the pointer has to be cleared again
    // before this function returns.
    pf::Director::instance().setRenderer(&renderer);
    // As in the full measurement, one frame runs before the snapshot, so that first-time work
    // stays out of the counters and the timing.
    pf::Director::instance().stepFrame();
    const pf::RenderStats before = renderer.stats();
    for (auto _ : state) pf::Director::instance().stepFrame();
    reportPerFrame(state, before, renderer.stats());
    pf::Director::instance().reset();
    // This comes after the reset, so the director still has its renderer while the scene is taken
    // down, and before `renderer` goes out of scope.
    pf::Director::instance().setRenderer(nullptr);
}
BENCHMARK(BM_BusyFrameOwnWork)->Unit(benchmark::kMicrosecond);

// A frame of the busy scene with a capture of it into a PNG.
void BM_BusyFrameWithScreenCapture(benchmark::State& state) {
    buildBusyScene();
    host().attach();
    const std::string folder = testenv::makeTempDir("capture-bench");
    // The capture below passes a bare file name, so the writable path is pointed at a temporary
    // folder that is deleted at the end.
    pf::FileUtils::instance().setWritablePath(folder);
    pf::Director::instance().stepFrame();
    for (auto _ : state) {
        // The flag starts as false in every iteration, so an earlier success cannot hide a later
        // failure. The callback holds a reference to it and therefore has to run during the
        // stepFrame that follows.
        bool written = false;
        pf::captureScreen("shot.png", [&](bool ok, const std::string&) { written = ok; });
        pf::Director::instance().stepFrame();
        if (!written) state.SkipWithError("capture failed");
    }
    pf::Director::instance().reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BusyFrameWithScreenCapture)->Unit(benchmark::kMicrosecond);

// The screenshot's second step: the capture drawn at 640 x 960 into a render texture and saved.
pf::Image screenPicture() {
    pf::Image picture = pf::Image::filled(320, 480, {0, 0, 0, 255});
    // Red rises from left to right, green from top to bottom, and blue repeats every 7 pixels in
    // steps of 36 up to 216. Pixel (160, 240) has index 76960, which gives red 127, green 127 and
    // blue 2 * 36 = 72.
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        picture.rgba[i] = uint8_t(i / 4 % 320 * 255 / 320);
        picture.rgba[i + 1] = uint8_t(i / 4 / 320 * 255 / 480);
        picture.rgba[i + 2] = uint8_t(i / 4 % 7 * 36);
    }
    return picture;
}

void BM_RenderTexture640x960SavedAsPng(benchmark::State& state) {
    pf::Director::instance().reset();
    host().attach();
    const std::string folder = testenv::makeTempDir("render-texture-bench");
    pf::FileUtils::instance().setWritablePath(folder);
    pf::Image picture = screenPicture();
    // The reference keeps the sprite alive through all iterations, while the pool inside the loop
    // only covers what an iteration creates.
    pf::RefPtr<pf::Sprite> sprite(
        pf::Sprite::createWithTexture(pf::Texture::createWithPixels(320, 480, std::move(picture.rgba))));
    // Doubling 320 x 480 gives the 640 x 960 of the target, and (320, 480) is the middle of it.
    sprite->setScale(2);
    sprite->setPosition(320, 480);
    for (auto _ : state) {
        // A pool for each iteration lets the render texture go at its end; otherwise targets of
        // 640 * 960 * 4 = 2,457,600 bytes would pile up while the loop runs.
        pf::ScopedAutoreleasePool pool;
        pf::RenderTexture* target = pf::RenderTexture::create(640, 960);
        target->begin();
        sprite->visit();
        target->end();
        if (!target->saveToFile("shot.png", true)) state.SkipWithError("save failed");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RenderTexture640x960SavedAsPng)->Unit(benchmark::kMillisecond);

// Encoding alone, on the same picture at the same size, shows how much of the render texture
// benchmark goes into the PNG.
void BM_PngEncoding640x960(benchmark::State& state) {
    pf::Image picture = screenPicture();
    pf::Image big = pf::Image::filled(640, 960, {0, 0, 0, 255});
    // Each source pixel becomes a 2 x 2 block: (5, 3) is copied from (2, 1), which is source pixel
    // 1 * 320 + 2 = 322.
    for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 640; ++x)
            std::copy_n(&picture.rgba[(size_t(y / 2) * 320 + size_t(x / 2)) * 4], 4, &big.rgba[(size_t(y) * 640 + size_t(x)) * 4]);
    for (auto _ : state) benchmark::DoNotOptimize(pf::encodePng(big, true));
}
BENCHMARK(BM_PngEncoding640x960)->Unit(benchmark::kMillisecond);

// ---- the launch ----

struct LaunchFolders {
    // The trailing slash is needed, since file names are appended to it directly.
    std::string package = testenv::binaryDir() + "/package/";
    std::string writable;
};

// Puts the process-wide singletons back to a cold start, so that one launch cannot profit from
// textures or files left by the one before. Each call also replaces the writable folder with a new
// one and stores its path in `folders`, which the caller has to delete after the last call.
void freshEngine(LaunchFolders& folders) {
    pf::Director::instance().reset();
    pf::SoundEffects::instance().reset();
    pf::JavaBridge::reset();
    pf::SpriteFrameCache::instance().removeAll();
    pf::TextureCache::instance().removeAllTextures();
    pf::AudioKit::shutdown();
    // The path is empty on the first call, when there is no earlier folder to delete.
    if (!folders.writable.empty()) std::filesystem::remove_all(folders.writable);
    folders.writable = testenv::makeTempDir("launch-bench");
    pf::FileUtils& files = pf::FileUtils::instance();
    files.reset();
    files.setResourceRoot(testenv::binaryDir() + "/");
    files.setWritablePath(folders.writable);
}

// From the application's creation to its first frame drawn and finished by the driver.
void BM_LaunchToSplashFirstFrame(benchmark::State& state) {
    pf::Log::setEcho(false);
    LaunchFolders folders;
    int activity = 0;
    uint64_t decoded = 0;
    for (auto _ : state) {
        state.PauseTiming();
        freshEngine(folders);
        Java_org_quenda_app_GameActivity_initCricket(nullptr, nullptr, &activity);
        host().attach();
        const uint64_t decodesBefore = pf::Texture::decodeCount();
        state.ResumeTiming();
        {
            auto app = std::make_unique<GameApp>();
            app->launch();
            pf::Director::instance().stepFrame();
            host().renderer().finish();
            // The clock stops before the closing brace destroys the application, so neither that
            // nor the director's reset below counts as launch time.
            state.PauseTiming();
            decoded += pf::Texture::decodeCount() - decodesBefore;
        }
        pf::Director::instance().reset();
        // The clock must be running again when the loop takes its next step, because each
        // iteration begins by pausing it.
        state.ResumeTiming();
    }
    state.counters["pictures_decoded"] = double(decoded) / double(state.iterations());
    // Clears what the last launch left behind and deletes its folder; the new folder made here is
    // removed by the next line.
    freshEngine(folders);
    std::filesystem::remove_all(folders.writable);
}
BENCHMARK(BM_LaunchToSplashFirstFrame)->Unit(benchmark::kMillisecond);

// What that frame cannot do without: the content database copied into the writable folder and
// the splash picture decoded.
void BM_LaunchUnavoidableWork(benchmark::State& state) {
    pf::Log::setEcho(false);
    LaunchFolders folders;
    freshEngine(folders);
    const std::string copy = folders.writable + ".data/main";
    for (auto _ : state) {
        // A new file, as the launch writes: rewriting the last one would wait for its writeback.
        state.PauseTiming();
        std::filesystem::remove(copy);
        state.ResumeTiming();
        std::string bytes;
        pf::FileUtils::instance().readFile(folders.package + "main", bytes);
        // Only the first iteration creates the folder; later ones find it, since just the file is
        // removed between them.
        std::filesystem::create_directories(folders.writable + ".data");
        FILE* out = std::fopen(copy.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        pf::ScopedAutoreleasePool pool;
        pf::Texture* splash = pf::Texture::createFromFile(folders.package + "SYSTEM/image/splash.png");
        // Asking for the pixels themselves keeps the decoded picture from being optimized away.
        benchmark::DoNotOptimize(splash->getPixels().data());
    }
    std::filesystem::remove_all(folders.writable);
}
BENCHMARK(BM_LaunchUnavoidableWork)->Unit(benchmark::kMillisecond);

}  // namespace
