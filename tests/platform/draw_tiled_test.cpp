// Drawing of tile layers: texels in their cells from the right tileset, Tiled's flips, hidden
// layers and layer opacity, and what the editor adds: image collections, overlapping tiles,
// offsets, groups, the transparent colour, infinite maps, image layers (pixel tests); tiles that cannot be drawn
// and the draw calls of a layer (recorded); and the sample map in a capture.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/RecordingRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/tiled/TiledMap.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/platform/TmxFixtures.h"

using fixtures::Image;
using fixtures::near;
using fixtures::tmx::Encoding;
using pf::Color4B;
using pf::TiledMap;

namespace tmx = fixtures::tmx;

namespace {

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255}, kYellow{255, 255, 0, 255}, kOrange{255, 128, 0, 255}, kCyan{0, 255, 255, 255},
    kMagenta{255, 0, 255, 255};

// "quarters.png", 2 x 2 tiles: tile 0 in quarters (top-left red, top-right green, bottom-left
// blue, bottom-right white), tile 1 yellow, tiles 2 and 3 white.
Image quartersTileset() {
    return Image::make(64, 64, [](int x, int y) {
        if (x >= 32 || y >= 32) return y < 32 ? kYellow : kWhite;
        const bool right = x >= 16, bottom = y >= 16;
        return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
    });
}

// "spaced.png": two tiles, orange and cyan, with a 1-pixel margin and 2 pixels between them, the
// margin and the gap magenta, so a tile cut from the wrong place shows magenta at its edges.
Image spacedTileset() {
    return Image::make(1 + 32 + 2 + 32 + 1, 34, [](int x, int y) {
        if (y < 1 || y > 32) return kMagenta;
        if (x >= 1 && x <= 32) return kOrange;
        if (x >= 35 && x <= 66) return kCyan;
        return kMagenta;
    });
}

std::string spacedTilesetElement(uint32_t firstGid) {
    return "<tileset firstgid=\"" + std::to_string(firstGid) +
           "\" name=\"spaced\" tilewidth=\"32\" tileheight=\"32\" spacing=\"2\" margin=\"1\" tilecount=\"2\" "
           "columns=\"2\"><image source=\"spaced.png\" width=\"68\" height=\"34\"/></tileset>";
}

class TileDrawing : public fixtures::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        writePackagedPng("maps/quarters.png", quartersTileset());
        writePackagedPng("maps/spaced.png", spacedTileset());
    }

    // The map file of that text, loaded and shown at the scene's origin.
    TiledMap* show(const std::string& text) {
        fixtures::writeText(packaged("maps/drawn.tmx"), text);
        TiledMap* map = TiledMap::create("maps/drawn.tmx");
        if (map) scene->addChild(map);
        return map;
    }
};

using fixtures::replaced;

// Tile (x, y) of a map `rows` tiles high covers scene x from 32x and y from 32 (rows - 1 - y).
Color4B texelOfCell(const pf::Image& frame, int rows, int x, int y, float inX, float inY) {
    return frame.at(int(32 * x + inX), frame.height - 1 - int(32 * (rows - 1 - y) + (32 - inY)));
}

TEST_F(TileDrawing, TilesShowInTheirCellsFromTheirTilesets) {
    // Rows from the top: quarters, nothing, cyan / orange, yellow, quarters.
    ASSERT_NE(show(tmx::map(3, 2, tmx::tileset(1, "quarters.png", 2, 4) + spacedTilesetElement(5) +
                                      tmx::layer("ground", 3, 2, tmx::data({1, 0, 6, 5, 2, 1}, Encoding::Csv)))),
              nullptr);
    const pf::Image frame = drawFrame();
    // (inX, inY): pixels into the cell from its top-left corner.
    const struct {
        int x, y;
        float inX, inY;
        Color4B expected;
    } points[] = {
        {0, 0, 8, 8, kRed},     {0, 0, 24, 8, kGreen},  {0, 0, 8, 24, kBlue},   {0, 0, 24, 24, kWhite},
        {1, 0, 16, 16, kBlack}, {2, 0, 0.5f, 0.5f, kCyan}, {2, 0, 31.5f, 31.5f, kCyan},
        {0, 1, 0.5f, 0.5f, kOrange}, {0, 1, 31.5f, 31.5f, kOrange}, {1, 1, 16, 16, kYellow},
        {2, 1, 8, 8, kRed},     {2, 1, 24, 24, kWhite},
    };
    for (const auto& p : points) {
        EXPECT_TRUE(near(texelOfCell(frame, 2, p.x, p.y, p.inX, p.inY), p.expected))
            << "tile " << p.x << "," << p.y << " at " << p.inX << "," << p.inY;
    }
    EXPECT_TRUE(near(at(frame, 100, 16), kBlack)) << "right of the map";
    EXPECT_TRUE(near(at(frame, 16, 70), kBlack)) << "above the map";
}

