// Saving the running game into the working slot 0 and reading it back, and the parts of a new
// game that come from the content: the skill table, the default variables and the player
// character. Numbered and automatic saves are copies of slot 0 (DataBase::copyData).
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "data/ContentRows.h"
#include "data/DataBase.h"
#include "data/MapMenus.h"
#include "data/RowReader.h"
#include "data/RunningGame.h"
#include "data/SaveLoad.h"
#include "data/Variables.h"
#include "platform/services/NumberCast.h"
#include "platform/services/WallClock.h"
#include "text/TagString.h"

namespace {

using Game = STRUCT_CURRENT_GAME_SET;
using Value = DataBase::SqlValue;

// Builds text such as "2024/03/07 09:05:02" for the date column. tm_year counts from 1900 and
// tm_mon from 0, hence the added offsets, and the zero padding makes four-digit years sort by time
// when compared as text.
std::string localDateTimeNow() {
    const std::tm local = pf::WallClock::localTime();
    char text[64];  // room for any int the fields could hold
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// Gives text such as "[255,0,16]". colorColumn hands the same text back to CF::toColor on loading,
// so both sides must agree on this form.
std::string colorText(const pf::Color3B& color) {
    char text[32];
    std::snprintf(text, sizeof text, "[%d,%d,%d]", color.r, color.g, color.b);
    return text;
}

// ---- the summary row of table_save: each column once, with both directions ----

struct SaveColumn {
    // Pasted unquoted into the INSERT that writeSummaryRow builds, so it has to be a plain column
    // name.
    const char* name;
    // A bare function pointer, which a lambda converts to only when it captures nothing. The
    // column templates below therefore take the field as a template argument instead of capturing
    // it.
    Value (*write)(const Game&);
    // Null for the columns that loading does not read.
    void (*read)(const RowReader& row, int column, Game& game);
};

// The member pointer is part of the type, so both lambdas know their field without a capture. The
// same pattern carries the other column templates.
template <int Game::*Field>
SaveColumn intColumn(const char* name) {
    return {name, [](const Game& game) -> Value { return std::int64_t{game.*Field}; },
            [](const RowReader& row, int column, Game& game) { row.readInt(column, game.*Field); }};
}

template <std::string Game::*Field>
SaveColumn textColumn(const char* name) {
    return {name, [](const Game& game) -> Value { return game.*Field; },
            [](const RowReader& row, int column, Game& game) { row.readText(column, game.*Field); }};
}

// Written 1 or 0, read as set when greater than 0.
template <bool Game::*Field>
SaveColumn flagColumn(const char* name) {
    return {name, [](const Game& game) -> Value { return std::int64_t{game.*Field ? 1 : 0}; },
            [](const RowReader& row, int column, Game& game) {
                // Read into a local first, so that the flag keeps its present value when readInt
                // reports no number. A stored 2 sets the flag, while 0 and -1 clear it.
                int number = 0;
                if (row.readInt(column, number)) game.*Field = number > 0;
            }};
}

// Tile positions are stored without their fraction.
template <float Game::*Field>
SaveColumn positionColumn(const char* name) {
    // Casting a float outside the range of int directly is undefined behaviour, so the value goes
    // through saturatedCast before it is widened for SQLite.
    return {name, [](const Game& game) -> Value { return std::int64_t{pf::saturatedCast<int>(game.*Field)}; },
            [](const RowReader& row, int column, Game& game) {
                int position = 0;
                // A float holds whole numbers exactly up to 16777216, so tile positions below that
                // come back as they were stored.
                if (row.readInt(column, position)) game.*Field = static_cast<float>(position);
            }};
}

// NULL reads 0.
template <float Game::*Field>
SaveColumn floatColumn(const char* name) {
    // Widening a float to double is exact, so the number handed to SQLite equals the field.
    return {name, [](const Game& game) -> Value { return double{game.*Field}; },
            [](const RowReader& row, int column, Game& game) { row.readFloat(column, game.*Field); }};
}

// NULL keeps the new-game value.
template <float Game::*Field>
SaveColumn floatOrKeepColumn(const char* name) {
    return {name, [](const Game& game) -> Value { return double{game.*Field}; },
            [](const RowReader& row, int column, Game& game) { row.readFloatOrKeep(column, game.*Field); }};
}

template <pf::Color3B Game::*Field>
SaveColumn colorColumn(const char* name) {
    return {name, [](const Game& game) -> Value { return colorText(game.*Field); },
            [](const RowReader& row, int column, Game& game) {
                // A column without text leaves the colour from the new game in place. An empty
                // text still counts as text and goes through CF::toColor.
                if (const auto text = row.text(column)) game.*Field = CF::toColor(*text);
            }};
}

template <std::vector<int> Game::*Field>
SaveColumn numberListColumn(const char* name) {
    return {name, [](const Game& game) -> Value { return CF::toString(game.*Field); },
            [](const RowReader& row, int column, Game& game) {
                // The whole list is replaced, not appended to, so the numbers a new game starts
                // with do not mix with the saved ones.
                if (const auto text = row.text(column)) game.*Field = CF::toVectorInt(*text);
            }};
}

// Shared by the writing and reading sides of textListColumn and trackTextsColumn. Changing it
// would make existing slots split wrongly, and an entry that contains it comes back as two
// entries.
constexpr const char* kTextListSeparator = "##:##";

template <std::vector<std::string> Game::*Field>
SaveColumn textListColumn(const char* name) {
    return {name, [](const Game& game) -> Value { return CF::toString(game.*Field, kTextListSeparator); },
            [](const RowReader& row, int column, Game& game) {
                if (const auto text = row.text(column)) game.*Field = CF::toVectorString(*text, kTextListSeparator);
            }};
}

// The pieces between separators, empty ones kept; an empty text has none.
std::vector<std::string> entriesOf(const std::string& text, const std::string& separator) {
    // For "a##:####:##b" the separators are found at 1 and 6, so the pieces are "a", an empty one
    // and "b".
    std::vector<std::string> entries;
    if (text.empty()) return entries;
    // The loop has no end condition of its own; it leaves through the return below once no further
    // separator is found.
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        entries.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return entries;
        // After a trailing separator, start equals the text's size. find and substr both accept
        // that position, so "a##:##" ends with an empty second entry.
        start = end + separator.size();
    }
}

// One text per music track, empty ones included, so that each lands on its own track again: a
// separator stands between every two entries. (A single empty entry reads back as no entry, which
// puts no effects on the one track all the same.)
template <std::vector<std::string> Game::*Field>
SaveColumn trackTextsColumn(const char* name) {
    return {name,
            [](const Game& game) -> Value {
                std::string joined;
                // Three tracks "x", "" and "" become "x##:####:##", which entriesOf splits into
                // three entries again. The separator goes before every entry but the first, so the
                // number of separators is one less than the number of tracks.
                for (size_t i = 0; i < (game.*Field).size(); ++i) joined += (i ? kTextListSeparator : "") + (game.*Field)[i];
                return joined;
            },
            [](const RowReader& row, int column, Game& game) {
                if (const auto text = row.text(column)) game.*Field = entriesOf(*text, kTextListSeparator);
            }};
}

template <CF::MapMenu Game::*Field>
SaveColumn menuColumn(const char* name) {
    return {name, [](const Game& game) -> Value { return CF::toString(game.*Field); },
            [](const RowReader& row, int column, Game& game) {
                if (const auto text = row.text(column)) game.*Field = CF::toMapMenuType(*text);
            }};
}

// This one list drives both writeSummaryRow and readSummaryRow, so a new saved field needs just an
// entry here and a matching column in save.table_save. Writing names every column, so one that the
// table lacks fails the whole save; reading takes a lacking column as NULL.
const std::vector<SaveColumn>& saveColumns() {
    // Built on the first call and kept for the rest of the run, which lets readSummaryRow hold
    // pointers to the entries.
    static const std::vector<SaveColumn> columns = {
        {"game_no", [](const Game&) -> Value { return std::int64_t{0}; }, nullptr},
        intColumn<&Game::tmp_game_no>("tmp_game_no"),
        {"date", [](const Game&) -> Value { return localDateTimeNow(); }, nullptr},
        intColumn<&Game::ending_count>("ending_count"),
        textColumn<&Game::player_name_org>("player_name_org"),
        textColumn<&Game::player_name>("player_name"),
        intColumn<&Game::money>("money"),
        intColumn<&Game::rare_money>("rare_money"),
        numberListColumn<&Game::party_nos>("party_nos"),
        menuColumn<&Game::map_menus>("map_menus"),
        textColumn<&Game::map_type>("map_type"),
        textColumn<&Game::map_name>("map_name"),
        textColumn<&Game::map_display_name>("map_display_name"),
        positionColumn<&Game::map_pos_x>("map_pos_x"),
        positionColumn<&Game::map_pos_y>("map_pos_y"),
        intColumn<&Game::map_direction>("map_direction"),
        textColumn<&Game::tmp_map_type>("tmp_map_type"),
        textColumn<&Game::tmp_map_name>("tmp_map_name"),
        positionColumn<&Game::tmp_map_pos_x>("tmp_map_pos_x"),
        positionColumn<&Game::tmp_map_pos_y>("tmp_map_pos_y"),
        flagColumn<&Game::is_no_warp>("is_no_warp"),
        flagColumn<&Game::is_no_map_name>("is_no_map_name"),
        flagColumn<&Game::is_no_map_menu>("is_no_map_menu"),
        colorColumn<&Game::map_menu_color>("map_menu_color"),
        colorColumn<&Game::map_frame_color>("map_frame_color"),
        colorColumn<&Game::map_name_color>("map_name_color"),
        floatColumn<&Game::current_bgm_mixer_volume>("current_bgm_mixer_volume"),
        textColumn<&Game::current_bgms>("current_bgms"),
        {"current_bgms_volume", [](const Game& game) -> Value { return CF::toString(game.current_bgms_volume); },
         [](const RowReader& row, int column, Game& game) {
             // Written out by hand because this is the one list of floats in the row; the rule is
             // the same as for the other lists, and missing text keeps the present volumes.
             if (const auto text = row.text(column)) game.current_bgms_volume = CF::toVectorFloat(*text);
         }},
        intColumn<&Game::current_bgm_play_position>("current_bgm_play_position"),
        intColumn<&Game::current_bgm_loop_count>("current_bgm_loop_count"),
        intColumn<&Game::current_bgm_loop_start_frame>("current_bgm_loop_start_frame"),
        intColumn<&Game::current_bgm_loop_end_frame>("current_bgm_loop_end_frame"),
        trackTextsColumn<&Game::current_bgms_effect>("current_bgms_effect"),
        textListColumn<&Game::map_party_file_paths>("map_party_file_paths"),
        numberListColumn<&Game::event_button_nos>("event_button_nos"),
        menuColumn<&Game::map_menu_in_menus>("map_menu_in_menus"),
        intColumn<&Game::extra_level>("extra_level"),
        numberListColumn<&Game::skills>("skills"),
        floatOrKeepColumn<&Game::security_point>("security_point"),
        floatOrKeepColumn<&Game::security_point_max>("security_point_max"),
        {"is_visible_security_gauge",
         [](const Game& game) -> Value { return std::int64_t{game.is_visible_security_gauge ? 1 : 0}; },
         [](const RowReader& row, int column, Game& game) {
             // Differs from flagColumn for negative numbers: a stored -1 shows the gauge, whereas
             // flagColumn would read it as not set.
             int number = 0;
             if (row.readInt(column, number)) game.is_visible_security_gauge = number != 0;
         }},
        floatOrKeepColumn<&Game::money_up_rate>("money_up_rate"),
        intColumn<&Game::consumed_money>("consumed_money"),
        intColumn<&Game::consumed_rare_money>("consumed_rare_money"),
        textColumn<&Game::menu_window_invisible_list>("menu_window_invisible_list"),
        textColumn<&Game::player_path>("player_path"),
        textColumn<&Game::visited_maps>("visited_maps"),
    };
    return columns;
}

// ---- writing ----

// One statement prepared once and run for every row of a list; after a failure it runs no more.
class RowWriter {
public:
    // A statement that cannot be prepared leaves ok_ false from the start, and write then binds
    // and steps nothing. Callers can loop over their rows without a check and ask ok() once at the
    // end.
    RowWriter(sqlite3* db, const std::string& sql) { ok_ = DataBase::runSql(db, &statement_, sql); }
    ~RowWriter() { DataBase::resetStmt(&statement_); }
    // The writer owns its statement and releases it in the destructor; a copy would release the
    // same statement a second time.
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;

