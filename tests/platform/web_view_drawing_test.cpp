// Pixel tests of the web view: pages laid out by the layout engine and drawn through the GLES2
// renderer into the view's own texture, scrolled by drags, and links followed by taps.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Director.h"
#include "platform/input/EventDispatcher.h"
#include "platform/services/Log.h"
#include "platform/widgets/WebView.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/TestEnv.h"

using fixtures::near;
using pf::Color4B;
using pf::WebView;

namespace {

// Path of the font inside the test package; SetUp puts the system font there and then names the
// same path to the view.
constexpr const char* kFont = "fonts/page.ttf";
// The view's box in scene points: x from 40 to 240, y from 100 to 340. Its 200 by 240 size is what
// the wrapping, tiling and scroll figures below are worked out from.
const pf::Rect kViewBox(40, 100, 200, 240);
// The same colour as the #203040 that writePage gives the body, so a pixel of this colour is bare
// page.
constexpr Color4B kBackground{32, 48, 64, 255};
constexpr Color4B kGold{255, 206, 16, 255};

// Keeps one view in the scene for a whole test. Tests write a page into the package, load it
// through show and probe the returned frame. Each address put to the view's predicate lands in
// asked, and allow is the answer it gets.
class WebViewDrawing : public fixtures::DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // The font has to be in the package before a page is laid out, since the page fonts are
        // given as package paths.
        packageSystemFontAs(kFont, testenv::kJapaneseFontFile);
        WebView::setPageFonts({kFont, kFont});
        view = WebView::create();
        view->setPosition(kViewBox.origin);
        view->setContentSize(kViewBox.size);
        // The address is recorded before the answer is given, so refused addresses appear in asked
        // too.
        view->setOnShouldStartLoading([this](WebView&, const std::string& address) {
            asked.push_back(address);
            return allow;
        });
        scene->addChild(view);
    }
    void TearDown() override {
        // The page fonts are set on the class, not on the view, so they would carry over into
        // later tests if they were not emptied here.
        WebView::setPageFonts({});
        DrawingTest::TearDown();
    }

    // Writes the page into the package and shows it: loaded, then drawn once.
    pf::Image show(const std::string& body, const std::string& style = "", const std::string& name = "pages/page.html") {
        writePage(name, body, style);
        view->loadFile(name);
        drawFrame();  // the load finishes
        // The first frame completes the load, so the second one is returned: its pixels show the
        // finished page.
        return drawFrame();
    }
    // The caller's style goes after the built-in body rule, so a body rule in it with the same
    // properties wins. The stream is a temporary that closes at the end of its statement, so the
    // file is complete on disk before a load can read it.
    void writePage(const std::string& name, const std::string& body, const std::string& style = "") {
        std::filesystem::create_directories(std::filesystem::path(packaged(name)).parent_path());
        std::ofstream(packaged(name)) << "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>"
                                      << "body { margin: 0; background: #203040; color: #ebe7d7; } " << style
                                      << "</style></head><body>" << body << "</body></html>";
    }
    // The full address the view reports for a packaged file: the file scheme followed by the path
    // on disk.
    std::string address(const std::string& name) const { return std::string(WebView::kFileScheme) + packaged(name); }
    // A scene point of the view from its top-left corner, y down, as the page counts.
    static pf::Vec2 pagePoint(float x, float y) { return {kViewBox.minX() + x, kViewBox.maxY() - y}; }
    // Touches go through the director's dispatcher, the way the running scene receives them, not
    // straight to the view.
    static pf::EventDispatcher& touches() { return pf::Director::instance().getEventDispatcher(); }

    WebView* view = nullptr;
    // Addresses put to the predicate, in order. The load made by show is among them, so a test
    // that counts taps clears this after show.
    std::vector<std::string> asked;
    bool allow = true;
};

// The tolerance of 6 leaves room for small rounding differences in the drawn colour.
bool isBackground(const Color4B& c) { return near(c, kBackground, 6); }
// Whether some pixel of the scene box is much lighter than the dark background: the light text.
bool anyInk(const pf::Image& frame, const pf::Rect& box) {
    // The default text colour #ebe7d7 has 235 red and 231 green against 32 and 48 in the
    // background, so partly covered letter edges above 140 count as ink as well.
    return fixtures::anyPixel(frame, box, [](const Color4B& c) { return c.r > 140 && c.g > 140; });
}

}  // namespace

