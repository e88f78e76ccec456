// The sample village's quest clerk and chronicler, played from the sample rows: the clerk hands
// out two quests and an achievement and opens the quest list, where the new quests stand first
// with their NEW marks; the chronicler opens the achievements, where the one just obtained shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "tests/support/ScriptHarness.h"
#include "windows/AchievementWindow.h"
#include "windows/QuestWindow.h"

namespace {

class SampleRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        testenv::FieldFixture& f = h.fixture();
        f.useSampleVillage({"outside.sql", "quests_records.sql"}, 15, 16);
        for (const char* file : {"image/hero.png", "image/mage.png", "image/elder.png", "SYSTEM/image/comp.png"}) {
            f.copySampleFile(file);
        }
        f.game().party_nos = {1};
        field = h.enter();
        ASSERT_NE(field, nullptr);
    }
    template <class W>
    W* openWindow() const {
        return dynamic_cast<W*>(field->getChildByTag(Dungeon::TAG_MODAL_WINDOW));
    }
    template <class W>
    W* waitForWindow() {
        for (int i = 0; i < 600; ++i) {
            for (pf::Node* child : field->getChildren()) {
                if (auto* window = dynamic_cast<W*>(child)) return window;
            }
            h.advance(0.01);
            if (i % 50 == 49) h.tap({160, 240});  // through banners and messages on the way
        }
        return nullptr;
    }

    testenv::ScriptHarness h;
    Dungeon* field = nullptr;
};

}  // namespace

TEST_F(SampleRecordsTest, TheClerkHandsOutQuestsAndOpensTheirList) {
    h.start(4601);
    auto* quests = waitForWindow<QuestWindow>();
    ASSERT_NE(quests, nullptr);
    std::vector<int> order;
    for (const auto& quest : quests->quests) order.push_back(quest.no);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1})) << "the two new ones active, the herbalist's not started";
    EXPECT_TRUE(quests->quests[0].unread);
    EXPECT_FLOAT_EQ(quests->quests[0].progress_rate, 0.0f) << "no butterfly yet";
    EXPECT_EQ(quests->quests[1].current_detail, "找到古井。");
    quests->exitWindow();
    h.advance(0.1);
    EXPECT_FALSE(field->isEventRunning);
}

TEST_F(SampleRecordsTest, TheChroniclerOpensTheAchievements) {
    h.start(4601);
    QuestWindow* quests = waitForWindow<QuestWindow>();
    ASSERT_NE(quests, nullptr);
    quests->exitWindow();
    h.advance(0.5);
    h.start(4602);
    auto* achievements = waitForWindow<AchievementWindow>();
    ASSERT_NE(achievements, nullptr);
    ASSERT_EQ(achievements->achievements.size(), 3u);
    EXPECT_TRUE(achievements->achievements[1].is_get) << "the clerk's record";
    EXPECT_TRUE(achievements->achievements[2].is_hidden);
    EXPECT_EQ(achievements->achievements[2].shown_name, "？？？？？？？？");
}
