#include "data/RowReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Log.h"

void ReadNotes::note(const std::string& what) {
    if (std::find(notes_.begin(), notes_.end(), what) == notes_.end()) notes_.push_back(what);
}

void ReadNotes::log(const std::string& operation) const {
    if (notes_.empty()) return;
    std::string line = operation + ": defaults kept for ";
    for (size_t i = 0; i < notes_.size(); ++i) line += (i ? ", " : "") + notes_[i];
    pf::Log::line(line);
}

std::set<std::string> columnsOf(sqlite3* db, const std::string& schema, const std::string& table) {
    std::set<std::string> columns;
    forEachRow(db, "SELECT name FROM pragma_table_info(?1, ?2)", {table, schema}, [&](sqlite3_stmt* row) {
        if (const unsigned char* name = sqlite3_column_text(row, 0)) {
            columns.insert(reinterpret_cast<const char*>(name));
        }
    });
    return columns;
}

std::string selectList(const std::set<std::string>& available, const std::string& alias,
                       std::initializer_list<const char*> wanted, const std::string& label,
                       ReadNotes& notes) {
    std::string list;
    for (const char* column : wanted) {
        if (!list.empty()) list += ", ";
        if (available.count(column)) {
            list += alias + "." + column;
        } else {
            list += "NULL";
            notes.note(label + "." + column + " missing");
        }
    }
    return list;
}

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

bool RowReader::isNumber(int column) const {
    const int type = sqlite3_column_type(row_, column);
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

void RowReader::noteWrongType(int column) const {
    const char* name = sqlite3_column_name(row_, column);
    notes_.note(label_ + "." + (name ? name : "?") + " wrong type");
}

std::optional<std::int64_t> RowReader::integer(int column) const {
    if (sqlite3_column_type(row_, column) == SQLITE_NULL) return std::nullopt;
    if (!isNumber(column)) {
        noteWrongType(column);
        return std::nullopt;
    }
    return sqlite3_column_int64(row_, column);
}

std::optional<double> RowReader::real(int column) const {
    if (sqlite3_column_type(row_, column) == SQLITE_NULL) return std::nullopt;
    if (!isNumber(column)) {
        noteWrongType(column);
        return std::nullopt;
    }
    return sqlite3_column_double(row_, column);
}

void RowReader::readInt(int column, int& field) const {
    if (sqlite3_column_type(row_, column) == SQLITE_NULL) {
        field = 0;
    } else if (const auto value = integer(column)) {
        constexpr std::int64_t low = std::numeric_limits<int>::min();
        constexpr std::int64_t high = std::numeric_limits<int>::max();
        field = static_cast<int>(std::clamp(*value, low, high));
    }
}

void RowReader::readFloat(int column, float& field) const {
    if (sqlite3_column_type(row_, column) == SQLITE_NULL) {
        field = 0.0f;
    } else {
        readFloatOrKeep(column, field);
    }
}

void RowReader::readFloatOrKeep(int column, float& field) const {
    if (const auto value = real(column)) field = static_cast<float>(*value);
}

std::optional<std::string> RowReader::text(int column) const {
    const int type = sqlite3_column_type(row_, column);
    if (type == SQLITE_NULL) return std::nullopt;
    if (type == SQLITE_BLOB) {
        noteWrongType(column);
        return std::nullopt;
    }
    const unsigned char* bytes = sqlite3_column_text(row_, column);
    const int length = sqlite3_column_bytes(row_, column);
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

void RowReader::readText(int column, std::string& field) const {
    if (auto value = text(column)) field = std::move(*value);
}

int truncateToInt(double value) {
    if (std::isnan(value)) return 0;
    constexpr double low = std::numeric_limits<int>::min();
    constexpr double high = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(value, low, high));
}
