/*
 * Turns UTF-8 text into positioned glyph boxes and draws them as textured quads from the glyph
 * atlas. A change to the text or its layout settings runs relayout(): decode, break into lines,
 * then place each glyph in label coordinates. draw() works from those stored boxes, collects
 * shadow, outline and fill quads, and batches neighbours that share a page. Nodes handed out by
 * getLetter() sit over the boxes and steer how their glyph is drawn, but a relayout drops them, so
 * they must be fetched again.
 */
#include "platform/graphics/Label.h"

#include <algorithm>

#include "platform/graphics/Font.h"
#include "platform/graphics/GlyphAtlas.h"
#include "platform/graphics/Texture.h"
#include "platform/render/Quads.h"

namespace pf {

// Positions along the lines, before alignment: line of each letter and its pen offset.
struct LabelLineBreaks {
    std::vector<int> lineOf;
    std::vector<float> penX;
    // One entry per finished line, so its size while breaking is the index of the line being
    // filled.
    std::vector<float> lineWidth;
};

namespace {

constexpr char32_t kReplacement = 0xFFFD;
// From here on letters are CJK-like: each one may start or end a line on its own.
constexpr char32_t kFirstCjk = 0x2E80;

// Walks the bytes once; the lead byte gives the length and the top bits, and each following byte
// adds six bits. E4 BD A0 gives 4, then 0x13D, then 0x4F60. A bad sequence yields one replacement
// character and skips a single byte, so decoding picks up again at the next valid lead byte.
std::u32string decodeUtf8(const std::string& text) {
    std::u32string characters;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) { length = 1; code = lead; }
        else if ((lead >> 5) == 0x6) { length = 2; code = lead & 0x1F; }
        else if ((lead >> 4) == 0xE) { length = 3; code = lead & 0x0F; }
        else if ((lead >> 3) == 0x1E) { length = 4; code = lead & 0x07; }
        // The length test comes first so the loop cannot read past the end when the text stops in
        // mid-sequence.
        bool valid = length > 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        characters.push_back(valid ? code : kReplacement);
        i += valid ? length : 1;
    }
    return characters;
}

bool isWordBreakBlank(char32_t c) { return c == ' ' || c == '\t'; }

// Greedy line filling of one text; see the header for the rules.
class LineBreaker {
public:
    LineBreaker(const std::u32string& text, const Font& font, float wrapWidth, bool breakWithoutSpace)
        : text_(text), font_(font), wrap_(wrapWidth), breakWithoutSpace_(breakWithoutSpace) {
        out_.lineOf.resize(text.size());
        out_.penX.resize(text.size());
    }

    LabelLineBreaks run() {
        if (text_.empty()) return out_;
        size_t i = 0;
        while (i < text_.size()) {
            const size_t end = tokenEnd(i);
            if (text_[i] == '\n') {
                place(i);
                // A written line break keeps trailing blanks in the line's width, since it ends at
                // the pen; a wrap ends at the last word instead.
                endLine(pen_);
            } else if (isWordBreakBlank(text_[i])) {
                placeBlank(i);
            } else {
                placeWord(i, end);
            }
            i = end;
        }
        // Closes the last line even when it is empty, so text ending in a line break has one more
        // line: "a\n" gives two.
        endLine(pen_);
        return out_;
    }

private:
    float advance(size_t i) const { return text_[i] == '\n' ? 0 : font_.glyph(text_[i]).advance; }
    // A wrap width of 0 turns wrapping off; a width that fits exactly does not overflow.
    bool overflows(float width) const { return wrap_ > 0 && pen_ + width > wrap_; }

    // A token is one blank, one line break, one CJK letter, or a run of other letters.
    size_t tokenEnd(size_t i) const {
        const auto joins = [&](char32_t c) {
            return !breakWithoutSpace_ && c != '\n' && !isWordBreakBlank(c) && c < kFirstCjk;
        };
        if (!joins(text_[i])) return i + 1;
        size_t end = i + 1;
        while (end < text_.size() && joins(text_[end])) ++end;
        return end;
    }

