// The title scene's creation over the built sample package, with one particle system in each of
// its three layers, up to its first frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/support/TestEnv.h"
#include "title/SmartTitle.h"

namespace {

// Points the file services at the built package and a temporary writable folder, then times a loop
// in which a fresh title scene replaces the last one and runs one frame. The title set is filled
// in by hand, so its look is fixed here. The director and the file services are process-wide, so
// they are reset before use and again at the end.
constexpr double kFrame = 1.0 / 60;
constexpr const char* kSparks = "particle/title_sparkle.plist";
constexpr const char* kFireflies = "particle/fireflies.plist";

void BM_TitleCreationWithThreeParticleSystems(benchmark::State& state) {
    pf::Log::setEcho(false);
    const std::string writable = testenv::makeTempDir("title-bench");
    pf::FileUtils& files = pf::FileUtils::instance();
    files.reset();
    files.setResourceRoot(testenv::binaryDir() + "/");
    files.setSearchPaths({"package", "package/image"});
    files.setWritablePath(writable);
    pf::Director::instance().reset();
    {
        pf::ScopedAutoreleasePool pool;
        GameApp app;
        app.initGameConfig();
        app.titleSets.resize(1);
        // A reference into titleSets, so the vector must not grow while the loop still reads it.
        STRUCT_TITLE_SET_DATA& look = app.titleSets.front();
        look.image_file = "SYSTEM/image/title.png";
        look.particles_back = {kSparks};
        look.particles_over_image = {kFireflies};
        look.particle_positions_over_image = {{160, 150}};
        look.particles_over_menu = {kSparks};
        for (auto _ : state) {
            // Assigned again in each pass, so that every scene starts from the same look.
            app.currentTitleSet = look;
            pf::Director::instance().replaceScene(SmartTitle::createScene());
            pf::Director::instance().stepFrame(kFrame);
        }
        // Runs while app and pool still exist; at the closing brace app goes first, then the pool.
        pf::Director::instance().reset();
    }
    files.reset();
    // With an error_code, a failed delete is reported here instead of being thrown as
    // filesystem_error.
    std::error_code error;
    std::filesystem::remove_all(writable, error);
}
BENCHMARK(BM_TitleCreationWithThreeParticleSystems)->Unit(benchmark::kMillisecond);

}  // namespace
