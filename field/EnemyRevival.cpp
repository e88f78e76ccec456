// Defeated-enemy revival: the records of fought enemies count down, one step per area change
// (or per forced step of the revival command), and an enemy whose record runs out comes back.
#include <algorithm>

#include "data/GameRecords.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/services/Random.h"

namespace {

void revive(Dungeon& field, CEvent& enemy) {
    CEvent::STRUCT_ENEMY_DATA& data = enemy.enemyData;
    data.current_hp = data.hp;
    // A fresh enemy starts its pattern at a random entry.
    const double draw = pf::Random::uniformReal();
    data.battle_pattern_index = int(draw * double(data.battle_pattern.size()));
    enemy.setVisible(data.visible);
    enemy.collisionType = data.collision_type;
    enemy.startType = data.start_type;
    field.updateToCurrentMapData({float(enemy.tilePos.x), float(enemy.tilePos.y)});
}

}  // namespace

void Dungeon::proceedTmpEnemyRestoreCount(bool force) {
    std::vector<STRUCT_TMP_ENEMY_DATA>& records = gameSet().tmp_enemies;
    for (size_t i = 0; i < records.size();) {
        STRUCT_TMP_ENEMY_DATA& record = records[i];
        CEvent* enemy = getEvent(record.no);
        // The party are no map enemies: such a record belongs to no event here.
        if (!enemy || std::find(partyEvents.begin(), partyEvents.end(), enemy) != partyEvents.end()) {
            records.erase(records.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (--record.restore_count > 0) {
            ++i;
            continue;
        }
        // An enemy never comes back in sight of the player; its count goes on falling.
        if (!force && player && getSMapAreaPosFromTilePos(tileOf(*enemy)) == getSMapAreaPosFromTilePos(tileOf(*player))) {
            ++i;
            continue;
        }
        records.erase(records.begin() + std::ptrdiff_t(i));
        const bool revives =
            isIfs(enemy->enableCondition) && (enemy->disableCondition.empty() || !isIfs(enemy->disableCondition));
        if (revives) revive(*this, *enemy);
    }
}
