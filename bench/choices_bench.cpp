// The panels that steer a script: a choice of eight options built and taken by a tap, and a
// jump-button tap that ends a typing message, a shown telop and three walks before its target
// line runs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Ref.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/services/Log.h"
#include "tests/support/ScriptHarness.h"

namespace {

testenv::ScriptHarness& panelField() {
    static std::unique_ptr<testenv::ScriptHarness> harness = [] {
        auto h = std::make_unique<testenv::ScriptHarness>();
        pf::Log::setEcho(false);
        h->traceLimit = 0;
        h->addRow(5, {"#wait", "#wait-target"}, 3, 3);
        for (int no = 6; no <= 8; ++no) h->addRow(no, {"#wait"}, no, 6);
        h->enter();
        h->start(5);
        return h;
    }();
    return *harness;
}

std::string eightOptions() {
    std::string line = "#選択肢:";
    for (int i = 1; i <= 8; ++i) line += "\n選択肢" + std::to_string(i) + ":2";
    return line;
}

pf::MenuItem* itemOf(const Window& panel) {
    for (const pf::Node* layer : {static_cast<const pf::Node*>(panel.backgroundLayer),
                                  static_cast<const pf::Node*>(panel.contentLayer)}) {
        for (pf::Node* child : layer->getChildren()) {
            if (auto* menu = dynamic_cast<pf::Menu*>(child)) return menu->getItems().front();
        }
    }
    return nullptr;
}

// The input blocks remove themselves a moment later, on frames the benchmark does not run.
void removeInputBlocks(Dungeon& field) {
    std::vector<pf::Node*> blocks;
    for (pf::Node* child : field.getChildren()) {
        if (child->getLocalZOrder() == Dungeon::Z_INPUT_BLOCK) blocks.push_back(child);
    }
    for (pf::Node* block : blocks) block->removeFromParent();
}

void BM_ChoiceOfEightBuiltAndTakenByATap(benchmark::State& state) {
    Dungeon* field = panelField().field();
    const std::string line = eightOptions();
    for (auto _ : state) {
        pf::ScopedAutoreleasePool pool;
        field->runEventChoice(line);
        auto* panel = dynamic_cast<Window*>(field->hudLayer->getChildByTag(Dungeon::TAG_CHOICE_WINDOW));
        itemOf(*panel)->activate();
        state.PauseTiming();
        removeInputBlocks(*field);
        state.ResumeTiming();
    }
    if (field->hudLayer->getChildByTag(Dungeon::TAG_CHOICE_WINDOW)) state.SkipWithError("a panel stayed");
}
BENCHMARK(BM_ChoiceOfEightBuiltAndTakenByATap);

// A long page typing, a telop page shown on its layer and three events walking a route.
void setUpBusyScene(Dungeon& field) {
    field.currentLine = 0;
    field.messageSet.isRunning = true;
    field.popUpMessageWindow();
    field.effectText(std::string(60, 'a'));
    field.effectTextTick(0.03f);
    field.telopSet.isTelopRunning = true;
    field.telopSet.pages = {"telop"};
    field.popUpTelopLayer();
    field.effectTelop("telop");
    field.movingEvents.clear();
    for (int no = 6; no <= 8; ++no) {
        CEvent* walker = field.getEvent(no);
        walker->moveData.route = {{float(no), 9}, {float(no), 8}, {float(no), 7}};
        field.movingEvents.push_back(walker);
    }
    field.isWaitingMove = true;
    field.doJumpButton("#ジャンプボタン:\nスキップ:2");
}

void BM_JumpButtonTapEndsEverythingAndRunsTheTarget(benchmark::State& state) {
    Dungeon* field = panelField().field();
    for (auto _ : state) {
        // What the tap removes is freed when the pool drains, within the iteration.
        pf::ScopedAutoreleasePool pool;
        state.PauseTiming();
        setUpBusyScene(*field);
        pf::MenuItem* item = itemOf(*dynamic_cast<Window*>(field->hudLayer->getChildByTag(Dungeon::TAG_JUMP_BUTTONS)));
        state.ResumeTiming();
        item->activate();
    }
    if (field->currentLine != 1 || !field->movingEvents.empty()) state.SkipWithError("the tap did not cut the scene short");
}
BENCHMARK(BM_JumpButtonTapEndsEverythingAndRunsTheTarget);

}  // namespace
