// The gacha screen: the list and its discount, conditions and file names; the draw buttons and
// the confirmation; the description pop-up; browsing the banners; the music in and out.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "data/Flags.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/EventDispatcher.h"
#include "platform/input/Menu.h"
#include "platform/widgets/WebView.h"
#include "tests/windows/GachaScene.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/Window.h"

using gachatest::GachaScene;
using gachatest::gachaRow;
using Sounds = std::vector<std::string>;

namespace {

// Keeps the order of the list, so a test can compare the whole list with one expected vector.
std::vector<int> costs(const GachaWindow& window) {
    std::vector<int> all;
    for (const auto& gacha : window.gachaList) all.push_back(gacha.cost);
    return all;
}

// The labels of a panel's content layer, by text.
std::vector<pf::Label*> labelsOf(const Window& panel) {
    // Looks only at the direct children and keeps their order. The tests rely on that order: on a
    // draw button the title comes at index 0 and the price at index 1.
    std::vector<pf::Label*> labels;
    for (pf::Node* child : panel.contentLayer->getChildren())
        if (auto* label = dynamic_cast<pf::Label*>(child)) labels.push_back(label);
    return labels;
}

// A draw button is itself a Window placed directly on the content layer, so the cast tells it
// apart from the page dots. The order is that of the children: where both buttons are shown, index
// 0 is the single draw and index 1 the ten-fold one.
std::vector<Window*> buttons(const GachaWindow& window) {
    std::vector<Window*> all;
    for (pf::Node* child : window.contentLayer->getChildren())
        if (auto* panel = dynamic_cast<Window*>(child)) all.push_back(panel);
    return all;
}

// Counts whatever on the content layer is not a button. The buttons are a subset of the same
// children, so the unsigned subtraction cannot wrap below zero.
int dots(const GachaWindow& window) {
    return int(window.contentLayer->getChildren().size() - buttons(window).size());
}

// Only costs above zero are discounted, and those stop at 1; the rows with 0 and -4 come through
// each case unchanged. A NULL cost reads as 5 and is then discounted like the others.
TEST(GachaList, TheDiscountLowersPositiveCostsToNoLessThanOne) {
    GachaScene s(gachaRow(1, "3", "") + gachaRow(2, "0", "") + gachaRow(3, "-4", "") + gachaRow(4, "10", "") +
                 gachaRow(5, "NULL", "") + gachaRow(6, "2147483647", ""));
    GachaWindow* window = s.open();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* discount;
        std::vector<int> costs;
    };
    // With "5", 3 - 5 is lifted to 1, 10 becomes 5, and the NULL row's 5 - 5 is lifted to 1 as
    // well. Text without a leading number counts as no discount, while " +2 coins" counts as 2. A
    // negative discount raises the price: "-3" turns 3 into 6 and 10 into 13. Sums too large for
    // an int stay at INT_MAX instead of wrapping round, which the last case checks for each
    // positive row.
    const std::vector<Case> cases = {
        {"5", {1, 0, -4, 5, 1, INT_MAX - 5}},
        {"no number", {3, 0, -4, 10, 5, INT_MAX}},
        {" +2 coins", {1, 0, -4, 8, 3, INT_MAX - 2}},
        {"-3", {6, 0, -4, 13, 8, INT_MAX}},
        {"-2147483648", {INT_MAX, 0, -4, INT_MAX, INT_MAX, INT_MAX}},
    };
    for (const Case& c : cases) {
        // Assigning the map drops the previous case's value. setData must start again from the
        // table's costs: the first case lowers 10 to 5, yet the second expects 10 again, so
        // discounts may not pile up over repeated calls.
        s.game().variables = {{GachaWindow::kDiscountVariable, c.discount}};
        window->setData();
        EXPECT_EQ(costs(*window), c.costs) << c.discount;
    }
    s.game().variables.clear();
    window->setData();
    EXPECT_EQ(costs(*window), (std::vector<int>{3, 0, -4, 10, 5, INT_MAX}));
}

