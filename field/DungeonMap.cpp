// The map grid, the map's events and the coordinate conversions of the field scene.
#include <algorithm>
#include <optional>

#include "data/Condition.h"
#include "data/DataBase.h"
#include "data/MapMenus.h"
#include "data/RowReader.h"
#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "platform/services/NumberCast.h"
#include "platform/tiled/TiledMap.h"
#include "toolkit/SheetAnimation.h"
#include "text/TagString.h"

namespace {

// The query asks for columns event1 to event30, and readEventRow reads as many from column 23 on,
// so the select list and the reader stay in step through this one number.
constexpr int kScriptLines = 30;
// Positions beyond this many tiles are no map's: they are kept there, well inside the int range.
constexpr float kFarthestTile = 1.0e6f;

// One `table_event` row joined with its `table_enemy` row.
struct EventRow {
    int no = 0;
    std::string fileSource;
    int visible = 0;
    int collisionType = 0;
    int startType = 0;
    float posX = 0;
    float posY = 0;
    int direction = 0;
    std::string option;
    std::string loadTag;
    std::string enableCondition;
    std::string disableCondition;
    // Filled from the joined enemy row, not from the event row. It stays 0 when there is no enemy,
    // and createMapEvent then leaves the enemy data untouched.
    int enemyNo = 0;
    float hp = 0;
    float atk = 0;
    float def = 0;
    int money = 0;
    // Kept optional so that createMapEvent replaces the enemy's pattern only when the row really
    // has one.
    std::optional<std::string> battlePattern;
    int finishNo = 0;
    float rouletteSpeed = 0;
    std::vector<std::string> lines = std::vector<std::string>(kScriptLines);
};

// The order is a contract with readEventRow, which reads by position: "no" is column 0 and
// "disable_condition" column 13. A name added or removed here moves every enemy and script column
// behind it.
const std::vector<std::string> kEventColumns = {
    "no",     "summary",  "file_source", "visible",          "collision_type",   "start_type", "map_name",
    "pos_x",  "pos_y",    "direction",   "option",           "load_tag",         "enable_condition",
    "disable_condition"};
// These follow the 14 event columns, so "no" is column 14 and "roulette_speed" column 22. The
// first script line therefore lands on 23.
const std::vector<std::string> kEnemyColumns = {"no",    "summary",        "hp",        "atk",           "def",
                                                "money", "battle_pattern", "finish_no", "roulette_speed"};

std::vector<std::string> scriptColumns() {
    std::vector<std::string> columns;
    for (int line = 1; line <= kScriptLines; ++line) columns.push_back("event" + std::to_string(line));
    return columns;
}

// The event columns, the enemy columns and the script lines, in this order; columns a table
// lacks read as NULL, and without an enemy table (or its key) no event has an enemy.
std::string eventQuery(sqlite3* db, const std::string& keyColumn, ReadNotes& notes) {
    const TableColumns eventTable(db, "main", "table_event");
    const TableColumns enemyTable(db, "main", "table_enemy");
    // Without the join an empty column set goes into the select list below. The nine enemy places
    // are still there, so the script lines keep starting at column 23.
    const bool joins = eventTable.has("enemy_no") && enemyTable.has("no");
    std::string sql = "SELECT " + selectList(eventTable, "ev", kEventColumns, "table_event", notes) + ", " +
                      selectList(joins ? enemyTable : TableColumns(), "en", kEnemyColumns, "table_enemy",
                                 notes) +
                      ", " + selectList(eventTable, "ev", scriptColumns(), "table_event", notes) +
                      " FROM main.table_event AS ev";
    // A left join keeps events whose enemy_no matches no enemy row; an inner join would drop them
    // from the map.
    if (joins) sql += " LEFT JOIN main.table_enemy AS en ON ev.enemy_no = en.no";
    // The column name becomes part of the SQL text, so it must be a plain column of table_event;
    // the callers here pass the literals "map_name" and "load_tag". The value is bound as ?1
    // instead and may hold any text.
    return sql + " WHERE ev." + keyColumn + " = ?1";
}

float readTileCoordinate(const RowReader& reader, int column) {
    float value = 0;
    reader.readFloat(column, value);
    // The limit keeps later whole-number arithmetic in range: at 1,000,000 tiles, getBaseZForEvent
    // gives 10,000,005, which still fits an int.
    return std::clamp(value, -kFarthestTile, kFarthestTile);
}

EventRow readEventRow(const RowReader& reader) {
    EventRow row;
    // Columns 1, 6 and 15 (both summaries and the map name) are selected but not read, hence the
    // gaps in the numbers below.
    reader.readInt(0, row.no);
    reader.readText(2, row.fileSource);
    reader.readInt(3, row.visible);
    reader.readInt(4, row.collisionType);
    reader.readInt(5, row.startType);
    row.posX = readTileCoordinate(reader, 7);
    row.posY = readTileCoordinate(reader, 8);
    reader.readInt(9, row.direction);
    reader.readText(10, row.option);
    reader.readText(11, row.loadTag);
    reader.readText(12, row.enableCondition);
    reader.readText(13, row.disableCondition);
    reader.readInt(14, row.enemyNo);
    reader.readFloat(16, row.hp);
    reader.readFloat(17, row.atk);
    reader.readFloat(18, row.def);
    reader.readInt(19, row.money);
    row.battlePattern = reader.text(20);
    reader.readInt(21, row.finishNo);
    reader.readFloat(22, row.rouletteSpeed);
    for (int line = 0; line < kScriptLines; ++line) reader.readText(23 + line, row.lines[size_t(line)]);
    return row;
}

// Every row whose key column equals the value, in the order the database gives them; none when
// the database cannot be opened.
std::vector<EventRow> readEventRows(const std::string& keyColumn, const std::string& value) {
    std::vector<EventRow> rows;
    ReadNotes notes;
    const bool opened = DataBase::withConnection([&](sqlite3* db) {
        // A failed read is logged, but rows collected before the failure are still returned, so a
        // caller may get a partial list.
        if (!forEachRow(db, eventQuery(db, keyColumn, notes), {value}, [&](sqlite3_stmt* statement) {
                rows.push_back(readEventRow(RowReader(statement, "table_event", notes)));
            })) {
            pf::Log::line("table_event: the events of " + keyColumn + " \"" + value + "\" cannot be read");
        }
    });
    if (!opened) pf::Log::line("table_event: no database, no events for " + keyColumn + " \"" + value + "\"");
    notes.log("events of " + keyColumn + " \"" + value + "\"");
    return rows;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// An event blocks its tile when it collides, or when it is visible and a tap or a touch starts it.
bool blocksItsTile(const CEvent& event) {
    // An invisible event with collisionType 1 still blocks. Disabling clears both the visibility
    // and collisionType, so a disabled event fails this test and its tile can be freed.
    return event.collisionType == 1 || (event.isVisible() && Dungeon::countsOnItsTile(event.startType));
}

// The event sprite of an image: a sprite sheet plays inside a transparent event of its frame's
// size (returned in `sheetSize`), any other image is the event itself. Null when the image
// cannot be loaded.
CEvent* createEventSprite(const std::string& name, int no, std::optional<pf::Size>& sheetSize) {
    SheetAnimation* animation = SheetAnimation::create(name);
    // No usable sheet animation means the image is taken as a plain sprite; this is the path on
    // which sheetSize stays empty.
    if (!animation || !animation->isReady) return CEvent::create(name, no);
    CEvent* event = CEvent::create(Dungeon::kTransparentImage, no);
    if (!event) return nullptr;
    event->addChild(animation);
    animation->setPosition(event->getContentSize().width / 2, animation->getContentSize().height / 2);
    sheetSize = animation->getContentSize();
    event->setContentSize(*sheetSize);
    animation->runAnimation();
    return event;
}

// The sprite of one event row, on the field's event layer with its shadow; null (one log line)
// when its image cannot be loaded.
CEvent* createMapEvent(Dungeon& field, const EventRow& row) {
    std::string name = row.fileSource;
    CF::conversionString(name);
    std::optional<pf::Size> sheetSize;
    CEvent* event = createEventSprite(name, row.no, sheetSize);
    if (!event) {
        pf::Log::line("event " + std::to_string(row.no) + " skipped: its image \"" + name + "\" cannot be loaded");
        return nullptr;
    }
    // The draw order comes from the row's tile, so an event at posY 3 gets 35 and is drawn in
    // front of one at posY 2, which gets 25.
    field.eventLayer->addChild(event, Dungeon::getBaseZForEvent(row.posY));
    if (pf::Sprite* shadow = event->createShadow()) field.shadowLayer->addChild(shadow);
    event->setVisible(row.visible != 0);
    event->collisionType = row.collisionType;
    event->startType = row.startType;
    event->setPos({row.posX, row.posY});
    event->setVPos({row.posX, row.posY});
    event->setDirection(row.direction);
    // Showing the facing's frame resets the size; a sheet's event keeps its frame's size.
    if (sheetSize) event->setContentSize(*sheetSize);
    event->loadTag = row.loadTag;
    event->enableCondition = row.enableCondition;
    event->disableCondition = row.disableCondition;
    // The sprite is placed by the event's own tilePos rather than by the row's numbers, so it
    // stands on the tile that the grid rules compare.
    const pf::Vec2 tile(float(event->tilePos.x), float(event->tilePos.y));
    event->setPosition(Dungeon::convertEventPosition(field.getMapPositionFromTilePos(tile)));
    event->option = row.option;
    if (row.enemyNo > 0) {
        CEvent::STRUCT_ENEMY_DATA& enemy = event->enemyData;
        enemy.no = row.enemyNo;
        enemy.money = row.money;
        enemy.hp = enemy.current_hp = row.hp;
        enemy.atk = row.atk;
        enemy.def = row.def;
        if (row.battlePattern) enemy.battle_pattern = CF::toVectorInt(*row.battlePattern);
        enemy.finish_no = row.finishNo;
        enemy.roulette_speed = row.rouletteSpeed;
        // These three copies must follow the setters above. Disabling clears the event's own
        // fields but not enemyData, so the loaded values remain available there.
        enemy.visible = event->isVisible();
        enemy.collision_type = event->collisionType;
        enemy.start_type = event->startType;
    }
    // Set here rather than in loadMapEvents, so events brought in later by doEventLoad get their
    // lines too.
    if (row.startType == 6) event->asyncLines = row.lines;
    return event;
}

}  // namespace

// ---- coordinates ----

pf::Vec2 Dungeon::tileOf(const CEvent& event) {
    return {float(event.tilePos.x), float(event.tilePos.y)};
}

int Dungeon::getBaseZForEvent(float tileY) { return pf::saturatedCast<int>(tileY * 10 + 5); }

pf::Vec2 Dungeon::getMapPositionFromTilePos(const pf::Vec2& tile) const {
    const float height = tiledMap->getContentSize().height;
    // Tile rows count downwards while map points count upwards, hence the subtraction from the
    // height. Tile (0, 0) is the top left one, and its centre lies half a tile below the map's top
    // edge.
    return {tile.x * TILE_SIZE + TILE_SIZE / 2, height - (tile.y + 1) * TILE_SIZE + TILE_SIZE / 2};
}

// An event is drawn 18 points below the centre of its tile.
pf::Vec2 Dungeon::convertEventPosition(const pf::Vec2& point) { return {point.x, point.y - 16 - 2}; }

pf::Rect Dungeon::getTileRect(const pf::Vec2& tile) const {
    const float height = tiledMap->getContentSize().height;
    return {tile.x * TILE_SIZE, height - (tile.y + 1) * TILE_SIZE, TILE_SIZE, TILE_SIZE};
}

pf::Vec2 Dungeon::getTilePosFromMapPosition(const pf::Vec2& point) const {
    const auto [width, height] = tiledMap->getMapSize();
    // This value is returned for a point outside the map; isOnGrid refuses it, so it can be passed
    // on to the grid methods without a separate test.
    pf::Vec2 found(-1, -1);
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            if (getTileRect({float(x), float(y)}).contains(point)) {
                found = {float(x), float(y)};
                // Only the inner loop ends here. The remaining columns are still searched, and a
                // later one that also contains the point would replace the result.
                break;
            }
        }
    }
    return found;
}

