// The menu commands on a field with a menu bar: windows opened by a script and the line they
// advance when they close, the menu-bar slots and their entrance on the virtual clock, the
// menu-screen entries, the bands, the event buttons and the menu screen's items.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/services/Log.h"
#include "toolkit/Labels.h"
#include "tests/support/MenuFieldFixture.h"
#include "tests/support/WindowHarness.h"
#include "title/SimpleSaveWindow.h"
#include "windows/ItemWindow.h"
#include "windows/MenuWindow.h"
#include "windows/OverallMapWindow.h"
#include "windows/StatusWindow.h"

using testenv::MenuFieldFixture;
using Type = GC::MenuType;
using Lines = std::vector<std::string>;
using Slot = STRUCT_CURRENT_GAME_SET::MapMenu::mapped_type;

namespace {

// What f.dispatched holds once the script has gone on by one line. A second advance would make the
// list longer and fail the comparison.
const Lines kNext{MenuFieldFixture::kWindowScriptNextLine};

// A field with a menu bar and one world-map spot. The helpers look at the three places where a
// command can show something: the slot in the bar, the entrance playing over the field and a
// window among the field's children.
struct MenuCommands : ::testing::Test {
    MenuFieldFixture f;
    Dungeon* field = nullptr;

    void SetUp() override {
        f.addWindowScript();
        testenv::EventRow inn;  // a spot on the world map
        inn.no = 11, inn.posX = 4, inn.posY = 4, inn.option = "#スポット名:旅店", inn.fileSource = "hero.png";
        f.addEvent(inn);
        field = f.enter();
        ASSERT_NE(field, nullptr);
        // Entering the field may log as well; clearing here leaves only the commands' own messages
        // for the tests that read the log.
        pf::Log::clear();
    }
    // Runs a handler as the dispatcher would, from a script waiting in its first line.
    bool wentOn() const { return f.dispatched == kNext; }
    // A slot's node carries the slot number as its tag. Null means that the slot shows nothing.
    pf::Node* slotNode(int slot) const { return field->mapMenuLayer->getChildByTag(slot); }
    // An entrance hangs on the field itself, not on the bar, and has the slot number as its tag.
    // The z order is checked too, so that another child with the same tag is not taken for one.
    pf::Node* entrance(int slot) const {
        pf::Node* node = field->getChildByTag(slot);
        return node && node->getLocalZOrder() == Dungeon::Z_MENU_ENTRANCE ? node : nullptr;
    }
    pf::Node* window() const {
        for (pf::Node* child : field->getChildren()) {
            if (testenv::WindowHarness::isGameWindow(child)) return child;
        }
        return nullptr;
    }
    // 0.01-second updates until the script went on; -1 past the limit.
    int updatesUntilWentOn(int limit = 400) {
        for (int n = 0; n <= limit; ++n) {
            // Looks before it steps, so a script that has already gone on gives 0.
            if (wentOn()) return n;
            f.step();
        }
        return -1;
    }
};

}  // namespace

// ---- windows ----

