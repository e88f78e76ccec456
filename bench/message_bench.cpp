// Messages are on screen most of the time: the page cutting of a text (with the blank lead-in
// an appended text gets), one letter of the typewriter, and a whole page typed with and without
// letters that the game's font lacks.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/NoDriverRenderer.h"
#include "field/Dungeon.h"
#include "toolkit/Window.h"
#include "platform/core/Director.h"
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

// A page of 60 letters on three lines; with fallback letters every other letter is a simplified
// Chinese form that the game's font lacks and the fallback font draws.
std::string sixtyLetterPage(bool fallbackLetters) {
    const std::u8string own = u8"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ";
    const std::u8string borrowed = u8"欢们药继这说话时候问题经验发现认识准备关系";
    std::string page;
    for (int letter = 0; letter < 60; ++letter) {
        if (letter > 0 && letter % 20 == 0) page += '\n';
        const std::u8string& from = fallbackLetters && letter % 2 ? borrowed : own;
        const size_t at = size_t(letter % 20) * 3;
        page += std::string(from.begin() + std::ptrdiff_t(at), from.begin() + std::ptrdiff_t(at + 3));
    }
    return page;
}

// The page typed letter by letter until it stands whole, the message window drawn every tick
// (our share of the drawing: the driver's is left out).
void BM_TypingASixtyLetterPage(benchmark::State& state) {
    const bool fallbackLetters = state.range(0) == 1;
    state.SetLabel(fallbackLetters ? "every other letter from the fallback font" : "all letters in the game's font");
    Dungeon* field = messageField().field();
    bench::NoDriverRenderer renderer;
    pf::Director::instance().setRenderer(&renderer);
    const std::string page = sixtyLetterPage(fallbackLetters);
    field->messageSet.isRunning = true;
    field->popUpMessageWindow();
    for (auto _ : state) {
        field->effectText(page);
        while (!field->messageSet.letters.empty()) {
            field->effectTextTick(0.03f);
            renderer.beginFrame({pf::Size(320, 480), pf::Rect(0, 0, 320, 480), pf::Size(320, 480)});
            field->getMessageWindow()->visit();
            renderer.endFrame();
        }
    }
    state.counters["quads_per_page"] = double(renderer.stats().quads) / double(state.iterations());
    pf::Director::instance().setRenderer(nullptr);
}
BENCHMARK(BM_TypingASixtyLetterPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
