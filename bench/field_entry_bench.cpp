// Map entry of the field scene on a large map, and the parts its time goes to.
//
// The map: 100 x 100 tiles in 3 layers ("bg", "obj", "hit"), 200 events of which 50 have
// conditions, 20 are sprite sheets and 30 are enemies; 50 more events wait under a load tag.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/Condition.h"
#include "data/DataBase.h"
#include "data/SaveLoad.h"
#include "field/Dungeon.h"
#include "platform/core/Ref.h"
#include "platform/tiled/TiledMap.h"
#include "bench/SceneBuilds.h"
#include "tests/support/FieldFixture.h"

namespace {

constexpr int kSide = 100;
constexpr int kMapEvents = 200;
constexpr int kLoadedEvents = 50;
const char* const kSheet = "walk_anim_16_16_4_0.1_1.png";
const char* const kCondition = "お金:お金>=0\nパーティ:人数>=0";

// The tile follows from the number alone: 7 and 13 share no factor with 100, so the tiles repeat
// every 100 numbers. Events 1 and 101 both land on (7, 13), and the 200 map events fill 100 tiles,
// two on each.
testenv::EventRow eventAt(int no, const std::string& mapName) {
    testenv::EventRow row;
    row.no = no, row.mapName = mapName;
    row.posX = (no * 7) % kSide, row.posY = (no * 13) % kSide;
    row.lines = {"#メッセージ:\nテキスト:やあ"};
    return row;
}

// The content, written once for the whole run.
testenv::FieldFixture& largeMap() {
    // A function-local static: the first caller builds the content and later calls get the same
    // fixture. Each benchmark calls this ahead of its timed loop, so any of them can run alone or
    // first without the set-up entering its figure.
    static std::unique_ptr<testenv::FieldFixture> fixture = [] {
        auto f = std::make_unique<testenv::FieldFixture>();
        std::vector<std::vector<uint32_t>> hit(kSide, std::vector<uint32_t>(kSide, 0));
        // One marked cell in each row and, as 3 shares no factor with 100, one in each column: row
        // 40 has it at 120 % 100 = 20.
        for (int i = 0; i < kSide; ++i) hit[size_t(i)][size_t((i * 3) % kSide)] = 2;
        f->writeMap("field.tmx", kSide, kSide,
                    {testenv::filledLayer("bg", kSide, kSide, 1), testenv::filledLayer("obj", kSide, kSide, 3),
                     {"hit", hit}});
        f->addMap({});
        f->writeImage("npc.png", 64, 128);
        f->writeImage(kSheet, 32, 32);
        for (int enemy = 1; enemy <= 3; ++enemy) f->addEnemy({enemy});
        for (int no = 1; no <= kMapEvents; ++no) {
            testenv::EventRow row = eventAt(no, "field");
            // The three groups never overlap: multiples of 4 are even and never leave remainder 2
            // on division by 20, and the sheet numbers end in 1. So 100 events are special in one
            // way and 100 are plain. `1 + no % 3` stays within the enemies 1 to 3 added above.
            if (no % 4 == 0) row.enableCondition = kCondition;           // 50
            if (no % 10 == 1) row.fileSource = kSheet;                   // 20
            if (no % 20 == 2 || no % 20 == 3 || no % 20 == 5) row.enemyNo = 1 + no % 3;  // 30
            f->addEvent(row);
        }
        for (int no = kMapEvents + 1; no <= kMapEvents + kLoadedEvents; ++no) {
            // Another map name keeps these rows out of a select by "field"; the tag is what
            // BM_EventLoadOf50 asks for.
            testenv::EventRow row = eventAt(no, "elsewhere");
            row.loadTag = "more";
            f->addEvent(row);
        }
        // A free tile: row 55 has its marked cell at column 65, and the events in column 55 (65
        // and 165) stand on row 45.
        f->game().map_pos_x = 55, f->game().map_pos_y = 55;
        f->installContent();
        return f;
    }();
    return *fixture;
}

// Null when the scene is empty or its first child is not a Dungeon; later children are not
// searched.
Dungeon* fieldOf(pf::Scene* scene) {
    return scene->getChildren().empty() ? nullptr : dynamic_cast<Dungeon*>(scene->getChildren().front());
}

void BM_MapEntry(benchmark::State& state) {
    largeMap();
    bench::timeSceneBuilds(state);
}
BENCHMARK(BM_MapEntry)->Unit(benchmark::kMillisecond);

void BM_SaveOnEntry(benchmark::State& state) {
    largeMap();
    for (auto _ : state) CF::saveTmpDbAndCopyTo({-1});
}
BENCHMARK(BM_SaveOnEntry)->Unit(benchmark::kMillisecond);

void BM_MapDecoding(benchmark::State& state) {
    largeMap();
    for (auto _ : state) {
        // One pool for each pass, so autoreleased objects do not pile up over the run; draining it
        // is part of the measured time.
        pf::ScopedAutoreleasePool pool;
        benchmark::DoNotOptimize(pf::TiledMap::create("maps/field.tmx"));
    }
}
BENCHMARK(BM_MapDecoding)->Unit(benchmark::kMillisecond);

// The select of the map's events: the same statement as the scene's, every column read.
void BM_EventRowsQuery(benchmark::State& state) {
    largeMap();
    std::string columns = "ev.no, ev.summary, ev.file_source, ev.visible, ev.collision_type, ev.start_type, "
                          "ev.map_name, ev.pos_x, ev.pos_y, ev.direction, ev.option, ev.load_tag, "
                          "ev.enable_condition, ev.disable_condition, en.no, en.summary, en.hp, en.atk, en.def, "
                          "en.money, en.battle_pattern, en.finish_no, en.roulette_speed";
    for (int line = 1; line <= 30; ++line) columns += ", ev.event" + std::to_string(line);
    // The left join keeps events without a matching enemy, with NULL in the `en` columns; an inner
    // join would drop them.
    const std::string sql = "SELECT " + columns +
                            " FROM main.table_event AS ev LEFT JOIN main.table_enemy AS en ON ev.enemy_no = en.no "
                            "WHERE ev.map_name = ?1";
    for (auto _ : state) {
        int rows = 0;
        DataBase::withConnection([&](sqlite3* db) {
            sqlite3_stmt* statement = nullptr;
            DataBase::runSql(db, &statement, sql);
            DataBase::bindValues(statement, {std::string("field")});
            while (sqlite3_step(statement) == SQLITE_ROW) {
                // 23 named columns and 30 event lines make 53 reads a row. Reading as text
                // includes SQLite's conversion of the numeric columns.
                for (int column = 0; column < sqlite3_column_count(statement); ++column)
                    benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
                ++rows;
            }
            DataBase::resetStmt(&statement);
        });
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_EventRowsQuery)->Unit(benchmark::kMillisecond);

// The enable conditions of the 50 events that have them.
void BM_EventConditions(benchmark::State& state) {
    largeMap();
    for (auto _ : state) {
        // 50 is the count of multiples of 4 up to `kMapEvents`, so it has to follow a change
        // there. The two lines of `kCondition` are passed one by one, 100 checks a pass, which
        // leaves splitting the text unmeasured.
        for (int i = 0; i < 50; ++i) {
            benchmark::DoNotOptimize(CF::isIf("お金:お金>=0", nullptr));
            benchmark::DoNotOptimize(CF::isIf("パーティ:人数>=0", nullptr));
        }
    }
}
BENCHMARK(BM_EventConditions)->Unit(benchmark::kMillisecond);

void BM_EventLoadOf50(benchmark::State& state) {
    largeMap();
    for (auto _ : state) {
        state.PauseTiming();
        // Opened before the scene so that it collects what the build autoreleases, and held by
        // pointer so that it can be drained while the clock is stopped. Each pass needs a new
        // scene, as the load adds to the field's events. `field` must not be used after the reset.
        auto pool = std::make_unique<pf::ScopedAutoreleasePool>();
        Dungeon* field = fieldOf(Dungeon::createScene());
        state.ResumeTiming();
        field->doEventLoad("#イベントロード:more");
        benchmark::DoNotOptimize(field->events.size());
        state.PauseTiming();
        pool.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EventLoadOf50)->Unit(benchmark::kMillisecond);

}  // namespace
