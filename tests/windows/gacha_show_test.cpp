// The show after a draw on the virtual clock: the opening, the background with its hint, the
// reveals by rarity, the shown piece with its labels, the row and the summary of a ten-draw,
// skips, the taps of each phase, the details and the end. Drawn headless once for a reveal and
// once for a ten-draw summary (gacha_reveal.png and gacha_summary.png in the build folder).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/GameState.h"
#include "field/CEvent.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/services/Random.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/windows/GachaScene.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Labels.h"
#include "toolkit/SheetAnimation.h"
#include "toolkit/Window.h"
#include "windows/EquipWindow.h"

using gachatest::GachaScene;
using gachatest::gachaRow;
using Sounds = std::vector<std::string>;

namespace {

struct Flags {
    bool revealRunning, waitingTap, okShown;
    bool operator==(const Flags&) const = default;
};

Flags flagsOf(const GachaWindow& w) { return {w.revealRunning, w.waitingTap, w.okShown}; }

// A draw confirmed on a fresh window; the window it happens on.
struct Show {
    GachaScene s;
    GachaWindow* window = nullptr;

    Show(const std::string& rate, bool tenDraw, const std::string& pieces = gachatest::kPieces)
        : s(gachaRow(1, "5", rate), pieces, 100) {
        pf::Random::seed(7);
        window = s.open();
        if (!window) return;
        window->doGacha(tenDraw);
        s.h.takeSounds();
    }

    // The labels of the effect layer, in drawing order.
    std::vector<std::string> shownTexts() const { return s.h.labelTexts(window->effectLayer); }
    pf::MenuItem* shownPiece() const {
        for (pf::Node* child : window->effectLayer->getChildren())
            if (auto* menu = dynamic_cast<pf::Menu*>(child)) return dynamic_cast<pf::MenuItem*>(menu->getChildren()[0]);
        return nullptr;
    }
    pf::Label* bannerLabel() const {
        for (pf::Node* child : window->effectLayer->getChildren()) {
            auto* label = dynamic_cast<pf::Label*>(child);
            if (label && label->getPositionY() == 445) return label;
        }
        return nullptr;
    }
    // Below the shown piece, which is as wide as the screen, and beside the OK button.
    void tapWindow() { s.h.tap({300, 200}); }
};

TEST(GachaShow, ASingleDrawOfRarityThreeFromJumpToOk) {
    Show show("#番号:[1:1]", false);
    GachaWindow* w = show.window;
    ASSERT_NE(w, nullptr);
    testenv::WindowHarness& h = show.s.h;
    auto* jump = dynamic_cast<SheetAnimation*>(w->getChildByTag(GachaWindow::Tags::MASCOT));
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->fileName, sysfile::kGachaJumpSheet);
    EXPECT_EQ(flagsOf(*w), (Flags{false, false, false}));

    h.advance(0.15);
    EXPECT_EQ(h.takeSounds(), Sounds{"gacha_pobbo_jump.ogg"});
    h.advance(1.1);
    EXPECT_EQ(h.takeSounds(), Sounds{"gacha_pobbo_vanish.ogg"});
    // A tap during the opening does nothing.
    show.tapWindow();
    EXPECT_EQ(flagsOf(*w), (Flags{false, false, false}));
    h.advance(0.65);  // 1.9 s: black, the background starts
    EXPECT_EQ(w->getChildByTag(GachaWindow::Tags::MASCOT), nullptr);
    pf::Node* curtain = w->effectLayer->getChildByTag(GachaWindow::Tags::CURTAIN);
    ASSERT_NE(curtain, nullptr);
    EXPECT_EQ(curtain->getOpacity(), 255);
    EXPECT_TRUE(w->revealRunning);
    h.advance(0.51);
    EXPECT_EQ(w->effectLayer->getChildByTag(GachaWindow::Tags::CURTAIN), nullptr);
    EXPECT_EQ(w->effectLayer->getChildren().size(), 0u);  // no hint below rarity 5
    h.advance(1.0);  // 3.4 s
    EXPECT_EQ(h.takeSounds(), (Sounds{"gacha_light.ogg", "gacha_light.ogg", "gacha_light.ogg"}));
    h.advance(0.75);  // 4.15 s: prepared, the silhouette stands
    EXPECT_EQ(w->revealKind, 1);
    ASSERT_EQ(w->effectLayer->getChildren().size(), 2u);  // the silhouette and its shadow
    auto* silhouette = dynamic_cast<CEvent*>(w->effectLayer->getChildren()[0]);
    ASSERT_NE(silhouette, nullptr);
    EXPECT_EQ(silhouette->getPosition(), pf::Vec2(160, 316));
    EXPECT_EQ(silhouette->getColor(), pf::Color3B(0, 0, 0));
    h.advance(0.25);  // 4.4 s: it grows
    EXPECT_EQ(h.takeSounds(), Sounds{"gacha_chara_move.ogg"});
    h.advance(0.25);
    CEvent* grown = nullptr;
    for (pf::Node* child : w->effectLayer->getChildren())
        if (auto* character = dynamic_cast<CEvent*>(child)) grown = character;
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->getScaleX(), 10);
    EXPECT_EQ(grown->getPositionY(), 238);
    h.advance(1.0);  // 5.6 s: shown
    EXPECT_EQ(h.takeSounds(), Sounds{"gacha_result.ogg"});
    pf::MenuItem* piece = show.shownPiece();
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->getTag(), 1);
    EXPECT_EQ(piece->getScaleX(), 10);
    EXPECT_EQ(show.shownTexts(), (Sounds{"妖精之衣", "NEW"}));
    h.advance(0.1);  // the stars and the name have shown
    EXPECT_EQ(flagsOf(*w), (Flags{false, true, true}));
    EXPECT_NE(h.findLabel("ＯＫ"), nullptr);
    // Taps on the window do nothing now; the OK ends the show with a fresh window.
    show.tapWindow();
    EXPECT_EQ(show.s.window(), w);
    pf::RefPtr<GachaWindow> old(w);
    ASSERT_TRUE(h.tapLabel("ＯＫ"));
    EXPECT_EQ(old->getParent(), nullptr);
    GachaWindow* fresh = show.s.window();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->drawing);
    EXPECT_EQ(show.s.musicAfterFades(), (std::vector<std::string>{gachatest::kStandbyMusic}));
}