// A row is kept when its enable condition holds or is empty and its disable condition does not
// hold. With both flags at 1, rows 1 and 2 stay, row 3 is dropped by its disable condition, and
// row 4 is dropped too because disabling wins over an enable condition that also holds.
TEST(GachaList, OnlyTheFieldSceneFiltersByConditionsAndExpandsFileNames) {
    GachaScene s("INSERT INTO table_gacha (no, single_gacha, multi_gacha, banner_file, desc_file, enable_condition,"
                 " disable_condition) VALUES"
                 " (1, NULL, 0, '%旗%.png', '%旗%.html', '', ''),"
                 " (2, 5, NULL, 'b.png', 'd.png', 'フラグ:開==1', ''),"
                 " (3, 1, 1, 'b.png', 'd.png', '', 'フラグ:閉==1'),"
                 " (4, 1, 1, 'b.png', 'd.png', 'フラグ:開==1', 'フラグ:閉==1');");
    s.game().variables = {{"%旗%", "gacha_banner"}};
    CF::setFlag("開", "1");
    CF::setFlag("閉", "1");
    GachaWindow* window = s.open();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->gachaList.size(), 2u);
    EXPECT_EQ(window->gachaList[0].no, 1);
    EXPECT_EQ(window->gachaList[0].banner_file, "gacha_banner.png");
    EXPECT_EQ(window->gachaList[0].desc_file, "gacha_banner.html");
    // The NULL in single_gacha reads as true and the plain 0 in multi_gacha as false. Row 2 checks
    // the NULL in the other column.
    EXPECT_TRUE(window->gachaList[0].single_gacha);
    EXPECT_FALSE(window->gachaList[0].multi_gacha);
    EXPECT_EQ(window->gachaList[1].no, 2);
    // The insert names no cost column, and the row still comes out with a cost of 5.
    EXPECT_EQ(window->gachaList[1].cost, 5);
    EXPECT_TRUE(window->gachaList[1].multi_gacha);

    // The same table read for a plain node keeps all four rows and leaves the placeholder in the
    // file name as written, although flags and variables are still set. Neither node gets a parent
    // here, so the RefPtrs hold them for the rest of the test.
    pf::RefPtr<pf::Node> stranger(pf::Node::create());
    pf::RefPtr<GachaWindow> other(GachaWindow::create(stranger.get()));
    ASSERT_EQ(other->gachaList.size(), 4u);
    EXPECT_EQ(other->gachaList[0].banner_file, "%旗%.png");
}

TEST(GachaScreen, TheStandingPartsAndTheMusicIn) {
    GachaScene s(gachaRow(1, "5", ""));
    // Set before the screen is opened, because the rare money counter is looked up among its
    // children below.
    GC::IS_RARE_MONEY_VISIBLE_GACHA = true;
    GachaWindow* window = s.open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getColor(), pf::Color3B(0, 0, 0));
    EXPECT_EQ(window->getOpacity(), 255);
    const pf::Node* standby = window->getChildByTag(GachaWindow::Tags::STANDBY);
    ASSERT_NE(standby, nullptr);
    EXPECT_EQ(standby->getPosition(), pf::Vec2(160, 100));
    const pf::Node* mascot = window->getChildByTag(GachaWindow::Tags::MASCOT);
    ASSERT_NE(mascot, nullptr);
    EXPECT_EQ(mascot->getPosition(), pf::Vec2(160, 238));
    EXPECT_EQ(mascot->getScaleX(), 3);
    const pf::Node* counter = window->getChildByTag(GachaWindow::Tags::RARE_MONEY);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->getPosition(), pf::Vec2(120, 198));
    EXPECT_EQ(window->getChildByTag(GachaWindow::Tags::BAND)->getPosition(), pf::Vec2(0, 334));
    EXPECT_EQ(window->listView->itemCount(), 1u);
    EXPECT_EQ(window->listView->getEdgeSpacing(), 40);
    EXPECT_EQ(window->getChildByTag(GachaWindow::Tags::BOTTOM_BAR)->getLocalZOrder(), 100);
    // The field's music fades out and stops; the standby music loops.
    EXPECT_EQ(s.musicAfterFades(), (std::vector<std::string>{gachatest::kStandbyMusic}));
    EXPECT_EQ(CAudioManager::getInstance()->getSoundData(gachatest::kStandbyMusic)->sound.loopCount(), -1);
    GC::IS_RARE_MONEY_VISIBLE_GACHA = false;
}

