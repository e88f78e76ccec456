// The connections DataBase keeps between operations, on the real files: files replaced behind
// their back, failures, what an operation leaves, nested opens, other threads and drops.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameApp.h"
#include "data/DataBase.h"
#include "data/KeptConnection.h"
#include "data/SaveLoad.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/OpenFiles.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using testenv::ContentFixture;
using testenv::nextFrame;
using Rows = std::vector<std::string>;

namespace {

const char* const kContentRows =
    "INSERT INTO table_set (name, value) VALUES ('#初期マップ', 'village');"
    "INSERT INTO table_character (no, name, sex, file_source, description, hp, atk, def) VALUES "
    "(1, '勇者', '男', 'hero.png', '', 100, 12, 8);";

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Ways a file is replaced from outside the game.
void renameOver(const std::string& path, const std::string& bytes) {
    std::ofstream(path + ".new", std::ios::binary) << bytes;
    fs::rename(path + ".new", path);
}

void writeInPlace(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The bytes of a copy of the database file after `sql` ran on it.
std::string changedCopy(const std::string& path, const std::string& sql) {
    const std::string copy = path + ".copy";
    fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
    ContentFixture::execOn(copy, sql);
    const std::string bytes = readBytes(copy);
    fs::remove(copy);
    return bytes;
}

// The first column of every row, through the reading pattern; empty when the read fails.
Rows readColumnThrough(bool (*open)(sqlite3**), const std::string& sql) {
    Rows values;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (open(&db) && DataBase::runSql(db, &statement, sql)) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            values.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
    }
    DataBase::closeDb(db, &statement);
    return values;
}

Rows readColumn(const std::string& sql) { return readColumnThrough(DataBase::openDb, sql); }
Rows readContentColumn(const std::string& sql) { return readColumnThrough(DataBase::openContentDb, sql); }

bool writeGlobalFlag(const std::string& name, const std::string& value) {
    return DataBase::writeBatch([&](sqlite3* db) {
        return DataBase::execSql(db, "INSERT OR REPLACE INTO save.table_global_flag VALUES (?1, ?2)", {name, value});
    });
}

// A setting of the connection itself lasts exactly as long as the connection: it tells whether
// an operation ran on the same connection as an earlier one.
constexpr const char* kMark = "PRAGMA main.cache_size = 77";
void markTheConnection() {
    ASSERT_TRUE(DataBase::withConnection([](sqlite3* db) { return DataBase::execSql(db, kMark); }));
}
bool onTheMarkedConnection() { return readColumn("PRAGMA main.cache_size") == Rows{"77"}; }

class KeptConnectionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(DataBase::init());
        pf::Log::clear();
    }

    Rows query(const std::string& sql) const { return ContentFixture::queryRows(content.saveDbPath(), sql); }
    int openDatabaseFiles() const { return testenv::openFilesUnder(content.writableDir() + ".data/"); }

    ContentFixture content{kContentRows};
    GameApp app;
    STRUCT_CURRENT_GAME_SET& game = app.currentGameSet;
};

}  // namespace

// ---- files replaced behind the connections' back ----

TEST_F(KeptConnectionsTest, APlayerDatabaseReplacedBetweenTwoLoadsIsReadAfresh) {
    struct Case {
        const char* name;
        std::function<void(const std::string&, const std::string&)> replace;
    };
    const Case cases[] = {{"renamed over", renameOver}, {"written over in place", writeInPlace}};
    int money = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.reset();
        game.money = ++money;
        ASSERT_TRUE(CF::saveTmpDb());
        const std::string other = changedCopy(content.saveDbPath(), "UPDATE table_save SET money = money + 100");
        ASSERT_TRUE(CF::loadTmpDb());
        EXPECT_EQ(game.money, money);

        c.replace(content.saveDbPath(), other);
        nextFrame();
        ASSERT_TRUE(CF::loadTmpDb());
        EXPECT_EQ(game.money, money + 100);
    }
    EXPECT_TRUE(pf::Log::lines().empty());
}