TEST(GachaShow, TheRevealKindFollowsTheBestPiecesRarity) {
    struct Case {
        int number;
        int kind;
        size_t hint;  // effect-layer children just after the black lifts
    };
    for (const Case& c : {Case{1, 1, 0}, Case{2, 1, 0}, Case{3, 2, 1}, Case{4, 3, 1}}) {
        Show show("#番号:[" + std::to_string(c.number) + ":1]", false);
        ASSERT_NE(show.window, nullptr);
        show.s.h.advance(2.45);
        EXPECT_EQ(show.window->effectLayer->getChildren().size(), c.hint) << c.number;
        show.s.h.advance(1.75);  // 4.2 s
        EXPECT_EQ(show.window->revealKind, c.kind) << c.number;
    }
}

TEST(GachaShow, AFallingPieceAndARisingOne) {
    {
        Show show("#番号:[3:1]", false);
        show.s.h.advance(4.35);
        show.s.h.takeSounds();
        auto* character = dynamic_cast<CEvent*>(show.window->effectLayer->getChildren().at(0));
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->getPositionY(), 480);
        EXPECT_TRUE(character->isFloating);
        show.s.h.advance(0.55);
        EXPECT_EQ(show.s.h.takeSounds(), Sounds{"gacha_hatena.ogg"});
        show.s.h.advance(2.2);
        EXPECT_EQ(show.s.h.takeSounds(), Sounds{"gacha_chara_fall.ogg"});
        EXPECT_EQ(character->getPositionY(), 238);
    }
    {
        Show show("#番号:[4:1]", false);
        show.s.h.advance(4.35);
        show.s.h.takeSounds();
        pf::ClippingRectNode* clip = nullptr;
        for (pf::Node* child : show.window->effectLayer->getChildren())
            if (auto* c = dynamic_cast<pf::ClippingRectNode*>(child)) clip = c;
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->getClippingRegion(), pf::Rect(60, 246, 200, 480));
        auto* character = dynamic_cast<CEvent*>(clip->getChildren().at(0));
        ASSERT_NE(character, nullptr);
        EXPECT_LT(character->getPositionY(), 238);
        show.s.h.advance(3.6);
        EXPECT_EQ(show.s.h.takeSounds(), (Sounds{"gacha_hatena.ogg", "gacha_surprise.ogg", "gacha_chara_rise.ogg"}));
        show.s.h.advance(2.1);
        EXPECT_EQ(character->getPositionY(), 238);
    }
}

TEST(GachaShow, ASkipAtAnyMomentLandsOnTheFullDisplayAndNothingLateFollows) {
    struct Case {
        int number;
        double at;
    };
    for (const Case& c : {Case{1, 2.0}, Case{1, 2.6}, Case{1, 4.2}, Case{1, 4.5}, Case{3, 4.5}, Case{3, 6.5},
                          Case{4, 4.5}, Case{4, 6.0}, Case{4, 8.5}}) {
        const std::string label = std::to_string(c.number) + " at " + std::to_string(c.at);
        Show show("#番号:[" + std::to_string(c.number) + ":1]", false);
        show.s.h.advance(c.at);
        ASSERT_TRUE(show.window->revealRunning) << label;
        show.tapWindow();
        show.s.h.takeSounds();
        ASSERT_NE(show.shownPiece(), nullptr) << label;
        EXPECT_EQ(show.shownPiece()->getTag(), c.number) << label;
        EXPECT_EQ(flagsOf(*show.window), (Flags{false, true, true})) << label;
        show.s.h.advance(8);
        EXPECT_EQ(show.s.h.takeSounds(), Sounds{}) << label;
        EXPECT_EQ(show.shownPiece()->getTag(), c.number) << label;
        EXPECT_EQ(show.shownPiece()->getPositionY(), 238) << label;
    }
}

