/*
 * Checks how a dungeon fight handles skills: building their gauges, laying them out on the
 * roulette, stopping the needle, playing the chosen skill and applying its hits. A test first
 * fills the fixture's game, enemy, worn item and skill records, then enters the field and starts
 * the script or the fight, because the fight's own skill list is built from those records. From
 * there it either calls the field's roulette and effect methods directly or taps the screen, and
 * moves time on with step, where 100 updates make one second. The sound log and the random engine
 * are shared through static access, so tests clear the log or seed the engine before relying on
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/GC.h"
#include "field/Battle.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/audio/SoundEffects.h"
#include "platform/core/Scene.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/services/Random.h"
#include "tests/support/BattleFixture.h"
#include "toolkit/SheetAnimation.h"

using testenv::BattleFixture;
using Lines = std::vector<std::string>;

namespace {

// Full width of the roulette. The needle sweeps between 0 and this value, and segments are scaled
// down when their sizes add up to more.
constexpr float kWidth = 320;
// Colour of the MISS bar. The needle's core takes it when the needle stops outside the segments,
// which is how the tests recognise a miss.
constexpr pf::Color3B kMissColor{64, 64, 64};

// Where each skill's segment lies: its left edge and width.
struct Place {
    float left = 0;
    float width = 0;
    // In a layout without gaps this equals the next segment's left edge, so a needle standing
    // there touches both segments.
    float right() const { return left + width; }
    // Lets EXPECT_EQ compare whole maps of places, as when two layouts from the same seed must
    // agree.
    bool operator==(const Place&) const = default;
};

// Queries on the sound engine's log. They see what was logged since the last clearLog, so a test
// clears the log first when earlier sounds would disturb its counts.
struct SoundLog {
    // Matches by the end of the path, so a caller can give a bare file name or a longer tail such
    // as "sound/effect/slash.mp3". Returns copies, which stay valid while the log grows.
    static std::vector<pf::SoundEffects::LogEntry> of(const std::string& file) {
        std::vector<pf::SoundEffects::LogEntry> found;
        for (const pf::SoundEffects::LogEntry& entry : pf::SoundEffects::instance().log()) {
            // The length test has to come first: with a path shorter than the file name the
            // unsigned subtraction would wrap round and compare would throw out_of_range.
            if (entry.path.size() >= file.size() && entry.path.compare(entry.path.size() - file.size(), file.size(), file) == 0)
                found.push_back(entry);
        }
        return found;
    }
    // Looks for an event of one playing sound by its id, since the same file may be played more
    // than once.
    static bool has(int id, pf::SoundEffects::Event event) {
        const auto& log = pf::SoundEffects::instance().log();
        return std::any_of(log.begin(), log.end(), [&](const auto& e) { return e.id == id && e.event == event; });
    }
};

// Base for the tests that run a single fight. The helpers below reach through field and the battle
// layer, so they need enter() or fight() to have run.
struct Skills : ::testing::Test {
    BattleFixture f;
    Dungeon* field = nullptr;

    // Returns void because gtest's ASSERT macros leave the function with a plain return.
    void enter() {
        field = f.enter();
        ASSERT_NE(field, nullptr);
    }
    // Entered, and the fight started with the player's first step.
    void fight() {
        enter();
        f.startFight();
    }
    CEvent::STRUCT_ENEMY_DATA& enemy() { return f.enemyEvent()->enemyData; }
    // Gives the fight's own entry, so changing its gauge or bonuses takes effect in the running
    // fight. The pointer is dereferenced unchecked: the number must belong to a skill with a
    // record in this fight.
    STRUCT_SKILL_DATA& skill(int no) { return *battle::battleSkill(*field, no); }
    // Looked up afresh on each call, because the node is gone (null) once the roulette has closed.
    // The helpers that go through it need an open roulette.
    pf::Node* roulette() { return f.battleChild(battle::ROULETTE); }
    pf::Node* needle() { return roulette()->getChildByName("verticalLine"); }
    pf::Node* effects() { return f.battleChild(battle::SKILL_EFFECT); }
    // Picks the skill segments out from the bars, lines and needle by their common name. The child
    // order is also the order from left to right, which order() and the gap checks build on.
    std::vector<pf::Node*> segments() {
        std::vector<pf::Node*> found;
        for (pf::Node* child : roulette()->getChildren()) {
            if (child->getName() == "skillLayer") found.push_back(child);
        }
        return found;
    }
    // Keyed by skill number, which a segment carries as its tag. The map hides the shuffled order,
    // so order() is needed beside it to compare layouts fully.
    std::map<int, Place> places() {
        std::map<int, Place> found;
        for (pf::Node* s : segments()) found[s->getTag()] = {s->getPositionX(), s->getContentSize().width};
        return found;
    }
    std::vector<int> order() {
        std::vector<int> nos;
        for (pf::Node* s : segments()) nos.push_back(s->getTag());
        return nos;
    }
    // Stops the needle at x.
    void stopAt(float x) {
        // Placing the needle and selecting happen without an update in between, so the sweep
        // cannot move it off x.
        needle()->setPositionX(x);
        field->rouletteAcActionSelect();
    }
    // The core is the needle's first child. After a stop it has the colour of the bar that was
    // hit, while the needle's own colour stays the same.
    pf::Color3B needleCore() { return needle()->getChildren().front()->getColor(); }
    // The battle area begins at the top of the menu bar; the roulette's nodes and the effect layer
    // are placed from this height.
    float bottom() const { return field->menuBarLayer->getContentSize().height; }
    // What remains of the visible height between the menu bar and the top bar. The sweeping needle
    // is exactly this tall.
    float fieldHeight() const {
        return field->visibleSize.height - bottom() - field->topBarLayer->getContentSize().height;
    }
};

// ---- the fight's skills ----

TEST_F(Skills, TheFightTakesThePlayersAddedFinishAndPatternSkillsWithTheirGauges) {
    // Unsorted and with a duplicate on purpose. Together with the tags' 7, 2 and 9 the numbers 4,
    // 2, 4 must become 2, 4, 7, 9. The empty tag in the middle must not hide the one after it.
    f.game().skills = {4, 2, 4};
    f.wear("#技追加:7,2\n#技追加:\n#技追加:9");
    f.enemy.finishNo = 5;
    // The repeated 3 must give one entry, and 0 and -1 none.
    f.enemy.battlePattern = "3,0,-1,3";
    // The last three arguments are gauge size, cost and recovery. They differ within a skill and
    // between skills (skill 4 has 40, 4 and 2), so a value copied from the wrong place would show.
    for (int no : {2, 3, 4, 5, 6, 7}) f.addSkill(no, GC::SKILL_ATTACK, "1", float(10 * no), float(no), float(no) / 2);
    enter();
    f.startScript();
    // This list holds the player's choices alone. The finish skill 5 and the enemy's skill 3
    // appear in battleSkills but not here, which keeps them off the ordinary roulette.
    EXPECT_EQ(field->battleData.skillNos, (std::vector<int>{2, 4, 7, 9})) << "sorted, once each, 9 without a record";
    std::vector<int> nos;
    for (const STRUCT_SKILL_DATA& s : field->battleData.battleSkills) {
        nos.push_back(s.no);
        EXPECT_EQ(s.gauge_size, s.default_size) << s.no;
        EXPECT_EQ(s.gauge_max_size, s.default_size) << s.no;
        EXPECT_EQ(s.gauge_cost, s.cost_size) << s.no;
        EXPECT_EQ(s.gauge_recovery, s.recovery_size) << s.no;
        EXPECT_EQ(s.value_bonus, 0);
        EXPECT_EQ(s.hit_bonus, 0);
    }
    EXPECT_EQ(nos, (std::vector<int>{2, 3, 4, 5, 7})) << "6 is nobody's";
}

// A tag has the form name:value or name:value:list of skill numbers. Each case puts its tags on
// one worn item, enters a new fight and compares the gauges of the skills it lists; skills left
// out of a case's map are not checked.
TEST(SkillCases, EquipmentTagsChangeTheNamedSkillsAndEveryTagLoopEnds) {
    // The expected state of one skill after the tags were applied, the size and its maximum being
    // listed separately because a size tag moves both.
    struct Gauges {
        float size, max, cost, recovery;
        int valueBonus, hitBonus;
    };
    struct Case {
        const char* name;
        std::string special;
        int qty;
        std::map<int, Gauges> expected;  // skills 1 and 2 are the player's, 5 the finish, 8 the enemy's
    };
    // The gauges that addSkill gives when no sizes are passed, with no bonus yet.
    const Gauges base{60, 60, 10, 5, 0, 0};
    // Copies base and applies one change, so a case spells out just the fields that differ.
    const auto with = [&](const std::function<void(Gauges&)>& change) {
        Gauges g = base;
        change(g);
        return g;
    };
    // The size tag of 10 lifts the gauge and its maximum together: 60 + 10 = 70.
    const Gauges wider = with([](Gauges& g) { g.size = g.max = 70; });
    // Mixes 200 valued tags with 200 empty ones of another kind. The hit bonuses must add up to
    // 200 while the empty size tags neither change a gauge nor keep their loop from ending.
    const std::string many = [] {
        std::string text;
        for (int i = 0; i < 200; ++i) text += "#技命中:1\n#技size:\n";
        return text;
    }();
    // Without a list, a size tag reaches the player's skills and the finish skill but not enemy
    // skill 8; a list can name 8, and the unknown 99 beside it does no harm. Repeated tags add up:
    // sizes 5 and 5 turn 60 into 70, and cost 1 turns 10 into 11. Results stop at 0, as 60 - 100
    // does. In "#技命中::50" the empty piece is dropped, so 50 is read as the value and not as a
    // skill number.
    const Case cases[] = {
        {"size without a list: the player's and the finish skill", "#技size:10", 0,
         {{1, wider}, {2, wider}, {5, wider}, {8, base}}},
        {"size with a list", "#技size:10:2", 0, {{1, base}, {2, wider}, {5, base}, {8, base}}},
        {"the list may name the enemy's skill", "#技size:10:8,99", 0, {{1, base}, {8, wider}}},
        {"owned count raises the value: 4 x 2 + 0", "#技値:4", 2, {{1, with([](Gauges& g) { g.valueBonus = 8; })}}},
        {"every occurrence counts", "#技size:5\n#消費size:1\n#技size:5", 0,
         {{1, with([](Gauges& g) { g.size = g.max = 70, g.cost = 11; })}}},
        {"nothing below 0", "#技size:-100\n#消費size:-100\n#回復size:-100", 0,
         {{1, with([](Gauges& g) { g.size = g.max = g.cost = g.recovery = 0; })}}},
        {"an empty tag is absent, the next one counts", "#技size:\n#技size:10", 0, {{1, wider}, {5, wider}}},
        {"an empty tag alone ends the loop", "#技size: \n#回復size:", 0, {{1, base}}},
        {"trailing colon: every skill", "#技命中:30:", 0, {{2, with([](Gauges& g) { g.hitBonus = 30; })}}},
        {"leading colon: the value is the only piece", "#技命中::50", 0, {{2, with([](Gauges& g) { g.hitBonus = 50; })}}},
        {"letters read 0", "#技値:abc:1", 0, {{1, base}}},
        {"a tag repeated 200 times", many, 0, {{1, with([](Gauges& g) { g.hitBonus = 200; })}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case, so that bonuses from one case cannot add to the next.
        BattleFixture f;
        f.game().skills = {1, 2};
        f.wear(c.special, c.qty);
        f.enemy.finishNo = 5;
        f.enemy.battlePattern = "8";
        for (int no : {1, 2, 5, 8}) f.addSkill(no, GC::SKILL_ATTACK, "1");
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        // Starting the script is enough to have the gauges ready; the fight's first step is not
        // needed for these checks.
        f.startScript();
        for (const auto& [no, g] : c.expected) {
            const STRUCT_SKILL_DATA* s = battle::battleSkill(*field, no);
            ASSERT_NE(s, nullptr) << no;
            EXPECT_EQ(s->gauge_size, g.size) << no;
            EXPECT_EQ(s->gauge_max_size, g.max) << no;
            EXPECT_EQ(s->gauge_cost, g.cost) << no;
            EXPECT_EQ(s->gauge_recovery, g.recovery) << no;
            EXPECT_EQ(s->value_bonus, g.valueBonus) << no;
            EXPECT_EQ(s->hit_bonus, g.hitBonus) << no;
        }
    }
}

// Both results are held between 0 and the maximum, and 0 is applied last. The maximum binds
// payment too: size 10 with cost 0 and maximum -5 is paid down to 0, not left at 10.
TEST(SkillCases, GaugesRegainAndPayWithinTheirLimits) {
    struct Case {
        float size, max, cost, recovery;
        float regained, paid;
    };
    const Case cases[] = {
        {50, 60, 10, 5, 55, 40},
        {58, 60, 10, 5, 60, 48},   // regains up to the maximum
        {5, 60, 10, 5, 10, 0},     // pays down to 0
        {10, -5, 0, 5, 0, 0},      // 0 wins over a negative maximum
        {0, 0, 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        STRUCT_SKILL_DATA s;
        s.gauge_size = c.size, s.gauge_max_size = c.max, s.gauge_cost = c.cost, s.gauge_recovery = c.recovery;
        // Both calls get the same record, so the first must leave it unchanged: 50 gives 55
        // regained and then 40 paid, not 45.
        EXPECT_EQ(Dungeon::calcBattleRecoverySizeWidth(s), c.regained) << c.size << " " << c.max;
        EXPECT_EQ(Dungeon::calcBattleCostSizeWidth(s), c.paid) << c.size << " " << c.max;
    }
}

// The time starts from the leader's hit points divided by the enemy's: 40 / 80 is 0.5 s. With the
// enemy's speed included it is held between 0.25 and 2 s, so 40 / 4000 = 0.01 becomes 0.25. An
// enemy without hit points takes 2 s whatever its speed, which also avoids dividing by zero. The
// tag is added after that: 2 - 1 = 1 s, and 1 - 5 comes back up to 0.25. With one copy owned, the
// tag of 0.5 counts as 0.75, giving 1.75 s.
TEST(SkillCases, TheSweepTimeFollowsTheEnemysStrengthAndTheTagWithinItsLimits) {
    struct Case {
        const char* name;
        double enemyHp;
        double speed;
        std::string special;
        int qty;
        // Time for one sweep from side to side, not for the way there and back.
        float seconds;
    };
    // The leader has 40 hit points.
    const Case cases[] = {
        {"as strong as the leader", 40, 0, "", 0, 1.0f},
        {"twice as strong: twice as fast", 80, 0, "", 0, 0.5f},
        {"weaker in floating point, not 40 / 30 = 0", 30, 0, "", 0, 1.0f / 0.75f},
        {"speed 1 doubles", 40, 1, "", 0, 2.0f},
        {"without hit points: 2 s", 0, 0, "", 0, 2.0f},
        {"below zero hit points: 2 s", -5, 3, "", 0, 2.0f},
        {"without hit points, then the tag", 0, 0, "#ルーレット速度:-1", 0, 1.0f},
        {"speed -1 gives 0, held at 0.25", 40, -1, "", 0, 0.25f},
        {"very strong, held at 0.25", 4000, 0, "", 0, 0.25f},
        {"slow, held at 2", 40, 10, "", 0, 2.0f},
        {"tag -5: the floor", 40, 0, "#ルーレット速度:-5", 0, 0.25f},
        {"the tag is raised by the owned count and not cut", 40, 0, "#ルーレット速度:0.5", 1, 1.75f},
        {"only the first tag", 40, 0, "#ルーレット速度:0.5\n#ルーレット速度:0.5", 0, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleFixture f;
        f.enemy.hp = c.enemyHp;
        f.enemy.rouletteSpeed = c.speed;
        f.wear(c.special, c.qty);
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        f.startScript();
        EXPECT_FLOAT_EQ(field->getCalcAcRouletteSpeed(), c.seconds);
    }
}

// ---- opening the roulette ----

TEST_F(Skills, TheActionTapOpensTheRouletteOverThePausedFight) {
    f.game().skills = {1, 2};
    f.addSkill(1, GC::SKILL_ATTACK, "1", 60).name = "斩击";
    f.addSkill(2, GC::SKILL_ATTACK, "1", 40);
    // As many hit points as the leader and no speed of its own make one sweep last exactly a
    // second; the needle checks at the end of this test depend on it.
    f.enemy.hp = 40;
    f.enemy.rouletteSpeed = 0;
    fight();
    // Drops the sounds and log entries of the fight's start, so that the lists checked below hold
    // just what the tap caused.
    f.takeSounds();
    pf::SoundEffects::instance().clearLog();
    ASSERT_TRUE(f.tapNode(f.battleChild(battle::ACTION_PANEL)));
    ASSERT_NE(roulette(), nullptr);
    EXPECT_TRUE(field->battleData.isRouletteOpen);
    // The blocker is off while the roulette is open and on again once the needle has been stopped.
    EXPECT_FALSE(dynamic_cast<pf::Menu*>(f.battleChild(battle::TAP_BLOCKER))->isEnabled());
    EXPECT_FALSE(f.battleChild(battle::CANCEL_PANEL)->isVisible());
    EXPECT_EQ(roulette()->getLocalZOrder(), 1000);

    // The edge lines, the MISS bar and the needle.
    const float h = bottom();
    // The two edge lines have no name, so they are found by their size of full width by 2. They
    // lie directly on top of the 40 high bars, at h + 40 and h + 42.
    std::vector<std::pair<pf::Vec2, pf::Color3B>> lines;
    for (pf::Node* child : roulette()->getChildren()) {
        if (child->getContentSize() == pf::Size(kWidth, 2)) lines.emplace_back(child->getPosition(), child->getColor());
    }
    EXPECT_EQ(lines, (std::vector<std::pair<pf::Vec2, pf::Color3B>>{{{0, h + 40}, {235, 231, 215}}, {{0, h + 42}, {34, 34, 34}}}));
    pf::Node* miss = roulette()->getChildByName("miss");
    ASSERT_NE(miss, nullptr);
    // Segments carry their skill number as tag; 0 on the MISS bar stands for no skill.
    EXPECT_EQ(miss->getTag(), 0);
    EXPECT_EQ(miss->getPosition(), pf::Vec2(0, h));
    EXPECT_EQ(miss->getContentSize(), pf::Size(kWidth, 40));
    EXPECT_EQ(miss->getColor(), kMissColor);
    EXPECT_EQ(needle()->getContentSize(), pf::Size(6, fieldHeight()));
    EXPECT_EQ(needle()->getAnchorPoint(), pf::Vec2(0.5f, 0));
    // Above the segments, which lie at 1, so the needle is not covered by them.
    EXPECT_EQ(needle()->getLocalZOrder(), 2);
    EXPECT_EQ(needleCore(), pf::Color3B(235, 231, 215));

    // The looping sound's id on the needle.
    const auto played = SoundLog::of("battle_ac_roulette.mp3");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(played.front().loop);
    // Stopping the needle has to end this looping sound, and the id is kept on the needle for
    // that.
    EXPECT_EQ(needle()->getTag(), played.front().id);
    EXPECT_EQ(f.takeSounds(), (Lines{"decision.mp3", "battle_ac_roulette.mp3"}));

    // The fight waits while the needle sweeps: one second a way here.
    const int turn = f.turn();
    const float start = needle()->getPositionX();
    // The starting side is random and no seed is set here, so both ends are accepted and the later
    // positions are worked out from the one found.
    ASSERT_TRUE(start == 0 || start == kWidth) << start;
    f.step(100);
    EXPECT_FLOAT_EQ(needle()->getPositionX(), kWidth - start);
    f.step(100);
    EXPECT_FLOAT_EQ(needle()->getPositionX(), start);
    // Three more seconds of sweeping must not advance the fight's turn count.
    f.step(300);
    EXPECT_EQ(f.turn(), turn);
}

// Opens the roulette with one wide and one narrow segment. Icon and name exist on both; where the
// segment is too narrow they are hidden rather than left out, which is why the nodes are required
// before their visibility is compared.
TEST_F(Skills, SegmentsShowTheirSkillsGaugesColoursIconsAndNamesWhereTheyFit) {
    f.game().skills = {1, 2};
    f.writeImage("icon.png", 32, 32);
    STRUCT_SKILL_DATA& wide = f.addSkill(1, GC::SKILL_ATTACK, "1", 120);
    wide.icon_file_source = "icon.png";
    wide.name = "斩";
    wide.color = {10, 20, 30};
    STRUCT_SKILL_DATA& narrow = f.addSkill(2, GC::SKILL_ATTACK, "1", 20);
    narrow.icon_file_source = "icon.png";
    narrow.name = "很长很长的名字";
    fight();
    field->rouletteAcAction();
    for (pf::Node* segment : segments()) {
        const bool isWide = segment->getTag() == 1;
        SCOPED_TRACE(segment->getTag());
        EXPECT_EQ(segment->getContentSize(), pf::Size(isWide ? 120 : 20, 40));
        EXPECT_EQ(segment->getPositionY(), bottom());
        EXPECT_EQ(segment->getLocalZOrder(), 1);
        // The narrow skill was given no colour, so just the wide one has a value to compare.
        if (isWide) {
            EXPECT_EQ(segment->getColor(), pf::Color3B(10, 20, 30));
        }
        const pf::Sprite* icon = nullptr;
        const pf::Label* name = nullptr;
        // Takes the first sprite and the first label by type, as neither is looked up by name.
        for (pf::Node* child : segment->getChildren()) {
            if (!icon) icon = dynamic_cast<pf::Sprite*>(child);
            if (!name) name = dynamic_cast<pf::Label*>(child);
        }
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(icon->getPosition(), pf::Vec2(segment->getContentSize().width / 2, 0));
        EXPECT_EQ(icon->getAnchorPoint(), pf::Vec2(0.5f, 0));
        EXPECT_EQ(name->getPosition(), pf::Vec2(segment->getContentSize().width / 2, 40));
        EXPECT_EQ(name->getAnchorPoint(), pf::Vec2(0.5f, 1));
        EXPECT_EQ(icon->isVisible(), isWide) << "a 32-wide icon fits 120, not 20";
        EXPECT_EQ(name->isVisible(), isWide);
    }
}

// Gauges of 60, 40 and 20 leave 320 - 120 = 200 free, so this layout has gaps as well as a random
// order and a random starting side for the needle. The test uses the seeds to check both
// repeatability and spread.
TEST_F(Skills, ASeededEngineReplaysTheRouletteAndTheShuffleReachesEveryOrder) {
    f.game().skills = {1, 2, 3};
    f.addSkill(1, GC::SKILL_ATTACK, "1", 60);
    f.addSkill(2, GC::SKILL_ATTACK, "1", 40);
    f.addSkill(3, GC::SKILL_ATTACK, "1", 20);
    fight();
    // Seeds, opens the roulette anew and returns all that is random about it: places, order and
    // the needle's side. If one of these drew from another source, two runs with the same seed
    // could differ.
    const auto layout = [&](std::uint32_t seed) {
        pf::Random::seed(seed);
        field->rouletteAcAction();
        return std::make_pair(places(), std::make_pair(order(), needle()->getPositionX()));
    };
    EXPECT_EQ(layout(11), layout(11));

    std::map<std::vector<int>, int> orders;
    std::set<float> sides;
    float largestFirstGap = 0;
    // The seeds are fixed, so the 300 samples and the counts below do not change from run to run.
    for (std::uint32_t seed = 1; seed <= 300; ++seed) {
        const auto [where, rest] = layout(seed);
        ++orders[rest.first];
        sides.insert(rest.second);
        // Gaps: free space 200, each at most 80; the segments keep their widths and never overlap.
        float x = 0;
        // Sums the gaps before each segment. The sum stays within the 200 free, and what remains
        // lies to the right of the last segment.
        float gaps = 0;
        for (int no : rest.first) {
            const Place& p = where.at(no);
            EXPECT_GE(p.left - x, 0) << seed;
            EXPECT_LE(p.left - x, 80) << seed;
            EXPECT_EQ(p.left - x, float(int(p.left - x))) << "whole gaps";
            gaps += p.left - x;
            x = p.right();
        }
        EXPECT_LE(gaps, 200) << seed;
        // Keeps the widest gap at the left edge. It must come out as exactly 80, a quarter of 320,
        // which shows that the limit itself can be drawn and is not merely an outer bound.
        largestFirstGap = std::max(largestFirstGap, where.at(rest.first.front()).left);
    }
    // Three segments have 3 x 2 x 1 = 6 orders, so an even shuffle gives each about 300 / 6 = 50.
    // The lower bound of 25 leaves room for chance.
    EXPECT_EQ(orders.size(), 6u) << "every order of three";
    for (const auto& [o, count] : orders) EXPECT_GE(count, 25) << "about 50 each of 300";
    EXPECT_EQ(sides, (std::set<float>{0, kWidth}));
    EXPECT_EQ(largestFirstGap, 80) << "the quarter-width cap is reached";
}

// Sizes are first raised to at least 0 and then, if their sum passes 320, scaled by 320 / sum: 200
// + 240 + 200 = 640 halves them to 100, 120 and 100, and a lone 330 shrinks to 320. Two of 150
// leave exactly 20 free, which is still too little for gaps.
TEST(SkillCases, SegmentsFitTheWidthWithGapsOnlyWhereMoreThan20AreFree) {
    struct Case {
        const char* name;
        std::vector<float> sizes;
        std::vector<float> widths;  // by skill number from 1
        bool gapless;
    };
    const Case cases[] = {
        {"twice the width: scaled to fit exactly", {200, 240, 200}, {100, 120, 100}, true},
        {"exactly the width", {160, 100, 60}, {160, 100, 60}, true},
        {"20 free: no gaps", {150, 150}, {150, 150}, true},
        {"negative and zero sizes take no room", {-50, 0, 330}, {0, 0, 320}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleFixture f;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            f.game().skills.push_back(int(i) + 1);
            f.addSkill(int(i) + 1, GC::SKILL_ATTACK, "1", c.sizes[i]);
        }
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        f.startFight();
        // Several seeds bring different orders, and the widths must follow the skill whatever its
        // place.
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            pf::Random::seed(seed);
            field->rouletteAcAction();
            float x = 0;
            for (pf::Node* child : f.battleChild(battle::ROULETTE)->getChildren()) {
                if (child->getName() != "skillLayer") continue;
                // The tag is the skill number counted from 1, so minus 1 it indexes the expected
                // widths.
                EXPECT_FLOAT_EQ(child->getContentSize().width, c.widths.at(size_t(child->getTag() - 1)));
                if (c.gapless) {
                    // Compared with a small tolerance, because scaled widths are added up in
                    // floating point.
                    EXPECT_NEAR(child->getPositionX(), x, 1e-3) << seed;
                }
                x = child->getPositionX() + child->getContentSize().width;
            }
            // Picks out the first case, where the scaled widths must fill the bar without a
            // remainder: 100 + 120 + 100 = 320.
            if (c.sizes[0] == 200) {
                EXPECT_FLOAT_EQ(x, kWidth) << "the last segment ends at the right edge";
            }
        }
    }
}

TEST_F(Skills, AFinishableEnemyAtZeroIsOfferedOnlyItsFinishSkillAndAnEmptyListOnlyMiss) {
    f.game().skills = {1, 2};
    f.addSkill(1, GC::SKILL_ATTACK, "1");
    f.addSkill(2, GC::SKILL_ATTACK, "1");
    f.addSkill(9, GC::SKILL_FINISH, "1");
    f.enemy.hp = 1000;
    // Skill 9 is known to the fight through the enemy alone; the player does not own it, so it
    // must not show up before the enemy is at 0.
    f.enemy.finishNo = 9;
    fight();
    field->rouletteAcAction();
    EXPECT_EQ(order().size(), 2u);
    // Set directly, so the check needs no fight step to bring the enemy down.
    enemy().current_hp = 0;
    field->rouletteAcAction();
    EXPECT_EQ(order(), std::vector<int>{9});

    // With the enemy above 0 again the finish skill is no longer offered, and the emptied list
    // gives no segments. The MISS bar must still be there for the needle to stop on.
    field->battleData.skillNos.clear();
    enemy().current_hp = 10;
    field->rouletteAcAction();
    EXPECT_TRUE(order().empty());
    EXPECT_NE(roulette()->getChildByName("miss"), nullptr);
}

// ---- stopping the roulette ----

TEST(SkillCases, TheNeedlePaysTheSkillsUnderItOrEverySizedSkillOnAMiss) {
    // Skills 1 to 3 fill 310 of 320 without gaps; skill 4 is the enemy's, unsized but given a
    // gauge here, and never pays.
    struct Case {
        const char* name;
        // The place, the gauges and the chosen skill are functions of the layout, since the order
        // is known only after the shuffle.
        std::function<float(const std::vector<int>& order, const std::map<int, Place>& at)> where;
        std::function<std::map<int, float>(const std::vector<int>& order)> gauges;
        std::function<int(const std::vector<int>& order)> selected;  // 0 for the MISS bar
    };
    // The three sized skills add up to 160 + 100 + 50 = 310. The 10 left over are too few for
    // gaps, so they form the MISS zone at the right end.
    const std::map<int, float> size{{1, 160}, {2, 100}, {3, 50}, {4, 20}};
    // Gauges after one payment: 160 - 10 = 150, 100 - 30 = 70, and 50 - 60 held at 0. Skill 4
    // keeps its 20 because it must not pay.
    const std::map<int, float> paid{{1, 150}, {2, 70}, {3, 0}, {4, 20}};
    // Starts from the full gauges and puts in the paid value for the given skills, so a case also
    // checks that the others were left alone.
    const auto only = [=](std::initializer_list<int> payers) {
        std::map<int, float> g = size;
        for (int no : payers) g[no] = paid.at(no);
        return g;
    };
    // A segment counts as hit on both of its edges. On the shared edge the first two therefore
    // both pay, and the one further right is used; at 0 just the first is touched. Position 315
    // lies past the last edge at 310, so nothing is hit and skills 1 to 3 all pay.
    const Case cases[] = {
        {"inside skill 2", [](auto&, auto& at) { return at.at(2).left + 50; }, [=](auto&) { return only({2}); },
         [](auto&) { return 2; }},
        {"on the edge the first two share: both pay, the later is used",
         [](auto& o, auto& at) { return at.at(o[0]).right(); }, [=](auto& o) { return only({o[0], o[1]}); },
         [](auto& o) { return o[1]; }},
        {"the left end", [](auto&, auto&) { return 0.0f; }, [=](auto& o) { return only({o[0]}); },
         [](auto& o) { return o[0]; }},
        {"the MISS bar: every sized skill pays", [](auto&, auto&) { return 315.0f; },
         [=](auto&) { return only({1, 2, 3}); }, [](auto&) { return 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleFixture f;
        f.game().skills = {1, 2, 3};
        f.enemy.hp = 1000;
        f.enemy.battlePattern = "4";
        // The red part of each colour equals the skill number, so the needle's core tells later
        // which skill was hit.
        f.addSkill(1, GC::SKILL_ATTACK, "1", 160, 10).color = {1, 0, 0};
        f.addSkill(2, GC::SKILL_ATTACK, "1", 100, 30).color = {2, 0, 0};
        f.addSkill(3, GC::SKILL_ATTACK, "1", 50, 60).color = {3, 0, 0};
        f.addSkill(4, GC::SKILL_ATTACK, "1", 0, 10);
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        f.startFight();
        // Given a gauge by hand after the start. With a cost of 10 it would fall from 20 to 10 if
        // the enemy's skill were made to pay.
        battle::battleSkill(*field, 4)->gauge_size = 20;
        // Fixes the layout for a repeatable run; the order is still read back below rather than
        // assumed.
        pf::Random::seed(3);
        field->rouletteAcAction();
        pf::Node* roulette = f.battleChild(battle::ROULETTE);
        std::vector<int> order;
        std::map<int, Place> at;
        for (pf::Node* s : roulette->getChildren()) {
            if (s->getName() != "skillLayer") continue;
            order.push_back(s->getTag());
            at[s->getTag()] = {s->getPositionX(), s->getContentSize().width};
        }
        pf::Node* needle = roulette->getChildByName("verticalLine");
        // The sound id and the height are taken before the stop, since stopping changes the needle
        // and the checks need the old values.
        const int sound = needle->getTag();
        const float fieldHeight = needle->getContentSize().height;
        f.takeSounds();
        needle->setPositionX(c.where(order, at));
        field->rouletteAcActionSelect();

        // Payment is due at the moment of stopping, before the pause has passed and before the
        // skill plays.
        for (const auto& [no, gauge] : c.gauges(order)) EXPECT_EQ(battle::battleSkill(*field, no)->gauge_size, gauge) << no;
        const int selected = c.selected(order);
        EXPECT_FALSE(field->battleData.isRouletteOpen);
        // Stays set during the pause in which the result is shown, and clears when the roulette
        // goes.
        EXPECT_TRUE(field->battleData.isRouletteSelected);
        EXPECT_TRUE(dynamic_cast<pf::Menu*>(f.battleChild(battle::TAP_BLOCKER))->isEnabled());
        EXPECT_TRUE(SoundLog::has(sound, pf::SoundEffects::Event::Stopped));
        EXPECT_EQ(f.takeSounds(), Lines{selected ? "battle_ac_ok.mp3" : "battle_ac_miss.mp3"});
        // The needle stands on the hit bar in its colour; a white flash blinks over the bar.
        const pf::Color3B hitColour = selected ? pf::Color3B(uint8_t(selected), 0, 0) : kMissColor;
        EXPECT_EQ(needle->getChildren().front()->getColor(), hitColour);
        EXPECT_EQ(needle->getColor(), pf::Color3B(235, 231, 215));
        // The needle loses the 40 of the bar and moves up by 40, so its top end stays where it
        // was.
        EXPECT_EQ(needle->getContentSize().height, fieldHeight - 40);
        EXPECT_EQ(needle->getChildren().front()->getContentSize().height, fieldHeight - 40);
        EXPECT_EQ(needle->getPositionY(), field->menuBarLayer->getContentSize().height + 40);
        const float stoppedAt = needle->getPositionX();
        pf::Node* flash = nullptr;
        for (pf::Node* child : roulette->getChildren()) {
            // The flash has no name here, so it is recognised by white at opacity 96.
            if (child->getColor() == pf::Color3B(255, 255, 255) && child->getOpacity() == 96) flash = child;
        }
        ASSERT_NE(flash, nullptr);
        EXPECT_EQ(flash->getContentSize(), pf::Size(selected ? at.at(selected).width : kWidth, 40));
        // Over a segment it needs the segments' order 1; over the MISS bar 0 is enough.
        EXPECT_EQ(flash->getLocalZOrder(), selected ? 1 : 0);
        f.step(10);
        EXPECT_FALSE(flash->isVisible()) << "blinking";
        EXPECT_EQ(needle->getPositionX(), stoppedAt);

        // 0.75 s later the roulette goes and the skill (without animation) ends at once.
        f.step(64);
        // 10 + 64 = 74 updates are still inside the pause; the next one completes 0.75 s. Checking
        // both sides pins the length to a single update.
        EXPECT_TRUE(field->battleData.isRouletteSelected);
        f.step(1);
        EXPECT_FALSE(field->battleData.isRouletteSelected);
        EXPECT_EQ(f.battleChild(battle::ROULETTE), nullptr);
        EXPECT_FALSE(field->battleData.isSkillEffectRunning);
        EXPECT_EQ(f.battleChild(battle::SKILL_EFFECT), nullptr);
        const int turn = f.turn();
        f.step(BattleFixture::kStepUpdates);
        EXPECT_GT(f.turn(), turn) << "the fight goes on";
    }
}

// A miss makes both skills pay: 60 - 25 = 35 and 20 - 15 = 5, then 35 - 25 = 10 and 5 - 15 held at
// 0. The second 10 also shows that no recovery came in between the two misses.
TEST_F(Skills, RepeatedMissesShrinkEverySegmentAndPlayerStepsGiveTheRecoveryBack) {
    f.game().skills = {1, 2};
    f.addSkill(1, GC::SKILL_ATTACK, "1", 60, 25, 5);
    f.addSkill(2, GC::SKILL_ATTACK, "1", 20, 15, 30);
    f.enemy.hp = 1000;
    fight();
    const auto gauges = [&] { return std::make_pair(skill(1).gauge_size, skill(2).gauge_size); };
    for (const auto& expected : {std::make_pair(35.0f, 5.0f), std::make_pair(10.0f, 0.0f)}) {
        field->rouletteAcAction();
        // Two segments of 60 and 20 with two gaps of at most 80 end at 240 or before, so the right
        // edge is a miss in every layout.
        stopAt(kWidth);  // past the two segments and their gaps at most
        ASSERT_EQ(needleCore(), kMissColor);
        EXPECT_EQ(gauges(), expected);
        f.step(75);
    }
    // The next player step: +5 for skill 1, +30 but at most its 20 for skill 2.
    f.step(BattleFixture::kStepUpdates * 2);
    // Two step lengths pass but just one recovery is counted: 10 + 5 = 15, while two would give
    // 20. Skill 2 goes from 0 + 30 down to its maximum of 20.
    EXPECT_EQ(gauges(), std::make_pair(15.0f, 20.0f));
    field->rouletteAcAction();
    std::map<int, float> widths;
    for (pf::Node* s : segments()) widths[s->getTag()] = s->getContentSize().width;
    EXPECT_EQ(widths, (std::map<int, float>{{1, 15}, {2, 20}})) << "the roulette shows the gauges of now";
}

// A skill with gauge 0 still gets a segment, with equal left and right edges. Since the edges
// count as hit, one single position selects it.
TEST_F(Skills, AZeroWidthSegmentIsHitOnlyExactlyOnItsPlace) {
    f.game().skills = {1, 2};
    f.addSkill(1, GC::SKILL_ATTACK, "1", 100, 0).color = {1, 0, 0};  // costs nothing: the layout stays
    f.addSkill(2, GC::SKILL_ATTACK, "1", 0).color = {2, 0, 0};
    fight();
    // A layout where the empty segment stands apart from the other one.
    std::uint32_t seed = 1;
    for (;; ++seed) {
        pf::Random::seed(seed);
        field->rouletteAcAction();
        const auto at = places();
        // Asks for more than 2 between the empty segment and both edges of the other, so that
        // stopping at x + 1 cannot land on skill 1 either.
        if (std::abs(at.at(2).left - at.at(1).left) > 2 && std::abs(at.at(2).left - at.at(1).right()) > 2) break;
        // Ends the search with a failure if no seed below 100 gives such a layout.
        ASSERT_LT(seed, 100u);
    }
    // Remembered as a number, because the nodes are gone when the roulette is opened again.
    const float x = places().at(2).left;
    stopAt(x + 1);
    EXPECT_NE(needleCore(), pf::Color3B(2, 0, 0));
    // Longer than the 0.75 s pause, so the first roulette has closed before the second opens.
    f.step(100);
    // The same seed gives the same layout only while the widths are unchanged. Skill 1 pays 0 on
    // the miss and skill 2 has nothing to pay, so x is again the exact place.
    pf::Random::seed(seed);
    field->rouletteAcAction();
    stopAt(x);
    EXPECT_EQ(needleCore(), pf::Color3B(2, 0, 0));
}

TEST_F(Skills, ATapInTheFrameTheRouletteOpenedStopsItAndTheFightGoesOn) {
    f.game().skills = {1};
    f.addSkill(1, GC::SKILL_ATTACK, "1");
    f.enemy.hp = 1000;
    fight();
    ASSERT_TRUE(f.tapNode(f.battleChild(battle::ACTION_PANEL)));
    // No update runs between the two taps, so the roulette must accept a stop before its needle
    // has moved at all.
    ASSERT_TRUE(f.driver().tap({160, 300}));
    EXPECT_TRUE(field->battleData.isRouletteSelected);
    f.step(75);
    const int turn = f.turn();
    f.step(BattleFixture::kStepUpdates * 2);
    // Two step lengths bring exactly two turns, so the closed roulette neither holds the fight up
    // nor hurries it.
    EXPECT_EQ(f.turn(), turn + 2);
}

// ---- playing a skill ----

TEST_F(Skills, ASkillPlaysItsSheetWithItsSoundNameAndHitFramesThenTheFightGoesOn) {
    f.game().skills = {1};
    STRUCT_SKILL_DATA& slash = f.addSkill(1, GC::SKILL_ATTACK, "10");
    // Four frames, played below in the order 0, 1, 1, 3. Hits belong to the frame number and not
    // to the position in the order, so frame 1 hits twice and frame 2 is not shown.
    slash.animation_file_source = f.writeSkillSheet("slash", 4);
    slash.interval = 0.05f;
    slash.index_pattern = "0,1,1,3";
    slash.hit_index = {1};
    slash.se = "slash.mp3";
    slash.name = "斩击";
    f.writeSkillSound("slash.mp3");
    f.enemy.hp = 1000;
    // Without defence a hit costs the leader's attack plus the power, 5 + 10 = 15.
    f.enemy.def = 0;
    fight();
    // Keeps the fight's own blows out of the measurement. The hit points are then set back, since
    // the fight has already made a step.
    field->pauseBattle();
    f.step(50);
    pf::SoundEffects::instance().clearLog();
    enemy().current_hp = 1000;
    // Plays the skill for the player directly, without the roulette. Its end resumes the paused
    // fight, as the last check shows.
    field->effectSkill(1, true);

    pf::Node* layer = effects();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getPosition(), pf::Vec2(0, bottom()));
    EXPECT_EQ(layer->getContentSize(), pf::Size(kWidth, fieldHeight()));
    EXPECT_EQ(layer->getOpacity(), 64);
    EXPECT_TRUE(field->battleData.isSkillEffectRunning);
    auto* sheet = dynamic_cast<SheetAnimation*>(field->getSkillEffectNode(true));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getScaleX(), 2);
    // A quarter of the way up puts the player's sheet in the lower half; the enemy's has its place
    // at three quarters.
    EXPECT_EQ(sheet->getPosition(), pf::Vec2(kWidth / 2, fieldHeight() / 4));
    const auto played = SoundLog::of("sound/effect/slash.mp3");
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(sheet->getTag(), played.front().id);
    pf::Node* bar = layer->getChildByName("player_skill_name");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPosition(), pf::Vec2(kWidth / 2, fieldHeight() / 2));
    // Starts flat and grows to full height in place. When an enemy skill is already showing, the
    // bar slides in from the left instead.
    EXPECT_EQ(bar->getScaleY(), 0);
    EXPECT_EQ(bar->getOpacity(), 192);
    f.step(10);
    EXPECT_EQ(bar->getScaleY(), 1) << "grown in 0.1 s";

    // Frame 1 shows twice, 0.05 s each: two hits of 5 + 10.
    f.step(10);
    // 20 updates are 0.2 s, by which both showings of frame 1 have come: 1000 - 2 x 15 = 970.
    EXPECT_FLOAT_EQ(enemy().current_hp, 1000 - 30);
    f.step(1);
    EXPECT_EQ(field->getSkillEffectNode(true), nullptr) << "four frames of 0.05 s";
    EXPECT_EQ(effects(), nullptr);
    EXPECT_FALSE(field->battleData.isSkillEffectRunning);
    // Both endings are accepted: the sound may run out by itself or be stopped together with the
    // animation.
    EXPECT_TRUE(SoundLog::has(played.front().id, pf::SoundEffects::Event::Stopped) ||
                SoundLog::has(played.front().id, pf::SoundEffects::Event::Finished));
    EXPECT_TRUE(f.battleChild(battle::CANCEL_PANEL)->isVisible()) << "the fight resumed";
}

// Runs doSkill alone, without roulette or animation, and compares hit points, invincibility, the
// beatable flag and sounds. A value is a comma list of power:chance entries; a missing chance
// means 100, and successive hits take the entries in turn. The player's attack costs 5 + 7 = 12,
// the enemy's 3 + 7 - 1 = 9. Recovery stops at the maximum: 20 + 30 gives 40. For the invincible
// kind the power is the number of turns. In ":100" the empty part before the colon is power 0,
// leaving the leader's 5.
TEST(SkillCases, HitEntriesCycleAndEachKindHitsOrMisses) {
    struct Case {
        const char* name;
        int type;
        const char* value;
        bool byPlayer;
        // How many times doSkill is called, as if that many hit frames had been shown.
        int hits;
        float enemyHp, leaderHp;
        int invincibleTurns;
        bool beatable;
        Lines sounds;
    };
    // Leader: 40 hit points (20 left), attack 5, defence 1. Enemy: 1000, attack 3, defence 0.
    const Case cases[] = {
        {"attack: the leader's attack + power", GC::SKILL_ATTACK, "7", true, 1, 988, 20, 0, false, {"battle_damage_enemy.mp3"}},
        {"attack missed", GC::SKILL_ATTACK, "7:0", true, 1, 1000, 20, 0, false, {"battle_damage_miss_enemy.mp3"}},
        {"the enemy's attack", GC::SKILL_ATTACK, "7", false, 1, 1000, 11, 0, false, {"battle_damage_player.mp3"}},
        {"entries cycle: 7, 70, 7", GC::SKILL_ATTACK, "7,70:100", true, 3, 1000 - 12 - 75 - 12, 20, 0, false,
         {"battle_damage_enemy.mp3", "battle_damage_enemy.mp3", "battle_damage_enemy.mp3"}},
        {"recovery", GC::SKILL_RECOVERY, "10", true, 1, 1000, 30, 0, false, {"battle_recovery_player.mp3"}},
        {"recovery missed", GC::SKILL_RECOVERY, "10:0", true, 1, 1000, 20, 0, false, {"battle_recovery_miss_player.mp3"}},
        {"invincible", GC::SKILL_INVINCIBLE, "3", true, 1, 1000, 20, 3, false, {"battle_invincible_player.mp3"}},
        {"invincible missed", GC::SKILL_INVINCIBLE, "3:0", true, 1, 1000, 20, 0, false,
         {"battle_invincible_miss_player.mp3"}},
        {"finish", GC::SKILL_FINISH, "1", true, 1, 1000, 20, 0, true, {}},
        {"finish missed", GC::SKILL_FINISH, "1:0", true, 1, 1000, 20, 0, false, {"battle_finish_miss_player.mp3"}},
        {"the enemy's finish missed shows nothing", GC::SKILL_FINISH, "1:0", false, 1, 1000, 20, 0, false, {}},
        {"no kind", GC::SKILL_NONE, "50", true, 1, 1000, 20, 0, false, {}},
        {"empty value", GC::SKILL_ATTACK, "", true, 2, 1000, 20, 0, false, {}},
        {"empty pieces are dropped", GC::SKILL_ATTACK, ",,7,", true, 2, 1000 - 24, 20, 0, false,
         {"battle_damage_enemy.mp3", "battle_damage_enemy.mp3"}},
        {"\"30:\" keeps 100 per cent", GC::SKILL_RECOVERY, "30:", true, 1, 1000, 40, 0, false,
         {"battle_recovery_player.mp3"}},
        {"\":50\" is power 0", GC::SKILL_ATTACK, ":100", true, 1, 995, 20, 0, false, {"battle_damage_enemy.mp3"}},
        {"letters and spaces read leniently", GC::SKILL_ATTACK, " 12abc: x", true, 1, 1000, 20, 0, false,
         {"battle_damage_miss_enemy.mp3"}},
        {"negative power counts as 0", GC::SKILL_RECOVERY, "-30", true, 1, 1000, 20, 0, false,
         {"battle_recovery_player.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleFixture f;
        f.game().skills = {1};
        f.enemy.hp = 1000;
        f.enemy.def = 0;
        f.enemy.finishNo = 9;  // not beatable until a finish lands
        f.addSkill(1, c.type, c.value);
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        f.startFight();
        field->pauseBattle();
        f.step(50);
        // Sets both sides back to known hit points, because the fight's first step has already
        // run.
        f.enemyEvent()->enemyData.current_hp = 1000;
        f.game().characters.front().current_hp = 20;
        f.takeSounds();
        // Successive calls move on through the value's entries: with "7,70:100" three hits cost
        // 12, 75 and 12.
        for (int hit = 0; hit < c.hits; ++hit) field->doSkill(1, c.byPlayer);
        f.step(40);
        EXPECT_FLOAT_EQ(f.enemyEvent()->enemyData.current_hp, c.enemyHp);
        EXPECT_FLOAT_EQ(f.leaderCurrentHp(), c.leaderHp);
        EXPECT_EQ(field->battleData.playerInvincibleTurns, c.invincibleTurns);
        EXPECT_EQ(field->battleData.isInvincibleFresh, c.invincibleTurns > 0);
        EXPECT_EQ(field->battleData.isEnemyBeatable, c.beatable);
        EXPECT_EQ(f.takeSounds(), c.sounds);
    }
}

TEST_F(Skills, ChancesRollOnTheSeededEngineAndTheBonusesAddToPowerAndChance) {
    f.game().skills = {1};
    f.addSkill(1, GC::SKILL_ATTACK, "30:50,40");
    // Enough that all the blows of this test together cannot bring the enemy to 0.
    f.enemy.hp = 100000;
    f.enemy.def = 0;
    fight();
    field->pauseBattle();
    // A seed whose first roll hits 50 per cent and whose third misses.
    std::uint32_t seed = 1;
    // Each hit uses up one roll, even the middle one at 100 per cent, so the second roll is drawn
    // and thrown away to stay in step with doSkill. A roll from 0 to 99 hits when it is below the
    // chance.
    for (;; ++seed) {
        pf::Random::seed(seed);
        const int first = pf::Random::uniformInt(0, 99);
        pf::Random::uniformInt(0, 99);
        if (first < 50 && pf::Random::uniformInt(0, 99) >= 50) break;
    }
    // Measures three hits by the hit points lost, so a miss shows as 0.
    const auto blows = [&] {
        std::vector<float> lost;
        for (int hit = 0; hit < 3; ++hit) {
            const float before = enemy().current_hp;
            field->doSkill(1, true);
            lost.push_back(before - enemy().current_hp);
        }
        return lost;
    };
    pf::Random::seed(seed);
    EXPECT_EQ(blows(), (std::vector<float>{35, 45, 0})) << "30 at 50 %, 40 at 100 %, 30 at 50 % again";

    skill(1).value_bonus = 10;
    skill(1).hit_bonus = 50;
    // After three hits the two entries would go on with the second one. Resetting the count starts
    // again at the first, giving 30 + 10 + 5 = 45 and then 55. The chance of 50 + 50 = 100 hits on
    // any roll, so no seed is needed.
    field->battleData.playerHitCount = 0;
    EXPECT_EQ(blows(), (std::vector<float>{45, 55, 45}));
    // 50 - 100 and 100 - 100 are both 0 or less, so all blows miss wherever the cycle stands; the
    // count needs no reset here.
    skill(1).hit_bonus = -100;
    EXPECT_EQ(blows(), (std::vector<float>{0, 0, 0})) << "chance 0 never hits";
}

TEST_F(Skills, AnEventSkillCancelsTheFightAndJumpsToItsLineOfItsEvent) {
    f.game().skills = {1};
    // For this kind the value is not power and chance: 5 is the event to jump to and 2 the line in
    // it.
    STRUCT_SKILL_DATA& jump = f.addSkill(1, GC::SKILL_EVENT, "5:2");
    jump.animation_file_source = f.writeSkillSheet("jump", 3);
    jump.hit_index = {1};
    f.enemy.hp = 1000;
    fight();
    field->effectSkill(1, true);
    // 0.2 s reaches the hit on frame 1. The fight is dropped without a winner, so the enemy's
    // event stays visible, unlike after a win.
    f.step(20);
    EXPECT_EQ(f.battleLayer(), nullptr);
    EXPECT_EQ(f.jumps, (std::vector<std::pair<std::string, std::string>>{{"5", "2"}}));
    EXPECT_TRUE(f.enemyEvent()->isVisible());
}

TEST_F(Skills, TheFinishingBlowThroughTheRouletteWinsTheFight) {
    f.game().skills = {1};
    f.addSkill(1, GC::SKILL_ATTACK, "1");
    STRUCT_SKILL_DATA& finish = f.addSkill(9, GC::SKILL_FINISH, "1");
    finish.animation_file_source = f.writeSkillSheet("finish", 3);
    finish.hit_index = {2};
    f.enemy.finishNo = 9;
    // Little enough for ordinary blows to bring the enemy to 0 within the steps below. Because a
    // finish skill is set, the fight must go on all the same.
    f.enemy.hp = 4;
    f.script = {"#戦闘:\n勝利:3", "#次の行"};
    fight();
    f.step(BattleFixture::kStepUpdates * 2);
    ASSERT_FLOAT_EQ(enemy().current_hp, 0);
    ASSERT_NE(f.battleLayer(), nullptr) << "finishable: not beaten by hit points";
    ASSERT_TRUE(f.tapNode(f.battleChild(battle::ACTION_PANEL)));
    EXPECT_EQ(order(), std::vector<int>{9});
    // One unit inside the left edge is clearly on the only segment.
    stopAt(places().at(9).left + 1);
    // 75 updates for the pause after the stop, then 25 for the animation: the third frame begins
    // 0.2 s in. The hit marks the enemy as beatable, but the fight ends with the animation, about
    // 0.3 s in.
    f.step(75 + 25);
    EXPECT_TRUE(field->battleData.isEnemyBeatable) << "the third frame hit";
    f.step(10);
    EXPECT_EQ(f.battleLayer(), nullptr);
    // The win line gives just a line number, so the event part of the jump is empty.
    EXPECT_EQ(f.jumps, (std::vector<std::pair<std::string, std::string>>{{"", "3"}}));
    EXPECT_FALSE(f.enemyEvent()->isVisible()) << "defeated";
}

// Tries records whose files or frames cannot be used. With power 500 a hit could not be
// overlooked, and the unchanged hit points show that skipping the effect skips its hits as well.
TEST(SkillCases, MissingFilesAndFramesSkipTheirEffectAndTheFightGoesOn) {
    struct Case {
        const char* name;
        std::function<void(BattleFixture&, STRUCT_SKILL_DATA&)> make;
        // True where nothing is left to show, so the skill is over when effectSkill returns. The
        // last case has a usable sheet and plays to its end despite the unknown hit frame and the
        // missing sound.
        bool endsAtOnce;
    };
    const Case cases[] = {
        {"no animation", [](BattleFixture&, STRUCT_SKILL_DATA&) {}, true},
        {"a missing sheet", [](BattleFixture&, STRUCT_SKILL_DATA& s) { s.animation_file_source = "skill/none_anim_16_16_4.png"; },
         true},
        {"a picture that is no sheet", [](BattleFixture& f, STRUCT_SKILL_DATA& s) {
             f.writeImage("plain.png", 16, 16);
             s.animation_file_source = "plain.png";
         }, true},
        {"a play order of frames that do not exist", [](BattleFixture& f, STRUCT_SKILL_DATA& s) {
             s.animation_file_source = f.writeSkillSheet("odd", 4);
             s.index_pattern = "7,8,-1";
         }, true},
        {"hit frames never shown, a missing sound", [](BattleFixture& f, STRUCT_SKILL_DATA& s) {
             s.animation_file_source = f.writeSkillSheet("quiet", 4);
             s.hit_index = {9};
             s.se = "none.mp3";
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleFixture f;
        f.game().skills = {1};
        f.enemy.hp = 1000;
        c.make(f, f.addSkill(1, GC::SKILL_ATTACK, "500"));
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        f.startFight();
        const float hp = f.enemyEvent()->enemyData.current_hp;
        field->effectSkill(1, true);
        EXPECT_EQ(field->battleData.isSkillEffectRunning, !c.endsAtOnce);
        // Covers the 0.4 s of the four frames in the last case; for the others the skill is
        // already over.
        f.step(50);
        EXPECT_FALSE(field->battleData.isSkillEffectRunning);
        EXPECT_FLOAT_EQ(f.enemyEvent()->enemyData.current_hp, hp) << "no hit";
        const int turn = f.turn();
        f.step(BattleFixture::kStepUpdates);
        EXPECT_EQ(f.turn(), turn + 1);
    }
}

// ---- the player interrupting the enemy ----

TEST(SkillCases, ThePlayersSkillInterruptsTheEnemysWhichWaitsPausedWithItsSound) {
    // Runs one interruption with two outcomes. 2000 beats the enemy's 1000 hit points; "1:0" has
    // chance 0, so the enemy survives and its own skill has to pick up where it stopped.
    for (bool kills : {false, true}) {
        SCOPED_TRACE(kills ? "the player's skill beats the enemy" : "the enemy's skill goes on");
        BattleFixture f;
        f.game().skills = {1};
        STRUCT_SKILL_DATA& slash = f.addSkill(1, GC::SKILL_ATTACK, kills ? "2000" : "1:0", 320);
        slash.animation_file_source = f.writeSkillSheet("slash", 4);
        slash.hit_index = {0};
        slash.name = "斩";
        // Chance 0 keeps the enemy's skill from hurting the leader; just its picture, sound and
        // timing matter here.
        STRUCT_SKILL_DATA& fire = f.addSkill(7, GC::SKILL_ATTACK, "0:0");
        fire.animation_file_source = f.writeSkillSheet("fire", 10);
        fire.se = "fire.ogg";
        fire.name = "火";
        f.writeSkillSound("fire.ogg", true);
        f.enemy.hp = 1000;
        f.enemy.battlePattern = "7";
        Dungeon* field = f.enter();
        ASSERT_NE(field, nullptr);
        f.startFight();
        // One step length after the player's first step comes the enemy's turn, which starts skill
        // 7, the only number in its pattern.
        f.step(BattleFixture::kStepUpdates);
        auto* fireSheet = dynamic_cast<SheetAnimation*>(field->getSkillEffectNode(false));
        ASSERT_NE(fireSheet, nullptr);
        const pf::Size area = f.battleChild(battle::SKILL_EFFECT)->getContentSize();
        EXPECT_EQ(fireSheet->getPosition(), pf::Vec2(area.width / 2, area.height * 3 / 4)) << "above the player's";
        const int fireSound = fireSheet->getTag();
        ASSERT_NE(fireSound, -1);
        // Plays 0.2 s of the enemy's ten frames of 0.1 s, which leaves 0.8 s for after the
        // interruption.
        f.step(20);

        ASSERT_TRUE(f.tapNode(f.battleChild(battle::ACTION_PANEL)));
        // Opening the roulette already pauses the enemy's sheet and sound, before the player has
        // chosen a skill.
        EXPECT_EQ(pf::SoundEffects::instance().getState(fireSound), pf::SoundEffects::State::Paused);
        EXPECT_TRUE(fireSheet->isPaused());
        f.driver().tap({160, 300});  // anywhere: one segment fills the width
        f.step(75);
        pf::Node* layer = f.battleChild(battle::SKILL_EFFECT);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(field->getSkillEffectNode(true), nullptr);
        // The same node as before and not a new one, so the enemy's animation can continue from
        // its current frame.
        EXPECT_EQ(field->getSkillEffectNode(false), fireSheet) << "both on one layer";
        pf::Node* bar = layer->getChildByName("player_skill_name");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getPositionX(), -kWidth / 2) << "slides in over the enemy's name";
        // Fully opaque, where a bar shown alone has 192, so the enemy's name does not shine
        // through.
        EXPECT_EQ(bar->getOpacity(), 255);
        f.step(20);
        EXPECT_EQ(bar->getPositionX(), kWidth / 2);
        EXPECT_TRUE(fireSheet->isPaused());

        // Together with the 20 updates before, 0.45 s have passed since the player's skill began,
        // just more than its 0.4 s.
        f.step(25);  // the player's four frames of 0.1 s have ended
        if (kills) {
            EXPECT_EQ(f.battleLayer(), nullptr) << "won";
            EXPECT_FALSE(f.enemyEvent()->isVisible());
            // The battle layer is gone, and layer, bar and fireSheet with it, so the checks below
            // must not run for this case.
            continue;
        }
        EXPECT_EQ(field->getSkillEffectNode(true), nullptr);
        EXPECT_EQ(layer->getChildByName("player_skill_name"), nullptr);
        EXPECT_EQ(pf::SoundEffects::instance().getState(fireSound), pf::SoundEffects::State::Playing);
        EXPECT_FALSE(fireSheet->isPaused());
        EXPECT_TRUE(field->battleData.isSkillEffectRunning);
        const int turn = f.turn();
        // About 0.05 s of the remaining 0.8 s passed in the step before, so 90 updates are enough
        // to finish the enemy's skill.
        f.step(90);  // the 0.8 s left of the enemy's, not yet its next step
        EXPECT_EQ(f.battleChild(battle::SKILL_EFFECT), nullptr);
        EXPECT_FALSE(field->battleData.isSkillEffectRunning);
        EXPECT_EQ(field->battleData.enemySkillNo, 0);
        EXPECT_GT(f.turn(), turn) << "the enemy's end ran the player's step";
    }
}

}  // namespace
