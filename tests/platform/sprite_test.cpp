/*
 * Checks sprites, atlas frames, batches, nine slices and clipping nodes through the geometry and
 * state they report, without comparing drawn pixels. Small helpers assemble atlas text, the
 * fixture writes it beside a generated texture, and the tests load it into the shared frame cache
 * and build nodes from the result. The cache remembers which atlas paths it has loaded, so a test
 * that rewrites a loaded atlas must empty the cache before the new text is read. Refused input is
 * checked twice over where it matters, by the returned value and by the log line.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/graphics/Clipping.h"
#include "platform/graphics/NineSlice.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/SpriteBatch.h"
#include "platform/graphics/SpriteFrame.h"
#include "tests/platform/ImageFixtures.h"

using fixtures::Image;
using pf::Color4B;
using pf::Rect;
using pf::Size;
using pf::Sprite;
using pf::SpriteFrame;
using pf::SpriteFrameCache;
using pf::Vec2;

namespace {

// Short access to the one shared cache; what it holds outlives any single call, so tests that load
// several variants clear it themselves.
SpriteFrameCache& frames() { return SpriteFrameCache::instance(); }

// Both arguments go in as raw XML without escaping, so callers must pass complete key and value
// pairs. Passing broken markup would make the whole atlas unreadable.
std::string plist(const std::string& frameEntries, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>frames</key><dict>" + frameEntries + "</dict>"
           "<key>metadata</key><dict>" + metadata + "</dict></dict></plist>\n";
}

// One frame: its name is the key and its properties form the nested dictionary. Several results
// can be joined to make an atlas with several frames.
std::string entry(const std::string& name, const std::string& dictBody) {
    return "<key>" + name + "</key><dict>" + dictBody + "</dict>";
}

std::string str(const std::string& key, const std::string& value) {
    return "<key>" + key + "</key><string>" + value + "</string>";
}

// std::to_string writes six decimals, so 2 becomes 2.000000 and whole values also pass through the
// real number reader.
std::string num(const std::string& key, float value) {
    return "<key>" + key + "</key><real>" + std::to_string(value) + "</real>";
}

// A plist boolean is the element itself, with no text inside.
std::string flag(const std::string& key, bool on) { return "<key>" + key + "</key>" + (on ? "<true/>" : "<false/>"); }

std::string format(int n) { return "<key>format</key><integer>" + std::to_string(n) + "</integer>"; }

// Every atlas from these helpers goes to the same path, so a later call overwrites the earlier
// file. The cache does not notice that for an atlas it has already loaded.
class SpriteTest : public fixtures::EngineFilesTest {
protected:
    // An atlas "ui/menu.plist" on a 16 × 16 texture "ui/menu.png" with the given frames; a
    // negative format writes no "format" key.
    void writeAtlas(const std::string& frameEntries, int atlasFormat = 2) {
        // The negative value is only a marker for leaving the key out; it never reaches the file.
        writeAtlasWithFormat(frameEntries, atlasFormat < 0 ? "" : format(atlasFormat));
    }
    // The same with the metadata's format entry as written.
    void writeAtlasWithFormat(const std::string& frameEntries, const std::string& formatEntry) {
        // The largest coordinate is 15, so the colour reaches 240 and still fits a byte.
        writePackagedPng("ui/menu.png", Image::make(16, 16, [](int x, int y) {
            return Color4B(uint8_t(x * 16), uint8_t(y * 16), 0, 255);
        }));
        // The texture is named without its folder, so loading depends on it being looked for
        // beside the atlas.
        fixtures::writeText(packaged("ui/menu.plist"),
                            plist(frameEntries, formatEntry + str("textureFileName", "menu.png")));
    }
};

// ---- sprites from files and textures ----

TEST_F(SpriteTest, FileSpriteTakesTheImageSizeAndACentredAnchor) {
    // Unequal sides, so that swapped width and height would show.
    writePackagedPng("chara.png", Image::filled(64, 96, Color4B(1, 2, 3, 255)));
    Sprite* sprite = Sprite::create("chara.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(64, 96));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 64, 96));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The sprite must hold the cached texture and not a copy of its own.
    EXPECT_EQ(sprite->getTexture(), pf::TextureCache::instance().getTextureForName("chara.png"));
    EXPECT_EQ(Sprite::create("absent.png"), nullptr);
}

TEST_F(SpriteTest, TextureRectPicksACellOfASheet) {
    writePackagedPng("sheet.png", Image::filled(64, 128, Color4B(0, 0, 0, 255)));
    // One 32 × 32 cell, the second one down in the left column.
    Sprite* sprite = Sprite::createWithTexture(pf::TextureCache::instance().addImage("sheet.png"), Rect(0, 32, 32, 32));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(32, 32));
    sprite->setTextureRect(Rect(32, 96, 32, 16));
    EXPECT_EQ(sprite->getTextureRect(), Rect(32, 96, 32, 16));
    EXPECT_EQ(sprite->getContentSize(), Size(32, 16));
    // The draw rectangle is in the sprite's own space: an untrimmed cell starts at the origin
    // wherever it lies in the sheet.
    EXPECT_EQ(sprite->getDrawRect(), Rect(0, 0, 32, 16));
}

TEST_F(SpriteTest, SetTextureShowsTheWholeNewImage) {
    writePackagedPng("a.png", Image::filled(8, 8, Color4B(0, 0, 0, 255)));
    writePackagedPng("b.png", Image::filled(20, 10, Color4B(0, 0, 0, 255)));
    Sprite* sprite = Sprite::create("a.png");
    // Narrows the sprite first, so the check below shows that a new texture replaces the old
    // region too.
    sprite->setTextureRect(Rect(0, 0, 4, 4));
    ASSERT_TRUE(sprite->setTexture("b.png"));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 20, 10));
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
    // A failed change must leave the sprite showing its previous image at its previous size.
    EXPECT_FALSE(sprite->setTexture("absent.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
}

// Filtering belongs to the texture, and both sprites share the cached one, so setting it through
// one sprite changes the other.
TEST_F(SpriteTest, NearestNeighbourGoesToTheSharedTexture) {
    writePackagedPng("a.png", Image::filled(2, 2, Color4B(0, 0, 0, 255)));
    Sprite* one = Sprite::create("a.png");
    Sprite* other = Sprite::create("a.png");
    one->setNearestNeighbour(true);
    EXPECT_TRUE(other->getTexture()->isNearestNeighbour());
}

// ---- atlases ----

TEST_F(SpriteTest, AtlasFramesOfEveryFormat) {
    // The same frame written in each layout: separate numbers in 0, strings in 1, a rotation flag
    // added in 2, and other key names in 3. Reading any of them must give the same rectangle,
    // offset and original size.
    const struct {
        int format;
        std::string frame;
        bool rotated;
    } cases[] = {
        {0, num("x", 2) + num("y", 4) + num("width", 6) + num("height", 8) + num("offsetX", 1) + num("offsetY", -1) +
                num("originalWidth", 10) + num("originalHeight", 12),
         false},
        {1, str("frame", "{{2,4},{6,8}}") + str("offset", "{1,-1}") + str("sourceSize", "{10,12}"), false},
        {2, str("frame", "{{2,4},{6,8}}") + str("offset", "{1,-1}") + flag("rotated", true) + str("sourceSize", "{10,12}"),
         true},
        {3, str("textureRect", "{{2,4},{6,8}}") + str("spriteOffset", "{1,-1}") + flag("textureRotated", true) +
                str("spriteSourceSize", "{10,12}") + str("spriteSize", "{6,8}"),
         true},
    };
    for (const auto& c : cases) {
        for (const bool named : {true, false}) {  // the format named in the metadata, or told by the keys
            const std::string what = "format " + std::to_string(c.format) + (named ? "" : " unnamed");
            // Without this the path would count as loaded and the later cases would be checked
            // against the first case's frames.
            frames().removeAll();
            writeAtlas(entry("hero.png", c.frame), named ? c.format : -1);
            ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist")) << what;
            SpriteFrame* frame = frames().getSpriteFrame("hero.png");
            ASSERT_NE(frame, nullptr) << what;
            // The size is kept as it appears on screen: a rotated frame still reports 6 × 8, not
            // the swapped size it takes up in the texture.
            EXPECT_EQ(frame->getRect(), Rect(2, 4, 6, 8)) << what;
            EXPECT_EQ(frame->getOffset(), Vec2(1, -1)) << what;
            EXPECT_EQ(frame->getOriginalSize(), Size(10, 12)) << what;
            EXPECT_EQ(frame->isRotated(), c.rotated) << what;
            EXPECT_EQ(frame->getTexture()->getPath(), packaged("ui/menu.png")) << what;
        }
    }
}

TEST_F(SpriteTest, FormatThreeAliasesNameTheSameFrame) {
    writeAtlas(entry("a.png", str("textureRect", "{{0,0},{4,4}}") + str("spriteOffset", "{0,0}") +
                                  str("spriteSourceSize", "{4,4}") +
                                  "<key>aliases</key><array><string>b.png</string></array>"),
               3);
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    EXPECT_EQ(frames().getSpriteFrame("b.png"), frames().getSpriteFrame("a.png"));
    // Needed beside the equality above, which two null results would also satisfy.
    EXPECT_NE(frames().getSpriteFrame("b.png"), nullptr);
}

TEST_F(SpriteTest, UntrimmedFrameWithoutSourceSizeKeepsItsRectSize) {
    writeAtlas(entry("plain.png", str("frame", "{{0,0},{5,3}}")), 1);
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    // With no size given for the untrimmed image, the 5 × 3 region serves as the original size.
    EXPECT_EQ(frames().getSpriteFrame("plain.png")->getOriginalSize(), Size(5, 3));
}

TEST_F(SpriteTest, AddingAnAtlasTwiceChangesNothing) {
    writeAtlas(entry("a.png", str("frame", "{{0,0},{4,4}}")));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    SpriteFrame* first = frames().getSpriteFrame("a.png");
    const size_t count = frames().count();

    // The file now moves the first frame and adds a second. Neither change may appear, and the
    // call still reports success because the atlas is already loaded.
    writeAtlas(entry("a.png", str("frame", "{{8,8},{2,2}}")) + entry("b.png", str("frame", "{{0,0},{1,1}}")));
    EXPECT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    // The same object must remain, since sprites or callers may still be using the earlier
    // pointer.
    EXPECT_EQ(frames().getSpriteFrame("a.png"), first);
    EXPECT_EQ(first->getRect(), Rect(0, 0, 4, 4));
    EXPECT_EQ(frames().getSpriteFrame("b.png"), nullptr);
    EXPECT_EQ(frames().count(), count);
    EXPECT_TRUE(frames().isAtlasLoaded("ui/menu.plist"));
}

TEST_F(SpriteTest, RealTextureFileNameWinsAndIsLookedForNextToTheAtlas) {
    // Two files share the name, so the resulting path tells which folder was searched first. The
    // other texture name in the metadata has no file in this test, so choosing it would fail.
    writePackagedPng("ui/real.png", Image::filled(4, 4, Color4B(0, 0, 0, 255)));
    writePackagedPng("real.png", Image::filled(8, 8, Color4B(0, 0, 0, 255)));  // in the search path only
    fixtures::writeText(packaged("ui/menu.plist"),
                        plist(entry("a.png", str("frame", "{{0,0},{4,4}}")),
                              format(2) + str("realTextureFileName", "real.png") + str("textureFileName", "menu.png")));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    EXPECT_EQ(frames().getSpriteFrame("a.png")->getTexture()->getPath(), packaged("ui/real.png"));
}

TEST_F(SpriteTest, AtlasWithoutTextureNameUsesItsOwnNameAsPng) {
    writePackagedPng("ui/menu.png", Image::filled(4, 4, Color4B(0, 0, 0, 255)));
    // The metadata holds only a format, so the name comes from the atlas path with its extension
    // changed: ui/menu.plist gives ui/menu.png.
    fixtures::writeText(packaged("ui/menu.plist"), plist(entry("a.png", str("frame", "{{0,0},{4,4}}")), format(2)));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    EXPECT_EQ(frames().getSpriteFrame("a.png")->getTexture()->getPath(), packaged("ui/menu.png"));
}

TEST_F(SpriteTest, AtlasWhoseTextureIsMissingIsTriedAgainLater) {
    fixtures::writeText(packaged("ui/menu.plist"),
                        plist(entry("a.png", str("frame", "{{0,0},{4,4}}")), format(2) + str("textureFileName", "menu.png")));
    EXPECT_FALSE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    // A failed load must not mark the atlas as loaded, or the second attempt would return at once
    // without adding any frames.
    EXPECT_FALSE(frames().isAtlasLoaded("ui/menu.plist"));
    EXPECT_EQ(frames().getSpriteFrame("a.png"), nullptr);
    EXPECT_TRUE(pf::Log::contains("missing file:"));

    writePackagedPng("ui/menu.png", Image::filled(4, 4, Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    EXPECT_NE(frames().getSpriteFrame("a.png"), nullptr);
}

TEST_F(SpriteTest, UnreadableAtlasesAreRefusedWithALogLine) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"not xml", "frames: a.png"},
        {"no frames", "<plist><dict><key>metadata</key><dict></dict></dict></plist>"},
        {"unknown format", plist(entry("a.png", str("frame", "{{0,0},{4,4}}")), format(7))},
    };
    // The texture is present, so each refusal below can only come from the atlas text.
    writePackagedPng("ui/menu.png", Image::filled(4, 4, Color4B(0, 0, 0, 255)));
    for (const auto& c : cases) {
        // All cases log the same line for the same path, so without clearing, the first would
        // satisfy the rest.
        pf::Log::clear();
        fixtures::writeText(packaged("ui/menu.plist"), c.text);
        EXPECT_FALSE(frames().addSpriteFramesWithFile("ui/menu.plist")) << c.name;
        EXPECT_TRUE(pf::Log::contains("cannot read atlas:" + packaged("ui/menu.plist"))) << c.name;
    }
    EXPECT_FALSE(frames().addSpriteFramesWithFile("ui/absent.plist"));
    // A missing file is logged under the name that was asked for, while an unreadable one above is
    // logged with its resolved path.
    EXPECT_TRUE(pf::Log::contains("missing file:ui/absent.plist"));
    // None of the refused atlases may leave frames behind.
    EXPECT_EQ(frames().count(), 0u);
}

TEST_F(SpriteTest, FramesReachingOutsideTheTextureAreSkipped) {
    // On the 16 × 16 texture the first frame ends exactly at the edge, 12 + 4 = 16, which is
    // allowed, while the second reaches 17. The rotated ones swap sides in the texture: 16 × 4
    // takes 4 across and 16 down and fits at x = 12, but 17 × 4 needs 17 down.
    writeAtlas(entry("inside.png", str("frame", "{{12,0},{4,16}}")) +
               entry("wide.png", str("frame", "{{12,0},{5,4}}")) +
               // rotated: 16 wide on screen but only 4 texels wide in the texture
               entry("turned.png", str("frame", "{{12,0},{16,4}}") + flag("rotated", true)) +
               entry("turned-too-tall.png", str("frame", "{{0,0},{17,4}}") + flag("rotated", true)));
    // A frame that does not fit is dropped by itself; the atlas still loads with the others.
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    EXPECT_NE(frames().getSpriteFrame("inside.png"), nullptr);
    EXPECT_NE(frames().getSpriteFrame("turned.png"), nullptr);
    EXPECT_EQ(frames().getSpriteFrame("wide.png"), nullptr);
    EXPECT_EQ(frames().getSpriteFrame("turned-too-tall.png"), nullptr);
    EXPECT_TRUE(pf::Log::contains("atlas frame outside its texture:wide.png"));
}

// Numbers that a downloaded atlas may hold in place of the packaged ones: as the format (a whole
// number from 0 to 3), as a frame's x (a frame must lie inside its texture) and as a frame's
// offset (any finite number).
TEST_F(SpriteTest, HostileAtlasNumbersAreRefusedOrTakenByTheirRule) {
    // Each value is paired with the three places it is tried in. For example, 3.7 is no whole
    // format, but as x it ends at 3.7 + 4 = 7.7, inside the texture. 1e30 is finite even as a
    // float, so it is refused as x for lying outside but accepted as an offset.
    const struct {
        const char* value;
        bool asFormat;
        bool asX;
        bool asOffset;
    } cases[] = {
        {"1e30", false, false, true}, {"-1e30", false, false, true}, {"inf", false, false, false},
        {"-inf", false, false, false}, {"nan", false, false, false}, {"3.7", false, true, true},
        {"4", false, true, true},      {"-1", false, false, true},    {"3", true, true, true},
    };
    const std::string atlas = packaged("ui/menu.plist");
    for (const auto& c : cases) {
        const std::string value = c.value;
        // A number may arrive in a numeric element or as text, and the same rule must hold for
        // both.
        for (const char* element : {"real", "string"}) {
            frames().removeAll();
            pf::Log::clear();
            const std::string formatEntry = "<key>format</key><" + std::string(element) + ">" + value + "</" +
                                            element + ">";
            // The frame uses the key of format 3, the only value in the table that is accepted as
            // a format.
            writeAtlasWithFormat(entry("a.png", str("textureRect", "{{0,0},{4,4}}")), formatEntry);
            EXPECT_EQ(frames().addSpriteFramesWithFile("ui/menu.plist"), c.asFormat) << value << " as " << element;
            EXPECT_EQ(pf::Log::contains("cannot read atlas:" + atlas), !c.asFormat) << value;
        }

        frames().removeAll();
        pf::Log::clear();
        // Two frames in one atlas keep the two uses apart: a bad x must not cost the other frame
        // its place, and the reverse.
        writeAtlas(entry("x.png", str("frame", "{{" + value + ",0},{4,4}}")) +
                   entry("offset.png", str("frame", "{{0,0},{4,4}}") + str("offset", "{" + value + ",0}")));
        ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist")) << value;
        EXPECT_EQ(frames().getSpriteFrame("x.png") != nullptr, c.asX) << value;
        // Checks only the frame and atlas names, because the reason differs: infinity and NaN are
        // not finite, while 1e30 and -1 lie outside the texture.
        EXPECT_EQ(pf::Log::contains("x.png in " + atlas), !c.asX) << value;
        SpriteFrame* offset = frames().getSpriteFrame("offset.png");
        EXPECT_EQ(offset != nullptr, c.asOffset) << value;
        if (offset) {
            // Converting the same text to float gives the same rounding, so 1e30 can be compared
            // exactly.
            EXPECT_EQ(offset->getOffset(), Vec2(std::strtof(c.value, nullptr), 0)) << value;
        }
        EXPECT_EQ(pf::Log::contains("atlas frame with a non-finite number:offset.png in " + atlas), !c.asOffset)
            << value;
    }
}

TEST_F(SpriteTest, SpriteOfATrimmedFrameKeepsTheOriginalSize) {
    writeAtlas(entry("hero.png", str("frame", "{{2,4},{6,8}}") + str("offset", "{1,-1}") +
                                     str("sourceSize", "{10,12}")));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("hero.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(10, 12));
    EXPECT_EQ(sprite->getTextureRect(), Rect(2, 4, 6, 8));
    // Centred in 10 × 12 the 6 × 8 region starts at (2, 2); the offset moves it by (1, -1).
    EXPECT_EQ(sprite->getDrawRect(), Rect(3, 1, 6, 8));
    // A flip mirrors the region within the original size, margins included: 10 - 3 - 6 = 1.
    sprite->setFlippedX(true);
    EXPECT_EQ(sprite->getDrawRect(), Rect(1, 1, 6, 8));
    // Likewise from top to bottom: 12 - 1 - 8 = 3, while the horizontal flip stays in force.
    sprite->setFlippedY(true);
    EXPECT_EQ(sprite->getDrawRect(), Rect(1, 3, 6, 8));
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());
}

TEST_F(SpriteTest, SpriteSwitchesBetweenFrames) {
    writeAtlas(entry("a.png", str("frame", "{{0,0},{4,4}}")) +
               entry("b.png", str("frame", "{{4,0},{8,2}}") + flag("rotated", true)));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    Sprite* sprite = Sprite::createWithSpriteFrameName("a.png");
    // Goes from an upright frame to a rotated one, so the rotation flag has to follow the frame
    // along with the region and size.
    ASSERT_TRUE(sprite->setSpriteFrame("b.png"));
    EXPECT_EQ(sprite->getTextureRect(), Rect(4, 0, 8, 2));
    EXPECT_TRUE(sprite->isTextureRectRotated());
    EXPECT_EQ(sprite->getContentSize(), Size(8, 2));
    // An unknown name is reported as false and leaves the current frame in place.
    EXPECT_FALSE(sprite->setSpriteFrame("absent.png"));
    EXPECT_EQ(sprite->getTextureRect(), Rect(4, 0, 8, 2));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("absent.png"), nullptr);
}

TEST_F(SpriteTest, CurrentFrameCopiesWhatTheSpriteShows) {
    writeAtlas(entry("hero.png", str("frame", "{{2,4},{6,8}}") + str("offset", "{1,-1}") +
                                     str("sourceSize", "{10,12}")));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    Sprite* original = Sprite::createWithSpriteFrameName("hero.png");
    // The frame taken from a sprite has to carry the offset and original size too; with the region
    // alone the copy would be 6 × 8 and drawn in another place.
    Sprite* copy = Sprite::createWithSpriteFrame(original->getSpriteFrame());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTexture(), original->getTexture());
    EXPECT_EQ(copy->getTextureRect(), original->getTextureRect());
    EXPECT_EQ(copy->getContentSize(), original->getContentSize());
    EXPECT_EQ(copy->getDrawRect(), original->getDrawRect());
}

// ---- batches ----

TEST_F(SpriteTest, BatchTakesOnlySpritesOfItsTexture) {
    writePackagedPng("hearts.png", Image::filled(8, 8, Color4B(255, 0, 0, 255)));
    writePackagedPng("other.png", Image::filled(8, 8, Color4B(0, 0, 255, 255)));
    pf::SpriteBatch* batch = pf::SpriteBatch::create("hearts.png", 29);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getCapacity(), 29u);
    batch->addChild(Sprite::create("hearts.png"));
    batch->addChild(Sprite::create("hearts.png"), 0, "named");
    // Refusal has to work both with and without a name, and for a plain node that has no texture.
    // Only the two matching sprites are counted.
    batch->addChild(Sprite::create("other.png"));
    batch->addChild(Sprite::create("other.png"), 0, "other");
    batch->addChild(pf::Node::create());
    EXPECT_EQ(batch->getChildrenCount(), 2u);
    EXPECT_NE(batch->getChildByName("named"), nullptr);
    EXPECT_TRUE(pf::Log::contains("sprite batch refuses"));
    EXPECT_EQ(pf::SpriteBatch::create("absent.png", 4), nullptr);
}

// ---- nine slices ----

TEST_F(SpriteTest, NineSliceNeedsAnExistingFrameOrFile) {
    // The file is not written yet, so both ways of creating one must return null.
    EXPECT_EQ(pf::NineSlice::createWithSpriteFrameName("balloon/base.png", Rect(4, 8, 24, 20)), nullptr);
    EXPECT_EQ(pf::NineSlice::create("balloon/base.png", Rect(4, 8, 24, 20)), nullptr);
    writePackagedPng("balloon/base.png", Image::filled(32, 36, Color4B(255, 255, 255, 255)));
    // The inner rectangle leaves borders of 4 left and right and 8 top and bottom: 32 - 4 - 24 = 4
    // and 36 - 8 - 20 = 8.
    pf::NineSlice* body = pf::NineSlice::create("balloon/base.png", Rect(4, 8, 24, 20));
    ASSERT_NE(body, nullptr);
    // Until a size is set, the image's own size is the preferred one.
    EXPECT_EQ(body->getPreferredSize(), Size(32, 36));
    EXPECT_EQ(body->getAnchorPoint(), Vec2(0.5f, 0.5f));
    body->setPreferredSize(Size(100, 50));
    EXPECT_EQ(body->getContentSize(), Size(100, 50));
}

TEST_F(SpriteTest, NineSliceStretchesOnlyTheCentreAndEdges) {
    writeAtlas(entry("frame.png", str("frame", "{{0,0},{16,16}}")));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    // Left 4, top 2, centre 8 × 10, so right 4 and bottom 4.
    pf::NineSlice* panel = pf::NineSlice::createWithSpriteFrameName("frame.png", Rect(4, 2, 8, 10));
    ASSERT_NE(panel, nullptr);
    panel->setPreferredSize(Size(100, 40));
    // The nine pieces run row by row from the top left, so 4 is the centre. Sources measure y down
    // from the top of the image, while targets measure it up from the bottom of the node.
    const auto pieces = panel->slices();
    EXPECT_EQ(pieces[0].source, Rect(0, 0, 4, 2));    // top-left
    // The top row is 2 high, so it starts at 40 - 2 = 38.
    EXPECT_EQ(pieces[0].target, Rect(0, 38, 4, 2));
    EXPECT_EQ(pieces[4].source, Rect(4, 2, 8, 10));   // centre
    // What the borders leave over: 100 - 4 - 4 = 92 wide and 40 - 2 - 4 = 34 high, starting above
    // the bottom border of 4.
    EXPECT_EQ(pieces[4].target, Rect(4, 4, 92, 34));
    EXPECT_EQ(pieces[8].source, Rect(12, 12, 4, 4));  // bottom-right
    EXPECT_EQ(pieces[8].target, Rect(96, 0, 4, 4));
    EXPECT_EQ(pieces[1].target, Rect(4, 38, 92, 2));  // top edge stretches across
}

TEST_F(SpriteTest, NineSliceSmallerThanItsCornersShrinksThem) {
    writeAtlas(entry("frame.png", str("frame", "{{0,0},{16,16}}")));
    ASSERT_TRUE(frames().addSpriteFramesWithFile("ui/menu.plist"));
    pf::NineSlice* panel = pf::NineSlice::createWithSpriteFrameName("frame.png", Rect(4, 4, 8, 8));
    // The side borders need 4 + 4 = 8 but only 4 is available, so both shrink to 2 and the centre
    // gets no width. The height of 16 has room, so the top and bottom borders keep their 4 and the
    // middle row is 16 - 8 = 8 high.
    panel->setPreferredSize(Size(4, 16));
    const auto pieces = panel->slices();
    EXPECT_EQ(pieces[3].target, Rect(0, 4, 2, 8));  // left edge halved
    EXPECT_EQ(pieces[4].target.size.width, 0);
    EXPECT_EQ(pieces[5].target, Rect(2, 4, 2, 8));
}

TEST_F(SpriteTest, NineSliceWithoutInsetsStretchesTheMiddleThird) {
    writePackagedPng("box.png", Image::filled(12, 9, Color4B(0, 0, 0, 255)));
    // An empty rectangle stands for no insets given: 12 × 9 is then cut into thirds of 4 × 3.
    pf::NineSlice* box = pf::NineSlice::create("box.png", Rect());
    EXPECT_EQ(box->slices()[4].source, Rect(4, 3, 4, 3));
}

// ---- clipping ----

TEST_F(SpriteTest, ClippingNodeHoldsItsStencilOutsideItsChildren) {
    // A baseline taken before anything is created, so the last check also catches a node that is
    // never released.
    const int64_t before = pf::Ref::liveCount();
    {
        // Declared outside the inner pool, so that it keeps the clipping node alive once the pool
        // is gone.
        pf::RefPtr<pf::ClippingNode> mask;
        pf::Node* stencil = nullptr;
        {
            // When this pool ends it gives up its own references to both nodes. What remains is
            // one reference to the stencil, held by the clipping node, which also keeps the raw
            // pointer valid.
            pf::ScopedAutoreleasePool inner;
            stencil = pf::Node::create();
            mask = pf::ClippingNode::create(stencil);
        }
        EXPECT_EQ(stencil->referenceCount(), 1u) << "the clipping node holds the stencil";
        EXPECT_EQ(mask->getStencil(), stencil);
        // The stencil is kept apart from the children, so code that walks the children does not
        // meet it.
        EXPECT_EQ(mask->getChildrenCount(), 0u);
        EXPECT_FALSE(mask->isInverted());
        EXPECT_EQ(mask->getAlphaThreshold(), 1.0f);
        mask->setInverted(true);
        mask->setAlphaThreshold(0);
        EXPECT_TRUE(mask->isInverted());
        EXPECT_EQ(mask->getAlphaThreshold(), 0.0f);
    }
    EXPECT_EQ(pf::Ref::liveCount(), before) << "the stencil goes with its clipping node";
}

TEST_F(SpriteTest, StencilRunsWithItsClippingNode) {
    pf::Node* parent = pf::Node::create();
    pf::Node* hole = pf::Node::create();
    pf::Node* stencil = pf::Node::create();
    // A node below the stencil shows that entering and leaving reach its whole subtree.
    stencil->addChild(hole);
    pf::ClippingNode* mask = pf::ClippingNode::create(stencil);
    parent->addChild(mask);
    // Called by hand, so no scene has to be running. The stencil is not a child, so the clipping
    // node has to pass this on to it.
    parent->onEnter();
    EXPECT_TRUE(stencil->isRunning());
    EXPECT_TRUE(hole->isRunning());

    pf::Node* replacement = pf::Node::create();
    // Swapping while running has to do both halves: the old stencil exits and the new one enters.
    mask->setStencil(replacement);
    EXPECT_FALSE(stencil->isRunning()) << "a replaced stencil leaves";
    EXPECT_TRUE(replacement->isRunning());

    parent->onExit();
    EXPECT_FALSE(replacement->isRunning());
}

TEST_F(SpriteTest, ClippingRectNodeKeepsItsRegion) {
    pf::ClippingRectNode* area = pf::ClippingRectNode::create(Rect(0, 0, 320, 100));
    EXPECT_EQ(area->getClippingRegion(), Rect(0, 0, 320, 100));
    EXPECT_TRUE(area->isClippingEnabled());
    // The region and the switch are independent: turning clipping off must not lose the rectangle,
    // so it can be turned on again unchanged.
    area->setClippingRegion(Rect(10, 10, 5, 5));
    area->setClippingEnabled(false);
    EXPECT_EQ(area->getClippingRegion(), Rect(10, 10, 5, 5));
    EXPECT_FALSE(area->isClippingEnabled());
}

}  // namespace
