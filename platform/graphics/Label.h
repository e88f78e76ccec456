// A text node drawn from a TTF font file.
//
// Sizes come from the font's real glyph metrics at the font size (see Font.h for the stand-in
// metrics of a missing file); show the text smaller or larger through the node's scale. Lines
// break at "\n" and, with a line width set, where a line would grow too wide: between words of
// Latin text, between any two CJK letters, and inside a word only when the word alone is too
// wide or breaking without spaces is switched on. Blanks at a wrap are not counted on either line.
//
// The content size is the widest line by the number of lines times the line height, each grown
// by twice the outline size; fixed dimensions replace either. An empty text has no line.
//
// Letters are counted in UTF-8 characters, line breaks included (a byte that starts no valid
// character counts as one letter).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Node.h"

namespace pf {

class Font;
struct LabelLineBreaks;

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

class Label : public Node {
public:
    // Where the layout put one letter.
    struct Glyph {
        char32_t character = 0;
        int line = 0;
        Rect box;            // ink box grown by the outline, in node space; empty for blanks
        bool inked = false;  // blanks, line breaks and controls leave no ink
    };

    // `dimensions` of zero let the label take the size of its text; a width above zero wraps the
    // text at it and fixes the width, a height above zero fixes the height.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = {}, TextAlign align = TextAlign::Left,
                                TextVAlign verticalAlign = TextVAlign::Top);
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize, const Size& dimensions,
                     TextAlign align, TextVAlign verticalAlign);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    int getStringLength() const { return int(glyphs_.size()); }
    const std::string& getFontFile() const { return fontFile_; }
    float getFontSize() const { return fontSize_; }

    // The fill colour of the letters; the node colour multiplies it when drawn.
    void setTextColor(const Color4B& color) { textColor_ = color; }
    const Color4B& getTextColor() const { return textColor_; }
    // An outline of `size` raster pixels around every letter; zero or less removes it.
    void enableOutline(const Color4B& color, int size);
    const Color4B& getOutlineColor() const { return outlineColor_; }
    int getOutlineSize() const { return outlineSize_; }
    // A copy of the text behind it, moved by `offset` (y up) and blurred by `blur` pixels.
    void enableShadow(const Color4B& color, const Vec2& offset, int blur = 0);
    bool hasShadow() const { return shadow_; }
    const Color4B& getShadowColor() const { return shadowColor_; }
    const Vec2& getShadowOffset() const { return shadowOffset_; }
    int getShadowBlur() const { return shadowBlur_; }

    void setHorizontalAlignment(TextAlign align);
    TextAlign getHorizontalAlignment() const { return align_; }
    void setVerticalAlignment(TextVAlign align);
    TextVAlign getVerticalAlignment() const { return verticalAlign_; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    // Wraps lines at the width without fixing the label's width; zero switches wrapping off
    // (fixed dimensions wrap at their width whatever this says).
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setLineBreakWithoutSpace(bool on);
    bool isLineBreakWithoutSpace() const { return breakWithoutSpace_; }
    // Distance between baselines; zero or less takes the font's own.
    void setLineHeight(float height);
    float getLineHeight() const;

    int getLineCount() const { return lineCount_; }
    const std::vector<Glyph>& getGlyphs() const { return glyphs_; }

    // A node standing for the letter at `index`: centred on the letter's ink, with the letter's
    // size. Changing its visibility, colour, opacity, position or scale changes how that letter is
    // drawn. Null for blanks, line breaks and indexes outside the text. The letter nodes are not
    // children of the label; changing the text or the layout hands out new ones, and old handles
    // stay valid until the autorelease pool drains.
    Node* getLetter(int index);

    // Shadow, then outline, then the letters themselves; a missing font draws nothing.
    void draw(Renderer& renderer, const DrawState& own) override;

protected:
    Label();

private:
    struct GlyphQuad;
    void addGlyphQuads(const Font& font, size_t index, std::vector<GlyphQuad>& out, const DrawState& own) const;
    void relayout();
    float lineHeightWith(const Font& font) const;
    void placeGlyphs(const Font& font, const LabelLineBreaks& breaks);
    void dropLetters();

    std::string text_;
    std::u32string characters_;
    std::string fontFile_;
    float fontSize_ = 0;
    Size dimensions_;
    TextAlign align_ = TextAlign::Left;
    TextVAlign verticalAlign_ = TextVAlign::Top;
    float maxLineWidth_ = 0;
    bool breakWithoutSpace_ = false;
    float lineHeight_ = 0;

    Color4B textColor_;
    Color4B outlineColor_;
    int outlineSize_ = 0;
    bool shadow_ = false;
    Color4B shadowColor_;
    Vec2 shadowOffset_;
    int shadowBlur_ = 0;

    std::vector<Glyph> glyphs_;
    int lineCount_ = 0;
    std::map<int, Node*> letters_;
};

}  // namespace pf
