// Using items: the nearest-facility warp, the warp list and its closing rules, event items,
// consumption by property and the messages of a use that cannot go ahead.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/Flags.h"
#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/CTableView.h"
#include "windows/ItemWindow.h"
#include "windows/MapListWindow.h"

using testenv::WindowHarness;
using Tags = ItemWindow::Tags;
using Sounds = std::vector<std::string>;
using Kind = STRUCT_ITEM_DATA::Type;

namespace {

// The number of the script that event items name in their value. The number after it, 81, is taken
// as well, by the script that adds an item.
constexpr int kItemScript = 80;

// Destination maps, all drawn from the test's one map file.
struct Destination {
    std::string mapName;
    std::optional<std::string> arrival;  // map_warp; none: no table_map row at all
    bool nearest = false;
};

// One item of the wanted kind, selected in an open item window, with the destinations registered.
// When the field or the window does not come up, window stays null, so each test checks it before
// use.
struct UseScene {
    WindowHarness h;
    ItemWindow* window = nullptr;
    pf::RefPtr<ItemWindow> held;  // an event item's use takes the window away
    pf::RefPtr<Dungeon> field;

    UseScene(int kind, const std::string& value = "", const std::string& property = "",
             const std::vector<Destination>& destinations = {}) {
        // A destination without an arrival gets no map row but is still registered as a warp
        // further down. That is how a test makes a place which is known to the save and missing
        // from the maps.
        for (const Destination& d : destinations) {
            if (!d.arrival) continue;
            h.fixture().addRows("INSERT INTO table_map (map_name, no, map_file, map_warp) VALUES ('" + d.mapName +
                                "', 9, 'field.tmx', " + testenv::sqlText(d.arrival) + ");");
        }
        // The second script adds item 1, which therefore needs a row in the item table.
        h.fixture().addRows("INSERT INTO table_item (no, name, type) VALUES (1, '薬草', '');");
        // Two lines with different texts, so the trace shows which one a value such as "80:2"
        // started.
        h.addScript(kItemScript, {"#wait item", "#wait second"});
        h.addScript(kItemScript + 1, {"#アイテム増減:1\n個数:1", "#wait there"});
        STRUCT_ITEM_DATA item;
        item.no = 5;
        item.qty = 1;
        item.type = kind;
        item.value = value;
        item.property = property;
        item.name = "道具";
        h.game().items = {item};
        field = h.enter();
        if (!field) return;
        for (const Destination& d : destinations) {
            // Registering comes first: markNearest() runs an UPDATE, which changes nothing while
            // the destination has no row. Both need the field entered above.
            CF::setEntryWarp(d.mapName);
            if (d.nearest) markNearest(d.mapName);
        }
        window = dynamic_cast<ItemWindow*>(h.openFromMenuBar(GC::MenuType::ITEM));
        if (!window) return;
        // The reference keeps the window alive after a use has taken it out of the field, so that
        // a test may still ask for its parent.
        held = pf::RefPtr<ItemWindow>(window);
        // useItem() works on the selected row, so the only row is touched here. The sounds of
        // opening and touching are dropped, which leaves those of the use itself.
        window->tableCellTouched(window->tableView, window->tableView->cellAtIndex(0));
        h.takeSounds();
    }

    static void markNearest(const std::string& mapName) {
        DataBase::withConnection([&](sqlite3* db) {
            DataBase::execSql(db, "UPDATE save.table_warp SET is_nearest = 1 WHERE map_name = ?1", {mapName});
        });
    }

    // Reads the first item, which is the used one as long as nothing has been added before it; the
    // last test looks into the list directly for that reason. The cast is needed because game()
    // cannot be called on a const harness, and nothing is changed through it.
    int qty() const { return const_cast<WindowHarness&>(h).game().items.at(0).qty; }
    // A warp is told by the last transition being a fade. The refused uses expect false here, so
    // entering the field and opening the window must not leave a fade behind.
    bool replaced() const { return pf::Director::instance().lastTransition().kind == pf::TransitionKind::Fade; }
    // Gives "" without a pop-up and "?" for a pop-up with some other text, so an unexpected
    // message fails the comparison instead of passing for none.
    std::string message() const {
        pf::Node* popUp = window->getChildByTag(Tags::POP_UP);
        if (!popUp) return "";
        for (const char* text : {"在这里无法使用。", "没有效果。"}) {
            if (h.findLabel(text, popUp)) return text;
        }
        return "?";
    }
    // Looks the list up by its type among the window's children and gives null once it is closed,
    // which the drag cases use to tell whether it went away.
    MapListWindow* list() const {
        for (pf::Node* child : window->getChildren()) {
            if (auto* list = dynamic_cast<MapListWindow*>(child)) return list;
        }
        return nullptr;
    }
};

}  // namespace

