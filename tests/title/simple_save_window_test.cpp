/*
 * Drives the quick-save window over the field of a running game and checks its panels, saving,
 * loading, the way back to the title, and failures of the database. Three slots matter throughout:
 * 0 is the working slot, -1 the automatic save, and kGameSlot the game's own. Entering the map
 * writes slots 0 and -1, so a test's rows must be written after entering and before the window
 * opens and reads them. A typical test then taps a panel, answers the question, and compares
 * sounds, rows, log lines and the fade with what it expects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/DataBase.h"
#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Label.h"
#include "platform/services/Log.h"
#include "tests/support/SaveSlotRows.h"
#include "tests/support/WindowHarness.h"
#include "title/SimpleSaveWindow.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/ConfirmWindow.h"

namespace {

using namespace testenv::saveslots;
using Sounds = std::vector<std::string>;
using Tags = SimpleSaveWindow::Tags;

// The expected log lines spell this number out as "slot 3", so they have to change together with
// it.
constexpr int kGameSlot = 3;
const std::string kGameDate = "2024/05/06 07:08:09";
const std::string kAutoDate = "2024/05/07 10:11:12";

// A slot whose copy into the working slot, or a save into it, fails as a full disk would.
void refuseWritesTo(int slot) {
    // The trigger aborts an insert whose game_no is this slot, which undoes that statement and
    // makes it report an error. Inserts for other slots go through, so one step of a save or load
    // can be made to fail by itself. It stays in the database once created.
    exec("CREATE TRIGGER refuse_slot BEFORE INSERT ON table_save WHEN NEW.game_no = " + std::to_string(slot) +
         " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
}

// The field of a running game of slot `gameSlot`, entered (which saves it to the working and the
// automatic slot), and the quick-save window opened from its menu bar over the rows the test
// writes then.
struct QuickSave {
    // Enters, writes the test's rows, then opens the window, in that order. A missing window is
    // thrown as an exception, because the ASSERT macros cannot be used in a constructor.
    explicit QuickSave(int gameSlot = kGameSlot, const std::function<void()>& rows = {}) {
        h.game().tmp_game_no = gameSlot;
        h.game().player_name = "running";
        h.enter();
        if (rows) rows();
        window = dynamic_cast<SimpleSaveWindow*>(h.openFromMenuBar(GC::MenuType::SAVE));
        if (!window) throw std::runtime_error("no quick-save window");
        // Long enough for the panels to finish sliding in, so their positions can be read; the
        // sounds of opening are then dropped.
        h.advance(0.3);
        h.takeSounds();
    }

    pf::Node* panel(int tag) const { return window->getChildByTag(tag); }

    // The panels by tag, with where they stand.
    std::vector<std::string> panels() const {
        // Gives texts such as "12 at 16,106": tag, x and y, cut to whole numbers. A panel that is
        // not there is left out, so one comparison covers both which panels exist and where they
        // stand.
        std::vector<std::string> shown;
        for (int tag : {Tags::SAVE_PANEL, Tags::LOAD_PANEL, Tags::AUTO_PANEL}) {
            if (pf::Node* p = panel(tag)) {
                shown.push_back(std::to_string(tag) + " at " + std::to_string(int(p->getPositionX())) + "," +
                                std::to_string(int(p->getPositionY())));
            }
        }
        return shown;
    }

    // Answers the open question once its buttons have unfolded.
    bool answer(const char* button) {
        h.advance(0.1);
        return h.tapLabel(button);
    }

    // The placeholder stands for a question that is not open or has no label, and so differs from
    // each expected text.
    std::string confirmText() const {
        pf::Label* label = SimpleSaveWindow::getConfirmWindowLabel(window->getChildByTag(Tags::CONFIRM));
        return label ? label->getString() : "<none>";
    }

    testenv::WindowHarness h;
    SimpleSaveWindow* window = nullptr;
};

// The two rows differ in name and date, and the running game is called "running", so a name found
// later tells which of the three games it came from.
void fillGameAndAutomaticSlots() {
    fillSlot(kGameSlot, "slot", kGameSlot, kGameDate);
    fillSlot(-1, "auto", kGameSlot, kAutoDate);
}

// The panels stand 96 apart at y 106, 202 and 298, and each keeps its place: without the load
// panel the automatic one stays at 298 and does not move up. In the last case the game's slot is
// 0, so the row written is the working slot's, and that must not be offered as a save to load.
TEST(SimpleSaveWindowTest, PanelsFollowTheRowsOfTheGamesSlotAndOfTheAutomaticSave) {
    struct Case {
        const char* name;
        int gameSlot;
        bool gameRow;
        bool autoRow;
        std::vector<std::string> panels;
    };
    // Panels end flush with the right edge: 320 - 0.95 x 320.
    const Case cases[] = {
        {"no rows", kGameSlot, false, false, {"12 at 16,106"}},
        {"the automatic save alone keeps its place", kGameSlot, false, true, {"12 at 16,106", "14 at 16,298"}},
        {"the game's slot alone", kGameSlot, true, false, {"12 at 16,106", "13 at 16,202"}},
        {"both", kGameSlot, true, true, {"12 at 16,106", "13 at 16,202", "14 at 16,298"}},
        {"a game never saved to a slot skips the working slot's row", 0, true, true, {"12 at 16,106", "14 at 16,298"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickSave q(c.gameSlot, [&] {
            // Entering has just made an automatic save; it goes first, so that the cases without
            // one really have none.
            DataBase::removeData(-1);
            if (c.gameRow) fillSlot(c.gameSlot, "slot", c.gameSlot, kGameDate);
            if (c.autoRow) fillSlot(-1, "auto", c.gameSlot, kAutoDate);
        });
        EXPECT_EQ(q.panels(), c.panels);
        EXPECT_EQ(q.window->gameData.date, c.gameRow && c.gameSlot != 0 ? kGameDate : "");
        EXPECT_EQ(q.h.findLabel(kAutoDate) != nullptr, c.autoRow) << "the automatic save's date";
    }
}

// With no row for the game's slot there is no load panel, and the automatic panel starts one step
// of 0.05 s after the save panel, not two. At 0.16 s the save panel has arrived and the automatic
// one has not; at 0.21 s it has too.
TEST(SimpleSaveWindowTest, TheAutomaticPanelSlidesInOneStepAfterTheSavePanel) {
    // Uses the harness directly, because QuickSave lets 0.3 s pass and the slide would be over.
    testenv::WindowHarness h;
    h.game().tmp_game_no = kGameSlot;
    h.enter();
    fillSlot(-1, "auto", kGameSlot, kAutoDate);
    auto* window = dynamic_cast<SimpleSaveWindow*>(h.openFromMenuBar(GC::MenuType::SAVE));
    ASSERT_NE(window, nullptr);
    h.advance(0.16);
    EXPECT_FLOAT_EQ(window->getChildByTag(Tags::SAVE_PANEL)->getPositionX(), 16);
    EXPECT_GT(window->getChildByTag(Tags::AUTO_PANEL)->getPositionX(), 16) << "started 0.05 s later";
    h.advance(0.05);
    EXPECT_FLOAT_EQ(window->getChildByTag(Tags::AUTO_PANEL)->getPositionX(), 16);
}

// A save goes to the working slot, the automatic slot and, if the game has one, its numbered slot.
// A game with slot 0 therefore ends with two panels and the other with three.
TEST(SimpleSaveWindowTest, SavingWritesTheSlotsThenShowsTheLoadPanelsWithTheNewDate) {
    struct Case {
        int gameSlot;
        std::vector<int> written;
        std::vector<std::string> panelTags;
    };
    for (const Case& c : {Case{kGameSlot, {0, -1, kGameSlot}, {"12", "13", "14"}}, Case{0, {0, -1}, {"12", "14"}}}) {
        SCOPED_TRACE(c.gameSlot);
        QuickSave q(c.gameSlot, [] { DataBase::removeData(-1); });
        // Changed after the window opened, so rows named "hero" can only have been written by the
        // save. The automatic row was removed for the same reason: its panel has to come from
        // saving.
        q.h.game().player_name = "hero";
        pf::Node* savePanel = q.panel(Tags::SAVE_PANEL);
        ASSERT_TRUE(q.h.tapNode(savePanel));
        EXPECT_EQ(q.confirmText(), "是否存档？");
        ASSERT_TRUE(q.answer("是"));
        EXPECT_EQ(q.h.takeSounds(), (Sounds{"decision.ogg", "save_complete.ogg"}));
        EXPECT_EQ(q.window->getChildByTag(Tags::CONFIRM), nullptr);
        for (int slot : c.written) {
            EXPECT_EQ(query("SELECT player_name FROM table_save WHERE game_no = " + std::to_string(slot)),
                      std::vector<std::string>{"hero"})
                << slot;
        }
        EXPECT_EQ(q.panel(Tags::SAVE_PANEL), savePanel) << "the SAVE panel stays";
        q.h.advance(0.3);
        std::vector<std::string> tags;
        // The tag is the first two characters of each text; the places are checked by the test
        // above.
        for (const std::string& panel : q.panels()) tags.push_back(panel.substr(0, 2));
        EXPECT_EQ(tags, c.panelTags);
        // The slots carry the same date as the working slot after one save, and the window's
        // records must have been read again to show it.
        EXPECT_EQ(q.window->autoData.date, query("SELECT date FROM table_save WHERE game_no = 0").front());
        if (c.gameSlot != 0) {
            EXPECT_EQ(q.window->gameData.date, q.window->autoData.date);
        }
    }
}

// The fault hits the working slot, where the save begins. The copies must not be made after that,
// so the automatic and the numbered slot keep their old rows.
TEST(SimpleSaveWindowTest, ASaveThatFailsPlaysNoSuccessAndChangesNoSlot) {
    QuickSave q(kGameSlot, [] {
        fillGameAndAutomaticSlots();
        refuseWritesTo(0);
    });
    const auto automatic = slotRows(-1);
    // Emptied first, so the line looked for below was logged by this save.
    pf::Log::clear();
    ASSERT_TRUE(q.h.tapNode(q.panel(Tags::SAVE_PANEL)));
    ASSERT_TRUE(q.answer("是"));
    EXPECT_EQ(q.h.takeSounds(), (Sounds{"decision.ogg", "cancel.ogg"}));
    EXPECT_EQ(slotRows(-1), automatic);
    EXPECT_EQ(gameIn(kGameSlot), "slot");
    EXPECT_TRUE(pf::Log::contains("quick save: the game could not be saved to slot 3"));
}

// Loading copies the chosen slot into the working slot, reads the game from there and puts it into
// the automatic slot too. For the load panel this turns the automatic save from "auto" into
// "slot"; for the automatic panel the game's own slot stays "slot".
TEST(SimpleSaveWindowTest, EachLoadCopiesItsSlotLoadsItAndGoesToTheFieldWhenTheNoticeIsTapped) {
    struct Case {
        int panelTag;
        const char* question;
        const char* loaded;  // the game in the working slot afterwards, and in the automatic save
    };
    const Case cases[] = {
        {Tags::LOAD_PANEL, "是否读取\n之前的存档？", "slot"},
        {Tags::AUTO_PANEL, "是否读取\n自动存档？", "auto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        QuickSave q(kGameSlot, fillGameAndAutomaticSlots);
        ASSERT_TRUE(q.h.tapNode(q.panel(c.panelTag)));
        EXPECT_EQ(q.confirmText(), c.question);
        EXPECT_EQ(SimpleSaveWindow::getConfirmWindowLabel(q.window->getChildByTag(Tags::CONFIRM))->getColor(),
                  pf::Color3B(96, 96, 96));
        ASSERT_TRUE(q.answer("是"));
        EXPECT_EQ(gameIn(0), c.loaded);
        EXPECT_EQ(gameIn(-1), c.loaded);
        EXPECT_EQ(gameIn(kGameSlot), "slot");
        EXPECT_EQ(q.h.game().player_name, c.loaded);
        EXPECT_TRUE(q.h.game().is_load);
        EXPECT_EQ(q.confirmText(), "读取完成");
        // One sound for the tap on the panel and one for the yes. The sound of the finished load
        // comes with the tap on the notice.
        EXPECT_EQ(q.h.takeSounds(), (Sounds{"decision.ogg", "decision.ogg"}));

        // Remembered to show later that the fade led to a new scene and not back to this one.
        pf::Scene* fieldScene = pf::Director::instance().getRunningScene();
        ASSERT_TRUE(q.h.tap({160, 400})) << "anywhere on the notice";
        EXPECT_EQ(q.h.takeSounds(), Sounds{"load_complete.ogg"});
        const pf::Transition& fade = pf::Director::instance().lastTransition();
        EXPECT_EQ(fade.kind, pf::TransitionKind::Fade);
        EXPECT_FLOAT_EQ(fade.duration, q.h.game().scene_fade_time) << "the loaded game's";
        EXPECT_EQ(fade.color, pf::Color3B::white());
        q.h.tap({160, 400});
        EXPECT_TRUE(q.h.takeSounds().empty()) << "the blocker takes every tap while the fade runs";
        q.h.advance(q.h.game().scene_fade_time + 0.1);
        EXPECT_NE(pf::Director::instance().getRunningScene(), fieldScene);
        EXPECT_NE(Dungeon::getRunning(), nullptr);
    }
}

// A load can break at the copy or at the reading after it. Either way there is no notice and no
// fade, and the automatic slot is untouched, since it is written only after a good read.
TEST(SimpleSaveWindowTest, ALoadWhoseCopyOrReadFailsStopsThereAndLeavesTheGameAndTheWindowAsTheyWere) {
    const struct {
        const char* name;
        std::function<void()> fault;
    } cases[] = {
        {"the copy into the working slot fails", [] { refuseWritesTo(0); }},
        {"the working slot cannot be read", [] { makeUnreadableInTheWorkingSlot("slot"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuickSave q(kGameSlot, fillGameAndAutomaticSlots);
        // Set up after the window has opened, so that entering the map and opening the window
        // still work as usual.
        c.fault();
        const auto automatic = slotRows(-1);
        pf::Log::clear();
        ASSERT_TRUE(q.h.tapNode(q.panel(Tags::LOAD_PANEL)));
        ASSERT_TRUE(q.answer("是"));
        EXPECT_EQ(q.h.takeSounds(), (Sounds{"decision.ogg", "decision.ogg", "cancel.ogg"}));
        EXPECT_EQ(q.window->getChildByTag(Tags::CONFIRM), nullptr) << "no notice";
        EXPECT_EQ(slotRows(-1), automatic);
        EXPECT_EQ(q.h.game().player_name, "running");
        EXPECT_FALSE(q.h.game().is_load);
        EXPECT_FALSE(pf::Director::instance().isTransitioning());
        EXPECT_TRUE(pf::Log::contains("quick save: slot 3 could not be loaded"));
        EXPECT_EQ(q.panels().size(), 3u);
    }
}

TEST(SimpleSaveWindowTest, TheTitleQuestionWarnsGoesToTheTitleInItsFadeColourAndSavesNothing) {
    QuickSave q(kGameSlot, fillGameAndAutomaticSlots);
    pf::Scene* title = nullptr;
    // The scene is made when the game asks for the title, so the pointer stays null until then and
    // shows whether a fade was begun.
    CF::setTitleSceneFactory([&title] { return title = pf::Scene::create(); });
    GameApp::getInstance()->currentTitleSet.fade_color = {10, 20, 30};
    q.h.game().scene_fade_time = 0.5f;
    const auto numbered = slotRows(kGameSlot);
    const auto automatic = slotRows(-1);

    ASSERT_TRUE(q.h.tapBarSlot(5));
    EXPECT_EQ(q.confirmText(),
              "　\n是否返回标题界面？\n　\n没有进行" + GC::MENU_SAVE_NAME + "的话\n会失去至今为止的数据。");
    ASSERT_TRUE(q.answer("否"));
    EXPECT_EQ(q.window->getChildByTag(Tags::CONFIRM), nullptr);
    EXPECT_EQ(title, nullptr);

    ASSERT_TRUE(q.h.tapBarSlot(5));
    ASSERT_TRUE(q.answer("是"));
    // Two questions were opened: the first was answered with no, which gives the cancel sound, and
    // the second with yes.
    EXPECT_EQ(q.h.takeSounds(), (Sounds{"decision.ogg", "cancel.ogg", "decision.ogg", "decision.ogg"}));
    ASSERT_NE(title, nullptr);
    const pf::Transition& fade = pf::Director::instance().lastTransition();
    EXPECT_FLOAT_EQ(fade.duration, 0.5f);
    EXPECT_EQ(fade.color, pf::Color3B(10, 20, 30));
    // Passes the fade time of 0.5 s, after which the title is the running scene.
    q.h.advance(0.6);
    EXPECT_EQ(pf::Director::instance().getRunningScene(), title);
    EXPECT_EQ(slotRows(kGameSlot), numbered);
    EXPECT_EQ(slotRows(-1), automatic);
    // The factory refers to a variable of this test, so it must be taken out before the test ends.
    CF::setTitleSceneFactory({});
}

// The table goes after entering, when the game has made its saves. Rows that cannot be read count
// as no rows, so the window still opens and offers the save panel.
TEST(SimpleSaveWindowTest, ADatabaseWithoutTheSaveTableShowsTheSavePanelAlone) {
    QuickSave q(kGameSlot, [] { exec("DROP TABLE table_save"); });
    EXPECT_EQ(q.panels(), std::vector<std::string>{"12 at 16,106"});
}

}  // namespace
