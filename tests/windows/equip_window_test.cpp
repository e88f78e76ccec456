// The equipment window: the list and its counter, the shelf's layout and cells, the detail panel,
// equipping with the HP rule and the looks, and the carousel's snaps, taps and roll sound.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/GC.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Clipping.h"
#include "platform/graphics/Label.h"
#include "platform/input/MenuItem.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/CTableView.h"
#include "toolkit/Gauges.h"
#include "windows/EquipWindow.h"

using testenv::WindowHarness;
using Nos = std::vector<int>;
using DetailTags = EquipWindow::DetailTags;
using CellTags = EquipWindow::CellTags;

namespace {

// Sending touches through the dispatcher directly lets a test split began, moved, ended and
// cancelled apart, and place its own frames or ticks between them.
pf::EventDispatcher& dispatcher() { return pf::Director::instance().getEventDispatcher(); }

// Content pieces: rarity 1 numbers 7 and 3, rarity 0 number 9, one hidden from the leader (5),
// one beyond the game's extra level (6) and one of NULL columns (11).
constexpr const char* kPieces =
    "INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare, gacha, file_source, hp,"
    " atk, def, special, description) VALUES"
    " (7, '1', 0, '铁剑', 1, 1, 'hero.png', 0, 8, 0, '', '铁匠打的剑。'),"
    " (3, '1', 0, '木剑', 1, 1, 'hero.png', 0, 3, -2, '', '练习用的木剑。'),"
    " (9, '1', 0, '布衣', 0, 1, 'hero.png', 10, 0, 1, '', '普通的衣服。'),"
    " (5, '2', 0, '魔杖', 2, 1, 'hero.png', 0, 6, 0, '', ''),"
    " (6, '1', 2, '勇者之剑', 5, 0, 'hero.png', 50, 30, 10, '', '传说中的剑。'),"
    " (11, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);";

::STRUCT_EQUIP_DATA owned(int no, int rare, float hp = 0, int extraLevel = 0, const std::string& name = "装备") {
    ::STRUCT_EQUIP_DATA piece;
    // `no` is what the tests look a piece up by. Zero is left to the spacers, so owned pieces are
    // numbered from 1.
    piece.no = no;
    piece.qty = 1;
    piece.rare = rare;
    piece.hp = hp;
    piece.name = name;
    // The picture EquipScene copies into the fixture. A test naming another file has to copy it
    // too, or the piece has no picture.
    piece.file_source = "hero.png";
    // Character 1 is the leader in these scenes, matching the '1' in the content rows. A piece
    // meant to be hidden overrides this with another number.
    piece.visible_character_nos = {1};
    piece.extra_level = extraLevel;
    return piece;
}

// Keeps the order of the list, so one comparison checks both its members and its sorting. Spacers
// come out as 0.
Nos numbersOf(const std::vector<EquipWindow::STRUCT_EQUIP_DATA>& list) {
    Nos nos;
    for (const auto& entry : list) nos.push_back(entry.no);
    return nos;
}

// The field with the content pieces, the leader (24 of 24 HP unless told) and the window.
struct EquipScene {
    // Holds the game, the fixture and the field. The two pointers below are plain and own nothing;
    // `field` is set by the constructor, `window` stays null until open().
    WindowHarness h;
    Dungeon* field = nullptr;
    EquipWindow* window = nullptr;

    // Everything the field and the window read is put in place before enter(). Null `rows` leaves
    // the content without added pieces, so the list comes from `pieces` alone. Tests may still
    // change the game between construction and open(), as the window builds its list when it
    // opens.
    explicit EquipScene(const std::vector<::STRUCT_EQUIP_DATA>& pieces = {}, const char* rows = kPieces) {
        if (rows) h.fixture().addRows(rows);
        h.fixture().copySampleFile("image/hero.png");
        const std::string sounds = h.fixture().content().packageDir() + "SYSTEM/sound/";
        // The equip and unequip sounds are made from decision.mp3 under the two names the window
        // plays, so that the tests can tell them apart by name.
        for (const char* name : {"equip.mp3", "unequip.mp3"}) {
            std::filesystem::copy_file(sounds + "decision.mp3", sounds + name,
                                       std::filesystem::copy_options::overwrite_existing);
        }
        h.game().equips = pieces;
        // A full 24 of 24 is the base for the HP sums below: a level 1 piece with a bonus of 10
        // raises the maximum by 15, to 39.
        h.game().characters.front().max_hp = 24;
        h.game().characters.front().current_hp = 24;
        field = h.enter();
    }
    // Returns null if the menu bar gave no window or one of another type, so callers assert on it.
    // The sounds of opening are thrown away here, and a later takeSounds() holds only what the
    // test itself caused.
    EquipWindow* open() {
        window = dynamic_cast<EquipWindow*>(h.openFromMenuBar(GC::MenuType::EQUIP));
        h.takeSounds();
        return window;
    }
    STRUCT_CHARACTER_DATA& leader() { return h.game().characters.front(); }
    // Searches afresh on each call and returns null when the tag is absent, as the level is for a
    // piece not owned. The window must be open.
    pf::Node* detail(int tag) const { return window->getChildByTag(EquipWindow::Tags::DETAIL)->getChildByTag(tag); }
    // The cast is used unchecked, so the tag must belong to a label that is present; for a part
    // that may be absent, use detail() instead.
    std::string detailText(int tag) const { return dynamic_cast<pf::Label*>(detail(tag))->getString(); }
    // Brings a piece to the spot without a glide. The selection and the table's offset are
    // separate state, so both are set to the same index, and a tick of no elapsed time then lets
    // the window bring its cells in line.
    void show(long index) {
        window->updateContent(index);
        window->tableView->setContentOffset(window->getContentOffsetFromIdx(index));
        window->tick(0);
    }
    // The index counts the leading spacers, so at width 320 the first piece is at 2, not 0. A
    // piece not in the list gives -1, which must not be passed on to show().
    long indexOf(int no) const {
        for (size_t i = 0; i < window->list.size(); ++i)
            if (window->list[i].no == no) return long(i);
        return -1;
    }
    // Falls as the shelf moves left: -40 with index 2 in the spot at width 320, then 80 less for
    // each further piece, so index 4 is at -200.
    float offsetX() const { return window->tableView->getContentOffset().x; }
};

}  // namespace

