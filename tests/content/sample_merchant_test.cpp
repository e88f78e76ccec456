// The sample village's travelling merchant and stone circle, played from the sample rows and
// drawn headless: the bag icon entering the empty menu bar (menu_entrance.png), the security
// gauge counting over the field (security_gauge.png) and the bar once he is done
// (merchant_gifts.png); then the stone circle's warp and map change.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/GC.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/graphics/Image.h"
#include "tests/platform/DrawingFixture.h"
#include "tests/support/ScriptHarness.h"
#include "tests/support/TestEnv.h"

namespace {

using fixtures::anyNear;
using fixtures::sceneBox;

using Lines = std::vector<std::string>;

constexpr pf::Vec2 kFieldPoint{160, 300};
constexpr int kMerchant = 181;
constexpr int kStoneCircle = 182;

// A file that cannot be opened gives an empty string here, not an error, so a misspelt name shows
// up only later, as rows the village lacks.
std::string sampleRows(const std::string& file) {
    std::ifstream in(testenv::sourceDir() + "/content/sql/" + file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The village with the sample game's settings, characters, items, equipment and the merchant.
struct Village {
    // The constructor only gathers files, rows and game state; enter() installs them and opens the
    // field. A test that needs further rows or another starting state has to add them between the
    // two. The field pointer stays null until enter() has run.
    testenv::ScriptHarness h;
    Dungeon* field = nullptr;

    Village() {
        testenv::FieldFixture& f = h.fixture();
        f.copySampleMaps();
        // Images are copied one by one, so a sheet that the sample rows newly refer to has to be
        // added here as well.
        for (const char* sheet : {"hero.png", "mage.png", "elder.png", "crystal.png"})
            f.copySampleFile(std::string("image/") + sheet);
        f.copySampleFile("SYSTEM/image/security_gauge.png");
        testenv::MapRow village;
        village.mapName = "village", village.no = 2, village.mapFile = "village.tmx";
        f.addMap(village);
        for (const char* rows : {"020_settings.sql", "table_character.sql", "table_item.sql", "table_equip.sql",
                                 "030_game_rows.sql", "menus_inventory.sql"}) {
            f.addRows(sampleRows(rows));
        }
        // The hero is written straight into the game state as the whole character list and the
        // whole party. The merchant's script can then be seen to add the second member: the party
        // goes from {1} here to {1, 2} at the end of the first test.
        STRUCT_CHARACTER_DATA hero;
        hero.no = 1, hero.max_hp = hero.current_hp = 100;
        f.game().characters = {hero};
        f.game().party_nos = {1};
        f.game().map_type = "dungeon";
        f.game().map_name = "village";
        // The player starts on tile (12, 7). The stone circle test later finds the player on (1,
        // 7) of another field, which is the same row.
        f.game().map_pos_x = 12, f.game().map_pos_y = 7;
    }
    // The content is installed before the field is entered, so the rows gathered by the
    // constructor are in place when the map opens. The field is both stored and returned, which
    // lets a test check it for null in the same statement.
    Dungeon* enter() {
        h.fixture().installContent();
        GC::initConfig();
        return field = h.enter();
    }
    // Taps the field until a line starting with the text has been dispatched.
    bool tapUntil(const std::string& text) {
        // The trace is read before each tap, so a line that has already been dispatched costs no
        // tap. With half a second after each tap, the loop gives up after five seconds of game
        // time. The whole trace is searched, so a line from earlier in the script counts too.
        for (int taps = 0; taps < 10; ++taps) {
            for (const testenv::TracedLine& line : h.trace()) {
                // Searching backwards from position 0 can only match at the start, which makes
                // this a prefix test: "#フラグ:商人" finds the line whatever follows it.
                if (line.text.rfind(text, 0) == 0) return true;
            }
            h.tap(kFieldPoint);
            h.advance(0.5);
        }
        return false;
    }
};

}  // namespace

TEST(SampleMerchant, FillsTheMenuBarAndShowsTheSaferVillage) {
    fixtures::GameDrawing drawing;
    ASSERT_TRUE(drawing.ready()) << "no headless OpenGL ES 2 context: " << drawing.error;
    {
        Village v;
        drawing.attach();
        ASSERT_NE(v.enter(), nullptr);
        Dungeon* field = v.field;
        v.h.advance(2);  // the map name fades in
        v.h.start(kMerchant);
        // The wait goes by the dispatched line and not by a fixed time, so that the 0.8 seconds
        // after it are counted from the start of the icon's entrance.
        ASSERT_TRUE(v.tapUntil("#メニュー設定:登録"));
        v.h.advance(0.8);  // the bag is halfway down into slot 1
        const pf::Image entering = drawing.capture("menu_entrance.png");
        // The moving icon is a child of the field itself and is found by tag 1, the same number as
        // its key in map_menus below.
        const pf::Node* bag = field->getChildByTag(1);
        ASSERT_NE(bag, nullptr);
        EXPECT_EQ(bag->getLocalZOrder(), Dungeon::Z_MENU_ENTRANCE);
        EXPECT_GT(bag->getScale(), 1.1f) << "still larger than in the bar";
        EXPECT_TRUE(anyNear(entering, sceneBox(bag), {255, 255, 255, 255}, 120)) << "the icon's light pixels";

        // The life display and the equipment slot follow; then the gauge waits for a tap.
        v.h.advance(6);
        const pf::Node* gauge = field->getChildByTag(Dungeon::TAG_SECURITY_GAUGE_MENU);
        ASSERT_NE(gauge, nullptr);
        v.h.advance(1);
        const pf::Image counted = drawing.capture("security_gauge.png");
        const pf::Rect top = sceneBox(field->topBarLayer);
        // The box is 120 wide and 40 high, flush with the band's right end and directly below its
        // lower edge. If the band ended at x 320 and began at y 440, the box would span x 200 to
        // 320 and y 400 to 440.
        const pf::Rect below(top.maxX() - 120, top.origin.y - 40, 120, 40);
        EXPECT_TRUE(anyNear(counted, below, {255, 255, 255, 255}, 40)) << "the gauge's frame and figures under the band";
        v.h.tap(kFieldPoint);
        // Seeing the flag line in the trace means that it was dispatched, not that the script is
        // over. The two taps and the second after it let the event finish before the state is
        // compared.
        ASSERT_TRUE(v.tapUntil("#フラグ:商人"));
        v.h.tap(kFieldPoint);
        v.h.tap(kFieldPoint);
        v.h.advance(1);
        drawing.capture("merchant_gifts.png");

        STRUCT_CURRENT_GAME_SET& game = v.h.fixture().game();
        EXPECT_EQ(game.map_menus[1].first, GC::MenuType::ITEM);
        EXPECT_EQ(game.map_menus[2].first, GC::MenuType::HP);
        // The whole slot value is compared, so the type, the boolean and the "NEW" text must all
        // match.
        EXPECT_EQ(game.map_menus[5], (STRUCT_CURRENT_GAME_SET::MapMenu::mapped_type{GC::MenuType::EQUIP, {true, "NEW"}}));
        EXPECT_EQ(field->lifeMenuSlot, 2);
        EXPECT_EQ(game.money, 150);
        EXPECT_EQ(game.party_nos, (std::vector<int>{1, 2}));
        // Only the follower's sheet is listed here, while partyEvents counts both members.
        EXPECT_EQ(game.map_party_file_paths, Lines{"mage.png"});
        EXPECT_EQ(field->partyEvents.size(), 2u);
        EXPECT_FLOAT_EQ(game.security_point, 10);
        EXPECT_EQ(game.characters.front().equip_no, 4);
        EXPECT_EQ(game.items.size(), 2u);
        EXPECT_EQ(field->getChildByTag(Dungeon::TAG_SECURITY_GAUGE_MENU), nullptr);
        EXPECT_FALSE(field->isEventRunning);
    }
}

TEST(SampleMerchant, TheStoneCircleRegistersTheWarpAndCarriesThePlayerWest) {
    Village v;
    ASSERT_NE(v.enter(), nullptr);
    // The old field's address is kept only to tell the two fields apart; after the map change it
    // is compared and not read through.
    Dungeon* from = v.field;
    v.h.start(kStoneCircle);
    // The warp is read from the save database right after the start, before any time has passed,
    // so the script must register it ahead of the map change.
    const Lines warps = testenv::ContentFixture::queryRows(v.h.fixture().content().saveDbPath(),
                                                           "SELECT map_name FROM table_warp");
    EXPECT_EQ(warps, Lines{"village"});
    EXPECT_EQ(pf::Director::instance().lastTransition().kind, pf::TransitionKind::None) << "the cover first";
    // The change comes in steps: no transition at the start, the tile transition under way after
    // 0.7 seconds, and the new field running one second later. Asking for the running field
    // earlier could still give the old one.
    v.h.advance(0.7);
    EXPECT_EQ(pf::Director::instance().lastTransition().kind, pf::TransitionKind::TurnOffTiles);
    v.h.advance(1);
    Dungeon* west = Dungeon::getRunning();
    ASSERT_NE(west, nullptr);
    EXPECT_NE(west, from);
    EXPECT_EQ(west->player->tilePos.x, 1);
    EXPECT_EQ(west->player->tilePos.y, 7);
    EXPECT_EQ(west->player->direction, 3);
}
