// The only way to the game's two SQLite databases and to the folders beside them.
//
// The content database ships in the package as "main"; it is copied into ".data/" under the
// writable folder at every configuration step and opened from there as schema "main". The player
// database ".data/save" holds every saved game and the data shared by all games; it is attached
// as schema "save".
//
// Connections are kept for the process: one of the content database with the player database
// attached, for openDb, withConnection, writeBatch and their callers, and one of the content
// database alone, read-only, for openContentDb. Each caches its prepared statements by their SQL
// text. An operation still opens, runs its statements and closes: closeDb ends the operation, not
// the connection, and what an operation reads and writes (each batch one transaction) is the same
// as on a connection of its own. At its first operation after the end of each frame the
// connection checks that its files are the same files in the same state (device, inode, size,
// modification time) and opens afresh when one was replaced, changed or removed behind its back:
// a file replaced from outside is read afresh from the next frame on. Code of ours that replaces
// or removes a database file drops the connections first (dropConnections), so the very next
// operation reads the new file. A connection whose statement fails
// is closed at the end of that operation, so the next one starts afresh. The connections belong to
// the first thread that opens one, the game loop; another thread, and an open nested in a running
// operation, get a connection of their own for the one operation.
//
// Slots: 0 the running game's working copy, -1 the automatic save, 1 and up the numbered saves,
// -10 a scratch slot. Each slot has a picture folder ".img/<slot>/" with an "update.txt" stamp.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

class DataBase {
public:
    DataBase() = delete;

    // A value bound to a statement parameter.
    using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

    // Set by a successful openDb, cleared by closeDb; only used to notice nested opens (on the
    // thread that keeps the connections).
    static bool isOpen;

    // ---- connections and statements ----

    // Begins an operation on the working copy of the content database with the player database
    // attached as "save". Call closeDb afterwards also when this failed.
    static bool openDb(sqlite3** db);
    // Prepares one statement from the whole text; the caller binds, steps and reads it.
    static bool runSql(sqlite3* db, sqlite3_stmt** statement, const std::string& sql);
    // Executes text that returns no rows (several statements allowed).
    static bool execSql(sqlite3* db, const std::string& sql);
    // Executes one statement with its parameters bound in order (?1, ?2, ...).
    static bool execSql(sqlite3* db, const std::string& sql, std::initializer_list<SqlValue> values);
    // Binds the values to ?1, ?2, ... of a prepared statement.
    static bool bindValues(sqlite3_stmt* statement, std::initializer_list<SqlValue> values);
    // Ends the use of the statement so the connection can run the next query: a cached statement
    // is reset for its next use, any other is finalized.
    static bool resetStmt(sqlite3_stmt** statement);
    // Ends the operation begun by openDb or openContentDb: the statement and whatever else the
    // operation left are given back and a transaction left open is rolled back.
    static bool closeDb(sqlite3* db, sqlite3_stmt** statement);
    // Begins an operation on the working copy of the content database alone, read-only: no save
    // database, no check of its tables. For reads that touch no player data and run often; end it
    // with closeDb when it succeeded.
    static bool openContentDb(sqlite3** db);
    // Closes the kept connections and finalizes their statements; the next operation opens
    // afresh. Called before a database file is replaced or removed, and when the application
    // goes to the background or ends. A connection in use by a running operation closes when that
    // operation ends; called from another thread, the connections close at the next open of the
    // thread that keeps them.
    static void dropConnections();

    // Runs `statements` in one transaction of one operation: commits when it returns true, rolls
    // everything back otherwise. True only when the whole batch was committed.
    static bool writeBatch(const std::function<bool(sqlite3* db)>& statements);

    // Runs `work` on the connection of one operation when the open succeeded.
    // True when the open succeeded and `work` (when it answers a bool) did too.
    template <class Work>
    static bool withConnection(Work&& work) {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        bool done = openDb(&db);
        if (done) {
            if constexpr (std::is_void_v<std::invoke_result_t<Work, sqlite3*>>) {
                work(db);
            } else {
                done = work(db);
            }
        }
        closeDb(db, &statement);
        return done;
    }

    // ---- database files ----

    // Creates the data folders, replaces the working copy of the content database by the
    // packaged one and creates the missing save tables.
    static bool init();
    static bool initDbDir();
    static bool initImgDataDir();
    // Copies a packaged file (found through the search paths) to a full destination path.
    static bool copyResourcesFile(const std::string& source, const std::string& destination);
    // Creates every missing table of the player database; existing tables are left alone.
    static bool createDb();

    // ---- files and folders (full paths; folder paths end with "/") ----
    // Those that replace or remove a database file, or a folder holding one, drop the connections
    // first.

    static bool checkDir(const std::string& path);
    static bool checkFile(const std::string& path);
    static bool createDir(const std::string& path);
    // Deletes the folder's files and then the folder itself (one level).
    static bool removeDir(const std::string& path);
    // Deletes the folder with everything below it; symbolic links are deleted, never followed.
    static bool removeDirR(const std::string& path);
    static bool copyFile(const std::string& source, const std::string& destination);
    // Copies the regular files of one folder into another (one level).
    static bool copyDir(const std::string& source, const std::string& destination);
    static bool updateTimeStamp(const std::string& folder);
    // Whether both folders exist and carry the same "update.txt" stamp.
    static bool checkSameDir(const std::string& a, const std::string& b);
    static std::string readTextFile(const std::string& path);

    // ---- save slots and their picture folders ----

    static std::string getImgDataDirName(int slot);
    static std::string getImgDataDirPath(int slot);
    static std::string getImgDataDirFullPath(int slot);
    static bool createImgDataDir(int slot);

    // Replaces slot `to` by a copy of slot `from`, rows and pictures.
    static bool copyData(int from, int to);
    // Replaces every slot of `targets` by a copy of slot `from` in the same way, with `first` run
    // before the copies in their transaction, so that all of it lands or none of it does.
    static bool copyDataAfter(const std::function<bool(sqlite3* db)>& first, int from,
                              const std::vector<int>& targets);
    // Deletes every row of the slot and, with `withPictures`, its picture folder.
    static bool removeData(int slot, bool withPictures = true);
    static bool saveData(int slot) { return copyData(0, slot); }
    static bool loadData(int slot) { return copyData(slot, 0); }

private:
    static std::string getDbDirFullPath();
    static std::string getMainDbFullPath();
    static std::string getSaveDbFullPath();
    // The database files' full paths, the content database first; made again only when the
    // writable folder changes. For the thread that keeps the connections.
    static const std::vector<std::string>& databaseFiles();
    // Drops the connections when `path` is a database file or a folder above one.
    static void dropBeforeReplacing(const std::string& path);

    // Set while init runs, so the opens it makes do not start another init.
    static bool isInitRunning;
};
