#include "data/DataBase.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "data/KeptConnection.h"
#include "data/RowReader.h"
#include "platform/core/Director.h"
#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/services/WallClock.h"

bool DataBase::isOpen = false;
bool DataBase::isInitRunning = false;

namespace {

// Tables holding one game each, told apart by `game_no`; slot operations touch exactly these.
constexpr const char* kSlotTables[] = {
    "table_save",  "table_flag", "table_character", "table_tmp_enemy", "table_item",
    "table_equip", "table_warp", "table_variable",  "table_timer",     "table_quest",
};

// A save table as this version writes it. Columns are "name TYPE", the form ADD COLUMN takes, so
// a table made by an older version can be completed column by column.
struct SaveTable {
    const char* name;
    std::vector<std::string_view> columns;
    const char* primaryKey;
};

const std::vector<SaveTable>& saveTables() {
    static const std::vector<SaveTable> tables = {
        {"table_save",
         {"game_no INTEGER", "tmp_game_no INTEGER", "date TEXT", "ending_count INTEGER", "player_name_org TEXT",
          "player_name TEXT", "money INTEGER", "rare_money INTEGER", "party_nos TEXT", "map_menus TEXT",
          "map_type TEXT", "map_name TEXT", "map_display_name TEXT", "map_pos_x INTEGER", "map_pos_y INTEGER",
          "map_direction INTEGER", "tmp_map_type TEXT", "tmp_map_name TEXT", "tmp_map_pos_x INTEGER",
          "tmp_map_pos_y INTEGER", "is_no_warp INTEGER", "is_no_map_name INTEGER", "is_no_map_menu INTEGER",
          "map_menu_color TEXT", "map_frame_color TEXT", "map_name_color TEXT", "current_bgm_mixer_volume REAL",
          "current_bgms TEXT", "current_bgms_volume TEXT", "current_bgm_play_position INTEGER",
          "current_bgm_loop_count INTEGER", "current_bgm_loop_start_frame INTEGER",
          "current_bgm_loop_end_frame INTEGER", "current_bgms_effect TEXT", "map_party_file_paths TEXT",
          "event_button_nos TEXT", "map_menu_in_menus TEXT", "extra_level INTEGER", "skills TEXT",
          "security_point REAL", "security_point_max REAL", "is_visible_security_gauge INTEGER",
          "money_up_rate REAL", "consumed_money INTEGER", "consumed_rare_money INTEGER",
          "menu_window_invisible_list TEXT", "player_path TEXT", "visited_maps TEXT"},
         "game_no"},
        {"table_flag", {"flag_name TEXT", "flag_value TEXT", "game_no INTEGER"}, "flag_name, game_no"},
        {"table_character",
         {"no INTEGER", "max_hp REAL", "current_hp REAL", "atk REAL", "def REAL", "status TEXT", "equip_no INTEGER",
          "visual_equip_no INTEGER", "game_no INTEGER"},
         "no, game_no"},
        {"table_tmp_enemy",
         {"no INTEGER", "current_hp REAL", "status TEXT", "restore_count INTEGER", "game_no INTEGER"},
         "no, game_no"},
        {"table_item", {"no INTEGER", "qty INTEGER", "unread INTEGER", "game_no INTEGER"}, "no, game_no"},
        {"table_equip", {"no INTEGER", "qty INTEGER", "unread INTEGER", "game_no INTEGER"}, "no, game_no"},
        {"table_warp", {"map_name TEXT", "is_nearest INTEGER", "game_no INTEGER"}, "map_name, game_no"},
        {"table_variable", {"variable_name TEXT", "variable_value TEXT", "game_no INTEGER"},
         "variable_name, game_no"},
        {"table_timer", {"tag TEXT", "start_time TEXT", "pause_time TEXT", "order_text TEXT", "game_no INTEGER"},
         "tag, game_no"},
        {"table_quest", {"no INTEGER", "status INTEGER", "is_get INTEGER", "unread INTEGER", "game_no INTEGER"},
         "no, game_no"},
        {"table_achievement", {"no INTEGER", "is_get INTEGER", "is_hint INTEGER"}, "no"},
        {"table_global_flag", {"flag_name TEXT", "flag_value TEXT"}, "flag_name"},
        {"table_global_variable", {"variable_name TEXT", "variable_value TEXT"}, "variable_name"},
    };
    return tables;
}

std::string_view columnName(std::string_view column) { return column.substr(0, column.find(' ')); }

bool createSaveTable(sqlite3* db, const SaveTable& table) {
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS save.") + table.name + " (";
    for (const std::string_view column : table.columns) sql.append(column).append(", ");
    sql += std::string("PRIMARY KEY (") + table.primaryKey + "))";
    if (DataBase::execSql(db, sql)) return true;
    pf::Log::write("cannot create table:save.%s: %s", table.name, sqlite3_errmsg(db));
    return false;
}

// Adds the columns of this version that an older table lacks; they read NULL in the rows it
// already holds, which stay as they are.
bool completeSaveTable(sqlite3* db, const SaveTable& table) {
    const TableColumns existing(db, "save", table.name);
    for (const std::string_view column : table.columns) {
        if (existing.has(std::string(columnName(column)))) continue;
        const std::string sql = std::string("ALTER TABLE save.") + table.name + " ADD COLUMN " + std::string(column);
        if (DataBase::execSql(db, sql)) continue;
        pf::Log::write("cannot complete table:save.%s: %s", table.name, sqlite3_errmsg(db));
        return false;
    }
    return true;
}

// Creates the missing tables and completes the older ones; every table is tried even when one
// fails, and each failure is logged.
bool createSaveTables(sqlite3* db) {
    bool allDone = true;
    for (const SaveTable& table : saveTables()) {
        if (!createSaveTable(db, table) || !completeSaveTable(db, table)) allDone = false;
    }
    return allDone;
}

// A player database that does not exist yet holds nothing a crash could lose, so it is made
// beside its place without a rollback journal, synced once by its commit, and only then given its
// name: the name never shows a half-made file, and the first launch pays for one sync instead of
// the four of a journalled commit. False, with nothing left behind, when it could not be made.
bool buildNewSaveDb(const std::string& savePath) {
    const std::string partial = savePath + ".part";
    unlink(partial.c_str());
    sqlite3* db = nullptr;
    const bool built = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK &&
                       DataBase::execSql(db, "ATTACH DATABASE ?1 AS save", {partial}) &&
                       DataBase::execSql(db, "PRAGMA save.journal_mode = OFF; PRAGMA save.synchronous = FULL;"
                                             "BEGIN TRANSACTION;") &&
                       createSaveTables(db) && DataBase::execSql(db, "COMMIT;");
    sqlite3_close(db);
    if (built && rename(partial.c_str(), savePath.c_str()) == 0) return true;
    unlink(partial.c_str());
    return false;
}

// Clears `isInitRunning` again however init is left.
struct InitRunningScope {
    explicit InitRunningScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~InitRunningScope() { flag_ = false; }
    bool& flag_;
};

bool pathExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// lstat of "link/" would resolve the link, so folder paths lose their separator first.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool makeFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0) {
        pf::Log::write("cannot create folder:%s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    chmod(path.c_str(), 0766);
    return true;
}

std::vector<std::string> listEntries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    return names;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count == 0) break;
        if (count < 0) {
            if (errno == EINTR) continue;
            close(fd);
            bytes.clear();
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
    close(fd);
    return true;
}

bool writeAll(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        written += static_cast<size_t>(count);
    }
    return true;
}