// With no rows there is no banner, dot or button, so doGacha is called directly here. It has no
// current row to draw from and must return without setting drawing; the exit icon has to work all
// the same.
TEST(GachaScreen, EmptyListShowsNothingToDrawAndStillCloses) {
    GachaScene s("");
    GachaWindow* window = s.open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->listView->itemCount(), 0u);
    EXPECT_TRUE(window->contentLayer->getChildren().empty());
    window->doGacha(false);
    EXPECT_FALSE(window->drawing);
    ASSERT_TRUE(s.h.tapExitIcon());
    EXPECT_EQ(s.window(), nullptr);
}

// The last argument of the scene is the balance. At 69 it covers one draw for 7 but is one short
// of the ten-fold draw at 7 × 10 = 70, so each ten-fold button must be grey with a red price while
// the single one stays usable.
TEST(GachaButtons, StatesTextsAndPlaces) {
    GachaScene s("INSERT INTO table_gacha (no, cost, single_gacha, multi_gacha, banner_file) VALUES"
                 " (1, 7, 1, 1, 'gacha_banner.png'), (2, 7, 0, 1, 'gacha_banner.png'),"
                 " (3, 7, 0, 0, 'gacha_banner.png');",
                 gachatest::kPieces, 69);
    GachaWindow* window = s.open();
    ASSERT_NE(window, nullptr);
    struct Expected {
        std::string title;
        std::string price;
        bool enabled;
        float x;
    };
    // One inner list for each row of the table. Each button keeps its own place: the ten-fold draw
    // stands at 172 whether or not the single draw is shown beside it. The third row allows
    // neither draw and gets no button, but the three dots remain.
    const std::vector<std::vector<Expected>> byGacha = {
        {{"扭蛋", " 1 回　　　×7", true, -12}, {"１０连", "10 次　　　×70", false, 172}},
        {{"１０连", "10 次　　　×70", false, 172}},
        {},
    };
    for (size_t g = 0; g < byGacha.size(); ++g) {
        window->updateContent(int(g));
        s.h.advance(0.35);
        EXPECT_EQ(dots(*window), 3) << g;
        const std::vector<Window*> shown = buttons(*window);
        ASSERT_EQ(shown.size(), byGacha[g].size()) << g;
        for (size_t b = 0; b < shown.size(); ++b) {
            const Expected& e = byGacha[g][b];
            const std::vector<pf::Label*> labels = labelsOf(*shown[b]);
            ASSERT_EQ(labels.size(), 2u);
            EXPECT_EQ(labels[0]->getString(), e.title);
            EXPECT_EQ(labels[1]->getString(), e.price);
            EXPECT_EQ(shown[b]->getPositionX(), e.x) << e.title;
            EXPECT_EQ(labels[1]->getColor(), e.enabled ? pf::Color3B(255, 255, 255) : pf::Color3B(255, 0, 0));
            EXPECT_EQ(shown[b]->getFrameColor(), e.enabled ? CF::kTextColor : pf::Color3B(96, 96, 96));
            // A grey button does nothing.
            s.h.takeSounds();
            s.h.tapNode(shown[b]->backgroundLayer);
            EXPECT_EQ(window->getChildByTag(GachaWindow::Tags::CONFIRM) != nullptr, e.enabled) << e.title;
            // Taken away at once, so that the check for the next button does not find this
            // button's confirmation.
            window->removeChildByTag(GachaWindow::Tags::CONFIRM);
        }
    }
    // The current dot is light, the others grey.
    window->updateContent(1);
    // The dots come before the buttons among the children, so here the child index equals the
    // banner index.
    EXPECT_EQ(window->contentLayer->getChildren()[1]->getColor(), CF::kTextColor);
    EXPECT_EQ(window->contentLayer->getChildren()[0]->getColor(), pf::Color3B(108, 108, 108));
    // With three rows the valid indexes are 0 to 2. Both 3 and -1 must be ignored, leaving the
    // index at 1 from the call above.
    window->updateContent(3);
    window->updateContent(-1);
    EXPECT_EQ(window->gachaIndex, 1);
}

