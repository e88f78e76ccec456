// Grid nodes and tile transitions drawn for real: a plain node until an action starts, the tiles
// where the effects put them, and the captures of a page turn and a tile transition.
#include "platform/actions/GridActions.h"
#include "platform/graphics/GridNode.h"
#include "platform/graphics/Sprite.h"
#include "platform/services/Random.h"
#include "tests/platform/DrawingFixture.h"

using fixtures::near;
using pf::Color4B;

namespace {

const Color4B kGreen(0, 200, 0, 255);
const Color4B kBlack(0, 0, 0, 255);

// Tests in this group put their grid node into the fixture's scene themselves, then either leave
// it idle or run one grid action on it before a frame is drawn.
class GridDrawing : public fixtures::DrawingTest {
protected:
    // A green full-screen layer inside a grid node.
    pf::GridNode* greenGrid() {
        // The node is added to the scene before it is returned, so a caller can run an action on
        // it straight away and needs no clean-up of its own.
        pf::GridNode* node = pf::GridNode::create();
        node->addChild(pf::ColorLayer::create(kGreen));
        scene->addChild(node);
        return node;
    }
    // A 320 x 480 picture of coloured stripes and a frame, for captures.
    pf::Sprite* stripedPicture() {
        // Integer division makes cells of 40 pixels, and the parity of the two cell numbers picks
        // the colour: at (50, 10) the sum is 1 + 0, which is odd, so the pixel is red. No colour
        // used here is near black, so black in a capture means that nothing of the picture covers
        // that point.
        const auto picture = fixtures::Image::make(320, 480, [](int x, int y) {
            if (x < 8 || y < 8 || x >= 312 || y >= 472) return Color4B(255, 255, 255, 255);
            return (x / 40 + y / 40) % 2 ? Color4B(220, 60, 40, 255) : Color4B(40, 90, 220, 255);
        });
        pf::Sprite* sprite = pf::Sprite::createWithTexture(pf::Texture::createWithPixels(320, 480, picture.rgba));
        sprite->setPosition(160, 240);
        return sprite;
    }
};

TEST_F(GridDrawing, WithoutAGridItDrawsItsChildrenAsAPlainNode) {
    greenGrid();
    const pf::Image frame = drawFrame();
    EXPECT_TRUE(near(at(frame, 10, 10), kGreen));
    // The picture alone would look the same if it had gone through a texture first; the single
    // draw call is what tells the two ways apart.
    EXPECT_EQ(renderer().stats().drawCalls, 1u) << "drawn directly, not off-screen";
}

TEST_F(GridDrawing, SplitRowsHalfWayShowTheRowsSlidApart) {
    greenGrid()->runAction(pf::act::splitRows(1, 3));
    // The clock stops one frame interval short of half a second, which leaves that last interval
    // to the frame drawn next. The action lasts one second, so the picture then shows it half way.
    director().advance(0.5 - director().getAnimationInterval());
    const pf::Image frame = drawFrame();
    // Bottom and top rows went left by half the width, the middle one right.
    EXPECT_TRUE(near(at(frame, 80, 80), kGreen));
    // Three rows over a height of 480 are 160 high each, so y = 80, 240 and 400 are their middles.
    // A row moved left by 160 covers x from -160 to 160, which keeps x = 80 green and bares x =
    // 240; the middle row covers 160 to 480 and gives the opposite.
    EXPECT_TRUE(near(at(frame, 240, 80), kBlack));
    EXPECT_TRUE(near(at(frame, 80, 240), kBlack));
    EXPECT_TRUE(near(at(frame, 240, 240), kGreen));
    EXPECT_TRUE(near(at(frame, 240, 400), kBlack));
}

TEST_F(GridDrawing, AFinishedTileFadeLeavesNothingDrawn) {
    greenGrid()->runAction(pf::act::fadeOutDownTiles(0.2f, {8, 12}));
    // 0.3 seconds is past the 0.2 the action lasts, so the frame shows what remains after the end
    // and not a last step of the fade.
    director().advance(0.3);
    const pf::Image frame = drawFrame();
    for (float y : {20.0f, 240.0f, 460.0f}) EXPECT_TRUE(near(at(frame, 160, y), kBlack)) << y;
}

TEST_F(GridDrawing, APageTurnHalfWayCurlsTheTopRightOverTheRest) {
    pf::GridNode* node = pf::GridNode::create();
    node->addChild(stripedPicture());
    scene->addChild(node);
    node->runAction(pf::act::pageTurn(1, {16, 12}));
    director().advance(0.5 - director().getAnimationInterval());
    director().stepFrame();
    const pf::Image frame = capture("grid_page_turn.png");
    // The comparison is only against exact black, because the curl may lay either face of the page
    // over this corner and their colours differ.
    EXPECT_NE(at(frame, 20, 20), kBlack) << "the bottom-left corner still shows the page, front or back";
    // This point lies in the white frame of the picture (x from 312, y from 472), so a page still
    // lying flat would give white here.
    EXPECT_TRUE(near(at(frame, 315, 475), kBlack)) << "the top-right corner has lifted off its place";
}

class TileTransitionDrawing : public fixtures::DrawingTest {};

TEST_F(TileTransitionDrawing, TileKindsUncoverTheIncomingSceneTileByTile) {
    // Each case names two opposite corners, because a single sample could not tell a wave of tiles
    // running the right way from one running backwards or from a plain cross-fade.
    struct Case {
        pf::TransitionKind kind;
        const char* name;
        pf::Vec2 uncovered;  // where the new scene shows half way
        pf::Vec2 covered;    // where the old one still does
    };
    const Case cases[] = {
        {pf::TransitionKind::FadeTilesTopRight, "top right", {20, 20}, {300, 460}},
        {pf::TransitionKind::FadeTilesBottomLeft, "bottom left", {300, 460}, {20, 20}},
    };
    const Color4B red(255, 0, 0, 255), blue(0, 0, 255, 255);
    for (const Case& c : cases) {
        // Each case starts again from a reset director, and the fixture's scene pointer is set to
        // a new scene before that scene is run, so nothing of the previous transition is left in
        // the picture.
        director().reset();
        scene = pf::Scene::create();
        scene->addChild(pf::ColorLayer::create(red));
        director().runWithScene(scene);
        pf::Scene* incoming = pf::Scene::create();
        incoming->addChild(pf::ColorLayer::create(blue));
        director().replaceScene(incoming, {c.kind, 1});
        // The replacement gets a frame of its own before the clock is moved; the half second that
        // follows then falls in the middle of the one-second transition.
        director().stepFrame();
        director().advance(0.5 - director().getAnimationInterval());
        const pf::Image frame = drawFrame();
        EXPECT_TRUE(near(at(frame, c.uncovered.x, c.uncovered.y), blue)) << c.name;
        EXPECT_TRUE(near(at(frame, c.covered.x, c.covered.y), red)) << c.name;
    }
}

TEST_F(TileTransitionDrawing, RandomSwitchOffShowsHalfOfEachSceneHalfWay) {
    // A fixed seed makes the choice of tiles, and so the captured picture, the same on each run.
    // The counts below do not depend on which tiles are chosen.
    pf::Random::seed(3);
    scene->addChild(pf::ColorLayer::create(Color4B(255, 0, 0, 255)));
    pf::Scene* incoming = pf::Scene::create();
    incoming->addChild(pf::ColorLayer::create(Color4B(0, 0, 255, 255)));
    director().replaceScene(incoming, {pf::TransitionKind::TurnOffTiles, 1});
    director().stepFrame();
    director().advance(0.5 - director().getAnimationInterval());
    director().stepFrame();
    const pf::Image frame = capture("transition_turn_off_tiles.png");
    int blue = 0, red = 0;
    // One sample in the middle of each of the 12 x 18 tiles.
    for (int x = 0; x < 12; ++x) {
        for (int y = 0; y < 18; ++y) {
            // A tile is 320 / 12 = 26.67 wide and 480 / 18 = 26.67 high, so the samples run from
            // 13.33 to 306.67 across and from 13.33 to 466.67 up, well away from tile edges.
            const Color4B pixel = at(frame, (float(x) + 0.5f) * 320 / 12, (float(y) + 0.5f) * 480 / 18);
            // Each comparison adds 0 or 1. A pixel mixed evenly from both scenes would have about
            // 128 in both channels and be counted in neither sum.
            blue += pixel.b > 200;
            red += pixel.r > 200;
        }
    }
    // There are 12 x 18 = 216 samples, and 108 + 108 uses them all up: half way, each tile shows
    // one scene or the other and none is blended or empty.
    EXPECT_EQ(blue, 108);
    EXPECT_EQ(red, 108);
}

}  // namespace
