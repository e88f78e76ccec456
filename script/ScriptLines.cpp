// Script lines: the fetch of one line from the content database and the line dispatcher.
#include <sqlite3.h>

#include <array>
#include <string>

#include "data/DataBase.h"
#include "field/Dungeon.h"
#include "platform/core/Node.h"
#include "platform/services/Log.h"
#include "script/KeywordTable.h"

namespace {

constexpr int kScriptLines = 30;  // columns event1 .. event30

// A new page and a choice keep the message window; every other line closes it.
bool keepsMessageWindow(const script::KeywordRow* row) {
    static const script::KeywordRow* const message = script::findKeyword("#メッセージ:");
    static const script::KeywordRow* const choice = script::findKeyword("#選択肢:");
    return row && (row == message || row == choice);
}

}  // namespace

std::string Dungeon::getEventText(int eventNo, int line) const {
    // Checked here, as the column name is built from it.
    if (line < 0 || line >= kScriptLines) return "";
    static const std::array<std::string, kScriptLines> selects = [] {
        std::array<std::string, kScriptLines> texts;
        for (int column = 0; column < kScriptLines; ++column)
            texts[size_t(column)] = "SELECT event" + std::to_string(column + 1) + " FROM main.table_event WHERE no = ?1";
        return texts;
    }();
    std::string text;
    sqlite3* db = nullptr;
    if (!DataBase::openContentDb(&db)) return text;
    sqlite3_stmt* statement = nullptr;
    if (DataBase::runSql(db, &statement, selects[size_t(line)]) &&
        sqlite3_bind_int(statement, 1, eventNo) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            if (sqlite3_column_type(statement, 0) == SQLITE_NULL) continue;
            const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            text.assign(value ? value : "", size_t(sqlite3_column_bytes(statement, 0)));
        }
    }
    DataBase::closeDb(db, &statement);
    return text;
}

bool Dungeon::runEvent(const std::string& line) {
    const script::KeywordRow* row = script::findKeyword(line);
    if (hudLayer && !keepsMessageWindow(row)) hudLayer->removeChildByTag(TAG_MESSAGE_WINDOW);
    const bool observerTakes = scriptHooks.runLine && scriptHooks.runLine(*this, line);
    if (!row) return observerTakes;
    (this->*row->handler)(line);
    return true;
}

