/*
 * Checks how the text in GC::TITLE_SET is parsed into title looks. CF::setTitleSet takes no
 * argument and returns nothing: its input is that static text, and its results are the list
 * app.titleSets and the look app.currentTitleSet. A call leaves a list that already has looks
 * alone, so the fixture's parse clears it first. Looks are compared through show, which turns them
 * into lines of text.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "data/GC.h"
#include "data/TitleSet.h"
#include "tests/data/SettingsContent.h"

namespace {

// The show helpers for single fields must stand above the one for a whole look, because
// argument-dependent lookup does not search this unnamed namespace for overloads declared later.
std::string show(const pf::Color3B& colour) {
    return "[" + std::to_string(colour.r) + "," + std::to_string(colour.g) + "," +
           std::to_string(colour.b) + "]";
}

// The brackets keep the pieces apart: a single file "a,b" prints as <a,b> and two files as <a><b>.
// An empty list prints nothing.
std::string show(const std::vector<std::string>& files) {
    std::string text;
    for (const std::string& file : files) text += "<" + file + ">";
    return text;
}

std::string show(const std::vector<pf::Vec2>& points) {
    std::ostringstream text;
    for (const pf::Vec2& point : points) text << "(" << point.x << "," << point.y << ")";
    return text.str();
}

// Every field of a look on one line, so that a mismatch shows which field differs.
std::string show(const STRUCT_TITLE_SET_DATA& look) {
    // The tests compare whole looks through this text, so a field that is not printed here would
    // go unchecked by them.
    return "no " + std::to_string(look.achievement_no) + " | bgm " + look.bgm + " | image " +
           look.image_file + " | bg " + show(look.background_color) + " | fade " +
           show(look.fade_color) + " | text " + show(look.text_color) + " | back " +
           show(look.particles_back) + show(look.particle_positions_back) + " | image " +
           show(look.particles_over_image) + show(look.particle_positions_over_image) +
           " | menu " + show(look.particles_over_menu) + show(look.particle_positions_over_menu);
}

// Keeps the order of the list, so a comparison of the results also checks the order in which looks
// are stored.
std::vector<std::string> show(const std::vector<STRUCT_TITLE_SET_DATA>& looks) {
    std::vector<std::string> lines;
    for (const STRUCT_TITLE_SET_DATA& look : looks) lines.push_back(show(look));
    return lines;
}

// A look as parsed from a block that names only its achievement: every colour key is absent.
STRUCT_TITLE_SET_DATA parsedLook(int achievement) {
    STRUCT_TITLE_SET_DATA look;
    look.achievement_no = achievement;
    // An absent background colour is read as white; the other fields stay as the struct
    // initialises them. This is why a parsed look is kept apart from the default look expected
    // when there is no usable block.
    look.background_color = pf::Color3B::white();
    return look;
}

class TitleLooksTest : public ::testing::Test {
protected:
    // Parses `text` into a fresh list of looks.
    void parse(const std::string& text) {
        // Without this a second parse in the same test would leave the looks of the first in
        // place. The current look needs no reset, as parsing into an empty list sets it again.
        app.titleSets.clear();
        GC::TITLE_SET = text;
        CF::setTitleSet();
    }

    GameApp app;
};

}  // namespace

TEST_F(TitleLooksTest, TextWithoutAUsableBlockGivesOneDefaultLook) {
    // In the last text the blank achievement line comes first and ends the reading, so the valid
    // block for 4 after it is never reached and the default look results.
    for (const std::string text : {"", "BGM:a.ogg\n背景色:[1,2,3]", "実績:\nBGM:a.ogg", "実績:   \n実績:4"}) {
        parse(text);
        EXPECT_EQ(show(app.titleSets), std::vector<std::string>{show(STRUCT_TITLE_SET_DATA())}) << text;
        EXPECT_EQ(show(app.currentTitleSet), show(STRUCT_TITLE_SET_DATA())) << text;
    }
}

TEST_F(TitleLooksTest, LooksAreStoredLastBlockFirstAndTheFirstBlockIsCurrent) {
    parse("実績:0\nBGM:first.ogg\n実績:5\nBGM:second.ogg\n実績:9\nBGM:third.ogg");
    ASSERT_EQ(app.titleSets.size(), 3u);
    EXPECT_EQ(app.titleSets[0].achievement_no, 9);
    EXPECT_EQ(app.titleSets[1].achievement_no, 5);
    EXPECT_EQ(app.titleSets[2].achievement_no, 0);
    EXPECT_EQ(app.titleSets[2].bgm, "first.ogg");
    // The first block of the text is stored last, so the current look equals the last element of
    // the list.
    EXPECT_EQ(show(app.currentTitleSet), show(app.titleSets[2]));
}

TEST_F(TitleLooksTest, BlocksAreParsedKeyByKey) {
    struct Case {
        std::string text;
        std::vector<STRUCT_TITLE_SET_DATA> looks;  // in stored order: last block first
    };
    // Starts from a look with no keys set and lets the case change what its block names, so that
    // the remaining fields are compared too.
    auto look = [](int achievement, auto change) {
        STRUCT_TITLE_SET_DATA result = parsedLook(achievement);
        change(result);
        return result;
    };
    // The search for a key runs on past the end of its block: with "実績:1", "実績:2" and then
    // "BGM:b.ogg", both looks get b.ogg. Positions are read as x,y: "[7]" gives (7,0), brackets
    // may be left out, and spaces inside them do no harm. A space between two points does end the
    // list, so "[10,20], [30,40]" yields only (10,20). Positions are kept even when the layer
    // names no files.
    const std::vector<Case> cases = {
        {"実績:7\n画像ファイル:title2.png\n背景色:[1,2,3]\nフェード色:[4,5,6]\n文字色:[7,8,9]\nBGM:  t.ogg  ",
         {look(7, [](auto& l) {
             l.bgm = "t.ogg";
             l.image_file = "title2.png";
             l.background_color = {1, 2, 3};
             l.fade_color = {4, 5, 6};
             l.text_color = {7, 8, 9};
         })}},
        // a key the block leaves out comes from the next block that has it, never from before
        {"実績:1\n実績:2\nBGM:b.ogg", {look(2, [](auto& l) { l.bgm = "b.ogg"; }), look(1, [](auto& l) { l.bgm = "b.ogg"; })}},
        {"実績:1\nBGM:a.ogg\n実績:2", {parsedLook(2), look(1, [](auto& l) { l.bgm = "a.ogg"; })}},
        {"実績:1\n実績:2\n背景色:[9,9,9]",
         {look(2, [](auto& l) { l.background_color = {9, 9, 9}; }),
          look(1, [](auto& l) { l.background_color = {9, 9, 9}; })}},
        // text before the first block is not read; an unreadable number is achievement 0
        {"BGM:before.ogg\n実績:3", {parsedLook(3)}},
        {"実績:abc", {parsedLook(0)}},
        {"実績:12th\n", {parsedLook(12)}},
        // an empty achievement line ends the looks
        {"実績:1\nBGM:a.ogg\n実績:\nBGM:b.ogg\n実績:2", {look(1, [](auto& l) { l.bgm = "a.ogg"; })}},
        // particle files and their positions, per layer
        {"実績:1\nパーティクル[最奥]:a.plist,b.plist\nパーティクル位置[最奥]:[10,20],[30,40]",
         {look(1, [](auto& l) {
             l.particles_back = {"a.plist", "b.plist"};
             l.particle_positions_back = {{10, 20}, {30, 40}};
         })}},
        {"実績:1\nパーティクル[画像より前]:c.plist\nパーティクル位置[画像より前]:[10,20], [30,40]\n"
         "パーティクル[メニューより前]:d.plist,,e.plist\nパーティクル位置[メニューより前]:5,6",
         {look(1, [](auto& l) {
             l.particles_over_image = {"c.plist"};
             l.particle_positions_over_image = {{10, 20}};
             l.particles_over_menu = {"d.plist", "e.plist"};
             l.particle_positions_over_menu = {{5, 6}};
         })}},
        {"実績:1\nパーティクル位置[最奥]:[5,6]\nパーティクル位置[画像より前]:[7]\n"
         "パーティクル位置[メニューより前]:[1.5,-2],[ 3 , 4 ]",
         {look(1, [](auto& l) {
             l.particle_positions_back = {{5, 6}};
             l.particle_positions_over_image = {{7, 0}};
             l.particle_positions_over_menu = {{1.5f, -2}, {3, 4}};
         })}},
        {"実績:1\nパーティクル[最奥]:\nパーティクル位置[最奥]:", {parsedLook(1)}},
    };
    for (const Case& test : cases) {
        parse(test.text);
        EXPECT_EQ(show(app.titleSets), show(test.looks)) << test.text;
        EXPECT_EQ(show(app.currentTitleSet), show(test.looks.back())) << test.text;
    }
}

TEST_F(TitleLooksTest, ASecondCallKeepsTheLooksOfTheFirst) {
    parse("実績:1\nBGM:a.ogg\n実績:2");
    const std::vector<std::string> first = show(app.titleSets);
    app.currentTitleSet.achievement_no = 42;  // as the title scene may choose another look

    // Sets the text and calls the parser directly, because parse would clear the list and hide the
    // behaviour tested here. Neither the list nor the look chosen meanwhile may change.
    GC::TITLE_SET = "実績:8";
    CF::setTitleSet();
    EXPECT_EQ(show(app.titleSets), first);
    EXPECT_EQ(app.currentTitleSet.achievement_no, 42);
}

TEST_F(TitleLooksTest, LooksComeFromTheContentSettingAndFollowItsChanges) {
    testenv::SettingsContent settings;
    settings.configure({{"#タイトル設定", "実績:0\nBGM:field.ogg\n画像ファイル:title.png\n実績:1\n背景色:[20,24,48]"}});
    // The argument refers to the very string that parse assigns to; assigning a std::string to
    // itself leaves it unchanged.
    parse(GC::TITLE_SET);
    ASSERT_EQ(app.titleSets.size(), 2u);
    EXPECT_EQ(app.titleSets[0].achievement_no, 1);
    EXPECT_EQ(app.titleSets[1].bgm, "field.ogg");
    // The first block has no background colour of its own and takes the one from the second block.
    EXPECT_EQ(app.titleSets[1].background_color, pf::Color3B(20, 24, 48));

    // Without its row the setting returns to the empty text, which gives the single default look
    // again.
    settings.configure({});
    parse(GC::TITLE_SET);
    EXPECT_EQ(show(app.titleSets), std::vector<std::string>{show(STRUCT_TITLE_SET_DATA())});
}