// Writes beside the destination and renames over it, so the old file stays whole until every
// byte of the new one is on disk.
bool writeFileReplacing(const std::string& path, const std::string& bytes) {
    const std::string partial = path + ".part";
    const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    const bool written = writeAll(fd, bytes);
    const bool closed = close(fd) == 0;
    if (written && closed && rename(partial.c_str(), path.c_str()) == 0) return true;
    const int error = errno;
    unlink(partial.c_str());
    errno = error;
    return false;
}

// Replaces `path` by `bytes`, or logs why it could not; the old file stays whole on failure.
bool writeLogged(const std::string& path, const std::string& bytes) {
    if (writeFileReplacing(path, bytes)) return true;
    pf::Log::write("cannot write file:%s: %s", path.c_str(), std::strerror(errno));
    return false;
}

bool removeTree(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return true;
    } else if (!S_ISDIR(info.st_mode)) {
        if (unlink(path.c_str()) == 0) return true;
    } else {
        for (const std::string& name : listEntries(path)) {
            if (!removeTree(path + "/" + name)) return false;
        }
        if (rmdir(path.c_str()) == 0) return true;
    }
    pf::Log::write("%s: %s", path.c_str(), std::strerror(errno));
    return false;
}

// The content file is opened as a URI with mode "rw" so that a missing file is never created
// empty; the attached player database inherits the connection's permission to create.
std::string contentUri(const std::string& path) {
    static const char* const hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0x0F];
        }
    }
    return uri + "?mode=rw";
}

