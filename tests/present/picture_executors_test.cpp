// Dot images and images on the virtual clock: where a dot image goes (tile centres on the map
// and on the field scene with the map's offset, drawing orders, tile layers, the default "fg", a
// map without it), how an image is sized and placed, the effect steps of each kind with their
// differences, and the waiting stops that give a picture its look and place back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/actions/Action.h"
#include "platform/graphics/Image.h"
#include "platform/core/Director.h"
#include "platform/graphics/Sprite.h"
#include "platform/render/RecordingRenderer.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "present/EffectSteps.h"
#include "tests/support/ScriptHarness.h"
#include "toolkit/ScreenShots.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// A 10 x 10 map (320 pixels high) whose layers are named by the test; event 1 runs the lines.
// The pictures: "a.png" 20 x 10, "wide.png" 640 x 240, "small.png" 100 x 100, "card.png" 320 x 200,
// "tall.png" 320 x 960 and "big.png" 400 x 600.
struct PictureField {
    // Holds the files and the game; a new PictureField per case starts from an empty picture list.
    ScriptHarness h;
    Dungeon* field = nullptr;

    // Writes the map and the pictures to the content folder, so it has to come before run. The
    // order of the names is the order of the layers, and every layer is filled with tile 1.
    explicit PictureField(const std::vector<std::string>& layers = {"bg", "obj", "fg"}, int width = 10, int height = 10) {
        std::vector<testenv::MapLayer> mapLayers;
        for (const std::string& name : layers) mapLayers.push_back(testenv::filledLayer(name, width, height, 1));
        h.fixture().writeMap("field.tmx", width, height, mapLayers);
        const struct {
            const char* name;
            int width, height;
        } pictures[] = {{"a.png", 20, 10},      {"wide.png", 640, 240}, {"small.png", 100, 100},
                        {"card.png", 320, 200}, {"tall.png", 320, 960}, {"big.png", 400, 600}};
        for (const auto& p : pictures) h.fixture().writeImage(p.name, p.width, p.height);
    }
    // Plays the lines as event 1 and keeps the field for the helpers below, which must not be
    // called before it.
    Dungeon* run(const Lines& lines) { return field = h.play(1, lines); }
    void step(int updates = 1) { h.fixture().step(updates); }
    // Counts the clock updates up to the given line; 0 means the script got there without waiting.
    int updatesUntil(const std::string& line) { return h.updatesUntil(line); }
    // Null when no dot image has the tag. Dot images and images are looked up separately, so both
    // kinds may use "t" at once.
    pf::Sprite* dot(const std::string& tag = "t") const { return field->getDotImage(tag); }
    pf::Sprite* image(const std::string& tag = "t") const { return field->getImage(tag); }
    // The layer must exist, since the result is used unchecked.
    int layerOrder(const std::string& name) const { return field->tiledMap->getLayer(name)->getLocalZOrder(); }
};

// The centre of tile (x, y) in map coordinates on a map 320 pixels high.
pf::Vec2 centre(float x, float y) { return {32 * x + 16, 320 - 32 * (y + 1) + 16}; }

}  // namespace

// ---- dot images: placement ----