pf::Vec2 Dungeon::getTilePosFromScreenPosition(const pf::Vec2& point) const {
    return getTilePosFromMapPosition(getMapPositionFromScreenPosition(point));
}

pf::Vec2 Dungeon::getMapPositionFromScreenPosition(const pf::Vec2& point) const {
    return point - tiledMap->getPosition();
}

pf::Vec2 Dungeon::getScreenPositionFromMapPosition(const pf::Vec2& point) const {
    return point + tiledMap->getPosition();
}

pf::Vec2 Dungeon::getTileMapPositionFromPos(const pf::Vec2& tile) const {
    const float areaSide = AREA_TILES * TILE_SIZE;
    const int areaX = pf::saturatedCast<int>(tile.x / AREA_TILES);
    const int areaY = pf::saturatedCast<int>(tile.y / AREA_TILES);
    // The map is shown one whole area at a time. In area (0, 0) its top left corner meets that of
    // fieldRect; a tile at x = AREA_TILES + 1 is in area 1, so the map moves left by one area
    // side. For y it moves up instead.
    return {fieldRect.origin.x - float(areaX) * areaSide,
            fieldRect.origin.y + fieldRect.size.height - tiledMap->getContentSize().height + float(areaY) * areaSide};
}

// ---- the grid ----

void Dungeon::setMapData() {
    // Must run before events are loaded: blockTile writes nothing while the grid is empty, and a
    // later call here would wipe the event numbers already written.
    mapData.clear();
    const auto [width, height] = tiledMap->getMapSize();
    pf::TileLayer* hit = tiledMap->getLayer("hit");
    for (int y = 0; y < height; ++y) {
        // Without a "hit" layer every cell stays 0, but the grid still has the map's full size.
        std::vector<int> row(size_t(width), 0);
        if (hit) {
            for (int x = 0; x < width; ++x) row[size_t(x)] = static_cast<int>(hit->getTileGidAt(x, y));
        }
        mapData.push_back(std::move(row));
    }
    if (hit) hit->setVisible(false);
    // The copy is taken while the grid holds terrain alone. updateToCurrentMapData restores cells
    // from it, so event numbers must not get into it.
    baseMapData = mapData;
}