// ---- the list ----

struct ListCase {
    // `all` and `restriction` go to setData as they are. The restriction is a comma-separated
    // string of numbers, and `nos` is the expected list in order, without spacers.
    const char* name;
    bool all;
    const char* restriction;
    Nos nos;
};

// Rarity sorts first: 9 and 20 have rarity 0, 3 and 7 have rarity 1, giving 9, 20, 3, 7. Without
// "show all", 5 drops out as hidden from the leader, 6 for its extra level and 11 for its NULL
// visibility. The restriction "5,7,3" gives 3, 5: it keeps the sorting rather than its own order,
// lets the hidden piece through because it is owned, and drops 7, which is not.
TEST(EquipWindowTest, TheListFollowsOwnershipVisibilityRestrictionAndSortsByRarityThenNumber) {
    // Owned: 3 (also in the content), 5 hidden from the leader, 20 of the game only.
    auto hidden = owned(5, 2);
    // Visible to character 2 only, though owned: this separates the visibility rule from the
    // ownership rule.
    hidden.visible_character_nos = {2};
    EquipScene s({owned(3, 1), hidden, owned(20, 0)});
    ASSERT_NE(s.field, nullptr);
    const std::vector<ListCase> cases = {
        {"shown to the leader", false, "", {9, 20, 3, 7}},
        {"show all", true, "", {9, 11, 20, 3, 7, 5, 6}},
        {"restricted to owned numbers", false, "5,7,3", {3, 5}},
        {"restricted to a number not owned", false, "7", {}},
        {"restricted to letters", false, "abc", {}},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with three blank entries, so the comparison fails if setData appends to the list
        // instead of replacing it.
        std::vector<EquipWindow::STRUCT_EQUIP_DATA> list(3);
        EquipWindow::setData(list, c.all, c.restriction);
        EXPECT_EQ(numbersOf(list), c.nos);
        // Checked in both directions: content pieces that the game does not hold must come out as
        // not owned.
        for (const auto& entry : list) EXPECT_EQ(entry.owned, entry.no == 3 || entry.no == 5 || entry.no == 20);
    }
    std::vector<EquipWindow::STRUCT_EQUIP_DATA> list;
    EquipWindow::setData(list, true);
    // Asserted rather than expected, because the next line indexes into the list.
    ASSERT_EQ(list.size(), 7u);
    const auto& empty = list[1];  // the row of NULL columns keeps the defaults
    // Its NULL rarity counts as 0, which puts 11 between 9 and 20 in the sorted list.
    EXPECT_EQ(empty.no, 11);
    EXPECT_TRUE(empty.name.empty());
    EXPECT_TRUE(empty.visible_character_nos.empty());
    EXPECT_EQ(empty.qty, 0);
}

// With the content out of reach, the window must still open on the pieces the game itself holds.
TEST(EquipWindowTest, ADatabaseThatDoesNotOpenListsTheOwnedPiecesOnly) {
    EquipScene s({owned(3, 1), owned(20, 0)});
    ASSERT_NE(s.field, nullptr);
    // Overwrites the database file with 8192 bytes that are no database. The stream is a temporary
    // and closes at the end of the statement, so the bytes are on disk before setData reads them.
    std::ofstream(s.h.fixture().content().saveDbPath(), std::ios::binary) << std::string(8192, '\x07');
    std::vector<EquipWindow::STRUCT_EQUIP_DATA> list;
    EquipWindow::setData(list, false);
    EXPECT_EQ(numbersOf(list), (Nos{20, 3}));
    ASSERT_NE(s.open(), nullptr);
    // setData returns the bare pieces; the window adds two spacers on each side, which is why the
    // same two pieces sit at indexes 2 and 3 here.
    EXPECT_EQ(numbersOf(s.window->list), (Nos{0, 0, 20, 3, 0, 0}));
}

TEST(EquipWindowTest, SpacersSnapOffsetsAndTheSpotFollowTheWidth) {
    struct Case {
        // Cells are 80 wide and the spot is centred: (320 - 80) / 2 = 120 and (480 - 80) / 2 =
        // 200. The first piece starts at 2 x 80 = 160 or 3 x 80 = 240, so both widths need the
        // same offset of -40 to bring it into the spot.
        float width;
        int spacers;
        float spotX;
    };
    for (const Case& c : {Case{320, 2, 120}, Case{480, 3, 200}}) {
        SCOPED_TRACE(c.width);
        EquipScene s({owned(3, 1)});
        ASSERT_NE(s.field, nullptr);
        // Must come before create(), since the window takes its spacers and its spot from the
        // design width.
        pf::Director::instance().setDesignResolution({c.width, 480}, pf::ResolutionPolicy::ShowAll);
        // The window is given no parent here, so the RefPtr is what keeps it alive during the
        // checks.
        pf::RefPtr<EquipWindow> window(EquipWindow::create(false));
        ASSERT_NE(window.get(), nullptr);
        EXPECT_EQ(window->spacerCount, c.spacers);
        EXPECT_EQ(window->list.size(), size_t(3 + 2 * c.spacers));  // 9, 3, 7 between the spacers
        EXPECT_EQ(window->currentIndex, c.spacers);
        EXPECT_EQ(window->tableView->getContentOffset(), pf::Vec2(-40, 0)) << "the first piece in the spot";
        // Two pieces further on is 160 more to the left: -40 - 160 = -200.
        EXPECT_EQ(window->getContentOffsetFromIdx(c.spacers + 2), pf::Vec2(-200, 0));
        // The spot is 137 high and ends 50 below the top, so it covers y 293 to 430. Taps at y 330
        // land in it, those at y 200 below it.
        EXPECT_EQ(window->equipSpotRect, pf::Rect(c.spotX, 480 - 50 - 137, 80, 137));
        // The held cells: the centre one is the first piece.
        EXPECT_EQ(window->tableView->getCells().at(size_t(c.spacers))->getIdx(), c.spacers);
        // The director is shared by the whole test program, so the usual width has to be put back
        // for the scenes that follow.
        pf::Director::instance().setDesignResolution({320, 480}, pf::ResolutionPolicy::ShowAll);
    }
}

