// Flags, cross-game flags, warp destinations and achievements: state that lives only in the
// player database and is written there at once.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/Flags.h"
#include "text/TagString.h"

namespace {

// Runs `statements` between BEGIN and COMMIT. They stop at their first failure, and what they
// did before it is committed all the same.
void inTransaction(const std::function<void(sqlite3* db)>& statements) {
    DataBase::withConnection([&](sqlite3* db) {
        DataBase::execSql(db, "BEGIN TRANSACTION;");
        statements(db);
        DataBase::execSql(db, "COMMIT;");
    });
}

// The LIKE pattern of a flag name that holds "*"; an empty text for a plain name.
std::string likePattern(const std::string& name) {
    if (name.find('*') == std::string::npos) return "";
    std::string pattern = name;
    CF::replaceStr(pattern, "*", "%");
    return pattern;
}

// The SQL of one flag table: a pattern updates the flags it matches, a plain name inserts or
// replaces its row. Both take the name or pattern as ?1 and the value as ?2.
struct FlagTable {
    const char* updateMatching;
    const char* insertOrReplace;
};

constexpr FlagTable kSlotFlags{
    "UPDATE save.table_flag SET flag_value = ?2 WHERE game_no = 0 AND flag_name LIKE ?1",
    "INSERT OR REPLACE INTO save.table_flag (flag_name, flag_value, game_no) VALUES (?1, ?2, 0)",
};

constexpr FlagTable kGlobalFlags{
    "UPDATE save.table_global_flag SET flag_value = ?2 WHERE flag_name LIKE ?1",
    "INSERT OR REPLACE INTO save.table_global_flag (flag_name, flag_value) VALUES (?1, ?2)",
};

void writeFlags(const FlagTable& table, const std::vector<std::string>& names,
                const std::vector<std::string>& values) {
    if (names.empty() || names.size() != values.size()) return;
    inTransaction([&](sqlite3* db) {
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string pattern = likePattern(names[i]);
            const bool written =
                pattern.empty() ? DataBase::execSql(db, table.insertOrReplace, {names[i], values[i]})
                                : DataBase::execSql(db, table.updateMatching, {pattern, values[i]});
            if (!written) return;
        }
    });
}

std::vector<std::string> lines(const std::string& text) { return CF::toVectorString(text, "\n"); }

// The text of the first column of the first row; "" without a row or for NULL.
std::string readText(sqlite3* db, const std::string& sql, std::initializer_list<DataBase::SqlValue> values) {
    std::string text;
    sqlite3_stmt* statement = nullptr;
    if (DataBase::runSql(db, &statement, sql) && DataBase::bindValues(statement, values) &&
        sqlite3_step(statement) == SQLITE_ROW) {
        if (const unsigned char* value = sqlite3_column_text(statement, 0)) {
            text = reinterpret_cast<const char*>(value);
        }
    }
    DataBase::resetStmt(&statement);
    return text;
}

// What the player database knows of one achievement.
enum class AchievementState { Unknown, NotObtained, Obtained };

AchievementState readAchievementState(sqlite3* db, int no) {
    AchievementState state = AchievementState::Unknown;
    sqlite3_stmt* statement = nullptr;
    if (DataBase::runSql(db, &statement, "SELECT no, is_get FROM save.table_achievement WHERE no = ?1") &&
        DataBase::bindValues(statement, {no}) && sqlite3_step(statement) == SQLITE_ROW &&
        sqlite3_column_int64(statement, 0) != 0) {
        // A NULL `is_get` reads as 0.
        state = sqlite3_column_int64(statement, 1) != 0 ? AchievementState::Obtained
                                                        : AchievementState::NotObtained;
    }
    DataBase::resetStmt(&statement);
    return state;
}

// Gives every achievement of the content that has no row in the player database yet an empty
// row of its own.
void addMissingAchievementRows(sqlite3* db) {
    DataBase::execSql(db,
                      "INSERT INTO save.table_achievement (no) SELECT no FROM main.table_achievement "
                      "WHERE no NOT IN (SELECT no FROM save.table_achievement)");
}

}  // namespace

