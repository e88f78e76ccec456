// The quests window: the list in display order for the leader, the caption's counter and its
// colours, the panels' measures and state colours, the NEW marks seen once, the detail pop-up,
// the highlight under a finger, the roll sound, and content that is broken or missing.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/GC.h"
#include "platform/core/Director.h"
#include "platform/input/EventDispatcher.h"
#include "platform/graphics/Label.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/Widget.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/WindowHarness.h"
#include "toolkit/Window.h"
#include "windows/QuestWindow.h"

using testenv::ContentFixture;
using testenv::WindowHarness;
using Quest = QuestWindow::STRUCT_QUEST_DATA;
using Lines = std::vector<std::string>;

namespace {

// Expected colours, written out here so that a change of the window's own colours is noticed.
constexpr pf::Color3B kDone{244, 224, 113};
constexpr pf::Color3B kText{235, 231, 215};
constexpr pf::Color3B kDark{34, 34, 34};

// Quests as the content lists them and the working slot's rows "(no, status, is_get, unread, 0)".
struct QuestScene {
    WindowHarness h;
    // Does not own the window. It is null when the field or the window did not open, and must not
    // be used after the window has been closed.
    QuestWindow* window = nullptr;

    // The order of the steps matters. The content rows go in before `installContent`, the progress
    // rows go into the save database after it, and the leader and level are set before the window
    // opens and reads them. The last step drops the sounds of opening, so that a test hears only
    // its own.
    QuestScene(const std::string& quests, const std::string& progress, int extraLevel = 0) {
        // An empty list has to skip the insert, since `VALUES` with nothing after it is not valid
        // SQL. The same holds for the progress below.
        if (!quests.empty()) {
            h.fixture().addRows(
                "INSERT INTO table_quest (no, visible_character_nos, extra_level, name, difficulty, file_source,"
                " progress, detail, reward) VALUES " + quests + ";");
        }
        h.fixture().copySampleFile("SYSTEM/image/comp.png");
        h.fixture().installContent();
        if (!progress.empty()) execOnSave("INSERT INTO table_quest (no, status, is_get, unread, game_no) VALUES " + progress);
        h.game().party_nos = {1};
        h.game().extra_level = extraLevel;
        if (!h.enter()) return;
        window = dynamic_cast<QuestWindow*>(h.openFromMenuBar(GC::MenuType::QUEST));
        h.takeSounds();
    }
    void execOnSave(const std::string& sql) { ContentFixture::execOn(h.fixture().content().saveDbPath(), sql); }
    // Reads the database itself rather than the window's copy, as lines such as "1|0" for number
    // and mark. Only the working slot, 0, is included.
    Lines unreadColumn() {
        return ContentFixture::queryRows(h.fixture().content().saveDbPath(),
                                         "SELECT no, unread FROM table_quest WHERE game_no = 0 ORDER BY no");
    }
    std::vector<int> numbers() const {
        std::vector<int> numbers;
        for (const Quest& quest : window->quests) numbers.push_back(quest.no);
        return numbers;
    }
    // Finds the bar through its title, whose text has a second line with a full-width blank. If
    // that text changes, the lookup gives null and the call on it fails.
    pf::Node* captionBar() const { return h.findLabel(GC::MENU_QUEST_NAME + "\n　")->getParent(); }
    // The counter is recognised by its full-width slash, so no other label in the caption may
    // contain one.
    pf::Label* counter() const {
        const auto& children = captionBar()->getChildren();
        for (pf::Node* child : children) {
            auto* label = dynamic_cast<pf::Label*>(child);
            if (label && label->getString().find("／") != std::string::npos) return label;
        }
        return nullptr;
    }
    // Panels and `window->quests` share the same index, which is the display order and not the
    // quest number.
    pf::Node* cell(size_t index) const { return window->listView->getItem(index); }
};

// Builds one row for the scene's insert. `name`, `detail` and `reward` are pasted in as SQL
// expressions, so callers bring their own quotes and can join parts with `char(10)`. `nos` is
// quoted here and must come without quotes.
std::string row(int no, const std::string& nos, int extra, const std::string& name = "'Quest'",
                const std::string& detail = "'before#one#two#three#four'", const std::string& reward = "''") {
    return "(" + std::to_string(no) + ", '" + nos + "', " + std::to_string(extra) + ", " + name + ", '★', '', '', " +
           detail + ", " + reward + ")";
}

// Joins rows into one `VALUES` list. No rows give an empty text, which the scene takes as nothing
// to insert.
std::string join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : ", ") + part;
    return joined;
}

}  // namespace

