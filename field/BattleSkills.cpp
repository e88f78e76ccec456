// The fight's skills: which ones the player and the enemy have, their gauges as the leader's
// equipment changes them, the width rules of using and regaining, and what one hit frame of a
// skill does.
#include <algorithm>
#include <cstdint>

#include "data/GC.h"
#include "data/GameState.h"
#include "data/RunningGame.h"
#include "field/Battle.h"
#include "field/Dungeon.h"
#include "platform/services/NumberCast.h"
#include "platform/services/Random.h"
#include "text/TagString.h"

namespace {

constexpr const char* kAddSkillsTag = "#技追加:";

void sortUnique(std::vector<int>& numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
}

// The value of the first occurrence of the tag that has one; the keys of that occurrence and
// of the empty ones before it leave the text, so every call removes at least one key and a
// loop over it always ends.
std::string takeTagValue(std::string& text, const std::string& tag) {
    while (text.find(tag) != std::string::npos) {
        std::string value = CF::getTagValue(text, tag, "\n");
        CF::replaceFirstStr(text, tag, "");
        if (!value.empty()) return value;
    }
    return "";
}

int saturatedSum(int a, int b) { return pf::saturatedCast<int>(std::int64_t(a) + b); }

// The player's skills and the enemy's finish skill: what an equipment tag without a list names.
std::vector<int> everyOwnSkill(Dungeon& field) {
    std::vector<int> skills = field.battleData.skillNos;
    const int finish = battle::enemyOf(field).finish_no;
    if (finish > 0) skills.push_back(finish);
    return skills;
}

STRUCT_SKILL_DATA forBattle(STRUCT_SKILL_DATA skill) {
    skill.gauge_size = skill.default_size;
    skill.gauge_max_size = skill.default_size;
    skill.gauge_cost = skill.cost_size;
    skill.gauge_recovery = skill.recovery_size;
    skill.value_bonus = 0;
    skill.hit_bonus = 0;
    return skill;
}

using SkillChange = void (*)(STRUCT_SKILL_DATA& skill, int value);

struct SkillTag {
    const char* tag;
    SkillChange change;
};

// Read in this order, one occurrence of each per round.
const SkillTag kSkillTags[] = {
    {"#技size:",
     [](STRUCT_SKILL_DATA& s, int v) { s.gauge_max_size = s.gauge_size = std::max(s.gauge_max_size + float(v), 0.0f); }},
    {"#消費size:", [](STRUCT_SKILL_DATA& s, int v) { s.gauge_cost = std::max(s.gauge_cost + float(v), 0.0f); }},
    {"#回復size:", [](STRUCT_SKILL_DATA& s, int v) { s.gauge_recovery = std::max(s.gauge_recovery + float(v), 0.0f); }},
    {"#技値:", [](STRUCT_SKILL_DATA& s, int v) { s.value_bonus = saturatedSum(s.value_bonus, v); }},
    {"#技命中:", [](STRUCT_SKILL_DATA& s, int v) { s.hit_bonus = saturatedSum(s.hit_bonus, v); }},
};

// One hit entry of a skill's value: "power:chance" (kinds 2 to 5) or "event:line" (kind 1).
struct HitEntry {
    int power = 0;
    int chance = 100;
    std::string jump;  // "line,event", the jump-target form
};

HitEntry readHitEntry(const std::string& entry) {
    const size_t colon = entry.find(':');
    const std::string before = entry.substr(0, colon);
    const std::string after = colon == std::string::npos ? "" : entry.substr(colon + 1);
    HitEntry hit;
    hit.power = CF::toInt(before);
    if (!after.empty()) hit.chance = CF::toInt(after);
    hit.jump = after + "," + before;
    return hit;
}

// What one hit entry of the skill does, its roll included.
void applyHit(Dungeon& field, const STRUCT_SKILL_DATA& skill, const HitEntry& entry, bool isPlayer) {
    Dungeon::STRUCT_BATTLE_DATA& battle = field.battleData;
    const int power = std::max(saturatedSum(entry.power, skill.value_bonus), 0);
    const int chance = std::max(saturatedSum(entry.chance, skill.hit_bonus), 0);
    const bool isKindWithRoll = skill.type >= GC::SKILL_FINISH && skill.type <= GC::SKILL_INVINCIBLE;
    const bool hits = isKindWithRoll && pf::Random::uniformInt(0, 99) < chance;
    switch (skill.type) {
        case GC::SKILL_EVENT:
            battle.isCanceled = true;
            battle.cancelJump = entry.jump;
            field.endBattle();
            break;
        case GC::SKILL_FINISH:
            if (hits) {
                battle.isEnemyBeatable = isPlayer;
            } else {
                field.effectFinishMiss(isPlayer);
            }
            break;
        case GC::SKILL_ATTACK:
            if (hits) {
                const double attack = isPlayer ? CF::getAtk(battle::leaderNo()) : battle::enemyOf(field).atk;
                field.doDamage(!isPlayer, pf::saturatedCast<int>(attack + power));
            } else {
                field.effectDamageMiss(!isPlayer);
            }
            break;
        case GC::SKILL_RECOVERY:
            if (hits) {
                field.doRecovery(isPlayer, power);
            } else {
                field.effectRecoveryMiss(isPlayer);
            }
            break;
        case GC::SKILL_INVINCIBLE:
            if (hits) {
                battle.isInvincibleFresh = isPlayer;
                field.doInvincible(isPlayer, power);
            } else {
                field.effectInvincibleMiss(isPlayer);
            }
            break;
        default: break;
    }
}

}  // namespace

