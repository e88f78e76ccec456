/*
 * Checks the loading of Tiled maps from TMX and TSX text into a map node with tile layers as
 * children. Each test builds its map text with small helpers, writes it into a test package, loads
 * it, and looks at the node, its layers and the log. The log matters as much as the result: a
 * refused map leaves exactly one line with file and reason, a map with features that are not
 * supported loads with a note, and a plain one logs nothing. Tables of cases cover layer
 * encodings, refused input and odd but usable maps, while single tests follow positions, ids and
 * properties.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/render/RecordingRenderer.h"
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
    // The override hides the base version, which therefore has to be called by hand, and first.
    // The picture of 64 x 64 holds 2 x 2 tiles of 32, which matches the tilesets of two columns
    // and four tiles used throughout.
    void SetUp() override {
        EngineFilesTest::SetUp();
        writePackagedPng("maps/tiles.png", Image::filled(64, 64, {200, 100, 50, 255}));
    }

    void writeMap(const std::string& name, const std::string& text) { fixtures::writeText(packaged("maps/" + name), text); }

    // A 3 x 2 map with one layer "ground" of kTiles over the 2 x 2 tileset "tiles.png".
    std::string oneLayerMap(Encoding encoding) const {
        // Both tilesets use the same picture but start at ids 1 and 5, so ids 1 to 4 belong to the
        // first and 5 to 8 to the second. kTiles has ids from both.
        return tmx::map(3, 2, tmx::tileset(1, "tiles.png", 2, 4) + tmx::tileset(5, "tiles.png", 2, 4) +
                                  tmx::layer("ground", 3, 2, tmx::data(kTiles, encoding)));
    }

    // Returns the matching lines instead of a yes or no, so that a test can also check that a
    // message was logged only once.
    std::vector<std::string> logLinesAbout(const std::string& fragment) const {
        std::vector<std::string> found;
        for (const std::string& line : pf::Log::lines()) {
            if (line.find(fragment) != std::string::npos) found.push_back(line);
        }
        return found;
    }
};

// The quads the map gives in one frame, drawn alone in a scene.
uint32_t drawnQuads(TiledMap* map) {
    // Counts what really reaches the renderer, which tells a tile with a picture from one whose id
    // is merely stored. The director is reset first so that nothing of an earlier scene is
    // counted.
    pf::Director& director = pf::Director::instance();
    pf::RecordingRenderer recorder;
    director.reset();
    director.setRenderer(&recorder);
    pf::Scene* scene = pf::Scene::create();
    scene->addChild(map);
    director.runWithScene(scene);
    director.stepFrame();
    uint32_t drawn = 0;
    for (const std::string& line : recorder.commands()) {
        // Adds up the quad commands, as tiles may be split over several. The count follows the
        // last "n=" of the line, and stoul stops at the first character that is no digit.
        if (line.rfind("quads", 0) == 0) drawn += uint32_t(std::stoul(line.substr(line.rfind("n=") + 2)));
    }
    director.reset();
    // The recorder is a local object, so the director must let go of its pointer before this
    // function returns.
    director.setRenderer(nullptr);
    return drawn;
}

using fixtures::replaced;

// Every id of a layer, rows from the top, with its flip bits put back.
std::vector<uint32_t> tilesOf(const TileLayer& layer) {
    // Joining id and flip bits again gives the same numbers that went into the map, so a whole
    // layer can be compared with its source list in one check.
    std::vector<uint32_t> ids;
    for (int y = 0; y < layer.getLayerSize().height; ++y) {
        for (int x = 0; x < layer.getLayerSize().width; ++x) {
            ids.push_back(layer.getTileGidAt(x, y) | layer.getTileFlipsAt(x, y));
        }
    }
    return ids;
}

// What the map's tile layer children should be, in this order and with these looks.
struct LayerLook {
    const char* name;
    int order;
    pf::Vec2 position;
    uint8_t opacity;
    bool visible;
};

void expectLayers(const TiledMap& map, const std::vector<LayerLook>& expected) {
    std::vector<const TileLayer*> layers;
    for (const pf::Node* child : map.getChildren()) {
        // Children that are no tile layers, such as the picture of an image layer, are passed
        // over; the order of the rest has to match.
        if (const auto* layer = dynamic_cast<const TileLayer*>(child)) layers.push_back(layer);
    }
    // Fatal, because the loop below reads both lists with one index. It ends this helper only, and
    // the calling test goes on.
    ASSERT_EQ(layers.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TileLayer* layer = layers[i];
        const LayerLook& look = expected[i];
        EXPECT_EQ(layer->getName(), look.name);
        EXPECT_EQ(map.getLayer(look.name), layer);
        EXPECT_EQ(layer->getLocalZOrder(), look.order) << look.name;
        EXPECT_EQ(layer->getPosition(), look.position) << look.name;
        EXPECT_EQ(layer->getOpacity(), look.opacity) << look.name;
        EXPECT_EQ(layer->isVisible(), look.visible) << look.name;
    }
}

// ---- layer data ----

TEST_F(TiledMapTest, EveryEncodingGivesTheSameIdsAndFlips) {
    const struct {
        const char* name;
        Encoding encoding;
    } cases[] = {{"csv", Encoding::Csv},   {"base64", Encoding::Base64}, {"zlib", Encoding::Zlib},
                 {"gzip", Encoding::Gzip}, {"zstd", Encoding::Zstd}};
    for (const auto& c : cases) {
        // The same ids go through each encoding, so a difference can only come from the decoding.
        // A file name per case keeps the cases apart.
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
    // No encoding may cause a warning, even though the log was collected over all five maps.
    EXPECT_TRUE(pf::Log::lines().empty());
}

TEST_F(TiledMapTest, UnpackingStopsAtTheLayersSize) {
    using pf::tmx::Compression;
    std::string error;
    // Four ids of four bytes are 16 bytes. A limit of 16 must therefore pass and 15 must fail,
    // which shows that the limit is exact and that nothing is silently cut off.
    const std::string fourIds = tmx::littleEndian({1, 2, 3, 4});
    const struct {
        const char* name;
        Compression kind;
        std::string stream;
    } streams[] = {{"zlib", Compression::Zlib, tmx::deflated(fourIds, false)},
                   {"gzip", Compression::Gzip, tmx::deflated(fourIds, true)},
                   {"zstd", Compression::Zstd, tmx::zstdCompressed(fourIds)}};
    for (const auto& c : streams) {
        EXPECT_EQ(pf::tmx::decompress(c.stream, c.kind, 16, error), fourIds) << c.name;
        EXPECT_EQ(pf::tmx::decompress(c.stream, c.kind, 15, error), std::nullopt) << c.name << ": one byte too many";
        // Three bytes less hits just the checksum at the end of a zlib or gzip stream, whose
        // trailers are 4 and 8 bytes long. The data itself may be complete by then, yet the stream
        // has to be refused as unfinished.
        EXPECT_EQ(pf::tmx::decompress(c.stream.substr(0, c.stream.size() - 3), c.kind, 16, error), std::nullopt)
            << c.name << ": cut short";
        EXPECT_EQ(pf::tmx::decompress("", c.kind, 16, error), std::nullopt) << c.name << ": nothing";
    }
    // zstd frames may follow one another.
    const std::string twoFrames = tmx::zstdCompressed(fourIds) + tmx::zstdCompressed(fourIds);
    // The limit counts for all frames together: 2 * 16 = 32 bytes. Losing the end of the second
    // frame refuses the whole, although the first one is intact.
    EXPECT_EQ(pf::tmx::decompress(twoFrames, Compression::Zstd, 32, error), fourIds + fourIds);
    EXPECT_EQ(pf::tmx::decompress(twoFrames.substr(0, twoFrames.size() - 3), Compression::Zstd, 32, error),
              std::nullopt);
    // A zstd frame that leaves its size out and asks for a 1 MiB window is refused before the
    // window is given, when the layer is smaller.
    ZSTD_CCtx* context = ZSTD_createCCtx();
    // A window log of 20 asks for 2^20 bytes. With the size left out of the frame, the window is
    // the only thing in the header that tells the decoder how much memory is needed.
    ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, 20);
    ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
    const std::string zeros(1 << 20, '\0');
    std::string framed(ZSTD_compressBound(zeros.size()), '\0');
    // compressBound gives room for the worst case; the string is then cut to the bytes actually
    // written, as padding after the frame would be read as damage.
    framed.resize(ZSTD_compress2(context, framed.data(), framed.size(), zeros.data(), zeros.size()));
    ZSTD_freeCCtx(context);
    EXPECT_EQ(pf::tmx::decompress(framed, Compression::Zstd, 4096, error), std::nullopt);
    EXPECT_NE(error.find("more memory"), std::string::npos) << error;
    // The same frame unpacks when the limit is as large as its content, so it was refused for its
    // memory and not for being malformed.
    EXPECT_EQ(pf::tmx::decompress(framed, Compression::Zstd, zeros.size(), error), zeros);
}

// The part of a refusal line after the file's name, so a reason is never found in the name.
std::string reasonIn(const std::string& line, const std::string& file) {
    // When the name is missing the result is empty, so the search for the reason fails and the
    // test reports it, instead of substr throwing on a position beyond the end.
    const size_t at = line.find(file);
    return at == std::string::npos ? "" : line.substr(at + file.size());
}

TEST_F(TiledMapTest, MapsThatCannotBeUsedAreRefusedWithOneLineNamingFileAndReason) {
    // Four tiles for 2 x 2 maps; the cases below change one thing each. Data with too few or too
    // many tiles is refused in both plain and packed form, and the message gives the number found
    // where the data could be counted.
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
        {"longcsv.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, tmx::data({1, 1, 1, 1, 1}, Encoding::Csv))), "more than 4 tiles"},
        {"short16.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, tmx::data({1, 1, 1}, Encoding::Csv)), "", 16), "3 tiles instead of 4"},
        {"short64.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, tmx::data({1, 1, 1}, Encoding::Base64))), "3 tiles instead of 4"},
        {"words.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data encoding=\"csv\">1,2,x,4</data>")), "CSV"},
        {"tiles.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data><tile gid=\"1\"/></data>")), "unknown encoding"},
        {"hex.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data encoding=\"hex\">01</data>")), "unknown encoding hex"},
        {"lzma.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data encoding=\"base64\" compression=\"lzma\">AA==</data>")), "compression lzma"},
        {"notzstd.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data encoding=\"base64\" compression=\"zstd\">" + tmx::base64("no frame at all") + "</data>")), "damaged compressed data"},
        {"damaged.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data encoding=\"base64\">AQ*A</data>")), "base64"},
        {"unchunked.tmx", replaced(tmx::map(2, 2, ground), "infinite=\"0\"", "infinite=\"1\""), "an infinite map without tiles"},
        {"halfchunked.tmx", tmx::infiniteMap(tmx::chunkedLayer("a", tmx::chunk(0, 0, 2, 2, "1,1,1,1")) + ground), "layer ground: an infinite map's layer data not in chunks"},
        {"chunks.tmx", tmx::map(2, 2, tmx::layer("ground", 2, 2, "<data encoding=\"csv\">" + tmx::chunk(0, 0, 2, 2, "1,1,1,1") + "</data>")), "in chunks (an infinite map)"},
        {"iso.tmx", replaced(tmx::map(2, 2, ground), "orthogonal", "isometric"), "isometric"},
        {"nosize.tmx", replaced(tmx::map(2, 2, ground), " width=\"2\"", ""), "<map> has no width"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that the count of one line below belongs to this file alone.
        pf::Log::clear();
        writeMap(c.file, c.text);
        const std::string name = std::string("maps/") + c.file;
        EXPECT_EQ(TiledMap::create(name), nullptr) << c.file;
        // Also holds for the map with 16 point tiles, whose size is worth a note when it loads: a
        // map that is refused leaves the reason and no notes beside it.
        ASSERT_EQ(pf::Log::lines().size(), 1u) << c.file;
        EXPECT_NE(reasonIn(pf::Log::lines()[0], name).find(c.reason), std::string::npos) << pf::Log::lines()[0];
    }
    pf::Log::clear();
    EXPECT_EQ(TiledMap::create("maps/absent.tmx"), nullptr);
    EXPECT_TRUE(pf::Log::contains("missing file:maps/absent.tmx"));
}

// Maps made to hurt the loader: each is refused with one line before anything is allocated for
// what it declares, and the sanitizer build sees nothing read or computed out of bounds.
TEST_F(TiledMapTest, HostileMapsAreRefusedByTheRuleTheyBreak) {
    const std::string ground = tmx::layer("ground", 2, 2, tmx::data({1, 1, 1, 1}, Encoding::Csv));
    const std::string tiles = tmx::tileset(1, "tiles.png", 2, 4);
    // Breaks one attribute of an otherwise valid map, so that the broken rule is the only cause
    // for the refusal.
    const auto onMap = [&](const std::string& from, const std::string& to) {
        return replaced(tmx::map(2, 2, tiles + ground), from, to);
    };
    // Edits the tileset's text before it goes into the map. The map has a tilewidth of its own,
    // and a change to the finished text could hit that one instead of the tileset's.
    const auto onTileset = [&](const std::string& from, const std::string& to) {
        return tmx::map(2, 2, replaced(tiles, from, to) + ground);
    };
    const auto withData = [](const std::string& data) { return tmx::map(2, 2, tmx::layer("ground", 2, 2, data)); };
    const auto compressed = [](const char* kind, const std::string& stream) {
        return "<data encoding=\"base64\" compression=\"" + std::string(kind) + "\">" + tmx::base64(stream) + "</data>";
    };
    const std::string fourIds = tmx::littleEndian({1, 1, 1, 1});
    // Packs into very little data, but a 2 x 2 layer has room for 16 bytes. Unpacking has to stop
    // at that limit rather than produce the megabyte and compare afterwards.
    const std::string megabyteOfZeros(1 << 20, '\0');
    std::string deep = ground;
    // Each turn wraps the text so far in one more group, 200 in all. That is deeper than the XML
    // reader goes, so the map is refused as not XML; the 90 groups of the next test still load.
    for (int i = 0; i < 200; ++i) deep = tmx::group("g", deep);
    const std::string tsxElsewhere = "<tileset firstgid=\"1\" source=\"../../outside.tsx\"/>";

    const struct {
        const char* file;
        std::string text;
        const char* reason;
    } cases[] = {
        // sizes of the map and its layers
        {"wide.tmx", tmx::map(4097, 1, ""), "width=\"4097\" is not a whole number from 1 to 4096"},
        {"square.tmx", tmx::map(100000, 100000, ""), "width=\"100000\""},
        {"intmax.tmx", tmx::map(2147483647, 1, ""), "width=\"2147483647\""},
        {"int64.tmx", onMap("width=\"2\"", "width=\"99999999999999999999999\""), "width=\"99999999999999999999999\""},
        {"negative.tmx", onMap("height=\"2\"", "height=\"-2\""), "height=\"-2\""},
        {"layerwide.tmx", tmx::map(2, 2, tmx::layer("ground", 16777217, 1, "")), "width=\"16777217\""},
        {"bigzip.tmx", tmx::map(2, 2, tmx::layer("ground", 20000, 20000, compressed("zlib", megabyteOfZeros))), "width=\"20000\""},
        {"cells.tmx", tmx::map(4096, 4096, tmx::layer("one", 1, 1, tmx::data({1}, Encoding::Csv)) + tmx::layer("all", 4096, 4096, "")), "more than 16777216 tiles in all"},
        // tiles and tilesets
        {"tilezero.tmx", onMap("tilewidth=\"32\"", "tilewidth=\"0\""), "tilewidth=\"0\""},
        {"tilehuge.tmx", onMap("tileheight=\"32\"", "tileheight=\"4097\""), "tileheight=\"4097\""},
        {"tilewide.tmx", onMap("tilewidth=\"32\"", "tilewidth=\"4097\""), "tilewidth=\"4097\""},
        {"tilefraction.tmx", onMap("tilewidth=\"32\"", "tilewidth=\"32.5\""), "tilewidth=\"32.5\" is not a whole number"},
        {"setwide.tmx", onTileset("tilewidth=\"32\"", "tilewidth=\"3216777217\""), "<tileset> tilewidth=\"3216777217\""},
        {"margin.tmx", onTileset("tilecount", "margin=\"1200000000\" tilecount"), "margin=\"1200000000\""},
        {"spacing.tmx", onTileset("tilecount", "spacing=\"-1\" tilecount"), "spacing=\"-1\""},
        {"columns.tmx", onTileset("columns=\"2\"", "columns=\"2147483647\""), "columns=\"2147483647\""},
        {"tilecount.tmx", onTileset("tilecount=\"4\"", "tilecount=\"4294967295\""), "tilecount=\"4294967295\""},
        {"firstzero.tmx", onTileset("firstgid=\"1\"", "firstgid=\"0\""), "firstgid=\"0\""},
        {"firsthigh.tmx", onTileset("firstgid=\"1\"", "firstgid=\"268435456\""), "firstgid=\"268435456\""},
        {"tileoffset.tmx", onTileset("<image", "<tileoffset x=\"0\" y=\"99999\"/><image"), "<tileoffset> y=\"99999\""},
        {"tileid.tmx", onTileset("</tileset>", "<tile id=\"4294967295\"/></tileset>"), "<tile> id=\"4294967295\""},
        {"trans.tmx", onTileset("<image", "<image trans=\"purple\""), "trans=\"purple\" is not a colour"},
        {"subrect.tmx", tmx::map(2, 2, "<tileset firstgid=\"1\" name=\"c\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"1\" columns=\"0\"><tile id=\"0\" width=\"99999\"><image source=\"tiles.png\"/></tile></tileset>" + ground), "<tile> width=\"99999\""},
        // layers
        {"offset.tmx", onMap("<layer", "<layer offsetx=\"1e300\""), "offsetx=\"1e300\""},
        {"nan.tmx", onMap("<layer", "<layer offsety=\"nan\""), "offsety=\"nan\""},
        {"opacity.tmx", tmx::map(2, 2, tmx::group("g", ground, " opacity=\"2\"")), "opacity=\"2\""},
        {"deep.tmx", tmx::map(2, 2, deep), "not XML"},
        // chunks of infinite maps
        {"spread.tmx", tmx::infiniteMap(tmx::chunkedLayer("ground", tmx::chunk(0, 0, 1, 1, "1") + tmx::chunk(5000, 0, 1, 1, "1"))), "spread over 5001 x 1 tiles"},
        {"edge.tmx", tmx::infiniteMap(tmx::chunkedLayer("ground", tmx::chunk(2147483647, 0, 16, 1, "1"))), "spread over 2147483663 x 1"},
        {"chunkzero.tmx", tmx::infiniteMap(tmx::chunkedLayer("ground", tmx::chunk(0, 0, 0, 1, ""))), "<chunk> width=\"0\""},
        {"chunkshort.tmx", tmx::infiniteMap(tmx::chunkedLayer("ground", tmx::chunk(0, 0, 2, 2, "1,1,1"))), "3 tiles instead of 4"},
        // compressed data
        {"cutzlib.tmx", withData(compressed("zlib", tmx::deflated(fourIds, false).substr(0, 8))), "damaged compressed data"},
        {"cutgzip.tmx", withData(compressed("gzip", tmx::deflated(fourIds, true).substr(0, 12))), "damaged compressed data"},
        {"cutzstd.tmx", withData(compressed("zstd", tmx::zstdCompressed(fourIds).substr(0, 8))), "damaged compressed data"},
        {"morezstd.tmx", withData(tmx::data({1, 1, 1, 1, 1}, Encoding::Zstd)), "holds more than the layer's tiles"},
        {"zlibbomb.tmx", withData(compressed("zlib", tmx::deflated(megabyteOfZeros, false))), "holds more than the layer's tiles"},
        {"zstdbomb.tmx", withData(compressed("zstd", tmx::zstdCompressed(megabyteOfZeros))), "asks for more memory than the layer's tiles"},
        // paths
        {"climbs.tmx", tmx::map(2, 2, tsxElsewhere + ground), "tileset ../../outside.tsx lies outside the package"},
        {"absolute.tmx", tmx::map(2, 2, "<tileset firstgid=\"1\" source=\"/etc/passwd\"/>" + ground), "/etc/passwd lies outside the package"},
        {"image.tmx", onTileset("tiles.png", "../../../../tiles.png"), "image ../../../../tiles.png lies outside the package"},
        {"noimage.tmx", onTileset("source=\"tiles.png\"", "source=\"\""), "an image names no file"},
        {"longvalue.tmx", onMap("width=\"2\"", "width=\"" + std::string(100000, '7') + "\""), "is not a whole number"},
    };
    for (const auto& c : cases) {
        pf::Log::clear();
        // The numbers sit right at the limits. A width of 4097 is one too many, and a layer of
        // 4096 x 4096 plus one of a single tile make 16777217, one above the total. A chunk at
        // 2147483647 with a width of 16 reaches 2147483663, which no longer fits an int, so the
        // span has to be computed in a wider type.
        writeMap(c.file, c.text);
        const std::string name = std::string("maps/") + c.file;
        EXPECT_EQ(TiledMap::create(name), nullptr) << c.file;
        ASSERT_EQ(pf::Log::lines().size(), 1u) << c.file << ": " << pf::Log::lines().front();
        EXPECT_NE(reasonIn(pf::Log::lines()[0], name).find(c.reason), std::string::npos) << pf::Log::lines()[0];
        // One case has a value of 100000 digits. The message must shorten it, or a single bad map
        // could flood the log.
        EXPECT_LT(pf::Log::lines()[0].size(), 200u) << c.file << ": a value is quoted only in part";
    }
}

// What looks odd but is no fault loads and draws what it can.
TEST_F(TiledMapTest, OddButHarmlessMapsLoadSanely) {
    // Id 99 lies beyond the four tiles of the picture and the last id is a flipped 1. Three of the
    // four can be drawn when the tileset has its picture, none when it has not; the ids themselves
    // are kept either way.
    const std::string ground = tmx::layer("ground", 2, 2, tmx::data({1, 2, 99, 1 | kFlipH}, Encoding::Csv));
    fixtures::writeText(packaged("maps/self.tsx"),
                        "<?xml version=\"1.0\"?><tileset name=\"self\" source=\"self.tsx\" tilewidth=\"32\" "
                        "tileheight=\"32\" tilecount=\"4\" columns=\"2\"><image source=\"tiles.png\"/></tileset>");
    std::string nested = ground;
    // Each of the 90 groups moves its content by one point, so the innermost layer ends up at x =
    // 90. This shows that offsets add up through all levels.
    for (int i = 0; i < 90; ++i) nested = tmx::group("g", nested, " offsetx=\"1\"");
    const struct {
        const char* file;
        std::string text;
        uint32_t drawnTiles;  // of the four
    } cases[] = {
        {"names-itself.tmx", tmx::map(2, 2, "<tileset firstgid=\"1\" source=\"names-itself.tmx\"/>" + ground), 0},
        {"self-source.tmx", tmx::map(2, 2, "<tileset firstgid=\"1\" source=\"self.tsx\"/>" + ground), 3},
        {"beyond.tmx", tmx::map(2, 2, tmx::tileset(1, "tiles.png", 2, 4) + ground), 3},
        // Id 99 inside the tileset's count but beyond its 2 x 2 picture.
        {"count.tmx", tmx::map(2, 2, tmx::tileset(1, "tiles.png", 2, 100) + ground), 3},
        {"nested.tmx", tmx::map(2, 2, tmx::tileset(1, "tiles.png", 2, 4) + nested), 3},
        // No picture, and a declared one of 8192 x 8192 one-point tiles: 2^26 ids, no picture.
        {"pointtiles.tmx", tmx::map(2, 2, "<tileset firstgid=\"1\" name=\"p\" tilewidth=\"1\" tileheight=\"1\"><image "
                                          "source=\"none.png\" width=\"8192\" height=\"8192\"/></tileset>" + ground), 0},
    };
    for (const auto& c : cases) {
        writeMap(c.file, c.text);
        TiledMap* map = TiledMap::create(std::string("maps/") + c.file);
        ASSERT_NE(map, nullptr) << c.file;
        TileLayer* layer = map->getLayer("ground");
        ASSERT_NE(layer, nullptr) << c.file;
        // Read before drawing, because drawnQuads hands the map over to a scene and resets the
        // director afterwards.
        EXPECT_EQ(tilesOf(*layer), (std::vector<uint32_t>{1, 2, 99, 1 | kFlipH})) << c.file;
        EXPECT_EQ(drawnQuads(map), c.drawnTiles) << c.file;
    }
    // The log is not cleared between these cases, so the line is looked up by the name of the
    // tileset. One line means that the file was tried once and not again for each tile.
    EXPECT_EQ(logLinesAbout("cannot read tileset names-itself.tmx").size(), 1u);
    // Loaded anew, as the map from the loop was given to a scene that is gone.
    EXPECT_NEAR(TiledMap::create("maps/nested.tmx")->getLayer("ground")->getPosition().x, 90, 1e-3);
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
    EXPECT_EQ(map->getMapSize(), pf::IntSize(4, 3));
    EXPECT_EQ(map->getTileSize(), pf::IntSize(32, 32));
    EXPECT_EQ(map->getContentSize(), pf::Size(128, 96));
    EXPECT_EQ(map->getAnchorPoint(), pf::Vec2(0, 0));

    // Orders follow the file with skipped layers counted: bg 0, people 1, obj 2, sky 3, hit 4.
    // Half opacity is 0.5 * 255 = 127.5, rounded to 128. An invisible layer is still created, so
    // code can read its tiles.
    expectLayers(*map, {{"bg", 0, {0, 0}, 255, true}, {"obj", 2, {0, 0}, 128, true}, {"hit", 4, {0, 0}, 255, false}});
    for (const char* name : {"bg", "obj", "hit"}) {
        EXPECT_EQ(map->getLayer(name)->getLayerSize(), pf::IntSize(4, 3));
        EXPECT_EQ(map->getLayer(name)->getContentSize(), pf::Size(128, 96));
    }
    EXPECT_EQ(map->getLayer("people"), nullptr) << "object layers are skipped";
    EXPECT_EQ(map->getLayer("fg"), nullptr);
    EXPECT_EQ(map->getLayer("sky"), nullptr) << "an image layer is no tile layer";
    // Image layers are plain children found by name, while getLayer answers for tile layers alone.
    const pf::Node* sky = map->getChildByName("sky");
    ASSERT_NE(sky, nullptr) << "the image layer's picture";
    EXPECT_EQ(sky->getLocalZOrder(), 3);
    EXPECT_EQ(logLinesAbout("maps/village.tmx").size(), 1u) << "one line for the skipped object layer";
    EXPECT_TRUE(pf::Log::contains("people"));

    // The map takes other children like any node.
    map->addChild(pf::Node::create(), 3);
    // Four children come from the file, namely bg, obj, sky and hit, and one is added here. It
    // shares order 3 with the sky, and the orders of the layers must not shift because of it.
    EXPECT_EQ(map->getChildrenCount(), 5u);
    EXPECT_EQ(map->getLayer("obj")->getLocalZOrder(), 2);
}

TEST_F(TiledMapTest, GroupLayersHandTheirOffsetOpacityAndVisibilityToTheLayersInside) {
    const std::vector<uint32_t> ids(4, 1);
    const std::string inner = tmx::group("inner", tmx::layer("roofs", 2, 2, tmx::data(ids, Encoding::Csv)),
                                         " visible=\"0\"");
    writeMap("groups.tmx",
             tmx::map(2, 2,
                      tmx::tileset(1, "tiles.png", 2, 4) + tmx::layer("bg", 2, 2, tmx::data(ids, Encoding::Csv)) +
                          tmx::group("town",
                                     tmx::layer("walls", 2, 2, tmx::data(ids, Encoding::Zlib),
                                                " offsetx=\"2\" offsety=\"-2.5\" opacity=\"0.5\"") +
                                         "<objectgroup id=\"3\" name=\"people\"/>" + inner,
                                     " offsetx=\"8\" offsety=\"4\" opacity=\"0.5\"") +
                          tmx::layer("top", 2, 2, tmx::data(ids, Encoding::Csv))));
    TiledMap* map = TiledMap::create("maps/groups.tmx");
    ASSERT_NE(map, nullptr);
    // Positions: the editor's offsets with y turned upwards.
    expectLayers(*map, {{"bg", 0, {0, 0}, 255, true},
                        {"walls", 1, {10, -1.5f}, 64, true},
                        {"roofs", 3, {8, -4}, 128, false},
                        {"top", 4, {0, 0}, 255, true}});
    for (const char* name : {"bg", "walls", "roofs", "top"}) EXPECT_EQ(tilesOf(*map->getLayer(name)), ids) << name;
    EXPECT_EQ(logLinesAbout("maps/groups.tmx"), std::vector<std::string>{"map maps/groups.tmx: skipped objectgroup people"});
}

TEST_F(TiledMapTest, InfiniteMapsCoverEveryChunkAndKeepTheEditorsOrigin) {
    // Sixteen rising ids for a chunk of 4 x 4. Each cell has its own value, so a wrong row, column
    // or chunk shows: cell (3, 3) holds first + 15.
    const auto numbered = [](uint32_t first) {
        std::vector<uint32_t> ids(16);
        for (uint32_t i = 0; i < 16; ++i) ids[i] = first + i;
        return ids;
    };
    const std::string zlibChunk = tmx::chunk(4, 4, 4, 4, tmx::base64(tmx::deflated(tmx::littleEndian(numbered(200)), false)));
    // "bg" reaches left of the editor's origin, "top" above it; the map runs from (-4, -4) to (8, 8).
    writeMap("open.tmx", tmx::infiniteMap(
                             tmx::tileset(1, "tiles.png", 2, 4) +
                             tmx::chunkedLayer("bg", tmx::chunk(-4, 0, 4, 4, tmx::csv(numbered(100))) +
                                                         "<chunk x=\"4\" y=\"4\" width=\"4\" height=\"4\">" +
                                                         tmx::csv(numbered(300)) + "</chunk>") +
                             tmx::group("g", tmx::chunkedLayer("top", tmx::chunk(0, -4, 4, 4, tmx::csv(numbered(1))))) +
                             tmx::chunkedLayer("packed", zlibChunk, "encoding=\"base64\" compression=\"zlib\"") +
                             tmx::chunkedLayer("none", "")));
    TiledMap* map = TiledMap::create("maps/open.tmx");
    ASSERT_NE(map, nullptr);
    // The chunks of all layers together span -4 to 8 on both axes, which makes 12 x 12 tiles, or
    // 12 * 32 = 384 points a side. No single layer covers that alone.
    EXPECT_EQ(map->getMapSize(), pf::IntSize(12, 12));
    EXPECT_EQ(map->getTileOrigin(), pf::IntPoint(-4, -4));
    EXPECT_EQ(map->getContentSize(), pf::Size(384, 384));
    EXPECT_EQ(logLinesAbout("maps/open.tmx"),
              std::vector<std::string>{"map maps/open.tmx: infinite, its tile (0, 0) is the editor's (-4, -4)"});
    // (x, y) in the editor's coordinates.
    const auto gidAt = [&](const char* layer, int x, int y) {
        return map->getLayer(layer)->getTileGidAt(x + 4, y + 4);
    };
    EXPECT_EQ(gidAt("bg", -4, 0), 100u);
    EXPECT_EQ(gidAt("bg", -1, 3), 115u);
    EXPECT_EQ(gidAt("bg", 4, 4), 300u) << "a later chunk of the layer";
    EXPECT_EQ(gidAt("bg", 0, 0), 0u) << "between chunks";
    EXPECT_EQ(gidAt("top", 0, -4), 1u);
    EXPECT_EQ(gidAt("top", 3, -1), 16u);
    EXPECT_EQ(gidAt("packed", 7, 7), 215u);
    // A layer without chunks still gets the full size of 12 * 12 = 144 empty cells, so the same
    // coordinates work in each layer.
    EXPECT_EQ(tilesOf(*map->getLayer("none")), std::vector<uint32_t>(144, 0));
    for (pf::Node* child : map->getChildren()) {
        EXPECT_EQ(dynamic_cast<TileLayer*>(child)->getLayerSize(), pf::IntSize(12, 12));
    }

    // Painted right of and below the origin only: tile coordinates are the editor's.
    pf::Log::clear();
    writeMap("right.tmx", tmx::infiniteMap(tmx::chunkedLayer("bg", tmx::chunk(4, 0, 4, 4, tmx::csv(numbered(1))))));
    map = TiledMap::create("maps/right.tmx");
    ASSERT_NE(map, nullptr);
    // The chunk starts at x = 4, but the map begins at 0 and is 4 + 4 = 8 wide. The origin moves
    // only for tiles at negative coordinates, and as nothing is shifted here, nothing is logged.
    EXPECT_EQ(map->getMapSize(), pf::IntSize(8, 4));
    EXPECT_EQ(map->getTileOrigin(), pf::IntPoint(0, 0));
    EXPECT_EQ(map->getLayer("bg")->getTileGidAt(4, 0), 1u);
    EXPECT_EQ(map->getLayer("bg")->getTileGidAt(0, 0), 0u);
    EXPECT_TRUE(pf::Log::lines().empty());
}

TEST_F(TiledMapTest, FeaturesDrawnWithoutAreLoggedOncePerMap) {
    const std::string ground = tmx::layer("ground", 2, 2, tmx::data({1, 2, 1, 2}, Encoding::Csv));
    const std::string tiles = tmx::tileset(1, "tiles.png", 2, 4);
    // Two animated tiles in one tileset. Together with the two tinted layers and the parallax
    // values on both a group and its layer, they show that a feature used twice is noted once.
    const std::string animations =
        "<tile id=\"0\"><animation><frame tileid=\"1\" duration=\"100\"/><frame tileid=\"0\" duration=\"100\"/>"
        "</animation></tile><tile id=\"1\"><animation><frame tileid=\"0\" duration=\"50\"/></animation></tile>";
    const struct {
        const char* file;
        std::string text;
        const char* line;
    } cases[] = {
        {"animated.tmx", tmx::map(2, 2, tmx::tileset(1, "tiles.png", 2, 4, animations) + ground), "tile animations are not played"},
        {"parallax.tmx", tmx::map(2, 2, tiles + tmx::group("far", tmx::layer("a", 2, 2, tmx::data({1, 1, 1, 1}, Encoding::Csv), " parallaxx=\"0.5\""), " parallaxy=\"0.8\"")), "parallax scrolling is not applied"},
        {"tint.tmx", tmx::map(2, 2, tiles + tmx::layer("a", 2, 2, tmx::data({1, 1, 1, 1}, Encoding::Csv), " tintcolor=\"#ff8040\"") + tmx::layer("b", 2, 2, tmx::data({1, 1, 1, 1}, Encoding::Csv), " tintcolor=\"#ff8040\"")), "layer tint colours are not applied"},
        {"background.tmx", tmx::map(2, 2, tiles + ground, " backgroundcolor=\"#203040\""), "the background colour is not drawn"},
        {"leftup.tmx", replaced(tmx::map(2, 2, tiles + ground), "right-down", "left-up"), "tiles are drawn in the order right-down, not left-up"},
        {"fitted.tmx", tmx::map(2, 2, replaced(tiles, "columns", "tilerendersize=\"grid\" fillmode=\"preserve-aspect-fit\" columns") + ground), "tiles are drawn at their own size, not fitted to the grid"},
    };
    for (const auto& c : cases) {
        pf::Log::clear();
        writeMap(c.file, c.text);
        const std::string name = std::string("maps/") + c.file;
        ASSERT_NE(TiledMap::create(name), nullptr) << c.file;
        // Compares the complete log, so a second note or a different wording fails. The map has to
        // load all the same.
        EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"map " + name + ": " + c.line}) << c.file;
    }
}

TEST_F(TiledMapTest, ImageCollectionsKeepTheirIdsAndPropertiesWhenTilesWereDeleted) {
    writePackagedPng("maps/things/stone.png", Image::filled(32, 32, {1, 1, 1, 255}));
    writePackagedPng("maps/things/sheet.png", Image::filled(64, 48, {2, 2, 2, 255}));
    // Ids 1 and 3 were deleted in the editor; tile 4 is a part of a sheet.
    fixtures::writeText(
        packaged("maps/things/things.tsx"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.10\" name=\"things\" tilewidth=\"64\" "
        "tileheight=\"48\" tilecount=\"3\" columns=\"0\"><grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>"
        "<tile id=\"0\"><properties><property name=\"footsteps\" value=\"音:stone\"/></properties>"
        "<image source=\"stone.png\" width=\"32\" height=\"32\"/></tile>"
        "<tile id=\"2\"><image source=\"sheet.png\" width=\"64\" height=\"48\"/></tile>"
        "<tile id=\"4\" x=\"32\" y=\"16\" width=\"16\" height=\"32\"><image source=\"sheet.png\" width=\"64\" "
        "height=\"48\"/></tile></tileset>\n");
    // The collection starts at 3 with local ids 0, 2 and 4, so its last tile is id 7. Its
    // tilecount of 3 would end it at 5: what belongs to it has to follow from the ids present and
    // not from their number.
    writeMap("collection.tmx",
             tmx::map(2, 1, "<tileset firstgid=\"3\" source=\"things/things.tsx\"/>" + tmx::tileset(8, "tiles.png", 2, 4) +
                                tmx::layer("ground", 2, 1, tmx::data({3, 8}, Encoding::Csv))));
    TiledMap* map = TiledMap::create("maps/collection.tmx");
    ASSERT_NE(map, nullptr);
    // The streamed front() is evaluated only when the check fails, and then there is a line to
    // show; with an empty log it is not reached.
    EXPECT_TRUE(pf::Log::lines().empty()) << pf::Log::lines().front();
    ASSERT_NE(map->getPropertiesForGid(3), nullptr);
    EXPECT_EQ(map->getPropertiesForGid(3)->at("footsteps"), "音:stone");
    EXPECT_EQ(map->getPropertiesForGid(7), nullptr);
    EXPECT_EQ(map->getPropertiesForGid(8), nullptr) << "the next tileset's first tile, which has none";
    EXPECT_EQ(map->getLayer("ground")->getTileGidAt(1, 0), 8u);
}

TEST_F(TiledMapTest, TwoLoadsOfOneFileAreIndependent) {
    // Changing one map must not show in the other, so layers may not be shared between two loads
    // of the same file.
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
    // Taken before the first sprite is asked for, to show later that sprites are made on demand
    // and that a query without a result adds nothing.
    const size_t children = layer->getChildrenCount();

    pf::Sprite* tile = layer->getTileAt(1, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(layer->getTileAt(1, 0), tile) << "made once";
    EXPECT_EQ(tile->getParent(), layer);
    EXPECT_EQ(tile->getContentSize(), pf::Size(32, 32));
    // The cell's centre is x = 1.5 * 32 = 48. Rows count from the top but points from the bottom,
    // so row 0 of the 64 high layer is centred at 64 - 16 = 48.
    EXPECT_EQ(tile->getPosition(), pf::Vec2(48, 48)) << "column 1 of the top row, from the bottom-left corner";
    EXPECT_EQ(tile->getAnchorPoint(), pf::Vec2(0.5f, 0.5f));
    EXPECT_EQ(tile->getTexture(), layer->getTileAt(2, 0)->getTexture()) << "the tileset's picture";

    const struct {
        int x, y;
        const char* why;
    } none[] = {{0, 0, "an empty cell"},   {1, 1, "an empty cell"}, {0, 1, "a tileset without a picture"},
                {2, 1, "a tileset without a picture"}, {3, 0, "outside"}, {0, 2, "outside"}, {-1, 0, "outside"}};
    for (const auto& cell : none) EXPECT_EQ(layer->getTileAt(cell.x, cell.y), nullptr) << cell.x << "," << cell.y << " " << cell.why;
    // Two more children, from cells (1, 0) and (2, 0). The repeated call for the first one and the
    // seven failing ones left nothing behind.
    EXPECT_EQ(layer->getChildrenCount(), children + 2) << "only the two cells asked for";
}

TEST_F(TiledMapTest, OtherTileSizesLoadWithALogLine) {
    // Both cells are empty and there is no tileset, so the tile size alone causes the log line.
    // The map's size follows from its own tiles: 2 * 16 = 32 by 16.
    writeMap("small.tmx", tmx::map(2, 1, tmx::layer("bg", 2, 1, tmx::data({0, 0}, Encoding::Csv)), "", 16));
    TiledMap* map = TiledMap::create("maps/small.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getContentSize(), pf::Size(32, 16));
    EXPECT_EQ(logLinesAbout("maps/small.tmx").size(), 1u);
    EXPECT_TRUE(pf::Log::contains("16x16"));
}

// ---- tilesets and properties ----

TEST_F(TiledMapTest, TilesetsByFirstIdWithPropertiesAsText) {
    // One property of each type. The values are kept as the text of the file, so "-3" and "true"
    // are not converted, and a value written as the element's content counts like one in the
    // attribute, line break included.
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
    // The picture is named relative to the folder of the TSX file, and the TSX relative to that of
    // the map. An empty log after loading shows that both were found; a path taken from the wrong
    // folder would be logged as missing.
    writePackagedPng("shared/tilesets/img/outer.png", Image::filled(64, 64, {1, 2, 3, 255}));
    fixtures::writeText(packaged("shared/tilesets/outer.tsx"), outerTsx);
    writeMap("two.tmx", tmx::map(3, 2, tmx::tileset(1, "tiles.png", 2, 4, innerTiles) +
                                           "<tileset firstgid=\"5\" source=\"../shared/tilesets/outer.tsx\"/>" +
                                           tmx::layer("ground", 3, 2, tmx::data(kTiles, Encoding::Csv))));
    TiledMap* map = TiledMap::create("maps/two.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(pf::Log::lines().empty()) << pf::Log::lines().front();

    // Id 2 is local tile 1 of the tileset that starts at 1, and likewise id 8 is local tile 3 of
    // the one that starts at 5.
    const TileProperties* grass = map->getPropertiesForGid(2);
    ASSERT_NE(grass, nullptr);
    EXPECT_EQ(*grass, (TileProperties{{"footsteps", "音:step_grass.ogg$速さ:6"},
                                      {"event_1", "#フラグ:草=1"},
                                      {"solid", "true"},
                                      {"depth", "-3"},
                                      {"speed", "0.75"},
                                      {"tint", "#ff102030"},
                                      {"note", "line one\nline two"}}));
    // The same pointer comes back, so the flipped id leads to the same stored properties and not
    // to a copy.
    EXPECT_EQ(map->getPropertiesForGid(2 | kFlipH), grass) << "flip bits do not count";
    ASSERT_NE(map->getPropertiesForGid(8), nullptr) << "local id 3 of the tileset starting at 5";
    EXPECT_EQ(map->getPropertiesForGid(8)->at("event_1"), "#メッセージ:");

    const struct {
        uint32_t gid;
        const char* why;
    } none[] = {{0, "no tile"}, {1, "a tile without properties"}, {3, "a tile element without properties"},
                {5, "first tile of the second tileset"}, {9, "beyond every tileset"}, {1000, "far beyond"}};
    // A tile without properties and an id without a tile both give null, so a caller needs just
    // one check. Ids past the last tileset must not be counted as tiles of it.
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
    // The ids stay in the layer even though nothing can be drawn for them.
    EXPECT_EQ(map->getLayer("ground")->getTileGidAt(1, 0), 1u) << "ids are kept";
    EXPECT_NE(map->getPropertiesForGid(1), nullptr) << "a tileset without its image keeps its properties";
    // The TSX that would hold the properties could not be read, so its ids have none; the tileset
    // before it is not affected.
    EXPECT_EQ(map->getPropertiesForGid(5), nullptr);
}

// ---- the sample content ----

TEST(SampleMap, VillageHasItsLayersAndTileProperties) {
    // Reads the content that is committed with the tests instead of files written here, which is
    // why there is no fixture: the package is set up and released by hand, and the pool frees the
    // map.
    fixtures::usePackageUnder(fixtures::committedContentRoot());
    pf::ScopedAutoreleasePool pool;
    TiledMap* map = TiledMap::create("maps/village.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMapSize(), pf::IntSize(30, 20));
    EXPECT_EQ(map->getTileSize(), pf::IntSize(32, 32));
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
                // Empty cells have id 0, for which there are no properties, so they end here like
                // tiles without any.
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
    // The cache outlives this test, and without this the village's textures would still be there
    // for the next one.
    pf::TextureCache::instance().removeAllTextures();
    fixtures::releasePackage();
}

}  // namespace