// ---- the list and the counter ----

TEST(QuestWindowTest, TheListFollowsTheSaveStatesAndTheCounterItsRules) {
    struct Case {
        const char* name;
        std::vector<std::string> quests;
        std::string progress;
        int extraLevel;
        std::vector<int> order;
        std::string counter;
        pf::Color3B counterColor;
        std::string plus;  // the "(+n)" label, empty when there is none
        bool doneLettersColoured;
    };
    const pf::Color3B nameColor = STRUCT_CURRENT_GAME_SET().map_name_color;
    const pf::Color3B extra = QuestWindow::kExtraColor;
    // Active quests come first, then those not started, then the done ones. The total leaves EX
    // quests out as long as there are others: four done over three ordinary quests read "4／3" with
    // "(+1)" beside it. With EX quests alone they form the total, hence "1／2" and no extra label.
    const std::vector<Case> cases = {
        {"no quest", {}, "", 0, {}, "0／0", extra, "", false},
        {"active, not started, done; others and EX beyond the level left out",
         {row(1, "1", 0), row(2, "1", 0), row(3, "1", 0), row(4, "2", 0), row(5, "", 0), row(6, "1", 2)},
         "(1, 2, 1, 0, 0), (3, 1, 0, 0, 0)", 1, {3, 2, 1}, "1／3", nameColor, "", false},
        {"EX within the level counted beside the total",
         {row(1, "1", 0), row(2, "1", 0), row(3, "1", 0), row(4, "1", 1)},
         "(1, 3, 1, 0, 0), (2, 3, 1, 0, 0), (3, 3, 1, 0, 0), (4, 3, 1, 0, 0)", 1, {1, 2, 3, 4}, "4／3", nameColor,
         "(+1)", true},
        {"only EX quests", {row(1, "1", 1), row(2, "1", 1)}, "(2, 1, 1, 0, 0)", 1, {1, 2}, "1／2", extra, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuestScene s(join(c.quests), c.progress, c.extraLevel);
        ASSERT_NE(s.window, nullptr);
        EXPECT_EQ(s.numbers(), c.order);
        pf::Label* counter = s.counter();
        ASSERT_NE(counter, nullptr);
        EXPECT_EQ(counter->getString(), c.counter);
        EXPECT_EQ(counter->getColor(), c.counterColor);
        pf::Label* plus = s.h.findLabel(c.plus, s.captionBar());
        EXPECT_EQ(plus != nullptr, !c.plus.empty());
        if (plus) {
            EXPECT_EQ(plus->getColor(), extra);
            // Both labels are placed by their centres, so half of each scaled width leads to the
            // facing edges. The extra label starts one point right of the counter's end.
            EXPECT_FLOAT_EQ(plus->getPositionX() - plus->getContentSize().width * plus->getScaleX() / 2,
                            counter->getPositionX() + counter->getContentSize().width * counter->getScaleX() / 2 + 1);
        }
        pf::Node* firstLetter = counter->getLetter(0);
        ASSERT_NE(firstLetter, nullptr);
        // A letter's colour is separate from the label's. In the rows where the whole counter has
        // the extra colour, its first letter is still expected not to report it.
        EXPECT_EQ(firstLetter->getColor() == extra, c.doneLettersColoured);
        EXPECT_EQ(s.window->getChildByTag(QuestWindow::Tags::LIST), s.window->listView);
        EXPECT_EQ(s.window->listView->itemCount(), c.order.size());
    }
}

TEST(QuestWindowTest, NewMarksShowOnTheFirstOpeningAndAreClearedInTheDatabase) {
    // Quest 3 belongs to another character and is not listed, and the last progress row is quest 1
    // in slot 5. Together they show how far the clearing reaches.
    QuestScene s(join({row(1, "1", 0), row(2, "1", 0), row(3, "2", 0)}),
                 "(1, 2, 0, 1, 0), (2, 1, 0, 0, 0), (3, 1, 0, 1, 0), (1, 1, 0, 1, 5)");
    ASSERT_NE(s.window, nullptr);
    // The database is already cleared at this point, yet the panel shows the mark, because it was
    // built from the values read before the clearing.
    EXPECT_TRUE(s.cell(0)->getChildByName("unread")->isVisible());
    EXPECT_FALSE(s.cell(1)->getChildByName("unread")->isVisible());
    // Every quest of the working slot loses its mark, the one not listed too; slot 5 keeps its own.
    EXPECT_EQ(s.unreadColumn(), (Lines{"1|0", "2|0", "3|0"}));
    EXPECT_EQ(ContentFixture::queryRows(s.h.fixture().content().saveDbPath(),
                                        "SELECT unread FROM table_quest WHERE game_no = 5"),
              (Lines{"1"}));

    WindowHarness::exitWindowOf(s.window);
    // A second window reads the save again. The first pointer is no longer used from here on.
    auto* again = dynamic_cast<QuestWindow*>(s.h.openFromMenuBar(GC::MenuType::QUEST));
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->listView->getItem(0)->getChildByName("unread")->isVisible());
}

