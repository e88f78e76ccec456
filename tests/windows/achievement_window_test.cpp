// The achievements window: rows of obtained, hidden and long-named achievements with their icons,
// the caption's counter, the detail's measures and share bar, the hint flow through the ad
// question, the hint page and its navigation rule, the variables of a window opened without a
// game, and content that is broken or missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/GC.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/widgets/WebView.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/CTableView.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Window.h"
#include "windows/AchievementWindow.h"

using testenv::ContentFixture;
using testenv::WindowHarness;
using Lines = std::vector<std::string>;
using Tags = AchievementWindow::Tags;

namespace {

// Colour of obtained achievements, used for a row's name and frame and also for the button of a
// revealed hint.
constexpr pf::Color3B kObtained = AchievementWindow::kObtainedColor;
constexpr pf::Color3B kWhite{255, 255, 255};
// Name colour of achievements that are not obtained.
constexpr pf::Color3B kGrey{166, 166, 166};
// Stands in the list and in the detail for the name of an achievement that is hidden and not yet
// obtained.
constexpr const char* kHiddenName = "？？？？？？？？";
// Defined ahead of kAchievements, which splices it in: globals of one file are initialised from
// top to bottom.
const std::string kLongName = "一二三四五六七八九十一二三四五六";  // sixteen letters

// 1 obtained with its own icon; 2 hidden with a hint; 3 hidden, obtained, long-named, its icon
// missing; 4 all NULL; 5 named by a cross-game variable, its hint revealed.
const std::string kAchievements =
    "INSERT INTO table_achievement (no, name, file_source, detail, is_hidden, hint) VALUES"
    " (1, '初次冒险', 'image/acv.png', '和村长说话。', 0, NULL),"
    " (2, '秘密', 'image/acv.png', '秘密的描述', 1, 'ボタン名:提示' || char(10) || 'ファイル名:hint.html'),"
    " (3, '" + kLongName + "', 'missing.png', '长' || char(10) || '的' || char(10) || '描述', 1, NULL),"
    " (4, NULL, NULL, NULL, NULL, NULL),"
    " (5, '%称号%之友', NULL, '', 0, 'ボタン名:看' || char(10) || 'ファイル名:hint.html');";
// Run on the save database. Achievements 2 and 4 have no row here on purpose, so that a test can
// see when missing rows are added. The variable's name is stored with doubled percent signs, while
// the achievement's text uses single ones.
constexpr const char* kSaved =
    "INSERT INTO table_achievement (no, is_get, is_hint) VALUES (1, 1, 0), (3, 1, 0), (5, 0, 1);"
    "INSERT INTO table_global_variable VALUES ('%%称号%%', '勇者');";

// Sets up content and save data, enters the field and opens the window from the menu bar. `window`
// stays null if any of that fails, so the tests assert on it first. The helpers look nodes up
// afresh on each call, because pop-ups are replaced while a test runs.
struct AchievementScene {
    WindowHarness h;
    AchievementWindow* window = nullptr;

