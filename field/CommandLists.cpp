// Command lists the field runs by itself, outside the script cursor: the orders of timers that
// have run out, the numbered "event_" lists of the tiles under the player and the lines of the
// asynchronous events the player stands on. Each command goes straight to the line dispatcher;
// the guards can end a list early, and a jump whose conditions hold turns it into a script run.
//
// The commands may add timers and events while a list runs, so neither list is held by
// reference across a dispatch.
#include <algorithm>

#include "data/GameRecords.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/services/WallClock.h"
#include "platform/tiled/TiledMap.h"
#include "text/TagString.h"

namespace {

enum class ListStep { Next, EndList, StartedScript };

bool mentions(const std::string& text, const char* keyword) { return text.find(keyword) != std::string::npos; }

void removeTrailingLineBreaks(std::string& text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
}

// A running timer that has run out. A paused one waits, whatever its deadline says: its time
// stands still until the timer command resumes it.
bool isDue(const STRUCT_TIMER& timer, std::int64_t now) {
    return !timer.is_finished && timer.start_time != -1 && timer.pause_time == -1 && timer.start_time <= now;
}

// The timer command at `from` with the later pieces of its order, each on a line of its own
// with its "#": the orders of the timer that the command arms. The pieces lose their trailing
// line breaks, as the join puts one between them, so an order that a timer stores again (it
// registers itself anew) comes out of the next pass exactly as it went in.
std::string withLaterPieces(const std::vector<std::string>& pieces, size_t from) {
    std::string joined;
    for (size_t i = from; i < pieces.size(); ++i) {
        std::string piece = pieces[i];
        removeTrailingLineBreaks(piece);
        joined += (i == from ? "#" : "\n#") + piece;
    }
    return joined;
}

// One command of a list by the guard table.
ListStep runListCommand(Dungeon& field, const std::string& text, bool& runningFlag) {
    if (mentions(text, "#無効:")) {
        if (field.isIfsFromParameters(text)) return ListStep::EndList;
    } else if (mentions(text, "#有効:")) {
        if (!field.isIfsFromParameters(text)) return ListStep::EndList;
    } else if (mentions(text, "#ジャンプ:")) {
        if (field.isIfsFromParameters(text)) {
            field.startScriptFromList(text, runningFlag);
            return ListStep::StartedScript;
        }
    }
    field.runEvent(text);
    return ListStep::Next;
}

}  // namespace

void Dungeon::progressTimer() {
    // Timers that commands add during the pass wait for the next one.
    const size_t present = gameSet().timers.size();
    const std::int64_t now = pf::WallClock::now();
    for (size_t i = 0; i < present && i < gameSet().timers.size(); ++i) {
        STRUCT_TIMER& timer = gameSet().timers[i];
        if (!isDue(timer, now)) continue;
        const std::vector<std::string> pieces = CF::toVectorString(timer.order_text, "#");
        // Cleared and finished; dropped at the end of the pass.
        timer = STRUCT_TIMER{};
        timer.is_finished = true;
        isTimerRunning = true;
        for (size_t p = 0; p < pieces.size(); ++p) {
            const std::string text = "#" + pieces[p];
            // A piece holds one command, split off at its "#", so a timer command is no guard.
            if (mentions(text, "#タイマー:")) {
                runEvent(withLaterPieces(pieces, p));
                continue;
            }
            const ListStep step = runListCommand(*this, text, isTimerRunning);
            // After a jump the fired timers stay until a later pass.
            if (step == ListStep::StartedScript) return;
            if (step == ListStep::EndList) break;
        }
        isTimerRunning = false;
    }
    std::vector<STRUCT_TIMER>& timers = gameSet().timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(), [](const STRUCT_TIMER& t) { return t.is_finished; }),
                 timers.end());
}

void Dungeon::runTerrainEffectEvent() {
    if (isEventRunning || !player || !tiledMap) return;
    const int x = player->tilePos.x;
    const int y = player->tilePos.y;
    for (size_t layer = 0; layer < mapLayers.size(); ++layer) {
        const pf::TileProperties* found = tiledMap->getPropertiesForGid(mapLayers[layer]->getTileGidAt(x, y));
        if (!found) continue;
        // A copy: the commands may change the map while its lists run.
        const pf::TileProperties properties = *found;
        isTerrainEventRunning = true;
        for (int n = 1;; ++n) {
            const auto list = properties.find("event_" + std::to_string(n));
            if (list == properties.end()) break;
            for (const std::string& piece : CF::toVectorString(list->second, "#")) {
                std::string text = "#" + piece;
                CF::replaceStr(text, "$", "\n");
                removeTrailingLineBreaks(text);
                const ListStep step = runListCommand(*this, text, isTerrainEventRunning);
                if (step == ListStep::StartedScript) return;
                if (step == ListStep::EndList) break;
            }
            if (isEventRunning) break;
        }
        isTerrainEventRunning = false;
        if (isEventRunning) return;
    }
}

void Dungeon::runAsyncEvent() {
    if (isEventRunning || !player) return;
    // Commands may load events (which re-sorts `events`) or remove them: once the list has
    // changed, each event of the snapshot is looked for again before it is touched.
    const std::vector<CEvent*> present = events;
    bool isChanged = false;
    const auto isOnMap = [this, &isChanged](const CEvent* event) {
        return !isChanged || std::find(events.begin(), events.end(), event) != events.end();
    };
    for (CEvent* event : present) {
        if (!isOnMap(event) || event->startType != 6) continue;
        if (event->tilePos.x != player->tilePos.x || event->tilePos.y != player->tilePos.y) continue;
        isAsyncRunning = true;
        for (size_t i = 0; i < event->asyncLines.size(); ++i) {
            std::string& line = event->asyncLines[i];
            if (line.empty()) break;
            removeTrailingLineBreaks(line);
            const std::string text = line;
            const ListStep step = runListCommand(*this, text, isAsyncRunning);
            if (step == ListStep::StartedScript) return;
            isChanged = isChanged || events != present;
            // A command that removed the event ends its lines.
            if (step == ListStep::EndList || !isOnMap(event)) break;
        }
        isAsyncRunning = false;
        if (isEventRunning) return;
    }
}