TEST(QuestWindowTest, NothingIsWrittenWhenNoListedQuestIsUnread) {
    // Quest 2 is unread but not for the leader: the list shows nothing new, so nothing is written.
    QuestScene s(join({row(1, "1", 0), row(2, "2", 0)}), "(1, 1, 0, 0, 0), (2, 1, 0, 1, 0)");
    ASSERT_NE(s.window, nullptr);
    EXPECT_EQ(s.unreadColumn(), (Lines{"1|0", "2|1"}));
}

// ---- the panels ----

TEST(QuestWindowTest, PanelsGrowByNameLinesAndRewardLines) {
    // A reward is two lines, one for the icon and one for the text, and "#" separates one reward
    // from the next.
    const std::string reward = "'報酬:coin_bag.png' || char(10) || '文字列:金币'";
    const std::string twoNames = "'长' || char(10) || '名字'";
    const std::string threeRewards = reward + " || '#' || " + reward + " || '#' || " + reward;
    QuestScene s(join({row(1, "1", 0, "'Quest'", "'a#b#c'", reward), row(2, "1", 0, twoNames, "'a#b#c'", reward),
                       row(3, "1", 0, "'Quest'", "'a#b#c'", threeRewards)}),
                 "(1, 1, 0, 0, 0), (2, 1, 0, 0, 0), (3, 1, 0, 0, 0)");
    ASSERT_NE(s.window, nullptr);
    const float one = s.cell(0)->getContentSize().height;
    EXPECT_FLOAT_EQ(one, 96);
    // The second quest differs from the first only by one more line in its name, so the difference
    // in height is that line alone.
    const float lineHeight = s.cell(1)->getContentSize().height - one;
    EXPECT_GT(lineHeight, 10);
    // The first reward is part of the basic height of 96. Two more add 22 each, which makes 140.
    EXPECT_FLOAT_EQ(s.cell(2)->getContentSize().height, one + 44);
    // The reward tag moves down with the name's extra line; each reward text carries tag 1.
    auto rewardTexts = [&](size_t index) {
        int count = 0;
        for (pf::Node* child : s.cell(index)->getChildren()) {
            // The texts are grandchildren of the panel, so the search goes down two levels and no
            // further.
            for (pf::Node* inner : child->getChildren()) count += inner->getTag() == QuestWindow::Tags::REWARD_TEXT;
        }
        return count;
    };
    EXPECT_EQ(rewardTexts(0), 1);
    EXPECT_EQ(rewardTexts(2), 3);
    pf::Label* caption0 = s.h.findLabel("报酬", s.cell(0));
    pf::Label* caption1 = s.h.findLabel("报酬", s.cell(1));
    EXPECT_FLOAT_EQ(caption1->getPositionY(), caption0->getPositionY()) << "as high above the panel's foot";
}