TEST_F(TileDrawing, FlipsAsTiledDefinesThem) {
    // The quarters tile R G / B W under each flip; the diagonal flip swaps x and y first.
    const struct {
        const char* name;
        uint32_t flips;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {"none", 0, kRed, kGreen, kBlue, kWhite},
        {"horizontal", tmx::kFlipH, kGreen, kRed, kWhite, kBlue},
        {"vertical", tmx::kFlipV, kBlue, kWhite, kRed, kGreen},
        {"diagonal", tmx::kFlipD, kRed, kBlue, kGreen, kWhite},
        {"turned clockwise", tmx::kFlipH | tmx::kFlipD, kBlue, kRed, kWhite, kGreen},
        {"turned anticlockwise", tmx::kFlipV | tmx::kFlipD, kGreen, kWhite, kRed, kBlue},
        {"half turn", tmx::kFlipH | tmx::kFlipV, kWhite, kBlue, kGreen, kRed},
        {"all three", tmx::kFlipH | tmx::kFlipV | tmx::kFlipD, kWhite, kGreen, kBlue, kRed},
    };
    std::vector<uint32_t> row;
    for (const auto& c : cases) row.push_back(1 | c.flips);
    for (const Encoding encoding : {Encoding::Csv, Encoding::Zlib, Encoding::Zstd}) {
        TiledMap* map = show(tmx::map(8, 1, tmx::tileset(1, "quarters.png", 2, 4) +
                                                tmx::layer("ground", 8, 1, tmx::data(row, encoding))));
        ASSERT_NE(map, nullptr);
        const pf::Image frame = drawFrame();
        for (int i = 0; i < 8; ++i) {
            const auto& c = cases[i];
            EXPECT_TRUE(near(texelOfCell(frame, 1, i, 0, 8, 8), c.topLeft)) << c.name;
            EXPECT_TRUE(near(texelOfCell(frame, 1, i, 0, 24, 8), c.topRight)) << c.name;
            EXPECT_TRUE(near(texelOfCell(frame, 1, i, 0, 8, 24), c.bottomLeft)) << c.name;
            EXPECT_TRUE(near(texelOfCell(frame, 1, i, 0, 24, 24), c.bottomRight)) << c.name;
        }
        map->removeFromParent();
    }
}

TEST_F(TileDrawing, HiddenLayersDrawNothingAndOpacityBlends) {
    // White "bg" under red "top" at half opacity (from the file) and an orange layer hidden in it.
    TiledMap* map = show(tmx::map(
        1, 1,
        tmx::tileset(1, "quarters.png", 2, 4) + spacedTilesetElement(5) +
            tmx::layer("bg", 1, 1, tmx::data({3}, Encoding::Csv)) +
            tmx::layer("top", 1, 1, tmx::data({1}, Encoding::Csv), " opacity=\"0.5\"") +
            tmx::layer("hidden", 1, 1, tmx::data({5}, Encoding::Csv), " visible=\"0\"")));
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(near(texelOfCell(drawFrame(), 1, 0, 0, 8, 8), {255, 128, 128, 255})) << "half red over white";

    map->getLayer("top")->setOpacity(255);
    EXPECT_TRUE(near(texelOfCell(drawFrame(), 1, 0, 0, 8, 8), kRed));
    map->getLayer("top")->setVisible(false);
    EXPECT_TRUE(near(texelOfCell(drawFrame(), 1, 0, 0, 8, 8), kWhite));
    map->getLayer("hidden")->setVisible(true);
    EXPECT_TRUE(near(texelOfCell(drawFrame(), 1, 0, 0, 8, 8), kOrange));
    map->getLayer("hidden")->setOpacity(0);
    EXPECT_TRUE(near(texelOfCell(drawFrame(), 1, 0, 0, 8, 8), kWhite));
}

