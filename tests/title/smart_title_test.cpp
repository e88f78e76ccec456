// The title scene's creation: the look chosen by the obtained achievements, the title image and
// its fallback, where the particle systems emit from, the cover and what a visit resets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/DataBase.h"
#include "platform/core/Director.h"
#include "platform/graphics/ParticleSystem.h"
#include "platform/graphics/Sprite.h"
#include "platform/graphics/Texture.h"
#include "platform/input/Menu.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/FieldFixture.h"
#include "title/SmartTitle.h"

using testenv::ContentFixture;
using testenv::FieldFixture;

namespace {

// One file serves every particle list in these tests, so only the positions tell the systems
// apart.
constexpr const char* kSparks = "particle/fireflies.plist";

// Builds a look that carries nothing but its achievement number; the other members keep their
// defaults, so the choice among looks can be read back from that one number.
STRUCT_TITLE_SET_DATA lookFor(int achievement) {
    STRUCT_TITLE_SET_DATA look;
    look.achievement_no = achievement;
    return look;
}

// Members are initialised in the order they are declared, so the field fixture is built before the
// application instance is asked for. Keep that order: SetUp stops the test if the pointer came
// back null.
struct Title : ::testing::Test {
    FieldFixture f;
    GameApp* app = GameApp::getInstance();

    void SetUp() override {
        for (const char* file : {"SYSTEM/image/title.png", "SYSTEM/image/splash.png", kSparks, "particle/firefly.png"})
            f.copySampleFile(file);
        f.installContent();
        ASSERT_NE(app, nullptr);
        // Looks left by the setup would join in the choice. Each test that needs looks puts its
        // own list in.
        app->titleSets.clear();
    }

    std::string saveDb() const { return f.content().saveDbPath(); }
    // Writes straight into the save database, so it must run before show(): the scene picks its
    // look while it is being created.
    void obtain(const std::vector<int>& numbers) const {
        for (int no : numbers)
            ContentFixture::execOn(saveDb(), "INSERT OR REPLACE INTO table_achievement (no, is_get) VALUES (" +
                                                 std::to_string(no) + ", 1)");
    }

    // Runs a new title scene and takes one step before looking at the running scene. Null comes
    // back unless the scene holds exactly one child and that child is a SmartTitle, so callers
    // assert on the result before using it.
    SmartTitle* show() {
        pf::Director::instance().runWithScene(SmartTitle::createScene());
        f.step();
        pf::Scene* scene = pf::Director::instance().getRunningScene();
        return scene && scene->getChildren().size() == 1 ? dynamic_cast<SmartTitle*>(scene->getChildren().front())
                                                          : nullptr;
    }

    // Picks the title's direct children that are particle systems at the given z order. They keep
    // the order of the child list, which lets a test compare the result with a list of positions
    // element by element.
    static std::vector<pf::ParticleSystem*> particlesAt(const SmartTitle& title, int order) {
        std::vector<pf::ParticleSystem*> systems;
        for (pf::Node* child : title.getChildren())
            if (auto* system = dynamic_cast<pf::ParticleSystem*>(child); system && child->getLocalZOrder() == order)
                systems.push_back(system);
        return systems;
    }
};

}  // namespace

// The looks are stored in the reverse of the setting's order: here the setting wrote 3, then 5.
TEST_F(Title, TheLookIsTheLastWrittenWhoseAchievementIsObtained) {
    // With 5 stored before 3, obtaining both shows 5, the last written. Obtaining none, or only 7,
    // which no look asks for, shows 3, the first written.
    const struct {
        std::vector<int> obtained;
        int shown;
    } cases[] = {{{}, 3}, {{3}, 3}, {{5}, 5}, {{3, 5}, 5}, {{7}, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.obtained));
        // Rows of the previous case would otherwise still count as obtained.
        ContentFixture::execOn(saveDb(), "DELETE FROM table_achievement");
        obtain(c.obtained);
        app->titleSets = {lookFor(5), lookFor(3)};
        // No case expects 0, so a choice that was never made can't pass on the number left by the
        // case before.
        app->currentTitleSet = lookFor(0);
        ASSERT_NE(show(), nullptr);
        EXPECT_EQ(app->currentTitleSet.achievement_no, c.shown);
    }
}

TEST_F(Title, OneLookStaysAsItIsAndAFailedQueryFallsBackToTheFirstWritten) {
    obtain({5});
    app->titleSets = {lookFor(5)};
    // The 9 belongs to no look in the list. It would turn into 5 if a list of one were searched
    // too.
    app->currentTitleSet = lookFor(9);
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(app->currentTitleSet.achievement_no, 9) << "nothing is chosen among one look";

    // With the table gone the query itself fails, which is a different path from a query that
    // finds no rows. Achievement 5 was obtained above, yet the answer is 3. Nothing after this can
    // use the table.
    ContentFixture::execOn(saveDb(), "DROP TABLE table_achievement");
    app->titleSets = {lookFor(5), lookFor(3)};
    ASSERT_NE(show(), nullptr);
    EXPECT_EQ(app->currentTitleSet.achievement_no, 3);
}

