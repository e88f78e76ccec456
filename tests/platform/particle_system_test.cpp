// Particle systems from particle files: what is read, emission on the virtual clock, where the
// living particles live by position type, the failures, and a capture.
#include <tiffio.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/core/Scene.h"
#include "platform/graphics/EmbeddedImage.h"
#include "platform/graphics/ParticleSystem.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/platform/TmxFixtures.h"

using pf::ParticleSystem;

namespace {

namespace tmx = fixtures::tmx;
using fixtures::replaced;

// Settings in front of a particle file's own (the keys read first win): one particle a second
// that stays where it is emitted, at its starting size and colour.
const std::string kStill =
    "<key>speed</key><real>0</real><key>angle</key><real>0</real><key>finishParticleSize</key><real>12</real>"
    "<key>finishColorAlpha</key><real>1</real><key>finishColorRed</key><real>1</real>"
    "<key>finishColorGreen</key><real>0.8</real><key>finishColorBlue</key><real>0.2</real>";

// The 6 is the length of "<dict>", so the keys land straight after the opening tag of the outer
// dictionary, ahead of those already there. The text must contain that tag. It is taken by value,
// so the caller's string stays as it was.
std::string inFront(std::string text, const std::string& keys) { return text.replace(text.find("<dict>") + 6, 0, keys); }

// A particle file as the editors write it, with the settings a test changes.
std::string particleFile(const std::string& extra, int total = 50, float life = 1, float duration = -1) {
    // `extra` goes in last, so it can add keys but not override the ones above it, as the first of
    // two equal keys wins; an override has to go through inFront(). std::to_string writes six
    // decimals, so a life of 1.5 becomes "1.500000".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>maxParticles</key><real>" + std::to_string(total) + "</real>"
           "<key>particleLifespan</key><real>" + std::to_string(life) + "</real>"
           "<key>duration</key><real>" + std::to_string(duration) + "</real>"
           "<key>angle</key><real>90</real><key>speed</key><real>100</real>"
           "<key>startParticleSize</key><real>12</real><key>finishParticleSize</key><real>4</real>"
           "<key>startColorRed</key><real>1</real><key>startColorGreen</key><real>0.8</real>"
           "<key>startColorBlue</key><real>0.2</real><key>startColorAlpha</key><real>1</real>"
           "<key>finishColorAlpha</key><real>0</real>"
           "<key>sourcePositionx</key><real>160</real><key>sourcePositiony</key><real>100</real>"
           "<key>textureFileName</key><string>dot.png</string>" + extra + "</dict></plist>";
}

class ParticleTest : public fixtures::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // The picture lies in the particle file's own folder because the file names it just
        // "dot.png". White leaves the particles' colours unchanged, and the width of 4 tells it
        // from the embedded pictures, which are 3 wide.
        writePackagedPng("fx/dot.png", fixtures::Image::filled(4, 4, pf::Color4B(255, 255, 255, 255)));
    }
    // Each call overwrites the same file, so a test can load several settings in turn. A system
    // that was made runs in the scene at once; a null result is passed on for the tests that
    // expect a failure.
    ParticleSystem* load(const std::string& text) {
        fixtures::writeText(packaged("fx/spark.plist"), text);
        ParticleSystem* system = ParticleSystem::create("fx/spark.plist");
        if (system) scene->addChild(system);
        return system;
    }
};

TEST_F(ParticleTest, ReadsItsSettingsAndTextureBesideTheFile) {
    ParticleSystem* system = load(particleFile("<key>positionType</key><integer>2</integer>"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->getTotalParticles(), 50);
    EXPECT_EQ(system->getPositionType(), ParticleSystem::PositionType::Grouped);
    EXPECT_EQ(system->getPosition(), pf::Vec2(160, 100)) << "the file's source position places the node";
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 4);
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{});
}

TEST_F(ParticleTest, EmitsItsRateOnTheVirtualClockUpToItsTotalAndStopsAfterItsDuration) {
    // 50 particles a second (50 over a life of 1 s).
    ParticleSystem* system = load(particleFile("", 50, 1, 2));
    // The duration is 2 s. At 0.5 s about 25 particles are out; at 1.5 s the rate has given 75,
    // but the oldest have outlived their 1 s; 2.5 s is past the duration, and at 3.6 s even a
    // particle emitted at 2 s has been dead for 0.6 s.
    director().advance(0.5);
    // The tolerance of one allows for a particle that falls due right at the edge of a frame.
    EXPECT_NEAR(system->getParticleCount(), 25, 1);
    director().advance(1);
    EXPECT_EQ(system->getParticleCount(), 50) << "never more than the total alive";
    director().advance(1);
    EXPECT_FALSE(system->isActive());
    director().advance(1.1);
    EXPECT_EQ(system->getParticleCount(), 0) << "the last ones have died";
}

