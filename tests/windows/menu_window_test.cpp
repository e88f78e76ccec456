// The menu screen: its bar, panel, band, leader and grid, the slide-ins and the close, and the
// grid handing over to the window it opens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GC.h"
#include "data/MapMenus.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/services/WallClock.h"
#include "tests/support/TreeDump.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/Labels.h"
#include "toolkit/SheetAnimation.h"
#include "windows/MenuWindow.h"
#include "windows/StatusWindow.h"

using testenv::WindowHarness;
using Type = GC::MenuType;
using Lines = std::vector<std::string>;
using Tags = MenuWindow::Tags;

namespace {

// The frozen clock's time in seconds, which timer start times are set against: a start at kNow +
// 125 leaves 125 seconds and reads 0:02:05.
constexpr std::int64_t kNow = 1'800'000'000;

// Formats a number for the expected tree text. %g drops trailing zeros and keeps six significant
// digits, so 320.f becomes "320" and small float errors from sums such as w / 10 * 7 don't reach
// the comparison.
std::string n(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

// Gives null when the node is null or no label, so a caller that isn't sure of the kind must check
// the result before using it.
pf::Label* asLabel(pf::Node* node) { return dynamic_cast<pf::Label*>(node); }

struct MenuWindowTest : ::testing::Test {
    WindowHarness h;
    // Null until enter() has run. open() and the direct MenuWindow::create calls need it, so
    // enter() comes first in each test.
    Dungeon* field = nullptr;

    // The leader's name doubles as the search text by which tests find the name plate, and this
    // sex gives the plate its blue colour.
    void SetUp() override {
        h.game().characters.front().name = "アレン";
        h.game().characters.front().sex = "男";
    }
    // The frozen clock is shared by the whole process, so it has to be released here or a later
    // test would start with time standing still.
    void TearDown() override { pf::WallClock::useRealTime(); }

    // Has to return void because ASSERT_NE leaves the function with a plain return.
    void enter() {
        field = h.enter();
        ASSERT_NE(field, nullptr);
    }
    // Changes the game's data and not a window already open, so tests call it before open(). The
    // badge may be empty, a picture file, plain text, or %TIMER_tag% for a countdown.
    void setEntry(int slot, Type type, bool enabled = true, const std::string& badge = "") {
        h.game().map_menu_in_menus[slot] = {type, {enabled, badge}};
    }
    // The screen made as the field's opener makes it, in the field but not yet run.
    MenuWindow* open() {
        // A failed create is handed back as null without touching the field, which is why callers
        // assert on the result first.
        MenuWindow* window = MenuWindow::create(field);
        if (window) field->addChild(window, Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
        return window;
    }
    static pf::Node* bar(MenuWindow* window) {
        // The bar is recognised by its z order of 100 among the window's direct children. If that
        // order changes in the window, this returns null and the bar checks lose their target.
        for (pf::Node* child : window->getChildren()) {
            if (child->getLocalZOrder() == 100) return child;
        }
        return nullptr;
    }
    static pf::Node* panel(MenuWindow* window) { return window->getChildByTag(Tags::PANEL); }
    // The grid layer: the panel's plain layer.
    static pf::Node* grid(MenuWindow* window) {
        for (pf::Node* child : panel(window)->getChildren()) {
            // typeid compares the exact class. A dynamic_cast would also accept siblings of a
            // class derived from Layer, and the panel holds other kinds of layer beside the grid.
            if (typeid(*child) == typeid(pf::Layer)) return child;
        }
        return nullptr;
    }
    // The search starts at the window, so a label with the same text elsewhere in the field can't
    // satisfy a check.
    pf::Label* labelOn(MenuWindow* window, const std::string& text) { return h.findLabel(text, window); }
};

}  // namespace

// ---- the bar ----

TEST_F(MenuWindowTest, TheCloseIconStandsOnTheLastMenuButtonsSlotAndLifeDisplaysStay) {
    // closeSlot is the expected place of the close icon: the highest slot holding a menu button,
    // so buttons in 1 and 3 give 3, or slot 5 when there is none.
    struct Case {
        const char* name;
        std::vector<std::pair<int, Type>> barSlots;
        int closeSlot;
    };
    const Case cases[] = {
        {"no menu button", {}, 5},
        {"menu button in slot 2", {{2, Type::MENU}}, 2},
        {"two menu buttons", {{1, Type::MENU}, {3, Type::MENU}}, 3},
        {"life display beside it", {{1, Type::HP}, {4, Type::MENU}}, 4},
    };
    enter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one field, so all five slots are emptied first. Otherwise a menu button
        // from the previous case would still decide where the close icon goes.
        for (int slot = 1; slot <= 5; ++slot) CF::setMapMenu(slot, Type::NONE, true, "");
        for (const auto& [slot, type] : c.barSlots) CF::setMapMenu(slot, type, true, "");
        // This window isn't added to the field, so the RefPtr is what keeps it alive while its bar
        // is examined.
        pf::RefPtr<MenuWindow> window(MenuWindow::create(field));
        ASSERT_NE(window.get(), nullptr);
        pf::Node* close = bar(window.get())->getChildByName(GC::MENU_EXIT_NAME);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->getPosition(), pf::Vec2(CF::getMenuPositionX(c.closeSlot), 75));
        EXPECT_EQ(close->getColor(), pf::Color3B(248, 225, 98));
        for (const auto& [slot, type] : c.barSlots) {
            // Life displays carry their slot number as tag. For a slot with a menu button the
            // lookup must give null, which the next check tests through the type.
            pf::Node* life = bar(window.get())->getChildByTag(slot);
            EXPECT_EQ(life != nullptr, type == Type::HP) << slot;
            if (life) {
                // The x is the slot's offset from slot 1, not its own position: a display in slot
                // 1 stands at 0, one in slot 4 three slot widths further on if the slots are
                // evenly spaced.
                EXPECT_EQ(life->getPosition(), pf::Vec2(CF::getMenuPositionX(slot) - CF::getMenuPositionX(1),
                                                        100 - life->getContentSize().height));
            }
        }
    }
}

