/*
 * Tests how a field scene opens, refuses and closes its menu windows, and what that does to
 * scripts, sounds, walkers and ads. Each test prepares game state, enters the field, calls a
 * method such as popUpMenu, and then reads three records: the script lines in f.dispatched, the
 * played sounds, and the field's child nodes. With popUpMenu's second argument false the call
 * comes from the menu bar, which makes a sound and continues no script; with true it comes from a
 * script, which goes on by one line when the window closes or cannot open. takePlayedSounds
 * empties its record on reading, while f.dispatched keeps growing until a test clears it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "data/Flags.h"
#include "data/GC.h"
#include "data/RunningGame.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/audio/AudioKit.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/services/JavaBridge.h"
#include "platform/services/Log.h"
#include "platform/tiled/TileLayer.h"
#include "platform/tiled/TiledMap.h"
#include "present/BackLogWindow.h"
#include "tests/support/MenuFieldFixture.h"
#include "tests/support/WindowHarness.h"
#include "title/SimpleSaveWindow.h"
#include "title/SmartTitle.h"
#include "toolkit/ConfirmWindow.h"
#include "toolkit/Window.h"
#include "windows/AchievementWindow.h"
#include "windows/EquipWindow.h"
#include "windows/GachaWindow.h"
#include "windows/InfoWindow.h"
#include "windows/ItemWindow.h"
#include "windows/MenuWindow.h"
#include "windows/OverallMapWindow.h"
#include "windows/QuestWindow.h"
#include "windows/StatusWindow.h"

using testenv::EventRow;
using testenv::mapRow;
using testenv::MenuFieldFixture;
using Type = GC::MenuType;
using Lines = std::vector<std::string>;

namespace {

constexpr int kScript = MenuFieldFixture::kWindowScript;

// What a window of one class must look like once opened: its class, and the flag when it has one.
struct Opened {
    // A pointer, because std::type_info cannot be copied; the object typeid refers to lives until
    // the program ends, so keeping its address in a table is valid.
    const std::type_info* type = nullptr;
    // -1: the class has no openedByEvent; 0 or 1 its value.
    int flag = -1;
};

// Tries each class that has the flag and turns its bool into 0 or 1. Classes without it, such as
// StatusWindow or QuestWindow, fall through to -1, which is also the default in Opened, so a table
// entry that gives no flag still compares equal.
int flagOf(pf::Node* window) {
    if (auto* w = dynamic_cast<ItemWindow*>(window)) return w->openedByEvent;
    if (auto* w = dynamic_cast<EquipWindow*>(window)) return w->openedByEvent;
    if (auto* w = dynamic_cast<MenuWindow*>(window)) return w->openedByEvent;
    if (auto* w = dynamic_cast<GachaWindow*>(window)) return w->openedByEvent;
    if (auto* w = dynamic_cast<BackLogWindow*>(window)) return w->openedByEvent;
    if (auto* w = dynamic_cast<OverallMapWindow*>(window)) return w->openedByEvent;
    return -1;
}

// Fields not set here keep the defaults of EventRow; a caller that needs a place on the map sets
// posX and posY on the result before adding it.
EventRow scriptRow(int no, const std::string& mapName, const Lines& lines) {
    EventRow row;
    row.no = no;
    row.mapName = mapName;
    row.lines = lines;
    return row;
}

// googletest builds a new object of this struct for every test, so the fixture and the field start
// fresh each time. The JavaBridge calls and failures are static and would outlive a test, hence
// the reset on both sides.
struct FieldMenus : ::testing::Test {
    MenuFieldFixture f;
    Dungeon* field = nullptr;

    void SetUp() override {
        f.addWindowScript();
        pf::JavaBridge::reset();
    }
    void TearDown() override { pf::JavaBridge::reset(); }

    // Tests that add rows, maps or images do so before this call. Until it has run, field is null
    // and the helpers below cannot be used.
    void enter() {
        field = f.enter();
        ASSERT_NE(field, nullptr);
    }
    pf::Node* modal() const { return field->getChildByTag(Dungeon::TAG_MODAL_WINDOW); }
    // The one window child of the field, tagged or not.
    pf::Node* window() const {
        // Goes by what the child is rather than by its tag, because a save window opened by a
        // script has no tag and modal() would miss it. A plain layer that merely carries the modal
        // tag does not count as a game window here.
        for (pf::Node* child : field->getChildren()) {
            if (testenv::WindowHarness::isGameWindow(child)) return child;
        }
        return nullptr;
    }
    // Leaves through the window's own exit, so the report to the field, and with it the script's
    // next line, happens as in play. The steps must run before anything is checked, and the node
    // should be treated as gone afterwards.
    void close(pf::Node* node) {
        ASSERT_TRUE(testenv::WindowHarness::exitWindowOf(node));
        f.step(20);  // the menu screen slides out first
    }
    // Taps the yes (0) or no (1) button of the confirm window.
    void answer(pf::Node* confirm, int button) {
        f.step(10);  // the bar unfolds
        auto* bar = dynamic_cast<Window*>(confirm->getChildByTag(CF::CONFIRM_BUTTONS_TAG));
        ASSERT_NE(bar, nullptr);
        // Takes the first menu among the bar's children and taps the middle of the chosen item.
        // The point is given in the item's own space, so it has to be converted to world space
        // before the tap. The return sits inside the loop, which means FAIL is reached only when
        // no child is a menu.
        for (pf::Node* child : bar->backgroundLayer->getChildren()) {
            auto* menu = dynamic_cast<pf::Menu*>(child);
            if (!menu) continue;
            pf::MenuItem* item = menu->getItems().at(size_t(button));
            const pf::Size size = item->getContentSize();
            ASSERT_TRUE(f.driver().tap(item->convertToWorldSpace({size.width / 2, size.height / 2})));
            return;
        }
        FAIL() << "no buttons";
    }
};

// Searches depth first, the node itself included, and compares the whole string, so a label that
// only contains the text does not match. Visibility is not looked at: a hidden label counts too.
// The node must not be null.
bool holdsText(const pf::Node* node, const std::string& text) {
    if (auto* label = dynamic_cast<const pf::Label*>(node); label && label->getString() == text) return true;
    for (const pf::Node* child : node->getChildren()) {
        if (holdsText(child, text)) return true;
    }
    return false;
}

}  // namespace

// ---- the two tables ----

TEST_F(FieldMenus, TheMenuBarOpensEachWindowWithItsSoundAndNoScriptToContinue) {
    enter();
    struct Case {
        Type type;
        const char* sound;
        Opened opened;
    };
    // Type(200 + n) stands for notice page n, so 201 is the first page. A flag of 0 demands that
    // the window knows it was not opened by an event; entries without a second value expect -1
    // from flagOf.
    const std::vector<Case> cases = {
        {Type::STATUS, "decision.ogg", {&typeid(StatusWindow)}},
        {Type::ITEM, "decision.ogg", {&typeid(ItemWindow), 0}},
        {Type::ACHIEVEMENT, "decision.ogg", {&typeid(AchievementWindow)}},
        {Type::SAVE, "decision.ogg", {&typeid(SimpleSaveWindow)}},
        {Type::OVERALL_MAP, "map_open.ogg", {&typeid(OverallMapWindow), 0}},
        {Type::MENU, "menu_open.ogg", {&typeid(MenuWindow), 0}},
        {Type::EQUIP, "decision.ogg", {&typeid(EquipWindow), 0}},
        {Type::QUEST, "decision.ogg", {&typeid(QuestWindow)}},
        {Type::GACHA, "decision.ogg", {&typeid(GachaWindow), 0}},
        {Type::BACKLOG, "backlog.ogg", {&typeid(BackLogWindow), 0}},
        {Type(201), "decision.ogg", {&typeid(InfoWindow)}},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(int(c.type));
        field->popUpMenu(c.type, false, "");
        pf::Node* opened = modal();
        ASSERT_NE(opened, nullptr) << label;
        // typeid on the dereferenced node yields its actual class, so this is an exact match; a
        // class derived from the expected one would fail, which a dynamic_cast would let through.
        EXPECT_EQ(typeid(*opened), *c.opened.type) << label;
        EXPECT_EQ(opened->getLocalZOrder(), Dungeon::Z_WINDOW) << label;
        EXPECT_EQ(opened->getPosition(), pf::Vec2(0, 0)) << label;
        EXPECT_EQ(flagOf(opened), c.opened.flag) << label;
        EXPECT_EQ(f.takePlayedSounds(), Lines{c.sound}) << label;
        EXPECT_TRUE(field->isMenuActived()) << label;

        // Nothing else opens meanwhile, and closing continues no script.
        field->popUpMenu(Type::STATUS, false, "");
        EXPECT_TRUE(f.takePlayedSounds().empty()) << label;
        EXPECT_EQ(modal(), opened) << label;
        close(opened);
        EXPECT_TRUE(f.dispatched.empty()) << label;
        EXPECT_FALSE(field->isMenuActived()) << label;
        // Closing can add a sound of its own. Emptying the record keeps it out of the next round,
        // where the list must equal the opening sound alone.
        f.takePlayedSounds();
    }
    // These values give the bar nothing to open or run. window() is used instead of modal() so
    // that a window added without the tag would be noticed as well.
    for (Type nothing : {Type::NONE, Type::HP, Type(11), Type(121), Type(210), Type(-5)}) {
        field->popUpMenu(nothing, false, "");
        EXPECT_EQ(window(), nullptr) << int(nothing);
        EXPECT_TRUE(f.takePlayedSounds().empty()) << int(nothing);
        EXPECT_TRUE(f.dispatched.empty()) << int(nothing);
    }
}

TEST_F(FieldMenus, AScriptsWindowContinuesItByExactlyOneLineWhenItCloses) {
    enter();
    struct Case {
        Type type;
        Opened opened;
        // False for the save window only: from a script it is expected to carry kNoTag, although
        // the same entry opened from the bar is found under the modal tag.
        bool tagged = true;
    };
    const std::vector<Case> cases = {
        {Type::STATUS, {&typeid(StatusWindow)}},
        {Type::ITEM, {&typeid(ItemWindow), 1}},
        {Type::ACHIEVEMENT, {&typeid(AchievementWindow)}},
        {Type::SAVE, {&typeid(SimpleSaveWindow)}, false},
        {Type::OVERALL_MAP, {&typeid(OverallMapWindow), 1}},
        {Type::MENU, {&typeid(MenuWindow), 1}},
        {Type::EQUIP, {&typeid(EquipWindow), 1}},
        {Type::QUEST, {&typeid(QuestWindow)}},
        {Type::GACHA, {&typeid(GachaWindow), 1}},
        {Type::BACKLOG, {&typeid(BackLogWindow), 1}},
        {Type(201), {&typeid(InfoWindow)}},
    };
    for (const Case& c : cases) {
        const std::string label = std::to_string(int(c.type));
        f.waitInScript(kScript);
        field->popUpMenu(c.type, true, "");
        pf::Node* opened = window();
        ASSERT_NE(opened, nullptr) << label;
        EXPECT_EQ(typeid(*opened), *c.opened.type) << label;
        EXPECT_EQ(opened->getLocalZOrder(), Dungeon::Z_WINDOW) << label;
        EXPECT_EQ(opened->getTag(), c.tagged ? int(Dungeon::TAG_MODAL_WINDOW) : pf::Node::kNoTag) << label;
        EXPECT_EQ(flagOf(opened), c.opened.flag) << label;
        // A script's window opens silently, and nothing may be dispatched while it is still open;
        // the next line has to wait for the close.
        EXPECT_TRUE(f.takePlayedSounds().empty()) << label;
        EXPECT_TRUE(f.dispatched.empty()) << label;

        close(opened);
        // Comparing the whole list also catches a double report: a window that continued the
        // script twice would leave more than this single entry.
        EXPECT_EQ(f.dispatched, Lines{"#次"}) << label;
        EXPECT_EQ(field->currentLine, 1) << label;
        f.dispatched.clear();
        f.takePlayedSounds();
    }
}

TEST_F(FieldMenus, TheMenuScreensOwnCallsPlayTheDecisionSoundFirst) {
    enter();
    f.waitInScript(kScript);
    // The third argument marks the call as coming from the menu screen. The call still takes the
    // script path, but unlike the script calls with an empty argument it plays the decision sound.
    field->popUpMenu(Type::QUEST, true, GC::MENU_MENU_NAME);
    EXPECT_EQ(f.takePlayedSounds(), Lines{"decision.ogg"});
    close(window());
    // Also when the entry opens nothing.
    field->popUpMenu(Type::HP, true, GC::MENU_MENU_NAME);
    // The record is in playing order: "cancel.ogg" is left over from closing the quest window, and
    // "decision.ogg" comes from the HP entry, which opened no window.
    EXPECT_EQ(f.takePlayedSounds(), (Lines{"cancel.ogg", "decision.ogg"}));
}

TEST_F(FieldMenus, ScriptEntriesWithoutAWindowContinueAtOnce) {
    GC::MENU_INFO_HTML_PATH = "SYSTEM/html/a.html";
    enter();
    // Set again after entering, so that the loop works with a list of one page whatever entering
    // did to it. With one page, 202 and 209 ask for pages 2 and 9, which do not exist, and count
    // as entries without a window.
    GC::MENU_INFO_HTML_PATH = "SYSTEM/html/a.html";
    for (Type type : {Type::NONE, Type::HP, Type(101), Type(120), Type(202), Type(209), Type(11), Type(300)}) {
        // Waiting comes first and clearing second, so the list holds only what popUpMenu
        // dispatches. No window exists that could report a close later, so the line must already
        // be there when the call returns.
        f.waitInScript(kScript);
        f.dispatched.clear();
        field->popUpMenu(type, true, "");
        EXPECT_EQ(window(), nullptr) << int(type);
        EXPECT_EQ(f.dispatched, Lines{"#次"}) << int(type);
    }
    // The continue step's own rules hold: a timer list stepping by itself goes on by itself.
    f.waitInScript(kScript);
    f.dispatched.clear();
    // With the timer flag set, the call may neither dispatch a line nor move currentLine away from
    // 0.
    field->isTimerRunning = true;
    field->popUpMenu(Type::HP, true, "");
    EXPECT_TRUE(f.dispatched.empty());
    EXPECT_EQ(field->currentLine, 0);
    field->isTimerRunning = false;
    // In a task batch the next task runs.
    field->isTaskMode = true;
    // The list is still empty from the timer check above, so the exact comparison shows that the
    // task ran in place of the script's own next line "#次".
    field->tasks = {"#任务"};
    field->popUpMenu(Type::HP, true, "");
    EXPECT_EQ(f.dispatched, Lines{"#任务"});
}

TEST_F(FieldMenus, AWindowThatCannotBeMadeIsNotAddedAndAScriptGoesOn) {
    enter();
    for (Type type : {Type::STATUS, Type::ITEM, Type::SAVE, Type::OVERALL_MAP, Type::GACHA, Type::BACKLOG, Type(201)}) {
        const std::string label = std::to_string(int(type));
        // Makes one window set-up fail. The failure is used up by the next window, so it is armed
        // again before the script's call further down.
        ModalWindow::failNextSetUps(1);
        field->popUpMenu(type, false, "");
        EXPECT_EQ(window(), nullptr) << label;
        EXPECT_FALSE(field->isMenuActived()) << label;
        // Drained without a check: the test lays down no rule about the sound of a window that
        // fails to open.
        f.takePlayedSounds();

        f.waitInScript(kScript);
        f.dispatched.clear();
        ModalWindow::failNextSetUps(1);
        field->popUpMenu(type, true, "");
        EXPECT_EQ(window(), nullptr) << label;
        // A window that was never added cannot report its close, so the field itself has to
        // continue the script, or the script would wait forever.
        EXPECT_EQ(f.dispatched, Lines{"#次"}) << label;
    }
    // The count is static, so a failure still pending here would hit the first window of a later
    // test.
    ModalWindow::failNextSetUps(0);
}

// ---- refusals and the walk ----

TEST_F(FieldMenus, TheMenuBarRefusesWhileAScriptAScrollOrAWindowRuns) {
    enter();
    // Each entry switches one busy state on or off. The loop sets them one at a time, which proves
    // that each state is enough to refuse the menu by itself; the index in the messages tells
    // which one failed.
    const std::vector<std::function<void(bool)>> busy = {
        [this](bool on) { field->isEventRunning = on; },
        [this](bool on) { field->isScrolling = on; },
        [this](bool on) {
            if (on) {
                // A bare layer under the modal tag plays the open window. window() does not
                // recognise it as a game window, so the check below still finds null unless
                // popUpMenu really added one.
                field->addChild(pf::Layer::create(), Dungeon::Z_WINDOW, Dungeon::TAG_MODAL_WINDOW);
            } else {
                field->removeChildByTag(Dungeon::TAG_MODAL_WINDOW);
            }
        },
    };
    // Gives button 1 a real row. Without it Type(101) would have nothing to run, and the empty
    // dispatch list would not show that the button was refused.
    f.game().event_button_nos[0] = kScript;
    for (size_t i = 0; i < busy.size(); ++i) {
        busy[i](true);
        EXPECT_FALSE(field->preMenu()) << i;
        for (Type type : {Type::STATUS, Type::OVERALL_MAP, Type::MENU, Type::BACKLOG, Type(101), Type(201)}) {
            field->popUpMenu(type, false, "");
            EXPECT_EQ(window(), nullptr) << i << " " << int(type);
        }
        EXPECT_TRUE(f.takePlayedSounds().empty()) << i;
        EXPECT_TRUE(f.dispatched.empty()) << i;
        busy[i](false);
    }
}

TEST_F(FieldMenus, OpeningFromTheBarStopsTheWalkOnTheWalkersTiles) {
    f.game().map_party_file_paths = {"hero.png"};
    enter();
    // Made opaque first, so that an opacity of 0 after the call can only come from hiding the
    // cursor.
    field->cursor->setOpacity(255);
    for (CEvent* walker : field->partyEvents) {
        walker->moveData.route = {{3, 3}, {2, 3}};
        // Moves each walker off its tile by (5, 3) without touching tilePos, as if caught in
        // mid-step. Only a real snap back to the tile can satisfy the position check below; the
        // two-tile route likewise shows that the rest of the walk is dropped.
        walker->setPosition(walker->getPosition() + pf::Vec2(5, 3));
        field->movingEvents.push_back(walker);
    }
    // A copy of the pointers, so the checks look at the same walkers even if the call changes the
    // field's own list.
    const std::vector<CEvent*> party = field->partyEvents;
    field->popUpMenu(Type::STATUS, false, "");
    ASSERT_NE(dynamic_cast<StatusWindow*>(modal()), nullptr);
    EXPECT_TRUE(field->movingEvents.empty());
    EXPECT_EQ(field->cursor->getOpacity(), 0);
    for (CEvent* walker : party) {
        const pf::Vec2 tile(float(walker->tilePos.x), float(walker->tilePos.y));
        // The expected place is worked out from tilePos in two conversions, tile to map position
        // and then map to event position, not from the shifted position.
        EXPECT_EQ(walker->getPosition(), Dungeon::convertEventPosition(field->getMapPositionFromTilePos(tile)));
        EXPECT_TRUE(walker->moveData.route.empty());
    }
}

// ---- the world map ----

namespace {

// Builds on FieldMenus with a map of its own, and places the game on it before any test enters.
// The base SetUp has to be called by hand because this override replaces it; it adds the window
// script that the script tests wait in.
struct WorldMap : FieldMenus {
    void SetUp() override {
        FieldMenus::SetUp();
        // A map with a collision layer, and margins on its row.
        f.writeMap("world.tmx", 20, 20, {testenv::filledLayer("bg", 20, 20, 1), testenv::filledLayer("hit", 20, 20, 2)});
        testenv::MapRow row = mapRow("world", 2, "world.tmx");
        row.overAllMargin = "L:10,B:20,R:30,T:40";
        f.addMap(row);
        f.game().map_name = "world";
        f.game().map_pos_x = 3;
        f.game().map_pos_y = 4;
    }
    // Null when there is no modal window and also when the modal window is of another class, so
    // the ad question is not mistaken for the map.
    OverallMapWindow* worldMap() const { return dynamic_cast<OverallMapWindow*>(modal()); }
    // The spot markers of the window: every child of its marker layer but the location and the
    // spots' touch menus.
    std::vector<pf::Node*> spots(OverallMapWindow* map) const {
        // Keeps the order in which the markers were added to the layer; the spot test reads its
        // results by index and depends on that.
        std::vector<pf::Node*> found;
        pf::Node* location = markerLayer(map)->getChildByTag(OverallMapWindow::TAG_LOCATION);
        for (pf::Node* child : markerLayer(map)->getChildren()) {
            if (child != location && !dynamic_cast<pf::Menu*>(child)) found.push_back(child);
        }
        return found;
    }
    // The name on the touch area of a spot's marker; empty for a spot without one.
    static std::string nameOf(OverallMapWindow* map, const pf::Node* spot) {
        // A touch menu is a sibling of its marker, not a child, and points to it through its user
        // object. Comparing that pointer is what pairs the two.
        for (pf::Node* child : markerLayer(map)->getChildren()) {
            auto* menu = dynamic_cast<pf::Menu*>(child);
            if (menu && menu->getUserObject() == spot) return menu->getItems().front()->getName();
        }
        return "";
    }
    // The layer is recognised by the location marker it holds, so this works only on a window that
    // has one; otherwise it returns null, which the callers here do not expect.
    static pf::Node* markerLayer(OverallMapWindow* map) {
        for (pf::Node* child : map->getChildren()) {
            if (child != map->tiledMap && child->getChildByTag(OverallMapWindow::TAG_LOCATION)) return child;
        }
        return nullptr;
    }
};

}  // namespace

TEST_F(WorldMap, FromTheMenuBarItShowsTheMapTheLocationAndTheMarginsOfTheMapRow) {
    f.game().is_no_map_name = true;
    enter();
    field->popUpMenu(Type::OVERALL_MAP, false, "");
    OverallMapWindow* map = worldMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(f.takePlayedSounds(), Lines{"map_open.ogg"});
    EXPECT_FALSE(map->openedByEvent);
    ASSERT_NE(map->tiledMap, nullptr);
    EXPECT_EQ(map->tiledMap->getName(), "world.tmx");
    const OverallMapWindow::Margins& margins = map->getMargins();
    // Listed as left, bottom, right, top to match the row's "L:10,B:20,R:30,T:40", so two swapped
    // sides would show up.
    EXPECT_EQ((std::vector<float>{margins.left, margins.bottom, margins.right, margins.top}),
              (std::vector<float>{10, 20, 30, 40}));
    EXPECT_FALSE(map->tiledMap->getLayer("hit")->isVisible());
    EXPECT_TRUE(map->tiledMap->getLayer("bg")->isVisible());
    pf::Node* location = markerLayer(map)->getChildByTag(OverallMapWindow::TAG_LOCATION);
    ASSERT_NE(location, nullptr);
    // The window draws the map scaled, so the player's position has to be multiplied by the same
    // factor to land on the right spot.
    EXPECT_EQ(location->getPosition(), field->player->getPosition() * OverallMapWindow::kMapScale);
    // The map fits the screen both ways, so it is centred between the bars rather than on the player.
    EXPECT_EQ(map->tiledMap->getPosition(), pf::Vec2(80, 185));
    // The name band follows the running game's setting.
    bool nameShown = true;
    for (pf::Node* child : map->getChildren()) {
        for (pf::Node* inner : child->getChildren()) {
            if (auto* label = dynamic_cast<pf::Label*>(inner)) nameShown = label->isVisible();
        }
    }
    EXPECT_FALSE(nameShown);
}

TEST_F(WorldMap, TheAdQuestionComesFirstWhenTheAdListNamesTheWorldMap) {
    enter();
    // A comma-separated list in which the world map comes second, so a comparison with the whole
    // string would not find it. It is a global and is cleared at the end, or later tests would
    // meet the question too.
    GC::AD_VIEW_LIST = "ガチャ,全体マップ";
    struct Case {
        const char* name;
        int button;  // 0 yes, 1 no
        bool adFails;
        Lines sounds;
        bool opens;
    };
    // "No" ends without a map. "Yes" opens the map in both cases, so a failing ad call does not
    // take the window away from the player.
    const std::vector<Case> cases = {
        {"no", 1, false, {"cancel.ogg"}, false},
        {"yes", 0, false, {"decision.ogg"}, true},
        {"yes, the ad call fails", 0, true, {"decision.ogg"}, true},
    };
    for (const Case& c : cases) {
        field->popUpMenu(Type::OVERALL_MAP, false, "");
        pf::Node* confirm = modal();
        ASSERT_NE(confirm, nullptr) << c.name;
        // The modal window is the question at this point, so the map must not have been made yet.
        EXPECT_EQ(worldMap(), nullptr) << c.name;
        EXPECT_EQ(confirm->getLocalZOrder(), Dungeon::Z_WINDOW) << c.name;
        EXPECT_TRUE(holdsText(confirm, "　\n是否收看短视频　\n查看" + GC::MENU_OVERALLMAP_NAME + "？")) << c.name;
        EXPECT_EQ(f.takePlayedSounds(), Lines{"map_open.ogg"}) << c.name;
        // The dim background does nothing.
        ASSERT_TRUE(f.driver().tap({160, 460})) << c.name;
        EXPECT_EQ(modal(), confirm) << c.name;

        // Forgets earlier calls so that the count below belongs to this answer alone; the failure,
        // if wanted, has to be armed before the button is tapped.
        pf::JavaBridge::clearCalls();
        if (c.adFails) pf::JavaBridge::failNextCalls(1);
        answer(confirm, c.button);
        EXPECT_EQ(f.takePlayedSounds(), c.sounds) << c.name;
        // Counts the tagged children instead of fetching one by tag, because a question left lying
        // beside the new map would otherwise go unnoticed. Expected is 1 after "yes" and 0 after
        // "no".
        int tagged = 0;
        for (pf::Node* child : field->getChildren()) tagged += child->getTag() == Dungeon::TAG_MODAL_WINDOW;
        EXPECT_EQ(tagged, c.opens ? 1 : 0) << c.name;
        const auto& calls = pf::JavaBridge::calls();
        // A call that fails is not recorded: "no" gives 0, "yes" gives 1, and "yes" with the
        // failing call gives 0 again although the map opens.
        EXPECT_EQ(calls.size(), c.button == 0 && !c.adFails ? 1u : 0u) << c.name;
        if (!calls.empty()) {
            EXPECT_EQ(calls.front().methodName, "openAd") << c.name;
        }
        ASSERT_EQ(worldMap() != nullptr, c.opens) << c.name;
        if (c.opens) close(worldMap());
        f.takePlayedSounds();
    }
    GC::AD_VIEW_LIST.clear();
}

TEST_F(WorldMap, SpotsOfTheMapsEventsShowUnlessTheScriptSaysShinai) {
    f.writeImage("inn.png", 8, 8);
    auto spotEvent = [this](int no, double x, double y, const std::string& option) {
        EventRow row;
        row.no = no, row.mapName = "world", row.posX = x, row.posY = y, row.option = option;
        row.fileSource = "hero.png";
        f.addEvent(row);
    };
    // Seven events, of which 11, 12 and 15 end up as spots. 13 needs a flag that is never set, 14
    // is switched off by a flag set below, 16 names no spot, and 17 is dropped for its missing
    // picture.
    spotEvent(11, 1, 1, "#スポット名:旅店\n背景色:[10,20,30]\nフォント色:[40,50,60]\nポイント色:[70,80,90]\n画像:inn.png");
    spotEvent(12, 2, 1, "#スポット名:\n");  // no values: the default point
    spotEvent(13, 3, 1, "#有効:\n条件:フラグ:门==1\n#スポット名:门");  // guard fails
    spotEvent(14, 4, 1, "#無効:\n条件:フラグ:桥==1\n#スポット名:桥");  // guard holds
    spotEvent(15, 5, 1, "#基本情報変更:\n#スポット名:井\nポイント色:[1,2,3]");  // replaces the piece before it
    spotEvent(16, 6, 1, "#向き変化:\n");  // names no spot
    spotEvent(17, 7, 1, "#スポット名:缺\n画像:missing.png");  // its picture is missing
    enter();
    // Makes the disabling condition of event 14 true before any map window reads the events;
    // without it a fourth spot would appear.
    CF::setFlag("桥", "1");

    f.waitInScript(kScript);
    // With this argument the window opens as usual but shows no spots, and its close still
    // continues the script.
    field->popUpMenu(Type::OVERALL_MAP, true, "しない");
    ASSERT_NE(worldMap(), nullptr);
    EXPECT_TRUE(worldMap()->openedByEvent);
    EXPECT_TRUE(spots(worldMap()).empty());
    close(worldMap());
    EXPECT_EQ(f.dispatched, Lines{"#次"});

    // Leaves only the lines written by the next opening in the log, which the count at the end
    // relies on.
    pf::Log::clear();
    f.waitInScript(kScript);
    field->popUpMenu(Type::OVERALL_MAP, true, "する");
    OverallMapWindow* map = worldMap();
    ASSERT_NE(map, nullptr);
    const auto at = [this](int no) { return field->getEvent(no)->getPosition() * OverallMapWindow::kMapScale; };
    struct Spot {
        std::string name;
        std::string image;
        pf::Color3B color;
        pf::Vec2 position;
    };
    std::vector<Spot> shown;
    for (pf::Node* spot : spots(map)) {
        auto* sprite = dynamic_cast<pf::Sprite*>(spot);
        ASSERT_NE(sprite, nullptr);
        // The anchor is the middle of the bottom edge, so a marker of any size stands with its
        // foot on the event's position.
        EXPECT_EQ(sprite->getAnchorPoint(), pf::Vec2(0.5f, 0));
        shown.push_back({nameOf(map, sprite), sprite->getImageName(), sprite->getColor(), sprite->getPosition()});
    }
    // Has to stop the test on a wrong count, since the lines below index up to 2.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].name, "旅店");
    EXPECT_EQ(shown[0].image, "inn.png");
    EXPECT_EQ(shown[0].color, pf::Color3B(70, 80, 90));
    EXPECT_EQ(shown[0].position, at(11));
    EXPECT_EQ(shown[1].name, "");
    EXPECT_EQ(shown[1].image, "facility_point.png");
    EXPECT_EQ(shown[1].color, pf::Color3B(255, 255, 255));
    EXPECT_EQ(shown[1].position, at(12));
    EXPECT_EQ(shown[2].name, "井");
    EXPECT_EQ(shown[2].color, pf::Color3B(1, 2, 3));
    EXPECT_EQ(shown[2].position, at(15));
    // One line, from the missing picture of event 17. The events left out by a condition or for
    // lack of a spot name must not be logged as problems.
    EXPECT_EQ(pf::Log::lines().size(), 1u);
    EXPECT_TRUE(pf::Log::contains("missing.png"));
}

TEST_F(WorldMap, AWorldMapWithoutItsMapIsRemovedAgainAndAScriptGoesOn) {
    // The row names a map file that the test never writes, so the window can be started but finds
    // no map to show.
    f.addMap(mapRow("lost", 3, "lost.tmx"));
    f.game().map_name = "lost";  // the field shows an empty map in place of the missing file
    enter();
    field->popUpMenu(Type::OVERALL_MAP, false, "");
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(f.takePlayedSounds(), Lines{"map_open.ogg"});
    EXPECT_TRUE(f.dispatched.empty());

    f.waitInScript(kScript);
    field->popUpMenu(Type::OVERALL_MAP, true, "");
    // No close report comes from a player here; the removal of the failed window has to lead to
    // the next line by itself, and just once.
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(f.dispatched, Lines{"#次"});
}

// ---- notice pages, event buttons and item events ----

TEST_F(FieldMenus, NoticePagesOpenOnlyWhenTheListHasThem) {
    enter();
    GC::MENU_INFO_HTML_PATH = "SYSTEM/html/a.html,SYSTEM/html/b.html";
    // Pages count from 1, so with two in the list 0 and 3 are the nearest misses on either side;
    // each must be refused without a sound.
    for (int page : {0, 3, 9, -1}) {
        field->popUpInfoWindow(page);
        EXPECT_EQ(window(), nullptr) << page;
        EXPECT_TRUE(f.takePlayedSounds().empty()) << page;
    }
    // 202 asks for page 2, which is the second entry, "b.html".
    field->popUpMenu(Type(202), false, "");
    auto* info = dynamic_cast<InfoWindow*>(modal());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getPage(), "SYSTEM/html/b.html");
    // The bar leaves the window without a delegate, while the script's call below sets it to the
    // field. That is the link between closing the page and continuing the script.
    EXPECT_EQ(info->delegate, nullptr);
    EXPECT_EQ(f.takePlayedSounds(), Lines{"decision.ogg"});
    close(info);

    f.waitInScript(kScript);
    field->popUpMenu(Type(201), true, "");
    info = dynamic_cast<InfoWindow*>(modal());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getPage(), "SYSTEM/html/a.html");
    EXPECT_EQ(info->delegate, field);
    close(info);
    // The list is a global, so it is set back to a single page for whatever runs next.
    GC::MENU_INFO_HTML_PATH = "SYSTEM/html/info.html";
}

TEST_F(FieldMenus, EventButtonsRunTheirRowWithItsEventOrThePlayer) {
    f.writeImage("npc.png", 32, 32);
    EventRow five = scriptRow(5, "field", {"#按钮五"});
    five.posX = five.posY = 6;
    f.addEvent(five);
    f.addEvent(scriptRow(9, "elsewhere", {"#按钮九"}));
    // Buttons are numbered from 1 and the array from 0: Type(101) is button 1, reads index 0 and
    // runs row 5, and Type(102) reads index 1 and runs row 9.
    f.game().event_button_nos[0] = 5;
    f.game().event_button_nos[1] = 9;
    enter();
    struct Case {
        int button;
        Lines lines;
        int currentEvent;  // the current event's number afterwards, -2 unchanged
    };
    const std::vector<Case> cases = {
        {1, {"#按钮五"}, 5},
        {2, {"#按钮九"}, 0},  // not on this map: the player runs the row
        {0, {}, -2},
        {21, {}, -2},
        {-3, {}, -2},
    };
    for (const Case& c : cases) {
        // Values that no case produces, so that "unchanged" can be told from "set again".
        // isEventRunning must be cleared as well, because a script started by the previous case
        // would make the field refuse this button.
        field->currentEvent = nullptr;
        field->currentEventNo = -7;
        field->isEventRunning = false;
        field->cursor->setOpacity(255);
        f.dispatched.clear();
        field->popUpMenu(Type(100 + c.button), false, "");
        EXPECT_EQ(f.dispatched, c.lines) << c.button;
        if (c.currentEvent == -2) {
            EXPECT_EQ(field->currentEvent, nullptr) << c.button;
            EXPECT_EQ(field->currentEventNo, -7) << c.button;
            EXPECT_EQ(field->cursor->getOpacity(), 255) << c.button;
            continue;
        }
        ASSERT_NE(field->currentEvent, nullptr) << c.button;
        EXPECT_EQ(field->currentEvent->eventNo, c.currentEvent) << c.button;
        // The number stays that of the row even when the player stands in: button 2 leaves
        // currentEventNo at 9 while the current event is the player, whose eventNo is 0.
        EXPECT_EQ(field->currentEventNo, f.game().event_button_nos[size_t(c.button - 1)]) << c.button;
        EXPECT_EQ(field->currentLine, 0) << c.button;
        EXPECT_EQ(field->cursor->getOpacity(), 0) << c.button;
        EXPECT_TRUE(f.takePlayedSounds().empty()) << c.button;
    }
    // A running script refuses the button.
    field->isEventRunning = true;
    f.dispatched.clear();
    field->doEventButton(1);
    EXPECT_TRUE(f.dispatched.empty());
}

TEST_F(FieldMenus, ItemEventsStartOnlyOnLinesThatHoldACommand) {
    f.addEvent(scriptRow(4, "elsewhere", {"#一", "", "#三"}));
    enter();
    for (int line : {1, 5, 30, -1}) {
        EXPECT_FALSE(field->setItemEvent(4, line)) << line;
        EXPECT_FALSE(field->setItemEvent(40, 0)) << line;
    }
    EXPECT_TRUE(f.dispatched.empty());
    EXPECT_EQ(field->currentEvent, nullptr);

    // Lines count from 0, so 2 is "#三"; the empty line before it does not shift the count. As the
    // row belongs to another map, the player becomes the current event.
    EXPECT_TRUE(field->setItemEvent(4, 2));
    EXPECT_EQ(f.dispatched, Lines{"#三"});
    EXPECT_EQ(field->currentEvent, field->player);
    EXPECT_EQ(field->currentEventNo, 4);
    EXPECT_EQ(field->currentLine, 2);
}

// ---- reports, closers and the title ----

TEST_F(FieldMenus, ReportsRebuildTheSlotsTheyConcern) {
    f.game().map_menus[1] = {Type::ITEM, {true, ""}};
    f.game().map_menus[2] = {Type::STATUS, {true, ""}};
    f.game().map_menus[3] = {Type::HP, {true, ""}};
    f.game().map_menus[4] = {Type::ITEM, {false, ""}};
    enter();
    // Names every slot node so that a replaced one can be told apart: a rebuilt slot is a new node
    // and does not carry the name. The nodes are found by tag, which equals the slot number.
    const auto mark = [this] {
        for (int slot = 1; slot <= 4; ++slot) field->mapMenuLayer->getChildByTag(slot)->setName("before");
    };
    const auto rebuilt = [this] {
        std::vector<int> slots;
        for (int slot = 1; slot <= 4; ++slot) {
            if (field->mapMenuLayer->getChildByTag(slot)->getName() != "before") slots.push_back(slot);
        }
        return slots;
    };
    mark();
    field->feedBackItem();
    // Both item slots are rebuilt, including slot 4, whose first setting is false; the status and
    // HP slots stay as they were.
    EXPECT_EQ(rebuilt(), (std::vector<int>{1, 4}));
    mark();
    field->feedBackGacha();
    // The gacha report concerns the HP slot, found through lifeMenuSlot. With that set to 0, as
    // below, there is no such slot and nothing is rebuilt.
    EXPECT_EQ(rebuilt(), std::vector<int>{3});
    mark();
    field->lifeMenuSlot = 0;
    field->feedBackGacha();
    EXPECT_TRUE(rebuilt().empty());

    field->hudLayer->addChild(pf::Layer::create(), 0, Dungeon::TAG_JUMP_BUTTONS);
    field->hudLayer->addChild(pf::Layer::create(), 0, Dungeon::TAG_CHOICE_WINDOW);
    // Takes away the jump buttons but must leave a choice window on the same layer alone.
    field->feedBackInput();
    EXPECT_EQ(field->hudLayer->getChildByTag(Dungeon::TAG_JUMP_BUTTONS), nullptr);
    EXPECT_NE(field->hudLayer->getChildByTag(Dungeon::TAG_CHOICE_WINDOW), nullptr);
}

TEST_F(FieldMenus, TheCloserRemovesTheModalWindowWithoutAReport) {
    enter();
    f.waitInScript(kScript);
    field->popUpMenu(Type::STATUS, true, "");
    ASSERT_TRUE(field->isMenuActived());
    // Unlike close(), this removes the window without letting it report, so the waiting script
    // stays where it is.
    field->popDownMenuChildWindow();
    EXPECT_FALSE(field->isMenuActived());
    EXPECT_EQ(f.takePlayedSounds(), Lines{"cancel.ogg"});
    EXPECT_TRUE(f.dispatched.empty());
}

TEST_F(FieldMenus, TheWayToTheTitleFadesInTheTitleLooksColour) {
    enter();
    f.game().scene_fade_time = 1.5f;
    runningState().currentTitleSet->fade_color = {12, 34, 56};
    field->goTitle();
    const pf::Transition& fade = pf::Director::instance().lastTransition();
    EXPECT_EQ(fade.kind, pf::TransitionKind::Fade);
    EXPECT_FLOAT_EQ(fade.duration, 1.5f);
    EXPECT_EQ(fade.color, pf::Color3B(12, 34, 56));
    // Runs well past the 1.5 second fade, because the title is looked for in the running scene and
    // not in the transition.
    f.step(200);
    pf::Scene* running = pf::Director::instance().getRunningScene();
    ASSERT_NE(running, nullptr);
    ASSERT_FALSE(running->getChildren().empty());
    EXPECT_NE(dynamic_cast<SmartTitle*>(running->getChildren().front()), nullptr);
}

TEST_F(FieldMenus, TheAchievementResetCommandRevokesTheNumberItNames) {
    f.addRows("INSERT INTO table_achievement (no, name) VALUES (3, 'a'), (4, 'b');");
    enter();
    ASSERT_TRUE(CF::setAchievement(3));
    ASSERT_TRUE(CF::setAchievement(4));
    // Neither call may revoke anything: the first gives no number, and the second has the number 3
    // under a different command name.
    field->doEventAchievementSetDelete("#実績解除:");
    field->doEventAchievementSetDelete("#別:3");
    EXPECT_TRUE(CF::isAlreadyAchievement(3));
    // The blanks around 3 are ignored, and only the first of the two commands takes effect, so 4
    // stays achieved.
    field->doEventAchievementSetDelete("#実績解除: 3 \n#実績解除:4");
    EXPECT_FALSE(CF::isAlreadyAchievement(3));
    EXPECT_TRUE(CF::isAlreadyAchievement(4));
}

// ---- the video-ad listener ----

TEST_F(FieldMenus, TheAdListenerEndsTheRewardOnceHalfASecondAfterTheDismissal) {
    enter();
    std::vector<bool> results;
    field->rewardCallback = [&results](bool rewarded) { results.push_back(rewarded); };
    // Starts as true on purpose, so the check below shows that presenting the ad clears a reward
    // left from before.
    field->isRewarded = true;
    field->adViewDidReceiveAd("video");
    field->adViewWillPresentScreen("video");
    EXPECT_FALSE(field->isRewarded);
    EXPECT_TRUE(pf::AudioKit::isSuspended());
    field->reward("video", "coin", 1);
    EXPECT_TRUE(field->isRewarded);
    field->adViewWillDismissScreen("video");
    field->adViewDidDismissScreen("video");
    // The second dismissal is deliberate: the call-back must still run only once, which the size
    // check after 100 more steps confirms.
    field->adViewDidDismissScreen("video");
    // Brackets the delay: after 49 steps nothing has happened and the sound is still suspended,
    // and after 51 the result is in and the sound is back.
    f.step(49);
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(pf::AudioKit::isSuspended());
    f.step(2);
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_FALSE(pf::AudioKit::isSuspended());
    EXPECT_FALSE(field->isRewarded);
    // The call-back is dropped after its use, so it has to be set again before each reward that
    // wants a result.
    EXPECT_FALSE(field->rewardCallback);
    f.step(100);
    EXPECT_EQ(results.size(), 1u);

    // Without a reward, and without a call-back, the kit still comes back.
    field->rewardCallback = [&results](bool rewarded) { results.push_back(rewarded); };
    // No reward() call follows, so the dismissal must hand over false.
    field->startReward();
    field->adViewDidDismissScreen("video");
    f.step(60);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    // This round runs with the empty call-back left by the last one. The dismissal must not try to
    // call it, so the results stay at two, and the sound must still resume.
    field->startReward();
    field->adViewWillLeaveApplication("video");
    field->adViewDidFailToReceiveAdWithError("video", "none");
    field->adViewDidDismissScreen("video");
    f.step(60);
    EXPECT_FALSE(pf::AudioKit::isSuspended());
    EXPECT_EQ(results.size(), 2u);
}