TEST_F(TileDrawing, ACellSpriteShowsItsOwnLooksInPlaceOfTheCell) {
    // Three quarters tiles (the last flipped horizontally: G R / W B) and a yellow one.
    TiledMap* map = show(tmx::map(4, 1, tmx::tileset(1, "quarters.png", 2, 4) +
                                            tmx::layer("ground", 4, 1,
                                                       tmx::data({1, 2, 1 | tmx::kFlipH, 1}, Encoding::Csv))));
    ASSERT_NE(map, nullptr);
    pf::TileLayer* layer = map->getLayer("ground");
    layer->getTileAt(0, 0)->setVisible(false);
    pf::Sprite* yellow = layer->getTileAt(1, 0);
    yellow->setColor({255, 0, 255});
    yellow->setOpacity(128);
    layer->getTileAt(2, 0)->setScale(0.5f);
    ASSERT_NE(layer->getTileAt(3, 0), nullptr);  // asked for and left as it is

    pf::Image frame = drawFrame();
    EXPECT_TRUE(near(texelOfCell(frame, 1, 0, 0, 16, 16), kBlack)) << "hidden, and no quad of the layer under it";
    EXPECT_TRUE(near(texelOfCell(frame, 1, 1, 0, 16, 16), {128, 0, 0, 255})) << "yellow tinted magenta, half opaque";
    EXPECT_TRUE(near(texelOfCell(frame, 1, 2, 0, 4, 4), kBlack)) << "shrunk around its centre";
    EXPECT_TRUE(near(texelOfCell(frame, 1, 2, 0, 12, 12), kGreen)) << "the flip kept";
    EXPECT_TRUE(near(texelOfCell(frame, 1, 2, 0, 20, 20), kBlue));
    EXPECT_TRUE(near(texelOfCell(frame, 1, 3, 0, 8, 8), kRed)) << "an untouched sprite looks like its tile";
    EXPECT_TRUE(near(texelOfCell(frame, 1, 3, 0, 24, 24), kWhite));

    layer->setOpacity(0);
    EXPECT_TRUE(near(texelOfCell(drawFrame(), 1, 3, 0, 8, 8), kBlack)) << "the layer's opacity reaches its sprites";
}

// ---- what the editor adds: pictures of their own, offsets, groups, colour keys, chunks ----

// An image collection: a stone, a tree twice the cell's height (green crown over a blue trunk),
// the right half of a red / white sheet, and an id the editor deleted.
std::string collectionTileset(uint32_t firstGid) {
    return "<tileset firstgid=\"" + std::to_string(firstGid) +
           "\" name=\"things\" tilewidth=\"32\" tileheight=\"64\" tilecount=\"3\" columns=\"0\">"
           "<grid orientation=\"orthogonal\" width=\"1\" height=\"1\"/>"
           "<tile id=\"0\"><image source=\"stone.png\" width=\"32\" height=\"32\"/></tile>"
           "<tile id=\"2\"><image source=\"tree.png\" width=\"32\" height=\"64\"/></tile>"
           "<tile id=\"5\" x=\"32\" y=\"0\" width=\"32\" height=\"32\"><image source=\"sheet.png\" width=\"64\" "
           "height=\"32\"/></tile></tileset>";
}

TEST_F(TileDrawing, ImageCollectionTilesStandOnTheirCellsAtTheirOwnSize) {
    writePackagedPng("maps/stone.png", Image::filled(32, 32, kYellow));
    writePackagedPng("maps/tree.png", Image::make(32, 64, [](int, int y) { return y < 32 ? kGreen : kBlue; }));
    writePackagedPng("maps/sheet.png", Image::make(64, 32, [](int x, int) { return x < 32 ? kRed : kWhite; }));
    // The bottom row: the stone, the tree, the sheet's half and the deleted id.
    ASSERT_NE(show(tmx::map(4, 2, collectionTileset(1) +
                                      tmx::layer("ground", 4, 2, tmx::data({0, 0, 0, 0, 1, 3, 6, 2}, Encoding::Csv)))),
              nullptr);
    const pf::Image frame = drawFrame();
    pf::writePng(testenv::binaryDir() + "/tiled_image_collection.png", frame);
    const struct {
        int x, y;
        Color4B expected;
        const char* what;
    } cells[] = {
        {0, 1, kYellow, "the stone"},   {1, 1, kBlue, "the trunk in its cell"}, {1, 0, kGreen, "the crown above it"},
        {2, 1, kWhite, "the sheet's right half"}, {3, 1, kBlack, "a deleted id"}, {0, 0, kBlack, "nothing"},
    };
    for (const auto& c : cells) {
        for (const auto& in : {std::pair{0.5f, 0.5f}, std::pair{16.0f, 16.0f}, std::pair{31.5f, 31.5f}}) {
            EXPECT_TRUE(near(texelOfCell(frame, 2, c.x, c.y, in.first, in.second), c.expected))
                << c.what << " at " << in.first << "," << in.second;
        }
    }
}

