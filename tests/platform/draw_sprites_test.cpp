// Pixel tests of sprites (plain, atlas frames that are rotated, trimmed and flipped), sampling,
// tint and uploads, and nine-slices.
#include <functional>

#include "platform/graphics/NineSlice.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteBatch.h"
#include "tests/platform/DrawingFixture.h"

using fixtures::near;
using pf::Color4B;
using pf::Rect;
using pf::Vec2;

namespace {

constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

// A texture whose texel (x, y) (rows from the top) is colourAt(x, y).
pf::Texture* textureOf(int width, int height, const std::function<Color4B(int, int)>& colourAt) {
    return pf::Texture::createWithPixels(width, height, fixtures::Image::make(width, height, colourAt).rgba);
}

// Quarters: top-left red, top-right green, bottom-left blue, bottom-right white.
Color4B quarterOf(int x, int y, int width, int height) {
    const bool right = x >= width / 2, bottom = y >= height / 2;
    return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
}

class SpriteDrawing : public fixtures::DrawingTest {
protected:
    pf::Sprite* addSprite(pf::Texture* texture, float scale) {
        texture->setNearestNeighbour(true);
        pf::Sprite* sprite = pf::Sprite::createWithTexture(texture);
        sprite->setPosition(160, 240);
        sprite->setScale(scale);
        scene->addChild(sprite);
        return sprite;
    }
};

TEST_F(SpriteDrawing, TexelsShowTheRightWayUp) {
    addSprite(textureOf(2, 2, [](int x, int y) { return quarterOf(x, y, 2, 2); }), 50);
    const pf::Image frame = drawFrame();
    EXPECT_TRUE(near(at(frame, 135, 265), kRed));
    EXPECT_TRUE(near(at(frame, 185, 265), kGreen));
    EXPECT_TRUE(near(at(frame, 135, 215), kBlue));
    EXPECT_TRUE(near(at(frame, 185, 215), kWhite));
    EXPECT_TRUE(near(at(frame, 100, 240), kBlack)) << "outside the sprite";
}

// An 8 x 6 frame trimmed to its 4 x 2 middle-right-low part, stored turned clockwise in the atlas
// at (3, 1). Shown at scale 20 around (160, 240), node pixel (x, y) is at (80 + 20x, 180 + 20y).
TEST_F(SpriteDrawing, RotatedTrimmedAndFlippedAtlasFramesShowTheirPixels) {
    const int placeX = 3, placeY = 1, shownWidth = 4, shownHeight = 2;
    pf::Texture* atlas = textureOf(8, 8, [&](int x, int y) {
        // Texel (placeX + h - 1 - fy, placeY + fx) holds frame pixel (fx, fy).
        const int fx = y - placeY, fy = placeX + shownHeight - 1 - x;
        if (fx < 0 || fx >= shownWidth || fy < 0 || fy >= shownHeight) return Color4B(255, 0, 255, 255);
        return quarterOf(fx, fy, shownWidth, shownHeight);
    });
    atlas->setNearestNeighbour(true);
    pf::SpriteFrame* frame = pf::SpriteFrame::create(atlas, Rect(placeX, placeY, shownWidth, shownHeight), true,
                                                     Vec2(1, -1), pf::Size(8, 6));
    struct Case {
        const char* name;
        bool flipX, flipY;
        Color4B topLeft, topRight, bottomLeft, bottomRight;
        float left;  // node x of the shown part's left edge
        float bottom;
    };
    const Case cases[] = {
        {"plain", false, false, kRed, kGreen, kBlue, kWhite, 3, 1},
        {"flipped x", true, false, kGreen, kRed, kWhite, kBlue, 1, 1},
        {"flipped y", false, true, kBlue, kWhite, kRed, kGreen, 3, 3},
    };
    for (const Case& c : cases) {
        pf::Sprite* sprite = pf::Sprite::createWithSpriteFrame(frame);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        sprite->setPosition(160, 240);
        sprite->setScale(20);
        scene->addChild(sprite);
        const pf::Image shown = drawFrame();
        const auto screen = [&](float nodeX, float nodeY) { return at(shown, 80 + 20 * nodeX, 180 + 20 * nodeY); };
        EXPECT_TRUE(near(screen(c.left + 1, c.bottom + 1.5f), c.topLeft)) << c.name;
        EXPECT_TRUE(near(screen(c.left + 3, c.bottom + 1.5f), c.topRight)) << c.name;
        EXPECT_TRUE(near(screen(c.left + 1, c.bottom + 0.5f), c.bottomLeft)) << c.name;
        EXPECT_TRUE(near(screen(c.left + 3, c.bottom + 0.5f), c.bottomRight)) << c.name;
        EXPECT_TRUE(near(screen(c.left - 0.5f, c.bottom + 1), kBlack)) << c.name << ": trimmed away";
        sprite->removeFromParent();
    }
}

// Two texels, black and white, 200 pixels wide: just right of the middle smooth sampling blends,
// nearest does not. The texture's flag shows at the next draw.
TEST_F(SpriteDrawing, NearestAgainstSmoothSampling) {
    pf::Texture* texture = textureOf(2, 1, [](int x, int) { return x == 0 ? kBlack : kWhite; });
    pf::Sprite* sprite = addSprite(texture, 100);
    texture->setNearestNeighbour(false);
    const Color4B smooth = at(drawFrame(), 170, 240);
    EXPECT_GT(smooth.r, 80);
    EXPECT_LT(smooth.r, 200);
    sprite->setNearestNeighbour(true);
    EXPECT_TRUE(near(at(drawFrame(), 170, 240), kWhite));
    EXPECT_TRUE(near(at(drawFrame(), 150, 240), kBlack));
}

TEST_F(SpriteDrawing, ColourTintsTexelsAndOpacityBlends) {
    pf::Sprite* sprite = addSprite(textureOf(1, 1, [](int, int) { return Color4B(255, 255, 255, 255); }), 40);
    sprite->setColor(pf::Color3B(255, 128, 0));
    EXPECT_TRUE(near(at(drawFrame(), 160, 240), {255, 128, 0, 255}));
    sprite->setOpacity(128);
    EXPECT_TRUE(near(at(drawFrame(), 160, 240), {128, 64, 0, 255}));
    pf::Sprite* halfTexel = addSprite(textureOf(1, 1, [](int, int) { return Color4B(0, 0, 255, 128); }), 10);
    halfTexel->setPosition(30, 30);
    EXPECT_TRUE(near(at(drawFrame(), 30, 30), {0, 0, 128, 255})) << "texel alpha blends too";
}

// A still scene uploads its texture once; new pixels (a new revision) are uploaded again.
TEST_F(SpriteDrawing, TexturesUploadOnceAndAgainWhenTheirPixelsChange) {
    pf::Texture* texture = textureOf(1, 1, [](int, int) { return kRed; });
    addSprite(texture, 40);
    for (int i = 0; i < 3; ++i) drawFrame();
    EXPECT_EQ(renderer().stats().uploads, 1u);
    texture->replacePixels(1, 1, {0, 255, 0, 255});
    EXPECT_TRUE(near(at(drawFrame(), 160, 240), kGreen));
    EXPECT_EQ(renderer().stats().uploads, 2u);
}

TEST_F(SpriteDrawing, ReloadedFileIsUploadedAgain) {
    writePackagedPng("shot.png", fixtures::Image::filled(2, 2, kRed));
    pf::Sprite* sprite = pf::Sprite::create("shot.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(160, 240);
    sprite->setScale(20);
    scene->addChild(sprite);
    EXPECT_TRUE(near(at(drawFrame(), 160, 240), kRed));
    writePackagedPng("shot.png", fixtures::Image::filled(2, 2, kBlue));
    ASSERT_NE(pf::TextureCache::instance().reloadTexture("shot.png"), nullptr);
    EXPECT_TRUE(near(at(drawFrame(), 160, 240), kBlue));
}

TEST_F(SpriteDrawing, UndecodablePixelsLogOnceAndDrawNothing) {
    // A good header followed by a broken image stream.
    const std::vector<uint8_t> png = pf::encodePng(fixtures::Image::filled(4, 4, kRed));
    std::string broken(png.begin(), png.end());
    const size_t data = broken.find("IDAT") + 4;
    for (size_t i = data; i < broken.size(); ++i) broken[i] = '\x7f';
    fixtures::writeText(packaged("broken.png"), broken);
    pf::Sprite* sprite = pf::Sprite::create("broken.png");
    ASSERT_NE(sprite, nullptr) << "the header alone is read when the sprite is made";
    sprite->setPosition(160, 240);
    sprite->setScale(20);
    scene->addChild(sprite);
    EXPECT_TRUE(near(at(drawFrame(), 160, 240), kBlack));
    drawFrame();
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"cannot decode image:" + packaged("broken.png")});
}

