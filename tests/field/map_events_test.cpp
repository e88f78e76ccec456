/*
 * Builds small map scenes and checks how map files, table rows and saved game values turn into a
 * running Dungeon. A test first writes its content through the fixture (map layers, images, event
 * and enemy rows, game values) and then enters the scene, because grid, events, conditions and
 * automatic scripts are all worked out while the scene is built. After that it reads the Dungeon
 * and its CEvent objects directly, or calls a single Dungeon method and looks at what changed.
 * Script lines can be caught by a static hook, which has to be set before the scene is entered if
 * a line run at load is to be seen.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/support/FieldFixture.h"
#include "tests/support/TreeDump.h"
#include "toolkit/SheetAnimation.h"

using testenv::EventRow;
using testenv::FieldFixture;
using testenv::filledLayer;
using testenv::MapRow;

namespace {

// Does not hold in a fresh game, where money is 0, so it serves both as an enable condition that
// fails and as a disable condition that does not fire.
constexpr const char* kMoneyAtLeastOne = "お金:お金>=1";

// A width x height map "field.tmx" (layers "bg" and, when given, "hit"), its row, and the
// event image "npc.png"; the player stands on (0, 0) unless a test moves it.
struct Field : FieldFixture {
    // Writes the map and both images before any scene exists. npc.png is what an event shows
    // unless its row or options say otherwise; other.png is there for options that swap the
    // graphic.
    explicit Field(int width = 10, int height = 10, const std::vector<std::vector<uint32_t>>& hit = {}) {
        addPlainMap(width, height, hit);
        writeImage("npc.png", 64, 128);
        writeImage("other.png", 64, 128);
    }

    // An event of the map at a tile.
    EventRow event(int no, double x, double y) const {
        // Fields not set here keep the row's defaults: visible, started by a tap (start type 1),
        // no collision type. Such an event therefore blocks its tile.
        EventRow row;
        row.no = no, row.posX = x, row.posY = y;
        return row;
    }

    // EXPECT is used because gtest's ASSERT macros need a function that returns void. The pointer
    // is returned whether or not the check passed.
    Dungeon* enterOrFail() {
        Dungeon* entered = enter();
        EXPECT_NE(entered, nullptr);
        return entered;
    }
};

// Keeps the order and the duplicates of the list, so one comparison covers sorting, double loading
// and missing events. The player appears as 0.
std::vector<int> numbersOf(const std::vector<CEvent*>& events) {
    std::vector<int> numbers;
    for (const CEvent* event : events) numbers.push_back(event->eventNo);
    return numbers;
}

}  // namespace

// ---- the grid ----

TEST(MapGridTest, TheHitLayerBecomesTheGridWithoutFlipBitsAndIsHidden) {
    // The top three bits of a TMX tile number are flip flags, not part of the number: 0x80000003
    // must read as 3, 0x40000001 as 1 and 0x20000004 as 4.
    Field f(3, 2, {{0, 0x80000003u, 2}, {0x40000001u, 0, 0x20000004u}});
    f.addEvent(f.event(7, 0, 0));  // tapped: blocks a free tile
    EventRow wall = f.event(8, 1, 0);
    wall.collisionType = 1, wall.startType = 0;
    f.addEvent(wall);
    Dungeon* field = f.enterOrFail();
    // The grid is indexed [row][column] with row 0 at the top. The base grid holds the layer
    // alone, so a tile can be restored once its event stops blocking.
    const MapGrid base = {{0, 3, 2}, {1, 0, 4}};
    EXPECT_EQ(field->baseMapData, base);
    // Event 7 takes a free tile; event 8 replaces the layer's 3 at column 1. The other tiles keep
    // their base values.
    EXPECT_EQ(field->mapData, (MapGrid{{7, 8, 2}, {1, 0, 4}}));
    EXPECT_FALSE(field->tiledMap->getLayer("hit")->isVisible());
    EXPECT_TRUE(field->tiledMap->getLayer("bg")->isVisible());
}

TEST(MapGridTest, AMapWithoutHitIsFreeWhereNoEventBlocks) {
    Field f(3, 2);
    f.addEvent(f.event(7, 2, 1));
    Dungeon* field = f.enterOrFail();
    EXPECT_EQ(field->baseMapData, (MapGrid{{0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(field->mapData, (MapGrid{{0, 0, 0}, {0, 0, 7}}));
}

// Map points count y upwards from the bottom while tile rows count downwards from the top. On this
// 64 pixel high map, y = 40 lies 24 pixels below the top and so in row 0.
TEST(MapGridTest, ConversionsOnTileEdges) {
    Field f(3, 2);  // 96 x 64 pixels
    Dungeon* field = f.enterOrFail();
    struct Case {
        pf::Vec2 point;
        pf::Vec2 tile;
    };
    // The outer border still belongs to the map: x = 96 divides to column 3 but must give 2. Half
    // a pixel beyond any border gives (-1, -1), the mark for no tile.
    const std::vector<Case> cases = {
        {{10, 40}, {0, 0}},   {{32, 40}, {1, 0}},  // a shared column edge: the right-hand column
        {{10, 32}, {0, 0}},                        // a shared row edge: the upper row
        {{32, 32}, {1, 0}},   {{96, 0}, {2, 1}},   {{0, 0}, {0, 1}},  {{10, 64}, {0, 0}},
        {{96.5f, 10}, {-1, -1}}, {{-0.5f, 10}, {-1, -1}}, {{10, 64.5f}, {-1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(field->getTilePosFromMapPosition(c.point), c.tile) << c.point.x << "," << c.point.y;

    // The centre of the tile: x = 32 + 16 = 48, and y = 64 - 16 = 48 because row 0 is the top one.
    EXPECT_EQ(field->getMapPositionFromTilePos({1, 0}), pf::Vec2(48, 48));
    // An event stands 18 pixels below the centre of its tile.
    EXPECT_EQ(Dungeon::convertEventPosition({48, 48}), pf::Vec2(48, 30));
    // Row 1 is the bottom row here, so the lower left corner of its rectangle has y = 0.
    EXPECT_EQ(field->getTileRect({2, 1}), pf::Rect(64, 0, 32, 32));
    // Ten per row plus five, with the fraction dropped: 2.55 gives 25.5 + 5 = 30.5, so 30. Events
    // further down the map thus draw in front of those above them.
    EXPECT_EQ(Dungeon::getBaseZForEvent(2.55f), 30);
    EXPECT_EQ(Dungeon::getBaseZForEvent(0), 5);
    // Screen and map points differ by the position of the map node, so the checks are relative to
    // it and do not depend on where the scene places the map.
    const pf::Vec2 origin = field->tiledMap->getPosition();
    EXPECT_EQ(field->getScreenPositionFromMapPosition({1, 2}), origin + pf::Vec2(1, 2));
    EXPECT_EQ(field->getMapPositionFromScreenPosition(origin + pf::Vec2(1, 2)), pf::Vec2(1, 2));
    EXPECT_EQ(field->getTilePosFromScreenPosition(origin + pf::Vec2(40, 40)), pf::Vec2(1, 0));

    // Writes go to the current grid and leave the base grid alone. The three points after it lie
    // one tile past the right, bottom and left borders and must be ignored rather than index out
    // of range.
    field->setMapDataFromEventPos({2, 1}, 9);
    for (const pf::Vec2 outside : {pf::Vec2(3, 0), pf::Vec2(0, 2), pf::Vec2(-1, 0)}) field->setMapDataFromEventPos(outside, 9);
    EXPECT_EQ(field->mapData, (MapGrid{{0, 0, 0}, {0, 0, 9}}));
    EXPECT_EQ(field->baseMapData, (MapGrid{{0, 0, 0}, {0, 0, 0}}));
}

// A collision type blocks even when the event is invisible. Without one, the event must be visible
// and have a start type that reacts to taps; here 0, 3 and 6 do not.
TEST(MapGridTest, EventsBlockByCollisionOrByBeingVisibleAndStartedByTaps) {
    struct Case {
        int visible, collision, start;
        bool blocks;
    };
    const std::vector<Case> cases = {
        {1, 0, 1, true},  {1, 0, 2, true},  {1, 0, 4, true},  {1, 0, 5, true}, {1, 0, 9, true},
        {1, 0, 0, false}, {1, 0, 3, false}, {1, 0, 6, false}, {0, 0, 1, false},
        {0, 1, 0, true},  {0, 1, 6, true},
    };
    // One column per case, all in row 1, so the events cannot overwrite each other's tiles.
    // Numbering them from 10 lets a wrong cell show which event wrote it.
    Field f(int(cases.size()), 2);
    for (size_t i = 0; i < cases.size(); ++i) {
        EventRow row = f.event(int(i) + 10, double(i), 1);
        row.visible = cases[i].visible, row.collisionType = cases[i].collision, row.startType = cases[i].start;
        row.lines = {"#x"};
        f.addEvent(row);
    }
    // Outside the map: kept where it is, blocking nothing; a position no map has is held at a
    // million tiles.
    f.addEvent(f.event(40, 20, -3));
    f.addEvent(f.event(41, 1e30, 0));
    Dungeon* field = f.enterOrFail();
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(field->mapData[1][i], c.blocks ? int(i) + 10 : 0)
            << "visible " << c.visible << " collision " << c.collision << " start " << c.start;
        EXPECT_EQ(field->baseMapData[1][i], 0);
    }
    CEvent* outside = field->getEvent(40);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside->tilePos.x, 20);
    EXPECT_EQ(outside->tilePos.y, -3);
    // The position follows the same conversion as for a tile on the map; the event is not pulled
    // back inside.
    EXPECT_EQ(outside->getPosition(), Dungeon::convertEventPosition(field->getMapPositionFromTilePos({20, -3})));
    for (const std::vector<int>& row : field->mapData) EXPECT_EQ(std::count(row.begin(), row.end(), 40), 0);
    EXPECT_EQ(field->getEvent(41)->tilePos.x, 1000000);
}

// ---- the rows ----

TEST(MapEventsTest, ARowFillsItsEventAndEnemy) {
    // The two events differ in start type, which decides where their script goes: type 3 fills
    // initLines, type 6 fills asyncLines, and the other list stays empty.
    Field f;
    // In order: number, hp, attack, defence, money, battle pattern, finish number and roulette
    // speed, as the checks below read them back.
    f.addEnemy({1, 30.5, 7, 4, 12, std::string("3,1,2"), 9, 1.25});
    EventRow row = f.event(5, 2.5, 3);
    row.direction = 2, row.option = "#スポット名:村", row.loadTag = "", row.enemyNo = 1;
    row.collisionType = 1, row.startType = 6, row.visible = 0;
    row.lines = {"#a", "", "#c"};
    f.addEvent(row);
    EventRow automatic = f.event(6, 4, 4);
    automatic.startType = 3, automatic.lines = {"#BGM:x"}, automatic.enemyNo = 99;  // no such enemy
    // An empty enable condition counts as met, and with no money the disable condition does not
    // hold, so this event stays enabled and becomes the current one.
    automatic.enableCondition = "", automatic.disableCondition = "お金:お金>=5";
    f.addEvent(automatic);
    Dungeon* field = f.enterOrFail();

    CEvent* event = field->getEvent(5);
    ASSERT_NE(event, nullptr);
    EXPECT_FALSE(event->isVisible());
    EXPECT_EQ(event->collisionType, 1);
    EXPECT_EQ(event->startType, 6);
    // The position 2.5 is cut to tile 2, while vPos keeps the fraction.
    EXPECT_EQ(event->tilePos.x, 2);
    EXPECT_EQ(event->tilePos.y, 3);
    EXPECT_EQ(event->vPos, pf::Vec2(2.5f, 3));
    EXPECT_TRUE(event->hasVPos);
    EXPECT_EQ(event->direction, 2);
    EXPECT_EQ(event->option, "#スポット名:村");
    // Row 3 gives 3 * 10 + 5 = 35.
    EXPECT_EQ(event->getLocalZOrder(), 35);
    // The list always has 30 entries for this row, though it has three lines. Empty lines keep
    // their place, so index 2 is still the third line.
    ASSERT_EQ(event->asyncLines.size(), 30u);
    EXPECT_EQ(event->asyncLines[0], "#a");
    EXPECT_EQ(event->asyncLines[1], "");
    EXPECT_EQ(event->asyncLines[2], "#c");
    EXPECT_TRUE(event->initLines.empty());
    const CEvent::STRUCT_ENEMY_DATA& enemy = event->enemyData;
    EXPECT_EQ(enemy.no, 1);
    EXPECT_FLOAT_EQ(enemy.hp, 30.5f);
    // A fresh enemy starts with full hp; only a saved enemy or a defeat changes it.
    EXPECT_FLOAT_EQ(enemy.current_hp, 30.5f);
    EXPECT_FLOAT_EQ(enemy.atk, 7);
    EXPECT_FLOAT_EQ(enemy.def, 4);
    EXPECT_EQ(enemy.money, 12);
    EXPECT_EQ(enemy.battle_pattern, (std::vector<int>{3, 1, 2}));
    EXPECT_EQ(enemy.finish_no, 9);
    EXPECT_FLOAT_EQ(enemy.roulette_speed, 1.25f);
    // The enemy record also keeps the event's own visibility, collision and start type.
    EXPECT_FALSE(enemy.visible);
    EXPECT_EQ(enemy.collision_type, 1);
    EXPECT_EQ(enemy.start_type, 6);
    ASSERT_NE(event->shadow, nullptr);
    // The shadow is a child of the shadow layer, not of the event, so it is not part of the
    // event's own subtree.
    EXPECT_EQ(event->shadow->getParent(), field->shadowLayer);

    CEvent* other = field->getEvent(6);
    ASSERT_NE(other, nullptr);
    // An enemy number without a row leaves -1, the mark for no enemy, and the event is still
    // created.
    EXPECT_EQ(other->enemyData.no, -1);
    ASSERT_EQ(other->initLines.size(), 30u);
    EXPECT_EQ(other->initLines[0], "#BGM:x");
    EXPECT_TRUE(other->asyncLines.empty());
    EXPECT_EQ(other->disableCondition, "お金:お金>=5");
    EXPECT_EQ(field->currentEvent, other);
}

TEST(MapEventsTest, ASpriteSheetPlaysInsideATransparentEvent) {
    Field f;
    f.writeImage("walk_anim_16_16_4_0.1_1.png", 32, 32);
    // The variable is replaced before the file is looked up, so the row's name turns into that of
    // the image written above.
    f.game().variables = {{"%look%", "walk"}};
    EventRow row = f.event(5, 1, 1);
    row.fileSource = "%look%_anim_16_16_4_0.1_1.png";
    f.addEvent(row);
    Dungeon* field = f.enterOrFail();
    CEvent* event = field->getEvent(5);
    ASSERT_NE(event, nullptr);
    // The event itself only carries the transparent picture and takes the size of one 16 x 16
    // frame; the visible part is its single child, centred at half that height.
    EXPECT_EQ(event->fileName, Dungeon::kTransparentImage);
    ASSERT_EQ(event->getChildrenCount(), 1u);
    auto* sheet = dynamic_cast<SheetAnimation*>(event->getChildren().front());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->fileName, "walk_anim_16_16_4_0.1_1.png");
    EXPECT_EQ(event->getContentSize(), pf::Size(16, 16));
    EXPECT_EQ(sheet->getPositionY(), 8);
    f.step(25);
    EXPECT_EQ(sheet->getCurrentAnimationIndex(), 2);
}

// An event without a usable image is left out altogether, whereas a bad value in another column
// only falls back to a default and the event stays.
TEST(MapEventsTest, BadRowsAreSkippedOrKeepTheirDefaultsWithOneLogLine) {
    Field f;
    EventRow missing = f.event(4, 1, 1);
    missing.fileSource = "nowhere.png";
    f.addEvent(missing);
    EventRow null = f.event(5, 1, 1);
    null.fileSource = std::nullopt;
    f.addEvent(null);
    f.addEvent(f.event(6, 2, 2));
    // Raw SQL is needed because the row struct is typed, while SQLite will store a text in a
    // number column. Direction 7 has the right type but is out of range.
    f.addRows("UPDATE table_event SET pos_x = 'left', direction = 7, visible = 'yes' WHERE no = 6;");
    Dungeon* field = f.enterOrFail();
    EXPECT_EQ(field->getEvent(4), nullptr);
    EXPECT_EQ(field->getEvent(5), nullptr);
    EXPECT_TRUE(pf::Log::contains("event 4 skipped"));
    CEvent* event = field->getEvent(6);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->tilePos.x, 0);  // a text in pos_x reads as the default
    EXPECT_EQ(event->tilePos.y, 2);
    EXPECT_EQ(event->direction, 0);  // no facing 7
    EXPECT_FALSE(event->isVisible());
    // Two columns hold a text where a number belongs, yet the log may carry just one line about
    // it.
    int typeLines = 0;
    for (const std::string& line : pf::Log::lines()) typeLines += line.find("wrong type") != std::string::npos;
    EXPECT_EQ(typeLines, 1);
    EXPECT_TRUE(pf::Log::contains("pos_x"));
    EXPECT_TRUE(pf::Log::contains("visible"));
}

// ---- conditions, the automatic event and option lines ----

TEST(MapEventsTest, OnlyTheFirstEnabledAutomaticEventRuns) {
    for (const bool firstEnabled : {true, false}) {
        Field f;
        EventRow first = f.event(3, 1, 1);
        first.startType = 3, first.lines = {"#first"};
        if (!firstEnabled) first.enableCondition = kMoneyAtLeastOne;
        EventRow second = f.event(4, 2, 1);
        second.startType = 3, second.lines = {"#second"};
        f.addEvent(first);
        f.addEvent(second);
        std::vector<std::string> dispatched;
        Dungeon::scriptHooks.runLine = [&](Dungeon&, const std::string& line) {
            dispatched.push_back(line);
            return true;
        };
        Dungeon* field = f.enterOrFail();
        const int running = firstEnabled ? 3 : 4;
        EXPECT_EQ(field->currentEvent, field->getEvent(running));
        EXPECT_EQ(field->currentEventNo, running);
        EXPECT_EQ(field->currentLine, 0);
        EXPECT_TRUE(field->isEventRunning);
        EXPECT_EQ(dispatched, (std::vector<std::string>{firstEnabled ? "#first" : "#second"}));
        EXPECT_EQ(field->getEvent(4)->initLines[0], "#second");  // stored, not run
    }
}

TEST(MapEventsTest, ConditionsDisableEventsBeforeTheirOptionsApply) {
    struct Case {
        std::string enable;
        std::string disable;
        bool enabled;
    };
    // Evaluated with money 0. The third case lists two conditions with a blank line between them:
    // the blank is skipped and both hold, so the event stays enabled.
    const std::vector<Case> cases = {
        {"", "", true},
        {kMoneyAtLeastOne, "", false},
        {"お金:お金>=0\n\nお金:お金<1", "", true},
        {"", "お金:お金>=0", false},
        {"", kMoneyAtLeastOne, true},
    };
    Field f;
    for (size_t i = 0; i < cases.size(); ++i) {
        EventRow row = f.event(int(i) + 1, double(i), 1);
        row.enableCondition = cases[i].enable, row.disableCondition = cases[i].disable;
        // Each row asks for other.png, so an event still showing npc.png proves that its options
        // were never applied.
        row.option = "#グラフィック:other.png";
        f.addEvent(row);
    }
    EventRow automatic = f.event(9, 9, 9);
    automatic.startType = 3, automatic.lines = {"#x"}, automatic.enableCondition = kMoneyAtLeastOne;
    f.addEvent(automatic);
    bool ran = false;
    Dungeon::scriptHooks.runLine = [&](Dungeon&, const std::string&) { return ran = true; };
    Dungeon* field = f.enterOrFail();
    for (size_t i = 0; i < cases.size(); ++i) {
        const CEvent* event = field->getEvent(int(i) + 1);
        const std::string label = cases[i].enable + "|" + cases[i].disable;
        EXPECT_EQ(event->isVisible(), cases[i].enabled) << label;
        // Disabling hides the event and sets its start type to 0, which also frees its tile in the
        // grid.
        EXPECT_EQ(event->startType, cases[i].enabled ? 1 : 0) << label;
        EXPECT_EQ(event->fileName, cases[i].enabled ? "other.png" : "npc.png") << label;
        EXPECT_EQ(field->mapData[1][i], cases[i].enabled ? int(i) + 1 : 0) << label;
    }
    EXPECT_EQ(field->currentEvent, nullptr);
    EXPECT_FALSE(ran);
}

// A guard governs the settings after it, not those before it: #有効 lets them through when its
// condition holds, #無効 when it does not. In the fifth case the graphic comes first and applies,
// while 0 >= 0 holds and drops the turning behind it.
TEST(MapEventsTest, GuardsInFrontOfSettingsDecideWhetherTheyApply) {
    struct Case {
        std::string option;
        int money;
        bool graphic;  // other.png shown
        bool turning;  // in actionEvents
    };
    const std::string graphic = "#グラフィック:other.png\n";
    const std::string turn = "#向き変化:\nタイプ:ランダム\n";
    const std::vector<Case> cases = {
        {"#有効:\n条件:お金:お金>=1\n" + graphic, 0, false, false},
        {"#有効:\n条件:お金:お金>=1\n" + graphic, 5, true, false},
        {"#無効:\n条件:お金:お金>=1\n" + graphic, 5, false, false},
        {"#無効:\n条件:お金:お金>=1\n" + graphic, 0, true, false},
        {graphic + "#無効:\n条件:お金:お金>=0\n" + turn, 0, true, false},
        {"#有効:\n" + graphic + turn, 0, true, true},  // no condition line: it holds
        {"#スポット名:村\n" + turn + graphic, 0, true, true},
    };
    for (const Case& c : cases) {
        Field f;
        EventRow row = f.event(5, 1, 1);
        row.option = c.option;
        f.addEvent(row);
        f.game().money = c.money;
        Dungeon* field = f.enterOrFail();
        const CEvent* event = field->getEvent(5);
        EXPECT_EQ(event->fileName, c.graphic ? "other.png" : "npc.png") << c.option << c.money;
        EXPECT_EQ(field->actionEvents.size(), c.turning ? 1u : 0u) << c.option << c.money;
    }
}

// The option text is cut at each command, so three settings come out of it: a balloon without 継続,
// a change of visibility, and a lasting balloon.
TEST(MapEventsTest, OptionLinesReachTheExecutorsPieceByPiece) {
    Field f;
    EventRow row = f.event(5, 1, 1);
    row.option = "#吹き出し:待つ\n#基本情報変更:\n表示:しない\n#吹き出し:やあ\nパラメータ:継続\n";
    f.addEvent(row);
    Dungeon* field = f.enterOrFail();
    CEvent* event = field->getEvent(5);
    EXPECT_FALSE(event->isVisible());
    // Only the lasting balloon stands at load; none waits for a tap.
    ASSERT_NE(event->balloon, nullptr);
    // The balloon hangs on the map, not on the event, which has been hidden by its own option.
    EXPECT_EQ(event->balloon->getParent(), field->tiledMap);
    EXPECT_EQ(testenv::dumpTree(event->balloon).find("待つ"), std::string::npos);
    EXPECT_NE(testenv::dumpTree(event->balloon).find("やあ"), std::string::npos);
    EXPECT_EQ(field->tiledMap->getChildByTag(Dungeon::TAG_TAP_MARK), nullptr);
    EXPECT_FALSE(field->isWaitingTap);

    // The same pointer afterwards shows that a null event and an empty option text are both
    // ignored and no balloon is rebuilt.
    const pf::Node* balloon = event->balloon;
    field->setOptions(nullptr, row.option.value());
    field->setOptions(event, "");
    EXPECT_EQ(event->balloon, balloon);
}

// ---- the arrival tile ----

TEST(MapEventsTest, AnEnemyOnTheArrivalTileIsDownFromTheStart) {
    Field f;
    // The player arrives on (2, 2), the tile shared by events 5 and 7.
    f.game().map_pos_x = 2;
    f.game().map_pos_y = 2;
    f.addEnemy({});
    EventRow onArrival = f.event(5, 2, 2);
    onArrival.enemyNo = 1;
    EventRow beside = f.event(6, 3, 2);
    beside.enemyNo = 1;
    EventRow friendly = f.event(7, 2, 2);  // no enemy: stays
    f.addEvent(onArrival);
    f.addEvent(beside);
    f.addEvent(friendly);
    Dungeon* field = f.enterOrFail();
    ASSERT_EQ(f.game().tmp_enemies.size(), 1u);
    // The defeat is recorded as event 5 with 0 hp and no status, in the same list that carries
    // enemies through a saved game.
    EXPECT_EQ(f.game().tmp_enemies[0], (STRUCT_TMP_ENEMY_DATA{5, 0, "", 5}));
    EXPECT_FALSE(field->getEvent(5)->isVisible());
    EXPECT_EQ(field->getEvent(5)->startType, 0);
    EXPECT_TRUE(field->getEvent(6)->isVisible());
    EXPECT_TRUE(field->getEvent(7)->isVisible());
    // Event 5 is disabled and no longer blocks, so the tile belongs to event 7.
    EXPECT_EQ(field->mapData[2][2], 7);
}

// ---- event loading ----

TEST(EventLoadTest, ALoadTagAddsItsEventsOnceInNumberOrder) {
    Field f;
    // Adds a party member, which sits in the event list as -1, ahead of the player.
    f.game().map_party_file_paths = {"hero.png"};
    f.addEvent(f.event(20, 4, 3));
    f.addEvent(f.event(21, 6, 3));
    // Both quote characters are in the tag, so the rows are found only if the lookup treats it as
    // a plain value.
    const std::string tag = "a'b\"c";
    // Added in falling order, so the rising order checked later must come from sorting. The
    // columns are 12 % 5 = 2, 11 % 5 = 1 and 3 % 5 = 3, all in row 3.
    for (const int no : {12, 11, 3}) {
        EventRow row = f.event(no, no % 5, 3);
        row.mapName = "elsewhere", row.loadTag = tag;
        f.addEvent(row);
    }
    EventRow hidden = f.event(13, 1, 5);
    hidden.mapName = "elsewhere", hidden.loadTag = tag, hidden.enableCondition = kMoneyAtLeastOne;
    f.addEvent(hidden);
    EventRow otherTag = f.event(14, 1, 6);
    otherTag.mapName = "elsewhere", otherTag.loadTag = "t";
    f.addEvent(otherTag);
    Dungeon* field = f.enterOrFail();
    field->isTerrainSuspended = true;
    CEvent* mapEvent = field->getEvent(20);
    mapEvent->runAction(pf::act::repeatForever(pf::act::moveBy(1, {10, 0})));
    CEvent* held = field->getEvent(21);  // paused, as a fight pauses its fighters
    held->runAction(pf::act::repeatForever(pf::act::moveBy(1, {10, 0})));
    held->pause();

    field->doEventLoad("#イベントロード:" + tag + "\n");
    // Event 13 is in the list although its condition fails: it is loaded and disabled, not
    // skipped. Event 14 has another tag and stays out.
    EXPECT_EQ(numbersOf(field->events), (std::vector<int>{-1, 0, 3, 11, 12, 13, 20, 21}));
    // Neither loading the same tag again, this time without the line break, nor giving an empty
    // tag may add anything.
    field->doEventLoad("#イベントロード:" + tag);
    field->doEventLoad("#イベントロード:");
    EXPECT_EQ(numbersOf(field->events), (std::vector<int>{-1, 0, 3, 11, 12, 13, 20, 21}));

    CEvent* loaded = field->getEvent(11);
    EXPECT_EQ(loaded->loadTag, tag);
    EXPECT_FALSE(loaded->terrainData.isFollowTerrain);
    EXPECT_TRUE(loaded->initLines.empty());
    EXPECT_EQ(field->mapData[3][1], 11);
    EXPECT_EQ(field->mapData[3][2], 12);
    EXPECT_FALSE(field->getEvent(13)->isVisible());
    EXPECT_EQ(field->mapData[5][1], 0);
    // Events of one row draw in number order; a re-added event keeps its actions.
    std::vector<int> rowOrder;
    // Events of equal z order draw in the order they were added, so late arrivals sort correctly
    // only if the existing ones are added again. The steps below check that this neither stops a
    // running action nor resumes a paused one.
    for (const pf::Node* child : field->eventLayer->sortedChildren()) {
        const auto* event = dynamic_cast<const CEvent*>(child);
        if (event && event->getLocalZOrder() == 35) rowOrder.push_back(event->eventNo);
    }
    EXPECT_EQ(rowOrder, (std::vector<int>{3, 11, 12, 20, 21}));
    const float x = mapEvent->getPositionX();
    const float heldX = held->getPositionX();
    f.step(10);
    EXPECT_GT(mapEvent->getPositionX(), x);
    EXPECT_TRUE(held->isPaused());
    EXPECT_EQ(held->getPositionX(), heldX);
}

TEST(EventLoadTest, LoadedEventsFollowTheArrivalRuleAndTheSavedEnemiesOfALoad) {
    Field f;
    f.game().map_pos_x = 2;
    f.game().map_pos_y = 2;
    f.addEnemy({});
    for (const int no : {5, 6}) {
        // Event 5 lands on the arrival tile, event 6 two columns to the right of it.
        EventRow row = f.event(no, no == 5 ? 2 : 4, 2);
        row.mapName = "elsewhere", row.loadTag = "t", row.enemyNo = 1;
        f.addEvent(row);
    }
    // An automatic script keeps the map name from showing, so the load flag stays set.
    EventRow automatic = f.event(9, 9, 9);
    automatic.startType = 3, automatic.lines = {"#wait"};
    f.addEvent(automatic);
    Dungeon::scriptHooks.runLine = [](Dungeon&, const std::string&) { return true; };
    f.game().is_load = true;
    // Saved state for event 6: 2.5 hp left and the status "sleep". It must reach the enemy even
    // though that event only appears with the later load command.
    f.game().tmp_enemies = {{6, 2.5f, "sleep", 4}};
    Dungeon* field = f.enterOrFail();
    ASSERT_TRUE(field->isFromLoad);
    field->doEventLoad("#イベントロード:t");
    EXPECT_FALSE(field->getEvent(5)->isVisible());
    EXPECT_FLOAT_EQ(field->getEvent(6)->enemyData.current_hp, 2.5f);
    EXPECT_EQ(field->getEvent(6)->enemyData.status, "sleep");
    // The saved entry of event 6 stays, and the defeat of event 5 on the arrival tile is added to
    // it.
    EXPECT_EQ(f.game().tmp_enemies.size(), 2u);
}

TEST(EventLoadTest, ANumberAlreadyOnTheMapUnderAnotherTagIsAddedBesideIt) {
    Field f;
    f.addEvent(f.event(5, 1, 1));
    EventRow twin = f.event(6, 2, 1);
    twin.mapName = "elsewhere", twin.loadTag = "t";
    f.addEvent(twin);
    // Content whose table has no key on the number.
    f.addRows("CREATE TABLE copied AS SELECT * FROM table_event; DROP TABLE table_event;"
              "ALTER TABLE copied RENAME TO table_event; UPDATE table_event SET no = 5 WHERE no = 6;");
    Dungeon* field = f.enterOrFail();
    CEvent* onMap = field->getEvent(5);
    // An event counts as already loaded only when number and tag both match. The first call
    // therefore adds the twin beside the map's own event 5, and the second adds nothing.
    field->doEventLoad("#イベントロード:t");
    field->doEventLoad("#イベントロード:t");
    EXPECT_EQ(numbersOf(field->events), (std::vector<int>{0, 5, 5}));
    // With two events of one number, the lookup returns the one that came with the map.
    EXPECT_EQ(field->getEvent(5), onMap);
    EXPECT_EQ(field->events[2]->loadTag, "t");
}

// ---- events by number, disabling, small predicates ----

TEST(MapEventsTest, DisablingAnEventRecomputesItsTileFromTheBaseAndTheOthersOnIt) {
    // Tile (1, 1) has the layer value 2 and two events on it, so each disabling reveals what lies
    // beneath: first the other event, then the layer.
    Field f(4, 4, {{0, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
    f.addEvent(f.event(5, 1, 1));
    EventRow under = f.event(6, 1, 1);
    under.collisionType = 1, under.startType = 0, under.visible = 0;
    f.addEvent(under);
    f.addEvent(f.event(7, 3, 3));
    Dungeon* field = f.enterOrFail();
    EXPECT_EQ(field->mapData[1][1], 6);  // the last blocking event written wins at load
    field->disableEvent(5);
    EXPECT_EQ(field->mapData[1][1], 6);  // the other event still blocks
    field->disableEvent(6);
    EXPECT_EQ(field->mapData[1][1], 2);  // back to the layer's value
    field->disableEvent(0);              // never the player
    EXPECT_TRUE(field->player->isVisible());
    // A number that no event has is ignored.
    field->disableEvent(99);

    CEvent* event = field->getEvent(7);
    // This variant changes the event only. The grid keeps 7 on the tile until something recomputes
    // it.
    field->disableEventNoUpdateMapData(event);
    EXPECT_FALSE(event->isVisible());
    EXPECT_EQ(event->collisionType, 0);
    EXPECT_EQ(field->mapData[3][3], 7);
    field->disableEventNoUpdateMapData(nullptr);
    field->disableEventNoUpdateMapData(field->player);
    EXPECT_TRUE(field->player->isVisible());
    EXPECT_EQ(field->getEvent(99), nullptr);
    EXPECT_EQ(field->getEvent(0), field->player);
}

TEST(MapEventsTest, ConditionListsAndInitLinesReadTheirLines) {
    Field f;
    f.game().money = 3;
    Dungeon* field = f.enterOrFail();
    // Every line has to hold, blank lines are skipped, an empty list holds, and a line that cannot
    // be read counts as not met.
    const std::vector<std::pair<std::string, bool>> conditions = {
        {"", true},
        {"お金:お金>=3", true},
        {"\n\nお金:お金>=3\n", true},
        {"お金:お金>=3\nお金:お金>=4", false},
        {"nonsense", false},
    };
    for (const auto& [text, holds] : conditions) EXPECT_EQ(field->isIfs(text), holds) << text;

    // Only music and event load commands count, and an empty script passes. One other command is
    // enough to fail the list, and so is a space before the #.
    const std::vector<std::pair<std::vector<std::string>, bool>> lines = {
        {{}, true},
        {{"", "#BGM:a.ogg", "#BGM停止", "#イベントロード:t"}, true},
        {{"#BGM:a.ogg", "#メッセージ:\nテキスト:x"}, false},
        {{" #BGM:a.ogg"}, false},
    };
    for (const auto& [script, only] : lines) EXPECT_EQ(field->isInitEventOnly(script), only) << script.size();
}

// ---- maps that cannot be loaded ----

// A missing map, and maps whose declared size would have the collision grid take gigabytes or
// turn a float beyond int.
TEST(MapFailureTest, AMapThatCannotBeLoadedLeavesAnEmptyMapAndTheRestOfTheScene) {
    // Yields a map without layers, so the declared size alone is on trial. 100,000 x 100,000 is
    // 10^10 cells, about 40 GB of four byte ints; 2,147,483,647 as a float rounds up to
    // 2,147,483,648, one more than an int can hold.
    const auto declaring = [](const std::string& width, const std::string& height) {
        return "<?xml version=\"1.0\"?><map orientation=\"orthogonal\" width=\"" + width + "\" height=\"" + height +
               "\" tilewidth=\"32\" tileheight=\"32\"/>";
    };
    const struct {
        const char* name;
        std::optional<std::string> text;
    } maps[] = {{"missing", std::nullopt},
                {"100,000 x 100,000 tiles", declaring("100000", "100000")},
                {"2,147,483,647 tiles wide", declaring("2147483647", "1")}};
    for (const auto& m : maps) {
        // The plain fixture is used because Field would write a loadable field.tmx. Here there is
        // a map row, and the file is either absent or one of the declared texts.
        FieldFixture f;
        f.addMap({});
        if (m.text) fixtures::writeText(f.content().packageDir() + "maps/field.tmx", *m.text);
        f.writeImage("npc.png", 32, 32);
        EventRow row;
        row.posX = 1, row.posY = 1;
        f.addEvent(row);
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr) << m.name;
        EXPECT_TRUE(pf::Log::contains("maps/field.tmx cannot be loaded")) << m.name;
        EXPECT_EQ(field->tiledMap->getMapSize(), pf::IntSize(0, 0)) << m.name;
        EXPECT_TRUE(field->mapLayers.empty()) << m.name;
        EXPECT_TRUE(field->mapData.empty()) << m.name;
        EXPECT_NE(field->player, nullptr) << m.name;
        EXPECT_NE(field->getEvent(1), nullptr) << m.name;
        EXPECT_NE(field->mapNameLayer, nullptr) << m.name;
        // With a size of 0 x 0 no point lies on a tile, not even the origin.
        EXPECT_EQ(field->getTilePosFromMapPosition({0, 0}), pf::Vec2(-1, -1)) << m.name;
        // The scene must also get through its start and some further steps, not merely be built.
        EXPECT_GT(f.runPastStartDelay(), 0) << m.name;
        f.step(5);
    }
}

TEST(MapFailureTest, APlayerWithoutImageIsTransparentAndEventsWithoutEnemyTableHaveNoEnemy) {
    Field f;
    f.game().player_file = "nobody.png";
    EventRow row = f.event(5, 1, 1);
    row.enemyNo = 1;
    f.addEvent(row);
    // Dropped after the rows are written, so the event still asks for enemy 1 when the table is
    // gone. It is created without an enemy, and the log names the table.
    f.addRows("DROP TABLE table_enemy;");
    Dungeon* field = f.enterOrFail();
    ASSERT_NE(field->player, nullptr);
    EXPECT_EQ(field->player->fileName, Dungeon::kTransparentImage);
    ASSERT_NE(field->getEvent(5), nullptr);
    EXPECT_EQ(field->getEvent(5)->enemyData.no, -1);
    EXPECT_TRUE(pf::Log::contains("table_enemy"));
}

TEST(MapFailureTest, WithoutADatabaseOrAMapRowTheSceneStillBuilds) {
    for (const bool withDatabase : {true, false}) {
        FieldFixture f;
        // The map file exists in both rounds. The empty map at the end therefore shows that the
        // file is found through the map's row and not by its name.
        f.writeMap("field.tmx", 10, 10, {filledLayer("bg", 10, 10, 1)});  // no map row
        f.writeImage("npc.png", 32, 32);
        EventRow row;
        row.posX = 1;
        f.addEvent(row);
        f.game().visited_maps = "#1,";
        f.installContent();
        if (!withDatabase) {
            // Can only happen after the content is installed, and both the packaged and the
            // working database have to go for the scene to find none.
            std::filesystem::remove(f.content().packagedDbPath());
            std::filesystem::remove(f.content().workingDbPath());
        }
        f.game().map_name = withDatabase ? "unknown" : "field";
        pf::Director::instance().runWithScene(Dungeon::createScene());
        Dungeon* field = Dungeon::getRunning();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->events.size(), 1u);  // the player alone
        EXPECT_TRUE(field->isEquipVisible);
        EXPECT_EQ(field->mapBgm, "");
        // A map without a row is not added to the visited list.
        EXPECT_EQ(f.game().visited_maps, "#1,");
        EXPECT_EQ(field->tiledMap->getMapSize(), pf::IntSize(0, 0));
    }
}