// Both pages go through the same view, so the second also proves that its colours replace those of
// the first.
TEST_F(WebViewDrawing, TheHeadingIsInkedInThePageColourOnItsBackgroundInsideTheView) {
    const struct {
        const char* background;
        const char* heading;
        Color4B backgroundColour;
        Color4B headingColour;
    } pages[] = {
        {"#203040", "#ffce10", kBackground, kGold},
        {"#f0f0e0", "#a00000", {240, 240, 224, 255}, {160, 0, 0, 255}},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.heading);
        const pf::Image frame = show("<h1>公告 News</h1>", std::string("body { background: ") + page.background +
                                                               "; } h1 { margin: 0; font-size: 32px; color: " +
                                                               page.heading + "; }");
        // Boxes start at their bottom-left corner: pagePoint(0, 40) with height 40 covers page
        // rows 0 to 40.
        EXPECT_TRUE(fixtures::anyNear(frame, {pagePoint(0, 40), {200, 40}}, page.headingColour, 8)) << "the heading";
        // Page rows 50 to 240, leaving ten rows free under the heading's box.
        EXPECT_FALSE(fixtures::anyNear(frame, {pagePoint(0, 240), {200, 190}}, page.headingColour, 8)) << "below it";
        EXPECT_TRUE(near(at(frame, pagePoint(190, 200).x, pagePoint(190, 200).y), page.backgroundColour))
            << "a short page's background fills the view";
        // Black is the bare scene. The probes sit two points outside the right and bottom edges,
        // so a page drawn past its box would show here.
        EXPECT_TRUE(near(at(frame, kViewBox.maxX() + 2, pagePoint(0, 20).y), {0, 0, 0, 255})) << "nothing beside it";
        EXPECT_TRUE(near(at(frame, kViewBox.minX() + 5, kViewBox.minY() - 2), {0, 0, 0, 255})) << "nor below it";
    }
}

// The spacer ends at y 10, so the bordered box runs from x 10 to 118 and y 10 to 58: 100 by 40 of
// content plus 4 on each side. That puts the right border at x 114 to 118 and the bottom one at y
// 54 to 58.
TEST_F(WebViewDrawing, BordersAndListBulletsAreDrawnInTheirColours) {
    const pf::Image frame = show(
        "<div style=\"height: 10px\"></div><div style=\"margin: 0 10px 10px 10px; width: 100px; height: 40px; border: 4px solid #ff0000; border-left-color: #00ff00\">"
        "</div><ul style=\"margin: 0; padding-left: 30px; color: #ffce10; line-height: 20px\"><li>一</li></ul>");
    const struct {
        pf::Vec2 point;  // page points
        Color4B colour;
    } probes[] = {
        {{60, 12}, {255, 0, 0, 255}},   // the top side
        {{60, 55}, {255, 0, 0, 255}},   // the bottom side
        {{12, 30}, {0, 255, 0, 255}},   // the left side in its own colour
        {{115, 30}, {255, 0, 0, 255}},  // the right side
        {{60, 30}, kBackground},        // inside
        {{5, 30}, kBackground},         // in the margin
    };
    for (const auto& probe : probes) {
        const pf::Vec2 scene = pagePoint(probe.point.x, probe.point.y);
        EXPECT_TRUE(near(at(frame, scene.x, scene.y), probe.colour)) << probe.point.x << "," << probe.point.y;
    }
    // The box ends at 58 and its margin at 68, so the item's line is 68 to 88. The probe covers
    // page rows 64 to 84 and x 0 to 30, the padding left of the item's text.
    EXPECT_TRUE(fixtures::anyNear(frame, {pagePoint(0, 84), {30, 20}}, kGold, 8)) << "the bullet before the item";
}

