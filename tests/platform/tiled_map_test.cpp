#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/Log.h"
#include "platform/tiled/TileData.h"
#include "platform/tiled/TiledMap.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/platform/PackageFiles.h"
#include "tests/platform/TmxFixtures.h"

using fixtures::Image;
using fixtures::tmx::Encoding;
using fixtures::tmx::kFlipD;
using fixtures::tmx::kFlipH;
using fixtures::tmx::kFlipV;
using pf::TiledMap;
using pf::TileLayer;
using pf::TileProperties;

namespace tmx = fixtures::tmx;

namespace {

// Ids of a 3 x 2 layer, rows from the top: empty, plain and flipped tiles of two tilesets.
const std::vector<uint32_t> kTiles = {0, 1, 2 | kFlipH, 5 | kFlipV | kFlipD, 0, 7 | kFlipH | kFlipV | kFlipD};

class TiledMapTest : public fixtures::EngineFilesTest {
protected:
    void SetUp() override {
        EngineFilesTest::SetUp();
        writePackagedPng("maps/tiles.png", Image::filled(64, 64, {200, 100, 50, 255}));
    }

    void writeMap(const std::string& name, const std::string& text) { fixtures::writeText(packaged("maps/" + name), text); }

    // A 3 x 2 map with one layer "ground" of kTiles over the 2 x 2 tileset "tiles.png".
    std::string oneLayerMap(Encoding encoding) const {
        return tmx::map(3, 2, tmx::tileset(1, "tiles.png", 2, 4) + tmx::tileset(5, "tiles.png", 2, 4) +
                                  tmx::layer("ground", 3, 2, tmx::data(kTiles, encoding)));
    }

    std::vector<std::string> logLinesAbout(const std::string& fragment) const {
        std::vector<std::string> found;
        for (const std::string& line : pf::Log::lines()) {
            if (line.find(fragment) != std::string::npos) found.push_back(line);
        }
        return found;
    }
};

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
}

// Every id of a layer, rows from the top, with its flip bits put back.
std::vector<uint32_t> tilesOf(const TileLayer& layer) {
    std::vector<uint32_t> ids;
    for (int y = 0; y < int(layer.getLayerSize().height); ++y) {
        for (int x = 0; x < int(layer.getLayerSize().width); ++x) {
            ids.push_back(layer.getTileGidAt(x, y) | layer.getTileFlipsAt(x, y));
        }
    }
    return ids;
}

// ---- layer data ----

TEST_F(TiledMapTest, EveryEncodingGivesTheSameIdsAndFlips) {
    const struct {
        const char* name;
        Encoding encoding;
    } cases[] = {{"csv", Encoding::Csv}, {"base64", Encoding::Base64}, {"zlib", Encoding::Zlib}, {"gzip", Encoding::Gzip}};
    for (const auto& c : cases) {
        writeMap(std::string(c.name) + ".tmx", oneLayerMap(c.encoding));
        TiledMap* map = TiledMap::create(std::string("maps/") + c.name + ".tmx");
        ASSERT_NE(map, nullptr) << c.name;
        TileLayer* ground = map->getLayer("ground");
        ASSERT_NE(ground, nullptr) << c.name;
        EXPECT_EQ(tilesOf(*ground), kTiles) << c.name;
        EXPECT_EQ(ground->getTileGidAt(2, 0), 2u) << c.name << ": flip bits are stripped";
        EXPECT_EQ(ground->getTileFlipsAt(2, 0), kFlipH) << c.name;
        EXPECT_EQ(ground->getTileGidAt(2, 1), 7u) << c.name;
        EXPECT_EQ(ground->getTileGidAt(0, 0), 0u) << c.name << ": no tile";
        EXPECT_EQ(ground->getTileGidAt(3, 0), 0u) << c.name << ": outside the layer";
        EXPECT_EQ(ground->getTileGidAt(0, -1), 0u) << c.name;
    }
    EXPECT_TRUE(pf::Log::lines().empty());
}

