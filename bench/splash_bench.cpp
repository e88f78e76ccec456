// The start of a run over the built sample package: the launch to the splash's first frame, and
// an up-to-date content check (the package's own folder of remote manifests) to the title's
// first frame. The counter "virtual_s" is the game time the check takes, frames of 1/60 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/GameApp.h"
#include "toolkit/AppPlatform.h"
#include "platform/audio/AudioKit.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/support/TestEnv.h"
#include "title/SmartTitle.h"
#include "title/Splash.h"

namespace {

constexpr double kFrame = 1.0 / 60;

bool titleIsRunning() {
    const pf::Director& director = pf::Director::instance();
    const pf::Scene* scene = director.getRunningScene();
    if (!scene || director.isTransitioning()) return false;
    for (const pf::Node* child : scene->getChildren())
        if (dynamic_cast<const SmartTitle*>(child)) return true;
    return false;
}

bool checkEnded() {
    const pf::Scene* scene = pf::Director::instance().getRunningScene();
    if (!scene) return false;
    for (const pf::Node* child : scene->getChildren())
        if (const auto* splash = dynamic_cast<const Splash*>(child)) return splash->isLoadEnded();
    return true;
}

// A fresh launch into a new writable folder, as a first run of the game.
struct Launch {
    Launch() : writable(testenv::makeTempDir("splash-bench")) {
        pf::Log::setEcho(false);
        pf::Director::instance().reset();
        pf::FileUtils& files = pf::FileUtils::instance();
        files.reset();
        files.setResourceRoot(testenv::binaryDir() + "/");
        files.setWritablePath(writable);
        pf::AudioKit::shutdown();
        Java_org_quenda_app_GameActivity_initCricket(nullptr, nullptr, &activity);
        pool = std::make_unique<pf::ScopedAutoreleasePool>();
        app = std::make_unique<GameApp>();
    }
    // The updater's worker has stopped once the pool that holds it is drained.
    ~Launch() {
        app.reset();
        pf::Director::instance().reset();
        pool.reset();
        pf::AudioKit::shutdown();
        std::error_code error;
        std::filesystem::remove_all(writable, error);
    }
    int activity = 0;
    std::string writable;
    std::unique_ptr<pf::ScopedAutoreleasePool> pool;
    std::unique_ptr<GameApp> app;
};

void BM_LaunchToSplashFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto launch = std::make_unique<Launch>();
        state.ResumeTiming();
        launch->app->launch();
        pf::Director::instance().stepFrame(kFrame);
        state.PauseTiming();
        launch.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LaunchToSplashFirstFrame)->Unit(benchmark::kMillisecond);

// The check's transfers run on the updater's thread; until it has answered, frames of no time
// keep the clock still, so "virtual_s" is the game time the scene itself takes.
void BM_UpToDateCheckToTitleFirstFrame(benchmark::State& state) {
    double virtualSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto launch = std::make_unique<Launch>();
        launch->app->launch();
        pf::Director::instance().stepFrame(kFrame);
        const int64_t start = pf::Director::instance().elapsedMicros();
        state.ResumeTiming();
        while (!titleIsRunning()) {
            pf::Director::instance().stepFrame(checkEnded() ? kFrame : 0);
            std::this_thread::yield();
        }
        pf::Director::instance().stepFrame(kFrame);
        state.PauseTiming();
        virtualSeconds = double(pf::Director::instance().elapsedMicros() - start) / 1e6;
        launch.reset();
        state.ResumeTiming();
    }
    state.counters["virtual_s"] = virtualSeconds;
}
BENCHMARK(BM_UpToDateCheckToTitleFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
