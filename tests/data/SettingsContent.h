// A content database whose `table_set` holds the rows a test gives, read by the settings step.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/DataBase.h"
#include "data/GC.h"
#include "platform/services/Log.h"
#include "tests/support/ContentFixture.h"

namespace testenv {

using SettingRows = std::vector<std::pair<std::string, std::string>>;

// One INSERT for the rows, values quoted for SQL.
inline std::string settingRowsSql(const SettingRows& rows) {
    auto quoted = [](const std::string& text) {
        std::string sql = "'";
        for (const char c : text) sql += c == '\'' ? std::string("''") : std::string(1, c);
        return sql + "'";
    };
    std::string sql;
    for (const auto& [name, value] : rows) {
        sql += "INSERT INTO table_set (name, value) VALUES (" + quoted(name) + ", " + quoted(value) + ");";
    }
    return sql;
}

class SettingsContent {
public:
    SettingsContent() {
        pf::Log::setEcho(false);
        DataBase::init();
    }
    ~SettingsContent() { pf::Log::setEcho(true); }

    // Replaces the rows of table_set (by `rows` or raw SQL) and runs the settings step. The rows
    // go straight into the working copy, as a content update would leave them there.
    void configure(const SettingRows& rows) { configureSql(settingRowsSql(rows)); }
    void configureSql(const std::string& sql) {
        ContentFixture::execOn(content.workingDbPath(),
                               "BEGIN; DELETE FROM table_set; " + sql + " COMMIT;");
        pf::Log::clear();
        GC::initConfig();
    }

    ContentFixture content;
};

}  // namespace testenv