    // Also true when no row was written, so an empty list counts as saved.
    bool ok() const { return ok_; }

    // Binds the values to ?1, ?2, ... and runs the statement once.
    bool write(const std::vector<Value>& values) {
        // SQLite numbers parameters from 1, so values[0] goes to ?1. Resetting a statement keeps
        // its bindings, so a row with fewer values than parameters would silently reuse those of
        // the row before; pass one value for each parameter.
        for (size_t i = 0; ok_ && i < values.size(); ++i) ok_ = bind(static_cast<int>(i) + 1, values[i]);
        // An INSERT returns no rows, so SQLITE_DONE is its one successful result. Constraint
        // errors, a full disk or a locked database all end up as false here.
        if (ok_) ok_ = sqlite3_step(statement_) == SQLITE_DONE;
        // Needed before the next row, because SQLite refuses new bindings on a statement that has
        // been stepped and not reset. Resetting a null statement does nothing, so this also holds
        // after a failed preparation.
        sqlite3_reset(statement_);
        return ok_;
    }

private:
    bool bind(int index, const Value& value) {
        // Picks the bind call by the type the value holds at the moment. A type added to SqlValue
        // without a branch here makes the lambda return void for it, and std::visit then fails to
        // compile.
        const int result = std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int64_t>) return sqlite3_bind_int64(statement_, index, v);
                if constexpr (std::is_same_v<T, double>) return sqlite3_bind_double(statement_, index, v);
                if constexpr (std::is_same_v<T, std::string>) {
                    // SQLITE_TRANSIENT makes SQLite take its own copy of the text, so the binding
                    // does not depend on how long the caller's temporary values live. The length
                    // is given in bytes.
                    return sqlite3_bind_text(statement_, index, v.data(), static_cast<int>(v.size()),
                                             SQLITE_TRANSIENT);
                }
                if constexpr (std::is_same_v<T, std::nullptr_t>) return sqlite3_bind_null(statement_, index);
            },
            value);
        return result == SQLITE_OK;
    }

    sqlite3_stmt* statement_ = nullptr;
    bool ok_ = false;
};

