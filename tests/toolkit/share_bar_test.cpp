// The share bar: its shape and buttons, taps reaching the shares with the bar's own text and
// picture, and the achievement bar read from the content.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "data/DataBase.h"
#include "data/GC.h"
#include "platform/core/Director.h"
#include "platform/core/PlayDriver.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/graphics/SpriteFrame.h"
#include "platform/graphics/Texture.h"
#include "platform/input/Menu.h"
#include "platform/services/FileUtils.h"
#include "platform/services/JavaBridge.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TreeDump.h"
#include "toolkit/AppPlatform.h"
#include "toolkit/ShareBar.h"

using pf::Size;
using pf::Vec2;
using testenv::expectTree;

namespace {

// Paths as the tree dump prints them, listed in the order of the buttons from left to right.
const char* const kTwitter = "SYSTEM/image/icon_twitter.png";
const char* const kLine = "SYSTEM/image/icon_line.png";
const char* const kMore = "SYSTEM/image/icon_more.png";

// 25 full-width letters; the share keeps 20 of them.
const std::string kLongName = "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸子丑寅卯辰";
// The first 20 letters of the long name; the expected share adds an ellipsis after them.
const std::string kTwentyLetters = "一二三四五六七八九十甲乙丙丁戊己庚辛壬癸";

// The raw string is closed and reopened to splice in the long name. Row 2 is exactly 20 characters
// long, 17 letters and the three of %X%. Rows 3 and 4 set a missing name and attachment against an
// empty attachment.
const std::string kAchievements = R"(
    INSERT INTO table_achievement (no, name, attachment_file_source) VALUES
        (1, ')" + kLongName + R"(', 'スクリーンショット'),
        (2, '十九个字一二三四五六七八九十甲乙丙%X%', 'card.png'),
        (3, NULL, NULL),
        (4, '初次冒险', '');
)";

// The activity's calls, one line each: the method and its arguments between "|".
std::vector<std::string> described(const std::vector<pf::JavaCall>& calls) {
    // Turns calls into text so that a failed comparison prints readable lines; setBanner(true),
    // for example, becomes "setBanner (Z)V | 1".
    std::vector<std::string> lines;
    for (const pf::JavaCall& call : calls) {
        std::string line = call.methodName + " " + call.signature;
        for (const pf::JavaArgument& argument : call.arguments) {
            line += " | " + std::visit([](const auto& value) {
                        // The choice is made at compile time because std::to_string has no
                        // overload for strings. Both branches return std::string, as std::visit
                        // needs one result type.
                        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) return value;
                        else return std::to_string(value);
                    }, argument);
        }
        lines.push_back(line);
    }
    return lines;
}

