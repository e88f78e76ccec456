/*
 * Turns one HTML text into a litehtml document and draws it as labels and quads. parse builds the
 * page and its document, layout must then give it a view size, and draw, height, linkAt and topOf
 * work on the result. The page is itself litehtml's container: while it parses, lays out and
 * draws, the library calls back for fonts, word widths, pictures and style sheets. The drawing
 * calls reach the renderer through canvas_, which is set only inside draw. Boxes arrive with y
 * down and are turned over to the engine's y up just before they are drawn.
 */
#include "platform/widgets/HtmlPage.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Font.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Texture.h"
#include "platform/render/Quads.h"
#include "platform/render/Renderer.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Utf8.h"
#include "platform/widgets/PageAddress.h"
#include "platform/widgets/PageText.h"

namespace pf {

namespace {

// What every page starts from before its own styles: the usual look of HTML's elements, with
// what the view cannot show (scripts, forms, media) switched off.
constexpr const char* kBaseStyles = R"css(
html { display: block; }
head, script, style, title, meta, link, base, template, form, input, button, select, textarea, option,
datalist, video, audio, iframe, object, embed, canvas, svg, map, area, source, track, param { display: none; }
body { display: block; margin: 8px; }
p, div, section, article, header, footer, nav, main, aside, figure, figcaption, address, blockquote,
center, dl, dt, dd, hgroup, details, summary { display: block; }
p, dl, blockquote, figure { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
center { text-align: center; }
h1, h2, h3, h4, h5, h6 { display: block; font-weight: bold; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; }
ul, ol, menu { display: block; margin-top: 1em; margin-bottom: 1em; padding-left: 40px; }
ul, menu { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
a { color: #0000ee; text-decoration: underline; }
small, sub, sup { font-size: smaller; }
big { font-size: larger; }
pre { display: block; white-space: pre; margin-top: 1em; margin-bottom: 1em; }
hr { display: block; margin-top: 0.5em; margin-bottom: 0.5em; border-top: 1px solid #808080; }
img { display: inline-block; }
table { display: table; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
)css";

// Relative sizes start from this: an h1 of 2em directly in the body comes out at 32 pixels.
constexpr int kDefaultFontSize = 16;
// Weights from here up take the bold font file, so CSS bold (700) does and normal (400) does not.
constexpr int kBoldWeight = 600;

// The base styles are parsed once, for the first page, and the context is shared by every later
// one. It is static because a document goes on using its context after it is created.
litehtml::context& baseContext() {
    static litehtml::context context = [] {
        litehtml::context made;
        made.load_master_stylesheet(kBaseStyles);
        return made;
    }();
    return context;
}

Color4B colorOf(litehtml::web_color color) { return {color.red, color.green, color.blue, color.alpha}; }

// Whatever is neither none nor one of the three bullet shapes counts as numbered, so letter and
// roman types are written in digits too: index 3 shows as "3.".
bool isNumbered(litehtml::list_style_type type) {
    return type != litehtml::list_style_type_none && type != litehtml::list_style_type_disc &&
           type != litehtml::list_style_type_circle && type != litehtml::list_style_type_square;
}

}  // namespace

// What a font handle points to: create_font gives litehtml the address of one of these, and the
// text calls cast it back. The Font itself comes from Font::get and is not owned here.
struct HtmlPage::PageFont {
    std::string file;
    const Font* font;
    unsigned decoration;
};

// Lives on the stack for one draw call. openClips counts clips begun but not yet ended, so that
// draw can close any that are left.
struct HtmlPage::Canvas {
    Renderer& renderer;
    const Node& source;
    int openClips = 0;
};

std::unique_ptr<HtmlPage> HtmlPage::parse(const std::string& html, const std::string& address,
                                          const PageFonts& fonts) {
    // Checked before litehtml sees the text, because text_width later steps through it letter by
    // letter as UTF-8.
    if (!isValidUtf8(html)) return nullptr;
    // The page has to exist before its document, which takes it as container and calls back into
    // it while parsing. No view size is known at that point; layout supplies it.
    std::unique_ptr<HtmlPage> page(new HtmlPage(address, fonts));
    page->document_ = litehtml::document::createFromUTF8(html.c_str(), page.get(), &baseContext());
    // linkAt and topOf use the root without a check, so a document that has none is refused here.
    if (!page->document_ || !page->document_->root()) return nullptr;
    return page;
}

// baseAddress_ is copied from the member address_, since the parameter has already been moved
// from. This relies on address_ being declared before baseAddress_.
HtmlPage::HtmlPage(std::string address, PageFonts fonts)
    : address_(std::move(address)), baseAddress_(address_), fonts_(std::move(fonts)) {}

// The document goes first: it hands its fonts back while it is taken apart.
HtmlPage::~HtmlPage() { document_.reset(); }

void HtmlPage::layout(const Size& viewSize) {
    // The size is stored first because both calls below ask for it: media_changed through
    // get_media_features, render through get_client_rect. The media queries are settled before
    // rendering so that the layout uses the styles that match the new size.
    viewSize_ = viewSize;
    document_->media_changed();
    // The width is cut to whole pixels and kept at 1 or more: 320.7 lays out at 320, and 0 at 1.
    document_->render(std::max(1, int(viewSize.width)));
}

int HtmlPage::height() const { return document_->height(); }

void HtmlPage::draw(Renderer& renderer, const Node& source, int scrollTop) {
    Canvas canvas{renderer, source};
    canvas_ = &canvas;
    const litehtml::position shown(0, 0, int(viewSize_.width), int(viewSize_.height));
    // Moving the page up by scrollTop puts page row 150 on view row 50 when scrollTop is 100. The
    // shown rectangle is in view coordinates and does not move with the page.
    document_->draw(0, 0, -scrollTop, &shown);
    while (canvas.openClips > 0) del_clip();
    // The canvas dies with this call, so the pointer must not outlive it. With it null, drawQuad,
    // draw_text and the clip calls do nothing.
    canvas_ = nullptr;
}

// Starts at the element under the point and climbs through its parents, so a point on a picture or
// bold word inside a link still finds the link. An anchor without href is passed over and the
// climb goes on.
std::string HtmlPage::linkAt(int x, int y) const {
    for (litehtml::element::ptr element = document_->root()->get_element_by_point(x, y, x, y); element;
         element = element->parent()) {
        const char* tag = element->get_tagName();
        const char* href = element->get_attr("href");
        // Read against baseAddress_, so a base address set by the page applies to its links as
        // well.
        if (tag && std::string(tag) == "a" && href) return resolvePageAddress(baseAddress_, href);
    }
    return {};
}

// The id becomes part of a CSS selector, so only letters, digits, '-' and '_' are let through;
// "part.2" would otherwise be read as an id with a class. Such ids give -1 as if they were absent.
int HtmlPage::topOf(const std::string& id) const {
    const bool plainName = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
    // CSS does not allow a bare id selector to begin with a digit. The emptiness check in
    // plainName comes first, which keeps front() off an empty string.
    if (!plainName || std::isdigit(static_cast<unsigned char>(id.front()))) return -1;
    const litehtml::element::ptr element = document_->root()->select_one("#" + id);
    return element ? element->get_placement().y : -1;
}

// ---- drawing ----

Rect HtmlPage::worldBox(const litehtml::position& box) const {
    // The world rectangle starts at its lower edge. In a view 600 high, a box at y 100 with height
    // 20 has its bottom at 120 and gets world y 480.
    return {float(box.x), viewSize_.height - float(box.bottom()), float(box.width), float(box.height)};
}

void HtmlPage::drawQuad(const litehtml::position& box, litehtml::web_color color, Texture* texture) {
    // Empty boxes are dropped here, so callers need not check the sizes they work out.
    if (!canvas_ || box.width <= 0 || box.height <= 0) return;
    const Quad quad = makeQuad(Affine::identity(), worldBox(box), wholeTextureUvs(), colorOf(color));
    if (texture) {
        drawTextured(canvas_->renderer, canvas_->source, texture, std::span(&quad, 1));
    } else {
        canvas_->renderer.drawQuads(QuadCommand{&canvas_->source, nullptr, Sampling::Smooth, nullptr, std::span(&quad, 1)});
    }
}

void HtmlPage::draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                         litehtml::web_color color, const litehtml::position& pos) {
    const auto* pageFont = reinterpret_cast<const PageFont*>(font);
    if (!canvas_ || !pageFont) return;
    // The label never joins the scene: it is built for this one piece of text, placed by its lower
    // left corner and visited directly with a fresh draw state.
    Label* label = Label::createWithTTF(text, pageFont->file, pageFont->font->size());
    label->setTextColor(colorOf(color));
    label->setAnchorPoint(Vec2());
    // Taking off the label's own height puts its top edge at pos.y.
    label->setPosition(float(pos.x), viewSize_.height - float(pos.y) - label->getContentSize().height);
    label->visit(canvas_->renderer, DrawState{});
    // Lines grow with the font but never vanish: size 32 gives 2 pixels, sizes 16 and 12 give 1.
    const int thickness = std::max(1, int(std::lround(pageFont->font->size() / 16)));
    const int baseline = pos.y + int(std::lround(pageFont->font->ascender()));
    const int width = text_width(text, font);
    // The decoration is a set of flags, so one text can have both lines. The underline begins one
    // thickness below the baseline; the strike-through sits a third of the ascender above it.
    if (pageFont->decoration & litehtml::font_decoration_underline)
        drawQuad({pos.x, baseline + thickness, width, thickness}, color);
    if (pageFont->decoration & litehtml::font_decoration_linethrough)
        drawQuad({pos.x, baseline - int(std::lround(pageFont->font->ascender() / 3)), width, thickness}, color);
}

void HtmlPage::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    if (!marker.image.empty()) {
        if (Texture* picture = pictureOf(marker.image, marker.baseurl ? marker.baseurl : "")) drawQuad(marker.pos, {255, 255, 255}, picture);
        return;
    }
    if (marker.marker_type == litehtml::list_style_type_none) return;
    if (!isNumbered(marker.marker_type)) {
        if (marker.marker_type == litehtml::list_style_type_circle) {
            litehtml::borders ring;
            // The ring's sides are a quarter of the marker's width, at least 1 pixel: a marker 8
            // wide gets sides of 2. It is drawn as four border quads, so it comes out square.
            ring.top.width = std::max(1, marker.pos.width / 4);
            ring.top.style = litehtml::border_style_solid;
            ring.top.color = marker.color;
            ring.left = ring.right = ring.bottom = ring.top;
            drawBorders(marker.pos, ring);
        } else {
            // Disc and square markers both become a filled box.
            drawQuad(marker.pos, marker.color);
        }
        return;
    }
    const std::string number = std::to_string(marker.index) + ".";
    // The number ends at the marker's right edge and grows to the left, so the dots of "9." and
    // "10." line up.
    const int width = text_width(number.c_str(), marker.font);
    const auto* pageFont = reinterpret_cast<const PageFont*>(marker.font);
    const int lineHeight = pageFont ? int(std::lround(pageFont->font->lineHeight())) : marker.pos.height;
    // Centres the text line on the marker: a marker at y 100 with height 10 and a line height of
    // 20 gives a top of 95.
    const int top = marker.pos.y + marker.pos.height / 2 - lineHeight / 2;
    draw_text(hdc, number.c_str(), marker.font, marker.color, {marker.pos.right() - width, top, width, lineHeight});
}

void HtmlPage::draw_background(litehtml::uint_ptr, const litehtml::background_paint& background) {
    // The page's own background fills the whole view, however short the page is.
    const litehtml::position whole(0, 0, int(viewSize_.width), int(viewSize_.height));
    // The colour goes down before the picture so that the picture lies on top. A fully transparent
    // colour draws nothing.
    if (background.color.alpha > 0) drawQuad(background.is_root ? whole : background.clip_box, background.color);
    if (background.image.empty()) return;
    if (Texture* picture = pictureOf(background.image, background.baseurl)) drawPicture(background, *picture);
}

void HtmlPage::drawPicture(const litehtml::background_paint& background, Texture& picture) {
    // A size of 0 or less from the styles means the picture's own pixels. The check below also
    // protects firstStep, which divides by these values, and the loops, which advance by them.
    const int width = background.image_size.width > 0 ? background.image_size.width : picture.getPixelsWide();
    const int height = background.image_size.height > 0 ? background.image_size.height : picture.getPixelsHigh();
    if (width <= 0 || height <= 0) return;
    const litehtml::position& area = background.clip_box;
    const bool acrossX = background.repeat == litehtml::background_repeat_repeat ||
                         background.repeat == litehtml::background_repeat_repeat_x;
    const bool acrossY = background.repeat == litehtml::background_repeat_repeat ||
                         background.repeat == litehtml::background_repeat_repeat_y;
    // Repeats start on a whole step before the area, so the tiles line up with the first one.
    auto firstStep = [](int at, int from, int step) { return at - ((at - from) / step + (at > from ? 1 : 0)) * step; };
    // With the picture at 100, the area from 0 and a width of 30, firstStep goes back four steps
    // to -20, and the tiles then fall on -20, 10, 40, 70 and 100. A picture that starts before the
    // area is moved forward by whole steps without passing the area's edge.
    const int startX = acrossX ? firstStep(background.position_x, area.x, width) : background.position_x;
    const int startY = acrossY ? firstStep(background.position_y, area.y, height) : background.position_y;
    // An end one past the start makes the loop run exactly once on an axis that does not repeat.
    const int endX = acrossX ? area.right() : startX + 1;
    const int endY = acrossY ? area.bottom() : startY + 1;
    // The first and last tiles may stick out of the area, so the drawing is clipped to it. The
    // matching del_clip must follow the loops.
    set_clip(area, {}, true, true);
    for (int y = startY; y < endY; y += height)
        for (int x = startX; x < endX; x += width) drawQuad({x, y, width, height}, {255, 255, 255}, &picture);
    del_clip();
}

// Each visible side is a solid quad inside the box, whatever its line style. Left and right run
// the full height and are drawn last, so they cover the corners where the colours differ.
void HtmlPage::drawBorders(const litehtml::position& box, const litehtml::borders& borders) {
    auto shown = [](const litehtml::border& side) {
        return side.width > 0 && side.style != litehtml::border_style_none && side.style != litehtml::border_style_hidden;
    };
    const litehtml::border &top = borders.top, &bottom = borders.bottom, &left = borders.left, &right = borders.right;
    if (shown(top)) drawQuad({box.x, box.y, box.width, top.width}, top.color);
    if (shown(bottom)) drawQuad({box.x, box.bottom() - bottom.width, box.width, bottom.width}, bottom.color);
    if (shown(left)) drawQuad({box.x, box.y, left.width, box.height}, left.color);
    if (shown(right)) drawQuad({box.right() - right.width, box.y, right.width, box.height}, right.color);
}

void HtmlPage::draw_borders(litehtml::uint_ptr, const litehtml::borders& borders, const litehtml::position& box,
                            bool) {
    drawBorders(box, borders);
}

// Clips are plain rectangles; the corner radiuses are not used. Each clip begun here is counted
// and needs one del_clip.
void HtmlPage::set_clip(const litehtml::position& box, const litehtml::border_radiuses&, bool validX, bool validY) {
    if (!canvas_) return;
    Rect world = worldBox(box);
    // An axis without a limit is cut only by the view itself.
    if (!validX) world = {0, world.origin.y, viewSize_.width, world.size.height};
    if (!validY) world = {world.origin.x, 0, world.size.width, viewSize_.height};
    canvas_->renderer.beginRectClip(world);
    ++canvas_->openClips;
}

void HtmlPage::del_clip() {
    // With no clip counted there is nothing to end, so an extra call cannot close a clip that was
    // begun outside this page.
    if (!canvas_ || canvas_->openClips == 0) return;
    canvas_->renderer.endClip();
    --canvas_->openClips;
}

// ---- fonts and text ----

litehtml::uint_ptr HtmlPage::create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style,
                                         unsigned int decoration, litehtml::font_metrics* metrics) {
    // The weight alone chooses the file; the face name and the italic style are not used.
    const std::string& file = weight >= kBoldWeight ? fonts_.bold : fonts_.regular;
    const Font& font = Font::get(file, float(std::max(1, size)));
    // Each record is allocated on its own, so the handles already given out stay valid when the
    // vector grows.
    pageFonts_.push_back(std::make_unique<PageFont>(PageFont{file, &font, decoration}));
    if (metrics) {
        metrics->ascent = int(std::lround(font.ascender()));
        // litehtml wants the depth below the baseline as a positive number, hence the changed
        // sign.
        metrics->descent = int(std::lround(-font.descender()));
        metrics->height = int(std::lround(font.lineHeight()));
        metrics->x_height = int(std::lround(font.glyph(U'x').height));
        // Spaces are drawn only for decorated text, where an underline has to run on between the
        // words.
        metrics->draw_spaces = decoration != litehtml::font_decoration_none;
    }
    return reinterpret_cast<litehtml::uint_ptr>(pageFonts_.back().get());
}

// The records stay in pageFonts_ until the page goes, so a handle remains valid for the page's
// whole life.
void HtmlPage::delete_font(litehtml::uint_ptr) {}

// Adds up the advances of the letters, with no kerning. The loop moves on by each letter's byte
// length, which therefore must not be 0.
int HtmlPage::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) {
    const auto* pageFont = reinterpret_cast<const PageFont*>(font);
    if (!pageFont || !text) return 0;
    const std::string letters(text);
    float width = 0;
    for (size_t at = 0; at < letters.size();) {
        const size_t length = utf8LetterLength(letters, at);
        width += pageFont->font->glyph(utf8LetterAt(letters, at, length)).advance;
        at += length;
    }
    // Rounded up so that the box is never narrower than the sum: advances adding up to 14.2 give
    // 15.
    return int(std::ceil(width));
}

void HtmlPage::split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& onWord,
                          const std::function<void(const litehtml::tchar_t*)>& onSpace) {
    // The C strings belong to the word or blank passed in, so they are good only during the
    // call-back.
    splitPageText(text, [&](const std::string& word) { onWord(word.c_str()); },
                  [&](const std::string& blank) { onSpace(blank.c_str()); });
}