bool Dungeon::isOnGrid(const pf::Vec2& tile) const {
    // The width is read from the first row, as setMapData makes all rows equally long. The upper
    // bounds are exclusive: on a map 20 tiles wide, x = 19.5 passes and is cut to 19 as an index.
    return tile.x >= 0 && tile.y >= 0 && !mapData.empty() && tile.x < float(mapData.front().size()) &&
           tile.y < float(mapData.size());
}

void Dungeon::setMapDataFromEventPos(const pf::Vec2& tile, int value) {
    if (isOnGrid(tile)) mapData[size_t(tile.y)][size_t(tile.x)] = value;
}

void Dungeon::updateToCurrentMapData(const pf::Vec2& tile) {
    if (!isOnGrid(tile)) return;
    const size_t x = size_t(tile.x);
    const size_t y = size_t(tile.y);
    // The cell first goes back to its terrain, then the first blocking event in the list claims
    // it. If events 4 and 7 share a tile and 4 has just been disabled, the cell ends as 7 rather
    // than open.
    mapData[y][x] = baseMapData[y][x];
    for (const CEvent* event : events) {
        if (event->tilePos.x != int(x) || event->tilePos.y != int(y)) continue;
        // The rule of the map load: an asynchronous event never turns its tile into a wall.
        if (blocksItsTile(*event)) {
            mapData[y][x] = event->eventNo;
            return;
        }
    }
}

