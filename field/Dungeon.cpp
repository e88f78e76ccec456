/*
 * Builds the field scene for the map named in the running game and holds its state until
 * destruction. createScene makes the layer and init does the rest in a fixed order: reset, colour
 * bands, map row, tile map, party, map events and music, where later steps use nodes and settings
 * left by earlier ones. The game record returned by gameSet is shared by these steps, which both
 * read and change it. Touches stay blocked and the tick stays unscheduled until the start delay
 * has passed. Route queries hand the tile grid to routeSearch.
 */
#include "field/Dungeon.h"

#include <cstdlib>
#include <new>

#include "data/DataBase.h"
#include "data/MapMenus.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/EmptyTiledMap.h"
#include "platform/actions/Actions.h"
#include "platform/core/Application.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/graphics/Texture.h"
#include "platform/input/EventDispatcher.h"
#include "platform/input/Menu.h"
#include "platform/input/MenuItem.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "text/TagString.h"
#include "toolkit/SystemFiles.h"

// One set serves all fields, so it stays in place when a scene is replaced.
Dungeon::ScriptHooks Dungeon::scriptHooks;

namespace {

constexpr const char* kMenuFrame = "frame/1.png";
constexpr const char* kCursorFrame = "cursor.png";
constexpr float kTickInterval = 0.01f;
constexpr float kBandHeight = 100;  // the bottom band under the field
constexpr float kFieldSide = 320;
constexpr float kFrameLineHeight = 2;
// Also the result for a missing margin key, so a margin written as -1 cannot be told from an
// absent one.
constexpr float kNoMargin = -1;

// What the map's `table_map` row says; the defaults stand when there is no row or database.
struct MapRow {
    bool isRead = false;  // the database could be opened
    std::string file;
    std::string bgm;
    std::string overAllStatus;
    std::string overAllMargin;
    std::string equipVisibleStatus;
    int no = -1;
};

MapRow readMapRow(const std::string& mapName) {
    MapRow row;
    ReadNotes notes;
    row.isRead = DataBase::withConnection([&](sqlite3* db) {
        // The order of this list fixes the column numbers used below: map_file is 1, map_bgm 2 and
        // no 7. A column added in the middle shifts all later reads; columns 0 and 3 are selected
        // but not read.
        const std::string columns =
            selectList(TableColumns(db, "main", "table_map"), "m",
                       {"map_name", "map_file", "map_bgm", "map_warp", "map_over_all_status",
                        "map_over_all_margin", "equip_visible_status", "no"},
                       "table_map", notes);
        bool first = true;
        // The map name is bound as a parameter, so a quote in it cannot break the statement.
        forEachRow(db, "SELECT " + columns + " FROM main.table_map AS m WHERE m.map_name = ?1", {mapName},
                   [&](sqlite3_stmt* statement) {
                       // Should several rows carry the same name, the first one delivered counts
                       // and the rest are passed over.
                       if (!first) return;
                       first = false;
                       const RowReader reader(statement, "table_map", notes);
                       reader.readText(1, row.file);
                       reader.readText(2, row.bgm);
                       reader.readText(4, row.overAllStatus);
                       reader.readText(5, row.overAllMargin);
                       reader.readText(6, row.equipVisibleStatus);
                       // A NULL keeps the default -1, and a value that readInt refuses is put back
                       // to -1, so applyMapRow records no visit in either case.
                       if (sqlite3_column_type(statement, 7) != SQLITE_NULL && !reader.readInt(7, row.no)) row.no = -1;
                   });
    });
    notes.log("map " + mapName);
    return row;
}

// One margin of "L:..,B:..,R:..,T:.." as a decimal number; an absent key, and a value that
// holds no number, keep "no margin".
float readMargin(const std::string& margins, const char* key) {
    const std::string value = CF::getTagValue(margins, key, ",");
    if (value.empty()) return kNoMargin;
    char* end = nullptr;
    // strtof stops at the first character that does not belong to a number, so "16px" still gives
    // 16. Only an end pointer that has not moved means there was no number at all.
    const float number = std::strtof(value.c_str(), &end);
    if (end == value.c_str()) {
        pf::Log::line(std::string("map_over_all_margin: no number after ") + key + " in \"" + margins + "\"");
        return kNoMargin;
    }
    return number;
}

// The world map reads the map's scroll margins from this node: position (left, bottom), size
// (right, top).
pf::Node* createMarginHolder(const std::string& margins) {
    pf::Node* holder = pf::Node::create();
    if (margins.empty()) {
        holder->setPosition(kNoMargin, kNoMargin);
        holder->setContentSize({kNoMargin, kNoMargin});
    } else {
        holder->setPosition(readMargin(margins, "L:"), readMargin(margins, "B:"));
        holder->setContentSize({readMargin(margins, "R:"), readMargin(margins, "T:")});
    }
    return holder;
}

pf::ColorLayer* createColorLayer(const pf::Color3B& color, float width, float height) {
    return pf::ColorLayer::create(pf::Color4B(color, 255), width, height);
}

// The 2-pixel frame line of a band.
pf::ColorLayer* createFrameLine(const pf::Color3B& color, float width, float y) {
    pf::ColorLayer* line = createColorLayer(color, width, kFrameLineHeight);
    line->setPosition(0, y);
    return line;
}

// A disabled, transparent menu over the whole bottom band; enabled while a script runs, it
// swallows the taps on the menu bar.
pf::Menu* createMenuBlocker(const pf::Size& size) {
    pf::ColorLayer* image = pf::ColorLayer::create(pf::Color4B(0, 0, 0, 0), size.width, size.height);
    image->setOpacity(128);
    pf::ImageMenuItem* item = pf::ImageMenuItem::create(image, nullptr, [](pf::MenuItem*) {});
    item->setContentSize(size);
    item->setAnchorPoint({0, 0});
    item->setPosition(0, 0);
    pf::Menu* blocker = pf::Menu::create({item});
    blocker->setPosition(0, 0);
    blocker->setOpacity(0);
    blocker->setEnabled(false);
    return blocker;
}

// S and E: where the shadow and event layers go among the tile layers.
struct EventLayerOrders {
    int shadow = 1;
    int event = 1;
};

EventLayerOrders eventLayerOrders(const pf::TiledMap& map) {
    // With "obj" at order 3, shadows go to 2 and events to 3, which puts the shadows under the
    // objects. The names are tried in this order and the first layer found decides; a map with
    // none of them gets 1 for both.
    if (const pf::Node* obj = map.getLayer("obj")) return {obj->getLocalZOrder() - 1, obj->getLocalZOrder()};
    for (const char* name : {"cg", "bg"}) {
        if (const pf::Node* layer = map.getLayer(name)) return {layer->getLocalZOrder(), layer->getLocalZOrder()};
    }
    if (const pf::Node* fg = map.getLayer("fg")) return {fg->getLocalZOrder() - 1, fg->getLocalZOrder() - 1};
    return {};
}

pf::TiledMap* loadTiledMap(const std::string& mapFile) {
    if (pf::TiledMap* map = pf::TiledMap::create("maps/" + mapFile)) return map;
    pf::Log::line("map file maps/" + mapFile + " cannot be loaded; the field shows an empty map");
    return EmptyTiledMap::create();
}

}  // namespace

