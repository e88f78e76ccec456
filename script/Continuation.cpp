// The continue step and the queue through which message and telop ends continue on a later
// frame.
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/tiled/TiledMap.h"

void Dungeon::feedBackEvent() {
    // A list stepped through by itself goes on with its own next piece.
    if (isListPassRunning()) return;
    if (isTaskMode) {
        requestStep(PendingStep::BATCH);
        return;
    }
    if (currentEvent) ++currentLine;
    requestStep(PendingStep::RUN);
}

void Dungeon::runNextEvent() { feedBackEvent(); }

void Dungeon::runNextFuncs() {
    // Waits cut short meanwhile (a jump button, the end of the script) leave the queue unrun.
    std::vector<pf::FiniteAction*> calls;
    for (std::function<void()>& call : nextFuncs) {
        calls.push_back(pf::act::callback([this, generation = waitGeneration, call = std::move(call)] {
            if (generation == waitGeneration) call();
        }));
    }
    nextFuncs.clear();
    if (!calls.empty()) runAction(pf::act::sequence(calls));
}

std::function<void()> Dungeon::continueAfterWait() {
    return [this, generation = waitGeneration] {
        if (generation == waitGeneration) feedBackEvent();
    };
}

void Dungeon::cancelWaits() {
    ++waitGeneration;
    for (CEvent* walker : movingEvents) walker->moveData.route.clear();
    movingEvents.clear();
    isWaitingMove = false;
    isWaitingTap = false;
    if (tiledMap) tiledMap->removeChildByTag(TAG_TAP_MARK);
}

void Dungeon::setEnableMenuWindow() { setMenuBlocker(false); }
