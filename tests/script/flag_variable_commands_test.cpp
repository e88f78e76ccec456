/*
 * Runs the script commands for flags, variables and the caption band, and checks what each leaves
 * behind. A Played object holds one field; its run() plays a line and reports whether the script
 * went on, and the results are read from the flags, the game's variables, the save database or the
 * field's children. The tables share one Played across their cases, so they reset flags or
 * variables before each line. The caption tests move the clock by hand to look at the band before,
 * during and after its slide.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "data/Flags.h"
#include "data/GameRecords.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/graphics/Label.h"
#include "platform/services/Log.h"
#include "platform/services/Random.h"
#include "tests/script/CommandRow.h"

using testenv::Played;


// ---- flags ----

TEST(FlagCommandTest, SingleAndBatchFormsSetTheirFlagsAndTheScriptGoesOn) {
    // The label names the case in a failure, since the lines themselves contain breaks.
    struct Case {
        const char* label;
        std::string line;
        std::vector<std::pair<std::string, std::string>> expected;  // "" for unset
    };
    const std::string sqlName = "x'); DROP TABLE table_flag; --";
    // A value line anywhere after the name makes the command the single form, and its other lines
    // are then ignored. Without one, the lines are read as pairs split at their first colon, so
    // "B:x:y" stores "x:y", and the name in the head is not set.
    const std::vector<Case> cases = {
        {"single", "#フラグ:A\n値:1", {{"A", "1"}}},
        {"batch", "#フラグ:\nB:0\nC:1", {{"B", "0"}, {"C", "1"}}},
        {"value before another key", "#フラグ:A\n値:1\nB:0", {{"A", "1"}, {"B", ""}}},
        {"value after another key", "#フラグ:A\nB:0\n値:1", {{"A", "1"}, {"B", ""}}},
        {"a name without value is batch", "#フラグ:A\nB:0", {{"A", ""}, {"B", "0"}}},
        {"the value after the first colon", "#フラグ:\nB:x:y", {{"B", "x:y"}}},
        {"a line without colon is name and value", "#フラグ:\nlonely", {{"lonely", "lonely"}}},
        {"empty lines dropped", "#フラグ:\n\nB:2\n\n", {{"B", "2"}}},
        {"an empty value", "#フラグ:\nB:", {{"B", ""}}},
        {"an empty name", "#フラグ:\n:1", {{"", "1"}}},
        {"quotes and SQL are plain text", "#フラグ:" + sqlName + "\n値:it's", {{sqlName, "it's"}}},
        {"percent and underscore in a plain name", "#フラグ:100%_a\n値:1", {{"100%_a", "1"}, {"100xya", "old"}}},
    };
    Played p;
    ASSERT_NE(p.field, nullptr);
    for (const Case& c : cases) {
        p.clearFlags();
        // Read as an SQL LIKE pattern, "100%_a" matches "100xya": the percent sign takes "x" and
        // the underscore takes "y". The stored "old" must survive, which shows the name is
        // compared literally.
        CF::setFlag("100xya", "old");  // what the name would match as a pattern
        EXPECT_TRUE(p.run(c.line)) << c.label;
        // An unset flag and one set to nothing both read as "", so the cases for an empty value
        // cannot tell the two apart.
        for (const auto& [name, value] : c.expected) EXPECT_EQ(CF::getFlag(name), value) << c.label << ": " << name;
    }
}

TEST(FlagCommandTest, APatternChangesTheMatchingStoredFlagsOnlyAndAnEmptyCommandLogsAndGoesOn) {
    Played p;
    ASSERT_NE(p.field, nullptr);
    // "dorm" shares its first letters with the doors but not the whole prefix "door", so the
    // pattern must pass it by.
    CF::setFlags({"door1", "door2", "dorm"}, {"1", "1", "1"});
    EXPECT_TRUE(p.run("#フラグ:door*\n値:0"));
    EXPECT_EQ(CF::getFlag("door1"), "0");
    EXPECT_EQ(CF::getFlag("door2"), "0");
    EXPECT_EQ(CF::getFlag("dorm"), "1");
    // The pattern is not stored as a flag of that name.
    EXPECT_EQ(CF::getFlag("door*"), "");

    pf::Log::clear();
    EXPECT_TRUE(p.run("#フラグ:"));
    EXPECT_TRUE(pf::Log::contains("#フラグ: names no flag to set"));
}

TEST(FlagCommandTest, GlobalFlagsTakeBothFormsInTheirOwnTable) {
    Played p;
    ASSERT_NE(p.field, nullptr);
    EXPECT_TRUE(p.run("#グローバルフラグ:G\n値:1"));
    EXPECT_EQ(p.saveRows("SELECT flag_name, flag_value FROM table_global_flag ORDER BY flag_name"), (std::vector<std::string>{"G|1"}));
    // The ordinary flag lookup does not see global flags, so the same name can be used in both
    // tables.
    EXPECT_EQ(CF::getFlag("G"), "");
    EXPECT_TRUE(p.run("#グローバルフラグ:\nH:2\nI:3"));
    EXPECT_EQ(p.saveRows("SELECT flag_name, flag_value FROM table_global_flag ORDER BY flag_name"), (std::vector<std::string>{"G|1", "H|2", "I|3"}));
}

// ---- variables ----

TEST(VariableCommandTest, ModesOfTheValue) {
    struct Case {
        const char* label;
        std::string before;  // value of %v% before, "" for none
        std::string line;
        // No value here means the variable no longer exists, which differs from an existing one
        // that was emptied.
        std::optional<std::string> expected;
    };
    const std::string maxInt = "2147483647";
    const std::string minInt = "-2147483648";
    // Sums are held to the 32-bit range: 2147483640 + 10 would be 2147483650 and becomes
    // 2147483647. Text that is no number adds 0, so 4 stays 4. The mode key ends the value, but a
    // delete key after it becomes part of the text; to delete, that key must come before the
    // value.
    const std::vector<Case> cases = {
        {"replace", "old", "#変数:%v%\n値:new", "new"},
        {"replace keeps placeholders", "", "#変数:%v%\n値:hi %name%", "hi %name%"},
        {"append expands them", "hi", "#変数:%v%\n値:, %name%\n追記:する", "hi, Bob"},
        {"add a number", "5", "#変数:%v%\n値:10\n追記:数値", "15"},
        {"add to nothing", "", "#変数:%v%\n値:10\n追記:数値", "10"},
        {"add an expanded number", "1", "#変数:%v%\n値:%n%\n追記:数値", "8"},
        {"add clamps above", "2147483640", "#変数:%v%\n値:10\n追記:数値", maxInt},
        {"add clamps below", minInt, "#変数:%v%\n値:-5\n追記:数値", minInt},
        {"add a huge number", "0", "#変数:%v%\n値:99999999999\n追記:数値", maxInt},
        {"add letters", "4", "#変数:%v%\n値:abc\n追記:数値", "4"},
        {"other mode replaces", "old", "#変数:%v%\n値:new\n追記:しない", "new"},
        {"two text lines keep the break", "", "#変数:%v%\n値:one\ntwo\n追記:しない", "one\ntwo"},
        {"keys after the value belong to it", "", "#変数:%v%\n値:one\n削除:しない", "one\n削除:しない"},
        {"a second value key starts anew", "", "#変数:%v%\n値: a 値: b ", "b"},
        {"blanks trimmed", "", "#変数:%v%\n値:  x  \n追記:しない", "x"},
        {"no value empties", "old", "#変数:%v%", ""},
        {"delete", "old", "#変数:%v%\n削除:する\n値:new", std::nullopt},
    };
    Played p;
    ASSERT_NE(p.field, nullptr);
    for (const Case& c : cases) {
        // The variables are rebuilt for each case, or the result of one would be the starting
        // value of the next.
        p.game().variables.clear();
        p.setVariable("%name%", "Bob");
        p.setVariable("%n%", "7");
        // An empty "before" leaves the variable out altogether, so adding to nothing starts from
        // 0.
        if (!c.before.empty()) p.setVariable("%v%", c.before);
        EXPECT_TRUE(p.run(c.line)) << c.label;
        EXPECT_EQ(p.variable("%v%"), c.expected) << c.label;
    }
}

TEST(VariableCommandTest, AddingTwiceAddsTwiceAndAGlobalVariableIsWrittenAtOnce) {
    Played p;
    ASSERT_NE(p.field, nullptr);
    EXPECT_TRUE(p.run("#変数:%gold%\n値:10\n追記:数値"));
    // Starting the same row again adds another 10 to the 10 already stored, so the command keeps
    // no state of its own between runs.
    EXPECT_TRUE(p.start());
    EXPECT_EQ(p.variable("%gold%"), "20");
    // Two percent signs on both sides make the variable global; it is in the save database as soon
    // as the line has run. The quotes in name and value must arrive there unchanged.
    EXPECT_TRUE(p.run("#変数:%%it's%%\n値:x'); DROP TABLE table_flag; --"));
    EXPECT_EQ(p.saveRows("SELECT variable_name, variable_value FROM table_global_variable"),
              (std::vector<std::string>{"%%it's%%|x'); DROP TABLE table_flag; --"}));
    EXPECT_EQ(p.saveRows("SELECT count(*) FROM table_flag"), (std::vector<std::string>{"0"}));
}

TEST(VariableCommandTest, ANameWithoutDelimitersOnlyLogsAndGoesOn) {
    Played p;
    ASSERT_NE(p.field, nullptr);
    // A name needs a percent sign at both ends, and a lone "%" does not serve as both. The random
    // value shows that the name is checked for the special values too.
    for (const std::string name : {"", "%", "v", "%v", "v%"}) {
        p.game().variables.clear();
        pf::Log::clear();
        EXPECT_TRUE(p.run("#変数:" + name + "\n値:乱数:[1-6]")) << name;
        EXPECT_TRUE(p.game().variables.empty()) << name;
        EXPECT_TRUE(pf::Log::contains("#変数: names no variable: \"" + name + "\"")) << name;
    }
}

TEST(VariableCommandTest, RandomNumbersComeFromTheSharedEngineWithinTheirRangeIn64Bits) {
    struct Case {
        const char* label;
        std::string range;
        std::int64_t low;
        std::int64_t high;
    };
    // The whole range holds 2147483647 - 0 + 1 = 2147483648 numbers, one more than an int can
    // hold, so the sizes are worked out in 64 bits.
    const std::int64_t maxInt = std::numeric_limits<int>::max();
    // Reversed bounds are swapped, a single bound counts from 0, and text without brackets gives
    // 0. Bounds that are too large are clamped to the largest int, which leaves one possible
    // value.
    const std::vector<Case> cases = {
        {"dice", "[1-6]", 1, 6},
        {"reversed", "[6-1]", 1, 6},
        {"one value", "[3-3]", 3, 3},
        {"one bound", "[7]", 0, 7},
        {"no brackets", "5", 0, 0},
        {"nothing", "", 0, 0},
        {"the whole positive range", "[0-2147483647]", 0, maxInt},
        {"reversed whole range", "[2147483647-0]", 0, maxInt},
        {"beyond the range", "[99999999999-99999999999]", maxInt, maxInt},
        {"a suffix after the bracket", "[1-2]\n追記:する", 1, 2},
    };
    Played p;
    ASSERT_NE(p.field, nullptr);
    for (const Case& c : cases) {
        // The same seed draws the same number.
        pf::Random::seed(42);
        // The expected value comes from the same draw the command will make: the remainder by the
        // size of the range, plus the low bound. The engine is seeded again afterwards, and the
        // command's draw has to be the first one after that.
        const std::uint32_t draw = pf::Random::next();
        const std::int64_t expected = std::int64_t(draw % std::uint64_t(c.high - c.low + 1)) + c.low;
        pf::Random::seed(42);
        EXPECT_TRUE(p.run("#変数:%r%\n値:乱数:" + c.range)) << c.label;
        EXPECT_EQ(p.variable("%r%"), std::to_string(expected)) << c.label;
    }

    ASSERT_TRUE(p.run("#変数:%r%\n値:乱数:[6-1]"));
    std::vector<int> seen;
    // Two hundred throws are ample for both ends of 1 to 6 to turn up, so a range that is one
    // short at either side would show.
    for (int i = 0; i < 200; ++i) {
        p.start();
        seen.push_back(std::stoi(p.variable("%r%").value_or("0")));
    }
    EXPECT_EQ(*std::min_element(seen.begin(), seen.end()), 1);
    EXPECT_EQ(*std::max_element(seen.begin(), seen.end()), 6);
}

TEST(VariableCommandTest, SpecialValuesReadTheLeaderTheCharactersAndTheMap) {
    struct Case {
        const char* label;
        std::string value;
        std::optional<std::string> expected;  // nullopt: left unchanged ("old")
    };
    // Leader and first character are different people here. The worn piece 7 belongs to the
    // leader, while the look 4 is that of the first character and not the leader's 9.
    const std::vector<Case> cases = {
        {"worn piece of the leader", "装備:先頭:現在", "7"},
        {"equipment needs its mark", "装備:先頭", std::nullopt},
        {"look of the first character", "見た目:現在", "4"},
        {"look needs its mark", "見た目:", std::nullopt},
        {"image of an event", "グラフィック:6", "npc6.png"},
        {"image of the running event", "グラフィック:", "npc.png"},
        {"image of the player", "グラフィック:PLAYER", "hero.png"},
        {"an event not on the map", "グラフィック:77", std::nullopt},
        {"special values ignore the modes", "装備:現在\n追記:数値\n削除:する", "7"},
    };
    // Created without entering the field, so that event 6 and its image can be added first. The
    // entry follows below and fills in p.field.
    Played p(false);
    p.h.fixture().writeImage("npc6.png", 32, 32);
    testenv::EventRow six;
    six.no = 6, six.posX = 3, six.posY = 3, six.fileSource = "npc6.png", six.lines = {"#wait"};
    p.h.fixture().addEvent(six);
    ASSERT_NE(p.field = p.h.enter(), nullptr);
    for (const Case& c : cases) {
        // The game state is set up anew for each case, with %s% back at "old", so an unchanged
        // variable can be recognised.
        STRUCT_CURRENT_GAME_SET& game = p.game();
        STRUCT_CHARACTER_DATA first;
        first.no = 2, first.visual_equip_no = 4;
        STRUCT_CHARACTER_DATA leader;
        leader.no = 3, leader.equip_no = 7, leader.visual_equip_no = 9;
        game.characters = {first, leader};
        game.party_nos = {3};
        STRUCT_EQUIP_DATA piece;
        piece.no = 7, piece.qty = 1;
        game.equips = {piece};
        game.variables = {{"%s%", "old"}};
        pf::Log::clear();
        EXPECT_TRUE(p.run("#変数:%s%\n値:" + c.value)) << c.label;
        EXPECT_EQ(p.variable("%s%"), c.expected.value_or("old")) << c.label;
        // Both sides are truth values: the message must appear exactly when the case expects no
        // value.
        EXPECT_EQ(pf::Log::contains("the value names nothing"), !c.expected) << c.label;
    }
}

// ---- caption band ----

namespace {

// Null when no band is shown. A band that is sliding out no longer answers to this tag, although
// it is still on the field.
pf::Node* band(const Dungeon& field) { return field.getChildByTag(Dungeon::TAG_CAPTION_BAND); }

// Null if there is no band or if its child with tag 1 is no label, so callers check it before
// reading.
const pf::Label* bandLabel(const Dungeon& field) {
    const pf::Node* shown = band(field);
    return shown ? dynamic_cast<const pf::Label*>(shown->getChildByTag(1)) : nullptr;
}

}  // namespace

TEST(CaptionBandTest, TheBandSlidesInOverTheBottomBandWithItsLabelFadingInAndTheScriptGoesOnAtOnce) {
    Played p;
    ASSERT_NE(p.field, nullptr);
    p.setVariable("%name%", "Bob");
    EXPECT_TRUE(p.run("#文字列追加:Hello %name%"));
    const pf::Node* shown = band(*p.field);
    ASSERT_NE(shown, nullptr);
    // The band takes its height from the menu bar, so the expected size and label position follow
    // that layer instead of fixed numbers.
    const float height = p.field->menuBarLayer->getContentSize().height;
    EXPECT_EQ(shown->getLocalZOrder(), Dungeon::Z_CAPTION_BAND);
    EXPECT_EQ(shown->getParent(), p.field);
    EXPECT_EQ(shown->getContentSize(), pf::Size(p.field->visibleSize.width, height));
    // No time has passed yet, so the band stands one full width to the left of the screen.
    EXPECT_EQ(shown->getPosition(), pf::Vec2(-p.field->visibleSize.width, 0));
    EXPECT_EQ(shown->getColor(), pf::Color3B(0, 0, 0));
    const pf::Label* label = bandLabel(*p.field);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Hello Bob");
    EXPECT_FLOAT_EQ(label->getScale(), 0.225f);
    EXPECT_EQ(label->getAnchorPoint(), pf::Vec2(0, 1));
    EXPECT_EQ(label->getPosition(), pf::Vec2(4, height - 2));
    EXPECT_EQ(label->getTextColor(), pf::Color4B(0, 0, 0, 255));
    EXPECT_EQ(label->getOutlineColor(), pf::Color4B(255, 255, 255, 200));
    EXPECT_EQ(label->getOutlineSize(), 6);
    EXPECT_EQ(label->getOpacity(), 0);

    // The slide is over after 0.2 seconds while the label is still fading in; that takes until 0.4
    // at the latest.
    p.h.advance(0.2);
    EXPECT_EQ(shown->getPosition(), pf::Vec2(0, 0));
    EXPECT_LT(label->getOpacity(), 255);
    p.h.advance(0.2);
    EXPECT_EQ(label->getOpacity(), 255);
    EXPECT_EQ(shown->getOpacity(), 255);
}

TEST(CaptionBandTest, TheSameTextLeavesTheBandAnotherReplacesItAndAnEmptyOneRemovesIt) {
    Played p;
    ASSERT_NE(p.field, nullptr);
    ASSERT_TRUE(p.run("#文字列追加:one"));
    p.h.advance(0.5);
    const pf::Node* first = band(*p.field);
    ASSERT_NE(first, nullptr);

    EXPECT_TRUE(p.run("#文字列追加:one"));
    // The same pointer shows that the band was kept and not rebuilt with equal text.
    EXPECT_EQ(band(*p.field), first);
    EXPECT_EQ(first->getPosition(), pf::Vec2(0, 0));  // no new slide

    EXPECT_TRUE(p.run("#文字列追加:two"));
    const pf::Node* second = band(*p.field);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(bandLabel(*p.field)->getString(), "two");
    EXPECT_EQ(second->getPosition().x, -p.field->visibleSize.width);
    // Counting by drawing order also finds a band that has lost its tag, so this proves the old
    // one was taken away at once.
    int bands = 0;
    for (const pf::Node* child : p.field->getChildren()) bands += child->getLocalZOrder() == Dungeon::Z_CAPTION_BAND;
    EXPECT_EQ(bands, 1);

    EXPECT_TRUE(p.run("#文字列追加:"));
    EXPECT_EQ(band(*p.field), nullptr);
}

TEST(CaptionBandTest, RemovalSlidesTheBandOutAndAddingTheSameTextMeanwhileShowsItAgain) {
    Played p;
    ASSERT_NE(p.field, nullptr);
    EXPECT_TRUE(p.run("#文字列削除:"));  // nothing shown: only goes on

    ASSERT_TRUE(p.run("#文字列追加:one"));
    p.h.advance(0.5);
    pf::Node* leaving = band(*p.field);
    ASSERT_NE(leaving, nullptr);
    // The field lets go of the band when its slide ends. The extra hold keeps the pointer valid
    // for the checks after that, and release() below pairs with it.
    leaving->retain();
    EXPECT_TRUE(p.run("#文字列削除:"));
    EXPECT_EQ(band(*p.field), nullptr);
    // At 0.1 seconds the band is still moving and fading; by 0.3 it has left the field.
    p.h.advance(0.1);
    EXPECT_LT(leaving->getPosition().x, 0);
    EXPECT_LT(leaving->getOpacity(), 255);
    p.h.advance(0.2);
    EXPECT_EQ(leaving->getParent(), nullptr);
    leaving->release();

    ASSERT_TRUE(p.run("#文字列追加:two"));
    p.h.advance(0.5);
    ASSERT_TRUE(p.run("#文字列削除:"));
    // The leaving band carries the same text, but it must not count as shown, or the new request
    // would be ignored and nothing would remain. The half second after it lets the old band finish
    // leaving without taking the new one along.
    EXPECT_TRUE(p.run("#文字列追加:two"));
    p.h.advance(0.5);
    ASSERT_NE(bandLabel(*p.field), nullptr);
    EXPECT_EQ(bandLabel(*p.field)->getString(), "two");
    EXPECT_EQ(band(*p.field)->getPosition(), pf::Vec2(0, 0));
}