void Dungeon::blockTile(const CEvent& event) {
    // This only ever writes a number. Freeing a tile is the work of updateToCurrentMapData.
    if (blocksItsTile(event)) setMapDataFromEventPos(tileOf(event), event.eventNo);
}

// ---- events ----

void Dungeon::disableEvent(int number) {
    for (CEvent* event : events) {
        if (event->eventNo != number || event == player) continue;
        disableEventNoUpdateMapData(event);
        // The order matters: the event must already be disabled, or the update would find it still
        // blocking and write its number back.
        updateToCurrentMapData(tileOf(*event));
        return;
    }
}

// Leaves the grid alone, which suits the load, where conditions are judged before the event's tile
// is blocked. The event stays in the list, so getEvent still finds it.
void Dungeon::disableEventNoUpdateMapData(CEvent* event) {
    if (!event || event == player) return;
    event->setBalloon(nullptr);
    event->setVisible(false);
    event->collisionType = 0;
    event->startType = 0;
}

CEvent* Dungeon::getEvent(int number) const {
    for (CEvent* event : events) {
        if (event->eventNo == number) return event;
    }
    return nullptr;
}

bool Dungeon::isIfs(const std::string& text) const {
    // All lines must hold; the first that fails decides, and a text that yields no lines counts as
    // true.
    for (const std::string& line : CF::toVectorString(text, "\n")) {
        if (!CF::isIf(line, player)) return false;
    }
    return true;
}

