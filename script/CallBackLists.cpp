// Call-back lists: command texts run at once when something happens (a gacha draw's call-back),
// outside the script cursor. Each "#" piece is one command; while the list runs, the pieces'
// continue steps change nothing, so a command that waits does not hold the list.
//
// Guards and jumps that let the list go on are not dispatched: dispatching them would close an
// open message window for nothing.
#include "field/Dungeon.h"
#include "text/TagString.h"

namespace {

const std::string kDisabledGuard = "#無効:";
const std::string kEnabledGuard = "#有効:";
const std::string kJump = "#ジャンプ:";

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// A jump that names neither a line nor a row would start a run that goes nowhere.
bool namesJumpTarget(const std::string& jump) {
    return !CF::getTagValue(jump, kJump, "\n").empty() || !CF::getTagValue(jump, "誰:", "\n").empty();
}

}  // namespace

void Dungeon::runCallBackEvent(const std::string& text) {
    isCallBackRunning = true;
    for (const std::string& piece : CF::toVectorString(text, "#")) {
        std::string command = "#" + piece;
        while (!command.empty() && command.back() == '\n') command.pop_back();
        if (startsWith(command, kDisabledGuard)) {
            if (isIfsFromParameters(command)) break;
        } else if (startsWith(command, kEnabledGuard)) {
            if (!isIfsFromParameters(command)) break;
        } else if (startsWith(command, kJump)) {
            if (!namesJumpTarget(command) || !isIfsFromParameters(command)) continue;
            startScriptFromList(command, isCallBackRunning);
            return;
        } else {
            runEvent(command);
        }
    }
    isCallBackRunning = false;
}

void Dungeon::startScriptFromList(const std::string& jump, bool& passFlag) {
    passFlag = false;
    isEventRunning = true;
    returnEvent = currentEvent;
    if (!currentEvent) setCurrentEvent(player);
    runEvent(jump);
}
