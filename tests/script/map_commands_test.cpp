// The map commands on a field of two maps: the destination written into the running game, the
// cover and the scene change on the virtual clock, the start delay during an entry fade, the
// lines that only go on, the saved place, the ban on escaping, warps and the nearest facility.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "platform/core/Ref.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/MenuFieldFixture.h"

using testenv::MenuFieldFixture;
using Lines = std::vector<std::string>;
using Rows = std::vector<std::string>;

namespace {

// What f.dispatched holds after a handler let the script go on by exactly one line; an empty list
// means the script still waits.
const Lines kNext{MenuFieldFixture::kWindowScriptNextLine};

pf::Vec2 tile(const CEvent& event) { return {float(event.tilePos.x), float(event.tilePos.y)}; }

// Each test starts on the map "field" at tile (2, 3) with direction 2 and has a second map,
// "cave", to go to. The member `field` is the field the handlers run on. It does not follow a
// scene change by itself: settleOnNewField() has to move it.
struct MapCommands : ::testing::Test {
    MenuFieldFixture f;
    Dungeon* field = nullptr;

    void SetUp() override {
        f.writeMap("cave.tmx", 12, 12, {testenv::filledLayer("bg", 12, 12, 2)});
        testenv::MapRow cave;
        cave.mapName = "cave", cave.no = 2, cave.mapFile = "cave.tmx";
        f.addMap(cave);
        f.addWindowScript();
        f.writeEffect("door.ogg");
        // The start place is written into the running game before enter(), which builds the field
        // the tests begin on.
        f.game().map_type = "dungeon";
        f.game().map_name = "field";
        f.game().map_pos_x = 2;
        f.game().map_pos_y = 3;
        f.game().map_direction = 2;
        field = f.enter();
        ASSERT_NE(field, nullptr);
    }
    // Passes `field` along, so after a scene change the command runs on whichever field the test
    // holds at that moment.
    void run(void (Dungeon::*handler)(const std::string&), const std::string& line) {
        f.runInScript(handler, line, field);
    }
    // The cover is recognised by its z order among the field's children. Null means that no map
    // change has put one up.
    pf::Node* cover() const {
        for (pf::Node* child : field->getChildren()) {
            if (child->getLocalZOrder() == Dungeon::Z_MAP_CHANGE_COVER) return child;
        }
        return nullptr;
    }
    // 0.01-second updates until the running field is another than `from`; -1 past the limit.
    int updatesUntilNewField(const Dungeon* from, int limit = 500) {
        for (int n = 0; n <= limit; ++n) {
            // The running field can be null between two scenes, so null does not count as the new
            // field. The check comes before the step, and the result is therefore the number of
            // updates already made, 0 if the change is done.
            if (Dungeon* now = Dungeon::getRunning(); now && now != from) return n;
            f.step();
        }
        return -1;
    }
    // Updates until the scene change is asked for; -1 past the limit.
    int updatesUntilChangeAsked(int limit = 500) {
        for (int n = 0; n <= limit; ++n) {
            if (pf::Director::instance().isTransitioning()) return n;
            f.step();
        }
        return -1;
    }
    // The field that entered last, past its start delay (the fixture's own stepper knows only
    // the first field).
    void settleOnNewField() {
        field = Dungeon::getRunning();
        ASSERT_NE(field, nullptr);
        // The limit keeps a field that never ends its start delay from hanging the test; the
        // assertion after the loop then reports it.
        for (int n = 0; field->isTouchBlocked && n < 500; ++n) f.step();
        ASSERT_FALSE(field->isTouchBlocked);
    }
    // The warp rows of the player's database as "name|nearest", sorted by name so that the order
    // of insertion does not matter.
    Rows warps() const {
        return testenv::ContentFixture::queryRows(f.content().saveDbPath(),
                                                  "SELECT map_name, is_nearest FROM table_warp ORDER BY map_name");
    }
};

}  // namespace

