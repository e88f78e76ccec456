/*
 * Runs one script row on a newly built field and answers questions about it from the driver's
 * records and the harness's trace. `run` must come first, because the queries dereference the
 * harness it creates and measure time from the start it stores.
 */
#include "tests/support/RowFixture.h"

#include <algorithm>

#include "platform/core/Director.h"

namespace testenv {

namespace {

constexpr const char* kPlayed = "effect played ";

}  // namespace

Dungeon* RowFixture::run(const std::vector<std::string>& lines, const std::function<void(ScriptHarness&)>& prepare) {
    // Destroys the old harness before building the next; the assignment alone would construct the
    // second while the first still lives.
    harness.reset();
    harness = std::make_unique<ScriptHarness>();
    for (const char* sound : {"SYSTEM/sound/decision.mp3", "SYSTEM/sound/cancel.mp3"})
        harness->fixture().copySampleFile(sound);
    harness->addRow(kRow, lines, 3, 3);
    if (prepare) prepare(*harness);
    field = harness->enter();
    if (!field) return nullptr;
    // Records are cleared and the time is taken before the start, so effects played by the row's
    // first line are kept.
    harness->fixture().driver().clearRecords();
    startMicros_ = pf::Director::instance().elapsedMicros();
    harness->start(kRow);
    return field;
}

std::vector<std::string> RowFixture::effectsPlayed() const {
    std::vector<std::string> files;
    for (const std::string& event : harness->fixture().driver().soundEvents()) {
        // Matches only at the beginning of the event: "effect played a.ogg" yields "a.ogg".
        if (event.rfind(kPlayed, 0) == 0) files.push_back(event.substr(std::string(kPlayed).size()));
    }
    return files;
}

bool RowFixture::played(const std::string& file) const {
    const std::vector<std::string> files = effectsPlayed();
    return std::find(files.begin(), files.end(), file) != files.end();
}

double RowFixture::secondsSinceStart() const {
    return double(pf::Director::instance().elapsedMicros() - startMicros_) / 1e6;
}

int RowFixture::ranCount(const std::string& line) const {
    const std::vector<std::string> lines = harness->lines();
    return int(std::count(lines.begin(), lines.end(), line));
}

}  // namespace testenv
