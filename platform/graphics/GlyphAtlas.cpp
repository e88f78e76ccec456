/*
 * Packs rasterised letters into square texture pages and remembers where each one went, so a
 * letter drawn often is rasterised once. A request first resolves the font that draws the letter,
 * then looks it up by that font, outline and character; only a miss goes on to rasterise, reserve
 * room on the newest page and copy the coverage in. The instance holds a reference on each page
 * from its making until clear().
 */
#include "platform/graphics/GlyphAtlas.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/Texture.h"

namespace pf {

namespace {

constexpr int kPageSide = 512;
// Empty texels between letters, so smooth sampling never reaches a neighbour.
constexpr int kGap = 1;

}  // namespace

GlyphAtlas& GlyphAtlas::instance() {
    static GlyphAtlas atlas;
    return atlas;
}

GlyphAtlas::~GlyphAtlas() { clear(); }

void GlyphAtlas::clear() {
    for (Page& page : pages_) page.texture->release();
    pages_.clear();
    glyphs_.clear();
}

const AtlasGlyph& GlyphAtlas::glyph(const Font& font, char32_t character, int outline) {
    // Kept under the font that draws the letter, so a fallback letter is rasterised once for
    // every font that lacks it.
    const Font& drawer = font.fontFor(character);
    const auto key = std::make_tuple(&drawer, outline, character);
    auto found = glyphs_.find(key);
    // Letters that cannot be drawn are kept too, as an entry with a null page, so they are not
    // tried again. A map leaves its entries in place as it grows, so the returned reference holds
    // until clear().
    if (found == glyphs_.end()) found = glyphs_.emplace(key, place(drawer, character, outline)).first;
    return found->second;
}

AtlasGlyph GlyphAtlas::place(const Font& font, char32_t character, int outline) {
    GlyphBitmap bitmap;
    if (!font.rasterize(character, outline, bitmap) || bitmap.width > kPageSide || bitmap.height > kPageSide) return {};
    int x = 0, y = 0;
    Page* page = pages_.empty() ? nullptr : &pages_.back();
    // Only the newest page is tried; room left on older ones stays unused.
    if (!page || !reserve(*page, bitmap.width, bitmap.height, x, y)) {
        Texture* texture = Texture::createWithPixels(kPageSide, kPageSide, std::vector<uint8_t>(kPageSide * kPageSide * 4, 0));
        texture->retain();
        pages_.push_back({texture});
        page = &pages_.back();
        reserve(*page, bitmap.width, bitmap.height, x, y);
    }
    uint8_t* pixels = page->texture->editPixels();
    for (int row = 0; row < bitmap.height; ++row) {
        for (int column = 0; column < bitmap.width; ++column) {
            uint8_t* texel = pixels + (size_t(y + row) * kPageSide + size_t(x + column)) * 4;
            texel[0] = texel[1] = texel[2] = 255;
            texel[3] = bitmap.coverage[size_t(row) * size_t(bitmap.width) + size_t(column)];
        }
    }
    return {page->texture, Rect(float(x), float(y), float(bitmap.width), float(bitmap.height)),
            Rect(float(bitmap.left), float(bitmap.top - bitmap.height), float(bitmap.width), float(bitmap.height))};
}

// Shelf packing: letters go left to right along a shelf as tall as its tallest letter.
bool GlyphAtlas::reserve(Page& page, int width, int height, int& x, int& y) {
    // With the cursor at 500, a letter 20 wide passes 512, so a shelf 30 tall at y 0 is closed and
    // the next opens at y 31.
    if (page.cursorX + width > kPageSide) {
        page.shelfY += page.shelfHeight + kGap;
        page.shelfHeight = 0;
        page.cursorX = 0;
    }
    if (page.shelfY + height > kPageSide) return false;
    x = page.cursorX;
    y = page.shelfY;
    page.cursorX += width + kGap;
    page.shelfHeight = std::max(page.shelfHeight, height);
    return true;
}

}  // namespace pf
