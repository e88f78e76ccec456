// The thirty-slot save window over the field: its tabs and list, the rows of empty and filled
// slots, the opening offset, saving, loading, deleting, and what it does when the save
// database fails it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/GC.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "tests/support/SaveSlotRows.h"
#include "tests/support/WindowHarness.h"
#include "title/SaveWindow.h"
#include "toolkit/CTableView.h"
#include "toolkit/Window.h"

using testenv::WindowHarness;
using Lines = std::vector<std::string>;
using Tags = SaveWindow::Tags;

namespace {

// This comes to 343: the header's band starts at 442 (480 - 38) and the list stands on y 100, so
// its upper edge reaches 443, one unit past the band's lower edge.
constexpr float kViewHeight = 480 - 38 - 100 + 1;
// The offset at which row 1 stands flush with the top of the view: 343 - 30 x 80 = -2057. Offset 0
// is the other end, with row 30 at the bottom.
constexpr float kTopOffset = kViewHeight - 30 * 80;

// A field with the save window over it. The harness is built and entered first, and open() then
// hangs the window on the field, so a test makes its saves between the two steps: the window reads
// them when it is created.
struct SaveScene {
    WindowHarness h;
    SaveWindow* window = nullptr;

    SaveScene() {
        // Two waits, so that the closing test can tell a script left standing at the first line
        // from one that went on to the second.
        h.addScript(60, {"#wait here", "#wait after"});
        h.enter();
        // Entering the map saved the automatic slot; each test makes the saves it needs.
        DataBase::removeData(-1);
    }

    // The running game saved into the slot with the summary's date and ending count.
    void saveInto(int slot, const std::string& date, int money = 0, int endings = 0) {
        // A save takes its values from the running game, so they are set there first, and they
        // stay there afterwards. A test that wants the running game to differ from the slot has to
        // change it after this call, as the loading test does with money = 5.
        h.game().money = money;
        h.game().ending_count = endings;
        h.game().player_name = "勇者" + std::to_string(slot);
        ASSERT_TRUE(CF::saveTmpDbAndCopyTo({slot}));
        // The date is put in afterwards, over whatever the save wrote, so that the order of the
        // dates is the test's own and not that of the clock.
        sql("UPDATE save.table_save SET date = '" + date + "' WHERE game_no = " + std::to_string(slot));
    }
    static void sql(const std::string& text) {
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves just this
        // helper; the calling test goes on and is marked as failed.
        ASSERT_TRUE(DataBase::withConnection([&](sqlite3* db) { return DataBase::execSql(db, text); }));
    }