TEST(GachaConfirmation, AsksWithTheBalancesAndColoursTheWarningLine) {
    GachaScene s(gachaRow(1, "5", "#番号:[2:1]"), gachatest::kPieces, 12);
    GachaWindow* window = s.open();
    ASSERT_NE(window, nullptr);
    s.h.advance(0.35);
    ASSERT_TRUE(s.h.tapNode(buttons(*window)[0]->backgroundLayer));
    EXPECT_EQ(s.h.takeSounds(), Sounds{"decision.ogg"});
    pf::Node* confirm = window->getChildByTag(GachaWindow::Tags::CONFIRM);
    ASSERT_NE(confirm, nullptr);
    // This lies above the bottom bar, which stands at 100.
    EXPECT_EQ(confirm->getLocalZOrder(), 106);
    auto* message = dynamic_cast<Window*>(confirm->getChildByTag(CF::CONFIRM_MESSAGE_TAG));
    ASSERT_NE(message, nullptr);
    pf::Label* label = labelsOf(*message).at(0);
    // The last line shows the balance before and after the draw: 12 - 5 = 7.
    const std::string question = "是否转扭蛋？\n\n1 次\n12个　→　7个";
    EXPECT_EQ(label->getString(), question + "\n\n※存档将被覆盖。");
    const int letters = label->getStringLength();
    const int lastLine = 8;  // the letters of the warning
    // The comparison works both ways: the final eight letters must have the yellow colour, and no
    // letter before them may have it. Positions for which the label gives no letter node are
    // passed over.
    for (int i = 0; i < letters; ++i) {
        pf::Node* letter = label->getLetter(i);
        if (!letter) continue;
        EXPECT_EQ(letter->getColor() == pf::Color3B(255, 244, 100), i >= letters - lastLine) << i;
    }

    // No closes it, yes draws.
    s.h.advance(0.1);  // the button bar unfolds
    ASSERT_TRUE(s.h.tapLabel("否"));
    EXPECT_EQ(s.h.takeSounds(), Sounds{"cancel.ogg"});
    EXPECT_EQ(window->getChildByTag(GachaWindow::Tags::CONFIRM), nullptr);
    // The same button must work again after a refusal. The refusal may not cost anything either,
    // or the balance of 7 at the end would not come out.
    ASSERT_TRUE(s.h.tapNode(buttons(*window)[0]->backgroundLayer));
    s.h.advance(0.1);
    ASSERT_TRUE(s.h.tapLabel("是"));
    EXPECT_EQ(window->getChildByTag(GachaWindow::Tags::CONFIRM), nullptr);
    EXPECT_TRUE(window->drawing);
    // The price is taken as soon as yes is tapped, while drawing is still set: 12 - 5 = 7.
    EXPECT_EQ(s.game().rare_money, 7);
}

// Finds the pop-up by its z-order among the window's direct children and gives null when none is
// open, which is how the tests see that it has closed. The window keeps ownership of the node.
pf::Node* descriptionPopUp(GachaWindow& window) {
    for (pf::Node* child : window.getChildren())
        if (child->getLocalZOrder() == GachaWindow::Zs::DESCRIPTION) return child;
    return nullptr;
}

// Searches depth first, starting with the root itself, and returns the first node of that type or
// null. A null root is accepted, so the result of descriptionPopUp can be passed straight in.
template <class T>
T* findIn(pf::Node* root) {
    if (!root) return nullptr;
    if (auto* found = dynamic_cast<T*>(root)) return found;
    for (pf::Node* child : root->getChildren())
        if (T* found = findIn<T>(child)) return found;
    return nullptr;
}