struct CounterCase {
    const char* name;
    std::vector<::STRUCT_EQUIP_DATA> owned;
    const char* rows;
    // Owned and total, joined by a full-width slash. Owned EX pieces count on the left but not on
    // the right as long as there are normal pieces: two normal and one EX owned of two normal
    // gives 3／2.
    std::string counter;
    std::string extra;  // empty: none
    // Colour of the whole label, while `ownedGold` is the colour of its first character, the owned
    // number.
    bool allGold;
    bool ownedGold;
};

// EX pieces that come on top of normal ones appear as a separate "(+2)". With only EX pieces in
// the list they make up the total themselves, so the counter reads 0／2 and the addition is gone.
TEST(EquipWindowTest, TheCollectionCounter) {
    constexpr const char* kTwoExPieces =
        "INSERT INTO table_equip (no, visible_character_nos, extra_level, name, rare) VALUES"
        " (31, '1', 1, 'EX1', 3), (32, '1', 1, 'EX2', 3);";
    const std::vector<CounterCase> cases = {
        {"normal pieces owned, EX pieces listed", {owned(1, 0), owned(2, 0)}, kTwoExPieces, "2／2", "(+2)", false, false},
        {"an EX piece owned as well", {owned(1, 0), owned(2, 0), owned(31, 3, 0, 1)}, kTwoExPieces, "3／2", "(+2)", false,
         true},
        {"no EX pieces", {owned(1, 0), owned(2, 0)}, nullptr, "2／2", "", false, false},
        {"an empty list", {}, nullptr, "0／0", "", true, false},
        {"only EX pieces", {}, kTwoExPieces, "0／2", "", true, false},
    };
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.name);
        EquipScene s(c.owned, c.rows);
        // Has to be set before open(): the EX rows have an extra level of 1 and are listed only
        // once the game's level reaches it.
        s.h.game().extra_level = 1;
        ASSERT_NE(s.open(), nullptr);
        pf::Node* bar = s.window->getChildByTag(EquipWindow::Tags::TOP_BAR);
        // The search is limited to the top bar, so equal text elsewhere in the window cannot
        // satisfy it.
        pf::Label* counter = s.h.findLabel(c.counter, bar);
        ASSERT_NE(counter, nullptr);
        // Comparing two truth values also fails when the gold appears in a case that should not
        // have it.
        EXPECT_EQ(counter->getColor() == pf::Color3B(227, 168, 85), c.allGold);
        EXPECT_EQ(counter->getLetter(0)->getColor() == pf::Color3B(227, 168, 85), c.ownedGold);
        if (!c.extra.empty()) EXPECT_NE(s.h.findLabel(c.extra, bar), nullptr);
        // "(+2)" is the one addition used in the cases, so looking for it also proves its absence
        // where none is expected.
        EXPECT_EQ(s.h.findLabel("(+2)", bar) != nullptr, !c.extra.empty());
    }
}

// The restricted window comes first on purpose. The unrestricted one clears the mark in the game,
// after which there would be nothing left to show that the restricted one leaves it alone.
TEST(EquipWindowTest, ARestrictedWindowShowsNoCounterAndClearsNoNewMark) {
    auto piece = owned(3, 1);
    piece.unread = true;
    EquipScene s({piece}, nullptr);
    ASSERT_NE(s.field, nullptr);
    pf::RefPtr<EquipWindow> window(EquipWindow::create(false, "3"));
    ASSERT_NE(window.get(), nullptr);
    EXPECT_EQ(numbersOf(window->list), (Nos{0, 0, 3, 0, 0}));
    EXPECT_EQ(s.h.labelTexts(window->getChildByTag(EquipWindow::Tags::TOP_BAR)).size(), 1u) << "the caption alone";
    EXPECT_TRUE(s.h.game().equips.front().unread);
    window->removeFromParent();

    ASSERT_NE(s.open(), nullptr);
    EXPECT_FALSE(s.h.game().equips.front().unread) << "an unrestricted window clears it";
    // The list holds copies of the game's pieces, so the cell can still show the mark after the
    // game's own record has been cleared.
    EXPECT_TRUE(s.window->list[size_t(s.indexOf(3))].unread) << "its own copy keeps the mark";
}

// ---- cells and detail ----

TEST(EquipWindowTest, CellsShowOwnershipMarksAndSpacersStayEmpty) {
    // With two leading spacers the list runs 9, 3, 7 from index 2: piece 9 is owned, new and worn,
    // and its neighbour 3 comes from the content and is not owned.
    auto worn = owned(9, 0);
    worn.unread = true;
    EquipScene s({worn});
    s.leader().equip_no = 9;
    ASSERT_NE(s.open(), nullptr);
    // The sizes and marks of the cells are read only after a tick has brought them up to date.
    s.window->tick(0);
    pf::TableViewCell* spacer = s.window->tableView->cellAtIndex(0);
    pf::TableViewCell* first = s.window->tableView->cellAtIndex(2);
    pf::TableViewCell* second = s.window->tableView->cellAtIndex(3);
    // The table holds cells only for part of the list, so each pointer is checked before use.
    ASSERT_TRUE(spacer && first && second);
    EXPECT_FALSE(spacer->isVisible());
    auto* sprite = dynamic_cast<CEvent*>(first->getChildByTag(CellTags::SPRITE));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getColor(), pf::Color3B::white());
    EXPECT_TRUE(first->getChildByTag(CellTags::NEW_MARK)->isVisible());
    EXPECT_TRUE(first->getChildByTag(CellTags::EQUIPPED_MARK)->isVisible());
    EXPECT_FALSE(first->getChildByTag(CellTags::LOOK_MARK)->isVisible());
    EXPECT_FLOAT_EQ(sprite->getScaleX(), 6) << "the middle cell is the largest";
    // A piece that is not owned is drawn as a black silhouette of its picture.
    EXPECT_EQ(dynamic_cast<CEvent*>(second->getChildByTag(CellTags::SPRITE))->getColor(), pf::Color3B::black());
    EXPECT_FLOAT_EQ(second->getChildByTag(CellTags::SPRITE)->getScaleX(), 4);
    EXPECT_FLOAT_EQ(second->getChildByTag(CellTags::RARITY)->getScaleX(), 1);
}

