// The title's save slots: reading their summaries, renumbering them after a drag, deleting one,
// and starting a game from one.
//
// Renumbering and deleting move whole games between slots with DataBase::copyData, each copy one
// transaction that lands whole or not at all. They never overwrite or remove a slot that holds
// the only copy of a game, so a copy that fails part-way leaves every game in some slot (at worst
// one twice, or one in the scratch slot -10, which the next operation moves back into the lowest
// free numbered slot).
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "data/DataBase.h"
#include "data/GC.h"
#include "data/GameState.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "data/Variables.h"
#include "platform/actions/Actions.h"
#include "platform/services/Log.h"
#include "title/SaveSummaries.h"
#include "title/SceneChanges.h"
#include "title/SmartTitle.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace {

using savesummary::kAutomaticSlot;
using savesummary::kScratchSlot;
using savesummary::kWorkingSlot;

constexpr int kHighestSlot = 7;
constexpr float kTileGrowSeconds = 0.3f;
constexpr float kTileHoldSeconds = 0.05f;

std::vector<int> numberedSlotsWithRows() {
    std::vector<int> slots;
    for (const auto& row : savesummary::read("game_no >= ?1 AND game_no <= ?2", {std::int64_t{1}, std::int64_t{kHighestSlot}})) {
        slots.push_back(row.game_no);
    }
    return slots;
}

bool holdsAGame(int slot) { return !savesummary::read("game_no = ?1", {std::int64_t{slot}}).empty(); }

// Moves games between slots so that each slot `to` of `moves` ends with the game that slot `from`
// held, and slot `from` ends empty unless it is itself a target. `moves` maps from -> to, every
// slot at most once on each side.
//
// A move whose target holds no game still waiting to move can be copied at once: the target is
// empty, or its game has already gone on. Moves that wait on each other form cycles; one game of
// a cycle goes to the scratch slot first, which frees its slot for the move into it, and the
// scratch slot is emptied only once its game has been copied out. Sources that no move fills are
// emptied last, after every copy has landed.
class SlotMover {
public:
    explicit SlotMover(std::map<int, int> moves) : pending_(std::move(moves)) {
        for (const auto& move : pending_) holder_[move.first] = move.first;
    }

    // False at the first copy or removal that fails; the moves made until then stay.
    bool run() {
        std::set<int> emptied;
        for (const auto& [from, to] : pending_) emptied.insert(from);
        for (const auto& [from, to] : pending_) emptied.erase(to);
        while (!pending_.empty()) {
            const auto ready = std::find_if(pending_.begin(), pending_.end(),
                                            [this](const auto& move) { return !pending_.count(move.second); });
            if (ready == pending_.end()) {
                const auto [from, to] = *pending_.begin();
                if (!copy(from, kScratchSlot)) return false;
                pending_.erase(from);
                pending_[kScratchSlot] = to;
                continue;
            }
            const auto [from, to] = *ready;
            if (!copy(from, to)) return false;
            pending_.erase(ready);
            if (from == kScratchSlot && !remove(kScratchSlot)) return false;
        }
        return std::all_of(emptied.begin(), emptied.end(), [this](int slot) { return remove(slot); });
    }

    // The slots that now hold the game first found in `original`, lowest first.
    std::vector<int> slotsHolding(int original) const {
        std::vector<int> slots;
        for (const auto& [slot, game] : holder_) {
            if (game == original) slots.push_back(slot);
        }
        return slots;
    }

private:
    bool copy(int from, int to) {
        if (!DataBase::copyData(from, to)) {
            pf::Log::write("save slots: copying slot %d to slot %d failed; the slots stay as they are now", from, to);
            return false;
        }
        holder_[to] = holder_[from];
        return true;
    }

    bool remove(int slot) {
        if (!DataBase::removeData(slot)) {
            pf::Log::write("save slots: removing slot %d failed; the slots stay as they are now", slot);
            return false;
        }
        holder_.erase(slot);
        return true;
    }

    std::map<int, int> pending_;
    std::map<int, int> holder_;  // slot -> the slot its game was first found in
};