// The file name must end in ".png" exactly. "gacha_page.PNG" fails on case, "page.png.html" has
// the letters only in its middle, and an empty name has no ending at all, so all three open as
// pages. The loading text belongs to pages alone.
TEST(GachaDescription, OnlyALowerCasePngIsAPictureTheRestIsAPage) {
    GachaScene s(gachaRow(1, "5", ""));
    GachaWindow* window = s.open();
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* file;
        bool page;
    };
    for (const Case& c : {Case{"gacha_page.png", false}, Case{"gacha_page.PNG", true}, Case{"page.png.html", true},
                          Case{"", true}}) {
        window->popUpHtmlWindow(c.file);
        pf::Node* popUp = descriptionPopUp(*window);
        ASSERT_NE(popUp, nullptr) << c.file;
        EXPECT_EQ(findIn<pf::WebView>(popUp) != nullptr, c.page) << c.file;
        EXPECT_EQ(s.h.findLabel("ＮＯＷ　ＬＯＡＤＩＮＧ", popUp) != nullptr, c.page) << c.file;
        // The look-up returns the first child at that z-order, so a pop-up left open would be
        // found again in place of the next case's.
        popUp->removeFromParent();
    }
}

// requestAddress tells whether the page itself goes to an address. A file address is accepted and
// becomes the current one; a web address is refused, leads to one static call to the platform, and
// leaves the current address as it was.
TEST(GachaDescription, ThePageLoadsItsOwnAddressesAndHandsOthersToTheBrowser) {
    GachaScene s(gachaRow(1, "5", ""));
    std::ofstream(s.h.fixture().content().packageDir() + "image/page.html") << "<html><body>扭蛋</body></html>";
    GachaWindow* window = s.open();
    window->popUpHtmlWindow("page.html");
    pf::Node* popUp = descriptionPopUp(*window);
    pf::WebView* page = findIn<pf::WebView>(popUp);
    ASSERT_NE(page, nullptr);
    // The page stays hidden at first and shows only after a little time has passed.
    EXPECT_FALSE(page->isVisible());
    s.h.advance(0.1);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(page->requestAddress("file:///somewhere/page.html#more"));
    // Counted just before the request, so that calls made earlier in the scene do not matter.
    const size_t calls = s.h.staticCalls().size();
    EXPECT_FALSE(page->requestAddress("https://example.org/"));
    ASSERT_EQ(s.h.staticCalls().size(), calls + 1);
    EXPECT_EQ(page->getAddress(), "file:///somewhere/page.html#more");

    // A tap anywhere closes it.
    s.h.takeSounds();
    ASSERT_TRUE(s.h.tap({160, 460}));
    EXPECT_EQ(s.h.takeSounds(), Sounds{"cancel.ogg"});
    EXPECT_EQ(descriptionPopUp(*window), nullptr);
}

TEST(GachaDescription, TheBannerOpensItsPage) {
    GachaScene s(gachaRow(1, "5", ""));
    GachaWindow* window = s.open();
    // The height comes to 409, above the band at 334. The touch does not travel, so it counts as a
    // tap on the banner and not as a swipe.
    ASSERT_TRUE(s.h.tap({160, 100 + 246 + 63}));
    EXPECT_EQ(s.h.takeSounds(), Sounds{"decision.ogg"});
    pf::Node* popUp = descriptionPopUp(*window);
    ASSERT_NE(popUp, nullptr);
    EXPECT_NE(findIn<pf::Sprite>(popUp), nullptr);
}