// 16-pixel letters in a 200-pixel view: twelve to a line.
TEST_F(WebViewDrawing, ChineseAndJapaneseTextBreaksBetweenLettersInsideTheViewWidth) {
    const struct {
        const char* text;
        int lines;
    } texts[] = {
        {"欢迎来到村庄村长在广场等你点击地面移动点击人物交谈菜单", 3},  // 27 letters
        {"これはとても長い文章なので、行の途中で折り返します", 3},    // 25 letters, kana and kanji
        {"村长在广场等你 quenda sample game", 2},
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.text);
        const pf::Image frame = show(std::string("<p>") + text.text + "</p>",
                                     "p { margin: 0; font-size: 16px; line-height: 20px; }");
        // Each line is exactly 20 high and the paragraph has no margin, so the page height counts
        // the lines: 27 letters split 12, 12 and 3 and give 60.
        EXPECT_EQ(view->getPageHeight(), float(20 * text.lines));
        // For three lines this is page rows 40 to 60.
        const pf::Rect lastLine{pagePoint(0, 20.0f * text.lines), {200, 20}};
        EXPECT_TRUE(anyInk(frame, lastLine)) << "ink on the last line";
    }
}

// Twelve letters fill the line; the full stop after them takes the twelfth along to the next.
TEST_F(WebViewDrawing, AClosingMarkNeverStartsALine) {
    const pf::Image frame = show("<p>一二三四五六七八九十一二。</p>", "p { margin: 0; font-size: 16px; line-height: 20px; }");
    EXPECT_EQ(view->getPageHeight(), 40);
    EXPECT_TRUE(anyInk(frame, {pagePoint(160, 18), {14, 16}})) << "the eleventh letter";
    // Starts at x 177, just past the eleventh letter's end at 176.
    EXPECT_FALSE(anyInk(frame, {pagePoint(177, 18), {22, 16}})) << "the twelfth went on";
    EXPECT_TRUE(anyInk(frame, {pagePoint(1, 38), {14, 16}})) << "and starts line 2";
}