TEST(ItemUseTest, WarpsAreRefusedWhileForbiddenAndEventItemsStillWork) {
    struct Case {
        int kind;
        const char* message;
    };
    for (const Case& c : {Case{Kind::NEAREST, "在这里无法使用。"}, Case{Kind::WARP, "在这里无法使用。"},
                          Case{Kind::EVENT, ""}}) {
        UseScene s(c.kind, std::to_string(kItemScript), "", {{"square", "広場:2,3", true}});
        ASSERT_NE(s.window, nullptr);
        // Set after the window is open and the item selected, so the ban has to be checked at the
        // moment of use.
        s.h.game().is_no_warp = true;
        s.window->useItem();
        // The sound belongs to the use as such: it comes for a refused warp as well as for an
        // event item that starts.
        EXPECT_EQ(s.h.takeSounds(), Sounds{"decision.ogg"}) << c.kind;
        EXPECT_EQ(s.message(), c.message) << c.kind;
        EXPECT_EQ(s.qty(), c.kind == Kind::EVENT ? 0 : 1) << c.kind;
        EXPECT_FALSE(s.replaced()) << c.kind;
        if (c.kind != Kind::EVENT) {
            // The message goes with a tap anywhere; the item may be used again.
            ASSERT_TRUE(s.h.tap({160, 240}));
            EXPECT_EQ(s.window->getChildByTag(Tags::POP_UP), nullptr);
        }
    }
}

TEST(ItemUseTest, TheNearestFacilityWarpTakesTheLastMarkedLabelledDestination) {
    struct Case {
        const char* name;
        std::vector<Destination> destinations;
        const char* map;  // null: nothing to reach
        pf::Vec2 position;
    };
    // The arrival text splits at its colon: "西:4,5" gives the label 西 and the position (4, 5).
    // Without a colon the position is (0, 0), and in "村:6,7\n8,9" it ends at the line break, so
    // (6, 7). A marked place without a map row is passed over, which leaves "a" as the last one
    // that can be reached in the ghost case.
    const std::vector<Case> cases = {
        {"none registered", {}, nullptr, {}},
        {"registered but not nearest", {{"square", "広場:2,3"}}, nullptr, {}},
        {"one", {{"square", "広場:2,3", true}}, "square", {2, 3}},
        {"the last of two decides", {{"a", "東:1,1", true}, {"b", "西:4,5", true}}, "b", {4, 5}},
        {"no colon: the whole text is the label", {{"a", "村", true}}, "a", {0, 0}},
        {"position up to the line end", {{"a", "村:6,7\n8,9", true}}, "a", {6, 7}},
        {"a leading colon is no label", {{"a", ":3,3", true}}, nullptr, {}},
        {"NULL arrival", {{"a", std::optional<std::string>(), true}}, nullptr, {}},
        {"no map row", {{"a", "東:1,1", true}, {"ghost", std::nullopt, true}}, "a", {1, 1}},
    };
    for (const Case& c : cases) {
        UseScene s(Kind::NEAREST, "", "", c.destinations);
        ASSERT_NE(s.window, nullptr) << c.name;
        // Starting values that no case ends with by chance: the name shows that a failed use left
        // the map alone, and 0.7 s has to come back as the length of the fade.
        s.h.game().map_name = "before";
        s.h.game().scene_fade_time = 0.7f;
        s.window->useItem();
        if (!c.map) {
            EXPECT_EQ(s.message(), "没有效果。") << c.name;
            EXPECT_EQ(s.qty(), 1) << c.name;
            EXPECT_EQ(s.h.game().map_name, "before") << c.name;
            continue;
        }
        EXPECT_EQ(s.message(), "") << c.name;
        EXPECT_EQ(s.qty(), 0) << c.name;
        EXPECT_EQ(s.h.game().map_type, "dungeon") << c.name;
        EXPECT_EQ(s.h.game().map_name, c.map) << c.name;
        EXPECT_EQ(pf::Vec2(s.h.game().map_pos_x, s.h.game().map_pos_y), c.position) << c.name;
        EXPECT_EQ(s.h.game().map_direction, 0) << c.name;
        const pf::Transition& change = pf::Director::instance().lastTransition();
        EXPECT_EQ(change.kind, pf::TransitionKind::Fade) << c.name;
        EXPECT_FLOAT_EQ(change.duration, 0.7f) << c.name;
        EXPECT_EQ(change.color, pf::Color3B::white()) << c.name;
        // Nothing is tapped while the fade runs.
        bool blocked = false;
        // The blocker is recognised by its z order, which equals the tag's value.
        for (pf::Node* child : s.window->getChildren()) blocked |= child->getLocalZOrder() == Tags::TRANSITION_BLOCKER;
        EXPECT_TRUE(blocked) << c.name;
    }
}

