// Rasterised letters packed into shared textures, so a label's letters draw from one texture.
//
// Pages are white with the letter's coverage as alpha, so texel × colour gives the text colour.
// A letter is rasterised the first time it is asked for at the font that draws it (see Font.h), its
// size and outline.
#pragma once

#include <map>
#include <tuple>
#include <vector>

#include "platform/core/Types.h"

namespace pf {

class Font;
class Texture;

struct AtlasGlyph {
    Texture* page = nullptr;  // null: nothing to draw
    Rect texels;              // place on the page, pixels from the top-left
    Rect box;                 // the bitmap from the pen on the baseline, y up
};

class GlyphAtlas {
public:
    static GlyphAtlas& instance();

    const AtlasGlyph& glyph(const Font& font, char32_t character, int outline);
    // Drops every page (tests).
    void clear();

    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

private:
    GlyphAtlas() = default;
    ~GlyphAtlas();

    struct Page {
        Texture* texture = nullptr;
        int shelfY = 0;       // top of the open shelf
        int shelfHeight = 0;  // tallest letter on it
        int cursorX = 0;
    };

    AtlasGlyph place(const Font& font, char32_t character, int outline);
    bool reserve(Page& page, int width, int height, int& x, int& y);

    std::vector<Page> pages_;
    std::map<std::tuple<const Font*, int, char32_t>, AtlasGlyph> glyphs_;
};

}  // namespace pf