// The picture is 24 by 16 and is named relative to pages/, where the page lies. Each case has one
// point the picture must cover and one it must leave bare.
TEST_F(WebViewDrawing, PicturesArePlacedRelativeToThePageFolder) {
    writePackagedPng("pages/pictures/red.png", fixtures::Image::filled(24, 16, {220, 20, 20, 255}));
    const struct {
        const char* markup;
        pf::Vec2 inside;   // page points
        pf::Vec2 outside;
    } cases[] = {
        {"<img src=\"pictures/red.png\" style=\"margin-left: 50px\">", {62, 8}, {40, 8}},
        {"<img src=\"pictures/red.png\" width=\"48\" height=\"32\">", {40, 24}, {60, 24}},
        {"<div style=\"margin: 30px 0 0 100px; width: 60px; height: 20px; "
         "background: url(pictures/red.png) no-repeat;\"></div>",
         {110, 40}, {130, 40}},
        {"<div style=\"width: 200px; height: 40px; background: url(pictures/red.png) repeat-x;\"></div>",
         {190, 8}, {190, 24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        // A line height of 0 keeps the text line from adding space that would shift the picture
        // away from the probes.
        const pf::Image frame = show(std::string("<p style=\"margin: 0; line-height: 0\">") + c.markup + "</p>");
        const pf::Vec2 in = pagePoint(c.inside.x, c.inside.y), out = pagePoint(c.outside.x, c.outside.y);
        EXPECT_TRUE(near(at(frame, in.x, in.y), {220, 20, 20, 255}, 6));
        EXPECT_TRUE(isBackground(at(frame, out.x, out.y)));
    }
}

// The page must still count as shown, with only the picture's 40 by 40 place bare and the failed
// file named in the log.
TEST_F(WebViewDrawing, AMissingPictureLeavesItsPlaceEmpty) {
    const pf::Image frame = show("<img src=\"pictures/gone.png\" width=\"40\" height=\"40\"><p>后面</p>");
    EXPECT_TRUE(view->hasPage());
    EXPECT_TRUE(isBackground(at(frame, pagePoint(20, 20).x, pagePoint(20, 20).y)));
    EXPECT_TRUE(pf::Log::contains("gone.png"));
}

// An empty address names no picture: the page itself is never read as one.
TEST_F(WebViewDrawing, AnEmptyPictureAddressLoadsNothing) {
    pf::Log::clear();
    show("<ul style=\"list-style: none\"><li>一</li></ul><img src=\"\" width=\"20\" height=\"20\">");
    EXPECT_TRUE(view->hasPage());
    // Resolved against the page, an empty address would give the page's own file, so a log line
    // naming page.html would betray an attempt to read it as a picture.
    for (const std::string& line : pf::Log::lines()) EXPECT_EQ(line.find("page.html"), std::string::npos) << line;
}

// The page is 800 high in a view of 240, so the scroll range is 0 to 560. A move of 5 is too short
// to scroll, a drag down at the top stays at 0, and 2000 is held at 560. A drag of 150 scrolls the
// full 150, with nothing lost to the starting threshold.
TEST_F(WebViewDrawing, ADragScrollsALongPageWithinItsEnds) {
    show("<div style=\"height: 200px; background: #ffce10\"></div><div style=\"height: 600px\"></div>");
    ASSERT_EQ(view->getPageHeight(), 800);
    const pf::Vec2 probe = pagePoint(100, 100);
    EXPECT_TRUE(near(at(drawFrame(), probe.x, probe.y), kGold));
    const struct {
        float fingerUp;  // scene points the finger moves up
        float scrollTop;
    } drags[] = {{150, 150}, {5, 0}, {-40, 0}, {2000, 560}};
    for (const auto& drag : drags) {
        SCOPED_TRACE(drag.fingerUp);
        // Each drag starts from the top, so the expected values do not build on one another.
        view->setScrollTop(0);
        const pf::Vec2 from = pagePoint(100, 200);
        touches().dispatchTouchBegan(0, from);
        touches().dispatchTouchMoved(0, from + pf::Vec2(0, drag.fingerUp / 2));
        touches().dispatchTouchMoved(0, from + pf::Vec2(0, drag.fingerUp));
        touches().dispatchTouchEnded(0, from + pf::Vec2(0, drag.fingerUp));
        EXPECT_EQ(view->getScrollTop(), drag.scrollTop);
        const Color4B shown = at(drawFrame(), probe.x, probe.y);
        // The probe sits 100 below the view's top and the gold block ends at 200, so gold shows
        // only while the scroll is below 100. At 150 the probe sees page row 250.
        EXPECT_TRUE(drag.scrollTop < 100 ? near(shown, kGold) : isBackground(shown));
    }
    EXPECT_EQ(asked.size(), 1u) << "only the page itself: no drag was taken for a tap on a link";
}

// Every link is tapped twice, first refused and then allowed. The resolved address has its dot
// segments folded and keeps its query or part, and the query does not stop the local file from
// being found.
TEST_F(WebViewDrawing, ATapOnALinkPutsItsAddressReadAgainstThePageToThePredicate) {
    // This target has to exist for the first two links to finish loading; top.html is not written,
    // so that load stays open.
    writePage("pages/news/today.html", "<p>今天</p>");
    const struct {
        const char* href;
        std::string resolved;
        bool loads;
    } links[] = {
        {"news/today.html", address("pages/news/today.html"), true},
        {"./news/../news/today.html?from=notice", address("pages/news/today.html") + "?from=notice", true},
        {"../top.html", address("top.html"), false},
        {"https://example.org/quenda", "https://example.org/quenda", false},
        {"#part", address("pages/page.html") + "#part", true},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.href);
        show(std::string("<p style=\"margin: 0; font-size: 32px\"><a href=\"") + link.href + "\">链接</a> 文字</p>");
        // Set only after show, whose own load must be allowed. Clearing asked then leaves just the
        // taps to compare.
        allow = false;
        asked.clear();
        // The link's two 32-pixel letters end at x 64, so x 150 misses them and x 20 hits the
        // first.
        touches().tap(pagePoint(150, 16));
        EXPECT_TRUE(asked.empty()) << "text beside the link";
        touches().tap(pagePoint(20, 16));
        EXPECT_EQ(asked, std::vector<std::string>{link.resolved});
        EXPECT_EQ(view->getAddress(), address("pages/page.html")) << "refused: the page stays";
        allow = true;
        touches().tap(pagePoint(20, 16));
        // The address changes within the tap itself, before a frame has run and whether or not the
        // load will succeed.
        EXPECT_EQ(view->getAddress(), link.resolved);
        drawFrame();
        EXPECT_EQ(!view->isLoading(), link.loads) << "an existing local page finishes in the next frame";
    }
}

// The draw counts are running totals. Two frames follow each step, so a view that redrew every
// frame would overshoot.
TEST_F(WebViewDrawing, ThePageIsDrawnAgainOnlyWhenThePageTheSizeOrTheScrollChanges) {
    show("<div style=\"height: 600px\">长页</div>");
    EXPECT_EQ(view->pageDrawCount(), 1);
    const struct {
        const char* change;
        std::function<void()> make;
        int draws;
    } steps[] = {
        {"nothing", [] {}, 1},
        {"same size", [this] { view->setContentSize(kViewBox.size); }, 1},
        {"new size", [this] { view->setContentSize({180, 200}); }, 2},
        {"scrolled", [this] { view->setScrollTop(50); }, 3},
        {"same scroll", [this] { view->setScrollTop(50); }, 3},
        {"hidden", [this] { view->setVisible(false); }, 3},
        {"shown", [this] { view->setVisible(true); }, 3},
        {"new page", [this] { view->loadFile("pages/page.html"); }, 4},
    };
    // The last step loads the page anew and also takes the scroll from 50 back to the top, yet
    // adds a single draw.
    for (const auto& step : steps) {
        step.make();
        drawFrame();
        drawFrame();
        EXPECT_EQ(view->pageDrawCount(), step.draws) << step.change;
    }
}

// The byte E9 opens a three-byte sequence in UTF-8, and the "<" after it cannot continue one. The
// white background would show at once if the page were drawn, while the probe expects the bare
// black scene.
TEST_F(WebViewDrawing, APageThatIsNotUtf8ShowsNothingAndSaysSoOnce) {
    pf::Log::clear();
    std::filesystem::create_directories(packaged("pages"));
    // Written directly because writePage would add its own head and declare the page as UTF-8.
    std::ofstream(packaged("pages/latin1.html")) << "<html><body style=\"background:#fff\"><p>caf\xe9</p></body></html>";
    bool finished = false;
    view->setOnDidFinishLoading([&](WebView&, const std::string&) { finished = true; });
    view->loadFile("pages/latin1.html");
    drawFrame();
    const pf::Image frame = drawFrame();
    EXPECT_TRUE(finished) << "the load itself finished";
    EXPECT_FALSE(view->hasPage());
    EXPECT_TRUE(near(at(frame, pagePoint(100, 100).x, pagePoint(100, 100).y), {0, 0, 0, 255}));
    int lines = 0;
    // The comparison adds 1 for a line naming the file and 0 otherwise.
    for (const std::string& line : pf::Log::lines()) lines += line.find("latin1.html") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// The height of the paragraph alone is the yardstick: an equal height means that the script wrote
// nothing and that the controls, media and their fallback texts take up no room.
TEST_F(WebViewDrawing, ScriptsFormsAndMediaAreLeftOut) {
    show("<p>留下</p>");
    const float plain = view->getPageHeight();
    const pf::Image frame =
        show("<script>document.write('<h1>written</h1>');</script><p>留下</p>"
             "<form><input value=\"typed\"><button>送出</button><select><option>一</option></select>"
             "<textarea>文字</textarea></form><video src=\"clip.mp4\" width=\"100\" height=\"80\">视频</video>"
             "<audio src=\"a.ogg\">声音</audio><iframe src=\"x.html\"></iframe><canvas width=\"50\" height=\"50\"></canvas>");
    EXPECT_TRUE(view->hasPage());
    EXPECT_EQ(view->getPageHeight(), plain);
    EXPECT_TRUE(isBackground(at(frame, pagePoint(100, 150).x, pagePoint(100, 150).y)));
}

// The heading starts at 300, which is within the scroll range. The last paragraph starts too near
// the page's end to reach the top of the view, so the scroll stops at the page height less 240.
TEST_F(WebViewDrawing, AnAddressWithAPartScrollsToThatPart) {
    show("<div style=\"height: 300px\"></div><h2 id=\"news\" style=\"margin: 0\">新闻</h2>"
         "<div style=\"height: 300px\"></div><p id=\"end\" style=\"margin: 0\">完</p>");
    // The page height is read while the table is built, so show must have run before it.
    const struct {
        const char* part;
        float scrollTop;
    } parts[] = {{"#news", 300}, {"#end", view->getPageHeight() - 240}, {"#nowhere", 0}, {"", 0}};
    for (const auto& part : parts) {
        SCOPED_TRACE(part.part);
        // Moves away from the top first, so that the expected 0 for an unknown or absent part is a
        // real result and not a leftover.
        view->setScrollTop(100);
        ASSERT_TRUE(view->requestAddress(address("pages/page.html") + part.part));
        drawFrame();
        EXPECT_FALSE(view->isLoading());
        EXPECT_EQ(view->getScrollTop(), part.scrollTop);
    }
}
