// Cost of the web view's work on the sample notice page: laying it out, and one frame that draws
// it again after a scroll (as every frame of a drag does), with the driver and without it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/NoDriverRenderer.h"
#include "bench/SharedHost.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/gl/HeadlessHost.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/widgets/HtmlPage.h"
#include "platform/widgets/WebView.h"
#include "tests/support/TestEnv.h"
#include "toolkit/Labels.h"

namespace {

// Times the parsing and layout of one HTML page by itself, then whole director frames in which a
// scrolled web view shows that page. The two frame benchmarks share their set-up and loop and
// differ in the renderer: the shared headless host's, or one that stands in for the driver. The
// renderer is chosen before showNoticePage, which already steps frames.
constexpr const char* kNoticePage = "SYSTEM/html/info.html";
const pf::Size kNoticeView(320, 330);

pf::HeadlessHost& host() { return bench::sharedHost(); }

pf::PageFonts gameFonts() { return {CF::kRegularFontFile, CF::kBoldFontFile}; }

void useSamplePages() {
    pf::Log::setEcho(false);
    testenv::useSamplePackage();
    pf::WebView::setPageFonts(gameFonts());
}

void BM_LayOutTheNoticePage(benchmark::State& state) {
    useSamplePages();
    const std::string path = pf::FileUtils::instance().fullPathForFilename(kNoticePage);
    // Read once ahead of the loop, so file access stays out of the timing.
    const std::string html = pf::FileUtils::instance().getStringFromFile(path);
    for (auto _ : state) {
        // A new page in each pass, so the figure covers parsing and freeing as well as the layout.
        std::unique_ptr<pf::HtmlPage> page = pf::HtmlPage::parse(html, "file://" + path, gameFonts());
        page->layout(kNoticeView);
        benchmark::DoNotOptimize(page->height());
    }
}
BENCHMARK(BM_LayOutTheNoticePage)->Unit(benchmark::kMicrosecond);

// The notice page in a view of the notice window's size, loaded and drawn once.
pf::WebView* showNoticePage() {
    useSamplePages();
    pf::Director& director = pf::Director::instance();
    director.reset();
    pf::Scene* scene = pf::Scene::create();
    pf::WebView* view = pf::WebView::create();
    view->setContentSize(kNoticeView);
    view->setPosition(0, 100);
    scene->addChild(view);
    director.runWithScene(scene);
    view->loadFile(kNoticePage);
    director.stepFrame();
    director.stepFrame();
    return view;
}

void scrollEveryFrame(benchmark::State& state, pf::WebView& view) {
    float top = 0;
    for (auto _ : state) {
        // Flips the offset so that it differs from the last pass's: 0 becomes 40, then 40 becomes
        // 0. The exact comparison works because top only ever holds these two literals.
        top = top == 0 ? 40 : 0;
        view.setScrollTop(top);
        pf::Director::instance().stepFrame();
    }
    // A total, not divided by the iterations, from a view that has already been through the two
    // set-up frames.
    state.counters["page_draws"] = double(view.pageDrawCount());
}

void BM_ScrolledNoticePageFrameTotal(benchmark::State& state) {
    host().attach();
    pf::WebView* view = showNoticePage();
    scrollEveryFrame(state, *view);
    // Comes after the timed loop has ended, so its cost is not in the result.
    host().renderer().finish();
    pf::Director::instance().reset();
}
BENCHMARK(BM_ScrolledNoticePageFrameTotal)->Unit(benchmark::kMicrosecond);

void BM_ScrolledNoticePageFrameOwnWork(benchmark::State& state) {
    bench::NoDriverRenderer renderer;
    pf::Director::instance().setRenderer(&renderer);
    pf::WebView* view = showNoticePage();
    scrollEveryFrame(state, *view);
    pf::Director::instance().reset();
    // The renderer is a local of this function, so the director's pointer to it must be cleared
    // before the return or it would dangle.
    pf::Director::instance().setRenderer(nullptr);
}
BENCHMARK(BM_ScrolledNoticePageFrameOwnWork)->Unit(benchmark::kMicrosecond);

}  // namespace
