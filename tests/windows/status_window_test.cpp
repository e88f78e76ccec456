// The party status window: the party's rows from the content in party order, the three kinds of
// description, rows built and reused, and the detail pop-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <string>
#include <vector>

#include "data/GC.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "tests/support/TreeDump.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/CTableView.h"
#include "toolkit/Window.h"
#include "windows/StatusWindow.h"

using testenv::WindowHarness;
using Lines = std::vector<std::string>;
using Tags = StatusWindow::Tags;

namespace {

constexpr float kListHeight = 480 - 50.1f - 100;  // between the caption bar and the bottom bar

// Character 1 has no description, 2 an empty one, 3 a name with a placeholder and two lines.
constexpr const char* kCharacters =
    "INSERT INTO table_character (no, name, sex, file_source, description) VALUES"
    " (1, '勇者', '男', 'hero.png', NULL),"
    " (2, 'ミナ', '女', 'hero.png', ''),"
    " (3, '%称号%ロイ', NULL, 'hero.png', '剣の達人' || char(10) || '二行目'),"
    " (4, 'ゴロー', '男', 'hero.png', '一' || char(10) || '二' || char(10) || '三' || char(10) || '四'),"
    " (5, 'ナナシ', '女', 'nothing.png', NULL);";

// The field with the characters in the content, the party, and the status window opened from
// the menu bar.
struct StatusScene {
    WindowHarness h;
    Dungeon* field = nullptr;
    StatusWindow* window = nullptr;

    StatusScene(int descriptionType, const std::vector<int>& party) {
        h.fixture().addRows(kCharacters);
        h.game().party_nos = party;
        h.game().variables.push_back({"%称号%", "騎士"});
        field = h.enter();
        if (!field) return;
        GC::STATUS_DESC_TYPE = descriptionType;
        window = dynamic_cast<StatusWindow*>(h.openFromMenuBar(GC::MenuType::STATUS));
        h.takeSounds();
    }

    std::vector<int> numbers() const {
        std::vector<int> numbers;
        for (const auto& row : window->rows) numbers.push_back(row.no);
        return numbers;
    }
    pf::TableViewCell* cell(ssize_t index) const { return window->tableView->cellAtIndex(index); }
};

}  // namespace

TEST(StatusWindowTest, RowsFollowThePartyOrderAndLeaveOutWhomTheContentLacks) {
    StatusScene s(1, {3, 9, 1, 2});
    ASSERT_NE(s.window, nullptr);
    const StatusWindow* window = s.window;
    ASSERT_EQ(s.numbers(), (std::vector<int>{3, 1, 2}));
    const auto& roy = window->rows[0];
    EXPECT_EQ(roy.name, "%称号%ロイ");
    EXPECT_EQ(roy.shownName, "騎士ロイ");
    EXPECT_EQ(roy.sex, "");
    EXPECT_EQ(roy.description, "剣の達人\n二行目");
    // A NULL or an empty description reads "----".
    EXPECT_EQ(window->rows[1].description, "----");
    EXPECT_EQ(window->rows[2].shownDescription, "----");
    EXPECT_EQ(window->rows[1].sex, "男");
}