// The lists of slot 0 that a save replaces; flags, warps and quests are written by their setters.
constexpr const char* kSavedListTables[] = {
    "table_character", "table_tmp_enemy", "table_item", "table_equip", "table_variable", "table_timer",
};

// INSERT OR REPLACE replaces conflicting rows but leaves the others, so an item that the game no
// longer holds would return on the next load unless the old rows go first. Rows of other slots are
// untouched.
bool deleteSavedLists(sqlite3* db) {
    for (const char* table : kSavedListTables) {
        // Table names cannot be bound as parameters, so they are joined into the text; they come
        // from the fixed list above.
        if (!DataBase::execSql(db, std::string("DELETE FROM save.") + table + " WHERE game_no = 0;")) return false;
    }
    return true;
}

// Builds column list and parameters side by side from saveColumns(). After two columns they read
// "game_no, tmp_game_no" and "?1, ?2", with the values collected in the same order.
bool writeSummaryRow(sqlite3* db, const Game& game) {
    std::string columns;
    std::string parameters;
    std::vector<Value> values;
    for (const SaveColumn& column : saveColumns()) {
        // Tested before the push below, so the first column gets no comma in front.
        if (!values.empty()) {
            columns += ", ";
            parameters += ", ";
        }
        columns += column.name;
        values.push_back(column.write(game));
        parameters += '?';
        // The size after the push is the 1-based number of the value just added, which matches the
        // numbering that RowWriter::write binds to.
        parameters += std::to_string(values.size());
    }
    RowWriter row(db, "INSERT OR REPLACE INTO save.table_save (" + columns + ") VALUES (" + parameters + ");");
    return row.write(values);
}