// ---- layout ----

TEST_F(MenuWindowTest, ThePanelAndItsGridFollowTheVisibleWidth) {
    // One entry for each row and column of the grid. With three slots to a row, slot 1 is the
    // first of the bottom row, 5 the middle of the second and 9 the last of the third.
    setEntry(1, Type::STATUS);
    setEntry(5, Type::QUEST);
    setEntry(9, Type::EQUIP);
    enter();
    for (float w : {320.f, 360.f}) {
        SCOPED_TRACE(w);
        // The width is changed before the window is made, since the layout is built from the
        // visible width at that time.
        pf::Director::instance().setDesignResolution({w, 480}, pf::ResolutionPolicy::ShowAll);
        MenuWindow* window = open();
        ASSERT_NE(window, nullptr);
        // Longer than the 0.42 seconds the last part needs to slide in, so the tree is compared at
        // rest.
        h.advance(0.5);
        // The panel up above the bar, its band a little wider than the screen on both sides, the
        // leader's sprite under the band, the lines and the plate in, the grid under the band.
        testenv::expectTree(panel(window), "ColorLayer tag=10 pos=0,100 size=" + n(w) + ",200 color=199,194,171\n"
            "  Menu\n"
            "  BackGround\n"
            "  CEvent pos=44,24 scale=4 image=hero.png\n"
            "  Label pos=7,-2 scale=0.35 text=\"DEF    \"\n"
            "  Label pos=7,23.2 scale=0.35 text=\"ATK    \"\n"
            "  ColorLayer pos=0,55.4 size=88,28 color=10,63,110\n"
            "  Layer pos=0,0 size=" + n(w) + ",160\n"
            "  Window tag=1 z=1 pos=-4,160 size=" + n(w + 8) + ",40\n",
            {.maxDepth = 1});
        // The message box right of the leader's column, the entries over bar slots 3 to 5 in
        // rows from the bottom.
        const float boxWidth = w - w / 10 * 3 - 30;
        // At a width of 320 the box is 320 - 96 - 30 = 194 wide and starts at 121, ending 5 pixels
        // before the right edge. The entries stand at x 160, 224 and 288, with rows 46 apart.
        testenv::expectTree(grid(window), "Layer\n"
            "  ColorLayer pos=" + n(w - boxWidth - 5) + ",2 size=" + n(boxWidth) + ",156 color=246,248,229 scale=1\n"
            "  Menu z=1\n"
            "  Sprite tag=1 z=1 pos=" + n(w / 2) + ",26 image=menu_status.png\n"
            "  Sprite tag=5 z=1 pos=" + n(w / 10 * 7) + ",72 image=menu_quest.png\n"
            "  Sprite tag=9 z=1 pos=" + n(w / 10 * 9) + ",118 image=menu_equip.png\n",
            {.maxDepth = 1});
        window->removeFromParent();
    }
}