bool Dungeon::isInitEventOnly(const std::vector<std::string>& lines) const {
    // An empty list also passes. A single line of any other kind makes the answer false.
    return std::all_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.empty() || startsWith(line, "#BGM") || startsWith(line, "#イベントロード");
    });
}

void Dungeon::setOptions(CEvent* event, std::string options) {
    if (!event || options.empty()) return;
    for (const std::string& part : CF::toVectorString(options, "#")) {
        // Splitting removes the "#", so it is put back for the prefix tests and for the executors,
        // which receive the whole piece.
        const std::string piece = "#" + part;
        if (startsWith(piece, "#無効:")) {
            // Order within the text counts, since this return drops only what follows. In
            // "#グラフィック:a#無効:b" the graphic is applied even if b holds; with the two swapped it is
            // not.
            if (isIfsFromParameters(piece)) return;
        } else if (startsWith(piece, "#有効:")) {
            if (!isIfsFromParameters(piece)) return;
        } else if (startsWith(piece, "#基本情報変更:")) {
            doEventSetBasicInfo(event, piece);
        } else if (startsWith(piece, "#向き変化:")) {
            setTurnChange(event, piece);
        } else if (startsWith(piece, "#吹き出し:")) {
            // Only a lasting balloon can stand at load time.
            if (piece.find("継続") != std::string::npos) setBalloon(event, piece);
        } else if (startsWith(piece, "#グラフィック:")) {
            doEventGraphic(event, piece);
        }
    }
}

void Dungeon::debugMap() {}

// An enemy standing on the player's arrival tile is down from the start, so no fight starts
// there; it revives like any beaten enemy.
void Dungeon::applyArrivalTileRule(const CEvent& event) {
    if (event.enemyData.no <= 0 || !player) return;
    if (event.tilePos.x != player->tilePos.x || event.tilePos.y != player->tilePos.y) return;
    CF::setTmpEnemyData(event.eventNo, 0, "");
    // disableEvent searches the list by number, so both loaders add the event to it before they
    // call this rule.
    disableEvent(event.eventNo);
}

