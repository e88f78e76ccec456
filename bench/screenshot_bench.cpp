// A screenshot at scale 2, headless, from the request to the call-back (the frame drawn, read
// back and saved as the 640 x 960 picture), beside the frame alone, the floor of the capture (the
// frame read back once and the picture encoded by libpng at compression level 1, the least any
// capture does) and the PNG work, for a screen of 320 x 480 and of 640 x 960 pixels.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/render/RenderTexture.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/TestEnv.h"
#include "toolkit/ScreenShots.h"

namespace {

// The tests' one headless context.
pf::HeadlessHost& host() {
    std::string error;
    pf::HeadlessHost* shared = fixtures::sharedHeadlessHost(error);
    if (!shared) std::fprintf(stderr, "no headless context: %s\n", error.c_str()), std::abort();
    return *shared;
}

// A screen of the given pixel width (the design area is 320 x 480) showing a full-screen
// picture of gradients and fine stripes, drawn once; the writable folder is a fresh one.
struct Screen {
    std::string folder = testenv::makeTempDir("screenshot-bench");

    explicit Screen(int pixelWidth) {
        pf::Log::setEcho(false);
        pf::Director& director = pf::Director::instance();
        director.reset();
        host().attach();
        director.setFrameSize(pf::Size(float(pixelWidth), float(pixelWidth) * 1.5f));
        pf::FileUtils::instance().setWritablePath(folder);
        std::vector<uint8_t> pixels(320 * 480 * 4);
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = uint8_t(i / 4 % 320 * 255 / 320);
            pixels[i + 1] = uint8_t(i / 4 / 320 * 255 / 480);
            pixels[i + 2] = uint8_t(i / 4 % 7 * 36);
            pixels[i + 3] = 255;
        }
        pf::Sprite* picture = pf::Sprite::createWithTexture(pf::Texture::createWithPixels(320, 480, std::move(pixels)));
        picture->setPosition(160, 240);
        pf::Scene* scene = pf::Scene::create();
        scene->addChild(picture);
        director.runWithScene(scene);
        director.stepFrame();
    }
    ~Screen() {
        pf::Director::instance().reset();
        std::filesystem::remove_all(folder);
    }
};

void BM_SaveScreenShotScale2(benchmark::State& state) {
    Screen screen(int(state.range(0)));
    for (auto _ : state) {
        bool saved = false;
        CF::saveScreenShot("shot.png", [&](pf::RenderTexture*, const std::string&) { saved = true; });
        pf::Director::instance().stepFrame();
        if (!saved) state.SkipWithError("screenshot not saved");
    }
}
BENCHMARK(BM_SaveScreenShotScale2)->Arg(320)->Arg(640)->Unit(benchmark::kMillisecond);

// The same frame without a screenshot.
void BM_FrameAlone(benchmark::State& state) {
    Screen screen(int(state.range(0)));
    for (auto _ : state) {
        pf::Director::instance().stepFrame();
        host().renderer().finish();
    }
}
BENCHMARK(BM_FrameAlone)->Arg(320)->Arg(640)->Unit(benchmark::kMillisecond);

// libpng's own writer at compression level 1, unfiltered, RGBA rows as they lie in memory.
size_t encodeAtLevelOne(const pf::Image& picture) {
    struct Sink {
        static void write(png_structp png, png_bytep data, size_t length) {
            static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png))->insert(
                static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png))->end(), data, data + length);
        }
        static void flush(png_structp) {}
    };
    std::vector<uint8_t> encoded;
    encoded.reserve(picture.rgba.size());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &encoded, &Sink::write, &Sink::flush);
    png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y) png_write_row(png, &picture.rgba[size_t(y) * size_t(picture.width) * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return encoded.size();
}

// The picture a screenshot of the screen saves, read back from its file; empty when none was saved.
pf::Image savedScreenShot() {
    std::string savedPath;
    CF::saveScreenShot("shot.png", [&](pf::RenderTexture*, const std::string& path) { savedPath = path; });
    pf::Director::instance().stepFrame();
    const pf::Texture* saved = savedPath.empty() ? nullptr : pf::Texture::createFromFile(savedPath);
    if (!saved) return {};
    return {saved->getPixelsWide(), saved->getPixelsHigh(), saved->getPixels()};
}

// The floor of a screenshot at scale 2: one glReadPixels of the screen and the 640 x 960 picture
// (the one the screenshot saves) encoded at compression level 1.
void BM_CaptureFloor(benchmark::State& state) {
    const int width = int(state.range(0)), height = width * 3 / 2;
    Screen screen(width);
    const pf::Image picture = savedScreenShot();
    if (picture.empty()) return state.SkipWithError("screenshot not saved");
    std::vector<uint8_t> frame(size_t(width) * size_t(height) * 4);
    size_t bytes = 0;
    for (auto _ : state) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        bytes = encodeAtLevelOne(picture);
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_CaptureFloor)->Arg(320)->Arg(640)->Unit(benchmark::kMillisecond);

// The PNG work of one screenshot: the capture encoded without alpha, decoded again, and the
// 640 x 960 picture encoded with alpha, on the pixels a screenshot really holds.
void BM_ScreenShotPngWork(benchmark::State& state) {
    Screen screen(int(state.range(0)));
    const pf::Image capture = host().renderer().readFrame();
    const pf::Image picture = savedScreenShot();
    if (picture.empty()) return state.SkipWithError("screenshot not saved");
    const std::string capturePath = screen.folder + "capture.png";
    pf::writePng(capturePath, capture, false);

    const std::string part = state.range(1) == 0 ? "encode capture" : state.range(1) == 1 ? "decode capture" : "encode picture";
    state.SetLabel(part);
    for (auto _ : state) {
        if (state.range(1) == 0) {
            benchmark::DoNotOptimize(pf::encodePng(capture, false));
        } else if (state.range(1) == 1) {
            pf::ScopedAutoreleasePool pool;
            benchmark::DoNotOptimize(pf::Texture::createFromFile(capturePath)->getPixels().data());
        } else {
            benchmark::DoNotOptimize(pf::encodePng(picture, true));
        }
    }
}
BENCHMARK(BM_ScreenShotPngWork)->ArgsProduct({{320, 640}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

}  // namespace