// The working copy of the content that last passed hasContentTables, and its state then. A copy in
// that same state is not checked again when a connection is opened on it.
struct CheckedContent {
    std::string path;
    FileVersion version;

    bool operator==(const CheckedContent&) const = default;
};
std::optional<CheckedContent> checkedContent;

// An empty file opens as an empty database, and a foreign file opens until first read; both
// are refused here rather than at every reader.
bool hasContentTables(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    const char* const sql = "SELECT count(*) FROM main.sqlite_master";
    const bool found = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
                       sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_int(statement, 0) > 0;
    sqlite3_finalize(statement);
    return found;
}

std::string quoteIdentifier(const std::string& name) {
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

std::vector<std::string> columnsOf(sqlite3* db, const char* table) {
    std::vector<std::string> columns;
    sqlite3_stmt* statement = nullptr;
    if (DataBase::runSql(db, &statement, "SELECT name FROM pragma_table_info(?1, 'save')") &&
        DataBase::bindValues(statement, {std::string(table)})) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
    }
    DataBase::resetStmt(&statement);
    return columns;
}

bool deleteRowsOfSlot(sqlite3* db, int slot) {
    return std::all_of(std::begin(kSlotTables), std::end(kSlotTables), [&](const char* table) {
        return DataBase::execSql(db, std::string("DELETE FROM save.") + table + " WHERE game_no = ?1",
                                 {slot});
    });
}

bool copyRowsOfSlot(sqlite3* db, const char* table, int from, int to) {
    // The columns come from the table itself: an older table keeps the columns it was made with.
    std::string columns;
    for (const std::string& column : columnsOf(db, table)) {
        if (column != "game_no") columns += quoteIdentifier(column) + ", ";
    }
    const std::string quotedTable = "save." + quoteIdentifier(table);
    const std::string sql = "INSERT OR REPLACE INTO " + quotedTable + " (" + columns + "game_no) SELECT " +
                            columns + "?1 FROM " + quotedTable + " WHERE game_no = ?2";
    return DataBase::execSql(db, sql, {to, from});
}

void copyPictures(int from, int to) {
    const std::string source = DataBase::getImgDataDirFullPath(from);
    const std::string target = DataBase::getImgDataDirFullPath(to);
    if (DataBase::checkSameDir(source, target)) return;
    DataBase::removeDirR(target);
    DataBase::copyDir(source, target);
}

}  // namespace

// ---- connections and statements ----

namespace {

// The two connections of the process: the content database with the player database attached,
// and the content database alone, read-only. They belong to the first thread that opens one (the
// game loop); another thread gets a connection of its own for each operation, as a nested open
// does, and never touches these.
struct Connections {
    KeptConnection withSave;
    KeptConnection contentAlone;
    std::atomic<std::thread::id> owner{};
    // Asked for by another thread; the owner drops them at its next open.
    std::atomic<bool> dropAsked{false};

