// Money, owned items and equipment, who wears which piece, and the status values it gives. All
// of it lives in the running game until the next save; only a first piece of a kind reads the
// content.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "data/ContentRows.h"
#include "data/GameState.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "platform/services/NumberCast.h"
#include "text/TagString.h"

namespace {

using Game = STRUCT_CURRENT_GAME_SET;

// Adds in 64 bits so that no amount can overflow before the limits apply.
void changeMoney(int& money, int& consumed, int amount) {
    // What counts as spent is the requested amount until the balance falls short. Holding 100 with
    // an amount of -150, the sum is -50, so 100 is recorded as spent and the money ends at 0.
    std::int64_t spent = amount;
    const std::int64_t sum = std::int64_t{money} + amount;
    if (sum < 0) {
        spent = -std::int64_t{money};
        money = 0;
    } else {
        money = static_cast<int>(std::min<std::int64_t>(sum, CF::MONEY_MAX));
    }
    // A spend is negative here, so subtracting it raises the total; a gain leaves the total alone.
    if (spent < 0) consumed = static_cast<int>(std::min<std::int64_t>(consumed - spent, CF::MONEY_MAX));
}

// The first entry with that number, or null; const when the list is.
template <typename Entries>
auto findByNo(Entries& entries, int no) -> decltype(entries.data()) {
    // The result points into the vector itself, so it holds only until an entry is added or the
    // list is sorted.
    const auto found = std::find_if(entries.begin(), entries.end(), [no](const auto& e) { return e.no == no; });
    return found == entries.end() ? nullptr : &*found;
}

// Changes an owned count within 0..99, or adds the first entry with what the content says.
template <typename Entry>
bool changeOwned(std::vector<Entry>& entries, int no, int amount, const char* table,
                 const std::vector<std::string>& columns, void (*readContent)(const RowReader&, int, Entry&)) {
    // An entry at 0 is still found here, so getting the piece again neither reads the content nor
    // marks it unread. The false result means that nothing was added, not that the count stayed
    // the same.
    if (Entry* owned = findByNo(entries, no)) {
        const std::int64_t qty = std::int64_t{owned->qty} + amount;
        // 95 plus 10 stops at 99, and 2 minus 5 stops at 0.
        owned->qty = static_cast<int>(std::clamp<std::int64_t>(qty, 0, CF::ITEM_QTY_MAX));
        return false;
    }
    Entry entry;
    entry.no = no;
    const auto fill = [&](const RowReader& row) { readContent(row, 0, entry); };
    // The entry is filled before it joins the list, so a failed read leaves the list as it was.
    if (!readContentRow(table, columns, no, fill)) return false;
    entry.qty = std::max(amount, 0);
    entry.unread = true;
    entries.push_back(std::move(entry));
    // Restores the order by number after the append. Entries behind the new one move, so indexes
    // and pointers taken earlier no longer fit.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.no < b.no; });
    return true;
}

template <typename Entry>
void markUnread(std::vector<Entry>& entries, int no, bool unread) {
    if (Entry* entry = findByNo(entries, no)) entry->unread = unread;
}

// Walks the characters: the one named gets the piece, any other wearer of it loses it. With
// `onWorn` the named character's values follow the change.
bool wearPiece(Game& game, int characterNo, int equipNo, int STRUCT_CHARACTER_DATA::*slot,
               void (*onWorn)(STRUCT_CHARACTER_DATA&)) {
    // Number 0 takes the piece off and needs no owned entry.
    if (equipNo != 0 && !findByNo(game.equips, equipNo)) return false;
    bool found = false;
    for (STRUCT_CHARACTER_DATA& character : game.characters) {
        if (character.no == characterNo) {
            character.*slot = equipNo;
            found = true;
            // The slot has to be written first: the callback looks the character up again in the
            // running game and works out its maximum from the piece now worn.
            if (onWorn) onWorn(character);
            // Taking a piece off concerns nobody else. With a real piece the walk goes on, since a
            // later character may be wearing it.
            if (equipNo == 0) break;
        } else if (equipNo != 0 && character.*slot == equipNo) {
            character.*slot = 0;
        }
    }
    return found;
}

void lowerCurrentHpToMaximum(STRUCT_CHARACTER_DATA& character) {
    const int maximum = CF::getStatusValue(character.no, CF::STATUS_MAX_HP);
    // Only ever lowers: a piece that raises the maximum does not heal.
    if (character.current_hp > static_cast<float>(maximum)) character.current_hp = static_cast<float>(maximum);
}

const STRUCT_EQUIP_DATA* wornPiece(const Game& game, int characterNo) {
    const STRUCT_CHARACTER_DATA* character = findByNo(game.characters, characterNo);
    return character ? findByNo(game.equips, character->equip_no) : nullptr;
}

}  // namespace