    // The order matters: rows, icon and hint page go into the package before installContent, the
    // saved rows into the save database after it, and both are ready before the game is entered.
    // Passing an empty string leaves out that part, as the test of hints without keys does for the
    // saved rows.
    explicit AchievementScene(const std::string& rows = kAchievements, const std::string& saved = kSaved) {
        if (!rows.empty()) h.fixture().addRows(rows);
        h.fixture().writeImage("acv.png", 24, 24);
        // The temporary stream is closed at the end of this statement, so the page is complete on
        // disk before the content is installed.
        std::ofstream(h.fixture().content().packageDir() + "hint.html") << "<p>hint</p>";
        h.fixture().installContent();
        if (!saved.empty()) ContentFixture::execOn(saveDb(), saved);
        if (!h.enter()) return;
        window = dynamic_cast<AchievementWindow*>(h.openFromMenuBar(GC::MenuType::ACHIEVEMENT));
        // Drops the sounds of opening, so that tests compare only their own.
        h.takeSounds();
    }
    std::string saveDb() { return h.fixture().content().saveDbPath(); }
    // One string for each row, the columns joined by bars and NULL spelled out, as in "2|NULL|1".
    // Sorting by number keeps the result independent of the order in which rows were written.
    Lines savedRows() {
        return ContentFixture::queryRows(saveDb(), "SELECT no, is_get, is_hint FROM table_achievement ORDER BY no");
    }
    pf::TableViewCell* cell(ssize_t index) const { return window->tableView->cellAtIndex(index); }
    pf::Node* popUp() const { return window->getChildByTag(Tags::POP_UP); }
    // Counts over the whole list of recorded calls, so a total that stays at 1 after a second tap
    // means that no new ad was asked for.
    int adRequests() const {
        const auto& calls = h.staticCalls();
        return int(std::count_if(calls.begin(), calls.end(), [](const pf::JavaCall& c) { return c.methodName == "openAd"; }));
    }
    // The hint button: the panel on the detail that slides in from the right.
    Window* hintButton() const {
        // The panel is recognised by its height of 44 alone; if several matched, the last would be
        // taken. A pop-up must be open, because its children are read without a check.
        Window* found = nullptr;
        for (pf::Node* child : popUp()->getChildren()) {
            auto* panel = dynamic_cast<Window*>(child);
            if (panel && panel->getContentSize().height == 44) found = panel;
        }
        return found;
    }
    bool tapHintButton() {
        Window* button = hintButton();
        if (!button) return false;
        // The tap is aimed at the button's place on the screen, so it has to wait until the slide
        // is over.
        h.advance(0.1);  // slid in
        return h.tapNode(button->backgroundLayer);
    }
    // Null both when no pop-up is open and when the open one holds no web view, as after going
    // back to the detail.
    pf::WebView* page() const {
        pf::Node* layer = popUp();
        if (!layer) return nullptr;
        for (pf::Node* child : layer->getChildren()) {
            if (auto* view = dynamic_cast<pf::WebView*>(child)) return view;
        }
        return nullptr;
    }
};

}  // namespace

