// The sprite of one thing that stands on the field: the player (event number 0), a party
// follower (-1) or a map event of `table_event` (its own number). Users read and write its
// members directly; the sprite itself knows nothing of maps or scripts, so every tile-to-pixel
// placement is done by the field scene.
//
// The image is a walking sheet when its width differs from its height: square frames of half
// the image width, two walk-step columns, and one row per facing from the top (0 down, 1 up,
// 2 left, 3 right) as far as the image reaches. A square image is a single frame.
//
// The balloon and the shadow are separate nodes that the caller adds to some layer; the sprite
// only keeps them on itself: its position, visibility, scale and opacity setters carry each
// change over, and while actions run a per-frame tick keeps the shadow in place.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/graphics/Sprite.h"

class CEvent : public pf::Sprite {
public:
    // A tile of the map: x to the right, y downwards from the top-left tile.
    struct TilePoint {
        int x = 0;
        int y = 0;
    };

    // Orders tile points by x, then by y.
    struct TileOrder {
        bool operator()(const pf::Vec2& a, const pf::Vec2& b) const { return a.x < b.x || (a.x == b.x && a.y < b.y); }
    };

    // The enemy of an enemy event, filled when its event row joins an enemy row. Hit points and
    // strengths are kept as the content's REAL columns give them.
    struct STRUCT_ENEMY_DATA {
        int no = -1;  // the joined enemy's number; -1 for an event that is no enemy
        float hp = 0;          // maximum hit points
        float current_hp = 0;  // starts at `hp`
        float atk = 0;
        float def = 0;
        std::string status;
        int money = 0;  // won by defeating it
        std::vector<int> battle_pattern;  // skill numbers in the order the enemy uses them
        int battle_pattern_index = 0;     // next entry of `battle_pattern`
        int finish_no = 0;                // finishing skill, 0 for none
        float roulette_speed = 0;
        // The event's own settings when the map was loaded, restored when it revives.
        bool visible = true;
        int collision_type = 0;
        int start_type = 0;
    };

    // Walking: the route, the speed and the call-backs due on the way.
    struct STRUCT_MOVE_DATA {
        using Callbacks = std::deque<std::function<void()>>;

        // Tiles still to walk; the last entry is the next one (the route is consumed from its end).
        std::vector<pf::Vec2> route;
        float moveDistance = 8;  // pixels per field update
        bool isTurnToMove = true;
        bool isStepOnlyWhenMoving = true;
        bool isPaused = false;  // keeps the route but does not walk
        std::map<pf::Vec2, Callbacks, TileOrder> tileCallbacks;
        // Tiles at which call-backs are due, in the order the walker will reach them.
        std::vector<pf::Vec2> checkPoints;

        void reset();
        // A walker arrived on `tile`: when it is the next check point, that point is passed and
        // the first call-back registered for the tile runs once.
        void set(const pf::Vec2& tile);
    };

    // Terrain under the event and its footsteps.
    struct STRUCT_TERRAIN_DATA {
        std::string sound;
        int stepCount = 1;     // tiles walked since the last footstep sound
        int stepInterval = 1;  // tiles per footstep sound
        float speed = 7;       // walking-speed index on this terrain
        bool isForced = false;  // the terrain's speed and sound win over the leader's equipment
        bool isFollowTerrain = true;
    };

    // The idle action: turning through a list, at random, or towards the player or an event.
    struct STRUCT_ACTION_DATA {
        int type = 0;  // 0 none, 1 list, 2 random, 3 face the player, 4 face another event
        std::vector<int> directions;
        int index = 0;
        float elapsed = 0;   // seconds since the last turn
        float interval = 0;  // seconds between turns
        bool isLoop = true;
    };

