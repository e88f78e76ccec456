// Glyph metrics of TTF/OTF font files, shared by every label of the same file and size.
//
// Sizes are in pixels of the raster (the label's font size). When a font file is missing or
// unreadable, fixed metrics stand in so text still gets a size: every letter advances half the
// font size when it is ASCII and the full font size otherwise, the ascender is 0.8 and the
// descender 0.2 of the font size, and lines are one font size apart.
//
// A letter the font lacks is drawn, as on a phone, from an installed font that has it, CJK fonts
// first (FallbackFonts.h); its metrics and its raster are that font's at the same size,
// so measuring, line breaking and drawing agree. A letter that no font has keeps the font's own
// box for missing letters, with one log line per letter and font. The line metrics (ascender,
// descender, line height) are always the font's own.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_FaceRec_;  // FreeType's face, kept out of the header

namespace pf {

struct GlyphMetrics {
    float advance = 0;   // pen movement to the next letter
    float bearingX = 0;  // left edge of the ink from the pen
    float bearingY = 0;  // top edge of the ink above the baseline
    float width = 0;     // ink box
    float height = 0;
    // Whether the letter leaves ink; blanks, line breaks and controls do not.
    bool inked() const { return width > 0 && height > 0; }
};

// A letter rasterised as coverage (0..255), rows from the top. `left` and `top` place its top-left
// corner from the pen on the baseline (y up).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> coverage;
};

class Font {
public:
    // The font of the file (through the FileUtils search paths) at the size. A missing or
    // unreadable file gives the fixed metrics and logs "missing file:<name>" once per name.
    static const Font& get(const std::string& fileName, float size);

    float size() const { return size_; }
    // The font file's full path; empty for the fixed metrics.
    const std::string& path() const { return path_; }
    // Whether fixed metrics stand in for a missing or unreadable file.
    bool isStandIn() const { return face_ == nullptr; }
    // Whether the font's own file has a glyph for the letter.
    bool hasGlyph(char32_t character) const;
    // The font that draws the letter: this one, or the fallback font that has it.
    const Font& fontFor(char32_t character) const;
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }  // below the baseline: zero or negative
    float lineHeight() const { return lineHeight_; }
    // The letter's metrics as it is drawn, by fontFor(character).
    const GlyphMetrics& glyph(char32_t character) const;
    // The letter at the font size, by fontFor(character); with an outline, the letter grown by
    // that many pixels all round. False for the fixed metrics and for letters without ink.
    bool rasterize(char32_t character, int outline, GlyphBitmap& out) const;

    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    ~Font();

private:
    friend class FontRegistry;
    Font(FT_FaceRec_* face, std::string path, float size);

    // What glyph() keeps of a letter: the font that draws it and its metrics there.
    struct DrawnGlyph {
        const Font* font;
        GlyphMetrics metrics;
    };
    const DrawnGlyph& drawn(char32_t character) const;
    const Font& findFontFor(char32_t character) const;
    GlyphMetrics loadGlyph(char32_t character) const;
    GlyphMetrics standInGlyph(char32_t character) const;
    bool rasterizeOwn(char32_t character, int outline, GlyphBitmap& out) const;

    FT_FaceRec_* face_;  // null for the fixed metrics
    std::string path_;
    float size_;
    float ascender_ = 0;
    float descender_ = 0;
    float lineHeight_ = 0;
    mutable std::unordered_map<char32_t, DrawnGlyph> glyphs_;
};

}  // namespace pf
