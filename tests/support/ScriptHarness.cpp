/*
 * Runs script rows on a plain map and records the lines that the field hands to the script hook.
 * Rows are added first; `enter` then installs the hook, builds the field and runs it past its
 * start delay, and `start` sets a row's event and runs it. `play` does all of this in one call.
 * `lines`, `ran` and `updatesUntil` read the trace that the hook fills.
 */
#include "tests/support/ScriptHarness.h"

#include <algorithm>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/core/Director.h"
#include "script/KeywordTable.h"

namespace testenv {

namespace {

// Marks the current stack position. The hook subtracts it from the base taken in `enter`, so where
// the stack grows downwards a deeper call gives a larger number.
std::intptr_t stackAddress() {
    return reinterpret_cast<std::intptr_t>(__builtin_frame_address(0));
}

}  // namespace

ScriptHarness::ScriptHarness() {
    fixture_.addPlainMap();
    fixture_.writeImage("npc.png", 32, 32);
}

void ScriptHarness::addRow(int no, const std::vector<std::string>& lines, int x, int y) {
    EventRow row;
    row.no = no, row.posX = x, row.posY = y, row.lines = lines;
    fixture_.addEvent(row);
}

void ScriptHarness::addCommonRow(int no, const std::vector<std::string>& lines) {
    EventRow row;
    row.no = no, row.mapName = "common", row.lines = lines;
    fixture_.addEvent(row);
}

Dungeon* ScriptHarness::enter() {
    // Set after the fixture's own reset of the hooks, which enter does not repeat.
    Dungeon::scriptHooks.runLine = [this](Dungeon& field, const std::string& line) {
        // Counts on after the trace is full, so a script that loops is still measured while the
        // trace stops growing.
        ++tracedCount;
        if (trace_.size() < traceLimit) {
            const script::KeywordRow* row = script::findKeyword(line);
            const double time = double(pf::Director::instance().elapsedMicros() - enteredMicros_) / 1e6;
            trace_.push_back({field.currentEventNo, field.currentLine, row ? std::string(row->keyword) : "",
                              field.getStepDepth(), stackBase_ - stackAddress(), time, line});
        }
        // Only a line that begins with `waitMark` returns true; the others are recorded and return
        // false.
        return line.rfind(waitMark, 0) == 0;
    };
    // Both bases are set before the scene is built, as the hook needs them for a line that runs
    // during entry.
    stackBase_ = stackAddress();
    enteredMicros_ = pf::Director::instance().elapsedMicros();
    Dungeon* field = fixture_.enter();
    if (field) fixture_.runPastStartDelay();
    return field;
}

CEvent* ScriptHarness::event(int no) const { return field() ? field()->getEvent(no) : nullptr; }

// Call it only after `enter` has returned a field, which is used here without a null check.
void ScriptHarness::start(int no) {
    field()->setCurrentEvent(event(no));
    field()->currentEventNo = no;
    field()->runEvent();
}

Dungeon* ScriptHarness::play(int no, const std::vector<std::string>& lines, int x, int y) {
    addRow(no, lines, x, y);
    if (!enter()) return nullptr;
    start(no);
    return field();
}

void ScriptHarness::advance(double seconds) { pf::Director::instance().advance(seconds); }

bool ScriptHarness::tap(const pf::Vec2& point) { return fixture_.driver().tap(point); }

bool ScriptHarness::tapNode(int tag) {
    const pf::Node* node = field() ? field()->getChildByTag(tag) : nullptr;
    if (!node) return false;
    // Half the size is the centre in the node's own coordinates: a 40 x 20 node is tapped at (20,
    // 10), converted to world space.
    const pf::Size size = node->getContentSize();
    return tap(node->convertToWorldSpace({size.width / 2, size.height / 2}));
}

std::vector<std::string> ScriptHarness::lines() const {
    std::vector<std::string> texts;
    for (const TracedLine& line : trace_) texts.push_back(line.text);
    return texts;
}

bool ScriptHarness::ran(const std::string& text) const {
    return std::any_of(trace_.begin(), trace_.end(), [&](const TracedLine& line) { return line.text == text; });
}

// Looks before each step, so a line that has already run gives 0. With a limit of 3 it looks after
// 0, 1, 2 and 3 updates, then gives -1. A line that came after the trace was full is not found.
int ScriptHarness::updatesUntil(const std::string& text, int limit) {
    for (int updates = 0; updates <= limit; ++updates) {
        if (ran(text)) return updates;
        fixture_.step();
    }
    return -1;
}

}  // namespace testenv
