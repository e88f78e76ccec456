// Terrain records from the "footsteps" property of the tile ahead, and the footsteps they play:
// which arrivals sound, which file, who waits and plays quieter, and what scripts change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/audio/SoundEffects.h"
#include "platform/services/Log.h"
#include "tests/field/WalkField.h"
#include "toolkit/AudioManager.h"

using walk::tileOf;
using walk::WalkField;

namespace {

using Lines = std::vector<std::string>;

struct Played {
    std::string path;
    int id = -1;
    float volume = 0;  // when it started
};

// Filters the log for sounds that started. A footstep still waiting for its delay, or one whose
// file is missing, leaves nothing here.
std::vector<Played> played() {
    std::vector<Played> found;
    for (const pf::SoundEffects::LogEntry& entry : pf::SoundEffects::instance().log()) {
        if (entry.event == pf::SoundEffects::Event::Played) found.push_back({entry.path, entry.id, entry.volume});
    }
    return found;
}

Lines playedPaths() {
    Lines paths;
    for (const Played& p : played()) paths.push_back(p.path);
    return paths;
}

// A walking field whose footstep files exist; the sound log starts empty. The sound-effect
// manager is kept, as the application keeps it.
struct FootstepField : WalkField {
    // The files have to exist before the first footstep, since a missing one is logged instead of
    // played. The retain is paid back by the release in the destructor. Resetting at both ends
    // keeps the sounds of other tests out of the counts.
    explicit FootstepField(pf::Vec2 start = {2, 4}) : WalkField(start), effects(AudioManager::getInstance()) {
        for (const char* name : {"step.ogg", "mud.ogg", "boots.ogg"}) writeEffect(name);
        effects->retain();
        pf::SoundEffects::instance().reset();
    }
    ~FootstepField() {
        effects->release();
        pf::SoundEffects::instance().reset();
    }

    AudioManager* effects;
};

// Renders the record as one string to compare, with the speed cut to a whole number. The step
// count and the terrain-following flag are left out, so tests read those fields directly.
std::string describe(const CEvent::STRUCT_TERRAIN_DATA& t) {
    return "sound=" + t.sound + " speed=" + std::to_string(int(t.speed)) + " interval=" +
           std::to_string(t.stepInterval) + (t.isForced ? " forced" : "");
}

}  // namespace

// ---- terrain records ----

TEST(TerrainEffectTest, TheFootstepsEntriesOfEveryLayerFillTheRecordOfTheTileAhead) {
    struct Case {
        const char* label;
        std::string ground;  // "footsteps" of the bg tile
        std::string above;   // "footsteps" of the hit tile, none when empty
        std::string expected;
    };
    // Entries are split at $ and just the first line of an entry counts, so the speed after the
    // line break in the second row is lost. The neutral record has no sound, speed 7 and interval
    // 1. An empty interval keeps the 1, while a non-numeric interval or speed becomes 0. A later
    // layer replaces the keys it names: b.ogg comes from the hit tile, speed 3 still from the
    // ground.
    const std::vector<Case> cases = {
        {"sound and interval", "音:step.ogg$間隔:2", "", "sound=step.ogg speed=7 interval=2"},
        {"the first key of an entry", "音:a.ogg\n速さ:3", "", "sound=a.ogg speed=7 interval=1"},
        {"speed and forced", "速さ:3$強制:する", "", "sound= speed=3 interval=1 forced"},
        {"not forced", "強制:しない$速さ:12", "", "sound= speed=12 interval=1"},
        {"non-numeric and empty values", "速さ:x$間隔:$音:", "", "sound= speed=0 interval=1"},
        {"non-numeric interval", "間隔:fast", "", "sound= speed=7 interval=0"},
        {"only separators", "$$$", "", "sound= speed=7 interval=1"},
        {"later layers override", "音:a.ogg$速さ:3", "音:b.ogg", "sound=b.ogg speed=3 interval=1"},
    };
    for (const Case& c : cases) {
        WalkField f({2, 4});
        f.setTileProperties(2, {{"footsteps", c.ground}});
        f.paintTile("bg", 5, 5, 2);
        if (!c.above.empty()) {
            f.setTileProperties(3, {{"footsteps", c.above}, {"event_1", "#ignored"}});
            f.paintTile("hit", 5, 5, 3);
        }
        Dungeon* field = f.start();
        CEvent* player = field->player;
        // Leftovers from an earlier tile: the neutral speed 7 and interval 1 in the expected
        // strings show that the record is reset before the entries are read.
        player->terrainData = {"old.ogg", 4, 6, 2, true, true};
        // Routes run from the destination to the next step: the back, (5, 5), is the tile ahead,
        // and (9, 9) must not be looked at.
        player->moveData.route = {{9, 9}, {5, 5}};
        field->updateTerrainEffect(player);
        EXPECT_EQ(describe(player->terrainData), c.expected) << c.label;
        // The ground's sound changed: its first step sounds at once.
        EXPECT_EQ(player->terrainData.stepCount, player->terrainData.stepInterval) << c.label;
    }
}