// The reference leads into the running game or into the static spare. The spare lives as long as
// the program, so what one field without a game writes is still there for the next.
STRUCT_CURRENT_GAME_SET& Dungeon::gameSet() {
    // Without a registered game (tools, some tests) a spare new game keeps the field usable.
    static STRUCT_CURRENT_GAME_SET spare;
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    return game ? *game : spare;
}

// Same parent and same order, but the node becomes the last added among its siblings. A node
// without a parent is left alone.
void Dungeon::reinsert(pf::Node* node) {
    if (node->getParent()) moveChild(node, node->getParent(), node->getLocalZOrder());
}

void Dungeon::moveChild(pf::Node* node, pf::Node* parent, int order) {
    // The node keeps its paused state: entering the running scene again would resume it, and a
    // resumed node outside the running scene would run its schedules before it enters.
    const bool wasPaused = node->isPaused();
    // Taking the node off its parent may drop the last reference to it; this one keeps it alive
    // until it has been added again.
    pf::RefPtr<pf::Node> keep(node);
    node->pause();
    if (node->getParent()) node->getParent()->removeChild(node, false);
    parent->addChild(node, order);
    if (wasPaused) {
        node->pause();
    } else {
        node->resume();
    }
}

// The scene is returned even when the field cannot be allocated or its init fails; it is then
// simply empty.
pf::Scene* Dungeon::createScene() {
    pf::Scene* scene = pf::Scene::create();
    Dungeon* field = new (std::nothrow) Dungeon();
    if (!field) return scene;
    if (Dungeon* layer = pf::autoreleasedIfInitialised(field, [](Dungeon& d) { return d.init(); }))
        scene->addChild(layer);
    return scene;
}

