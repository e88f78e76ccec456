// Expanding a shown message against a running game with many script variables: a 120-byte text
// with three variables, one timer and one counter, and 200 variables in the game.
#include <string>

#include <benchmark/benchmark.h>

#include "app/GameApp.h"
#include "data/Variables.h"
#include "platform/services/WallClock.h"

namespace {

constexpr int kVariableCount = 200;

void fillGame(STRUCT_CURRENT_GAME_SET& game) {
    game.money = 123456;
    // Names as content writes them, many sharing their first letters with the message's.
    const char* const stems[] = {"name_", "town_", "count_", "hp_", "quest_",
                                 "名前", "村", "魔物", "kills_", "flag_"};
    for (int i = 0; i < kVariableCount; ++i) {
        const std::string name = "%" + std::string(stems[i % 10]) + std::to_string(i) + "%";
        game.variables.push_back({name, std::to_string(i * 7)});
    }
    // The message's variables sit early, in the middle and last in the list.
    game.variables[3] = {"%name%", "勇者"};
    game.variables[100] = {"%town%", "港町"};
    game.variables[kVariableCount - 1] = {"%count%", "12"};
    STRUCT_TIMER timer;
    timer.tag = "boss";
    timer.start_time = pf::WallClock::now() + 3725;
    timer.is_finished = false;
    game.timers.push_back(timer);
}

std::string message() {
    return "%name%は%town%で%count%匹の魔物を倒した。所持金%SYSTEM_RO_MONEY%G。"
           "決戦まであと%TIMER_boss_m%分!!!";
}

void BM_ConversionString(benchmark::State& state) {
    GameApp app;
    fillGame(app.currentGameSet);
    const std::string text = message();
    state.counters["bytes"] = static_cast<double>(text.size());
    for (auto _ : state) {
        std::string shown = text;
        CF::conversionString(shown);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_ConversionString);

// A text without placeholders returns after the quick checks.
void BM_ConversionStringPlainText(benchmark::State& state) {
    GameApp app;
    fillGame(app.currentGameSet);
    const std::string text = "勇者は港町で魔物を倒した。これは置き換えるもののない普通の文章です。";
    for (auto _ : state) {
        std::string shown = text;
        CF::conversionString(shown);
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_ConversionStringPlainText);

}  // namespace