    // Creates the window, hangs it on the field at the windows' depth and lets 0.2 s pass. The
    // sounds made on the way are thrown away, so the first takeSounds() of a test holds what its
    // own taps caused. Gives null when the window could not be created, which the tests assert
    // against before they go on.
    SaveWindow* open(SaveWindow::Mode mode, bool switchable = true) {
        window = SaveWindow::create(mode, switchable);
        if (window) h.field()->addChild(window, Dungeon::Z_WINDOW);
        h.advance(0.2);
        h.takeSounds();
        return window;
    }
    // The slot's row: the cell holding the panel and the texts over it.
    pf::Node* row(int slot) const { return window->tableView->cellAtIndex(slot - 1); }
    // Scrolls the row into view (the rows scrolled in tick) and taps it.
    bool tapRow(int slot) {
        // Moves the slot's row to the top edge of the view. Slot 3 gives -2057 + 160 = -1897. Up
        // to slot 26 (-57) the result stays below 0, the offset of the list's lower end; slot 27
        // would give 23.
        window->tableView->setContentOffset({0, kTopOffset + 80 * float(slot - 1)});
        h.takeSounds();
        pf::Node* shown = row(slot);
        return shown && h.tapNode(shown->getChildByTag(Tags::ROW_PANEL));
    }
    // The question is the first label among the direct children of the panel's content layer, the
    // panel being the child with tag 2. Without such a panel or label the result is an empty text,
    // so a comparison with the expected question fails instead of crashing.
    static std::string questionOf(pf::Node* confirm) {
        auto* panel = dynamic_cast<Window*>(confirm->getChildByTag(2));
        if (!panel) return "";
        for (pf::Node* child : panel->contentLayer->getChildren()) {
            if (auto* label = dynamic_cast<pf::Label*>(child)) return label->getString();
        }
        return "";
    }
    // An empty text also stands for no open question. After a load the same lookup reads the
    // notice that the load is complete, since that takes the question's place under the same tag.
    std::string question() const {
        pf::Node* confirm = window->getChildByTag(Tags::CONFIRM);
        return confirm ? questionOf(confirm) : "";
    }
    // After the buttons have unfolded.
    bool tapYes() { return tapButton("是"); }
    bool tapNo() { return tapButton("否"); }
    // The label is searched for under the confirm window alone, so the same text elsewhere on the
    // screen cannot be hit. The 0.1 s has to pass before the search and the tap, because the
    // buttons are still unfolding when the question opens.
    bool tapButton(const std::string& text) {
        h.advance(0.1);
        return h.tapNode(h.findLabel(text, window->getChildByTag(Tags::CONFIRM)));
    }
};

// The colour tells a filled row from an empty one and sits on the panel's background layer, not on
// the row or the panel itself.
pf::Color3B backgroundOf(pf::Node* row) {
    return dynamic_cast<Window*>(row->getChildByTag(Tags::ROW_PANEL))->backgroundLayer->getColor();
}

// The child with this tag as the wanted type. It is null both when the row has no such child and
// when the child is of another type.
template <class T>
T* part(pf::Node* row, int tag) {
    return dynamic_cast<T*>(row->getChildByTag(tag));
}

// Locks the player database as another program would, until it goes.
struct LockedSaves {
    sqlite3* db = nullptr;
    // The game's own connections are dropped first, because SQLite grants an exclusive lock only
    // while no other connection holds one. From then on the game has to open the file anew and
    // runs into the lock, so its reads and writes fail.
    explicit LockedSaves(const std::string& path) {
        DataBase::dropConnections();
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    // Nothing was written in the transaction, so the rollback just gives the lock back and the
    // database is as it was. Tests that look at the slots afterwards hold the lock in an inner
    // block, so that it ends before they reload the table.
    ~LockedSaves() {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

}  // namespace

// Each case opens the window anew. The interrupted save's tab is there in save mode even without
// an automatic save, while load mode needs one: the second case makes it, the third does not. The
// title icon belongs to save mode. A window that cannot switch has both tabs in one place at x
// 100, and the depth decides which of them is seen.
TEST(SaveWindowTest, TabsHeaderAndListTakeTheirPlacesForEachMode) {
    struct Case {
        SaveWindow::Mode mode;
        bool switchable;
        bool autoSaved;
        float saveTabX, loadTabX;
        bool autoTab;
        bool titleIcon;
    };
    const Case cases[] = {
        {SaveWindow::SAVE, true, false, 52, 148, true, true},
        {SaveWindow::LOAD, true, true, 52, 148, true, false},
        {SaveWindow::LOAD, false, false, 100, 100, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.switchable ? " switchable" : " fixed"));
        SaveScene s;
        // The scene has removed the automatic slot, so without this save the window finds none.
        if (c.autoSaved) {
            ASSERT_TRUE(CF::saveTmpDbAndCopyTo({-1}));
        }
        ASSERT_NE(s.open(c.mode, c.switchable), nullptr);
        SaveWindow* w = s.window;
        ASSERT_NE(w->tableView, nullptr);
        EXPECT_EQ(w->tableView->getTag(), Tags::LIST);
        EXPECT_EQ(w->tableView->getPosition(), pf::Vec2(0, 100));
        EXPECT_EQ(w->tableView->getViewSize(), pf::Size(320, kViewHeight));
        pf::Node* header = w->getChildByTag(Tags::HEADER);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->getPosition(), pf::Vec2(0, 442));
        EXPECT_EQ(header->getColor(), SaveWindow::colorOf(c.mode));
        EXPECT_EQ(w->getColor(), SaveWindow::colorOf(c.mode));
        pf::Node* saveTab = w->getChildByTag(Tags::SAVE_TAB);
        pf::Node* loadTab = w->getChildByTag(Tags::LOAD_TAB);
        EXPECT_EQ(saveTab->getPosition(), pf::Vec2(c.saveTabX, 442));
        EXPECT_EQ(loadTab->getPosition(), pf::Vec2(c.loadTabX, 442));
        // The tab of the current mode lies at depth 3, above the other at 2. In the fixed window,
        // where both share a place, this is what shows the right one.
        EXPECT_EQ(saveTab->getLocalZOrder(), c.mode == SaveWindow::SAVE ? 3 : 2);
        EXPECT_EQ(loadTab->getLocalZOrder(), c.mode == SaveWindow::LOAD ? 3 : 2);
        pf::Node* autoTab = w->getChildByTag(Tags::AUTO_TAB);
        ASSERT_EQ(autoTab != nullptr, c.autoTab);
        if (autoTab) {
            EXPECT_EQ(autoTab->getPosition(), pf::Vec2(100, 50));
        }
        EXPECT_EQ(s.h.findLabel("标题", w) != nullptr, c.titleIcon);
        // There is one record for each of the thirty slots, filled or not, so records[slot - 1] is
        // valid for slots 1 to 30. The automatic save is kept apart in autoRecord.
        EXPECT_EQ(w->records.size(), 30u);
    }
}

// Starts in load mode and taps the save tab. A switchable window changes its mode, colour, tab
// depths and the interrupted save's tab together; a fixed one answers with the cancel sound and
// keeps them all.
TEST(SaveWindowTest, TheTabsSwitchTheModeOnlyWhenSwitchable) {
    for (bool switchable : {true, false}) {
        SCOPED_TRACE(switchable);
        SaveScene s;
        ASSERT_NE(s.open(SaveWindow::LOAD, switchable), nullptr);
        // Load mode with the automatic slot removed has nothing to offer here, so a tab found
        // after the tap must come from the switch to save mode.
        EXPECT_EQ(s.window->getChildByTag(Tags::AUTO_TAB), nullptr);
        ASSERT_TRUE(s.h.tapNode(s.window->getChildByTag(Tags::SAVE_TAB)));
        s.h.advance(0.3);
        EXPECT_EQ(s.h.takeSounds(), Lines{switchable ? "decision.ogg" : "cancel.ogg"});
        const SaveWindow::Mode expected = switchable ? SaveWindow::SAVE : SaveWindow::LOAD;
        EXPECT_EQ(s.window->mode, expected);
        EXPECT_EQ(s.window->getColor(), SaveWindow::colorOf(expected));
        EXPECT_EQ(s.window->getChildByTag(Tags::SAVE_TAB)->getLocalZOrder(), switchable ? 3 : 2);
        // In save mode the interrupted game can always be saved into.
        EXPECT_EQ(s.window->getChildByTag(Tags::AUTO_TAB) != nullptr, switchable);
    }
}

// The opening offset brings the upper edge of the newest row to half the view's height, kept
// between kTopOffset and 0. Slot 15 has 16 rows from its upper edge down to the list's end, so
// 171.5 - 80 x 16 = -1108.5. Slot 1 would give 171.5 - 2400 = -2228.5 and is held at -2057; slot
// 30 would give 91.5 and is held at 0. Dates are compared as texts, with the later one greater.
TEST(SaveWindowTest, TheListOpensWithTheNewestSaveInTheMiddleWhereItCan) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> saves;
        float offset;
    };
    const Case cases[] = {
        {"newest at the top", {{1, "2026/12/28 10:00:00"}, {5, "2026/12/27 10:00:00"}}, kTopOffset},
        {"newest in the middle", {{15, "2026/12/28 10:00:00"}, {2, "2026/12/28 09:59:59"}}, kViewHeight * 0.5f - 80 * 16},
        {"newest at the bottom", {{30, "2026/12/28 10:00:00"}}, 0},
        // a longer text wins over its own prefix
        {"prefix", {{15, "2026/12/28"}, {20, "2026/12/28 "}}, kViewHeight * 0.5f - 80 * 11},
        {"no save", {}, kTopOffset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScene s;
        for (const auto& [slot, date] : c.saves) s.saveInto(slot, date);
        ASSERT_NE(s.open(SaveWindow::LOAD), nullptr);
        EXPECT_FLOAT_EQ(s.window->tableView->getContentOffset().y, c.offset);
        int newest = 0;
        // Exactly one record may carry the mark, and none when there is no save, since the
        // coloured date and the opening offset both depend on it.
        for (const auto& record : s.window->records) newest += record.newest ? 1 : 0;
        EXPECT_EQ(newest, c.saves.empty() ? 0 : 1);
    }
}