TEST_F(MenuWindowTest, PartsSlideInOnTheirOwnTimes) {
    h.game().is_visible_security_gauge = true;
    enter();
    MenuWindow* window = open();
    ASSERT_NE(window, nullptr);
    pf::Node* plate = h.findLabel("アレン", window)->getParent();
    pf::Node* attack = h.findLabel("ATK    ", window);
    pf::Node* defence = h.findLabel("DEF    ", window);
    // The box is taken by position: it is the grid's first child, as the menu and the entries have
    // a higher z order.
    pf::Node* box = grid(window)->getChildren().front();
    pf::Node* gauge = window->getChildByTag(Tags::SECURITY_GAUGE);
    ASSERT_NE(gauge, nullptr);
    const float gaugeWidth = gauge->getContentSize().width;
    struct Moment {
        double at;
        float panelY, plateX, attackX, defenceX, boxScale, gaugeX;
    };
    // Halfway values show that the motion is even: the attack line goes from -160 to 7 between
    // 0.18 and 0.34, so at 0.26 it is at -76.5. The gauge enters from the right edge at 320 by its
    // own width.
    const Moment moments[] = {
        {0, -60, -160, -160, -160, 0.8f, 320},
        {0.05, 20, -160, -160, -160, 0.8f, 320 - gaugeWidth / 2},
        {0.1, 100, -160, -160, -160, 0.8f, 320 - gaugeWidth},
        {0.18, 100, -80, -160, -160, 0.9f, 320 - gaugeWidth},
        {0.26, 100, 0, -76.5f, -160, 1, 320 - gaugeWidth},
        {0.34, 100, 0, 7, -76.5f, 1, 320 - gaugeWidth},
        {0.42, 100, 0, 7, 7, 1, 320 - gaugeWidth},
    };
    double now = 0;
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.at);
        // advance() takes a duration, while the table holds times since opening, so the difference
        // from the previous moment is passed. The first step is therefore zero long.
        h.advance(m.at - now);
        now = m.at;
        EXPECT_NEAR(panel(window)->getPositionY(), m.panelY, 0.5);
        EXPECT_NEAR(plate->getPositionX(), m.plateX, 0.5);
        EXPECT_NEAR(attack->getPositionX(), m.attackX, 0.5);
        EXPECT_NEAR(defence->getPositionX(), m.defenceX, 0.5);
        EXPECT_NEAR(box->getScaleX(), m.boxScale, 0.01);
        EXPECT_NEAR(gauge->getPositionX(), m.gaugeX, 0.5);
    }
    EXPECT_EQ(gauge->getPositionY(), 420 - gauge->getContentSize().height - 2);
}

// ---- what shows ----

