/*
 * Checks the package folder in the test binary's directory by reading its files raw, without
 * starting the game. Small readers take bytes, a PNG's size or an atlas plist from disk and give
 * an empty or zero result when a file is absent or not in the expected form, so a bad file shows
 * up as a failed expectation in the test that asked. The tests share no state but the files on
 * disk. Fonts, sound headers and database rows go through the platform's own loaders and the
 * content fixture instead.
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioFile.h"
#include "platform/graphics/Font.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/TestEnv.h"
#include "toolkit/SystemFiles.h"

namespace {

std::string packageDir() { return testenv::binaryDir() + "/package/"; }

// A file that can't be opened gives an empty string, the same as an empty file, so callers check
// for emptiness or a zero size.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readPrefix(const std::string& path, size_t length) {
    std::string bytes(length, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(length));
    // gcount() is the number of bytes really read, so a file shorter than the prefix gives a
    // shorter string and not one padded with zeros.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// The zero defaults are the answer for bytes that are no PNG; a test for width above 0 is
// therefore also a test of the format.
struct Size {
    int width = 0;
    int height = 0;
};

// Width and height from a PNG's header chunk; zero when the bytes are not a PNG.
Size pngSize(const std::string& bytes) {
    // 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk type,
    // then 4 each for width and height.
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {};
    auto bigEndian = [&](size_t at) {
        int value = 0;
        // The cast keeps bytes from 0x80 up from counting as negative. Bytes 00 00 01 40 run 0, 0,
        // 1, then 1 * 256 + 64 = 320.
        for (size_t i = 0; i < 4; ++i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
        return value;
    };
    return {bigEndian(16), bigEndian(20)};
}

struct Rect {
    int x, y, width, height;
};

// The frames of an atlas plist by name, with the texture file it names.
struct Atlas {
    std::map<std::string, Rect> frames;
    std::string textureFileName;
};

// A plist dict keeps keys and values as alternating siblings, so the value is the element right
// after the matching key, whatever its tag. Null when the key is absent or nothing follows it;
// dict itself must not be null.
const tinyxml2::XMLElement* valueOf(const tinyxml2::XMLElement* dict, const std::string& key) {
    for (auto* entry = dict->FirstChildElement("key"); entry; entry = entry->NextSiblingElement("key")) {
        if (entry->GetText() && key == entry->GetText()) return entry->NextSiblingElement();
    }
    return nullptr;
}

// Each level is looked up only if the one above was found. An unreadable file or one without
// frames gives an empty Atlas.
Atlas readAtlas(const std::string& path) {
    Atlas atlas;
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) return atlas;
    const auto* plist = document.FirstChildElement("plist");
    const auto* root = plist ? plist->FirstChildElement("dict") : nullptr;
    const auto* frames = root ? valueOf(root, "frames") : nullptr;
    if (!frames) return atlas;
    for (auto* key = frames->FirstChildElement("key"); key; key = key->NextSiblingElement("key")) {
        const auto* entry = key->NextSiblingElement("dict");
        const auto* frame = entry ? valueOf(entry, "frame") : nullptr;
        Rect rect{};
        const char* text = frame ? frame->GetText() : nullptr;
        // "{{2,3},{16,32}}" gives x 2, y 3, width 16, height 32. With fewer than four numbers the
        // frame is left out of the map, so a lookup by name reports it as absent.
        if (text && std::sscanf(text, "{{%d,%d},{%d,%d}}", &rect.x, &rect.y, &rect.width, &rect.height) == 4) {
            atlas.frames[key->GetText()] = rect;
        }
    }
    if (const auto* metadata = valueOf(root, "metadata")) {
        const auto* texture = valueOf(metadata, "textureFileName");
        if (texture && texture->GetText()) atlas.textureFileName = texture->GetText();
    }
    return atlas;
}

TEST(PackageTest, MenuAtlasFramesLieInsideItsTexture) {
    const std::string folder = packageDir() + "SYSTEM/image/textureatlas/";
    const Atlas atlas = readAtlas(folder + "menu1.plist");
    ASSERT_EQ(atlas.textureFileName, "menu1.png");
    const Size texture = pngSize(readBytes(folder + atlas.textureFileName));
    // Stops here when the texture can't be measured, since every bounds check below would fail
    // against a width of 0.
    ASSERT_GT(texture.width, 0);

    for (const char* name : {"frame/1.png", "frame/2.png", "background/line_64x64.png", "background/tile_32x32.png",
                             "life/4of4.png", "life/1of4_r.png", "menu_rare_star.png", "menu_exit.png",
                             "cursor.png", "event_shadow.png", "balloon/base.png", "message_next.png"}) {
        EXPECT_TRUE(atlas.frames.count(name)) << name;
    }
    for (const auto& [name, rect] : atlas.frames) {
        SCOPED_TRACE(name);
        EXPECT_GT(rect.width, 0);
        EXPECT_GT(rect.height, 0);
        EXPECT_GE(rect.x, 0);
        EXPECT_GE(rect.y, 0);
        // The far edge may touch the texture's: in a texture 256 wide, a frame 64 wide fits at x
        // 192 but not at 193.
        EXPECT_LE(rect.x + rect.width, texture.width);
        EXPECT_LE(rect.y + rect.height, texture.height);
    }
    // A frame named for its size has that size.
    EXPECT_EQ(atlas.frames.at("background/line_64x64.png").width, 64);
    EXPECT_EQ(atlas.frames.at("background/tile_32x32.png").height, 32);
}

bool endsWith(const std::string& text, const std::string& end) {
    // The length is compared first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Each file in a form its loader takes: sounds hold audio, pictures are PNGs, atlases name a
// texture beside them that is there too.
TEST(PackageTest, EverySystemFileTheCodeLoadsIsInThePackage) {
    const std::vector<std::string> paths = sysfile::packagePaths();
    // With an empty list the loop would check nothing and the test would pass.
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        const std::string file = packageDir() + path;
        ASSERT_FALSE(readPrefix(file, 1).empty()) << "missing or empty";
        if (endsWith(path, ".mp3") || endsWith(path, ".ogg")) {
            EXPECT_TRUE(pf::readAudioFileInfo(file));
        }
        if (endsWith(path, ".png")) {
            EXPECT_GT(pngSize(readBytes(file)).width, 0);
        }
        if (endsWith(path, ".plist")) {
            const Atlas atlas = readAtlas(file);
            EXPECT_FALSE(atlas.frames.empty());
            // Keeps the folder with its slash, so the texture's name is taken relative to the
            // plist.
            const std::string texture = file.substr(0, file.rfind('/') + 1) + atlas.textureFileName;
            EXPECT_GT(pngSize(readBytes(texture)).width, 0) << texture;
        }
    }
    // Interface sounds are listed by the name they are played by and found under that name's mp3.
    EXPECT_NE(std::find(paths.begin(), paths.end(), "SYSTEM/sound/message_next.mp3"), paths.end());
}

TEST(PackageTest, CommittedFilesAreCopiedUnchanged) {
    const std::string source = testenv::sourceDir() + "/content/package/";
    for (const char* name : {"SYSTEM/image/textureatlas/menu1.plist", "SYSTEM/image/textureatlas/menu1.png",
                             "SYSTEM/image/title.png"}) {
        SCOPED_TRACE(name);
        const std::string copy = readBytes(packageDir() + name);
        // Two unreadable files would compare equal as empty strings, so the copy must hold
        // something first.
        EXPECT_FALSE(copy.empty());
        EXPECT_EQ(copy, readBytes(source + name));
    }
}

// A letter that a font lacks is drawn as the font's box for missing letters, which also leaves ink;
// a letter of its own draws otherwise. A private-use letter stands for the missing ones.
bool drawsALetterOfItsOwn(const pf::Font& font, char32_t letter) {
    pf::GlyphBitmap own, missing;
    if (!font.rasterize(letter, 0, own)) return false;
    // A font that draws nothing for the missing letter has no box to be confused with, so the ink
    // already found is the letter's own.
    if (!font.rasterize(U'\U0010FFFD', 0, missing)) return true;
    return own.width != missing.width || own.height != missing.height || own.top != missing.top ||
           own.coverage != missing.coverage;
}

TEST(PackageTest, BothGameFontsAreTrueTypeFilesWithLatinAndJapaneseLetters) {
    for (const char* name : {"SYSTEM/fonts/PixelMplus12Regular.ttf", "SYSTEM/fonts/PixelMplus12Bold.ttf"}) {
        SCOPED_TRACE(name);
        // The length is given because the text holds zero bytes, at which a plain literal would
        // end.
        EXPECT_EQ(readPrefix(packageDir() + name, 4), std::string("\0\1\0\0", 4));
        const pf::Font& font = pf::Font::get(packageDir() + name, 24);
        ASSERT_FALSE(font.isStandIn());
        // Latin capitals, small letters and digits, kana, kanji and a full-width digit.
        for (const char32_t letter : {U'Q', U'g', U'7', U'あ', U'ア', U'漢', U'１'}) {
            EXPECT_TRUE(drawsALetterOfItsOwn(font, letter)) << static_cast<unsigned>(letter);
            EXPECT_GT(font.glyph(letter).advance, 0);
        }
    }
}

TEST(PackageTest, ContentDatabaseHoldsTheTwelveTablesAndTheSampleRows) {
    const std::string main = packageDir() + "main";
    // The sixteenth byte is the zero that ends SQLite's header text, hence the explicit length.
    EXPECT_EQ(readPrefix(main, 16), std::string("SQLite format 3\0", 16));
    // The inner query sorts and the outer joins the names into one row, so a table too many fails
    // as surely as one too few.
    EXPECT_EQ(testenv::ContentFixture::queryRows(
                  main, "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master WHERE type = 'table' "
                        "ORDER BY name)"),
              std::vector<std::string>{"table_achievement,table_character,table_enemy,table_equip,table_event,"
                                       "table_gacha,table_item,table_map,table_quest,table_set,table_skill,"
                                       "table_variable"});
    for (const char* table : {"table_set", "table_map", "table_event", "table_character"}) {
        SCOPED_TRACE(table);
        const auto count = testenv::ContentFixture::queryRows(main, std::string("SELECT count(*) FROM ") + table);
        EXPECT_NE(count, std::vector<std::string>{"0"});
    }
}

}  // namespace
