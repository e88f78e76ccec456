// A field for tests of immediate script commands: row 5 runs the line under test and then holds
// at a waiting line. Lines are read from the content database at every fetch, so each case only
// rewrites the row's first line and the field is built once per test.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/DataBase.h"
#include "data/GameRecords.h"
#include "tests/support/ContentFixture.h"
#include "tests/support/ScriptHarness.h"

class Dungeon;

namespace testenv {

struct Played {
    static constexpr int kRow = 5;

    // Entered at once unless the test adds content first.
    explicit Played(bool enterNow = true) {
        h.addRow(kRow, {"", "#wait"});
        if (enterNow) field = h.enter();
    }
    // Runs the line as the row's first; true when the script went on to the waiting line in the
    // same call.
    bool run(const std::string& line) {
        ContentFixture::execOn(h.fixture().content().workingDbPath(),
                               "UPDATE table_event SET event1 = " + sqlText(line) + " WHERE no = 5");
        // Written from outside, the line would be read from the next frame on; it runs in this one.
        DataBase::dropConnections();
        return start();
    }
    // Starts the row again as it stands.
    bool start() {
        h.clearTrace();
        h.start(kRow);
        return !h.trace().empty() && h.trace().back().text == "#wait";
    }
    STRUCT_CURRENT_GAME_SET& game() { return h.fixture().game(); }
    // The variable's text as stored, placeholders unexpanded; nothing when it does not exist.
    std::optional<std::string> variable(const std::string& name) {
        for (const STRUCT_VARIABLE& v : game().variables)
            if (v.variable_name == name) return v.variable_value;
        return std::nullopt;
    }
    void setVariable(const std::string& name, const std::string& value) { game().variables.push_back({name, value}); }
    std::vector<std::string> saveRows(const std::string& sql) {
        return ContentFixture::queryRows(h.fixture().content().saveDbPath(), sql);
    }
    void clearFlags() {
        ContentFixture::execOn(h.fixture().content().saveDbPath(), "DELETE FROM table_flag; DELETE FROM table_global_flag");
    }

    ScriptHarness h;
    Dungeon* field = nullptr;
};

}  // namespace testenv