TEST_F(TileDrawing, TilesReachingOutOfTheirCellsOverlapInTheEditorsOrder) {
    writePackagedPng("maps/stone.png", Image::filled(32, 32, kYellow));
    writePackagedPng("maps/tree.png", Image::make(32, 64, [](int, int y) { return y < 32 ? kGreen : kBlue; }));
    // The editor draws rows from the top, each from the left, so a later tile covers an earlier
    // one: the lower tree's crown covers the stone above it, and the last stone covers the trunk
    // of the tree lying on its side (green left, blue right) to its left.
    ASSERT_NE(show(tmx::map(3, 2, collectionTileset(1) +
                                      tmx::layer("ground", 3, 2,
                                                 tmx::data({3, 1, 0, 1, 3, 0}, Encoding::Csv)))),
              nullptr);
    const pf::Image upright = drawFrame();
    EXPECT_TRUE(near(texelOfCell(upright, 2, 1, 0, 16, 16), kGreen)) << "the lower tree over the stone above";
    EXPECT_TRUE(near(texelOfCell(upright, 2, 0, 0, 16, 16), kBlue)) << "the upper tree's trunk";
    EXPECT_TRUE(near(texelOfCell(upright, 2, 0, 1, 16, 16), kYellow));

    scene->removeAllChildren();
    ASSERT_NE(show(tmx::map(3, 1, collectionTileset(1) +
                                      tmx::layer("ground", 3, 1, tmx::data({1, 3 | tmx::kFlipD, 1}, Encoding::Csv)))),
              nullptr);
    const pf::Image turned = drawFrame();
    EXPECT_TRUE(near(texelOfCell(turned, 1, 0, 0, 16, 16), kYellow));
    EXPECT_TRUE(near(texelOfCell(turned, 1, 1, 0, 16, 16), kGreen)) << "the tree's crown in its own cell";
    EXPECT_TRUE(near(texelOfCell(turned, 1, 2, 0, 16, 16), kYellow)) << "the later stone over the trunk";
}

TEST_F(TileDrawing, OffsetsMoveTilesAsInTheEditor) {
    // The yellow tile in the top-left cell of a 3 x 3 map, moved (dx, dy) editor pixels (y down).
    const std::string yellow = tmx::data({2, 0, 0, 0, 0, 0, 0, 0, 0}, Encoding::Csv);
    const std::string offsetTileset =
        replaced(tmx::tileset(1, "quarters.png", 2, 4), "<image", "<tileoffset x=\"8\" y=\"16\"/><image");
    const struct {
        const char* name;
        std::string text;
        int dx, dy;
    } cases[] = {
        {"tileset", tmx::map(3, 3, offsetTileset + tmx::layer("bg", 3, 3, yellow)), 8, 16},
        {"layer", tmx::map(3, 3, tmx::tileset(1, "quarters.png", 2, 4) +
                                     tmx::layer("bg", 3, 3, yellow, " offsetx=\"16\" offsety=\"8\"")), 16, 8},
        {"group, layer and tileset",
         tmx::map(3, 3, offsetTileset + tmx::group("g", tmx::layer("bg", 3, 3, yellow, " offsety=\"-8\""), " offsetx=\"24\"")),
         32, 8},
    };
    for (const auto& c : cases) {
        TiledMap* map = show(c.text);
        ASSERT_NE(map, nullptr) << c.name;
        const pf::Image frame = drawFrame();
        // Editor pixel (x, y) from the map's top-left corner.
        const auto editorPixel = [&](float x, float y) { return at(frame, x, 96 - y); };
        EXPECT_TRUE(near(editorPixel(c.dx + 0.5f, c.dy + 0.5f), kYellow)) << c.name;
        EXPECT_TRUE(near(editorPixel(c.dx + 31.5f, c.dy + 31.5f), kYellow)) << c.name;
        EXPECT_TRUE(near(editorPixel(c.dx - 1.5f, c.dy + 16), kBlack)) << c.name << ": left of the tile";
        EXPECT_TRUE(near(editorPixel(c.dx + 16, c.dy - 1.5f), kBlack)) << c.name << ": above the tile";
        EXPECT_TRUE(near(editorPixel(c.dx + 32.5f, c.dy + 16), kBlack)) << c.name << ": right of the tile";
        map->removeFromParent();
    }
}

TEST_F(TileDrawing, GroupOpacityAndVisibilityApplyToTheLayersInside) {
    // White ground; red over the left cell in a half-opaque group, red at half opacity over the
    // right cell in another, and an orange layer in a hidden group over both.
    const std::string white = tmx::layer("bg", 2, 1, tmx::data({4, 4}, Encoding::Csv));
    ASSERT_NE(show(tmx::map(2, 1, tmx::tileset(1, "quarters.png", 2, 4) + spacedTilesetElement(5) + white +
                                      tmx::group("half", tmx::layer("left", 2, 1, tmx::data({1, 0}, Encoding::Csv)),
                                                 " opacity=\"0.5\"") +
                                      tmx::group("quarter", tmx::layer("right", 2, 1, tmx::data({0, 1}, Encoding::Csv),
                                                                       " opacity=\"0.5\""),
                                                 " opacity=\"0.5\"") +
                                      tmx::group("hidden", tmx::layer("orange", 2, 1, tmx::data({5, 5}, Encoding::Csv)),
                                                 " visible=\"0\""))),
              nullptr);
    const pf::Image frame = drawFrame();
    EXPECT_TRUE(near(texelOfCell(frame, 1, 0, 0, 8, 8), {255, 128, 128, 255})) << "half red over white";
    EXPECT_TRUE(near(texelOfCell(frame, 1, 1, 0, 8, 8), {255, 191, 191, 255})) << "a quarter red over white";
}

