// The sample forest and the hunter who sends the player there, played from the sample rows on
// the field: each script runs to its end by taps, every line of it is taken (branches not
// chosen aside) and leaves the running game as the story says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "data/Flags.h"
#include "data/GC.h"
#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Node.h"
#include "platform/graphics/Label.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TestEnv.h"

namespace {

using Lines = std::vector<std::string>;

// Where playToTheEnd taps while no "是" is on screen.
constexpr pf::Vec2 kMessagePoint{160, 300};

// The first visible label showing the text, depth first; null when none does.
const pf::Label* findLabel(const pf::Node* node, const std::string& text) {
    // A hidden node hides its whole subtree, so a label left in a closed dialog isn't found. Null
    // is accepted because playToTheEnd passes the running field even when there is none.
    if (!node || !node->isVisible()) return nullptr;
    // The whole string must match; a message that merely contains the text is passed over.
    if (const auto* label = dynamic_cast<const pf::Label*>(node); label && label->getString() == text) return label;
    for (const pf::Node* child : node->getChildren()) {
        if (const pf::Label* found = findLabel(child, text)) return found;
    }
    return nullptr;
}

// Reads from the source tree, not from the built package; a file that can't be opened gives an
// empty string.
std::string sampleRows(const std::string& file) {
    std::ifstream in(testenv::sourceDir() + "/content/sql/" + file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The forest (or the village) with the sample game's settings, party, items and the forest rows.
struct Forest {
    testenv::ScriptHarness h;

    // Lays out files, rows and the saved game only; the field is opened by enter(), so a test can
    // still change the game between the two.
    explicit Forest(const std::string& map, int x, int y) {
        testenv::FieldFixture& f = h.fixture();
        f.copySampleMaps();
        // The system's sounds and sheets, so that nothing the scripts meet is missing.
        std::filesystem::copy(testenv::sourceDir() + "/content/package/SYSTEM", f.content().packageDir() + "SYSTEM",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        for (const char* sheet : {"hero.png", "mage.png", "warrior.png", "hermit.png", "bandit.png", "fairy.png",
                                  "traveler.png", "crystal.png", "chest.png", "chest_open.png", "gem.png", "herb.png",
                                  "letter.png", "sparkle_anim_16_16_6_0.1_1.png"}) {
            f.copySampleFile(std::string("image/") + sheet);
        }
        f.copySampleFile("sound/bgm/forest.ogg");
        f.addMap(testenv::mapRow("village", 1, "village.tmx"));
        for (const char* rows : {"020_settings.sql", "table_character.sql", "table_item.sql", "table_equip.sql",
                                 "table_skill.sql", "030_game_rows.sql", "wardrobe.sql", "table_achievement.sql",
                                 "forest.sql"}) {
            f.addRows(sampleRows(rows));
        }
        STRUCT_CHARACTER_DATA hero;
        hero.no = 1, hero.max_hp = hero.current_hp = 100, hero.atk = 12, hero.def = 8;
        STRUCT_CHARACTER_DATA mage;
        mage.no = 2, mage.max_hp = mage.current_hp = 70, mage.atk = 16, mage.def = 5;
        f.game().characters = {hero, mage};
        // The hunter's and forest's scripts start from this order; the first arrival is checked to
        // have turned it into {2, 1}.
        f.game().party_nos = {1, 2};
        f.game().map_type = "dungeon";
        f.game().map_name = map;
        f.game().map_pos_x = x, f.game().map_pos_y = y;
    }
    // Content is installed before the configuration is initialised, and both come before the field
    // is entered.
    Dungeon* enter() {
        h.fixture().installContent();
        GC::initConfig();
        return h.enter();
    }
    STRUCT_CURRENT_GAME_SET& game() { return h.fixture().game(); }
    // Taps through messages, waits and dialogs (answering yes) until the script has ended;
    // false past the limit.
    bool playToTheEnd(int taps = 60) {
        // Sixty rounds of 0.5 allow a script 30 units of advanced time in all. Time moves before
        // the field is looked at, so the previous tap has had its effect.
        for (int i = 0; i < taps; ++i) {
            h.advance(0.5);
            // Asked for anew each round rather than kept, and having no running field doesn't
            // count as the script's end.
            Dungeon* field = Dungeon::getRunning();
            // Tested before tapping, so a script that has ended gets no further tap that might
            // start something else.
            if (field && !field->isEventRunning) return true;
            if (const pf::Label* yes = findLabel(field, "是")) {
                // Taps the middle of the label: for one of 20 by 10 that is (10, 5) in its own
                // space, converted to world space so that the dialog's place doesn't matter.
                const pf::Size size = yes->getContentSize();
                h.tap(yes->convertToWorldSpace({size.width / 2, size.height / 2}));
            } else {
                h.tap(kMessagePoint);
            }
        }
        return false;
    }
    // The line indexes of the row that the dispatcher was offered.
    std::set<int> takenLines(int row) const {
        std::set<int> taken;
        for (const testenv::TracedLine& line : h.trace()) {
            // The trace can hold lines of other rows too; the set also folds a line offered
            // several times into one.
            if (line.row == row) taken.insert(line.lineIndex);
        }
        return taken;
    }
};

// The non-empty script columns of a row, by line index.
std::set<int> scriptLines(int row) {
    std::set<int> lines;
    // The expected lines come from the built database, while Forest plays the rows of the source
    // tree, so the package must be built from the same rows for the two to agree.
    const std::string database = testenv::binaryDir() + "/package/main";
    for (int column = 1; column <= 30; ++column) {
        const Lines text = testenv::ContentFixture::queryRows(
            database, "SELECT ifnull(event" + std::to_string(column) + ", '') FROM table_event WHERE no = " +
                          std::to_string(row));
        if (!text.empty() && !text.front().empty()) lines.insert(column - 1);
    }
    return lines;
}

// One script played on its own: where the player stands, which row is started, and what must hold
// afterwards. An empty before or check is skipped.
struct Play {
    const char* name;
    std::string map;
    int x, y;
    int row;
    // Zero-based line indexes, as in the trace. Since playToTheEnd answers yes, these are lines
    // that such a run doesn't reach; {5, 6} means the columns event6 and event7.
    std::set<int> branchesNotTaken;
    std::function<void(Forest&)> before;  // after the entry, before the row starts
    std::function<void(Forest&)> check;
};

// The script's lines taken are its non-empty lines but the branches not chosen (the empty line
// that ends it aside).
void expectEveryLineTaken(Forest& forest, const Play& play) {
    const std::set<int> lines = scriptLines(play.row);
    std::set<int> expected, taken;
    for (int line : lines) {
        // Unchosen branches are removed from the expected lines only, so running one of them fails
        // the comparison just as skipping a needed line does.
        if (!play.branchesNotTaken.count(line)) expected.insert(line);
    }
    for (int line : forest.takenLines(play.row)) {
        // Drops indexes without text, such as the empty line at which the script ends.
        if (lines.count(line)) taken.insert(line);
    }
    EXPECT_EQ(taken, expected) << play.name;
}

// The test draws nothing, so the achievement's banner finds no frame to keep as its picture.
bool isAboutTheMissingRenderer(const std::string& logged) {
    return logged.find("no renderer") != std::string::npos || logged.find("(no capture)") != std::string::npos;
}

// "1" is also the value the checks compare flags with.
void setFlag(const char* name) { CF::setFlag(name, "1"); }

}  // namespace

// Each play gets a Forest of its own and goes through the same steps: enter, prepare, clear the
// records, start the row, tap to its end, then compare lines, log and game. An ASSERT that fails
// in the loop ends the whole test, so later plays are not run.
TEST(SampleForest, EveryScriptRunsToItsEndAndLeavesTheGameAsTheStorySays) {
    const std::vector<Play> plays = {
        {"the hunter asks for the bandit", "village", 13, 3, 5102, {}, nullptr, [](Forest& f) {
             EXPECT_EQ(CF::getFlag("猎人任务"), "1");
             EXPECT_EQ(f.game().map_menus[4].first, GC::MenuType::MENU);
         }},
        {"the hunter rewards the player", "village", 13, 3, 5103, {},
         [](Forest&) {
             // These are the flags that the hunter's request and the beaten bandit are checked to
             // leave, so this play starts where those two end.
             setFlag("猎人任务");
             setFlag("盗贼");
         },
         [](Forest& f) {
             EXPECT_EQ(f.game().extra_level, 1);
             EXPECT_FLOAT_EQ(f.game().security_point_max, 150);
             EXPECT_FLOAT_EQ(f.game().security_point, 30);
             EXPECT_TRUE(f.game().is_visible_security_gauge);
             EXPECT_EQ(CF::getFlag("猎人报酬"), "1");
         }},
        {"the first arrival", "forest", 10, 13, 5001, {}, nullptr, [](Forest& f) {
             EXPECT_TRUE(f.game().is_no_warp);
             EXPECT_EQ(f.game().party_nos, (std::vector<int>{2, 1}));
             EXPECT_EQ(CF::getFlag("森林"), "1");
         }},
        {"the bandit beaten", "forest", 10, 4, 5002, {11, 12, 13, 14}, nullptr, [](Forest& f) {
             EXPECT_EQ(CF::getFlag("盗贼"), "1");
             EXPECT_EQ(CF::getVariable("%盗贼次数%"), "1");
             EXPECT_FALSE(f.game().is_no_warp);
             // The size is asserted because the next line reads the first timer; a failure leaves
             // only this check, not the loop.
             ASSERT_EQ(f.game().timers.size(), 1u);
             EXPECT_EQ(f.game().timers[0].order_text, "#敵復活:");
             // Here the fight's script has to bring the chest onto the field; the chest's own play
             // loads the after_bandit group by hand instead.
             EXPECT_NE(f.h.event(5004), nullptr) << "his chest";
             EXPECT_FALSE(f.h.event(5002)->isVisible()) << "beaten";
         }},
        {"the bandit's chest", "forest", 16, 7, 5004, {},
         [](Forest& f) { f.h.field()->doEventLoad("#イベントロード:after_bandit"); },
         [](Forest& f) {
             EXPECT_FLOAT_EQ(f.game().money_up_rate, 1.5f);
             EXPECT_EQ(CF::getFlag("森林宝箱"), "1");
         }},
        {"the hermit", "forest", 5, 9, 5003, {}, nullptr, [](Forest& f) {
             EXPECT_NE(std::find(f.game().skills.begin(), f.game().skills.end(), 2), f.game().skills.end());
         }},
        {"the crystal's save", "forest", 12, 12, 5005, {5, 6}, nullptr, [](Forest& f) {
             EXPECT_FALSE(f.h.field()->isEventRunning);
         }},
        {"the spring", "forest", 5, 6, 5008, {}, nullptr, [](Forest& f) {
             EXPECT_EQ(f.h.field()->getSheetAnimation("spring"), nullptr);
         }},
        {"the forest spirit", "forest", 15, 6, 5009, {}, nullptr,
         [](Forest&) { EXPECT_FALSE(CF::isAlreadyAchievement(5)) << "taken back"; }},
        {"the letter on the stump", "forest", 13, 7, 5010, {}, nullptr, [](Forest& f) {
             EXPECT_FALSE(f.h.event(5010)->isVisible());
         }},
        {"the woodcutter", "forest", 15, 3, 5011, {}, nullptr, nullptr},
        {"the angler", "forest", 5, 8, 5012, {}, nullptr, [](Forest& f) {
             // The first event button now holds 5013, the row that the fishing play starts
             // directly.
             EXPECT_EQ(f.game().event_button_nos[0], 5013);
             EXPECT_EQ(f.game().map_menus[3].first, GC::MenuType::EVENT_FIRST);
         }},
        {"the fishing", "forest", 5, 8, 5013, {}, nullptr, [](Forest& f) {
             EXPECT_FALSE(f.h.field()->isEventRunning);
         }},
    };
    for (const Play& play : plays) {
        SCOPED_TRACE(play.name);
        Forest forest(play.map, play.x, play.y);
        ASSERT_NE(forest.enter(), nullptr);
        // Lets whatever the entry sets going run before the play prepares its state.
        forest.h.advance(2);
        if (play.before) play.before(forest);
        // Trace and log are cleared after the entry and the preparation, which may fill them too,
        // and before the start, so both hold only what the row itself did.
        forest.h.clearTrace();
        pf::Log::clear();
        forest.h.start(play.row);
        // The comparisons below make sense only for a finished script, so reaching the tap limit
        // stops the test.
        ASSERT_TRUE(forest.playToTheEnd());
        expectEveryLineTaken(forest, play);
        for (const std::string& logged : pf::Log::lines()) {
            if (!isAboutTheMissingRenderer(logged)) ADD_FAILURE() << "logged: " << logged;
        }
        if (play.check) play.check(forest);
    }
}