TEST_F(MenuWindowTest, HiddenPartsAreLeftOutOrHidden) {
    GC::IS_MONEY_VISIBLE_MENU = true;
    struct Case {
        const char* list;
        bool rare, money, bonus, sprite, name, lines, grid;
    };
    // Each list is a series of part numbers, each followed by a comma. 0 is the rare money, 1 the
    // money together with its bonus line, 2 the sprite and its mark, 3 the name, 4 the attack and
    // defence lines, 5 the grid entries.
    const Case cases[] = {
        {"", true, true, true, true, true, true, true},
        {"0,", false, true, true, true, true, true, true},
        {"1,", true, false, false, true, true, true, true},
        {"2,", true, true, true, false, true, true, true},
        {"3,", true, true, true, true, false, true, true},
        {"4,", true, true, true, true, true, false, true},
        {"5,", true, true, true, true, true, true, false},
        {"2,5,", true, true, true, false, true, true, false},
        // Entries of no part hide nothing.
        {"junk,,7,99,", true, true, true, true, true, true, true},
    };
    setEntry(1, Type::STATUS);
    h.game().money = 1234;
    h.game().rare_money = 56;
    // A rate above 1 makes the bonus line appear, so its absence in the "1," case can be put down
    // to the list.
    h.game().money_up_rate = 1.5f;
    // The leader wears a look piece, so the mark shows with the sprite.
    STRUCT_EQUIP_DATA piece;
    // The number has to equal the leader's visual_equip_no and the quantity has to be above zero
    // for the piece to count as owned and worn.
    piece.no = 8;
    piece.qty = 1;
    piece.file_source = "hero.png";
    h.game().equips = {piece};
    h.game().characters.front().visual_equip_no = 8;
    enter();
    // Set after enter() so that these values are in force when the windows are built, whatever
    // entering the field does to the settings.
    GC::IS_MONEY_VISIBLE_MENU = GC::IS_RARE_MONEY_VISIBLE_MENU = true;
    GC::MONEY_UNIT_STR = "G";
    GC::RARE_MONEY_UNIT_STR = "R";
    // Units go behind the amounts, which gives the texts "1234G" and "56R" searched for below.
    GC::IS_MONEY_UNIT_FRONT = GC::IS_RARE_MONEY_UNIT_FRONT = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        h.game().menu_window_invisible_list = c.list;
        MenuWindow* window = open();
        ASSERT_NE(window, nullptr);
        // Money, bonus line and grid entries are not created at all when hidden, so they are
        // tested for null. The sprite, mark, name and lines are created but made invisible, so
        // they must be found first.
        EXPECT_EQ(labelOn(window, "56R") != nullptr, c.rare);
        EXPECT_EQ(labelOn(window, "1234G") != nullptr, c.money);
        EXPECT_EQ(window->getChildByTag(Tags::BONUS_LINE) != nullptr, c.bonus);
        const pf::Node* sprite = nullptr;
        for (pf::Node* child : panel(window)->getChildren()) {
            if (dynamic_cast<CEvent*>(child)) sprite = child;
        }
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->isVisible(), c.sprite);
        EXPECT_EQ(labelOn(window, "E")->isVisible(), c.sprite);
        EXPECT_EQ(labelOn(window, "アレン")->isVisible(), c.name);
        EXPECT_EQ(labelOn(window, "ATK    ")->isVisible(), c.lines);
        EXPECT_EQ(labelOn(window, "DEF    ")->isVisible(), c.lines);
        // Hiding part 5 removes the entries but keeps the grid layer itself, so grid() still finds
        // it.
        EXPECT_EQ(grid(window)->getChildByTag(1) != nullptr, c.grid);
        // The message box and its glint stay either way.
        EXPECT_NE(grid(window)->getChildren().front(), nullptr);
        window->removeFromParent();
    }
}

TEST_F(MenuWindowTest, TheLeaderWearsItsCostumeAndItsPlateShowsItsSex) {
    struct Case {
        const char* name;
        int visual, worn;  // equipment numbers on the leader
        std::vector<int> owned;
        const char* sex;
        const char* sprite;
        bool mark;
        pf::Color3B plate;
    };
    const pf::Color3B blue{10, 63, 110}, red{145, 46, 22};
    // A look piece that is set takes precedence: owned, it gives its picture and the mark; not
    // owned, the player's own picture shows, even though piece 9 is worn and owned. The worn piece
    // counts when no look piece is set. Both spellings of male give blue; the other texts, the
    // empty one included, give red.
    const Case cases[] = {
        {"look piece owned", 8, 9, {8, 9}, "男", "look.png", true, blue},
        {"look piece not owned", 8, 9, {9}, "おとこ", "hero.png", false, blue},
        {"worn piece", 0, 9, {8, 9}, "女", "worn.png", false, red},
        {"nothing", 0, 0, {8}, "", "hero.png", false, red},
    };
    h.fixture().writeImage("look.png", 64, 128);
    h.fixture().writeImage("worn.png", 64, 128);
    enter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        STRUCT_CHARACTER_DATA& leader = h.game().characters.front();
        leader.visual_equip_no = c.visual;
        leader.equip_no = c.worn;
        leader.sex = c.sex;
        // The game data outlives a case, so pieces owned in the previous one are dropped before
        // this case's are added.
        h.game().equips.clear();
        for (int no : c.owned) {
            STRUCT_EQUIP_DATA piece;
            piece.no = no;
            piece.qty = 1;
            piece.file_source = no == 8 ? "look.png" : "worn.png";
            h.game().equips.push_back(piece);
        }
        h.game().player_path = "hero.png";
        MenuWindow* window = open();
        ASSERT_NE(window, nullptr);
        const CEvent* sprite = nullptr;
        for (pf::Node* child : panel(window)->getChildren()) {
            if (auto* event = dynamic_cast<CEvent*>(child)) sprite = event;
        }
        ASSERT_NE(sprite, nullptr);
        // The picture's name is read from the dumped tree of the sprite.
        EXPECT_NE(testenv::dumpTree(sprite).find(std::string("image=") + c.sprite), std::string::npos);
        EXPECT_EQ(labelOn(window, "E") != nullptr, c.mark);
        EXPECT_EQ(labelOn(window, "アレン")->getParent()->getColor(), c.plate);
        window->removeFromParent();
    }
}

