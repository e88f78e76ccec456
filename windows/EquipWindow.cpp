#include "windows/EquipWindow.h"

#include <algorithm>

#include "data/DataBase.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/Variables.h"
#include "text/TagString.h"
#include "windows/ShownToLeader.h"

namespace {

using Entry = EquipWindow::STRUCT_EQUIP_DATA;

void expandTexts(Entry& entry) {
    CF::conversionString(entry.name);
    CF::conversionString(entry.file_source);
    CF::conversionString(entry.description);
}

Entry readPiece(const RowReader& reader) {
    Entry entry;
    reader.readInt(0, entry.no);
    if (const auto nos = reader.text(1)) entry.visible_character_nos = CF::toVectorInt(*nos);
    reader.readInt(2, entry.extra_level);
    reader.readText(3, entry.name);
    reader.readText(4, entry.file_source);
    reader.readFloat(5, entry.hp);
    reader.readFloat(6, entry.atk);
    reader.readFloat(7, entry.def);
    reader.readText(8, entry.special);
    reader.readText(9, entry.description);
    reader.readInt(10, entry.rare);
    return entry;
}

}  // namespace

EquipWindow* EquipWindow::create() { return create(true); }

EquipWindow* EquipWindow::create(bool canEquip) { return make<EquipWindow>(canEquip); }

bool EquipWindow::init(bool equipping) {
    canEquip = equipping;
    return initWindow({0, 0, 0, 255});
}

void EquipWindow::reportClosing() {
    if (openedByEvent) continueScriptOfDelegate();
}

void EquipWindow::setData(std::vector<STRUCT_EQUIP_DATA>& list, bool all) {
    list.clear();
    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    std::vector<int> ownedNos;
    for (const ::STRUCT_EQUIP_DATA& piece : game.equips) {
        if (!all && !windows::isShownToLeader(piece.visible_character_nos, piece.extra_level, game)) continue;
        Entry entry;
        static_cast<::STRUCT_EQUIP_DATA&>(entry) = piece;
        entry.owned = true;
        expandTexts(entry);
        list.push_back(std::move(entry));
        ownedNos.push_back(piece.no);
    }
    // The owned numbers reach SQL as values: json_each reads them from one bound text.
    ReadNotes notes;
    DataBase::withConnection([&](sqlite3* db) {
        forEachRow(db,
                   "SELECT no, visible_character_nos, extra_level, name, file_source, hp, atk, def, special, "
                   "description, rare FROM main.table_equip "
                   "WHERE no NOT IN (SELECT value FROM json_each(?1)) ORDER BY no",
                   {"[" + CF::toString(ownedNos) + "]"}, [&](sqlite3_stmt* row) {
                       Entry entry = readPiece(RowReader(row, "table_equip", notes));
                       if (!all && !windows::isShownToLeader(entry.visible_character_nos, entry.extra_level, game)) return;
                       expandTexts(entry);
                       list.push_back(std::move(entry));
                   });
    });
    notes.log("equipment list");
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) {
        return a.rare != b.rare ? a.rare < b.rare : a.no < b.no;
    });
}
