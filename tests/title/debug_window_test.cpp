// The developer window over the field: its four pages and their inputs, the search filter, the
// back callbacks, the map jump, the flag, variable and number edits, and the event log.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/Flags.h"
#include "data/GC.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/input/EventDispatcher.h"
#include "platform/widgets/EditBox.h"
#include "platform/widgets/ListView.h"
#include "tests/support/FieldFixture.h"
#include "tests/support/WindowHarness.h"
#include "title/DebugWindow.h"

using testenv::WindowHarness;
using testenv::mapRow;
using Lines = std::vector<std::string>;
using Tags = DebugWindow::Tags;

namespace {

// The field with two more maps in the content, and the developer window over it.
struct DebugScene {
    WindowHarness h;
    // Stays null when the field could not be entered, which is why the tests assert it before use.
    // The window is a child of the field; this pointer does not keep it alive.
    DebugWindow* window = nullptr;

    // Both map rows are added before the field is entered. "forest" can be loaded; "洞窟の奥" is
    // listed as well but has no file to load, which the failing jump needs.
    explicit DebugScene(DebugWindow::Mode mode = DebugWindow::MENU,
                        const std::vector<std::pair<std::string, std::string>>& log = {}) {
        h.fixture().addMap(mapRow("forest", 2, "field.tmx"));
        h.fixture().addMap(mapRow("洞窟の奥", 3, "missing.tmx"));
        if (!h.enter()) return;
        *runningState().eventLog = log;
        // The log is filled before the window is made, as the event log mode shows its rows
        // without a further call.
        window = DebugWindow::create(mode);
        h.field()->addChild(window, Dungeon::Z_WINDOW);
        // Empties the record of sounds, so the next takeSounds() returns just what the test itself
        // caused.
        h.takeSounds();
    }

    // Page and input are direct children of the window, told apart by tag, and null means that
    // none is open. They are looked up at each call, so a page built anew is found without
    // refreshing a stored pointer.
    pf::Node* page() const { return window->getChildByTag(Tags::PAGE); }
    pf::Node* input() const { return window->getChildByTag(Tags::INPUT); }
    pf::ListView* list() const { return page() ? dynamic_cast<pf::ListView*>(page()->getChildByTag(Tags::LIST)) : nullptr; }
    // Gives null for a missing layer, a missing tag or a node that is no edit box.
    pf::EditBox* box(pf::Node* layer, int tag) const {
        return layer ? dynamic_cast<pf::EditBox*>(layer->getChildByTag(tag)) : nullptr;
    }
    // The names of the list's rows, in order.
    Lines rowNames() const {
        Lines names;
        if (pf::ListView* l = list()) {
            for (pf::Node* row : l->getItems()) names.push_back(row->getName());
        }
        return names;
    }
    // Taps the row of that name through the list, as a finger does.
    bool tapRow(const std::string& name) {
        pf::ListView* l = list();
        if (!l) return false;
        // The first row of that name wins. On the flag and variable pages the new-data row is
        // named "", so tapRow("") opens an empty input.
        for (size_t i = 0; i < l->itemCount(); ++i) {
            if (l->getItem(i)->getName() != name) continue;
            // The tap lands at a place on the screen, so the row has to be scrolled into view
            // first; row 9999 of the long log could not be reached from elsewhere in the list.
            l->scrollItemTo(i, {0.5f, 0.5f}, {0.5f, 0.5f}, 0);
            return h.tapNode(l->getItem(i));
        }
        return false;
    }
    bool tap(const std::string& label, pf::Node* root) { return h.tapNode(h.findLabel(label, root)); }
    // An input lies over its page and both have a "もどる" label, so the search starts at the topmost
    // open layer. Searching from the window could find the covered label instead.
    bool tapTop(const std::string& label) { return tap(label, input() ? input() : page() ? page() : window); }
    void search(const std::string& word) {
        // The word is put in the box and then applied by the tap on "検索". A page with a search box
        // must be open, as the result of box() is used unchecked.
        box(page(), Tags::SEARCH_BOX)->setText(word);
        tapTop("検索");
    }
};

}  // namespace

