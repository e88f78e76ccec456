// The battle skills' cost: opening the roulette with 12 skills (segments with their nets, icons
// and names, the MISS bar, the needle), one 1/60-second frame while its needle sweeps (no
// drawing; the fight is paused then), and building the fight's skills from a table of 60 skills
// with 30 tags in the leader's equipment text.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "data/GC.h"
#include "field/Battle.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "tests/support/BattleFixture.h"
#include "toolkit/AudioManager.h"

namespace {

// Every benchmark builds the same fight from the fixture and then calls the field directly,
// without player input. The roulette is either opened anew in each iteration or opened once and
// swept frame by frame, while the equipment benchmark only rebuilds the skill list. The roulette
// benchmarks check after their loops that it is still there, so a time taken without it is
// reported as an error.
constexpr float kFrame = 1.0f / 60;
constexpr int kRouletteSkills = 12;
constexpr int kTableSkills = 60;
constexpr int kTags = 30;

std::unique_ptr<testenv::BattleFixture> fightWithSkills() {
    auto f = std::make_unique<testenv::BattleFixture>();
    // Far more health than the fight can use up, so the enemy outlasts the run.
    f->enemy.hp = 1e6;
    f->enemy.battlePattern = "41,42,0";
    f->enemy.finishNo = 60;
    f->writeImage("skill_icon.png", 16, 16);
    for (int no = 1; no <= kTableSkills; ++no) {
        // The last argument cycles from 10 to 40 in steps of 5; skill 9 gets 10 + 2 * 5 = 20.
        STRUCT_SKILL_DATA& skill = f->addSkill(no, GC::SKILL_ATTACK, "10:80,20", float(10 + no % 7 * 5));
        skill.icon_file_source = "skill_icon.png";
        skill.name = "技" + std::to_string(no);
        // The casts wrap modulo 256, which only varies the colours: skill 13 has red 260, stored
        // as 4.
        skill.color = {uint8_t(no * 20), uint8_t(255 - no * 10), 120};
        // The game owns skills 1 to 12 only; the other 48 just fill the table.
        if (no <= kRouletteSkills) f->game().skills.push_back(no);
    }
    f->enter();
    pf::Log::setEcho(false);
    f->startFight();
    return f;
}

// The needle's looping sound; each opening plays one of its own.
void stopRouletteSound(Dungeon& field) {
    pf::Node* roulette = battle::battleChild(field, battle::ROULETTE);
    pf::Node* needle = roulette ? roulette->getChildByName("verticalLine") : nullptr;
    // The needle's tag serves as the id of its sound, so this must run before the next opening,
    // while that needle can still be found.
    if (needle) AudioManager::getInstance()->stop(needle->getTag());
}

void BM_RouletteOpen(benchmark::State& state) {
    auto f = fightWithSkills();
    Dungeon* field = f->field();
    // A fixed seed makes the random draws repeat from run to run, so timings stay comparable.
    pf::Random::seed(1);
    for (auto _ : state) {
        field->rouletteAcAction();
        state.PauseTiming();
        stopRouletteSound(*field);
        state.ResumeTiming();
    }
    if (!battle::battleChild(*field, battle::ROULETTE)) state.SkipWithError("no roulette");
}
BENCHMARK(BM_RouletteOpen)->Unit(benchmark::kMicrosecond);

void BM_RouletteSweepFrame(benchmark::State& state) {
    auto f = fightWithSkills();
    Dungeon* field = f->field();
    field->rouletteAcAction();
    const pf::Node* needle = battle::battleChild(*field, battle::ROULETTE)->getChildByName("verticalLine");
    float swept = 0;
    for (auto _ : state) {
        const float before = needle->getPositionX();
        pf::Director::instance().stepFrame(kFrame);
        // Distances are summed without sign, so a sweep of 6 points out and 6 back counts as 12,
        // not 0.
        swept += std::abs(needle->getPositionX() - before);
    }
    if (!field->battleData.isRouletteOpen) state.SkipWithError("the roulette closed");
    state.counters["pointsPerFrame"] = swept / double(state.iterations());
}
BENCHMARK(BM_RouletteSweepFrame)->Unit(benchmark::kMicrosecond);

void BM_SkillDataFromEquipment(benchmark::State& state) {
    auto f = fightWithSkills();
    Dungeon* field = f->field();
    static const char* const kKinds[] = {"#技size:", "#消費size:", "#回復size:", "#技値:", "#技命中:", "#技追加:"};
    std::string special;
    for (int i = 0; i < kTags; ++i) {
        const std::string kind = kKinds[i % 6];
        // The added skills are numbers 25, 31, 37, 43 and 49: all in the table, none among the 12
        // owned.
        special += kind + (kind == "#技追加:" ? std::to_string(20 + i) : std::to_string(i % 5 + 1));
        // Every third tag also gets a list of two skill numbers; i = 3 yields "#技値:4:4,16".
        if (i % 3 == 0 && kind != "#技追加:") special += ":" + std::to_string(i % 12 + 1) + "," + std::to_string(i + 13);
        special += "\n";
    }
    f->wear(special, 3);
    for (auto _ : state) field->setBattleSkillDataFromEquipData();
    state.counters["battleSkills"] = double(field->battleData.battleSkills.size());
}
BENCHMARK(BM_SkillDataFromEquipment)->Unit(benchmark::kMicrosecond);

}  // namespace