// Builds an empty slot 1, a finished game in slot 2 and the newest save in slot 3, then scrolls to
// the end to see the rows filled again for other slots.
TEST(SaveWindowTest, RowsShowEmptyAndFilledSlotsAndIgnoreOtherNumbers) {
    SaveScene s;
    s.saveInto(2, "2026/12/01 08:00:00", 0, 1);
    s.saveInto(3, "2026/12/02 08:00:00");
    ASSERT_TRUE(CF::saveTmpDbAndCopyTo({31}));
    // Row 0 is the working slot and row 31 lies past the list. Both get a date later than all the
    // others, so a search for the newest that took them in would leave slot 3 without its mark.
    SaveScene::sql("UPDATE save.table_save SET date = '2099/01/01 00:00:00' WHERE game_no IN (0, 31)");
    // Empty columns must come out as empty texts in the row, which the check of slot 3's name
    // shows below.
    SaveScene::sql("UPDATE save.table_save SET player_name = NULL, map_display_name = NULL WHERE game_no = 3");
    ASSERT_NE(s.open(SaveWindow::SAVE), nullptr);
    s.window->tableView->setContentOffset({0, kTopOffset});

    pf::Node* empty = s.row(1);
    pf::Node* finished = s.row(2);
    pf::Node* newest = s.row(3);
    ASSERT_TRUE(empty && finished && newest);
    EXPECT_EQ(backgroundOf(empty), pf::Color3B(199, 194, 171));
    EXPECT_EQ(backgroundOf(finished), pf::Color3B(72, 69, 60));
    EXPECT_EQ(part<pf::Label>(empty, Tags::NUMBER)->getString(), "01");
    // The text for no data and the delete menu exclude each other: an empty row shows the first, a
    // filled one the second.
    EXPECT_TRUE(part<pf::Label>(empty, Tags::NO_DATA)->isVisible());
    EXPECT_FALSE(part<pf::Label>(finished, Tags::NO_DATA)->isVisible());
    EXPECT_FALSE(part<pf::Node>(empty, Tags::DELETE_MENU)->isVisible());
    EXPECT_TRUE(part<pf::Node>(finished, Tags::DELETE_MENU)->isVisible());
    // The star follows the ending count: slot 2 was saved with 1, slot 3 with the default 0.
    EXPECT_TRUE(part<pf::Label>(finished, Tags::STAR)->isVisible());
    EXPECT_FALSE(part<pf::Label>(newest, Tags::STAR)->isVisible());
    EXPECT_EQ(part<pf::Label>(finished, Tags::PLAYER_NAME)->getString(), "勇者2");
    EXPECT_EQ(part<pf::Label>(newest, Tags::PLAYER_NAME)->getString(), "");
    EXPECT_EQ(part<pf::Label>(finished, Tags::DATE)->getString(), "2026/12/01 08:00:00");
    // Slots 0 and 31 take no part in the newest date.
    EXPECT_EQ(part<pf::Label>(newest, Tags::DATE)->getColor(), SaveWindow::kNewestDateColor);
    EXPECT_EQ(part<pf::Label>(finished, Tags::DATE)->getColor(), pf::Color3B::white());
    EXPECT_EQ(part<pf::Label>(finished, Tags::NUMBER)->getPosition(), pf::Vec2(11, 61));

    // A reused row takes the new slot's values and ticks once the window is ready.
    s.h.takeSounds();
    // Jumps from one end of the list to the other, so row 30 has to be set up with its own number
    // and emptiness, whatever slot the cell showed before.
    s.window->tableView->setContentOffset({0, 0});
    pf::Node* last = s.row(30);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(part<pf::Label>(last, Tags::NUMBER)->getString(), "30");
    EXPECT_TRUE(part<pf::Label>(last, Tags::NO_DATA)->isVisible());
    EXPECT_FALSE(part<pf::Node>(last, Tags::DELETE_MENU)->isVisible());
    // How many rows tick depends on how many the jump brings in, so the test asks for at least one
    // sound and checks that each is the tick.
    const Lines sounds = s.h.takeSounds();
    EXPECT_FALSE(sounds.empty());
    for (const std::string& sound : sounds) EXPECT_EQ(sound, "roll.ogg");
    // A reload keeps the offset and plays nothing.
    s.window->reloadTable();
    EXPECT_FLOAT_EQ(s.window->tableView->getContentOffset().y, 0);
    EXPECT_TRUE(s.h.takeSounds().empty());
}

