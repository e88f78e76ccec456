// Connections and statements that a benchmark keeps itself, opened as the database layer opens its
// own: the floors that the layer's figures are measured against in the same run.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <stdexcept>
#include <string>

namespace bench {

// One connection, closed with the benchmark.
class KeptConnection {
public:
    // The content database alone, read-only, as the script line fetch reads it.
    static KeptConnection contentAlone(const std::string& contentPath) {
        return KeptConnection("file:" + contentPath + "?mode=ro&immutable=1", SQLITE_OPEN_READONLY);
    }
    // The content database with the player database attached as "save".
    static KeptConnection withSave(const std::string& contentPath, const std::string& savePath) {
        KeptConnection kept("file:" + contentPath + "?mode=rw", SQLITE_OPEN_READWRITE);
        kept.exec("ATTACH DATABASE '" + savePath + "' AS save");
        return kept;
    }

    KeptConnection(KeptConnection&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
    KeptConnection(const KeptConnection&) = delete;
    KeptConnection& operator=(const KeptConnection&) = delete;
    ~KeptConnection() { sqlite3_close_v2(db_); }

    sqlite3* db() const { return db_; }

    void exec(const std::string& sql) const {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }

    sqlite3_stmt* prepare(const std::string& sql) const {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) fail(sql);
        return statement;
    }

private:
    // Used by one thread only, as the layer's own connections are, so SQLite need not lock them.
    KeptConnection(const std::string& uri, int flags) {
        flags |= SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(uri.c_str(), &db_, flags, nullptr) != SQLITE_OK) fail("open " + uri);
    }

    [[noreturn]] void fail(const std::string& what) const {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
};

// A statement prepared once and stepped again and again.
class KeptStatement {
public:
    KeptStatement(const KeptConnection& connection, const std::string& sql) : statement_(connection.prepare(sql)) {}
    KeptStatement(KeptStatement&& other) noexcept : statement_(other.statement_) { other.statement_ = nullptr; }
    KeptStatement(const KeptStatement&) = delete;
    KeptStatement& operator=(const KeptStatement&) = delete;
    ~KeptStatement() { sqlite3_finalize(statement_); }

    sqlite3_stmt* get() const { return statement_; }

    // The first column of the first row as text; empty for no row or NULL. The statement is reset
    // for its next use.
    std::string firstText() const {
        std::string text;
        if (sqlite3_step(statement_) == SQLITE_ROW && sqlite3_column_type(statement_, 0) != SQLITE_NULL) {
            text.assign(reinterpret_cast<const char*>(sqlite3_column_text(statement_, 0)),
                        size_t(sqlite3_column_bytes(statement_, 0)));
        }
        sqlite3_reset(statement_);
        return text;
    }

    // Steps every row and reads every column of it; the number of rows. Reset afterwards.
    int readAllRows() const {
        int rows = 0;
        while (sqlite3_step(statement_) == SQLITE_ROW) {
            for (int column = 0; column < sqlite3_column_count(statement_); ++column) {
                readColumn(column);
            }
            ++rows;
        }
        sqlite3_reset(statement_);
        return rows;
    }

private:
    // Numbers as numbers and texts copied out, as the readers of the game read them.
    void readColumn(int column) const {
        switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(statement_, column)); break;
        case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(statement_, column)); break;
        case SQLITE_NULL: break;
        default: {
            std::string text(reinterpret_cast<const char*>(sqlite3_column_text(statement_, column)),
                             size_t(sqlite3_column_bytes(statement_, column)));
            benchmark::DoNotOptimize(text);
        }
        }
    }

    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace bench