TEST_F(MenuCommands, AScriptOpenedWindowAdvancesTheScriptByOneLineWhenItCloses) {
    struct Case {
        void (Dungeon::*handler)(const std::string&);
        std::string line;
        const std::type_info* opens;
        bool tagged;
    };
    // Each line opens a window of another class, except that the save window can be reached by two
    // commands. It alone must come without the modal tag.
    const std::vector<Case> cases = {
        {&Dungeon::runEventOpenMenu, "#メニュー画面:ステータス", &typeid(StatusWindow), true},
        {&Dungeon::runEventOpenMenu, "#メニュー画面:アイテム", &typeid(ItemWindow), true},
        {&Dungeon::runEventOpenMenu, "#メニュー画面:メニュー", &typeid(MenuWindow), true},
        {&Dungeon::runEventOpenMenu, "#メニュー画面:全体マップ", &typeid(OverallMapWindow), true},
        {&Dungeon::runEventOpenMenu, "#メニュー画面:セーブ", &typeid(SimpleSaveWindow), false},
        // The quick-save window a script opens carries no tag either way it is asked for.
        {&Dungeon::runEventSaveWindow, "#セーブ画面:", &typeid(SimpleSaveWindow), false},
    };
    for (const Case& c : cases) {
        f.runInScript(c.handler, c.line);
        pf::Node* opened = window();
        ASSERT_NE(opened, nullptr) << c.line;
        // typeid on the dereferenced node gives its real class, so a window derived from the
        // expected one would not pass.
        EXPECT_EQ(typeid(*opened), *c.opens) << c.line;
        EXPECT_EQ(opened->getTag(), c.tagged ? int(Dungeon::TAG_MODAL_WINDOW) : pf::Node::kNoTag) << c.line;
        EXPECT_TRUE(f.dispatched.empty()) << c.line << ": the script waits";
        // Time alone must not move the script on; only closing the window does.
        f.step(5);
        EXPECT_TRUE(f.dispatched.empty()) << c.line;

        ASSERT_TRUE(testenv::WindowHarness::exitWindowOf(opened)) << c.line;
        // The menu screen slides its panel down before it goes.
        for (int n = 0; n < 100 && window(); ++n) f.step();
        EXPECT_TRUE(wentOn()) << c.line;
        EXPECT_EQ(field->currentLine, 1) << c.line;
        EXPECT_EQ(window(), nullptr) << c.line;
    }
}

TEST_F(MenuCommands, KindsThatOpenNoWindowGoOnAtOnce) {
    // A name may be a menu kind without a window, unknown or empty. In each case the handler
    // itself has to let the script go on, since no window will ever close to do it.
    for (const std::string name : {"ＨＰ", "イベント3", "見知らぬ窓", ""}) {
        const std::string line = "#メニュー画面:" + name;
        f.runInScript(&Dungeon::runEventOpenMenu, line);
        EXPECT_EQ(window(), nullptr) << line;
        EXPECT_TRUE(wentOn()) << line;
    }
    EXPECT_TRUE(pf::Log::contains("#メニュー画面: knows no menu \"見知らぬ窓\""));
}

TEST_F(MenuCommands, TheWorldMapHidesItsSpotsOnlyWhenAsked) {
    // The spot markers of the window: the marker layer's children but the location and the
    // spots' touch menus.
    const auto markers = [](OverallMapWindow* map) {
        size_t count = 0;
        for (pf::Node* child : map->markerLayer()->getChildren()) {
            // The condition is a bool and adds 0 or 1.
            count += child->getTag() != OverallMapWindow::TAG_LOCATION && !dynamic_cast<pf::Menu*>(child);
        }
        return count;
    };
    // The field has one spot, the event added in SetUp(), so the count is 1 by default and 0 when
    // the line turns the spots off.
    for (const auto& [line, spots] : std::vector<std::pair<std::string, size_t>>{
             {"#メニュー画面:全体マップ\nスポット表示:しない", 0}, {"#メニュー画面:全体マップ", 1}}) {
        f.runInScript(&Dungeon::runEventOpenMenu, line);
        auto* map = dynamic_cast<OverallMapWindow*>(window());
        ASSERT_NE(map, nullptr) << line;
        EXPECT_EQ(markers(map), spots) << line;
        // Closed before the next round, both to let the script go on and so that window() finds
        // the next map and not this one.
        map->exitWindow();
        f.step();
        EXPECT_TRUE(wentOn()) << line;
    }
}

// ---- menu-bar slots ----

