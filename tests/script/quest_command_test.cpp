// The quest command against the rows it leaves in the working slot: each progress word, entries
// that change nothing, one transaction that lands whole or not at all, and the banner's slide,
// stamp, sounds and tap timing. The quest model it uses (the list, the progress rate, the panel)
// is checked here as well.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/ScriptHarness.h"
#include "windows/QuestWindow.h"

using testenv::ContentFixture;
using testenv::ScriptHarness;
using Quest = QuestWindow::STRUCT_QUEST_DATA;

namespace {

using Lines = std::vector<std::string>;

// Quests 1 (five steps), 2 (three steps, listed for character 2) and 3 (EX); quest 2 is at step 3
// and read, quest 3 completed.
struct QuestField {
    ScriptHarness h;
    Dungeon* field = nullptr;

    // Adds the quests and the files the banner needs. The first part of each detail, before the
    // first "#", is the text for a quest not yet begun.
    QuestField() {
        h.fixture().addRows(R"(
            INSERT INTO table_quest (no, visible_character_nos, extra_level, name, detail) VALUES
                (1, '1', 0, 'Herbs', 'before#one#two#three#four'),
                (2, '2', 0, 'Wolves', 'before#one#two'),
                (3, '1', 1, 'Dragon', 'before#one#two#three');)");
        h.fixture().copySampleFile("SYSTEM/image/comp.png");
        h.fixture().copySampleFile("SYSTEM/image/comp2.png");
        // One sample sound is copied under five names, so the record of played effects can tell
        // them apart.
        for (const char* sound : {"quest_start", "quest_start2", "quest_end1", "quest_end2", "quest_end3"}) {
            h.fixture().copySampleFile("SYSTEM/sound/decision.mp3", std::string("SYSTEM/sound/") + sound + ".mp3");
        }
    }
    std::string saveDb() { return h.fixture().content().saveDbPath(); }
    // The columns are number, status, is_get, unread and slot. Quest 1 gets no row, which makes it
    // the quest not yet begun.
    void seedProgress() {
        ContentFixture::execOn(saveDb(),
                               "INSERT INTO table_quest VALUES (2, 3, 0, 0, 0), (3, 3, 1, 0, 0)");
    }
    // The progress is written after the content is installed and before the field is entered.
    // Returns nullptr if the field could not be entered.
    Dungeon* run(const Lines& lines, bool seeded = true) {
        h.addRow(1, lines);
        h.fixture().installContent();
        if (seeded) seedProgress();
        field = h.enter();
        if (!field) return nullptr;
        // Drops sounds recorded while entering, so effects() reports those of the command alone.
        h.fixture().driver().clearRecords();
        h.start(1);
        return field;
    }
    // "no|status|is_get|unread" of slot 0.
    Lines rows() {
        return ContentFixture::queryRows(saveDb(),
                                         "SELECT no, status, is_get, unread FROM table_quest WHERE game_no = 0 ORDER BY no");
    }
    // nullptr as long as no banner is shown.
    pf::Node* banner() const { return field->getChildByTag(Dungeon::TAG_MODAL_WINDOW); }
    bool wentOn() const { return h.ran("#wait"); }
    bool tapBanner() { return h.tap({field->visibleSize.width / 2, 300}); }
    Lines effects() {
        Lines played;
        // Keeps the entries that begin with the prefix and cuts it off. The prefix is 27
        // characters long, so "effect played SYSTEM/sound/quest_end1.mp3" becomes
        // "quest_end1.mp3".
        for (const std::string& entry : h.fixture().driver().soundEvents()) {
            if (entry.rfind("effect played SYSTEM/sound/", 0) == 0) played.push_back(entry.substr(27));
        }
        return played;
    }
};

}  // namespace