// Cells are reused as the shelf moves, so a picture left from the previous piece could show up on
// one that has none.
TEST(EquipWindowTest, APieceWithoutAPictureShowsNoneInANewCellOrAReusedOne) {
    std::vector<::STRUCT_EQUIP_DATA> pieces;
    for (int no = 1; no <= 8; ++no) pieces.push_back(owned(no, 0));
    // Pieces 1 and 7. The file is not copied into the fixture, so its picture cannot be loaded.
    pieces[0].file_source = pieces[6].file_source = "nothing.png";
    EquipScene s(pieces, nullptr);
    ASSERT_NE(s.open(), nullptr);
    // Indexes 2, 5 and 8 are pieces 1, 4 and 7: first a missing picture in a fresh cell, then the
    // shelf moves on, and piece 7 arrives in cells that have shown hero.png.
    for (long index : {2L, 5L, 8L}) {
        SCOPED_TRACE(index);
        s.show(index);
        for (pf::TableViewCell* cell : s.window->tableView->getCells()) {
            const auto& entry = s.window->list[size_t(cell->getIdx())];
            // Spacers carry no piece and are left out of the check.
            if (entry.no == 0) continue;
            const pf::Node* sprite = cell->getChildByTag(CellTags::SPRITE);
            // A missing sprite and a hidden one are both accepted as "no picture".
            EXPECT_EQ(sprite && sprite->isVisible(), entry.file_source == "hero.png") << "piece " << entry.no;
        }
    }
}

TEST(EquipWindowTest, TheDetailOfPiecesOwnedAndNotOwned) {
    auto sword = owned(3, 1, 0, 0, "木剑");
    sword.atk = 3;
    sword.def = -2;
    // The quantity is the level shown: two of the piece read as Lv.2 and double its values.
    sword.qty = 2;
    sword.description = "练习用的木剑。";
    EquipScene s({sword});
    // Raises the game to the extra level of piece 6. Otherwise 6 would not be listed and
    // indexOf(6) would give -1.
    s.h.game().extra_level = 2;
    ASSERT_NE(s.open(), nullptr);

    s.show(s.indexOf(3));
    EXPECT_EQ(s.detailText(DetailTags::NAME), "木剑");
    EXPECT_EQ(s.detailText(DetailTags::LEVEL), "  Lv.2");
    // calcEquipValue: base x (1 + 0.5 x level) + level / 5.
    auto* attack = s.detail(DetailTags::ATTACK);
    // The value is spelled out in child labels, one per character: the sign, then the digits under
    // the tags that follow. At level 2 an attack of 3 becomes 3 x (1 + 0.5 x 2) = 6.
    EXPECT_EQ(dynamic_cast<pf::Label*>(attack->getChildByTag(8))->getString(), "＋");
    EXPECT_EQ(dynamic_cast<pf::Label*>(attack->getChildByTag(9))->getString(), "6");
    auto* defence = s.detail(DetailTags::DEFENCE);
    // -2 x 2 = -4 puts its minus sign at tag 9 and the digit at tag 10, one place further than for
    // the attack.
    EXPECT_EQ(dynamic_cast<pf::Label*>(defence->getChildByTag(9))->getString(), "-");
    EXPECT_EQ(dynamic_cast<pf::Label*>(defence->getChildByTag(10))->getString(), "4");
    EXPECT_EQ(defence->getChildByTag(9)->getColor(), pf::Color3B(198, 106, 106));
    EXPECT_EQ(s.detailText(DetailTags::DESCRIPTION), "练习用的木剑。");
    EXPECT_FALSE(s.detail(DetailTags::WATERMARK)->isVisible());

    s.show(s.indexOf(6));  // EX, not owned
    EXPECT_EQ(s.detailText(DetailTags::NAME), "？？？？");
    // The level is missing altogether here, not just blank, so it is looked up as a node and not
    // through detailText().
    EXPECT_EQ(s.detail(DetailTags::LEVEL), nullptr);
    EXPECT_EQ(dynamic_cast<pf::Label*>(s.detail(DetailTags::ATTACK)->getChildByTag(9))->getString(), "?");
    EXPECT_EQ(s.detailText(DetailTags::DESCRIPTION), "？？？？？？？？");
    EXPECT_TRUE(s.detail(DetailTags::WATERMARK)->isVisible());
    EXPECT_EQ(s.detail(DetailTags::ATTACK)->getColor(), pf::Color3B(34, 34, 34));
}

TEST(EquipWindowTest, TheLifeGaugeAddsThePiecesHeartsUpToItsCapAndOddBonusesDoNotBreakIt) {
    // The values cover no bonus, an ordinary one, one beyond the cap, one that takes the maximum
    // below zero, and two far outside the range of an int.
    for (float bonus : {0.f, 16.f, 2000.f, -100.f, 1e30f, -1e30f}) {
        SCOPED_TRACE(bonus);
        EquipScene s({owned(3, 1, bonus)});
        ASSERT_NE(s.open(), nullptr);
        s.show(s.indexOf(3));
        pf::Node* gauge = s.detail(DetailTags::LIFE);
        ASSERT_NE(gauge, nullptr);
        // A piece of level 1 adds its bonus and half of it again.
        const int max = int(std::clamp(24 + bonus * 1.5f, -2e9f, 800.f));
        // A bonus of 16 gives 24 + 24 = 48, 2000 gives 3024 and is cut to 800, and -1e30 stops at
        // -2e9, which still fits an int. The expected gauge is built by the same function from
        // that maximum, so only the window's sum is under test.
        pf::RefPtr<pf::ColorLayer> expected(
            CF::createLifeLayer(24, max, {255, 40, 23, 255}, {255, 244, 100, 255}, pf::Size()));
        EXPECT_EQ(CF::getLifeLayerChildren(gauge).size(), CF::getLifeLayerChildren(expected.get()).size());
        EXPECT_EQ(gauge->getContentSize(), expected->getContentSize());
    }
}