TEST(DebugWindowTest, EachMenuItemOpensItsPageAndTheBackIconsGoOneLevelUp) {
    struct Case {
        const char* item;
        bool isInput;  // the "その他" page is an input layer over the menu
        const char* shownText;
    };
    // The flag and variable pages are recognised by their new-data row, which shows although the
    // test has added no data; the map page shows "forest" from the scene.
    const Case cases[] = {
        {"マップ移動", false, "forest"},
        {"フラグ設定", false, DebugWindow::kNewDataRow},
        {"変数設定", false, DebugWindow::kNewDataRow},
        {"その他", true, "お金:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        // A new scene for each item, so no page or sound of the item before is left over.
        DebugScene s;
        ASSERT_NE(s.window, nullptr);
        ASSERT_TRUE(s.tap(c.item, s.window));
        pf::Node* opened = c.isInput ? s.input() : s.page();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->getLocalZOrder(), DebugWindow::Zs::LAYER);
        EXPECT_NE(s.h.findLabel(c.shownText, opened), nullptr);
        EXPECT_EQ(s.h.takeSounds(), Lines{"decision.ogg"});
        // The layer takes every tap: the menu item under it stays untouched.
        s.h.tapNode(s.h.findLabel("その他", s.window));
        // Silence is the proof: a tap that reached the menu item would have played decision.ogg
        // again.
        EXPECT_TRUE(s.h.takeSounds().empty());
        ASSERT_TRUE(s.tap("もどる", opened));
        EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
        EXPECT_EQ(s.page(), nullptr);
        EXPECT_EQ(s.input(), nullptr);
        // The back icon closed the layer but left the window on the field; closing the window
        // itself takes the exit icon.
        EXPECT_EQ(s.window->getParent(), s.h.field());
    }
}

