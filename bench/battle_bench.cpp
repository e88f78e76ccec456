// The field battle's cost: one frame of a running fight, and one turn step.
//
// The frame is a 1/60-second frame (two field updates and the action pass, no drawing) while
// the fight cloud loops, the flash replays, both heart gauges stand, both sides blink their
// invincibility markers and a flourish runs; the turn steps themselves are held back, so the
// figure is the frame between two steps. The turn step is one doBattle: the blow, its gauge
// redraw with the lost hearts' overlay, the flash or the map shake, the flourish and the next
// step's timing; the player's step hits the enemy, the enemy's the leader (whose menu-bar slot
// is redrawn too).
#include <benchmark/benchmark.h>

#include <memory>

#include "data/GC.h"
#include "field/Battle.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/services/Log.h"
#include "tests/support/BattleFixture.h"

namespace {

constexpr float kFrame = 1.0f / 60;

std::unique_ptr<testenv::BattleFixture> runningFight() {
    auto f = std::make_unique<testenv::BattleFixture>();
    f->enemy.hp = 1e6;
    f->leaderHp = 800;
    f->game().skills = {1};
    f->game().map_menus[3] = {GC::MenuType::HP, {true, ""}};
    f->enter();
    pf::Log::setEcho(false);
    f->startFight();
    return f;
}

// The fight's own next step, which waits on the fighters layer itself.
void holdTurnSteps(Dungeon& field) {
    if (pf::Node* fighters = battle::fightersLayer(field)) fighters->stopAllActions();
}

// Actions running in a subtree.
size_t runningActions(const pf::Node& node) {
    size_t count = node.getNumberOfRunningActions();
    for (const pf::Node* child : node.getChildren()) count += runningActions(*child);
    return count;
}

bool hasFlourish(const Dungeon& field) {
    const pf::Node* fighters = battle::fightersLayer(field);
    for (const pf::Node* child : fighters->getChildren()) {
        if (child->getLocalZOrder() == 1) return true;
    }
    return false;
}

void BM_BattleFrame(benchmark::State& state) {
    auto f = runningFight();
    Dungeon* field = f->field();
    holdTurnSteps(*field);
    field->doInvincible(true, 1000000);
    field->doInvincible(false, 1000000);
    if (!battle::battleChild(*field, battle::PLAYER_MARKER) || !battle::battleChild(*field, battle::ENEMY_MARKER) ||
        !battle::fightersLayer(*field)->getChildByTag(battle::CLOUD))
        state.SkipWithError("the fight lacks its markers or its cloud");
    for (auto _ : state) {
        if (!hasFlourish(*field)) {
            state.PauseTiming();
            effectBattleAttackSprite(*field, field->player);
            field->effectDamageEnemy();
            state.ResumeTiming();
        }
        pf::Director::instance().stepFrame(kFrame);
    }
    state.counters["actions"] = double(runningActions(*battle::battleLayer(*field)));
}
BENCHMARK(BM_BattleFrame);

void BM_BattleTurnStep(benchmark::State& state) {
    const bool playersStep = state.range(0) == 0;
    auto f = runningFight();
    Dungeon* field = f->field();
    CEvent::STRUCT_ENEMY_DATA& enemy = f->enemyEvent()->enemyData;
    for (auto _ : state) {
        state.PauseTiming();
        holdTurnSteps(*field);
        // One long frame lets the last step's overlays, flourish and shake end.
        pf::Director::instance().stepFrame(1);
        field->battleData.isPlayerTurn = playersStep;
        enemy.current_hp = enemy.hp;
        f->game().characters.front().current_hp = 800;
        state.ResumeTiming();
        field->doBattle();
    }
    if (!f->battleLayer()) state.SkipWithError("the fight ended");
}
BENCHMARK(BM_BattleTurnStep)->ArgName("enemysStep")->Arg(0)->Arg(1);

}  // namespace
