// Stand-ins for the battle skills and the action roulette, whose own code comes later. Until then:
// - the fight's skills are the player's skill numbers alone, without equipment tags or records;
// - the ACTION tap opens no roulette;
// - a skill, the player's or the enemy's, plays nothing and ends at once, as a skill without a
//   record does, so the enemy's step that used it goes on with the player's.
#include <algorithm>

#include "data/RunningGame.h"
#include "field/Battle.h"

void Dungeon::setBattleSkillDataFromEquipData() {
    std::vector<int> skills = runningGameOrNewGame().skills;
    std::sort(skills.begin(), skills.end());
    skills.erase(std::unique(skills.begin(), skills.end()), skills.end());
    battleData.skillNos = skills;
}

void Dungeon::rouletteAcAction() {}

void Dungeon::effectSkill(int, bool isPlayer) {
    if (!battle::battleLayer(*this)) return;
    pauseBattle();
    battleData.isSkillEffectRunning = true;
    effectSkillEnd(isPlayer);
}

void Dungeon::effectSkillEnd(bool isPlayer) {
    if (!battle::battleLayer(*this)) return;
    STRUCT_BATTLE_DATA& battle = battleData;
    battle.isSkillEffectRunning = false;
    if (isPlayer) {
        // A landed finishing blow ends the fight; otherwise the paused turn step goes on. (No
        // enemy skill can be waiting here: the enemy's skills end at once too.)
        if (battle.isEnemyBeatable && battle::enemyOf(*this).finish_no >= 1) {
            endBattle();
        } else {
            resumeBattle();
        }
        return;
    }
    battle.enemySkillNo = 0;
    battle.isPlayerTurn = true;
    resumeBattle();
    doBattle();
}