// Puts a scene on the director for bars to be added to, and checks after each test that no counted
// object is left over.
class ShareBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::Log::setEcho(false);
        pf::Director::instance().reset();
        // Counted after the reset and before the test makes anything, so the difference in
        // TearDown belongs to this test alone.
        liveBefore_ = pf::Ref::liveCount();
        // The sample package lends the icons, the atlas and the sounds.
        pf::FileUtils::instance().addSearchPath(testenv::binaryDir() + "/package/");
        // The content member is built before SetUp runs, so its achievement rows are in place when
        // the database is read.
        ASSERT_TRUE(DataBase::init());
        // These names are global and shared with other tests, so they are saved here and put back
        // in TearDown.
        savedAppName_ = GC::APP_NAME, savedAchievementName_ = GC::MENU_ACHIEVEMENT_NAME;
        GC::APP_NAME = "Quenda";
        GC::MENU_ACHIEVEMENT_NAME = "成就";
        pf::JavaBridge::reset();
        scene = pf::Scene::create();
        pf::Director::instance().runWithScene(scene);
    }

    void TearDown() override {
        GC::APP_NAME = savedAppName_, GC::MENU_ACHIEVEMENT_NAME = savedAchievementName_;
        pf::JavaBridge::reset();
        // The scene goes first, then both caches. Whatever they still held would count as live in
        // the comparison below.
        pf::Director::instance().reset();
        pf::SpriteFrameCache::instance().removeAll();
        pf::TextureCache::instance().removeAllTextures();
        EXPECT_EQ(pf::Ref::liveCount(), liveBefore_) << "objects leaked or freed twice";
        pf::Log::setEcho(true);
    }

    // The Java calls that sharing `text` with `picture` through `share` makes.
    static std::vector<std::string> callsOf(void (*share)(const std::string&, const std::string&),
                                             const std::string& text, const std::string& picture) {
        // Makes the share directly, to serve as the expected value for a tap. The record is
        // emptied before and after, so this helper and tapButton can run in either order within
        // one comparison.
        pf::JavaBridge::clearCalls();
        share(text, picture);
        std::vector<std::string> calls = described(pf::JavaBridge::calls());
        pf::JavaBridge::clearCalls();
        return calls;
    }

    // Taps button i (from 0) of a bar standing at the scene's origin; the buttons are 58 wide,
    // 1 apart, inside the panel's 2-point margin.
    std::vector<std::string> tapButton(int i) {
        pf::JavaBridge::clearCalls();
        // Aims at the middle of the button, at x = 31, 90 or 149 and y = 31. These positions hold
        // for a bar 60 high, the height the tapping tests ask for.
        EXPECT_TRUE(play.tap(Vec2(2 + 59 * float(i) + 29, 2 + 29)));
        return described(pf::JavaBridge::calls());
    }

    static std::vector<std::string> buttonNames(const pf::Node* bar) {
        std::vector<std::string> names;
        // Steps down through window, panel and menu, each the first child of the one above, as the
        // tree test below spells out. A change to that nesting has to be followed here.
        const pf::Node* menu = bar->getChildren().front()->getChildren().front()->getChildren().front();
        for (const pf::Node* item : menu->getChildren()) names.push_back(item->getName());
        return names;
    }

    testenv::ContentFixture content{kAchievements};
    // Not owned here: the director runs the scene, and the pointer must not be used after the
    // reset in TearDown.
    pf::Scene* scene = nullptr;
    pf::PlayDriver play;

private:
    int64_t liveBefore_ = 0;
    std::string savedAppName_, savedAchievementName_;
};

}  // namespace

TEST_F(ShareBarTest, TheBarIsThreeTimesAsWideAsHigh) {
    struct Case {
        Size requested, made;
    };
    // The width becomes the larger of the requested width and three times the height, and the
    // height a third of that. So 300 x 60 grows to 300 x 100, while 150 x 60 widens to 180 x 60; a
    // width of 0 asks for the narrowest bar of that height.
    for (const Case& c : {Case{{300, 60}, {300, 100}}, Case{{150, 60}, {180, 60}}, Case{{0, 60}, {180, 60}},
                          Case{{180, 60}, {180, 60}}}) {
        EXPECT_EQ(CF::createSNSMenu(c.requested, "t", "")->getContentSize(), c.made);
    }
}

TEST_F(ShareBarTest, ThreeIconButtonsSitInTheEmptiedTransparentPanel) {
    pf::Layer* bar = CF::createSNSMenu({0, 60}, "勝った", "/pics/p.png");
    // Each icon is scaled to the panel's height less its 2-point border (58 / 48), and a grey
    // copy shows while it is pressed.
    const std::string item = "ImageMenuItem name=\"勝った##:##/pics/p.png\" anchor=0,0 scale=1.208 size=48,48";
    const std::string normal = "Sprite color=255,255,255 visible=true image=";
    const std::string pressed = "Sprite color=166,166,166 visible=false image=";
    // The buttons start at 0, 59 and 118, and the last ends at 118 + 58 = 176, exactly the panel's
    // width.
    expectTree(bar, R"(
        Layer size=180,60
          Window pos=0,0 size=180,60
            ColorLayer z=1 pos=2,2 size=176,56 color=0,0,0 opacity=0
              Menu pos=0,0
                )" + item + R"( pos=0,0
                  )" + normal + kTwitter + R"(
                  )" + pressed + kTwitter + R"(
                )" + item + R"( pos=59,0
                  )" + normal + kLine + R"(
                  )" + pressed + kLine + R"(
                )" + item + R"( pos=118,0
                  )" + normal + kMore + R"(
                  )" + pressed + kMore + R"(
            Layer z=2
    )");
}

