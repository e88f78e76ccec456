// The screenshot command against the running game's picture folder (drawn headless, so the
// capture is real), captures that fail or are refused, and the tap image's nodes and timings.
// The tap image is kept as tap_image.png in the build folder for a look by eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "field/Dungeon.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ScriptHarness.h"

using testenv::ScriptHarness;

namespace {

using Lines = std::vector<std::string>;

// Width and height from a PNG's header; (0, 0) when the file is no PNG.
std::pair<int, int> pngSize(const std::string& path) {
    // The 24 bytes cover the 8-byte signature, the length and type of the IHDR chunk and its first
    // two fields, the width at 16 and the height at 20. A missing file or a shorter one gives (0,
    // 0).
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return {0, 0};
    const auto word = [&](int at) {
        // PNG numbers are big-endian: 0, 0, 2, 128 is 2 * 256 + 128 = 640. The bytes are unsigned,
        // so values from 128 up do not turn negative before the shift.
        return int(header[at]) << 24 | int(header[at + 1]) << 16 | int(header[at + 2]) << 8 | int(header[at + 3]);
    };
    return {word(16), word(20)};
}

// Row 1 runs the lines; the package has a large and a small picture.
struct ShotField {
    ScriptHarness h;
    Dungeon* field = nullptr;

    // The pictures and the row are written before the scene is entered, and the script starts only
    // when entering worked. On null the caller must not use the helpers that go through the field.
    Dungeon* run(const Lines& lines) {
        h.fixture().writeImage("wide.png", 640, 240);
        h.fixture().writeImage("small.png", 100, 50);
        h.addRow(1, lines);
        field = h.enter();
        if (field) h.start(1);
        return field;
    }
    std::string pictureFolder() const { return pf::FileUtils::instance().getWritablePath() + ".img/0/"; }
    // Null once the tap image is over, which the tests take as the sign of its removal.
    pf::Node* background() const { return field->getChildByTag(Dungeon::TAG_TAP_IMAGE); }
    // The tests put #wait right after the command, so once it has run the script has gone on.
    bool wentOn() const { return h.ran("#wait"); }
    // A tap at the centre of the screen.
    bool tapCentre() { return h.tap({field->visibleSize.width / 2, field->visibleSize.height / 2}); }
};

}  // namespace

TEST(ScreenshotCommandsTest, TheScreenLandsInThePictureFolderAtTwiceItsSizeAndTheScriptGoesOnJustAfter) {
    // Declared ahead of the field so that it is destroyed after it; attach follows once the
    // field's harness exists.
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << drawing.error;
    ShotField f;
    drawing.attach();
    ASSERT_NE(f.run({"#スクリーンショット:shot.png", "#wait"}), nullptr);
    const std::string file = f.pictureFolder() + "shot.png";
    EXPECT_TRUE(std::filesystem::exists(f.pictureFolder() + "update.txt")) << "the folder is stamped";
    // Running the line stamps the folder at once, but the script is held until the capture is
    // done.
    EXPECT_FALSE(f.wentOn());
    const int updates = f.h.updatesUntil("#wait", 20);
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_GE(updates, 1);
    EXPECT_LE(updates, 3) << "about 0.01 s after the file is written";
    const auto [width, height] = pngSize(file);
    EXPECT_EQ(width, int(f.field->visibleSize.width * 2));
    EXPECT_EQ(height, int(f.field->visibleSize.height * 2));
}

TEST(ScreenshotCommandsTest, ACaptureThatFailsOrIsRefusedGoesOnWithOneLogLine) {
    struct Case {
        std::string name;
        std::string logged;
    };
    // Without a renderer nothing can be captured.
    const std::vector<Case> cases = {
        {"shot.png", "screenshot not saved:.img/0/shot.png"},
        {"../shot.png", "is not a plain file name"},
        {"sub/shot.png", "is not a plain file name"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a message from the case before cannot satisfy the check.
        pf::Log::clear();
        ShotField f;
        ASSERT_NE(f.run({"#スクリーンショット:" + c.name, "#wait"}), nullptr);
        // The script has to go on within two updates, whether the capture failed or the name was
        // turned down before it.
        EXPECT_LE(f.h.updatesUntil("#wait", 5), 2);
        EXPECT_FALSE(std::filesystem::exists(f.pictureFolder() + "shot.png"));
        if (!c.logged.empty()) {
            EXPECT_TRUE(pf::Log::contains(c.logged));
        }
    }
}

TEST(ScreenshotCommandsTest, TheTapImageDimsTheScreenAndFitsALargePicture) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << drawing.error;
    struct Case {
        std::string line;
        float scale;
        pf::Color3B color;
        int opacity;
    };
    // wide.png is 640 wide and is halved to fit the screen; small.png, 100 x 50, keeps its size,
    // so a picture is shrunk but not enlarged. The first case also shows the defaults, black at
    // 192.
    const std::vector<Case> cases = {
        {"#タップ画像:wide.png", 0.5f, pf::Color3B::black(), 192},
        {"#タップ画像:small.png\n背景色:[0,0,128]\n背景透明:64", 1.0f, {0, 0, 128}, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ShotField f;
        drawing.attach();
        ASSERT_NE(f.run({c.line, "#wait"}), nullptr);
        pf::Node* background = f.background();
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->getLocalZOrder(), Dungeon::Z_TAP_IMAGE);
        EXPECT_EQ(background->getContentSize(), f.field->visibleSize);
        EXPECT_EQ(background->getColor(), c.color);
        EXPECT_EQ(background->getOpacity(), c.opacity);
        pf::Node* picture = background->getChildByTag(1);
        ASSERT_NE(picture, nullptr);
        EXPECT_FLOAT_EQ(picture->getScale(), c.scale);
        EXPECT_EQ(picture->getPosition(), pf::Vec2(f.field->visibleSize.width / 2, f.field->visibleSize.height / 2));
        // The catcher has the same tag as the background but hangs one level lower, so it is
        // looked up through the background and not through the field.
        ASSERT_NE(dynamic_cast<pf::Menu*>(background->getChildByTag(Dungeon::TAG_TAP_IMAGE)), nullptr);
        f.h.advance(0.1);
        if (c.scale < 1) drawing.capture("tap_image.png");
        EXPECT_FALSE(f.wentOn());
        EXPECT_TRUE(f.tapCentre());
        // Without a fade-out the tap itself removes the image and runs the next line, with no
        // update between.
        EXPECT_TRUE(f.wentOn());
        EXPECT_EQ(f.background(), nullptr);
    }
}