TEST(ItemUseTest, AFailingQueryHasNoEffect) {
    for (int kind : {Kind::NEAREST, Kind::WARP}) {
        UseScene s(kind, "", "", {{"square", "広場:2,3", true}});
        ASSERT_NE(s.window, nullptr);
        // The table goes away after the window is open, so the query made by the use is what
        // fails. The destination itself would have been good for both kinds.
        DataBase::withConnection([](sqlite3* db) { DataBase::execSql(db, "DROP TABLE save.table_warp"); });
        s.window->useItem();
        EXPECT_EQ(s.message(), "没有效果。") << kind;
        EXPECT_EQ(s.list(), nullptr) << kind;
        EXPECT_EQ(s.qty(), 1) << kind;
    }
}

TEST(ItemUseTest, TheWarpListShowsLabelledDestinationsInQueryOrderAndWarpsToTheChosenOne) {
    // A registered place whose arrival has no label gives no row, and a list without rows is not
    // opened; the use ends with the message instead.
    UseScene none(Kind::WARP, "", "", {{"a", ":1,1"}});
    ASSERT_NE(none.window, nullptr);
    none.window->useItem();
    EXPECT_EQ(none.message(), "没有效果。");
    EXPECT_EQ(none.list(), nullptr);

    // Three places are registered and two can be shown, since the middle one has no map row. The
    // item's property makes it a key item, so the warp at the end leaves its count at 1.
    UseScene s(Kind::WARP, "", "大事な物", {{"a_west", "西:4,5"}, {"ghost", std::nullopt}, {"b_east", "東:1,2"}});
    ASSERT_NE(s.window, nullptr);
    s.window->useItem();
    MapListWindow* list = s.list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getLocalZOrder(), 100);
    ASSERT_EQ(list->rows.size(), 2u);
    EXPECT_EQ(list->rows[0].mapName, "a_west");
    EXPECT_EQ(list->rows[1].label, "東");
    EXPECT_EQ(s.h.labelTexts(list->tableView), (std::vector<std::string>{"西", "東"}));
    s.h.takeSounds();
    ASSERT_TRUE(s.h.tapLabel("東"));
    EXPECT_EQ(s.h.takeSounds(), Sounds{"decision.ogg"});
    EXPECT_EQ(s.h.game().map_name, "b_east");
    // The position comes from the chosen row's arrival text, "東:1,2".
    EXPECT_EQ(pf::Vec2(s.h.game().map_pos_x, s.h.game().map_pos_y), pf::Vec2(1, 2));
    EXPECT_EQ(s.qty(), 1) << "a key item is kept";
    EXPECT_TRUE(s.replaced());
}

TEST(ItemUseTest, AShortWarpListClosesOnTapsBesideItsRowsButNotAfterDrags) {
    // Two rows of 60 at the top of a list from y 100 to 360: rows from 240 to 360.
    struct Case {
        const char* name;
        std::vector<pf::Vec2> path;
        bool closes;
    };
    // The cases bracket two limits. Beside the rows but within the list, a drag of 4 still closes
    // it and one of 10 does not; outside the panel 20 still closes it and 40 does not. A drag that
    // starts or ends on the rows leaves the list open, whichever way it goes.
    const std::vector<Case> cases = {
        {"tap below the rows", {{160, 150}}, true},
        {"drag of 4 below the rows", {{160, 150}, {160, 148}, {160, 146}}, true},
        {"drag of 10 below the rows", {{160, 160}, {160, 150}}, false},
        {"tap under the panel", {{160, 50}}, true},
        {"tap above the panel", {{160, 420}}, true},
        {"drag of 20 outside", {{160, 80}, {160, 60}}, true},
        {"drag of 40 outside", {{160, 80}, {160, 40}}, false},
        {"from the rows to outside", {{160, 300}, {160, 50}}, false},
        {"from outside into the rows", {{160, 50}, {160, 300}}, false},
    };
    for (const Case& c : cases) {
        UseScene s(Kind::WARP, "", "", {{"west", "西:4,5"}, {"east", "東:1,2"}});
        ASSERT_NE(s.window, nullptr) << c.name;
        s.window->useItem();
        MapListWindow* list = s.list();
        ASSERT_NE(list, nullptr) << c.name;
        // Two rows of 60 take 120 from the list's top at 360, so their area starts at 240.
        EXPECT_EQ(list->rowsArea, pf::Rect(0, 240, 320, 120)) << c.name;
        // Drops the sound of the use, so that the check below sees the closing sound or nothing.
        s.h.takeSounds();
        WindowHarness::drag(c.path);
        EXPECT_EQ(s.list() == nullptr, c.closes) << c.name;
        EXPECT_EQ(s.h.takeSounds(), c.closes ? Sounds{"cancel.ogg"} : Sounds{}) << c.name;
        // The item window stays as it was: its selection, its use button, the item.
        EXPECT_EQ(s.window->getSelectIdx(), 0) << c.name;
        EXPECT_NE(s.window->getChildByTag(Tags::USE_BUTTON), nullptr) << c.name;
        EXPECT_EQ(s.qty(), 1) << c.name;
        EXPECT_FALSE(s.replaced()) << c.name;
    }
}