TEST_F(Title, TheTitleImageFallsBackToTheSystemPicture) {
    // An empty name and a name without a file end at the same system picture; only a file that
    // exists is taken as given.
    const struct {
        const char* file;
        const char* shown;
    } cases[] = {
        {"SYSTEM/image/splash.png", "SYSTEM/image/splash.png"},
        {"", "SYSTEM/image/title.png"},
        {"SYSTEM/image/missing.png", "SYSTEM/image/title.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        app->currentTitleSet.image_file = c.file;
        SmartTitle* title = show();
        ASSERT_NE(title, nullptr);
        const pf::Sprite* image = nullptr;
        // The picture is found by its z order. Should the child at that order be no sprite, the
        // cast gives null and the assertion below stops the case.
        for (pf::Node* child : title->getChildren())
            if (child->getLocalZOrder() == SmartTitle::kImageOrder) image = dynamic_cast<pf::Sprite*>(child);
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(image->getTexture()->getPath().ends_with(c.shown)) << image->getTexture()->getPath();
        EXPECT_EQ(image->getPosition(), pf::Vec2(160, 240));
        EXPECT_FLOAT_EQ(image->getScale(), 0.5f);
    }
}

TEST_F(Title, EachParticleListEmitsFromItsOwnPositionsTheFirstOrTheFiles) {
    STRUCT_TITLE_SET_DATA& look = app->currentTitleSet;
    // Two files with two positions pair up by index. The list over the image has three files and
    // one position, and the list over the menu has no position, which leaves the file's own source
    // point.
    look.particles_back = {kSparks, kSparks};
    look.particle_positions_back = {{10, 20}, {30, 40}};
    look.particles_over_image = {kSparks, "particle/missing.plist", kSparks};
    look.particle_positions_over_image = {{50, 60}};
    look.particles_over_menu = {kSparks};
    look.particle_positions_over_menu = {};
    SmartTitle* title = show();
    ASSERT_NE(title, nullptr);

    // Gathers the source points of one layer, so its length also tells how many systems were
    // really made: two from the three files over the image.
    const auto sources = [&](int order) {
        std::vector<pf::Vec2> points;
        for (const pf::ParticleSystem* system : particlesAt(*title, order)) points.push_back(system->getSourcePosition());
        return points;
    };
    EXPECT_EQ(sources(SmartTitle::kBackOrder), (std::vector<pf::Vec2>{{10, 20}, {30, 40}}));
    EXPECT_EQ(sources(SmartTitle::kOverImageOrder), (std::vector<pf::Vec2>{{50, 60}, {50, 60}}))
        << "the missing file gives no system; the others take the first position";
    EXPECT_EQ(sources(SmartTitle::kFrontOrder), (std::vector<pf::Vec2>{{0, 0}})) << "the file's own";
}

TEST_F(Title, TheCoverGoesOnATapOrByItselfAndTheMenuComesOnce) {
    // Both ways of losing the cover must lead to the same state, so the checks after the branch
    // are shared.
    for (bool tapped : {true, false}) {
        SCOPED_TRACE(tapped ? "tapped" : "left alone");
        SmartTitle* title = show();
        ASSERT_NE(title, nullptr);
        ASSERT_NE(title->getChildByTag(SmartTitle::kCoverTag), nullptr);
        // The cover is still up after these steps. The title's running actions serve as the sign
        // of the menu: none now, one while the icon row is awaited, none again once it has come.
        f.step(50);
        EXPECT_EQ(title->getNumberOfRunningActions(), 0u) << "no menu yet";
        if (tapped) {
            ASSERT_TRUE(f.driver().tap({160, 240}));
        } else {
            // Together with the 50 steps above, this is long enough for the cover to end without a
            // tap.
            f.step(251);
        }
        EXPECT_EQ(title->getChildByTag(SmartTitle::kCoverTag), nullptr);
        EXPECT_EQ(title->getNumberOfRunningActions(), 1u) << "the icon row follows";
        f.step(51);
        EXPECT_EQ(title->getNumberOfRunningActions(), 0u);
        // Runs well past the point where an untouched cover would have ended, so a second start of
        // the menu would show as a new action.
        f.step(400);
        EXPECT_EQ(title->getNumberOfRunningActions(), 0u) << "the cover's own end never comes after a tap";
    }
}

TEST_F(Title, EveryVisitResetsTheRunningGameAndEmptiesTheWorkingSlot) {
    // The second visit starts from dirty values again, which shows that the reset belongs to each
    // creation of the scene and not just to the first one.
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE(visit);
        app->currentGameSet.money = 700;
        app->currentGameSet.current_bgms = "field.ogg";
        // Game number 0 is the working slot; its row has to be gone when the scene is up.
        ContentFixture::execOn(saveDb(), "INSERT INTO table_save (game_no) VALUES (0)");
        ASSERT_NE(show(), nullptr);
        EXPECT_EQ(app->currentGameSet.money, 0);
        EXPECT_EQ(app->currentGameSet.current_bgms, "") << "the look names no music";
        EXPECT_EQ(ContentFixture::queryRows(saveDb(), "SELECT count(*) FROM table_save WHERE game_no = 0"),
                  std::vector<std::string>{"0"});
    }
}