// A game left in the scratch slot by an operation that failed goes back into the lowest free
// numbered slot, which is returned; with none free it stays where it is.
std::optional<int> rescueScratchSlot() {
    if (!holdsAGame(kScratchSlot)) return std::nullopt;
    const std::vector<int> taken = numberedSlotsWithRows();
    for (int slot = 1; slot <= kHighestSlot; ++slot) {
        if (std::find(taken.begin(), taken.end(), slot) != taken.end()) continue;
        if (!DataBase::copyData(kScratchSlot, slot)) {
            pf::Log::write("save slots: the game in slot %d could not go back to slot %d", kScratchSlot, slot);
            return std::nullopt;
        }
        DataBase::removeData(kScratchSlot);
        return slot;
    }
    pf::Log::write("save slots: the game in slot %d stays there, no numbered slot is free", kScratchSlot);
    return std::nullopt;
}

// Every numbered slot's tmp_game_no becomes its own number, and the automatic save's the given
// owner (unless none is given), in one transaction.
void fixSlotNumbers(std::optional<int> automaticOwner) {
    DataBase::writeBatch([automaticOwner](sqlite3* db) {
        return DataBase::execSql(db, "UPDATE save.table_save SET tmp_game_no = game_no WHERE game_no >= ?1 AND game_no <= ?2",
                                 {std::int64_t{1}, std::int64_t{kHighestSlot}}) &&
               (!automaticOwner ||
                DataBase::execSql(db, "UPDATE save.table_save SET tmp_game_no = ?1 WHERE game_no = ?2",
                                  {std::int64_t{*automaticOwner}, std::int64_t{kAutomaticSlot}}));
    });
}

// Puts the games of `order` (slot numbers as read) into slots 1, 2, ... in that order, a game
// rescued from the scratch slot last. The automatic save follows its owner's game to the numbered
// slot now holding it; it belongs to none when another game takes its owner's number. A copy or
// removal that fails ends the reorder there.
void renumber(std::vector<int> order, int automaticOwner) {
    if (const std::optional<int> rescued = rescueScratchSlot()) order.push_back(*rescued);
    std::map<int, int> moves;
    std::set<int> targets;
    for (size_t i = 0; i < order.size(); ++i) {
        const int to = static_cast<int>(i) + 1;
        if (order[i] != to) {
            moves[order[i]] = to;
            targets.insert(to);
        }
    }
    if (moves.empty()) return;
    SlotMover mover(moves);
    if (!mover.run()) {
        // The games' own numbers still tell where each came from; the next operation goes on.
        pf::Log::write("save slots: the reorder ended early; slot numbers stay as they were");
        return;
    }
    std::optional<int> newOwner;
    if (automaticOwner > 0) {
        for (int slot : mover.slotsHolding(automaticOwner)) {
            if (slot >= 1 && slot <= kHighestSlot && !newOwner) newOwner = slot;
        }
        if (!newOwner && targets.count(automaticOwner)) newOwner = 0;
    }
    fixSlotNumbers(newOwner);
}

STRUCT_CURRENT_GAME_SET* game() { return runningGame(); }

}  // namespace

void SmartTitle::setData() {
    slots_.clear();
    autoData_ = {};
    std::string newest;
    int firstFree = 1;
    for (const savesummary::Summary& row : savesummary::read("game_no >= ?1 AND game_no <= ?2",
                                                             {std::int64_t{kAutomaticSlot}, std::int64_t{kHighestSlot}})) {
        // Dates are "YYYY/MM/DD hh:mm:ss", so the byte order of their texts is their time order.
        if (row.date > newest) newest = row.date;
        if (row.game_no == kWorkingSlot) continue;
        if (row.game_no == kAutomaticSlot) {
            savesummary::copyInto(row, autoData_);
            continue;
        }
        savesummary::copyInto(row, slots_.emplace_back());
        if (firstFree == row.game_no) firstFree = row.game_no + 1;
    }
    const auto newestSlot = std::find_if(slots_.begin(), slots_.end(),
                                         [&newest](const STRUCT_SMART_DATA& record) { return record.date == newest; });
    if (newestSlot != slots_.end()) {
        newestSlot->badge = true;
    } else if (autoData_.game_no == kAutomaticSlot && autoData_.date == newest) {
        autoData_.badge = true;
    }
    newData_ = {};
    newData_.game_no = firstFree;
    std::stable_sort(slots_.begin(), slots_.end(),
                     [](const STRUCT_SMART_DATA& a, const STRUCT_SMART_DATA& b) { return a.game_no < b.game_no; });
}

