// The gacha window on the field.
//
// The weighted choice over a rarity list with a weight of 0, among the values of 1,000
// candidates. A ten-draw over 1,000 candidates with all three sections (extra level, rarity and
// a number range over every candidate): reading the candidates and the ten choices, with the
// player's equipment emptied between runs. One frame of the show at its busiest, the rising
// reveal of a ten-draw with its clipping rectangle, stage fade, question and exclamation marks,
// drawn through a renderer that sends nothing to a driver. `setData` for 50 gachas, each with an
// enable and a disable condition and file names with placeholders.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/NoDriverRenderer.h"
#include "data/Flags.h"
#include "platform/core/Director.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "tests/windows/GachaScene.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kCandidates = 1000;
constexpr int kGachas = 50;
constexpr const char* kRates = "#エクストラレベル:[0:50],[1:50]#レア度:[3:0],[4:30],[5:10],[6:5]#番号:[1-1000:0]";

std::string manyPieces() {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kCandidates) +
           ") INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare, gacha, file_source, hp, atk,"
           " def, special, description) SELECT i, '1', i % 2, '衣' || i, 3 + i % 4, 1, 'gacha_cape.png', 1, 1, 1, '',"
           " '説明' FROM n;";
}

std::unique_ptr<gachatest::GachaScene> scene(const std::string& gachas, const std::string& pieces) {
    pf::Log::setEcho(false);
    auto s = std::make_unique<gachatest::GachaScene>(gachas, pieces, 1000);
    if (!s->field || !s->open()) return nullptr;
    return s;
}

void BM_ChoiceByRate(benchmark::State& state) {
    const GachaWindow::RatePairs pairs = GachaWindow::parseRateSetting(kRates, "#レア度:");
    std::vector<int> values;
    for (int i = 1; i <= kCandidates; ++i) values.push_back(3 + i % 4);
    pf::Random::seed(1);
    for (auto _ : state) benchmark::DoNotOptimize(GachaWindow::choiceByRate(pairs, values));
}
BENCHMARK(BM_ChoiceByRate)->Unit(benchmark::kMicrosecond);

void BM_TenDrawOf1000Candidates(benchmark::State& state) {
    auto s = scene(gachatest::gachaRow(1, "1", kRates), manyPieces());
    if (!s) {
        state.SkipWithError("no gacha window");
        return;
    }
    GachaWindow* window = s->window();
    pf::Random::seed(2);
    for (auto _ : state) {
        if (!window->choiceGacha(true) || window->resultList.size() != 10u) state.SkipWithError("no ten-draw");
        state.PauseTiming();
        s->game().equips.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TenDrawOf1000Candidates)->Unit(benchmark::kMillisecond);

void BM_ShowBusiestFrame(benchmark::State& state) {
    auto s = scene(gachatest::gachaRow(1, "1", "#番号:[4:1]"), gachatest::kPieces);
    if (!s) {
        state.SkipWithError("no gacha window");
        return;
    }
    bench::NoDriverRenderer renderer;
    pf::Director::instance().setRenderer(&renderer);
    GachaWindow* window = s->window();
    pf::Random::seed(3);
    window->doGacha(true);
    // Into the rising reveal, with the stage, the clipped piece and both marks on their way; each run starts it again.
    s->h.advance(4.4);
    const int nodes = int(window->effectLayer->getChildren().size());
    for (auto _ : state) {
        pf::Director::instance().stepFrame(kFrame);
        state.PauseTiming();
        if (window->resultIndex != 0 || !window->revealRunning) state.SkipWithError("the reveal ended");
        state.ResumeTiming();
    }
    state.counters["effect_nodes"] = nodes;
    pf::Director::instance().setRenderer(nullptr);
}
// The reveal lasts 3.5 s after the marks: fewer frames than that.
BENCHMARK(BM_ShowBusiestFrame)->Unit(benchmark::kMicrosecond)->Iterations(150);

void BM_SetDataOf50Gachas(benchmark::State& state) {
    std::string gachas = "INSERT INTO table_gacha (no, cost, rate_setting, banner_file, desc_file, enable_condition,"
                         " disable_condition) VALUES ";
    for (int no = 1; no <= kGachas; ++no) {
        gachas += (no > 1 ? ", (" : "(") + std::to_string(no) +
                  ", 5, '#レア度:[3:0]', '%旗%_banner.png', '%旗%.html', 'フラグ:開==1', 'フラグ:閉==1')";
    }
    auto s = scene(gachas + ";", gachatest::kPieces);
    if (!s) {
        state.SkipWithError("no gacha window");
        return;
    }
    s->game().variables = {{"%旗%", "gacha"}, {GachaWindow::kDiscountVariable, "2"}};
    CF::setFlag("開", "1");
    GachaWindow* window = s->window();
    for (auto _ : state) {
        window->setData();
        if (window->gachaList.size() != size_t(kGachas)) state.SkipWithError("not every gacha listed");
    }
}
BENCHMARK(BM_SetDataOf50Gachas)->Unit(benchmark::kMicrosecond);

}  // namespace
