// An item line of 20 pieces on a menu bar with two item slots, and the map change.
//
// The item line either toggles the read mark of every piece, so that each piece changes the
// unread count and rebuilds both item slots (the most the line can cost), or only adds to
// quantities, which rebuilds nothing. The map change runs from the command until the new field
// has entered and its transition has ended; the counter "virtual_s" is the virtual time that
// takes, the wall time the frames it runs. The build of the new scene is measured alone as well.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/services/Log.h"
#include "bench/SceneBuilds.h"
#include "tests/support/MenuFieldFixture.h"

namespace {

constexpr int kPieces = 20;
constexpr int kWindowScript = testenv::MenuFieldFixture::kWindowScript;

std::string itemRows() {
    std::string sql = "INSERT INTO table_item (no, name, file_source, type, value, buy_price, sell_price, "
                      "description, property) VALUES ";
    for (int no = 1; no <= kPieces; ++no) {
        sql += (no > 1 ? ", (" : "(") + std::to_string(no) + ", 'item', 'item.png', '', '', 1, 1, '', '')";
    }
    return sql + ";";
}

// A field of two maps with item slots 1 and 4, built once.
testenv::MenuFieldFixture& field() {
    static std::unique_ptr<testenv::MenuFieldFixture> fixture = [] {
        auto f = std::make_unique<testenv::MenuFieldFixture>();
        f->writeMap("cave.tmx", 10, 10, {testenv::filledLayer("bg", 10, 10, 2)});
        testenv::MapRow cave;
        cave.mapName = "cave", cave.no = 2, cave.mapFile = "cave.tmx";
        f->addMap(cave);
        f->addRows(itemRows());
        f->addWindowScript();
        f->game().map_name = "field";
        f->game().map_menus[1] = {GC::MenuType::ITEM, {true, ""}};
        f->game().map_menus[4] = {GC::MenuType::ITEM, {true, ""}};
        pf::Log::setEcho(false);
        f->enter();
        return f;
    }();
    return *fixture;
}

std::string itemLine(const char* check) {
    std::string line;
    for (int no = 1; no <= kPieces; ++no) {
        line += "#アイテム増減:" + std::to_string(no) + "\n個数:1\n";
        if (check) line += std::string("チェック:") + check + "\n";
    }
    return line;
}

void BM_ItemLineOfTwentyPieces(benchmark::State& state) {
    const bool toggles = state.range(0) != 0;
    testenv::MenuFieldFixture& f = field();
    Dungeon* scene = Dungeon::getRunning();
    f.waitInScript(kWindowScript, scene);
    scene->isCallBackRunning = true;  // the continue step fetches no further line
    const std::string unread = itemLine(toggles ? "未読" : nullptr);
    const std::string read = itemLine(toggles ? "既読" : nullptr);
    bool even = false;
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        scene->runEventItem((even = !even) ? unread : read);
    }
    scene->isCallBackRunning = false;
    f.dispatched.clear();
}
BENCHMARK(BM_ItemLineOfTwentyPieces)->ArgName("togglesRead")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MapChangeUntilEntered(benchmark::State& state) {
    testenv::MenuFieldFixture& f = field();
    pf::Director& director = pf::Director::instance();
    bool toCave = true;
    double virtualSeconds = 0;
    for (auto _ : state) {
        Dungeon* from = Dungeon::getRunning();
        const int64_t start = director.elapsedMicros();
        f.waitInScript(kWindowScript, from);
        from->runEventMapChange(toCave ? "#マップ移動:cave\nx:3\ny:3" : "#マップ移動:field\nx:2\ny:2");
        toCave = !toCave;
        Dungeon* now = from;
        for (int frame = 0; frame < 1000 && (now == from || director.isTransitioning()); ++frame) {
            f.step();
            now = Dungeon::getRunning();
        }
        if (now == from) state.SkipWithError("no new field entered");
        virtualSeconds += double(director.elapsedMicros() - start) / 1e6;
        // Past the new field's start delay, so the next change starts from an idle field.
        for (int frame = 0; frame < 1000 && now->isTouchBlocked; ++frame) f.step();
    }
    state.counters["virtual_s"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MapChangeUntilEntered)->Unit(benchmark::kMillisecond)->Iterations(20);

// The new field built from the running game, as the change's call-back builds it.
void BM_MapChangeSceneBuild(benchmark::State& state) {
    field();
    bench::timeSceneBuilds(state);
}
BENCHMARK(BM_MapChangeSceneBuild)->Unit(benchmark::kMillisecond);

}  // namespace
