#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "data/GC.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/core/Node.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/ScriptHarness.h"

using testenv::EventRow;
using testenv::filledLayer;
using testenv::ScriptHarness;

namespace {

// The harness's tiny map with the layers "bg", "obj" and "fg", and three map events on row 2:
// 6 talks (start 1, no collision), 7 blocks (collision 1, start 0), 8 neither (start 0).
struct Field {
    Field() {
        h.fixture().writeMap("field.tmx", 10, 10,
                             {filledLayer("bg", 10, 10, 1), filledLayer("obj", 10, 10, 0), filledLayer("fg", 10, 10, 0)});
        addEvent(6, 2, 0, 1);
        addEvent(7, 4, 1, 0);
        addEvent(8, 6, 0, 0);
        field = h.enter();
        EXPECT_NE(field, nullptr);
    }

    void addEvent(int no, int x, int collision, int start) {
        EventRow row;
        row.no = no, row.posX = x, row.posY = 2, row.collisionType = collision, row.startType = start;
        h.fixture().addEvent(row);
    }

    CEvent* event(int no) const { return h.event(no); }
    int cell(const CEvent* e) const { return field->mapData[size_t(e->tilePos.y)][size_t(e->tilePos.x)]; }
    int layerOrder(const std::string& name) const { return field->tiledMap->getLayer(name)->getLocalZOrder(); }
    void apply(CEvent* target, const std::string& keys) const {
        field->doEventSetBasicInfo(target, "#基本情報変更:\n" + keys);
    }
    void apply(int no, const std::string& keys) const { apply(event(no), keys); }
    // The event's place among its parent's children in drawing order.
    static size_t drawingIndex(const pf::Node* node) {
        const auto& siblings = node->getParent()->sortedChildren();
        return size_t(std::find(siblings.begin(), siblings.end(), node) - siblings.begin());
    }

    ScriptHarness h;
    Dungeon* field = nullptr;
};

}  // namespace

TEST(BasicInfoTest, VisibilityCollisionAndStartMethodKeepTheGridInStep) {
    struct Case {
        int no;
        std::string keys;
        bool visible;
        int collision;
        int start;
        int cell;  // the event's tile in the collision grid afterwards
    };
    const std::vector<Case> cases = {
        {6, "表示:しない", false, 0, 1, 0},  // still starts, but hidden it no longer blocks
        {7, "表示:しない", false, 1, 0, 7},  // hidden, still a wall
        {8, "表示:しない", false, 0, 0, 0},  // off, as a disabled event
        {6, "衝突:する", true, 1, 1, 6},
        {7, "衝突:しない", true, 0, 0, 0},
        {6, "イベント開始方法:非同期", true, 0, 6, 0},  // asynchronous events never block
        {8, "イベント開始方法:タップ", true, 0, 5, 8},
        {8, "イベント開始方法:カウンター\n衝突:する", true, 1, 4, 8},
        {6, "イベント開始方法:始まらない\n表示:しない", false, 0, 0, 0},
        {6, "イベント開始方法:走る\n衝突:たぶん\n表示:多分", true, 0, 1, 6},  // unknown words change nothing
        {6, "影表示:しない", true, 0, 1, 6},  // the shadow key is not the visibility key
        {6, "表示:しない\n表示:する", false, 0, 1, 0},  // the first occurrence wins
    };
    for (const Case& c : cases) {
        Field f;
        f.apply(c.no, c.keys);
        const CEvent* e = f.event(c.no);
        EXPECT_EQ(e->isVisible(), c.visible) << c.keys;
        EXPECT_EQ(e->collisionType, c.collision) << c.keys;
        EXPECT_EQ(e->startType, c.start) << c.keys;
        EXPECT_EQ(f.cell(e), c.cell) << c.keys;
    }
}

TEST(BasicInfoTest, HidingAnEventThatNeitherBlocksNorStartsDisablesItAndTakesItsBalloon) {
    Field f;
    // Event 8 is off once hidden; event 6 still starts and keeps its balloon.
    for (const auto& [no, keepsBalloon] : {std::pair{8, false}, std::pair{6, true}}) {
        CEvent* e = f.event(no);
        pf::Node* balloon = pf::Node::create();
        f.field->tiledMap->addChild(balloon, 1000);
        e->setBalloon(balloon);
        f.apply(no, "表示:しない");
        EXPECT_EQ(e->balloon, keepsBalloon ? balloon : nullptr) << no;
        EXPECT_EQ(balloon->getParent() != nullptr, keepsBalloon) << no;
    }
}