    void drop() {
        withSave.drop();
        contentAlone.drop();
    }
};

// Never destroyed: the application object closes the connections as it goes, and it may go
// after the other statics of the process.
Connections& connections() {
    static Connections& kept = *new Connections;
    return kept;
}

bool onOwnerThread() { return connections().owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

// The first thread to open a connection becomes the owner.
bool claimOwnership() {
    if (onOwnerThread()) return true;
    std::thread::id none;
    connections().owner.compare_exchange_strong(none, std::this_thread::get_id());
    return onOwnerThread();
}

// The kept connection that `db` is, seen from the owner; null for any other connection.
KeptConnection* keptConnectionOf(sqlite3* db) {
    if (!db || !onOwnerThread()) return nullptr;
    Connections& kept = connections();
    if (db == kept.withSave.db()) return &kept.withSave;
    if (db == kept.contentAlone.db()) return &kept.contentAlone;
    return nullptr;
}

void noteFailureOf(sqlite3* db) {
    if (KeptConnection* kept = keptConnectionOf(db)) kept->noteFailure();
}

void dropWhenAskedByAnotherThread() {
    Connections& kept = connections();
    if (kept.dropAsked.load(std::memory_order_relaxed) && kept.dropAsked.exchange(false)) kept.drop();
}

// The kept connections look at their files at the first operation after each frame's end. The
// end of a frame comes before the scene change it makes, so a new scene's first operation looks
// too; going to the background drops the connections, so the first one after it opens afresh.
void checkFilesEachFrame() {
    static std::optional<int> hook;
    pf::Director& director = pf::Director::instance();
    if (hook && director.hasFrameEndHook(*hook)) return;
    hook = director.addFrameEndHook([](float) { KeptConnection::checkFilesAgain(); });
    KeptConnection::checkFilesAgain();  // a reset director counts its frames anew
}

// What the owner does before it reuses a kept connection.
void prepareOwnerOperation() {
    dropWhenAskedByAnotherThread();
    checkFilesEachFrame();
}

// Opens the content database and attaches the player database; null, with the reason logged,
// when either fails. `onOwner`: the open counts for DataBase::isOpen and may skip the table check.
sqlite3* openWithSave(const std::string& mainPath, const FileVersion& content, const std::string& savePath,
                      bool onOwner) {
    sqlite3* db = nullptr;
    // Each connection serves one thread at a time, so SQLite need not lock it for each call.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const CheckedContent opened{mainPath, content};
    if (sqlite3_open_v2(contentUri(mainPath).c_str(), &db, flags, nullptr) != SQLITE_OK ||
        (!(onOwner && checkedContent == opened) && !hasContentTables(db))) {
        // An empty file gives no error, only no tables.
        const char* why = sqlite3_errcode(db) == SQLITE_OK ? "no tables" : sqlite3_errmsg(db);
        pf::Log::write("cannot open content database:%s: %s", mainPath.c_str(), why);
        sqlite3_close(db);
        return nullptr;
    }
    if (onOwner) {
        checkedContent = opened;
        DataBase::isOpen = true;
    }
    const bool attached = DataBase::execSql(db, "ATTACH DATABASE ?1 AS save", {savePath});
    if (attached) return db;
    pf::Log::write("cannot attach save database:%s: %s", savePath.c_str(), sqlite3_errmsg(db));
    sqlite3_close(db);
    return nullptr;
}

// Immutable: no locks for the reads; a copy replaced or changed gives the kept connection up.
sqlite3* openContentAlone(const std::string& mainPath) {
    sqlite3* db = nullptr;
    std::string uri = contentUri(mainPath);
    uri.replace(uri.rfind('?'), std::string::npos, "?mode=ro&immutable=1");
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(uri.c_str(), &db, flags, nullptr) == SQLITE_OK) return db;
    sqlite3_close(db);
    return nullptr;
}

// A connection of one operation only: a nested open, or one on another thread.
void closeOwnConnection(sqlite3* db) {
    // A statement that a caller forgot would keep the connection (and its files) open.
    while (sqlite3_stmt* leftover = sqlite3_next_stmt(db, nullptr)) sqlite3_finalize(leftover);
    if (sqlite3_db_filename(db, "save")) DataBase::execSql(db, "DETACH DATABASE save");
    sqlite3_close(db);
}

}  // namespace

