// The run step, the stepper that keeps steps from nesting and the end of a script.
//
// A handler that finishes at once asks for the next step before it returns. Were that step run
// there and then, every immediate line would add its frames to the stack, and a loop of them
// closed by a jump back would never unwind. So the first step asked for while none is in
// progress becomes the stepper: steps asked for while it dispatches a line are only recorded,
// and it carries them out one after the other once the handler has returned.
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/services/Log.h"

namespace {

void setTerrainFollowing(const std::vector<CEvent*>& events, bool follow) {
    for (CEvent* event : events) event->terrainData.isFollowTerrain = follow;
}

}  // namespace

bool Dungeon::isListPassRunning() const {
    return isTimerRunning || isCallBackRunning || isAsyncRunning || isTerrainEventRunning;
}

void Dungeon::runEvent() {
    if (isListPassRunning()) return;
    requestStep(PendingStep::RUN);
}

void Dungeon::requestStep(PendingStep step) {
    if (stepDepth > 0) {
        pendingStep = step;
        return;
    }
    driveSteps(step);
}

void Dungeon::driveSteps(PendingStep first) {
    const int64_t frame = pf::Director::instance().elapsedMicros();
    if (frame != linesFrameMicros) {
        linesFrameMicros = frame;
        linesInFrame = 0;
    }
    pendingStep = first;
    for (; pendingStep != PendingStep::NONE; ++linesInFrame) {
        const PendingStep step = pendingStep;
        pendingStep = PendingStep::NONE;
        if (linesInFrame >= kScriptLinesPerFrame) {
            pf::Log::write("script row %d ran %d lines in one frame without waiting; going on at the next frame",
                           currentEventNo, kScriptLinesPerFrame);
            runAction(pf::act::callback([this, step, generation = waitGeneration] {
                if (generation == waitGeneration) driveSteps(step);
            }));
            return;
        }
        ++stepDepth;
        if (step == PendingStep::RUN) {
            runStepOnce();
        } else {
            runEventNextTask();
        }
        --stepDepth;
    }
}

void Dungeon::runStepOnce() {
    if (isListPassRunning()) return;
    // A jump or a new start abandons a running batch; lines queued for a later run stay.
    if (isTaskMode) runEventEndTask();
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

void Dungeon::endEvent() {
    // 1. Not running; taps are taken again.
    isEventRunning = false;
    isTouchLocked = false;
    // 2. A list's jump hands the cursor back to the event that was current before it.
    if (returnEvent) {
        setCurrentEvent(returnEvent);
        returnEvent = nullptr;
    }
    // 3. No task batch outlives its script.
    runEventEndTask();
    // 4. The styles the script set; the saved copies stay.
    messageSet.reset();
    backLogSet.reset();
    telopSet.reset();
    // 5. and 6. The script's text windows: message, telop, choices, jump button, text input.
    popDownJumpButtonWindow();
    // A talk left open would swallow every tap on the field.
    removeTalkWindow();
    // 7. and 8. The bands uncovered.
    setEnableMenuWindow();
    visibleMapDisplay();
    // 9. Terrain effects back on.
    isTerrainSuspended = false;
    setTerrainFollowing(events, true);
    // A wait of this script that ends later must not move the next one.
    ++waitGeneration;
}

void Dungeon::addEventLog(const std::string&, const std::string&) {}