TEST(QuestWindowTest, EachStateColoursThePanel) {
    struct Case {
        const char* name;
        int status;
        bool done;
        std::string progress;
        std::string shownName;
        pf::Color3B nameColor;
        pf::Color3B frame;
        pf::Color3B gauge;
        bool shade;
        std::string percent;
    };
    const pf::Color3B white{255, 255, 255};
    WindowHarness h;
    h.fixture().copySampleFile("SYSTEM/image/comp.png");
    ASSERT_NE(h.enter(), nullptr);
    // A quest that is not started hides its name even when it is marked as done, though it then
    // reads 100% and shows the completion picture. An amount of 3 out of 3 fills the gauge and
    // colours it as done, but the name and frame stay those of an active quest.
    const std::vector<Case> cases = {
        {"not started", 0, false, "", "？？？？？？？？", kDark, kDark, kDark, true, "0%"},
        {"not started but done", 0, true, "", "？？？？？？？？", kDark, kDark, kDark, true, "100%"},
        {"active", 2, false, "", "Herbs", white, Window::create({0, 0, 0, 0}, 10, 10, Window::FRAME_THIN)->getFrameColor(),
         kText, false, "33%"},
        {"active at the end", 1, false, "3\n3", "Herbs", white,
         Window::create({0, 0, 0, 0}, 10, 10, Window::FRAME_THIN)->getFrameColor(), kDone, false, "100%"},
        {"done", 3, true, "", "Herbs", kDone, kDone, kDone, false, "100%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Quest quest;
        quest.name = "Herbs";
        // With no progress text the gauge follows the steps. Status 2 with these five texts means
        // one step of three is behind, which is shown as 33%.
        quest.detail = {"before", "one", "two", "three", "four"};
        quest.status = c.status;
        quest.is_get = c.done;
        quest.progress = c.progress;
        quest.reward = {"報酬:nothing.png\n文字列:金币"};
        // Sets the rate that the panel shows, so it has to run before `createCell`.
        QuestWindow::setProgressData(quest, true);
        pf::RefPtr<pf::Widget> cell(QuestWindow::createCell(quest, 320, QuestWindow::kColor));
        pf::Label* name = h.findLabel(c.shownName, cell.get());
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->getColor(), c.nameColor);
        Window* panel = nullptr;
        pf::Node* shade = nullptr;
        // The first child that is a `Window` is the panel, and the shade is known only by its draw
        // order of 10. Shade and completion picture exist in every state; only their visibility
        // changes.
        for (pf::Node* child : cell->getChildren()) {
            if (!panel) panel = dynamic_cast<Window*>(child);
            if (child->getLocalZOrder() == 10) shade = child;
        }
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getFrameColor(), c.frame);
        ASSERT_NE(shade, nullptr);
        EXPECT_EQ(shade->isVisible(), c.shade);
        pf::Label* percent = h.findLabel(c.percent, cell.get());
        ASSERT_NE(percent, nullptr);
        EXPECT_EQ(percent->getColor(), c.gauge);
        ASSERT_NE(cell->getChildByName("comp"), nullptr);
        EXPECT_EQ(cell->getChildByName("comp")->isVisible(), c.done);
        EXPECT_TRUE(cell->isTouchEnabled());
        EXPECT_NE(h.findLabel("金币", cell.get()), nullptr) << "a reward whose icon is missing keeps its text";
    }
}