// Works byte by byte; in the C locale only ASCII letters change and the bytes of longer UTF-8
// letters stay as they are. For capitalising, only white space begins a new word: "new game"
// becomes "New Game".
void HtmlPage::transform_text(litehtml::tstring& text, litehtml::text_transform transform) {
    bool wordStart = true;
    for (char& c : text) {
        // The character functions are undefined for negative values, which a plain char can hold
        // for bytes above 127.
        const auto letter = static_cast<unsigned char>(c);
        if (transform == litehtml::text_transform_uppercase || (transform == litehtml::text_transform_capitalize && wordStart))
            c = char(std::toupper(letter));
        else if (transform == litehtml::text_transform_lowercase)
            c = char(std::tolower(letter));
        wordStart = std::isspace(letter) != 0;
    }
}

// Multiplies first to keep the fraction until the end: 12 points give 16 pixels and 10 give 13,
// while 96 / 72 on its own would be 1.
int HtmlPage::pt_to_px(int pt) const { return pt * 96 / 72; }
int HtmlPage::get_default_font_size() const { return kDefaultFontSize; }
const litehtml::tchar_t* HtmlPage::get_default_font_name() const { return "sans-serif"; }

// ---- what the page refers to ----

Texture* HtmlPage::pictureOf(const std::string& source, const std::string& base) {
    if (source.empty()) return nullptr;  // no picture, not the page itself
    // The path, not the address as written, is the key, so different spellings that resolve to one
    // file share an entry.
    const std::string path = localPathOf(resolvePageAddress(base.empty() ? baseAddress_ : base, source));
    if (path.empty()) return nullptr;
    if (auto found = pictures_.find(path); found != pictures_.end()) return found->second.get();
    Texture* picture = TextureCache::instance().addImage(path);
    // The result is stored even when it is null, so each path is asked for once per page.
    pictures_.emplace(path, picture);
    return picture;
}