TEST_F(MenuCommands, SlotRulesOfRegisterDeleteAndChange) {
    struct Case {
        std::string label;
        Slot before;
        std::string line;
        Slot after;
    };
    // A slot is its kind, then whether it is enabled, then its badge text. This is an unused one:
    // enabled and without a badge.
    const Slot empty{Type::NONE, {true, ""}};
    // Disabled and with a badge, both unlike the unused slot, so the cases can tell a value that
    // was kept from one that was reset.
    const Slot greyStatus{Type::STATUS, {false, "NEW"}};
    // A key that is absent keeps the old value, while "バッジ:" with nothing behind it clears the
    // badge. An unknown kind is not refused: it is stored as NONE and empties the slot. The last
    // three lines lack a key their action needs and must change nothing at all. "エフェクト:いいえ" keeps
    // the entrance away, so each result is there at once.
    const std::vector<Case> cases = {
        {"register into an empty slot", empty, "#メニュー設定:登録\nメニュー:アイテム\nメニュー番号:2\nエフェクト:いいえ",
         {Type::ITEM, {true, ""}}},
        {"register keeps an occupied slot's state and badge", greyStatus,
         "#メニュー設定:登録\nメニュー:アイテム\nメニュー番号:2\nエフェクト:いいえ", {Type::ITEM, {false, "NEW"}}},
        {"register with a state and an empty badge key", greyStatus,
         "#メニュー設定:登録\nメニュー:装備\nメニュー番号:2\n状態:有効\nバッジ:\nエフェクト:いいえ", {Type::EQUIP, {true, ""}}},
        {"register of an unknown kind empties the slot", greyStatus,
         "#メニュー設定:登録\nメニュー:魔法\nメニュー番号:2\nエフェクト:いいえ", {Type::NONE, {false, "NEW"}}},
        {"delete", greyStatus, "#メニュー設定:削除\nメニュー番号:2", {Type::NONE, {false, ""}}},
        {"change the badge only", greyStatus, "#メニュー設定:\nメニュー番号:2\nバッジ:5", {Type::STATUS, {false, "5"}}},
        {"change the state only", greyStatus, "#メニュー設定:変更\nメニュー番号:2\n状態:有効", {Type::STATUS, {true, "NEW"}}},
        {"change the kind", greyStatus, "#メニュー設定:変更\nメニュー番号:2\nメニュー:ガチャ\n状態:無効",
         {Type::GACHA, {false, "NEW"}}},
        {"a register without a kind fails its check", greyStatus, "#メニュー設定:登録\nメニュー番号:2", greyStatus},
        {"a delete without a slot fails its check", greyStatus, "#メニュー設定:削除", greyStatus},
        {"a change without badge or state fails its check", greyStatus, "#メニュー設定:\nメニュー番号:2\nメニュー:実績",
         greyStatus},
    };
    for (const Case& c : cases) {
        // The state is put in by hand, and updateMapMenu() then builds the node that belongs to
        // it. Without that call the bar would still show the result of the case before.
        f.game().map_menus[2] = c.before;
        field->updateMapMenu(2);
        // Keeps the old node alive, so that a newly built one cannot get its address and pass for
        // the same node.
        const pf::RefPtr<pf::Node> shown(slotNode(2));
        f.runInScript(&Dungeon::runEventMenuSet, c.line);
        EXPECT_EQ(f.game().map_menus[2], c.after) << c.label;
        EXPECT_TRUE(wentOn()) << c.label;
        EXPECT_EQ(entrance(2), nullptr) << c.label;
        const bool changed = c.after != c.before;
        // A changed slot must have another node, or none, and a refused line must leave the very
        // same node in place. The second half shows that a failed check does not even redraw the
        // bar.
        EXPECT_EQ(slotNode(2) != shown.get(), changed) << c.label << ": rebuilt";
        if (c.after.first == Type::NONE) {
            EXPECT_EQ(slotNode(2), nullptr) << c.label;
        }
    }
}