// Stores what changes during play. Name and sex are left out because readCharacters takes them
// from the content table by number.
bool writeCharacters(sqlite3* db, const Game& game) {
    RowWriter rows(db,
                   "INSERT OR REPLACE INTO save.table_character (no, max_hp, current_hp, atk, def, status, "
                   "equip_no, visual_equip_no, game_no) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0);");
    for (const STRUCT_CHARACTER_DATA& c : game.characters) {
        // The order of the values must follow ?1 to ?8 in the statement. The result can be
        // ignored, since a failed row makes the later ones do nothing and rows.ok() reports it.
        rows.write({std::int64_t{c.no}, double{c.max_hp}, double{c.current_hp}, double{c.atk}, double{c.def},
                    c.status, std::int64_t{c.equip_no}, std::int64_t{c.visual_equip_no}});
    }
    return rows.ok();
}

bool writeTmpEnemies(sqlite3* db, const Game& game) {
    RowWriter rows(db,
                   "INSERT OR REPLACE INTO save.table_tmp_enemy (no, current_hp, status, restore_count, game_no) "
                   "VALUES (?1, ?2, ?3, ?4, 0);");
    for (const STRUCT_TMP_ENEMY_DATA& e : game.tmp_enemies) {
        rows.write({std::int64_t{e.no}, double{e.current_hp}, e.status, std::int64_t{e.restore_count}});
    }
    return rows.ok();
}

// Serves items and equipment alike, as both tables keep the same three values per entry.
// Everything else about an entry is joined from the content when the slot is read.
template <typename Entry>
bool writeOwned(sqlite3* db, const char* table, const std::vector<Entry>& entries) {
    RowWriter rows(db, std::string("INSERT OR REPLACE INTO save.") + table +
                           " (no, qty, unread, game_no) VALUES (?1, ?2, ?3, 0);");
    for (const Entry& entry : entries) {
        rows.write({std::int64_t{entry.no}, std::int64_t{entry.qty}, std::int64_t{entry.unread ? 1 : 0}});
    }
    return rows.ok();
}