TEST(TerrainEffectTest, TheRecordIsNeutralWithoutTerrainFollowingAndKeepsItsCountOnTheSameSound) {
    WalkField f({2, 4});
    f.setTileProperties(2, {{"footsteps", "音:step.ogg$速さ:2$間隔:3"}});
    f.paintTile("bg", 5, 5, 2);
    Dungeon* field = f.start();
    CEvent* player = field->player;
    player->moveData.route = {{5, 5}};
    player->terrainData.stepCount = 1;
    field->updateTerrainEffect(player);
    // The sound went from none to step.ogg, so the count jumps from 1 to the interval of 3 and the
    // next tile is due. The second refresh finds the same sound and leaves the count alone;
    // raising it there would make each tile of a long walk sound.
    EXPECT_EQ(player->terrainData.stepCount, 3);
    player->terrainData.stepCount = 1;
    field->updateTerrainEffect(player);
    EXPECT_EQ(player->terrainData.stepCount, 1);

    player->terrainData.isFollowTerrain = false;
    field->updateTerrainEffect(player);
    EXPECT_EQ(describe(player->terrainData), "sound= speed=7 interval=1");
    EXPECT_EQ(player->terrainData.stepCount, 1);

    // Without a route nothing is refreshed; without an event nothing happens.
    player->terrainData.isFollowTerrain = true;
    // A name that no tile supplies, so its survival shows that the empty route ends the refresh
    // before the record is touched.
    player->terrainData.sound = "kept.ogg";
    player->moveData.route.clear();
    field->updateTerrainEffect(player);
    field->updateTerrainEffect(nullptr);
    field->progressFootStep(nullptr, {0, 0});
    EXPECT_EQ(player->terrainData.sound, "kept.ogg");
}

// ---- footsteps ----

TEST(FootstepTest, TheCounterSoundsEveryIntervalPlusOneTiles) {
    struct Case {
        int interval;
        int count;
        bool moved;
        bool sounds;
        int countAfter;
    };
    // A covered tile sounds once the count has reached the interval, and the count falls to 0;
    // below that, it grows by one. With interval 2 the count goes 0, 1, 2 and then the next tile
    // sounds, a round of three tiles. A count of 5 is past the interval and sounds too, as does 0
    // against -1. Without a move nothing changes.
    const std::vector<Case> cases = {
        {1, 1, true, true, 0}, {1, 0, true, false, 1}, {0, 0, true, true, 0},  {2, 1, true, false, 2},
        {2, 2, true, true, 0}, {2, 5, true, true, 0},  {1, 1, false, false, 1}, {-1, 0, true, true, 0},
    };
    for (const Case& c : cases) {
        FootstepField f;
        Dungeon* field = f.start();
        CEvent* player = field->player;
        player->terrainData.sound = "step.ogg";
        player->terrainData.stepInterval = c.interval;
        player->terrainData.stepCount = c.count;
        // The second argument is compared with the walker's own tile: a different one counts as a
        // tile covered, the same one as standing still.
        field->progressFootStep(player, c.moved ? tileOf(player) + pf::Vec2(1, 0) : tileOf(player));
        EXPECT_EQ(played().size(), c.sounds ? 1u : 0u) << c.interval << "/" << c.count;
        EXPECT_EQ(player->terrainData.stepCount, c.countAfter) << c.interval << "/" << c.count;
    }
}

