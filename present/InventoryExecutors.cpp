// The executors of one piece of a state command: owned items and equipment, worn and shown
// pieces, skills, status values of characters and map enemies, the party and the followers on
// the map. Each changes the running game and brings the field up to date: the player's look, the
// menu-bar slots that show a badge or the life display, the enemy gauge and the follower sprites.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "data/ContentRows.h"
#include "data/GameState.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "text/TagString.h"

namespace {

using Game = STRUCT_CURRENT_GAME_SET;

constexpr float kEnemyGaugeSeconds = 0.5f;

std::string valueOf(const std::string& piece, const char* key) { return CF::getTagValue(piece, key, "\n"); }

// What the unread badge counts: entries still owned and not yet seen.
template <class Entry>
int unreadShown(const std::vector<Entry>& entries) {
    return int(std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.qty >= 1 && e.unread; }));
}

template <class Entry>
bool owns(const std::vector<Entry>& entries, int no) {
    return std::any_of(entries.begin(), entries.end(), [no](const Entry& e) { return e.no == no; });
}

// Items and equipment are counted alike, each on its own list and menu-bar kind.
struct OwnedKind {
    const char* keyword;
    const char* noun;
    bool (*setQty)(int no, int amount);
    void (*setUnread)(int no, bool unread);
    int (*shownUnread)(const Game& game);
    bool (*isOwned)(const Game& game, int no);
    GC::MenuType slotKind;
};

const OwnedKind kItems{"#アイテム増減:",
                       "item",
                       CF::setItemQty,
                       CF::setItemIsUnread,
                       [](const Game& game) { return unreadShown(game.items); },
                       [](const Game& game, int no) { return owns(game.items, no); },
                       GC::MenuType::ITEM};
const OwnedKind kEquips{"#装備増減:",
                        "equipment",
                        CF::setEquipQty,
                        CF::setEquipIsUnread,
                        [](const Game& game) { return unreadShown(game.equips); },
                        [](const Game& game, int no) { return owns(game.equips, no); },
                        GC::MenuType::EQUIP};

// The slots of the kind are rebuilt when the count on their badge changed. The badge leaves out
// entries whose count fell to 0, so a piece given away changes it as well as a read mark.
void changeOwned(Dungeon& field, const Game& game, const std::string& piece, const OwnedKind& kind) {
    const std::string number = valueOf(piece, kind.keyword);
    if (number.empty()) return;
    const int no = CF::toInt(number);
    const int before = kind.shownUnread(game);
    kind.setQty(no, CF::toInt(valueOf(piece, "個数:")));
    if (!kind.isOwned(game, no)) {
        pf::Log::line(std::string(kind.keyword) + " the content has no " + kind.noun + " " + number + "; nothing changes");
        return;
    }
    const std::string check = valueOf(piece, "チェック:");
    if (check == "未読" || check == "既読") kind.setUnread(no, check == "未読");
    if (kind.shownUnread(game) != before) field.updateMapMenusOfType(kind.slotKind);
}

int leaderOf(const Game& game) { return game.party_nos.empty() ? -1 : game.party_nos.front(); }

// The character and the piece of "#装備変更:" and "#見た目変更:"; nothing for an empty value.
struct WearRequest {
    int character = 0;
    int equipment = 0;
};

std::optional<WearRequest> wearRequestOf(const std::string& piece, const char* keyword) {
    std::string value = valueOf(piece, keyword);
    CF::conversionString(value);
    const std::string who = valueOf(piece, "誰:");
    if (value.empty() || who.empty()) return std::nullopt;
    return WearRequest{CF::toInt(who), value == "外す" ? 0 : CF::toInt(value)};
}

void logRefused(const char* keyword, const WearRequest& request) {
    pf::Log::line(std::string(keyword) + " character " + std::to_string(request.character) + " cannot take piece " +
                  std::to_string(request.equipment) + "; nothing changes");
}

// Adds the amount and keeps the result at most `highest` and at least `lowest`, which wins
// when content gives a negative maximum.
float within(float value, float amount, float lowest, float highest) {
    return std::max(std::min(value + amount, highest), lowest);
}

