// Cutting a message into letters and shortening it, on a 300-letter text that mixes
// three-byte letters, ASCII and line breaks as the game's messages do.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "text/Letters.h"

namespace {

constexpr int kLetterCount = 300;

// Repeats a mixed phrase until the text holds exactly kLetterCount letters.
std::string mixedText(bool withLineBreaks) {
    const std::string phrase = std::string("勇者はLv12の剣を手に入れた！") + (withLineBreaks ? "\n" : " ");
    const std::vector<std::string> letters = CF::toVectorLetter(phrase);
    std::string text;
    for (int i = 0; i < kLetterCount; ++i) text += letters[i % letters.size()];
    return text;
}

void BM_ToVectorLetter(benchmark::State& state) {
    const std::string text = mixedText(true);
    for (auto _ : state) benchmark::DoNotOptimize(CF::toVectorLetter(text));
    state.SetItemsProcessed(state.iterations() * kLetterCount);
}
BENCHMARK(BM_ToVectorLetter);

// Width in full-width letters: 60 cuts the line part-way, 1000 walks it whole.
void BM_OmitStr(benchmark::State& state) {
    const std::string text = mixedText(false);
    const int width = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(CF::omitStr(text, width));
}
BENCHMARK(BM_OmitStr)->Arg(60)->Arg(1000);

}  // namespace
