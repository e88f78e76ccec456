// The menu bar's share of the field update, and the rebuild of all five slots.
//
// The badge update runs at every 0.01-second field update: five timer badges, each expanded from
// its placeholder text. A timer's text changes once a second, so most updates set the same text
// again; the second figure changes every text at every update (the clock moves a second each
// time), the most the update can cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Ref.h"
#include "platform/services/Log.h"
#include "platform/services/WallClock.h"
#include "tests/support/MenuFieldFixture.h"

namespace {

constexpr std::int64_t kNow = 1'800'000'000;
constexpr int kSlots = STRUCT_CURRENT_GAME_SET::MAP_MENU_SLOTS;
const char* const kSheet = "coin_anim_16_16_4_0.1_1.png";

void addTimer(STRUCT_CURRENT_GAME_SET& game, const std::string& tag, std::int64_t secondsLeft) {
    STRUCT_TIMER timer;
    timer.tag = tag;
    timer.start_time = kNow + secondsLeft;
    timer.is_finished = false;
    game.timers.push_back(timer);
}

// A field whose five slots show the given entries; built once per benchmark.
std::unique_ptr<testenv::MenuFieldFixture> fieldWith(const STRUCT_CURRENT_GAME_SET::MapMenu& menus) {
    pf::WallClock::freezeAt(kNow);
    auto f = std::make_unique<testenv::MenuFieldFixture>();
    f->writeImage(kSheet, 64, 16);
    for (int t = 1; t <= kSlots; ++t) addTimer(f->game(), "t" + std::to_string(t), 3600 * t + 59);
    for (int no = 1; no <= 20; ++no) {
        STRUCT_ITEM_DATA item;
        item.no = no;
        item.qty = 1;
        item.unread = no % 2 == 0;
        f->game().items.push_back(item);
    }
    f->game().map_menus = menus;
    f->enter();
    pf::Log::setEcho(false);
    return f;
}

void BM_UpdateBadgesFiveTimers(benchmark::State& state) {
    const bool textChanges = state.range(0) != 0;
    STRUCT_CURRENT_GAME_SET::MapMenu menus;
    for (int slot = 1; slot <= kSlots; ++slot)
        menus[slot] = {GC::MenuType::STATUS, {true, "%TIMER_t" + std::to_string(slot) + "%"}};
    auto f = fieldWith(menus);
    Dungeon* field = f->field();
    if (field->badgeLabels.size() != size_t(kSlots)) state.SkipWithError("the bar holds no five timer badges");
    for (auto _ : state) {
        if (textChanges) pf::WallClock::advance(1);
        field->updateBadges();
    }
    pf::WallClock::useRealTime();
}
BENCHMARK(BM_UpdateBadgesFiveTimers)->ArgName("textChanges")->Arg(0)->Arg(1);

// Every kind of slot content: the life gauge, the unread count, a timer badge, a long badge
// and a playing sheet picture.
void BM_RebuildAllFiveSlots(benchmark::State& state) {
    auto f = fieldWith({{1, {GC::MenuType::HP, {true, ""}}},
                        {2, {GC::MenuType::ITEM, {true, ""}}},
                        {3, {GC::MenuType::STATUS, {true, "%TIMER_t3%"}}},
                        {4, {GC::MenuType::QUEST, {false, "任务12345"}}},
                        {5, {GC::MenuType::OVERALL_MAP, {true, kSheet}}}});
    Dungeon* field = f->field();
    for (auto _ : state) {
        auto pool = std::make_unique<pf::ScopedAutoreleasePool>();
        for (int slot = 1; slot <= kSlots; ++slot) field->updateMapMenu(slot);
        state.PauseTiming();
        pool.reset();
        state.ResumeTiming();
    }
    pf::WallClock::useRealTime();
}
BENCHMARK(BM_RebuildAllFiveSlots)->Unit(benchmark::kMicrosecond);

}  // namespace