TEST_F(MenuWindowTest, ALeaderWithoutARecordShowsThePlayersSpriteAndNoName) {
    // No character has this number, but アレン is still in the character list. The missing name thus
    // shows that the leader is looked up through the party and not taken as the first character.
    h.game().party_nos = {42};
    h.game().player_path = "hero.png";
    enter();
    MenuWindow* window = open();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(labelOn(window, "アレン"), nullptr);
    // The attack line hangs directly on the panel, so this parent is the panel, and the next check
    // searches all of it for a label with empty text.
    pf::Node* plate = labelOn(window, "ATK    ")->getParent();
    EXPECT_NE(h.findLabel("", plate), nullptr);
    EXPECT_NE(labelOn(window, "0"), nullptr);  // attack and defence of no one
}

TEST_F(MenuWindowTest, BadgesOfEachKindAndTimersRefreshEveryHalfSecond) {
    // The clock is frozen before the window is made, so the countdown changes by the steps given
    // below and not by the time the test takes.
    pf::WallClock::freezeAt(kNow);
    STRUCT_TIMER timer;
    timer.tag = "boss";
    timer.start_time = kNow + 125;
    timer.is_finished = false;
    h.game().timers.push_back(timer);
    // Three unread items, of which the third has quantity 0, so the count on the badge must be 2.
    for (int no = 1; no <= 3; ++no) {
        STRUCT_ITEM_DATA item;
        item.no = no;
        item.qty = no == 3 ? 0 : 1;  // an item no longer owned does not count
        item.unread = true;
        h.game().items.push_back(item);
    }
    h.fixture().writeImage("badge.png", 16, 16);
    setEntry(1, Type::STATUS, true, "badge.png");
    setEntry(2, Type::QUEST, true, "%TIMER_boss%");
    setEntry(3, Type::EQUIP, true, "NEW");
    setEntry(4, Type::ACHIEVEMENT, true, "かなり長い");
    setEntry(5, Type::ITEM, true, "");
    setEntry(6, Type::ITEM, false, "");
    setEntry(7, Type::SAVE, true, "%TIMER_missing%");
    setEntry(8, Type::QUEST, true, "missing.png");
    enter();
    MenuWindow* window = open();
    ASSERT_NE(window, nullptr);
    pf::Node* g = grid(window);

    // A badge is added after the caption, so it is the entry's last child; a picture badge is a
    // SheetAnimation and not a label.
    EXPECT_NE(dynamic_cast<SheetAnimation*>(g->getChildByTag(1)->getChildren().back()), nullptr);
    pf::Label* timerBadge = asLabel(g->getChildByTag(2)->getChildren().back());
    ASSERT_NE(timerBadge, nullptr);
    EXPECT_EQ(timerBadge->getString(), "0:02:05");
    EXPECT_FLOAT_EQ(timerBadge->getScaleX(), 0.1875f);
    // A timer that does not exist counts as run out; a picture that does not exist shows nothing.
    ASSERT_EQ(window->timerBadges.size(), 2u);
    // The two timer badges are listed in slot order: slot 2 first, then slot 7, whose timer is
    // missing.
    EXPECT_EQ(window->timerBadges.back()->getString(), "0:00:00");
    EXPECT_EQ(g->getChildByTag(8)->getChildrenCount(), 1u);  // its caption alone
    pf::Label* plain = asLabel(g->getChildByTag(3)->getChildren().back());
    EXPECT_EQ(plain->getString(), "NEW");
    // A short text is centred on its position, while a long one is anchored at its right edge and
    // so grows to the left.
    EXPECT_EQ(plain->getAnchorPoint(), pf::Vec2(0.5f, 0.5f));
    pf::Label* long_ = asLabel(g->getChildByTag(4)->getChildren().back());
    EXPECT_EQ(long_->getAnchorPoint(), pf::Vec2(1, 0.5f));
    EXPECT_GT(long_->getPositionX(), 20 + 14);

    // Unread items: the mark and the count, in colours halfway to grey on a disabled entry.
    for (int slot : {5, 6}) {
        const bool enabled = slot == 5;
        SCOPED_TRACE(slot);
        // The order of the children matters: the caption comes first, the mark is next to last and
        // the count is last.
        const std::vector<pf::Node*>& parts = g->getChildByTag(slot)->getChildren();
        ASSERT_GE(parts.size(), 3u);
        pf::Label* mark = asLabel(parts[parts.size() - 2]);
        pf::Label* count = asLabel(parts.back());
        EXPECT_EQ(mark->getString(), "■");
        EXPECT_EQ(count->getString(), "2");
        // Averages each channel with 128 in whole numbers, so 255 becomes (255 + 128) / 2 = 191 on
        // the disabled entry.
        const auto mixed = [enabled](const pf::Color3B& c) {
            return enabled ? c : pf::Color3B(uint8_t((c.r + 128) / 2), uint8_t((c.g + 128) / 2), uint8_t((c.b + 128) / 2));
        };
        EXPECT_EQ(mark->getTextColor().rgb(), mixed(GC::BADGE_BASE_COLOR));
        EXPECT_EQ(count->getTextColor().rgb(), mixed(GC::BADGE_OUTLINE_COLOR));
        EXPECT_EQ(g->getChildByTag(slot)->getColor(), enabled ? pf::Color3B(255, 255, 255) : pf::Color3B(128, 128, 128));
    }

    // The wall clock and the frame time are moved separately. After 0.4 seconds of frames the
    // label still shows the old text though a second has passed; the step to 0.5 triggers the
    // refresh.
    pf::WallClock::advance(1);
    h.advance(0.4);
    EXPECT_EQ(timerBadge->getString(), "0:02:05");
    h.advance(0.1);
    EXPECT_EQ(timerBadge->getString(), "0:02:04");
}

