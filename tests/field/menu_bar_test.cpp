/*
 * Builds the slots of the map's menu bar through Dungeon::updateMapMenu and checks the nodes that
 * come out: icons, tap buttons, badges, the life gauge and the list of timer labels. A test enters
 * the field, writes a slot's type, enabled state and text into map_menus, rebuilds that slot and
 * then looks its nodes up by slot number. The data has to be in place before the rebuild, which is
 * told the slot number only. Tests with timers freeze the process-wide clock and move it by hand;
 * the label texts follow at the next field step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/services/Log.h"
#include "platform/services/WallClock.h"
#include "tests/support/MenuFieldFixture.h"
#include "tests/support/TreeDump.h"
#include "toolkit/Gauges.h"
#include "toolkit/Labels.h"
#include "toolkit/SheetAnimation.h"
#include "windows/StatusWindow.h"

using testenv::MenuFieldFixture;
using Type = GC::MenuType;

namespace {

// Tag of the menu that holds the tap buttons. It lies outside the slot numbers 1 to 5, so it
// cannot clash with the icons, which are children of the same layer.
constexpr int kSlotMenuTag = 1001;
constexpr pf::Color3B kWhite{255, 255, 255};
constexpr pf::Color3B kGrey{128, 128, 128};
constexpr std::int64_t kNow = 1'800'000'000;

struct MenuBar : ::testing::Test {
    MenuFieldFixture f;
    // Null until enter() has run. The helpers below read through it without a check, so enter()
    // comes before set(), icon(), button() and badges().
    Dungeon* field = nullptr;

    // Runs even after a failed ASSERT, so a clock frozen by one test does not carry over into the
    // next.
    void TearDown() override { pf::WallClock::useRealTime(); }

    // Called by the test itself and not by SetUp, so game data and pictures can be put in place
    // first. The field goes into a member because ASSERT_NE may stand only in a function returning
    // void.
    void enter() {
        field = f.enter();
        ASSERT_NE(field, nullptr);
    }
    // Sets a slot and rebuilds it as a menu-set command does.
    void set(int slot, Type type, bool enabled, const std::string& text) {
        f.game().map_menus[slot] = {type, {enabled, text}};
        field->updateMapMenu(slot);
    }
    pf::Node* slotNode(int slot) const { return field->mapMenuLayer->getChildByTag(slot); }
    // Null for an empty slot and also for the life gauge, which is a ColorLayer and not a Sprite.
    pf::Sprite* icon(int slot) const { return dynamic_cast<pf::Sprite*>(slotNode(slot)); }
    pf::MenuItem* button(int slot) const {
        auto* menu = dynamic_cast<pf::Menu*>(field->mapMenuLayer->getChildByTag(kSlotMenuTag));
        return menu ? dynamic_cast<pf::MenuItem*>(menu->getChildByTag(slot)) : nullptr;
    }
    // The labels on an icon after its caption (the first child), in child order.
    std::vector<pf::Label*> badges(int slot) const {
        std::vector<pf::Label*> found;
        if (!icon(slot)) return found;
        const std::vector<pf::Node*>& children = icon(slot)->getChildren();
        // Starts at 1 to leave out the caption. Children that are not labels, such as a
        // SheetAnimation picture, are passed over.
        for (size_t i = 1; i < children.size(); ++i) {
            if (auto* label = dynamic_cast<pf::Label*>(children[i])) found.push_back(label);
        }
        return found;
    }
    void addItem(int no, int qty, bool unread) {
        STRUCT_ITEM_DATA item;
        item.no = no;
        item.qty = qty;
        item.unread = unread;
        f.game().items.push_back(item);
    }
    // The time left is stored as a moment, kNow + secondsLeft, so it is right only while the clock
    // is frozen at kNow. With 125 a badge starts at 0:02:05 and shows 0:02:04 after one second.
    void addTimer(const std::string& tag, std::int64_t secondsLeft) {
        STRUCT_TIMER timer;
        timer.tag = tag;
        timer.start_time = kNow + secondsLeft;
        timer.is_finished = false;
        f.game().timers.push_back(timer);
    }
};

}  // namespace

// ---- slot contents ----

TEST_F(MenuBar, IconsOfEveryMenuTypeStandInTheirSlotsInTheirColours) {
    enter();
    struct Case {
        Type type;
        int slot;
    };
    // Slots are used again from the sixth case on: MENU lands in slot 1 on top of the disabled
    // STATUS left there. The checks therefore also cover the replacement of older content.
    const std::vector<Case> cases = {
        {Type::STATUS, 1}, {Type::ITEM, 2},     {Type::ACHIEVEMENT, 3}, {Type::SAVE, 4},
        {Type::OVERALL_MAP, 5}, {Type::MENU, 1}, {Type::EQUIP, 2},     {Type::QUEST, 3},
        {Type::GACHA, 4},  {Type::BACKLOG, 5},  {Type(101), 1},         {Type(120), 2}, {Type(209), 3},
    };
    for (const Case& c : cases) {
        for (bool enabled : {true, false}) {
            const std::string label = std::to_string(int(c.type)) + (enabled ? " enabled" : " disabled");
            set(c.slot, c.type, enabled, "");
            pf::Sprite* shown = icon(c.slot);
            ASSERT_NE(shown, nullptr) << label;
            EXPECT_EQ(shown->getImageName(), GC::getMenuPath(c.type)) << label;
            EXPECT_EQ(shown->getName(), GC::getMenuName(c.type)) << label;
            EXPECT_EQ(shown->getPosition(), pf::Vec2(CF::getMenuPositionX(c.slot), 75)) << label;
            EXPECT_EQ(shown->getLocalZOrder(), 1) << label;
            EXPECT_EQ(shown->getColor(), enabled ? kWhite : kGrey) << label;
            auto* caption = dynamic_cast<pf::Label*>(shown->getChildren().front());
            ASSERT_NE(caption, nullptr) << label;
            EXPECT_EQ(caption->getColor(), enabled ? CF::kTextColor : kGrey) << label;

            pf::MenuItem* tap = button(c.slot);
            ASSERT_NE(tap, nullptr) << label;
            EXPECT_EQ(tap->isEnabled(), enabled) << label;
            // The button is a node of its own, so it needs the icon's place and size for taps on
            // the picture to hit it.
            EXPECT_EQ(tap->getPosition(), shown->getPosition()) << label;
            EXPECT_EQ(tap->getContentSize(), shown->getContentSize()) << label;
        }
    }
}

// Slot 2 holds a STATUS icon when the loop begins, so the first case also proves that old content
// is taken away; the later cases start from an empty slot.
TEST_F(MenuBar, EmptySlotsAndTypesWithoutAnIconShowNothing) {
    enter();
    set(2, Type::STATUS, true, "");
    // The path is global and the loop changes it, so it is put back at the end. The loop uses
    // EXPECT only: a failed ASSERT would return before that and leave later tests with the wrong
    // path.
    const std::string questPath = GC::MENU_QUEST_PATH;
    struct Case {
        const char* name;
        Type type;
        std::string questPath;
    };
    const std::vector<Case> cases = {
        {"empty slot", Type::NONE, questPath},
        {"type without an entry", Type(11), questPath},
        {"type beyond the tables", Type(300), questPath},
        {"empty icon path", Type::QUEST, ""},
        {"missing icon file", Type::QUEST, "nothing.png"},
    };
    for (const Case& c : cases) {
        GC::MENU_QUEST_PATH = c.questPath;
        // Cleared for each case, so a message logged for one path cannot count for another.
        pf::Log::clear();
        set(2, c.type, true, "徽章");
        EXPECT_EQ(slotNode(2), nullptr) << c.name;
        EXPECT_EQ(button(2), nullptr) << c.name;
        EXPECT_EQ(pf::Log::contains("missing file:nothing.png"), c.questPath == "nothing.png") << c.name;
    }
    GC::MENU_QUEST_PATH = questPath;
}

TEST_F(MenuBar, TheLifeSlotShowsTheLeadersGaugeWithoutAButton) {
    enter();
    // Set before the slot is built, with no frame run in between, so the gauge has to take the
    // value over while it is built. At 4 points per container, 30 points fill 7.5.
    f.game().characters.front().current_hp = 30;
    set(3, Type::HP, true, "");
    auto* gauge = dynamic_cast<pf::ColorLayer*>(slotNode(3));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(field->lifeMenuSlot, 3);
    EXPECT_EQ(gauge->getLocalZOrder(), 1);
    // x counts from slot 1, so a gauge there would stand at 0, whereas an icon uses the slot
    // position itself. y falls as the gauge gets taller: one 20 high would stand at 80.
    EXPECT_EQ(gauge->getPosition(),
              pf::Vec2(CF::getMenuPositionX(3) - CF::getMenuPositionX(1), 100 - gauge->getContentSize().height));
    EXPECT_EQ(button(3), nullptr);
    // Ten containers for 40 hit points, seven and a half of them filled.
    EXPECT_EQ(CF::getLifeLayerChildren(gauge).size(), 11u);

    // The slot that showed it takes other content: no slot shows the gauge any more.
    set(3, Type::STATUS, true, "");
    EXPECT_EQ(field->lifeMenuSlot, 0);
    set(4, Type::HP, true, "");
    set(3, Type::NONE, false, "");
    // Clearing slot 3 must not reset the number, because by now the gauge stands in slot 4.
    EXPECT_EQ(field->lifeMenuSlot, 4);
}

TEST_F(MenuBar, PictureTextsShowOnTheIconAndSheetsPlay) {
    f.writeImage("coin_anim_16_16_4_0.1_1.png", 64, 16);
    f.writeImage("flag.png", 12, 12);
    enter();
    struct Case {
        std::string text;
        bool shown;
        bool plays;
    };
    const std::vector<Case> cases = {
        {"coin_anim_16_16_4_0.1_1.png", true, true},
        {"flag.png", true, false},
        {"missing.png", false, false},
    };
    for (const Case& c : cases) {
        pf::Log::clear();
        set(1, Type::STATUS, true, c.text);
        pf::Sprite* shown = icon(1);
        ASSERT_NE(shown, nullptr) << c.text;
        SheetAnimation* picture = nullptr;
        for (pf::Node* child : shown->getChildren()) {
            if (auto* sheet = dynamic_cast<SheetAnimation*>(child)) picture = sheet;
        }
        EXPECT_EQ(picture != nullptr, c.shown) << c.text;
        // A picture name is never shown as text: the missing file gives neither a picture nor a
        // label, just a log entry.
        EXPECT_TRUE(badges(1).empty()) << c.text;
        EXPECT_EQ(pf::Log::contains("missing.png"), !c.shown) << c.text;
        if (!picture) continue;
        EXPECT_EQ(picture->getPosition(),
                  pf::Vec2(shown->getContentSize().width / 2, shown->getContentSize().height / 2)) << c.text;
        // Compared with the index 15 steps later, so the frame the sheet starts on does not
        // matter. flag.png is a SheetAnimation too, but its index has to stand still.
        const int before = picture->getCurrentAnimationIndex();
        f.step(15);
        EXPECT_EQ(picture->getCurrentAnimationIndex() != before, c.plays) << c.text;
    }
}

TEST_F(MenuBar, BadgesWiderThanTheReferenceEndWhereItEnds) {
    enter();
    // Width of "0:00" at the badge scale of 0.25. A badge no wider than this is centred on its
    // spot; a wider one is anchored at its right edge, half a reference width further right. With
    // a reference 40 wide that edge is at spot + 20, where a centred "0:00" would end, and longer
    // texts grow to the left.
    const float referenceWidth = CF::createLabelBold("0:00", 64)->getContentSize().width * 0.25f;
    struct Case {
        std::string text;
        std::string shown;
        bool wide;
    };
    // "0:00" is exactly as wide as the reference and still counts as not wide, so the comparison
    // has to be a strict one.
    const std::vector<Case> cases = {
        {"!", "!", false},
        {"0:00", "0:00", false},
        {"12345678", "12345678", true},
        {"%没有%", "＊＊＊", true},  // an unknown placeholder shows as stars, three full-width letters
    };
    for (const Case& c : cases) {
        set(4, Type::QUEST, true, c.text);
        const std::vector<pf::Label*> found = badges(4);
        ASSERT_EQ(found.size(), 1u) << c.text;
        pf::Label* badge = found.front();
        const pf::Size iconSize = icon(4)->getContentSize();
        const pf::Vec2 spot(iconSize.width / 2 + 14, iconSize.height / 2 + 12);
        EXPECT_EQ(badge->getString(), c.shown) << c.text;
        EXPECT_EQ(badge->getFontFile(), "SYSTEM/fonts/PixelMplus12Bold.ttf") << c.text;
        EXPECT_EQ(badge->getAnchorPoint(), c.wide ? pf::Vec2(1, 0.5f) : pf::Vec2(0.5f, 0.5f)) << c.text;
        EXPECT_EQ(badge->getPosition(), c.wide ? spot + pf::Vec2(referenceWidth / 2, 0) : spot) << c.text;
        EXPECT_FLOAT_EQ(badge->getScaleX(), 0.25f) << c.text;
        EXPECT_EQ(badge->getTextColor(), pf::Color4B(255, 0, 0, 255)) << c.text;
        EXPECT_EQ(badge->getOutlineColor(), pf::Color4B(255, 255, 255, 255)) << c.text;
        EXPECT_EQ(badge->getOutlineSize(), 6) << c.text;
        EXPECT_TRUE(field->badgeLabels.empty()) << c.text;
    }
}

TEST_F(MenuBar, TimerBadgesCountDownAtEveryFieldUpdate) {
    pf::WallClock::freezeAt(kNow);
    addTimer("boss", 125);
    enter();
    set(2, Type::STATUS, true, "%TIMER_boss%");
    set(3, Type::QUEST, true, "%TIMER_none_M%");  // a timer that does not exist shows zero
    ASSERT_EQ(field->badgeLabels.size(), 2u);
    // The checks after each step read through this pointer, so an update has to change the text of
    // this label and not put a new one in its place.
    pf::Label* boss = badges(2).front();
    EXPECT_EQ(boss->getString(), "0:02:05");
    EXPECT_EQ(boss->getName(), "%TIMER_boss%");
    EXPECT_EQ(boss->getTag(), 2);
    EXPECT_FLOAT_EQ(boss->getScaleX(), 0.1875f);
    EXPECT_EQ(badges(3).front()->getString(), "0");

    pf::WallClock::advance(1);
    f.step();
    EXPECT_EQ(boss->getString(), "0:02:04");
    // 124 seconds were left; minus 65 makes 59, so the minutes drop from 02 to 00.
    pf::WallClock::advance(65);
    f.step();
    EXPECT_EQ(boss->getString(), "0:00:59");
}

TEST_F(MenuBar, RebuildingASlotDropsOnlyItsOwnTimerBadge) {
    pf::WallClock::freezeAt(kNow);
    addTimer("a", 100);
    addTimer("b", 200);
    enter();
    set(2, Type::STATUS, true, "%TIMER_a_S%");
    set(3, Type::QUEST, true, "%TIMER_b_S%");
    pf::Label* slot2 = badges(2).front();

    set(3, Type::QUEST, true, "%TIMER_a_S%/%TIMER_b_S%");
    // Two entries and not three: slot 3's earlier label left the list when the new one was added
    // at the back. Two timers in one text share a single label.
    ASSERT_EQ(field->badgeLabels.size(), 2u);
    EXPECT_EQ(field->badgeLabels.front(), slot2);
    pf::Label* slot3 = badges(3).front();
    EXPECT_EQ(field->badgeLabels.back(), slot3);
    pf::WallClock::advance(10);
    f.step();
    EXPECT_EQ(slot2->getString(), "90");
    EXPECT_EQ(slot3->getString(), "90/190");

    set(3, Type::QUEST, true, "静");
    EXPECT_EQ(field->badgeLabels, std::vector<pf::Label*>{slot2});
    set(2, Type::NONE, false, "");
    EXPECT_TRUE(field->badgeLabels.empty());
    f.step();  // nothing left to update
}

TEST_F(MenuBar, TheItemSlotCountsUnreadOwnedItems) {
    enter();
    struct Case {
        const char* name;
        std::vector<std::pair<int, bool>> items;  // owned count, unread
        bool enabled;
        int count;  // 0: no badge
    };
    // Kinds of item are counted, not pieces: 1, 5 and 99 owned make 3, not 105. The unread entry
    // with none owned and the owned one already read are left out.
    const std::vector<Case> cases = {
        {"three unread", {{1, true}, {5, true}, {99, true}, {0, true}, {2, false}}, true, 3},
        {"three unread, disabled", {{1, true}, {5, true}, {99, true}}, false, 3},
        {"none unread", {{1, false}, {0, true}}, true, 0},
    };
    for (const Case& c : cases) {
        f.game().items.clear();
        int no = 1;
        for (const auto& [qty, unread] : c.items) addItem(no++, qty, unread);
        set(5, Type::ITEM, c.enabled, "");
        const std::vector<pf::Label*> found = badges(5);
        if (c.count == 0) {
            EXPECT_TRUE(found.empty()) << c.name;
            continue;
        }
        // The count is made of two labels, a square and the number over it, so the square has to
        // come first in child order.
        ASSERT_EQ(found.size(), 2u) << c.name;
        // The disabled colours lie halfway between the enabled ones and grey: (255 + 128) / 2
        // gives 191 and (0 + 128) / 2 gives 64.
        const pf::Color4B base = c.enabled ? pf::Color4B(255, 0, 0, 255) : pf::Color4B(191, 64, 64, 255);
        const pf::Color4B outline = c.enabled ? pf::Color4B(255, 255, 255, 255) : pf::Color4B(191, 191, 191, 255);
        const pf::Size iconSize = icon(5)->getContentSize();
        const pf::Vec2 spot(iconSize.width / 2 + 15, iconSize.height / 2 + 12);
        EXPECT_EQ(found[0]->getString(), "■") << c.name;
        EXPECT_EQ(found[0]->getTextColor(), base) << c.name;
        EXPECT_EQ(found[0]->getOutlineColor(), outline) << c.name;
        EXPECT_EQ(found[0]->getOutlineSize(), 4) << c.name;
        EXPECT_EQ(found[0]->getPosition(), spot) << c.name;
        EXPECT_EQ(found[1]->getString(), std::to_string(c.count)) << c.name;
        EXPECT_EQ(found[1]->getTextColor(), outline) << c.name;
        EXPECT_FLOAT_EQ(found[1]->getScaleX(), 0.15f) << c.name;
        EXPECT_EQ(found[1]->getPosition(), spot - pf::Vec2(0, 1)) << c.name;
    }
    // Another type with no text shows no count; a text on the item slot shows the text.
    addItem(10, 1, true);
    set(5, Type::STATUS, true, "");
    // Item 10 is owned and unread, so an ITEM slot would show a count here.
    EXPECT_TRUE(badges(5).empty());
    set(5, Type::ITEM, true, "新");
    ASSERT_EQ(badges(5).size(), 1u);
    EXPECT_EQ(badges(5).front()->getString(), "新");
}

TEST_F(MenuBar, SlotsOutsideTheBarAreIgnored) {
    enter();
    const std::string before = testenv::dumpTree(field->mapMenuLayer);
    // One below the first slot, one above the last, and a negative number. Each gets valid data,
    // so the slot number alone has to be the reason for showing nothing.
    for (int slot : {0, 6, -1}) {
        f.game().map_menus[slot] = {Type::STATUS, {true, ""}};
        field->updateMapMenu(slot);
    }
    EXPECT_EQ(testenv::dumpTree(field->mapMenuLayer), before);
}

// ---- taps ----

TEST_F(MenuBar, ATapOpensAnEnabledSlotAndNothingWhileItIsDisabledOrCovered) {
    enter();
    set(2, Type::STATUS, false, "");
    ASSERT_TRUE(f.tapSlot(2));
    EXPECT_FALSE(field->isMenuActived());
    EXPECT_TRUE(f.takePlayedSounds().empty());

    set(2, Type::STATUS, true, "");
    field->setDisableMenuWindow();
    auto* blocker = dynamic_cast<pf::Menu*>(field->mapMenuLayer->getChildByTag(Dungeon::TAG_BLOCKER));
    ASSERT_NE(blocker, nullptr);
    EXPECT_TRUE(blocker->isEnabled());
    EXPECT_EQ(blocker->getOpacity(), 127);
    ASSERT_TRUE(f.tapSlot(2));
    EXPECT_FALSE(field->isMenuActived());

    // The slot is not rebuilt here, so switching the blocker off has to be enough for the tap to
    // work.
    blocker->setEnabled(false);
    ASSERT_TRUE(f.tapSlot(2));
    EXPECT_NE(dynamic_cast<StatusWindow*>(field->getChildByTag(Dungeon::TAG_MODAL_WINDOW)), nullptr);
    EXPECT_EQ(f.takePlayedSounds(), std::vector<std::string>{"decision.ogg"});
}

TEST_F(MenuBar, TheSceneBuildsAllFiveSlotsOnEntry) {
    // Filled before enter(), because here the scene has to build the slots without a call to
    // updateMapMenu from the test.
    f.game().map_menus = {{1, {Type::STATUS, {true, ""}}},
                          {2, {Type::ITEM, {false, ""}}},
                          {3, {Type::HP, {true, ""}}},
                          {4, {Type::NONE, {true, "徽章"}}},
                          {5, {Type::QUEST, {true, "任务"}}}};
    enter();
    // Slot 4 has a text but type NONE and appears nowhere; slot 3 has a gauge but no
    // ImageMenuItem; slot 2 is disabled and still has its button.
    testenv::expectTree(field->mapMenuLayer, R"(
        Layer
          Menu tag=1001
            ImageMenuItem tag=1
            ImageMenuItem tag=2
            ImageMenuItem tag=5
          Sprite tag=1 z=1 image=menu_status.png color=255,255,255
            Label
          Sprite tag=2 z=1 image=menu_item.png color=128,128,128
            Label
          ColorLayer tag=3 z=1
            SpriteBatch
            ClippingNode
          Sprite tag=5 z=1 image=menu_quest.png
            Label
            Label text="任务"
          ColorLayer tag=1000 z=1000
          Menu tag=999 z=2000
            ImageMenuItem
    )", {.maxDepth = 2});
}
