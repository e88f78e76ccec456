// Drawing of tile layers: texels in their cells from the right tileset, Tiled's flips, hidden
// layers and layer opacity (pixel tests); tiles that cannot be drawn and the draw calls of a layer
// (recorded); and the sample map in a capture.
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
    for (const Encoding encoding : {Encoding::Csv, Encoding::Zlib}) {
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