// Compares whole names, case included, against the game's list of shared variables.
bool isCrossGame(const Game& game, const std::string& name) {
    const std::vector<std::string>& names = game.global_variable_names;
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Cross-game variables live in their own shared table.
bool writeVariables(sqlite3* db, const Game& game) {
    RowWriter rows(db,
                   "INSERT OR REPLACE INTO save.table_variable (variable_name, variable_value, game_no) "
                   "VALUES (?1, ?2, 0);");
    for (const STRUCT_VARIABLE& variable : game.variables) {
        // Without this, slot 0 would hold a second, possibly older value for a name that loadTmpDb
        // also takes from table_global_variable.
        if (isCrossGame(game, variable.variable_name)) continue;
        rows.write({variable.variable_name, variable.variable_value});
    }
    return rows.ok();
}

bool writeTimers(sqlite3* db, const Game& game) {
    RowWriter rows(db,
                   "INSERT OR REPLACE INTO save.table_timer (tag, start_time, pause_time, order_text, game_no) "
                   "VALUES (?1, ?2, ?3, ?4, 0);");
    for (const STRUCT_TIMER& timer : game.timers) {
        // Times are stored as decimal text, the form that readTime parses back. is_finished is not
        // stored, and readTimers starts loaded timers as unfinished.
        rows.write({timer.tag, std::to_string(timer.start_time), std::to_string(timer.pause_time), timer.order_text});
    }
    return rows.ok();
}

// The old lists must go before the new rows are written. The chain stops at the first failure, and
// its false is what makes the surrounding transaction drop the partial work.
bool writeSlotZero(sqlite3* db, const Game& game) {
    return deleteSavedLists(db) && writeSummaryRow(db, game) && writeCharacters(db, game) &&
           writeTmpEnemies(db, game) && writeOwned(db, "table_item", game.items) &&
           writeOwned(db, "table_equip", game.equips) && writeVariables(db, game) && writeTimers(db, game);
}

// ---- reading ----

// A list of slot 0, optionally joined on `no` with its content namesake. Columns that either
// table lacks read as NULL; without a usable saved table the list reads as empty ("").
struct SlotList {
    // The same name is looked up in the save database and, when content columns are asked for, in
    // the content database.
    const char* table;
    // The order fixes the column numbers the row callback uses: saved columns from 0, content
    // columns straight after them.
    std::vector<std::string> savedColumns;
    std::vector<std::string> contentColumns;  // empty: no join
    // When false, the rows come in whatever order SQLite finds them.
    bool inNumberOrder = false;
};

// For table_item the result has the shape SELECT ... FROM save.table_item AS s LEFT JOIN
// main.table_item AS c ON c.no = s.no WHERE s.game_no = 0 ORDER BY 1.
std::string slotListSql(sqlite3* db, const SlotList& list, ReadNotes& notes) {
    const TableColumns saved(db, "save", list.table);
    // A table that does not exist has no game_no either, so one test covers both cases. Without
    // that column the rows of slot 0 could not be told from those of other slots.
    if (!saved.has("game_no")) {
        notes.note(std::string("save.") + list.table, "missing");
        return "";
    }
    std::string sql = "SELECT " + selectList(saved, "s", list.savedColumns, list.table, notes);
    std::string join;
    if (!list.contentColumns.empty()) {
        const std::string contentLabel = std::string("main.") + list.table;
        const TableColumns content(db, "main", list.table);
        const bool joinable = content.has("no") && saved.has("no");
        if (joinable) {
            // A LEFT JOIN keeps a saved row whose number the content does not have; its content
            // columns are then NULL. An inner join would drop the entry from the player's
            // belongings.
            join = std::string(" LEFT JOIN main.") + list.table + " AS c ON c.no = s.no";
            sql += ", " + selectList(content, "c", list.contentColumns, contentLabel, notes);
        } else {
            // Without the join every content column reads NULL; one note says why.
            notes.note(contentLabel, content.exists() ? "not joinable on no" : "missing");
            // Swallows the notes about the single columns, as the note above already gives the
            // common cause.
            ReadNotes covered;
            // The columns stay in the list even without a table behind them, so the column numbers
            // used by the callbacks do not shift.
            sql += ", " + selectList(TableColumns(), "c", list.contentColumns, contentLabel, covered);
        }
    }
    sql += std::string(" FROM save.") + list.table + " AS s" + join + " WHERE s.game_no = 0";
    // Sorts by the first selected column, so a list that asks for number order has to name "no"
    // first in savedColumns.
    if (list.inNumberOrder) sql += " ORDER BY 1";
    return sql;
}

// Reads the rows of a slot list; false when the table could not be read to its end.
bool readSlotList(sqlite3* db, const SlotList& list, ReadNotes& notes,
                  const std::function<void(const RowReader& row)>& onRow) {
    const std::string sql = slotListSql(db, list, notes);
    // A missing table counts as an empty list and not as a failure, so the rest of the slot still
    // loads.
    if (sql.empty()) return true;
    const int savedColumns = static_cast<int>(list.savedColumns.size());
    return forEachRow(db, sql, {}, [&](sqlite3_stmt* statement) {
        onRow(RowReader(statement, list.table, notes, savedColumns));
    });
}

// When slot 0 has no row, the callback does not run and the result is still true; the game then
// keeps its new-game values.
bool readSummaryRow(sqlite3* db, Game& game, ReadNotes& notes) {
    std::vector<const SaveColumn*> read;
    std::vector<std::string> names;
    for (const SaveColumn& column : saveColumns()) {
        // The slot number and the date are written but have no place in the game set to be read
        // into.
        if (!column.read) continue;
        // Grows in step with names, so position i in this list is also column i of the query
        // result.
        read.push_back(&column);
        names.emplace_back(column.name);
    }
    return readSlotList(db, {"table_save", names, {}}, notes, [&](const RowReader& row) {
        for (size_t i = 0; i < read.size(); ++i) read[i]->read(row, static_cast<int>(i), game);
    });
}

// Columns 0 to 7 come from the slot, 8 and 9 from the content, following the order of the two name
// lists below.
bool readCharacters(sqlite3* db, Game& game, ReadNotes& notes) {
    const SlotList list{"table_character",
                        {"no", "max_hp", "current_hp", "atk", "def", "status", "equip_no", "visual_equip_no"},
                        {"name", "sex"}};
    return readSlotList(db, list, notes, [&](const RowReader& row) {
        STRUCT_CHARACTER_DATA c;
        row.readInt(0, c.no);
        row.readFloat(1, c.max_hp);
        row.readFloat(2, c.current_hp);
        row.readFloat(3, c.atk);
        row.readFloat(4, c.def);
        row.readText(5, c.status);
        row.readInt(6, c.equip_no);
        row.readInt(7, c.visual_equip_no);
        row.readText(8, c.name);
        row.readText(9, c.sex);
        game.characters.push_back(std::move(c));
    });
}

bool readTmpEnemies(sqlite3* db, Game& game, ReadNotes& notes) {
    const SlotList list{"table_tmp_enemy", {"no", "current_hp", "status", "restore_count"}, {}};
    return readSlotList(db, list, notes, [&](const RowReader& row) {
        STRUCT_TMP_ENEMY_DATA e;
        row.readInt(0, e.no);
        row.readFloat(1, e.current_hp);
        row.readText(2, e.status);
        row.readInt(3, e.restore_count);
        game.tmp_enemies.push_back(std::move(e));
    });
}

// The owned count and unread mark lead the row, the content columns follow.
template <typename Entry>
void readOwned(const RowReader& row, Entry& entry) {
    row.readInt(0, entry.no);
    row.readInt(1, entry.qty);
    int unread = 0;
    // An unreadable mark leaves the entry's own default instead of forcing it to read or unread.
    if (row.readInt(2, unread)) entry.unread = unread != 0;
}

bool readItems(sqlite3* db, Game& game, ReadNotes& notes) {
    const SlotList list{"table_item", {"no", "qty", "unread"}, kItemContentColumns, true};
    return readSlotList(db, list, notes, [&](const RowReader& row) {
        STRUCT_ITEM_DATA item;
        readOwned(row, item);
        // 3 is the number of saved columns, the place where the content columns begin. It has to
        // change together with the list above; readEquips follows the same rule.
        readItemContent(row, 3, item);
        game.items.push_back(std::move(item));
    });
}

bool readEquips(sqlite3* db, Game& game, ReadNotes& notes) {
    const SlotList list{"table_equip", {"no", "qty", "unread"}, kEquipContentColumns, true};
    return readSlotList(db, list, notes, [&](const RowReader& row) {
        STRUCT_EQUIP_DATA equip;
        readOwned(row, equip);
        readEquipContent(row, 3, equip);
        game.equips.push_back(std::move(equip));
    });
}

// A saved time; NULL keeps -1, a text that is not a whole decimal number too.
void readTime(const RowReader& row, int column, std::int64_t& time, ReadNotes& notes) {
    const auto text = row.text(column);
    if (!text) return;
    std::int64_t value = 0;
    const char* end = text->data() + text->size();
    // from_chars takes no leading space or plus sign and reports a number too large for 64 bits as
    // an error. "120" is read to its end, while "12x" stops at the x and is refused by the check
    // below, as is an empty text.
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    if (error == std::errc() && stop == end) {
        time = value;
    } else {
        // Noted but not treated as a failure: the timer itself and the rest of the slot are still
        // loaded.
        notes.note("table_timer.time", "unreadable");
    }
}

bool readTimers(sqlite3* db, Game& game, ReadNotes& notes) {
    const SlotList list{"table_timer", {"tag", "start_time", "pause_time", "order_text"}, {}};
    return readSlotList(db, list, notes, [&](const RowReader& row) {
        STRUCT_TIMER timer;
        row.readText(0, timer.tag);
        readTime(row, 1, timer.start_time, notes);
        readTime(row, 2, timer.pause_time, notes);
        row.readText(3, timer.order_text);
        timer.is_finished = false;
        game.timers.push_back(std::move(timer));
    });
}

using NameValues = std::vector<std::pair<std::string, std::string>>;

// Expects a query with the name in column 0 and the value in column 1. Rows read before a failure
// stay in `rows`, so callers must drop them when the result is false.
bool readNameValues(sqlite3* db, const std::string& sql, const std::string& label, int savedColumns,
                    ReadNotes& notes, NameValues& rows) {
    return forEachRow(db, sql, {}, [&](sqlite3_stmt* statement) {
        const RowReader row(statement, label, notes, savedColumns);
        std::pair<std::string, std::string> entry;
        row.readText(0, entry.first);
        row.readText(1, entry.second);
        rows.push_back(std::move(entry));
    });
}

// What a slot holds besides the game set's own fields: variables are set through the variable
// store once the slot has been read whole.
struct SlotVariables {
    // Kept apart from crossGame because loadTmpDb passes the two groups to different setters.
    NameValues ofGame;
    NameValues crossGame;
};

bool readVariables(sqlite3* db, SlotVariables& variables, ReadNotes& notes) {
    const SlotList list{"table_variable", {"variable_name", "variable_value"}, {}};
    const bool ofGame = readSlotList(db, list, notes, [&](const RowReader& row) {
        std::pair<std::string, std::string> entry;
        row.readText(0, entry.first);
        row.readText(1, entry.second);
        variables.ofGame.push_back(std::move(entry));
    });
    // Distinguishes a failed read from an absent table, which readSlotList already reports as
    // true.
    if (!ofGame) return false;
    // The shared table is optional: without it crossGame stays empty and the slot still counts as
    // read whole.
    if (!TableColumns(db, "save", "table_global_variable").exists()) {
        notes.note("save.table_global_variable", "missing");
        return true;
    }
    // There is no game_no condition, because these values belong to all slots together.
    return readNameValues(db, "SELECT variable_name, variable_value FROM save.table_global_variable",
                          "table_global_variable", 2, notes, variables.crossGame);
}

// Stops at the first list that fails and may leave `game` partly filled, so the caller has to pass
// a copy it can throw away.
bool readSlotZero(sqlite3* db, Game& game, SlotVariables& variables, ReadNotes& notes) {
    return readSummaryRow(db, game, notes) && readCharacters(db, game, notes) &&
           readTmpEnemies(db, game, notes) && readItems(db, game, notes) && readEquips(db, game, notes) &&
           readVariables(db, variables, notes) && readTimers(db, game, notes);
}

// The order matters: initSkillData appends to the skill table and initVariable does nothing in a
// game that already has variables, so both count on the reset before them. They also fetch the
// game through runningGame(), so `game` must be that same object.
void startNewGame(Game& game) {
    game.reset();
    CF::initSkillData();
    CF::initVariable();
}

}  // namespace

