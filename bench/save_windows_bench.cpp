// The thirty-slot save window and the developer window on the field.
//
// Opening the save window over 30 filled slots: from `create` (the 30 summaries read, the rows
// that show built, the list scrolled to the newest save) to the end of the first engine frame
// with it on the field; and one `reloadTable` of it.
//
// The developer window's flag page over 2,000 flags of the working slot filtered by a search
// word that 1 in 10 of them holds (the flags read, 201 rows built), and its event log of 10,000
// entries (every row built and the list scrolled to its end).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/DataBase.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/services/Log.h"
#include "platform/widgets/ListView.h"
#include "tests/support/WindowHarness.h"
#include "title/DebugWindow.h"
#include "title/SaveWindow.h"
#include "toolkit/CTableView.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kFlags = 2000;
constexpr int kLogEntries = 10000;

std::unique_ptr<testenv::WindowHarness> field() {
    pf::Log::setEcho(false);
    auto h = std::make_unique<testenv::WindowHarness>();
    if (!h->enter()) return nullptr;
    return h;
}

std::unique_ptr<testenv::WindowHarness> fieldWithThirtySaves() {
    auto h = field();
    if (!h) return nullptr;
    for (int slot = 1; slot <= SaveWindow::kSlots; ++slot) {
        h->game().player_name = "勇者" + std::to_string(slot);
        if (!CF::saveTmpDbAndCopyTo({slot})) return nullptr;
    }
    return h;
}

void BM_OpenSaveWindowOverThirtySaves(benchmark::State& state) {
    auto h = fieldWithThirtySaves();
    if (!h) {
        state.SkipWithError("no saves");
        return;
    }
    for (auto _ : state) {
        auto pool = std::make_unique<pf::ScopedAutoreleasePool>();
        SaveWindow* window = SaveWindow::create(SaveWindow::LOAD, false);
        h->field()->addChild(window, Dungeon::Z_WINDOW);
        pf::Director::instance().stepFrame(kFrame);
        state.PauseTiming();
        if (window->isAllNoData()) state.SkipWithError("no slot read");
        window->removeFromParent();
        pool.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSaveWindowOverThirtySaves)->Unit(benchmark::kMillisecond);

void BM_ReloadSaveWindow(benchmark::State& state) {
    auto h = fieldWithThirtySaves();
    if (!h) {
        state.SkipWithError("no saves");
        return;
    }
    pf::RefPtr<SaveWindow> window(SaveWindow::create(SaveWindow::LOAD, false));
    h->field()->addChild(window.get(), Dungeon::Z_WINDOW);
    for (auto _ : state) window->reloadTable();
}
BENCHMARK(BM_ReloadSaveWindow)->Unit(benchmark::kMillisecond);

void BM_FlagPageFilteredOverTwoThousandFlags(benchmark::State& state) {
    auto h = field();
    if (!h) {
        state.SkipWithError("no field");
        return;
    }
    const bool written = DataBase::writeBatch([](sqlite3* db) {
        for (int i = 0; i < kFlags; ++i) {
            const std::string value = i % 10 == 0 ? "door open" : "closed";
            if (!DataBase::execSql(db, "INSERT INTO save.table_flag (game_no, flag_name, flag_value) VALUES (0, ?1, ?2)",
                                   {"flag" + std::to_string(i), value})) {
                return false;
            }
        }
        return true;
    });
    if (!written) {
        state.SkipWithError("flags not written");
        return;
    }
    pf::RefPtr<DebugWindow> window(DebugWindow::create());
    h->field()->addChild(window.get(), Dungeon::Z_WINDOW);
    window->flagSearchWord = "open";
    for (auto _ : state) {
        auto pool = std::make_unique<pf::ScopedAutoreleasePool>();
        window->popUpFlag();
        state.PauseTiming();
        auto* list = dynamic_cast<pf::ListView*>(window->getChildByTag(DebugWindow::Tags::PAGE)->getChildByTag(DebugWindow::Tags::LIST));
        if (!list || list->itemCount() != 1 + kFlags / 10) state.SkipWithError("not the filtered rows");
        window->removeChildByTag(DebugWindow::Tags::PAGE);
        pool.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FlagPageFilteredOverTwoThousandFlags)->Unit(benchmark::kMillisecond);

void BM_EventLogOfTenThousandEntries(benchmark::State& state) {
    auto h = field();
    if (!h) {
        state.SkipWithError("no field");
        return;
    }
    auto& log = *runningState().eventLog;
    for (int i = 0; i < kLogEntries; ++i) log.emplace_back("entry " + std::to_string(i), "event:" + std::to_string(i % 50));
    for (auto _ : state) {
        auto pool = std::make_unique<pf::ScopedAutoreleasePool>();
        DebugWindow* window = DebugWindow::create(DebugWindow::EVENT_LOG);
        h->field()->addChild(window, Dungeon::Z_WINDOW);
        pf::Director::instance().stepFrame(kFrame);
        state.PauseTiming();
        window->removeFromParent();
        pool.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EventLogOfTenThousandEntries)->Unit(benchmark::kMillisecond);

}  // namespace
