// A vertical scroll view moved from its first offset to its last and back, a few points a
// frame, one engine frame (1/60 s) at a time: what a finger dragging a list up and down costs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>

#include "platform/core/Director.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/ScrollView.h"

namespace bench {

class ScrollFrames {
public:
    ScrollFrames(pf::ScrollView& view, float step)
        : view_(view), first_(view.getContentOffset()), length_(view.maxContainerOffset().y - first_.y), step_(step) {}

    void frame() {
        scrolled_ += step_;
        if (scrolled_ >= length_ || scrolled_ <= 0) step_ = -step_;
        view_.setContentOffset({first_.x, first_.y + scrolled_});
        pf::Director::instance().stepFrame(1.0f / 60);
    }

private:
    pf::ScrollView& view_;
    pf::Vec2 first_;
    float length_;
    float step_;
    float scrolled_ = 0;
};

// Every iteration of the state one such frame of the table; the counter "cells_held" is the most
// cells it held at once.
inline void scrollTableFrames(benchmark::State& state, pf::TableView& table, float step) {
    ScrollFrames scrolling(table, step);
    size_t mostCells = 0;
    for (auto _ : state) {
        scrolling.frame();
        mostCells = std::max(mostCells, table.getCells().size());
    }
    state.counters["cells_held"] = double(mostCells);
}

}  // namespace bench