// ---- equipping ----

TEST(EquipWindowTest, TheHpRuleOverEquipsAndDetaches) {
    // 20 of 24 HP wearing piece 1; at level 1 piece 2 takes the maximum to 18, piece 3 to 39.
    EquipScene s({owned(1, 0), owned(2, 0, -4), owned(3, 0, 10)});
    // The leader starts with 20 HP, which is below the maximum, so a change that refilled or
    // scaled the HP would show up.
    s.leader().equip_no = 1;
    s.leader().current_hp = 20;
    ASSERT_NE(s.open(), nullptr);
    EquipWindow& w = *s.window;
    struct Step {
        int piece;  // 0: detach
        float hp;
    };
    // Each expected value is the smaller of 20 and the new maximum. Piece 2 cuts 20 to 18 (24 - 4
    // x 1.5), and leaving it brings the 20 back, so trying pieces on costs no HP. Piece 3 raises
    // the maximum to 39 without healing.
    for (const Step& step : {Step{2, 18}, Step{1, 20}, Step{3, 20}, Step{0, 20}, Step{2, 18}, Step{3, 20}}) {
        SCOPED_TRACE(step.piece);
        if (step.piece == 0) {
            w.doDetach();
        } else {
            // doEquip() takes the piece that is selected, so the piece has to be shown first.
            s.show(s.indexOf(step.piece));
            w.doEquip();
        }
        EXPECT_EQ(s.leader().equip_no, step.piece);
        // The window keeps its own copy of the worn number, which must agree with the leader's
        // record after each change.
        EXPECT_EQ(w.equippedNo, step.piece);
        EXPECT_FLOAT_EQ(s.leader().current_hp, step.hp);
    }
}

// One tap on the spot takes the worn piece off and the next puts it on again, because the piece
// stays selected in between.
TEST(EquipWindowTest, TheSpotTogglesTheWornPieceAndTheIconsFollow) {
    EquipScene s({owned(9, 0), owned(3, 1)});
    s.leader().equip_no = 9;
    ASSERT_NE(s.open(), nullptr);
    EquipWindow& w = *s.window;
    s.show(s.indexOf(9));
    EXPECT_FALSE(w.equipIcon.button->isEnabled());
    EXPECT_TRUE(w.detachIcon.button->isEnabled());
    EXPECT_EQ(w.equipIcon.icon->getColor(), pf::Color3B(128, 128, 128));

    ASSERT_TRUE(s.h.tap({160, 330}));  // the spot
    EXPECT_EQ(s.leader().equip_no, 0);
    // takeSounds() also empties the record, so the next check hears the second tap only.
    EXPECT_EQ(s.h.takeSounds(), (std::vector<std::string>{"unequip.ogg"}));
    EXPECT_TRUE(w.equipIcon.button->isEnabled());
    EXPECT_FALSE(w.detachIcon.button->isEnabled());
    ASSERT_TRUE(s.h.tap({160, 330}));
    EXPECT_EQ(s.leader().equip_no, 9);
    EXPECT_EQ(s.h.takeSounds(), (std::vector<std::string>{"equip.ogg"}));

    // Not owned: neither the spot nor the equip icon does anything.
    s.show(s.indexOf(7));
    EXPECT_FALSE(w.equipIcon.button->isEnabled());
    // The tap itself is delivered; it is the piece not being owned that leaves the worn number at
    // 9.
    ASSERT_TRUE(s.h.tap({160, 330}));
    EXPECT_EQ(s.leader().equip_no, 9);
}

TEST(EquipWindowTest, LooksAreSetApartFromTheEquipmentAndTheFieldRedrawsThePlayer) {
    auto looks = owned(3, 1);
    // A picture other than hero.png, so that the field's player shows whether the look was
    // applied.
    looks.file_source = "gem.png";
    EquipScene s({owned(9, 0), looks});
    s.h.fixture().copySampleFile("image/gem.png");
    s.leader().equip_no = 9;
    ASSERT_NE(s.field, nullptr);
    s.field->isEquipVisible = true;
    ASSERT_NE(s.open(), nullptr);
    EquipWindow& w = *s.window;

    // Slot 3 of the bar holds the look icon, and tapping it switches the mode.
    ASSERT_TRUE(s.h.tapBarSlot(3));
    EXPECT_TRUE(w.lookMode);
    EXPECT_EQ(s.h.takeSounds(), (std::vector<std::string>{"decision.ogg"}));
    auto* veil = dynamic_cast<pf::ClippingNode*>(w.getChildByTag(EquipWindow::Tags::LOOK_VEIL));
    ASSERT_NE(veil, nullptr);
    // Inverted, the node draws outside its stencil, so the veil covers the window but leaves the
    // spot clear.
    EXPECT_TRUE(veil->isInverted());
    s.show(s.indexOf(3));
    w.doEquip();
    // In look mode the same doEquip() writes `visual_equip_no` in place of `equip_no`.
    EXPECT_EQ(s.leader().visual_equip_no, 3);
    EXPECT_EQ(s.leader().equip_no, 9) << "looks leave the equipment alone";
    EXPECT_EQ(s.field->player->fileName, "gem.png") << "reported to the field at once";
    EXPECT_TRUE(s.detail(DetailTags::LOOK_TEXT)->isVisible());
    EXPECT_EQ(w.getChildByTag(EquipWindow::Tags::EQUIP_SPOT)->getColor(), pf::Color3B(0, 255, 0));
    // The marks on the cells follow at the next tick, not within doEquip().
    w.tick(0);
    pf::TableViewCell* cell = w.tableView->cellAtIndex(s.indexOf(3));
    EXPECT_TRUE(cell->getChildByTag(CellTags::LOOK_MARK)->isVisible());
    EXPECT_TRUE(w.tableView->cellAtIndex(s.indexOf(9))->getChildByTag(CellTags::EQUIPPED_MARK)->isVisible());

    // Still in look mode, so this clears the look only; the same call after changeVisualMode()
    // takes off the equipment.
    w.doDetach();
    EXPECT_EQ(s.leader().visual_equip_no, 0);
    EXPECT_EQ(s.leader().equip_no, 9);
    w.changeVisualMode();
    EXPECT_EQ(w.getChildByTag(EquipWindow::Tags::LOOK_VEIL), nullptr);
    w.doDetach();
    EXPECT_EQ(s.leader().equip_no, 0);
    // With neither a look nor a piece left, the field must show the picture the game names for the
    // player.
    EXPECT_EQ(s.field->player->fileName, s.h.game().getPlayerFilePath());
}

