/*
 * Builds what a battle test needs, game data and small generated files in the package, then enters
 * the field and offers ways to start the fight and look into it. A test first sets the public
 * values, such as the leader's strength, the enemy and the script, and adds skills or equipment.
 * enter() then copies these into rows and files, so changing the values afterwards has no effect
 * on the field. startScript() or startFight() comes next, and the remaining helpers read the
 * layer, the turn, the HP and the sounds. Script lines other than battle commands are recorded and
 * not run.
 */
#include "tests/support/BattleFixture.h"

#include <filesystem>
#include <stdexcept>

#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/audio/SoundEffects.h"
#include "tests/platform/ImageFixtures.h"
#include "tests/support/TestEnv.h"
#include "toolkit/AudioManager.h"
#include "text/TagString.h"

namespace testenv {

namespace {

// The width is that of the whole sheet: nine frames of 64 pixels make 576.
struct Sheet {
    const char* file;
    int width;
    int height;
};

// Frame count x frame width by one frame height, as the sheets' names say.
const Sheet kSheets[] = {
    {"bokaboka_anim_64_48_9_0.1.png", 64 * 9, 48},
    {"bokaboka_flash_anim_96_48_4_0.05.png", 96 * 4, 48},
    {"enemy_vanish_anim_48_48_18_0.04.png", 48 * 18, 48},
    {"coin_anim_48_48_8_0.04.png", 48 * 8, 48},
};

constexpr const char* kNetTile = "background/net_64x64.png";

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes
// back.
std::string fileNameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

// Every name listed gets a file in enter() when withSounds is set. All of them are copies of one
// sample, so tests tell the sounds apart by name, not by content.
const std::vector<std::string>& BattleFixture::battleSounds() {
    static const std::vector<std::string> names = {
        "battle_damage_player.mp3",          "battle_damage_enemy.mp3",
        "battle_recovery_player.mp3",        "battle_recovery_enemy.mp3",
        "battle_invincible_player.mp3",      "battle_invincible_enemy.mp3",
        "battle_damage_miss_player.mp3",     "battle_damage_miss_enemy.mp3",
        "battle_recovery_miss_player.mp3",   "battle_recovery_miss_enemy.mp3",
        "battle_invincible_miss_player.mp3", "battle_invincible_miss_enemy.mp3",
        "battle_finish_miss_player.mp3",     "vanish_enemy.mp3",
        "coin_get.mp3",                      "battle_ac_roulette.mp3",
        "battle_ac_ok.mp3",                  "battle_ac_miss.mp3",
    };
    return names;
}

BattleFixture::BattleFixture() {
    soundManager_ = AudioManager::getInstance();
    // Holds a reference for the fixture's lifetime, so the manager is not destroyed during a test.
    // The destructor gives it back under the same null check.
    if (soundManager_) soundManager_->retain();
    writeImage("slime.png", 32, 32);
    game().map_pos_x = 2;
    game().map_pos_y = 2;
    // Lines the keyword table takes ("#戦闘:" among them) run their handler after the observer.
    Dungeon::scriptHooks.runLine = [this](Dungeon&, const std::string& line) {
        // Returning false leaves the line to the normal handling, which empty lines and "#戦闘:"
        // lines need. Returning true claims the line, so it is recorded in dispatched and goes no
        // further.
        if (line.empty() || line.rfind("#戦闘:", 0) == 0) return false;
        dispatched.push_back(line);
        return true;
    };
    // Keeps each change of target as a pair of who and line, in the order they happen, for tests
    // to compare.
    Dungeon::scriptHooks.targetChanged = [this](Dungeon&, const std::string& who, const std::string& line) {
        jumps.emplace_back(who, line);
    };
}

BattleFixture::~BattleFixture() {
    if (soundManager_) soundManager_->release();
}

// Returns the entry inside the game's table, so a test can still change fields that have no
// parameter here. Do not keep the reference across another addSkill(), which may move the entries.
STRUCT_SKILL_DATA& BattleFixture::addSkill(int no, int type, const std::string& value, float size, float cost,
                                           float recovery) {
    STRUCT_SKILL_DATA skill;
    skill.no = no;
    skill.type = type;
    skill.value = value;
    skill.default_size = size;
    skill.cost_size = cost;
    skill.recovery_size = recovery;
    skill.color = {200, 60, 60};
    game().skill_table.push_back(skill);
    return game().skill_table.back();
}

void BattleFixture::wear(const std::string& special, int qty) {
    // The number 7 ties the character to the piece below; the two must stay equal. The equipment
    // list is replaced, so a second call takes off what the first put on.
    game().characters.front().equip_no = 7;
    STRUCT_EQUIP_DATA piece;
    piece.no = 7;
    piece.qty = qty;
    piece.special = special;
    game().equips = {piece};
}

// The file name carries the frame size, the frame count and the time per frame, and the picture is
// made to match: stem "fire" with 4 frames gives "skill/fire_anim_16_16_4_0.1.png", 64 by 16
// pixels. The returned path is relative to the package folder.
std::string BattleFixture::writeSkillSheet(const std::string& stem, int frames) {
    const std::string path = "skill/" + stem + "_anim_16_16_" + std::to_string(frames) + "_0.1.png";
    std::filesystem::create_directories(content().packageDir() + "skill");
    if (!fixtures::writePng(content().packageDir() + path, fixtures::Image::filled(16 * frames, 16, {90, 160, 230, 255})))
        throw std::runtime_error("cannot write " + path);
    return path;
}

void BattleFixture::writeSkillSound(const std::string& name, bool isLong) {
    const std::string folder = content().packageDir() + "sound/effect/";
    std::filesystem::create_directories(folder);
    // Two existing samples stand for a long and a short sound. The chosen one is copied under the
    // wanted name, replacing a file already there.
    const char* sample = isLong ? "/package/sound/bgm/field.ogg" : "/package/SYSTEM/sound/decision.mp3";
    std::filesystem::copy_file(binaryDir() + sample, folder + name,
                               std::filesystem::copy_options::overwrite_existing);
}

// Writes the leader's values, the enemy's event and the files first and enters the field last, so
// that the field loads them all. Throws if a picture cannot be written.
Dungeon* BattleFixture::enter() {
    STRUCT_CHARACTER_DATA& leader = game().characters.front();
    leader.max_hp = leader.current_hp = float(leaderHp);
    leader.atk = float(leaderAtk);
    leader.def = float(leaderDef);
    EventRow row;
    row.no = kEnemyEvent;
    row.fileSource = "slime.png";
    // One tile to the right of the leader, whom the constructor places on (2, 2).
    row.posX = 3;
    row.posY = 2;
    row.collisionType = 1;
    // Links the event to the enemy row added below; both take their number from the same member.
    row.enemyNo = enemy.no;
    row.lines = script;
    addEvent(row);
    addEnemy(enemy);

    const std::string package = content().packageDir();
    // When this is off, neither the net nor the sheets are written by this fixture.
    if (withPictures) {
        const std::string folder = package + "SYSTEM/image/anim/battle/";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(package + "background");
        // A net of lines 8 pixels apart.
        const auto net = fixtures::Image::make(64, 64, [](int x, int y) {
            return x % 8 == 0 || y % 8 == 0 ? pf::Color4B{255, 255, 255, 255} : pf::Color4B{0, 0, 0, 0};
        });
        if (!fixtures::writePng(package + kNetTile, net))
            throw std::runtime_error(std::string("cannot write ") + kNetTile);
        for (const Sheet& sheet : kSheets) {
            if (!fixtures::writePng(folder + sheet.file,
                                    fixtures::Image::filled(sheet.width, sheet.height, {250, 250, 250, 255})))
                throw std::runtime_error(std::string("cannot write ") + sheet.file);
        }
    }
    if (withSounds) {
        const std::string sample = binaryDir() + "/package/SYSTEM/sound/decision.mp3";
        for (const std::string& name : battleSounds())
            std::filesystem::copy_file(sample, package + "SYSTEM/sound/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    return MenuFieldFixture::enter();
}

// Needs a successful enter(). The event is made current first, because runEvent() without a line
// works on the current event's script.
void BattleFixture::startScript() {
    Dungeon* f = field();
    f->setCurrentEvent(enemyEvent());
    f->runEvent();
}

void BattleFixture::startFight() {
    startScript();
    // Steps past the opening of the battle, so a test that wants to watch the opening itself calls
    // startScript() and steps on its own.
    step(kStartUpdates);
}

CEvent* BattleFixture::enemyEvent() const { return field()->getEvent(kEnemyEvent); }

pf::Node* BattleFixture::battleLayer() const { return field()->getChildByTag(Dungeon::TAG_BATTLE_LAYER); }

// Gives null both when no battle layer exists and when the layer has no such child, so it can be
// asked before, during and after a fight.
pf::Node* BattleFixture::battleChild(int tag) const {
    const pf::Node* layer = battleLayer();
    return layer ? layer->getChildByTag(tag) : nullptr;
}

// Read from the variable that scripts see, not from the battle's own state.
int BattleFixture::turn() const { return CF::toInt(CF::getVariable("%SYSTEM_BATTLE_TURN%")); }

float BattleFixture::leaderCurrentHp() { return game().characters.front().current_hp; }

// Taps the middle of the node. The point is given in the node's own space, (16, 16) for a size of
// 32 by 32, and the conversion accounts for its parents' positions and scales.
bool BattleFixture::tapNode(const pf::Node* node) {
    const pf::Size size = node->getContentSize();
    return driver().tap(node->convertToWorldSpace({size.width / 2, size.height / 2}));
}

// Returns the file names of the effects played since the last call and empties the log, so each
// sound is reported once. Entries for other events are dropped with it.
std::vector<std::string> BattleFixture::takeSounds() {
    std::vector<std::string> played;
    for (const pf::SoundEffects::LogEntry& entry : pf::SoundEffects::instance().log()) {
        if (entry.event == pf::SoundEffects::Event::Played) played.push_back(fileNameOf(entry.path));
    }
    pf::SoundEffects::instance().clearLog();
    return played;
}

}  // namespace testenv
