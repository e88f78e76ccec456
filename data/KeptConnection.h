// A database connection kept from one operation to the next, with the statements it prepared.
//
// Only DataBase uses this. An operation borrows the connection (`beginOperation`), borrows and
// gives back statements by their SQL text, and ends (`endOperation`): whatever the operation left
// is reset or finalized, a transaction it left open is rolled back, and the connection is closed
// when one of its statements failed or a drop was asked for while it was in use. The connection
// remembers the state of the files it was opened on; `serves` tells whether those files are still
// the same, so a file replaced or changed behind its back is not read through it. The files are
// looked at once a check round (`checkFilesAgain` starts one), not at every operation: code that
// replaces a file itself drops the connection first.
#pragma once

#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// What tells one state of a file from another: a file replaced or written to differs in one of
// these.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;

    bool operator==(const FileVersion&) const = default;
};

// The file's state now; nullopt when it does not exist.
std::optional<FileVersion> versionOf(const std::string& path);
// How many times versionOf has looked at a file in this process.
std::uint64_t fileStateReads();

// The states of several files, in the order of their paths.
using FileVersions = std::vector<std::optional<FileVersion>>;
FileVersions versionsOf(std::span<const std::string> paths);

class KeptConnection {
public:
    KeptConnection() = default;
    ~KeptConnection() { close(); }
    KeptConnection(const KeptConnection&) = delete;
    KeptConnection& operator=(const KeptConnection&) = delete;

    sqlite3* db() const { return db_; }
    bool inUse() const { return inUse_; }

    // Whether the kept connection was opened on these files and they are still in that state; the
    // files' state is read at the first call of a check round only.
    bool serves(std::span<const std::string> paths);
    // Starts a check round: the next `serves` of every connection reads its files' state again.
    static void checkFilesAgain();
    // Keeps a connection just opened on the files; `versions` were taken before the open, and a
    // file the open itself created is taken now.
    void keep(sqlite3* db, std::span<const std::string> paths, FileVersions versions);

    void beginOperation() { inUse_ = true; }
    void endOperation();

    // A prepared statement for the text: the cached one when it is free, otherwise a new one.
    // Null when the text does not prepare.
    sqlite3_stmt* borrow(const std::string& sql);
    // Resets a borrowed statement for its next use; one the cache does not hold is finalized.
    // A caller may also have finalized a borrowed statement itself, as it could with a statement
    // of its own: the cache then forgets it at the end of the operation.
    void giveBack(sqlite3_stmt* statement);
    // A statement failed: the connection is closed when the operation ends.
    void noteFailure() { failed_ = true; }

    // Closes the connection now when no operation uses it, otherwise when the operation ends.
    void drop();
    // Finalises every statement and closes the connection.
    void close();

private:
    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        bool lent = false;
        // The text SQLite kept of it: tells the statement from another one at its address.
        std::string preparedText;
    };
    using Cache = std::unordered_map<std::string, CachedStatement>;
    using CachedByHandle = std::unordered_map<sqlite3_stmt*, Cache::value_type*>;

    static bool isCachedText(const CachedStatement& entry, sqlite3_stmt* statement);
    void reset(CachedStatement& entry);
    void finalize(sqlite3_stmt* statement);
    // Drops the entry from the cache; the next entry.
    CachedByHandle::iterator forget(CachedByHandle::iterator held);
    void returnWhatTheOperationLeft();
    void finalizeStrangers();
    static int onWrite(void* connection);
    static void onRollback(void* connection);

    sqlite3* db_ = nullptr;
    std::vector<std::string> paths_;
    FileVersions versions_;
    std::uint64_t checkedInRound_ = 0;
    Cache cached_;
    CachedByHandle cachedByHandle_;
    // Borrowed statements outside the cache: a text already lent, or a cache that is full.
    std::vector<sqlite3_stmt*> extras_;
    int lent_ = 0;
    bool inUse_ = false;
    bool failed_ = false;
    bool dropAsked_ = false;
    bool wrote_ = false;
};
