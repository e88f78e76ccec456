// The title's save slots with seven saved games (rows in every per-slot table, a picture folder
// each): reading their summaries, rebuilding the icons, and renumbering after a drag from slot 7
// onto cell 1, beside the plain cost of the eight copies and the removal that renumbering has to
// make (7 to the scratch slot, 6 to 7, ..., 1 to 2, the scratch slot to 1).
#include <benchmark/benchmark.h>

#include <string>

#include "data/DataBase.h"
#include "platform/services/Log.h"
#include "tests/support/SaveSlotRows.h"
#include "tests/title/TitleOnField.h"

namespace {

using namespace testenv::saveslots;

void saveSevenGames() {
    for (int slot = 1; slot <= 7; ++slot) {
        fillSlot(slot, "g" + std::to_string(slot),
                 slot, "2024/01/0" + std::to_string(slot) + " 10:00:00", "hero.png");
        makePictures(slot, "17000000" + std::to_string(slot),
                     {{"shot1.png", std::string(4096, char('a' + slot))}, {"shot2.png", std::string(4096, 'z')}});
    }
    fillSlot(-1, "auto", 7);
}

void BM_TitleSetData(benchmark::State& state) {
    testenv::TitleOnField t(saveSevenGames);
    for (auto _ : state) t.title->setData();
}
BENCHMARK(BM_TitleSetData)->Unit(benchmark::kMicrosecond);

void BM_TitleAddIcons(benchmark::State& state) {
    testenv::TitleOnField t(saveSevenGames);
    for (auto _ : state) t.title->addIcons(false);
}
BENCHMARK(BM_TitleAddIcons)->Unit(benchmark::kMicrosecond);

// Each drag rotates the seven games by one, so every iteration makes the same copies.
void BM_TitleRenumberSevenOntoOne(benchmark::State& state) {
    testenv::TitleOnField t(saveSevenGames);
    for (auto _ : state) {
        t.title->swapData(t.title->getSaveData(7).rect, t.title->getSaveData(1).rect);
        t.title->updateData();
    }
}
BENCHMARK(BM_TitleRenumberSevenOntoOne)->Unit(benchmark::kMillisecond);

void BM_PlainCopiesOfTheRenumbering(benchmark::State& state) {
    testenv::TitleOnField t(saveSevenGames);
    for (auto _ : state) {
        DataBase::copyData(7, -10);
        for (int slot = 7; slot >= 2; --slot) DataBase::copyData(slot - 1, slot);
        DataBase::copyData(-10, 1);
        DataBase::removeData(-10);
    }
}
BENCHMARK(BM_PlainCopiesOfTheRenumbering)->Unit(benchmark::kMillisecond);

}  // namespace
