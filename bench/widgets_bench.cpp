// Cost of building the common widgets and of one frame of the animated backgrounds.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/actions/ActionManager.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/gl/HeadlessHost.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/support/TestEnv.h"
#include "toolkit/BackGround.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/Window.h"

namespace {

// The sample package, with the menu atlas loaded and a running scene.
pf::Scene* useSamplePackage() {
    testenv::useSamplePackage();
    pf::Scene* scene = pf::Scene::create();
    pf::Director::instance().runWithScene(scene);
    pf::SpriteFrameCache::instance().addSpriteFramesWithFile("SYSTEM/image/textureatlas/menu1.plist");
    return scene;
}

// The window is built but not added to the scene here, so no frame is drawn. The pool lives for
// one pass, which puts its destruction inside the timing.
void BM_CreateConfirmWindowWithTwoButtons(benchmark::State& state) {
    useSamplePackage();
    const pf::MenuItem::Callback answer = [](pf::MenuItem*) {};
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        benchmark::DoNotOptimize(CF::createConfirmWindow({34, 34, 34}, "是否保存？", answer, answer, answer, 0));
    }
    pf::Director::instance().reset();
}
BENCHMARK(BM_CreateConfirmWindowWithTwoButtons)->Unit(benchmark::kMicrosecond);

// Like the confirm window's benchmark, this times creation and the pool's end, without drawing.
void BM_CreateFullScreenWindow(benchmark::State& state) {
    useSamplePackage();
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        benchmark::DoNotOptimize(Window::create({34, 34, 34, 240}, 320, 480, Window::FRAME_THIN));
    }
    pf::Director::instance().reset();
}
BENCHMARK(BM_CreateFullScreenWindow)->Unit(benchmark::kMicrosecond);

// A full screen of the 16-point tiles the windows use for their animated backdrops (651 tiles).
BackGround* fullScreenBackdrop(pf::Scene* scene) {
    BackGround* background = BackGround::createAtlas(pf::Rect(0, 0, 320, 480));
    scene->addChild(background);
    // At scale 0.5 a 32-pixel tile covers 16 points, so 320 by 480 takes 20 by 30 tiles; 651 is 21
    // by 31, one column and one row more.
    background->drawTiles("background/tile_32x32.png", 0.5f, {255, 255, 255, 16});
    return background;
}

void BM_OneFrameOfWave(benchmark::State& state) {
    BackGround* background = fullScreenBackdrop(useSamplePackage());
    background->runToLBRT({0, 0, 0, 28}, 3, 1);
    pf::ActionManager& actions = pf::Director::instance().getActionManager();
    // Calls the action manager directly instead of stepping the director, so only the actions' own
    // work is timed, not the drawing.
    for (auto _ : state) actions.update(1.0f / 60);
    // Makes the report give tiles per second: 1000 passes over 651 tiles count as 651000 items.
    // Read before the reset, while the background is still in use.
    state.SetItemsProcessed(state.iterations() * background->rows * background->cols);
    pf::Director::instance().reset();
}
BENCHMARK(BM_OneFrameOfWave)->Unit(benchmark::kMicrosecond);

void BM_OneFrameOfTwinkle(benchmark::State& state) {
    BackGround* background = fullScreenBackdrop(useSamplePackage());
    // The warm-up below takes 200 steps of 1/60 s, about 3.3 s in all, just over the 3 given here.
    background->runToRandom({166, 166, 166, 64}, 3, 10);
    pf::ActionManager& actions = pf::Director::instance().getActionManager();
    // Past the first cycle, so ten tiles are twinkling at any time.
    for (int i = 0; i < 200; ++i) actions.update(1.0f / 60);
    for (auto _ : state) actions.update(1.0f / 60);
    pf::Director::instance().reset();
}
BENCHMARK(BM_OneFrameOfTwinkle)->Unit(benchmark::kMicrosecond);

void BM_CreateSheetOf100Frames(benchmark::State& state) {
    const std::string folder = testenv::makeTempDir("sheet-bench");
    const std::string name = folder + "big_anim_32_32_100.png";
    // 320 by 320 pixels hold 10 by 10 cells of 32, which makes the 100 in the file's name. Change
    // the name and the image size together.
    fixtures::writePng(name, fixtures::Image::filled(320, 320, {255, 255, 255, 255}));
    useSamplePackage();
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        benchmark::DoNotOptimize(SheetAnimation::create(name));
    }
    pf::Director::instance().reset();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CreateSheetOf100Frames)->Unit(benchmark::kMicrosecond);

// Drawing a full-screen panel: its background, its scan-line tiles (one batch) and its frame.
void BM_DrawFullScreenPanel(benchmark::State& state) {
    std::string error;
    std::unique_ptr<pf::HeadlessHost> host = pf::HeadlessHost::create({}, error);
    if (!host) {
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return is needed: host is null here and is dereferenced below. Nothing has been set up
        // yet that would need undoing.
        state.SkipWithError(("no headless OpenGL ES 2 context: " + error).c_str());
        return;
    }
    pf::Scene* scene = useSamplePackage();
    host->attach();
    scene->addChild(Window::create({34, 34, 34, 240}, 320, 480, Window::FRAME_THIN));
    pf::Director& director = pf::Director::instance();
    director.stepFrame();  // uploads the atlas
    // Clears what the upload frame counted, so that the totals cover the loop's frames alone and
    // dividing by the iterations gives a true average: 3000 draw calls over 1000 passes would show
    // as 3.
    host->renderer().resetStats();
    for (auto _ : state) director.stepFrame();
    // A reference into the host's renderer, so the counters are worked out while the host is
    // alive.
    const pf::RenderStats& stats = host->renderer().stats();
    state.counters["draw_calls_per_frame"] = double(stats.drawCalls) / double(state.iterations());
    state.counters["quads_per_frame"] = double(stats.quads) / double(state.iterations());
    director.reset();
    // The host and its renderer are destroyed when the function returns, so the director has to
    // let go of the renderer first.
    director.setRenderer(nullptr);
}
BENCHMARK(BM_DrawFullScreenPanel)->Unit(benchmark::kMicrosecond);

}  // namespace
