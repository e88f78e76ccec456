// The ending screen: its completion figure over a table of contents, its icons, the share path
// with its end and review panels, the capture that fails, and the rows both ends leave in the
// player database. The screen after the share step is kept as ending_menu.png in the build
// folder for a look by eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/GC.h"
#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/input/Menu.h"
#include "platform/services/FileUtils.h"
#include "platform/services/JavaBridge.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/ScriptHarness.h"
#include "windows/QuestWindow.h"

using testenv::ContentFixture;
using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// Leader 1. Achievements 1 and 2, one obtained. Equipment 1 and 2 for the leader, 3 for the
// leader at extra level 1, 4 for someone else. Quests 1 to 4 for the leader, quest 1 done.
struct EndingField {
    // Row 1 of this harness holds the line under test followed by "#wait", so h.ran("#wait") tells
    // whether the ending command has let the script go on.
    ScriptHarness h;
    Dungeon* field = nullptr;
    // These four copies are taken by the member initialisers, before the constructor body
    // overwrites the GC statics. The destructor writes them back, so a test's settings do not leak
    // into the next one.
    const std::string savedItems = GC::COMPLETE_ITEMS;
    const std::string savedQuestPath = GC::MENU_QUEST_PATH;
    const std::string savedFirstMap = GC::FIRST_MAP_NAME;
    const pf::Vec2 savedFirstPos = GC::FIRST_MAP_POS;

    // Only static content is added here. It takes effect when run() calls installContent(), so a
    // test can still choose its items and its line first.
    EndingField() {
        h.fixture().addRows(R"(
            INSERT INTO table_achievement (no, name) VALUES (1, 'a'), (2, 'b');
            INSERT INTO table_equip (no, visible_character_nos, extra_level, name) VALUES
                (1, '1', 0, 'Sword'), (2, '1,2', 0, 'Shield'), (3, '1', 1, 'Crown'), (4, '2', 0, 'Staff');
            INSERT INTO table_quest (no, visible_character_nos, extra_level, name, detail) VALUES
                (1, '1', 0, 'q1', 'a#b'), (2, '1', 0, 'q2', 'a#b'), (3, '1', 0, 'q3', 'a#b'), (4, '1', 0, 'q4', 'a#b');)");
        for (const char* icon : {"icon_twitter.png", "icon_line.png", "icon_more.png"}) {
            h.fixture().copySampleFile(std::string("SYSTEM/image/") + icon);
        }
        GC::MENU_QUEST_PATH = "menu_quest.png";
        // This start map and position are what the saved rows fall back to when the ending line
        // names none: "village:Village", "village", 4, 5.
        GC::FIRST_MAP_NAME = "village:Village";
        GC::FIRST_MAP_POS = {4, 5};
    }
    ~EndingField() {
        GC::COMPLETE_ITEMS = savedItems;
        GC::MENU_QUEST_PATH = savedQuestPath;
        GC::FIRST_MAP_NAME = savedFirstMap;
        GC::FIRST_MAP_POS = savedFirstPos;
    }
    // The leader owns the pieces.
    Dungeon* run(const std::string& line, const std::string& items = "実績装备任务", const std::vector<int>& owned = {1},
                 const std::vector<int>& party = {1}) {
        // The list of categories has to stand before the script starts, since the command builds
        // the screen from it.
        GC::COMPLETE_ITEMS = items;
        h.addRow(1, {line, "#wait"});
        // Content is installed before the rows for the save database are written, and those are
        // written before the field is entered. Achievement 1 of 2 gives 50 percent, quest 1 of 4
        // gives 25.
        h.fixture().installContent();
        ContentFixture::execOn(saveDb(), "INSERT INTO table_achievement VALUES (1, 1, 1), (2, 0, 0);"
                                         "INSERT INTO table_quest VALUES (1, 2, 1, 0, 0), (2, 1, 0, 0, 0);");
        field = h.enter();
        // The tests check run() for null, as the accessors below go through field without a check
        // of their own.
        if (!field) return nullptr;
        // The party and the equipment are replaced after the field is entered and before the
        // script starts, so that only the pieces passed in count as owned.
        h.fixture().game().party_nos = party;
        h.fixture().game().equips.clear();
        for (const int no : owned) {
            STRUCT_EQUIP_DATA piece;
            piece.no = no;
            piece.visible_character_nos = {1};
            // Piece 3 carries the extra level of its row in table_equip. It counts as owned but is
            // no base piece, which is how a figure above 100 comes about.
            piece.extra_level = no == 3 ? 1 : 0;
            h.fixture().game().equips.push_back(piece);
        }
        // One finished ending turns this 3 into the 4 at the end of the saved rows.
        h.fixture().game().ending_count = 3;
        h.start(1);
        return field;
    }
    std::string saveDb() { return h.fixture().content().saveDbPath(); }
    // Null once the screen has closed, which the tests use as the sign that it is gone. The
    // figure, the icons and the panel count need it to be there.
    pf::Node* layer() const { return field->getChildByTag(Dungeon::TAG_ENDING_LAYER); }
    std::string figure() const {
        return static_cast<pf::Label*>(layer()->getChildByTag(1))->getString();
    }
    pf::Menu* icons() const { return static_cast<pf::Menu*>(layer()->getChildByTag(2)); }
    // Taps the middle of the panel of that name on the ending layer.
    bool tapPanel(pf::Node* panel) {
        // The middle is taken in the panel's own coordinates and converted, so the tap lands on it
        // wherever the layer and the panel stand at that moment.
        return h.tap(panel->convertToWorldSpace({panel->getContentSize().width / 2, panel->getContentSize().height / 2}));
    }
    // Counts the panels by name instead of finding the first, so that a second one put up by the
    // fallback would show.
    int endPanels() const {
        int count = 0;
        for (pf::Node* child : layer()->getChildren()) count += child->getName() == "endWindow" ? 1 : 0;
        return count;
    }
    // A row comes back as one string with its columns joined by "|", in the order of the SELECT.
    Lines savedGame(int slot) {
        return ContentFixture::queryRows(saveDb(), "SELECT map_name, map_display_name, map_pos_x, map_pos_y, "
                                                   "ending_count FROM table_save WHERE game_no = " +
                                                       std::to_string(slot));
    }
};

}  // namespace