TEST_F(TiledMapTest, InflatingStopsAtTheLayersSize) {
    std::string error;
    const std::string fourIds = tmx::littleEndian({1, 2, 3, 4});
    for (const bool gzip : {false, true}) {
        const std::string stream = tmx::deflated(fourIds, gzip);
        const auto kind = gzip ? pf::tmx::Compression::Gzip : pf::tmx::Compression::Zlib;
        EXPECT_EQ(pf::tmx::inflate(stream, kind, 16, error), fourIds);
        EXPECT_EQ(pf::tmx::inflate(stream, kind, 15, error), std::nullopt) << "one byte more than allowed";
        EXPECT_EQ(pf::tmx::inflate(stream.substr(0, stream.size() - 5), kind, 16, error), std::nullopt)
            << "cut short";
    }
    // A megabyte of zeros squeezed into a 2 x 2 layer is refused, not inflated.
    const std::string bomb = tmx::deflated(std::string(1 << 20, '\0'), false);
    writeMap("bomb.tmx", tmx::map(2, 2, tmx::layer("hit", 2, 2,
                                                   "<data encoding=\"base64\" compression=\"zlib\">" +
                                                       tmx::base64(bomb) + "</data>")));
    EXPECT_EQ(TiledMap::create("maps/bomb.tmx"), nullptr);
    EXPECT_EQ(logLinesAbout("maps/bomb.tmx").size(), 1u);
}

TEST_F(TiledMapTest, MapsThatCannotBeUsedAreRefusedWithOneLineNamingFileAndReason) {
    const std::vector<uint32_t> four = {1, 1, 1, 1};
    const std::string ground = tmx::layer("ground", 2, 2, tmx::data(four, Encoding::Csv));
    const struct {
        const char* file;
        std::string text;
        const char* reason;
    } cases[] = {
        {"text.tmx", "this is no map", "not XML"},
        {"other.tmx", "<?xml version=\"1.0\"?><tileset name=\"x\"/>", "not a map"},
        {"nodata.tmx", tmx::map(2, 2, "<layer name=\"ground\" width=\"2\" height=\"2\"></layer>"), "no data"},
        {"empty.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data encoding=\"csv\">\n  \n</data>")), "empty data"},
        {"short.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, tmx::data({1, 1, 1}, Encoding::Csv))), "3 tiles instead of 4"},
        {"long.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, tmx::data({1, 1, 1, 1, 1}, Encoding::Zlib))), "compressed data holds more"},
        {"short64.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, tmx::data({1, 1, 1}, Encoding::Base64))), "3 tiles instead of 4"},
        {"words.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data encoding=\"csv\">1,2,x,4</data>")), "CSV"},
        {"tiles.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data><tile gid=\"1\"/></data>")), "unknown encoding"},
        {"hex.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data encoding=\"hex\">01</data>")), "unknown encoding hex"},
        {"zstd.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data encoding=\"base64\" compression=\"zstd\">KLUv/QBYAQA=</data>")), "zstd"},
        {"damaged.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data encoding=\"base64\">AQ*A</data>")), "base64"},
        {"infinite.tmx", replaced(tmx::map(2, 2, ground), "infinite=\"0\"", "infinite=\"1\""), "infinite"},
        {"chunks.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"2\" height=\"2\">1,1,1,1</chunk></data>")), "chunks"},
        {"iso.tmx", replaced(tmx::map(2, 2, ground), "orthogonal", "isometric"), "isometric"},
        {"nosize.tmx", tmx::map(0, 2, ground), "size"},
    };
    for (const auto& c : cases) {
        pf::Log::clear();
        writeMap(c.file, c.text);
        EXPECT_EQ(TiledMap::create(std::string("maps/") + c.file), nullptr) << c.file;
        ASSERT_EQ(pf::Log::lines().size(), 1u) << c.file;
        EXPECT_NE(pf::Log::lines()[0].find(std::string("maps/") + c.file), std::string::npos) << pf::Log::lines()[0];
        EXPECT_NE(pf::Log::lines()[0].find(c.reason), std::string::npos) << pf::Log::lines()[0];
    }
    pf::Log::clear();
    EXPECT_EQ(TiledMap::create("maps/absent.tmx"), nullptr);
    EXPECT_TRUE(pf::Log::contains("missing file:maps/absent.tmx"));
}