TEST(ScreenshotCommandsTest, TheTapImageRefusesTapsForAWhileAndFadesInAndOut) {
    ShotField f;
    // In seconds from here: the fade-in ends at 0.4 and the tap ban at 0.5; the fade-out lasts 0.3
    // from the tap that is taken.
    ASSERT_NE(f.run({"#タップ画像:small.png\nタップ禁止:0.5\nフェードイン:0.4\nフェードアウト:0.3", "#wait"}), nullptr);
    pf::Node* background = f.background();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->getOpacity(), 0);
    f.h.advance(0.2);
    // Half-way through the fade-in about 96 of 192 is due; the wide bounds leave room for the size
    // of the update steps.
    EXPECT_GT(background->getOpacity(), 40);
    EXPECT_LT(background->getOpacity(), 150);
    f.h.advance(0.25);
    EXPECT_EQ(background->getOpacity(), 192);
    EXPECT_EQ(background->getChildByTag(1)->getOpacity(), 255);
    // At 0.45 this tap comes before the ban ends. By 0.55 the ban is over, and the refused tap
    // must not take effect late.
    f.tapCentre();
    f.h.advance(0.1);
    EXPECT_NE(f.background(), nullptr);
    EXPECT_FALSE(f.wentOn()) << "taps are refused for half a second";

    f.h.advance(0.1);
    f.tapCentre();
    f.tapCentre();  // a double tap continues once
    // The tap at 0.65 starts the fade-out, which has 0.1 s left after these 0.2; the 0.15 further
    // down go past its end.
    f.h.advance(0.2);
    EXPECT_FALSE(f.wentOn()) << "the script waits for the fade-out";
    EXPECT_LT(background->getChildByTag(1)->getOpacity(), 255);
    f.h.advance(0.15);
    EXPECT_TRUE(f.wentOn());
    EXPECT_EQ(f.background(), nullptr);
    // #wait stands only once in the list, so the second tap did not run the script on again.
    EXPECT_EQ(f.h.lines(), (Lines{f.h.lines().front(), "#wait"}));
}

TEST(ScreenshotCommandsTest, ATapImageWithoutPictureOrWhoseBackgroundWentOnlyGoesOn) {
    for (const std::string& line : {std::string("#タップ画像:"), std::string("#タップ画像:missing.png")}) {
        ShotField f;
        ASSERT_NE(f.run({line, "#wait"}), nullptr);
        // No update is stepped before this check, so the script passes the line within the run
        // call.
        EXPECT_TRUE(f.wentOn());
        EXPECT_EQ(f.background(), nullptr);
    }
    ShotField f;
    ASSERT_NE(f.run({"#タップ画像:small.png", "#wait"}), nullptr);
    pf::Node* background = f.background();
    pf::Node* catcher = background->getChildByTag(Dungeon::TAG_TAP_IMAGE);
    // The catcher moves to the field while its background is removed by other means.
    const pf::RefPtr<pf::Node> keep(catcher);
    // Taken out first, so that removing the background does not take the catcher along.
    catcher->removeFromParent();
    background->removeFromParent();
    // The field finds the background by this same tag; a catcher that kept it would be taken for
    // the background once it is the field's child.
    catcher->setTag(0);
    f.field->addChild(catcher, Dungeon::Z_TAP_IMAGE);
    // The tap finds no background to fade or remove and still has to continue the script.
    EXPECT_TRUE(f.tapCentre());
    EXPECT_TRUE(f.wentOn());
}