// Looks only at direct children of the scene, which is where createScene puts the field. Null when
// another kind of scene is running.
Dungeon* Dungeon::getRunning() {
    pf::Scene* scene = pf::Director::instance().getRunningScene();
    if (!scene) return nullptr;
    for (pf::Node* child : scene->getChildren()) {
        if (auto* field = dynamic_cast<Dungeon*>(child)) return field;
    }
    return nullptr;
}

Dungeon::~Dungeon() {
    // The tick works on the nodes removed below, so it is stopped first.
    unschedule(kTickKey);
    if (tiledMap) tiledMap->removeAllChildren();
    removeAllChildren();
    // The listener is taken from the dispatcher while the reference retained in init still keeps
    // it alive; the release then gives that reference back.
    if (touchListener) {
        pf::Director::instance().getEventDispatcher().removeTouchListener(touchListener);
        touchListener->release();
    }
}

bool Dungeon::init() {
    if (!pf::ColorLayer::init()) return false;
    STRUCT_CURRENT_GAME_SET& game = gameSet();

    // Kept until the destructor: a cleanup of the scene already lets the dispatcher's hold go.
    touchListener = pf::TouchListener::create();
    touchListener->retain();
    touchListener->forwardTo(*this);
    pf::Director::instance().getEventDispatcher().addTouchListener(touchListener, this);

    CF::setBanner(true);
    rewardCallback = nullptr;
    // Emptied before the atlas and sprites of this field are loaded, so that none of them is
    // dropped from the cache again.
    pf::TextureCache::instance().removeAllTextures();
    app = pf::Application::getInstance();
    visibleSize = pf::Director::instance().getVisibleSize();

    resetState();
    // is_load still holds the request to load at this point; startMusic moves it into isFromLoad
    // and clears it.
    if (!game.is_load) game.tmp_enemies.clear();
    // The fade time serves one entry only: it is taken as the start delay here and set back to 1
    // second for the next scene.
    const float startDelay = game.scene_fade_time;
    game.scene_fade_time = 1.0f;

    pf::SpriteFrameCache& frames = pf::SpriteFrameCache::instance();
    frames.addSpriteFramesWithFile(sysfile::kMenuAtlas);
    if (pf::SpriteFrame* frame = frames.getSpriteFrame(kMenuFrame)) frame->getTexture()->setNearestNeighbour(true);
    setColor(pf::Color3B::black());
    setOpacity(255);

    buildBands();
    const MapRow mapRow = readMapRow(game.map_name);
    mapBgm = mapRow.bgm;
    // Has to precede the menu slots and the party, which use the menu entries and the equipment
    // setting it changes. If the database could not be opened, both stay as they are; a missing
    // row gives empty texts, which leave the menus alone and show the equipment.
    if (mapRow.isRead) applyMapRow(mapRow.overAllStatus, mapRow.equipVisibleStatus, mapRow.no);
    for (int slot = 1; slot <= STRUCT_CURRENT_GAME_SET::MAP_MENU_SLOTS; ++slot) updateMapMenu(slot);

    buildTiledMap(mapRow.file, mapRow.overAllMargin);
    placeParty();
    setMapData();
    buildNameBand();
    // Both band contents are pushed just off the screen, the menu below and the name above. This
    // must follow buildNameBand, which sets the name layer's normal position.
    if (game.is_no_map_menu) {
        mapMenuLayer->setPositionY(-mapMenuLayer->getContentSize().height);
        mapNameLayer->setPositionY(visibleSize.height);
    }

    const std::vector<std::string> automaticLines = loadMapEvents();
    // Repeated after the map's events have joined the layer, so that the party comes after them in
    // the adding order.
    reorderParty();
    const bool isInitEventOnlyLines = isInitEventOnly(automaticLines);
    // Needs the automatic lines to see whether the script brings its own music, and sets
    // isFromLoad, which the steps after it test.
    startMusic(startDelay, automaticLines);
    if (isFromLoad) applySavedEnemies();

    // Opens the touches that resetState blocked and starts the tick together, once the delay is
    // over. An automatic event does not wait for this: it is started directly below.
    runAction(pf::act::sequence({pf::act::delay(startDelay), pf::act::callback([this] {
                                     isTouchBlocked = false;
                                     schedule(kTickKey, [this](float dt) { tick(dt); }, kTickInterval);
                                 })}));
    if (currentEvent) {
        runEvent();
    } else {
        visibleMapDisplay();
    }
    // A field just loaded is not saved again. With an automatic event current, the save happens
    // only if isInitEventOnly accepted its lines.
    if (!isFromLoad && (!currentEvent || isInitEventOnlyLines)) saveOnEntry();
    return true;
}

