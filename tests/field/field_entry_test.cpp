/*
 * Enters a field map through test fixtures and checks what the entry leaves behind: node orders
 * and positions, values from the map row, music, save slots, defeated enemies and the map name.
 * The tests put files, rows and game state in place first, since the entry reads them, and then
 * look at the Dungeon, the game set or the save database. Where time matters they step the field
 * in updates of 10 milliseconds, so a delay of half a second is 50 steps. Tests with several cases
 * build a new fixture for each one, so that no state carries over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/input/Touch.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/FieldFixture.h"
#include "toolkit/CAudioManager.h"
#include "toolkit/Playback.h"

using testenv::ContentFixture;
using testenv::EventRow;
using testenv::FieldFixture;
using testenv::filledLayer;
using testenv::MapRow;

namespace {

using Menu = STRUCT_CURRENT_GAME_SET::MapMenu;

// A field fixture with a 10 x 10 map "field.tmx" and its map row, ready to adjust and enter.
struct Field : FieldFixture {
    // This only prepares the map file and its row. Entering stays with the test, so that it can
    // still change the game state and add events. The default of 10 x 10 tiles is exactly one
    // area, so larger sizes are needed only where areas matter.
    explicit Field(const MapRow& map = {}, int width = 10, int height = 10) {
        writeMap("field.tmx", width, height, {filledLayer("bg", width, height, 1)});
        addMap(map);
    }
};

// The rows come back as text in the order of the slot number, so a complete entry save reads as
// "-1", "0".
std::vector<std::string> savedSlots(Field& f) {
    return ContentFixture::queryRows(f.content().saveDbPath(), "SELECT game_no FROM table_save ORDER BY game_no");
}

pf::Node* mapNameLabel(const Dungeon& field) { return field.mapNameLayer->getChildByTag(Dungeon::TAG_MAP_NAME_LABEL); }

// The list runs from the back to the front: the last node is drawn on top of the others.
std::vector<const pf::Node*> drawingOrder(const pf::Node& layer) {
    std::vector<const pf::Node*> order;
    for (const pf::Node* child : layer.sortedChildren()) order.push_back(child);
    return order;
}

}  // namespace

// ---- layers and drawing orders ----

TEST(FieldEntryTest, ShadowAndEventLayersStandAmongTheTileLayersByName) {
    struct Case {
        std::vector<std::string> layers;
        int shadow;
        int event;
    };
    // Tile layers are ordered by position from 0, so "obj" in the first row has order 2 and the
    // shadow layer goes to 1. Row two shows "cg" chosen over both "bg" and "fg". With "fg" alone
    // to go by, at order 1, both layers go below it to 0.
    const std::vector<Case> cases = {
        {{"bg", "cg", "obj", "fg"}, 1, 2},  // obj: E its order, S one below
        {{"bg", "cg", "fg"}, 1, 1},         // cg
        {{"ground", "sky", "bg"}, 2, 2},    // bg
        {{"ground", "fg"}, 0, 0},           // fg: one below it
        {{"ground"}, 1, 1},                 // none of them
    };
    for (const Case& c : cases) {
        FieldFixture f;
        std::vector<testenv::MapLayer> layers;
        for (const std::string& name : c.layers) layers.push_back(filledLayer(name, 10, 10, 1));
        f.writeMap("field.tmx", 10, 10, layers);
        f.addMap({});
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        const std::string label = c.layers.back();
        EXPECT_EQ(field->shadowLayer->getLocalZOrder(), c.shadow) << label;
        EXPECT_EQ(field->eventLayer->getLocalZOrder(), c.event) << label;
        EXPECT_EQ(field->mapLayers.size(), c.layers.size()) << label;
    }
}

TEST(FieldEntryTest, SceneNodesStandAtTheirOrdersAndTags) {
    MapRow map;
    map.mapName = "field:二階";
    Field f(map);
    // The row and the game set carry the full name with its suffix. Only the name for display is
    // shortened, which the label check further down covers.
    f.game().map_name = "field:二階";
    f.game().map_menu_color = {10, 20, 30};
    f.game().map_frame_color = {40, 50, 60};
    Dungeon* field = f.enter();
    ASSERT_NE(field, nullptr);

    EXPECT_EQ(field->tiledMap->getLocalZOrder(), Dungeon::Z_TILED_MAP);
    EXPECT_EQ(field->tiledMap->getName(), "field.tmx");
    EXPECT_EQ(field->hudLayer->getLocalZOrder(), Dungeon::Z_WINDOW);
    EXPECT_EQ(field->menuBarLayer->getLocalZOrder(), Dungeon::Z_BAND);
    EXPECT_EQ(field->menuBarLayer->getContentSize(), pf::Size(320, 100));
    EXPECT_EQ(field->menuBarLayer->getColor(), pf::Color3B(10, 20, 30));
    EXPECT_EQ(field->topBarLayer->getContentSize(), pf::Size(320, 60));
    EXPECT_EQ(field->topBarLayer->getPosition(), pf::Vec2(0, 420));
    EXPECT_EQ(field->mapMenuLayer->getLocalZOrder(), Dungeon::Z_BAND_CONTENT);
    EXPECT_EQ(field->mapNameLayer->getPosition(), pf::Vec2(0, 420));
    // The field is what the two bars leave free: the bottom bar covers 0 to 100, the field 100 to
    // 420 and the top bar 420 to 480.
    EXPECT_EQ(field->fieldRect, pf::Rect(0, 100, 320, 320));
    EXPECT_EQ(field->cursor->getLocalZOrder(), Dungeon::Z_CURSOR);
    EXPECT_EQ(field->cursor->getOpacity(), 0);

    pf::Node* bottomLine = field->mapMenuLayer->getChildByTag(Dungeon::TAG_FRAME_LINE);
    ASSERT_NE(bottomLine, nullptr);
    EXPECT_EQ(bottomLine->getPosition(), pf::Vec2(0, 96));
    EXPECT_EQ(bottomLine->getColor(), pf::Color3B(40, 50, 60));
    auto* blocker = dynamic_cast<pf::Menu*>(field->mapMenuLayer->getChildByTag(Dungeon::TAG_BLOCKER));
    ASSERT_NE(blocker, nullptr);
    EXPECT_EQ(blocker->getLocalZOrder(), Dungeon::Z_BLOCKER);
    EXPECT_FALSE(blocker->isEnabled());
    EXPECT_EQ(blocker->getOpacity(), 0);

    pf::Node* topLine = field->mapNameLayer->getChildByTag(Dungeon::TAG_FRAME_LINE);
    ASSERT_NE(topLine, nullptr);
    EXPECT_EQ(topLine->getPosition(), pf::Vec2(0, 2));
    auto* label = dynamic_cast<pf::Label*>(mapNameLabel(*field));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "field");  // everything from the first ":" on is dropped
    EXPECT_EQ(f.game().map_display_name, "field");
    EXPECT_EQ(label->getPosition(), pf::Vec2(8, 6));
    EXPECT_EQ(label->getAnchorPoint(), pf::Vec2(0, 0));
    EXPECT_EQ(field->mapNameLayer->getChildByTag(Dungeon::TAG_BLOCKER)->getLocalZOrder(), Dungeon::Z_BLOCKER);
}

TEST(FieldEntryTest, PlayerFollowersAndEventsDrawAtTheirRows) {
    Field f;
    f.writeImage("npc.png", 64, 128);
    f.game().map_pos_x = 2;
    // The player, both followers and the event share row 3, so their orders differ only by kind:
    // the event gets 35, the followers 36 and the player 37. Within one row the player therefore
    // covers the others.
    f.game().map_pos_y = 3;
    f.game().map_direction = 3;
    f.game().map_party_file_paths = {"hero.png", "hero.png"};
    EventRow npc;
    npc.no = 5, npc.posX = 4, npc.posY = 3;
    f.addEvent(npc);
    Dungeon* field = f.enter();
    ASSERT_NE(field, nullptr);

    ASSERT_EQ(field->partyEvents.size(), 3u);
    CEvent* player = field->player;
    CEvent* first = field->partyEvents[1];
    CEvent* second = field->partyEvents[2];
    CEvent* event = field->getEvent(5);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getLocalZOrder(), 35);
    EXPECT_EQ(player->getLocalZOrder(), 37);
    EXPECT_EQ(first->getLocalZOrder(), 36);
    EXPECT_EQ(second->getLocalZOrder(), 36);
    EXPECT_EQ(first->eventNo, -1);
    EXPECT_EQ(first->direction, 3);
    EXPECT_EQ(first->tilePos.x, 2);
    EXPECT_EQ(first->getPosition(), player->getPosition());
    // The party is re-added from the last member to the leader, so the leader goes last.
    EXPECT_EQ(drawingOrder(*field->eventLayer), (std::vector<const pf::Node*>{event, second, first, player}));
    // The event list starts with the party from the leader on, and the map's own events follow.
    // This is not the drawing order checked above.
    EXPECT_EQ(field->events, (std::vector<CEvent*>{player, first, second, event}));

    // A party-order change leaves the leader among followers of its own order: re-adding puts it on top.
    player->setLocalZOrder(36);
    // At equal orders the child added last is drawn on top, so the result now depends only on the
    // order in which reorderParty() adds the members.
    first->setLocalZOrder(36);
    field->reorderParty();
    EXPECT_EQ(drawingOrder(*field->eventLayer).back(), player);

    // A follower added later stands one below the player's order at that moment.
    player->setLocalZOrder(50);
    field->addMapParty("hero.png");
    EXPECT_EQ(field->partyEvents.back()->getLocalZOrder(), 49);
}

TEST(FieldEntryTest, TheTiledMapShowsThePlayersArea) {
    struct Case {
        float x, y;
        pf::Vec2 position;  // map height 640: y = 100 + 320 - 640 + area y × 320
    };
    // An area is 10 x 10 tiles of 32, and the map moves by 320 for each. Tile (29, 10) lies in
    // area (2, 1), which gives x = -640 and y = -220 + 320 = 100. Tiles (9, 9) and (10, 9) are
    // neighbours on either side of an area's edge, so only x changes between them.
    for (const Case& c : std::vector<Case>{{0, 0, {0, -220}},
                                           {9, 9, {0, -220}},
                                           {10, 9, {-320, -220}},
                                           {29, 10, {-640, 100}},
                                           {5, 19, {0, 100}}}) {
        Field f({}, 30, 20);
        f.game().map_pos_x = c.x;
        f.game().map_pos_y = c.y;
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->tiledMap->getPosition(), c.position) << c.x << "," << c.y;
        const pf::Vec2 centre = field->getMapPositionFromTilePos({c.x, c.y});
        // The player's position is 18 below the centre of its tile, and this holds in every area
        // tried because both values are relative to the map and not to the screen.
        EXPECT_EQ(field->player->getPosition(), pf::Vec2(centre.x, centre.y - 18)) << c.x << "," << c.y;
    }
}

TEST(FieldEntryTest, MarginHolderCarriesTheWorldMapMargins) {
    struct Case {
        std::optional<std::string> margins;
        float left, bottom, right, top;
        bool logged;
    };
    // The keys may come in any order, may be left out and may end with or without a comma. A
    // missing one stays at -1, which stands for no margin, while another negative number such as
    // -2 is taken as given.
    const std::vector<Case> cases = {
        {std::nullopt, -1, -1, -1, -1, false},
        {"", -1, -1, -1, -1, false},
        {"L:1,B:2,R:3,T:4,", 1, 2, 3, 4, false},
        {"T:4.5,L:-2,", -2, -1, -1, 4.5f, false},
        {"B:abc,R:7", -1, -1, 7, -1, true},  // no number: kept as no margin, one line
    };
    for (const Case& c : cases) {
        MapRow map;
        map.overAllMargin = c.margins;
        Field f(map);
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        const std::string label = c.margins.value_or("NULL");
        const auto* holder = dynamic_cast<const pf::Node*>(field->tiledMap->getUserObject());
        ASSERT_NE(holder, nullptr) << label;
        // A plain node carries the four numbers: its position holds left and bottom, its content
        // size right and top. Code that reads the margins has to keep to this assignment.
        EXPECT_EQ(holder->getPosition(), pf::Vec2(c.left, c.bottom)) << label;
        EXPECT_EQ(holder->getContentSize(), pf::Size(c.right, c.top)) << label;
        EXPECT_EQ(pf::Log::contains("map_over_all_margin"), c.logged) << label;
    }
}

// ---- the map row ----

TEST(FieldEntryTest, WorldMapSlotsFollowTheMapsStatus) {
    struct Case {
        std::optional<std::string> status;
        bool barSlot;     // slot 1 of the bar, the world map, disabled before
        bool windowSlot;  // slot 3 of the menu window, the world map, enabled before
    };
    // The status must match exactly. With a trailing space or with NULL both slots keep what they
    // had before the entry. The bar slot starts disabled and the window slot enabled, so either
    // status has a visible effect on one of them.
    for (const Case& c : std::vector<Case>{{"有効", true, true},
                                           {"無効", false, false},
                                           {"有効 ", false, true},
                                           {std::nullopt, false, true}}) {
        MapRow map;
        map.overAllStatus = c.status;
        Field f(map);
        f.game().map_menus[1] = {GC::MenuType::OVERALL_MAP, {false, "w"}};
        // This slot is of another type and checks that the entry changes only world map slots.
        f.game().map_menus[2] = {GC::MenuType::STATUS, {false, "s"}};
        f.game().map_menu_in_menus[3] = {GC::MenuType::OVERALL_MAP, {true, "m"}};
        ASSERT_NE(f.enter(), nullptr);
        const std::string label = c.status.value_or("NULL");
        EXPECT_EQ(f.game().map_menus[1], Menu::mapped_type(GC::MenuType::OVERALL_MAP, {c.barSlot, "w"})) << label;
        EXPECT_EQ(f.game().map_menus[2], Menu::mapped_type(GC::MenuType::STATUS, {false, "s"})) << label;
        EXPECT_EQ(f.game().map_menu_in_menus[3], Menu::mapped_type(GC::MenuType::OVERALL_MAP, {c.windowSlot, "m"}))
            << label;
    }
}

TEST(FieldEntryTest, VisitedMapsGetTheMapNumberOnce) {
    struct Case {
        std::optional<int> no;
        std::string before;
        std::string after;
    };
    // The number is stored as "#7,". The search has to include the leading "#", because "#17,"
    // also contains "7," and would otherwise pass for map 7. A map without a number adds nothing.
    for (const Case& c : std::vector<Case>{{7, "", "#7,"},
                                           {7, "#7,", "#7,"},
                                           {7, "#17,", "#17,#7,"},
                                           {std::nullopt, "#1,", "#1,"}}) {
        MapRow map;
        map.no = c.no;
        Field f(map);
        f.game().visited_maps = c.before;
        ASSERT_NE(f.enter(), nullptr);
        EXPECT_EQ(f.game().visited_maps, c.after) << c.before;
    }
}

TEST(FieldEntryTest, ThePlayerShowsTheLeadersPieceWhereTheMapShowsEquipment) {
    struct Case {
        std::optional<std::string> status;
        int equip;
        int visual;
        int leader;  // party_nos[0]; the record is character 1
        std::string image;
    };
    // A shown piece of 0 means none is chosen, and the worn one is used. A chosen piece that the
    // party does not own gives the plain hero image, with no return to the worn piece 10. A leader
    // without a character record also keeps the plain image.
    const std::vector<Case> cases = {
        {std::nullopt, 10, 11, 1, "cape.png"},  // the piece shown wins over the one worn
        {"", 10, 0, 1, "sword.png"},
        {"", 10, 12, 1, "hero.png"},  // not owned
        {"無効", 10, 11, 1, "hero.png"},
        {"", 10, 11, 2, "hero.png"},  // no record for the leader
    };
    for (const Case& c : cases) {
        MapRow map;
        map.equipVisibleStatus = c.status;
        Field f(map);
        f.writeImage("sword.png", 32, 32);
        f.writeImage("cape.png", 32, 32);
        STRUCT_CHARACTER_DATA hero;
        hero.no = 1, hero.equip_no = c.equip, hero.visual_equip_no = c.visual;
        f.game().characters = {hero};
        f.game().party_nos = {c.leader};
        STRUCT_EQUIP_DATA sword, cape;
        sword.no = 10, sword.qty = 1, sword.file_source = "sword.png";
        cape.no = 11, cape.qty = 1, cape.file_source = "cape.png";
        f.game().equips = {sword, cape};
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        const std::string label = c.status.value_or("NULL") + " " + std::to_string(c.visual);
        // Comparing an empty optional with a text gives unequal, so a NULL status counts as
        // visible here, the same as an empty one.
        EXPECT_EQ(field->isEquipVisible, c.status != "無効") << label;
        EXPECT_EQ(field->player->fileName, c.image) << label;
        EXPECT_EQ(f.game().player_path, c.image) << label;
    }
}

// ---- music ----

TEST(FieldEntryTest, MusicAtEntryStartsWhenTheFadeEnds) {
    struct Case {
        const char* name;
        std::optional<std::string> mapBgm;
        std::string current;  // the list playing before the entry
        bool fromLoad;
        std::vector<std::string> automaticLines;
        std::string currentAfter;
        bool previousStops;
        std::string startedAtFade;  // "" for none
    };
    // The map's list becomes the current one at entry, but it is played only once the fade is
    // over. A "#BGM:" on the very first automatic line leaves the old music running for the script
    // to change, while one on a later line does not count. After a load the saved list is started
    // again and the map's own is ignored.
    const std::vector<Case> cases = {
        {"different lists", "a.ogg", "b.ogg", false, {}, "a.ogg", true, "a.ogg"},
        {"equal lists", "a.ogg", "a.ogg", false, {}, "a.ogg", false, ""},
        {"automatic #BGM: first", "a.ogg", "b.ogg", false, {"#BGM:c.ogg"}, "b.ogg", false, ""},
        {"automatic #BGM: later", "a.ogg", "b.ogg", false, {"", "#BGM:c.ogg"}, "a.ogg", true, "a.ogg"},
        {"from a load", "a.ogg", "b.ogg", true, {}, "b.ogg", true, "b.ogg"},
        {"no map music", std::nullopt, "b.ogg", false, {}, "", true, ""},
        {"nothing at all", std::nullopt, "", false, {}, "", false, ""},
    };
    for (const Case& c : cases) {
        MapRow map;
        map.mapBgm = c.mapBgm;
        Field f(map);
        for (const char* music : {"a.ogg", "b.ogg"}) f.writeMusic(music);
        if (!c.automaticLines.empty()) {
            EventRow automatic;
            automatic.no = 3, automatic.startType = 3, automatic.posX = 5, automatic.lines = c.automaticLines;
            f.addEvent(automatic);
            f.writeImage("npc.png", 32, 32);
        }
        f.installContent();
        // The music has to be playing before the entry, so that the number of stops can show
        // whether the entry ended it.
        if (!c.current.empty()) CF::playBackgroundMusic(c.current, -1, {}, {});
        f.game().current_bgms = c.current;
        f.game().current_bgm_loop_count = 2;
        f.game().current_bgm_mixer_volume = 0.5f;
        f.game().is_load = c.fromLoad;
        f.game().scene_fade_time = 0.5f;
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr) << c.name;

        EXPECT_FALSE(f.game().is_load) << c.name;
        EXPECT_EQ(f.game().current_bgms, c.currentAfter) << c.name;
        // When a new entry ends the old music, its loop count of 2 goes back to -1. A load is left
        // out of this check.
        if (!c.fromLoad && c.previousStops) {
            EXPECT_EQ(f.game().current_bgm_loop_count, -1) << c.name;
        }
        const float mixer = CAudioManager::getInstance()->bgmMixer.volume();
        // A load keeps the saved mixer volume of 0.5, and an ordinary entry puts it back to 1.
        EXPECT_FLOAT_EQ(mixer, c.fromLoad ? 0.5f : 1.0f) << c.name;
        EXPECT_FLOAT_EQ(f.game().current_bgm_mixer_volume, c.fromLoad ? 0.5f : 1.0f) << c.name;
        if (!c.current.empty()) {
            EXPECT_EQ(f.musicEvents(c.current, pf::AudioEvent::Stopped), c.previousStops ? 1 : 0) << c.name;
        }

        const auto startsOf = [&](const std::string& music) { return f.musicEvents(music, pf::AudioEvent::Played); };
        // The list may already have been played before the entry: from a load "b.ogg" has one
        // start by now and is expected to have two after the fade. The check therefore compares
        // with this count and not with 1.
        const int before = c.startedAtFade.empty() ? 0 : startsOf(c.startedAtFade);
        // The fade time of 0.5 seconds is 50 updates. After 49 nothing may have started, and the
        // next one must start the music.
        f.step(49);
        if (!c.startedAtFade.empty()) {
            EXPECT_EQ(startsOf(c.startedAtFade), before) << c.name;
        }
        f.step(1);
        if (!c.startedAtFade.empty()) {
            EXPECT_EQ(startsOf(c.startedAtFade), before + 1) << c.name;
            EXPECT_EQ(field->playingBgm, c.startedAtFade) << c.name;
        } else {
            // Nothing new may start here, so the only start on record is the one made before the
            // entry, if there was one.
            EXPECT_EQ(startsOf("a.ogg") + startsOf("b.ogg"), c.current.empty() ? 0 : 1) << c.name;
        }
    }
}

// ---- saving on entry ----

TEST(FieldEntryTest, EntrySavesUnlessTheAutomaticScriptDoesMoreThanMusicAndEventLoading) {
    struct Case {
        const char* name;
        bool fromLoad;
        std::vector<std::string> automaticLines;  // none: no automatic event
        bool scriptWaits;                         // the first line holds the script
        bool saved;
    };
    // On an ordinary entry the lines themselves decide: the message line prevents the save even
    // though its script does not wait. After a load it is the state of the script that decides:
    // the same "#BGM:" line is followed by a save when the script ends and by none while it is
    // held.
    const std::vector<Case> cases = {
        {"no automatic event", false, {}, false, true},
        {"music and event loads", false, {"#BGM:a.ogg", "", "#イベントロード:x"}, false, true},
        {"a message line", false, {"#BGM:a.ogg", "#メッセージ:\nテキスト:hi"}, false, false},
        {"from a load, no automatic event", true, {}, false, true},
        {"from a load, a script that ends at once", true, {"#BGM:a.ogg"}, false, true},
        {"from a load, a script still running", true, {"#BGM:a.ogg"}, true, false},
    };
    for (const Case& c : cases) {
        Field f;
        if (!c.automaticLines.empty()) {
            EventRow automatic;
            automatic.no = 3, automatic.startType = 3, automatic.posX = 5, automatic.lines = c.automaticLines;
            f.addEvent(automatic);
            f.writeImage("npc.png", 32, 32);
        }
        // The hook takes the place of running a line. Returning true holds the script at that
        // line, and returning false lets it go on to its end.
        Dungeon::scriptHooks.runLine = [&](Dungeon&, const std::string&) { return c.scriptWaits; };
        f.game().is_load = c.fromLoad;
        ASSERT_NE(f.enter(), nullptr) << c.name;
        const std::vector<std::string> saved = {"-1", "0"};
        EXPECT_EQ(savedSlots(f), c.saved ? saved : std::vector<std::string>()) << c.name;
    }
}

// The working slot and the automatic save land in one commit, or neither lands.
TEST(FieldEntryTest, TheEntrysSaveCommitsBothSlotsAtOnce) {
    struct Case {
        const char* name;
        const char* trigger;  // run on the player database before the entry
        std::vector<std::string> saved;
    };
    const std::vector<Case> cases = {
        {"both written", "", {"-1", "0"}},
        {"the automatic save refused",
         "CREATE TRIGGER refuse BEFORE INSERT ON table_save WHEN NEW.game_no = -1 BEGIN SELECT RAISE(ABORT, 'no'); END;",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field f;
        f.installContent();
        const std::string save = f.content().saveDbPath();
        ContentFixture::execOn(save, c.trigger);
        pf::Log::clear();
        // Read after the trigger is in place, because creating it is a commit on the same database
        // and would spoil the difference.
        const std::uint32_t commits = ContentFixture::commitCount(save);
        pf::Director::instance().runWithScene(Dungeon::createScene());
        ASSERT_NE(Dungeon::getRunning(), nullptr);
        EXPECT_EQ(savedSlots(f), c.saved);
        // Two rows with a single commit show that they share a transaction. A refused save leaves
        // the count where it was.
        EXPECT_EQ(ContentFixture::commitCount(save) - commits, c.saved.empty() ? 0u : 1u);
        EXPECT_EQ(pf::Log::contains("saving on entry to field failed"), c.saved.empty());
    }
}

// ---- defeated enemies ----

TEST(FieldEntryTest, AGameFromALoadKeepsItsDefeatedEnemiesAndANewEntryForgetsThem) {
    for (const bool fromLoad : {true, false}) {
        Field f;
        f.writeImage("npc.png", 32, 32);
        f.addEnemy({});
        for (int no : {5, 6}) {
            EventRow enemy;
            enemy.no = no, enemy.posX = no, enemy.posY = 1, enemy.enemyNo = 1;
            f.addEvent(enemy);
        }
        // Event 5 is recorded as beaten with 0 hit points, event 6 as wounded with 3.5 and a
        // status. The last number is the count of steps left until revival.
        f.game().tmp_enemies = {{5, 0, "", 3}, {6, 3.5f, "poison", 2}};
        f.game().is_load = fromLoad;
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        CEvent* beaten = field->getEvent(5);
        CEvent* hurt = field->getEvent(6);
        EXPECT_EQ(beaten->isVisible(), !fromLoad);
        EXPECT_EQ(beaten->startType, fromLoad ? 0 : 1);
        EXPECT_FLOAT_EQ(hurt->enemyData.current_hp, fromLoad ? 3.5f : 10.0f);
        EXPECT_EQ(hurt->enemyData.status, fromLoad ? "poison" : "");
        // The record changes only the current hit points. The full value stays at 10, whether or
        // not the wound is carried over.
        EXPECT_FLOAT_EQ(hurt->enemyData.hp, 10.0f);
        EXPECT_EQ(f.game().tmp_enemies.size(), fromLoad ? 2u : 0u);
        // The map data is indexed by row and then by column, so this is tile (5, 1). A beaten
        // enemy leaves its cell at 0, while a restored one is entered there with its number.
        EXPECT_EQ(field->mapData[1][5], fromLoad ? 0 : 5);
    }
}

// ---- the map name ----

TEST(FieldEntryTest, TheMapNameFadesInOnceAfterItsDelay) {
    struct Case {
        const char* name;
        bool fromLoad;
        float scriptFadeTime;  // set by the automatic script before it ends; 0 for none
        int delayUpdates;
    };
    // The ordinary delay is half the scene fade time as it stands after the entry: the entry puts
    // that time back to 1, which gives 0.5 seconds or 50 updates. A script that sets it to 3 gives
    // 1.5 seconds or 150 updates. A load waits for 100.
    for (const Case& c : std::vector<Case>{{"ordinary entry", false, 0, 50},
                                           {"from a load", true, 0, 100},
                                           {"fade time changed by the script", false, 3, 150}}) {
        Field f;
        if (c.scriptFadeTime > 0) {
            EventRow automatic;
            automatic.no = 3, automatic.startType = 3, automatic.posX = 5, automatic.lines = {"#フェード"};
            f.addEvent(automatic);
            f.writeImage("npc.png", 32, 32);
            Dungeon::scriptHooks.runLine = [&](Dungeon&, const std::string&) {
                f.game().scene_fade_time = c.scriptFadeTime;
                return false;  // the script ends
            };
        }
        f.game().is_load = c.fromLoad;
        f.game().scene_fade_time = 2;  // the scene's start delay only
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr) << c.name;
        EXPECT_FALSE(field->isFromLoad) << c.name;
        EXPECT_FALSE(field->isMapNameFadePending) << c.name;
        pf::Node* label = mapNameLabel(*field);
        f.step(c.delayUpdates);
        EXPECT_EQ(label->getOpacity(), 0) << c.name;
        f.step(1);
        EXPECT_GT(label->getOpacity(), 0) << c.name;
        // The fade itself takes 100 updates. One has been made above, these 98 bring it to 99,
        // still short of full opacity, and the next one completes it.
        f.step(98);
        EXPECT_LT(label->getOpacity(), 255) << c.name;
        f.step(1);
        EXPECT_EQ(label->getOpacity(), 255) << c.name;

        // Later displays show it at once.
        field->hiddenMapDisplay();
        EXPECT_EQ(label->getOpacity(), 0) << c.name;
        EXPECT_EQ(field->mapNameLayer->getChildByTag(Dungeon::TAG_BLOCKER)->getOpacity(), 127) << c.name;
        field->visibleMapDisplay();
        EXPECT_EQ(label->getOpacity(), 255) << c.name;
        EXPECT_EQ(field->mapNameLayer->getChildByTag(Dungeon::TAG_BLOCKER)->getOpacity(), 0) << c.name;
    }
}

TEST(FieldEntryTest, HidingTheMapNameDuringAScrollLeavesTheLabel) {
    Field f;
    Dungeon* field = f.enter();
    ASSERT_NE(field, nullptr);
    // This is more than the delay of 50 and the fade of 100 updates together, so the label is
    // fully shown before the scroll begins.
    f.step(200);
    field->isScrolling = true;
    // During a scroll the blocker still darkens the band, but the label keeps its opacity.
    field->hiddenMapDisplay();
    EXPECT_EQ(field->mapNameLayer->getChildByTag(Dungeon::TAG_BLOCKER)->getOpacity(), 127);
    EXPECT_EQ(mapNameLabel(*field)->getOpacity(), 255);
}

TEST(FieldEntryTest, BandContentsStartOffScreenWithoutTheMapMenu) {
    Field f;
    f.game().is_no_map_menu = true;
    f.game().is_no_map_name = true;
    Dungeon* field = f.enter();
    ASSERT_NE(field, nullptr);
    // The menu contents wait one bar height below the screen and the name contents at its upper
    // edge, 480. The bar behind the menu stays where it is.
    EXPECT_EQ(field->mapMenuLayer->getPosition(), pf::Vec2(0, -100));
    EXPECT_EQ(field->mapNameLayer->getPosition(), pf::Vec2(0, 480));
    EXPECT_EQ(field->menuBarLayer->getPosition(), pf::Vec2(0, 0));
    EXPECT_FALSE(mapNameLabel(*field)->isVisible());
}

// ---- the start ----

TEST(FieldEntryTest, TapsWaitForTheStartDelayAndThenTheUpdateRunsEvery10Milliseconds) {
    Field f;
    // The start delay is taken from this value, 0.3 seconds or 30 updates. The entry then sets the
    // game's fade time back to 1, so the value serves this one entry only.
    f.game().scene_fade_time = 0.3f;
    Dungeon* field = f.enter();
    ASSERT_NE(field, nullptr);
    EXPECT_FLOAT_EQ(f.game().scene_fade_time, 1.0f);
    // This point is the centre of the field area, so a refusal below comes from the start delay or
    // the modal window and not from a tap on one of the bars.
    const pf::Touch touch(0, {160, 260});
    EXPECT_FALSE(field->onTouchBegan(touch));
    EXPECT_FALSE(field->isScheduled("tick"));
    EXPECT_EQ(f.runPastStartDelay(), 30);
    EXPECT_TRUE(field->onTouchBegan(touch));
    EXPECT_TRUE(field->isScheduled("tick"));

    // The update keeps the overlay at the inverse of the field's scale: with frames of half an
    // update it follows a change at every second frame.
    int followed = 0;
    // The scale differs in every frame, so the overlay matches it only if an update ran in that
    // very frame. Twelve frames of half an update contain six updates.
    for (int frame = 0; frame < 12; ++frame) {
        field->setScale(float(frame + 2));
        pf::Director::instance().stepFrame(FieldFixture::kUpdate / 2);
        if (field->hudLayer->getScale() == 1 / float(frame + 2)) ++followed;
    }
    EXPECT_EQ(followed, 6);
    field->setRotation(30);
    f.step();
    EXPECT_EQ(field->hudLayer->getRotation(), -30);

    // A modal window refuses taps.
    field->addChild(pf::Node::create(), Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
    EXPECT_FALSE(field->onTouchBegan(touch));
}

TEST(FieldEntryTest, TheSceneGoesWithoutLeavingAnythingBehind) {
    // Taken before the fixture exists and compared after the inner block has destroyed it, so
    // objects that the fixture itself holds do not count as left over.
    const int64_t live = pf::Ref::liveCount();
    {
        Field f;
        f.writeImage("npc.png", 32, 32);
        f.game().map_party_file_paths = {"hero.png"};
        EventRow npc;
        npc.posX = 3;
        f.addEvent(npc);
        ASSERT_NE(f.enter(), nullptr);
        // The field is left with its updates running and its touch listeners registered, which is
        // when there is the most to let go of.
        f.runPastStartDelay();
        f.step(10);
        // Without this check, the expected zero after the scene change would also hold if no
        // listener had ever been registered.
        EXPECT_GT(pf::Director::instance().getEventDispatcher().touchListenerCount(), 0u);
        pf::Director::instance().replaceScene(pf::Scene::create());
        f.step();
        EXPECT_EQ(Dungeon::getRunning(), nullptr);
        EXPECT_EQ(pf::Director::instance().getEventDispatcher().touchListenerCount(), 0u);
    }
    EXPECT_EQ(pf::Ref::liveCount(), live);
}

TEST(FieldEntryTest, AWronglyTypedMapRowKeepsItsDefaultsWithOneLogLine) {
    Field f;
    // SQLite lets a column hold a value of another type. The number becomes text and the status a
    // blob, both of them wrong, while NULL is a permitted value for the music and simply gives an
    // empty list.
    f.addRows("UPDATE table_map SET no = 'seven', equip_visible_status = X'00', map_bgm = NULL;");
    f.game().visited_maps = "#1,";
    Dungeon* field = f.enter();
    ASSERT_NE(field, nullptr);
    // The unreadable number counts as no number, so the visited maps stay unchanged, and the
    // unreadable status leaves equipment visible.
    EXPECT_EQ(f.game().visited_maps, "#1,");
    EXPECT_TRUE(field->isEquipVisible);
    EXPECT_EQ(field->mapBgm, "");
    EXPECT_EQ(field->tiledMap->getMapSize(), pf::IntSize(10, 10));
    int lines = 0;
    // Each comparison adds 1 for a line that names the table. Two columns are wrong, but the row
    // must be reported only once.
    for (const std::string& line : pf::Log::lines()) lines += line.find("table_map") != std::string::npos;
    EXPECT_EQ(lines, 1);
}