    void place(size_t i) {
        out_.lineOf[i] = int(out_.lineWidth.size());
        out_.penX[i] = pen_;
    }

    void placeBlank(size_t i) {
        // Blanks that would start a wrapped line, or that overflow a line, vanish into the wrap.
        if (justWrapped_ || (hasInk_ && overflows(advance(i)))) {
            // Placed before wrapping, so the overflowing blank belongs to the old line. Further
            // blanks land at pen 0 of the new line without moving it, while blanks after a written
            // line break do advance the pen.
            place(i);
            if (!justWrapped_) wrap();
            return;
        }
        place(i);
        pen_ += advance(i);
    }

    // Moves a word that does not fit to a new line, and splits it only if it is too wide even
    // there. With a wrap width of 100 and the pen at 70 after a word, a word 50 wide wraps whole;
    // one 130 wide wraps, still overflows, and is then filled letter by letter.
    void placeWord(size_t first, size_t end) {
        float width = 0;
        for (size_t i = first; i < end; ++i) width += advance(i);
        if (hasInk_ && overflows(width)) wrap();
        const bool splitLetters = overflows(width);
        for (size_t i = first; i < end; ++i) {
            // The ink test lets a line's first letter stay even when it alone is too wide;
            // otherwise an empty line would come before it.
            if (splitLetters && hasInk_ && overflows(advance(i))) wrap();
            place(i);
            pen_ += advance(i);
            inkEnd_ = pen_;
            hasInk_ = true;
        }
        justWrapped_ = false;
    }

    void wrap() {
        endLine(inkEnd_);
        justWrapped_ = true;
    }

    void endLine(float width) {
        out_.lineWidth.push_back(width);
        pen_ = 0;
        inkEnd_ = 0;
        hasInk_ = false;
        justWrapped_ = false;
    }

    const std::u32string& text_;
    const Font& font_;
    float wrap_;
    bool breakWithoutSpace_;
    LabelLineBreaks out_;
    float pen_ = 0;
    float inkEnd_ = 0;     // pen position after the line's last word
    bool hasInk_ = false;  // the line holds a word already
    bool justWrapped_ = false;  // nothing but collapsed blanks since the last wrap
};

