// The web view on any bytes, as a page of the sample package's html folder: what loads is laid
// out, drawn through a recording renderer, dragged and tapped, so the page's fonts, boxes,
// pictures, clips and links all go through the view's own code.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzPackage.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/input/EventDispatcher.h"
#include "platform/render/RecordingRenderer.h"
#include "platform/widgets/WebView.h"

namespace {

constexpr const char* kPage = "SYSTEM/html/fuzz.html";
constexpr const char* kFont = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";

// A drag from the middle of the view upwards, and taps at a few points of it.
void playTouches(pf::EventDispatcher& touches) {
    touches.dispatchTouchBegan(0, {100, 120});
    touches.dispatchTouchMoved(0, {100, 180});
    touches.dispatchTouchEnded(0, {100, 180});
    for (const pf::Vec2& point : {pf::Vec2(10, 240), pf::Vec2(100, 200), pf::Vec2(190, 90)}) touches.tap(point);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzing::RecordedScene harness("SYSTEM/html");
    pf::WebView::setPageFonts({kFont, kFont});
    harness.package.write(kPage, std::string_view(reinterpret_cast<const char*>(data), size));
    pf::ScopedAutoreleasePool pool;
    pf::WebView* view = pf::WebView::create();
    view->setContentSize({200, 160});
    view->setPosition(0, 80);
    harness.scene->addChild(view);
    view->loadFile(kPage);
    // Links are asked for and refused: the page in hand is the one under test.
    view->setOnShouldStartLoading([](pf::WebView&, const std::string&) { return false; });
    view->finishLoadingNow();
    pf::Director& director = pf::Director::instance();
    director.stepFrame();
    playTouches(director.getEventDispatcher());
    director.stepFrame();
    view->removeFromParent();
    harness.renderer.clear();
    return 0;
}