SmartTitle::STRUCT_SMART_DATA SmartTitle::getSaveData(int n) const {
    if (n == kAutomaticSlot) return autoData_;
    const auto found = std::find_if(slots_.begin(), slots_.end(), [n](const STRUCT_SMART_DATA& r) { return r.game_no == n; });
    return found != slots_.end() ? *found : STRUCT_SMART_DATA{};
}

// The list holds the games in icon order, each with the slot it was read from; an order that is
// still ascending (a drop back onto the icon's own cell) changes nothing, gaps included.
void SmartTitle::updateData() {
    if (slots_.empty()) return;
    std::vector<int> order;
    for (const STRUCT_SMART_DATA& record : slots_) order.push_back(record.game_no);
    if (std::is_sorted(order.begin(), order.end())) return;
    renumber(order, autoData_.tmp_game_no);
    setData();
    addIcons(false);
}

void SmartTitle::deleteData(int n) {
    if (!DataBase::removeData(n)) {
        pf::Log::write("save slots: slot %d could not be deleted", n);
    } else if (n != kAutomaticSlot) {
        const bool ownerDeleted = n == autoData_.tmp_game_no;
        if (ownerDeleted && DataBase::removeData(kAutomaticSlot)) autoData_ = {};
        std::vector<int> order;
        for (const STRUCT_SMART_DATA& record : slots_) {
            if (record.game_no != n) order.push_back(record.game_no);
        }
        renumber(order, ownerDeleted ? 0 : autoData_.tmp_game_no);
    }
    setData();
    addIcons(false);
}

void SmartTitle::loadGame(int n) {
    STRUCT_CURRENT_GAME_SET* running = game();
    if (!running) return;
    const STRUCT_SMART_DATA record = getSaveData(n);
    int slotNumber = n;
    bool loaded = false;
    if (!record.date.empty()) {
        if (!savesummary::loadSlot(n, "title")) return;
        if (n == kAutomaticSlot) slotNumber = autoData_.tmp_game_no;
        loaded = true;
    } else {
        DataBase::removeData(kAutomaticSlot);
        CF::initSkillData();
        CF::initVariable();
        CF::setEntryParty(GC::FIRST_CHARA_NO);
        running->map_name = GC::FIRST_MAP_NAME;
        running->map_pos_x = GC::FIRST_MAP_POS.x;
        running->map_pos_y = GC::FIRST_MAP_POS.y;
    }
    running->tmp_game_no = slotNumber;
    running->is_load = loaded;
    goDungeon();
}

void SmartTitle::goDungeon() {
    CF::playSystemEffect(sysfile::kGameStartSound);
    scenechange::addInputBlocker(*this);
    const float fadeSeconds = game() ? game()->scene_fade_time : STRUCT_CURRENT_GAME_SET().scene_fade_time;
    if (!heldIcon_) {
        scenechange::toField(fadeSeconds);
        return;
    }
    const pf::Color3B color = heldIcon_->getColor();
    pf::ColorLayer* tile = pf::ColorLayer::create(pf::Color4B(color, 255), visibleSize_.width, visibleSize_.height);
    tile->setIgnoreAnchorPointForPosition(false);
    tile->setAnchorPoint({0.5f, 0.5f});
    tile->setPosition(heldIcon_->getPosition());
    tile->setScale(0);
    addChild(tile, kStartBlockerOrder);
    tile->runAction(pf::act::sequence({
        pf::act::spawn({pf::act::scaleTo(kTileGrowSeconds, 1.0f),
                        pf::act::moveTo(kTileGrowSeconds, {visibleSize_.width / 2, visibleSize_.height / 2})}),
        pf::act::delay(kTileHoldSeconds),
        pf::act::callback([fadeSeconds] { scenechange::toField(fadeSeconds); }),
    }));
}
