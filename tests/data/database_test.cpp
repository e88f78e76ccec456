/*
 * Runs the DataBase functions on real files and checks what is left on disk: bytes, schemas, rows,
 * access modes and folders. A fixture supplies a packaged content database and a writable folder;
 * init turns these into the working copy and the player database, which one connection then
 * reaches under the names main and save. Failures are judged by the return value together with the
 * number of log lines, so the log is cleared just before a measured call. Tests that ruin the
 * package or block a folder build a fresh fixture for each case. The last test applies the sample
 * content and checks the columns read from it.
 */
#include "data/DataBase.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/services/FileUtils.h"
#include "platform/services/Log.h"
#include "platform/services/WallClock.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using testenv::ContentFixture;

namespace {

// 'village' marks content that came from the package. The NULL name and NULL hit points serve the
// test of default values.
const char* const kSettingRows =
    "INSERT INTO table_set (name, value) VALUES ('#初期マップ', 'village'), (NULL, 'x');"
    "INSERT INTO table_character (no, name, hp) VALUES (1, NULL, NULL);";

// A file that cannot be opened gives an empty string, the same as an empty file, so tests that
// care about the difference check existence separately.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Overwrites the file in place and creates no folders. The stream is a temporary, so it is flushed
// and closed before the next statement reads the file.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Opens a connection and closes it again, as every operation does; whether the open succeeded.
bool opensAConnection() {
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    const bool opened = DataBase::openDb(&db);
    // Called even when the open failed, so whatever openDb left in the handle is passed on for
    // closing.
    DataBase::closeDb(db, &statement);
    return opened;
}

// Reads the first column of every row of a content query through the reading pattern.
std::vector<std::string> readColumn(const std::string& sql) {
    std::vector<std::string> values;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    // The statement is prepared only on an open connection. A failure at either step gives an
    // empty list, which the comparisons with expected rows then report.
    if (DataBase::openDb(&db) && DataBase::runSql(db, &statement, sql)) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Copied into a string at once, because SQLite may reuse the column's memory at the
            // next step.
            values.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
    }
    DataBase::closeDb(db, &statement);
    return values;
}

// GoogleTest builds a new object for each test, so every test starts with its own content fixture.
class DataBaseTest : public ::testing::Test {
protected:
    ContentFixture content{kSettingRows};

    std::string saveTablesText() const {
        // The inner query sorts the names before they are joined, so the text does not depend on
        // the order in which tables were created. An aggregate gives exactly one row, which at(0)
        // takes.
        return testenv::ContentFixture::queryRows(
                   content.saveDbPath(), "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                                         "WHERE type = 'table' ORDER BY name)")
            .at(0);
    }
};

}  // namespace

// ---- the content database's working copy ----

