/*
 * Reads summary rows out of the save table and loads a saved game into the running game. The
 * reader finds out which columns the table has, builds one SELECT from them and turns each row
 * into a summary. Loading goes in steps that must keep their order: the chosen slot is copied over
 * the working slot, the working slot is read into memory, and only after that is it copied on to
 * the automatic save.
 */
#include "title/SaveSummaries.h"

#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "platform/services/Log.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

namespace savesummary {

std::vector<Summary> read(const std::string& condition, std::initializer_list<DataBase::SqlValue> values) {
    // The reads below go by position, 0 for game_no up to 6 for player_path, so a change of order
    // here must be made there too.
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
    // Rows gathered before a failure are dropped, so a caller gets the whole list or none of it.
    if (!read) rows.clear();
    return rows;
}

namespace {

bool refuseLoad(int slot, const char* screen) {
    pf::Log::write("%s: slot %d could not be loaded", screen, slot);
    CF::playSystemEffect(sysfile::kCancelSound);
    return false;
}

// Reads the working slot into the running game; a slot that cannot be read whole leaves the
// running game as it was, not the new game the reader falls back to.
bool readWorkingSlot() {
    STRUCT_CURRENT_GAME_SET* game = runningGame();
    if (!game) return false;
    STRUCT_CURRENT_GAME_SET before = *game;
    if (CF::loadTmpDb()) return true;
    *game = std::move(before);
    return false;
}

}  // namespace

bool loadSlot(int slot, const char* screen) {
    // For slot 3 the copies run 3 to 0, then 0 to -1; for slot -1 only -1 to 0, as it already is
    // the automatic save.
    if (!DataBase::copyData(slot, kWorkingSlot) || !readWorkingSlot()) return refuseLoad(slot, screen);
    // Only a game that was read whole becomes the automatic save.
    if (slot != kAutomaticSlot && !DataBase::copyData(kWorkingSlot, kAutomaticSlot)) {
        pf::Log::write("%s: the automatic save keeps its game, slot %d was loaded", screen, slot);
    }
    return true;
}

}  // namespace savesummary