TEST(StatusWindowTest, EachDescriptionTypeLaysOutItsRows) {
    struct Case {
        int type;
        float rowHeight;
        size_t cellsHeld;  // the rows that reach into the list area
        bool highlight;
        const char* firstRow;
    };
    // With the description: a 90-high panel at the row's top, the sprite (a 32-pixel frame at
    // scale 3) centred 14 above the panel's foot minus half its height, the name 14 below it.
    // Without: the panel fills the row and sprite and name sit at its middle.
    constexpr const char* kTallRow = R"(
        TableViewCell
          Window tag=11 pos=0,64.95 size=320,90
          Sprite tag=13 pos=40,30.95 size=32,32 scale=3 image=hero.png
          Label tag=14 pos=92,16.95 anchor=0,0.5 text="勇者"
          Label tag=15 pos=305,16.95 anchor=1,0.5 color=192,192,192 text="男"
          Label tag=16 pos=15,140.95 anchor=0,1 text="----"
    )";
    constexpr const char* kShortRow = R"(
        TableViewCell
          Window tag=11 pos=0,0 size=320,82.475
          Sprite tag=13 pos=40,41.237 size=32,32 scale=3 image=hero.png
          Label tag=14 pos=92,41.237 anchor=0,0.5 text="勇者"
          Label tag=15 pos=305,41.237 anchor=1,0.5 color=192,192,192 text="男"
    )";
    const Case cases[] = {
        {1, kListHeight * 0.5f - 10, 3, false, kTallRow},
        {2, kListHeight * 0.25f, 4, true, kShortRow},
        {0, kListHeight * 0.25f, 4, false, kShortRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        StatusScene s(c.type, {1, 2, 3, 1, 2});
        StatusWindow* window = s.window;
        ASSERT_NE(window, nullptr);
        EXPECT_FLOAT_EQ(window->cellSizeForTable(window->tableView).height, c.rowHeight);
        EXPECT_EQ(window->tableView->getCells().size(), c.cellsHeld);
        pf::TableViewCell* first = window->tableView->cellAtIndex(0);
        ASSERT_NE(first, nullptr);
        auto* panel = dynamic_cast<Window*>(first->getChildByTag(Tags::PANEL));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->backgroundLayer->getChildByTag(Tags::HIGHLIGHT) != nullptr, c.highlight);
        testenv::expectTree(first, c.firstRow, {.maxDepth = 1});
        // Only rows whose description opens in a pop-up answer a tap, and their highlight shows.
        EXPECT_TRUE(s.h.tapNode(first->getChildByTag(Tags::NAME)));
        EXPECT_EQ(s.h.takeSounds(), c.highlight ? Lines{"decision.ogg"} : Lines{});
        EXPECT_EQ(window->getChildByTag(5) != nullptr, c.highlight);
    }
}

