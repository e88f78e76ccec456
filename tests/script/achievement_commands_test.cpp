// Granting and revoking achievements: the rows left in the player database, the banner's slide,
// capture, share bar and tap, the capture that fails, and the sounds. The banner with its share
// bar is kept as achievement_banner.png in the build folder for a look by eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/Flags.h"
#include "field/Dungeon.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ScriptHarness.h"
#include "toolkit/Window.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// Row 1 runs the lines; achievements 3 and 4 are in the content.
struct AchievementField {
    ScriptHarness h;
    // Null until run() has entered the field; banner() and tapAway() go through it without a
    // check, so call them after a run that succeeded.
    Dungeon* field = nullptr;

    AchievementField() {
        // The package gets a playable file under the path that kSound expects to hear; its content
        // is that of the decision sound.
        h.fixture().copySampleFile("SYSTEM/sound/decision.mp3", "SYSTEM/sound/achievement.mp3");
        h.fixture().addRows(
            "INSERT INTO table_achievement (no, name) VALUES (3, 'First steps %SYSTEM_RO_MONEY%'), (4, 'Chest');");
    }
    // Writes the lines as row 1, enters the field and starts the row by hand. Returns null when
    // the field could not be entered, so callers assert on the result before looking at anything
    // else.
    Dungeon* run(const Lines& lines) {
        h.addRow(1, lines);
        field = h.enter();
        if (!field) return nullptr;
        h.fixture().game().money = 7;
        // Sounds played while the field was being entered are dropped here, so effects() lists
        // those played since the row started.
        h.fixture().driver().clearRecords();
        h.start(1);
        return field;
    }
    // The cast makes this null both when no child carries the banner's tag and when that child is
    // no Window, so a null result means that no banner stands.
    Window* banner() const { return dynamic_cast<Window*>(field->getChildByTag(Dungeon::TAG_ACHIEVEMENT_BANNER)); }
    Lines effects() {
        Lines played;
        for (const std::string& entry : h.fixture().driver().soundEvents()) {
            // The prefix "effect played " is 14 characters long, so "effect played
            // SYSTEM/sound/achievement.mp3" leaves the bare path that kSound is compared with.
            if (entry.rfind("effect played ", 0) == 0) played.push_back(entry.substr(14));
        }
        return played;
    }
    static std::string screenShot(int no) {
        return pf::FileUtils::instance().getWritablePath() + "acv_" + std::to_string(no) + ".png";
    }
    bool tapAway() { return h.tap({field->visibleSize.width / 2, 200}); }
    // Counts the "#wait" lines that ran: 0 while the achievement still holds the script, 1 once it
    // went on. A count, unlike a yes or no, also shows a script that was continued twice.
    int continued() const {
        int count = 0;
        for (const std::string& line : h.lines()) count += line == "#wait" ? 1 : 0;
        return count;
    }
};

const Lines kSound = {"SYSTEM/sound/achievement.mp3"};

}  // namespace

TEST(AchievementCommandsTest, ANewAchievementSlidesInIsCapturedOffersItsShareBarAndWaitsForATap) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << drawing.error;
    AchievementField f;
    for (const char* icon : {"icon_twitter.png", "icon_line.png", "icon_more.png"}) {
        f.h.fixture().copySampleFile(std::string("SYSTEM/image/") + icon);
    }
    // Has to come before the run: the capture needs a renderer, and without one it fails, as the
    // test without a drawing shows.
    drawing.attach();
    ASSERT_NE(f.run({"#実績登録:3", "#wait"}), nullptr);
    EXPECT_TRUE(CF::isAlreadyAchievement(3));
    EXPECT_EQ(f.effects(), kSound);
    Window* banner = f.banner();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getLocalZOrder(), Dungeon::Z_ACHIEVEMENT_BANNER);
    EXPECT_EQ(banner->getName(), "acv_3.png");
    EXPECT_EQ(banner->contentLayer->getTag(), 3);
    EXPECT_EQ(banner->getFrameColor(), pf::Color3B(254, 219, 24));
    const pf::Size size = banner->getContentSize();
    const pf::Size visible = f.field->visibleSize;
    EXPECT_FLOAT_EQ(size.width, visible.width - 32);
    EXPECT_EQ(banner->getPosition(), pf::Vec2(16, visible.height));
    // The slide is shorter than the banner by its border and margin. With a height of 100 and an
    // inset of 10, it would end 90 below the top edge where it began.
    const float inset = float(banner->param.border + banner->param.margin);

    f.h.advance(0.32);
    EXPECT_FLOAT_EQ(banner->getPositionY(), visible.height - (size.height - inset));
    // The capture and the share bar follow the end of the slide, so both are looked for a moment
    // later than the final position.
    f.h.advance(0.05);
    EXPECT_TRUE(std::filesystem::exists(f.screenShot(3)));
    pf::Node* bar = banner->getChildByName("SNSWINDOW");
    ASSERT_NE(bar, nullptr);
    f.h.advance(0.25);
    // The bar is a child of the banner, so its x counts from the banner's; adding the two gives
    // the screen position, flush with the right edge.
    EXPECT_FLOAT_EQ(bar->getPositionX() + banner->getPositionX(), visible.width - bar->getContentSize().width);
    drawing.capture("achievement_banner.png");
    EXPECT_EQ(f.continued(), 0);

    ASSERT_TRUE(f.tapAway());
    EXPECT_EQ(banner->getChildByName("SNSWINDOW"), nullptr) << "the share bar goes at once";
    // The banner takes longer to leave than its bar: it still stands after 0.2 s and is gone by
    // 0.35 s, and the script goes on no earlier than that.
    f.h.advance(0.2);
    EXPECT_NE(f.banner(), nullptr);
    EXPECT_EQ(f.continued(), 0);
    f.h.advance(0.15);
    EXPECT_EQ(f.banner(), nullptr);
    EXPECT_EQ(f.continued(), 1);
}