TEST(EquipWindowTest, ALockedLookModeShowsItsMessage) {
    EquipScene s({owned(9, 0)});
    ASSERT_NE(s.field, nullptr);
    // Set before the window opens, as its icon is already grey by then. Nothing in this scene
    // gives the named variable a value, so the condition fails.
    GC::VISUAL_ENABLE_CONDITION = "#変数:%誰もいない%==1";
    GC::VISUAL_ENABLE_MESSAGE = "村長と話してから";
    ASSERT_NE(s.open(), nullptr);
    EXPECT_EQ(s.window->lookIcon.icon->getColor(), pf::Color3B(128, 128, 128));
    // The locked icon still takes the tap and sounds, but brings up the message in place of the
    // look mode.
    ASSERT_TRUE(s.h.tapBarSlot(3));
    EXPECT_FALSE(s.window->lookMode);
    EXPECT_EQ(s.h.takeSounds(), (std::vector<std::string>{"decision.ogg"}));
    ASSERT_NE(s.window->getChildByTag(EquipWindow::Tags::CONFIRM), nullptr);
    s.h.advance(0.2);  // the button bar unfolds
    ASSERT_TRUE(s.h.tapLabel("ＯＫ"));
    EXPECT_EQ(s.window->getChildByTag(EquipWindow::Tags::CONFIRM), nullptr);
    EXPECT_EQ(s.h.takeSounds(), (std::vector<std::string>{"cancel.ogg"}));
    // These are global settings that outlive the scene; left in place they would lock the look
    // mode in later tests.
    GC::VISUAL_ENABLE_CONDITION.clear();
    GC::VISUAL_ENABLE_MESSAGE.clear();
}

TEST(EquipWindowTest, AScriptOpenedWindowContinuesItsScriptOnceWhenItCloses) {
    EquipScene s({owned(9, 0)});
    ASSERT_NE(s.field, nullptr);
    auto* window = dynamic_cast<EquipWindow*>(s.h.openFromScript(GC::MenuType::EQUIP));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->openedByEvent);
    // Index 2 is the first place after the spacers, here piece 9, which is owned and can be
    // equipped.
    window->updateContent(2);
    window->doEquip();
    window->doDetach();
    EXPECT_TRUE(s.h.linesAfterOpening().empty()) << "changes do not continue the script";
    ASSERT_TRUE(s.h.tapExitIcon());
    // Comparing the whole list checks that the script went on exactly once.
    EXPECT_EQ(s.h.linesAfterOpening(), (std::vector<std::string>{WindowHarness::kNextLine}));
}

TEST(EquipWindowTest, AViewOnlyWindowKeepsItsIconsBelowTheScreenAndItsSpotStill) {
    EquipScene s({owned(9, 0)});
    ASSERT_NE(s.field, nullptr);
    auto* window = EquipWindow::create(false);
    ASSERT_NE(window, nullptr);
    // The field becomes the parent and keeps the window alive, so a plain pointer is enough until
    // it is removed.
    s.field->addChild(window, 1005);
    for (const auto* icon : {&window->lookIcon, &window->detachIcon, &window->equipIcon}) {
        EXPECT_LT(icon->icon->getPositionY(), 0);
        EXPECT_LT(icon->button->getPositionY(), 0);
    }
    // Piece 9 is owned and already in the spot, so in a window opened from the menu bar this tap
    // would put it on.
    ASSERT_TRUE(s.h.tap({160, 330}));
    EXPECT_EQ(s.leader().equip_no, 0);
    window->removeFromParent();
}

// ---- scrolling ----

namespace {

// Five pieces (indexes 2 to 6), none worn, and the touch steps of a drag, one frame each.
struct Shelf : EquipScene {
    // No content rows, so the list has nine entries: two spacers, the five pieces and two spacers.
    // The offsets run from -40 at index 2 to -360 at index 6.
    Shelf() : EquipScene({owned(1, 0), owned(2, 0), owned(3, 0), owned(4, 0), owned(5, 0)}, nullptr) {}

    // A frame after each move lets the window see the drag step by step; the size of the last step
    // decides between a snap and a coast. With `lift` false the finger stays down, and the test
    // sends the end or the cancel itself.
    void drag(pf::Vec2 from, const std::vector<float>& steps, bool lift = true) {
        dispatcher().dispatchTouchBegan(0, from);
        for (float step : steps) {
            from.x += step;
            dispatcher().dispatchTouchMoved(0, from);
            frames(1);
        }
        if (lift) dispatcher().dispatchTouchEnded(0, from);
    }
    // Frames, with the offset checked to stay on the shelf in each.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            h.fixture().driver().runFrames(1);
            EXPECT_LE(offsetX(), window->getContentOffsetFromIdx(2).x);
            EXPECT_GE(offsetX(), window->getContentOffsetFromIdx(6).x);
        }
    }
    // All four are needed: a moving shelf can pass exactly over a piece's offset, and the
    // selection changes before a glide arrives. A snapState of -1 means that no snap is under way.
    bool atRestOn(long index) const {
        return window->shelf.snapState == -1 && !window->shelf.autoScrolling &&
               window->tableView->getContentOffset() == window->getContentOffsetFromIdx(index) &&
               window->currentIndex == index;
    }
};

}  // namespace