bool DataBase::openDb(sqlite3** db) {
    *db = nullptr;
    const bool onOwner = claimOwnership();
    KeptConnection& kept = connections().withSave;
    if (onOwner) {
        if (isOpen) pf::Log::line("_____WARNING_____ DataBase is Open!!!!!!!!");
        prepareOwnerOperation();
        if (!kept.inUse() && kept.serves(databaseFiles())) {
            kept.beginOperation();
            isOpen = true;
            *db = kept.db();
            return true;
        }
    }

    const std::string mainPath = getMainDbFullPath();
    std::optional<FileVersion> content = versionOf(mainPath);
    // Another thread never starts a configuration step of its own.
    const bool initRunsHere = !content && onOwner && !isInitRunning;
    if (initRunsHere) {
        init();
        content = versionOf(mainPath);
    }
    if (!content) {
        // A failed init has already logged why the copy is missing.
        if (!initRunsHere) pf::Log::write("missing file:%s", mainPath.c_str());
        if (onOwner) kept.drop();
        return false;
    }

    const std::string savePath = getSaveDbFullPath();
    if (!onOwner || kept.inUse()) {
        *db = openWithSave(mainPath, *content, savePath, onOwner);
        return *db != nullptr;
    }
    kept.close();
    FileVersions versions = {content, versionOf(savePath)};
    sqlite3* fresh = openWithSave(mainPath, *content, savePath, true);
    if (!fresh) return false;
    kept.keep(fresh, std::vector<std::string>{mainPath, savePath}, std::move(versions));
    kept.beginOperation();
    *db = fresh;
    return true;
}

bool DataBase::openContentDb(sqlite3** db) {
    *db = nullptr;
    KeptConnection& kept = connections().contentAlone;
    if (!claimOwnership() || kept.inUse()) {
        *db = openContentAlone(getMainDbFullPath());
        return *db != nullptr;
    }
    prepareOwnerOperation();
    const std::span<const std::string> files = std::span(databaseFiles()).first(1);
    if (!kept.serves(files)) {
        kept.close();
        FileVersions versions = versionsOf(files);
        if (!versions.front()) return false;
        sqlite3* fresh = openContentAlone(files.front());
        if (!fresh) return false;
        kept.keep(fresh, files, std::move(versions));
    }
    kept.beginOperation();
    *db = kept.db();
    return true;
}

bool DataBase::runSql(sqlite3* db, sqlite3_stmt** statement, const std::string& sql) {
    resetStmt(statement);  // a statement left from an earlier query would leak
    if (KeptConnection* kept = keptConnectionOf(db)) {
        *statement = kept->borrow(sql);
        return *statement != nullptr;
    }
    return sqlite3_prepare_v2(db, sql.c_str(), -1, statement, nullptr) == SQLITE_OK && *statement;
}

bool DataBase::execSql(sqlite3* db, const std::string& sql) {
    const bool done = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!done) noteFailureOf(db);
    return done;
}

bool DataBase::execSql(sqlite3* db, const std::string& sql, std::initializer_list<SqlValue> values) {
    sqlite3_stmt* statement = nullptr;
    const bool done = runSql(db, &statement, sql) && bindValues(statement, values) &&
                      sqlite3_step(statement) == SQLITE_DONE;
    resetStmt(&statement);
    return done;
}

bool DataBase::bindValues(sqlite3_stmt* statement, std::initializer_list<SqlValue> values) {
    int index = 0;
    for (const SqlValue& value : values) {
        ++index;
        int result = SQLITE_OK;
        if (const auto* number = std::get_if<std::int64_t>(&value)) {
            result = sqlite3_bind_int64(statement, index, *number);
        } else if (const auto* real = std::get_if<double>(&value)) {
            result = sqlite3_bind_double(statement, index, *real);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            result = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
        } else {
            result = sqlite3_bind_null(statement, index);
        }
        if (result != SQLITE_OK) {
            noteFailureOf(sqlite3_db_handle(statement));
            return false;
        }
    }
    return true;
}

bool DataBase::resetStmt(sqlite3_stmt** statement) {
    if (statement && *statement) {
        if (KeptConnection* kept = keptConnectionOf(sqlite3_db_handle(*statement))) {
            kept->giveBack(*statement);
        } else {
            sqlite3_clear_bindings(*statement);
            sqlite3_reset(*statement);
            sqlite3_finalize(*statement);
        }
        *statement = nullptr;
    }
    return true;
}

