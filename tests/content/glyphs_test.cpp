// Every letter a player can be shown has a glyph in the font that draws it, in both game fonts:
// the texts of the sample content database and the fixed texts of the code.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Label.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/TestEnv.h"
#include "text/ShownTexts.h"
#include "toolkit/SystemFiles.h"

namespace {

class GlyphsTest : public ::testing::Test {
protected:
    void SetUp() override { pf::Log::setEcho(false); }
    void TearDown() override { pf::Log::setEcho(true); }

    static std::string packageDir() { return testenv::binaryDir() + "/package/"; }

    // The letters of the text, decoded as labels decode them, that the font draws from no glyph.
    static std::set<std::string> lettersWithoutGlyph(const std::string& text, const std::string& fontFile) {
        const pf::Font& font = pf::Font::get(fontFile, 64);
        std::set<std::string> missing;
        for (const pf::Label::Glyph& placed : pf::Label::createWithTTF(text, fontFile, 64)->getGlyphs()) {
            if (placed.character < 0x20 || font.fontFor(placed.character).hasGlyph(placed.character)) continue;
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", unsigned(placed.character));
            missing.insert(code);
        }
        return missing;
    }

    static void expectEveryLetterDrawn(const std::vector<std::string>& texts) {
        for (const char* fontName : {sysfile::kRegularFont, sysfile::kBoldFont}) {
            const std::string fontFile = packageDir() + fontName;
            ASSERT_FALSE(pf::Font::get(fontFile, 64).isStandIn()) << fontFile;
            for (const std::string& text : texts) {
                const std::set<std::string> missing = lettersWithoutGlyph(text, fontFile);
                EXPECT_TRUE(missing.empty()) << fontName << ": \"" << text << "\" lacks "
                                             << ::testing::PrintToString(missing);
            }
        }
    }

    pf::ScopedAutoreleasePool pool;
};

TEST_F(GlyphsTest, EveryTextOfTheSampleContentDatabase) {
    const std::string db = packageDir() + "main";
    std::vector<std::string> texts;
    for (const std::string& table :
         testenv::ContentFixture::queryRows(db, "SELECT name FROM sqlite_master WHERE type = 'table'")) {
        for (const std::string& row : testenv::ContentFixture::queryRows(db, "SELECT * FROM " + table))
            texts.push_back(row);
    }
    ASSERT_GT(texts.size(), 10u);
    expectEveryLetterDrawn(texts);
}

TEST_F(GlyphsTest, EveryFixedTextTheCodeShows) {
    expectEveryLetterDrawn({std::begin(shownText::kAll), std::end(shownText::kAll)});
}

}  // namespace