TEST(GachaShow, BannerLabelsTellWhatTheDrawBrought) {
    // A ten-draw of a piece not yet owned, skipped through: each copy tells the count it reached.
    Show show("#番号:[2:1]", true);
    ASSERT_NE(show.window, nullptr);
    EXPECT_EQ(show.s.ownedQty(2), 10);
    show.s.h.advance(2.0);
    std::vector<std::string> banners;
    std::vector<pf::Color4B> colours;
    for (int i = 0; i < 10; ++i) {
        show.tapWindow();  // skip the reveal
        pf::Label* banner = show.bannerLabel();
        banners.push_back(banner ? banner->getString() : "");
        colours.push_back(banner ? banner->getTextColor() : pf::Color4B());
        show.tapWindow();  // next piece
    }
    EXPECT_EQ(banners, (Sounds{"NEW", "LEVEL UP", "LEVEL UP", "LEVEL UP", "5 BONUS", "LEVEL UP", "LEVEL UP", "LEVEL UP",
                               "LEVEL UP", "10 BONUS"}));
    EXPECT_EQ(colours[0], pf::Color4B(217, 164, 143, 255));
    EXPECT_EQ(colours[1], pf::Color4B(254, 125, 6, 255));
    EXPECT_EQ(colours[4], pf::Color4B(239, 34, 13, 255));
}

TEST(GachaShow, MoneyPiecesShowAtHalfSizeAndTheirNotice) {
    Show show("#番号:[1:1]", false);
    GC::MONEY_UNIT_STR = "G";
    // Drawn again once capped: the second draw gives money.
    show.s.game().equips.clear();
    CF::setEquipQty(1, 99);
    show.window->resultList.clear();
    show.window->resultIndex = 0;
    ASSERT_TRUE(show.window->choiceGacha(false));
    show.s.h.advance(2.0);
    show.tapWindow();
    ASSERT_NE(show.shownPiece(), nullptr);
    EXPECT_EQ(show.shownPiece()->getTag(), 0);
    EXPECT_EQ(show.shownPiece()->getScaleX(), 5);
    ASSERT_NE(show.bannerLabel(), nullptr);
    EXPECT_EQ(show.bannerLabel()->getString(), "MAX ▶ G");
    // Its picture (no money picture is set) is the fallback character with the unit.
    EXPECT_NE(show.s.h.findLabel("G", show.window->effectLayer), nullptr);

    show.window->popUpResultDetailWindow(0);
    pf::Node* notice = show.window->getChildByTag(GachaWindow::Tags::CONFIRM);
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(show.s.h.findLabel("持有数目超出上限\n\n 因此改为500000G。", notice), nullptr);
    show.s.h.advance(0.1);  // the button bar unfolds
    ASSERT_TRUE(show.s.h.tap({160, 122}));
    EXPECT_EQ(show.window->getChildByTag(GachaWindow::Tags::CONFIRM), nullptr);
    GC::MONEY_UNIT_STR = "";
}

// The counts the equipment window lists for piece 1.
std::vector<int> shownQty(pf::Node& details) {
    std::vector<int> counts;
    for (const auto& entry : dynamic_cast<EquipWindow&>(details).list)
        if (entry.no == 1) counts.push_back(entry.qty);
    return counts;
}