// Must run before anything is built: it only empties lists and pointers and does not remove nodes
// from their parents.
void Dungeon::resetState() {
    isTouchBlocked = true;
    mapData.clear();
    baseMapData.clear();
    // Tiles count from 0, so -1, -1 means that no tile is chosen.
    nextTouchTilePos = faceTilePos = {-1, -1};
    isScrolling = false;
    stepClock = 0;
    stepClockPeriod = 0.5f;
    playingBgm.clear();
    isEventRunning = isWaitingMove = isTouchLocked = isTerrainSuspended = false;
    isCallBackRunning = isAsyncRunning = isTerrainEventRunning = false;
    movingEvents.clear();
    events.clear();
    partyEvents.clear();
    nextFuncs.clear();
    dotImages.clear();
    images.clear();
    masks.clear();
    tasks.clear();
    isWaitingTap = false;
    isEquipVisible = true;
    isTaskMode = false;
    isTimerRunning = false;
    lifeMenuSlot = 0;
    currentEventNo = currentLine = 0;
    currentEvent = returnEvent = nullptr;
    enemyHpVisibleNo = -1;
}

// The overlay, both colour bands and the content of the bottom one.
void Dungeon::buildBands() {
    const STRUCT_CURRENT_GAME_SET& game = gameSet();
    hudLayer = pf::Layer::create();
    hudLayer->setPosition(0, 0);
    addChild(hudLayer, Z_WINDOW);

    menuBarLayer = createColorLayer(game.map_menu_color, visibleSize.width, kBandHeight);
    menuBarLayer->setPosition(0, 0);
    addChild(menuBarLayer, Z_BAND);
    // The bottom band takes 100 and the field 320, and the rest goes to the top band: a screen 568
    // high leaves 148, starting at y 420. The top band starts at 420 on other heights too.
    const float topHeight = visibleSize.height - kFieldSide - kBandHeight;
    topBarLayer = createColorLayer(game.map_menu_color, visibleSize.width, topHeight);
    topBarLayer->setPosition(0, visibleSize.height - topHeight);
    addChild(topBarLayer, Z_BAND);

    mapMenuLayer = pf::Layer::create();
    mapMenuLayer->setContentSize(menuBarLayer->getContentSize());
    mapMenuLayer->setPosition(0, 0);
    addChild(mapMenuLayer, Z_BAND_CONTENT);
    // Recorded before init may push the layer off the screen, so this is the place for showing it
    // again.
    mapMenuHomePos = mapMenuLayer->getPosition();
    const pf::Size& band = mapMenuLayer->getContentSize();
    // 100 - 2 * 2 puts the line at y 96 to 98, leaving 2 pixels of band colour above it.
    mapMenuLayer->addChild(createFrameLine(game.map_frame_color, band.width, band.height - 2 * kFrameLineHeight),
                           Z_BAND_CONTENT, TAG_FRAME_LINE);
    mapMenuLayer->addChild(createMenuBlocker(band), Z_BLOCKER, TAG_BLOCKER);
}

void Dungeon::applyMapRow(const std::string& overAllStatus, const std::string& equipVisibleStatus, int mapNo) {
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    // Other texts, the empty one included, leave the menu entries as the game has them.
    if (overAllStatus == "有効" || overAllStatus == "無効") {
        const bool enabled = overAllStatus == "有効";
        constexpr GC::MenuType worldMap = GC::MenuType::OVERALL_MAP;
        for (int slot = 1; slot <= STRUCT_CURRENT_GAME_SET::MAP_MENU_SLOTS; ++slot) {
            const auto entry = game.map_menus.find(slot);
            // Only slots that already hold the world map are written; the slot's last setting is
            // handed back unchanged, so just the enabled state differs.
            if (entry != game.map_menus.end() && entry->second.first == worldMap)
                CF::setMapMenu(slot, worldMap, enabled, entry->second.second.second);
        }
        for (int slot = 1; slot <= STRUCT_CURRENT_GAME_SET::MENU_WINDOW_SLOTS; ++slot) {
            const auto entry = game.map_menu_in_menus.find(slot);
            if (entry != game.map_menu_in_menus.end() && entry->second.first == worldMap)
                CF::setMapMenuInMenu(slot, worldMap, enabled, entry->second.second.second);
        }
    }
    // Anything but this one word shows the equipment, so an empty column counts as shown.
    isEquipVisible = equipVisibleStatus != "無効";
    if (mapNo != -1) {
        // The "#" and "," close the number off on both sides: looking for map 1 as "#1," does not
        // hit "#12,". The search below keeps a map from being listed twice.
        const std::string visited = "#" + std::to_string(mapNo) + ",";
        if (game.visited_maps.find(visited) == std::string::npos) game.visited_maps += visited;
    }
}

