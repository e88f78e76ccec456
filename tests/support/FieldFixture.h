// A field scene on a small map of the test's own.
//
// The test writes the map from grids given in code, adds `table_map`, `table_event` and
// `table_enemy` rows, fills the running game (`game()`), and enters: the content database is
// built and copied to the working copy, the scene is built and run, and from there the test
// steps it. `runPastStartDelay` runs 0.01-second frames until the scene accepts taps; `step`
// runs more of them, one field update each; `driver()` plays real 1/60-second frames and taps.
//
// The package holds the menu atlas, the transparent picture, the fonts of the build's package,
// a 64 x 128 walking sheet "hero.png" (the player's default image) and whatever the test adds.
// The audio kit runs, so music can be watched in its log. Script hooks are cleared before and
// after, and every engine cache and the director are reset at the end.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "platform/audio/AudioKit.h"
#include "platform/core/PlayDriver.h"
#include "tests/support/ContentFixture.h"

class Dungeon;
class CAudioManager;

namespace testenv {

// Tile ids of one tile layer, rows from the top; flip bits may be set.
struct MapLayer {
    std::string name;
    std::vector<std::vector<uint32_t>> rows;
};

// A property of a tileset tile, of a Tiled property type ("string", "int", ...).
struct TileProperty {
    std::string name;
    std::string value;
    std::string type = "string";
};

// A layer of the given size filled with one tile id.
MapLayer filledLayer(const std::string& name, int width, int height, uint32_t id);

// A `table_map` row; empty optionals are written as NULL.
struct MapRow {
    std::string mapName = "field";
    std::optional<int> no = 1;
    std::optional<std::string> mapFile = "field.tmx";
    std::optional<std::string> mapBgm;
    std::optional<std::string> overAllStatus;
    std::optional<std::string> overAllMargin;
    std::optional<std::string> equipVisibleStatus;
};

// The row of a map named `name` with its number and file, the other columns as above.
MapRow mapRow(const std::string& name, int no, const std::string& file);

// A `table_event` row; empty optionals are written as NULL.
struct EventRow {
    int no = 1;
    std::string mapName = "field";
    std::optional<std::string> fileSource = "npc.png";
    int visible = 1;
    int collisionType = 0;
    int startType = 1;
    double posX = 0;
    double posY = 0;
    int direction = 0;
    std::optional<std::string> option;
    std::optional<std::string> loadTag;
    std::optional<std::string> enableCondition;
    std::optional<std::string> disableCondition;
    std::optional<int> enemyNo;
    std::vector<std::string> lines;  // event1, event2, ...
};

// A `table_enemy` row.
struct EnemyRow {
    int no = 1;
    double hp = 10;
    double atk = 3;
    double def = 1;
    int money = 5;
    std::optional<std::string> battlePattern;
    int finishNo = 0;
    double rouletteSpeed = 1;
};

// A text as an SQL literal: quoted with its quotes doubled, or NULL.
std::string sqlText(const std::optional<std::string>& text);

class FieldFixture {
public:
    static constexpr double kUpdate = 0.01;

    FieldFixture();
    ~FieldFixture();
    FieldFixture(const FieldFixture&) = delete;
    FieldFixture& operator=(const FieldFixture&) = delete;

    // ---- content (before enter) ----
    // "maps/<file>" with one 4-tile tileset; tile ids 1 to 4 draw, larger ones do not. Each tile
    // carries the properties set for it and the test's painted tiles replace the layers' ids.
    void writeMap(const std::string& file, int width, int height, std::vector<MapLayer> layers) const;
    // The usual map of a test: "field.tmx" with a layer "bg" of tile 1 (and "hit" when given)
    // and the default row of the map "field".
    void addPlainMap(int width = 10, int height = 10, const std::vector<std::vector<uint32_t>>& hit = {});
    // Properties of tile id 1..4 in the maps written from now on.
    void setTileProperties(uint32_t id, std::vector<TileProperty> properties);
    // Tile (x, y) of the named layer gets the id in the maps written from now on.
    void paintTile(const std::string& layer, int x, int y, uint32_t id);
    // A sound effect under "sound/effect/<name>" (the sample sound of the package).
    void writeEffect(const std::string& name) const;
    // A PNG under "package/image/", filled with one colour.
    void writeImage(const std::string& name, int width, int height) const;
    // The sample music file under "sound/bgm/<name>".
    void writeMusic(const std::string& name) const;
    // A file of the sample package, by its path inside the package, copied to `to` (the same
    // path when empty) in the test's package.
    void copySampleFile(const std::string& from, const std::string& to = "") const;
    // Every map of the sample package.
    void copySampleMaps() const;
    // The sample village (map row 2) with the rows of the files of "content/sql/", the party
    // starting on tile (x, y) of it; the pictures the rows use are the test's to copy.
    void useSampleVillage(const std::vector<std::string>& sqlFiles, int x, int y);
    void addMap(const MapRow& row);
    void addEvent(const EventRow& row);
    void addEnemy(const EnemyRow& row);
    void addRows(const std::string& sql);
    // The sql of the rows added so far.
    const std::string& rows() const { return rows_; }

    STRUCT_CURRENT_GAME_SET& game() { return app_.currentGameSet; }
    const ContentFixture& content() const { return content_; }

    // ---- play ----
    // Builds the databases and the scene and runs the scene; null when no field layer was made.
    Dungeon* enter();
    // The database part of enter alone, for tests that build scenes themselves.
    void installContent();
    Dungeon* field() const { return field_; }
    // 0.01-second frames until the scene accepts taps; the number of frames, or -1 when it
    // still refuses them after `limit` frames.
    int runPastStartDelay(int limit = 100000);
    void step(int updates = 1);
    pf::PlayDriver& driver() { return driver_; }
    // How often the audio kit logged the event for the music file "sound/bgm/<name>" so far.
    int musicEvents(const std::string& name, pf::AudioEvent event) const;

private:
    ContentFixture content_;
    GameApp app_;
    pf::PlayDriver driver_;
    CAudioManager* music_ = nullptr;
    std::string rows_;
    std::map<uint32_t, std::vector<TileProperty>> tileProperties_;
    struct PaintedTile {
        std::string layer;
        int x = 0;
        int y = 0;
        uint32_t id = 0;
    };
    std::vector<PaintedTile> paintedTiles_;
    Dungeon* field_ = nullptr;
    int activity_ = 0;
};

}  // namespace testenv
