/*
 * Answers condition queries from the live field: each query reads the running scene or the node it
 * is given, copies plain values out, and yields nullopt when there is nothing to read.
 */
#include "field/FieldConditions.h"

#include "field/CEvent.h"
#include "field/Dungeon.h"

namespace {

class DungeonQuery : public FieldQuery {
public:
    std::optional<Enemy> currentEnemy() const override {
        const Dungeon* field = Dungeon::getRunning();
        if (!field || !field->currentEvent) return std::nullopt;
        const CEvent::STRUCT_ENEMY_DATA& enemy = field->currentEvent->enemyData;
        return Enemy{enemy.hp, enemy.current_hp, enemy.atk, enemy.def};
    }

    std::optional<EventPlace> eventPlace(const pf::Node* node) const override {
        // The cast gives null for a null node as well as for one that is no event, so the check
        // below covers both.
        const auto* event = dynamic_cast<const CEvent*>(node);
        if (!event) return std::nullopt;
        return EventPlace{event->direction, event->tilePos.x, event->tilePos.y};
    }
};

}  // namespace

const FieldQuery& fieldConditionQuery() {
    // Built on the first call; it keeps no state, so it stays valid across field changes.
    static const DungeonQuery query;
    return query;
}
