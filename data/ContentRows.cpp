/*
 * Copies item and equipment rows of the content database into game records. Column lists and
 * readers are matched by position alone, so a column added or moved in a list needs the same
 * change in its reader's offsets. The row lookup opens the database, selects the listed columns by
 * number and passes the row to a callback, which can apply a reader with the offset 0.
 */
#include "data/ContentRows.h"

#include <sqlite3.h>

#include <cstdint>

#include "data/DataBase.h"
#include "text/TagString.h"

const std::vector<std::string> kItemContentColumns = {
    "name", "file_source", "type", "value", "buy_price", "sell_price", "description", "property",
};

const std::vector<std::string> kEquipContentColumns = {
    "visible_character_nos", "extra_level", "name", "file_source", "hp", "atk", "def",
    "special", "description", "rare",
};

// With `first` at 2, the name comes from result column 2 and the property from column 9, so other
// columns may precede these eight.
void readItemContent(const RowReader& row, int first, STRUCT_ITEM_DATA& item) {
    row.readText(first, item.name);
    row.readText(first + 1, item.file_source);
    // NULL leaves the type alone, while an unknown word overwrites it with NORMAL.
    if (const auto word = row.text(first + 2)) item.type = itemTypeOf(*word);
    row.readText(first + 3, item.value);
    row.readInt(first + 4, item.buy_price);
    row.readInt(first + 5, item.sell_price);
    row.readText(first + 6, item.description);
    row.readText(first + 7, item.property);
}

void readEquipContent(const RowReader& row, int first, STRUCT_EQUIP_DATA& equip) {
    if (const auto numbers = row.text(first)) equip.visible_character_nos = CF::toVectorInt(*numbers);
    row.readInt(first + 1, equip.extra_level);
    row.readText(first + 2, equip.name);
    row.readText(first + 3, equip.file_source);
    row.readFloat(first + 4, equip.hp);
    row.readFloat(first + 5, equip.atk);
    row.readFloat(first + 6, equip.def);
    row.readText(first + 7, equip.special);
    row.readText(first + 8, equip.description);
    row.readInt(first + 9, equip.rare);
}

int itemTypeOf(const std::string& word) {
    if (word == "最寄り") return STRUCT_ITEM_DATA::NEAREST;
    if (word == "ワープ") return STRUCT_ITEM_DATA::WARP;
    if (word == "イベント") return STRUCT_ITEM_DATA::EVENT;
    return STRUCT_ITEM_DATA::NORMAL;
}

bool readContentRow(const std::string& table, const std::vector<std::string>& columns, int no,
                    const std::function<void(const RowReader& row)>& onRow) {
    // The attached player database has tables of the same names, so the schema is spelled out.
    const std::string label = "main." + table;
    ReadNotes notes;
    bool found = false;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (DataBase::openDb(&db)) {
        const TableColumns available(db, "main", table);
        if (!available.has("no")) {
            notes.note(label, "missing");
        } else {
            // Only the number is bound; table and column names become SQL text and must be fixed
            // names.
            const std::string sql = "SELECT " + selectList(available, "c", columns, label, notes) + " FROM " +
                                    label + " AS c WHERE c.no = ?1";
            const bool read = forEachRow(db, sql, {std::int64_t{no}}, [&](sqlite3_stmt* row) {
                if (found) return;  // numbers are unique in the content; the first row wins
                onRow(RowReader(row, table, notes));
                found = true;
            });
            // The callback may already have run by now, so on false the caller's record can be
            // partly or wholly filled.
            if (!read) {
                notes.note(label, "unreadable");
                found = false;
            }
        }
    }
    DataBase::closeDb(db, &statement);
    notes.log("content row " + std::to_string(no) + " of " + table);
    return found;
}
