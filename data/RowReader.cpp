/*
 * Turns query rows into game fields while tolerating tables that lack columns or hold unexpected
 * values. The select list is built first from the columns a table really has, with NULL filling
 * the gaps, so that column indexes stay fixed. The query then hands each row to a callback, where
 * typed reads either set a field or leave its default. Both stages write to the same notes, which
 * must outlive the row readers and are logged once the reading is done.
 */
#include "data/RowReader.h"

#include <algorithm>

#include "platform/services/Log.h"
#include "platform/services/NumberCast.h"

void ReadNotes::note(const std::string& subject, const std::string& problem) {
    // The same column can fail in every row of a query; only its first problem is kept, which
    // holds the log line short.
    if (std::find(subjects_.begin(), subjects_.end(), subject) != subjects_.end()) return;
    subjects_.push_back(subject);
    // "items.price" splits into owner "items" and name "price"; a subject without a dot has an
    // empty owner and is its own name.
    const size_t dot = subject.rfind('.');
    const std::string owner = dot == std::string::npos ? "" : subject.substr(0, dot);
    const std::string name = dot == std::string::npos ? subject : subject.substr(dot + 1);
    for (Group& group : groups_) {
        if (group.owner == owner && group.problem == problem) {
            group.names.push_back(name);
            return;
        }
    }
    groups_.push_back({owner, problem, {name}});
}

// Two missing columns of one table share a group, giving "load: defaults kept for items missing:
// price, name". Groups are parted by "; ".
void ReadNotes::log(const std::string& operation) const {
    if (groups_.empty()) return;
    std::string line = operation + ": defaults kept for ";
    for (size_t g = 0; g < groups_.size(); ++g) {
        const Group& group = groups_[g];
        if (g > 0) line += "; ";
        std::string names;
        for (size_t n = 0; n < group.names.size(); ++n) names += (n ? ", " : "") + group.names[n];
        // "table problem: columns", or "subject problem" for a subject of its own
        line += group.owner.empty() ? names + " " + group.problem : group.owner + " " + group.problem + ": " + names;
    }
    pf::Log::line(line);
}

TableColumns::TableColumns(sqlite3* db, std::string schema, std::string table)
    : db_(db), schema_(std::move(schema)), table_(std::move(table)) {
    // With a null column name SQLite only checks that the table exists.
    exists_ = sqlite3_table_column_metadata(db_, schema_.c_str(), table_.c_str(), nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr) == SQLITE_OK;
    if (exists_) return;
    // Missing, or a view: only a query can tell.
    listed_.emplace();
    forEachRow(db_, "SELECT name FROM pragma_table_info(?1, ?2)", {table_, schema_}, [&](sqlite3_stmt* row) {
        if (const unsigned char* name = sqlite3_column_text(row, 0)) {
            listed_->insert(reinterpret_cast<const char*>(name));
        }
    });
    // An unknown name lists no columns, so an empty list means that there is neither a table nor a
    // view.
    exists_ = !listed_->empty();
}

bool TableColumns::has(const std::string& column) const {
    // Also covers a default-made object, whose null connection must not reach SQLite.
    if (!exists_) return false;
    if (listed_) return listed_->count(column) != 0;
    return sqlite3_table_column_metadata(db_, schema_.c_str(), table_.c_str(), column.c_str(), nullptr, nullptr,
                                         nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string selectList(const TableColumns& available, const std::string& alias,
                       const std::vector<std::string>& wanted, const std::string& label,
                       ReadNotes& notes) {
    std::string list;
    for (const std::string& column : wanted) {
        if (!list.empty()) list += ", ";
        if (available.has(column)) {
            list += alias + "." + column;
        } else {
            // The NULL keeps the place of the missing column, so the indexes of the columns after
            // it do not shift. The alias keeps its name for later notes.
            list += "NULL AS " + column;
            notes.note(label + "." + column, "missing");
        }
    }
    return list;
}

// The row is the running statement itself, valid only during the callback; the callback must
// neither keep it nor step it.
bool forEachRow(sqlite3* db, const std::string& sql, std::initializer_list<DataBase::SqlValue> values,
                const std::function<void(sqlite3_stmt* row)>& onRow) {
    sqlite3_stmt* statement = nullptr;
    if (!DataBase::runSql(db, &statement, sql) || !DataBase::bindValues(statement, values)) {
        DataBase::resetStmt(&statement);
        return false;
    }
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) onRow(statement);
    DataBase::resetStmt(&statement);
    return step == SQLITE_DONE;
}

bool RowReader::isNull(int column) const {
    if (sqlite3_column_type(row_, column) != SQLITE_NULL) return false;
    // With savedColumns_ at 3, a NULL in columns 0 to 2 is noted and one in column 3 is not; at 0
    // none is.
    if (column < savedColumns_) noteColumn(column, "NULL");
    return true;
}

bool RowReader::isNumber(int column) const {
    const int type = sqlite3_column_type(row_, column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

void RowReader::noteColumn(int column, const char* problem) const {
    const char* name = sqlite3_column_name(row_, column);
    notes_.note(label_ + "." + (name ? name : "?"), problem);
}

std::optional<std::int64_t> RowReader::integer(int column) const {
    if (isNull(column)) return std::nullopt;
    if (!isNumber(column)) {
        noteColumn(column, "wrong type");
        return std::nullopt;
    }
    // A fractional number is cut towards zero here, so 2.9 reads 2.
    return sqlite3_column_int64(row_, column);
}

std::optional<double> RowReader::real(int column) const {
    if (isNull(column)) return std::nullopt;
    if (!isNumber(column)) {
        noteColumn(column, "wrong type");
        return std::nullopt;
    }
    return sqlite3_column_double(row_, column);
}

bool RowReader::readInt(int column, int& field) const {
    // NULL is settled first, so an empty result from the read below can only mean a wrong type.
    if (isNull(column)) {
        field = 0;
        return true;
    }
    const auto value = integer(column);
    if (!value) return false;
    // 3000000000 becomes 2147483647 instead of wrapping to a negative number.
    field = pf::saturatedCast<int>(*value);
    return true;
}

void RowReader::readFloat(int column, float& field) const {
    if (isNull(column)) {
        field = 0.0f;
    } else {
        readFloatOrKeep(column, field);
    }
}

void RowReader::readFloatOrKeep(int column, float& field) const {
    const auto value = real(column);
    if (!value) return;
    // 1e39 is a valid double but too large for a float, so the field keeps its value.
    if (const auto fitting = pf::checkedCast<float>(*value)) {
        field = *fitting;
    } else {
        noteColumn(column, "out of range");
    }
}

std::optional<std::string> RowReader::text(int column) const {
    if (isNull(column)) return std::nullopt;
    // The type is checked before the text is fetched, because fetching may convert the value.
    // Numbers pass and read as their text, so 12 gives "12".
    if (sqlite3_column_type(row_, column) == SQLITE_BLOB) {
        noteColumn(column, "wrong type");
        return std::nullopt;
    }
    const unsigned char* bytes = sqlite3_column_text(row_, column);
    // Asked after the text, since the conversion can change the length. Using the length also
    // keeps zero bytes inside the text.
    const int length = sqlite3_column_bytes(row_, column);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

void RowReader::readText(int column, std::string& field) const {
    if (auto value = text(column)) field = std::move(*value);
}