TEST(EquipWindowTest, SlowDragsSnapToTheMiddleCellAndFlingsCarryOnOrStopAtTheEnds) {
    struct Case {
        const char* name;
        long start;
        std::vector<float> steps;
        long rest;
    };
    // From index 4 at -200 the halfway line to index 5 is -240. A drag of 30 ends at -230 and
    // returns, while one of 50 ends at -250 and goes on to 5.
    const std::vector<Case> cases = {
        {"slow drag short of half a cell", 4, {-10, -10, -10}, 4},
        {"slow drag past half a cell", 4, {-10, -10, -10, -10, -10}, 5},
        {"slow drag rightwards", 4, {10, 10, 10, 10, 10}, 3},
        {"a fling coasts, then snaps to the piece in the middle", 2, {-20, -20}, 5},
        {"hard fling past the last piece", 2, {-60, -60, -60}, 6},
        {"hard fling past the first piece", 6, {60, 60, 60}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shelf s;
        ASSERT_NE(s.open(), nullptr);
        s.show(c.start);
        // Lets the opened window settle before the first touch.
        s.frames(2);
        s.drag({160, 360}, c.steps);
        s.frames(120);
        EXPECT_TRUE(s.atRestOn(c.rest)) << "offset " << s.offsetX() << " index " << s.window->currentIndex;
    }
}

TEST(EquipWindowTest, TheSnapStateMachineFrameByFrame) {
    Shelf s;
    ASSERT_NE(s.open(), nullptr);
    s.frames(2);
    EquipWindow& w = *s.window;
    // A slow step: the snap begins at once and moves 12 a frame back to the piece.
    s.drag({160, 360}, {-10}, false);
    // The end and the tick follow each other without an engine frame, so the tick sees the offset
    // just as the finger left it. At -50 the piece is 10 away, within one step of 12.
    dispatcher().dispatchTouchEnded(0, {150, 360});
    w.tick(0);
    EXPECT_EQ(w.shelf.snapState, -1) << "arrived in the same frame";
    EXPECT_EQ(s.offsetX(), -40);

    // A fast step coasts while the engine's fling is faster than 12 a frame.
    s.drag({160, 360}, {-30}, false);
    dispatcher().dispatchTouchEnded(0, {130, 360});
    w.tick(0);
    // 0 is the coasting state: the last step of 30 exceeds 12, so the window leaves the shelf to
    // the engine's fling for now.
    EXPECT_EQ(w.shelf.snapState, 0);
    EXPECT_EQ(w.tableView->getScrollDistance(), pf::Vec2(-30, 0));
}

TEST(EquipWindowTest, ASlowStepPastTheMiddleSettlesButACoastingOneCarriesOn) {
    // Released 5 past the snap offset of index 3 (-120) with a last step of 10, either after a
    // slow drag or at the end of a coast: ticks driven by hand, so nothing else moves the shelf.
    struct Case {
        const char* name;
        float direction;  // -1 leftwards
        bool coasting;
        std::vector<float> offsets;  // after each tick until rest
        long rest;
    };
    const std::vector<Case> cases = {
        {"slow drag leftwards", -1, false, {-120}, 3},  // 12 a frame reaches it at once
        {"slow drag rightwards", 1, false, {-120}, 3},
        {"end of a coast leftwards", -1, true, {-137, -149, -161, -173, -185, -197, -200}, 4},
        // Towards the first piece: the end stop takes it there once the next step would reach it.
        {"end of a coast rightwards", 1, true, {-103, -91, -79, -67, -55, -40}, 2},
    };
    // The same offset and the same last step lead to different pieces, so only the coasting state
    // can make the difference. A settling shelf goes back 5 to index 3, and a coasting one moves
    // on by 12 a tick in its direction.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shelf s;
        ASSERT_NE(s.open(), nullptr);
        const float d = c.direction;
        // Leftwards this starts at -100 and the 25 of the drag lead to -125; rightwards it runs
        // from -140 to -115. Both are 5 past index 3.
        s.window->tableView->setContentOffset({-120 - 20 * d, 0});
        dispatcher().dispatchTouchBegan(0, {160, 360});
        dispatcher().dispatchTouchMoved(0, {160 + 15 * d, 360});
        // A second, shorter move, so that the last step is 10 and not the whole 25.
        dispatcher().dispatchTouchMoved(0, {160 + 25 * d, 360});
        dispatcher().dispatchTouchEnded(0, {160 + 25 * d, 360});
        ASSERT_EQ(s.offsetX(), -120 + 5 * d);
        ASSERT_EQ(s.window->tableView->getScrollDistance(), pf::Vec2(10 * d, 0));
        // Puts the shelf into the coasting state by hand, as if a fling had just slowed down to
        // this step.
        if (c.coasting) s.window->shelf.snapState = 0;
        std::vector<float> offsets;
        for (int i = 0; i < 20 && offsets.size() < c.offsets.size(); ++i) {
            s.window->tick(0);
            offsets.push_back(s.offsetX());
        }
        EXPECT_EQ(offsets, c.offsets);
        EXPECT_TRUE(s.atRestOn(c.rest));
        // Back to zero at rest, so the next touch does not inherit the direction of this one.
        EXPECT_EQ(s.window->shelf.rememberedScrollDistance, pf::Vec2());
    }
}

// The first drag goes from -40 to -90, past the halfway line of -80 to index 3. The second starts
// where the first stopped and goes to -170, past -160 to index 4. The finger is still down at both
// checks.
TEST(EquipWindowTest, TheSelectionFollowsTheFingerWhileItDrags) {
    Shelf s;
    ASSERT_NE(s.open(), nullptr);
    s.frames(2);
    s.drag({200, 360}, {-10, -10, -10, -10, -10}, false);
    EXPECT_EQ(s.window->currentIndex, 3);
    s.drag({150, 360}, {-20, -20, -20, -20}, false);
    EXPECT_EQ(s.window->currentIndex, 4);
    dispatcher().dispatchTouchEnded(0, {70, 360});
}