// Gives the gap before the text: with room 200 and 120 used, mode 1 gives 40, mode 2 gives 80 and
// others 0. Text larger than the room makes it negative, so the text sticks out on both sides or
// at the start.
float alignedOffset(float room, float used, int mode) {
    switch (mode) {
    case 1: return (room - used) / 2;
    case 2: return room - used;
    default: return 0;
    }
}

}  // namespace

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Label::~Label() {
    for (auto& [index, letter] : letters_) letter->release();
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextAlign align, TextVAlign verticalAlign) {
    auto* label = new Label();
    label->initWithTTF(text, fontFile, fontSize, dimensions, align, verticalAlign);
    label->autorelease();
    return label;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextAlign align, TextVAlign verticalAlign) {
    text_ = text;
    fontFile_ = fontFile;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    align_ = align;
    verticalAlign_ = verticalAlign;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::enableOutline(const Color4B& color, int size) {
    outlineColor_ = color;
    outlineSize_ = std::max(size, 0);
    relayout();
}

void Label::enableShadow(const Color4B& color, const Vec2& offset, int blur) {
    // No relayout here: draw() reads the shadow directly, and it changes neither the boxes nor the
    // size.
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowBlur_ = std::max(blur, 0);
}

void Label::setHorizontalAlignment(TextAlign align) {
    align_ = align;
    relayout();
}

void Label::setVerticalAlignment(TextVAlign align) {
    verticalAlign_ = align;
    relayout();
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(width, height);
    relayout();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = std::max(width, 0.0f);
    relayout();
}

void Label::setLineBreakWithoutSpace(bool on) {
    breakWithoutSpace_ = on;
    relayout();
}

void Label::setLineHeight(float height) {
    lineHeight_ = height;
    relayout();
}

float Label::getLineHeight() const { return lineHeightWith(Font::get(fontFile_, fontSize_)); }

float Label::lineHeightWith(const Font& font) const { return lineHeight_ > 0 ? lineHeight_ : font.lineHeight(); }

// Creates the node on first request, centred on the glyph's box, and keeps one reference in
// letters_. The index counts decoded characters, blanks and line breaks included, though those
// give null; in "a b" index 2 is the b.
Node* Label::getLetter(int index) {
    if (index < 0 || size_t(index) >= glyphs_.size() || !glyphs_[size_t(index)].inked) return nullptr;
    Node*& letter = letters_[index];
    if (!letter) {
        const Rect& box = glyphs_[size_t(index)].box;
        letter = Node::create();
        letter->retain();
        letter->setAnchorPoint(Vec2(0.5f, 0.5f));
        letter->setContentSize(box.size);
        letter->setPosition(box.midX(), box.midY());
    }
    return letter;
}

void Label::relayout() {
    dropLetters();
    characters_ = decodeUtf8(text_);
    const Font& font = Font::get(fontFile_, fontSize_);
    const float wrapWidth = dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
    const LabelLineBreaks breaks = LineBreaker(characters_, font, wrapWidth, breakWithoutSpace_).run();
    placeGlyphs(font, breaks);
}

void Label::placeGlyphs(const Font& font, const LabelLineBreaks& breaks) {
    const float outline = float(outlineSize_);
    const float lineHeight = lineHeightWith(font);
    lineCount_ = int(breaks.lineWidth.size());
    const float widest = lineCount_ ? *std::max_element(breaks.lineWidth.begin(), breaks.lineWidth.end()) : 0;
    const float textHeight = float(lineCount_) * lineHeight;
    // A fixed dimension is taken as it is; a free one fits the text plus the outline on both
    // sides, so a widest line of 80 with outline 2 gives 84. No lines gives 0.
    const Size size(dimensions_.width > 0 ? dimensions_.width : (lineCount_ ? widest + 2 * outline : 0),
                    dimensions_.height > 0 ? dimensions_.height : (lineCount_ ? textHeight + 2 * outline : 0));
    setContentSize(size);

    // Top of the first line, y up: height 100, outline 2 and text 40 tall leave room 96, so mode 1
    // gives an offset of 28 and a top of 70.
    const float top = size.height - outline -
                      alignedOffset(size.height - 2 * outline, textHeight, int(verticalAlign_));
    // The font's own line sits in the middle of each line-height band.
    const float baselineDrop = (lineHeight - (font.ascender() - font.descender())) / 2 + font.ascender();

    glyphs_.assign(characters_.size(), Glyph());
    for (size_t i = 0; i < characters_.size(); ++i) {
        Glyph& placed = glyphs_[i];
        placed.character = characters_[i];
        placed.line = breaks.lineOf[i];
        if (placed.character == '\n') continue;
        const GlyphMetrics& metrics = font.glyph(placed.character);
        placed.inked = metrics.inked();
        if (!placed.inked) continue;
        const float lineWidth = breaks.lineWidth[size_t(placed.line)];
        const float lineX = outline + alignedOffset(size.width - 2 * outline, lineWidth, int(align_));
        const float baseline = top - float(placed.line) * lineHeight - baselineDrop;
        // Grown by the outline on each side, so it covers the outlined letter; addGlyphQuads()
        // undoes the same sums to find the pen.
        placed.box = Rect(lineX + breaks.penX[i] + metrics.bearingX - outline,
                          baseline + metrics.bearingY - metrics.height - outline, metrics.width + 2 * outline,
                          metrics.height + 2 * outline);
    }
}

// One layer of one letter: its page and quad; `layer` 0 shadow, 1 outline, 2 fill.
struct Label::GlyphQuad {
    int layer;
    const Texture* page;
    Quad quad;
};

// Appends up to three quads for one letter. A letter node, if one was handed out, can hide it,
// tint it and carry it along; its tint is applied before the label's own.
void Label::addGlyphQuads(const Font& font, size_t index, std::vector<GlyphQuad>& out, const DrawState& own) const {
    const Glyph& placed = glyphs_[index];
    const auto letter = letters_.find(int(index));
    const Node* letterNode = letter == letters_.end() ? nullptr : letter->second;
    if (letterNode && !letterNode->isVisible()) return;
    const Color4B letterTint = letterNode ? Color4B(letterNode->getColor(), letterNode->getOpacity()) : Color4B();
    const auto colourOf = [&](Color4B color) {
        return tinted(tinted(color, DrawState{{}, letterTint.rgb(), letterTint.a}), own);
    };
    // The letter node stands over the glyph's box; moving or scaling it carries the glyph along.
    const Rect& box = placed.box;
    Affine toWorld = own.world;
    // Read from the right: the box's corner goes to the origin, then the node's transform applies,
    // then the label's. An untouched node puts the box back where it was, so the glyph does not
    // shift.
    if (letterNode) toWorld = own.world * letterNode->nodeToParentTransform() * Affine{1, 0, 0, 1, -box.minX(), -box.minY()};

    const GlyphMetrics& metrics = font.glyph(placed.character);
    const float outline = float(outlineSize_);
    const Vec2 pen(box.minX() + outline - metrics.bearingX, box.minY() + outline - metrics.bearingY + metrics.height);
    const auto add = [&](int layer, int grow, const Vec2& offset, Color4B color) {
        const AtlasGlyph& glyph = GlyphAtlas::instance().glyph(font, placed.character, grow);
        if (!glyph.page) return;
        const Rect rect(pen.x + offset.x + glyph.box.minX(), pen.y + offset.y + glyph.box.minY(), glyph.box.size.width,
                        glyph.box.size.height);
        const float side = float(glyph.page->getPixelsWide());
        const Rect& t = glyph.texels;
        // Page rows run down while the label's y runs up, so the lower corners take maxY. Pages
        // are square, so one side divides both axes.
        const CornerUvs uvs = {Vec2(t.minX() / side, t.maxY() / side), Vec2(t.maxX() / side, t.maxY() / side),
                               Vec2(t.minX() / side, t.minY() / side), Vec2(t.maxX() / side, t.minY() / side)};
        out.push_back({layer, glyph.page, makeQuad(toWorld, rect, uvs, colourOf(color))});
    };
    if (shadow_) add(0, outlineSize_, shadowOffset_, shadowColor_);
    if (outlineSize_ > 0) add(1, outlineSize_, {}, outlineColor_);
    add(2, 0, {}, textColor_);
}

void Label::draw(Renderer& renderer, const DrawState& own) {
    const Font& font = Font::get(fontFile_, fontSize_);
    if (font.isStandIn()) return;
    std::vector<GlyphQuad> pieces;
    for (size_t i = 0; i < glyphs_.size(); ++i) {
        if (glyphs_[i].inked) addGlyphQuads(font, i, pieces, own);
    }
    // Every shadow under every outline under every letter, so no neighbour covers a letter.
    std::stable_sort(pieces.begin(), pieces.end(), [](const GlyphQuad& a, const GlyphQuad& b) { return a.layer < b.layer; });
    // Quads go out in runs of the same page: pages A, A, B, A make three calls. Merging all of A
    // could break the layer order.
    std::vector<Quad> run;
    for (size_t i = 0; i < pieces.size(); ++i) {
        run.push_back(pieces[i].quad);
        if (i + 1 == pieces.size() || pieces[i + 1].page != pieces[i].page) {
            drawTextured(renderer, *this, pieces[i].page, run);
            run.clear();
        }
    }
}

void Label::dropLetters() {
    // Handed to the pool rather than freed, so a handle taken earlier this frame stays usable.
    for (auto& [index, letter] : letters_) letter->autorelease();
    letters_.clear();
}

}  // namespace pf