// ---- the map node ----

TEST_F(TiledMapTest, LayersAreChildrenInFileOrderAndTheMapAnswersItsQueries) {
    const std::vector<uint32_t> ids(12, 1);
    writeMap("village.tmx",
             tmx::map(4, 3,
                      tmx::tileset(1, "tiles.png", 2, 4) +
                          tmx::layer("bg", 4, 3, tmx::data(ids, Encoding::Csv)) +
                          "<objectgroup id=\"9\" name=\"people\"><object id=\"1\" x=\"0\" y=\"0\"/></objectgroup>" +
                          tmx::layer("obj", 4, 3, tmx::data(ids, Encoding::Zlib), " opacity=\"0.5\"") +
                          "<imagelayer id=\"8\" name=\"sky\"><image source=\"tiles.png\"/></imagelayer>" +
                          tmx::layer("hit", 4, 3, tmx::data(ids, Encoding::Csv), " visible=\"0\"")));
    TiledMap* map = TiledMap::create("maps/village.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), pf::Size(4, 3));
    EXPECT_EQ(map->getTileSize(), pf::Size(32, 32));
    EXPECT_EQ(map->getContentSize(), pf::Size(128, 96));
    EXPECT_EQ(map->getAnchorPoint(), pf::Vec2(0, 0));

    const struct {
        const char* name;
        int order;
        bool visible;
        uint8_t opacity;
    } expected[] = {{"bg", 0, true, 255}, {"obj", 2, true, 128}, {"hit", 4, false, 255}};
    ASSERT_EQ(map->getChildrenCount(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        auto* layer = dynamic_cast<TileLayer*>(map->getChildren()[i]);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getName(), expected[i].name);
        EXPECT_EQ(layer->getLocalZOrder(), expected[i].order) << expected[i].name;
        EXPECT_EQ(layer->isVisible(), expected[i].visible) << expected[i].name;
        EXPECT_EQ(layer->getOpacity(), expected[i].opacity) << expected[i].name;
        EXPECT_EQ(layer->getLayerSize(), pf::Size(4, 3));
        EXPECT_EQ(layer->getContentSize(), pf::Size(128, 96));
        EXPECT_EQ(map->getLayer(expected[i].name), layer);
    }
    EXPECT_EQ(map->getLayer("people"), nullptr) << "object layers are skipped";
    EXPECT_EQ(map->getLayer("fg"), nullptr);
    EXPECT_EQ(logLinesAbout("maps/village.tmx").size(), 2u) << "one line per skipped layer";
    EXPECT_TRUE(pf::Log::contains("people"));
    EXPECT_TRUE(pf::Log::contains("sky"));

    // The map takes other children like any node.
    map->addChild(pf::Node::create(), 3);
    EXPECT_EQ(map->getChildrenCount(), 4u);
    EXPECT_EQ(map->getLayer("obj")->getLocalZOrder(), 2);
}

TEST_F(TiledMapTest, TwoLoadsOfOneFileAreIndependent) {
    writeMap("a.tmx", oneLayerMap(Encoding::Csv));
    TiledMap* first = TiledMap::create("maps/a.tmx");
    TiledMap* second = TiledMap::create("maps/a.tmx");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->getLayer("ground"), second->getLayer("ground"));
    first->getLayer("ground")->setVisible(false);
    EXPECT_TRUE(second->getLayer("ground")->isVisible());
}

// ---- the sprite of one cell ----

