// The enemy's hit-point gauge in the top band: it slides in from the left edge to the column of
// the menu-bar life slot, or back out. The battle's own gauge follows the same rule.
#include "field/Battle.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/core/Scene.h"
#include "platform/services/Log.h"
#include "platform/services/NumberCast.h"
#include "toolkit/Gauges.h"

float Dungeon::doEventEnemyHpVisibled(bool show, int eventNo, float seconds) {
    if (!show) {
        enemyHpVisibleNo = -1;
        pf::Node* gauge = getChildByTag(TAG_ENEMY_GAUGE);
        if (!gauge) return 0;
        gauge->runAction(pf::act::sequence(
            {pf::act::moveTo(seconds, {-gauge->getContentSize().width, gauge->getPositionY()}), pf::act::removeSelf()}));
        return seconds;
    }
    removeChildByTag(TAG_ENEMY_GAUGE);
    const CEvent* enemy = getEvent(eventNo);
    if (!enemy) {
        pf::Log::line("#敵HP表示: no event " + std::to_string(eventNo) + " to show the hit points of");
        return 0;
    }
    const CEvent::STRUCT_ENEMY_DATA& foe = enemy->enemyData;
    pf::ColorLayer* gauge = CF::createLifeLayer(pf::saturatedCast<int>(foe.current_hp), pf::saturatedCast<int>(foe.hp));
    gauge->setColor(pf::Color3B::black());
    gauge->setOpacity(0);
    const float y = mapNameLayer->getPositionY();
    gauge->setPosition(-gauge->getContentSize().width, y);
    addChild(gauge, Z_ENEMY_GAUGE, TAG_ENEMY_GAUGE);
    const pf::Vec2 column(battle::lifeColumnX(*this), y);
    // The gauge of the enemy already shown stands in place at once.
    if (eventNo == enemyHpVisibleNo) {
        gauge->setPosition(column);
        return 0;
    }
    gauge->runAction(pf::act::moveTo(seconds, column));
    enemyHpVisibleNo = eventNo;
    return seconds;
}