TEST_F(TileDrawing, TheTransparentColourShowsWhatLiesBelow) {
    // Magenta around a red square; keyed in the left tileset, not in the right one.
    writePackagedPng("maps/keyed.png", Image::make(32, 32, [](int x, int y) {
        return x >= 8 && x < 24 && y >= 8 && y < 24 ? kRed : kMagenta;
    }));
    const std::string keyedTileset =
        "<tileset firstgid=\"10\" name=\"keyed\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"1\" columns=\"1\">"
        "<image source=\"keyed.png\" trans=\"ff00ff\" width=\"32\" height=\"32\"/></tileset>";
    const std::string plainTileset = replaced(replaced(keyedTileset, " trans=\"ff00ff\"", ""), "\"10\"", "\"11\"");
    ASSERT_NE(show(tmx::map(2, 1, tmx::tileset(1, "quarters.png", 2, 4) + keyedTileset + plainTileset +
                                      tmx::layer("bg", 2, 1, tmx::data({4, 4}, Encoding::Csv)) +
                                      tmx::layer("top", 2, 1, tmx::data({10, 11}, Encoding::Csv)))),
              nullptr);
    const pf::Image frame = drawFrame();
    EXPECT_TRUE(near(texelOfCell(frame, 1, 0, 0, 2, 2), kWhite)) << "the keyed colour lets the ground show";
    EXPECT_TRUE(near(texelOfCell(frame, 1, 0, 0, 16, 16), kRed));
    EXPECT_TRUE(near(texelOfCell(frame, 1, 1, 0, 2, 2), kMagenta)) << "the same picture without a key";
    EXPECT_TRUE(pf::TextureCache::instance().getTextureForName("maps/keyed.png")->pixelAt(2, 2) == kMagenta)
        << "the shared picture keeps its colour";
}

TEST_F(TileDrawing, InfiniteMapsDrawTheirChunksInPlace) {
    // Chunks at x = -2 and x = 0 of the editor: quarters, yellow, then white.
    ASSERT_NE(show(tmx::infiniteMap(tmx::tileset(1, "quarters.png", 2, 4) +
                                    tmx::chunkedLayer("bg", tmx::chunk(0, 0, 1, 1, "4") + tmx::chunk(-2, 0, 2, 1, "1,2")))),
              nullptr);
    const pf::Image frame = drawFrame();
    EXPECT_TRUE(near(texelOfCell(frame, 1, 0, 0, 8, 8), kRed));
    EXPECT_TRUE(near(texelOfCell(frame, 1, 0, 0, 24, 24), kWhite));
    EXPECT_TRUE(near(texelOfCell(frame, 1, 1, 0, 16, 16), kYellow));
    EXPECT_TRUE(near(texelOfCell(frame, 1, 2, 0, 8, 8), kWhite));
    EXPECT_TRUE(near(texelOfCell(frame, 1, 3, 0, 8, 8), kBlack)) << "right of the map";
}

TEST_F(TileDrawing, TwoTilesetsWithAGapAndALayerOfOnlyFlippedTiles) {
    // The quarters from id 1 (ids 1-4), the spaced pair from id 10: ids 5 to 9 belong to none.
    ASSERT_NE(show(tmx::map(4, 1, tmx::tileset(1, "quarters.png", 2, 4) + spacedTilesetElement(10) +
                                      tmx::layer("flipped", 4, 1,
                                                 tmx::data({1 | tmx::kFlipH, 7 | tmx::kFlipV,
                                                            10 | tmx::kFlipH | tmx::kFlipV | tmx::kFlipD,
                                                            11 | tmx::kFlipD},
                                                           Encoding::Zlib)))),
              nullptr);
    const pf::Image frame = drawFrame();
    EXPECT_TRUE(near(texelOfCell(frame, 1, 0, 0, 8, 8), kGreen)) << "the quarters mirrored";
    EXPECT_TRUE(near(texelOfCell(frame, 1, 0, 0, 8, 24), kWhite));
    EXPECT_TRUE(near(texelOfCell(frame, 1, 1, 0, 16, 16), kBlack)) << "an id in the gap";
    for (const auto& in : {std::pair{0.5f, 0.5f}, std::pair{31.5f, 31.5f}, std::pair{0.5f, 31.5f}}) {
        EXPECT_TRUE(near(texelOfCell(frame, 1, 2, 0, in.first, in.second), kOrange)) << "the first of the pair";
        EXPECT_TRUE(near(texelOfCell(frame, 1, 3, 0, in.first, in.second), kCyan)) << "the second of the pair";
    }
}

