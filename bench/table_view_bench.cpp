// A 1,000-row list: the cost of one frame of a drag and of one frame of a fling's deceleration,
// with the number of cells alive (held by the table or waiting for reuse).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/widgets/TableView.h"

namespace {

constexpr ssize_t kRows = 1000;
constexpr float kRowHeight = 60;
const pf::Size kView{320, 380};

int liveCells = 0;
int mostLiveCells = 0;

// A row as the list windows build one: a backdrop, a picture and a caption, counted while alive.
class Row : public pf::TableViewCell {
public:
    static Row* create() {
        auto* row = new Row();
        row->autorelease();
        row->addChild(pf::ColorLayer::create({34, 34, 34, 255}, kView.width, kRowHeight));
        row->addChild(pf::Node::create(), 1, 10);
        row->addChild(pf::Node::create(), 1, 11);
        return row;
    }
    ~Row() override { --liveCells; }

private:
    Row() { mostLiveCells = std::max(mostLiveCells, ++liveCells); }
};

class Rows : public pf::TableViewDataSource {
public:
    pf::Size cellSizeForTable(pf::TableView*) override { return {kView.width, kRowHeight}; }
    ssize_t numberOfCellsInTableView(pf::TableView*) override { return kRows; }
    pf::TableViewCell* tableCellAtIndex(pf::TableView* table, ssize_t idx) override {
        pf::TableViewCell* cell = table->dequeueCell();
        if (!cell) cell = Row::create();
        cell->getChildByTag(11)->setName(std::to_string(idx));
        return cell;
    }
};

struct List {
    Rows rows;
    pf::TableView* table = nullptr;

    List() {
        pf::Director& director = pf::Director::instance();
        director.reset();
        liveCells = mostLiveCells = 0;
        pf::Scene* scene = pf::Scene::create();
        director.runWithScene(scene);
        table = pf::TableView::create(&rows, kView);
        table->setVerticalFillOrder(pf::TableView::VerticalFillOrder::TopDown);
        table->setPosition(0, 50);
        scene->addChild(table);
        table->reloadData();
    }
    ~List() { pf::Director::instance().reset(); }

    // Down when the list is near its end, up otherwise.
    float stepTowardsTheMiddle(float step) const {
        float scrolled = table->getContentOffset().y - table->minContainerOffset().y;
        return scrolled > kRows * kRowHeight / 2 ? -step : step;
    }
};

void report(benchmark::State& state, const List& list) {
    state.counters["held_cells"] = static_cast<double>(list.table->getCells().size());
    state.counters["most_live_cells"] = mostLiveCells;
}

void BM_DragFrame(benchmark::State& state) {
    List list;
    pf::Director& director = pf::Director::instance();
    pf::EventDispatcher& touches = director.getEventDispatcher();
    pf::Vec2 finger(160, 200);
    touches.dispatchTouchBegan(0, finger);
    for (auto _ : state) {
        // Keep the finger on the screen: lift and press again out of the timing.
        if (finger.y < 60 || finger.y > 420) {
            state.PauseTiming();
            touches.dispatchTouchEnded(0, finger);
            finger.y = 240;
            touches.dispatchTouchBegan(0, finger);
            state.ResumeTiming();
        }
        finger.y += list.stepTowardsTheMiddle(13);
        touches.dispatchTouchMoved(0, finger);
        director.stepFrame();
    }
    report(state, list);
}
BENCHMARK(BM_DragFrame);

void BM_DecelerationFrame(benchmark::State& state) {
    List list;
    pf::Director& director = pf::Director::instance();
    pf::EventDispatcher& touches = director.getEventDispatcher();
    for (auto _ : state) {
        if (list.table->getScrollDistance() == pf::Vec2()) {
            state.PauseTiming();
            float step = list.stepTowardsTheMiddle(40);
            touches.dispatchTouchBegan(0, {160, 240});
            touches.dispatchTouchMoved(0, {160, 240 + step});
            touches.dispatchTouchEnded(0, {160, 240 + step});
            state.ResumeTiming();
        }
        director.stepFrame();
    }
    report(state, list);
}
BENCHMARK(BM_DecelerationFrame);

}  // namespace