// The columns a newer version added are added to an older file that takes the place of the
// current one, and until then its rows read with those columns missing.
TEST_F(KeptConnectionsTest, AnOlderPlayerDatabaseTakingThePlaceOfTheCurrentOneIsStillCompleted) {
    game.money = 5;
    ASSERT_TRUE(CF::saveTmpDb());
    const std::string older = content.rootDir() + "older";
    ContentFixture::execOn(older, "CREATE TABLE table_save (game_no INTEGER, money INTEGER, map_name TEXT, "
                                  "PRIMARY KEY (game_no));"
                                  "INSERT INTO table_save VALUES (0, 33, 'castle');");
    renameOver(content.saveDbPath(), readBytes(older));
    nextFrame();

    ASSERT_TRUE(CF::loadTmpDb());
    EXPECT_EQ(game.money, 33);
    EXPECT_EQ(game.map_name, "castle");
    EXPECT_EQ(query("SELECT count(*) FROM pragma_table_info('table_save') WHERE name = 'visited_maps'"), Rows{"0"});

    EXPECT_TRUE(DataBase::createDb());
    EXPECT_EQ(query("SELECT count(*) FROM pragma_table_info('table_save') WHERE name = 'visited_maps'"), Rows{"1"});
    EXPECT_EQ(query("SELECT count(*) FROM sqlite_master WHERE name = 'table_flag'"), Rows{"1"});
    game.reset();
    ASSERT_TRUE(CF::loadTmpDb());
    EXPECT_EQ(game.money, 33);
}

TEST_F(KeptConnectionsTest, TheContentReplacedOrRemovedFromOutsideIsReadAfresh) {
    const std::string sql = "SELECT value FROM main.table_set WHERE name = '#初期マップ'";
    ASSERT_EQ(readColumn(sql), Rows{"village"});
    renameOver(content.workingDbPath(),
               changedCopy(content.workingDbPath(), "UPDATE table_set SET value = 'castle'"));
    nextFrame();
    EXPECT_EQ(readColumn(sql), Rows{"castle"});

    // A missing working copy is copied from the package again.
    fs::remove(content.workingDbPath());
    nextFrame();
    EXPECT_EQ(readColumn(sql), Rows{"village"});
    EXPECT_TRUE(pf::Log::lines().empty());
}

// A database file with a value that tells one copy from another, and the reader of the value.
struct WatchedFile {
    const char* name;
    std::string path;
    std::function<Rows()> read;
    std::string change;  // turns the value into "changed"
};

std::vector<WatchedFile> watchedFiles(const ContentFixture& content) {
    const std::string firstMap = "SELECT value FROM main.table_set WHERE name = '#初期マップ'";
    const std::string setChanged = "UPDATE table_set SET value = 'changed'";
    return {{"the player database", content.saveDbPath(),
             [] { return readColumn("SELECT flag_value FROM save.table_global_flag WHERE flag_name = 'watched'"); },
             "UPDATE table_global_flag SET flag_value = 'changed'"},
            {"the content", content.workingDbPath(), [=] { return readColumn(firstMap); }, setChanged},
            {"the content read alone", content.workingDbPath(), [=] { return readContentColumn(firstMap); },
             setChanged}};
}

TEST_F(KeptConnectionsTest, AFileReplacedByOurOwnCopyIsReadAfreshByTheVeryNextOperation) {
    ASSERT_TRUE(writeGlobalFlag("watched", "first"));
    for (const WatchedFile& file : watchedFiles(content)) {
        SCOPED_TRACE(file.name);
        const std::string changed = content.rootDir() + "changed";
        renameOver(changed, changedCopy(file.path, file.change));
        ASSERT_TRUE(DataBase::init());  // the packaged content again
        nextFrame();
        ASSERT_NE(file.read(), Rows{"changed"});

        ASSERT_TRUE(DataBase::copyFile(changed, file.path));
        EXPECT_EQ(file.read(), Rows{"changed"});
    }
}

