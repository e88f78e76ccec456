/*
 * Checks how PNG files become textures and how the shared cache keeps them, by writing small
 * images into a test package and loading them back. The first tests compare decoded pixels and
 * refuse broken or oversized files; the later ones cover the cache: one texture per full path,
 * reloading in place, and who keeps a texture alive. Lifetimes rest on reference counting, so
 * several tests open autorelease pools of their own to decide when temporary references end. The
 * last one runs scenes through the director to see when the cache lets go of textures.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/Director.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "tests/platform/ImageFixtures.h"

using fixtures::Image;
using pf::Color4B;
using pf::Texture;
using pf::TextureCache;

namespace {

TextureCache& cache() { return TextureCache::instance(); }

// A 3 × 2 image whose every pixel differs, so a swapped row or channel shows.
Image distinctPixels() {
    // Colour and alpha vary independently, which also shows whether colours were multiplied by
    // alpha. Pixel (2, 1) is red 10 + 80 = 90, green 200 - 90 = 110, blue 40 + 100 = 140 and alpha
    // 255 - 120 - 1 = 134.
    return Image::make(3, 2, [](int x, int y) {
        return Color4B(uint8_t(10 + x * 40), uint8_t(200 - y * 90), uint8_t(x * 20 + y * 100), uint8_t(255 - x * 60 - y));
    });
}

class TextureTest : public fixtures::EngineFilesTest {};

TEST_F(TextureTest, DecodesRgbaPixelsRowsFromTheTop) {
    writePackagedPng("a.png", distinctPixels());
    Texture* texture = cache().addImage("a.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 3);
    EXPECT_EQ(texture->getPixelsHigh(), 2);
    EXPECT_EQ(texture->getContentSize(), pf::Size(3, 2));
    EXPECT_EQ(texture->getPixels(), distinctPixels().rgba);
    EXPECT_EQ(texture->pixelAt(2, 1), Color4B(90, 110, 140, 134));
    EXPECT_EQ(texture->pixelAt(3, 0), Color4B(0, 0, 0, 0)) << "outside the image";
    EXPECT_EQ(texture->getPath(), packaged("a.png"));
}

TEST_F(TextureTest, EveryColourTypeComesOutAsRgba) {
    // The images fit what their format can store, so the round trip is exact: equal channels for
    // grey, and alpha 255 where the file has no alpha, which the decoder has to fill in.
    const Image opaqueGreys = Image::make(2, 2, [](int x, int y) {
        const auto v = uint8_t(x * 200 + y * 50);
        return Color4B(v, v, v, 255);
    });
    const Image translucentGreys = Image::make(2, 2, [](int x, int y) {
        return Color4B(80, 80, 80, uint8_t(x * 100 + y * 50 + 5));
    });
    const Image opaqueColours = Image::make(2, 2, [](int x, int y) {
        return Color4B(uint8_t(x * 255), uint8_t(y * 255), 51, 255);
    });
    const struct {
        const char* name;
        png_uint_32 format;
        Image image;
    } cases[] = {
        {"rgb", PNG_FORMAT_RGB, opaqueColours},
        {"gray", PNG_FORMAT_GRAY, opaqueGreys},
        {"gray-alpha", PNG_FORMAT_GA, translucentGreys},
        {"palette", PNG_FORMAT_RGBA_COLORMAP, opaqueColours},
    };
    for (const auto& c : cases) {
        // Each case needs a file name of its own, because the cache would answer a repeated name
        // with the texture of the case before.
        const std::string file = std::string(c.name) + ".png";
        ASSERT_TRUE(fixtures::writePng(packaged(file), c.image, c.format)) << c.name;
        Texture* texture = cache().addImage(file);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->getPixels(), c.image.rgba) << c.name;
    }
}

// A valid 1 x 1 PNG whose header then claims the given size (its checksum made right again).
std::string pngClaimingSize(const std::string& path, uint32_t width, uint32_t height) {
    // A non-fatal check, since GoogleTest's ASSERT macros return without a value and cannot be
    // used in a function that returns a string.
    EXPECT_TRUE(fixtures::writePng(path, Image::filled(1, 1, Color4B(1, 2, 3, 4))));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto putBigEndian = [&bytes](size_t at, uint32_t value) {
        // PNG stores numbers with the highest byte first: 8193, which is 0x2001, becomes 00 00 20
        // 01.
        for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(value >> (24 - 8 * i));
    };
    // After the 8-byte signature: length (4), "IHDR" (4), width, height, 5 more bytes, CRC.
    putBigEndian(16, width);
    putBigEndian(20, height);
    // The checksum covers the chunk's type and data but not its length: 4 + 13 = 17 bytes from
    // offset 12, so it stands at 12 + 17 = 29. Without a matching one the file would be refused as
    // damaged and the size would not be what is tested.
    putBigEndian(29, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + 12), 17)));
    return bytes;
}

TEST_F(TextureTest, MissingOrBrokenFilesGiveNoTexture) {
    fixtures::writeText(packaged("not-a-png.png"), "GIF89a and so on");
    EXPECT_EQ(cache().addImage("absent.png"), nullptr);
    EXPECT_TRUE(pf::Log::contains("missing file:absent.png"));
    EXPECT_EQ(cache().addImage("not-a-png.png"), nullptr);
    EXPECT_TRUE(pf::Log::contains("cannot decode image:" + packaged("not-a-png.png")));
    // A failed load leaves no entry behind, so a later call with the same name tries the file
    // again.
    EXPECT_EQ(cache().count(), 0u);
}

TEST_F(TextureTest, HeaderSizesBeyondAnyTextureAreRefusedBeforeDecoding) {
    const struct {
        // 8193 on either side is one more than the 8192 accepted below, so each side is limited
        // separately. At four bytes a pixel, 100000 x 100000 would need 40 GB, which is why the
        // header has to be judged before pixels are allocated.
        uint32_t width, height;
    } claims[] = {{100000, 100000}, {8193, 1}, {1, 8193}, {20000, 20000}};
    for (const auto& c : claims) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::string path = packaged("claims.png");
        fixtures::writeText(path, pngClaimingSize(path, c.width, c.height));
        pf::Log::clear();
        // createFromFile goes past the cache, so the same path can serve each claim. Comparing the
        // whole log shows that a refusal gives exactly one line.
        EXPECT_EQ(Texture::createFromFile(path), nullptr);
        EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"cannot decode image:" + path});
    }

    writePackagedPng("widest.png", Image::filled(8192, 1, Color4B(9, 8, 7, 6)));
    Texture* widest = Texture::createFromFile(packaged("widest.png"));
    ASSERT_NE(widest, nullptr);
    EXPECT_EQ(widest->pixelAt(8191, 0), Color4B(9, 8, 7, 6));
}

TEST_F(TextureTest, CacheSharesOneTexturePerFile) {
    writePackagedPng("a.png", distinctPixels());
    Texture* first = cache().addImage("a.png");
    EXPECT_EQ(cache().addImage("a.png"), first);
    EXPECT_EQ(cache().addImage(packaged("a.png")), first) << "the full path names the same file";
    EXPECT_EQ(cache().getTextureForName("a.png"), first);
    EXPECT_EQ(cache().count(), 1u);
}

TEST_F(TextureTest, SameNameInAnotherSearchPathIsAnotherTexture) {
    writePackagedPng("a.png", Image::filled(1, 1, Color4B(255, 0, 0, 255)));
    writePackagedPng("image/a.png", Image::filled(2, 2, Color4B(0, 0, 255, 255)));
    Texture* plain = cache().addImage("a.png");
    // Search paths are tried in order, so the same name now leads to the image folder first. The
    // cache goes by the file found, not by the name asked for; otherwise the one-pixel texture
    // would come back.
    pf::FileUtils::instance().setSearchPaths({"package/image", "package"});
    Texture* fromImageFolder = cache().addImage("a.png");
    ASSERT_NE(fromImageFolder, nullptr);
    EXPECT_NE(fromImageFolder, plain);
    EXPECT_EQ(fromImageFolder->getPixelsWide(), 2);
}

TEST_F(TextureTest, ReloadReplacesThePixelsOfTheCachedTexture) {
    writePackagedPng("shot.png", Image::filled(2, 2, Color4B(255, 0, 0, 255)));
    Texture* texture = cache().addImage("shot.png");
    pf::Sprite* sprite = pf::Sprite::createWithTexture(texture);
    // The revision tells users of a texture that its pixels changed although the pointer did not.
    // It grows with a successful reload and stays the same after a failed one.
    const uint32_t revision = texture->getRevision();

    writePackagedPng("shot.png", Image::filled(4, 3, Color4B(0, 255, 0, 255)));
    EXPECT_EQ(cache().addImage("shot.png")->getPixelsWide(), 2) << "adding again does not re-read";
    EXPECT_EQ(cache().reloadTexture("shot.png"), texture);
    EXPECT_EQ(texture->getPixelsWide(), 4);
    EXPECT_EQ(texture->pixelAt(3, 2), Color4B(0, 255, 0, 255));
    EXPECT_GT(texture->getRevision(), revision);
    EXPECT_EQ(sprite->getTexture(), texture) << "sprites keep showing the reloaded texture";
}

TEST_F(TextureTest, FailedReloadKeepsTheOldPixels) {
    writePackagedPng("shot.png", Image::filled(2, 2, Color4B(255, 0, 0, 255)));
    Texture* texture = cache().addImage("shot.png");
    const uint32_t revision = texture->getRevision();
    fixtures::writeText(packaged("shot.png"), "truncated");
    // The new file has to be decoded before the old pixels are given up, because sprites may still
    // be showing them.
    EXPECT_EQ(cache().reloadTexture("shot.png"), nullptr);
    EXPECT_EQ(texture->pixelAt(1, 1), Color4B(255, 0, 0, 255));
    EXPECT_EQ(texture->getRevision(), revision);
}

TEST_F(TextureTest, ReloadOfAnUncachedFileAddsIt) {
    writePackagedPng("new.png", Image::filled(1, 1, Color4B(1, 2, 3, 4)));
    Texture* texture = cache().reloadTexture("new.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(cache().getTextureForName("new.png"), texture);
}

TEST_F(TextureTest, RemoveAllLeavesTexturesInUseAlive) {
    writePackagedPng("a.png", distinctPixels());
    writePackagedPng("b.png", distinctPixels());
    const int64_t before = pf::Ref::liveCount();
    {
        // Declared outside the inner pool, so the sprite outlives the pool's end and becomes the
        // sole owner of its texture once the cache is emptied.
        pf::RefPtr<pf::Sprite> sprite;
        {
            pf::ScopedAutoreleasePool inner;
            sprite = pf::Sprite::create("a.png");
            cache().addImage("b.png");
        }
        cache().removeAllTextures();
        EXPECT_EQ(cache().count(), 0u);
        EXPECT_EQ(cache().getTextureForName("a.png"), nullptr);
        EXPECT_EQ(sprite->getTexture()->getPixels(), distinctPixels().rgba) << "still held by the sprite";
        {
            pf::ScopedAutoreleasePool inner;
            // The first texture is still alive in the sprite, so its address cannot have been
            // given out again, and a different pointer really means a new texture.
            EXPECT_NE(cache().addImage("a.png"), sprite->getTexture()) << "a later add decodes anew";
        }
        // The add above put a new entry into the cache, which has to go before the count of live
        // objects can return to its starting value.
        cache().removeAllTextures();
    }
    EXPECT_EQ(pf::Ref::liveCount(), before) << "textures nobody holds are freed";
}

TEST_F(TextureTest, SamplingIsSmoothUntilSetToNearestNeighbour) {
    writePackagedPng("a.png", distinctPixels());
    Texture* texture = cache().addImage("a.png");
    EXPECT_FALSE(texture->isNearestNeighbour());
    texture->setNearestNeighbour(true);
    EXPECT_TRUE(cache().addImage("a.png")->isNearestNeighbour());
}

TEST(TexturePixels, ByteCountMustMatchTheSize) {
    pf::ScopedAutoreleasePool pool;
    // A 2 x 2 image needs 2 * 2 * 4 = 16 bytes, so 15 are refused rather than padded.
    EXPECT_EQ(Texture::createWithPixels(2, 2, std::vector<uint8_t>(15)), nullptr);
    Texture* texture = Texture::createWithPixels(2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->pixelAt(1, 0), Color4B(5, 6, 7, 8));
    EXPECT_TRUE(texture->getPath().empty());
    // A texture made from pixels has no path, so there is nothing to read again.
    EXPECT_FALSE(texture->reloadFromFile());
}

}  // namespace

// Once a scene has left, with or without a transition, the cache keeps only the textures that
// something still shows.
TEST_F(TextureTest, TheCacheDropsWhatNothingShowsOnceASceneHasLeft) {
    for (const char* name : {"old.png", "kept.png", "loose.png"}) writePackagedPng(name, distinctPixels());
    pf::Director& director = pf::Director::instance();
    // An immediate change and a fade of 0.05 seconds. The old scene leaves at different moments in
    // the two cases, but the cache has to end up the same.
    const pf::Transition transitions[] = {{}, {pf::TransitionKind::Fade, 0.05f}};
    for (const pf::Transition& transition : transitions) {
        SCOPED_TRACE(transition.duration);
        director.reset();
        cache().removeAllTextures();
        {
            // As in the game loop: what the scenes do not hold is gone by the frame's end.
            pf::ScopedAutoreleasePool made;
            pf::Scene* first = pf::Scene::create();
            first->addChild(pf::Sprite::create("old.png"));
            director.runWithScene(first);
            cache().addImage("loose.png");
        }
        director.stepFrame();
        // Nothing but the cache holds loose.png, yet it stays: it is the leaving of a scene that
        // clears the cache, not each frame.
        EXPECT_EQ(cache().count(), 2u) << "no scene has left yet";

        {
            pf::ScopedAutoreleasePool made;
            pf::Scene* second = pf::Scene::create();
            second->addChild(pf::Sprite::create("kept.png"));
            director.replaceScene(second, transition);
        }
        // Twice the fade's length, so in both cases the first scene has left by the time of the
        // checks.
        director.advance(0.1);
        EXPECT_EQ(cache().getTextureForName("old.png"), nullptr);
        EXPECT_EQ(cache().getTextureForName("loose.png"), nullptr);
        EXPECT_NE(cache().getTextureForName("kept.png"), nullptr);
    }
    director.reset();
}