bool DataBase::closeDb(sqlite3* db, sqlite3_stmt** statement) {
    resetStmt(statement);
    if (KeptConnection* kept = keptConnectionOf(db)) {
        kept->endOperation();
        if (kept == &connections().withSave) isOpen = false;
        return true;
    }
    const bool withSave = !db || sqlite3_db_filename(db, "save");
    if (db) closeOwnConnection(db);
    if (withSave && onOwnerThread()) isOpen = false;
    return true;
}

void DataBase::dropConnections() {
    if (onOwnerThread()) {
        connections().drop();
    } else {
        connections().dropAsked = true;
    }
}

bool DataBase::writeBatch(const std::function<bool(sqlite3* db)>& statements) {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    bool committed = false;
    if (openDb(&db)) {
        committed = execSql(db, "BEGIN TRANSACTION;") && statements(db) && execSql(db, "COMMIT;");
        if (!committed) {
            pf::Log::write("database batch rolled back:%s", sqlite3_errmsg(db));
            execSql(db, "ROLLBACK;");
        }
    }
    closeDb(db, &statement);
    return committed;
}

// ---- database files ----

bool DataBase::init() {
    InitRunningScope scope(isInitRunning);
    const bool hasDbDir = initDbDir();
    initImgDataDir();
    const std::string mainPath = getMainDbFullPath();
    // Replacing the working copy drops the connections to the old one.
    if (hasDbDir) copyResourcesFile("main", mainPath);
    // The save tables are created through a connection, which needs the content database.
    if (checkFile(mainPath)) createDb();
    chmod(getSaveDbFullPath().c_str(), 0666);
    chmod(mainPath.c_str(), 0666);
    return true;
}

bool DataBase::initDbDir() {
    const std::string folder = getDbDirFullPath();
    return checkDir(folder) || createDir(folder);
}

bool DataBase::initImgDataDir() {
    const std::string folder = pf::FileUtils::instance().getWritablePath() + ".img/";
    return checkDir(folder) || createDir(folder);
}

bool DataBase::copyResourcesFile(const std::string& source, const std::string& destination) {
    std::string bytes;
    if (!pf::FileUtils::instance().readFile(source, bytes)) {
        pf::Log::write("missing file:%s", source.c_str());
        return false;
    }
    dropBeforeReplacing(destination);
    return writeLogged(destination, bytes);
}