void CF::setMoney(int amount) {
    if (Game* game = runningGame()) changeMoney(game->money, game->consumed_money, amount);
}

void CF::setRareMoney(int amount) {
    if (Game* game = runningGame()) changeMoney(game->rare_money, game->consumed_rare_money, amount);
}

bool CF::setItemQty(int no, int amount) {
    Game* game = runningGame();
    return game && changeOwned(game->items, no, amount, "table_item", kItemContentColumns, &readItemContent);
}

void CF::setItemIsUnread(int no, bool unread) {
    if (Game* game = runningGame()) markUnread(game->items, no, unread);
}

bool CF::setEquipQty(int no, int amount) {
    Game* game = runningGame();
    return game && changeOwned(game->equips, no, amount, "table_equip", kEquipContentColumns, &readEquipContent);
}

void CF::setEquipIsUnread(int no, bool unread) {
    if (Game* game = runningGame()) markUnread(game->equips, no, unread);
}

bool CF::setEquipOfCharacter(int characterNo, int equipNo) {
    Game* game = runningGame();
    // The member pointer picks which slot the shared walk changes, and the callback ties current
    // HP to this slot alone.
    return game && wearPiece(*game, characterNo, equipNo, &STRUCT_CHARACTER_DATA::equip_no, &lowerCurrentHpToMaximum);
}

bool CF::setVisualEquipOfCharacter(int characterNo, int equipNo) {
    Game* game = runningGame();
    return game && wearPiece(*game, characterNo, equipNo, &STRUCT_CHARACTER_DATA::visual_equip_no, nullptr);
}

int CF::getEquipIdx(int characterNo) {
    const Game* game = runningGame();
    const STRUCT_EQUIP_DATA* piece = game ? wornPiece(*game, characterNo) : nullptr;
    // The distance from the start of the list is the index; it goes stale once a new piece is
    // added, because the list is sorted again.
    return piece ? static_cast<int>(piece - game->equips.data()) : -1;
}

std::string CF::getEquipSpecial(int characterNo) {
    const Game* game = runningGame();
    const STRUCT_EQUIP_DATA* piece = game ? wornPiece(*game, characterNo) : nullptr;
    return piece ? piece->special : "";
}

int CF::getStatusValue(int characterNo, int kind) {
    const Game* game = runningGame();
    const STRUCT_CHARACTER_DATA* character = game ? findByNo(game->characters, characterNo) : nullptr;
    if (!character) return 0;
    const STRUCT_EQUIP_DATA* piece = findByNo(game->equips, character->equip_no);
    // Stands in for a missing piece: its bonuses and level are 0, so it adds nothing and the sums
    // below need no separate case.
    const STRUCT_EQUIP_DATA none;
    const STRUCT_EQUIP_DATA& worn = piece ? *piece : none;
    const auto withPiece = [&](float base, float bonus, float cap) {
        // The cap applies to the sum, not to the bonus. A base of 100 with a bonus of 20 at level
        // 5 gives 100 + 71 = 171; a maximum HP of 780 with the same piece stops at 800.
        return std::min(base + calcEquipValue(bonus, 0, worn.qty), cap);
    };
    // Current HP takes no bonus from the piece and no cap, and it is also the answer for kinds the
    // switch does not name.
    float value = character->current_hp;
    switch (kind) {
        case STATUS_MAX_HP: value = withPiece(character->max_hp, worn.hp, MAX_HP_CAP); break;
        case STATUS_ATK: value = withPiece(character->atk, worn.atk, ATK_DEF_CAP); break;
        case STATUS_DEF: value = withPiece(character->def, worn.def, ATK_DEF_CAP); break;
        default: break;
    }
    return pf::saturatedCast<int>(value);
}

// These four go through the whole-number value, so a fraction is already gone: 50.7 current HP
// reads as 50.0.
float CF::getHp(int characterNo) { return static_cast<float>(getStatusValue(characterNo, STATUS_MAX_HP)); }
float CF::getCurrentHp(int characterNo) { return static_cast<float>(getStatusValue(characterNo, STATUS_CURRENT_HP)); }
float CF::getAtk(int characterNo) { return static_cast<float>(getStatusValue(characterNo, STATUS_ATK)); }
float CF::getDef(int characterNo) { return static_cast<float>(getStatusValue(characterNo, STATUS_DEF)); }

float CF::calcEquipValue(float base, int /*n*/, int level) {
    // The last term rises by one every five levels: a base of 10 gives 30 at level 4 and 35 + 1 =
    // 36 at level 5. It does not depend on the base, so a piece with no bonus for a value still
    // adds 2 to it at level 10.
    return base * (static_cast<float>(level) * 0.5f + 1.0f) + static_cast<float>(level / 5);
}