// As the editor saves it: a 3 x 2 map whose image layers lie under the ground, over it inside a
// shifted half-opaque group, under a top tile layer, and hidden (by the layer or by its group).
constexpr const char* kImageLayersMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" tiledversion="1.10.2" orientation="orthogonal" renderorder="right-down" width="3" height="2" tilewidth="32" tileheight="32" infinite="0" nextlayerid="8" nextobjectid="1">
 <tileset firstgid="1" name="quarters" tilewidth="32" tileheight="32" tilecount="4" columns="2">
  <image source="quarters.png" width="64" height="64"/>
 </tileset>
 <imagelayer id="1" name="under">
  <image source="under.png" trans="ff00ff" width="64" height="32"/>
 </imagelayer>
 <layer id="2" name="ground" width="3" height="2">
  <data encoding="csv">
0,4,0,
0,0,0
</data>
 </layer>
 <group id="3" name="shifted" offsetx="16" opacity="0.5">
  <imagelayer id="4" name="over" offsetx="24" offsety="8">
   <image source="over.png" width="32" height="32"/>
  </imagelayer>
 </group>
 <layer id="5" name="top" width="3" height="2">
  <data encoding="csv">
0,0,0,
0,1,0
</data>
 </layer>
 <imagelayer id="6" name="hidden" visible="0">
  <image source="cover.png" width="96" height="64"/>
 </imagelayer>
 <group id="7" name="hidden group" visible="0">
  <imagelayer id="8" name="also hidden">
   <image source="cover.png" width="96" height="64"/>
  </imagelayer>
 </group>
</map>
)";

TEST_F(TileDrawing, ImageLayersShowInLayerOrderWithTheirGroupsOffsetOpacityAndColourKey) {
    writePackagedPng("maps/under.png", Image::make(64, 32, [](int x, int) { return x < 16 ? kMagenta : kGreen; }));
    writePackagedPng("maps/over.png", Image::filled(32, 32, kRed));
    writePackagedPng("maps/cover.png", Image::filled(96, 64, kOrange));
    ASSERT_NE(show(kImageLayersMap), nullptr);
    const pf::Image frame = drawFrame();
    // Points of the editor: x to the right and y downwards from the map's top-left corner.
    const auto editorPixel = [&](float x, float y) { return at(frame, x, 64 - y); };
    const struct {
        float x, y;
        Color4B expected;
        const char* what;
    } points[] = {
        {4, 16, kBlack, "the under picture's key colour shows the background"},
        {24, 16, kGreen, "the under picture where no tile lies over it"},
        {36, 16, kWhite, "the ground tile over the under picture, left of the over picture"},
        {44, 20, {255, 128, 128, 255}, "the over picture at the group's half opacity over the ground"},
        {44, 4, kWhite, "above the over picture, which starts 8 points down"},
        {68, 36, {128, 0, 0, 255}, "the over picture at half over the background"},
        {76, 44, kBlack, "right of the over picture, which ends at 16 + 24 + 32"},
        {56, 36, kGreen, "the top tile layer over the over picture"},
        {8, 48, kBlack, "no hidden layer shows"},
    };
    for (const auto& p : points) EXPECT_TRUE(near(editorPixel(p.x, p.y), p.expected)) << p.what;
}

// ---- recorded ----

class RecordedTiles : public fixtures::EngineFilesTest {
protected:
    void SetUp() override {
        EngineFilesTest::SetUp();
        director().reset();
        director().setRenderer(&recorder);
        scene = pf::Scene::create();
        director().runWithScene(scene);
        writePackagedPng("maps/quarters.png", quartersTileset());
        writePackagedPng("maps/spaced.png", spacedTileset());
    }
    void TearDown() override {
        director().reset();
        director().setRenderer(nullptr);
        EngineFilesTest::TearDown();
    }
    static pf::Director& director() { return pf::Director::instance(); }

    // The quad commands and draw calls of one frame of the map of that text.
    std::vector<std::string> drawnCommands(const std::string& text) {
        fixtures::writeText(packaged("maps/recorded.tmx"), text);
        TiledMap* map = TiledMap::create("maps/recorded.tmx");
        if (!map) return {"no map"};
        scene->addChild(map);
        recorder.clear();
        director().stepFrame();
        map->removeFromParent();
        std::vector<std::string> drawn;
        for (const std::string& line : recorder.commands()) {
            if (line.rfind("frame", 0) != 0) drawn.push_back(line);
        }
        return drawn;
    }

    pf::RecordingRenderer recorder;
    pf::Scene* scene = nullptr;
};