TEST(DebugWindowTest, TheMapListFiltersByteWiseAndKeepsItsWordWhileTheWindowLives) {
    DebugScene s;
    ASSERT_NE(s.window, nullptr);
    s.window->popUpMapMove();
    EXPECT_EQ(s.rowNames(), (Lines{"field", "forest", "洞窟の奥"}));
    const pf::EditBox* search = s.box(s.page(), Tags::SEARCH_BOX);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->getPlaceHolder(), "検索ワード");

    // The word may lie inside the name ("ore" in forest), case counts ("F" finds nothing), and the
    // empty word lets all three maps through. 洞 is the bytes E6 B4 9E, so the two-byte word is no
    // whole letter and still matches.
    const struct {
        const char* word;
        Lines rows;
    } cases[] = {
        {"f", {"field", "forest"}},
        {"ore", {"forest"}},
        {"洞", {"洞窟の奥"}},
        // the first bytes of a letter are found inside that letter, byte for byte
        {"\xE6\xB4", {"洞窟の奥"}},
        {"F", {}},
        {"", {"field", "forest", "洞窟の奥"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        s.search(c.word);
        EXPECT_EQ(s.rowNames(), c.rows);
        EXPECT_EQ(s.window->mapSearchWord, c.word);
    }
    s.search("fo");
    s.tapTop("もどる");
    // mapSearchWord belongs to the window and outlives the page, so the new page opens with "fo"
    // in its box and the list already filtered.
    s.window->popUpMapMove();
    EXPECT_EQ(s.box(s.page(), Tags::SEARCH_BOX)->getText(), "fo");
    EXPECT_EQ(s.rowNames(), Lines{"forest"});
    // "クリア" empties the word and refills the list by itself, without a tap on "検索".
    s.tapTop("クリア");
    EXPECT_EQ(s.window->mapSearchWord, "");
    EXPECT_EQ(s.rowNames().size(), 3u);
}

TEST(DebugWindowTest, TheMapJumpTakesTheTypedTileAndFadesToTheChosenMap) {
    DebugScene s;
    ASSERT_NE(s.window, nullptr);
    STRUCT_CURRENT_GAME_SET& game = s.h.game();
    // Marker values: the game number 4 and the party must come through the jump unchanged, while
    // 0.8 and the colour must turn up in the fade.
    game.tmp_game_no = 4;
    game.scene_fade_time = 0.8f;
    runningState().currentTitleSet->fade_color = {12, 34, 56};
    const std::vector<int> party = game.party_nos;
    s.window->popUpMapMove();
    ASSERT_TRUE(s.tapRow("forest"));
    EXPECT_EQ(s.window->selectedMapName, "forest");
    ASSERT_NE(s.input(), nullptr);
    EXPECT_NE(s.h.findLabel("forest", s.input()), nullptr);
    pf::EditBox* x = s.box(s.input(), Tags::FIRST_BOX);
    pf::EditBox* y = s.box(s.input(), Tags::SECOND_BOX);
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->getText(), "0");
    EXPECT_EQ(x->getPlaceHolder(), "x");

    // The back icon keeps what was typed, read as numbers.
    x->setText("7");
    y->setText("x");
    s.tapTop("もどる");
    // "x" is no number and reads as 0; it is not refused.
    EXPECT_EQ(s.window->mapX, 7);
    EXPECT_EQ(s.window->mapY, 0);
    ASSERT_TRUE(s.tapRow("forest"));
    // The reopened input is a new layer, so its boxes are looked up again; it is filled from the
    // stored mapX.
    EXPECT_EQ(s.box(s.input(), Tags::FIRST_BOX)->getText(), "7");

    // These texts differ from the stored 7, so the result shows that "実行" reads the boxes as they
    // stand: "12abc" gives 12 and "" gives 0.
    s.box(s.input(), Tags::FIRST_BOX)->setText("12abc");
    s.box(s.input(), Tags::SECOND_BOX)->setText("");
    s.h.takeSounds();
    ASSERT_TRUE(s.tapTop("実行"));
    EXPECT_EQ(s.h.takeSounds(), Lines{"decision.ogg"});
    EXPECT_EQ(game.map_type, "dungeon");
    EXPECT_EQ(game.map_name, "forest");
    EXPECT_EQ(game.map_pos_x, 12.0f);
    EXPECT_EQ(game.map_pos_y, 0.0f);
    EXPECT_EQ(game.party_nos, party);
    EXPECT_EQ(game.tmp_game_no, 4);
    EXPECT_FALSE(game.is_load);
    const pf::Transition& fade = pf::Director::instance().lastTransition();
    EXPECT_EQ(fade.kind, pf::TransitionKind::Fade);
    EXPECT_FLOAT_EQ(fade.duration, 0.8f);
    EXPECT_EQ(fade.color, pf::Color3B(12, 34, 56));
    // The blocker over the window takes the taps while the fade runs.
    bool blocked = false;
    // The blocker is found by its z-order among the window's children.
    for (pf::Node* child : s.window->getChildren()) blocked = blocked || child->getLocalZOrder() == DebugWindow::Zs::JUMP_BLOCKER;
    EXPECT_TRUE(blocked);
    // This second tap has to be swallowed, or the jump would be started again during the fade.
    s.tapTop("実行");
    EXPECT_TRUE(s.h.takeSounds().empty());

    // Kept as an address to compare with and not dereferenced, as the old field may be gone once
    // the new one runs.
    const Dungeon* old = s.h.field();
    // Enough frames for the 0.8 s fade to end and the new field to become the running one.
    s.h.fixture().driver().runFrames(70);
    const Dungeon* jumped = Dungeon::getRunning();
    ASSERT_NE(jumped, nullptr);
    EXPECT_NE(jumped, old);
    EXPECT_EQ(game.map_name, "forest");
}