TEST(AchievementWindowTest, RowsShowWhatIsObtainedAndHideWhatIsHidden) {
    AchievementScene s;
    ASSERT_NE(s.window, nullptr);
    ASSERT_EQ(s.window->achievements.size(), 5u);
    // Achievements 1 and 3 are saved as obtained. The row of 5 only marks its hint as revealed and
    // does not count.
    EXPECT_NE(s.h.findLabel(GC::MENU_ACHIEVEMENT_NAME + "\n2／5"), nullptr);
    EXPECT_EQ(s.window->getChildByTag(Tags::BOTTOM_BAR)->getPositionY(), 0);

    struct Case {
        ssize_t index;
        std::string name;
        pf::Color3B color;
        bool ownIcon;
        pf::Color3B genericTint;
    };
    // The index is the achievement's number less one. Row 1 is hidden, so even its existing icon
    // gives way to the dark generic one. Row 2 is hidden too but obtained, so its name shows, with
    // an untinted generic icon for the missing picture. Row 3 has only NULLs and gets an empty
    // name. In row 4 the variable is replaced by its saved value.
    const std::vector<Case> cases = {
        {0, "初次冒险", kObtained, true, kWhite},
        {1, kHiddenName, kGrey, false, {32, 32, 32}},
        {2, s.window->achievements[2].shown_name, kObtained, false, kWhite},
        {3, "", kGrey, false, {32, 32, 32}},
        {4, "勇者之友", kGrey, false, {32, 32, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        pf::TableViewCell* cell = s.cell(c.index);
        ASSERT_NE(cell, nullptr);
        auto* name = dynamic_cast<pf::Label*>(cell->getChildByTag(Tags::ROW_NAME));
        EXPECT_EQ(name->getString(), c.name);
        EXPECT_EQ(name->getColor(), c.color);
        // The frame follows the obtained colour, but falls back to white and not to the grey of
        // the name.
        EXPECT_EQ(dynamic_cast<Window*>(cell->getChildByTag(Tags::ROW_PANEL))->getFrameColor(),
                  c.color == kObtained ? kObtained : kWhite);
        EXPECT_EQ(cell->getChildByTag(Tags::ROW_OWN_ICON)->isVisible(), c.ownIcon);
        EXPECT_EQ(cell->getChildByTag(Tags::ROW_GENERIC_ICON)->isVisible(), !c.ownIcon);
        EXPECT_EQ(cell->getChildByTag(Tags::ROW_GENERIC_ICON)->getColor(), c.genericTint);
    }
    // The long name is cut in the list and whole in the detail.
    EXPECT_NE(s.window->achievements[2].shown_name, kLongName);
    // Shortening touches shown_name alone; the full text stays in name for the detail.
    EXPECT_EQ(s.window->achievements[2].name, kLongName);
    s.window->popUpDetailWindow(2, true);
    EXPECT_NE(s.h.findLabel(kLongName, s.popUp()), nullptr);
    // Browsing writes nothing.
    EXPECT_EQ(s.savedRows(), (Lines{"1|1|0", "3|1|0", "5|0|1"}));
}

TEST(AchievementWindowTest, TheDetailGrowsWithItsTextsAndObtainedOnesGetTheShareBar) {
    AchievementScene s;
    ASSERT_NE(s.window, nullptr);
    struct Case {
        long index;
        std::string name;
        std::string detail;
        bool shareBar;
        bool hintButton;
    };
    // The share bar goes with obtained achievements. The hint button needs a hint: rows 0 and 2
    // have NULL there, while row 1 has one that can still be revealed.
    const std::vector<Case> cases = {
        {0, "初次冒险", "和村长说话。", true, false},
        {1, kHiddenName, "----", false, true},
        {2, kLongName, "长\n的\n描述", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // With true the detail opens with the decision sound. Other tests pass false, which keeps
        // it silent, so their sound lists start with the next tap.
        s.window->popUpDetailWindow(c.index, true);
        EXPECT_EQ(s.h.takeSounds(), (Lines{"decision.ogg"}));
        pf::Node* popUp = s.popUp();
        ASSERT_NE(popUp, nullptr);
        pf::Label* name = s.h.findLabel(c.name, popUp);
        pf::Label* detail = s.h.findLabel(c.detail, popUp);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(detail, nullptr);
        // The label lies in a layer of the panel, so the panel is its grandparent.
        Window* panel = dynamic_cast<Window*>(name->getParent()->getParent());
        ASSERT_NE(panel, nullptr);
        // Each half is as high as its text plus 30, but at least 100. A text 50 high would give 80
        // and is raised to 100; one 90 high gives 120. The scale is included because the label's
        // content size leaves it out.
        const float upper = std::max(name->getContentSize().height * name->getScaleY() + 30, 100.0f);
        const float lower = std::max(detail->getContentSize().height * detail->getScaleY() + 30, 100.0f);
        EXPECT_FLOAT_EQ(panel->getContentSize().height, upper + lower);
        // The name is centred in the upper half, which rests on the lower one: with both at their
        // minimum of 100 the panel is 200 high and the name sits at 150.
        EXPECT_FLOAT_EQ(name->getPositionY(), upper / 2 + lower);
        bool hasShareBar = false;
        for (pf::Node* child : popUp->getChildren()) {
            // The share bar carries no mark of its own here; it is found as the child whose
            // position lies exactly on the panel's top edge. It must then be centred on x 160, the
            // middle of the 320 wide screen.
            if (child != panel && child->getPositionY() == panel->getPositionY() + panel->getContentSize().height) {
                hasShareBar = true;
                EXPECT_FLOAT_EQ(child->getPositionX() + child->getContentSize().width / 2, 160);
            }
        }
        EXPECT_EQ(hasShareBar, c.shareBar);
        EXPECT_EQ(s.hintButton() != nullptr, c.hintButton);
        // A tap in the bottom bar's area closes the detail, which also gives the next case a fresh
        // start.
        s.h.tap({160, 20});
        EXPECT_EQ(s.popUp(), nullptr);
        EXPECT_EQ(s.h.takeSounds(), (Lines{"cancel.ogg"}));
    }
    // Valid indexes are 0 to 4. One past the end and a negative one are ignored and open nothing.
    s.window->popUpDetailWindow(5, true);
    s.window->popUpDetailWindow(-1, true);
    EXPECT_EQ(s.popUp(), nullptr);
}

TEST(AchievementWindowTest, TheHintButtonSlidesInAtTheBarsTopWithItsCaption) {
    AchievementScene s;
    ASSERT_NE(s.window, nullptr);
    s.window->popUpDetailWindow(1, false);
    Window* button = s.hintButton();
    ASSERT_NE(button, nullptr);
    // Begins with a single point inside the 320 wide screen; the rest comes in with the slide.
    EXPECT_FLOAT_EQ(button->getPositionX(), 319);
    EXPECT_FLOAT_EQ(button->getPositionY(), 100);
    s.h.advance(0.1);
    // At rest the button reaches past the right edge by its border and margin, so that side of its
    // frame is out of sight. A border of 2 with a margin of 2 would push it out by 4.
    EXPECT_FLOAT_EQ(button->getPositionX(),
                    320 - button->getContentSize().width + float(button->param.border + button->param.margin));
    EXPECT_EQ(s.h.findLabel("提示", button)->getColor(), kWhite) << "not revealed";
    s.h.tap({160, 20});
    // Achievement 5 is saved with its hint revealed, so the button takes the obtained colour from
    // the start.
    s.window->popUpDetailWindow(4, false);
    EXPECT_EQ(s.h.findLabel("看", s.hintButton())->getColor(), kObtained) << "revealed";
    EXPECT_EQ(s.hintButton()->getFrameColor(), kObtained);
}

TEST(AchievementWindowTest, AcceptingTheAdRevealsTheHintAndOpensItsPage) {
    AchievementScene s;
    ASSERT_NE(s.window, nullptr);
    s.window->popUpDetailWindow(1, false);
    ASSERT_TRUE(s.tapHintButton());
    EXPECT_EQ(s.h.takeSounds(), (Lines{"decision.ogg"}));
    pf::Node* popUp = s.popUp();
    ASSERT_NE(popUp, nullptr);
    // The question replaces the detail's children but uses the same pop-up layer, so the node
    // behind it does not change.
    ASSERT_EQ(popUp->getChildren().size(), 1u) << "the question alone on the detail's dim";
    pf::Node* confirm = popUp->getChildren().back();
    // The dim is a menu item inside a node with the same tag, hence the double lookup. Its opacity
    // must be 0, or the screen would be darkened twice, since the pop-up layer already dims it.
    auto* dimItem = dynamic_cast<pf::ImageMenuItem*>(
        confirm->getChildByTag(CF::CONFIRM_BACKGROUND_TAG)->getChildByTag(CF::CONFIRM_BACKGROUND_TAG));
    ASSERT_NE(dimItem, nullptr);
    EXPECT_EQ(dimItem->getNormalImage()->getOpacity(), 0);
    EXPECT_NE(s.h.findLabel("　\n是否收看短视频　\n查看提示？", confirm), nullptr);
    s.h.tap({160, 400});  // beside the question: nothing
    EXPECT_EQ(s.popUp(), popUp);

    s.h.advance(0.2);
    ASSERT_TRUE(s.h.tapLabel("是"));
    EXPECT_EQ(s.h.takeSounds(), (Lines{"decision.ogg"}));
    EXPECT_EQ(s.adRequests(), 1);
    // The flag changes in memory at once, along with the saved row checked below, so the window
    // need not be opened again to show it.
    EXPECT_TRUE(s.window->achievements[1].is_hint);
    // The missing rows are added first; their NULLs read as not obtained.
    EXPECT_EQ(s.savedRows(), (Lines{"1|1|0", "2|NULL|1", "3|1|0", "4|NULL|NULL", "5|0|1"}));
    pf::WebView* page = s.page();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isVisible());
    EXPECT_NE(s.h.findLabel("ＮＯＷ　ＬＯＡＤＩＮＧ", s.popUp()), nullptr);
    s.h.advance(0.05);
    EXPECT_TRUE(page->isVisible()) << "shown once the page has loaded";
    // The page stands on the bottom bar, at y 100, and its 380 points reach up to y 480.
    EXPECT_FLOAT_EQ(page->getPositionY(), 100);
    EXPECT_FLOAT_EQ(page->getContentSize().height, 380);

    // Back to the detail, silently; the button now goes straight to the page.
    ASSERT_TRUE(s.h.tapLabel("返回"));
    EXPECT_EQ(s.h.takeSounds(), (Lines{"cancel.ogg"}));
    EXPECT_EQ(s.page(), nullptr);
    EXPECT_NE(s.h.findLabel(kHiddenName, s.popUp()), nullptr);
    ASSERT_TRUE(s.tapHintButton());
    EXPECT_NE(s.page(), nullptr);
    // Still the one request from before: a revealed hint skips the question.
    EXPECT_EQ(s.adRequests(), 1);
}

TEST(AchievementWindowTest, DecliningTheAdShowsTheDetailAgainAndWritesNothing) {
    AchievementScene s;
    ASSERT_NE(s.window, nullptr);
    s.window->popUpDetailWindow(1, false);
    ASSERT_TRUE(s.tapHintButton());
    s.h.takeSounds();
    s.h.advance(0.2);
    ASSERT_TRUE(s.h.tapLabel("否"));
    EXPECT_EQ(s.h.takeSounds(), (Lines{"cancel.ogg"}));
    EXPECT_NE(s.h.findLabel("----", s.popUp()), nullptr);
    // The answer no must leave the achievement as it was in memory and, as checked below, in the
    // save database, where not even the missing rows are added.
    EXPECT_FALSE(s.window->achievements[1].is_hint);
    EXPECT_EQ(s.adRequests(), 0);
    EXPECT_EQ(s.savedRows(), (Lines{"1|1|0", "3|1|0", "5|0|1"}));
}

TEST(AchievementWindowTest, TheHintPageKeepsItsOwnLinksAndSendsOthersToTheBrowser) {
    AchievementScene s;
    ASSERT_NE(s.window, nullptr);
    s.window->popUpHintWindow("hint.html");
    pf::WebView* page = s.page();
    ASSERT_NE(page, nullptr);
    // requestAddress returns true when the page loads the address itself. The folder and the part
    // after # do not matter here; the file name is the same as the page's own.
    EXPECT_TRUE(page->requestAddress("file:///somewhere/hint.html#part"));
    EXPECT_FALSE(page->requestAddress("https://example.org/"));
    // Read only after the refused request, which is the one expected to have handed its address to
    // the system's browser.
    const auto& calls = s.h.staticCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().methodName, "openUrl");
    EXPECT_EQ(calls.back().arguments, (std::vector<pf::JavaArgument>{std::string("https://example.org/")}));

    // A page without a path takes every address; one naming no file never shows.
    s.window->popUpHintWindow("");
    EXPECT_TRUE(s.page()->requestAddress("https://example.org/"));
    s.window->popUpHintWindow("nothing.html");
    s.h.advance(0.1);
    EXPECT_FALSE(s.page()->isVisible());
    // Without the bottom bar no page opens.
    s.window->removeChildByTag(Tags::BOTTOM_BAR);
    // The pop-up of the page before is open at this point, so finding none afterwards shows that
    // it was taken down although no new one could be built.
    s.window->popUpHintWindow("hint.html");
    EXPECT_EQ(s.popUp(), nullptr);
}

TEST(AchievementWindowTest, OpenedWithoutAGameItLoadsTheVariablesAndEmptiesThemOnClosing) {
    AchievementScene s;
    ASSERT_NE(s.window, nullptr);
    // The flag records that this window filled the game's variables itself, and closing relies on
    // it to know whether to empty them.
    ASSERT_TRUE(s.window->loadedVariables) << "the field fixture's game has no variables";
    EXPECT_FALSE(s.h.game().variables.empty());
    EXPECT_TRUE(s.h.tapExitIcon());
    EXPECT_TRUE(s.h.game().variables.empty());

    // One variable in the game is enough to count as a running game. Its value differs from the
    // saved one, so the name below shows which of the two was used.
    s.h.game().variables.push_back({"%称号%", "骑士"});
    auto* again = dynamic_cast<AchievementWindow*>(s.h.openFromMenuBar(GC::MenuType::ACHIEVEMENT));
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->loadedVariables);
    EXPECT_EQ(again->achievements[4].name, "骑士之友");
    WindowHarness::exitWindowOf(again);
    EXPECT_EQ(s.h.game().variables.size(), 1u) << "a running game's variables are left alone";
    // Neither opening nor closing has written the game's value over the saved one.
    EXPECT_EQ(ContentFixture::queryRows(s.saveDb(), "SELECT variable_value FROM table_global_variable"),
              (Lines{"勇者"}));
}

