/*
 * Gives a battle record its starting values, for the constructor as well as between fights.
 * Because the constructor calls it last, a default changed only in the header has no effect on a
 * field assigned here.
 */
#include "field/BattleData.h"

void fieldscene::STRUCT_BATTLE_DATA::reset() {
    isStarted = false;
    isVanishEffectOmitted = false;
    isMoneyEffectOmitted = false;
    isEnemyVisible = true;
    isEnemyMoving = true;
    isCancelable = true;
    isCanceled = false;
    isConditionMet = false;
    isPlayerTurn = true;
    isSkillEffectRunning = false;
    isRouletteOpen = false;
    isRouletteSelected = false;
    isEnemyBeatable = false;
    enemySkillNo = 0;
    playerInvincibleTurns = 0;
    enemyInvincibleTurns = 0;
    isInvincibleFresh = false;
    playerZOrder = 0;
    winJump.clear();
    loseJump.clear();
    cancelJump.clear();
    conditionJump.clear();
    endConditions.clear();
    skillNos.clear();
    battleSkills.clear();
}
