// The continue step and the message functions the field calls. The message presentation comes
// with the executors; until then each message function offers its call to its hook in
// `Dungeon::scriptHooks` and does nothing else.
#include "field/Dungeon.h"

void Dungeon::feedBackEvent() {
    // A list stepped through by itself goes on with its own next piece.
    if (isTimerRunning || isTerrainEventRunning || isCallBackRunning || isAsyncRunning) return;
    if (isTaskMode) {
        runEventNextTask();
        return;
    }
    if (currentEvent) ++currentLine;
    runEvent();
}

void Dungeon::runNextFuncs() {
    if (scriptHooks.runNextFuncs) scriptHooks.runNextFuncs(*this);
}

void Dungeon::nextMessage() {
    if (scriptHooks.nextMessage) scriptHooks.nextMessage(*this);
}

void Dungeon::nextTelop() {
    if (scriptHooks.nextTelop) scriptHooks.nextTelop(*this);
}

void Dungeon::effectTextTick(float dt) {
    if (scriptHooks.effectTextTick) scriptHooks.effectTextTick(*this, dt);
}

void Dungeon::effectTextEnd() {
    if (scriptHooks.effectTextEnd) scriptHooks.effectTextEnd(*this);
}
