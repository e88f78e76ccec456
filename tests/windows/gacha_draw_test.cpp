// The gacha's draw: reading rate settings, the weighted choice, the price, and draws on the field
// with their payment, pieces, money, call-back, save and music.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "data/GameState.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "tests/support/ContentFixture.h"
#include "tests/windows/GachaScene.h"

using gachatest::GachaScene;
using Pairs = GachaWindow::RatePairs;

namespace {

// ---- rate settings ----

TEST(GachaRateSetting, ReadsTheItemsOfOneSection) {
    // One setting string, the tag whose section is read, and the pairs expected. The tag is given
    // with its "#" and ":". The pairs are compared as a list, so their order and any repeats count
    // too.
    struct Case {
        const char* setting;
        const char* tag;
        Pairs pairs;
    };
    const std::vector<Case> cases = {
        {"#レア度:[5:10],[4:30],[3:0]", "#レア度:", {{5, 10}, {4, 30}, {3, 0}}},
        // The tag may stand anywhere; the section runs to the next "#".
        {"#番号:[7:1]#レア度:[2:50]", "#レア度:", {{2, 50}}},
        {"#番号:[7:1]#レア度:[2:50]", "#番号:", {{7, 1}}},
        {"#番号:[7:1]", "#エクストラレベル:", {}},
        {"#レア度:", "#レア度:", {}},
        // Ranges add a pair per value; those from 0, and reversed ones, add nothing.
        {"#番号:[1-3:20]", "#番号:", {{1, 20}, {2, 20}, {3, 20}}},
        {"#番号:[0-3:20],[3-1:5],[0:9]", "#番号:", {}},
        // Empty items and keys drop; no bracket and no colon still read.
        {"#番号:,,[:5],4:2.5,[6],[8:1e1]", "#番号:", {{4, 2.5f}, {6, 0}, {8, 10}}},
        // Spaces trimmed; unbalanced brackets; letters and negatives in the weight.
        {"#番号: [ 2 : 3 ] ,[5:7,[9:abc],[10:-4]", "#番号:", {{2, 3}, {5, 7}, {9, 0}, {10, -4}}},
        // A negative key holds a "-": before it there is nothing, so it reads from 0.
        {"#番号:[-2:5]", "#番号:", {}},
        {"#番号:[x:5],[2x:6]", "#番号:", {{2, 6}}},
    };
    // Setting and tag are printed on a failure because one setting may be read with two tags, as
    // the "#番号:[7:1]#レア度:[2:50]" cases are.
    for (const Case& c : cases) {
        EXPECT_EQ(GachaWindow::parseRateSetting(c.setting, c.tag), c.pairs) << c.setting << " " << c.tag;
    }
}

// The limit is on the number of pairs, not on the keys. Without it the range to 2147483647 would
// ask for over two billion pairs, and a loop counting past its end would overflow an int.
TEST(GachaRateSetting, AHugeRangeStopsGrowingAndSaysSo) {
    const Pairs pairs = GachaWindow::parseRateSetting("#番号:[1-2147483647:1],[5:1]", "#番号:");
    EXPECT_EQ(pairs.size(), 100000u);
    // The last pair is still key 100000, so the item [5:1] behind the range adds nothing once the
    // limit is reached.
    EXPECT_EQ(pairs.back(), (std::pair<int, float>{100000, 1}));
    // The log must hold a line naming the limit, so that a cut setting does not go unnoticed.
    EXPECT_NE(std::find_if(pf::Log::lines().begin(), pf::Log::lines().end(),
                           [](const std::string& line) { return line.find("stops at 100000") != std::string::npos; }),
              pf::Log::lines().end());
}

// ---- weighted choice ----

std::map<int, double> shares(const Pairs& pairs, const std::vector<int>& values, int draws = 20000) {
    // Seeding on each call makes the shares repeatable and independent of the tests that ran
    // before.
    pf::Random::seed(47);
    std::map<int, double> counts;
    // Each draw adds 1/draws, so the entries sum to 1. A value that is never drawn gets no entry
    // at all, which the callers' size and count checks rely on.
    for (int i = 0; i < draws; ++i) counts[GachaWindow::choiceByRate(pairs, values)] += 1.0 / draws;
    return counts;
}

// Each case gives weights, the values on offer and the share each value should get. In the first,
// 5 and 4 hold 10 and 30, so the 0 of value 3 becomes 100 - 40 = 60, a share of 0.6. Values
// offered twice, as 4 and 5 are there, gain nothing by it; only a repeated pair does.
TEST(GachaChoice, WeightsShareTheDrawsAsTheirRulesSay) {
    struct Case {
        const char* name;
        Pairs pairs;
        std::vector<int> values;
        std::map<int, double> expected;
    };
    const std::vector<Case> cases = {
        {"a weight of 0 takes the rest of 100", {{5, 10}, {4, 30}, {3, 0}}, {3, 4, 5, 5, 4}, {{3, 0.6}, {4, 0.3}, {5, 0.1}}},
        {"relative weights", {{1, 30}, {2, 30}}, {1, 2}, {{1, 0.5}, {2, 0.5}}},
        {"every weight 0 shares 100", {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, {1, 2, 3, 4},
         {{1, 0.25}, {2, 0.25}, {3, 0.25}, {4, 0.25}}},
        {"pairs of values not offered are left out", {{1, 10}, {2, 10}, {3, 20}}, {2, 3}, {{2, 1.0 / 3}, {3, 2.0 / 3}}},
        {"sums far above 100 stay relative", {{1, 900}, {2, 100}}, {1, 2}, {{1, 0.9}, {2, 0.1}}},
        // They count as zeros, but the rest is 110 while the range stays 100: 55 and the 45 left.
        {"negative weights share the rest too", {{3, -5}, {4, -5}}, {3, 4}, {{3, 0.55}, {4, 0.45}}},
        {"a value named twice is matched twice", {{1, 10}, {2, 10}, {1, 10}}, {1, 2}, {{1, 2.0 / 3}, {2, 1.0 / 3}}},
    };
    for (const Case& c : cases) {
        const std::map<int, double> got = shares(c.pairs, c.values);
        // The sizes must match as well, or a value that should never come up could be drawn
        // unnoticed.
        EXPECT_EQ(got.size(), c.expected.size()) << c.name;
        // With 20000 draws the standard deviation of a share is at most about 0.0035, so 0.015
        // leaves room for chance and still tells the rules apart.
        for (const auto& [value, share] : c.expected) EXPECT_NEAR(got.at(value), share, 0.015) << c.name << " " << value;
    }
}

TEST(GachaChoice, EdgesOfTheWalk) {
    pf::Random::seed(1);
    // Nothing matched: 0, and the generator still moves on.
    const std::uint32_t before = [] {
        pf::Random::seed(5);
        return pf::Random::next();
    }();
    // The lambda has used up the first number of seed 5, so the seed is set again to put the
    // choice at the start of the same sequence.
    pf::Random::seed(5);
    EXPECT_EQ(GachaWindow::choiceByRate({{7, 10}}, {1, 2}), 0);
    // Had the choice taken no number, this would be the first one of seed 5 and equal to the value
    // kept above.
    EXPECT_NE(pf::Random::next(), before);
    EXPECT_EQ(GachaWindow::choiceByRate({}, {1, 2}), 0);

    // Huge weights saturate the range instead of overflowing.
    const std::map<int, double> huge = shares({{1, 3e38f}, {2, 3e38f}}, {1, 2}, 200);
    // Equal weights do not split evenly here: once the range is saturated, the pair that stands
    // first covers nearly all of it.
    EXPECT_GT(huge.at(1), 0.9);
    // A weight of 0 among weights of 100 or more stays 0: it is only reached with x already at 0.
    const std::map<int, double> full = shares({{1, 0}, {2, 100}}, {1, 2}, 2000);
    // Value 1 may never be drawn and then has no entry, so count guards the at, which would throw.
    EXPECT_LT(full.count(1) ? full.at(1) : 0, 0.01);
}

// Ten draws cost ten times one, and INT_MAX / 2 times ten is held at INT_MAX. A capped piece is
// worth 100000 times the cost: 5 gives 500000, while 100000 would give 10000000000, beyond an int,
// and stops at MONEY_MAX.
TEST(GachaPrice, TenDrawsAndCappedPiecesStayInRange) {
    GachaWindow::STRUCT_GACHA_DATA gacha;
    gacha.cost = 7;
    EXPECT_EQ(GachaWindow::priceOf(gacha, false), 7);
    EXPECT_EQ(GachaWindow::priceOf(gacha, true), 70);
    gacha.cost = INT_MAX / 2;
    EXPECT_EQ(GachaWindow::priceOf(gacha, true), INT_MAX);
    EXPECT_EQ(GachaWindow::cappedPieceMoney(5), 500000);
    EXPECT_EQ(GachaWindow::cappedPieceMoney(100000), CF::MONEY_MAX);
    EXPECT_EQ(GachaWindow::cappedPieceMoney(INT_MAX), CF::MONEY_MAX);
}

// ---- draws on the field ----

struct Draw : ::testing::Test {
    // The window is looked up at the time of the call, so one must be open already. A failed
    // ASSERT leaves only this helper; the calling test runs on.
    void confirm(GachaScene& s, bool tenDraw) {
        GachaWindow* window = s.window();
        ASSERT_NE(window, nullptr);
        window->doGacha(tenDraw);
    }

    // Piece numbers in the order drawn. A piece that was turned into money appears as 0.
    std::vector<int> numbers(const GachaWindow& window) {
        std::vector<int> nos;
        for (const auto& piece : window.resultList) nos.push_back(piece.no);
        return nos;
    }
};

TEST_F(Draw, ASingleDrawPaysAddsThePieceAndClearsTheBrowsingScreen) {
    GachaScene s(gachatest::gachaRow(1, "5", "#番号:[2:1]"));
    GachaWindow* window = s.open();
    ASSERT_NE(window, nullptr);
    confirm(s, false);
    EXPECT_EQ(numbers(*window), (std::vector<int>{2}));
    EXPECT_TRUE(window->resultList[0].unread);
    EXPECT_EQ(s.ownedQty(2), 1);
    // One draw at cost 5 takes the rare money from 100 to 95.
    EXPECT_EQ(s.game().rare_money, 95);
    EXPECT_TRUE(window->drawing);
    EXPECT_EQ(window->listView, nullptr);
    EXPECT_EQ(window->getChildByTag(GachaWindow::Tags::BAND), nullptr);
    EXPECT_EQ(window->getChildByTag(GachaWindow::Tags::RARE_MONEY), nullptr);
    // The bottom bar itself stays and only loses its children, unlike the band and the rare money
    // display, which are removed.
    EXPECT_TRUE(window->getChildByTag(GachaWindow::Tags::BOTTOM_BAR)->getChildren().empty());
    EXPECT_TRUE(window->contentLayer->getChildren().empty());
}

TEST_F(Draw, PiecesReachingTheCapTurnIntoMoneyWithinOneTenDraw) {
    GachaScene s(gachatest::gachaRow(1, "5", "#番号:[1:1]"));
    CF::setEquipQty(1, 1);
    // The loop can only change an entry that exists, hence the setEquipQty before it.
    for (auto& piece : s.game().equips)
        if (piece.no == 1) piece.qty = 97;
    s.game().money = 10;
    GachaWindow* window = s.open();
    confirm(s, true);
    ASSERT_EQ(window->resultList.size(), 10u);
    // 97 -> 98 -> 99, then money eight times.
    EXPECT_EQ(numbers(*window), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The piece was owned before the draw, so it is not marked unread, unlike the new piece of the
    // single draw.
    EXPECT_FALSE(window->resultList[0].unread);
    EXPECT_EQ(window->resultList[2].rare, 0);
    EXPECT_EQ(window->resultList[2].file_source, GC::MONEY_UNIT_PATH);
    EXPECT_EQ(s.ownedQty(1), 99);
    // Each of the eight surplus copies pays 500000, the capped value at cost 5, which makes
    // 4000010 with the 10 held before.
    EXPECT_EQ(s.game().money, 10 + 8 * 500000);
    EXPECT_EQ(s.game().rare_money, 50);
}

TEST_F(Draw, MoneyOfHugeCostsStopsAtTheCap) {
    GachaScene s(gachatest::gachaRow(1, "2000000000", "#番号:[1:1]"), gachatest::kPieces, 0);
    // At 99 the next copy is already surplus, so a single draw is enough to reach the money
    // branch.
    CF::setEquipQty(1, 99);
    GachaWindow* window = s.open();
    confirm(s, false);
    EXPECT_EQ(numbers(*window), (std::vector<int>{0}));
    EXPECT_EQ(s.game().money, CF::MONEY_MAX);
    EXPECT_EQ(s.game().rare_money, 0);
}

TEST_F(Draw, NoNumberSectionTakesOneOfThePoolUniformly) {
    GachaScene s(gachatest::gachaRow(1, "1", "#エクストラレベル:[1:1]"), gachatest::kPieces, 1000);
    GachaWindow* window = s.open();
    pf::Random::seed(3);
    std::map<int, int> seen;
    // Ten calls of ten pieces make 100 in total. Counts near 50 each hold only if every call
    // starts the result list afresh instead of adding to it.
    for (int i = 0; i < 10; ++i) {
        window->gachaIndex = 0;
        EXPECT_TRUE(window->choiceGacha(true));
        for (int no : numbers(*window)) ++seen[no];
    }
    // Extra level 1: pieces 3 and 4 only, each about half of the time.
    EXPECT_EQ(seen.size(), 2u);
    // The standard deviation for 100 even draws is 5, so 18 allows more than three of them.
    EXPECT_NEAR(seen[3], 50, 18);
    EXPECT_NEAR(seen[4], 50, 18);
}

TEST_F(Draw, ARateNamingNoCandidateFallsBackToTheFirstAndWarnsOncePerDraw) {
    GachaScene s(gachatest::gachaRow(1, "1", "#レア度:[7:100]"));
    GachaWindow* window = s.open();
    const auto warnings = [] {
        return std::count(pf::Log::lines().begin(), pf::Log::lines().end(), std::string(GachaWindow::kRateWarning));
    };
    // The log may hold warnings from earlier draws, so only the difference is checked.
    const auto before = warnings();
    confirm(s, true);
    EXPECT_EQ(numbers(*window), std::vector<int>(10, 1));
    EXPECT_EQ(warnings() - before, 10);
}

TEST_F(Draw, TheCallBackRunsAfterThePaymentAndEverythingIsSavedInEverySlot) {
    // The call-back reads the rare money left after the payment.
    GachaScene s(gachatest::gachaRow(1, "5", "#番号:[2:1]", "#お金増減:7"));
    // Slot 3 is the current game here, so its row is expected beside those of -1 and 0.
    s.game().tmp_game_no = 3;
    s.game().money = 1;
    s.open();
    confirm(s, true);
    EXPECT_EQ(s.game().money, 8);
    const std::string db = s.h.fixture().content().saveDbPath();
    // Money 8 is 1 + 7: the call-back ran once for the whole ten-draw, and the save came after it.
    // Rare money 50 shows the payment was saved too.
    EXPECT_EQ(testenv::ContentFixture::queryRows(db, "SELECT game_no, money, rare_money FROM table_save ORDER BY 1"),
              (std::vector<std::string>{"-1|8|50", "0|8|50", "3|8|50"}));
    EXPECT_EQ(testenv::ContentFixture::queryRows(db, "SELECT game_no, qty FROM table_equip WHERE no = 2 ORDER BY 1"),
              (std::vector<std::string>{"-1|10", "0|10", "3|10"}));
}

TEST_F(Draw, WithoutCandidatesNothingIsPaidAndTheStandbyMusicPlaysOn) {
    GachaScene s(gachatest::gachaRow(1, "5", "#番号:[2:1]"), "DELETE FROM table_equip;");
    GachaWindow* window = s.open();
    // The reference keeps the replaced window alive, so its parent can still be read, and its
    // address cannot be reused by the new window compared below.
    pf::RefPtr<GachaWindow> old(window);
    confirm(s, false);
    EXPECT_EQ(old->getParent(), nullptr);
    GachaWindow* fresh = s.window();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, window);
    EXPECT_FALSE(fresh->drawing);
    EXPECT_EQ(s.game().rare_money, 100);
    EXPECT_TRUE(testenv::ContentFixture::queryRows(s.h.fixture().content().saveDbPath(),
                                                   "SELECT game_no FROM table_save WHERE rare_money <> 100")
                    .empty());
    EXPECT_EQ(s.musicAfterFades(), (std::vector<std::string>{gachatest::kStandbyMusic}));
}

TEST_F(Draw, TheDrawMusicTakesOverFromTheStandbyMusic) {
    GachaScene s(gachatest::gachaRow(1, "5", "#番号:[2:1]"));
    s.open();
    EXPECT_EQ(s.musicAfterFades(), (std::vector<std::string>{gachatest::kStandbyMusic}));
    confirm(s, false);
    // The whole list is compared, so the standby music must have gone and not merely be joined by
    // the new one.
    EXPECT_EQ(s.musicAfterFades(), (std::vector<std::string>{gachatest::kActionMusic}));
}

TEST_F(Draw, WithoutAFieldSceneDelegateNoCallBackRuns) {
    GachaScene s(gachatest::gachaRow(1, "5", "#番号:[2:1]", "#お金増減:7"));
    GachaWindow* window = GachaWindow::create(nullptr);
    ASSERT_NE(window, nullptr);
    // The window is made without a delegate, so the test adds it to the field itself, with the
    // order and tag of a modal window.
    s.field->addChild(window, Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
    s.game().money = 0;
    window->doGacha(false);
    EXPECT_EQ(s.game().money, 0);
    // Only the call-back is left out; the draw is still paid for.
    EXPECT_EQ(s.game().rare_money, 95);
    // Called directly, the call-back has no effect either, so the check for the delegate does not
    // rest on doGacha.
    window->doCallBack("#お金増減:7");
    EXPECT_EQ(s.game().money, 0);
}

}  // namespace
