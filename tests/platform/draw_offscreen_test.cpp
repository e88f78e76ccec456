// Render textures and screen capture: pixels the right way up, of the expected size, alpha kept,
// PNG files in the writable folder, and failures reported.
#include <filesystem>

#include "platform/graphics/Sprite.h"
#include "platform/render/RenderTexture.h"
#include "tests/platform/DrawingFixture.h"

using fixtures::near;
using pf::Color4B;
using pf::RenderTexture;

namespace {

constexpr Color4B kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

class OffscreenDrawing : public fixtures::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // The save and capture tests write real files, so the writable folder has to be set before
        // any of them runs.
        useWritableFolder();
    }

    // Saved files are checked by loading them back as textures, so a test compares decoded pixels
    // and not the bytes of the PNG.
    static pf::Texture* decoded(const std::string& path) { return pf::Texture::createFromFile(path); }

};

// Red over the upper half, blue over the lower half of a width x height area at the origin.
pf::Node* upperRedLowerBlue(float width, float height) {
    // The halves differ in colour, so a picture that comes out upside down shows blue where red is
    // expected. The children stay with the returned node, which belongs to no scene; callers visit
    // it directly or add it to one.
    pf::Node* both = pf::Node::create();
    both->addChild(pf::ColorLayer::create(kBlue, width, height / 2));
    auto* upper = pf::ColorLayer::create(kRed, width, height / 2);
    upper->setPosition(0, height / 2);
    both->addChild(upper);
    return both;
}

TEST_F(OffscreenDrawing, RenderTextureHoldsWhatWasVisitedTheRightWayUp) {
    RenderTexture* target = RenderTexture::create(64, 32);
    ASSERT_NE(target, nullptr);
    // What is visited between begin and end goes into the texture and not to the screen, and the
    // pixels are read only after end.
    target->begin();
    upperRedLowerBlue(64, 32)->visit();
    target->end();
    const pf::Texture* pixels = target->getTexture();
    ASSERT_EQ(pixels->getPixelsWide(), 64);
    ASSERT_EQ(pixels->getPixelsHigh(), 32);
    // Texture rows count from the top while scene coordinates count from the bottom: row 2 of 32
    // is in the red upper half and row 29 in the blue lower one.
    EXPECT_TRUE(near(pixels->pixelAt(3, 2), kRed)) << "rows from the top";
    EXPECT_TRUE(near(pixels->pixelAt(60, 29), kBlue));

    // Shown as a node it draws those pixels.
    target->setPosition(160, 240);
    scene->addChild(target);
    const pf::Image frame = drawFrame();
    EXPECT_TRUE(near(at(frame, 160, 250), kRed));
    EXPECT_TRUE(near(at(frame, 160, 230), kBlue));
}

// Rows are turned in pairs from both ends; an odd height leaves the middle row in place, and
// every row comes out with straight alpha.
TEST_F(OffscreenDrawing, EveryRowOfAnOddHeightLandsTheRightWayUpWithStraightAlpha) {
    // The rows all differ, so one left in the wrong place is noticed. They also cover the alpha
    // cases: partly transparent, opaque and fully transparent.
    const Color4B rows[] = {{200, 100, 50, 128}, {0, 255, 0, 255}, {10, 20, 240, 64}, {255, 255, 255, 0}, kRed};
    pf::Node* stripes = pf::Node::create();
    for (int row = 0; row < 5; ++row) {
        auto* stripe = pf::Sprite::createWithTexture(
            pf::Texture::createWithPixels(1, 1, {rows[row].r, rows[row].g, rows[row].b, rows[row].a}));
        // A single pixel stretched to 3 x 1 fills one row exactly. Row 0 is centred at y = 4.5 and
        // covers 4 to 5, row 4 is centred at 0.5 and covers 0 to 1, so no stripe bleeds into its
        // neighbour.
        stripe->setScaleX(3);
        stripe->setPosition(1.5f, 4.5f - float(row));  // row 0 at the top
        stripes->addChild(stripe);
    }
    RenderTexture* target = RenderTexture::create(3, 5);
    target->begin();
    stripes->visit();
    target->end();
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const Color4B pixel = target->getTexture()->pixelAt(1, row);
        EXPECT_EQ(pixel.a, rows[row].a);
        // A fully transparent pixel has no colour left to recover, so only its alpha is compared.
        if (rows[row].a > 0) {
            EXPECT_TRUE(near(pixel, rows[row], 4));
        }
    }
}

TEST_F(OffscreenDrawing, ARenderTextureMadeFromAPictureHoldsAndShowsIt) {
    const pf::Image picture = pf::Image::filled(4, 2, kRed);
    RenderTexture* target = RenderTexture::createWithPicture(picture);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getContentSize(), pf::Size(4, 2));
    // The bytes are compared exactly, without a tolerance: the picture is taken over as it is and
    // not drawn into the target.
    EXPECT_EQ(target->getTexture()->getPixels(), picture.rgba);
    target->setScale(8);
    target->setPosition(160, 240);
    scene->addChild(target);
    EXPECT_TRUE(near(at(drawFrame(), 160, 240), kRed));

    // Neither bad picture yields a render texture. The second claims 2 x 2 pixels, which need 16
    // bytes, and brings 12.
    EXPECT_EQ(RenderTexture::createWithPicture(pf::Image{}), nullptr);
    EXPECT_EQ(RenderTexture::createWithPicture(pf::Image{2, 2, std::vector<uint8_t>(12)}), nullptr) << "too few bytes";
}

