/*
 * Loads local pages over frames, keeps the laid-out page and paints it from a cached texture.
 * loadFile() and requestAddress() meet in startLoading(), which schedules a step; that step leads
 * through finishLoading() to openPage(), where the file is read, parsed and laid out. Changes to
 * the page, size or scroll position only set redraw_, and the next draw() repaints the texture.
 * One touch is tracked at a time and ends as a drag, which scrolls, or a tap, which may feed a
 * link back into requestAddress().
 */
#include "platform/widgets/WebView.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Director.h"
#include "platform/input/EventDispatcher.h"
#include "platform/input/Touch.h"
#include "platform/render/Quads.h"
#include "platform/render/RenderTexture.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/widgets/HtmlPage.h"
#include "platform/widgets/PageAddress.h"

namespace pf {

namespace {

constexpr const char* kLoadingKey = "WebView.loading";

// One set for all web views, built on first use and read when a page is opened.
PageFonts& pageFonts() {
    static PageFonts fonts;
    return fonts;
}

// Only local files load here; any other address (and a file that is gone) never finishes. A
// "?query" or "#fragment" names a place in the file, not another file.
bool isExistingLocalFile(const std::string& address) {
    const std::string path = localPathOf(address);
    struct stat status {};
    // The regular-file test turns away directories, which stat() also finds.
    return !path.empty() && stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

EventDispatcher& dispatcher() { return Director::instance().getEventDispatcher(); }

}  // namespace

void WebView::setPageFonts(PageFonts fonts) { pageFonts() = std::move(fonts); }

WebView* WebView::create() {
    return autoreleasedIfInitialised(new WebView(), [](WebView& view) { return view.init(); });
}

WebView::WebView() : listener_(TouchListener::create()) {
    listener_->setSwallowTouches(true);
    listener_->onBegan = [this](const Touch& touch) { return onTouchBegan(touch); };
    listener_->onMoved = [this](const Touch& touch) { onTouchMoved(touch); };
    listener_->onEnded = [this](const Touch& touch) { onTouchEnded(touch); };
    listener_->onCancelled = [this](const Touch&) { tracking_ = false; };
}

WebView::~WebView() {
    // The listener's functions capture this view, so the dispatcher must not keep the listener
    // after the view is gone.
    if (listener_->isRegistered()) dispatcher().removeTouchListener(listener_.get());
}

bool WebView::init() { return Node::init(); }

void WebView::loadFile(const std::string& name) {
    const std::string fullPath = FileUtils::instance().fullPathForFilename(name);
    const std::string address = kFileScheme + (fullPath.empty() ? name : fullPath);
    // A name that no search path holds counts as missing, whatever the address made from it might
    // lead to.
    startLoading(address, !fullPath.empty() && isExistingLocalFile(address));
}

bool WebView::requestAddress(const std::string& address) {
    return startLoading(address, isExistingLocalFile(address));
}

bool WebView::startLoading(const std::string& address, bool exists) {
    // A refusal leaves the present address, page and any pending load as they were. Without a
    // predicate every address is allowed.
    if (shouldStartLoading_ && !shouldStartLoading_(*this, address)) return false;
    address_ = address;
    loading_ = true;
    pageExists_ = exists;
    if (exists) {
        // Scheduled anew, so it first runs in the next frame even when asked for inside one.
        schedule(kLoadingKey, [this](float) { stepLoading(); });
    } else {
        // Stops the step of an earlier load, which would otherwise finish under the new address.
        // loading_ stays true for the missing page.
        unschedule(kLoadingKey);
        Log::write("web view: cannot load \"%s\"", address.c_str());
    }
    return true;
}

void WebView::stepLoading() {
    // While held, the step stays scheduled and looks again each time it runs.
    if (!held_) finishLoading();
}

bool WebView::finishLoadingNow() {
    if (!loading_ || !pageExists_) return false;
    finishLoading();
    return true;
}

void WebView::finishLoading() {
    // The state is settled before the callback, so a load started there is not cancelled on
    // return. The callback also runs when the file could not be read or parsed.
    loading_ = false;
    unschedule(kLoadingKey);
    openPage();
    // The callback may start the next load.
    if (didFinishLoading_) didFinishLoading_(*this, address_);
}

// ---- the page ----

void WebView::openPage() {
    std::string html;
    const bool read = FileUtils::instance().readFile(localPathOf(address_), html);
    page_ = read ? HtmlPage::parse(html, address_, pageFonts()) : nullptr;
    if (!page_) Log::write("web view: cannot show \"%s\"", address_.c_str());
    // Back to the top before layout, so the old page's position does not carry over. The fragment
    // is looked up only after layout, and a negative row counts as the top.
    scrollTop_ = 0;
    layOutPage();
    if (page_) setScrollTop(float(std::max(0, page_->topOf(fragmentOf(address_)))));
}

void WebView::layOutPage() {
    // Set here because setScrollTop() returns early when the position stays the same. That call
    // fits the old position to the new height: 700 in a page of 1000 becomes 600 when the view
    // grows from 300 to 400.
    redraw_ = true;
    if (page_) page_->layout(Size(std::ceil(getContentSize().width), std::ceil(getContentSize().height)));
    setScrollTop(scrollTop_);
}

float WebView::getPageHeight() const { return page_ ? float(page_->height()) : 0; }

void WebView::setScrollTop(float top) {
    // A page of 1000 in a view of 300 scrolls from 0 to 700. One shorter than the view gives 0,
    // which also keeps the clamp's bounds in order.
    const float bottom = std::max(0.0f, getPageHeight() - getContentSize().height);
    const float kept = std::clamp(top, 0.0f, bottom);
    if (kept == scrollTop_) return;
    scrollTop_ = kept;
    redraw_ = true;
}

void WebView::setContentSize(const Size& size) {
    if (size == getContentSize()) return;
    Node::setContentSize(size);
    layOutPage();
}

void WebView::draw(Renderer& renderer, const DrawState& own) {
    if (!page_) return;
    if (redraw_) drawPage();
    if (!canvas_) return;
    const Quad quad = makeQuad(own.world, Rect(Vec2(), getContentSize()), wholeTextureUvs(), displayedColor(own));
    drawTextured(renderer, *this, canvas_->getTexture(), std::span(&quad, 1));
}

void WebView::drawPage() {
    redraw_ = false;
    const int width = int(std::ceil(getContentSize().width)), height = int(std::ceil(getContentSize().height));
    // The texture is replaced only when its whole-pixel size changes; a width of 320.5 needs 321.
    // A view without area has no texture, and draw() then shows nothing.
    if (!canvas_ || canvas_->getPixelsWide() != width || canvas_->getPixelsHigh() != height) {
        canvas_ = width > 0 && height > 0 ? RenderTexture::create(width, height) : nullptr;
        if (!canvas_) return;
    }
    Renderer* renderer = Director::instance().getRenderer();
    if (!renderer) return;
    canvas_->begin();
    page_->draw(*renderer, *this, int(std::lround(scrollTop_)));
    canvas_->end();
    ++pageDraws_;
}

// ---- touches ----

void WebView::onEnter() {
    Node::onEnter();
    // Registered here so that a view cleaned up and added again still hears touches.
    if (!listener_->isRegistered()) dispatcher().addTouchListener(listener_.get(), this);
}

void WebView::onExit() {
    // The end of the touch may not be heard once the view has left the scene, and a flag left set
    // would refuse every later touch.
    tracking_ = false;
    Node::onExit();
}

bool WebView::onTouchBegan(const Touch& touch) {
    const Vec2 point = convertToNodeSpace(touch.getLocation());
    const Size& size = getContentSize();
    if (tracking_ || !page_ || !isVisibleInTree() || point.x < 0 || point.y < 0 || point.x >= size.width ||
        point.y >= size.height)
        return false;
    tracking_ = true;
    dragging_ = false;
    trackedTouch_ = touch.getId();
    scrollAtTouch_ = scrollTop_;
    return true;
}

void WebView::onTouchMoved(const Touch& touch) {
    if (!tracking_ || touch.getId() != trackedTouch_) return;
    const float travel = convertToNodeSpace(touch.getLocation()).y - convertToNodeSpace(touch.getStartLocation()).y;
    // A travel of 5 is still a tap. Once past the limit the touch stays a drag, even if the finger
    // comes back.
    if (!dragging_ && std::abs(travel) < kDragDistance) return;
    dragging_ = true;
    // The page follows the finger: a finger moving up shows what lies further down.
    setScrollTop(scrollAtTouch_ + travel);
}

void WebView::onTouchEnded(const Touch& touch) {
    if (!tracking_ || touch.getId() != trackedTouch_) return;
    // Cleared before the tap, which can run the predicate and start another load.
    tracking_ = false;
    if (!dragging_) tapAt(convertToNodeSpace(touch.getLocation()));
}

void WebView::tapAt(const Vec2& nodePoint) {
    if (!page_) return;
    const int x = int(std::floor(nodePoint.x));
    // Node y points up and page rows run down: in a view 300 high scrolled by 100, a tap at y 280
    // is row 120.
    const int y = int(std::floor(getContentSize().height - nodePoint.y + scrollTop_));
    const std::string link = page_->linkAt(x, y);
    if (!link.empty()) requestAddress(link);
}

}  // namespace pf