TEST_F(ParticleTest, NoParticlesBeforeItRunsInTheScene) {
    fixtures::writeText(packaged("fx/spark.plist"), particleFile(""));
    // Made directly and not through load(), which would add it to the scene and so start it.
    ParticleSystem* system = ParticleSystem::create("fx/spark.plist");
    director().advance(0.5);
    EXPECT_EQ(system->getParticleCount(), 0);
}

TEST_F(ParticleTest, WhereLivingParticlesGoWhenTheNodeMovesFollowsThePositionType) {
    // One particle that does not move: is it drawn where it was emitted, or does it follow?
    struct Case {
        int type;
        bool follows;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        // Drops the system of the case before, whose particle would otherwise be drawn into this
        // frame too.
        scene->removeAllChildren();
        // particleFile() alone gives speed 100 and a fade to alpha 0, so the still settings have
        // to stand in front of it to take effect.
        ParticleSystem* system = load(
            inFront(particleFile("<key>positionType</key><integer>" + std::to_string(c.type) + "</integer>", 1, 1), kStill));
        ASSERT_NE(system, nullptr);
        // A total of 1 over a life of 1 s is one particle a second, so 1.05 s is just past the
        // moment it is due and well before it could have aged out.
        director().advance(1.05);  // one particle a second
        ASSERT_EQ(system->getParticleCount(), 1);
        // The node moves after the emission, from (160, 100) to (60, 300), so the place of the
        // particle shows which of the two it is tied to.
        system->setPosition(60, 300);
        const pf::Image frame = drawFrame();
        // The particle's red is full and the empty scene is black, so red above 200 means it is
        // drawn there. Checking both places rules out a particle that shows at neither or at both.
        EXPECT_EQ(at(frame, 160, 100).r > 200, !c.follows) << "type " << c.type << " at the old place";
        EXPECT_EQ(at(frame, 60, 300).r > 200, c.follows) << "type " << c.type << " at the new place";
    }
}

TEST_F(ParticleTest, FilesThatCannotBeReadGiveNoSystem) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
    };
    const Case cases[] = {
        {"missing", nullptr},
        {"not XML", "particles!"},
        {"XML without a property list", "<dict><key>maxParticles</key><real>5</real></dict>"},
        {"a property list without a dictionary", "<plist><array/></plist>"},
    };
    for (const Case& c : cases) {
        // The log is compared as a whole below, so lines from the case before must be gone.
        pf::Log::clear();
        // Without this the "missing" case could find a file, and a later case could read its
        // predecessor's. Removing a file that does not exist is no error here.
        std::filesystem::remove(packaged("fx/spark.plist"));
        if (c.text) fixtures::writeText(packaged("fx/spark.plist"), c.text);
        // load() is of no use here: it always writes the file, and the missing case has no text to
        // write.
        EXPECT_EQ(ParticleSystem::create("fx/spark.plist"), nullptr) << c.name;
        EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"cannot read particle file:fx/spark.plist"}) << c.name;
    }
}

TEST_F(ParticleTest, AFountainDrawn) {
    // The variances draw random numbers; a fixed seed gives the same fountain, and so the same
    // capture, on each run.
    pf::Random::seed(11);
    // 120 particles over a life of 1.5 s make 80 a second, thrown upwards at 100 with gravity
    // pulling down at 120.
    ParticleSystem* system = load(particleFile(
        "<key>angleVariance</key><real>20</real><key>speedVariance</key><real>30</real>"
        "<key>gravityy</key><real>-120</real><key>sourcePositionVariancex</key><real>10</real>",
        120, 1.5f));
    ASSERT_NE(system, nullptr);
    director().advance(1.5);
    const pf::Image frame = drawFrame();
    capture("particle_fountain.png");
    // Ten units above the source. The limit is lower than for the still particles because these
    // fade as they age.
    EXPECT_GT(at(frame, 160, 110).r, 100) << "particles leave the source";
    // With the variances taken as plus or minus, the fastest particle leaves at 130 and rises 130
    // * 130 / (2 * 120), about 70, from y 100. Sideways, 20 degrees off the vertical, it gets
    // about 67 in 1.5 s. The point (20, 460) is out of reach both ways.
    EXPECT_EQ(at(frame, 20, 460), pf::Color4B(0, 0, 0, 255)) << "nothing far from the fountain";
}

