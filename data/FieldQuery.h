// What condition lines read of the field scene while it runs. The field scene provides the
// query and the application registers it; while none is registered, such conditions are false.
#pragma once

#include <optional>

namespace pf {
class Node;
}

class FieldQuery {
public:
    struct Enemy {
        float hp = 0;
        float current_hp = 0;
        float atk = 0;
        float def = 0;
    };
    // An event sprite's facing (0 down, 1 up, 2 left, 3 right) and tile.
    struct EventPlace {
        int direction = 0;
        int tileX = 0;
        int tileY = 0;
    };

    virtual ~FieldQuery() = default;
    // The enemy of the event whose script runs in the running field; none without a running
    // field or a current event.
    virtual std::optional<Enemy> currentEnemy() const = 0;
    // None when the node is not an event sprite.
    virtual std::optional<EventPlace> eventPlace(const pf::Node* node) const = 0;
};

void registerFieldQuery(const FieldQuery* query);
const FieldQuery* registeredFieldQuery();
