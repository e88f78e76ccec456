// Cost of one action update for a busy screen: many nodes, each with an endless composite effect.
#include <benchmark/benchmark.h>

#include "platform/actions/ActionManager.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/core/Node.h"
#include "platform/core/Scene.h"

namespace {

// Both benchmarks reset the shared director, run a fresh scene on it and reset it again at the
// end, so neither starts with the other's nodes or actions. The first times the action manager's
// update alone, the second whole director frames together with the building of the sequences.
void BM_UpdateManyNodes(benchmark::State& state) {
    pf::Director& director = pf::Director::instance();
    director.reset();
    pf::Scene* scene = pf::Scene::create();
    director.runWithScene(scene);
    for (int64_t i = 0; i < state.range(0); ++i) {
        pf::Node* node = pf::Node::create();
        scene->addChild(node);
        // The two moves cancel out, +4 then -4 over half a second each, so a node ends each cycle
        // where it began and the load stays even. One cycle is about 60 updates, with the callback
        // at its end.
        node->runAction(pf::act::repeatForever(pf::act::sequence(
            {pf::act::spawn({pf::act::moveBy(0.5f, {4, 0}), pf::act::fadeTo(0.5f, 128)}),
             pf::act::spawn({pf::act::moveBy(0.5f, {-4, 0}), pf::act::fadeTo(0.5f, 255)}),
             pf::act::callback([] {})})));
    }
    pf::ActionManager& actions = director.getActionManager();
    for (auto _ : state) actions.update(1.0f / 60);
    // An item is one node in one update: 10 iterations over 100 nodes count as 1000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    director.reset();
}
BENCHMARK(BM_UpdateManyNodes)->Arg(100)->Arg(1000);

// Starting and finishing short one-shot sequences, as delays with a callback are used everywhere.
void BM_RunShortSequences(benchmark::State& state) {
    pf::Director& director = pf::Director::instance();
    director.reset();
    pf::Scene* scene = pf::Scene::create();
    director.runWithScene(scene);
    pf::Node* node = pf::Node::create();
    scene->addChild(node);
    for (auto _ : state) {
        // The zero delay lets a sequence finish in the frame stepped below instead of piling up on
        // the node across iterations.
        for (int i = 0; i < 100; ++i) node->runAction(pf::act::sequence({pf::act::delay(0), pf::act::callback([] {})}));
        director.stepFrame(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * 100);
    director.reset();
}
BENCHMARK(BM_RunShortSequences);

}  // namespace
