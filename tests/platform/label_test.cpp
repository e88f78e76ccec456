/*
 * Checks how a label measures, wraps, aligns and hands out its letters, and which font draws each
 * of them. Expected sizes mostly come from other labels or from the font's own metrics, so the
 * tests do not hang on pixel counts of one font; only the tests of a missing or unreadable font
 * use fixed numbers. Wrapping is checked through the line index of each glyph, where blanks and
 * line breaks have entries too. A second fixture adds a Japanese font and follows the letters it
 * lacks to other fonts, through measuring, logging and the glyph atlas.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fontconfig/fontconfig.h>
#include <fontconfig/fcfreetype.h>

#include "platform/graphics/Font.h"
#include "platform/graphics/GlyphAtlas.h"
#include "platform/graphics/Label.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/support/TestEnv.h"

using pf::Label;
using pf::Size;
using pf::TextAlign;
using pf::TextVAlign;

namespace {

constexpr const char* kRegular = "SYSTEM/fonts/PixelMplus12Regular.ttf";
constexpr const char* kBold = "SYSTEM/fonts/PixelMplus12Bold.ttf";

class LabelTest : public fixtures::EngineFilesTest {
protected:
    void SetUp() override {
        EngineFilesTest::SetUp();
        // Both paths are packaged with the same default font file, so any difference between
        // labels comes from text, size or settings.
        packageSystemFontAs(kRegular);
        packageSystemFontAs(kBold);
    }

    static Label* label(const std::string& text, float size = 64) { return Label::createWithTTF(text, kRegular, size); }
    // The width of the text on a label with no limit set. Tests build their wrap limits from it,
    // so a limit such as "four letters and a bit" holds for whatever widths the font has.
    static float widthOf(const std::string& text, float size = 64) { return label(text, size)->getContentSize().width; }
    // Indexes of the lines that the letters were put on.
    static std::vector<int> linesOf(const Label* l) {
        std::vector<int> lines;
        // One entry per letter of the text, blanks and line breaks included, so the position in
        // this list is the position in the string.
        for (const Label::Glyph& glyph : l->getGlyphs()) lines.push_back(glyph.line);
        return lines;
    }
};

// ---- sizes ----

TEST_F(LabelTest, SizeComesFromTheFontAndIsDeterministic) {
    Label* first = label("Hello, 世界");
    Label* second = label("Hello, 世界");
    EXPECT_GT(first->getContentSize().width, 0);
    EXPECT_EQ(first->getContentSize(), second->getContentSize());
    EXPECT_EQ(first->getAnchorPoint(), pf::Vec2(0.5f, 0.5f));
    EXPECT_EQ(first->getLineCount(), 1);
    // With one line and no outline, the height is exactly one line height, which is the font's own
    // until setLineHeight changes it.
    EXPECT_FLOAT_EQ(first->getContentSize().height, first->getLineHeight());
    EXPECT_FLOAT_EQ(first->getLineHeight(), pf::Font::get(kRegular, 64).lineHeight());
}

TEST_F(LabelTest, WidthGrowsWithTextAndFontSize) {
    EXPECT_LT(widthOf("a"), widthOf("ab"));
    EXPECT_LT(widthOf("ab"), widthOf("abc"));
    EXPECT_LT(widthOf("あ", 32), widthOf("あ", 64));
    // The fallback font is monospaced for CJK: one full-width letter is one font size wide.
    EXPECT_NEAR(widthOf("あい"), 2 * widthOf("あ"), 0.01);
}

TEST_F(LabelTest, RealMetricsDifferFromTheStandInOnes) {
    // The stand-in metrics give a blank the width of an ASCII letter and ink as wide as the advance.
    EXPECT_LT(widthOf("a a"), 3 * widthOf("a"));
    Label* l = label("あ");
    EXPECT_LT(l->getLetter(0)->getContentSize().width, l->getContentSize().width);
}

TEST_F(LabelTest, NodeScaleDoesNotChangeTheContentSize) {
    Label* l = label("text");
    const Size size = l->getContentSize();
    l->setScale(0.25f);
    EXPECT_EQ(l->getContentSize(), size);
}

TEST_F(LabelTest, LineHeightSetsTheDistanceBetweenLines) {
    Label* l = label("one\ntwo\nthree");
    // The set height counts for every line, the last one included: three lines give 252, not two
    // distances plus the font's own height.
    l->setLineHeight(84);
    EXPECT_EQ(l->getLineCount(), 3);
    EXPECT_FLOAT_EQ(l->getContentSize().height, 3 * 84);
    Label::Glyph first = l->getGlyphs()[0];    // "o" of "one"
    // Index 4, because "one" takes 0 to 2 and the line break holds 3.
    Label::Glyph second = l->getGlyphs()[4];   // "t" of "two"
    EXPECT_EQ(second.line, 1);
    EXPECT_GT(first.box.midY(), second.box.midY()) << "lines go down";
}

TEST_F(LabelTest, EmptyTextHasNoSizeAndTrailingLineBreakAddsALine) {
    Label* l = label("");
    EXPECT_EQ(l->getContentSize(), Size(0, 0));
    // An empty text has no line at all, while "a\n" has two, the second of them empty.
    EXPECT_EQ(l->getLineCount(), 0);
    l->setString("a\n");
    EXPECT_EQ(l->getLineCount(), 2);
}

// Blanks at the ends of a text count towards its width. Only a blank at a wrap is left out, as the
// wrapping tests show.
TEST_F(LabelTest, BlanksAtTheEndsOfATextCount) {
    EXPECT_GT(widthOf("DEF    "), widthOf("DEF"));
    EXPECT_GT(widthOf("  Lv.3"), widthOf("Lv.3"));
}

TEST_F(LabelTest, OutlineGrowsTheSizeOnEverySide) {
    Label* l = label("abc");
    const Size plain = l->getContentSize();
    l->enableOutline(pf::Color4B(34, 34, 34, 255), 6);
    // A width of 6 on both sides adds 2 x 6 = 12 to each dimension.
    EXPECT_FLOAT_EQ(l->getContentSize().width, plain.width + 12);
    EXPECT_FLOAT_EQ(l->getContentSize().height, plain.height + 12);
    EXPECT_EQ(l->getOutlineSize(), 6);
    EXPECT_EQ(l->getOutlineColor(), pf::Color4B(34, 34, 34, 255));
    // Width 0 takes the growth back completely, so outlines replace one another and do not add up.
    l->enableOutline(pf::Color4B(0, 0, 0, 255), 0);
    EXPECT_EQ(l->getContentSize(), plain);
}

TEST_F(LabelTest, FixedDimensionsGiveTheSize) {
    Label* l = Label::createWithTTF("abc", kRegular, 64, Size(300, 200));
    EXPECT_EQ(l->getContentSize(), Size(300, 200));
}

TEST_F(LabelTest, ColoursAndShadowAreKept) {
    Label* l = label("NEW");
    EXPECT_EQ(l->getTextColor(), pf::Color4B(255, 255, 255, 255));
    l->setTextColor(pf::Color4B(235, 231, 215, 255));
    l->enableShadow(pf::Color4B(0, 0, 0, 128), pf::Vec2(0, -2), 2);
    EXPECT_EQ(l->getTextColor(), pf::Color4B(235, 231, 215, 255));
    EXPECT_TRUE(l->hasShadow());
    EXPECT_EQ(l->getShadowColor(), pf::Color4B(0, 0, 0, 128));
    EXPECT_EQ(l->getShadowOffset(), pf::Vec2(0, -2));
    EXPECT_EQ(l->getShadowBlur(), 2);
}

// ---- wrapping ----

TEST_F(LabelTest, LatinTextWrapsBetweenWords) {
    Label* l = label("hello world again");
    const float oneLine = l->getContentSize().width;
    // The extra 1 keeps rounding from pushing "world" to the next line, and is too little for
    // another letter.
    l->setMaxLineWidth(widthOf("hello world") + 1);
    EXPECT_EQ(l->getLineCount(), 2);
    EXPECT_EQ(linesOf(l), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_LT(l->getContentSize().width, oneLine);
    EXPECT_FLOAT_EQ(l->getContentSize().width, widthOf("hello world")) << "the blank at the wrap is not counted";
    EXPECT_FLOAT_EQ(l->getContentSize().height, 2 * l->getLineHeight());
}

TEST_F(LabelTest, BlankBeforeAWrappedWordIsNotCounted) {
    Label* l = label("abcd ef");
    // The limit lies between the widths of "abcd " and "abcd e", so the wrap falls after a blank
    // that did have room.
    l->setMaxLineWidth(widthOf("abcd e") - 0.5f);  // the blank fits, the word after it does not
    EXPECT_EQ(linesOf(l), (std::vector<int>{0, 0, 0, 0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(l->getContentSize().width, widthOf("abcd"));
}

TEST_F(LabelTest, CjkTextWrapsBetweenAnyLetters) {
    const float letter = widthOf("あ");
    Label* l = label("あいうえおかきくけこ");
    // Ten letters at four to a line give 4, 4 and 2, with no blank anywhere to break at.
    l->setMaxLineWidth(4 * letter + 1);
    EXPECT_EQ(l->getLineCount(), 3);
    EXPECT_EQ(linesOf(l), (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2}));
}

TEST_F(LabelTest, AWordWiderThanTheLineIsCutInsideIt) {
    Label* l = label("ab abcdefghij");
    l->setMaxLineWidth(widthOf("abcd") + 0.5f);
    // The long word starts on a line of its own, then fills lines letter by letter.
    EXPECT_EQ(linesOf(l), (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3}));
    EXPECT_FLOAT_EQ(l->getContentSize().width, widthOf("abcd"));
}

TEST_F(LabelTest, BreakingWithoutSpacesFillsLinesLetterByLetter) {
    Label* byWords = label("ab cdef");
    Label* byLetters = label("ab cdef");
    // Room for five letters. By words, "cdef" does not fit after "ab " and moves down whole; by
    // letters, "cd" stays and only "ef" moves.
    const float width = widthOf("ab cd") + 0.5f;
    byWords->setMaxLineWidth(width);
    byLetters->setMaxLineWidth(width);
    byLetters->setLineBreakWithoutSpace(true);
    EXPECT_EQ(linesOf(byWords), (std::vector<int>{0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(linesOf(byLetters), (std::vector<int>{0, 0, 0, 0, 0, 1, 1}));
}

TEST_F(LabelTest, FixedWidthWrapsToo) {
    Label* l = Label::createWithTTF("あいうえおかきくけこ", kRegular, 64, Size(3 * widthOf("あ") + 1, 0));
    EXPECT_EQ(l->getLineCount(), 4);
    // With fixed dimensions the label keeps the given width, spare 1 included, while under
    // setMaxLineWidth it shrinks to its widest line. The height of 0 leaves the number of lines
    // free.
    EXPECT_FLOAT_EQ(l->getContentSize().width, 3 * widthOf("あ") + 1);
}

// ---- alignment ----

TEST_F(LabelTest, HorizontalAlignmentMovesShortLines) {
    const std::string text = "wide line\nx";
    const auto xOfLastLetter = [&](TextAlign align) {
        // No fixed size is given, so the lines are aligned within the widest one. The last glyph
        // is the "x" of the short second line, the one that has room to move.
        Label* l = Label::createWithTTF(text, kRegular, 64, Size(), align);
        return l->getGlyphs().back().box.midX();
    };
    const float left = xOfLastLetter(TextAlign::Left);
    const float centre = xOfLastLetter(TextAlign::Center);
    const float right = xOfLastLetter(TextAlign::Right);
    EXPECT_LT(left, centre);
    EXPECT_LT(centre, right);
    // Centring gives the line half of the free room and right alignment all of it, so the two
    // steps are equal.
    EXPECT_NEAR(centre - left, right - centre, 0.01);
}

TEST_F(LabelTest, VerticalAlignmentPlacesTextInAFixedHeight) {
    const auto yOfLetter = [&](TextVAlign align) {
        // The width of 0 stays free and only the height is fixed. At 400 high the letter has
        // plenty of room to move, so the rough bounds of 300 and 100 are enough to tell the top
        // from the bottom.
        Label* l = Label::createWithTTF("x", kRegular, 64, Size(0, 400), TextAlign::Left, align);
        return l->getGlyphs()[0].box.midY();
    };
    EXPECT_GT(yOfLetter(TextVAlign::Top), yOfLetter(TextVAlign::Center));
    EXPECT_GT(yOfLetter(TextVAlign::Center), yOfLetter(TextVAlign::Bottom));
    EXPECT_GT(yOfLetter(TextVAlign::Top), 300);
    EXPECT_LT(yOfLetter(TextVAlign::Bottom), 100);
}

// ---- letters ----

TEST_F(LabelTest, LettersAreCountedInUtf8Characters) {
    // The line break counts as a letter, so "Aあ\nい" has 4, and a byte that is not valid UTF-8
    // counts as one, so the last text has 3. That text is written as two literals because the hex
    // escape would otherwise take the "b" as a further digit.
    const struct {
        const char* text;
        int letters;
    } cases[] = {
        {"", 0}, {"abc", 3}, {"あいう", 3}, {"Aあ\nい", 4}, {"é", 1}, {"𠀋", 1}, {"a\xff" "b", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(label(c.text)->getStringLength(), c.letters) << c.text;
}

TEST_F(LabelTest, LetterHandlesFollowTheLayout) {
    // Indexes count every character: a 0, b 1, blank 2, c 3, line break 4, d 5. Callers that step
    // through a text must expect null for the blank and the break in between.
    Label* l = label("ab c\nd");
    pf::Node* a = l->getLetter(0);
    pf::Node* b = l->getLetter(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(l->getLetter(0), a) << "the same handle until the text changes";
    EXPECT_LT(a->getPositionX(), b->getPositionX());
    EXPECT_GT(a->getContentSize().width, 0);
    EXPECT_EQ(l->getLetter(2), nullptr) << "a blank has no letter";
    EXPECT_EQ(l->getLetter(4), nullptr) << "nor a line break";
    EXPECT_EQ(l->getLetter(6), nullptr) << "past the end";
    EXPECT_EQ(l->getLetter(-1), nullptr);
    pf::Node* d = l->getLetter(5);
    ASSERT_NE(d, nullptr);
    EXPECT_LT(d->getPositionY(), a->getPositionY());
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(l->getChildrenCount(), 0u) << "letters are not children";
}

TEST_F(LabelTest, LetterLooksCanChange) {
    Label* l = label("NEW");
    pf::Node* e = l->getLetter(1);
    // The changes hold because getLetter returns the same node for this index until the text
    // changes.
    e->setVisible(false);
    e->setColor(pf::Color3B(255, 0, 0));
    e->setOpacity(10);
    e->setScale(0.75f);
    EXPECT_FALSE(l->getLetter(1)->isVisible());
    EXPECT_EQ(l->getLetter(1)->getColor(), pf::Color3B(255, 0, 0));
    EXPECT_EQ(l->getLetter(1)->getOpacity(), 10);
    EXPECT_TRUE(l->getLetter(0)->isVisible());
}

TEST_F(LabelTest, NewTextHandsOutFreshLetters) {
    Label* l = label("ab");
    pf::Node* old = l->getLetter(1);
    // The hidden look must not reach the new handle: setString starts the letters afresh, so looks
    // set on a letter have to be set again after a change of text.
    old->setVisible(false);
    l->setString("abc");
    pf::Node* fresh = l->getLetter(1);
    EXPECT_TRUE(fresh->isVisible());
    EXPECT_TRUE(old->getContentSize().width > 0) << "an old handle stays usable until the pool drains";
    ASSERT_NE(l->getLetter(2), nullptr);
    EXPECT_GT(l->getLetter(2)->getPositionX(), fresh->getPositionX());
}

TEST_F(LabelTest, TypingLetterByLetterGrowsTheLabel) {
    Label* l = label("");
    float width = 0;
    std::string typed;
    for (const char* letter : {"こ", "ん", "に", "ち", "は"}) {
        typed += letter;
        // Sets the whole text again at each step. Adding complete letters of three bytes keeps the
        // string valid UTF-8 throughout.
        l->setString(typed);
        EXPECT_GT(l->getContentSize().width, width) << typed;
        width = l->getContentSize().width;
        ASSERT_NE(l->getLetter(l->getStringLength() - 1), nullptr) << typed;
    }
    EXPECT_EQ(l->getStringLength(), 5);
}

// ---- letters the font lacks ----

class FallbackLetterTest : public LabelTest {
protected:
    void SetUp() override {
        LabelTest::SetUp();
        // Packaged from another file than the two regular paths, so the letters this font lacks
        // have to come from elsewhere.
        packageSystemFontAs(kJapanese, testenv::kJapaneseFontFile);
    }

    static constexpr const char* kJapanese = "fonts/japanese.ttf";
    static const pf::Font& japanese() { return pf::Font::get(kJapanese, 64); }
    // Asked for at size 64 like the Japanese font and the labels, since the tests compare font
    // objects by address and take expected metrics from them.
    static const pf::Font& fallback() { return pf::Font::get(testenv::kSystemFontFile, 64); }
    static int logLinesAbout(const std::string& text) {
        int count = 0;
        // Adds 1 for each line that contains the text, so a letter logged twice is counted twice.
        for (const std::string& line : pf::Log::lines()) count += line.find(text) != std::string::npos;
        return count;
    }
};

TEST_F(FallbackLetterTest, ALetterTheFontLacksIsDrawnByTheFallbackFont) {
    struct Case {
        char32_t letter;
        bool fromFallback;
    };
    // The first two are simplified Chinese letters that the Japanese font lacks. The line break
    // stays with the label's own font and must not be searched for or logged, though no glyph is
    // expected for it.
    for (const Case& c : {Case{U'欢', true}, Case{U'们', true}, Case{U'あ', false}, Case{U'漢', false}, Case{U'Q', false},
                          Case{U'\n', false}}) {
        SCOPED_TRACE(static_cast<unsigned>(c.letter));
        const pf::Font& drawer = japanese().fontFor(c.letter);
        EXPECT_EQ(&drawer, c.fromFallback ? &fallback() : &japanese());
        if (c.letter != U'\n') {
            EXPECT_TRUE(drawer.hasGlyph(c.letter));
        }
    }
    EXPECT_FALSE(japanese().hasGlyph(U'欢'));
    EXPECT_EQ(logLinesAbout("no font has the letter"), 0);
}

// Letters neither the Japanese font nor Droid Sans Fallback has come from another installed font:
// Ϣ only from DejaVu; Ƃ and ฿ from a CJK font, though DejaVu has them too.
TEST_F(FallbackLetterTest, AnyInstalledFontDrawsALetterTheFontLacksCjkFontsFirst) {
    // Reads the languages from the font file itself and accepts only an exact match for Japanese
    // or simplified Chinese. A file that cannot be queried gives a null pattern and counts as not
    // CJK.
    const auto isCjk = [](const std::string& path) {
        int faces = 0;
        FcPattern* font = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.c_str()), 0, nullptr, &faces);
        FcLangSet* languages = nullptr;
        const bool cjk = font && FcPatternGetLangSet(font, FC_LANG, 0, &languages) == FcResultMatch &&
                         (FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual ||
                          FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangEqual);
        // The language set belongs to the pattern and is not freed on its own, so the pattern may
        // go only after the last look at the set.
        if (font) FcPatternDestroy(font);
        return cjk;
    };
    struct Case {
        char32_t letter;
        bool fromCjkFont;
    };
    for (const Case& c : {Case{U'Ϣ', false}, Case{U'Ƃ', true}, Case{U'฿', true}}) {
        SCOPED_TRACE(static_cast<unsigned>(c.letter));
        // If the packaged font did have the letter, the rest of the case would prove nothing, so
        // it stops here.
        ASSERT_FALSE(japanese().hasGlyph(c.letter));
        const pf::Font& drawer = japanese().fontFor(c.letter);
        EXPECT_NE(&drawer, &japanese());
        EXPECT_TRUE(drawer.hasGlyph(c.letter));
        EXPECT_EQ(isCjk(drawer.path()), c.fromCjkFont) << drawer.path();
        EXPECT_EQ(&japanese().fontFor(c.letter), &drawer) << "the same answer again";
    }
    EXPECT_EQ(logLinesAbout("no font has the letter"), 0);
}

// A private-use letter stands for one that no font has.
TEST_F(FallbackLetterTest, ALetterNoFontHasKeepsTheFontsOwnBoxAndIsLoggedOncePerFont) {
    constexpr char32_t kNowhere = U'\U0010FFFD';
    // With no font left to ask, the font returns itself instead of failing, so callers always get
    // a font to draw with.
    EXPECT_EQ(&japanese().fontFor(kNowhere), &japanese());
    Label* l = Label::createWithTTF("\U0010FFFD\U0010FFFD", kJapanese, 64);
    // The same font at another size, with the letter already drawn twice at 64. The log must still
    // have a single line for this font file, whatever the size or the number of letters.
    Label::createWithTTF("\U0010FFFD", kJapanese, 32);
    EXPECT_TRUE(l->getGlyphs()[0].inked) << "the box for missing letters";
    EXPECT_FLOAT_EQ(l->getContentSize().width, 2 * japanese().glyph(kNowhere).advance);
    EXPECT_EQ(logLinesAbout("no font has the letter U+10FFFD, drawn as missing in " + packaged(kJapanese)), 1);
    label("\U0010FFFD");
    EXPECT_EQ(logLinesAbout("no font has the letter U+10FFFD"), 2) << "the label tests' own font too";
}

// The Japanese font's box for missing letters is far narrower than 欢, so measuring by it would
// show at once.
TEST_F(FallbackLetterTest, AFallbackLetterIsMeasuredWrappedAndOutlinedByTheFontThatDrawsIt) {
    const pf::GlyphMetrics& own = fallback().glyph(U'欢');
    // Makes sure the two advances are at least 10 apart, or measuring by the wrong font could pass
    // unnoticed.
    ASSERT_GT(own.advance, japanese().glyph(U'\U0010FFFD').advance + 10);

    Label* l = Label::createWithTTF("欢a欢", kJapanese, 64);
    // Each letter adds the advance of the font that draws it: the two 欢 from the fallback, the "a"
    // from the Japanese font.
    EXPECT_FLOAT_EQ(l->getContentSize().width, 2 * own.advance + japanese().glyph(U'a').advance);
    const Label::Glyph& placed = l->getGlyphs()[0];
    // The first letter starts at 0, so the left edge of its box is just the bearing of the glyph.
    EXPECT_FLOAT_EQ(placed.box.minX(), own.bearingX);
    EXPECT_FLOAT_EQ(placed.box.size.width, own.width);
    EXPECT_FLOAT_EQ(placed.box.size.height, own.height);
    EXPECT_EQ(l->getLetter(0)->getContentSize(), placed.box.size) << "the typewriter's letter node";

    l->setString("欢欢欢");
    // Two and a half advances hold two letters, and the third goes to the next line. Limits
    // measured by the narrow missing-letter box would let all three stay on one line.
    l->setMaxLineWidth(2.5f * own.advance);
    EXPECT_EQ(linesOf(l), (std::vector<int>{0, 0, 1}));

    l->enableOutline(pf::Color4B(34, 34, 34, 255), 4);
    // The outline adds 4 on each side of the letter's box as well, so 8 in width.
    EXPECT_FLOAT_EQ(l->getGlyphs()[0].box.size.width, own.width + 8);
}

// One raster serves every font that lacks the letter.
TEST_F(FallbackLetterTest, TheGlyphPageHoldsTheFallbackFontsRaster) {
    const pf::AtlasGlyph& borrowed = pf::GlyphAtlas::instance().glyph(japanese(), U'欢', 0);
    const pf::AtlasGlyph& own = pf::GlyphAtlas::instance().glyph(fallback(), U'欢', 0);
    ASSERT_NE(borrowed.page, nullptr);
    // Compares addresses, not contents: asking through either font must lead to the same atlas
    // entry.
    EXPECT_EQ(&borrowed, &own);
    pf::GlyphBitmap bitmap;
    ASSERT_TRUE(japanese().rasterize(U'欢', 0, bitmap));
    EXPECT_EQ(bitmap.width, int(borrowed.texels.size.width));
    // The atlas is one shared instance, so it is emptied for the tests that follow. This comes
    // last because the two references above point at its entries.
    pf::GlyphAtlas::instance().clear();
}

// ---- missing font ----

TEST_F(LabelTest, MissingFontFallsBackToFixedMetricsAndLogsOnce) {
    const std::string missing = "SYSTEM/fonts/Nowhere.ttf";
    Label* ascii = Label::createWithTTF("ab", missing, 40);
    Label* cjk = Label::createWithTTF("あ\nい", missing, 40);
    // Without the font, each ASCII letter is 20 wide at size 40, so "ab" gives 40. The other label
    // has one full-width letter on each of two lines, hence 40 wide and 80 high.
    EXPECT_FLOAT_EQ(ascii->getContentSize().width, 40) << "half the size per ASCII letter";
    EXPECT_FLOAT_EQ(ascii->getContentSize().height, 40);
    EXPECT_FLOAT_EQ(cjk->getContentSize().width, 40) << "the full size per other letter";
    EXPECT_FLOAT_EQ(cjk->getContentSize().height, 80);
    EXPECT_NE(ascii->getLetter(0), nullptr);
    int lines = 0;
    // Compares the whole line. Two labels asked for the missing font, and the log may name it only
    // once.
    for (const std::string& line : pf::Log::lines()) lines += line == "missing file:" + missing;
    EXPECT_EQ(lines, 1);
}

TEST_F(LabelTest, FileThatIsNoFontFallsBackToo) {
    // The file exists but cannot be read as a font. The label gets the same fixed metrics, 2 x 10
    // = 20 wide, but the log line is a different one from that for a missing file.
    fixtures::writeText(packaged("broken.ttf"), "not a font");
    Label* l = Label::createWithTTF("ab", "broken.ttf", 20);
    EXPECT_FLOAT_EQ(l->getContentSize().width, 20);
    EXPECT_TRUE(pf::Log::contains("cannot read font:" + packaged("broken.ttf")));
}

}  // namespace