TEST_F(KeptConnectionsTest, AFileReplacedFromOutsideIsReadAfreshInTheNextFrame) {
    struct Case {
        const char* name;
        std::function<void(const std::string&, const std::string&)> replace;
    };
    const Case cases[] = {{"renamed over", renameOver}, {"written over in place", writeInPlace}};
    for (const WatchedFile& file : watchedFiles(content)) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(file.name) + " " + c.name);
            ASSERT_TRUE(writeGlobalFlag("watched", "first"));
            ASSERT_TRUE(DataBase::init());  // the packaged content again
            // A file written over within one tick of the file system's clock keeps its time.
            fs::last_write_time(file.path, fs::last_write_time(file.path) - std::chrono::seconds(10));
            nextFrame();
            markTheConnection();
            ASSERT_NE(file.read(), Rows{"changed"});
            c.replace(file.path, changedCopy(file.path, file.change));

            EXPECT_TRUE(onTheMarkedConnection()) << "the connection stays for the rest of the frame";
            nextFrame();
            EXPECT_EQ(file.read(), Rows{"changed"});
            EXPECT_FALSE(onTheMarkedConnection());
        }
    }
    EXPECT_TRUE(pf::Log::lines().empty());
}

TEST_F(KeptConnectionsTest, TenThousandOperationsInOneFrameLookAtTheFilesOnce) {
    const auto read = [] {
        EXPECT_EQ(readColumn("SELECT count(*) FROM save.table_global_flag"), Rows{"0"});
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        ASSERT_TRUE(DataBase::openContentDb(&db));
        ASSERT_TRUE(DataBase::runSql(db, &statement, "SELECT name FROM main.table_character WHERE no = 1"));
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        DataBase::closeDb(db, &statement);
    };
    read();
    nextFrame();
    const std::uint64_t before = fileStateReads();
    for (int i = 0; i < 10000; ++i) read();
    // The content and the player database under one connection, the content under the other.
    EXPECT_LE(fileStateReads() - before, 3u);

    nextFrame();
    const std::uint64_t inTheNextFrame = fileStateReads();
    read();
    EXPECT_GT(fileStateReads(), inTheNextFrame);
}

// ---- our own replacements drop the connections ----