TEST_F(MapCommands, TheDestinationIsWrittenAndTheCoverFadesBeforeTheNewScene) {
    // Holds the old field past its scene. Were it freed, the new field could get the same address
    // and the comparison with `from` would never see a change.
    const pf::RefPtr<Dungeon> old(field);
    run(&Dungeon::runEventMapChange,
        "#マップ移動:cave\nx:7\ny:8\n移動前向き:上\n移動後向き:右\n効果音:door.ogg\n時間:2\n色:[20,40,60]\n透明:200");
    EXPECT_EQ(f.takePlayedSounds(), Lines{"door.ogg"});
    EXPECT_EQ(f.game().map_type, "dungeon");
    EXPECT_EQ(f.game().map_name, "cave");
    EXPECT_EQ(f.game().map_pos_x, 7);
    EXPECT_EQ(f.game().map_pos_y, 8);
    // The two facings go to different places: 移動後向き, 右, is stored as 3 for the arrival, while
    // 移動前向き, 上, turns the player still standing on the old map to 1.
    EXPECT_EQ(f.game().map_direction, 3);
    EXPECT_EQ(field->player->direction, 1) << "turned before leaving";
    EXPECT_FLOAT_EQ(f.game().scene_fade_time, 2);
    EXPECT_FALSE(field->isScheduled(Dungeon::kTickKey)) << "nothing walks any more";
    EXPECT_TRUE(f.dispatched.empty()) << "the script never goes on";

    pf::Node* layer = cover();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getColor(), (pf::Color3B{20, 40, 60}));
    EXPECT_EQ(layer->getOpacity(), 0);
    EXPECT_EQ(layer->getContentSize(), field->visibleSize);
    f.step(50);
    // 0.5 s into a cover fade of 1 s towards opacity 200 gives about 100.
    EXPECT_NEAR(layer->getOpacity(), 100, 3) << "halfway through a fade of half the new time";
    const int asked = updatesUntilChangeAsked();
    // Counted from the 50 updates already made: 50 + 51 is 1.01 s after the command.
    EXPECT_NEAR(asked, 51, 2) << "one second and a hundredth";
    EXPECT_EQ(layer->getOpacity(), 200);
    const pf::Transition& change = pf::Director::instance().lastTransition();
    EXPECT_EQ(change.kind, pf::TransitionKind::Fade);
    // The time of 2 is split in halves, one second for the cover and one for the transition.
    EXPECT_FLOAT_EQ(change.duration, 1);
    EXPECT_EQ(change.color, (pf::Color3B{20, 40, 60}));

    ASSERT_GE(updatesUntilNewField(old.get()), 0);
    Dungeon* cave = Dungeon::getRunning();
    ASSERT_NE(cave, nullptr);
    EXPECT_EQ(tile(*cave->player), pf::Vec2(7, 8));
    EXPECT_EQ(cave->player->direction, 3);
    EXPECT_TRUE(f.dispatched.empty());
}

TEST_F(MapCommands, TheEffectNamesTheTransitionAndNoOpacitySkipsTheFade) {
    struct Case {
        std::string effect;
        pf::TransitionKind kind;
    };
    // The first three names each pick a tile transition. 渦巻き ends in the plain fade, the same one
    // a line without "効果:" gets in the test above.
    const std::vector<Case> cases = {
        {"タイルフェードランダム", pf::TransitionKind::TurnOffTiles},
        {"タイルフェード上げ", pf::TransitionKind::FadeTilesUp},
        {"タイルフェード下げ", pf::TransitionKind::FadeTilesDown},
        {"渦巻き", pf::TransitionKind::Fade},
    };
    for (const Case& c : cases) {
        // Taken anew in each round. From the second round on the move leads from the cave to the
        // cave, so only the pointer tells the new field from the old.
        const pf::RefPtr<Dungeon> old(field);
        run(&Dungeon::runEventMapChange, "#マップ移動:cave\nx:1\ny:1\n透明:0\n効果:" + c.effect);
        EXPECT_LE(updatesUntilChangeAsked(), 2) << c.effect << ": straight to the change";
        EXPECT_EQ(cover()->getOpacity(), 0) << c.effect;
        EXPECT_EQ(pf::Director::instance().lastTransition().kind, c.kind) << c.effect;
        // The line has no "時間:", so the time is 1 and the transition gets half of it.
        EXPECT_FLOAT_EQ(pf::Director::instance().lastTransition().duration, 0.5f) << c.effect << ": the default time";
        ASSERT_GE(updatesUntilNewField(old.get()), 0) << c.effect;
        settleOnNewField();
    }
}