// Straight alpha in, straight alpha out: the file keeps the sprite's own alpha and colour.
TEST_F(OffscreenDrawing, HalfTransparentSpriteSavesItsOwnAlpha) {
    pf::Sprite* sprite = pf::Sprite::createWithTexture(pf::Texture::createWithPixels(1, 1, {200, 100, 50, 128}));
    // One pixel scaled to 16 and centred at (8, 8) covers the whole target, so the sample in the
    // middle is far from any edge.
    sprite->setScale(16);
    sprite->setPosition(8, 8);
    RenderTexture* target = RenderTexture::create(16, 16);
    target->begin();
    sprite->visit();
    target->end();
    std::string savedPath;
    bool written = false;
    RenderTexture* calledWith = nullptr;
    // The callback writes to locals by reference, and the checks follow with no frame stepped in
    // between, so it has to run before saveToFile returns.
    EXPECT_TRUE(target->saveToFile("half.png", true, [&](RenderTexture* t, bool ok, const std::string& path) {
        calledWith = t, written = ok, savedPath = path;
    }));
    EXPECT_EQ(calledWith, target);
    EXPECT_TRUE(written);
    EXPECT_EQ(savedPath, writable + "half.png");
    pf::Texture* file = decoded(savedPath);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(near(file->pixelAt(8, 8), {200, 100, 50, 128}, 4));

    // The callback can be left out, and the return value alone then tells whether the file was
    // written. The same target is saved a second time, so the first save must leave its pixels as
    // they were.
    ASSERT_TRUE(target->saveToFile("opaque.png", false));
    pf::Texture* opaque = decoded(writable + "opaque.png");
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(opaque->pixelAt(8, 8).a, 255) << "saved without alpha";
}

TEST_F(OffscreenDrawing, ScreenSizedRenderTextureSavesAtItsSize) {
    RenderTexture* target = RenderTexture::create(640, 960);
    target->begin();
    upperRedLowerBlue(640, 960)->visit();
    target->end();
    ASSERT_TRUE(target->saveToFile("big.png", true));
    pf::Texture* file = decoded(writable + "big.png");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getPixelsWide(), 640);
    EXPECT_EQ(file->getPixelsHigh(), 960);
    // The first and the very last pixel are checked, so a file that is cut short, shifted or
    // upside down fails.
    EXPECT_TRUE(near(file->pixelAt(0, 0), kRed));
    EXPECT_TRUE(near(file->pixelAt(639, 959), kBlue));
}

TEST_F(OffscreenDrawing, BadSizesAndUnwritableFoldersFailWithOneLine) {
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"render texture size out of range:0x10"});
    // The log is emptied so that the last check sees only the line of the failed save.
    pf::Log::clear();

    // The folder does not exist, and the save is expected to fail without creating the file.
    pf::FileUtils::instance().setWritablePath(root + "absent/");
    RenderTexture* target = RenderTexture::create(4, 4);
    // Both flags start as the opposite of what is expected, so a callback that never runs cannot
    // pass for one that reported a failure.
    bool called = false, written = true;
    EXPECT_FALSE(target->saveToFile("x.png", true, [&](RenderTexture*, bool ok, const std::string&) {
        called = true, written = ok;
    }));
    EXPECT_TRUE(called);
    EXPECT_FALSE(written);
    EXPECT_FALSE(std::filesystem::exists(root + "absent/x.png"));
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"cannot write file:" + root + "absent/x.png"});
}

// The capture comes after the frame is drawn, in that frame's end-of-frame work.
TEST_F(OffscreenDrawing, ScreenCaptureWritesTheFrameInItsEndOfFrameWork) {
    scene->addChild(upperRedLowerBlue(320, 480));
    bool written = false;
    std::string path;
    // The expected value is 0 as well, so it is the written flag that proves the callback ran;
    // this number only adds that it ran before the first frame was counted.
    uint64_t calledInFrame = 0;
    // The call only files a request. The locals it refers to must live until the next frame has
    // been stepped, because the callback runs in there.
    pf::captureScreen("shot.png", [&](bool ok, const std::string& fullPath) {
        written = ok, path = fullPath, calledInFrame = director().frameCount();
    });
    EXPECT_TRUE(path.empty()) << "nothing before the frame";
    director().stepFrame();
    EXPECT_TRUE(written);
    EXPECT_EQ(calledInFrame, 0u) << "called back before the frame count moved on";
    EXPECT_EQ(path, writable + "shot.png");
    pf::Texture* file = decoded(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getPixelsWide(), 320);
    EXPECT_EQ(file->getPixelsHigh(), 480);
    EXPECT_TRUE(near(file->pixelAt(10, 5), kRed));
    // Row 474 of 480 is near the bottom, so the file counts its rows from the top like any loaded
    // texture.
    EXPECT_TRUE(near(file->pixelAt(10, 474), kBlue));

    // The flag is set back to true so that only a callback reporting failure can turn it false.
    written = true;
    pf::FileUtils::instance().setWritablePath(root + "absent/");
    pf::captureScreen("shot.png", [&](bool ok, const std::string&) { written = ok; });
    director().stepFrame();
    EXPECT_FALSE(written);
    // A further frame must not try again: a request is used up even when it fails, so the log
    // still holds a single line.
    director().stepFrame();
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"cannot write file:" + root + "absent/shot.png"});
}

}  // namespace
