// A talk entry shown in a talk window that already holds 0, 100 or 199 cells (its cell, the
// push onto the list, the spacer and the jump to the end), and the input window's text check
// on 18 letters of mixed width.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/services/Log.h"
#include "platform/widgets/ListView.h"
#include "present/InputWindow.h"
#include "present/TalkWindow.h"
#include "tests/support/ScriptHarness.h"
#include "toolkit/SystemFiles.h"

namespace {

testenv::ScriptHarness& talkField() {
    static std::unique_ptr<testenv::ScriptHarness> harness = [] {
        auto h = std::make_unique<testenv::ScriptHarness>();
        pf::Log::setEcho(false);
        h->traceLimit = 0;
        h->fixture().writeImage("icon.png", 32, 32);
        h->fixture().copySampleFile(sysfile::kTalkWaitingSheet);
        h->addRow(5, {"#wait"}, 3, 3);
        h->enter();
        h->start(5);
        return h;
    }();
    return *harness;
}

std::string entry(int number, bool right) {
    return std::string("#トーク:\nアイコン:icon.png\n名前:ミナ\n") + (right ? "位置:右\n" : "") + "タグ:t\nテキスト:\n" +
           std::to_string(number) + "番目のメッセージ";
}

// The talk window of the field with exactly `cells` cells and the typing indicator under them.
TalkWindow& windowWithCells(Dungeon& field, int cells) {
    pf::ScopedAutoreleasePool pool;
    field.removeChildByTag(Dungeon::TAG_TALK_WINDOW);
    for (int i = 0; i < cells; ++i) field.doEventTalk(entry(i, i % 2 == 1));
    if (cells == 0) field.doEventTalk("#トーク:");
    // The window opens and the cells pop in, as they have done by the time a player reads on.
    pf::Director::instance().advance(1);
    return *field.getTalkWindow();
}

void BM_TalkEntryShownAfterCells(benchmark::State& state) {
    Dungeon& field = *talkField().field();
    const int cells = int(state.range(0));
    TalkWindow& window = windowWithCells(field, cells);
    const std::string next = entry(cells, cells % 2 == 1);
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        field.doEventTalk(next);
        state.PauseTiming();
        window.removePadding();
        window.listView->removeItem(window.listView->itemCount() - 1);
        window.setPaddingWaiting();
        state.ResumeTiming();
    }
    if (window.listView->itemCount() != size_t(cells) + 1) state.SkipWithError("the list did not keep its cells");
}
BENCHMARK(BM_TalkEntryShownAfterCells)->Arg(0)->Arg(100)->Arg(199);

void BM_DecentStringOfEighteenMixedLetters(benchmark::State& state) {
    Dungeon& field = *talkField().field();
    pf::RefPtr<InputWindow> window(InputWindow::create(&field, field.visibleSize, {}));
    const std::string typed = "Mina-ﾐﾅ[1]みな名前ｶﾞ¥!";
    for (auto _ : state) benchmark::DoNotOptimize(window->getDecentString(typed));
    if (window->getDecentString(typed).empty()) state.SkipWithError("the text was refused");
}
BENCHMARK(BM_DecentStringOfEighteenMixedLetters);

}  // namespace