bool DataBase::createDb() {
    // A journal beside a missing database would be taken for a hot one and undo the new file.
    const std::string savePath = getSaveDbFullPath();
    if (!checkFile(savePath) && !checkFile(savePath + "-journal")) {
        dropConnections();  // the new file is renamed into place
        if (buildNewSaveDb(savePath)) return true;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    bool allCreated = false;
    if (openDb(&db)) {
        // One transaction, so that the first launch pays for one commit instead of one per table.
        const bool begun = execSql(db, "BEGIN TRANSACTION;");
        allCreated = begun && createSaveTables(db);
        if (!begun || !execSql(db, "COMMIT;")) {
            pf::Log::write("cannot create save tables:%s", sqlite3_errmsg(db));
            execSql(db, "ROLLBACK;");
            allCreated = false;
        }
    }
    closeDb(db, &statement);
    return allCreated;
}

// ---- files and folders ----

bool DataBase::checkDir(const std::string& path) { return pathExists(path); }
bool DataBase::checkFile(const std::string& path) { return pathExists(path); }

bool DataBase::createDir(const std::string& path) { return makeFolder(path); }

bool DataBase::removeDir(const std::string& path) {
    dropBeforeReplacing(path);
    DIR* dir = opendir(path.c_str());
    if (!dir) return true;  // nothing that can be removed
    closedir(dir);
    for (const std::string& name : listEntries(path)) unlink(joinPath(path, name).c_str());
    rmdir(path.c_str());
    return true;
}

bool DataBase::removeDirR(const std::string& path) {
    dropBeforeReplacing(path);
    return removeTree(withoutTrailingSlashes(path));
}

bool DataBase::copyFile(const std::string& source, const std::string& destination) {
    std::string bytes;
    if (!readWholeFile(source, bytes)) {
        pf::Log::write("missing file:%s", source.c_str());
        return false;
    }
    dropBeforeReplacing(destination);
    return writeLogged(destination, bytes);
}

bool DataBase::copyDir(const std::string& source, const std::string& destination) {
    if (!checkDir(source)) return false;
    if (!checkDir(destination) && !createDir(destination)) return false;
    dropBeforeReplacing(destination);
    for (const std::string& name : listEntries(source)) {
        const std::string sourceFile = joinPath(source, name);
        struct stat info;
        // Pictures are plain files; links and subfolders are not followed out of the folder.
        if (lstat(sourceFile.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (!copyFile(sourceFile, joinPath(destination, name))) return false;
    }
    return true;
}

bool DataBase::updateTimeStamp(const std::string& folder) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%ld", static_cast<long>(pf::WallClock::now()));
    return writeLogged(joinPath(folder, "update.txt"), stamp);
}

bool DataBase::checkSameDir(const std::string& a, const std::string& b) {
    if (!checkDir(a) || !checkDir(b)) return false;
    return readTextFile(joinPath(a, "update.txt")) == readTextFile(joinPath(b, "update.txt"));
}

std::string DataBase::readTextFile(const std::string& path) {
    std::string text;
    readWholeFile(path, text);
    return text;
}

std::string DataBase::getDbDirFullPath() { return pf::FileUtils::instance().getWritablePath() + ".data/"; }
std::string DataBase::getMainDbFullPath() { return getDbDirFullPath() + "main"; }
std::string DataBase::getSaveDbFullPath() { return getDbDirFullPath() + "save"; }

const std::vector<std::string>& DataBase::databaseFiles() {
    static std::string writable;
    static std::vector<std::string> files;
    if (files.empty() || writable != pf::FileUtils::instance().getWritablePath()) {
        writable = pf::FileUtils::instance().getWritablePath();
        files = {getMainDbFullPath(), getSaveDbFullPath()};
    }
    return files;
}

void DataBase::dropBeforeReplacing(const std::string& path) {
    const std::string target = withoutTrailingSlashes(path);
    for (const std::string& file : {getMainDbFullPath(), getSaveDbFullPath()}) {
        if (file == target || file.rfind(target + "/", 0) == 0) {
            dropConnections();
            return;
        }
    }
}

// ---- save slots and their picture folders ----

std::string DataBase::getImgDataDirName(int slot) { return std::to_string(slot) + "/"; }
std::string DataBase::getImgDataDirPath(int slot) { return ".img/" + getImgDataDirName(slot); }

std::string DataBase::getImgDataDirFullPath(int slot) {
    return pf::FileUtils::instance().getWritablePath() + getImgDataDirPath(slot);
}

bool DataBase::createImgDataDir(int slot) {
    const std::string folder = getImgDataDirFullPath(slot);
    if (checkDir(folder)) return true;
    return initImgDataDir() && createDir(folder);
}

bool DataBase::copyData(int from, int to) {
    if (from == to) return true;
    return copyDataAfter([](sqlite3*) { return true; }, from, {to});
}

bool DataBase::copyDataAfter(const std::function<bool(sqlite3* db)>& first, int from,
                             const std::vector<int>& targets) {
    // Deleting the old rows and copying the new ones is one transaction, so a failure leaves
    // every target as it was.
    const auto copyRows = [&](sqlite3* db, int to) {
        return to == from ||
               (deleteRowsOfSlot(db, to) &&
                std::all_of(std::begin(kSlotTables), std::end(kSlotTables),
                            [&](const char* table) { return copyRowsOfSlot(db, table, from, to); }));
    };
    const bool copied = writeBatch([&](sqlite3* db) {
        return first(db) &&
               std::all_of(targets.begin(), targets.end(), [&](int to) { return copyRows(db, to); });
    });
    // Pictures follow the rows only, so a failed copy does not leave new pictures on old rows.
    if (copied) {
        for (const int to : targets) {
            if (to != from) copyPictures(from, to);
        }
    }
    return copied;
}

bool DataBase::removeData(int slot, bool withPictures) {
    const bool removed = writeBatch([slot](sqlite3* db) { return deleteRowsOfSlot(db, slot); });
    // Pictures of a slot whose rows are still there stay with them.
    if (removed && withPictures) removeDirR(getImgDataDirFullPath(slot));
    return removed;
}
