/*
 * Gives a test a packaged database and a writable folder under a fresh temporary folder, and
 * points the process-wide file utilities at them. SQL runs through short-lived connections, each
 * closed when the call that opened it ends, so no handle outlives a call. Since the file utilities
 * are one shared instance, two fixtures alive at once would redirect each other.
 */
#include "tests/support/ContentFixture.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "tests/support/TestEnv.h"

namespace testenv {

namespace {

std::string readSchema() {
    const std::string path = sourceDir() + "/content/schema.sql";
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Owns one connection to a file; throws with SQLite's message on any failure.
class Connection {
public:
    // Queries never create the file they look at, so checks cannot mask a missing file.
    Connection(const std::string& path, bool create) {
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        // A failed open normally still leaves a handle, and fail reads the message from it.
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) fail("open " + path);
    }
    ~Connection() { sqlite3_close(db_); }

    void exec(const std::string& sql) {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
    }

    std::vector<std::string> rows(const std::string& sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) fail(sql);
        std::vector<std::string> result;
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            std::string row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                if (column > 0) row += "|";
                // A null pointer stands for SQL NULL, so the row (1, NULL, 'a') becomes
                // "1|NULL|a".
                const unsigned char* text = sqlite3_column_text(statement, column);
                row += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
            result.push_back(row);
        }
        // Finalized before the check: fail throws, and a statement left open would keep the
        // connection from closing.
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE) fail(sql);
        return result;
    }

private:
    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error(what + ": " + sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
};

}  // namespace

ContentFixture::ContentFixture(const std::string& rows) : root_(makeTempDir("content")) {
    // SQLite creates a missing file but not its folder, so the folders must exist before
    // buildPackage runs.
    std::filesystem::create_directories(packageDir() + "image");
    std::filesystem::create_directories(writableDir());
    buildPackage(rows);

    pf::FileUtils& files = pf::FileUtils::instance();
    files.reset();
    files.setResourceRoot(root_);
    files.setSearchPaths({"package", "package/image"});
    files.setWritablePath(writableDir());
    pf::Log::clear();
}

ContentFixture::~ContentFixture() {
    pf::FileUtils::instance().reset();
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);  // does not follow symbolic links
}

void ContentFixture::buildPackage(const std::string& rows) const {
    // The schema must start on an empty database, so an earlier build goes first; removing a
    // missing file is no error.
    std::filesystem::remove(packagedDbPath());
    Connection db(packagedDbPath(), true);
    db.exec(readSchema());
    db.exec(rows);
}

void ContentFixture::execOn(const std::string& dbPath, const std::string& sql) { Connection(dbPath, true).exec(sql); }

std::vector<std::string> ContentFixture::queryRows(const std::string& dbPath, const std::string& sql) {
    return Connection(dbPath, false).rows(sql);
}

// Reads four bytes at offset 24, most significant first, straight from the file: 0, 0, 1, 2 gives
// 258. A missing file or one shorter than 28 bytes throws.
std::uint32_t ContentFixture::commitCount(const std::string& dbPath) {
    std::ifstream file(dbPath, std::ios::binary);
    unsigned char counter[4] = {};
    file.seekg(24);
    if (!file.read(reinterpret_cast<char*>(counter), 4)) throw std::runtime_error("no database header in " + dbPath);
    return std::uint32_t(counter[0]) << 24 | std::uint32_t(counter[1]) << 16 | std::uint32_t(counter[2]) << 8 |
           counter[3];
}

}  // namespace testenv