// A 9 x 9 frame of 3 x 3 blocks stretched to 90 x 60: the corners keep their 3 x 3 pixels, the
// edges and centre stretch; the same for the frame stored turned in an atlas.
TEST_F(SpriteDrawing, NineSliceCornersKeepTheirSize) {
    const Color4B blocks[3][3] = {{kRed, {255, 255, 0, 255}, kGreen},
                                  {{0, 255, 255, 255}, {128, 128, 128, 255}, {255, 0, 255, 255}},
                                  {kBlue, {255, 128, 0, 255}, kWhite}};
    const auto blockAt = [&](int x, int y) { return blocks[y / 3][x / 3]; };
    pf::Texture* plain = textureOf(9, 9, blockAt);
    // Turned clockwise: texel (8 - fy, fx) holds frame pixel (fx, fy).
    pf::Texture* turned = textureOf(9, 9, [&](int x, int y) { return blockAt(y, 8 - x); });
    struct Case {
        const char* name;
        pf::SpriteFrame* frame;
    };
    const Case cases[] = {{"plain", pf::SpriteFrame::create(plain, Rect(0, 0, 9, 9))},
                          {"rotated", pf::SpriteFrame::create(turned, Rect(0, 0, 9, 9), true)}};
    for (const Case& c : cases) {
        c.frame->getTexture()->setNearestNeighbour(true);
        pf::NineSlice* slice = pf::NineSlice::createWithSpriteFrame(c.frame, Rect(3, 3, 3, 3));
        slice->setPreferredSize({90, 60});
        slice->setPosition(160, 240);  // node origin at (115, 210)
        scene->addChild(slice);
        const pf::Image frame = drawFrame();
        EXPECT_TRUE(near(at(frame, 116, 268), kRed)) << c.name;
        EXPECT_TRUE(near(at(frame, 119, 268), {255, 255, 0, 255})) << c.name << ": top edge right after the corner";
        EXPECT_TRUE(near(at(frame, 203, 268), kGreen)) << c.name;
        EXPECT_TRUE(near(at(frame, 200, 268), {255, 255, 0, 255})) << c.name;
        EXPECT_TRUE(near(at(frame, 116, 211), kBlue)) << c.name;
        EXPECT_TRUE(near(at(frame, 203, 211), kWhite)) << c.name;
        EXPECT_TRUE(near(at(frame, 160, 240), {128, 128, 128, 255})) << c.name;
        EXPECT_TRUE(near(at(frame, 116, 240), {0, 255, 255, 255})) << c.name;
        slice->removeFromParent();
    }
}

TEST_F(SpriteDrawing, SpriteBatchDrawsItsChildrenInOneCall) {
    pf::Texture* texture = textureOf(1, 1, [](int, int) { return kWhite; });
    pf::SpriteBatch* batch = pf::SpriteBatch::create(texture, 4);
    scene->addChild(batch);
    for (int i = 0; i < 4; ++i) {
        pf::Sprite* sprite = pf::Sprite::createWithTexture(texture);
        sprite->setScale(10);
        sprite->setPosition(20 + 30 * i, 20);
        batch->addChild(sprite, 3 - i);
    }
    const pf::Image frame = drawFrame();
    EXPECT_EQ(renderer().stats().drawCalls, 1u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(at(frame, 20 + 30 * i, 20), kWhite)) << i;
}

}  // namespace