TEST_F(MapCommands, DuringTheEntryFadeTheCoverWaitsHalfThatFadeAndATenth) {
    const pf::RefPtr<Dungeon> old(field);
    // A time of 3 on the first move makes the reset visible: the new field has to put
    // scene_fade_time back to 1 before the second command reads it.
    run(&Dungeon::runEventMapChange, "#マップ移動:cave\nx:1\ny:1\n時間:3");
    ASSERT_GE(updatesUntilNewField(old.get()), 0);
    field = Dungeon::getRunning();
    ASSERT_TRUE(field->isTouchBlocked) << "the new field still fades in";
    EXPECT_FLOAT_EQ(f.game().scene_fade_time, 1) << "the field's start set it back";

    run(&Dungeon::runEventMapChange, "#マップ移動:field\nx:2\ny:2\n時間:2");
    pf::Node* layer = cover();
    ASSERT_NE(layer, nullptr);
    int updates = 0;
    while (layer->getOpacity() == 0 && updates < 200) {
        f.step();
        ++updates;
    }
    // Half of 1 s and a tenth make 0.6 s, then one update lifts the opacity off 0. A delay taken
    // from the 3 or the 2 in the lines would be 1.6 s or 1.1 s.
    EXPECT_NEAR(updates, 61, 2) << "0.6 s before the cover starts";
}

TEST_F(MapCommands, LinesWithoutADestinationOnlyGoOn) {
    // A copy of the whole game state. A refused line must not leave a part of its destination
    // behind, such as the map name without the tile.
    const STRUCT_CURRENT_GAME_SET before = f.game();
    // The first line lacks "y:", the second lacks "x:", and the third asks to return although no
    // place was saved.
    for (const std::string line : {"#マップ移動:cave\nx:3", "#マップ移動:cave\ny:3", "#マップ移動:RETURN"}) {
        run(&Dungeon::runEventMapChange, line);
        EXPECT_EQ(f.dispatched, kNext) << line;
        EXPECT_EQ(cover(), nullptr) << line;
        // The field's tick goes on, where an accepted move unschedules it.
        EXPECT_TRUE(field->isScheduled(Dungeon::kTickKey)) << line;
        EXPECT_EQ(f.game(), before) << line;
    }
}

TEST_F(MapCommands, PlayerCoordinatesKeepTheTileAndLettersReadAsZero) {
    // PLAYER stands for the player's present tile, x 2 of the start place, and 北 holds no digits,
    // so it reads as 0.
    run(&Dungeon::runEventMapChange, "#マップ移動:cave\nx:PLAYER\ny:北");
    EXPECT_EQ(f.game().map_pos_x, 2);
    EXPECT_EQ(f.game().map_pos_y, 0);
    EXPECT_EQ(f.game().map_direction, field->player->direction) << "the facing when the command ran";
}