void Dungeon::buildTiledMap(const std::string& mapFile, const std::string& margins) {
    tiledMap = loadTiledMap(mapFile);
    tiledMap->setPosition(0, 0);
    tiledMap->setName(mapFile);
    addChild(tiledMap, Z_TILED_MAP);
    // The holder travels with the map as its user object and is not part of the drawn tree.
    tiledMap->setUserObject(createMarginHolder(margins));
    mapLayers.clear();
    // The order of the children becomes the order in which runTerrainEffectEvent visits the
    // layers.
    for (pf::Node* child : tiledMap->getChildren()) {
        if (auto* layer = dynamic_cast<pf::TileLayer*>(child)) mapLayers.push_back(layer);
    }
    // With the bottom band 100 high this is the square from (0, 100) to (320, 420).
    fieldRect = pf::Rect(0, menuBarLayer->getContentSize().height, kFieldSide, kFieldSide);

    cursor = pf::Sprite::createWithSpriteFrameName(kCursorFrame);
    if (cursor) {
        // Starts invisible. As a child of the map the cursor scrolls with it, like the two layers
        // added below.
        cursor->setOpacity(0);
        cursor->setPosition(0, 0);
        tiledMap->addChild(cursor, Z_CURSOR);
    }
    const EventLayerOrders orders = eventLayerOrders(*tiledMap);
    shadowLayer = pf::Layer::create();
    shadowLayer->setPosition(0, 0);
    // Added before the event layer, which matters where eventLayerOrders gives both the same
    // order.
    tiledMap->addChild(shadowLayer, orders.shadow);
    eventLayer = pf::Layer::create();
    eventLayer->setPosition(0, 0);
    tiledMap->addChild(eventLayer, orders.event);
}

void Dungeon::placeParty() {
    const STRUCT_CURRENT_GAME_SET& game = gameSet();
    player = CEvent::create(game.getPlayerFilePath(), 0);
    if (!player) {
        // A field without a player cannot be walked; an invisible one keeps everything working.
        player = CEvent::create(kTransparentImage, 0);
        if (!player) return;
    }
    // Chooses the final picture first, so that the shadow made below is scaled to the right width.
    updatePlayerForEquipVisible();
    eventLayer->addChild(player, getBaseZForEvent(game.map_pos_y) + 2);
    if (pf::Sprite* shadow = player->createShadow()) shadowLayer->addChild(shadow);
    // The tile comes first because the pixel position below is worked out from it.
    player->setPos({game.map_pos_x, game.map_pos_y});
    player->setDirection(game.map_direction);
    player->setPosition(convertEventPosition(getMapPositionFromTilePos(tileOf(*player))));
    // The player opens both lists: addMapParty refuses to work while partyEvents is empty and
    // takes the last entry as the place for the next follower.
    events.push_back(player);
    partyEvents.push_back(player);

    for (const std::string& path : game.map_party_file_paths) addMapParty(path);
    reorderParty();
    // Scrolls the map to the part where the player stands.
    tiledMap->setPosition(getTileMapPositionFromPos(tileOf(*player)));
}