TEST(StatusWindowTest, TheDetailPopUpGrowsWithItsDescriptionAndAnyTapClosesIt) {
    StatusScene s(2, {1, 3, 4});
    ASSERT_NE(s.window, nullptr);
    // Four lines of text (84 high) no longer fit the panel's room: it grows to the text plus 74.
    const struct {
        ssize_t row;
        float panelHeight;
    } cases[] = {{0, 144}, {1, 144}, {2, 84 + 44 + 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(s.h.tapNode(s.cell(c.row)->getChildByTag(Tags::NAME)));
        EXPECT_EQ(s.h.takeSounds(), Lines{"decision.ogg"});
        pf::Node* popUp = s.window->getChildByTag(5);
        ASSERT_NE(popUp, nullptr);
        // Centred; a header band of the window's colour over the top 44 with the name in its
        // middle, the description from 58 below the top.
        const auto n = [](float v) { return std::to_string(int(v)); };
        const float height = c.panelHeight;
        std::string text;
        for (char ch : s.window->rows[size_t(c.row)].shownDescription) text += ch == '\n' ? std::string("\\n") : std::string(1, ch);
        testenv::expectTree(popUp, "ColorLayer tag=5 z=100 size=320,480 color=0,0,0 opacity=200\n"
            "  Menu\n"
            "    ImageMenuItem pos=160,240 size=320,480\n"
            "      ColorLayer opacity=0\n"
            "  Window pos=0," + n((480 - height) / 2) + " size=320," + n(height) + "\n"
            "    ColorLayer z=1 pos=2,2 size=316," + n(height - 4) + " color=34,34,34 opacity=240\n"
            "      BackGround\n"
            "      ColorLayer pos=0," + n(height - 44) + " size=316,40 color=31,87,143\n"
            "      NineSlice\n"
            "      ColorLayer pos=2," + n(height - 46) + " size=314,2\n"
            "    Layer z=2\n"
            "      Label pos=160," + n(height - 22) + " color=235,231,215\n"
            "      Label pos=15," + n(height - 58) + " anchor=0,1 text=\"" + text + "\"\n",
            {.maxDepth = 3});
        ASSERT_TRUE(s.h.tap({300, 460}));
        EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
        EXPECT_EQ(s.window->getChildByTag(5), nullptr);
    }
    // A row that does not exist opens nothing.
    s.window->popUpDetailWindow(3);
    EXPECT_EQ(s.window->getChildByTag(5), nullptr);
}

TEST(StatusWindowTest, ScrollingTicksForEveryReusedRowAndOpeningDoesNot) {
    std::vector<int> party;
    for (int i = 0; i < 20; ++i) party.push_back(i % 2 ? 5 : 1);
    StatusScene s(2, party);
    ASSERT_NE(s.window, nullptr);
    EXPECT_EQ(s.h.takeSounds(), Lines{});
    ASSERT_EQ(s.window->rows.size(), 20u);

    // Row by row to the end: each row that comes in takes the cell of the one that left.
    CTableView* table = s.window->tableView;
    const float rowHeight = s.window->cellSizeForTable(table).height;
    const pf::Vec2 start = table->getContentOffset();
    for (int rows = 1; rows <= 16; ++rows) table->setContentOffset(start + pf::Vec2(0, rowHeight * float(rows)));
    EXPECT_EQ(table->getContentOffset(), table->maxContainerOffset());
    // Sounds go by their ".ogg" names. The first step still holds the row leaving at the edge,
    // so the row coming in gets a new cell; every later one reuses a cell and ticks.
    const Lines ticks = s.h.takeSounds();
    EXPECT_GE(ticks.size(), 15u);
    EXPECT_TRUE(std::all_of(ticks.begin(), ticks.end(), [](const std::string& t) { return t == "roll.ogg"; }));
    // The last row shows its member: a picture that cannot be loaded hides the sprite the cell
    // held, and the texts are the new member's.
    pf::TableViewCell* last = s.cell(19);
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->getChildByTag(Tags::SPRITE)->isVisible());
    EXPECT_EQ(dynamic_cast<pf::Label*>(last->getChildByTag(Tags::NAME))->getString(), "ナナシ");
    EXPECT_EQ(dynamic_cast<pf::Label*>(last->getChildByTag(Tags::SEX))->getString(), "女");
    pf::TableViewCell* shown = s.cell(18);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->getChildByTag(Tags::SPRITE)->isVisible());
}

TEST(StatusWindowTest, AMemberWithoutAPictureHasNoSpriteAndTheNameTakesItsPlace) {
    StatusScene s(1, {5});
    ASSERT_NE(s.window, nullptr);
    pf::TableViewCell* row = s.cell(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getChildByTag(Tags::SPRITE), nullptr);
    EXPECT_EQ(row->getChildByTag(Tags::NAME)->getPositionX(), 44);
}

TEST(StatusWindowTest, ADatabaseThatCannotBeReadLeavesAnEmptyListThatStillCloses) {
    StatusScene s(2, {1, 2});
    ASSERT_NE(s.window, nullptr);
    ASSERT_TRUE(WindowHarness::exitWindowOf(s.window));
    s.h.takeSounds();
    // The player database is damaged: every operation fails.
    std::ofstream(s.h.fixture().content().saveDbPath(), std::ios::binary) << std::string(8192, '\x07');
    s.h.advance(1.0 / 60);  // seen from the next frame on
    auto* window = dynamic_cast<StatusWindow*>(s.h.openFromScript(GC::MenuType::STATUS));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->rows.empty());
    EXPECT_TRUE(window->tableView->getCells().empty());
    ASSERT_TRUE(s.h.tapExitIcon());
    EXPECT_EQ(s.h.takeSounds(), Lines{"cancel.ogg"});
    EXPECT_EQ(s.h.linesAfterOpening(), Lines{WindowHarness::kNextLine});
}
