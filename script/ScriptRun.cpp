// The run step, the line dispatcher's entry, the end of a script and the task-batch step: the
// interpreter's entry points that the field calls. The keyword table comes with the interpreter;
// until then the dispatcher offers every line to `Dungeon::scriptHooks.runLine`.
#include "data/Condition.h"
#include "data/DataBase.h"
#include "data/RowReader.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "toolkit/text/TagString.h"

namespace {

constexpr int kScriptLines = 30;

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

void setTerrainFollowing(const std::vector<CEvent*>& events, bool follow) {
    for (CEvent* event : events) event->terrainData.isFollowTerrain = follow;
}

}  // namespace

void Dungeon::runEvent() {
    if (isTimerRunning || isCallBackRunning || isAsyncRunning || isTerrainEventRunning) return;
    isTaskMode = false;
    tasks.clear();
    if (!isTerrainSuspended) {
        isTerrainSuspended = true;
        setTerrainFollowing(events, false);
    }
    if (!currentEvent) {
        endEvent();
        return;
    }
    isEventRunning = true;
    setMenuBlocker(true);
    hiddenMapDisplay();
    if (!runEvent(getEventText(currentEventNo, currentLine))) endEvent();
}

bool Dungeon::runEvent(const std::string& line) {
    if (!startsWith(line, "#メッセージ:") && !startsWith(line, "#選択肢:") && hudLayer)
        hudLayer->removeChildByTag(TAG_MESSAGE_WINDOW);
    return scriptHooks.runLine && scriptHooks.runLine(*this, line);
}

std::string Dungeon::getEventText(int eventNo, int line) const {
    if (line < 0 || line >= kScriptLines) return "";
    std::string text;
    const std::string column = "event" + std::to_string(line + 1);
    DataBase::withConnection([&](sqlite3* db) {
        forEachRow(db, "SELECT " + column + " FROM main.table_event WHERE no = ?1", {std::int64_t{eventNo}},
                   [&](sqlite3_stmt* row) {
                       if (text.empty() && sqlite3_column_type(row, 0) == SQLITE_TEXT)
                           text.assign(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
                                       size_t(sqlite3_column_bytes(row, 0)));
                   });
    });
    return text;
}

bool Dungeon::isIfsFromParameters(const std::string& text) const {
    for (const std::string& line : CF::toVectorString(text, "\n")) {
        if (line.find("条件:") != std::string::npos && !CF::isIf(CF::getTagValue(line, "条件:", "\n"), player))
            return false;
    }
    return true;
}

void Dungeon::runEventNextTask() {
    while (!tasks.empty()) {
        const std::string task = tasks.front();
        tasks.erase(tasks.begin());
        // A queued line that no command takes is skipped, so the batch cannot stall on it.
        if (runEvent(task)) return;
    }
    isTaskMode = false;
    feedBackEvent();
}

void Dungeon::endEvent() {
    isEventRunning = false;
    isTouchLocked = false;
    if (returnEvent) {
        setCurrentEvent(returnEvent);
        returnEvent = nullptr;
    }
    isTaskMode = false;
    tasks.clear();
    messageSet.reset();
    backLogSet.reset();
    telopSet.reset();
    if (hudLayer) {
        for (int tag : {TAG_MESSAGE_WINDOW, TAG_TELOP_LAYER, TAG_CHOICE_WINDOW, TAG_JUMP_BUTTONS}) {
            while (pf::Node* window = hudLayer->getChildByTag(tag)) window->removeFromParent();
        }
    }
    setMenuBlocker(false);
    visibleMapDisplay();
    isTerrainSuspended = false;
    setTerrainFollowing(events, true);
}