float atLeastZero(float value, float amount) { return std::max(value + amount, 0.0f); }

// The `file_source` of the content's character; nothing for a missing row or a NULL column.
std::optional<std::string> characterSheet(int no) {
    std::optional<std::string> sheet;
    readContentRow("table_character", {"file_source"}, no, [&](const RowReader& row) { sheet = row.text(0); });
    return sheet;
}

}  // namespace

// ---- items and equipment ----

void Dungeon::doEventItem(const std::string& piece) { changeOwned(*this, gameSet(), piece, kItems); }

void Dungeon::doEventEquip(const std::string& piece) { changeOwned(*this, gameSet(), piece, kEquips); }

void Dungeon::doEventEquipOfCharacter(const std::string& piece) {
    const std::optional<WearRequest> request = wearRequestOf(piece, "#装備変更:");
    if (!request) return;
    if (!CF::setEquipOfCharacter(request->character, request->equipment)) {
        logRefused("#装備変更:", *request);
        return;
    }
    if (request->character != leaderOf(gameSet())) return;
    // The worn piece may change the leader's hit points, shown or not.
    if (isEquipVisible) updatePlayerForEquipVisible();
    updateMapMenu(lifeMenuSlot);
}

void Dungeon::doEventVisualEquipOfCharacter(const std::string& piece) {
    const std::optional<WearRequest> request = wearRequestOf(piece, "#見た目変更:");
    if (!request) return;
    if (!CF::setVisualEquipOfCharacter(request->character, request->equipment)) {
        logRefused("#見た目変更:", *request);
        return;
    }
    if (request->character == leaderOf(gameSet()) && isEquipVisible) feedBackEquipForUpdatePlayerForEquipVisible();
}

void Dungeon::feedBackEquipForUpdatePlayerForEquipVisible() {
    updatePlayerForEquipVisible();
    updateMapMenu(lifeMenuSlot);
}

// ---- skills ----

void Dungeon::doEventSkillSet(const std::string& piece) {
    std::vector<int>& skills = gameSet().skills;
    const std::string operation = valueOf(piece, "操作:");
    if (operation == "リセット") {
        skills.clear();
        return;
    }
    const std::string number = valueOf(piece, "#技設定:");
    if (number.empty()) return;
    const int no = CF::toInt(number);
    const auto found = std::find(skills.begin(), skills.end(), no);
    if (operation == "削除") {
        if (found != skills.end()) skills.erase(found);
    } else if (found == skills.end()) {
        skills.push_back(no);
    }
}

// ---- status values ----

void Dungeon::doStatusChange(const std::string& piece) {
    const float amount = CF::toFloat(valueOf(piece, "#ステータス増減:"));
    const std::string kind = valueOf(piece, "種類:");
    const bool isCurrentHp = kind == "現在HP";
    const bool isMaximumHp = kind == "HP";
    const bool isAtk = kind == "ATK";
    if (!isCurrentHp && !isMaximumHp && !isAtk && kind != "DEF") {
        pf::Log::line("#ステータス増減: no status \"" + kind + "\"; nothing changes");
        return;
    }

    if (const std::string enemy = valueOf(piece, "敵:"); !enemy.empty()) {
        const int eventNo = CF::toInt(enemy);
        CEvent* event = getEvent(eventNo);
        if (!event) {
            pf::Log::line("#ステータス増減: no event " + enemy + " on the map; nothing changes");
            return;
        }
        CEvent::STRUCT_ENEMY_DATA& foe = event->enemyData;
        if (isCurrentHp) {
            foe.current_hp = within(foe.current_hp, amount, 0, foe.hp);
        } else if (isMaximumHp) {
            foe.hp = atLeastZero(foe.hp, amount);
            foe.current_hp = within(foe.current_hp, amount, 0, foe.hp);
        } else {
            float& value = isAtk ? foe.atk : foe.def;
            value = atLeastZero(value, amount);
        }
        if ((isCurrentHp || isMaximumHp) && eventNo == enemyHpVisibleNo) {
            doEventEnemyHpVisibled(true, eventNo, kEnemyGaugeSeconds);
        }
        return;
    }

    STRUCT_CURRENT_GAME_SET& game = gameSet();
    const std::string who = valueOf(piece, "誰:");
    const int no = who.empty() || who == "先頭" ? leaderOf(game) : CF::toInt(who);
    const auto character = std::find_if(game.characters.begin(), game.characters.end(),
                                        [no](const STRUCT_CHARACTER_DATA& c) { return c.no == no; });
    if (character == game.characters.end()) {
        pf::Log::line("#ステータス増減: no character \"" + who + "\" has joined; nothing changes");
        return;
    }
    if (isCurrentHp || isMaximumHp) {
        if (isMaximumHp) character->max_hp = within(character->max_hp, amount, 0, CF::MAX_HP_CAP);
        // The limit is the maximum with the worn piece, taken after a new base maximum.
        character->current_hp = within(character->current_hp, amount, 0, std::trunc(CF::getHp(no)));
        updateMapMenu(lifeMenuSlot);
    } else {
        float& value = isAtk ? character->atk : character->def;
        value = atLeastZero(value, amount);
    }
}

