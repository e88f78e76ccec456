/*
 * Loads fonts through FreeType, measures their letters and renders them into coverage bitmaps.
 * FontRegistry owns one Font per path, face index and size, so the references it hands out stay
 * good until it is destroyed. Measuring and rasterizing both go through drawn(), which settles
 * once per letter whether this font or an installed fallback supplies it. When a file cannot be
 * used, a Font without a face gives made-up metrics so that text can still be laid out, but it
 * renders nothing.
 */
#include "platform/graphics/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include "platform/graphics/FallbackFonts.h"

#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"

namespace pf {

namespace {

// The share of the size above the baseline for a font without a face: size 20 gives ascender 16,
// descender -4 and line height 20.
constexpr float kStandInAscender = 0.8f;

// FreeType counts in 64ths of a pixel: 1184 is 18.5 pixels.
float fromFixed(FT_Pos value) { return float(value) / 64.0f; }

// Control characters, the space, delete and the ideographic space, which have no ink.
bool isBlank(char32_t c) { return c <= 0x20 || c == 0x7f || c == 0x3000; }

}  // namespace

// Owns the FreeType library and every font made so far.
class FontRegistry {
public:
    static FontRegistry& instance() {
        static FontRegistry registry;
        return registry;
    }

    ~FontRegistry() {
        // The fonts go first: each one releases its face in its destructor, and that must happen
        // while the library still exists.
        fonts_.clear();
        if (library_) FT_Done_FreeType(library_);
    }

    const Font& get(const std::string& fileName, float size) {
        // Fonts are kept by full path, so two names that resolve to the same file share one font.
        const std::string path = FileUtils::instance().fullPathForFilename(fileName);
        if (path.empty()) {
            warnOnce("missing file:" + fileName);
            return standIn(size);
        }
        return face({path, 0}, size);
    }

    // A face of a font file by its full path.
    const Font& face(const FontFace& face, float size) {
        // Makes an empty slot on first use. A failed open leaves it empty, so the next call tries
        // again, and warnOnce() keeps the log to one line. The reference survives the insertion in
        // standIn() because a map does not move its entries.
        std::unique_ptr<Font>& font = fonts_[{face.path, face.index, size}];
        if (!font) font = open(face, size);
        return font ? *font : standIn(size);
    }

    void warnOnce(const std::string& message) {
        if (warned_.insert(message).second) Log::line(message);
    }

private:
    FontRegistry() {
        // With a null library each open() fails, and callers get fonts without a face.
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }

    std::unique_ptr<Font> open(const FontFace& file, float size) {
        const std::string& path = file.path;
        FT_Face face = nullptr;
        if (!library_ || FT_New_Face(library_, path.c_str(), FT_Long(file.index), &face) != 0) {
            warnOnce("cannot read font:" + path);
            return nullptr;
        }
        // The size is in 64ths of a point, and at 72 dpi a point is a pixel: 18.5 becomes 1184
        // units, or 18.5 pixels. A width of 0 means the same as the height.
        if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72) != 0) {
            FT_Done_Face(face);
            warnOnce("cannot size font:" + path);
            return nullptr;
        }
        return std::unique_ptr<Font>(new Font(face, path, size));
    }

    // One font without a face per size serves all the files that cannot be used at that size.
    const Font& standIn(float size) {
        std::unique_ptr<Font>& font = fonts_[{std::string(), 0, size}];
        if (!font) font.reset(new Font(nullptr, std::string(), size));
        return *font;
    }

    FT_Library library_ = nullptr;
    std::map<std::tuple<std::string, int, float>, std::unique_ptr<Font>> fonts_;
    std::set<std::string> warned_;
};

const Font& Font::get(const std::string& fileName, float size) {
    // Sizes below 1, zero and negative ones included, are raised to 1.
    return FontRegistry::instance().get(fileName, std::max(size, 1.0f));
}

// Takes ownership of the face. Its size must already be set, since the metrics read here are those
// of the current size; the descender is negative, below the baseline.
Font::Font(FT_FaceRec_* face, std::string path, float size) : face_(face), path_(std::move(path)), size_(size) {
    if (face_) {
        const FT_Size_Metrics& metrics = face_->size->metrics;
        ascender_ = fromFixed(metrics.ascender);
        descender_ = fromFixed(metrics.descender);
        lineHeight_ = fromFixed(metrics.height);
    } else {
        ascender_ = size * kStandInAscender;
        descender_ = -size * (1 - kStandInAscender);
        lineHeight_ = size;
    }
}

Font::~Font() {
    if (face_) FT_Done_Face(face_);
}

// FreeType answers index 0 for a letter the face does not have.
bool Font::hasGlyph(char32_t character) const { return face_ && FT_Get_Char_Index(face_, FT_ULong(character)) != 0; }

const Font& Font::fontFor(char32_t character) const { return *drawn(character).font; }

const GlyphMetrics& Font::glyph(char32_t character) const { return drawn(character).metrics; }