TEST_F(RecordedTiles, EachLayerDrawsItsTilesOfOneTilesetInOneCall) {
    // Tiles of the two tilesets alternate along the rows of "mixed".
    const std::vector<uint32_t> mixed = {1, 5, 2, 6, 1 | tmx::kFlipH, 5 | tmx::kFlipD, 3, 6, 0};
    const std::vector<uint32_t> plain = {1, 1, 0, 0, 2, 0, 0, 0, 4};
    EXPECT_EQ(drawnCommands(tmx::map(3, 3, tmx::tileset(1, "quarters.png", 2, 4) + spacedTilesetElement(5) +
                                               tmx::layer("mixed", 3, 3, tmx::data(mixed, Encoding::Csv)) +
                                               tmx::layer("hidden", 3, 3, tmx::data(plain, Encoding::Csv),
                                                          " visible=\"0\"") +
                                               tmx::layer("plain", 3, 3, tmx::data(plain, Encoding::Gzip)))),
              (std::vector<std::string>{
                  "quads mixed texture=quarters.png sampling=nearest program=standard n=4",
                  "quads mixed texture=spaced.png sampling=nearest program=standard n=4",
                  "draw n=4",
                  "quads plain texture=quarters.png sampling=nearest program=standard n=4",
                  "draw n=4",
                  "draw n=4",
              }));
}

TEST_F(RecordedTiles, TilesThatCannotBeDrawnAreLeftOut) {
    // Tiles 1-4 have no image, 5-6 come from spaced.png, 7 and beyond belong to no tileset; the
    // missing .tsx takes the ids from 20 on.
    const std::vector<uint32_t> ids = {1, 7, 5, 4 | tmx::kFlipV, 100, 6, 20, 21 | tmx::kFlipH, 0};
    const std::string body = tmx::tileset(1, "nowhere.png", 2, 4) + spacedTilesetElement(5) +
                             "<tileset firstgid=\"20\" source=\"absent.tsx\"/>";
    EXPECT_EQ(drawnCommands(tmx::map(3, 3, body + tmx::layer("ground", 3, 3, tmx::data(ids, Encoding::Csv)))),
              (std::vector<std::string>{"quads ground texture=spaced.png sampling=nearest program=standard n=2",
                                        "draw n=2"}));
    const std::vector<uint32_t> undrawable = {1, 7, 0, 4, 100, 0, 20, 21, 0};
    EXPECT_EQ(drawnCommands(tmx::map(3, 3, body + tmx::layer("ground", 3, 3, tmx::data(undrawable, Encoding::Csv)))),
              std::vector<std::string>{})
        << "a layer without a drawable tile draws nothing";
}

TEST_F(RecordedTiles, ACellSpriteTakesItsCellsQuadOutOfTheLayersDrawCall) {
    fixtures::writeText(packaged("maps/recorded.tmx"),
                        tmx::map(3, 1, tmx::tileset(1, "quarters.png", 2, 4) +
                                           tmx::layer("ground", 3, 1, tmx::data({1, 2, 3}, Encoding::Csv))));
    TiledMap* map = TiledMap::create("maps/recorded.tmx");
    ASSERT_NE(map, nullptr);
    scene->addChild(map);
    pf::Sprite* tile = map->getLayer("ground")->getTileAt(1, 0);
    ASSERT_NE(tile, nullptr);
    tile->setName("cell");
    const auto frameCommands = [&] {
        recorder.clear();
        director().stepFrame();
        std::vector<std::string> drawn;
        for (const std::string& line : recorder.commands()) {
            if (line.rfind("frame", 0) != 0) drawn.push_back(line);
        }
        return drawn;
    };
    EXPECT_EQ(frameCommands(), (std::vector<std::string>{
                                   "quads ground texture=quarters.png sampling=nearest program=standard n=2",
                                   "quads cell texture=quarters.png sampling=nearest program=standard n=1",
                                   "draw n=3",
                               }))
        << "one call still";
    tile->removeFromParent();
    EXPECT_EQ(frameCommands(), (std::vector<std::string>{
                                   "quads ground texture=quarters.png sampling=nearest program=standard n=3",
                                   "draw n=3",
                               }))
        << "taken off the layer, it no longer stands for the cell";
}

