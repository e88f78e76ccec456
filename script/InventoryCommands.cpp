// The commands that change what the party owns and is: the money rate, money, items, equipment,
// looks, skills, status values, the party and the followers on the map. None of them waits; the
// per-piece ones hand each piece to its executor and go on once.
#include <algorithm>
#include <string>
#include <vector>

#include "data/GameState.h"
#include "data/Variables.h"
#include "field/Dungeon.h"
#include "text/TagString.h"

namespace {

constexpr float kMaxMoneyRate = 999999;

std::string valueOf(const std::string& line, const char* key) { return CF::getTagValue(line, key, "\n"); }

// The whole number of the value after its placeholders are expanded.
int expandedNumber(std::string value) {
    CF::conversionString(value);
    return CF::toInt(value);
}

}  // namespace

void Dungeon::runEachPiece(const std::string& line, const std::string& keyword,
                           void (Dungeon::*executor)(const std::string& piece)) {
    for (const std::string& piece : CF::toVectorString(line, keyword)) (this->*executor)(keyword + piece);
}

void Dungeon::runEventMoneyRate(const std::string& line) {
    const std::string value = valueOf(line, "#お金取得率増減:");
    float& rate = gameSet().money_up_rate;
    rate = value == "リセット" ? 1.0f : std::clamp(rate + CF::toFloat(value), 0.0f, kMaxMoneyRate);
    feedBackEvent();
}

void Dungeon::runEventMoney(const std::string& line) {
    CF::setMoney(expandedNumber(valueOf(line, "#お金増減:")));
    feedBackEvent();
}

void Dungeon::runEventRareMoney(const std::string& line) {
    CF::setRareMoney(expandedNumber(valueOf(line, "#レアお金増減:")));
    feedBackEvent();
}

void Dungeon::runEventItem(const std::string& line) {
    runEachPiece(line, "#アイテム増減:", &Dungeon::doEventItem);
    feedBackEvent();
}

void Dungeon::runEventEquip(const std::string& line) {
    // The owned count of a worn piece is its strength, so the leader's maximum may change.
    const auto leaderMaximum = [] {
        const std::vector<int>& party = gameSet().party_nos;
        return party.empty() ? 0.0f : CF::getHp(party.front());
    };
    const float before = leaderMaximum();
    runEachPiece(line, "#装備増減:", &Dungeon::doEventEquip);
    if (leaderMaximum() != before) updateMapMenusOfType(GC::MenuType::HP);
    feedBackEvent();
}

void Dungeon::runEventEquipOfCharacter(const std::string& line) {
    runEachPiece(line, "#装備変更:", &Dungeon::doEventEquipOfCharacter);
    feedBackEvent();
}

void Dungeon::runEventVisualEquipOfCharacter(const std::string& line) {
    runEachPiece(line, "#見た目変更:", &Dungeon::doEventVisualEquipOfCharacter);
    feedBackEvent();
}

void Dungeon::runEventEquipVisible(const std::string& line) {
    const std::string value = valueOf(line, "#装備表示:");
    if (value == "有効" || value == "無効") {
        isEquipVisible = value == "有効";
        updatePlayerForEquipVisible();
    }
    feedBackEvent();
}

void Dungeon::runEventSkillSet(const std::string& line) {
    runEachPiece(line, "#技設定:", &Dungeon::doEventSkillSet);
    feedBackEvent();
}

void Dungeon::runEventStatusChange(const std::string& line) {
    runEachPiece(line, "#ステータス増減:", &Dungeon::doStatusChange);
    feedBackEvent();
}

void Dungeon::runEventPartyChange(const std::string& line) {
    runEachPiece(line, "#仲間増減:", &Dungeon::doEventPartyChange);
    feedBackEvent();
}

void Dungeon::runEventPartyOrder(const std::string& line) {
    const std::string value = valueOf(line, "#仲間先頭:");
    if (!value.empty() && CF::setHeadParty(CF::toInt(value))) feedBackEquipForUpdatePlayerForEquipVisible();
    feedBackEvent();
}

void Dungeon::runEventMapPartyChange(const std::string& line) {
    runEachPiece(line, "#マップ表示用仲間増減:", &Dungeon::doEventMapPartyChange);
    feedBackEvent();
}
