// The sprite of one thing that stands on the field: the player (event number 0), a party
// follower (-1) or a map event of `table_event` (its own number). Users read and write its
// members directly; the sprite itself knows nothing of maps or scripts, so every tile-to-pixel
// placement is done by the field scene.
#pragma once

#include <string>

#include "platform/graphics/Sprite.h"

class CEvent : public pf::Sprite {
public:
    // A tile of the map: x to the right, y downwards from the top-left tile.
    struct TilePoint {
        int x = 0;
        int y = 0;
    };

    // The enemy of an enemy event, filled when its event row joins an enemy row. Hit points and
    // strengths are kept as the content's REAL columns give them.
    struct STRUCT_ENEMY_DATA {
        float hp = 0;          // maximum hit points
        float current_hp = 0;  // starts at `hp`
        float atk = 0;
        float def = 0;
    };

    // The sprite of the whole image file, handed to the autorelease pool; null when the image
    // cannot be loaded.
    static CEvent* create(const std::string& fileName, int eventNo);

    int eventNo = 0;
    TilePoint tilePos;
    // Facing: 0 down, 1 up, 2 left, 3 right; also the row of the walking sheet shown.
    int direction = 0;
    STRUCT_ENEMY_DATA enemyData;

protected:
    CEvent() = default;
};
