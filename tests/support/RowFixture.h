// A fresh field for every run of a script, for tables of cases: row 5 holds the test's lines on
// tile (3, 3), the interface sounds "decision" and "cancel" exist, and what the engine recorded
// is cleared just before the row starts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScriptHarness.h"

namespace testenv {

class RowFixture : public ::testing::Test {
protected:
    static constexpr int kRow = 5;

    // Builds the field, `prepare` adding content (rows, files, the running game) first, and
    // starts row 5.
    Dungeon* run(const std::vector<std::string>& lines, const std::function<void(ScriptHarness&)>& prepare = {});
    // The files of the sound effects played since the row started, in order.
    std::vector<std::string> effectsPlayed() const;
    bool played(const std::string& file) const;
    // How often the dispatcher was offered the line.
    int ranCount(const std::string& line) const;
    // Virtual seconds since the row started.
    double secondsSinceStart() const;

    std::unique_ptr<ScriptHarness> harness;
    Dungeon* field = nullptr;

private:
    std::int64_t startMicros_ = 0;
};

}  // namespace testenv
