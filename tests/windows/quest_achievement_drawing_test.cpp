// The quest window and the achievement window over the sample village with the sample game's
// quests and achievements, drawn headless, and the well's hint page. The frames are kept as
// quest_window.png, quest_detail.png, achievement_window.png, achievement_detail.png and
// achievement_hint.png in the build folder for a look by eye; the test checks chosen pixels of
// them.
#include <gtest/gtest.h>

#include "data/GC.h"
#include "platform/graphics/Image.h"
#include "platform/services/WallClock.h"
#include "platform/widgets/ListView.h"
#include "platform/widgets/WebView.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/WindowHarness.h"
#include "windows/AchievementWindow.h"
#include "windows/QuestWindow.h"

using Type = GC::MenuType;

namespace {

constexpr std::int64_t kNow = 1'800'000'000;

int brightness(const pf::Color4B& c) { return (c.r + c.g + c.b) / 3; }

// Quest 1 done, 2 active at three butterflies of five and new, 3 not started, 4 (EX) active;
// achievement 3 obtained, 4 hidden with its hint.
void setUpVillage(testenv::WindowHarness& h) {
    testenv::MenuFieldFixture& f = h.fixture();
    f.useSampleVillage({"outside.sql", "quests_records.sql"}, 15, 16);
    for (const char* picture : {"image/butterfly.png", "image/herb.png", "image/gem.png", "image/crystal.png",
                                "SYSTEM/image/comp.png", "hint/well.html", "hint/well.png",
                                "SYSTEM/image/now_loading.png"}) {
        f.copySampleFile(picture);
    }
    f.installContent();
    testenv::ContentFixture::execOn(f.content().saveDbPath(),
                                    "INSERT INTO table_quest (no, status, is_get, unread, game_no) VALUES"
                                    " (1, 4, 1, 0, 0), (2, 1, 0, 1, 0), (4, 1, 0, 0, 0);"
                                    "INSERT INTO table_achievement (no, is_get, is_hint) VALUES (1, 1, 0), (3, 1, 0);");
    h.game().party_nos = {1};
    h.game().extra_level = 1;
    h.game().variables.push_back({"%蝴蝶%", "3"});
}

}  // namespace

TEST(QuestAchievementDrawing, TheQuestAndAchievementWindowsOverTheSampleVillage) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    pf::WallClock::freezeAt(kNow);
    {
        testenv::WindowHarness h;
        setUpVillage(h);
        drawing.attach();
        ASSERT_NE(h.enter(), nullptr);
        h.advance(2);

        auto* quests = dynamic_cast<QuestWindow*>(h.openFromMenuBar(Type::QUEST));
        ASSERT_NE(quests, nullptr);
        h.advance(0.5);
        const pf::Image list = drawing.capture("quest_window.png");
        // The window's own brown (dimmed where the backdrop twinkles) beside the panels.
        const pf::Color4B back = fixtures::pixelAt(list, 2, 105);
        EXPECT_GE(back.r, back.b);
        EXPECT_NEAR(back.r, 78, 40);
        // The first panel (the active butterflies) has its gauge filled to 60 %: light at the start
        // of the gauge, not beyond it.
        const pf::Node* first = quests->listView->getItem(0);
        ASSERT_EQ(quests->quests[0].no, 2);
        const pf::Vec2 corner = first->convertToWorldSpace({0, 0});
        EXPECT_GE(brightness(fixtures::pixelAt(list, corner.x + 70, corner.y + 11)), 150);

        quests->popUpDetailWindow(0, false);
        h.advance(0.2);
        const pf::Image detail = drawing.capture("quest_detail.png");
        EXPECT_LE(brightness(fixtures::pixelAt(detail, 160, 460)), brightness(fixtures::pixelAt(list, 160, 460)));
        testenv::WindowHarness::exitWindowOf(quests);

        auto* achievements = dynamic_cast<AchievementWindow*>(h.openFromMenuBar(Type::ACHIEVEMENT));
        ASSERT_NE(achievements, nullptr);
        h.advance(0.5);
        const pf::Image rows = drawing.capture("achievement_window.png");
        // The second row is obtained: its name is drawn in yellow.
        EXPECT_TRUE(fixtures::anyPixel(rows, pf::Rect(70, 330, 100, 20), [](const pf::Color4B& c) {
            return c.r > 200 && c.g > 170 && c.b < 100;
        }));
        achievements->popUpDetailWindow(2, false);
        h.advance(0.3);
        drawing.capture("achievement_detail.png");
    }
    pf::WallClock::useRealTime();
}

TEST(QuestAchievementDrawing, TheWellsHintPageShowsItsHeadingPictureAndText) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    testenv::WindowHarness h;
    setUpVillage(h);
    drawing.attach();
    ASSERT_NE(h.enter(), nullptr);
    h.advance(2);
    auto* achievements = dynamic_cast<AchievementWindow*>(h.openFromMenuBar(Type::ACHIEVEMENT));
    ASSERT_NE(achievements, nullptr);
    achievements->popUpHintWindow("hint/well.html");
    h.advance(0.3);
    const pf::Image hint = drawing.capture("achievement_hint.png");
    pf::WebView* view = nullptr;
    for (pf::Node* child : achievements->getChildByTag(AchievementWindow::Tags::POP_UP)->getChildren())
        if (auto* found = dynamic_cast<pf::WebView*>(child)) view = found;
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible() && view->hasPage());
    const pf::Rect page = fixtures::sceneBox(view);
    EXPECT_TRUE(fixtures::anyNear(hint, {page.minX() + 12, page.maxY() - 40, 140, 30}, {255, 206, 16, 255}, 10))
        << "the heading in its gold";
    EXPECT_TRUE(fixtures::near(fixtures::pixelAt(hint, page.maxX() - 4, page.minY() + 4), {34, 34, 34, 255}))
        << "on the page's dark grey";
    EXPECT_TRUE(fixtures::anyPixel(hint, {page.midX() - 60, page.maxY() - 150, 120, 100},
                                   [](const pf::Color4B& c) { return c.r > 130 && c.r > c.b + 60 && c.g < 80; }))
        << "the well's red roof, centred";
    EXPECT_TRUE(fixtures::anyLightLetter(hint, {page.minX(), page.maxY() - 240, page.size.width, 80})) << "its text";
}
