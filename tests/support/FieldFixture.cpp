/*
 * Collects a test's maps, pictures and database rows, then builds the content and runs a field
 * scene on it. Map and media files are written to the package at once, while rows gather as SQL
 * text in one string that reaches the database only in installContent, which enter calls first.
 * Painted tiles and tile properties are held in memory and go into each map written after them, so
 * they must be set before the map. The director, caches, audio kit and log are shared by the whole
 * process, so the constructor and destructor bring them back to a known state around each test.
 */
#include "tests/support/FieldFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "data/DataBase.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/graphics/Texture.h"
#include "platform/services/Log.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/support/TestEnv.h"
#include "toolkit/CAudioManager.h"

namespace testenv {

namespace {

// Follows from the tileset picture in writeMap: 64 x 64 pixels cut into 32 x 32 tiles is two
// columns of two. Changing one means changing the other.
constexpr int kTilesetTiles = 4;
// The number of event columns addEvent fills, event1 to event30; script lines beyond it are not
// written.
constexpr int kScriptLines = 30;

// copy_file does not make folders, so the target's folder is created first. An existing target is
// replaced, which lets a test swap a file the constructor copied.
void copyInto(const std::string& from, const std::string& to) {
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

std::string sqlNumber(const std::optional<int>& number) { return number ? std::to_string(*number) : "NULL"; }

std::string csv(const MapLayer& layer) {
    std::ostringstream text;
    for (size_t y = 0; y < layer.rows.size(); ++y) {
        for (size_t x = 0; x < layer.rows[y].size(); ++x) {
            // The comma goes before every number but the first, so later rows begin with one: two
            // rows of 1, 1 give "1,1" and then ",1,1". That leaves no comma after the last number.
            if (x > 0 || y > 0) text << ",";
            text << layer.rows[y][x];
        }
        text << "\n";
    }
    return text.str();
}

// A text as an XML attribute value; line breaks stay line breaks.
std::string xmlAttribute(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            // An XML parser turns a raw line break or tab in an attribute into a space; written as
            // a character reference it survives.
            case '\n': escaped += "&#10;"; break;
            case '\r': escaped += "&#13;"; break;
            case '\t': escaped += "&#9;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

// Runs at both ends of a fixture's life. The hooks are static, so without this the ones set by one
// test would still fire in the next.
void resetEngine() {
    pf::Director::instance().reset();
    pf::SpriteFrameCache::instance().removeAll();
    pf::TextureCache::instance().removeAllTextures();
    Dungeon::scriptHooks = {};
}

}  // namespace

MapRow mapRow(const std::string& name, int no, const std::string& file) {
    MapRow row;
    row.mapName = name;
    row.no = no;
    row.mapFile = file;
    return row;
}

// The outer vector is the rows and the inner one the columns, so a tile is read as rows[y][x].
MapLayer filledLayer(const std::string& name, int width, int height, uint32_t id) {
    return {name, std::vector<std::vector<uint32_t>>(size_t(height), std::vector<uint32_t>(size_t(width), id))};
}

// Doubling the quotes turns it's into 'it''s'. An empty string becomes '', which is not the same
// as the NULL of an empty optional.
std::string sqlText(const std::optional<std::string>& text) {
    if (!text) return "NULL";
    std::string quoted = "'";
    for (char c : *text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// The content_ member is built before this body runs, so the package folder and the file utilities
// are ready for the copies below.
FieldFixture::FieldFixture() {
    pf::Log::setEcho(false);
    resetEngine();
    const std::string package = content_.packageDir();
    const std::string committed = sourceDir() + "/content/package/";
    for (const char* file : {"SYSTEM/image/textureatlas/menu1.plist", "SYSTEM/image/textureatlas/menu1.png",
                             "SYSTEM/image/toumei.png"}) {
        copyInto(committed + file, package + file);
    }
    // The fonts come from the build folder, not the source tree, and are left out when the build
    // has none there.
    const std::string fonts = binaryDir() + "/package/SYSTEM/fonts/";
    if (std::filesystem::exists(fonts)) {
        for (const auto& font : std::filesystem::directory_iterator(fonts))
            copyInto(font.path().string(), package + "SYSTEM/fonts/" + font.path().filename().string());
    }
    writeImage("hero.png", 64, 128);
    game().player_file = "hero.png";
    game().map_name = "field";

    if (!pf::AudioKit::start(&activity_)) throw std::runtime_error("the audio kit does not start");
    // The extra reference keeps the music manager alive across scenes; the destructor gives it
    // back.
    music_ = CAudioManager::getInstance();
    if (music_) music_->retain();
    // Emptied last, so that musicEvents does not count what starting up may have logged.
    pf::AudioKit::clearLog();
}

FieldFixture::~FieldFixture() {
    // The pointer does not own the scene, which the director's reset lets go, so it is cleared
    // first. The music manager is released while the audio kit still runs, and the package folder
    // goes only after this body, with the members.
    field_ = nullptr;
    resetEngine();
    if (music_) music_->release();
    pf::AudioKit::shutdown();
    pf::Log::clear();
}

// The layers are taken by value because painting changes them. Paint is applied in the order it
// was recorded, so the last one wins on a shared tile; a layer name the map lacks is passed over,
// and a tile outside a matching layer throws from at().
void FieldFixture::writeMap(const std::string& file, int width, int height, std::vector<MapLayer> layers) const {
    for (const PaintedTile& tile : paintedTiles_) {
        for (MapLayer& layer : layers) {
            if (layer.name == tile.layer) layer.rows.at(size_t(tile.y)).at(size_t(tile.x)) = tile.id;
        }
    }
    std::ostringstream tmx;
    tmx << R"(<?xml version="1.0" encoding="UTF-8"?>)" << "\n"
        << R"(<map version="1.10" orientation="orthogonal" renderorder="right-down" width=")" << width
        << R"(" height=")" << height << R"(" tilewidth="32" tileheight="32" infinite="0">)" << "\n"
        << R"( <tileset firstgid="1" name="tiles" tilewidth="32" tileheight="32" tilecount=")" << kTilesetTiles
        << R"(" columns="2">)" << "\n"
        << R"(  <image source="tiles.png" width="64" height="64"/>)" << "\n";
    for (const auto& [id, properties] : tileProperties_) {
        // Ids in the grids start at firstgid, which is 1, while ids inside a tileset start at 0:
        // properties set for tile 3 are written under id 2.
        tmx << "  <tile id=\"" << id - 1 << "\">\n   <properties>\n";
        for (const TileProperty& p : properties) {
            tmx << "    <property name=\"" << xmlAttribute(p.name) << "\" type=\"" << p.type << "\" value=\""
                << xmlAttribute(p.value) << "\"/>\n";
        }
        tmx << "   </properties>\n  </tile>\n";
    }
    tmx << " </tileset>\n";
    int id = 1;
    for (const MapLayer& layer : layers) {
        tmx << " <layer id=\"" << id++ << "\" name=\"" << layer.name << "\" width=\"" << width << "\" height=\""
            << height << "\">\n  <data encoding=\"csv\">\n"
            << csv(layer) << "</data>\n </layer>\n";
    }
    tmx << "</map>\n";
    const std::string folder = content_.packageDir() + "maps/";
    fixtures::writeText(folder + file, tmx.str());
    // All maps of a test share this picture, so it is written once, and one the test has already
    // put there is kept.
    if (!std::filesystem::exists(folder + "tiles.png"))
        fixtures::writePng(folder + "tiles.png", fixtures::Image::filled(64, 64, {90, 140, 60, 255}));
}

// The hit rows are written as given next to the stated width and height, so they must have that
// size. Each call also adds a row for the map "field", so it is meant to be called once per test.
void FieldFixture::addPlainMap(int width, int height, const std::vector<std::vector<uint32_t>>& hit) {
    std::vector<MapLayer> layers = {filledLayer("bg", width, height, 1)};
    if (!hit.empty()) layers.push_back({"hit", hit});
    writeMap("field.tmx", width, height, layers);
    addMap({});
}

// A second call for the same id replaces its properties; it does not add to them. Ids outside the
// four tiles of the tileset throw.
void FieldFixture::setTileProperties(uint32_t id, std::vector<TileProperty> properties) {
    if (id < 1 || id > uint32_t(kTilesetTiles)) throw std::invalid_argument("tile ids with properties are 1 to 4");
    tileProperties_[id] = std::move(properties);
}

// Only records the tile. It has to come before addPlainMap or writeMap, which do not reread it for
// maps already written.
void FieldFixture::paintTile(const std::string& layer, int x, int y, uint32_t id) {
    paintedTiles_.push_back({layer, x, y, id});
}

void FieldFixture::writeEffect(const std::string& name) const {
    copyInto(sourceDir() + "/content/package/sound/bgm/field.ogg", content_.packageDir() + "sound/effect/" + name);
}

void FieldFixture::copySampleFile(const std::string& from, const std::string& to) const {
    copyInto(sourceDir() + "/content/package/" + from, content_.packageDir() + (to.empty() ? from : to));
}

void FieldFixture::copySampleMaps() const {
    std::filesystem::copy(sourceDir() + "/content/package/maps", content_.packageDir() + "maps",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
}

// The SQL files only join the gathered rows here, after the village's own map row, so this too
// belongs before enter. The position and map name go into the running game, where they replace the
// constructor's "field".
void FieldFixture::useSampleVillage(const std::vector<std::string>& sqlFiles, int x, int y) {
    copySampleMaps();
    MapRow village;
    village.mapName = "village", village.no = 2, village.mapFile = "village.tmx";
    addMap(village);
    for (const std::string& file : sqlFiles) {
        std::ifstream in(sourceDir() + "/content/sql/" + file, std::ios::binary);
        addRows(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    game().map_name = "village";
    game().map_pos_x = x, game().map_pos_y = y;
}

void FieldFixture::writeImage(const std::string& name, int width, int height) const {
    const std::string path = content_.packageDir() + "image/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    if (!fixtures::writePng(path, fixtures::Image::filled(width, height, {200, 180, 160, 255})))
        throw std::runtime_error("cannot write " + path);
}

void FieldFixture::writeMusic(const std::string& name) const {
    copyInto(sourceDir() + "/content/package/sound/bgm/field.ogg", content_.packageDir() + "sound/bgm/" + name);
}

// The map_warp column is always NULL; a test that needs it writes its own row through addRows.
void FieldFixture::addMap(const MapRow& row) {
    rows_ += "INSERT INTO table_map (map_name, no, map_file, map_bgm, map_warp, map_over_all_status, "
             "map_over_all_margin, equip_visible_status) VALUES (" +
             sqlText(row.mapName) + ", " + sqlNumber(row.no) + ", " + sqlText(row.mapFile) + ", " +
             sqlText(row.mapBgm) + ", NULL, " + sqlText(row.overAllStatus) + ", " + sqlText(row.overAllMargin) +
             ", " + sqlText(row.equipVisibleStatus) + ");\n";
}

void FieldFixture::addEvent(const EventRow& row) {
    std::ostringstream sql;
    sql << "INSERT INTO table_event (no, map_name, summary, file_source, visible, collision_type, start_type, "
           "pos_x, pos_y, direction, option, load_tag, enable_condition, disable_condition, enemy_no";
    // This loop names the columns and the one below gives their values, so both must run over the
    // same count and in the same order. Two script lines fill event1 and event2 and leave event3
    // to event30 NULL.
    for (int line = 1; line <= kScriptLines; ++line) sql << ", event" << line;
    sql << ") VALUES (" << row.no << ", " << sqlText(row.mapName) << ", 'test', " << sqlText(row.fileSource) << ", "
        << row.visible << ", " << row.collisionType << ", " << row.startType << ", " << row.posX << ", " << row.posY
        << ", " << row.direction << ", " << sqlText(row.option) << ", " << sqlText(row.loadTag) << ", "
        << sqlText(row.enableCondition) << ", " << sqlText(row.disableCondition) << ", " << sqlNumber(row.enemyNo);
    for (size_t line = 0; line < size_t(kScriptLines); ++line)
        sql << ", " << (line < row.lines.size() ? sqlText(row.lines[line]) : "NULL");
    sql << ");\n";
    rows_ += sql.str();
}

void FieldFixture::addEnemy(const EnemyRow& row) {
    std::ostringstream sql;
    sql << "INSERT INTO table_enemy (no, summary, hp, atk, def, money, battle_pattern, finish_no, roulette_speed) "
           "VALUES ("
        << row.no << ", 'test', " << row.hp << ", " << row.atk << ", " << row.def << ", " << row.money << ", "
        << sqlText(row.battlePattern) << ", " << row.finishNo << ", " << row.rouletteSpeed << ");\n";
    rows_ += sql.str();
}

// The line break ends a closing "--" comment, which would otherwise swallow the next row. The text
// needs its own final semicolon if more rows follow.
void FieldFixture::addRows(const std::string& sql) { rows_ += sql + "\n"; }

// Builds the package from all rows gathered so far and must do so before DataBase::init, which
// sets up the databases from it. Rows added later have no effect until this runs again.
void FieldFixture::installContent() {
    content_.buildPackage(rows_);
    if (!DataBase::init()) throw std::runtime_error("the databases cannot be set up");
}

Dungeon* FieldFixture::enter() {
    installContent();
    pf::Scene* scene = Dungeon::createScene();
    pf::Director::instance().runWithScene(scene);
    // Asked for only after the scene runs; null here is what tells the test that no field layer
    // was made.
    field_ = Dungeon::getRunning();
    return field_;
}

int FieldFixture::runPastStartDelay(int limit) {
    for (int frames = 0; frames <= limit; ++frames) {
        // Tested before stepping, so a scene that already takes taps gives 0. With a limit of 2
        // the flag is looked at after 0, 1 and 2 frames; without a field the result is -1.
        if (field_ && !field_->isTouchBlocked) return frames;
        step();
    }
    return -1;
}

void FieldFixture::step(int updates) {
    for (int i = 0; i < updates; ++i) pf::Director::instance().stepFrame(kUpdate);
}

int FieldFixture::musicEvents(const std::string& name, pf::AudioEvent event) const {
    const std::string suffix = "sound/bgm/" + name;
    return int(std::count_if(pf::AudioKit::log().begin(), pf::AudioKit::log().end(), [&](const pf::AudioLogEntry& entry) {
        // The log may hold full paths, so only the end of the name is compared. The length test
        // comes first because the subtraction is unsigned and would wrap for a shorter name.
        return entry.event == event && entry.name.size() >= suffix.size() &&
               entry.name.compare(entry.name.size() - suffix.size(), suffix.size(), suffix) == 0;
    }));
}

}  // namespace testenv