TEST(DebugWindowTest, AJumpToAMapWithoutItsFileOrItsRowEndsOnTheFieldsEmptyMap) {
    for (const char* map : {"洞窟の奥", "nowhere"}) {
        SCOPED_TRACE(map);
        DebugScene s;
        ASSERT_NE(s.window, nullptr);
        // "nowhere" has no row to tap, so the name is set directly and the input opened by a call,
        // the same way for both maps.
        s.window->selectedMapName = map;
        s.window->popUpMapMoveInput();
        s.box(s.input(), Tags::FIRST_BOX)->setText("99999999999999999999");
        s.box(s.input(), Tags::SECOND_BOX)->setText("-3");
        s.window->doMapMove();
        // The tile is not checked against the map: the long number saturates at INT_MAX and -3
        // stays negative. A float cannot hold INT_MAX and rounds it to 2147483648, so the expected
        // value is cast as well.
        EXPECT_EQ(s.h.game().map_pos_x, float(INT_MAX));
        EXPECT_EQ(s.h.game().map_pos_y, -3.0f);
        s.h.fixture().driver().runFrames(90);
        ASSERT_NE(Dungeon::getRunning(), nullptr);
        EXPECT_NE(Dungeon::getRunning(), s.h.field());
        // The jump still ends on a running field; the failed load shows up as a log line.
        EXPECT_TRUE(s.h.fixture().driver().logged("cannot be loaded"));
    }
}