TEST_F(MenuWindowTest, SlotsThatDoNotExistOrHaveNoIconAreLeftOut) {
    setEntry(1, Type::HP);         // the life display has no icon of its own
    setEntry(2, Type(77));         // no such entry
    setEntry(3, Type::BACKLOG);
    // Slot 4 has no record at all, unlike slots 1 and 2, whose records name a type that can't be
    // shown.
    h.game().map_menu_in_menus.erase(4);
    enter();
    MenuWindow* window = open();
    ASSERT_NE(window, nullptr);
    for (int slot : {1, 2, 4}) EXPECT_EQ(grid(window)->getChildByTag(slot), nullptr) << slot;
    // Skipped slots don't move the others up: the entry set in slot 3 keeps tag 3.
    EXPECT_NE(grid(window)->getChildByTag(3), nullptr);
}

TEST_F(MenuWindowTest, TheBonusLineShowsRatesAboveOneHundredPercent) {
    struct Case {
        float rate;
        bool moneyShown;
        const char* bonus;  // null: no bonus line
    };
    // The bonus is (rate - 1) * 100, so 1.5 gives 50, and rates of 1 or less give no line. 1.01f
    // lies slightly below 1.01, so cutting off the fraction could turn 1 into 0. The last rate
    // gives 499999900, which a float can't hold exactly.
    const Case cases[] = {
        {1.0f, true, nullptr},   {1.5f, true, "Bonus 50％"}, {1.01f, true, "Bonus 1％"},
        {2.0f, true, "Bonus 100％"}, {0.5f, true, nullptr}, {1.5f, false, nullptr},
        {5000000.0f, true, "Bonus 499999900％"},
    };
    enter();
    GC::IS_MONEY_VISIBLE_MENU = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        h.game().money_up_rate = c.rate;
        // "1," hides the money, and the bonus line must go with it even at a rate of 1.5.
        h.game().menu_window_invisible_list = c.moneyShown ? "" : "1,";
        MenuWindow* window = open();
        ASSERT_NE(window, nullptr);
        pf::Node* line = window->getChildByTag(Tags::BONUS_LINE);
        EXPECT_EQ(line != nullptr, c.bonus != nullptr);
        if (line && c.bonus) {
            EXPECT_NE(h.findLabel(c.bonus, line), nullptr);
            // The line starts just beyond the right edge at 320 and after 0.1 seconds has moved
            // left by its own width, so it ends flush with the edge.
            EXPECT_EQ(line->getPosition(), pf::Vec2(320, 299));
            h.advance(0.1);
            EXPECT_EQ(line->getPosition(), pf::Vec2(320 - line->getContentSize().width, 299));
        }
        window->removeFromParent();
    }
}