TEST(PictureExecutorsTest, ADotImageGoesOnATileCentreOfTheMapOrOfTheFieldScene) {
    // Each case adds one picture and names its parent: the map, where it moves along and sorts
    // among the tile layers, or the field scene, where it sorts among the scene's own nodes.
    // Nothing means that no picture may appear.
    enum class On { Nothing, Map, Scene };
    const struct {
        std::vector<std::string> layers;
        std::string keys;  // after "#ドット画像追加:a.png"
        On on;
        std::string tileLayer;  // whose drawing order a picture on the map takes
        // The order words count from 1000: the front is 1000, one behind it 999 and the menu with
        // -30 gives 970. The very back is 0.
        int sceneOrder;
        // Tile (2, 3) gives 32 * 2 + 16 = 80 and 320 - 32 * 4 + 16 = 208, as y is counted from the
        // top in tiles and from the bottom in points. Halves work alike: (2.5, 0.5) gives (96,
        // 288).
        pf::Vec2 mapPoint;
        // The key keeps its low 8 bits, so 300 becomes 300 - 256 = 44.
        uint8_t opacity = 255;
    } cases[] = {
        {{"bg", "obj", "fg"}, "タグ:t\nx:2\ny:3", On::Map, "fg", 0, {80, 208}},
        {{"bg", "obj", "fg"}, "タグ:t\nx:2\ny:3\nレイヤー:最前", On::Scene, "", 1000, {80, 208}},
        {{"bg", "obj", "fg"}, "タグ:t\nx:2\ny:3\nレイヤー:最奥", On::Scene, "", 0, {80, 208}},
        {{"bg", "obj", "fg"}, "タグ:t\nx:2\ny:3\nレイヤー:メニュー-30", On::Scene, "", 970, {80, 208}},
        {{"bg", "obj", "fg"}, "タグ:t\nx:0\ny:9\nレイヤー:obj", On::Map, "obj", 0, centre(0, 9)},
        {{"bg", "obj", "fg"}, "タグ:t\nx:1\ny:1\nレイヤー:bg", On::Map, "bg", 0, centre(1, 1)},
        {{"bg", "obj", "fg"}, "タグ:t\nx:1\ny:1\nレイヤー:sky", On::Map, "fg", 0, centre(1, 1)},  // no such layer
        {{"bg", "obj", "fg"}, "タグ:t\nx:2.5\ny:0.5", On::Map, "fg", 0, {96, 288}},  // half tiles
        {{"bg", "obj", "fg"}, "タグ:t\nx:-1\ny:12", On::Map, "fg", 0, centre(-1, 12)},  // off the map
        {{"bg", "obj", "fg"}, "タグ:t\nx:abc\ny:二", On::Map, "fg", 0, centre(0, 0)},  // letters read 0
        {{"bg", "obj", "fg"}, "タグ:t\nx:1\ny:1\n透明:300", On::Map, "fg", 0, centre(1, 1), 44},
        {{"bg", "obj", "fg"}, "タグ:t\nx:1\ny:1\n透明:0", On::Map, "fg", 0, centre(1, 1), 0},
        {{"bg"}, "タグ:t\nx:2\ny:3", On::Nothing, "", 0, {}},  // a map without "fg"
        {{"bg"}, "タグ:t\nx:2\ny:3\nレイヤー:sky", On::Nothing, "", 0, {}},
        {{"bg"}, "タグ:t\nx:2\ny:3\nレイヤー:bg", On::Map, "bg", 0, {80, 208}},
        {{"bg"}, "タグ:t\nx:2\ny:3\nレイヤー:最前より奥", On::Scene, "", 999, {80, 208}},
        {{"bg", "obj", "fg"}, "x:2\ny:3", On::Nothing, "", 0, {}},
        {{"bg", "obj", "fg"}, "タグ:t\ny:3", On::Nothing, "", 0, {}},
        {{"bg", "obj", "fg"}, "タグ:t\nx:2", On::Nothing, "", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        PictureField f(c.layers);
        ASSERT_NE(f.run({"#ドット画像追加:a.png\n" + c.keys, "#wait"}), nullptr);
        EXPECT_EQ(f.updatesUntil("#wait"), 0) << "the add goes on at once";
        pf::Sprite* dot = f.dot();
        if (c.on == On::Nothing) {
            EXPECT_EQ(dot, nullptr);
            EXPECT_TRUE(f.field->dotImages.empty());
            continue;
        }
        ASSERT_NE(dot, nullptr);
        // The list must hold this picture and no other, so a failed add may not leave an entry
        // behind either.
        EXPECT_EQ(f.field->dotImages, std::vector<pf::Sprite*>{dot});
        EXPECT_EQ(dot->getName(), "t");
        EXPECT_EQ(dot->getOpacity(), c.opacity);
        EXPECT_TRUE(dot->getTexture()->isNearestNeighbour());
        EXPECT_EQ(dot->getContentSize(), pf::Size(20, 10)) << "the picture's own size";
        if (c.on == On::Map) {
            EXPECT_EQ(dot->getParent(), f.field->tiledMap);
            // The picture shares the order of its tile layer, and being added later it is drawn
            // above that layer's tiles.
            EXPECT_EQ(dot->getLocalZOrder(), f.layerOrder(c.tileLayer));
            EXPECT_EQ(dot->getPosition(), c.mapPoint);
        } else {
            EXPECT_EQ(dot->getParent(), f.field);
            EXPECT_EQ(dot->getLocalZOrder(), c.sceneOrder);
            // The scene does not move with the map, so the map's present position is added to
            // reach the same spot on the screen.
            EXPECT_EQ(dot->getPosition(), c.mapPoint + f.field->tiledMap->getPosition());
        }
    }
}

TEST(PictureExecutorsTest, OnTheFieldSceneADotImageTakesTheMapsPositionOfTheMomentAndKeepsItsPlace) {
    // 30 x 20 tiles are 960 x 640 points. Areas are 10 x 10 tiles, so tile (25, 15) lies in area
    // (2, 1).
    PictureField f({"bg", "fg"}, 30, 20);
    f.h.fixture().game().map_pos_x = 25;  // area (2, 1): the map stands at (-640, 100)
    f.h.fixture().game().map_pos_y = 15;
    ASSERT_NE(f.run({"#ドット画像追加:a.png\nタグ:t\nx:26\ny:12\nレイヤー:最前", "#ドット画像追加:a.png\nタグ:u\nx:26\ny:12",
                     "#画面移動:\nx:5\ny:5", "#wait"}),
              nullptr);
    // The adds take no time; the one update is the screen move's.
    EXPECT_EQ(f.updatesUntil("#wait"), 1);
    // 848 - 640 = 208 and 240 + 100 = 340. The screen has moved since the add, but this picture
    // keeps the place it was given then.
    EXPECT_EQ(f.dot("t")->getPosition(), pf::Vec2(26 * 32 + 16 - 640, 640 - 13 * 32 + 16 + 100));
    EXPECT_EQ(f.dot("u")->getPosition(), pf::Vec2(26 * 32 + 16, 640 - 13 * 32 + 16)) << "inside the map, moving with it";
    // Area (0, 0) now. One area down had raised the map by 320, from -220 to 100.
    EXPECT_EQ(f.field->tiledMap->getPosition(), pf::Vec2(0, -220));
}

TEST(PictureExecutorsTest, ATagInUseAFileThatDoesNotLoadAndAMissingPictureFolderFileAddNothing) {
    PictureField f;
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before anything loads it.
    std::ofstream(f.h.fixture().content().packageDir() + "image/broken.png") << "not a picture";
    ASSERT_NE(f.run({"#wait"}), nullptr);
    // Drops what starting the field logged, so that the count below covers these commands alone.
    pf::Log::clear();
    for (const char* line : {"#ドット画像追加:a.png\nタグ:t\nx:1\ny:1",
                             "#ドット画像追加:small.png\nタグ:t\nx:5\ny:5\nレイヤー:最前",  // the tag is taken
                             "#ドット画像追加:missing.png\nタグ:u\nx:1\ny:1",
                             "#ドット画像追加:shot9.png\nタグ:v\nx:1\ny:1\nスクリーンショット使用:する",
                             "#ドット画像追加:broken.png\nタグ:w\nx:1\ny:1", "#画像追加:a.png\nタグ:t",
                             "#画像追加:small.png\nタグ:t", "#画像追加:missing.png\nタグ:u", "#画像追加:broken.png\nタグ:w"}) {
        // A command that adds nothing still reports true. The commands are run directly, one after
        // another, while the script stands at its wait.
        EXPECT_TRUE(f.field->runEvent(line)) << line;
    }
    ASSERT_EQ(f.field->dotImages.size(), 1u);
    EXPECT_EQ(f.dot()->getPosition(), centre(1, 1)) << "the first picture of the tag stays as it was";
    EXPECT_EQ(f.dot()->getContentSize(), pf::Size(20, 10));
    ASSERT_EQ(f.field->images.size(), 1u);
    EXPECT_EQ(f.image()->getContentSize(), pf::Size(20, 10));
    // Missing are missing.png twice and shot9.png, broken is broken.png twice. The two adds with a
    // taken tag log nothing.
    EXPECT_EQ(pf::Log::lines().size(), 5u) << "one line for each file that does not load";
    int missing = 0, broken = 0;
    for (const std::string& line : pf::Log::lines()) {
        missing += line.find("missing file:") != std::string::npos;
        broken += line.find("cannot decode image:") != std::string::npos;
    }
    EXPECT_EQ(missing, 3);
    EXPECT_EQ(broken, 2);
}

TEST(PictureExecutorsTest, PicturesOfThePictureFolderComeFromTheRunningGamesFolderAndDrawSharp) {
    PictureField f;
    ASSERT_NE(f.run({"#wait"}), nullptr);
    // 24 x 36 matches none of the pictures written by PictureField, so the size proves which file
    // was loaded.
    ASSERT_TRUE(pf::writePng(CF::getCurrentImgDataFullPath("shot1.png"), pf::Image::filled(24, 36, {90, 90, 90, 255})));
    f.field->runEvent("#ドット画像追加:shot1.png\nタグ:d\nx:1\ny:1\nスクリーンショット使用:する");
    f.field->runEvent("#画像追加:shot1.png\nタグ:i\nスクリーンショット使用:する");
    f.field->runEvent("#画像追加:shot1.png\nタグ:plain");  // the package has no such picture
    ASSERT_NE(f.dot("d"), nullptr);
    EXPECT_EQ(f.dot("d")->getContentSize(), pf::Size(24, 36));
    ASSERT_NE(f.image("i"), nullptr);
    // Sharp although no key asks for it: an image is smoothed by default, but not one from the
    // picture folder.
    EXPECT_TRUE(f.image("i")->getTexture()->isNearestNeighbour());
    EXPECT_EQ(f.image("plain"), nullptr);
}

// ---- images: size, place, drawing order ----

TEST(PictureExecutorsTest, AnImageIsFittedIntoTheScreenWithoutEnlargingOrShownAtTheSizeAsked) {
    // Without sizes the scale is the smallest of 1, 320 / width and 480 / height: "big.png" has
    // 320 / 400 = 480 / 600 = 0.8. One size sets both scales, so "card.png" at width 160 gets 160
    // / 320 = 0.5 twice; with height 50 as well, the second is 50 / 200 = 0.25. A negative size
    // mirrors, and letters read as 0.
    const struct {
        std::string add;
        float scaleX, scaleY;
    } cases[] = {
        {"wide.png", 0.5f, 0.5f},  // 640 x 240 on 320 x 480
        {"small.png", 1, 1},
        {"tall.png", 0.5f, 0.5f},  // as wide as the screen, twice as high
        {"big.png", 0.8f, 0.8f},
        {"card.png\n横幅:160", 0.5f, 0.5f},
        {"card.png\n横幅:160\n縦幅:50", 0.5f, 0.25f},
        {"card.png\n縦幅:100", 0.5f, 0.5f},
        {"small.png\n横幅:300", 3, 3},  // a size asked for may enlarge
        {"card.png\n横幅:-160", -0.5f, -0.5f},
        {"card.png\n横幅:abc", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.add);
        PictureField f;
        ASSERT_NE(f.run({"#画像追加:" + c.add + "\nタグ:t", "#wait"}), nullptr);
        ASSERT_NE(f.image(), nullptr);
        EXPECT_FLOAT_EQ(f.image()->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(f.image()->getScaleY(), c.scaleY);
    }
}

// The empty case shows the defaults: the middle of the 320 x 480 screen, order 0, opaque and
// smoothed. The others change one key at a time, so a key that touched another property would
// show.
TEST(PictureExecutorsTest, AnImageStandsAtItsPointAndDrawingOrderBehindTheMapByDefault) {
    const struct {
        std::string keys;
        pf::Vec2 position;
        int order;
        uint8_t opacity = 255;
        bool sharp = false;
    } cases[] = {
        {"", {160, 240}, 0},
        {"位置:[10,20]", {10, 20}, 0},
        {"位置:[10.5, 20.25]", {10.5f, 20.25f}, 0},
        {"位置:10,20", {0, 20}, 0},  // no "["
        {"位置:[7]", {7, 0}, 0},    // no ","
        {"位置:[a,b]", {0, 0}, 0},
        {"レイヤー:最前", {160, 240}, 1000},
        {"レイヤー:fg", {160, 240}, 0},  // a tile layer is no drawing order here
        {"レイヤー:メニュー5", {160, 240}, 1005},
        {"透明:128", {160, 240}, 0, 128},
        {"アンチエイリアス:しない", {160, 240}, 0, 255, true},
        {"アンチエイリアス:する", {160, 240}, 0, 255, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        PictureField f;
        ASSERT_NE(f.run({"#画像追加:small.png\nタグ:t\n" + c.keys, "#wait"}), nullptr);
        pf::Sprite* image = f.image();
        ASSERT_NE(image, nullptr);
        // Images belong to the scene even when a tile layer is named, so they do not move with the
        // map.
        EXPECT_EQ(image->getParent(), f.field);
        EXPECT_EQ(image->getPosition(), c.position);
        EXPECT_EQ(image->getLocalZOrder(), c.order);
        EXPECT_EQ(image->getOpacity(), c.opacity);
        EXPECT_EQ(image->getTexture()->isNearestNeighbour(), c.sharp);
        EXPECT_EQ(image->getName(), "t");
    }
}

TEST(PictureExecutorsTest, DrawnBehindTheMapByDefaultAboveALayersTilesOnTheMapAndAboveTheFieldAtTheFront) {
    // Two pictures have extreme values, a width of 1e30 and a place 1e30 tiles away. Drawing must
    // cope with both, though "far" is not asked for among the drawn names.
    PictureField f;
    ASSERT_NE(f.run({"#画像追加:small.png\nタグ:behind", "#画像追加:small.png\nタグ:front\nレイヤー:最前",
                     "#ドット画像追加:a.png\nタグ:onObj\nx:1\ny:1\nレイヤー:obj", "#ドット画像追加:a.png\nタグ:onFg\nx:1\ny:1",
                     "#画像追加:big.png\nタグ:huge\n横幅:1e30\nレイヤー:最前", "#ドット画像追加:a.png\nタグ:far\nx:1e30\ny:-1e30", "#wait"}),
              nullptr);
    pf::RecordingRenderer recorder;
    pf::Director::instance().setRenderer(&recorder);
    f.step(1);
    // The recorder is a local variable, so the director must let go of its address before the test
    // ends.
    pf::Director::instance().setRenderer(nullptr);
    const std::vector<std::string> drawn = recorder.drawnNodes();
    // Gives the place in drawing order, or the length of the list for a name that is absent.
    const auto placeOf = [&](const std::string& name) { return std::find(drawn.begin(), drawn.end(), name) - drawn.begin(); };
    // Has to come before the comparisons: an absent name would count as drawn last and could pass
    // as the upper one of a pair.
    for (const char* name : {"behind", "front", "onObj", "onFg", "bg", "obj", "fg", "huge"}) {
        EXPECT_LT(placeOf(name), std::ptrdiff_t(drawn.size())) << name << " is drawn";
    }
    // Taken together, the comparisons give one order from back to front: behind, bg and obj,
    // onObj, fg, onFg, front.
    EXPECT_LT(placeOf("behind"), placeOf("bg"));
    EXPECT_LT(placeOf("obj"), placeOf("onObj"));
    EXPECT_LT(placeOf("onObj"), placeOf("fg"));
    EXPECT_LT(placeOf("fg"), placeOf("onFg"));
    EXPECT_LT(placeOf("onFg"), placeOf("front"));
}

// ---- effect steps ----

namespace {

// One effect step and the look it must end on. Values left out are those of an untouched picture
// at scale 1, so a case also checks that the step changes nothing else.
struct StepCase {
    std::string keys;  // of the one step, after its first line
    // The clock runs at 100 updates a second, so 0.5 s is 50. A step without a time still takes
    // one update.
    int updates;       // until the script goes on
    pf::Vec2 position;
    uint8_t opacity = 255;
    pf::Color3B color{255, 255, 255};
    pf::Vec2 scale{1, 1};
};

// Compares every property whatever the step was about. Visibility matters after blinking, which
// must not end on a hidden phase.
void expectLook(const pf::Node& picture, const StepCase& c) {
    EXPECT_EQ(picture.getPosition(), c.position);
    EXPECT_EQ(picture.getOpacity(), c.opacity);
    EXPECT_EQ(picture.getColor(), c.color);
    EXPECT_FLOAT_EQ(picture.getScaleX(), c.scale.x);
    EXPECT_FLOAT_EQ(picture.getScaleY(), c.scale.y);
    EXPECT_TRUE(picture.isVisible());
    EXPECT_EQ(picture.getUserObject(), nullptr) << "a step that does not repeat keeps no snapshot";
}

// Each case's step, after the add line, on the picture tagged "t": its time and the look it ends on.
template <size_t N>
void expectEachStepsLook(const StepCase (&cases)[N], const std::string& add, const std::string& effect,
                         pf::Sprite* (PictureField::*picture)(const std::string&) const) {
    // A new field for each case keeps the steps from building on one another.
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.keys);
        PictureField f;
        ASSERT_NE(f.run({add, effect + "\nタグ:t\n" + c.keys, "#wait"}), nullptr);
        EXPECT_EQ(f.updatesUntil("#wait"), c.updates);
        // The pointer to member selects dot or image. Default arguments do not carry over to such
        // a call, so the tag is passed.
        expectLook(*(f.*picture)("t"), c);
    }
}

}  // namespace

TEST(PictureExecutorsTest, DotImageStepsMoveFadeTintScaleJumpBlinkAndGoBackToTheDefault) {
    // The add line below puts the picture on tile (2, 3), so home is (80, 208). Jumps and blinks
    // end there, and so does the last case: its default key overrides the move, the fade and the
    // size given beside it.
    const pf::Vec2 home = centre(2, 3);
    const StepCase cases[] = {
        {"x:4\ny:5\n時間:0.5", 50, centre(4, 5)},
        {"x:4.5\ny:0", 1, centre(4.5f, 0)},
        {"x:4", 1, home},  // both coordinates are needed to move
        {"透明:0\n時間:0.3", 30, home, 0},
        {"色:[10,20,30]", 1, home, 255, {10, 20, 30}},
        {"サイズ:2\n時間:0.2", 20, home, 255, {255, 255, 255}, {2, 2}},
        {"サイズ縦:2\nサイズ横:3", 1, home, 255, {255, 255, 255}, {2, 3}},  // 縦 across, 横 down
        {"サイズ横:1.5", 1, home, 255, {255, 255, 255}, {1, 1.5f}},
        {"サイズ縦:0.5", 1, home, 255, {255, 255, 255}, {0.5f, 1}},
        {"跳躍:2\n時間:0.4", 40, home},
        {"点滅:3\n時間:0.3", 30, home},
        {"揺らす:[3,3,0.05]\n回転:2\n時間:0.2", 20, home},  // not keys of pictures
        {"x:4\ny:5\n透明:0\nサイズ:3\nデフォルト:する\n時間:0.2", 20, home},
    };
    expectEachStepsLook(cases, "#ドット画像追加:a.png\nタグ:t\nx:2\ny:3", "#ドット画像エフェクト:", &PictureField::dot);
}

TEST(PictureExecutorsTest, ChangesAreLinearAndAMoveOnTheFieldSceneGoesToTheTileCentreInItsSpace) {
    PictureField f;
    // Runs a move, a fade and a jump within one step of 1 s, so stopping half-way shows all three
    // at once.
    ASSERT_NE(f.run({"#ドット画像追加:a.png\nタグ:t\nx:0\ny:0\nレイヤー:最前",
                     "#ドット画像エフェクト:\nタグ:t\nx:2\ny:0\n透明:55\n跳躍:1\n時間:1", "#wait"}),
              nullptr);
    const pf::Vec2 offset = f.field->tiledMap->getPosition();
    f.step(50);
    // From 255 to 55 is a change of 200, half of which leaves 155.
    EXPECT_EQ(f.dot()->getOpacity(), 155);
    EXPECT_FLOAT_EQ(f.dot()->getPositionX(), centre(1, 0).x + offset.x) << "half-way";
    // A jump of 1 is one tile, 32 points, added on top of the move and at its highest in the
    // middle.
    EXPECT_FLOAT_EQ(f.dot()->getPositionY(), centre(1, 0).y + offset.y + 32) << "at the top of the hop";
    EXPECT_EQ(f.updatesUntil("#wait"), 50);
    EXPECT_EQ(f.dot()->getPosition(), centre(2, 0) + offset);
}

TEST(PictureExecutorsTest, ImageStepsMoveFadeTintSizeAndBlinkAndReadNoOtherKeys) {
    // Sizes are measured against the picture's own 100 x 100: width 50 alone gives 0.5 both ways,
    // height 200 alone gives 2. The last case holds keys of dot images, which change nothing here,
    // though its 0.1 s still passes.
    const pf::Vec2 home{160, 240};
    const StepCase cases[] = {
        {"位置:[10,20]\n時間:0.5", 50, {10, 20}},
        {"位置:5", 1, {0, 0}},
        {"透明:100\n時間:0.2", 20, home, 100},
        {"色:[0,0,255]", 1, home, 255, {0, 0, 255}},
        {"横幅:50", 1, home, 255, {255, 255, 255}, {0.5f, 0.5f}},  // of 100 x 100
        {"横幅:50\n縦幅:25\n時間:0.1", 10, home, 255, {255, 255, 255}, {0.5f, 0.25f}},
        {"縦幅:200", 1, home, 255, {255, 255, 255}, {2, 2}},
        {"点滅:2\n時間:0.2", 20, home},
        {"サイズ:3\n跳躍:2\nデフォルト:する\nx:1\ny:1\n時間:0.1", 10, home},
    };
    expectEachStepsLook(cases, "#画像追加:small.png\nタグ:t", "#画像エフェクト:", &PictureField::image);
}

// The picture starts at 0.5, as 640 is fitted into 320. With a picture at scale 1, a step that
// wrongly reset the scale would go unnoticed.
TEST(PictureExecutorsTest, AnImageStepWithoutSizesLeavesTheFittedScaleAlone) {
    PictureField f;
    ASSERT_NE(f.run({"#画像追加:wide.png\nタグ:t", "#画像エフェクト:\nタグ:t\n透明:9", "#wait"}), nullptr);
    EXPECT_EQ(f.updatesUntil("#wait"), 1);
    EXPECT_FLOAT_EQ(f.image()->getScaleX(), 0.5f);
    EXPECT_EQ(f.image()->getOpacity(), 9);
}

TEST(PictureExecutorsTest, ToTheFrontOnTheSceneIsOrder1000AndOnTheMapLastAmongItsEquals) {
    // "m" and "n" share the order of "fg", and "n" was added later, so it is drawn above "m" until
    // the step on "m" runs.
    PictureField f;
    ASSERT_NE(f.run({"#ドット画像追加:a.png\nタグ:s\nx:1\ny:1\nレイヤー:最奥", "#ドット画像追加:a.png\nタグ:m\nx:1\ny:1",
                     "#ドット画像追加:a.png\nタグ:n\nx:1\ny:1",
                     "#ドット画像エフェクト:\nタグ:s\n重なり順:最前面\n#ドット画像エフェクト:\nタグ:m\n重なり順:最前面", "#wait"}),
              nullptr);
    EXPECT_EQ(f.updatesUntil("#wait"), 2) << "two steps of no time, one update each";
    EXPECT_EQ(f.dot("s")->getLocalZOrder(), 1000);
    // The order number stays that of the layer; what changes is the place among nodes with the
    // same number.
    EXPECT_EQ(f.dot("m")->getLocalZOrder(), f.layerOrder("fg"));
    // The map's children in the order they are drawn, so a higher index means further in front.
    const std::vector<pf::Node*>& drawn = f.field->tiledMap->sortedChildren();
    const auto placeOf = [&](const pf::Node* node) { return std::find(drawn.begin(), drawn.end(), node) - drawn.begin(); };
    EXPECT_GT(placeOf(f.dot("m")), placeOf(f.dot("n"))) << "above the picture added after it";
    EXPECT_GT(placeOf(f.dot("n")), placeOf(f.field->tiledMap->getLayer("fg")));
}

TEST(PictureExecutorsTest, AnAsynchronousStepIsNeverTaggedAndTheScriptGoesOnAtOnce) {
    PictureField f;
    ASSERT_NE(f.run({"#ドット画像追加:a.png\nタグ:t\nx:1\ny:1",
                     "#ドット画像エフェクト:\nタグ:t\n跳躍:2\n揺らす:[2,2,0.1]\n時間:0.5\n非同期:する", "#wait"}),
              nullptr);
    // The asynchronous key lets the script pass the step without waiting for its 0.5 s.
    EXPECT_EQ(f.updatesUntil("#wait"), 0);
    EXPECT_EQ(f.dot()->getActionByTag(Dungeon::ACTION_TAG_EVENT_JUMP), nullptr);
    // Exactly one action: the shake key in the same step adds none.
    EXPECT_EQ(f.dot()->getNumberOfRunningActions(), 1u) << "the jump runs untagged";
    // 50 updates are the 0.5 s of the jump, which lands where it began.
    f.step(50);
    EXPECT_EQ(f.dot()->getPosition(), centre(1, 1));
}

// ---- repeats and their stops ----

TEST(PictureExecutorsTest, TheWaitingStopGivesEachPictureItsSnapshotWhenItsOwnCycleHasEnded) {
    // Both pictures repeat without holding up the script, the dot image every 0.5 s and the image
    // every 0.3 s. Two stops then wait for them. With the restoring key a picture returns to its
    // look from before the step, without it it takes the step's targets.
    const struct {
        std::string repeat;  // the keys of the repeating step of both pictures
        pf::Vec2 dotPosition;
        uint8_t opacity;
    } cases[] = {
        // Without "復元する" the snapshot holds the step's targets.
        {"x:4\ny:4\n透明:0", centre(4, 4), 0},
        {"x:4\ny:4\n透明:0\nリピート終了時:復元する", centre(1, 1), 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.repeat);
        PictureField f;
        ASSERT_NE(f.run({"#ドット画像追加:a.png\nタグ:t\nx:1\ny:1",
                         "#ドット画像エフェクト:\nタグ:t\n" + c.repeat + "\n時間:0.5\nリピート:する\n非同期:する",
                         "#画像追加:small.png\nタグ:t\n位置:[50,60]",
                         "#画像エフェクト:\nタグ:t\n透明:0\n横幅:200\n時間:0.3\nリピート:する\n非同期:する", "#wait",
                         "#ドット画像エフェクトリピート停止:\nタグ:t", "#画像エフェクトリピート停止:\nタグ:t", "#wait"}),
                  nullptr);
        EXPECT_EQ(f.updatesUntil("#wait"), 0);
        // The repeat runs under its own tag and is still active here, so the stops below have
        // something to end.
        ASSERT_NE(f.dot()->getActionByTag(effect::kRepeatTag), nullptr);
        ASSERT_NE(f.image()->getActionByTag(effect::kRepeatTag), nullptr);
        // 0.2 s into the cycles: the dot image has 30 updates to go to the end of its cycle, the
        // image 10.
        f.step(20);
        // The script has passed a "#wait" already. Without clearing, updatesUntil would find that
        // one and return at once.
        f.h.clearTrace();
        f.field->feedBackEvent();  // on to the stops
        EXPECT_GT(f.updatesUntil("#wait"), 30) << "both cycles reach their checks first";
        EXPECT_EQ(f.dot()->getActionByTag(effect::kStoppingTag), nullptr);
        EXPECT_EQ(f.dot()->getPosition(), c.dotPosition);
        EXPECT_EQ(f.dot()->getOpacity(), c.opacity);
        // The snapshot is dropped once it has been applied.
        EXPECT_EQ(f.dot()->getUserObject(), nullptr);
        // The step had no place key, so the image keeps the point it was added at, while its
        // opacity and its scale of 200 / 100 = 2 are the step's targets.
        EXPECT_EQ(f.image()->getPosition(), pf::Vec2(50, 60));
        EXPECT_EQ(f.image()->getOpacity(), 0);
        EXPECT_FLOAT_EQ(f.image()->getScaleX(), 2);
        EXPECT_EQ(f.image()->getNumberOfRunningActions(), 0u);
    }
}