TEST_F(KeptConnectionsTest, FileOperationsDropTheConnectionsOnlyWhenTheyReachADatabaseFile) {
    const std::string pictures = DataBase::getImgDataDirFullPath(1);
    ASSERT_TRUE(DataBase::createImgDataDir(1));
    std::ofstream(pictures + "a.png") << "picture";
    const std::string saved = content.rootDir() + "saved";
    fs::copy_file(content.saveDbPath(), saved);
    struct Case {
        const char* name;
        std::function<void()> run;
        bool drops;
    };
    const Case cases[] = {
        {"a picture folder copied", [&] { DataBase::copyDir(pictures, DataBase::getImgDataDirFullPath(2)); }, false},
        {"a picture folder removed", [&] { DataBase::removeDirR(DataBase::getImgDataDirFullPath(2)); }, false},
        {"the player database copied over", [&] { DataBase::copyFile(saved, content.saveDbPath()); }, true},
        {"the content copied from the package", [] { DataBase::init(); }, true},
        {"the data folder copied into", [&] { DataBase::copyDir(pictures, content.writableDir() + ".data/"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        markTheConnection();
        ASSERT_TRUE(onTheMarkedConnection());
        c.run();
        EXPECT_EQ(onTheMarkedConnection(), !c.drops);
    }
}

// ---- failures ----

TEST_F(KeptConnectionsTest, AFailedOperationClosesItsConnectionAndTheNextOneStartsAfresh) {
    const std::string savePath = content.saveDbPath();
    const std::string saveBytes = readBytes(savePath);
    struct Case {
        const char* name;
        std::function<bool()> fail;  // the failing operation, false as it reports
        std::function<void()> mend;  // undoes the cause, when it outlives the operation
    };
    sqlite3* locker = nullptr;
    const Case cases[] = {
        {"a statement that does not prepare",
         [] {
             return DataBase::withConnection([](sqlite3* db) {
                 sqlite3_stmt* statement = nullptr;
                 const bool prepared = DataBase::runSql(db, &statement, "SELECT no_such_column FROM main.table_set");
                 DataBase::resetStmt(&statement);
                 return prepared;
             });
         },
         [] {}},
        {"a batch that breaks a key",
         [] {
             return DataBase::writeBatch([](sqlite3* db) {
                 const std::string sql = "INSERT INTO save.table_global_flag VALUES ('twice', '1')";
                 return DataBase::execSql(db, sql) && DataBase::execSql(db, sql);
             });
         },
         [] {}},
        {"a player database locked by another program",
         [&] {
             sqlite3_open(savePath.c_str(), &locker);
             sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
             return writeGlobalFlag("locked", "1");
         },
         [&] {
             sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
             sqlite3_close(locker);
         }},
        {"a damaged player database",
         [&] {
             renameOver(savePath, std::string(8192, '\x07'));
             nextFrame();
             return writeGlobalFlag("damaged", "1");
         },
         [&] { renameOver(savePath, saveBytes); }},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        markTheConnection();
        EXPECT_FALSE(c.fail());
        c.mend();
        EXPECT_FALSE(onTheMarkedConnection());

        const std::string value = std::to_string(++round);
        EXPECT_TRUE(writeGlobalFlag("after", value));
        EXPECT_EQ(readColumn("SELECT flag_value FROM save.table_global_flag WHERE flag_name = 'after'"), Rows{value});
        EXPECT_EQ(query("SELECT count(*) FROM table_global_flag WHERE flag_name != 'after'"), Rows{"0"});
    }
}

TEST_F(KeptConnectionsTest, TenThousandOperationsLeaveTheOpenFilesAsTheyWere) {
    const auto operation = [&](int i) {
        if (i % 100 == 0) writeGlobalFlag("count", std::to_string(i));
        if (i % 250 == 0) readColumn("SELECT no_such_column FROM main.table_set");  // fails, reopens
        if (i % 1000 == 0) DataBase::dropConnections();
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        if (DataBase::openContentDb(&db)) {
            DataBase::runSql(db, &statement, "SELECT name FROM main.table_character WHERE no = 1");
            sqlite3_step(statement);
            DataBase::closeDb(db, &statement);
        }
        return readColumn("SELECT count(*) FROM save.table_global_flag");
    };
    operation(0);
    const int descriptors = testenv::openDescriptorCount();
    for (int i = 1; i <= 10000; ++i) ASSERT_EQ(operation(i), Rows{"1"}) << i;
    EXPECT_EQ(testenv::openDescriptorCount(), descriptors);
    EXPECT_EQ(query("SELECT flag_value FROM table_global_flag"), Rows{"10000"});
}

// ---- what an operation leaves ends with it ----

TEST_F(KeptConnectionsTest, WhatAnOperationLeavesOpenEndsWithTheOperation) {
    // A batch never committed is rolled back, as closing its own connection did.
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    ASSERT_TRUE(DataBase::openDb(&db));
    ASSERT_TRUE(DataBase::execSql(db, "BEGIN TRANSACTION; INSERT INTO save.table_global_flag VALUES ('open', '1');"));
    DataBase::closeDb(db, &statement);
    EXPECT_EQ(query("SELECT count(*) FROM table_global_flag"), Rows{"0"});

    // A statement stepped and never finalized holds no lock past its operation: another program
    // can write.
    ASSERT_TRUE(DataBase::openDb(&db));
    sqlite3_stmt* forgotten = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT no FROM save.table_achievement UNION ALL SELECT 1", -1, &forgotten,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(forgotten), SQLITE_ROW);
    DataBase::closeDb(db, &statement);
    EXPECT_NO_THROW(ContentFixture::execOn(content.saveDbPath(), "INSERT INTO table_global_flag VALUES ('x', '1');"));

    // Two statements of the same text at once are two statements.
    ASSERT_TRUE(DataBase::openDb(&db));
    const std::string sql = "SELECT flag_name FROM save.table_global_flag";
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* second = nullptr;
    ASSERT_TRUE(DataBase::runSql(db, &first, sql));
    ASSERT_TRUE(DataBase::runSql(db, &second, sql));
    EXPECT_NE(first, second);
    EXPECT_EQ(sqlite3_step(first), SQLITE_ROW);
    EXPECT_EQ(sqlite3_step(second), SQLITE_ROW);
    EXPECT_EQ(sqlite3_step(first), SQLITE_DONE);
    DataBase::resetStmt(&first);
    DataBase::closeDb(db, &second);
    EXPECT_EQ(readColumn(sql), Rows{"x"});

    // A caller may finalize a statement itself, as it could when every open prepared its own;
    // the same text serves again, in the same operation and in the next.
    for (int operation = 0; operation < 2; ++operation) {
        ASSERT_TRUE(DataBase::openDb(&db));
        for (int use = 0; use < 2; ++use) {
            ASSERT_TRUE(DataBase::runSql(db, &statement, sql));
            EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
            sqlite3_finalize(statement);
            statement = nullptr;
        }
        DataBase::closeDb(db, &statement);
    }
    EXPECT_EQ(readColumn(sql), Rows{"x"});
}

// A nested open gets a connection of its own, as every open did before: it sees what is
// committed, not what the running operation has written so far.
TEST_F(KeptConnectionsTest, ANestedOpenHasAConnectionOfItsOwn) {
    sqlite3* outer = nullptr;
    sqlite3* inner = nullptr;
    sqlite3_stmt* statement = nullptr;
    ASSERT_TRUE(DataBase::openDb(&outer));
    ASSERT_TRUE(DataBase::execSql(outer, "BEGIN TRANSACTION; INSERT INTO save.table_global_flag VALUES ('a', '1');"));
    ASSERT_TRUE(DataBase::openDb(&inner));
    EXPECT_NE(inner, outer);
    ASSERT_TRUE(DataBase::runSql(inner, &statement, "SELECT count(*) FROM save.table_global_flag"));
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 0);
    DataBase::closeDb(inner, &statement);
    EXPECT_TRUE(DataBase::execSql(outer, "COMMIT;"));
    DataBase::closeDb(outer, &statement);
    EXPECT_EQ(query("SELECT flag_name FROM table_global_flag"), Rows{"a"});
}

// ---- threads ----

TEST_F(KeptConnectionsTest, AnotherThreadNeverUsesTheKeptConnection) {
    markTheConnection();
    sqlite3* owners = nullptr;
    sqlite3_stmt* statement = nullptr;
    ASSERT_TRUE(DataBase::openDb(&owners));
    const int descriptors = testenv::openDescriptorCount();
    sqlite3* others = nullptr;
    Rows seen;
    std::thread([&] {
        sqlite3_stmt* own = nullptr;
        if (DataBase::openDb(&others) &&
            DataBase::runSql(others, &own, "SELECT value FROM main.table_set WHERE name = '#初期マップ'") &&
            sqlite3_step(own) == SQLITE_ROW) {
            seen.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(own, 0)));
        }
        DataBase::closeDb(others, &own);
        // Asked from here, the drop waits for the thread that keeps the connections.
        DataBase::dropConnections();
    }).join();
    EXPECT_NE(others, owners);
    EXPECT_EQ(seen, Rows{"village"});
    EXPECT_EQ(testenv::openDescriptorCount(), descriptors);
    EXPECT_TRUE(DataBase::isOpen);  // the other thread's close is not the owner's

    // The owner's connection still serves the running operation, and closes at its next open.
    EXPECT_TRUE(DataBase::runSql(owners, &statement, "PRAGMA main.cache_size"));
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(statement, 0), 77);
    DataBase::closeDb(owners, &statement);
    EXPECT_FALSE(onTheMarkedConnection());
}