// A cancel arrives in place of the end, so the snap must not depend on the finger being lifted in
// the ordinary way. The offset of -250 is past halfway to index 5.
TEST(EquipWindowTest, ACancelledDragStillComesToRestOnAPiece) {
    Shelf s;
    ASSERT_NE(s.open(), nullptr);
    s.show(4);
    s.frames(2);
    s.drag({160, 360}, {-10, -10, -10, -10, -10}, false);
    dispatcher().dispatchTouchCancelled(0, {110, 360});
    s.frames(60);
    EXPECT_TRUE(s.atRestOn(5)) << "offset " << s.offsetX();
}

// The edges jump two pieces, the halves one, and each jump stops at the first or last piece. The
// selection moves at once and the shelf glides after it.
TEST(EquipWindowTest, TapsJumpByZoneAndNeverPastTheEnds) {
    struct Case {
        const char* name;
        long start;
        pf::Vec2 at;
        long index;
    };
    // Dots of the nine entries lie 16 apart from x 96.
    const std::vector<Case> cases = {
        {"left edge from the third piece", 4, {10, 200}, 2},
        {"left edge from the second piece", 3, {10, 200}, 2},
        {"left edge from the first piece", 2, {10, 200}, 2},
        {"right edge from the fourth piece", 5, {312, 200}, 6},
        {"right edge from the third piece", 4, {312, 200}, 6},
        {"left half", 4, {100, 200}, 3},
        {"right half", 4, {220, 200}, 5},
        {"right half on the last piece", 6, {220, 200}, 6},
        {"the exact middle", 4, {160, 200}, 4},
        {"the bottom bar", 4, {128, 20}, 4},
        {"dot band left of the middle", 4, {40, 260}, 2},
        {"dot band right of the middle", 4, {290, 260}, 6},
        {"a dot", 2, {96 + 16 * 5 + 3, 270}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shelf s;
        ASSERT_NE(s.open(), nullptr);
        s.show(c.start);
        ASSERT_TRUE(s.h.tap(c.at));
        EXPECT_EQ(s.window->currentIndex, c.index);
        EXPECT_EQ(s.window->shelf.autoScrolling, c.index != c.start);
        if (c.index != c.start) {
            // The speed grows with the distance: 25 a frame for one piece, 30 for two, 35 for
            // three. Three pieces are 240 and take about 7 frames, well within the 30 run below.
            EXPECT_EQ(s.window->shelf.autoScrollSpeed, float(std::labs(c.index - c.start)) * 5 + 20);
            s.frames(30);
            EXPECT_TRUE(s.atRestOn(c.index));
        }
    }
}

// The finger wanders 25 upwards and returns to its starting point, so comparing the two end points
// alone would take it for a tap. A plain tap here would move to index 5.
TEST(EquipWindowTest, AMovedTouchIsNoTap) {
    Shelf s;
    ASSERT_NE(s.open(), nullptr);
    s.show(4);
    dispatcher().dispatchTouchBegan(0, {220, 200});
    dispatcher().dispatchTouchMoved(0, {220, 225});
    dispatcher().dispatchTouchEnded(0, {220, 200});
    EXPECT_EQ(s.window->currentIndex, 4);
    EXPECT_FALSE(s.window->shelf.autoScrolling);
}

TEST(EquipWindowTest, TheRollSoundClicksOncePerPassedPieceAndNotDuringTheOpeningGlide) {
    Shelf s;
    // Piece 5 is the last one, at index 6, so the window has four pieces to glide past while it
    // opens.
    s.leader().equip_no = 5;
    ASSERT_NE(s.open(), nullptr);
    ASSERT_TRUE(s.window->shelf.autoScrolling) << "the window glides to the worn piece";
    std::vector<std::string> heard;
    for (int i = 0; i < 30; ++i) {
        s.frames(1);
        for (const std::string& sound : s.h.takeSounds()) heard.push_back(sound);
    }
    EXPECT_TRUE(s.atRestOn(6));
    EXPECT_TRUE(heard.empty());

    ASSERT_TRUE(s.h.tap({10, 200}));  // two pieces left at 30 a frame
    int clickFrames = 0;
    int clicks = 0;
    for (int i = 0; i < 30; ++i) {
        s.frames(1);
        const auto sounds = s.h.takeSounds();
        const auto n = std::count(sounds.begin(), sounds.end(), std::string("roll.ogg"));
        clicks += int(n);
        clickFrames += n > 0 ? 1 : 0;
        // A frame moves 30 and a cell is 80 wide, so at most one piece can be passed in a frame.
        EXPECT_LE(n, 1);
    }
    EXPECT_TRUE(s.atRestOn(4));
    EXPECT_EQ(clicks, 2) << "one for each piece passed";
}

// Each variant removes something the window would normally rely on, then runs through taps,
// equipping, detaching and closing.
TEST(EquipWindowTest, OddListsOpenAndScrollWithoutTrouble) {
    // No leader record, an empty party, spacers only.
    for (int variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        EquipScene s({owned(3, 1, 0, 0, "")}, nullptr);
        // From here on leader() must not be used, as it takes the front of the list.
        if (variant == 0) s.h.game().characters.clear();
        if (variant == 1) s.h.game().party_nos.clear();
        if (variant == 2) s.h.game().equips.clear();
        ASSERT_NE(s.open(), nullptr);
        // One tap each for the left edge, the right half, the spot and the dot band. The results
        // are not checked, since only the state afterwards matters.
        for (const pf::Vec2& p : {pf::Vec2(10, 200), pf::Vec2(300, 200), pf::Vec2(160, 330), pf::Vec2(40, 260)}) {
            s.h.tap(p);
        }
        s.window->doEquip();
        s.window->doDetach();
        s.h.fixture().driver().runFrames(20);
        // With one piece or none there is nowhere to go, so the selection stays at the first place
        // after the spacers.
        EXPECT_EQ(s.window->currentIndex, 2);
        EXPECT_LE(s.offsetX(), 0);
        EXPECT_TRUE(s.h.tapExitIcon());
    }
}