TEST(DebugWindowTest, FlagsAreListedFilteredOnNameAndValueAndWrittenToTheWorkingSlot) {
    DebugScene s;
    ASSERT_NE(s.window, nullptr);
    CF::setFlag("door", "open");
    CF::setFlag("chest", "shut");
    s.window->popUpFlag();
    // The flags come in the order they were set, behind the new-data row, whose name is empty.
    EXPECT_EQ(s.rowNames(), (Lines{"", "door", "chest"}));
    EXPECT_NE(s.h.findLabel("open", s.page()), nullptr);
    // "open" stands in the value of door and in no name. The filter leaves the new-data row alone,
    // so it is still there when "nothing" matches no flag.
    s.search("open");
    EXPECT_EQ(s.rowNames(), (Lines{"", "door"}));
    s.search("nothing");
    EXPECT_EQ(s.rowNames(), Lines{""});
    s.search("");

    // "＜NEW DATA＞" opens an empty input.
    ASSERT_TRUE(s.tapRow(""));
    pf::EditBox* name = s.box(s.input(), Tags::FIRST_BOX);
    pf::EditBox* value = s.box(s.input(), Tags::SECOND_BOX);
    ASSERT_TRUE(name && value);
    EXPECT_EQ(name->getText(), "");
    EXPECT_EQ(value->getText(), "");
    EXPECT_EQ(name->getPlaceHolder(), "フラグ名");
    EXPECT_EQ(value->getPlaceHolder(), "値");

    struct Case {
        const char* name;
        const char* value;
        const char* flag;  // what the flag of that name reads afterwards
    };
    // The rows run in order on one open input and build on the flags left by those before: gate
    // reads closed, closed, open. door keeps the "open" it was given at the start.
    const Case cases[] = {
        {"gate", "closed", "closed"},
        // an empty value pairs with nothing either
        {"gate", "", "closed"},
        {"gate", "open", "open"},
        // a value holding a line break pairs with no name, so nothing is written
        {"door", "half\nopen", "open"},
        // an empty name writes nothing
        {"", "lost", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        name->setText(c.name);
        value->setText(c.value);
        ASSERT_TRUE(s.tapTop("実行"));
        // An empty name has no flag to read back, so that row checks instead that gate still holds
        // the "open" written before it.
        EXPECT_EQ(CF::getFlag(c.name[0] ? c.name : "gate"), c.name[0] ? c.flag : "open");
        // "実行" leaves the input open, so the two box pointers stay usable for the next row.
        EXPECT_NE(s.input(), nullptr);
    }

    name->setText("gate");
    value->setText("open");
    s.tapTop("実行");
    s.h.takeSounds();
    ASSERT_TRUE(s.tapTop("もどる"));
    EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
    EXPECT_EQ(s.input(), nullptr);
    // Going back builds the list anew, which is when gate appears, behind the older flags.
    EXPECT_EQ(s.rowNames(), (Lines{"", "door", "chest", "gate"}));
    EXPECT_EQ(s.window->selectedFlagName, "");

    // Choosing a flag shows its value.
    ASSERT_TRUE(s.tapRow("door"));
    EXPECT_EQ(s.box(s.input(), Tags::FIRST_BOX)->getText(), "door");
    EXPECT_EQ(s.box(s.input(), Tags::SECOND_BOX)->getText(), "open");
}

TEST(DebugWindowTest, WithoutItsDatabaseTheFlagListHoldsOnlyItsFirstRowAndTheMapListNothing) {
    DebugScene s;
    ASSERT_NE(s.window, nullptr);
    CF::setFlag("door", "open");
    const std::string content = s.h.fixture().content().workingDbPath();
    // The connections are dropped before the file is overwritten, so the next query has to open
    // the broken file and cannot go on with one already open.
    DataBase::dropConnections();
    std::ofstream(content, std::ios::trunc) << "not a database";
    s.window->popUpFlag();
    // The new-data row does not come from the database, so it survives although door can no longer
    // be read. The map list has no such row and stays empty.
    EXPECT_EQ(s.rowNames(), Lines{""});
    s.window->popUpMapMove();
    EXPECT_TRUE(s.rowNames().empty());
}

TEST(DebugWindowTest, VariablesAreListedFromTheRunningGameAndSetThroughTheirNames) {
    DebugScene s;
    ASSERT_NE(s.window, nullptr);
    // The variables are put straight into the running game, their names including the % signs.
    s.h.game().variables = {{"%hp%", "30"}, {"%name%", "ロイ"}};
    s.window->popUpVariable();
    EXPECT_EQ(s.rowNames(), (Lines{"", "%hp%", "%name%"}));
    // "ロ" occurs in the value of %name% and in no name, so this filter looks at values too.
    s.search("ロ");
    EXPECT_EQ(s.rowNames(), (Lines{"", "%name%"}));
    s.search("");
    ASSERT_TRUE(s.tapRow("%hp%"));
    pf::EditBox* name = s.box(s.input(), Tags::FIRST_BOX);
    pf::EditBox* value = s.box(s.input(), Tags::SECOND_BOX);
    ASSERT_TRUE(name && value);
    EXPECT_EQ(name->getPlaceHolder(), "変数名");
    EXPECT_EQ(value->getText(), "30");

    value->setText("45");
    s.tapTop("実行");
    EXPECT_EQ(CF::getVariable("%hp%"), "45");
    // Names without their delimiters change nothing; an empty one writes nothing.
    for (const char* bare : {"hp", ""}) {
        name->setText(bare);
        value->setText("1");
        s.tapTop("実行");
        // Had "hp" been taken for %hp%, the value would now read 1.
        EXPECT_EQ(CF::getVariable("%hp%"), "45");
    }
    name->setText("%mp%");
    value->setText("5");
    s.tapTop("実行");
    ASSERT_TRUE(s.tapTop("もどる"));
    // %mp% did not exist before, so writing it added a variable at the end; the list shows it once
    // the input is closed.
    EXPECT_EQ(s.rowNames(), (Lines{"", "%hp%", "%name%", "%mp%"}));
    EXPECT_EQ(s.window->selectedVariableName, "");
}

TEST(DebugWindowTest, TheNineNumbersAreWrittenStraightIntoTheRunningGame) {
    DebugScene s;
    ASSERT_NE(s.window, nullptr);
    STRUCT_CURRENT_GAME_SET& game = s.h.game();
    // Both numbers are set before the page opens, so that its value labels can show them.
    game.money = 250;
    game.security_point = 12.5f;
    s.window->popUpEtc();
    pf::Node* input = s.input();
    ASSERT_NE(input, nullptr);
    // Nine rows from the top, 46 apart, each with its caption, value and box.
    std::vector<pf::Node*> rows;
    for (pf::Node* child : input->getChildren()) {
        // The input has other children besides the rows; a height of 46 picks the rows out.
        if (child->getContentSize().height == 46) rows.push_back(child);
    }
    ASSERT_EQ(rows.size(), 9u);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Row 0 sits at 480 and row 8 at 480 - 8 * 46 = 112.
        EXPECT_EQ(rows[i]->getPositionY(), 480 - 46.0f * float(i));
        EXPECT_NE(s.h.findLabel(DebugWindow::kEtcNumbers[i].caption, rows[i]), nullptr);
    }
    EXPECT_NE(s.h.findLabel("250", rows[1]), nullptr);
    // A float is shown with two decimals, so 12.5 reads "12.50", while the integer 250 has none.
    EXPECT_NE(s.h.findLabel("12.50", rows[4]), nullptr);

    struct Case {
        size_t row;
        const char* typed;
        int* intNumber;
        float* floatNumber;
        double expected;
    };
    // The row is an index into kEtcNumbers. One of the two pointers is set and the other null,
    // which picks the comparison below. A double holds both int limits exactly, so one expected
    // field serves both kinds.
    const Case cases[] = {
        {1, "123", &game.money, nullptr, 123},
        {1, "abc", &game.money, nullptr, 0},
        {1, "7 coins", &game.money, nullptr, 7},
        // far beyond the limits: saturated, never undefined; money limits do not apply here
        {2, "99999999999999999999", &game.rare_money, nullptr, INT_MAX},
        {8, "-99999999999999999999", &game.consumed_rare_money, nullptr, INT_MIN},
        {0, "-2", &game.ending_count, nullptr, -2},
        {4, "1.5", nullptr, &game.security_point, 1.5},
        {6, "", nullptr, &game.money_up_rate, 0},
        {5, "1e999", nullptr, &game.security_point_max, 3.4028234663852886e38},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        pf::EditBox* box = nullptr;
        for (pf::Node* child : rows[c.row]->getChildren()) {
            if (auto* b = dynamic_cast<pf::EditBox*>(child)) box = b;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getInputMode(), pf::EditBox::InputMode::Decimal);
        box->setText(c.typed);
        // The label is searched for inside the row, so the tap writes the number of that row.
        ASSERT_TRUE(s.tap("実行", rows[c.row]));
        if (c.intNumber) {
            EXPECT_EQ(*c.intNumber, int(c.expected));
        } else {
            EXPECT_FLOAT_EQ(*c.floatNumber, float(c.expected));
        }
        // The value label shows the text as typed.
        EXPECT_NE(s.h.findLabel(c.typed, rows[c.row]), nullptr);
    }
}