TEST(AchievementWindowTest, ADatabaseThatDoesNotOpenShowsNoRowsAndCountsNothing) {
    WindowHarness h;
    ASSERT_NE(h.enter(), nullptr);
    {
        // The inner block closes the stream, so the broken bytes are on disk before the window
        // opens. Truncating replaces the real database completely.
        std::ofstream broken(h.fixture().content().saveDbPath(), std::ios::trunc | std::ios::binary);
        broken << "not a database, only some bytes that are long enough to be read as a header......";
    }
    // A connection left over from entering the field could go on serving the old file; dropping
    // them makes the window open the broken one.
    DataBase::dropConnections();
    auto* window = dynamic_cast<AchievementWindow*>(h.openFromMenuBar(GC::MenuType::ACHIEVEMENT));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->achievements.empty());
    EXPECT_NE(h.findLabel(GC::MENU_ACHIEVEMENT_NAME + "\n0／0"), nullptr);
    EXPECT_TRUE(h.tapExitIcon());
}

TEST(AchievementWindowTest, RowsScrolledBackIntoViewAreReusedWithTheirOwnLooksAndClick) {
    std::string rows = "INSERT INTO table_achievement (no, name, file_source, detail, is_hidden, hint) VALUES ";
    std::string saved = "INSERT INTO table_achievement (no, is_get, is_hint) VALUES ";
    for (int no = 1; no <= 30; ++no) {
        rows += (no > 1 ? ", (" : "(") + std::to_string(no) + ", '成就" + std::to_string(no) + "', 'image/acv.png', '', 0, NULL)";
        // Odd numbers are obtained, 15 of the 30. As an index is the number less one, these are
        // the even indexes below.
        saved += std::string(no > 1 ? ", (" : "(") + std::to_string(no) + ", " + (no % 2 ? "1" : "0") + ", 0)";
    }
    AchievementScene s(rows + ";", saved + ";");
    ASSERT_NE(s.window, nullptr);
    EXPECT_NE(s.h.findLabel(GC::MENU_ACHIEVEMENT_NAME + "\n15／30"), nullptr);
    EXPECT_TRUE(s.h.takeSounds().empty()) << "building the first rows is silent";
    CTableView* table = s.window->tableView;
    // Jumps to the end of the list where the last rows are, so cells built for the first rows have
    // to be filled again for others.
    table->setContentOffset(table->maxContainerOffset());
    EXPECT_FALSE(s.h.takeSounds().empty()) << "a reused row clicks";
    const std::vector<pf::TableViewCell*> cells = table->getCells();
    // Without cells the loop would check nothing and the test would pass.
    ASSERT_FALSE(cells.empty());
    for (pf::TableViewCell* cell : cells) {
        const ssize_t index = cell->getIdx();
        SCOPED_TRACE(index);
        // Every look is compared with the cell's present index: a name, colour or icon left from
        // the row it showed before would fail here.
        const bool obtained = index % 2 == 0;
        auto* name = dynamic_cast<pf::Label*>(cell->getChildByTag(Tags::ROW_NAME));
        EXPECT_EQ(name->getString(), "成就" + std::to_string(index + 1));
        EXPECT_EQ(name->getColor(), obtained ? kObtained : kGrey);
        EXPECT_EQ(cell->getChildByTag(Tags::ROW_OWN_ICON)->isVisible(), obtained);
        EXPECT_EQ(cell->getChildByTag(Tags::ROW_GENERIC_ICON)->isVisible(), !obtained);
    }
    // A tap on a row lights it while the finger is down and opens its detail.
    pf::TableViewCell* last = table->cellAtIndex(29);
    // Row 29 must have a cell, which is so only because the list was scrolled to its end.
    ASSERT_NE(last, nullptr);
    s.h.takeSounds();
    ASSERT_TRUE(s.h.tapNode(last->getChildByTag(Tags::ROW_PANEL)));
    EXPECT_EQ(s.window->shownDetail, 29);
    EXPECT_EQ(s.h.takeSounds(), (Lines{"decision.ogg"}));
}