// ---- the texture: its file, or the picture the file embeds ----

// A 3 x 2 picture: a red top row, the bottom row green, blue and half-transparent white.
fixtures::Image smallPicture() {
    // The distinct colours expose swapped rows, columns or channels. The half-transparent white
    // exposes colour left multiplied by alpha, which would read about 128 where 255 is expected.
    return fixtures::Image::make(3, 2, [](int x, int y) {
        if (y == 0) return pf::Color4B(255, 0, 0, 255);
        return x == 0 ? pf::Color4B(0, 255, 0, 255) : x == 1 ? pf::Color4B(0, 0, 255, 255) : pf::Color4B(255, 255, 255, 128);
    });
}

std::string pngBytes(const pf::Image& picture) {
    // A string built from the iterator range keeps zero bytes, which a PNG is full of; one built
    // from a bare pointer would end at the first.
    const std::vector<uint8_t> bytes = pf::encodePng(picture);
    return std::string(bytes.begin(), bytes.end());
}

// The picture as a TIFF file with unassociated alpha, as image editors save one.
std::string tiffBytes(const pf::Image& picture, const std::string& scratchPath) {
    // The library is given a path here, so the bytes take a detour through a scratch file. If it
    // cannot be opened the result is empty, which the caller has to check.
    TIFF* tiff = TIFFOpen(scratchPath.c_str(), "w");
    if (!tiff) return "";
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    // TIFFSetField is variadic, so the compiler does not convert the values to what a tag expects;
    // the casts do it.
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(picture.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(picture.height));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    // This tag takes a count and a pointer to that many values. It declares the fourth sample to
    // be alpha that the colours are not multiplied by.
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // Contiguous means the four samples of a pixel lie side by side, the layout of the picture's
    // own bytes.
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    // A copy, since the picture is const and TIFFWriteScanline wants a buffer it may change.
    std::vector<uint8_t> rows = picture.rgba;
    // A row is width * 4 bytes, so for a picture 3 wide, row 1 starts at byte 12.
    for (int y = 0; y < picture.height; ++y) TIFFWriteScanline(tiff, rows.data() + size_t(y) * picture.width * 4, uint32_t(y));
    // Closing writes out what is still pending, so it has to come before the file is read back.
    TIFFClose(tiff);
    std::ifstream in(scratchPath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string embedded(const std::string& fileBytes) {
    return "<key>textureImageData</key><string>" + tmx::base64(fileBytes) + "</string>";
}

// The particle file without its texture file name.
std::string withoutFileName(const std::string& extra) {
    std::string text = particleFile(extra);
    const std::string name = "<key>textureFileName</key><string>dot.png</string>";
    // The name must match particleFile() character for character; if it is not found, replace()
    // throws std::out_of_range.
    return text.replace(text.find(name), name.size(), "");
}

TEST_F(ParticleTest, TheEmbeddedPictureIsTheTextureUnlessTheFileBesideExists) {
    const fixtures::Image picture = smallPicture();
    const std::string png = pngBytes(picture), tiff = tiffBytes(picture, root + "scratch.tif");
    ASSERT_FALSE(tiff.empty());
    const struct {
        const char* name;
        std::string text;
        int width;  // 4: the file beside, 3: the embedded picture
    } cases[] = {
        {"gzip PNG", withoutFileName(embedded(tmx::deflated(png, true))), 3},
        {"plain PNG", withoutFileName(embedded(png)), 3},
        {"zlib PNG", withoutFileName(embedded(tmx::deflated(png, false))), 3},
        {"gzip TIFF", withoutFileName(embedded(tmx::deflated(tiff, true))), 3},
        {"plain TIFF", withoutFileName(embedded(tiff)), 3},
        {"the file beside wins", particleFile(embedded(tmx::deflated(png, true))), 4},
        {"a file name that is not there", replaced(particleFile(embedded(png)), "dot.png", "gone.png"), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Log::clear();
        ParticleSystem* system = load(c.text);
        ASSERT_NE(system, nullptr);
        const pf::Texture* texture = system->getTexture();
        ASSERT_NE(texture, nullptr);
        // The width alone tells which picture was taken, so it is settled before any pixel is
        // compared.
        ASSERT_EQ(texture->getPixelsWide(), c.width);
        EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{});
        // The file beside is plain white and shares no pixels with the embedded picture.
        if (c.width != 3) continue;
        EXPECT_EQ(texture->getPixelsHigh(), 2);
        for (int x = 0; x < 3; ++x) {
            for (int y = 0; y < 2; ++y) EXPECT_TRUE(fixtures::near(texture->pixelAt(x, y), picture.at(x, y), 1)) << x << "," << y;
        }
    }
}

TEST_F(ParticleTest, AFileWithoutATextureItCanUseGivesNoSystemAndOneLine) {
    const std::string png = pngBytes(smallPicture());
    std::string huge = png;  // its header claims 4096 x 4096 pixels
    // In a PNG the width starts at byte 16, after the 8-byte signature and the length and type of
    // the first chunk, 4 bytes each. Both sizes are big-endian, and 0x1000 is 4096. The explicit
    // length 8 is needed because the literal starts with a zero byte.
    huge.replace(16, 8, std::string("\0\0\x10\0\0\0\x10\0", 8));
    // One byte more than the bound. Zeros pack very small, so only the unpacked size can give this
    // case away.
    const std::string zeros(pf::kMaxEmbeddedBytes + 1, '\0');
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"no texture at all", withoutFileName("")},
        {"a file name that is not there", replaced(particleFile(""), "dot.png", "gone.png")},
        {"data that is no base64", withoutFileName("<key>textureImageData</key><string>*%!</string>")},
        {"data that is no picture", withoutFileName(embedded(tmx::deflated("just text", true)))},
        {"a cut gzip stream", withoutFileName(embedded(tmx::deflated(png, true).substr(0, 20)))},
        {"a stream that unpacks beyond the bound", withoutFileName(embedded(tmx::deflated(zeros, true)))},
        {"a picture beyond the bound", withoutFileName(embedded(tmx::deflated(huge, true)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Log::clear();
        EXPECT_EQ(load(c.text), nullptr);
        // Each of these files is a readable property list, so the line is the one about the
        // texture, and it is the same one whatever the cause.
        EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"particle file without a texture:fx/spark.plist"});
    }
}

// A still particle of colour (1, 0.8, 0.2) over blue.
TEST_F(ParticleTest, TheBlendKeysMixTheParticlesWithWhatLiesBelow) {
    // Colours run from 0 to 255, so the particle is (255, 204, 51) and opaque. The standard mix
    // shows just that; adding blue gives 51 + 255, held at 255; multiplying by blue leaves 51 *
    // 255 / 255 = 51 in blue and 0 elsewhere.
    const struct {
        const char* name;
        std::string keys;
        pf::Color4B expected;
    } cases[] = {
        {"the standard mix", "", {255, 204, 51, 255}},
        {"added", "<key>blendFuncSource</key><integer>1</integer><key>blendFuncDestination</key><integer>1</integer>",
         {255, 204, 255, 255}},
        {"multiplied by the colour below",
         "<key>blendFuncSource</key><integer>774</integer><key>blendFuncDestination</key><integer>0</integer>",
         {0, 0, 51, 255}},
        {"numbers that are no factor keep the standard mix",
         "<key>blendFuncSource</key><integer>12345</integer><key>blendFuncDestination</key><real>1.5</real>",
         {255, 204, 51, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scene->removeAllChildren();
        // Added before the system, so the particle is drawn over it.
        scene->addChild(pf::ColorLayer::create({0, 0, 255, 255}));
        // The finish colours in kStill equal the start colours, so the expected values do not
        // depend on the particle's age.
        ParticleSystem* system = load(inFront(particleFile("", 1, 1), kStill + c.keys));
        ASSERT_NE(system, nullptr);
        director().advance(1.05);
        ASSERT_EQ(system->getParticleCount(), 1);
        EXPECT_TRUE(fixtures::near(at(drawFrame(), 160, 100), c.expected));
    }
}

}  // namespace