TEST(DebugWindowTest, ALeftoverBackCallbackFindsNoBoxesOnTheOtherNumbersPage) {
    DebugScene s;
    ASSERT_NE(s.window, nullptr);
    s.window->popUpFlag();
    s.window->popUpFlagInput();
    // Opening the flag input leaves a callback for going back. popUpEtc does not clear it, so the
    // back tap on the numbers page meets a callback made for the flag boxes; the page must close
    // all the same.
    ASSERT_TRUE(s.window->childBackCallback);
    s.window->popUpEtc();
    s.tapTop("もどる");
    EXPECT_EQ(s.input(), nullptr);
    // The flag page under it was not rebuilt: its list is the one from before.
    EXPECT_EQ(s.rowNames(), Lines{""});
    EXPECT_TRUE(s.window->childBackCallback);
}

TEST(DebugWindowTest, ARowLosesItsHighlightAfterMoreThanThreeMoves) {
    DebugScene s;
    ASSERT_NE(s.window, nullptr);
    s.window->popUpMapMove();
    pf::Node* row = s.list()->getItem(0);
    const pf::Node* highlight = row->getChildByName(DebugWindow::kHighlightName);
    ASSERT_NE(highlight, nullptr);
    EXPECT_FALSE(highlight->isVisible());
    pf::EventDispatcher& touches = pf::Director::instance().getEventDispatcher();
    const pf::Vec2 at = row->convertToWorldSpace({100, 25});
    touches.dispatchTouchBegan(1, at);
    EXPECT_TRUE(highlight->isVisible());
    // The moves all report the same point, so it is their number and not the distance that takes
    // the highlight away: three keep it and the fourth ends it.
    for (int move = 1; move <= 3; ++move) {
        touches.dispatchTouchMoved(1, at);
        EXPECT_TRUE(highlight->isVisible()) << move;
    }
    touches.dispatchTouchMoved(1, at);
    EXPECT_FALSE(highlight->isVisible());
    touches.dispatchTouchEnded(1, at);
    EXPECT_FALSE(highlight->isVisible());
    // Only the row under the finger lights up.
    touches.dispatchTouchBegan(2, at);
    EXPECT_FALSE(s.list()->getItem(1)->getChildByName(DebugWindow::kHighlightName)->isVisible());
    touches.dispatchTouchEnded(2, at);
    EXPECT_EQ(highlight->getTag(), 0);
}

