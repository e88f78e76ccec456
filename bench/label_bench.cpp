// Label layout cost: the message typewriter sets the whole page again for every letter it types.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/graphics/Label.h"
#include "platform/services/Log.h"
#include "platform/core/Ref.h"
#include "tests/support/TestEnv.h"

namespace {

constexpr const char* kFont = testenv::kSystemFontFile;

// A page of 170 letters, mixed as the game's texts are.
std::string page() {
    std::string text;
    for (int i = 0; i < 10; ++i) text += "勇者は宝箱を開けた。 HP+10\n";
    return text;
}

// Byte lengths of the text's first 1, 2, 3 ... UTF-8 characters.
std::vector<size_t> letterEnds(const std::string& text) {
    std::vector<size_t> ends;
    for (size_t i = 1; i <= text.size(); ++i) {
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    }
    return ends;
}

void BM_TypeOnePageLetterByLetter(benchmark::State& state) {
    pf::Log::setEcho(false);
    const std::string text = page();
    const std::vector<size_t> ends = letterEnds(text);
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        pf::Label* label = pf::Label::createWithTTF("", kFont, 64, pf::Size(290 / 0.25f, 0));
        label->setLineHeight(84);
        for (size_t end : ends) label->setString(text.substr(0, end));
        benchmark::DoNotOptimize(label->getContentSize());
    }
}
BENCHMARK(BM_TypeOnePageLetterByLetter)->Unit(benchmark::kMicrosecond);

void BM_LayoutOnePage(benchmark::State& state) {
    const std::string text = page();
    pf::ScopedAutoreleasePool pool;
    pf::Label* label = pf::Label::createWithTTF("", kFont, 64, pf::Size(290 / 0.25f, 0));
    bool flip = false;
    for (auto _ : state) {
        label->setString(flip ? text : text + " ");
        flip = !flip;
        benchmark::DoNotOptimize(label->getLineCount());
    }
}
BENCHMARK(BM_LayoutOnePage)->Unit(benchmark::kMicrosecond);

}  // namespace