// An empty slot can be saved into but not loaded. Load mode therefore answers with the cancel
// sound and opens nothing, while save mode asks, naming the slot with two digits. Answering no
// closes the question and plays the cancel sound.
TEST(SaveWindowTest, ATapOnAnEmptyRowAsksOnlyInSaveMode) {
    for (SaveWindow::Mode mode : {SaveWindow::LOAD, SaveWindow::SAVE}) {
        SaveScene s;
        ASSERT_NE(s.open(mode), nullptr);
        ASSERT_TRUE(s.tapRow(3));
        if (mode == SaveWindow::LOAD) {
            EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
            EXPECT_EQ(s.window->getChildByTag(Tags::CONFIRM), nullptr);
        } else {
            EXPECT_EQ(s.h.takeSounds(), Lines{"decision.ogg"});
            EXPECT_EQ(s.question(), "是否对存档03进行" + GC::MENU_SAVE_NAME + "？");
            ASSERT_TRUE(s.tapNo());
            EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
            EXPECT_EQ(s.window->getChildByTag(Tags::CONFIRM), nullptr);
        }
    }
}

// The running game belongs to slot 4 at the start. Saving into slot 7 makes 7 its slot, while
// saving into the interrupted slot (-1) leaves it at 4, since that slot is not one of the numbered
// ones.
TEST(SaveWindowTest, SavingFillsTheSlotAndMakesANumberedSlotTheGames) {
    struct Case {
        int slot;
        int gameSlotAfter;
    };
    for (const Case c : {Case{7, 7}, Case{-1, 4}}) {
        SCOPED_TRACE(c.slot);
        SaveScene s;
        s.h.game().tmp_game_no = 4;
        ASSERT_NE(s.open(SaveWindow::SAVE), nullptr);
        if (c.slot == -1) {
            ASSERT_TRUE(s.h.tapNode(s.window->getChildByTag(Tags::AUTO_TAB)));
            EXPECT_EQ(s.question(), "是否对中断存档进行" + GC::MENU_SAVE_NAME + "？");
        } else {
            ASSERT_TRUE(s.tapRow(c.slot));
        }
        s.h.takeSounds();
        ASSERT_TRUE(s.tapYes());
        EXPECT_EQ(s.h.takeSounds(), Lines{"save_complete.ogg"});
        EXPECT_EQ(s.window->getChildByTag(Tags::CONFIRM), nullptr);
        EXPECT_EQ(s.h.game().tmp_game_no, c.gameSlotAfter);
        // Checked for both cases: the scene removed the automatic save, so a save into a numbered
        // slot has to write the automatic one as well.
        EXPECT_TRUE(s.window->autoRecord.isFilled());
        if (c.slot > 0) {
            EXPECT_TRUE(s.window->records[size_t(c.slot - 1)].isFilled());
            // The window has read its records again after the save, and this save is the one with
            // the latest date.
            EXPECT_TRUE(s.window->records[size_t(c.slot - 1)].newest);
        }
        // Saving closes the question but not the window.
        EXPECT_EQ(s.window->getParent(), s.h.field());
    }
}

