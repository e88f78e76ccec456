// The second title scene on the virtual clock: its creation, the cover, the menu and its icon
// row, a new game, and the load item.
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
#include "platform/input/Menu.h"
#include "platform/services/JavaBridge.h"
#include "tests/support/MenuFieldFixture.h"
#include "title/SaveWindow.h"
#include "title/Title.h"

using Lines = std::vector<std::string>;
using Tags = Title::Tags;

namespace {

// The content installed, the second title running and its first frame drawn.
struct TitleScene {
    testenv::MenuFieldFixture f;
    Title* title = nullptr;

    TitleScene() {
        f.addRows("INSERT INTO table_character (no, name, sex, file_source, description) VALUES"
                  " (1, '勇者', '男', 'hero.png', NULL);");
        f.installContent();
        GC::initConfig();
        GC::FIRST_CHARA_NO = 1;
        GC::FIRST_MAP_NAME = "field";
        GC::FIRST_MAP_POS = {3, 4};
    }
    void start() {
        pf::Scene* scene = Title::createScene();
        pf::Director::instance().runWithScene(scene);
        title = dynamic_cast<Title*>(scene->getChildren().front());
        f.driver().runFrames(1);
        f.takePlayedSounds();
    }
    void seconds(double s) { f.driver().runFrames(int(s * 60 + 0.5)); }
    // Taps the cover away and waits for the icon row.
    void uncover() {
        f.driver().tap({160, 300});
        seconds(0.6);
        f.takePlayedSounds();
    }
    pf::Node* menuLayer() const { return title->getChildByTag(Tags::MENU); }
    // The items of the menus in the menu layer: the two text items first, then the icon row's.
    std::vector<pf::Node*> menuItems(size_t menu) const {
        std::vector<pf::Node*> items;
        size_t seen = 0;
        for (pf::Node* child : menuLayer()->getChildren()) {
            if (!dynamic_cast<pf::Menu*>(child)) continue;
            if (seen++ == menu) items = child->getChildren();
        }
        return items;
    }
    size_t adRequests() const {
        size_t count = 0;
        for (const pf::JavaCall& call : pf::JavaBridge::calls()) count += call.methodName == "openAd" ? 1 : 0;
        return count;
    }
    static int rowsOfSlot(int slot) {
        int rows = -1;
        DataBase::withConnection([&](sqlite3* db) {
            sqlite3_stmt* statement = nullptr;
            if (DataBase::runSql(db, &statement, "SELECT count(*) FROM save.table_save WHERE game_no = " + std::to_string(slot)) &&
                sqlite3_step(statement) == SQLITE_ROW) {
                rows = sqlite3_column_int(statement, 0);
            }
            DataBase::resetStmt(&statement);
        });
        return rows;
    }
};

}  // namespace

TEST(TitleTest, CreationResetsTheGameAndStacksTheLookUnderTheCoverAndTheOverlay) {
    TitleScene s;
    s.f.game().money = 500;
    ASSERT_TRUE(CF::saveTmpDbAndCopyTo({}));
    ASSERT_EQ(TitleScene::rowsOfSlot(0), 1);
    runningState().currentTitleSet->fade_color = {10, 20, 30};
    s.start();
    ASSERT_NE(s.title, nullptr);
    EXPECT_EQ(s.f.game().money, 0);
    EXPECT_EQ(TitleScene::rowsOfSlot(0), 0);
    pf::Node* cover = s.title->getChildByTag(Tags::COVER);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->getLocalZOrder(), Title::kTopOrder);
    // The overlay comes after the cover at the same order, so it is drawn above it.
    const std::vector<pf::Node*> drawn = s.title->sortedChildren();
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[drawn.size() - 2], cover);
    EXPECT_EQ(drawn.back()->getLocalZOrder(), Title::kTopOrder);
    EXPECT_EQ(s.menuLayer(), nullptr);
}

TEST(TitleTest, TheCoverTappedEarlyShowsTheMenuOnceAndTheRowHalfASecondLater) {
    struct Case {
        const char* name;
        bool tap;            // or wait for the cover's own end
        bool skipAd;
        double menuAfter;    // seconds after the start when the menu shows
    };
    const Case cases[] = {{"tapped", true, false, 0.5}, {"left to fade", false, true, 3.05}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TitleScene s;
        const size_t adsBefore = s.adRequests();
        *runningState().skipInterstitialOnce = c.skipAd;
        GC::COMPLETE_ITEMS = "";
        GC::MUSIC_LINK = "";
        s.start();
        if (c.tap) {
            s.seconds(0.5);
            ASSERT_TRUE(s.f.driver().tap({160, 300}));
        } else {
            s.seconds(3.05);
        }
        ASSERT_NE(s.menuLayer(), nullptr);
        EXPECT_EQ(s.title->getChildByTag(Tags::COVER), nullptr);
        EXPECT_EQ(s.menuItems(0).size(), 2u);
        EXPECT_EQ(s.menuItems(1).size(), 0u);
        s.seconds(0.55);
        // Only the notice icon, at the right end of the row.
        const std::vector<pf::Node*> row = s.menuItems(1);
        ASSERT_EQ(row.size(), 1u);
        EXPECT_FLOAT_EQ(row[0]->getPositionY(), 67);
        s.seconds(0.6);
        EXPECT_EQ(s.adRequests() - adsBefore, c.skipAd ? 0u : 1u);
        EXPECT_FALSE(*runningState().skipInterstitialOnce);
        // The cover's own end never comes back, and the menu is built once.
        s.seconds(3);
        size_t layers = 0;
        for (pf::Node* child : s.title->getChildren()) layers += child->getTag() == Tags::MENU ? 1 : 0;
        EXPECT_EQ(layers, 1u);
    }
}