// Returns false without touching the database when no game is running.
bool CF::saveTmpDb() {
    const Game* game = runningGame();
    if (!game) return false;
    return DataBase::writeBatch([game](sqlite3* db) { return writeSlotZero(db, *game); });
}

// The write to slot 0 and the copies from it are handed over as one job, so the copies start from
// the state just written.
bool CF::saveTmpDbAndCopyTo(const std::vector<int>& slots) {
    const Game* game = runningGame();
    if (!game) return false;
    return DataBase::copyDataAfter([game](sqlite3* db) { return writeSlotZero(db, *game); }, 0, slots);
}

bool CF::loadTmpDb() {
    Game* game = runningGame();
    if (!game) return false;
    // Comes before the slot is read, so fields that the slot lacks keep their starting values, and
    // the skill table, which is not saved as such, is filled from the content.
    startNewGame(*game);

    // Read into a copy, so that a slot that cannot be read whole leaves a new game behind.
    Game loaded = *game;
    SlotVariables variables;
    ReadNotes notes;
    const bool whole = DataBase::withConnection([&](sqlite3* db) {
        if (readSlotZero(db, loaded, variables, notes)) return true;
        // The message has to be fetched here, while the connection is at hand and before another
        // call on it replaces the error.
        notes.note("slot 0", std::string("unreadable (") + sqlite3_errmsg(db) + "), a new game instead");
        return false;
    });
    // Logged before the return below, so the notes of a failed load are kept too.
    notes.log("loadTmpDb");
    if (!whole) return false;

    *game = std::move(loaded);
    // The setters are not given a game, so they run after the move above has put the loaded one in
    // place; the move replaces the variables the game held before.
    setVariables(variables.ofGame);
    for (const auto& [name, value] : variables.crossGame) setGlobalVariable(name, value, false, false);
    // player_file is not among the saved columns, so it is taken again from the content, using the
    // first party member. The check is needed because front() on an empty vector is undefined.
    if (!game->party_nos.empty()) setCharacter(game->party_nos.front());
    return true;
}

