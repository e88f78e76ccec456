#include "title/SaveSummaries.h"

#include "data/RowReader.h"
#include "data/SaveLoad.h"
#include "platform/services/Log.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace savesummary {

std::vector<Summary> read(const std::string& condition, std::initializer_list<DataBase::SqlValue> values) {
    static const std::vector<std::string> columns = {
        "game_no", "tmp_game_no", "date", "ending_count", "map_display_name", "player_name", "player_path",
    };
    std::vector<Summary> rows;
    ReadNotes notes;
    const bool read = DataBase::withConnection([&](sqlite3* db) {
        const TableColumns available(db, "save", "table_save");
        if (!available.exists()) {
            notes.note("save.table_save", "missing");
            return false;
        }
        const std::string sql = "SELECT " + selectList(available, "s", columns, "save.table_save", notes) +
                                " FROM save.table_save AS s WHERE " + condition + " ORDER BY s.game_no ASC";
        return forEachRow(db, sql, values, [&](sqlite3_stmt* statement) {
            const RowReader row(statement, "table_save", notes);
            Summary summary;
            row.readInt(0, summary.game_no);
            row.readInt(1, summary.tmp_game_no);
            row.readText(2, summary.date);
            row.readInt(3, summary.ending_count);
            row.readText(4, summary.map_display_name);
            row.readText(5, summary.player_name);
            row.readText(6, summary.player_path);
            rows.push_back(std::move(summary));
        });
    });
    notes.log("save summaries");
    if (!read) rows.clear();
    return rows;
}

bool loadSlot(int slot, const char* screen) {
    if (!DataBase::copyData(slot, kWorkingSlot)) {
        pf::Log::write("%s: slot %d could not be loaded", screen, slot);
        CF::playSystemEffect(sysfile::kCancelSound);
        return false;
    }
    if (slot != kAutomaticSlot && !DataBase::copyData(kWorkingSlot, kAutomaticSlot)) {
        pf::Log::write("%s: the automatic save keeps its game, slot %d was loaded", screen, slot);
    }
    CF::loadTmpDb();
    return true;
}

}  // namespace savesummary