TEST(TitleTest, TheRowHoldsTheAchievementAndSoundtrackIconsWhenTheSettingsAskForThem) {
    TitleScene s;
    GC::COMPLETE_ITEMS = "クエスト,実績";
    GC::MUSIC_LINK = "https://example.org/soundtrack";
    s.start();
    s.uncover();
    const std::vector<pf::Node*> row = s.menuItems(1);
    ASSERT_EQ(row.size(), 3u);
    const float achievementY = row[0]->getPositionY();
    EXPECT_GT(achievementY, 67);
    EXPECT_FLOAT_EQ(row[1]->getPositionY(), achievementY);
    EXPECT_FLOAT_EQ(row[2]->getPositionX(), 320 - 1.5f * row[2]->getContentSize().width);
}

TEST(TitleTest, ANewGameFadesTheBlockerInThenStartsOnTheFirstMapOutsideEverySlot) {
    TitleScene s;
    s.f.game().player_name = "old";
    ASSERT_TRUE(CF::saveTmpDbAndCopyTo({-1}));
    runningState().currentTitleSet->fade_color = {10, 20, 30};
    s.start();
    s.uncover();
    s.f.game().scene_fade_time = 1.0f;
    pf::Node* newGame = s.menuItems(0)[0];
    ASSERT_TRUE(s.f.driver().tap(newGame->convertToWorldSpace({newGame->getContentSize().width / 2,
                                                               newGame->getContentSize().height * 0.75f})));
    EXPECT_EQ(s.f.takePlayedSounds(), Lines{"game_start.ogg"});

    // The blocker is the last child at the top order, fading in over half the fade time.
    pf::Node* blocker = s.title->sortedChildren().back();
    ASSERT_EQ(blocker->getLocalZOrder(), Title::kTopOrder);
    pf::Node* item = blocker->getChildren().front();
    s.seconds(0.25);
    EXPECT_NEAR(item->getOpacity(), 128, 10);
    // A second tap lands on the blocker.
    s.f.driver().tap(newGame->convertToWorldSpace({0, 0}));
    s.f.driver().tap({160, 137});
    EXPECT_TRUE(s.f.takePlayedSounds().empty());
    EXPECT_EQ(s.title->getChildByTag(Tags::CHILD_WINDOW), nullptr);
    EXPECT_EQ(s.f.game().map_name, "");

    s.seconds(0.3);
    const STRUCT_CURRENT_GAME_SET& game = s.f.game();
    EXPECT_EQ(game.map_name, "field");
    EXPECT_EQ(game.map_pos_x, 3);
    EXPECT_EQ(game.map_pos_y, 4);
    EXPECT_EQ(game.party_nos, std::vector<int>{1});
    EXPECT_EQ(game.tmp_game_no, 0);
    EXPECT_FALSE(game.is_load);
    const pf::Transition& fade = pf::Director::instance().lastTransition();
    EXPECT_EQ(fade.kind, pf::TransitionKind::Fade);
    EXPECT_FLOAT_EQ(fade.duration, 1.0f);
    EXPECT_EQ(fade.color, pf::Color3B(10, 20, 30));
    s.seconds(1.2);
    EXPECT_NE(Dungeon::getRunning(), nullptr);
    // The old automatic save is gone: what the slot holds now is the new game's.
    SaveWindow* reader = SaveWindow::create(SaveWindow::LOAD, false);
    ASSERT_NE(reader, nullptr);
    EXPECT_NE(reader->autoRecord.player_name, "old");
}

TEST(TitleTest, TheLoadItemOpensTheSaveWindowInLoadModeWithFixedTabs) {
    TitleScene s;
    s.start();
    s.uncover();
    pf::Node* load = s.menuItems(0)[1];
    ASSERT_TRUE(s.f.driver().tap(load->convertToWorldSpace({load->getContentSize().width / 2,
                                                            load->getContentSize().height * 0.75f})));
    EXPECT_EQ(s.f.takePlayedSounds(), Lines{"decision.ogg"});
    auto* window = dynamic_cast<SaveWindow*>(s.title->getChildByTag(Tags::CHILD_WINDOW));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getLocalZOrder(), Title::kTopOrder);
    EXPECT_EQ(window->mode, SaveWindow::LOAD);
    EXPECT_FALSE(window->tabsSwitchable);
    // The window's exit icon takes it away again.
    s.seconds(0.2);
    ASSERT_TRUE(s.f.driver().tap({32, 75}));
    EXPECT_EQ(s.f.takePlayedSounds(), Lines{"cancel.ogg"});
    EXPECT_EQ(s.title->getChildByTag(Tags::CHILD_WINDOW), nullptr);
}