TEST(AchievementWindowTest, HintsWithoutTheirKeysAndAFailingAdLeaveTheWindowUsable) {
    AchievementScene s(
        "INSERT INTO table_achievement (no, name, file_source, detail, is_hidden, hint) VALUES"
        " (1, '无键', NULL, '#', 0, 'just some words'),"
        " (2, '没有页', NULL, '', 0, 'ボタン名:看看' || char(10) || 'ファイル名:no/such/page.html');",
        "");
    ASSERT_NE(s.window, nullptr);
    // The first hint has neither a caption nor a page in it, the second names a page that does not
    // exist. Both still get a button and lead through the question.
    for (long index : {0L, 1L}) {
        SCOPED_TRACE(index);
        s.window->popUpDetailWindow(index, false);
        ASSERT_TRUE(s.tapHintButton());
        s.h.advance(0.2);
        // Set right before the answer, so the one call that fails is the request for the ad.
        pf::JavaBridge::failNextCalls(1);  // the ad does not reach the activity
        ASSERT_TRUE(s.h.tapNode(s.h.findLabel("是", s.popUp())));
        EXPECT_TRUE(s.window->achievements[size_t(index)].is_hint) << "revealed without the ad";
        ASSERT_NE(s.page(), nullptr);
        s.h.advance(0.1);
        EXPECT_FALSE(s.page()->isVisible()) << "a page named nowhere, or missing, never loads";
        ASSERT_TRUE(s.h.tapLabel("返回"));
        EXPECT_NE(s.popUp(), nullptr);
        // Closes the detail, so the second round starts without a pop-up.
        s.h.tap({160, 20});
    }
    // The save database had no rows for these achievements. They were added when the hints were
    // revealed, with is_get left NULL.
    EXPECT_EQ(s.savedRows(), (Lines{"1|NULL|1", "2|NULL|1"}));
    EXPECT_TRUE(s.h.tapExitIcon());
}
