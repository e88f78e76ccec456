// The quest window and the achievement window on the field.
//
// The quest window over 300 quests of the leader, a third of them active, a third done, a third
// not started: opening it (from `create` to the end of the first engine frame with it on the
// field), and one frame of scrolling the whole list built at opening, a few points a frame down
// and back. `QuestWindow::setData(list, true)` on its own reads and prepares the 300 quests.
//
// The achievement window over 500 achievements, every other one obtained: scrolled from the
// first row to the last and back, a frame at a time; the time of one frame and the rows the
// table holds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/OpenWindowFrames.h"
#include "bench/ScrollFrames.h"
#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/services/Log.h"
#include "platform/widgets/ListView.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/CTableView.h"
#include "windows/AchievementWindow.h"
#include "windows/QuestWindow.h"

namespace {

using Type = GC::MenuType;

constexpr float kFrame = 1.0f / 60;
constexpr int kQuests = 300;
constexpr int kAchievements = 500;

std::unique_ptr<testenv::WindowHarness> questField() {
    pf::Log::setEcho(false);
    auto h = std::make_unique<testenv::WindowHarness>();
    std::string quests =
        "INSERT INTO table_quest (no, visible_character_nos, extra_level, name, difficulty, progress, detail, reward) "
        "VALUES ";
    std::string progress = "INSERT INTO table_quest (no, status, is_get, unread, game_no) VALUES ";
    for (int no = 1; no <= kQuests; ++no) {
        const std::string n = std::to_string(no);
        quests += (no > 1 ? ", (" : "(") + n + ", '1,2', " + (no % 10 == 0 ? "1" : "0") + ", '任务" + n +
                  "', '★★', " + (no % 2 ? "'3' || char(10) || '7'" : "''") +
                  ", 'a#b#c#d', '報酬:herb.png' || char(10) || '文字列:草药" + n + "')";
        if (no % 3 != 0) {
            progress += std::string(no > 1 ? ", (" : "(") + n + ", 2, " + (no % 3 == 2 ? "1" : "0") + ", 1, 0)";
        }
    }
    h->fixture().addRows(quests + ";");
    h->fixture().copySampleFile("image/herb.png");
    h->fixture().copySampleFile("SYSTEM/image/comp.png");
    h->fixture().installContent();
    testenv::ContentFixture::execOn(h->fixture().content().saveDbPath(), progress);
    h->game().party_nos = {1};
    h->game().extra_level = 1;
    if (!h->enter()) return nullptr;
    return h;
}

void BM_OpenQuestWindow(benchmark::State& state) {
    auto h = questField();
    if (!h) {
        state.SkipWithError("no field");
        return;
    }
    Dungeon* field = h->field();
    bench::openWindowFrames(
        state,
        [field] {
            QuestWindow* window = QuestWindow::create();
            field->addChild(window, Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
            return window;
        },
        [](const QuestWindow& window) { return window.quests.size() == size_t(kQuests); }, "not every quest listed");
}
BENCHMARK(BM_OpenQuestWindow)->Unit(benchmark::kMillisecond);

void BM_QuestWindowScrollFrame(benchmark::State& state) {
    auto h = questField();
    auto* window = h ? dynamic_cast<QuestWindow*>(h->openFromMenuBar(Type::QUEST)) : nullptr;
    if (!window || window->quests.size() != size_t(kQuests)) {
        state.SkipWithError("no quest window of every quest");
        return;
    }
    bench::ScrollFrames scrolling(*window->listView, 7);
    for (auto _ : state) scrolling.frame();
}
BENCHMARK(BM_QuestWindowScrollFrame)->Unit(benchmark::kMicrosecond);

void BM_QuestListSetData(benchmark::State& state) {
    auto h = questField();
    if (!h) {
        state.SkipWithError("no field");
        return;
    }
    std::vector<QuestWindow::STRUCT_QUEST_DATA> list;
    for (auto _ : state) {
        QuestWindow::setData(list, true);
        benchmark::DoNotOptimize(list.data());
    }
    if (list.size() != size_t(kQuests)) state.SkipWithError("not every quest read");
}
BENCHMARK(BM_QuestListSetData)->Unit(benchmark::kMillisecond);

void BM_AchievementWindowScrollFrame(benchmark::State& state) {
    pf::Log::setEcho(false);
    testenv::WindowHarness h;
    std::string rows = "INSERT INTO table_achievement (no, name, file_source, detail, is_hidden, hint) VALUES ";
    std::string saved = "INSERT INTO table_achievement (no, is_get, is_hint) VALUES ";
    for (int no = 1; no <= kAchievements; ++no) {
        const std::string n = std::to_string(no);
        rows += (no > 1 ? ", (" : "(") + n + ", '成就" + n + "', 'image/herb.png', '说明', " + (no % 4 == 0 ? "1" : "0") +
                ", '')";
        saved += std::string(no > 1 ? ", (" : "(") + n + ", " + (no % 2 ? "1" : "0") + ", 0)";
    }
    h.fixture().addRows(rows + ";");
    h.fixture().copySampleFile("image/herb.png");
    h.fixture().installContent();
    testenv::ContentFixture::execOn(h.fixture().content().saveDbPath(), saved);
    auto* window = h.enter() ? dynamic_cast<AchievementWindow*>(h.openFromMenuBar(Type::ACHIEVEMENT)) : nullptr;
    if (!window || window->achievements.size() != size_t(kAchievements)) {
        state.SkipWithError("no achievement window of every achievement");
        return;
    }
    bench::scrollTableFrames(state, *window->tableView, 12);
}
BENCHMARK(BM_AchievementWindowScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