TEST_F(MenuCommands, SlotsThatDoNotExistChangeNothing) {
    // A copy of all the slots, as a bad number must not reach any of them.
    const auto menus = f.game().map_menus;
    // The numbers tried are 0, one above the range, one below zero and a numeral that is no digit.
    for (const std::string slot : {"0", "6", "-1", "二"}) {
        f.runInScript(&Dungeon::runEventMenuSet, "#メニュー設定:登録\nメニュー:アイテム\nメニュー番号:" + slot);
        EXPECT_EQ(f.game().map_menus, menus) << slot;
        EXPECT_TRUE(wentOn()) << slot;
        EXPECT_EQ(entrance(0), nullptr) << slot;
    }
    EXPECT_TRUE(pf::Log::contains("there is no slot \"6\""));
}

TEST_F(MenuCommands, AnEntranceHoldsTheScriptForItsLengthThenShowsTheSlot) {
    struct Case {
        std::string kind;
        int updates;  // of 0.01 s
    };
    // The kind decides the length: an icon takes 2 s to arrive, the life display 1.5 s.
    for (const Case& c : {Case{"アイテム", 200}, Case{"ＨＰ", 150}}) {
        f.runInScript(&Dungeon::runEventMenuSet, "#メニュー設定:登録\nメニュー:" + c.kind + "\nメニュー番号:3");
        pf::Node* node = entrance(3);
        ASSERT_NE(node, nullptr) << c.kind;
        EXPECT_EQ(node->getParent(), field) << c.kind;
        // The bar must not show the kind while its entrance is still on the way, or the player
        // would see it twice.
        EXPECT_EQ(slotNode(3), nullptr) << c.kind << ": the slot shows its kind only at the end";
        EXPECT_TRUE(f.dispatched.empty()) << c.kind;
        // Stops two updates short of the length, where the script still has to wait and the
        // entrance still has to be there.
        f.step(c.updates - 2);
        EXPECT_TRUE(f.dispatched.empty()) << c.kind;
        EXPECT_NE(entrance(3), nullptr) << c.kind;
        EXPECT_LE(updatesUntilWentOn(4), 4) << c.kind;
        EXPECT_NE(slotNode(3), nullptr) << c.kind;
        // One more update, after which the entrance must be gone and the script must not have gone
        // on a second time.
        f.step();
        EXPECT_EQ(entrance(3), nullptr) << c.kind;
        EXPECT_EQ(f.dispatched, kNext) << c.kind << ": once";
        // Empties the slot again so that the second kind also registers into an unused one.
        f.game().map_menus[3] = {Type::NONE, {true, ""}};
        field->updateMapMenu(3);
    }
}

TEST_F(MenuCommands, TheIconEntranceFallsGrowsSmallerAndGreysIntoItsSlot) {
    f.runInScript(&Dungeon::runEventMenuSet, "#メニュー設定:登録\nメニュー:ステータス\nメニュー番号:4");
    pf::Node* icon = entrance(4);
    ASSERT_NE(icon, nullptr);
    // The entrance is a child of the field, so the slot's place inside the bar has to be turned
    // into field coordinates: the bar's position plus the slot's x, and 25 below the bar's upper
    // edge.
    const pf::Vec2 home(field->mapMenuLayer->getPositionX() + CF::getMenuPositionX(4),
                        field->mapMenuLayer->getPositionY() + field->mapMenuLayer->getContentSize().height - 25);
    // The icon starts at double size, clear, straight above its slot.
    EXPECT_FLOAT_EQ(icon->getScale(), 2);
    EXPECT_EQ(icon->getOpacity(), 0);
    EXPECT_FLOAT_EQ(icon->getPositionX(), home.x);
    EXPECT_GT(icon->getPositionY(), home.y);
    f.step(50);
    EXPECT_EQ(icon->getOpacity(), 255);
    // 1.5 s after the start, with half a second of the entrance left, the icon already has its
    // normal size and place and its grey tint.
    f.step(100);
    EXPECT_NEAR(icon->getScale(), 1, 1e-3);
    EXPECT_NEAR(icon->getPositionY(), home.y, 0.5);
    EXPECT_EQ(icon->getColor(), (pf::Color3B{128, 128, 128}));
}