// Follows a load through its two stages. Yes replaces the running game and shows a notice; the
// fade to the field starts when that notice is tapped. It is done once with a numbered slot from
// its row and once with the automatic one from its tab.
TEST(SaveWindowTest, LoadingReplacesTheRunningGameCopiesItToTheAutomaticSlotAndGoesToTheField) {
    for (int slot : {2, -1}) {
        SCOPED_TRACE(slot);
        SaveScene s;
        s.saveInto(slot, "2026/12/01 08:00:00", 120);
        // Now differs from the 120 in the slot, so 120 found later can only have come from the
        // load.
        s.h.game().money = 5;
        ASSERT_NE(s.open(SaveWindow::LOAD, false), nullptr);
        if (slot == -1) {
            ASSERT_TRUE(s.h.tapNode(s.window->getChildByTag(Tags::AUTO_TAB)));
        } else {
            ASSERT_TRUE(s.tapRow(slot));
        }
        EXPECT_EQ(s.question(), "是否对" + std::string(slot == -1 ? "中断存档" : "存档02") + "进行" + GC::MENU_LOAD_NAME + "？");
        s.h.takeSounds();
        ASSERT_TRUE(s.tapYes());
        EXPECT_EQ(s.h.takeSounds(), Lines{"decision.ogg"});
        EXPECT_EQ(s.h.game().money, 120);
        EXPECT_TRUE(s.h.game().is_load);
        EXPECT_EQ(s.question(), GC::MENU_LOAD_NAME + "已完成。");
        // The automatic slot now holds the loaded game.
        s.window->setData();
        // setData() reads the records again. For slot 2 the automatic row had been removed, so the
        // name found there was written by the load.
        EXPECT_EQ(s.window->autoRecord.player_name, "勇者" + std::to_string(slot));

        // A tap in the middle of the screen is enough; the notice has no button to hit.
        ASSERT_TRUE(s.h.tap({160, 300}));
        EXPECT_EQ(s.h.takeSounds(), Lines{"load_complete.ogg"});
        const pf::Transition& fade = pf::Director::instance().lastTransition();
        EXPECT_EQ(fade.kind, pf::TransitionKind::Fade);
        EXPECT_EQ(fade.color, pf::Color3B::white());
        // The blocker takes a second tap.
        s.h.tap({160, 300});
        EXPECT_TRUE(s.h.takeSounds().empty());
    }
}