TEST(DebugWindowTest, TheEventLogListsItsEntriesAndOpensTheirDetail) {
    DebugScene s(DebugWindow::EVENT_LOG, {{"扉が開いた", "event:12"}, {"no source", ""}});
    ASSERT_NE(s.window, nullptr);
    ASSERT_NE(s.page(), nullptr);
    EXPECT_EQ(s.page()->getOpacity(), 0);
    // The row's name carries the full source while its label stops at the colon: "event:12" shows
    // as "event:". An entry without a source has an empty name and no second label.
    EXPECT_EQ(s.rowNames(), (Lines{"event:12", ""}));
    EXPECT_EQ(s.h.labelTexts(s.list()->getItem(0)), (Lines{"扉が開いた", "event:"}));
    EXPECT_EQ(s.h.labelTexts(s.list()->getItem(1)), Lines{"no source"});

    ASSERT_TRUE(s.tapRow("event:12"));
    EXPECT_EQ(s.h.takeSounds(), Lines{"decision.ogg"});
    pf::Node* overlay = nullptr;
    for (pf::Node* child : s.window->getChildren()) {
        if (child->getLocalZOrder() == DebugWindow::Zs::LOG_DETAIL) overlay = child;
    }
    ASSERT_NE(overlay, nullptr);
    // The detail gives the source in full, number included, above the entry's text in label order.
    EXPECT_EQ(s.h.labelTexts(overlay), (Lines{"event:12", "扉が開いた"}));
    s.h.tap({160, 400});
    EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
    EXPECT_EQ(overlay->getParent(), nullptr);
}

TEST(DebugWindowTest, ALogOfTenThousandEntriesOpensAtItsEnd) {
    std::vector<std::pair<std::string, std::string>> log;
    // Odd entries get a source with their own number and even ones get none, so the last entry,
    // 9999, has a name that tapRow can find.
    for (int i = 0; i < 10000; ++i) log.emplace_back("entry " + std::to_string(i), i % 2 ? "event:" + std::to_string(i) : "");
    DebugScene s(DebugWindow::EVENT_LOG, log);
    ASSERT_NE(s.window, nullptr);
    ASSERT_EQ(s.list()->itemCount(), 10000u);
    // The last entry shows at the bottom of the list.
    const pf::Node* last = s.list()->getItem(9999);
    // The test has not scrolled yet, so the list itself must have opened at its end. The position
    // is checked before tapRow, which scrolls.
    EXPECT_NEAR(last->convertToWorldSpace({0, 0}).y, 50, 0.5);
    ASSERT_TRUE(s.tapRow("event:9999"));
    EXPECT_EQ(s.h.takeSounds(), Lines{"decision.ogg"});
}

TEST(DebugWindowTest, BothModesCloseThroughTheExitIcon) {
    for (DebugWindow::Mode mode : {DebugWindow::MENU, DebugWindow::EVENT_LOG}) {
        SCOPED_TRACE(mode);
        DebugScene s(mode);
        ASSERT_NE(s.window, nullptr);
        if (mode == DebugWindow::EVENT_LOG) {
            // An empty log gives no rows at all, unlike the flag list with its new-data row.
            EXPECT_TRUE(s.rowNames().empty());
        }
        // Closing takes the window off the field, which may hold the last other reference. This
        // one keeps the window alive so that its parent can still be read.
        pf::RefPtr<DebugWindow> kept(s.window);
        ASSERT_TRUE(s.tap(GC::MENU_EXIT_NAME, s.window));
        EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
        EXPECT_EQ(kept->getParent(), nullptr);
        // Nothing was continued or reported.
        EXPECT_TRUE(s.h.lines().empty());
    }
}