TEST_F(RecordedTiles, PicturesGoToTheRendererTogetherWhereTheOrderDoesNotShow) {
    writePackagedPng("maps/stone.png", Image::filled(32, 32, kYellow));
    writePackagedPng("maps/tree.png", Image::filled(32, 64, kGreen));
    writePackagedPng("maps/sheet.png", Image::filled(64, 32, kRed));
    const auto quadsOf = [&](const std::vector<uint32_t>& ids) {
        std::vector<std::string> quads;
        for (const std::string& line : drawnCommands(tmx::map(3, 3, tmx::tileset(1, "quarters.png", 2, 4) +
                                                                     collectionTileset(11) +
                                                                     tmx::layer("l", 3, 3, tmx::data(ids, Encoding::Csv))))) {
            // "quads l texture=NAME sampling=... program=... n=COUNT" as "texture=NAME n=COUNT"
            if (line.rfind("quads", 0) == 0) {
                quads.push_back(line.substr(8, line.find(" sampling") - 8) + line.substr(line.rfind(" n=")));
            }
        }
        return quads;
    };
    // Stones (11) and parts of the sheet (16) stay in their cells: one call per picture.
    EXPECT_EQ(quadsOf({16, 11, 16, 1, 16, 11, 16, 2, 0}),
              (std::vector<std::string>{"texture=quarters.png n=2", "texture=sheet.png n=4", "texture=stone.png n=2"}));
    // Trees (13) reach into the row above: row by row, so a lower row covers the one above.
    EXPECT_EQ(quadsOf({13, 11, 13, 1, 16, 11, 16, 2, 0}),
              (std::vector<std::string>{"texture=tree.png n=2", "texture=stone.png n=1", "texture=quarters.png n=1",
                                        "texture=sheet.png n=1", "texture=stone.png n=1", "texture=quarters.png n=1",
                                        "texture=sheet.png n=1"}));
    // A tree on its side (13, turned) reaches into the next cell: cell by cell, runs of one picture together.
    EXPECT_EQ(quadsOf({11, 13 | tmx::kFlipD, 11, 11, 11, 1, 1, 2, 0}),
              (std::vector<std::string>{"texture=stone.png n=1", "texture=tree.png n=1", "texture=stone.png n=3",
                                        "texture=quarters.png n=3"}));
}

// ---- the sample map ----

class SampleMapDrawing : public fixtures::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        fixtures::usePackageUnder(fixtures::committedContentRoot());
        writable = root + "writable/";
        std::filesystem::create_directories(writable);
        pf::FileUtils::instance().setWritablePath(writable);
    }
    std::string writable;
};

// The whole map drawn into a render texture of its size, where texture pixel (x, y) is map pixel
// (x, y) from the top-left corner.
TEST_F(SampleMapDrawing, VillageDrawsItsVisibleLayersIntoACapture) {
    TiledMap* map = TiledMap::create("maps/village.tmx");
    ASSERT_NE(map, nullptr);
    const int width = int(map->getContentSize().width), height = int(map->getContentSize().height);
    pf::RenderTexture* capture = pf::RenderTexture::create(width, height);
    ASSERT_NE(capture, nullptr);
    renderer().resetStats();
    capture->begin();
    map->visit();
    capture->end();
    EXPECT_EQ(renderer().stats().drawCalls, 1u) << "\"bg\" and \"obj\" share the one tileset picture";

    const pf::TileLayer* bg = map->getLayer("bg");
    const pf::TileLayer* obj = map->getLayer("obj");
    ASSERT_NE(bg, nullptr);
    ASSERT_NE(obj, nullptr);
    EXPECT_FALSE(map->getLayer("hit")->isVisible()) << "the collision layer stays hidden";
    pf::Texture* tileset = pf::TextureCache::instance().addImage("maps/tilesets/village.png");
    ASSERT_NE(tileset, nullptr);
    // The texel of a tile id at (x, y) inside its 32 x 32 tile of the 8-column picture.
    const auto texel = [&](uint32_t gid, int x, int y) {
        return tileset->pixelAt(int((gid - 1) % 8) * 32 + x, int((gid - 1) / 8) * 32 + y);
    };
    // Cells: the road's crossing, the stone square, the pond, a roof and the door of the elder's
    // house, the well, a tree in the west and the fence over the mud.
    const struct {
        int x, y;
    } cells[] = {{14, 7}, {4, 4}, {22, 14}, {8, 0}, {9, 2}, {12, 4}, {0, 12}, {20, 11}};
    const pf::Texture* pixels = capture->getTexture();
    for (const auto& cell : cells) {
        for (const auto& in : {std::pair{3, 5}, std::pair{16, 16}, std::pair{28, 24}, std::pair{5, 13}}) {
            const uint32_t top = obj->getTileGidAt(cell.x, cell.y);
            Color4B expected = texel(bg->getTileGidAt(cell.x, cell.y), in.first, in.second);
            if (top != 0 && texel(top, in.first, in.second).a == 255) expected = texel(top, in.first, in.second);
            EXPECT_TRUE(near(pixels->pixelAt(cell.x * 32 + in.first, cell.y * 32 + in.second), expected))
                << "cell " << cell.x << "," << cell.y << " at " << in.first << "," << in.second;
        }
    }

    bool written = false;
    std::string path;
    capture->saveToFile("village.png", false, [&](pf::RenderTexture*, bool ok, const std::string& full) {
        written = ok;
        path = full;
    });
    ASSERT_TRUE(written);
    pf::Texture* saved = pf::Texture::createFromFile(path);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getPixelsWide(), width);
    EXPECT_EQ(saved->getPixelsHigh(), height);
    EXPECT_TRUE(near(saved->pixelAt(22 * 32 + 16, 14 * 32 + 12), pixels->pixelAt(22 * 32 + 16, 14 * 32 + 12)));
    EXPECT_TRUE(pf::Log::lines().empty()) << pf::Log::lines().front();
}

}  // namespace