TEST_F(MenuCommands, TheLifeEntranceSlidesInFromTheLeftEdge) {
    f.runInScript(&Dungeon::runEventMenuSet, "#メニュー設定:登録\nメニュー:ＨＰ\nメニュー番号:2");
    pf::Node* life = entrance(2);
    ASSERT_NE(life, nullptr);
    // Starts exactly its own width left of the edge, just out of sight.
    EXPECT_FLOAT_EQ(life->getPositionX(), -life->getContentSize().width);
    f.step(100);
    // The life display ends shifted by the distance from the first slot to its own. In slot 1 that
    // distance would be 0.
    EXPECT_NEAR(life->getPositionX(), CF::getMenuPositionX(2) - CF::getMenuPositionX(1), 0.5);
}

TEST_F(MenuCommands, ARegistrationWithoutAPartyShowsNoLifeEntrance) {
    f.game().party_nos.clear();
    f.runInScript(&Dungeon::runEventMenuSet, "#メニュー設定:登録\nメニュー:ＨＰ\nメニュー番号:2");
    EXPECT_EQ(entrance(2), nullptr);
    EXPECT_EQ(f.game().map_menus[2].first, Type::HP);
    // With no entrance to wait for, the script goes on inside the command, and the slot has been
    // registered all the same.
    EXPECT_TRUE(wentOn());
}

TEST_F(MenuCommands, MenuScreenEntriesFollowTheSlotRulesWithoutTheBar) {
    // A copy of the bar's slots. The commands below write to the menu screen's own entries and
    // must leave these alone.
    const auto bar = f.game().map_menus;
    // Number 7 is valid here although the bar refuses 6. The line does not turn the effect off,
    // and still no entrance may play.
    f.runInScript(&Dungeon::runEventMenuInMenuSet, "#子メニュー設定:登録\nメニュー:クエスト\nメニュー番号:7\n状態:無効\nバッジ:!");
    EXPECT_EQ(f.game().map_menu_in_menus[7], (Slot{Type::QUEST, {false, "!"}}));
    EXPECT_TRUE(wentOn());
    EXPECT_EQ(entrance(7), nullptr);
    // A line without an action word is a change: the state is replaced while the kind and the
    // badge stay.
    f.runInScript(&Dungeon::runEventMenuInMenuSet, "#子メニュー設定:\nメニュー番号:7\n状態:有効");
    EXPECT_EQ(f.game().map_menu_in_menus[7], (Slot{Type::QUEST, {true, "!"}}));
    f.runInScript(&Dungeon::runEventMenuInMenuSet, "#子メニュー設定:削除\nメニュー番号:10");
    // Looks with count() because operator[] would itself create the entry that must not be there.
    EXPECT_EQ(f.game().map_menu_in_menus.count(10), 0u);
    EXPECT_EQ(f.game().map_menus, bar);
    EXPECT_TRUE(wentOn());
}

// ---- the bands ----