// Slot 4 and the automatic save hold the same game here. Deleting the slot must clear its record
// and leave the automatic one, which still names 4 as its game's slot.
TEST(SaveWindowTest, DeletingASlotLeavesTheAutomaticSaveItOwns) {
    SaveScene s;
    s.h.game().tmp_game_no = 4;
    ASSERT_TRUE(CF::overwriteSave());
    ASSERT_NE(s.open(SaveWindow::SAVE), nullptr);
    ASSERT_TRUE(s.window->records[3].isFilled());
    // At the top offset the view of 343 holds four whole rows of 80, so row 4 is there to be
    // tapped without further scrolling.
    s.window->tableView->setContentOffset({0, kTopOffset});
    s.h.takeSounds();
    pf::Node* remove = s.row(4)->getChildByTag(Tags::DELETE_MENU);
    ASSERT_TRUE(s.h.tapNode(remove->getChildren().front()));
    EXPECT_EQ(s.h.takeSounds(), Lines{"decision.ogg"});
    EXPECT_EQ(s.question(), "是否删除存档04？");
    ASSERT_TRUE(s.tapYes());
    EXPECT_EQ(s.h.takeSounds(), Lines{"data_delete.ogg"});
    EXPECT_FALSE(s.window->records[3].isFilled());
    EXPECT_TRUE(s.window->autoRecord.isFilled());
    EXPECT_EQ(s.window->autoRecord.tmp_game_no, 4);
    // Slot 4 was the one numbered slot filled here, so it is the automatic save that keeps this
    // false: it counts as data too.
    EXPECT_FALSE(s.window->isAllNoData());
    EXPECT_FALSE(part<pf::Node>(s.row(4), Tags::DELETE_MENU)->isVisible());
}