TEST_F(KeptConnectionsTest, DroppingClosesTheFilesAndTheNextOperationOpensThemAgain) {
    ASSERT_EQ(readColumn("SELECT count(*) FROM save.table_flag"), Rows{"0"});
    sqlite3* db = nullptr;
    ASSERT_TRUE(DataBase::openContentDb(&db));
    sqlite3_stmt* statement = nullptr;
    DataBase::closeDb(db, &statement);
    EXPECT_GT(openDatabaseFiles(), 0);

    DataBase::dropConnections();
    EXPECT_EQ(openDatabaseFiles(), 0);
    EXPECT_EQ(readColumn("SELECT count(*) FROM save.table_flag"), Rows{"0"});
}

// The working slot and its copies in one commit: when a copy fails, nothing of it lands.
TEST_F(KeptConnectionsTest, AnOverwriteSaveWhoseNumberedCopyFailsLeavesEverySlotAsItWas) {
    game.tmp_game_no = 2;
    game.money = 10;
    ASSERT_TRUE(CF::overwriteSave());
    ContentFixture::execOn(content.saveDbPath(),
                           "CREATE TRIGGER refuse_slot_2 BEFORE INSERT ON table_save WHEN NEW.game_no = 2 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    game.money = 20;
    EXPECT_FALSE(CF::overwriteSave());
    EXPECT_EQ(query("SELECT game_no, money FROM table_save ORDER BY 1"), (Rows{"-1|10", "0|10", "2|10"}));
}