TEST_F(DataBaseTest, InitReplacesEveryWorkingCopyByThePackagedFileByteForByte) {
    // Whatever lies at the working place, init has to put the package there, judged neither by the
    // copy's age nor by its condition.
    struct Case {
        const char* name;
        std::string previousCopy;  // empty: no working copy yet
    };
    // Made outside the data folder as a valid database with 'castle' in place of 'village', so
    // reading 'village' later proves that the package replaced it.
    const std::string newerDatabase = [&] {
        const std::string path = content.rootDir() + "newer";
        ContentFixture::execOn(path, "CREATE TABLE table_set (name TEXT, value TEXT);"
                                     "INSERT INTO table_set VALUES ('#初期マップ', 'castle');");
        return readBytes(path);
    }();
    const Case cases[] = {
        {"no working copy", ""},
        {"damaged copy", std::string(5000, '\x5a')},
        {"newer copy", newerDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left. The first case then runs without the folder, so init
        // has to create it as well.
        fs::remove_all(content.writableDir() + ".data");
        if (!c.previousCopy.empty()) {
            fs::create_directories(content.writableDir() + ".data");
            writeBytes(content.workingDbPath(), c.previousCopy);
            // A copy from the future must still be replaced.
            fs::last_write_time(content.workingDbPath(), fs::file_time_type::clock::now() + std::chrono::hours(24));
        }
        EXPECT_TRUE(DataBase::init());
        // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binary files.
        EXPECT_TRUE(readBytes(content.workingDbPath()) == readBytes(content.packagedDbPath()));
        // A leftover .part file would mean that the copy was not finished by its rename.
        EXPECT_FALSE(fs::exists(content.workingDbPath() + ".part"));
        EXPECT_EQ(readColumn("SELECT value FROM main.table_set WHERE name = '#初期マップ'"),
                  std::vector<std::string>{"village"});
    }
    EXPECT_TRUE(pf::Log::lines().empty());
}

TEST_F(DataBaseTest, InitCreatesFoldersSaveTablesAndAccessModes) {
    ASSERT_TRUE(DataBase::init());
    struct stat info;
    ASSERT_EQ(stat((content.writableDir() + ".data").c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permission bits. 0766 gives the owner full
    // access, and the others reading and writing without the execute bit.
    EXPECT_EQ(info.st_mode & 07777, 0766u);
    ASSERT_EQ(stat((content.writableDir() + ".img").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0766u);
    for (const std::string& file : {content.workingDbPath(), content.saveDbPath()}) {
        ASSERT_EQ(stat(file.c_str(), &info), 0) << file;
        EXPECT_EQ(info.st_mode & 07777, 0666u) << file;
    }
    EXPECT_EQ(saveTablesText(),
              "table_achievement,table_character,table_equip,table_flag,table_global_flag,"
              "table_global_variable,table_item,table_quest,table_save,table_timer,table_tmp_enemy,"
              "table_variable,table_warp");
}

// A new player database is made under another name and renamed; an empty one is completed in
// place by a journalled commit. Both end as the same schema, with nothing left beside them.
TEST_F(DataBaseTest, NewPlayerDatabaseIsTheSameWhicheverWayItIsMade) {
    // Each case prepares the data folder differently before init; the resulting schemas are
    // collected and compared after the loop.
    struct Case {
        const char* name;
        const char* leftover;  // a file in .data/ before init, nullptr: none
        std::string bytes;
    };
    // The leftover .part file holds no database and must not be taken up or get in the way. A save
    // file of zero bytes is different: SQLite accepts it as a database without tables.
    const Case cases[] = {
        {"first launch", nullptr, ""},
        {"half-made file of an interrupted launch", "save.part", std::string(3000, '\x33')},
        {"empty player database", "save", ""},
    };
    std::vector<std::vector<std::string>> schemas;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(content.writableDir() + ".data");
        if (c.leftover) {
            fs::create_directories(content.writableDir() + ".data");
            writeBytes(content.writableDir() + ".data/" + c.leftover, c.bytes);
        }
        ASSERT_TRUE(DataBase::init());
        EXPECT_FALSE(fs::exists(content.saveDbPath() + ".part"));
        EXPECT_FALSE(fs::exists(content.saveDbPath() + "-journal"));
        // The journal setting of the making is not kept: saves are journalled as ever.
        EXPECT_EQ(ContentFixture::queryRows(content.saveDbPath(), "PRAGMA journal_mode"),
                  std::vector<std::string>{"delete"});
        // Keeps type, name and SQL text of every schema entry, sorted by name, so the comparison
        // covers more than the names of the tables.
        schemas.push_back(
            ContentFixture::queryRows(content.saveDbPath(), "SELECT type, name, sql FROM sqlite_master ORDER BY name"));
    }
    // Rows read as type|name|sql, so one that begins with "table|" is a table; rfind with position
    // 0 tests just the beginning.
    EXPECT_EQ(std::count_if(schemas[0].begin(), schemas[0].end(), [](const std::string& row) { return row.rfind("table|", 0) == 0; }),
              13);
    EXPECT_EQ(schemas[1], schemas[0]);
    EXPECT_EQ(schemas[2], schemas[0]);
    EXPECT_TRUE(pf::Log::lines().empty());
}

// A connection restores the missing copy from the package by itself, without another call of init
// and without a log line.
TEST_F(DataBaseTest, OpenAfterTheWorkingCopyWasDeletedCopiesItAgain) {
    ASSERT_TRUE(DataBase::init());
    fs::remove(content.workingDbPath());
    EXPECT_EQ(readColumn("SELECT value FROM main.table_set WHERE name = '#初期マップ'"),
              std::vector<std::string>{"village"});
    EXPECT_TRUE(readBytes(content.workingDbPath()) == readBytes(content.packagedDbPath()));
    EXPECT_TRUE(pf::Log::lines().empty());
}

TEST_F(DataBaseTest, SaveDatabaseIsFoundAtAPathThatNeedsEscaping) {
    // Holds characters with a meaning in file URIs (%, ? and #) and a quote that would end an SQL
    // string, so the path works only if it is passed on literally.
    const std::string odd = content.rootDir() + "odd dir %20?#x' AS main; --/";  // spliced SQL would break
    fs::create_directories(odd);
    pf::FileUtils::instance().setWritablePath(odd);
    ASSERT_TRUE(DataBase::init());
    EXPECT_TRUE(fs::exists(odd + ".data/main"));
    EXPECT_TRUE(fs::exists(odd + ".data/save"));
    // The files existing is not enough; the query shows that the player database was attached from
    // this path and has its tables.
    EXPECT_EQ(readColumn("SELECT name FROM save.sqlite_master WHERE name = 'table_flag'"),
              std::vector<std::string>{"table_flag"});
}

// ---- bad input ----

TEST(DataBaseBadInputTest, BadPackageIsReportedOnceAndLeavesThePlayersFilesAlone) {
    // Separates a package that cannot be read from one that can be copied but is useless. The
    // first leaves the old copy working; the other two replace it, and every later open fails.
    struct Case {
        const char* name;
        bool removePackage;
        std::string packageBytes;
        bool oldCopyStillServes;  // a package that cannot be read does not replace the old copy
    };
    const Case cases[] = {
        {"missing package", true, "", true},
        {"empty package", false, "", false},
        {"package that is not a database", false, std::string(4096, 'q'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentFixture fresh;
        ASSERT_TRUE(DataBase::init());
        // A flag and a picture of slot 0 stand for the player's progress, which a bad package must
        // not cost him.
        ContentFixture::execOn(fresh.saveDbPath(), "INSERT INTO table_flag VALUES ('f', '1', 0);");
        ASSERT_TRUE(DataBase::createImgDataDir(0));
        writeBytes(DataBase::getImgDataDirFullPath(0) + "a.png", "picture");
        const std::string saveBefore = readBytes(fresh.saveDbPath());

        if (c.removePackage) {
            fs::remove(fresh.packagedDbPath());
        } else {
            writeBytes(fresh.packagedDbPath(), c.packageBytes);
        }
        pf::Log::clear();
        // init still answers true with a bad package; the trouble shows up only as a single log
        // line.
        EXPECT_TRUE(DataBase::init());
        EXPECT_EQ(pf::Log::lines().size(), 1u);

        pf::Log::clear();
        EXPECT_EQ(opensAConnection(), c.oldCopyStillServes);
        // A copy that still serves opens silently, while an unusable one adds one line to the log.
        EXPECT_EQ(pf::Log::lines().size(), c.oldCopyStillServes ? 0u : 1u);
        EXPECT_TRUE(readBytes(fresh.saveDbPath()) == saveBefore);

        // Deleting a slot needs a working connection. If it opens, the flag and the picture both
        // go, giving count 0; if not, both stay, giving count 1, so files and rows never part
        // ways.
        EXPECT_EQ(DataBase::removeData(0), c.oldCopyStillServes);
        EXPECT_EQ(ContentFixture::queryRows(fresh.saveDbPath(), "SELECT count(*) FROM table_flag"),
                  std::vector<std::string>{c.oldCopyStillServes ? "0" : "1"});
        EXPECT_EQ(fs::exists(DataBase::getImgDataDirFullPath(0) + "a.png"), !c.oldCopyStillServes);
    }
}

// The check for content tables runs once per state of the working copy; a copy written over in
// place is checked again.
TEST_F(DataBaseTest, AWorkingCopyChangedInPlaceIsCheckedAgain) {
    ASSERT_TRUE(DataBase::init());
    ASSERT_TRUE(opensAConnection());
    // The second open meets an unchanged copy, for which the table check has already been made.
    ASSERT_TRUE(opensAConnection());
    writeBytes(content.workingDbPath(), "");
    testenv::nextFrame();
    pf::Log::clear();
    EXPECT_FALSE(opensAConnection());
    // SQLite opens a file of zero bytes as a valid database, so it takes the check for tables to
    // notice that the content is gone.
    EXPECT_EQ(pf::Log::lines(),
              std::vector<std::string>{"cannot open content database:" + content.workingDbPath() + ": no tables"});

    // Writing good bytes back is enough for the next open to succeed; the earlier failure is not
    // held against the file.
    writeBytes(content.workingDbPath(), readBytes(content.packagedDbPath()));
    EXPECT_TRUE(opensAConnection());
}

TEST_F(DataBaseTest, MissingPackageWithoutWorkingCopyFailsOnceAndRecoversWhenThePackageReturns) {
    // Kept in memory so that the same package can be put back later in the test.
    const std::string package = readBytes(content.packagedDbPath());
    fs::remove(content.packagedDbPath());
    EXPECT_FALSE(opensAConnection());
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"missing file:main"});
    EXPECT_FALSE(fs::exists(content.workingDbPath()));  // no empty stand-in was created

    // The failed attempt is not remembered: once the package exists, the next open makes the
    // working copy and reads from it.
    writeBytes(content.packagedDbPath(), package);
    EXPECT_EQ(readColumn("SELECT value FROM main.table_set WHERE name = '#初期マップ'"),
              std::vector<std::string>{"village"});
}

TEST_F(DataBaseTest, DamagedPlayerDatabaseFailsEveryOperationAndIsNotTouched) {
    ASSERT_TRUE(DataBase::init());
    ASSERT_TRUE(DataBase::createImgDataDir(2));
    writeBytes(DataBase::getImgDataDirFullPath(2) + "a.png", "picture");
    // These bytes lack the SQLite file header, so the file is refused as a database instead of
    // being completed like an empty one.
    const std::string damaged(8192, '\x07');
    writeBytes(content.saveDbPath(), damaged);

    struct Step {
        const char* name;
        std::function<bool()> run;
    };
    // The steps share one damaged file, so each has to leave it as it was for the next one to meet
    // the same state.
    const Step steps[] = {
        {"createDb", [] { return DataBase::createDb(); }},
        {"openDb", opensAConnection},
        {"copyData", [] { return DataBase::copyData(2, 0); }},
        {"removeData", [] { return DataBase::removeData(2); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        pf::Log::clear();
        EXPECT_FALSE(step.run());
        EXPECT_EQ(pf::Log::lines().size(), 1u);
        EXPECT_TRUE(readBytes(content.saveDbPath()) == damaged);
        // Copying and deleting slot 2 have to fail before they touch its pictures; otherwise the
        // slot would lose them while its rows remained.
        EXPECT_EQ(readBytes(DataBase::getImgDataDirFullPath(2) + "a.png"), "picture");
    }
}

TEST(DataBaseBadInputTest, FolderThatCannotBeCreatedIsReportedOnce) {
    struct Case {
        const char* name;
        const char* blockedFolder;  // a plain file takes the folder's place
        std::function<bool()> run;
    };
    // Opening reaches the data folder because there is no working copy yet and one has to be made
    // first.
    const Case cases[] = {
        {"data folder", ".data", opensAConnection},
        {"picture root", ".img", [] { return DataBase::createImgDataDir(4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContentFixture fresh;
        // A plain file under the folder's name makes creating the folder fail. The file must keep
        // its bytes, so it may not be cleared away to make room.
        writeBytes(fresh.writableDir() + c.blockedFolder, "occupied");
        EXPECT_FALSE(c.run());
        EXPECT_EQ(pf::Log::lines().size(), 1u);
        EXPECT_EQ(readBytes(fresh.writableDir() + c.blockedFolder), "occupied");
    }
}

// A copy that fails must not have begun to overwrite its destination. The cases fail at the
// source, and the one after the loop fails because the target's folder is missing.
TEST_F(DataBaseTest, FailedCopyKeepsTheOldDestination) {
    const std::string folder = content.rootDir() + "copy/";
    fs::create_directories(folder);
    writeBytes(folder + "old", "old bytes");
    struct Case {
        const char* name;
        std::function<bool()> copy;
        std::string destination;
    };
    const Case cases[] = {
        {"copyFile from a missing file", [&] { return DataBase::copyFile(folder + "none", folder + "old"); },
         folder + "old"},
        {"copyFile from a folder", [&] { return DataBase::copyFile(content.rootDir(), folder + "old"); },
         folder + "old"},
        {"copyResourcesFile of a missing name", [&] { return DataBase::copyResourcesFile("none", folder + "old"); },
         folder + "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Log::clear();
        EXPECT_FALSE(c.copy());
        EXPECT_EQ(readBytes(c.destination), "old bytes");
        EXPECT_EQ(pf::Log::lines().size(), 1u);
    }
    pf::Log::clear();
    EXPECT_FALSE(DataBase::copyFile(folder + "old", folder + "missing/new"));
    EXPECT_EQ(pf::Log::lines().size(), 1u);

    // The length is given because the text starts with a zero byte: one zero, six letters and 0xff
    // make 8. Copying it as a C string would lose everything.
    writeBytes(folder + "new", std::string("\0binary\xff", 8));
    EXPECT_TRUE(DataBase::copyFile(folder + "new", folder + "old"));
    EXPECT_EQ(readBytes(folder + "old"), std::string("\0binary\xff", 8));
    EXPECT_TRUE(DataBase::copyResourcesFile("main", folder + "old"));
    EXPECT_TRUE(readBytes(folder + "old") == readBytes(content.packagedDbPath()));
    // The files made here have names without an extension, so an unfinished copy under a name like
    // old.part would stand out.
    for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().extension(), "") << "left behind: " << entry.path();
    }
}

// ---- connections and statements ----

TEST_F(DataBaseTest, NullColumnsReadAsDefaults) {
    ASSERT_TRUE(DataBase::init());
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    ASSERT_TRUE(DataBase::openDb(&db));
    ASSERT_TRUE(DataBase::runSql(db, &statement, "SELECT name, hp FROM main.table_character WHERE no = ?1"));
    // Fills ?1 with the number 1, the character whose name and hit points are NULL.
    ASSERT_TRUE(DataBase::bindValues(statement, {1}));
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    // The column keeps its NULL type; it is the typed reads below that turn it into 0 and 0.0, so
    // a caller who must tell NULL from zero has to ask for the type.
    EXPECT_EQ(sqlite3_column_type(statement, 0), SQLITE_NULL);
    EXPECT_EQ(sqlite3_column_int(statement, 1), 0);
    EXPECT_EQ(sqlite3_column_double(statement, 1), 0.0);

    // Releases the first statement and clears the handle, so the next runSql can store its own
    // there without losing one that is still open.
    ASSERT_TRUE(DataBase::resetStmt(&statement));
    EXPECT_EQ(statement, nullptr);
    ASSERT_TRUE(DataBase::runSql(db, &statement, "SELECT value FROM main.table_set WHERE name IS NULL"));
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "x");
    EXPECT_TRUE(DataBase::closeDb(db, &statement));
    EXPECT_EQ(statement, nullptr);
    EXPECT_FALSE(DataBase::isOpen);
}

TEST_F(DataBaseTest, StatementsReportFailuresAndBindValuesAsGiven) {
    ASSERT_TRUE(DataBase::init());
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    ASSERT_TRUE(DataBase::openDb(&db));
    // A statement that fails to prepare must leave the connection usable, since the calls below go
    // on with it.
    EXPECT_FALSE(DataBase::runSql(db, &statement, "SELECT no_such_column FROM main.table_set"));
    EXPECT_FALSE(DataBase::execSql(db, "DELETE FROM save.no_such_table;"));
    // Without bound values execSql accepts several statements in one text.
    EXPECT_TRUE(DataBase::execSql(db, "BEGIN TRANSACTION; COMMIT;"));

    // A value that looks like SQL stays a value.
    const std::string trick = "x'); DROP TABLE save.table_flag; --";
    // The null pointer is bound as SQL NULL, which queryRows prints as the word NULL behind the
    // flag's name.
    EXPECT_TRUE(DataBase::execSql(db, "INSERT INTO save.table_global_flag VALUES (?1, ?2)", {trick, nullptr}));
    EXPECT_TRUE(DataBase::execSql(db, "INSERT INTO save.table_global_variable VALUES (?1, ?2)",
                                  {std::string("real"), 2.5}));
    DataBase::closeDb(db, &statement);
    EXPECT_EQ(ContentFixture::queryRows(content.saveDbPath(),
                                        "SELECT flag_name, flag_value FROM table_global_flag"),
              std::vector<std::string>{trick + "|NULL"});
    EXPECT_EQ(ContentFixture::queryRows(content.saveDbPath(), "SELECT variable_value FROM table_global_variable"),
              std::vector<std::string>{"2.5"});
    // The table named inside the value still exists, so the text was stored and not run.
    EXPECT_NE(saveTablesText().find("table_flag"), std::string::npos);
}

// isOpen is one flag and not a count. A second open works but logs a warning, and closing either
// connection clears the flag while the other is still usable.
TEST_F(DataBaseTest, NestedOpenLogsTheWarningAndTheFirstCloseClearsTheFlag) {
    ASSERT_TRUE(DataBase::init());
    sqlite3* outer = nullptr;
    sqlite3* inner = nullptr;
    sqlite3_stmt* statement = nullptr;
    ASSERT_TRUE(DataBase::openDb(&outer));
    EXPECT_TRUE(DataBase::isOpen);
    EXPECT_TRUE(pf::Log::lines().empty());
    ASSERT_TRUE(DataBase::openDb(&inner));
    EXPECT_EQ(pf::Log::lines(), std::vector<std::string>{"_____WARNING_____ DataBase is Open!!!!!!!!"});
    DataBase::closeDb(inner, &statement);
    EXPECT_FALSE(DataBase::isOpen);
    EXPECT_TRUE(DataBase::runSql(outer, &statement, "SELECT count(*) FROM save.table_flag"));
    DataBase::closeDb(outer, &statement);
}

TEST_F(DataBaseTest, InitFromAnOpenRunsOnce) {
    // Missing working copy: the open runs init, whose own table creation opens again; that
    // inner open must neither init again nor warn about a nested open.
    EXPECT_FALSE(fs::exists(content.workingDbPath()));
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    ASSERT_TRUE(DataBase::openDb(&db));
    DataBase::closeDb(db, &statement);
    EXPECT_TRUE(pf::Log::lines().empty());
    // The tables exist although the test never called init itself, so the open did the whole
    // preparation.
    EXPECT_NE(saveTablesText().find("table_save"), std::string::npos);
}

// The callback's answer decides: true commits the statements, false takes them back.
TEST_F(DataBaseTest, WriteBatchCommitsAllOrNothing) {
    ASSERT_TRUE(DataBase::init());
    EXPECT_TRUE(DataBase::writeBatch([](sqlite3* db) {
        return DataBase::execSql(db, "INSERT INTO save.table_global_flag VALUES (?1, ?2)",
                                 {std::string("a"), std::string("1")}) &&
               DataBase::execSql(db, "INSERT INTO save.table_global_flag VALUES (?1, ?2)",
                                 {std::string("b"), std::string("2")});
    }));
    // The update changes both rows and succeeds; then the second insert hits the existing key 'a'.
    // Without the rollback both values would read 'changed', but the query below finds 1 and 2.
    EXPECT_FALSE(DataBase::writeBatch([](sqlite3* db) {
        return DataBase::execSql(db, "UPDATE save.table_global_flag SET flag_value = 'changed'") &&
               DataBase::execSql(db, "INSERT INTO save.table_global_flag VALUES (?1, ?2)",
                                 {std::string("a"), std::string("duplicate key")});
    }));
    EXPECT_EQ(pf::Log::lines().size(), 1u);
    EXPECT_EQ(ContentFixture::queryRows(content.saveDbPath(),
                                        "SELECT flag_name, flag_value FROM table_global_flag ORDER BY 1"),
              (std::vector<std::string>{"a|1", "b|2"}));
    EXPECT_FALSE(DataBase::isOpen);
}

TEST_F(DataBaseTest, CreateDbCompletesAnOlderTableAndThenChangesNothing) {
    // A table made by an older version gains the column it lacks; its rows stay.
    fs::create_directories(content.writableDir() + ".data");
    // This table lacks the last column of today's schema. init has to add it without rebuilding
    // the data, so the old row later reads village|0|NULL.
    ContentFixture::execOn(content.saveDbPath(), "CREATE TABLE table_warp (map_name TEXT, game_no INTEGER);"
                                                 "INSERT INTO table_warp VALUES ('village', 0);");
    ASSERT_TRUE(DataBase::init());
    ContentFixture::execOn(content.saveDbPath(), "INSERT INTO table_flag VALUES ('f', '1', 0);"
                                                 "INSERT INTO table_achievement VALUES (1, 1, 0);");
    const std::string before = readBytes(content.saveDbPath());
    EXPECT_TRUE(DataBase::createDb());
    // Comparing bytes is stricter than comparing rows: on a complete database createDb must not
    // even rewrite the file.
    EXPECT_TRUE(readBytes(content.saveDbPath()) == before);
    EXPECT_EQ(ContentFixture::queryRows(content.saveDbPath(), "SELECT * FROM table_warp"),
              std::vector<std::string>{"village|0|NULL"});
    EXPECT_TRUE(pf::Log::lines().empty());
}

// ---- files and folders ----

TEST_F(DataBaseTest, CheckSameDirComparesStamps) {
    // Folders count as the same by the text of their update.txt alone; their other files are not
    // compared.
    const std::string a = content.rootDir() + "a/";
    const std::string b = content.rootDir() + "b/";
    struct Case {
        const char* name;
        const char* stampA;  // nullptr: no update.txt
        const char* stampB;
        bool bothExist;
        bool same;
    };
    // No stamp on either side counts as equal, but a stamp on one side only does not. A missing
    // folder gives false, even though no stamps differ there.
    const Case cases[] = {
        {"no stamps at all", nullptr, nullptr, true, true},
        {"equal stamps", "1700000000", "1700000000", true, true},
        {"different stamps", "1700000000", "1700000001", true, false},
        {"one stamp missing", "1700000000", nullptr, true, false},
        {"one folder missing", nullptr, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(a);
        fs::remove_all(b);
        fs::create_directories(a);
        if (c.bothExist) fs::create_directories(b);
        if (c.stampA) writeBytes(a + "update.txt", c.stampA);
        if (c.stampB) writeBytes(b + "update.txt", c.stampB);
        EXPECT_EQ(DataBase::checkSameDir(a, b), c.same);
    }
}

TEST_F(DataBaseTest, UpdateTimeStampWritesSecondsWithoutLineEnd) {
    const std::string folder = content.rootDir() + "stamped/";
    fs::create_directories(folder);
    // Longer than the ten digits of a stamp, so writing without cutting the file first would leave
    // the tail of the old text behind them.
    writeBytes(folder + "update.txt", "an older and much longer text");
    // The stamp's own clock: time() reads a coarser one that can still be a second behind.
    const long before = static_cast<long>(pf::WallClock::now());
    EXPECT_TRUE(DataBase::updateTimeStamp(folder));
    const std::string stamp = readBytes(folder + "update.txt");
    ASSERT_FALSE(stamp.empty());
    // The parameter is unsigned because isdigit is undefined for negative values, which a plain
    // char can have.
    EXPECT_TRUE(std::all_of(stamp.begin(), stamp.end(), [](unsigned char c) { return std::isdigit(c); })) << stamp;
    // The stamp may fall anywhere between the two clock readings, so it is checked against both
    // ends and not for equality.
    EXPECT_GE(std::stol(stamp), before);
    EXPECT_LE(std::stol(stamp), static_cast<long>(pf::WallClock::now()));
    EXPECT_EQ(DataBase::readTextFile(folder + "update.txt"), stamp);
    EXPECT_EQ(DataBase::readTextFile(folder + "none.txt"), "");
}

TEST_F(DataBaseTest, TimeStampsFollowTheGamesWallClock) {
    const std::string folder = content.rootDir() + "stamped/";
    fs::create_directories(folder);
    struct Case {
        std::int64_t second;
        const char* stamp;
    };
    // Second 0 has to be written as a digit and not as empty text, and 4102444800 lies above
    // 2147483647, the limit of a signed 32-bit number.
    const Case cases[] = {{1700000000, "1700000000"}, {0, "0"}, {4102444800, "4102444800"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp);
        pf::WallClock::freezeAt(c.second);
        EXPECT_TRUE(DataBase::updateTimeStamp(folder));
        EXPECT_EQ(readBytes(folder + "update.txt"), c.stamp);
    }
    // Restores the process-wide clock before the remaining checks, which do not depend on the
    // time.
    pf::WallClock::useRealTime();

    fs::remove_all(folder);
    pf::Log::clear();
    EXPECT_FALSE(DataBase::updateTimeStamp(folder));  // the folder is gone: nothing to stamp
    EXPECT_EQ(pf::Log::lines().size(), 1u);
}

TEST_F(DataBaseTest, RemoveDirRDeletesLinksButNeverWhatTheyPointAt) {
    // Lies beside the tree and not in it, so its files can disappear only if the deletion follows
    // one of the links.
    const std::string outside = content.rootDir() + "outside/";
    fs::create_directories(outside + "deep");
    writeBytes(outside + "keep.txt", "keep");
    writeBytes(outside + "deep/keep.txt", "keep");

    const std::string tree = content.rootDir() + "tree/";
    fs::create_directories(tree + "sub/subsub");
    writeBytes(tree + "file", "x");
    writeBytes(tree + "sub/subsub/file", "x");
    fs::create_directory_symlink(outside, tree + "sub/link_to_folder");
    fs::create_symlink(outside + "keep.txt", tree + "link_to_file");
    const std::string topLink = content.rootDir() + "top_link";
    fs::create_directory_symlink(outside, topLink);

    // A folder that does not exist counts as removed, so callers need not check first.
    EXPECT_TRUE(DataBase::removeDirR(content.rootDir() + "not_there/"));
    EXPECT_TRUE(DataBase::removeDirR(tree));
    // symlink_status looks at the link itself. A plain exists would follow it, and a link whose
    // target was gone would pass for deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
    // With a slash at the end the system resolves the link to the folder behind it, so the slash
    // has to be dropped for the link itself to be removed.
    EXPECT_TRUE(DataBase::removeDirR(topLink + "/"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(topLink)));
    EXPECT_EQ(readBytes(outside + "keep.txt"), "keep");
    EXPECT_EQ(readBytes(outside + "deep/keep.txt"), "keep");
    EXPECT_TRUE(pf::Log::lines().empty());
}

TEST_F(DataBaseTest, RemoveDirDeletesOneLevelOfFiles) {
    const std::string folder = content.rootDir() + "flat/";
    fs::create_directories(folder);
    writeBytes(folder + "a", "a");
    writeBytes(folder + "b", "b");
    EXPECT_TRUE(DataBase::removeDir(folder));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(DataBase::removeDir(folder));  // a missing folder is nothing to do
}

TEST_F(DataBaseTest, CopyDirCopiesThePlainFilesOfOneLevel) {
    const std::string source = content.rootDir() + "source/";
    const std::string target = content.rootDir() + "target/";
    // A missing source is noticed before anything is made, so no empty target folder is left
    // behind.
    EXPECT_FALSE(DataBase::copyDir(source, target));
    EXPECT_FALSE(fs::exists(target));

    fs::create_directories(source + "sub");
    writeBytes(source + "a.png", "a");
    writeBytes(source + "update.txt", "1700000000");
    writeBytes(source + "sub/b.png", "b");
    // Points at a real file, so a copy that followed links would bring link.png into the target;
    // the expected names leave it out, as they do the subfolder.
    fs::create_symlink(content.packagedDbPath(), source + "link.png");
    EXPECT_TRUE(DataBase::copyDir(source, target));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(target)) names.push_back(entry.path().filename());
    // A directory is listed in no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "update.txt"}));
    // The stamp is copied and not renewed, so checkSameDir would take the source and its copy for
    // the same state.
    EXPECT_EQ(readBytes(target + "update.txt"), "1700000000");
}

TEST_F(DataBaseTest, PictureFoldersAreNamedBySlot) {
    // The name is the slot number in decimal with a slash at the end, negative slots included, so
    // file names can be appended directly.
    EXPECT_EQ(DataBase::getImgDataDirName(3), "3/");
    EXPECT_EQ(DataBase::getImgDataDirName(-1), "-1/");
    EXPECT_EQ(DataBase::getImgDataDirPath(-1), ".img/-1/");
    EXPECT_EQ(DataBase::getImgDataDirFullPath(-10), content.writableDir() + ".img/-10/");
    EXPECT_TRUE(DataBase::createImgDataDir(-1));
    EXPECT_TRUE(fs::is_directory(content.writableDir() + ".img/-1"));
    // Creating a folder that is already there succeeds again, so callers can ask for it before
    // each use.
    EXPECT_TRUE(DataBase::createImgDataDir(-1));
    EXPECT_TRUE(DataBase::checkDir(content.writableDir() + ".img/-1/"));
    // A new picture folder carries no stamp; creating it and stamping it are separate steps.
    EXPECT_FALSE(DataBase::checkFile(content.writableDir() + ".img/-1/update.txt"));
}

// ---- the content schema ----

TEST(ContentSchemaTest, SampleRowsApplyAndEveryColumnReadExists) {
    std::string rows;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(testenv::sourceDir() + "/content/sql")) {
        if (entry.path().extension() == ".sql") files.push_back(entry.path());
    }
    // Directory order is not fixed, while rows may build on earlier ones; sorting by path lets the
    // numbers at the start of the file names set the order.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) rows += readBytes(file);
    ContentFixture content(rows);

    std::string events;
    // Builds the thirty columns event1 to event30 for the query of table_event below.
    for (int line = 1; line <= 30; ++line) events += ", event" + std::to_string(line);
    const std::string reads[] = {
        "SELECT name, value FROM table_set",
        "SELECT name, value FROM table_variable",
        "SELECT no, type, value, animation_file_source, interval, index_pattern, hit_index, se, name, "
        "icon_file_source, color, default_size, cost_size, recovery_size FROM table_skill",
        "SELECT no, name, sex, file_source, description, hp, atk, def FROM table_character",
        "SELECT no, name, file_source, type, value, buy_price, sell_price, description, property "
        "FROM table_item",
        "SELECT no, visible_character_nos, extra_level, name, rare, gacha, file_source, hp, atk, def, "
        "special, description FROM table_equip",
        "SELECT no, summary, hp, atk, def, money, battle_pattern, finish_no, roulette_speed FROM table_enemy",
        "SELECT map_name, map_file, map_bgm, map_warp, map_over_all_status, map_over_all_margin, "
        "equip_visible_status, no FROM table_map",
        "SELECT no, map_name, summary, file_source, visible, collision_type, start_type, pos_x, pos_y, "
        "direction, option, load_tag, enable_condition, disable_condition, enemy_no" + events +
            " FROM table_event",
        "SELECT no, name, file_source, detail, is_hidden, hint, attachment_file_source FROM table_achievement",
        "SELECT no, visible_character_nos, extra_level, name, difficulty, file_source, progress, detail, "
        "reward FROM table_quest",
        "SELECT no, cost, single_gacha, multi_gacha, rate_setting, banner_file, desc_file, enable_condition, "
        "disable_condition, call_back FROM table_gacha",
    };
    for (const std::string& sql : reads) {
        // An unknown column already fails when the statement is prepared, so a misspelt or missing
        // one is found even in a table without rows.
        EXPECT_NO_THROW(ContentFixture::queryRows(content.packagedDbPath(), sql)) << sql;
    }
    // Every sample event stands on a sample map.
    EXPECT_EQ(ContentFixture::queryRows(content.packagedDbPath(),
                                        "SELECT count(*) FROM table_event WHERE map_name NOT IN "
                                        "(SELECT map_name FROM table_map)"),
              std::vector<std::string>{"0"});
    // Guards the check above, which would also give 0 if the sample had no events at all.
    EXPECT_NE(ContentFixture::queryRows(content.packagedDbPath(),
                                        "SELECT count(*) FROM table_map JOIN table_event USING (map_name)"),
              std::vector<std::string>{"0"});
}