// The current index has to follow while the finger is still down, not only after release. It is
// therefore checked twice: before the touch ends, and again once the list has had a second to
// settle.
TEST(GachaBrowsing, SwipingFollowsTheCentreBannerAndSnapsToIt) {
    GachaScene s(gachaRow(1, "1", "") + gachaRow(2, "2", "") + gachaRow(3, "3", ""));
    GachaWindow* window = s.open();
    ASSERT_NE(window, nullptr);
    pf::EventDispatcher& touches = pf::Director::instance().getEventDispatcher();
    touches.dispatchTouchBegan(0, {300, 300});
    float x = 300;
    // Twenty moves of 24 points carry the finger 480 points to the left, from 300 to -180. Time
    // advances after each move, so the list is updated along the way.
    for (int step = 0; step < 20; ++step) {
        x -= 24;
        touches.dispatchTouchMoved(0, {x, 300});
        s.h.advance(0.01);
    }
    EXPECT_EQ(window->gachaIndex, 2);
    touches.dispatchTouchEnded(0, {x, 300});
    s.h.advance(1);
    EXPECT_EQ(window->gachaIndex, 2);
    // The third banner's middle stands at the view's middle.
    pf::Node* third = window->listView->getItem(2);
    // Half the item's own width, converted to world coordinates, gives the banner's middle. It is
    // compared with 160, half of the 320 wide screen, with one point of tolerance.
    const pf::Vec2 middle = third->convertToWorldSpace({third->getContentSize().width / 2, 0});
    EXPECT_NEAR(middle.x, 160, 1);
    EXPECT_EQ(window->contentLayer->getChildren()[2]->getColor(), CF::kTextColor);
}

// Loop count and volume are set in the game's data before the screen opens. The restarted track
// must take them from there and not keep the endless loop used for the standby music.
TEST(GachaClosing, TheFieldMusicComesBackWithItsOwnSettingsAndTheFieldIsTold) {
    GachaScene s(gachaRow(1, "5", ""));
    s.game().current_bgm_loop_count = 2;
    s.game().current_bgms_volume = {0.5f};
    GachaWindow* window = s.open();
    ASSERT_NE(window, nullptr);
    // A full second lets the field's track fade out and stop, so closing has to start it anew. The
    // next test closes during the fade instead.
    s.h.advance(1);
    ASSERT_TRUE(s.h.tapExitIcon());
    EXPECT_EQ(s.h.takeSounds(), Sounds{"cancel.ogg"});
    EXPECT_EQ(s.window(), nullptr);
    EXPECT_EQ(s.musicAfterFades(), (std::vector<std::string>{gachatest::kFieldMusic}));
    CAudioManager::STRUCT_SOUND_DATA* field = CAudioManager::getInstance()->getSoundData(gachatest::kFieldMusic);
    EXPECT_EQ(field->sound.loopCount(), 2);
    EXPECT_FLOAT_EQ(field->sound.volume(), 0.5f);
}

TEST(GachaClosing, ClosingWithinHalfASecondKeepsTheFieldMusic) {
    // The music manager calls off a stopping fade when the track is asked for again.
    GachaScene s(gachaRow(1, "5", ""));
    CAudioManager::STRUCT_SOUND_DATA* before = CAudioManager::getInstance()->getSoundData(gachatest::kFieldMusic);
    ASSERT_NE(before, nullptr);
    s.open();
    s.h.advance(0.2);
    ASSERT_TRUE(s.h.tapExitIcon());
    EXPECT_EQ(s.musicAfterFades(), (std::vector<std::string>{gachatest::kFieldMusic}));
    // The same pointer as before opening shows that the track was kept and not loaded a second
    // time.
    EXPECT_EQ(CAudioManager::getInstance()->getSoundData(gachatest::kFieldMusic), before);
    EXPECT_TRUE(before->sound.isPlaying());
}

// Opening through the script must set openedByEvent, since that is what lets the script go on at
// closing. The expected list holds one line, so a script continued twice would fail here as well.
TEST(GachaClosing, AScriptsWindowContinuesTheScriptOnce) {
    GachaScene s(gachaRow(1, "5", ""));
    pf::Node* window = s.h.openFromScript(GC::MenuType::GACHA);
    ASSERT_NE(dynamic_cast<GachaWindow*>(window), nullptr);
    EXPECT_TRUE(dynamic_cast<GachaWindow*>(window)->openedByEvent);
    ASSERT_TRUE(s.h.tapExitIcon());
    EXPECT_EQ(s.h.linesAfterOpening(), (std::vector<std::string>{testenv::WindowHarness::kNextLine}));
}

}  // namespace
