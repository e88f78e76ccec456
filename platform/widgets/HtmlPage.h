// One local HTML page laid out by litehtml and drawn through the engine: text in the page fonts
// (the game font, bold for bold text, the CJK fallback for letters they lack), backgrounds,
// borders and list bullets as coloured quads, pictures through the texture cache. Addresses in
// the page (links, pictures, style sheets) are read against the page's own address.
//
// Page coordinates are pixels from the top-left of the page, y down, one pixel per point.
// Scripts, forms and media are left out.
#pragma once

#include <litehtml/litehtml.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Types.h"
#include "platform/widgets/PageText.h"

namespace pf {

class Node;
class Renderer;
class Texture;

class HtmlPage final : private litehtml::document_container {
public:
    // The page of the UTF-8 text found at `address`; null when it cannot be read as a page (the
    // caller logs it).
    static std::unique_ptr<HtmlPage> parse(const std::string& html, const std::string& address,
                                           const PageFonts& fonts);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    // Lays the page out to the width; the height is what media queries see.
    void layout(const Size& viewSize);
    int height() const;
    // Draws the page from `scrollTop` down into the current target, which shows the world
    // rectangle (0, 0) to the view size with y up. `source` names the drawing node.
    void draw(Renderer& renderer, const Node& source, int scrollTop);
    // The resolved address of the link at the page point; empty when there is none.
    std::string linkAt(int x, int y) const;
    // The top of the element whose id is `id`; -1 when the page has none.
    int topOf(const std::string& id) const;

private:
    struct PageFont;
    struct Canvas;
    explicit HtmlPage(std::string address, PageFonts fonts);
    Texture* pictureOf(const std::string& source, const std::string& base);
    void drawQuad(const litehtml::position& box, litehtml::web_color color, Texture* texture = nullptr);
    void drawPicture(const litehtml::background_paint& background, Texture& picture);
    void drawBorders(const litehtml::position& box, const litehtml::borders& borders);
    Rect worldBox(const litehtml::position& box) const;

    // ---- the document container ----
    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                   litehtml::font_style italic, unsigned int decoration,
                                   litehtml::font_metrics* metrics) override;
    void delete_font(litehtml::uint_ptr font) override;
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* source, const litehtml::tchar_t* base, bool redrawOnReady) override;
    void get_image_size(const litehtml::tchar_t* source, const litehtml::tchar_t* base, litehtml::size& size) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& background) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& box,
                      bool root) override;
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t* base) override;
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform transform) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& base) override;
    void set_clip(const litehtml::position& box, const litehtml::border_radiuses& radius, bool validX,
                  bool validY) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>&) override {
        return nullptr;
    }
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;
    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& onWord,
                    const std::function<void(const litehtml::tchar_t*)>& onSpace) override;

    std::string address_;
    std::string baseAddress_;
    PageFonts fonts_;
    Size viewSize_;
    std::vector<std::unique_ptr<PageFont>> pageFonts_;
    std::map<std::string, RefPtr<Texture>> pictures_;  // by full path; keeps what the page shows alive
    litehtml::document::ptr document_;
    Canvas* canvas_ = nullptr;  // set while drawing
};

}  // namespace pf