// Saving, loading and deleting each meet the locked database in turn. All three answer with the
// cancel sound and a line in the log, and leave the running game and the slots unchanged. Each
// question is opened before the lock is taken, so the failure falls on the answer and not on the
// window's own reading.
TEST(SaveWindowTest, FailedSavesAndLoadsShowNoSuccess) {
    SaveScene s;
    s.saveInto(2, "2026/12/01 08:00:00", 120);
    s.h.game().money = 5;
    s.h.game().tmp_game_no = 4;
    ASSERT_NE(s.open(SaveWindow::SAVE), nullptr);
    const std::string saves = s.h.fixture().content().saveDbPath();
    ASSERT_TRUE(s.tapRow(9));
    {
        LockedSaves lock(saves);
        s.h.takeSounds();
        ASSERT_TRUE(s.tapYes());
        EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
        EXPECT_EQ(s.window->getChildByTag(Tags::CONFIRM), nullptr);
        // The failed save leaves the game its slot.
        EXPECT_EQ(s.h.game().tmp_game_no, 4);
        EXPECT_TRUE(s.h.fixture().driver().logged("save window: saving of slot 9 failed"));
    }
    // The lock is gone by now, so the records show what is really in the database: slot 9 stayed
    // empty.
    s.window->reloadTable();
    EXPECT_FALSE(s.window->records[8].isFilled());

    // Sets the mode directly and opens the question without tapping tab or row.
    // popUpSaveLoadWindow() asks to save or to load according to this mode.
    s.window->mode = SaveWindow::LOAD;
    s.window->popUpSaveLoadWindow(2);
    {
        LockedSaves lock(saves);
        s.h.takeSounds();
        ASSERT_TRUE(s.tapYes());
        EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
        EXPECT_EQ(s.window->getChildByTag(Tags::CONFIRM), nullptr);
        EXPECT_FALSE(s.h.game().is_load);
        EXPECT_EQ(s.h.game().money, 5);
        EXPECT_TRUE(s.h.fixture().driver().logged("save window: slot 2 could not be loaded"));
    }

    s.window->popUpDeleteWindow(2);
    {
        LockedSaves lock(saves);
        s.h.takeSounds();
        ASSERT_TRUE(s.tapYes());
        EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
        EXPECT_TRUE(s.h.fixture().driver().logged("save window: deleting of slot 2 failed"));
    }
    // Read after the lock has gone: slot 2 survived the failed load and the failed deletion.
    s.window->reloadTable();
    EXPECT_TRUE(s.window->records[1].isFilled());
}