namespace battle {

STRUCT_SKILL_DATA* battleSkill(Dungeon& field, int no) {
    std::vector<STRUCT_SKILL_DATA>& skills = field.battleData.battleSkills;
    const auto found = std::find_if(skills.begin(), skills.end(), [no](const STRUCT_SKILL_DATA& s) { return s.no == no; });
    return found == skills.end() ? nullptr : &*found;
}

bool readSkillEquipTag(Dungeon& field, const STRUCT_EQUIP_DATA& piece, const std::string& tag, std::string& text,
                       std::vector<int>& skills, int& value) {
    skills.clear();
    const std::string found = takeTagValue(text, tag);
    if (found.empty()) return false;
    const std::vector<std::string> pieces = CF::toVectorString(found, ":");
    const float base = pieces.empty() ? 0 : CF::toFloat(pieces[0]);
    skills = pieces.size() < 2 ? everyOwnSkill(field) : CF::toVectorInt(pieces[1]);
    value = pf::saturatedCast<int>(CF::calcEquipValue(base, piece.rare, piece.qty));
    return true;
}

}  // namespace battle

void Dungeon::setBattleSkillDataFromEquipData() {
    STRUCT_BATTLE_DATA& battle = battleData;
    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    const STRUCT_EQUIP_DATA piece = getCurrentEquipData();
    std::string text = piece.special;

    battle.skillNos = game.skills;
    for (std::string added = takeTagValue(text, kAddSkillsTag); !added.empty(); added = takeTagValue(text, kAddSkillsTag)) {
        const std::vector<int> numbers = CF::toVectorInt(added);
        battle.skillNos.insert(battle.skillNos.end(), numbers.begin(), numbers.end());
    }
    sortUnique(battle.skillNos);

    std::vector<int> all = everyOwnSkill(*this);
    const std::vector<int>& pattern = battle::enemyOf(*this).battle_pattern;
    all.insert(all.end(), pattern.begin(), pattern.end());
    sortUnique(all);
    battle.battleSkills.clear();
    for (int no : all) {
        if (no == 0) continue;
        for (const STRUCT_SKILL_DATA& skill : game.skill_table) {
            if (skill.no == no) battle.battleSkills.push_back(forBattle(skill));
        }
    }

    for (;;) {
        bool anyTag = false;
        for (const SkillTag& tag : kSkillTags) {
            std::vector<int> named;
            int value = 0;
            if (!battle::readSkillEquipTag(*this, piece, tag.tag, text, named, value)) continue;
            anyTag = true;
            for (STRUCT_SKILL_DATA& skill : battle.battleSkills) {
                if (std::find(named.begin(), named.end(), skill.no) != named.end()) tag.change(skill, value);
            }
        }
        if (!anyTag) break;
    }
}

namespace {

// The maximum first, then 0, so that 0 wins over a negative maximum.
float limitToGauge(const STRUCT_SKILL_DATA& skill, float size) {
    return std::max(std::min(size, skill.gauge_max_size), 0.0f);
}

}  // namespace

float Dungeon::calcBattleRecoverySizeWidth(const STRUCT_SKILL_DATA& skill) {
    return limitToGauge(skill, skill.gauge_size + skill.gauge_recovery);
}

float Dungeon::calcBattleCostSizeWidth(const STRUCT_SKILL_DATA& skill) {
    return limitToGauge(skill, skill.gauge_size - skill.gauge_cost);
}

void Dungeon::doSkill(int no, bool isPlayer) {
    const STRUCT_SKILL_DATA* found = battle::battleSkill(*this, no);
    if (!found) return;
    const STRUCT_SKILL_DATA skill = *found;
    STRUCT_BATTLE_DATA& battle = battleData;
    const std::vector<std::string> entries = CF::toVectorString(skill.value, ",");
    int& counter = isPlayer ? battle.playerHitCount : battle.enemyHitCount;
    const size_t index = counter >= 0 && size_t(counter) < entries.size() ? size_t(counter) : 0;
    counter = pf::saturatedCast<int>(std::int64_t(index) + 1);
    if (!entries.empty()) applyHit(*this, skill, readHitEntry(entries[index]), isPlayer);

    if (!battle::battleLayer(*this)) return;
    if (battle::battleChild(*this, battle::ACTION_PANEL)) popUpAcButton();
    if (isBattleEndStatus() || battleData.isCanceled) battle::battleLayer(*this)->removeChildByTag(battle::ACTION_PANEL);
}