TEST(BasicInfoTest, ThePlayerTakesVisibilityButNeverCollisionOrStartMethod) {
    Field f;
    CEvent* player = f.field->player;
    f.apply(player, "衝突:する\nイベント開始方法:自動\n表示:しない");
    EXPECT_EQ(player->collisionType, 0);
    EXPECT_EQ(player->startType, 0);
    EXPECT_FALSE(player->isVisible());
    EXPECT_EQ(player->getParent(), f.field->eventLayer);
    f.field->doEventSetBasicInfo(nullptr, "#基本情報変更:\n表示:しない");  // nobody: nothing
}

TEST(BasicInfoTest, ALayerMoveKeepsTheEventsRunningActions) {
    Field f;
    CEvent* e = f.event(6);
    bool called = false;
    const pf::Vec2 start = e->getPosition();
    e->runAction(pf::act::sequence({pf::act::moveBy(1, {32, 0}), pf::act::callback([&] { called = true; })}));
    f.h.advance(0.25);

    f.apply(6, "レイヤー:fg");
    EXPECT_EQ(e->getParent(), f.field->tiledMap);
    EXPECT_EQ(e->getLocalZOrder(), f.layerOrder("fg"));
    EXPECT_FALSE(e->isPaused());
    f.h.advance(0.25);
    EXPECT_GT(e->getPosition().x, start.x + 8);

    f.apply(6, "レイヤー:obj");
    EXPECT_EQ(e->getParent(), f.field->eventLayer);
    EXPECT_EQ(e->getLocalZOrder(), Dungeon::getBaseZForEvent(2));  // drawn among the events of its row
    f.h.advance(1);
    EXPECT_TRUE(called);
    EXPECT_EQ(e->getPosition().x, start.x + 32);
}

TEST(BasicInfoTest, ALayerTheMapLacksChangesNothingButIsLogged) {
    Field f;
    CEvent* e = f.event(6);
    const int order = e->getLocalZOrder();
    pf::Log::clear();
    f.apply(6, "レイヤー:sky\n透明:100");
    EXPECT_EQ(e->getParent(), f.field->eventLayer);
    EXPECT_EQ(e->getLocalZOrder(), order);
    EXPECT_EQ(e->getOpacity(), 100);  // the other keys still apply
    EXPECT_TRUE(pf::Log::contains("no layer \"sky\""));
}

TEST(BasicInfoTest, InFrontDrawsTheEventBeforeEveryOtherOfItsParent) {
    Field f;
    CEvent* six = f.event(6);
    CEvent* seven = f.event(7);
    f.apply(6, "重なり順:最前面");
    EXPECT_EQ(six->getLocalZOrder(), 10 * 10 + 5);  // in front of every row of the 10-row map
    EXPECT_EQ(Field::drawingIndex(six), f.field->eventLayer->sortedChildren().size() - 1);

    // In the tiled map the order stays: the event goes last among those of its order.
    f.apply(7, "レイヤー:fg");
    f.apply(6, "レイヤー:fg");
    EXPECT_GT(Field::drawingIndex(six), Field::drawingIndex(seven));
    f.apply(7, "重なり順:最前面");
    EXPECT_EQ(seven->getLocalZOrder(), f.layerOrder("fg"));
    EXPECT_GT(Field::drawingIndex(seven), Field::drawingIndex(six));
}

