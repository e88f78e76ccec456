// Messages are on screen most of the time: the page cutting of a text (with the blank lead-in
// an appended text gets) and one letter of the typewriter.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/services/Log.h"
#include "tests/support/ScriptHarness.h"

namespace {

// 300 letters on nine lines, three pages: lines of ASCII and of three-byte letters in turn.
std::string threePageText() {
    std::string text;
    for (int line = 0; line < 9; ++line) {
        if (line > 0) text += '\n';
        for (int letter = 0; letter < 33; ++letter) text += line % 2 ? "あ" : "a";
    }
    return text + "end";
}

void BM_PageCuttingWithLeadIn(benchmark::State& state) {
    const std::string shown = threePageText();
    const std::string appended = "\nmore";
    for (auto _ : state) {
        std::vector<std::string> pages = Dungeon::toPages(Dungeon::getLeadIn(shown) + appended);
        benchmark::DoNotOptimize(pages);
    }
}
BENCHMARK(BM_PageCuttingWithLeadIn);

void BM_PageCuttingOfThreePages(benchmark::State& state) {
    const std::string text = threePageText();
    for (auto _ : state) {
        std::vector<std::string> pages = Dungeon::toPages(text);
        benchmark::DoNotOptimize(pages);
    }
}
BENCHMARK(BM_PageCuttingOfThreePages);

testenv::ScriptHarness& messageField() {
    static std::unique_ptr<testenv::ScriptHarness> harness = [] {
        auto h = std::make_unique<testenv::ScriptHarness>();
        pf::Log::setEcho(false);
        h->enter();
        return h;
    }();
    return *harness;
}

// One letter typed, on average over a page of the given number of bytes: the label lays its
// whole string out again on every letter, so the time grows with the page.
void BM_OneTypingTick(benchmark::State& state) {
    Dungeon* field = messageField().field();
    const std::string page = threePageText().substr(0, size_t(state.range(0)));
    field->messageSet.isRunning = true;
    field->popUpMessageWindow();
    field->effectText(page);
    for (auto _ : state) {
        if (field->messageSet.letters.empty()) {
            state.PauseTiming();
            field->effectText(page);
            state.ResumeTiming();
        }
        field->effectTextTick(0.03f);
    }
}
BENCHMARK(BM_OneTypingTick)->Arg(10)->Arg(33)->Arg(101);

}  // namespace
