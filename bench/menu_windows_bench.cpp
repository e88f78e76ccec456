// The menu screen and the party status window on the field.
//
// Opening the menu screen: a full 3 x 3 grid, five of its entries with timer badges, the item
// entry with its unread count and the leader's life display in the bar; from `create` to the end
// of the first engine frame (1/60 s) with it on the field. One `tick` refreshes the five timer
// badges, with the clock moved a second each time so that every text changes.
//
// The status window with a party of 20 short rows, scrolled from the first row to the last a
// pixel step per frame and back: the time of one frame, and the cells the table holds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/OpenWindowFrames.h"
#include "data/GC.h"
#include "field/Dungeon.h"
#include "bench/ScrollFrames.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/services/Log.h"
#include "platform/services/WallClock.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/CTableView.h"
#include "windows/MenuWindow.h"
#include "windows/StatusWindow.h"

namespace {

using Type = GC::MenuType;

constexpr std::int64_t kNow = 1'800'000'000;
constexpr float kFrame = 1.0f / 60;
constexpr int kTimerBadges = 5;
constexpr int kParty = 20;

std::unique_ptr<testenv::WindowHarness> menuField() {
    pf::WallClock::freezeAt(kNow);
    pf::Log::setEcho(false);
    auto h = std::make_unique<testenv::WindowHarness>();
    STRUCT_CURRENT_GAME_SET& game = h->game();
    const Type entries[] = {Type::STATUS, Type::ITEM,  Type::ACHIEVEMENT, Type::SAVE,  Type::OVERALL_MAP,
                            Type::EQUIP,  Type::QUEST, Type::GACHA,       Type::BACKLOG};
    for (int slot = 1; slot <= 9; ++slot) {
        const bool timed = slot != 2 && slot <= kTimerBadges + 1;
        game.map_menu_in_menus[slot] = {entries[slot - 1], {true, timed ? "%TIMER_t" + std::to_string(slot) + "%" : ""}};
        STRUCT_TIMER timer;
        timer.tag = "t" + std::to_string(slot);
        timer.start_time = kNow + 3600 * slot + 59;
        timer.is_finished = false;
        game.timers.push_back(timer);
    }
    for (int no = 1; no <= 20; ++no) {
        STRUCT_ITEM_DATA item;
        item.no = no;
        item.qty = 1;
        item.unread = no % 2 == 0;
        game.items.push_back(item);
    }
    game.map_menus[1] = {Type::HP, {true, ""}};
    game.map_menus[5] = {Type::MENU, {true, ""}};
    if (!h->enter()) return nullptr;
    return h;
}

void BM_OpenMenuScreen(benchmark::State& state) {
    auto h = menuField();
    if (!h) {
        state.SkipWithError("no field");
        return;
    }
    Dungeon* field = h->field();
    bench::openWindowFrames(
        state,
        [field] {
            MenuWindow* window = MenuWindow::create(field);
            field->addChild(window, Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
            return window;
        },
        [](const MenuWindow& window) { return window.timerBadges.size() == size_t(kTimerBadges); },
        "not five timer badges");
    pf::WallClock::useRealTime();
}
BENCHMARK(BM_OpenMenuScreen)->Unit(benchmark::kMicrosecond);

void BM_MenuScreenTick(benchmark::State& state) {
    auto h = menuField();
    if (!h) {
        state.SkipWithError("no field");
        return;
    }
    pf::RefPtr<MenuWindow> window(MenuWindow::create(h->field()));
    h->field()->addChild(window.get(), Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
    for (auto _ : state) {
        pf::WallClock::advance(1);
        window->tick(0.5f);
    }
    pf::WallClock::useRealTime();
}
BENCHMARK(BM_MenuScreenTick)->Unit(benchmark::kMicrosecond);

void BM_StatusWindowScrollFrame(benchmark::State& state) {
    pf::Log::setEcho(false);
    testenv::WindowHarness h;
    h.game().party_nos.clear();
    std::string rows = "INSERT INTO table_character (no, name, sex, file_source, description) VALUES ";
    for (int no = 1; no <= kParty; ++no) {
        rows += (no > 1 ? ", (" : "(") + std::to_string(no) + ", '仲間" + std::to_string(no) + "', '女', 'hero.png', '説明')";
        h.game().party_nos.push_back(no);
    }
    h.fixture().addRows(rows + ";");
    if (!h.enter()) {
        state.SkipWithError("no field");
        return;
    }
    GC::STATUS_DESC_TYPE = 2;
    auto* window = dynamic_cast<StatusWindow*>(h.openFromMenuBar(Type::STATUS));
    if (!window || window->rows.size() != size_t(kParty)) {
        state.SkipWithError("no status window of the whole party");
        return;
    }
    bench::scrollTableFrames(state, *window->tableView, 4);
}
BENCHMARK(BM_StatusWindowScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