TEST_F(MenuWindowTest, TheBonusLineBeginsWithTheMoneyUnit) {
    struct Case {
        const char* unitText;
        const char* unitImage;
        float bonusX;  // where "Bonus" begins
    };
    enter();
    GC::IS_MONEY_VISIBLE_MENU = true;
    h.game().money_up_rate = 1.5f;
    h.fixture().writeImage("coin.png", 12, 12);
    // With no unit, "Bonus" begins after a gap of 9. A coin 12 pixels wide moves it to 21. When
    // both text and picture are set the text is used, and -1 marks that its place must be worked
    // out from the label's width.
    const Case cases[] = {{"", "", 9}, {"", "coin.png", 12 + 9}, {"G", "coin.png", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unitText);
        GC::MONEY_UNIT_STR = c.unitText;
        GC::MONEY_UNIT_PATH = c.unitImage;
        MenuWindow* window = open();
        ASSERT_NE(window, nullptr);
        pf::Node* line = window->getChildByTag(Tags::BONUS_LINE);
        ASSERT_NE(line, nullptr);
        pf::Label* bonus = h.findLabel("Bonus 50％", line);
        ASSERT_NE(bonus, nullptr);
        if (c.bonusX >= 0) {
            EXPECT_EQ(bonus->getPositionX(), c.bonusX);
        } else {
            // A unit text at 0.275 comes first, one pixel low.
            pf::Label* unit = h.findLabel("G", line);
            ASSERT_NE(unit, nullptr);
            EXPECT_EQ(unit->getPosition(), pf::Vec2(0, -1));
            EXPECT_FLOAT_EQ(bonus->getPositionX(), unit->getContentSize().width * 0.275f + 9);
        }
        // Content size is measured before scaling, so the label's width is multiplied by its
        // scale. The line must end where "Bonus" ends, because its width decides how far it slides
        // in.
        EXPECT_FLOAT_EQ(line->getContentSize().width,
                        bonus->getPositionX() + bonus->getContentSize().width * bonus->getScaleX());
        window->removeFromParent();
    }
}

// ---- closing and the grid ----

TEST_F(MenuWindowTest, ADoubleCloseClosesAndReportsOnce) {
    h.game().is_visible_security_gauge = true;
    GC::IS_MONEY_VISIBLE_MENU = true;
    h.game().money_up_rate = 1.5f;
    enter();
    GC::IS_MONEY_VISIBLE_MENU = true;
    // Opened by a script, which waits for the window. That makes the report of the close visible
    // as the script's next line.
    auto* window = dynamic_cast<MenuWindow*>(h.openFromScript(Type::MENU));
    ASSERT_NE(window, nullptr);
    // Closing takes the window out of the field, and its parts are still examined afterwards, so a
    // reference is held.
    pf::RefPtr<MenuWindow> keep(window);
    h.advance(0.5);
    ASSERT_TRUE(h.tapBarSlot(5));
    // Half of the 0.1 second slide, so the second tap arrives while the window is still closing.
    // It is taken by the bar but must not add a second sound.
    h.advance(0.05);
    ASSERT_TRUE(h.tapBarSlot(5));
    EXPECT_EQ(h.takeSounds(), Lines{"menu_close.ogg"});
    // Sliding out: the panel back into the bar, the gauge and the bonus line off to the right.
    EXPECT_NE(window->getParent(), nullptr);
    EXPECT_EQ(h.linesAfterOpening(), Lines{});
    // Brings the time since the first tap to 0.11 seconds, just past the end of the slide. Had the
    // second tap restarted it, the window would still have a parent.
    h.advance(0.06);
    EXPECT_EQ(window->getParent(), nullptr);
    EXPECT_EQ(panel(window)->getPositionY(), -60);
    EXPECT_EQ(window->getChildByTag(Tags::SECURITY_GAUGE)->getPositionX(), 320);
    EXPECT_EQ(window->getChildByTag(Tags::BONUS_LINE)->getPositionX(), 320);
    // Leaves time for a second report to show up, so that the single line and the absence of
    // sounds below mean something.
    h.advance(0.5);
    EXPECT_EQ(h.linesAfterOpening(), Lines{WindowHarness::kNextLine});
    EXPECT_EQ(h.takeSounds(), Lines{});
}