TEST(AchievementCommandsTest, AnAchievementObtainedBeforeOrUnknownOnlyGoesOn) {
    // One achievement that is already held, then an empty number, a number that the content lacks
    // and a text that is no number.
    for (const std::string line : {"#実績登録:3\n効果音:する", "#実績登録:", "#実績登録:99", "#実績登録:abc"}) {
        SCOPED_TRACE(line);
        AchievementField f;
        if (line == "#実績登録:3\n効果音:する") {
            // The achievement must be held before the script runs, but the field is entered in
            // run(), so the content is installed ahead of it here.
            f.h.fixture().installContent();
            ASSERT_TRUE(CF::setAchievement(3));
        }
        ASSERT_NE(f.run({line, "#wait"}), nullptr);
        EXPECT_EQ(f.continued(), 1);
        EXPECT_EQ(f.banner(), nullptr);
        EXPECT_TRUE(f.effects().empty());
        EXPECT_FALSE(std::filesystem::exists(f.screenShot(3)));
    }
}

TEST(AchievementCommandsTest, WithoutEffectItIsCapturedSilentlyAndGoesOnJustAfter) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << drawing.error;
    AchievementField f;
    drawing.attach();
    ASSERT_NE(f.run({"#実績登録:4\nエフェクト:いいえ", "#wait"}), nullptr);
    EXPECT_EQ(f.banner(), nullptr);
    EXPECT_EQ(f.continued(), 0);
    // The capture needs at least one update, so the script cannot go on within the starting call;
    // the upper bound keeps the wait from growing unnoticed.
    const int updates = f.h.updatesUntil("#wait", 20);
    EXPECT_GE(updates, 1);
    EXPECT_LE(updates, 3);
    EXPECT_TRUE(std::filesystem::exists(f.screenShot(4)));
    EXPECT_TRUE(f.effects().empty());
    EXPECT_TRUE(CF::isAlreadyAchievement(4));
}

TEST(AchievementCommandsTest, ABannerWhoseCaptureFailsGoesOnWithoutShareBar) {
    AchievementField f;  // no renderer: the capture fails
    // Emptied before the run so that the message found below comes from this capture.
    pf::Log::clear();
    ASSERT_NE(f.run({"#実績登録:3\n効果音:しない", "#wait"}), nullptr);
    EXPECT_TRUE(f.effects().empty()) << "\"しない\" plays no sound";
    f.h.advance(0.4);
    ASSERT_NE(f.banner(), nullptr);
    EXPECT_EQ(f.banner()->getChildByName("SNSWINDOW"), nullptr);
    EXPECT_TRUE(pf::Log::contains("screenshot not saved:acv_3.png"));
    ASSERT_TRUE(f.tapAway());
    // A second tap straight after the first, whose result does not matter: the count of 1 below
    // shows that it does not continue the script again.
    f.tapAway();
    f.h.advance(0.4);
    EXPECT_EQ(f.banner(), nullptr);
    EXPECT_EQ(f.continued(), 1);
}

TEST(AchievementCommandsTest, ALongNameMakesTheBannerTallerThanTheIcon) {
    AchievementField f;
    f.h.fixture().addRows("INSERT INTO table_achievement (no, name) VALUES (5, 'Line one\nLine two\nLine three');");
    ASSERT_NE(f.run({"#実績登録:4", "#実績登録:5", "#wait"}), nullptr);
    // Kept as a number, because this banner is gone by the time the one for achievement 5 is
    // measured.
    const float shortHeight = f.banner()->getContentSize().height;
    f.h.advance(0.4);
    // The second achievement line runs once the first banner has been tapped away and has left.
    f.tapAway();
    f.h.advance(0.4);
    ASSERT_NE(f.banner(), nullptr);
    const float tallHeight = f.banner()->getContentSize().height;
    EXPECT_GT(tallHeight, shortHeight);
    const pf::Node* label = f.banner()->contentLayer->getChildren().back();
    // The label is the last child of the content layer, and its scaled height plus 30 gives the
    // banner's. A label 90 high at scale 0.5 would give 75.
    EXPECT_FLOAT_EQ(tallHeight, label->getContentSize().height * label->getScaleY() + 30);
    EXPECT_FLOAT_EQ(label->getScale(), f.field->messageSet.baseScale);
}

TEST(AchievementCommandsTest, RevokingEveryPieceLetsTheBannerComeAgain) {
    AchievementField f;
    f.h.fixture().installContent();
    ASSERT_TRUE(CF::setAchievement(3));
    ASSERT_TRUE(CF::setAchievement(4));
    // Both revocations stand in one script line, so the check on 4 shows that the second piece was
    // carried out too.
    ASSERT_NE(f.run({"#実績解除:3\n#実績解除:4", "#実績登録:3", "#wait"}), nullptr);
    EXPECT_FALSE(CF::isAlreadyAchievement(4));
    EXPECT_TRUE(CF::isAlreadyAchievement(3)) << "obtained again by the next line";
    EXPECT_NE(f.banner(), nullptr);
    EXPECT_EQ(f.effects(), kSound);
}
