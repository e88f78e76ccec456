// A field scene for script tests: `table_event` rows written by the test, a small plain map, the
// scene on the virtual clock, and a trace of every line the dispatcher is offered.
//
// Rows are added before `enter()`; a row's event stands on the map unless the row is common
// (`addCommonRow`, a row of another map). `start(no)` runs a row as a starter does; `advance`
// plays virtual time; `tap` and `tapNode` touch through the engine's touch dispatch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "tests/support/FieldFixture.h"

class CEvent;

namespace testenv {

// One dispatched line as the dispatcher's observer saw it.
struct TracedLine {
    int row = 0;        // `Dungeon::currentEventNo`
    int lineIndex = 0;  // `Dungeon::currentLine`
    std::string keyword;  // the matched keyword; "" when none matches
    int depth = 0;        // run steps nested at the dispatch (1 inside the stepper)
    std::intptr_t stackDepth = 0;  // bytes of stack below the harness's start, as a measure
    double time = 0;               // virtual seconds since the scene was entered
    std::string text;
};

class ScriptHarness {
public:
    ScriptHarness();

    // ---- content (before enter) ----
    // A map event standing at the tile with the script lines (event1, event2, ...).
    void addRow(int no, const std::vector<std::string>& lines, int x = 1, int y = 1);
    // A row with no event on this map: a common script.
    void addCommonRow(int no, const std::vector<std::string>& lines);
    FieldFixture& fixture() { return fixture_; }

    // ---- play ----
    // Builds the scene and runs it past its start delay; null when no scene was made.
    Dungeon* enter();
    Dungeon* field() const { return fixture_.field(); }
    CEvent* event(int no) const;
    // Sets the cursor at line 0 of the event's own row and runs the run step.
    void start(int no);
    // A map event on the tile running the lines: added, entered and started; null when no
    // scene was made.
    Dungeon* play(int no, const std::vector<std::string>& lines, int x = 1, int y = 1);
    void advance(double seconds);
    // A tap at a design point, through the engine's touch dispatch.
    bool tap(const pf::Vec2& point);
    // A tap at the centre of the field scene's child with the tag.
    bool tapNode(int tag);

    const std::vector<TracedLine>& trace() const { return trace_; }
    // The texts of the traced lines.
    std::vector<std::string> lines() const;
    // Whether a traced line has this text.
    bool ran(const std::string& text) const;
    // 0.01-second updates until a line of this text has been dispatched (0 when one has been
    // already); -1 past the limit.
    int updatesUntil(const std::string& text, int limit = 3000);
    void clearTrace() { trace_.clear(); }
    // A line beginning with this, which no command has, is taken and holds the script there, as
    // a command that waits does; any other line no keyword takes ends the script.
    std::string waitMark = "#wait";
    // Lines still recorded in full; later ones only count (long loops).
    size_t traceLimit = 1000;
    size_t tracedCount = 0;

private:
    FieldFixture fixture_;
    std::vector<TracedLine> trace_;
    std::intptr_t stackBase_ = 0;
    int64_t enteredMicros_ = 0;
};

}  // namespace testenv