// The figure is the mean of the named categories, cut to a whole number: (50 + 50 + 25) / 3 =
// 41.67 gives 41, and (50 + 50) / 2 gives 50. An empty list gives 0 and no icons, with no division
// by zero. Names are found with or without a separator between them.
TEST(EndingMenuTest, TheFigureAveragesTheNamedCategories) {
    struct Case {
        std::string items;
        std::string figure;
        size_t icons;
    };
    // Achievements 50, equipment 1 of 2 owned = 50, quests 1 of 4 = 25.
    const std::vector<Case> cases = {
        {"実績装备任务", "完成度:41％", 3}, {"任务", "完成度:25％", 1}, {"実績,装备", "完成度:50％", 2}, {"", "完成度:0％", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        EndingField f;
        ASSERT_NE(f.run("#エンディングメニュー:", c.items), nullptr);
        ASSERT_NE(f.layer(), nullptr);
        EXPECT_EQ(f.layer()->getLocalZOrder(), Dungeon::Z_WINDOW);
        EXPECT_EQ(f.figure(), c.figure);
        EXPECT_EQ(f.layer()->getName(), c.figure);
        EXPECT_EQ(f.icons()->getChildren().size(), c.icons);
        // The icons take no taps while the screen rises; the share path turns them on later.
        EXPECT_FALSE(f.icons()->isEnabled());
        EXPECT_LT(f.layer()->getPositionY(), 0) << "the screen rises from below";
        EXPECT_FALSE(f.h.ran("#wait"));
    }
}

// The leader has two pieces at extra level 0, so the divisor is 2. The crown adds to the owned
// count only: 3 / 2 = 150 percent, and nothing caps it.
TEST(EndingMenuTest, OwnedExtraLevelPiecesCanPassAHundred) {
    EndingField f;
    ASSERT_NE(f.run("#エンディングメニュー:", "装备", {1, 2, 3}), nullptr);
    EXPECT_EQ(f.figure(), "完成度:150％") << "three owned over two base pieces";
}

// The party is empty here, so there is no leader to whom pieces or quests could belong. Owned
// piece 1 and finished quest 1 then add nothing.
TEST(EndingMenuTest, WithoutLeaderEquipmentAndQuestsCountNothing) {
    EndingField f;
    ASSERT_NE(f.run("#エンディングメニュー:", "装备任务", {1}, {}), nullptr);
    EXPECT_EQ(f.figure(), "完成度:0％");
}

TEST(EndingMenuTest, OneQuestIconIsCentred) {
    EndingField f;
    ASSERT_NE(f.run("#エンディングメニュー:", "任务"), nullptr);
    ASSERT_EQ(f.icons()->getChildren().size(), 1u);
    EXPECT_FLOAT_EQ(f.icons()->getChildren().front()->getPositionX(), f.field->visibleSize.width / 2);
    EXPECT_FLOAT_EQ(f.icons()->getChildren().front()->getPositionY(), 134.5f);
}

TEST(EndingMenuTest, TheSharePathEndsOnTheStartMapWithTheEndingCounted) {
    // The drawing gives the capture something to render with. It is declared before the field, so
    // it is destroyed after it, and it is attached before run() enters the map.
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << drawing.error;
    EndingField f;
    drawing.attach();
    ASSERT_NE(f.run("#エンディングメニュー:\n開始マップ:castle:Castle %SYSTEM_RO_MONEY%\nx:7\ny:8"), nullptr);
    // The two steps bracket the capture: no picture at 1.45 seconds, one at 1.55, when the rise
    // has reached its end and the end panel is up.
    f.h.advance(1.45);
    EXPECT_FALSE(std::filesystem::exists(pf::FileUtils::instance().getWritablePath() + "ending.png"));
    f.h.advance(0.1);
    EXPECT_TRUE(std::filesystem::exists(pf::FileUtils::instance().getWritablePath() + "ending.png"));
    EXPECT_EQ(f.layer()->getPosition(), pf::Vec2(0, 0));
    ASSERT_EQ(f.endPanels(), 1);
    f.h.advance(1.1);
    EXPECT_TRUE(f.icons()->isEnabled());
    drawing.capture("ending_menu.png");

    pf::Node* review = nullptr;
    pf::Node* end = nullptr;
    for (pf::Node* child : f.layer()->getChildren()) {
        if (child->getName() == "endWindow") end = child;
        // The review panel has no name. The label and the menu could be nameless too, so the cast
        // to Window tells it apart from them.
        if (child->getName().empty() && dynamic_cast<Window*>(child)) review = child;
    }
    ASSERT_NE(review, nullptr);
    // Cleared so that the single call counted below can only come from this tap.
    pf::JavaBridge::clearCalls();
    EXPECT_TRUE(f.tapPanel(review));
    ASSERT_EQ(pf::JavaBridge::calls().size(), 1u);
    EXPECT_EQ(pf::JavaBridge::calls()[0].methodName, "openUrl");
    EXPECT_NE(f.layer(), nullptr) << "the screen stays";

    // The clock now stands at 1.45 + 0.1 + 1.1 + 3 = 5.65 seconds, past the five-second fallback.
    f.h.advance(3);
    EXPECT_EQ(f.endPanels(), 1) << "no fallback panel once the share path has its own";
    ASSERT_TRUE(f.tapPanel(end));
    EXPECT_EQ(f.layer(), nullptr);
    EXPECT_TRUE(f.h.ran("#wait"));
    // The first column keeps the text after the key whole, with its placeholder unexpanded; the
    // second holds the part before the colon. Then come x, y and the ending count 3 + 1.
    EXPECT_EQ(f.savedGame(-1), Lines{"castle:Castle %SYSTEM_RO_MONEY%|castle|7|8|4"});
    EXPECT_EQ(f.savedGame(0), f.savedGame(-1));
    EXPECT_TRUE(f.field->endingMenuLine.empty());
}

// In the second case x is given without y, so neither is used and the position stays 4, 5. A map
// name without a colon fills both name columns.
TEST(EndingMenuTest, AFailedCaptureLeavesTheEndPanelWhichEndsTheScreenAllTheSame) {
    struct Case {
        std::string line;
        std::string saved;
    };
    const std::vector<Case> cases = {
        {"#エンディングメニュー:", "village:Village|village|4|5|4"},
        {"#エンディングメニュー:\n開始マップ:castle\nx:7", "castle|castle|4|5|4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EndingField f;  // no renderer: the capture fails
        ASSERT_NE(f.run(c.line), nullptr);
        f.h.advance(1.6);
        ASSERT_EQ(f.endPanels(), 1);
        // At 5.6 seconds the fallback is due as well, and it must not add a second panel. The
        // icons stay off, since only a finished share path enables them.
        f.h.advance(4);
        EXPECT_EQ(f.endPanels(), 1);
        EXPECT_FALSE(f.icons()->isEnabled());
        ASSERT_TRUE(f.tapPanel(f.layer()->getChildByName("endWindow")));
        EXPECT_TRUE(f.h.ran("#wait"));
        EXPECT_EQ(f.savedGame(-1), Lines{c.saved});
    }
}

TEST(EndingMenuTest, ACaptureThatNeverAnswersLeavesTheEndPanelAfterFiveSeconds) {
    EndingField f;
    ASSERT_NE(f.run("#エンディングメニュー:"), nullptr);
    // The five-second fallback still fires after this call, so it does not run as an action of the
    // layer.
    f.layer()->stopAllActions();  // the rise never ends, so no capture starts and none answers
    f.h.advance(4.9);
    EXPECT_EQ(f.endPanels(), 0);
    f.h.advance(0.2);
    EXPECT_EQ(f.endPanels(), 1);
    f.h.advance(5);
    EXPECT_EQ(f.endPanels(), 1) << "once";
}

TEST(EndingMenuTest, AnIconOpensItsWindowOverTheScreenInsideTheEndingLayer) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << drawing.error;
    EndingField f;
    drawing.attach();
    ASSERT_NE(f.run("#エンディングメニュー:", "任务"), nullptr);
    // The icons were still off at the start and are on by 2.65 seconds on the share path, so 2.8
    // leaves some room.
    f.h.advance(2.8);
    ASSERT_TRUE(f.icons()->isEnabled());
    pf::Node* icon = f.icons()->getChildren().front();
    ASSERT_TRUE(f.h.tap(icon->convertToWorldSpace({icon->getContentSize().width / 2, icon->getContentSize().height / 2})));
    QuestWindow* window = nullptr;
    for (pf::Node* child : f.layer()->getChildren()) {
        // The search covers only the children of the ending layer, so it also proves that the
        // window was opened there and not on the field.
        if (auto* found = dynamic_cast<QuestWindow*>(child)) window = found;
    }
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getLocalZOrder(), 1001);
    // Closing the quest window must neither remove the ending layer nor release the script, which
    // still waits for the end panel.
    window->exitWindow();
    EXPECT_NE(f.layer(), nullptr) << "closing it goes back to the ending screen";
    EXPECT_FALSE(f.h.ran("#wait"));
}
