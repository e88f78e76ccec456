/*
 * Exercises copying, removing, saving and loading of save slots in DataBase against a real SQLite
 * file and real picture folders. A typical test fills slots, takes snapshots of rows and pictures,
 * runs one operation, then compares fresh snapshots with the earlier ones, so snapshots must be
 * taken before the operation. Rows of different slots can be compared directly, which relies on
 * slotRows giving equal results for equal content under different slot numbers. The log serves as
 * a second result: successful operations are expected to leave it empty, failed ones to add
 * exactly one line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "data/DataBase.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/SaveSlotRows.h"

namespace fs = std::filesystem;
using testenv::ContentFixture;

namespace {

using namespace testenv::saveslots;

class SaveSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here makes gtest skip the test body. The log is cleared only after init,
        // so that the later line counts cover just the test's own operations.
        ASSERT_TRUE(DataBase::init());
        pf::Log::clear();
    }

    void fillSharedTables() const {
        exec("INSERT INTO table_achievement VALUES (1, 1, 0);"
             "INSERT INTO table_global_flag VALUES ('g', '1');"
             "INSERT INTO table_global_variable VALUES ('%%g%%', '2');");
    }

    // ORDER BY applies to the whole UNION ALL, not just its second half, so the result order is
    // fixed and two snapshots can be compared with ==. Achievement rows come first, then flags and
    // variables mixed by name.
    std::vector<std::string> sharedRows() const {
        std::vector<std::string> rows = query("SELECT * FROM table_achievement ORDER BY 1");
        for (const std::string& row : query("SELECT * FROM table_global_flag UNION ALL "
                                            "SELECT * FROM table_global_variable ORDER BY 1")) {
            rows.push_back(row);
        }
        return rows;
    }

    // Built before SetUp runs, so the fixture already exists when DataBase::init is called.
    ContentFixture content;
};

}  // namespace

TEST_F(SaveSlotsTest, CopyReplacesTheTargetSlotAndLeavesOtherSlotsAndSharedTables) {
    fillSlot(0, "running");
    fillSlot(5, "old");
    // These keys are added only to slot 5. A copy that merely inserted or overwrote rows would
    // leave them behind, and the comparison with slot 0 would fail.
    exec("INSERT INTO table_flag VALUES ('onlyInTarget', '1', 5);"
         "INSERT INTO table_item VALUES (50, 1, 1, 5);");
    fillSlot(2, "other");
    fillSharedTables();
    const auto running = slotRows(0);
    const auto other = slotRows(2);
    const auto shared = sharedRows();
    // Guards against a hollow pass: if filling produced nothing, the comparisons below would match
    // empty lists.
    ASSERT_EQ(running.size(), 12u);

    EXPECT_TRUE(DataBase::copyData(0, 5));
    EXPECT_EQ(slotRows(5), running);
    EXPECT_EQ(slotRows(0), running);
    EXPECT_EQ(slotRows(2), other);
    EXPECT_EQ(sharedRows(), shared);
    EXPECT_EQ(query("SELECT tmp_game_no FROM table_save WHERE game_no = 5"), std::vector<std::string>{"3"});
    EXPECT_TRUE(pf::Log::lines().empty());
}

// A copy that clears its target before reading the source would wipe the slot here, since both are
// slot 3.
TEST_F(SaveSlotsTest, CopyToTheSameSlotChangesNothing) {
    fillSlot(3, "three");
    makePictures(3, "1700000000", {{"a.png", "a"}});
    const auto rows = slotRows(3);
    const auto files = pictures(3);
    EXPECT_TRUE(DataBase::copyData(3, 3));
    EXPECT_EQ(slotRows(3), rows);
    EXPECT_EQ(pictures(3), files);
}

TEST_F(SaveSlotsTest, CopyOfAnEmptySlotEmptiesTheTarget) {
    fillSlot(5, "old");
    makePictures(5, "1700000000", {{"a.png", "a"}});
    // Slot 7 was never filled, yet the copy counts as a success and clears both rows and pictures
    // of slot 5.
    EXPECT_TRUE(DataBase::copyData(7, 5));
    EXPECT_TRUE(slotRows(5).empty());
    EXPECT_EQ(pictures(5), std::nullopt);
}

// The stamp in update.txt decides, not the pictures themselves. With 1700000000 on both sides the
// target keeps "old picture" and gone.png; with 1700000009 against 1700000000 it must equal the
// source exactly, so gone.png has to disappear rather than be merged.
TEST_F(SaveSlotsTest, PictureFolderFollowsTheRowsUnlessTheStampsAgree) {
    struct Case {
        const char* name;
        std::optional<std::string> sourceStamp;  // nullopt: the source has no folder
        std::optional<std::string> targetStamp;  // nullopt: the target has no folder
        bool expectSourceFiles;                  // otherwise the target keeps its own
    };
    const Pictures sourceFiles = {{"shot.png", "new picture"}};
    const Pictures targetFiles = {{"shot.png", "old picture"}, {"gone.png", "x"}};
    const Case cases[] = {
        {"equal stamps, different files", "1700000000", "1700000000", false},
        {"different stamps", "1700000009", "1700000000", true},
        {"no stamps on either side", "", "", false},
        {"target without folder", "1700000000", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both folders are removed so that no case inherits files or a stamp from the one before.
        DataBase::removeDirR(DataBase::getImgDataDirFullPath(0));
        DataBase::removeDirR(DataBase::getImgDataDirFullPath(-1));
        Pictures source = sourceFiles;
        Pictures target = targetFiles;
        if (c.sourceStamp) {
            // A case has three states: nullopt skips the folder, an empty stamp makes a folder
            // without a stamp, and other text is the stamp. The stamp is also added to the
            // expected files, because pictures() reports update.txt along with the images.
            makePictures(0, c.sourceStamp->empty() ? std::nullopt : c.sourceStamp, sourceFiles);
            if (!c.sourceStamp->empty()) source["update.txt"] = *c.sourceStamp;
        }
        if (c.targetStamp) {
            makePictures(-1, c.targetStamp->empty() ? std::nullopt : c.targetStamp, targetFiles);
            if (!c.targetStamp->empty()) target["update.txt"] = *c.targetStamp;
        }
        EXPECT_TRUE(DataBase::copyData(0, -1));
        EXPECT_EQ(pictures(-1), c.expectSourceFiles ? source : target);
        EXPECT_TRUE(fs::is_directory(content.writableDir() + ".img/-1"));
    }
}

TEST_F(SaveSlotsTest, SourceWithoutPictureFolderRemovesTheTargetsFolder) {
    fillSlot(0, "running");
    makePictures(-1, "1700000000", {{"a.png", "a"}});
    EXPECT_TRUE(DataBase::copyData(0, -1));
    EXPECT_EQ(pictures(-1), std::nullopt);
    EXPECT_EQ(slotRows(-1), slotRows(0));
}

TEST_F(SaveSlotsTest, FailedCopyLeavesTheTargetSlotAsItWas) {
    struct Case {
        const char* name;
        const char* sabotage;
    };
    // RAISE(ABORT) undoes only the statement that hit it, so rows already written to other tables
    // must be rolled back by copyData itself. The trigger fires only for slot 5, the target.
    const Case cases[] = {
        {"insert into the last table refused",
         "CREATE TRIGGER refuse BEFORE INSERT ON table_quest WHEN NEW.game_no = 5 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;"},
        {"a per-slot table is missing", "DROP TABLE table_timer;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The trigger or the dropped table lives in the database file, so each case starts from a
        // new one.
        fs::remove(content.saveDbPath());
        ASSERT_TRUE(DataBase::init());
        fillSlot(0, "new");
        fillSlot(5, "old");
        makePictures(0, "1700000009", {{"shot.png", "new"}});
        makePictures(5, "1700000000", {{"shot.png", "old"}});
        // Must come after the slots are filled, because the trigger would also refuse filling slot
        // 5. The snapshots follow it, so they describe the state just before the copy.
        exec(c.sabotage);
        const auto rows = slotRows(5);
        const auto files = pictures(5);
        ASSERT_FALSE(rows.empty());

        pf::Log::clear();
        EXPECT_FALSE(DataBase::copyData(0, 5));
        EXPECT_EQ(pf::Log::lines().size(), 1u);
        EXPECT_EQ(slotRows(5), rows);
        EXPECT_EQ(pictures(5), files);
        EXPECT_FALSE(DataBase::isOpen);
    }
}

TEST_F(SaveSlotsTest, CopyKeepsTheColumnsOfATableMadeByAnOlderVersion) {
    // Here game_no is the third column and is followed by one whose name contains a space. The
    // copy therefore has to find the slot column by name and quote identifiers: village|1|0|kept
    // becomes village|1|4|kept.
    exec("DROP TABLE table_warp;"
         "CREATE TABLE table_warp (map_name TEXT, is_nearest INTEGER, game_no INTEGER, \"old note\" TEXT, "
         "PRIMARY KEY (map_name, game_no));"
         "INSERT INTO table_warp VALUES ('village', 1, 0, 'kept');");
    // Running createDb over the existing table must leave its layout and row alone, or 'kept'
    // would be lost before the copy.
    EXPECT_TRUE(DataBase::createDb());
    EXPECT_TRUE(DataBase::copyData(0, 4));
    EXPECT_EQ(query("SELECT * FROM table_warp WHERE game_no = 4"), std::vector<std::string>{"village|1|4|kept"});
}

TEST_F(SaveSlotsTest, RemoveDataDeletesTheSlotsRowsAndOptionallyItsPictures) {
    for (const bool withPictures : {true, false}) {
        SCOPED_TRACE(withPictures ? "with pictures" : "keeping pictures");
        fillSlot(-1, "automatic");
        fillSlot(1, "kept");
        fillSharedTables();
        makePictures(-1, "1700000000", {{"a.png", "a"}});
        const auto kept = slotRows(1);
        const auto shared = sharedRows();

        // The one-argument call checks that pictures are deleted by default; passing false keeps
        // them.
        EXPECT_TRUE(withPictures ? DataBase::removeData(-1) : DataBase::removeData(-1, false));
        EXPECT_TRUE(slotRows(-1).empty());
        EXPECT_EQ(slotRows(1), kept);
        EXPECT_EQ(sharedRows(), shared);
        EXPECT_EQ(pictures(-1).has_value(), !withPictures);

        // Clears what this pass left in slot 1 and the shared tables, so the second pass can
        // insert the same rows again.
        DataBase::removeData(1);
        exec("DELETE FROM table_achievement; DELETE FROM table_global_flag; DELETE FROM table_global_variable;");
    }
    EXPECT_TRUE(DataBase::removeData(9));  // an empty slot is nothing to remove
    EXPECT_TRUE(pf::Log::lines().empty());
}

TEST_F(SaveSlotsTest, FailedRemoveKeepsRowsAndPictures) {
    fillSlot(2, "two");
    makePictures(2, "1700000000", {{"a.png", "a"}});
    // Without a WHEN clause this refuses deletion of any row in table_quest, whichever slot it
    // belongs to. Pictures must survive too, so they may not be deleted for good before the row
    // deletion has succeeded.
    exec("CREATE TRIGGER refuse BEFORE DELETE ON table_quest BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    const auto rows = slotRows(2);
    const auto files = pictures(2);
    EXPECT_FALSE(DataBase::removeData(2));
    EXPECT_EQ(slotRows(2), rows);
    EXPECT_EQ(pictures(2), files);
    EXPECT_EQ(pf::Log::lines().size(), 1u);
}

TEST_F(SaveSlotsTest, SaveAndLoadCopyBetweenTheWorkingSlotAndANumberedSlot) {
    fillSlot(0, "first");
    const auto first = slotRows(0);
    EXPECT_TRUE(DataBase::saveData(2));
    EXPECT_EQ(slotRows(2), first);

    // Empties slot 0 so that it holds only "second" before loading. Getting "first" back then
    // shows that the rows came from slot 2.
    DataBase::removeData(0);
    fillSlot(0, "second");
    EXPECT_TRUE(DataBase::loadData(2));
    EXPECT_EQ(slotRows(0), first);
}
