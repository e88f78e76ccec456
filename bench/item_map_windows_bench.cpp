// The item window and the world map on the field.
//
// The item window with 99 owned items, half of them unread: from `create` to the end of the
// first engine frame (1/60 s) with it on the field; and one frame of scrolling its list a few
// points a frame from the first row to the last and back, with the cells the table holds.
//
// The world map of a 200 x 200-tile map with the player and 100 named spots: from `create`
// through the field's filling calls to the end of the first frame; and one frame of dragging it
// back and forth across the map.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/OpenWindowFrames.h"
#include "data/GC.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/input/Touch.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/CTableView.h"
#include "windows/ItemWindow.h"
#include "windows/OverallMapWindow.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kItems = 99;
constexpr int kTiles = 200;
constexpr int kSpots = 100;

std::unique_ptr<testenv::WindowHarness> itemField() {
    pf::Log::setEcho(false);
    auto h = std::make_unique<testenv::WindowHarness>();
    for (int no = 1; no <= kItems; ++no) {
        STRUCT_ITEM_DATA item;
        item.no = no;
        item.qty = no % 7 + 1;
        item.unread = no % 2 == 0;
        item.type = no % 4;
        item.name = "道具その" + std::to_string(no);
        item.description = "説明の文" + std::to_string(no);
        h->game().items.push_back(item);
    }
    if (!h->enter()) return nullptr;
    GC::IS_ITEM_ICON = GC::IS_ITEM_QTY = true;
    return h;
}

void BM_OpenItemWindow(benchmark::State& state) {
    auto h = itemField();
    if (!h) {
        state.SkipWithError("no field");
        return;
    }
    Dungeon* field = h->field();
    bench::openWindowFrames(
        state,
        [field] {
            ItemWindow* window = ItemWindow::create();
            window->setDelegate(field);
            field->addChild(window, Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
            return window;
        },
        [](const ItemWindow& window) { return window.rows.size() == size_t(kItems); }, "not every item has a row");
}
BENCHMARK(BM_OpenItemWindow)->Unit(benchmark::kMicrosecond);

void BM_ItemWindowScrollFrame(benchmark::State& state) {
    auto h = itemField();
    auto* window = h ? dynamic_cast<ItemWindow*>(h->openFromMenuBar(GC::MenuType::ITEM)) : nullptr;
    if (!window) {
        state.SkipWithError("no item window");
        return;
    }
    CTableView* table = window->tableView;
    const pf::Vec2 first = table->getContentOffset();
    const pf::Vec2 last = first == table->minContainerOffset() ? table->maxContainerOffset() : table->minContainerOffset();
    const float length = std::abs(last.y - first.y);
    const float direction = last.y > first.y ? 1 : -1;
    float scrolled = 0;
    float step = 4;
    size_t mostCells = 0;
    for (auto _ : state) {
        scrolled += step;
        if (scrolled >= length || scrolled <= 0) step = -step;
        table->setContentOffset({first.x, first.y + direction * scrolled});
        pf::Director::instance().stepFrame(kFrame);
        mostCells = std::max(mostCells, table->getCells().size());
    }
    state.counters["cells_held"] = double(mostCells);
}
BENCHMARK(BM_ItemWindowScrollFrame)->Unit(benchmark::kMicrosecond);

std::unique_ptr<testenv::WindowHarness> worldField() {
    pf::Log::setEcho(false);
    auto h = std::make_unique<testenv::WindowHarness>();
    h->fixture().writeMap("world.tmx", kTiles, kTiles, {testenv::filledLayer("bg", kTiles, kTiles, 1)});
    if (!h->enter()) return nullptr;
    return h;
}

OverallMapWindow* openWorldMap(Dungeon& field) {
    OverallMapWindow* window = OverallMapWindow::create(&field, "世界", "world.tmx", {-1, -1, -1, -1});
    field.addChild(window, Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
    window->setVisibleMapLayer(false, "hit");
    field.player->setPosition(kTiles * 16, kTiles * 16);
    window->addLocation(field.player);
    for (int i = 0; i < kSpots; ++i) {
        const pf::Vec2 at(float(i % 10) * 600 + 100, float(i / 10) * 600 + 100);
        window->addFacility("施設" + std::to_string(i), "[255,240,200]", "[60,40,20]", "", "", at);
    }
    return window;
}

void BM_OpenWorldMap(benchmark::State& state) {
    auto h = worldField();
    if (!h) {
        state.SkipWithError("no field");
        return;
    }
    Dungeon* field = h->field();
    bench::openWindowFrames(
        state, [field] { return openWorldMap(*field); },
        [](const OverallMapWindow& window) { return window.tiledMap != nullptr; }, "no map");
}
BENCHMARK(BM_OpenWorldMap)->Unit(benchmark::kMicrosecond);

void BM_WorldMapDragFrame(benchmark::State& state) {
    auto h = worldField();
    if (!h) {
        state.SkipWithError("no field");
        return;
    }
    pf::RefPtr<OverallMapWindow> window(openWorldMap(*h->field()));
    pf::Vec2 finger(160, 240);
    float step = 6;
    int frames = 0;
    window->onTouchBegan(pf::Touch(1, finger));
    for (auto _ : state) {
        if (++frames % 200 == 0) step = -step;  // back and forth across the map
        finger += pf::Vec2(step, step);
        window->onTouchMoved(pf::Touch(1, finger));
        pf::Director::instance().stepFrame(kFrame);
    }
    window->onTouchEnded(pf::Touch(1, finger));
}
BENCHMARK(BM_WorldMapDragFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