TEST(GachaShow, TheTenDrawRowAndItsSummary) {
    Show show("#番号:[1:1]", true);
    GachaWindow* w = show.window;
    ASSERT_NE(w, nullptr);
    show.s.h.advance(2.0);
    for (int i = 0; i < 10; ++i) {
        show.tapWindow();
        EXPECT_EQ(flagsOf(*w), (Flags{false, true, false})) << i;
        if (i == 3) {
            // The fourth copy's details show the count it reached; the game keeps its own.
            ASSERT_TRUE(show.s.h.tap({160, 300}));
            pf::Node* details = nullptr;
            for (pf::Node* child : w->getChildren())
                if (dynamic_cast<EquipWindow*>(child)) details = child;
            ASSERT_NE(dynamic_cast<EquipWindow*>(details), nullptr);
            EXPECT_EQ(shownQty(*details), std::vector<int>{4});
            EXPECT_EQ(show.s.ownedQty(1), 10);
            details->removeFromParent();
        }
        show.tapWindow();
    }
    EXPECT_TRUE(w->summaryShown);
    EXPECT_EQ(flagsOf(*w), (Flags{false, true, true}));
    std::vector<pf::MenuItem*> row;
    for (pf::Node* child : w->contentLayer->getChildren())
        if (auto* menu = dynamic_cast<pf::Menu*>(child)) row.push_back(dynamic_cast<pf::MenuItem*>(menu->getChildren()[0]));
    ASSERT_EQ(row.size(), 10u);
    EXPECT_EQ(row[0]->getPosition(), pf::Vec2(16, 213));
    EXPECT_EQ(row[1]->getPosition(), pf::Vec2(48, 216));
    EXPECT_EQ(row[9]->getPosition(), pf::Vec2(304, 213));
    EXPECT_EQ(row[1]->getScaleX(), 2);

    // The fourth piece's details: the equipment window over the gacha; the counts stay.
    ASSERT_TRUE(show.s.h.tapNode(row[3]));
    EXPECT_EQ(show.s.ownedQty(1), 10);
    pf::Node* details = nullptr;
    for (pf::Node* child : w->getChildren())
        if (dynamic_cast<EquipWindow*>(child)) details = child;
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->getLocalZOrder(), 106);
    // It lists only that piece; after the last reveal no later copy is left out of its count.
    EXPECT_EQ(shownQty(*details), std::vector<int>{10});
    dynamic_cast<EquipWindow*>(details)->exitWindow();
    // The OK still ends the show.
    ASSERT_TRUE(show.s.h.tapLabel("ＯＫ"));
    EXPECT_NE(show.s.window(), w);
}

TEST(GachaShow, ABestPieceAboveFiveShowsTheMascotsSilhouetteWhichVanishesOrLeaps) {
    std::vector<bool> leaps;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        Show show("#番号:[4:1]", true);
        pf::Random::seed(seed);
        show.s.h.advance(2.45);
        auto* silhouette = dynamic_cast<SheetAnimation*>(show.window->effectLayer->getChildByTag(GachaWindow::Tags::MASCOT));
        ASSERT_NE(silhouette, nullptr);
        EXPECT_EQ(silhouette->getColor(), pf::Color3B(0, 0, 0));
        show.s.h.advance(1.0);  // past the middle step at 1.4 s
        auto* after = dynamic_cast<SheetAnimation*>(show.window->effectLayer->getChildByTag(GachaWindow::Tags::MASCOT));
        leaps.push_back(after != nullptr);
        if (after) {
            EXPECT_EQ(after->fileName, sysfile::kGachaJumpSheet);
            EXPECT_EQ(after->playOrder.front(), 27);
        }
    }
    EXPECT_NE(std::count(leaps.begin(), leaps.end(), true), 0);
    EXPECT_NE(std::count(leaps.begin(), leaps.end(), false), 0);
}

TEST(GachaShow, APieceWithoutPictureShowsTheFallbackCharacter) {
    Show show("#番号:[3:1]", false);
    GC::MONEY_UNIT_STR = "G";
    CEvent* dummy = show.window->createDummy();
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->getOpacity(), 0);
    EXPECT_EQ(dummy->fileName, sysfile::kNowLoadingPicture);
    EXPECT_NE(show.s.h.findLabel("G", dummy), nullptr);
    EXPECT_EQ(show.window->createResultChara(10), nullptr);
    EXPECT_EQ(show.window->createResultChara(-1), nullptr);
    GC::MONEY_UNIT_STR = "";
}

// ---- drawn ----

TEST(GachaShowDrawing, ARevealAndATenDrawSummary) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    GachaScene s(gachaRow(1, "5", "#レア度:[6:50],[4:50]"), gachatest::kPieces, 100);
    drawing.attach();
    GachaWindow* w = s.open();
    ASSERT_NE(w, nullptr);
    pf::Random::seed(11);
    w->doGacha(true);
    s.h.advance(2.0);
    s.h.tap({300, 200});
    s.h.advance(0.5);
    const pf::Image reveal = drawing.capture("gacha_reveal.png");
    // The piece stands lit in the middle, above the bright background.
    EXPECT_GE(fixtures::pixelAt(reveal, 160, 100).a, 200);
    for (int i = 0; i < 10; ++i) {
        s.h.tap({300, 200});
        s.h.tap({300, 200});
    }
    s.h.advance(0.5);
    ASSERT_TRUE(w->summaryShown);
    const pf::Image summary = drawing.capture("gacha_summary.png");
    // The OK panel is dark, its label light.
    const pf::Color4B panel = fixtures::pixelAt(summary, 100, 70);
    EXPECT_LE(panel.r, 60);
}

}  // namespace