TEST(BasicInfoTest, SteppingIntervalAndFacing) {
    const float configured = GC::DEFAULT_STEP_INTERVAL;
    GC::DEFAULT_STEP_INTERVAL = 0.7f;
    struct Case {
        std::string keys;
        bool stepEnabled;
        bool stepInEvent;
        float interval;
        bool directionFixed;
    };
    // Every event starts stepping only outside scripts, at 0.5 s, turning to the player.
    const std::vector<Case> cases = {
        {"足踏み:しない", false, false, 0.5f, false},
        {"足踏み:止まらない", true, true, 0.5f, false},
        {"足踏み:止まらない\n足踏み:する", true, true, 0.5f, false},
        {"足踏み:走る", true, false, 0.5f, false},
        {"足踏み間隔:デフォルト", true, false, 0.7f, false},  // the configured default, not a fixed one
        {"足踏み間隔:0.25", true, false, 0.25f, false},
        {"足踏み間隔:", true, false, 0.5f, false},
        {"向き固定:する", true, false, 0.5f, true},
        {"向き固定:はい", true, false, 0.5f, false},
    };
    for (const Case& c : cases) {
        Field f;
        CEvent* e = f.event(6);
        e->isStepEnabled = true, e->isStepInEvent = false, e->stepInterval = 0.5f, e->isDirectionFixed = false;
        f.apply(e, c.keys);
        EXPECT_EQ(e->isStepEnabled, c.stepEnabled) << c.keys;
        EXPECT_EQ(e->isStepInEvent, c.stepInEvent) << c.keys;
        EXPECT_FLOAT_EQ(e->stepInterval, c.interval) << c.keys;
        EXPECT_EQ(e->isDirectionFixed, c.directionFixed) << c.keys;
    }
    {
        Field f;
        CEvent* e = f.event(6);
        e->isStepEnabled = false, e->isStepInEvent = true, e->isDirectionFixed = true;
        f.apply(e, "足踏み:する\n向き固定:しない");
        EXPECT_TRUE(e->isStepEnabled);
        EXPECT_FALSE(e->isStepInEvent);
        EXPECT_FALSE(e->isDirectionFixed);
    }
    GC::DEFAULT_STEP_INTERVAL = configured;
}

TEST(BasicInfoTest, TheShadowIsKeptShownKeptHiddenOrFollowsTheEventAgain) {
    struct Case {
        bool eventVisible;  // before the keys, and shown or hidden again after them
        std::string keys;
        bool shadowAfterKeys;
        bool shadowAfterToggle;  // once the event's visibility has flipped
    };
    const std::vector<Case> cases = {
        {true, "影表示:しない", false, false},
        {false, "影表示:する", true, true},
        {true, "影表示:デフォルト", true, false},
        {false, "影表示:デフォルト", false, true},  // a hidden event shows no shadow of its own
        {true, "影表示:たぶん", true, false},
    };
    for (const Case& c : cases) {
        Field f;
        CEvent* e = f.event(6);
        ASSERT_NE(e->shadow, nullptr);
        e->isShadowVisibleIgnored = c.keys == "影表示:デフォルト";  // so that the default is seen to clear it
        e->setVisible(c.eventVisible);
        e->shadow->setVisible(c.eventVisible);
        f.apply(e, c.keys);
        EXPECT_EQ(e->isVisible(), c.eventVisible) << c.keys;
        EXPECT_EQ(e->shadow->isVisible(), c.shadowAfterKeys) << c.keys;
        e->setVisible(!c.eventVisible);
        EXPECT_EQ(e->shadow->isVisible(), c.shadowAfterToggle) << c.keys;
    }
}

TEST(BasicInfoTest, TerrainEffectsAndOpacity) {
    struct Case {
        std::string keys;
        bool followsTerrain;
        int opacity;
    };
    const std::vector<Case> cases = {
        {"地形効果:受ける", true, 255},
        {"地形効果:しない", false, 255},
        {"地形効果:受けない", false, 255},
        {"地形効果:", true, 255},
        {"透明:128", true, 128},
        {"透明: 0", true, 0},
        {"透明:300", true, 255},  // beyond the range: the nearest opacity
        {"透明:-20", true, 0},
        {"透明:", true, 255},
    };
    for (const Case& c : cases) {
        Field f;
        CEvent* e = f.event(6);
        e->terrainData.isFollowTerrain = true;
        f.apply(e, c.keys);
        EXPECT_EQ(e->terrainData.isFollowTerrain, c.followsTerrain) << c.keys;
        EXPECT_EQ(int(e->getOpacity()), c.opacity) << c.keys;
    }
}