TEST_F(ShareBarTest, EachButtonSharesTheTextAndPictureItWasMadeWith) {
    const std::string picture = content.writableDir() + "acv_1.png";
    // The file is really written, since a share looks at the picture it is given and may leave out
    // one it cannot use.
    std::ofstream(picture) << "png";
    scene->addChild(CF::createSNSMenu({0, 60}, "勝った", picture));

    const std::vector<std::string> first = tapButton(0);
    // Two empty lists would also compare equal, so this first makes sure that a call went out at
    // all.
    EXPECT_EQ(first.size(), 1u) << "the share reached the activity";
    EXPECT_EQ(first, callsOf(&CF::openTwitter, "勝った", picture));
    EXPECT_EQ(tapButton(1), callsOf(&CF::openLINE, "勝った", picture));
    // The third button, with the icon for more, shares the same way as the first.
    EXPECT_EQ(tapButton(2), callsOf(&CF::openTwitter, "勝った", picture));
    // One sound is expected for each of the three taps. The direct shares made for comparison pass
    // no button and so add none.
    const std::vector<std::string> sounds = play.soundEvents();
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(),
                            [](const std::string& e) { return e.find("decision.mp3") != std::string::npos; }),
              3);
}

// A text holding the names' separator, and line breaks, still reaches the share whole and with
// its picture; the buttons' names stay as they were made.
TEST_F(ShareBarTest, ATextHoldingTheSeparatorOrLineBreaksIsSharedWhole) {
    const std::string picture = content.writableDir() + "shot.png";
    std::ofstream(picture) << "png";
    // Cutting a button's name at its first separator would leave just "前" as the text and put the
    // rest into the picture's path.
    for (const std::string text : {"前##:##後", "一行目\n二行目\n"}) {
        SCOPED_TRACE(text);
        pf::Layer* bar = CF::createSNSMenu({0, 60}, text, picture);
        scene->addChild(bar);
        EXPECT_EQ(buttonNames(bar), std::vector<std::string>(3, text + "##:##" + picture));
        EXPECT_EQ(tapButton(0), callsOf(&CF::openTwitter, text, picture));
        EXPECT_EQ(tapButton(1), callsOf(&CF::openLINE, text, picture));
        // Taken away before the next round, whose bar stands at the same place, so that a tap
        // cannot land on an old button.
        bar->removeFromParent();
    }
}

TEST_F(ShareBarTest, AchievementsShareTheirNameWithTheirScreenShotOrAttachment) {
    // The attachment has to exist in the package for its bare name to lead to the full path
    // expected in case 2.
    std::ofstream(content.packageDir() + "image/card.png") << "png";
    struct Case {
        int no;
        std::string name;  // as shared
        std::string picture;
    };
    // Number 1 expects a path built from its own number, though no such file is made here. A
    // missing name or attachment becomes an empty string, and so does a number like 99 that is not
    // in the table.
    const Case cases[] = {
        {1, kTwentyLetters + "…", content.writableDir() + "acv_1.png"},
        // Shortened first (19 letters and the placeholder fit in 20), then expanded.
        {2, "十九个字一二三四五六七八九十甲乙丙＊＊＊", content.packageDir() + "image/card.png"},
        {3, "", ""},
        {4, "初次冒险", ""},
        {99, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.no);
        pf::Layer* bar = CF::createAchievementSNSMenu({0, 60}, c.no);
        EXPECT_EQ(bar->getContentSize(), Size(180, 60));
        // The app name and the word for achievements come from the values set in SetUp. An empty
        // name still leaves the brackets, as in "得到了【Quenda】成就「」！".
        const std::string text = "得到了【Quenda】成就「" + c.name + "」！";
        // All three buttons carry the same name; without a picture it simply ends with the
        // separator.
        EXPECT_EQ(buttonNames(bar), std::vector<std::string>(3, text + "##:##" + c.picture));
        scene->addChild(bar);
        // Both sides go through the same share, so this holds however the picture is treated on
        // the way, for instance when one from the package is copied first.
        EXPECT_EQ(tapButton(0), callsOf(&CF::openTwitter, text, c.picture));
        bar->removeFromParent();
    }
}