// Unlike under a lock, the database works here and the fault appears when the copied game is read
// from the working slot. The load must stop there: the running game keeps its money, and the
// automatic slot is not overwritten with a game that could not be read.
TEST(SaveWindowTest, ALoadWhoseSlotCannotBeReadKeepsTheRunningGameAndShowsNoSuccess) {
    SaveScene s;
    s.h.game().money = 5;
    testenv::saveslots::fillSlot(2, "unreadable", 2);
    testenv::saveslots::makeUnreadableInTheWorkingSlot("unreadable");
    // Taken before the load and compared afterwards, so a change to the automatic slot would show.
    const auto automatic = testenv::saveslots::slotRows(-1);
    ASSERT_NE(s.open(SaveWindow::LOAD), nullptr);
    s.window->popUpSaveLoadWindow(2);
    s.h.takeSounds();
    ASSERT_TRUE(s.tapYes());
    EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
    EXPECT_EQ(s.window->getChildByTag(Tags::CONFIRM), nullptr);
    EXPECT_FALSE(s.h.game().is_load);
    EXPECT_EQ(s.h.game().money, 5);
    EXPECT_EQ(testenv::saveslots::slotRows(-1), automatic);
    EXPECT_TRUE(s.h.fixture().driver().logged("save window: slot 2 could not be loaded"));
}

TEST(SaveWindowTest, WithoutItsDatabaseEveryRowIsEmptyAndLoadModeHasNoInterruptedTab) {
    SaveScene s;
    s.saveInto(2, "2026/12/01 08:00:00");
    ASSERT_TRUE(CF::saveTmpDbAndCopyTo({-1}));
    // Taken before the window opens and held to the end of the test. Declared after the scene, it
    // is also released before the scene is destroyed.
    LockedSaves lock(s.h.fixture().content().saveDbPath());
    ASSERT_NE(s.open(SaveWindow::LOAD), nullptr);
    EXPECT_TRUE(s.window->isAllNoData());
    // An automatic save exists, but its record could not be read, and load mode goes by the
    // record.
    EXPECT_EQ(s.window->getChildByTag(Tags::AUTO_TAB), nullptr);
    s.window->tableView->setContentOffset({0, kTopOffset});
    EXPECT_TRUE(part<pf::Label>(s.row(2), Tags::NO_DATA)->isVisible());
}

// The fade to the title takes its colour from the current title set, unlike the white one after a
// load. An unusual colour is set to tell it from a default.
TEST(SaveWindowTest, TheTitleIconAsksAndFadesToTheTitleInTheLooksColour) {
    SaveScene s;
    runningState().currentTitleSet->fade_color = {1, 2, 3};
    ASSERT_NE(s.open(SaveWindow::SAVE), nullptr);
    ASSERT_TRUE(s.h.tapBarSlot(5));
    EXPECT_EQ(s.h.takeSounds(), Lines{"decision.ogg"});
    EXPECT_EQ(s.question(), "　\n是否返回标题界面？\n　\n没有进行" + GC::MENU_SAVE_NAME + "的话\n会失去至今为止的数据。");
    ASSERT_TRUE(s.tapYes());
    EXPECT_EQ(s.h.takeSounds(), Lines{"decision.ogg"});
    const pf::Transition& fade = pf::Director::instance().lastTransition();
    EXPECT_EQ(fade.kind, pf::TransitionKind::Fade);
    EXPECT_EQ(fade.color, pf::Color3B(1, 2, 3));
}

// Closing removes the window in both cases, but the waiting script goes on only if the field was
// set as the delegate; being the window's parent is not enough.
TEST(SaveWindowTest, ClosingContinuesTheScriptOnlyOfAFieldSceneDelegate) {
    for (bool withDelegate : {false, true}) {
        SCOPED_TRACE(withDelegate);
        SaveScene s;
        s.h.runScript(60);
        ASSERT_NE(s.open(SaveWindow::LOAD), nullptr);
        if (withDelegate) s.window->setDelegate(s.h.field());
        // Forgets what the script had run up to its wait, so the lines compared below are those
        // run after closing.
        s.h.clearTrace();
        ASSERT_TRUE(s.h.tapExitIcon());
        EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
        EXPECT_EQ(s.h.lines(), withDelegate ? Lines{"#wait after"} : Lines{});
        EXPECT_EQ(s.h.window(), nullptr);
    }
}