TEST_F(MenuWindowTest, ATapOutsideThePanelClosesAndOnThePanelDoesNot) {
    setEntry(2, Type::STATUS, false);
    enter();
    auto* window = dynamic_cast<MenuWindow*>(h.openFromMenuBar(Type::MENU));
    ASSERT_NE(window, nullptr);
    // Discards the sounds made by opening, so the later checks see those of the taps alone.
    h.takeSounds();
    h.advance(0.5);
    // The panel, its band and a disabled entry take the tap and do nothing.
    for (pf::Vec2 point : {pf::Vec2(60, 150), pf::Vec2(160, 280), pf::Vec2(224, 126)}) {
        ASSERT_TRUE(h.tap(point));
        EXPECT_FALSE(window->closing) << point.x << "," << point.y;
    }
    EXPECT_EQ(h.takeSounds(), Lines{});
    // The panel reaches from 100 to 300, so a tap at 400 lies above it.
    ASSERT_TRUE(h.tap({160, 400}));
    EXPECT_TRUE(window->closing);
    EXPECT_EQ(h.takeSounds(), Lines{"menu_close.ogg"});
    h.advance(0.2);
    EXPECT_EQ(h.window(), nullptr);
    EXPECT_EQ(h.lines(), Lines{});
}

TEST_F(MenuWindowTest, AGridEntryHandsTheScriptOnToTheWindowItOpens) {
    setEntry(1, Type::STATUS);
    enter();
    // The same steps run for both ways of opening, since the one difference should be whether a
    // script is waiting to go on.
    for (bool byScript : {true, false}) {
        SCOPED_TRACE(byScript ? "script" : "menu bar");
        h.clearTrace();
        pf::Node* menu = byScript ? h.openFromScript(Type::MENU) : h.openFromMenuBar(Type::MENU);
        ASSERT_NE(menu, nullptr);
        h.advance(0.5);
        h.takeSounds();
        ASSERT_TRUE(h.tapNode(grid(static_cast<MenuWindow*>(menu))->getChildByTag(1)));
        // No close sound and no slide: the status window takes the screen's place at once.
        EXPECT_EQ(h.takeSounds(), Lines{"decision.ogg"});
        auto* status = h.windowAs<StatusWindow>();
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->getTag(), int(Dungeon::TAG_MODAL_WINDOW));
        // The delegate is how the waiting script learns of the close. The menu passes on the field
        // when a script opened it and null when the bar did.
        EXPECT_EQ(status->delegate, byScript ? field : nullptr);
        for (pf::Node* child : field->getChildren()) EXPECT_EQ(dynamic_cast<MenuWindow*>(child), nullptr);
        h.advance(0.5);
        // The script must still wait here: the menu is gone, but the window that replaced it is
        // open.
        EXPECT_EQ(h.linesAfterOpening(), Lines{});

        ASSERT_TRUE(h.tapExitIcon());
        h.advance(0.1);
        EXPECT_EQ(h.window(), nullptr);
        // Closing the status window, not the menu, lets the script go on; opened from the bar,
        // there is no line to show.
        EXPECT_EQ(h.linesAfterOpening(), byScript ? Lines{WindowHarness::kNextLine} : Lines{});
        // Ends the script before the next pass opens the menu again on the same field.
        h.endScript();
    }
}
