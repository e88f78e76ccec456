// The equipment window on the field with 200 pieces: 100 owned and 100 more in the content.
//
// Opening: from `create` to the end of the first engine frame (1/60 s) with it on the field.
// One `tick` during a fling: the shelf moved 30 points since the last frame, every held cell
// scaled (and the middle one drawn over its neighbours), the snap state coasting. One
// `updateContent`: the detail panel rebuilt for the next piece, its dot row of 200 dots included.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/OpenWindowFrames.h"
#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/services/Log.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/CTableView.h"
#include "windows/EquipWindow.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kOwned = 100;
constexpr int kInContent = 100;

std::unique_ptr<testenv::WindowHarness> equipField() {
    pf::Log::setEcho(false);
    auto h = std::make_unique<testenv::WindowHarness>();
    h->fixture().copySampleFile("image/gem.png");
    std::string rows =
        "INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare, file_source, hp, atk, def,"
        " description) VALUES ";
    for (int no = kOwned + 1; no <= kOwned + kInContent; ++no) {
        rows += (no > kOwned + 1 ? ", (" : "(") + std::to_string(no) + ", '1', 0, '剑', " + std::to_string(no % 5) +
                ", 'gem.png', 4, 3, 2, '一把剑。')";
    }
    h->fixture().addRows(rows + ";");
    STRUCT_CURRENT_GAME_SET& game = h->game();
    for (int no = 1; no <= kOwned; ++no) {
        STRUCT_EQUIP_DATA piece;
        piece.no = no;
        piece.qty = 1 + no % 3;
        piece.rare = no % 5;
        piece.name = "剑";
        piece.file_source = "gem.png";
        piece.visible_character_nos = {1};
        piece.unread = no % 7 == 0;
        game.equips.push_back(piece);
    }
    if (!h->enter()) return nullptr;
    return h;
}

bool has200Pieces(const EquipWindow& window) {
    return window.list.size() == size_t(kOwned + kInContent + 2 * window.spacerCount);
}

void BM_OpenEquipWindow(benchmark::State& state) {
    auto h = equipField();
    if (!h) {
        state.SkipWithError("no field");
        return;
    }
    Dungeon* field = h->field();
    bench::openWindowFrames(
        state,
        [field] {
            EquipWindow* window = EquipWindow::create();
            field->addChild(window, Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
            return window;
        },
        [](const EquipWindow& window) { return has200Pieces(window); }, "not 200 pieces");
}
BENCHMARK(BM_OpenEquipWindow)->Unit(benchmark::kMicrosecond);

// The window on the field, resting on a piece in the middle of the shelf.
EquipWindow* openInTheMiddle(testenv::WindowHarness& h) {
    EquipWindow* window = EquipWindow::create();
    h.field()->addChild(window, Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
    window->updateContent(100);
    window->tableView->setContentOffset(window->getContentOffsetFromIdx(100));
    window->tick(0);
    return window;
}

void BM_EquipWindowFlingTick(benchmark::State& state) {
    auto h = equipField();
    if (!h) {
        state.SkipWithError("no field");
        return;
    }
    EquipWindow* window = openInTheMiddle(*h);
    const pf::Vec2 start = window->tableView->getContentOffset();
    for (auto _ : state) {
        state.PauseTiming();
        // The fling's last step: the shelf 30 points on and still coasting.
        window->shelf.snapState = 0;
        window->tableView->setContentOffset(window->tableView->getContentOffset() + pf::Vec2(-30, 0));
        if (window->tableView->getContentOffset().x < start.x - 2000) window->tableView->setContentOffset(start);
        state.ResumeTiming();
        window->tick(kFrame);
    }
    state.counters["cells"] = double(window->tableView->getCells().size());
    window->removeFromParent();
}
BENCHMARK(BM_EquipWindowFlingTick)->Unit(benchmark::kMicrosecond);

void BM_EquipWindowUpdateContent(benchmark::State& state) {
    auto h = equipField();
    if (!h) {
        state.SkipWithError("no field");
        return;
    }
    EquipWindow* window = openInTheMiddle(*h);
    long index = 100;
    for (auto _ : state) {
        auto pool = std::make_unique<pf::ScopedAutoreleasePool>();
        index = index == 100 ? 101 : 100;
        window->updateContent(index);
    }
    window->removeFromParent();
}
BENCHMARK(BM_EquipWindowUpdateContent)->Unit(benchmark::kMicrosecond);

}  // namespace