bool CF::overwriteSave() {
    const Game* game = runningGame();
    if (!game) return false;
    // Number 0 is the working slot itself, the source of the copy, so just the automatic slot -1
    // is left as a target. With number 3 the targets are -1 and 3.
    if (game->tmp_game_no == 0) return saveTmpDbAndCopyTo({-1});
    return saveTmpDbAndCopyTo({-1, game->tmp_game_no});
}

// Appends on each call, so calling it twice without a reset in between lists the skills twice.
bool CF::initSkillData() {
    Game* game = runningGame();
    if (!game) return false;
    // The positions here are the column numbers used in the row callback below, from 0 for "no" to
    // 13 for "recovery_size". Insert a name in the middle and the later numbers must move along.
    static const std::vector<std::string> columns = {
        "no", "type", "value", "animation_file_source", "interval", "index_pattern", "hit_index",
        "se", "name", "icon_file_source", "color", "default_size", "cost_size", "recovery_size",
    };
    // Rows are gathered here first, so a read that breaks off halfway adds nothing to the game's
    // table.
    std::vector<STRUCT_SKILL_DATA> skills;
    ReadNotes notes;
    const bool read = DataBase::withConnection([&](sqlite3* db) {
        const TableColumns available(db, "main", "table_skill");
        if (!available.exists()) {
            notes.note("main.table_skill", "missing");
            return false;
        }
        const std::string sql = "SELECT " + selectList(available, "k", columns, "main.table_skill", notes) +
                                " FROM main.table_skill AS k";
        return forEachRow(db, sql, {}, [&](sqlite3_stmt* statement) {
            const RowReader row(statement, "table_skill", notes);
            STRUCT_SKILL_DATA skill;
            row.readInt(0, skill.no);
            // Without a text the skill keeps its default type, and GC::getSkillType is not asked.
            if (const auto type = row.text(1)) skill.type = GC::getSkillType(*type);
            row.readText(2, skill.value);
            row.readText(3, skill.animation_file_source);
            row.readFloat(4, skill.interval);
            row.readText(5, skill.index_pattern);
            if (const auto hits = row.text(6)) skill.hit_index = CF::toVectorInt(*hits);
            row.readText(7, skill.se);
            row.readText(8, skill.name);
            row.readText(9, skill.icon_file_source);
            if (const auto color = row.text(10)) skill.color = CF::toColor(*color);
            row.readFloat(11, skill.default_size);
            row.readFloat(12, skill.cost_size);
            row.readFloat(13, skill.recovery_size);
            // Rows numbered 0 or below are left out, while the rows after them are still read.
            if (skill.no > 0) skills.push_back(std::move(skill));
        });
    });
    notes.log("initSkillData");
    if (!read) return false;
    game->skill_table.insert(game->skill_table.end(), skills.begin(), skills.end());
    return true;
}