void Dungeon::buildNameBand() {
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    mapNameLayer = pf::Layer::create();
    mapNameLayer->setContentSize(topBarLayer->getContentSize());
    mapNameLayer->setPosition(topBarLayer->getPosition());
    addChild(mapNameLayer, Z_BAND_CONTENT);
    const pf::Size& band = mapNameLayer->getContentSize();
    pf::ColorLayer* line = createFrameLine(game.map_frame_color, band.width, kFrameLineHeight);
    mapNameLayer->addChild(line, Z_BAND_CONTENT, TAG_FRAME_LINE);

    // Only this copy is shortened and converted for display; map_name stays whole, as it is the
    // key readMapRow searches for.
    std::string displayName = CF::eraseTagRight(game.map_name, ":");
    CF::conversionString(displayName);
    game.map_display_name = displayName;
    if (pf::Label* label = CF::createLabel(displayName, 64)) {
        label->setTextColor(pf::Color4B(game.map_name_color, 255));
        label->setAnchorPoint({0, 0});
        // The line lies at y 2 and is 2 high, so with the gap of 2 the label starts at y 6.
        label->setPosition(8, line->getPositionY() + line->getContentSize().height + 2);
        label->setVisible(!game.is_no_map_name);
        // Transparent until the fade announced by isMapNameFadePending; setVisible above decides
        // separately whether the name is shown at all.
        label->setOpacity(0);
        mapNameLayer->addChild(label, 0, TAG_MAP_NAME_LABEL);
    }
    pf::ColorLayer* blocker = pf::ColorLayer::create(pf::Color4B(0, 0, 0, 255), band.width, band.height);
    blocker->setPosition(0, 0);
    blocker->setOpacity(0);
    mapNameLayer->addChild(blocker, Z_BLOCKER, TAG_BLOCKER);
    isMapNameFadePending = true;
}

// A loaded game goes back to its saved music and volume and ignores the map's own. On an ordinary
// entry the map's music starts only if it differs from the current one, so walking between maps
// with the same music does not interrupt it.
void Dungeon::startMusic(float startDelay, const std::vector<std::string>& automaticLines) {
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    CAudioManager* music = CAudioManager::getInstance();
    isFromLoad = game.is_load;
    const auto playLater = [this, startDelay] {
        // playBGM reads the current music when the delay ends, so a change made by a script in the
        // meantime is what gets played.
        runAction(pf::act::sequence({pf::act::delay(startDelay), pf::act::callback([this] { playBGM(); })}));
    };
    if (isFromLoad) {
        game.is_load = false;
        if (music) {
            music->stopAllMusic();
            music->setMixerVolume(game.current_bgm_mixer_volume, false);
        }
        // Otherwise playBGM would take the saved music for the one already playing and return.
        playingBgm.clear();
        if (!game.current_bgms.empty()) playLater();
        return;
    }
    if (music) music->setMixerVolume(1.0f, false);
    game.current_bgm_mixer_volume = music ? music->bgmMixer.volume() : 1.0f;
    // Compares only the start of the first line; a "#BGM:" further down still lets the map's music
    // begin.
    const bool scriptSetsMusic = !automaticLines.empty() && automaticLines.front().rfind("#BGM:", 0) == 0;
    if (game.current_bgms != mapBgm && !scriptSetsMusic) {
        playingBgm.clear();
        // An empty mapBgm gets here too: the former music is stopped and nothing follows it.
        game.current_bgms = mapBgm;
        game.current_bgm_loop_count = -1;
        if (music) music->stopAllMusic();
        if (!game.current_bgms.empty()) playLater();
    }
}

// The working slot and the automatic save make one commit: both land or neither does.
void Dungeon::saveOnEntry() {
    if (!CF::saveTmpDbAndCopyTo({-1})) pf::Log::line("saving on entry to " + gameSet().map_name + " failed");
}

void Dungeon::playBGM() {
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    // Makes repeated calls harmless: music that is already playing is not started again from its
    // beginning.
    if (playingBgm == game.current_bgms) return;
    playingBgm = game.current_bgms;
    CF::playBackgroundMusic(game.current_bgms, game.current_bgm_loop_count, game.current_bgms_volume,
                            game.current_bgms_effect);
}

// Starts the event at its first line. Null ends the current one and leaves number 0, which is also
// the player's, so test currentEvent rather than the number.
void Dungeon::setCurrentEvent(CEvent* event) {
    currentEvent = event;
    currentLine = 0;
    currentEventNo = event ? event->eventNo : 0;
}