TEST(QuestWindowTest, ProgressTextsOfAnyKindEndWithinTheGauge) {
    struct Case {
        std::string progress;
        float rate;
    };
    // Two lines are read as the amount reached and the amount needed, and the quotient is held
    // between 0 and 1. Texts that are not numbers give 0, and so does 0 of 0, which would
    // otherwise be no number at all. 1e300 / 1e-300 exceeds the range of a double and still ends
    // at 1. One line or three leave the rate as it was.
    const std::vector<Case> cases = {
        {"3\n10", 0.3f}, {"12\n10", 1.0f}, {"a\nb", 0.0f}, {"0", 0.5f}, {"1\n2\n3", 0.5f},
        {"1e300\n1e-300", 1.0f}, {"-5\n10", 0.0f}, {"0\n0", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        Quest quest;
        quest.status = 1;
        quest.progress_rate = 0.5f;  // kept by texts that are not two amounts
        quest.progress = c.progress;
        QuestWindow::setProgressData(quest, true);
        EXPECT_FALSE(std::isnan(quest.progress_rate));
        EXPECT_FLOAT_EQ(quest.progress_rate, c.rate);
    }
}

// ---- playing it ----

TEST(QuestWindowTest, ATapShowsTheCurrentStepAndAnotherTapClosesIt) {
    // Status 1 picks the text after the first "#", since the one before it has index 0. The pop-up
    // shows it without the "step:" in front.
    QuestScene s(join({row(1, "1", 0, "'Herbs'", "'before#step:find herbs' || char(10) || '#two'"), row(2, "1", 0)}),
                 "(1, 1, 0, 0, 0), (2, 3, 1, 0, 0)");
    ASSERT_NE(s.window, nullptr);
    ASSERT_TRUE(s.h.tapNode(s.cell(0)));
    pf::Node* detail = s.window->getChildByTag(QuestWindow::Tags::DETAIL);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(s.window->shownDetail, 0);
    EXPECT_EQ(s.h.takeSounds(), (Lines{"decision.ogg"}));
    EXPECT_NE(s.h.findLabel("find herbs", detail), nullptr);
    EXPECT_NE(s.h.findLabel("Herbs", detail), nullptr);
    s.h.tap({160, 240});
    EXPECT_EQ(s.window->getChildByTag(QuestWindow::Tags::DETAIL), nullptr);
    EXPECT_EQ(s.h.takeSounds(), (Lines{"cancel.ogg"}));

    // There are two quests, so 2 is just past the end and -1 just before the start. Both must
    // leave the window without a pop-up and without a sound.
    s.window->popUpDetailWindow(2, true);
    s.window->popUpDetailWindow(-1, true);
    EXPECT_EQ(s.window->getChildByTag(QuestWindow::Tags::DETAIL), nullptr);
    EXPECT_TRUE(s.h.takeSounds().empty());
}

TEST(QuestWindowTest, TheHighlightFollowsATapAndGoesOnADrag) {
    QuestScene s(join({row(1, "1", 0)}), "(1, 1, 0, 0, 0)");
    ASSERT_NE(s.window, nullptr);
    pf::Node* highlight = s.cell(0)->getChildByName("highLight");
    auto& dispatcher = pf::Director::instance().getEventDispatcher();
    // The touches are sent straight to the dispatcher, because a whole tap would be over before
    // the highlight could be checked in between.
    const pf::Vec2 at = s.cell(0)->convertToWorldSpace({100, 50});
    dispatcher.dispatchTouchBegan(0, at);
    EXPECT_TRUE(highlight->isVisible());
    // Three moves of one point each keep the highlight and the fourth takes it away. Distance and
    // number of moves grow together here, so the test does not tell which of them sets the limit.
    for (int move = 1; move <= 3; ++move) {
        dispatcher.dispatchTouchMoved(0, at + pf::Vec2(0, float(move)));
        EXPECT_TRUE(highlight->isVisible()) << move;
    }
    dispatcher.dispatchTouchMoved(0, at + pf::Vec2(0, 4));
    EXPECT_FALSE(highlight->isVisible());
    // Ending the touch where it began must not bring the highlight back once a drag has removed
    // it.
    dispatcher.dispatchTouchEnded(0, at);
    EXPECT_FALSE(highlight->isVisible());
    EXPECT_EQ(highlight->getTag(), 0);
}

TEST(QuestWindowTest, ScrollingRollsFromTheSecondNewCentreOn) {
    std::vector<std::string> quests;
    for (int no = 1; no <= 12; ++no) quests.push_back(row(no, "1", 0));
    QuestScene s(join(quests), "");
    ASSERT_NE(s.window, nullptr);
    pf::ListView* list = s.window->listView;
    // Moves the list directly and then lets a little time pass, since the window notices a new
    // centre only while it runs. The distance of 100 has to be enough to bring another panel to
    // the middle.
    const auto scrollBy = [&](float distance) {
        list->setContentOffset(list->getContentOffset() + pf::Vec2(0, distance));
        s.h.advance(0.02);
    };
    s.h.advance(0.1);
    EXPECT_TRUE(s.h.takeSounds().empty());
    scrollBy(100);
    EXPECT_TRUE(s.h.takeSounds().empty()) << "the first new centre is silent";
    scrollBy(100);
    EXPECT_EQ(s.h.takeSounds(), (Lines{"roll.ogg"}));
    // Time alone makes no sound: the centre has to change again.
    s.h.advance(0.1);
    EXPECT_TRUE(s.h.takeSounds().empty());
}

// ---- broken content ----

TEST(QuestWindowTest, BrokenRowsKeepTheirDefaultsAndTheWindowStaysUsable) {
    // The rows are written out because `row()` cannot put NULL in every column. They hold a quest
    // with nothing but its number and its character, one with separators and no content, and one
    // with a progress text of three lines.
    QuestScene s("(1, '1', NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
                 " (2, '1', 0, 'Steps', '', 'missing.png', '', '#', '文字列' || '#' || '報酬:'),"
                 " (3, '1', 0, 'Odd', '', NULL, 'x' || char(10) || 'y' || char(10) || 'z', '##a##', NULL)",
                 "(1, NULL, NULL, NULL, 0), (2, 1, 0, 0, 0), (3, 2, 0, 0, 0)");
    ASSERT_NE(s.window, nullptr);
    // A save row whose columns are NULL reads as no row: not started.
    ASSERT_EQ(s.numbers(), (std::vector<int>{2, 3, 1}));
    // The indexes follow the order checked above: 0 is quest 2, 1 is quest 3 and 2 is quest 1.
    const Quest& nulls = s.window->quests[2];
    EXPECT_EQ(nulls.file_source, "cell_balloon2.png");
    EXPECT_EQ(nulls.status, 0);
    EXPECT_TRUE(nulls.detail.empty());
    // A lone "#" gives no texts at all, yet the empty ones before a filled text count: in "##a##"
    // the "a" has index 2, which is what status 2 picks.
    EXPECT_EQ(s.window->quests[0].detail, Lines{});
    EXPECT_EQ(s.window->quests[0].reward.size(), 2u);
    EXPECT_EQ(s.window->quests[1].current_detail, "a");
    // Three lines are not a pair of amounts, so the rate keeps its starting value of 0 and is not
    // worked out from the steps.
    EXPECT_FLOAT_EQ(s.window->quests[1].progress_rate, 0.0f);
    for (size_t i = 0; i < 3; ++i) {
        s.window->popUpDetailWindow(long(i), false);
        EXPECT_NE(s.window->getChildByTag(QuestWindow::Tags::DETAIL), nullptr) << i;
        // Each pop-up is removed before the next opens, or the check would find the one left from
        // the quest before.
        s.window->removeChildByTag(QuestWindow::Tags::DETAIL);
    }
    EXPECT_TRUE(s.h.tapExitIcon());
    EXPECT_EQ(s.h.window(), nullptr);
}

TEST(QuestWindowTest, ADatabaseThatDoesNotOpenListsNothingAndWritesNothing) {
    WindowHarness h;
    h.fixture().copySampleFile("SYSTEM/image/comp.png");
    ASSERT_NE(h.enter(), nullptr);
    {
        // The stream lives in its own block, so that it is closed and the bytes are on file before
        // the database is opened again.
        std::ofstream broken(h.fixture().content().saveDbPath(), std::ios::trunc | std::ios::binary);
        broken << "not a database, only some bytes that are long enough to be read as a header......";
    }
    // Entering the field may have left the save open. Dropping the connections makes the next
    // access open the overwritten file.
    DataBase::dropConnections();
    // The list starts with one entry to show that a failed read empties it and does not leave old
    // quests behind.
    std::vector<Quest> list{Quest()};
    EXPECT_FALSE(QuestWindow::setData(list, true));
    EXPECT_TRUE(list.empty());
    auto* window = dynamic_cast<QuestWindow*>(h.openFromMenuBar(GC::MenuType::QUEST));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(h.findLabel("0／0"), nullptr);
}