TEST_F(MenuCommands, TheBandsLeaveAndComeBackAndTakeTheirColours) {
    pf::Node* name = field->mapNameLayer->getChildByTag(Dungeon::TAG_MAP_NAME_LABEL);
    ASSERT_NE(name, nullptr);
    // The bar's own position is remembered in the field, so it can come back after it was moved
    // away.
    const float home = field->mapMenuHomePos.y;
    f.runInScript(&Dungeon::runEventTBMenuSet,
        "#上下メニュー設定:\n上下表示:しない\n背景色:[10,20,30]\nフレーム色:[1,2,3]\nマップ名表示:しない\nマップ名文字色:[200,0,0]");
    EXPECT_TRUE(wentOn());
    EXPECT_TRUE(f.game().is_no_map_menu);
    // The bar goes down by its own height and the name band up to the upper edge of the visible
    // area, so both lie just outside the screen.
    EXPECT_FLOAT_EQ(field->mapMenuLayer->getPositionY(), -field->mapMenuLayer->getContentSize().height);
    EXPECT_FLOAT_EQ(field->mapNameLayer->getPositionY(), field->visibleSize.height);
    EXPECT_EQ(f.game().map_menu_color, (pf::Color3B{10, 20, 30}));
    // A colour is stored in the running game and also put on the layers already on screen; the
    // tests check both, since storing alone would not change what is shown.
    EXPECT_EQ(field->topBarLayer->getColor(), (pf::Color3B{10, 20, 30}));
    EXPECT_EQ(field->menuBarLayer->getColor(), (pf::Color3B{10, 20, 30}));
    EXPECT_EQ(field->mapMenuLayer->getChildByTag(Dungeon::TAG_FRAME_LINE)->getColor(), (pf::Color3B{1, 2, 3}));
    EXPECT_EQ(field->mapNameLayer->getChildByTag(Dungeon::TAG_FRAME_LINE)->getColor(), (pf::Color3B{1, 2, 3}));
    EXPECT_TRUE(f.game().is_no_map_name);
    EXPECT_FALSE(name->isVisible());
    EXPECT_EQ(f.game().map_name_color, (pf::Color3B{200, 0, 0}));

    // Without "上下表示:" the bands come back; the other looks stay.
    f.runInScript(&Dungeon::runEventTBMenuSet, "#上下メニュー設定:");
    EXPECT_FALSE(f.game().is_no_map_menu);
    EXPECT_FLOAT_EQ(field->mapMenuLayer->getPositionY(), home);
    EXPECT_FLOAT_EQ(field->mapNameLayer->getPositionY(), field->topBarLayer->getPositionY());
    EXPECT_EQ(f.game().map_menu_color, (pf::Color3B{10, 20, 30}));
    EXPECT_TRUE(f.game().is_no_map_name);

    // Colours that are no "[r,g,b]" read what numbers they hold.
    f.runInScript(&Dungeon::runEventTBMenuSet, "#上下メニュー設定:\n背景色:赤\nマップ名文字色:[300,12");
    // 赤 holds no number, so all three parts read as 0 and the colour becomes black; it is not
    // ignored.
    EXPECT_EQ(f.game().map_menu_color, (pf::Color3B{0, 0, 0}));
    EXPECT_EQ(field->topBarLayer->getColor(), (pf::Color3B{0, 0, 0}));
    EXPECT_TRUE(wentOn());
}

TEST_F(MenuCommands, TheDefaultsComeLastAndWinOverTheLine) {
    pf::Node* name = field->mapNameLayer->getChildByTag(Dungeon::TAG_MAP_NAME_LABEL);
    // The keys before "デフォルト:" ask for something other than the defaults. They would win if the
    // defaults were applied first, so the values below prove the order.
    f.runInScript(&Dungeon::runEventTBMenuSet, "#上下メニュー設定:\n上下表示:しない\n背景色:[9,9,9]\nマップ名表示:しない\nデフォルト:はい");
    EXPECT_FALSE(f.game().is_no_map_menu);
    EXPECT_FALSE(f.game().is_no_map_name);
    EXPECT_TRUE(name->isVisible());
    // The defaults are a black band with a white frame and a white name.
    EXPECT_EQ(f.game().map_menu_color, (pf::Color3B{0, 0, 0}));
    EXPECT_EQ(f.game().map_frame_color, (pf::Color3B{255, 255, 255}));
    EXPECT_EQ(f.game().map_name_color, (pf::Color3B{255, 255, 255}));
    EXPECT_EQ(field->topBarLayer->getColor(), (pf::Color3B{0, 0, 0}));
    EXPECT_FLOAT_EQ(field->mapMenuLayer->getPositionY(), field->mapMenuHomePos.y);
    EXPECT_TRUE(wentOn());
}

