// Who strings and jump targets: the events a command acts on and where a jump goes on.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "text/TagString.h"

namespace {

// The whole number a text starts with, widened so that its negation and a step of one stay exact.
std::int64_t wholeNumber(const std::string& text) { return CF::toInt(text); }

int clampToInt(std::int64_t value) {
    return int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

CEvent* Dungeon::getEventFromWhoStr(const std::string& who, CEvent* defaultEvent) const {
    if (who.empty()) return defaultEvent;
    if (who == "PLAYER") return player;
    const std::int64_t number = wholeNumber(who);
    if (number >= 0) return getEvent(int(number));
    const std::uint64_t member = std::uint64_t(-number);
    return member < partyEvents.size() ? partyEvents[member] : defaultEvent;
}

std::vector<CEvent*> Dungeon::getEventsFromWhoStr(const std::string& who, CEvent* defaultEvent) const {
    if (who == "PARTY") return partyEvents;
    if (who.empty()) return defaultEvent ? std::vector<CEvent*>{defaultEvent} : std::vector<CEvent*>{};
    const std::int64_t number = wholeNumber(who);
    // Out of the party's range a list names nobody, where a single target falls back.
    if (who != "PLAYER" && number < 0 && std::uint64_t(-number) >= partyEvents.size()) return {};
    CEvent* target = getEventFromWhoStr(who, nullptr);
    return target ? std::vector<CEvent*>{target} : std::vector<CEvent*>{};
}

int Dungeon::setCurrentEventFromWhoStr(std::string who, std::string line) {
    if (scriptHooks.targetChanged) scriptHooks.targetChanged(*this, who, line);
    int lineIndex = clampToInt(std::max<std::int64_t>(wholeNumber(line) - 1, 0));
    if (who.empty()) {
        currentLine = lineIndex;
        return currentEventNo;
    }
    const int runningRow = currentEventNo;
    int row = 0;
    if (who == "RETURN") {
        // A common script runs on behalf of the current event: go back to the event's own row.
        const bool inCommonScript = currentEvent && currentEvent->eventNo != runningRow;
        row = inCommonScript ? currentEvent->eventNo : runningRow;
        if (inCommonScript && line.empty()) lineIndex = clampToInt(std::int64_t(currentEvent->returnLine) + 1);
    } else if (who == "NEXT") {
        row = clampToInt(std::int64_t(runningRow) + 1);
    } else if (who == "PREV") {
        row = clampToInt(std::int64_t(runningRow) - 1);
    } else {
        row = clampToInt(wholeNumber(who));
    }
    if (CEvent* target = getEvent(row)) {
        currentEvent = target;
    } else if (currentEvent && currentEvent->eventNo == runningRow) {
        // Leaving the event's own row for a common one: "RETURN" comes back after this line.
        currentEvent->returnLine = currentLine;
    }
    currentEventNo = row;
    currentLine = lineIndex;
    return row;
}
