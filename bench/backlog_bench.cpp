// Cost of recording a shown text in the full backlog, and of building the backlog window over a
// full history; the parts of a cell are measured alone to show where the building time goes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/RunningGame.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "present/BackLogWindow.h"
#include "tests/support/TestEnv.h"
#include "toolkit/BackGround.h"
#include "toolkit/Labels.h"
#include "toolkit/MenuAtlas.h"
#include "toolkit/Window.h"

namespace {

const std::string kPage = "村の北に古い塔がある。\nThe old tower stands north of the village,\n夜になると灯りがともる。";

STRUCT_BACKLOG entryOfKind(int k) {
    static const int kinds[] = {STRUCT_BACKLOG::MESSAGE, STRUCT_BACKLOG::MESSAGE, STRUCT_BACKLOG::TELOP,
                                STRUCT_BACKLOG::CHOICE,  STRUCT_BACKLOG::JUMP_BUTTON, STRUCT_BACKLOG::TALK};
    const int kind = kinds[k % 6];
    const bool chosen = kind == STRUCT_BACKLOG::CHOICE || kind == STRUCT_BACKLOG::JUMP_BUTTON;
    const std::string text = chosen ? "北へ向かう" : kind == STRUCT_BACKLOG::TALK ? "長老:\n" + kPage : kPage;
    return {text, CF::kRegularFontFile, CF::kTextColor, 0.25f, {34, 34, 34}, {235, 231, 215}, kind,
            chosen ? STRUCT_BACKLOG::CENTER : STRUCT_BACKLOG::LEFT};
}

// A running game whose history holds `entries` entries of every kind, in the sample package.
struct FullHistory {
    explicit FullHistory(int entries) {
        testenv::useSamplePackage();
        pf::Director::instance().runWithScene(pf::Scene::create());
        menuAtlas::load();
        for (int k = 0; k < entries; ++k) game.backlog.push_back(entryOfKind(k));
        registerRunningState({&game});
    }
    ~FullHistory() {
        unregisterRunningState(&game);
        pf::Director::instance().reset();
    }
    STRUCT_CURRENT_GAME_SET game;
};

void BM_AddBacklogAtTheCap(benchmark::State& state) {
    FullHistory history(STRUCT_BACKLOG::MAX_ENTRIES);
    for (auto _ : state) {
        BackLogWindow::addBacklog(kPage, STRUCT_BACKLOG::MESSAGE, CF::kRegularFontFile, 0.25f, CF::kTextColor,
                                  {34, 34, 34}, {235, 231, 215}, STRUCT_BACKLOG::LEFT);
    }
    benchmark::DoNotOptimize(history.game.backlog.data());
}
BENCHMARK(BM_AddBacklogAtTheCap);

// 0 entries: the window, its list and its bar alone.
void BM_BuildBacklogWindow(benchmark::State& state) {
    FullHistory history(int(state.range(0)));
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        benchmark::DoNotOptimize(BackLogWindow::create());
    }
}
BENCHMARK(BM_BuildBacklogWindow)->Arg(0)->Arg(STRUCT_BACKLOG::MAX_ENTRIES)->Unit(benchmark::kMillisecond);

// The parts of the 99 cells, each measured alone.
void BM_BacklogCellLabels(benchmark::State& state) {
    FullHistory history(STRUCT_BACKLOG::MAX_ENTRIES);
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        for (const STRUCT_BACKLOG& entry : history.game.backlog) {
            pf::Label* label = pf::Label::createWithTTF(entry.text, entry.font, 64);
            label->setLineHeight(84);
            benchmark::DoNotOptimize(label->getContentSize());
        }
    }
}
BENCHMARK(BM_BacklogCellLabels)->Unit(benchmark::kMillisecond);

void BM_BacklogCellScanLines(benchmark::State& state) {
    FullHistory history(0);
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        for (int k = 0; k < STRUCT_BACKLOG::MAX_ENTRIES; ++k) {
            BackGround* lines = BackGround::createAtlas(pf::Rect(0, 0, 320, 90));
            lines->drawTiles("background/line_64x64.png", 1.0f, {0, 0, 0, 16});
            benchmark::DoNotOptimize(lines);
        }
    }
}
BENCHMARK(BM_BacklogCellScanLines)->Unit(benchmark::kMillisecond);

// The framed panels of the options and jump buttons among the 99 entries (one in three).
void BM_BacklogCellPanels(benchmark::State& state) {
    FullHistory history(0);
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        for (int k = 0; k < STRUCT_BACKLOG::MAX_ENTRIES / 3; ++k) {
            benchmark::DoNotOptimize(Window::create({34, 34, 34, 240}, 288, 44, Window::FRAME_THIN));
        }
    }
}
BENCHMARK(BM_BacklogCellPanels)->Unit(benchmark::kMillisecond);

}  // namespace