TEST(FootstepTest, WhoPlaysWhichSoundWhenAndHowLoud) {
    struct Case {
        const char* label;
        int walker;  // 0 player, 1 and 2 followers, 5 a map event
        std::string sound;
        std::string aheadSound;  // of the member before a follower
        std::string special;     // of the leader's equipment
        bool forced;
        bool script;
        std::string expected;  // "" silent
        bool delayed;
    };
    // The player's boots replace the sound of the ground, even of silent ground, unless the ground
    // is forced or the boots name no file. Followers and map events ignore them. The first
    // follower plays late and quieter; the second does so if its sound differs from that of the
    // member before it, and is silent otherwise. A running script lifts the delay, the lower
    // volume and this silence.
    const std::vector<Case> cases = {
        {"player", 0, "step.ogg", "", "", false, false, "step.ogg", false},
        {"player on silent ground", 0, "", "", "", false, false, "", false},
        {"player's boots", 0, "step.ogg", "", "#足音:boots.ogg\n", false, false, "boots.ogg", false},
        {"boots on silent ground", 0, "", "", "#足音:boots.ogg\n", false, false, "boots.ogg", false},
        {"forced ground wins over boots", 0, "step.ogg", "", "#足音:boots.ogg\n", true, false, "step.ogg", false},
        {"empty boots", 0, "step.ogg", "", "#足音:\n", false, false, "step.ogg", false},
        {"first follower", 1, "step.ogg", "step.ogg", "", false, false, "step.ogg", true},
        {"first follower ignores boots", 1, "step.ogg", "", "#足音:boots.ogg\n", false, false, "step.ogg", true},
        {"second follower on the same sound", 2, "step.ogg", "step.ogg", "", false, false, "", false},
        {"second follower on other ground", 2, "step.ogg", "mud.ogg", "", false, false, "step.ogg", true},
        {"follower on silent ground", 1, "", "", "", false, false, "", false},
        {"second follower during a script", 2, "step.ogg", "step.ogg", "", false, true, "step.ogg", false},
        {"map event", 5, "mud.ogg", "", "#足音:boots.ogg\n", false, false, "mud.ogg", false},
    };
    for (const Case& c : cases) {
        FootstepField f;
        f.addFollowers(2);
        f.event(5, {6, 6});
        Dungeon* field = f.start();
        if (!c.special.empty()) f.wear(c.special);
        field->isEventRunning = c.script;
        CEvent* walker = c.walker == 5 ? field->getEvent(5) : field->partyEvents.at(size_t(c.walker));
        if (c.walker > 0 && c.walker < 5) field->partyEvents[size_t(c.walker) - 1]->terrainData.sound = c.aheadSound;
        walker->terrainData.sound = c.sound;
        walker->terrainData.isForced = c.forced;
        // Interval 0 makes the single call below due at once, which leaves the choice of sound,
        // delay and volume to be tested.
        walker->terrainData.stepInterval = 0;
        field->progressFootStep(walker, tileOf(walker) + pf::Vec2(0, 1));
        if (c.delayed) {
            EXPECT_TRUE(played().empty()) << c.label;
            f.step(9);
            EXPECT_TRUE(played().empty()) << c.label << ": waits 0.1 s";
            f.step(2);
        }
        const std::vector<Played> sounds = played();
        if (c.expected.empty()) {
            // Twelve updates outlast the eleven that a delayed sound is given above, so a footstep
            // that was merely waiting would show up here.
            f.step(12);
            EXPECT_TRUE(played().empty()) << c.label;
            continue;
        }
        ASSERT_EQ(sounds.size(), 1u) << c.label;
        EXPECT_EQ(sounds[0].path, "sound/effect/" + c.expected) << c.label;
        ASSERT_EQ(pf::SoundEffects::instance().getState(sounds[0].id), pf::SoundEffects::State::Playing) << c.label;
        EXPECT_FLOAT_EQ(pf::SoundEffects::instance().getVolume(sounds[0].id), c.delayed ? 0.45f : 1.0f) << c.label;
    }
}