// Fills pictures_ ahead of drawing. The picture is there when the call returns, so the redraw flag
// is not needed.
void HtmlPage::load_image(const litehtml::tchar_t* source, const litehtml::tchar_t* base, bool) {
    pictureOf(source, base ? base : "");
}

void HtmlPage::get_image_size(const litehtml::tchar_t* source, const litehtml::tchar_t* base, litehtml::size& size) {
    Texture* picture = pictureOf(source, base ? base : "");
    // A picture that is not found takes up no room unless the styles give it a size.
    size.width = picture ? picture->getPixelsWide() : 0;
    size.height = picture ? picture->getPixelsHigh() : 0;
}

void HtmlPage::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& base) {
    const std::string address = resolvePageAddress(base.empty() ? baseAddress_ : base, url);
    const std::string path = localPathOf(address);
    // Cleared first, so a sheet that is not local leaves no styles behind.
    text.clear();
    if (!path.empty()) FileUtils::instance().readFile(path, text);
    // Hands the sheet's own address back, so that addresses inside it are read against the sheet
    // and not the page.
    base = address;
}

void HtmlPage::set_base_url(const litehtml::tchar_t* base) {
    // Resolved against the page's address, not the current base, so repeated calls do not build on
    // one another.
    if (base) baseAddress_ = resolvePageAddress(address_, base);
}

void HtmlPage::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, int(viewSize_.width), int(viewSize_.height));
}

void HtmlPage::get_media_features(litehtml::media_features& media) const {
    // The view itself is reported as the device, so width and device-width queries agree. The
    // resolution matches the 96 in pt_to_px.
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = int(viewSize_.width);
    media.height = media.device_height = int(viewSize_.height);
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void HtmlPage::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture.clear();
}

}  // namespace pf
