// A web view for the game's local HTML pages. On the phone it is a native view over the drawing
// surface; here it is a node that lays the loaded page out to its width (HtmlPage) and shows it
// through a render texture of its own size, drawn again only when the page, the view's size or
// the scroll position changes. Visibility, position and size are the node's own.
//
// A drag on a page taller than the view scrolls it; a tap on a link asks for the link's address,
// read against the page. A page that cannot be read as UTF-8 HTML shows nothing (one log line).
//
// Every address the view is about to load (the page it is asked for, and any address the page
// requests) is first put to the should-start-loading predicate; a refused address is not loaded
// (the caller usually hands it to the application's URL opener). An allowed address that names
// an existing local file finishes loading in a frame after the one in which it was asked for;
// then the did-finish-loading callback runs. A missing page never finishes (one log line).
// Loads progress only while the view is in the running scene.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/Node.h"
#include "platform/core/Ref.h"
#include "platform/widgets/PageText.h"

namespace pf {

class HtmlPage;
class RenderTexture;
class Touch;
class TouchListener;

class WebView : public Node {
public:
    using ShouldStartLoading = std::function<bool(WebView& view, const std::string& address)>;
    using DidFinishLoading = std::function<void(WebView& view, const std::string& address)>;

    // The scheme of the addresses of local files, followed by the full path.
    static constexpr const char* kFileScheme = "file://";

    // Finger travel, in points, after which a touch on the page is a drag and no longer a tap.
    static constexpr float kDragDistance = 8;

    static WebView* create();
    ~WebView() override;

    // The font files every web view writes its pages' text in (names through the search paths);
    // the game sets its own at start-up.
    static void setPageFonts(PageFonts fonts);

    void setOnShouldStartLoading(ShouldStartLoading predicate) { shouldStartLoading_ = std::move(predicate); }
    void setOnDidFinishLoading(DidFinishLoading callback) { didFinishLoading_ = std::move(callback); }

    // Loads the local file `name` (through the search paths); a name no search path holds is
    // still asked for, as "file://" followed by the name, and never finishes.
    void loadFile(const std::string& name);
    // The address being loaded or shown; empty before the first allowed load.
    const std::string& getAddress() const { return address_; }
    bool isLoading() const { return loading_; }
    // Whether a loaded page is there to be shown.
    bool hasPage() const { return page_ != nullptr; }
    // How far the page is scrolled: the page's pixel row at the top of the view.
    float getScrollTop() const { return scrollTop_; }
    // Scrolls, kept between the top and the page's end at the bottom of the view.
    void setScrollTop(float top);
    // The laid-out page's height; 0 without a page.
    float getPageHeight() const;

    void setContentSize(const Size& size) override;
    void onEnter() override;
    void onExit() override;
    void draw(Renderer& renderer, const DrawState& own) override;

    // ---- test hooks ----
    // While held, nothing finishes loading (a slow page); releasing lets the next frame finish it.
    void holdLoading(bool hold) { held_ = hold; }
    // Finishes the present load at once, even while held; false when there is none or the page
    // is missing.
    bool finishLoadingNow();
    // The page asks for `address` (a link tapped, a redirect): put to the predicate and, when
    // allowed, loaded. Returns the predicate's answer.
    bool requestAddress(const std::string& address);

    // How many times the page has been drawn into the view's texture.
    int pageDrawCount() const { return pageDraws_; }

protected:
    WebView();
    bool init();

private:
    // Asks the predicate, then starts the load of an allowed address.
    bool startLoading(const std::string& address, bool exists);
    void finishLoading();
    void stepLoading();
    // Reads and lays out the page of the present address; logs a page that cannot be shown.
    void openPage();
    void layOutPage();
    void drawPage();
    bool onTouchBegan(const Touch& touch);
    void onTouchMoved(const Touch& touch);
    void onTouchEnded(const Touch& touch);
    void tapAt(const Vec2& nodePoint);

    ShouldStartLoading shouldStartLoading_;
    DidFinishLoading didFinishLoading_;
    std::string address_;
    bool loading_ = false;
    bool pageExists_ = false;
    bool held_ = false;

    std::unique_ptr<HtmlPage> page_;
    RefPtr<RenderTexture> canvas_;  // the page as last drawn, the view's size
    bool redraw_ = false;
    float scrollTop_ = 0;
    int pageDraws_ = 0;

    RefPtr<TouchListener> listener_;
    bool tracking_ = false;
    bool dragging_ = false;
    int trackedTouch_ = 0;
    float scrollAtTouch_ = 0;
};

}  // namespace pf
