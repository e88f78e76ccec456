// A field battle on the menu field: the leader (character 1) on tile (2, 2), an enemy event on
// tile (3, 2) whose script the test writes (its first line is usually the battle line), the
// enemy's `table_enemy` row, and the battle's pictures and sounds in the package (either set
// can be left out).
//
// "#戦闘:" lines go to the battle command through the keyword table; every other non-empty line
// is recorded in `dispatched`, and one no keyword takes counts as taken (an empty line ends the
// script). Every change of the script's target is recorded in `jumps`; the interpreter moves
// the cursor.
//
// Timing, on 0.01-second updates: after `startScript` the gauge slides in for 50 updates, the
// fight starts 50 updates later (`kStartUpdates`) with the player's step, and the steps follow
// every 50 updates.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/GameRecords.h"
#include "tests/support/MenuFieldFixture.h"

class CEvent;
namespace pf {
class Node;
}

namespace testenv {

class BattleFixture : public MenuFieldFixture {
public:
    static constexpr int kEnemyEvent = 5;
    static constexpr int kStartUpdates = 100;
    static constexpr int kStepUpdates = 50;
    // The battle's sound files, by the names the battle plays them under.
    static const std::vector<std::string>& battleSounds();

    // Keeps the sound-effect manager for the fixture's life, as the application does, so that
    // sounds play on across frames.
    BattleFixture();
    ~BattleFixture();

    // Before enter.
    EnemyRow enemy;
    std::vector<std::string> script = {"#戦闘:", "#次の行"};
    bool withPictures = true;
    bool withSounds = true;
    int leaderHp = 40;
    int leaderAtk = 5;
    int leaderDef = 1;

    // A skill of the content table (before enter, or before the battle line runs); its gauge is
    // `size` wide, costs `cost` and regains `recovery`.
    STRUCT_SKILL_DATA& addSkill(int no, int type, const std::string& value, float size = 60, float cost = 10,
                                float recovery = 5);
    // The leader wears piece 7 with this special text and owned count.
    void wear(const std::string& special, int qty = 0);
    // A sheet of `frames` frames of 16 x 16, 0.1 s each, under "skill/" in the package; the path
    // a skill names it by.
    std::string writeSkillSheet(const std::string& stem, int frames);
    // The file a skill's sound names, under "sound/effect/" in the package: a short click, or
    // a sound of a few seconds.
    void writeSkillSound(const std::string& name, bool isLong = false);

    Dungeon* enter();
    // The enemy event runs its script from its first line.
    void startScript();
    // startScript, then the updates up to the fight's first step.
    void startFight();

    CEvent* enemyEvent() const;
    pf::Node* battleLayer() const;
    // A child of the battle layer; null without one.
    pf::Node* battleChild(int tag) const;
    int turn() const;
    float leaderCurrentHp();
    // Taps the centre of a node on the screen.
    bool tapNode(const pf::Node* node);
    // Played battle and interface sounds since the last call, by file name.
    std::vector<std::string> takeSounds();

    std::vector<std::pair<std::string, std::string>> jumps;  // who, line

private:
    pf::Node* soundManager_ = nullptr;
};

}  // namespace testenv