void Dungeon::updatePlayerForEquipVisible() {
    if (!player) return;
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    if (!isEquipVisible) {
        // Equipment is hidden on this map, so the plain picture is used. With equipment shown but
        // no leader record, neither branch runs and the picture stays.
        player->setEventTexture(game.getPlayerFilePath());
    } else if (const STRUCT_CHARACTER_DATA* leader = leaderRecord()) {
        // Set first as the fallback: it remains when no equipment is worn or its number is not in
        // game.equips.
        player->setEventTexture(game.getPlayerFilePath());
        // The visual choice wins over what is really worn: visual 7 with equip 3 shows 7, and
        // visual 0 with equip 3 shows 3.
        const int shown = leader->visual_equip_no != 0 ? leader->visual_equip_no : leader->equip_no;
        if (shown != 0) {
            for (const STRUCT_EQUIP_DATA& equip : game.equips) {
                if (equip.no == shown) {
                    player->setEventTexture(equip.getIconFilePath());
                    break;
                }
            }
        }
    }
    game.player_path = player->fileName;
}

// The leader is the character whose number stands first in party_nos. The pointer leads into
// game.characters, so do not keep it across a change of that list. Null for an empty party or an
// unknown number.
const STRUCT_CHARACTER_DATA* Dungeon::leaderRecord() {
    const STRUCT_CURRENT_GAME_SET& game = gameSet();
    if (game.party_nos.empty()) return nullptr;
    for (const STRUCT_CHARACTER_DATA& character : game.characters) {
        if (character.no == game.party_nos.front()) return &character;
    }
    return nullptr;
}

void Dungeon::addMapParty(const std::string& imagePath) {
    if (!player || partyEvents.empty()) return;
    CEvent* follower = CEvent::create(imagePath, -1);
    if (!follower) return;
    // One below the player, so that the player covers a follower on the same tile.
    eventLayer->addChild(follower, player->getLocalZOrder() - 1);
    if (pf::Sprite* shadow = follower->createShadow()) shadowLayer->addChild(shadow);
    // A new follower starts on the tile of the last party member, or of the player if there is
    // none yet, and they stand on top of each other until they walk.
    const pf::Vec2 tile = tileOf(*partyEvents.back());
    follower->setPos(tile);
    follower->setDirection(player->direction);
    follower->setPosition(convertEventPosition(getMapPositionFromTilePos(tile)));
    // initEvent does not touch this flag, so a follower joining while terrain is suspended has to
    // be told here.
    follower->terrainData.isFollowTerrain = !isTerrainSuspended;
    events.push_back(follower);
    partyEvents.push_back(follower);
}

void Dungeon::reorderParty() {
    // Goes from the last follower to the player, so the player is added last.
    for (auto it = partyEvents.rbegin(); it != partyEvents.rend(); ++it) reinsert(*it);
}

namespace {

constexpr int kAreaTiles = 10;  // the field shows 10 x 10 tiles at a time

// Rows come first in the grid, so the width is the length of the first row; the other rows are
// taken to be as long.
int gridWidth(const MapGrid& grid) { return grid.empty() ? 0 : static_cast<int>(grid.front().size()); }

int gridHeight(const MapGrid& grid) { return static_cast<int>(grid.size()); }

}  // namespace

std::vector<pf::Vec2> Dungeon::getRoute(const pf::Vec2& start, const pf::Vec2& goal) {
    // The bounds come from the player's area, whoever walks.
    if (!player) return {};
    const int width = gridWidth(mapData);
    const int height = gridHeight(mapData);
    pf::Vec2 minPos(0, 0);
    pf::Vec2 maxPos(float(width - 1), float(height - 1));
    // On free walking the search stays within the 10 x 10 area the player is in; a running event
    // may use the whole grid. For tile (23, 7) integer division gives 20 and 0, so the area runs
    // from (20, 0) to (29, 9).
    if (!isEventRunning) {
        minPos = pf::Vec2(float(player->tilePos.x / kAreaTiles * kAreaTiles),
                          float(player->tilePos.y / kAreaTiles * kAreaTiles));
        maxPos = minPos + pf::Vec2(kAreaTiles - 1, kAreaTiles - 1);
    }
    // prepare, search and trace share the state in routeSearch and must run in this order. The
    // area can reach past the map's edge, for instance 10 to 19 on a map 15 wide, so the grid size
    // is passed as well.
    routeSearch.prepare(start, goal, minPos, maxPos, width, height);
    if (searchRoute()) traceRoute(routeSearch.goal);
    // Returned as a copy, so the next search does not disturb a route someone is still walking.
    return routeSearch.route;
}

bool Dungeon::searchRoute() { return routeSearch.search(mapData, gridWidth(mapData), gridHeight(mapData)); }

void Dungeon::traceRoute(const pf::Vec2& tile) { routeSearch.trace(tile); }
