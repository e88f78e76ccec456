// The content updater: an update of 200 files of 64 KB and one of a single 20 MB file, over the
// loopback HTTP server and over the file transport, with the shares of hashing and installing in
// the update's time; a check that finds the content up to date; reading a project manifest of
// 5,000 assets.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/services/ContentManifest.h"
#include "platform/services/ContentUpdater.h"
#include "tests/support/UpdateFixture.h"

namespace {

namespace fs = std::filesystem;
using testenv::ContentFiles;
using testenv::UpdateFixture;
using testenv::UpdateTransport;

ContentFiles filesOf(int count, size_t size) {
    ContentFiles files;
    for (int i = 0; i < count; ++i) {
        std::string bytes(size, '\0');
        for (size_t b = 0; b < size; ++b) bytes[b] = static_cast<char>((b * 31 + static_cast<size_t>(i) * 7) & 0xff);
        files["image/file" + std::to_string(i) + ".png"] = std::move(bytes);
    }
    return files;
}

// One iteration: a fresh storage, a check that finds version 2 (not timed), then the update.
void updateBenchmark(benchmark::State& state, UpdateTransport transport, int count, size_t size) {
    UpdateFixture world(transport);
    world.package("1");
    world.publish("2", filesOf(count, size));
    double updateSeconds = 0;
    double hashSeconds = 0;
    double installSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(world.storageDir());
        world.makeUpdater({5, 5})->checkUpdate();
        if (!world.runUntil({3})) state.SkipWithError("the check did not find the new version");
        world.events.clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        world.updater()->update();
        if (!world.runUntil({8, 9}, 60) || world.events.back()[0] != '8') state.SkipWithError("the update failed");
        updateSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        hashSeconds += world.updater()->lastStats().hashSeconds;
        installSeconds += world.updater()->lastStats().installSeconds;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(iterations * count * size));
    state.counters["files/s"] = benchmark::Counter(iterations * count, benchmark::Counter::kIsRate);
    state.counters["hash_share"] = hashSeconds / updateSeconds;
    state.counters["install_share"] = installSeconds / updateSeconds;
}

void BM_Update200FilesOf64KB(benchmark::State& state) {
    updateBenchmark(state, static_cast<UpdateTransport>(state.range(0)), 200, 64 * 1024);
}
BENCHMARK(BM_Update200FilesOf64KB)->Arg(0)->Arg(1)->ArgName("http")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateOneFileOf20MB(benchmark::State& state) {
    updateBenchmark(state, static_cast<UpdateTransport>(state.range(0)), 1, 20u << 20);
}
BENCHMARK(BM_UpdateOneFileOf20MB)->Arg(0)->Arg(1)->ArgName("http")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CheckUpToDate(benchmark::State& state) {
    UpdateFixture world(static_cast<UpdateTransport>(state.range(0)));
    world.package("2");
    world.publish("2", {});
    pf::ContentUpdater* updater = world.makeUpdater();
    for (auto _ : state) {
        updater->checkUpdate();
        if (!world.runUntil({4})) state.SkipWithError("the check did not end in 4");
    }
}
BENCHMARK(BM_CheckUpToDate)->Arg(0)->Arg(1)->ArgName("http")->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReadProjectManifestOf5000Assets(benchmark::State& state) {
    ContentFiles files;
    for (int i = 0; i < 5000; ++i) files["SYSTEM/image/folder" + std::to_string(i % 50) + "/picture" + std::to_string(i) + ".png"] = "x";
    const std::string text = UpdateFixture::projectManifest("2", files);
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(pf::readManifest(text, pf::ManifestKind::Remote, error));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadProjectManifestOf5000Assets)->Unit(benchmark::kMillisecond);

// Deep paths "a/a/.../a" of the argument's bytes in a manifest of about 16 MB: the time per byte
// stays flat as the paths grow to the 4,096-byte bound, and a path beyond it is refused at once.
void BM_ReadManifestOfDeepPaths(benchmark::State& state) {
    const size_t pathBytes = static_cast<size_t>(state.range(0));
    const size_t count = std::min<size_t>(pf::kMaxManifestAssets, (pf::kMaxManifestBytes - 4096) / (pathBytes + 100));
    ContentFiles files;
    for (size_t i = 0; i < count; ++i) {
        std::string path = std::to_string(i);
        while (path.size() + 2 < pathBytes) path += "/a";
        files[path] = "";
    }
    const std::string text = UpdateFixture::projectManifest("2", files);
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(pf::readManifest(text, pf::ManifestKind::Remote, error));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadManifestOfDeepPaths)->Arg(64)->Arg(512)->Arg(4096)->Arg(256 * 1024)->Unit(benchmark::kMillisecond);

}  // namespace