// ---- flags ----

void CF::setFlag(const std::string& names, const std::string& values) { setFlags(lines(names), lines(values)); }

void CF::setFlags(const std::vector<std::string>& names, const std::vector<std::string>& values) {
    writeFlags(kSlotFlags, names, values);
}

std::string CF::getFlag(const std::string& name) {
    std::string value;
    DataBase::withConnection([&](sqlite3* db) {
        value = readText(db, "SELECT flag_value FROM save.table_flag WHERE game_no = 0 AND flag_name = ?1",
                         {name});
    });
    return value;
}

void CF::setGlobalFlag(const std::string& names, const std::string& values) {
    setGlobalFlags(lines(names), lines(values));
}

void CF::setGlobalFlags(const std::vector<std::string>& names, const std::vector<std::string>& values) {
    writeFlags(kGlobalFlags, names, values);
}

// ---- warp destinations ----

void CF::setEntryWarp(const std::string& mapName) {
    DataBase::withConnection([&](sqlite3* db) {
        DataBase::execSql(db,
                          "INSERT OR IGNORE INTO save.table_warp (map_name, is_nearest, game_no) "
                          "VALUES (?1, 0, 0)",
                          {mapName});
    });
}

void CF::setDeleteWarp(const std::string& mapName) {
    DataBase::withConnection([&](sqlite3* db) {
        DataBase::execSql(db, "DELETE FROM save.table_warp WHERE game_no = 0 AND map_name = ?1", {mapName});
    });
}

void CF::setNearestFacility(const std::string& mapName) {
    inTransaction([&](sqlite3* db) {
        if (!DataBase::execSql(db, "UPDATE save.table_warp SET is_nearest = 0 WHERE game_no = 0")) return;
        DataBase::execSql(db,
                          "INSERT OR REPLACE INTO save.table_warp (map_name, is_nearest, game_no) "
                          "VALUES (?1, 1, 0)",
                          {mapName});
    });
}

// ---- achievements ----

bool CF::isAlreadyAchievement(int no) {
    bool obtained = false;
    DataBase::withConnection([&](sqlite3* db) {
        const AchievementState state = readAchievementState(db, no);
        if (state == AchievementState::Unknown) addMissingAchievementRows(db);
        obtained = state == AchievementState::Obtained;
    });
    return obtained;
}

bool CF::setAchievement(int no) {
    if (isAlreadyAchievement(no)) return false;
    bool recorded = false;
    DataBase::withConnection([&](sqlite3* db) {
        // Only an achievement of the content that was not obtained yet counts as newly obtained.
        recorded = DataBase::execSql(db,
                                     "UPDATE save.table_achievement SET is_get = 1, is_hint = 1 "
                                     "WHERE no = ?1 AND COALESCE(is_get, 0) = 0 "
                                     "AND no IN (SELECT no FROM main.table_achievement)",
                                     {no}) &&
                   sqlite3_changes(db) > 0;
    });
    return recorded;
}

bool CF::setAchievementHint(int no) {
    isAlreadyAchievement(no);
    DataBase::withConnection([&](sqlite3* db) {
        DataBase::execSql(db, "UPDATE save.table_achievement SET is_hint = 1 WHERE no = ?1", {no});
    });
    return true;
}

void CF::setDeleteAchievement(int no) {
    DataBase::withConnection([&](sqlite3* db) {
        DataBase::execSql(db, "UPDATE save.table_achievement SET is_get = 0, is_hint = 0 WHERE no = ?1", {no});
    });
}

std::string CF::getAchievement(int no) {
    std::string name;
    DataBase::withConnection([&](sqlite3* db) {
        name = readText(db, "SELECT name FROM main.table_achievement WHERE no = ?1", {no});
    });
    return name;
}