bool Dungeon::applyEventConditions(CEvent* event) {
    // An empty disable condition is tested apart because isIfs answers true when no line fails,
    // which could otherwise disable an event that names no condition.
    const bool enabled = isIfs(event->enableCondition) &&
                         (event->disableCondition.empty() || !isIfs(event->disableCondition));
    if (enabled) return true;
    disableEventNoUpdateMapData(event);
    if (event == currentEvent) setCurrentEvent(nullptr);
    return false;
}

std::vector<std::string> Dungeon::loadMapEvents() {
    // First pass: every event is created and listed before any condition or option runs, so those
    // can already find events from later rows.
    for (const EventRow& row : readEventRows("map_name", gameSet().map_name)) {
        CEvent* event = createMapEvent(*this, row);
        if (!event) continue;
        if (row.startType == 3) event->initLines = row.lines;
        events.push_back(event);
        applyArrivalTileRule(*event);
    }

    std::vector<std::string> automaticLines;
    // A copy: option lines may run executors that change the list.
    const std::vector<CEvent*> loaded = events;
    for (CEvent* event : loaded) {
        if (!applyEventConditions(event)) continue;
        // Only the first automatic event whose conditions hold becomes the current one, and none
        // does if one is already set. One downed by the arrival rule has startType 0 by now and is
        // passed over.
        if (event->startType == 3 && !currentEvent) {
            setCurrentEvent(event);
            automaticLines = event->initLines;
        }
        setOptions(event, event->option);
        // Comes after the options, which can change the event's basic information, so the tile
        // reflects the event's final state.
        blockTile(*event);
    }
    return automaticLines;
}

void Dungeon::doEventLoad(const std::string& text) {
    const std::string tag = CF::getTagValue(text, "#イベントロード:", "\n");
    if (tag.empty()) return;
    std::vector<int> present;
    // Disabled events are still listed and count as present. Loading the same tag again therefore
    // neither duplicates nor revives them.
    for (const CEvent* event : events) {
        if (event->loadTag == tag) present.push_back(event->eventNo);
    }

    std::vector<CEvent*> added;
    for (const EventRow& row : readEventRows("load_tag", tag)) {
        if (std::find(present.begin(), present.end(), row.no) != present.end()) continue;
        CEvent* event = createMapEvent(*this, row);
        if (!event) continue;
        event->terrainData.isFollowTerrain = !isTerrainSuspended;
        events.push_back(event);
        added.push_back(event);
        applyArrivalTileRule(*event);
    }
    for (CEvent* event : added) {
        // Conditions are judged for the new events only; those already on the map keep their
        // state.
        if (applyEventConditions(event)) setOptions(event, event->option);
    }

    // The new events were appended at the end, so the list is put back in order before the sprites
    // are inserted again in that same order.
    std::stable_sort(events.begin(), events.end(), CEvent::sortEventNo);
    for (CEvent* event : events) reinsert(event);
    // Covers old and new events alike. Where two blocking events share a tile, the later one in
    // the list leaves its number there.
    for (const CEvent* event : events) blockTile(*event);
    reorderParty();
    if (isFromLoad) applySavedEnemies();
}

void Dungeon::applySavedEnemies() {
    for (const STRUCT_TMP_ENEMY_DATA& saved : gameSet().tmp_enemies) {
        for (CEvent* event : events) {
            // The player is left out, so a saved entry with the same number cannot change the
            // player's data.
            if (event->eventNo != saved.no || event == player) continue;
            event->enemyData.current_hp = saved.current_hp;
            event->enemyData.status = saved.status;
            // Hit points and status are restored first, and an enemy saved with none left is then
            // taken off its tile. disableEvent does not alter the list, so the loop over it can go
            // on.
            if (saved.current_hp <= 0) disableEvent(saved.no);
        }
    }
}
