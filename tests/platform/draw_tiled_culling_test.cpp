// Tile layers draw only the cells in view: the screen carried into the layer through the whole
// transform of the map and its parents, with a margin of one cell. Recorded for a table of
// transforms (scroll, zoom, rotation, nested parents), and drawn while the sample map scrolls.
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/RecordingRenderer.h"
#include "platform/tiled/TiledMap.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/platform/TmxFixtures.h"

namespace tmx = fixtures::tmx;

namespace {

constexpr int kColumns = 40, kRows = 30;
constexpr float kCell = 32;
const pf::Rect kScreen(0, 0, 320, 480);

using Cell = std::pair<int, int>;  // column, row from the top

// Keeps the layer-space centre of every tile quad the layer hands over.
class CellRecorder : public pf::RecordingRenderer {
public:
    std::set<Cell> drawnCells(const pf::TileLayer& layer) const {
        const pf::Affine toLayer = layer.nodeToWorldTransform().inverse();
        std::set<Cell> cells;
        for (const pf::Vec2& centre : centres_) {
            const pf::Vec2 at = toLayer.apply(centre);
            cells.insert({int(std::floor(at.x / kCell)), kRows - 1 - int(std::floor(at.y / kCell))});
        }
        return cells;
    }
    size_t quadCount() const { return centres_.size(); }
    void forget() { centres_.clear(); }

protected:
    void onQuadCommand(const pf::QuadCommand& command) override {
        RecordingRenderer::onQuadCommand(command);
        for (const pf::Quad& quad : command.quads) {
            centres_.push_back((quad.corners[0].position + quad.corners[3].position) * 0.5f);
        }
    }

private:
    std::vector<pf::Vec2> centres_;
};

// The map under a parent node; frames draw the parent as the top of a tree, 320 x 480 points on
// a 320 x 480 frame.
class TileCulling : public fixtures::EngineFilesTest {
protected:
    void SetUp() override {
        EngineFilesTest::SetUp();
        writePackagedPng("maps/plain.png", fixtures::Image::filled(32, 32, {90, 160, 70, 255}));
        fixtures::writeText(packaged("maps/wide.tmx"),
                            tmx::map(kColumns, kRows,
                                     tmx::tileset(1, "plain.png", 1, 1) +
                                         tmx::layer("ground", kColumns, kRows,
                                                    tmx::data(std::vector<uint32_t>(kColumns * kRows, 1),
                                                              tmx::Encoding::Csv))));
        holder = pf::Node::create();
        map = pf::TiledMap::create("maps/wide.tmx");
        holder->addChild(map);
    }
    void drawFrame() {
        recorder.forget();
        recorder.beginFrame({kScreen.size, kScreen, kScreen.size});
        holder->visit(recorder, pf::DrawState{});
        recorder.endFrame();
    }
    const pf::TileLayer& layer() const { return *map->getLayer("ground"); }

    // The cells of the layer on which some point of the screen falls, sampled every 4 points,
    // edges included.
    std::set<Cell> cellsOnScreen() const {
        const pf::Affine toLayer = layer().nodeToWorldTransform().inverse();
        std::set<Cell> cells;
        for (float y = 0; y <= kScreen.maxY(); y += 4) {
            for (float x = 0; x <= kScreen.maxX(); x += 4) {
                const pf::Vec2 at = toLayer.apply({x, y});
                const Cell cell{int(std::floor(at.x / kCell)), kRows - 1 - int(std::floor(at.y / kCell))};
                if (cell.first >= 0 && cell.first < kColumns && cell.second >= 0 && cell.second < kRows) cells.insert(cell);
            }
        }
        return cells;
    }

    // The cells that meet the screen's box in the layer, grown by one cell all round.
    std::set<Cell> cellsOfTheGrownBox() const {
        const pf::Rect box = pf::transformedBounds(layer().nodeToWorldTransform().inverse(), kScreen);
        std::set<Cell> cells;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const float left = float(column) * kCell, bottom = float(kRows - 1 - row) * kCell;
                const bool meets = left - kCell <= box.maxX() + 0.01f && left + 2 * kCell >= box.minX() - 0.01f &&
                                   bottom - kCell <= box.maxY() + 0.01f && bottom + 2 * kCell >= box.minY() - 0.01f;
                if (meets) cells.insert({column, row});
            }
        }
        return cells;
    }

    CellRecorder recorder;
    pf::Node* holder = nullptr;
    pf::TiledMap* map = nullptr;
};