TEST_F(TiledMapTest, ACellGivesOneSpriteCentredOnItsCellAndNoneWhereNothingDraws) {
    // kTiles over a tileset with a picture (ids 1-4) and one without (ids 5-8).
    writeMap("cells.tmx", tmx::map(3, 2, tmx::tileset(1, "tiles.png", 2, 4) + tmx::tileset(5, "nowhere.png", 2, 4) +
                                             tmx::layer("ground", 3, 2, tmx::data(kTiles, Encoding::Csv))));
    TiledMap* map = TiledMap::create("maps/cells.tmx");
    ASSERT_NE(map, nullptr);
    TileLayer* layer = map->getLayer("ground");
    const size_t children = layer->getChildrenCount();

    pf::Sprite* tile = layer->getTileAt(1, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(layer->getTileAt(1, 0), tile) << "made once";
    EXPECT_EQ(tile->getParent(), layer);
    EXPECT_EQ(tile->getContentSize(), pf::Size(32, 32));
    EXPECT_EQ(tile->getPosition(), pf::Vec2(48, 48)) << "column 1 of the top row, from the bottom-left corner";
    EXPECT_EQ(tile->getAnchorPoint(), pf::Vec2(0.5f, 0.5f));
    EXPECT_EQ(tile->getTexture(), layer->getTileAt(2, 0)->getTexture()) << "the tileset's picture";

    const struct {
        int x, y;
        const char* why;
    } none[] = {{0, 0, "an empty cell"},   {1, 1, "an empty cell"}, {0, 1, "a tileset without a picture"},
                {2, 1, "a tileset without a picture"}, {3, 0, "outside"}, {0, 2, "outside"}, {-1, 0, "outside"}};
    for (const auto& cell : none) EXPECT_EQ(layer->getTileAt(cell.x, cell.y), nullptr) << cell.x << "," << cell.y << " " << cell.why;
    EXPECT_EQ(layer->getChildrenCount(), children + 2) << "only the two cells asked for";
}

TEST_F(TiledMapTest, OtherTileSizesLoadWithALogLine) {
    writeMap("small.tmx", tmx::map(2, 1, tmx::layer("bg", 2, 1, tmx::data({0, 0}, Encoding::Csv)), "", 16));
    TiledMap* map = TiledMap::create("maps/small.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getContentSize(), pf::Size(32, 16));
    EXPECT_EQ(logLinesAbout("maps/small.tmx").size(), 1u);
    EXPECT_TRUE(pf::Log::contains("16x16"));
}

// ---- tilesets and properties ----

TEST_F(TiledMapTest, TilesetsByFirstIdWithPropertiesAsText) {
    const std::string innerTiles =
        "<tile id=\"1\"><properties>"
        "<property name=\"footsteps\" value=\"音:step_grass.ogg$速さ:6\"/>"
        "<property name=\"event_1\" value=\"#フラグ:草=1\"/>"
        "<property name=\"solid\" type=\"bool\" value=\"true\"/>"
        "<property name=\"depth\" type=\"int\" value=\"-3\"/>"
        "<property name=\"speed\" type=\"float\" value=\"0.75\"/>"
        "<property name=\"tint\" type=\"color\" value=\"#ff102030\"/>"
        "<property name=\"note\">line one\nline two</property>"
        "</properties></tile><tile id=\"2\"/>";
    const std::string outerTsx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.10\" name=\"outer\" tilewidth=\"32\" "
        "tileheight=\"32\" tilecount=\"4\" columns=\"2\"><image source=\"img/outer.png\" width=\"64\" height=\"64\"/>"
        "<tile id=\"3\"><properties><property name=\"event_1\" value=\"#メッセージ:\"/></properties></tile></tileset>\n";
    writePackagedPng("shared/tilesets/img/outer.png", Image::filled(64, 64, {1, 2, 3, 255}));
    fixtures::writeText(packaged("shared/tilesets/outer.tsx"), outerTsx);
    writeMap("two.tmx", tmx::map(3, 2, tmx::tileset(1, "tiles.png", 2, 4, innerTiles) +
                                           "<tileset firstgid=\"5\" source=\"../shared/tilesets/outer.tsx\"/>" +
                                           tmx::layer("ground", 3, 2, tmx::data(kTiles, Encoding::Csv))));
    TiledMap* map = TiledMap::create("maps/two.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(pf::Log::lines().empty()) << pf::Log::lines().front();

    const TileProperties* grass = map->getPropertiesForGid(2);
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(*grass, (TileProperties{{"footsteps", "音:step_grass.ogg$速さ:6"},
                                      {"event_1", "#フラグ:草=1"},
                                      {"solid", "true"},
                                      {"depth", "-3"},
                                      {"speed", "0.75"},
                                      {"tint", "#ff102030"},
                                      {"note", "line one\nline two"}}));
    EXPECT_EQ(map->getPropertiesForGid(2 | kFlipH), grass) << "flip bits do not count";
    ASSERT_NE(map->getPropertiesForGid(8), nullptr) << "local id 3 of the tileset starting at 5";
    EXPECT_EQ(map->getPropertiesForGid(8)->at("event_1"), "#メッセージ:");

    const struct {
        uint32_t gid;
        const char* why;
    } none[] = {{0, "no tile"}, {1, "a tile without properties"}, {3, "a tile element without properties"},
                {5, "first tile of the second tileset"}, {9, "beyond every tileset"}, {1000, "far beyond"}};
    for (const auto& c : none) EXPECT_EQ(map->getPropertiesForGid(c.gid), nullptr) << c.why;
}

TEST_F(TiledMapTest, AMissingTsxOrImageIsLoggedAndTheMapStillLoads) {
    writeMap("gaps.tmx", tmx::map(3, 2, tmx::tileset(1, "nowhere.png", 2, 4,
                                                     "<tile id=\"0\"><properties><property name=\"a\" value=\"b\"/>"
                                                     "</properties></tile>") +
                                            "<tileset firstgid=\"5\" source=\"absent.tsx\"/>" +
                                            tmx::layer("ground", 3, 2, tmx::data(kTiles, Encoding::Csv))));
    TiledMap* map = TiledMap::create("maps/gaps.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(pf::Log::contains("nowhere.png"));
    EXPECT_EQ(logLinesAbout("absent.tsx").size(), 1u);
    EXPECT_EQ(map->getLayer("ground")->getTileGidAt(1, 0), 1u) << "ids are kept";
    EXPECT_NE(map->getPropertiesForGid(1), nullptr) << "a tileset without its image keeps its properties";
    EXPECT_EQ(map->getPropertiesForGid(5), nullptr);
}

// ---- the sample content ----

TEST(SampleMap, VillageHasItsLayersAndTileProperties) {
    fixtures::usePackageUnder(fixtures::committedContentRoot());
    pf::ScopedAutoreleasePool pool;
    TiledMap* map = TiledMap::create("maps/village.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), pf::Size(30, 20));
    EXPECT_EQ(map->getTileSize(), pf::Size(32, 32));
    for (const char* name : {"bg", "obj", "hit"}) EXPECT_NE(map->getLayer(name), nullptr) << name;

    // Some tile of every layer carries each of the two properties the field reads.
    int footsteps = 0;
    int events = 0;
    int walls = 0;
    for (pf::Node* child : map->getChildren()) {
        auto* layer = dynamic_cast<TileLayer*>(child);
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                const uint32_t gid = layer->getTileGidAt(x, y);
                if (layer->getName() == "hit" && gid > 0) ++walls;
                const TileProperties* properties = map->getPropertiesForGid(gid);
                if (!properties) continue;
                footsteps += int(properties->count("footsteps"));
                events += int(properties->count("event_1"));
            }
        }
    }
    EXPECT_GT(footsteps, 0);
    EXPECT_GT(events, 0);
    EXPECT_GT(walls, 0);
    EXPECT_TRUE(pf::Log::lines().empty());
    pf::TextureCache::instance().removeAllTextures();
    fixtures::releasePackage();
}

}  // namespace