TEST(FootstepTest, WalkingOntoSoundingGroundSoundsAtOnceAndThenEveryIntervalPlusOneTiles) {
    struct Case {
        std::string ground;
        std::vector<int> soundingTiles;  // x of the player's arrivals that sound
    };
    // Stepping on (3, 4) changes the sound from none to step.ogg, so that tile is due at once;
    // interval 2 then skips two tiles, giving 3 and 6. Without an interval entry the neutral 1
    // applies, giving 3, 5 and 7.
    const std::vector<Case> cases = {
        {"音:step.ogg$間隔:0", {3, 4, 5, 6, 7, 8}},
        {"音:step.ogg", {3, 5, 7}},
        {"音:step.ogg$間隔:2", {3, 6}},
        {"間隔:0", {}},
    };
    for (const Case& c : cases) {
        FootstepField f({2, 4});
        f.setTileProperties(2, {{"footsteps", c.ground}});
        for (int x = 3; x <= 8; ++x) f.paintTile("bg", x, 4, 2);
        Dungeon* field = f.start();
        f.tap({8, 4});
        std::vector<int> sounding;
        size_t heard = 0;
        for (int updates = 0; updates < 200 && !field->movingEvents.empty(); ++updates) {
            f.step();
            // There are no followers here, so a longer log means the player's own step, and its
            // tile at this update is the arrival that sounded.
            if (played().size() > heard) sounding.push_back(int(tileOf(field->player).x));
            heard = played().size();
        }
        EXPECT_EQ(sounding, c.soundingTiles) << c.ground;
        for (const std::string& path : playedPaths()) EXPECT_EQ(path, "sound/effect/step.ogg");
    }
}

TEST(FootstepTest, AMissingFootstepFileIsLoggedOnceAndNothingElseHappens) {
    FootstepField f({2, 4});
    f.setTileProperties(2, {{"footsteps", "音:missing.ogg$間隔:0"}});
    f.paintTile("bg", 3, 4, 2);
    Dungeon* field = f.start();
    pf::Log::clear();
    f.tap({3, 4});
    f.walkUntilStill();
    EXPECT_EQ(tileOf(field->player), pf::Vec2(3, 4));
    EXPECT_TRUE(played().empty());
    int lines = 0;
    // Adds 1 for each line that names the file; one arrival on this ground must log one line.
    for (const std::string& line : pf::Log::lines()) lines += line.find("missing.ogg") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST(FootstepTest, ScriptsSwitchTerrainFollowingOffForEveryoneAndTheirEndSwitchesItOn) {
    FootstepField f({2, 4});
    f.addFollowers(1);
    // Tile 1 is the plain ground the walks below cross, so with interval 0 each step would sound
    // if terrain were followed.
    f.setTileProperties(1, {{"footsteps", "音:step.ogg$間隔:0"}});
    f.event(5, {6, 6}).lines = {"#wait"};
    Dungeon* field = f.start();
    field->setCurrentEvent(field->getEvent(5));
    field->runEvent();
    ASSERT_TRUE(field->isEventRunning);
    for (const CEvent* event : field->events) EXPECT_FALSE(event->terrainData.isFollowTerrain);

    f.walkByScript(field->player, {5, 4});
    f.walkUntilStill();
    EXPECT_EQ(tileOf(field->player), pf::Vec2(5, 4));
    EXPECT_TRUE(played().empty());

    // Switched on by the script: the player sounds as outside scripts, a follower at once.
    field->player->terrainData.isFollowTerrain = true;
    CEvent* follower = f.follower(1);
    follower->terrainData.isFollowTerrain = true;
    f.walkByScript(field->player, {7, 4});
    // The goal is read before any update, so the follower heads for (5, 4), the tile the player is
    // about to leave.
    f.walkByScript(follower, tileOf(field->player));
    // A route includes the tile it starts from, hence the minus one. With interval 0, each tile
    // covered by either walker adds one sound, and the player covers two, from 5 to 7.
    const size_t playerSteps = 2, followerSteps = field->getRoute(tileOf(follower), {5, 4}).size() - 1;
    f.walkUntilStill();
    EXPECT_EQ(played().size(), playerSteps + followerSteps);
    for (const Played& p : played()) EXPECT_FLOAT_EQ(p.volume, 1.0f);

    field->endEvent();
    for (const CEvent* event : field->events) EXPECT_TRUE(event->terrainData.isFollowTerrain);
}
