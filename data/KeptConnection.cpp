#include "data/KeptConnection.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <unordered_set>

namespace {

// Texts beyond this many are prepared for each use: the statements of the game come from a few
// dozen texts, so only texts built from varying parts would fill it.
constexpr size_t kMaxCachedStatements = 256;

// Only the thread that keeps the connections starts rounds and asks `serves`.
std::uint64_t checkRound = 1;
// Other threads' opens read file states too.
std::atomic<std::uint64_t> stateReads{0};

}  // namespace

std::uint64_t fileStateReads() { return stateReads.load(std::memory_order_relaxed); }

std::optional<FileVersion> versionOf(const std::string& path) {
    stateReads.fetch_add(1, std::memory_order_relaxed);
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    const std::int64_t modifiedNs = std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
    return FileVersion{info.st_dev, info.st_ino, info.st_size, modifiedNs};
}

FileVersions versionsOf(std::span<const std::string> paths) {
    FileVersions versions;
    versions.reserve(paths.size());
    for (const std::string& path : paths) versions.push_back(versionOf(path));
    return versions;
}

void KeptConnection::checkFilesAgain() { ++checkRound; }

bool KeptConnection::serves(std::span<const std::string> paths) {
    if (!db_ || dropAsked_ || !std::equal(paths.begin(), paths.end(), paths_.begin(), paths_.end())) return false;
    if (checkedInRound_ == checkRound) return true;
    for (size_t i = 0; i < paths_.size(); ++i) {
        if (versionOf(paths_[i]) != versions_[i]) return false;
    }
    checkedInRound_ = checkRound;
    return true;
}

void KeptConnection::keep(sqlite3* db, std::span<const std::string> paths, FileVersions versions) {
    close();
    db_ = db;
    paths_.assign(paths.begin(), paths.end());
    for (size_t i = 0; i < paths_.size(); ++i) {
        if (!versions[i]) versions[i] = versionOf(paths_[i]);
    }
    versions_ = std::move(versions);
    checkedInRound_ = checkRound;
    // Our own writes change the files too; they are taken again once the operation has ended.
    sqlite3_commit_hook(db_, onWrite, this);
    sqlite3_rollback_hook(db_, onRollback, this);
}

int KeptConnection::onWrite(void* connection) {
    static_cast<KeptConnection*>(connection)->wrote_ = true;
    return 0;  // go on with the commit
}

void KeptConnection::onRollback(void* connection) { static_cast<KeptConnection*>(connection)->wrote_ = true; }

void KeptConnection::endOperation() {
    inUse_ = false;
    if (!db_) return;
    returnWhatTheOperationLeft();
    // A transaction left open would hold the files' locks until the next operation.
    if (!sqlite3_get_autocommit(db_) && sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) {
        failed_ = true;
    }
    if (failed_ || dropAsked_) {
        close();
        return;
    }
    if (wrote_) {
        versions_ = versionsOf(paths_);
        wrote_ = false;
    }
}

sqlite3_stmt* KeptConnection::borrow(const std::string& sql) {
    const auto found = cached_.find(sql);
    if (found != cached_.end() && !found->second.lent) {
        found->second.lent = true;
        ++lent_;
        return found->second.statement;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        failed_ = true;
        sqlite3_finalize(statement);
        return nullptr;
    }
    if (!statement) return nullptr;  // only white space or comments
    // A new statement at a cached one's address shows that a caller finalized that one itself.
    if (const auto held = cachedByHandle_.find(statement); held != cachedByHandle_.end()) forget(held);
    if (!cached_.count(sql) && cached_.size() < kMaxCachedStatements) {
        auto& entry = *cached_.try_emplace(sql, CachedStatement{statement, true, sqlite3_sql(statement)}).first;
        cachedByHandle_[statement] = &entry;
        ++lent_;
    } else {
        extras_.push_back(statement);
    }
    return statement;
}

void KeptConnection::giveBack(sqlite3_stmt* statement) {
    const auto extra = std::find(extras_.begin(), extras_.end(), statement);
    if (extra != extras_.end()) {
        extras_.erase(extra);
        finalize(statement);
        return;
    }
    const auto held = cachedByHandle_.find(statement);
    if (held != cachedByHandle_.end() && isCachedText(held->second->second, statement)) {
        reset(held->second->second);
        return;
    }
    if (held != cachedByHandle_.end()) forget(held);  // another statement where a finalized one was
    finalize(statement);
}

bool KeptConnection::isCachedText(const CachedStatement& entry, sqlite3_stmt* statement) {
    return entry.preparedText == sqlite3_sql(statement);
}

void KeptConnection::reset(CachedStatement& entry) {
    // The reset repeats the error of a failed step.
    if (sqlite3_reset(entry.statement) != SQLITE_OK) failed_ = true;
    sqlite3_clear_bindings(entry.statement);
    if (entry.lent) --lent_;
    entry.lent = false;
}

void KeptConnection::finalize(sqlite3_stmt* statement) {
    if (sqlite3_finalize(statement) != SQLITE_OK) failed_ = true;
}

KeptConnection::CachedByHandle::iterator KeptConnection::forget(CachedByHandle::iterator held) {
    if (held->second->second.lent) --lent_;
    cached_.erase(held->second->first);
    return cachedByHandle_.erase(held);
}

// Statements the operation did not give back: reset when still there, forgotten when a caller
// finalized them itself.
void KeptConnection::returnWhatTheOperationLeft() {
    if (lent_ > 0 || !extras_.empty()) {
        std::unordered_set<sqlite3_stmt*> live;
        for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s)) live.insert(s);
        for (sqlite3_stmt* extra : extras_) {
            if (live.count(extra)) finalize(extra);
        }
        extras_.clear();
        for (auto held = cachedByHandle_.begin(); held != cachedByHandle_.end();) {
            CachedStatement& entry = held->second->second;
            if (!entry.lent) {
                ++held;
            } else if (live.count(entry.statement) && isCachedText(entry, entry.statement)) {
                reset(entry);
                ++held;
            } else {
                held = forget(held);
            }
        }
    }
    finalizeStrangers();
}

// Statements prepared on the connection past the cache, and never finalized, would pile up and
// could hold a read lock; they go at the end of their operation, as they went with the
// connection before.
void KeptConnection::finalizeStrangers() {
    size_t count = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_, nullptr); s; s = sqlite3_next_stmt(db_, s)) ++count;
    if (count == cachedByHandle_.size()) return;
    sqlite3_stmt* next = sqlite3_next_stmt(db_, nullptr);
    while (sqlite3_stmt* statement = next) {
        next = sqlite3_next_stmt(db_, statement);
        if (!cachedByHandle_.count(statement)) sqlite3_finalize(statement);
    }
}

void KeptConnection::drop() {
    if (inUse_) {
        dropAsked_ = true;
    } else {
        close();
    }
}

void KeptConnection::close() {
    if (db_) {
        while (sqlite3_stmt* statement = sqlite3_next_stmt(db_, nullptr)) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }
    db_ = nullptr;
    paths_.clear();
    versions_.clear();
    checkedInRound_ = 0;
    cached_.clear();
    cachedByHandle_.clear();
    extras_.clear();
    lent_ = 0;
    failed_ = dropAsked_ = wrote_ = false;
}
