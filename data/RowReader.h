// Reading game rows from tables that may not match the code: saves written by other versions,
// content edited by hand. A column that a table lacks is selected as NULL, and a value of the
// wrong type keeps the field's default; both are noted so that the caller can log them once.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/DataBase.h"

// What a read had to replace by defaults; logged as one line.
class ReadNotes {
public:
    // Keeps the first problem of each subject (a table or "table.column").
    void note(const std::string& subject, const std::string& problem);
    // One engine-log line "<operation>: defaults kept for <table> <problem>: <columns>; ...",
    // nothing when all was read.
    void log(const std::string& operation) const;

private:
    struct Group {
        std::string owner;  // the subject up to its last "."
        std::string problem;
        std::vector<std::string> names;
    };

    std::vector<std::string> subjects_;
    std::vector<Group> groups_;
};

// The columns of one table on a connection, answered from the schema the connection has already
// parsed, without a query. A view is not a table there; its columns are listed once by a query.
class TableColumns {
public:
    // No table: every column is missing.
    TableColumns() = default;
    TableColumns(sqlite3* db, std::string schema, std::string table);

    // Whether a table or view of that name exists.
    bool exists() const { return exists_; }
    bool has(const std::string& column) const;

private:
    sqlite3* db_ = nullptr;
    std::string schema_;
    std::string table_;
    bool exists_ = false;
    std::optional<std::set<std::string>> listed_;  // only for what is not a table
};

// The select list "alias.column, ..." of the wanted columns, NULL in place of each column that
// `available` lacks (noted as "<label>.<column> missing").
std::string selectList(const TableColumns& available, const std::string& alias,
                       const std::vector<std::string>& wanted, const std::string& label,
                       ReadNotes& notes);

// Runs a query and hands every row to `onRow`; false when the query cannot be prepared or a step
// fails (the rows before the failure have been handed over).
bool forEachRow(sqlite3* db, const std::string& sql, std::initializer_list<DataBase::SqlValue> values,
                const std::function<void(sqlite3_stmt* row)>& onRow);

// Typed reads of one row's columns. NULL numbers read 0 unless said otherwise; NULL texts keep
// the field. A value of the wrong type (text in a number column, a blob anywhere) keeps the
// field and is noted once per column as "<label>.<column>". The first `savedColumns` columns
// come from a row this game wrote, which never holds NULL, so a NULL there is noted as well.
class RowReader {
public:
    RowReader(sqlite3_stmt* row, std::string label, ReadNotes& notes, int savedColumns = 0)
        : row_(row), label_(std::move(label)), notes_(notes), savedColumns_(savedColumns) {}

    // True when the field was set (NULL or a number); numbers beyond the int range saturate.
    bool readInt(int column, int& field) const;
    // A number beyond the float range keeps the field and is noted as "out of range".
    void readFloat(int column, float& field) const;
    // NULL keeps the field instead of reading 0.
    void readFloatOrKeep(int column, float& field) const;
    // The text, or nothing for NULL and a blob.
    std::optional<std::string> text(int column) const;
    void readText(int column, std::string& field) const;

private:
    // The number, or nothing for NULL and a wrong type.
    std::optional<std::int64_t> integer(int column) const;
    std::optional<double> real(int column) const;
    // True for NULL, which is noted in the saved columns.
    bool isNull(int column) const;
    bool isNumber(int column) const;
    void noteColumn(int column, const char* problem) const;

    sqlite3_stmt* row_;
    std::string label_;
    ReadNotes& notes_;
    int savedColumns_;
};

