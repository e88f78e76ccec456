// Map entry with conditions that read the player database against the same map with conditions
// that read the running game, and entering the sample map with the commits it makes.
//
// The map (the benchmark's arguments): 100 events on 20 x 20 tiles in one layer, or 100 or 1,000
// events on 100 x 100 tiles in three; each event has one enable condition that holds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Ref.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/FieldFixture.h"
#include "tests/support/TestEnv.h"

namespace {

// Builds the scene the entry makes, counting commits; its destruction is not timed.
void enterRepeatedly(benchmark::State& state, const testenv::FieldFixture& fixture) {
    const std::string save = fixture.content().saveDbPath();
    std::uint32_t commits = 0;
    for (auto _ : state) {
        auto pool = std::make_unique<pf::ScopedAutoreleasePool>();
        const std::uint32_t before = testenv::ContentFixture::commitCount(save);
        benchmark::DoNotOptimize(Dungeon::createScene());
        state.PauseTiming();
        commits += testenv::ContentFixture::commitCount(save) - before;
        pool.reset();
        state.ResumeTiming();
    }
    state.counters["commits"] = benchmark::Counter(double(commits), benchmark::Counter::kAvgIterations);
}

// The map of the side and event count given by the benchmark's arguments, with the condition of
// event `no` given by `condition`.
void enterConditionMap(benchmark::State& state, const std::function<std::string(int no)>& condition) {
    const int side = int(state.range(0));
    const int events = int(state.range(1));
    testenv::FieldFixture f;
    std::vector<testenv::MapLayer> layers = {testenv::filledLayer("bg", side, side, 1)};
    if (side > 20) {
        layers.push_back(testenv::filledLayer("obj", side, side, 3));
        layers.push_back(testenv::filledLayer("hit", side, side, 0));
    }
    f.writeMap("field.tmx", side, side, layers);
    f.addMap({});
    f.writeImage("npc.png", 64, 128);
    for (int no = 1; no <= events; ++no) {
        testenv::EventRow row;
        row.no = no, row.posX = no % 20, row.posY = no / 20;
        row.enableCondition = condition(no);
        row.lines = {"#メッセージ:\nテキスト:やあ"};
        f.addEvent(row);
    }
    f.game().map_pos_x = 10, f.game().map_pos_y = 10;
    f.installContent();
    testenv::ContentFixture::execOn(f.content().saveDbPath(),
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                        std::to_string(events) + ") INSERT INTO table_flag SELECT 'f' || i, '1', 0 FROM n;");
    enterRepeatedly(state, f);
}

// Map side and event count.
void mapSizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Args({20, 100})->Args({100, 100})->Args({100, 1000});
}

void BM_MapEntryWithDatabaseConditions(benchmark::State& state) {
    enterConditionMap(state, [](int no) { return "フラグ:f" + std::to_string(no) + "==1"; });
}
BENCHMARK(BM_MapEntryWithDatabaseConditions)->Apply(mapSizes)->Unit(benchmark::kMillisecond);

void BM_MapEntryWithMemoryConditions(benchmark::State& state) {
    enterConditionMap(state, [](int) { return std::string("お金:お金>=0"); });
}
BENCHMARK(BM_MapEntryWithMemoryConditions)->Apply(mapSizes)->Unit(benchmark::kMillisecond);

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A new game of the sample content on the settings' first map and tile.
void BM_SampleMapEntry(benchmark::State& state) {
    testenv::FieldFixture f;
    f.copySampleMaps();
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(testenv::sourceDir() + "/content/sql")) {
        if (entry.path().extension() == ".sql") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) f.addRows(readText(file));
    for (const auto& picture : std::filesystem::directory_iterator(testenv::sourceDir() + "/content/package/image")) {
        f.copySampleFile("image/" + picture.path().filename().string());
    }
    f.installContent();
    GC::initConfig();
    f.game().map_name = GC::FIRST_MAP_NAME;
    f.game().map_pos_x = GC::FIRST_MAP_POS.x;
    f.game().map_pos_y = GC::FIRST_MAP_POS.y;
    enterRepeatedly(state, f);
}
BENCHMARK(BM_SampleMapEntry)->Unit(benchmark::kMillisecond);

}  // namespace