const Font::DrawnGlyph& Font::drawn(char32_t character) const {
    auto found = glyphs_.find(character);
    if (found == glyphs_.end()) {
        const Font& font = findFontFor(character);
        // Without a face the metrics are made up; otherwise they come from this font or the
        // fallback. The call into the fallback goes no deeper, because findFontFor() returns only
        // a fallback that has the glyph itself.
        const GlyphMetrics metrics =
            !face_ ? standInGlyph(character) : &font == this ? loadGlyph(character) : font.glyph(character);
        found = glyphs_.emplace(character, DrawnGlyph{&font, metrics}).first;
    }
    return found->second;
}

const Font& Font::findFontFor(char32_t character) const {
    // Control characters are not looked up elsewhere, and a font without a face answers for
    // itself, which keeps its layout uniform.
    if (!face_ || character < 0x20 || hasGlyph(character)) return *this;
    if (const std::optional<FontFace> face = fallbackFaceFor(character)) {
        const Font& fallback = FontRegistry::instance().face(*face, size_);
        // Asks the opened font itself: if its file could not be opened, the font has no face and
        // this is false.
        if (fallback.hasGlyph(character)) return fallback;
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(character));
    FontRegistry::instance().warnOnce(std::string("no font has the letter ") + code + ", drawn as missing in " + path_);
    // This font then draws the letter with its own glyph 0, the one for missing letters.
    return *this;
}

// Control characters and letters that fail to load get empty metrics, so they take no room.
GlyphMetrics Font::loadGlyph(char32_t character) const {
    GlyphMetrics glyph;
    if (character < 0x20 || FT_Load_Char(face_, FT_ULong(character), FT_LOAD_DEFAULT) != 0) return glyph;
    const FT_Glyph_Metrics& metrics = face_->glyph->metrics;
    glyph.advance = fromFixed(metrics.horiAdvance);
    glyph.bearingX = fromFixed(metrics.horiBearingX);
    glyph.bearingY = fromFixed(metrics.horiBearingY);
    glyph.width = fromFixed(metrics.width);
    glyph.height = fromFixed(metrics.height);
    return glyph;
}

GlyphMetrics Font::standInGlyph(char32_t character) const {
    GlyphMetrics glyph;
    if (character < 0x20) return glyph;
    // Half the size for ASCII and the full size for the rest: at size 20, "A" advances 10 and a
    // Chinese character 20.
    glyph.advance = character < 0x80 ? size_ / 2 : size_;
    if (!isBlank(character)) {
        glyph.width = glyph.advance;
        glyph.height = ascender_;
        glyph.bearingY = ascender_;
    }
    return glyph;
}

}  // namespace pf

namespace pf {

namespace {

// Grows an outline glyph by `outline` pixels: the outer border of its stroke, filled.
bool growOutline(FT_Glyph& glyph, int outline) {
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(glyph->library, &stroker) != 0) return false;
    // The radius is in 64ths of a pixel, so an outline of 2 is 128. Round caps and joins keep
    // corners from growing spikes.
    FT_Stroker_Set(stroker, FT_Fixed(outline * 64), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    // `false` picks the outer border, and `true` frees the old glyph and puts the grown one in its
    // place.
    const bool grown = FT_Glyph_StrokeBorder(&glyph, stroker, false, true) == 0;
    FT_Stroker_Done(stroker);
    return grown;
}

}  // namespace

bool Font::rasterize(char32_t character, int outline, GlyphBitmap& out) const {
    // Passes the work to the font that gave the metrics, so bitmap and layout agree.
    return fontFor(character).rasterizeOwn(character, outline, out);
}

bool Font::rasterizeOwn(char32_t character, int outline, GlyphBitmap& out) const {
    // Blank letters stop here; false means there is nothing to draw.
    if (!face_ || !glyph(character).inked()) return false;
    // Bitmaps embedded in the font are refused because the stroker needs an outline.
    if (FT_Load_Char(face_, FT_ULong(character), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face_->glyph, &glyph) != 0) return false;
    // The order matters: the outline is grown while it is still an outline, then rendered. The
    // render replaces `glyph` with a bitmap glyph, which makes the cast below valid.
    bool ok = glyph->format == FT_GLYPH_FORMAT_OUTLINE && (outline <= 0 || growOutline(glyph, outline)) &&
              FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, true) == 0;
    if (ok) {
        const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        // The copy below relies on one byte of coverage per pixel.
        ok = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
        if (ok) {
            out.width = int(bitmap.width);
            out.height = int(bitmap.rows);
            out.left = bitmapGlyph->left;
            out.top = bitmapGlyph->top;
            out.coverage.resize(size_t(out.width) * size_t(out.height));
            for (int row = 0; row < out.height; ++row) {
                // Source rows are `pitch` bytes apart and may be padded, while the output is
                // packed: with width 5 and pitch 8, row 2 is read from byte 16 and written at 10.
                const unsigned char* from = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
                std::copy(from, from + out.width, out.coverage.begin() + std::ptrdiff_t(row) * out.width);
            }
        }
    }
    // Frees whichever glyph the pointer holds by now, the outline or the bitmap, on success and
    // failure alike.
    FT_Done_Glyph(glyph);
    return ok && out.width > 0 && out.height > 0;
}

}  // namespace pf