TEST_F(TileCulling, TheCellsDrawnAreThoseInViewThroughEveryTransform) {
    struct Case {
        const char* name;
        pf::Vec2 mapPosition;
        pf::Vec2 holderPosition;
        float holderScale = 1;
        float holderRotation = 0;
    };
    const Case cases[] = {
        {"at the origin", {0, 0}, {0, 0}},
        {"scrolled by whole cells", {-320, -480}, {0, 0}},
        {"scrolled by fractions", {-417.25f, -133.5f}, {0, 0}},
        {"scrolled by the map and its parent", {-200, -100}, {-61.5f, -37}},
        {"zoomed in", {-300, -200}, {160, 240}, 2.5f},
        {"zoomed out", {-640, -480}, {160, 240}, 0.4f},
        {"turned a little", {-640, -480}, {160, 240}, 1, 30},
        {"turned a quarter", {-640, -480}, {160, 240}, 1, 90},
        {"turned and zoomed", {-500, -400}, {160, 240}, 1.7f, -135},
        {"half off the screen", {200, 300}, {0, 0}},
        {"off the screen", {400, 0}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        map->setPosition(c.mapPosition);
        holder->setPosition(c.holderPosition);
        holder->setScale(c.holderScale);
        holder->setRotation(c.holderRotation);
        drawFrame();

        const std::set<Cell> drawn = recorder.drawnCells(layer());
        EXPECT_EQ(drawn.size(), recorder.quadCount()) << "each cell once";
        for (const Cell& cell : cellsOnScreen()) {
            EXPECT_TRUE(drawn.count(cell)) << "missing cell " << cell.first << "," << cell.second;
        }
        const std::set<Cell> allowed = cellsOfTheGrownBox();
        for (const Cell& cell : drawn) {
            EXPECT_TRUE(allowed.count(cell)) << "cell beyond the margin " << cell.first << "," << cell.second;
        }
        EXPECT_LT(drawn.size(), size_t(kColumns * kRows));
    }
}

TEST_F(TileCulling, ANodeDrawnIntoATargetIsCulledToTheTargetsArea) {
    map->setPosition(-100, -100);
    recorder.forget();
    recorder.beginFrame({pf::Size(320, 480), pf::Rect(0, 0, 320, 480), pf::Size(320, 480)});
    recorder.beginTarget(64, 64, pf::Rect(0, 0, 64, 64));
    holder->visit(recorder, pf::DrawState{});
    recorder.endTarget();
    recorder.endFrame();
    // The target shows world 0..64 on each axis: map cells 3 to 5 from the left, 3 to 5 from the
    // bottom, with the margin 2 to 6.
    const std::set<Cell> drawn = recorder.drawnCells(layer());
    EXPECT_EQ(drawn.size(), 25u);
    EXPECT_TRUE(drawn.count({2, kRows - 1 - 2}));
    EXPECT_TRUE(drawn.count({6, kRows - 1 - 6}));
}

// A tile of a tileset of 96-point tiles stands on its cell and reaches two cells higher: it is
// drawn while that reach shows, though its cell lies more than a cell below the screen.
TEST_F(TileCulling, TilesLargerThanACellAreDrawnWhileTheyReachIntoView) {
    writePackagedPng("maps/tall.png", fixtures::Image::filled(96, 96, {200, 80, 60, 255}));
    std::vector<uint32_t> ids(4 * 10, 0);
    ids[size_t(9 * 4)] = 1;  // the bottom-left cell
    fixtures::writeText(packaged("maps/tall.tmx"),
                        tmx::map(4, 10,
                                 "<tileset firstgid=\"1\" name=\"tall\" tilewidth=\"96\" tileheight=\"96\" "
                                 "tilecount=\"1\" columns=\"1\"><image source=\"tall.png\" width=\"96\" "
                                 "height=\"96\"/></tileset>" +
                                     tmx::layer("tall", 4, 10, tmx::data(ids, tmx::Encoding::Csv))));
    pf::TiledMap* tall = pf::TiledMap::create("maps/tall.tmx");
    ASSERT_NE(tall, nullptr);
    holder->removeAllChildren();
    holder->addChild(tall);
    for (const float top : {80.0f, 97.0f}) {
        SCOPED_TRACE(top);
        tall->setPosition(0, -top);  // the tile's top edge at 96 - top
        drawFrame();
        EXPECT_EQ(recorder.quadCount(), top < 96 ? 1u : 0u);
    }
}

// ---- the sample map scrolled, drawn ----

class ScrolledMapDrawing : public fixtures::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        fixtures::usePackageUnder(fixtures::committedContentRoot());
    }
};

bool isClear(const pf::Color4B& c) { return c.r == 0 && c.g == 0 && c.b == 0; }

// The village's ground covers every cell, so any pixel left at the black of the clear is a cell
// left out. The map moves by fractions of a point, as the area scroll moves it, to both far ends.
TEST_F(ScrolledMapDrawing, NothingIsMissingAtTheEdgesWhileTheMapScrolls) {
    pf::TiledMap* village = pf::TiledMap::create("maps/village.tmx");
    ASSERT_NE(village, nullptr);
    scene->addChild(village);
    const pf::Size size = village->getContentSize();
    const pf::Vec2 farEnd(320 - size.width, 480 - size.height);
    pf::Image last;
    for (int step = 0; step <= 12; ++step) {
        const float along = float(step) / 12;
        village->setPosition(farEnd.x * along + (step % 2 ? 0.37f : 0), farEnd.y * (1 - along) - (step % 3 ? 0.61f : 0));
        last = drawFrame();
        int cleared = 0;
        for (int y = 0; y < last.height; ++y) {
            for (int x = 0; x < last.width; ++x) cleared += isClear(last.at(x, y));
        }
        EXPECT_EQ(cleared, 0) << "step " << step << " at " << village->getPosition().x << ","
                              << village->getPosition().y;
        // At most 11 x 16 cells meet the screen, 13 x 18 with the margin, in two layers.
        EXPECT_LE(renderer().stats().quads, 2u * 13 * 18) << "step " << step;
        renderer().resetStats();
    }
    village->setPosition(-(size.width - 320) / 2 - 0.5f, -(size.height - 480) / 2 - 0.25f);
    pf::writePng(testenv::binaryDir() + "/scrolled_map.png", drawFrame());
}

}  // namespace
