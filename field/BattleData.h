// The state of a field battle, kept by the field scene as `Dungeon::STRUCT_BATTLE_DATA`.
#pragma once

#include <string>
#include <vector>

#include "data/GameRecords.h"

namespace fieldscene {

// The state of one field battle; one record per scene, reset for every fight.
struct STRUCT_BATTLE_DATA {
    bool isStarted = false;
    bool isVanishEffectOmitted = false;
    bool isMoneyEffectOmitted = false;
    bool isEnemyVisible = true;
    bool isEnemyMoving = true;
    bool isCancelable = true;  // off: the cancel button gives up, which counts as a loss
    bool isCanceled = false;
    bool isConditionMet = false;  // once true it stays true
    bool isPlayerTurn = true;
    bool isSkillEffectRunning = false;
    bool isRouletteOpen = false;
    bool isRouletteSelected = false;
    bool isEnemyBeatable = false;
    int enemySkillNo = 0;  // 0 = plain attack
    int playerHitCount = 0;  // kept by reset
    int enemyHitCount = 0;   // kept by reset
    int playerInvincibleTurns = 0;
    int enemyInvincibleTurns = 0;
    bool isInvincibleFresh = false;
    int playerZOrder = 0;
    // Jump targets: a 1-based line, ",", a who string.
    std::string winJump;
    std::string loseJump;
    std::string cancelJump;
    std::string conditionJump;
    std::vector<std::string> endConditions;
    std::vector<int> skillNos;
    std::vector<STRUCT_SKILL_DATA> battleSkills;

    STRUCT_BATTLE_DATA() { reset(); }
    void reset();
};

}  // namespace fieldscene