    // The sprite of the whole image file with its sheet geometry, scale 2, anchor at the bottom
    // centre, handed to the autorelease pool; null when the image cannot be loaded.
    static CEvent* create(const std::string& fileName, int eventNo);
    // Ascending event numbers.
    static bool sortEventNo(const CEvent* a, const CEvent* b);

    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const pf::Vec2& position) override;
    using pf::Node::setPosition;
    void setVisible(bool visible) override;
    pf::Action* runAction(pf::Action* action) override;
    void setOpacity(uint8_t opacity) override;

    // Resets the table settings, position, facing and per-map state; leaves the step flag, the
    // enemy and idle-action records, terrain following and the faced event as they are.
    void initEvent();
    void setEventTextureRect();
    // Shows another image (keeping the facing when the new sheet has that row).
    void setEventTexture(const std::string& fileName);

    // The facing a script word names: "下" 0, "上" 1, "左" 2, "右" 3; -1 for any other text.
    static int directionOfWord(const std::string& word);
    // Facings that the sheet has no row for, and numbers other than 0..3, change nothing.
    void setDirection(int direction);
    void setDirectionDown() { setDirection(0); }
    void setDirectionUp() { setDirection(1); }
    void setDirectionLeft() { setDirection(2); }
    void setDirectionRight() { setDirection(3); }
    // Faces along a tile delta (y downwards); the longer axis wins, the vertical one on a tie.
    void setDirection(const pf::Vec2& delta);

    // Walk steps toggle the column of the current row; none changes an image that is not wider
    // than one frame.
    void actionStep() { actionStep(false); }
    void actionStep(bool force);
    void actionStepLeft();
    void actionStepRight();

    // Tile position; keeps the sub-tile offset of an earlier setVPos.
    void setPos(const pf::Vec2& tile);
    void setVPos(const pf::Vec2& pos);
    // The tile a position lies on, held at the ends of the int range.
    static TilePoint tileOf(const pf::Vec2& position);

    void setActions(const std::string& text);
    bool isEnabledAction() const { return actionData.type != 0; }
    // Advances the idle action by dt seconds; false once it has ended.
    bool actions(float dt);
    int getNeedEventNo() const { return needEventNo; }
    void setNeedCEvent(CEvent* event) { needCEvent = event; }

    // Null removes the balloon.
    void setBalloon(pf::Node* node);
    void updateBalloonPosition();
    pf::Vec2 getBalloonSettingPosition(const pf::Node* node) const;

    // The shadow from the atlas frame "event_shadow.png"; null when the atlas is not loaded.
    pf::Sprite* createShadow();
    pf::Vec2 getShadowSettingPosition(const pf::Node* node) const;
    float getShadowDefaultScale() const;
    uint8_t getShadowDefaultOpacity() const;
    void updateShadowPosition();
    void updateShadowScale();
    void updateShadowOpacitiy();
    void updateShadowAll();
    void updateShadowAllCheckIgnore();

    // Keeps the shadow on the sprite while actions run.
    void tick(float dt);

    // A plain sprite showing what the event shows now, where it stands; not added anywhere.
    pf::Sprite* cloneSprite() const;
    // The same, added to the event's parent at the event's drawing order.
    pf::Sprite* cloneSpriteWithAddParent() const;

    int eventNo = 0;
    int collisionType = 0;  // 1 blocks walkers
    int startType = 0;
    TilePoint tilePos;
    pf::Vec2 vPos{-1, -1};  // tile position with a sub-tile offset
    bool hasVPos = false;
    // Facing: 0 down, 1 up, 2 left, 3 right; also the row of the walking sheet shown.
    int direction = 0;
    std::string option;
    std::string loadTag;
    std::string enableCondition;
    std::string disableCondition;
    int returnLine = 0;  // where a "RETURN" jump resumes this event's script
    pf::Rect sheetRect;  // the whole image
    pf::Rect frameRect;  // its size is the size of one frame
    std::string fileName;
    bool isStepInEvent = false;  // keeps stepping while a script runs
    float stepTimer = 0;
    float stepInterval = 0;
    bool isStepEnabled = false;
    bool isDirectionFixed = false;  // does not turn to the player when talked to
    std::vector<std::string> initLines;   // script lines of an automatic event
    std::vector<std::string> asyncLines;  // script lines of an asynchronous event
    pf::Node* balloon = nullptr;  // not owned
    pf::Sprite* shadow = nullptr;  // not owned
    bool isShadowPositionIgnored = false;
    bool isShadowVisibleIgnored = false;
    bool isShadowScaleIgnored = false;
    bool isShadowOpacityIgnored = false;
    // Raised above the ground: the shadow follows only sideways and shrinks with the height.
    bool isFloating = false;
    STRUCT_ENEMY_DATA enemyData;
    STRUCT_MOVE_DATA moveData;
    STRUCT_TERRAIN_DATA terrainData;
    bool isTickScheduled = false;
    STRUCT_ACTION_DATA actionData;
    int needEventNo = -1;  // the event the idle action faces: 0 the player, -1 none
    CEvent* needCEvent = nullptr;  // that event, resolved by the field update; not owned

protected:
    CEvent() = default;

private:
    bool hasRow(int row) const;
    bool isWiderThanFrame() const;
    void showColumn(float x);
};
