// Task batches: "#イベントタスク:" collects commands and then runs them one after another, each
// waiting as a script line would, before the script goes on after the line that ran them.
// While the batch runs, every continue step takes the next queued command.
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "text/TagString.h"

namespace {

const std::string kTask = "#イベントタスク:";

// The first text line of a command, for log lines.
std::string firstLineOf(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

void Dungeon::runEventTask(const std::string& line) {
    if (!currentEvent) {
        feedBackEvent();
        return;
    }
    const std::string mode = CF::getTagValue(line, kTask, "\n");
    if (mode == "上書き" || mode == "リセット") tasks.clear();
    if (mode == "上書き" || mode == "追加") {
        // The command starts at the line's second "#". Without one there is nothing to queue
        // (taking the rest of the line would queue this task line itself).
        const size_t command = line.find('#', line.find('#') + 1);
        if (command == std::string::npos) {
            pf::Log::line("task line without a command, nothing queued: " + firstLineOf(line));
        } else {
            tasks.push_back(line.substr(command));
        }
    } else if (mode == "実行") {
        isTaskMode = true;
        requestStep(PendingStep::BATCH);
        return;
    } else if (mode != "リセット") {
        pf::Log::line("unknown task mode, line skipped: " + firstLineOf(line));
    }
    feedBackEvent();
}

void Dungeon::runEventNextTask() {
    while (!tasks.empty()) {
        const std::string task = tasks.front();
        tasks.erase(tasks.begin());
        if (runEvent(task)) return;
        // A line no command takes would end a script; a batch skips it and goes on.
        pf::Log::line("queued task matches no command, skipped: " + firstLineOf(task));
    }
    // The batch is over: the script goes on after the line that ran it.
    isTaskMode = false;
    feedBackEvent();
}

void Dungeon::runEventEndTask() {
    isTaskMode = false;
    tasks.clear();
}