// ---- the party and the followers on the map ----

void Dungeon::doEventPartyChange(const std::string& piece) {
    const std::string change = valueOf(piece, "#仲間増減:");
    const std::string who = valueOf(piece, "誰:");
    if (change.empty() || who.empty()) return;
    const int no = CF::toInt(who);
    if (change == "加入") {
        CF::setEntryParty(no);
    } else if (change == "離脱" && CF::setDeleteParty(no)) {
        feedBackEquipForUpdatePlayerForEquipVisible();
    }
}

void Dungeon::doEventMapPartyChange(const std::string& piece) {
    const std::string change = valueOf(piece, "#マップ表示用仲間増減:");
    if (change.empty()) return;
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    if (change == "全離脱") {
        game.map_party_file_paths.clear();
        while (partyEvents.size() > 1) removeFollower(partyEvents.back());
        return;
    }

    std::optional<std::string> path;
    if (const std::string who = valueOf(piece, "誰:"); !who.empty()) path = characterSheet(CF::toInt(who));
    if (const std::string order = valueOf(piece, "順番:"); !path && !order.empty()) {
        const long index = std::labs(long(CF::toInt(order)));
        if (index < long(partyEvents.size())) path = partyEvents[size_t(index)]->fileName;
    }
    const std::string sheet = path.value_or(valueOf(piece, "パス:"));
    if (sheet.empty()) {
        pf::Log::line("#マップ表示用仲間増減: no sprite for the follower; nothing changes");
        return;
    }

    if (change == "加入") {
        if (CF::setEntryMapPartys(sheet, valueOf(piece, "重複:") != "する")) {
            addMapParty(sheet);
            reorderParty();
        }
    } else if (change == "離脱" && CF::setDeleteMapPartys(sheet)) {
        for (size_t index = 1; index < partyEvents.size();) {
            CEvent* follower = partyEvents[index];
            if (follower->fileName != sheet) {
                ++index;
                continue;
            }
            // The followers behind close up onto the leaving one's tile.
            const pf::Vec2 tile = tileOf(*follower);
            const pf::Vec2 standing = convertEventPosition(getMapPositionFromTilePos(tile));
            for (size_t behind = index; behind < partyEvents.size(); ++behind) {
                partyEvents[behind]->setPos(tile);
                partyEvents[behind]->setDirection(follower->direction);
                partyEvents[behind]->setPosition(standing);
            }
            removeFollower(follower);
        }
    }
}

void Dungeon::removeFollower(CEvent* follower) {
    if (!follower || follower == player) return;
    std::erase(movingEvents, follower);
    std::erase(events, follower);
    std::erase(partyEvents, follower);
    // A follower can be the script's target or turn by itself; neither may outlive it.
    std::erase(actionEvents, follower);
    if (currentEvent == follower) currentEvent = player;
    if (returnEvent == follower) returnEvent = player;
    if (follower->shadow) follower->shadow->removeFromParent();
    follower->removeFromParent();
}