TEST_F(MapCommands, ReturnGoesBackToTheSavedPlace) {
    run(&Dungeon::runEventQuickTmpLocation, "#位置保存:");
    EXPECT_EQ(f.dispatched, kNext);
    EXPECT_EQ(f.game().tmp_map_type, "dungeon");
    EXPECT_EQ(f.game().tmp_map_name, "field");
    EXPECT_EQ(f.game().tmp_map_pos_x, 2);
    EXPECT_EQ(f.game().tmp_map_pos_y, 3);

    const pf::RefPtr<Dungeon> old(field);
    run(&Dungeon::runEventMapChange, "#マップ移動:cave\nx:5\ny:5\n移動後向き:上");
    ASSERT_GE(updatesUntilNewField(old.get()), 0);
    settleOnNewField();
    EXPECT_EQ(f.game().map_name, "cave");

    const pf::RefPtr<Dungeon> cave(field);
    run(&Dungeon::runEventMapChange, "#マップ移動:RETURN");
    EXPECT_EQ(f.game().map_name, "field");
    EXPECT_EQ(f.game().map_pos_x, 2);
    EXPECT_EQ(f.game().map_pos_y, 3);
    // Only the map and the tile come from the saved place. The facing was 2 when it was saved, but
    // the line has no "移動後向き:", so the player's present facing, 1 from the arrival in the cave, is
    // written.
    EXPECT_EQ(f.game().map_direction, 1) << "as the player faced in the cave";
    ASSERT_GE(updatesUntilNewField(cave.get()), 0);
    EXPECT_EQ(tile(*Dungeon::getRunning()->player), pf::Vec2(2, 3));
}

TEST_F(MapCommands, AMapTheContentLacksStillGetsItsScene) {
    const pf::RefPtr<Dungeon> old(field);
    run(&Dungeon::runEventMapChange, "#マップ移動:nowhere\nx:1\ny:1");
    ASSERT_GE(updatesUntilNewField(old.get()), 0) << "the map loader's failure path builds the scene";
    EXPECT_EQ(f.game().map_name, "nowhere");
    // One more second of updates has to pass over the field whose map the content lacks.
    f.step(100);
    EXPECT_NE(Dungeon::getRunning(), nullptr);
}

TEST_F(MapCommands, NoEscapeIsSetClearedOrKept) {
    struct Case {
        std::string value;
        bool before;
        bool after;
    };
    // Only する sets the ban. しない lifts it, and so does はい, although it means yes. An empty value is
    // tried from both states, since it has to keep either.
    for (const Case& c : {Case{"する", false, true}, Case{"しない", true, false}, Case{"はい", true, false},
                          Case{"", true, true}, Case{"", false, false}}) {
        f.game().is_no_warp = c.before;
        run(&Dungeon::runEventNoEscape, "#脱出禁止:" + c.value);
        EXPECT_EQ(f.game().is_no_warp, c.after) << "\"" << c.value << "\"";
        EXPECT_EQ(f.dispatched, kNext);
    }
}

TEST_F(MapCommands, WarpsAndTheNearestFacilityReachThePlayerDatabase) {
    // One script line carries two blocks, each opening with the keyword. Both are written, yet the
    // script goes on once.
    run(&Dungeon::runEventWarpSet, "#ワープ設定:登録\nマップ名:cave\n#ワープ設定:登録\nマップ名:field");
    EXPECT_EQ(warps(), (Rows{"cave|0", "field|0"}));
    EXPECT_EQ(f.dispatched, kNext) << "once for the line";
    // Three blocks: the delete takes the cave out, the registration with an empty name adds no
    // row, and 消す is no action the command knows, so "field" stays.
    run(&Dungeon::runEventWarpSet, "#ワープ設定:削除\nマップ名:cave\n#ワープ設定:登録\nマップ名:\n#ワープ設定:消す\nマップ名:field");
    EXPECT_EQ(warps(), Rows{"field|0"});
    // A facility not yet in the table gets a row of its own with the nearest flag set. The empty
    // name afterwards neither adds a row nor clears that flag.
    run(&Dungeon::runEventNearestFacility, "#最寄り施設:inn");
    EXPECT_EQ(warps(), (Rows{"field|0", "inn|1"}));
    run(&Dungeon::runEventNearestFacility, "#最寄り施設:");
    EXPECT_EQ(warps(), (Rows{"field|0", "inn|1"}));
    EXPECT_EQ(f.dispatched, kNext);
}