// ---- event buttons and menu-screen items ----

TEST_F(MenuCommands, EventButtonsTakeTheirNumberInsideOneToTwenty) {
    struct Case {
        std::string line;
        // Buttons count from 1 and the list from 0, so button 3 is index 2 and button 20 is index
        // 19.
        int index;  // -1: nothing changes
        int eventNo;
    };
    // Without "イベントボタン番号:" the first button is meant. The limit of 20 is for the button and not
    // for the event, which may be 40. A line without an event number leaves the button as it was.
    const std::vector<Case> cases = {
        {"#イベントボタン設定:12\nイベントボタン番号:3", 2, 12},
        {"#イベントボタン設定:40", 0, 40},
        {"#イベントボタン設定:7\nイベントボタン番号:20", 19, 7},
        {"#イベントボタン設定:7\nイベントボタン番号:21", -1, 0},
        {"#イベントボタン設定:7\nイベントボタン番号:0", -1, 0},
        {"#イベントボタン設定:\nイベントボタン番号:2", -1, 0},
    };
    for (const Case& c : cases) {
        const std::vector<int> before = f.game().event_button_nos;
        f.runInScript(&Dungeon::runEventButtonSet, c.line);
        std::vector<int> expected = before;
        // The whole list is compared, so a command that touched a second button or changed the
        // list's length would fail.
        if (c.index >= 0) expected[size_t(c.index)] = c.eventNo;
        EXPECT_EQ(f.game().event_button_nos, expected) << c.line;
        EXPECT_TRUE(wentOn()) << c.line;
    }
    // A refused button is reported with the number the line gave.
    EXPECT_TRUE(pf::Log::contains("#イベントボタン設定: button \"21\""));
}

TEST_F(MenuCommands, MenuScreenItemsShowHideOrKeep) {
    using Item = STRUCT_CURRENT_GAME_SET::MenuWindowSetType;
    // はい is neither 表示 nor 非表示, and the name stays visible.
    f.runInScript(&Dungeon::runEventMenuWindowSet, "#メニュー画面設定:\nレアお金:非表示\nお金:非表示\nキャラクター:非表示\n名前:はい");
    EXPECT_FALSE(f.game().isVisibledMenuWindowSet(Item::RARE_MONEY));
    EXPECT_FALSE(f.game().isVisibledMenuWindowSet(Item::MONEY)) << "\"お金:\" on its own line, not in \"レアお金:\"";
    EXPECT_FALSE(f.game().isVisibledMenuWindowSet(Item::CHARACTER));
    EXPECT_TRUE(f.game().isVisibledMenuWindowSet(Item::NAME));
    EXPECT_TRUE(wentOn());
    f.runInScript(&Dungeon::runEventMenuWindowSet, "#メニュー画面設定:\nレアお金:表示\nステータス:非表示\n子メニュー:非表示");
    EXPECT_TRUE(f.game().isVisibledMenuWindowSet(Item::RARE_MONEY));
    // The line has no "お金:" of its own, so the money stays hidden as the first command left it,
    // although the rare money is shown again.
    EXPECT_FALSE(f.game().isVisibledMenuWindowSet(Item::MONEY));
    EXPECT_FALSE(f.game().isVisibledMenuWindowSet(Item::STATUS));
    EXPECT_FALSE(f.game().isVisibledMenuWindowSet(Item::CHILD_MENUS));
    // Only the rare-money key: "お金:" inside it names no item.
    f.runInScript(&Dungeon::runEventMenuWindowSet, "#メニュー画面設定:\nレアお金:非表示\n");
    f.runInScript(&Dungeon::runEventMenuWindowSet, "#メニュー画面設定:\nレアお金:表示");
    // The money has been hidden since the first command, so a match inside "レアお金:表示" would make it
    // visible here.
    EXPECT_FALSE(f.game().isVisibledMenuWindowSet(Item::MONEY));
}