TEST(ItemUseTest, OnlyUnlimitedAndKeyItemsAreKeptWhenUsed) {
    struct Case {
        const char* property;
        int left;
    };
    // The property is compared as a whole: "大事な物" keeps the item, while the same text with a blank
    // after it does not. A setting such as "#売却:しない" has no say in this either.
    for (const Case& c : {Case{"使い放題", 1}, Case{"大事な物", 1}, Case{"", 0}, Case{"大事な物 ", 0}, Case{"#売却:しない", 0}}) {
        UseScene s(Kind::NEAREST, "", c.property, {{"square", "広場:2,3", true}});
        ASSERT_NE(s.window, nullptr) << c.property;
        s.window->useItem();
        EXPECT_EQ(s.qty(), c.left) << c.property;
        // The spent item stays in the list, without a row next time.
        EXPECT_EQ(s.h.game().items.size(), 1u) << c.property;
    }
}

TEST(ItemUseTest, AnEventItemStartsItsLineOrHasNoEffect) {
    const std::string event = std::to_string(kItemScript);
    struct Case {
        std::string value;
        const char* firstLine;  // null: no effect; "": nothing at all
    };
    // The value is a script number and, after a colon, a line counted from 1; without a line
    // number the first one is taken. The script has two lines, so 0, -3 and 3 miss it, and
    // 99999999999, too large for a 32-bit int, must not wrap round to a valid line. Text after a
    // line break is dropped. An empty script number is no error: nothing happens and no message
    // comes.
    const std::vector<Case> cases = {
        {"", ""},
        {":2", ""},
        {event, "#wait item"},
        {event + ":", "#wait item"},
        {event + ":2", "#wait second"},
        {event + ":2\n9", "#wait second"},
        {event + ":0", nullptr},
        {event + ":-3", nullptr},
        {event + ":3", nullptr},
        {event + ":99999999999", nullptr},
        {"abc:1", nullptr},
        {"9999:1", nullptr},
    };
    for (const Case& c : cases) {
        UseScene s(Kind::EVENT, c.value);
        ASSERT_NE(s.window, nullptr) << c.value;
        ItemWindow* window = s.window;
        // Forgets the script lines run so far, so the trace holds what the use starts.
        s.h.clearTrace();
        s.window->useItem();
        if (c.firstLine && *c.firstLine) {
            EXPECT_EQ(s.h.lines(), std::vector<std::string>{c.firstLine}) << c.value;
            EXPECT_EQ(s.qty(), 0) << c.value;
            // Gone without the closing report: only the use's sound.
            EXPECT_EQ(window->getParent(), nullptr) << c.value;
            EXPECT_EQ(s.h.takeSounds(), Sounds{"decision.ogg"}) << c.value;
            continue;
        }
        EXPECT_EQ(s.h.lines(), std::vector<std::string>{}) << c.value;
        EXPECT_EQ(s.qty(), 1) << c.value;
        // Both remaining outcomes leave the window in the field and the item unspent; they differ
        // in the message alone.
        EXPECT_EQ(window->getParent(), s.field.get()) << c.value;
        EXPECT_EQ(s.message(), c.firstLine ? "" : "没有效果。") << c.value;
    }
}

TEST(ItemUseTest, AnEventItemIsSpentByItsNumberEvenWhenItsLineAddsAnItemBeforeIt) {
    // The value "81:1" starts the script that adds item 1. The used item 5 stood at index 0 and
    // moves to index 1 while the line runs, so taking one off at the remembered index would spend
    // the new item instead.
    UseScene s(Kind::EVENT, std::to_string(kItemScript + 1) + ":1");
    ASSERT_NE(s.window, nullptr);
    s.window->useItem();
    const std::vector<STRUCT_ITEM_DATA>& items = s.h.game().items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].no, 1);
    EXPECT_EQ(items[0].qty, 1) << "the added item is kept";
    EXPECT_EQ(items[1].no, 5);
    EXPECT_EQ(items[1].qty, 0) << "the used item is spent";
}