// Compares the whole progress table after each entry, so a change to a quest that was not named
// would show as well.
TEST(QuestCommandTest, EachProgressWordLeavesItsRow) {
    struct Case {
        std::string entry;
        Lines rows;
    };
    // START begins quest 1, and NEXT does the same when there is no row yet. END sets the number
    // of steps, 5 for quest 1, and marks it completed. A number is taken as it is, even beyond the
    // last step; a word that is no number, or none at all, gives 0. START leaves the completed
    // quest 3 alone, and unknown, empty or unreadable quest numbers write nothing. A new row is
    // marked unread, while an existing one keeps its mark.
    const std::vector<Case> cases = {
        {"クエスト:1\n進行状況:START", {"1|1|0|1", "2|3|0|0", "3|3|1|0"}},
        {"クエスト:1\n進行状況:NEXT", {"1|1|0|1", "2|3|0|0", "3|3|1|0"}},
        {"クエスト:2\n進行状況:NEXT", {"2|4|0|0", "3|3|1|0"}},
        {"クエスト:1\n進行状況:END", {"1|5|1|1", "2|3|0|0", "3|3|1|0"}},
        {"クエスト:2\n進行状況:7", {"2|7|0|0", "3|3|1|0"}},
        {"クエスト:2\n進行状況:soon", {"2|0|0|0", "3|3|1|0"}},
        {"クエスト:2", {"2|0|0|0", "3|3|1|0"}},
        {"クエスト:3\n進行状況:START", {"2|3|0|0", "3|3|1|0"}},
        {"クエスト:9\n進行状況:START", {"2|3|0|0", "3|3|1|0"}},
        {"クエスト:\n進行状況:START", {"2|3|0|0", "3|3|1|0"}},
        {"クエスト:abc\n進行状況:START", {"2|3|0|0", "3|3|1|0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        QuestField f;
        ASSERT_NE(f.run({"#" + c.entry, "#wait"}), nullptr);
        EXPECT_EQ(f.rows(), c.rows);
        EXPECT_TRUE(f.wentOn());
        // The entries do not ask to be shown, so the script goes on without waiting for a tap.
        EXPECT_EQ(f.banner(), nullptr);
    }
}

// Both entries ask for the banner, yet with more than one entry none appears and the script does
// not wait.
TEST(QuestCommandTest, SeveralEntriesAreWrittenTogetherAndShowNoBanner) {
    QuestField f;
    ASSERT_NE(f.run({"#クエスト:1\n進行状況:START\n画面表示:する\n#クエスト:2\n進行状況:END\n画面表示:する", "#wait"}),
              nullptr);
    // Quest 2 was already at its last step, 3, so END changes only its completed mark.
    EXPECT_EQ(f.rows(), (Lines{"1|1|0|1", "2|3|1|0", "3|3|1|0"}));
    EXPECT_TRUE(f.wentOn());
    EXPECT_EQ(f.banner(), nullptr);
}

// The write for quest 1 succeeds and the one for quest 2 is refused, so only a rollback of the
// pair can give the expected rows.
TEST(QuestCommandTest, ABatchWithAFailingStatementLeavesNothing) {
    QuestField f;
    // The steps of run() are spelled out because the trigger has to be added between seeding and
    // entering.
    f.h.addRow(1, {"#クエスト:1\n進行状況:START\n#クエスト:2\n進行状況:NEXT", "#wait"});
    f.h.fixture().installContent();
    f.seedProgress();
    // Has to come after seedProgress(), which inserts a row for quest 2 itself and would be
    // refused too.
    ContentFixture::execOn(f.saveDb(), "CREATE TRIGGER refuse BEFORE INSERT ON table_quest WHEN NEW.no = 2 "
                                       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    pf::Log::clear();
    ASSERT_NE(f.field = f.h.enter(), nullptr);
    f.h.start(1);
    EXPECT_EQ(f.rows(), (Lines{"2|3|0|0", "3|3|1|0"})) << "quest 1 was not kept either";
    EXPECT_TRUE(pf::Log::contains("#クエスト: the progress of the working slot could not be written"));
    // A failed write is logged but does not stop the script.
    EXPECT_TRUE(f.wentOn());
}

// Follows the panel from outside the screen to its resting place, then taps it twice too early and
// once in time.
TEST(QuestCommandTest, TheBannerSlidesInIgnoresTapsWhileBusyAndClosesOnTheNextTap) {
    QuestField f;
    ASSERT_NE(f.run({"#クエスト:1\n進行状況:START\n画面表示:する", "#wait"}), nullptr);
    EXPECT_EQ(f.rows().front(), "1|1|0|1") << "written before anything is shown";
    pf::Node* banner = f.banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getLocalZOrder(), Dungeon::Z_WINDOW);
    EXPECT_TRUE(f.field->isQuestBannerMoving);
    pf::Node* panel = nullptr;
    // The panel is recognised as the child that has an "unread" node of its own.
    for (pf::Node* child : banner->getChildren()) {
        if (child->getChildByName("unread")) panel = child;
    }
    ASSERT_NE(panel, nullptr);
    const float width = f.field->visibleSize.width;
    // Starts a full panel width beyond the right edge, so nothing of it can be seen before the
    // slide.
    EXPECT_FLOAT_EQ(panel->getPositionX(), width + panel->getContentSize().width);
    EXPECT_FLOAT_EQ(panel->getPositionY(),
                    f.field->mapMenuLayer->getContentSize().height + panel->getContentSize().height / 2);
    f.h.advance(0.25);
    // The slide is over by 0.25 s and leaves the panel's position half its width inside the right
    // edge.
    EXPECT_FLOAT_EQ(panel->getPositionX(), width - panel->getContentSize().width / 2);
    EXPECT_EQ(f.effects(), Lines{"quest_start.mp3"});
    f.tapBanner();
    // 0.25 + 1.4 = 1.65 s, just short of the 1.7 s; the 0.1 s further on brings it to 1.75 s, when
    // a tap counts.
    f.h.advance(1.4);
    f.tapBanner();
    EXPECT_NE(f.banner(), nullptr) << "taps are ignored for 1.7 s";
    EXPECT_FALSE(f.wentOn());
    f.h.advance(0.1);
    EXPECT_FALSE(f.field->isQuestBannerMoving);
    EXPECT_TRUE(f.tapBanner());
    EXPECT_EQ(f.banner(), nullptr);
    EXPECT_TRUE(f.wentOn());
    // The second sound belongs to the closing; the two ignored taps added none.
    EXPECT_EQ(f.effects(), (Lines{"quest_start.mp3", "quest_start2.mp3"}));
}

// A quest that was completed earlier and one completed by this very line must both show the stamp.
TEST(QuestCommandTest, ACompletedQuestShowsItsStampAndWaitsLonger) {
    for (const std::string& line : {std::string("#クエスト:3\n画面表示:する"), std::string("#クエスト:1\n進行状況:END\n画面表示:する")}) {
        SCOPED_TRACE(line);
        QuestField f;
        ASSERT_NE(f.run({line, "#wait"}), nullptr);
        // Taken while the banner is up, to show that closing it writes nothing more.
        const Lines before = f.rows();
        ASSERT_NE(f.banner(), nullptr);
        // At 2.1 s the banner is still busy, where one without a stamp is done after 1.7 s; by 2.3
        // s it accepts the tap.
        f.h.advance(2.1);
        EXPECT_TRUE(f.field->isQuestBannerMoving);
        EXPECT_EQ(f.effects(), (Lines{"quest_start.mp3", "quest_end1.mp3", "quest_end2.mp3"}));
        f.h.advance(0.2);
        EXPECT_FALSE(f.field->isQuestBannerMoving);
        f.tapBanner();
        EXPECT_TRUE(f.wentOn());
        EXPECT_EQ(f.effects().back(), "quest_end3.mp3");
        EXPECT_EQ(f.rows(), before);
    }
}

// ---- the quest model ----

TEST(QuestModelTest, TheProgressRateAndTheCurrentStepFollowTheStatus) {
    // `progress` holds a count and a goal on two lines; when it is empty, the rate comes from the
    // status.
    struct Case {
        int status;
        bool done;
        std::string progress;
        float rate;
        std::string detail;
    };
    // With four steps after "before", the rate is (status - 1) / 3: status 2 gives 1/3 and status
    // 4 gives 1, and it stays within 0 to 1. A completed quest has rate 1. A progress of "3\n4"
    // gives 0.75 regardless of the status; a goal of 0 gives 1 for a count of 5 and 0 for a count
    // of 0. A status outside the list, 9 or -2, shows the last text.
    const std::vector<Case> cases = {
        {0, false, "", 0.0f, "before"},  {1, false, "", 0.0f, "one"},      {2, false, "", 1.0f / 3, "two"},
        {4, false, "", 1.0f, "four"},    {9, false, "", 1.0f, "four"},     {2, true, "", 1.0f, "two"},
        {1, false, "3\n4", 0.75f, "one"}, {1, false, "5\n0", 1.0f, "one"}, {1, false, "0\n0", 0.0f, "one"},
        {-2, false, "", 0.0f, "four"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Quest quest;
        // The line breaks after "one" must be gone from the current step's text.
        quest.detail = {"before", "one\n\n", "two", "three", "four"};
        quest.status = c.status;
        quest.is_get = c.done;
        quest.progress = c.progress;
        QuestWindow::setProgressData(quest, true);
        EXPECT_FLOAT_EQ(quest.progress_rate, c.rate);
        EXPECT_EQ(quest.current_detail, c.detail);
    }
}

// Reads the same three quests twice, once unfiltered and once as the leader sees them.
TEST(QuestModelTest, TheListComesInDisplayOrderAndFiltersForTheLeader) {
    QuestField f;
    f.h.fixture().installContent();
    f.seedProgress();
    // The leader is the first of the party; character 1 is listed for quests 1 and 3.
    f.h.fixture().game().party_nos = {1};
    std::vector<Quest> all;
    EXPECT_FALSE(QuestWindow::setData(all, true));
    std::vector<int> order;
    for (const Quest& quest : all) order.push_back(quest.no);
    EXPECT_EQ(order, (std::vector<int>{2, 1, 3})) << "active, not started, completed";
    EXPECT_EQ(all[0].status, 3);
    // The texts of quest 2 have the indexes 0 to 2, so status 3 falls back to the last one.
    EXPECT_EQ(all[0].current_detail, "two") << "status 3 of three steps runs past the list";
    std::vector<Quest> listed;
    QuestWindow::setData(listed, false);
    ASSERT_EQ(listed.size(), 1u) << "quest 2 is not for the leader, quest 3 is beyond the extra level";
    EXPECT_EQ(listed[0].no, 1);
    f.h.fixture().game().party_nos.clear();
    // The vector still holds quest 1 from the call before, so it has to be emptied even when there
    // is no leader to list for.
    QuestWindow::setData(listed, false);
    EXPECT_TRUE(listed.empty());
}