void CF::initVariable() {
    Game* game = runningGame();
    // Keeps the variables of a game in progress from being overwritten by the content's defaults.
    if (!game || !game->variables.empty()) return;
    NameValues defaults;
    ReadNotes notes;
    const bool read = DataBase::withConnection([&](sqlite3* db) {
        if (!TableColumns(db, "main", "table_variable").exists()) {
            notes.note("main.table_variable", "missing");
            return false;
        }
        return readNameValues(db, "SELECT name, value FROM main.table_variable", "table_variable", 0,
                              notes, defaults);
    });
    notes.log("initVariable");
    // Defaults are applied after the read has finished, so a table that breaks off halfway
    // contributes none of its rows.
    if (read) {
        for (const auto& [name, value] : defaults) {
            // Two percent signs in a row, anywhere in the name, mark a cross-game variable:
            // "%%A%%" goes to setGlobalVariable, "%A%" to setVariable.
            if (name.find("%%") != std::string::npos) {
                setGlobalVariable(name, value, false, false);
            } else {
                setVariable(name, value, false);
            }
        }
    }
    // Stands outside the check above, so it is set even when the content's defaults could not be
    // read, and it comes after them so that the content's own entry does not have the last word.
    setVariable("%SYSTEM_GACHA_DISCOUNT%", "0", false);
}

void CF::setCharacter(int no) {
    Game* game = runningGame();
    if (!game) return;
    // The callback's column numbers follow this list: 0 is the name, 1 the sprite file.
    readContentRow("table_character", {"name", "file_source"}, no, [game](const RowReader& row) {
        row.readText(0, game->player_name_org);
        row.readText(1, game->player_file);
        game->player_name = game->player_name_org;
    });
    // Works on player_name alone, so player_name_org keeps the name exactly as the content has it.
    conversionString(game->player_name);
}
