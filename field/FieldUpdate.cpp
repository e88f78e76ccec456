// The field's 0.01-second update and its touch handler.
#include <algorithm>

#include "data/GC.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/input/Touch.h"
#include "platform/tiled/TiledMap.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"

void Dungeon::tick(float dt) {
    // Messages and windows stay upright and full size while screen effects zoom or turn the field.
    if (getScale() != 0) hudLayer->setScale(1 / getScale());
    hudLayer->setRotation(-getRotation());
    updateBadges();
    if (isTimerRunning || getChildByTag(TAG_MODAL_WINDOW)) return;

    tickTrackingMask();
    if (isWaitingMove) tickMoveEvent();
    stepClock += dt;
    const bool clockWrapped = stepClock > stepClockPeriod;
    if (clockWrapped) stepClock = 0;
    tickStepAnimation(dt, clockWrapped);
    // During a script nothing walks but the walkers of a move command (above).
    if (isEventRunning) return;

    tickIdleActions(dt);
    tickMoveEvent();
    if (isEventRunning || isScrolling) return;
    // Timers fire only while the player stands exactly on its tile, not between two tiles.
    if (player && player->getPosition() == convertEventPosition(getMapPositionFromTilePos(tileOf(*player))))
        progressTimer();
}

void Dungeon::tickStepAnimation(float dt, bool clockWrapped) {
    for (CEvent* event : events) {
        if (!event || !event->isVisible() || !event->isStepEnabled) continue;
        event->stepTimer += dt;
        // Events at the default interval also step together on the shared clock.
        const bool isDue = event->stepTimer > event->stepInterval ||
                           (clockWrapped && event->stepInterval == GC::DEFAULT_STEP_INTERVAL);
        if (!isDue) continue;
        event->stepTimer = 0;
        bool steps = true;
        if (isEventRunning) {
            if (isWaitingMove && event->moveData.isStepOnlyWhenMoving) {
                steps = std::find(movingEvents.begin(), movingEvents.end(), event) != movingEvents.end();
            } else {
                steps = event->isStepInEvent;
            }
        }
        if (steps) event->actionStep();
    }
}

void Dungeon::tickIdleActions(float dt) {
    for (size_t i = 0; i < actionEvents.size();) {
        CEvent* event = actionEvents[i];
        if (event && event->getNeedEventNo() >= 0) event->setNeedCEvent(getEvent(event->getNeedEventNo()));
        if (!event || event->actions(dt)) {
            ++i;
        } else {
            actionEvents.erase(actionEvents.begin() + std::ptrdiff_t(i));
        }
    }
}

void Dungeon::tickTrackingMask() {
    // A hole carries its anchor in its looks: blue set = follow the event numbered by its tag;
    // otherwise red and green are the tile it stays on.
    for (pf::Node* hole : masks) {
        if (!hole) continue;
        const pf::Color3B& color = hole->getColor();
        if (color.b == 0) {
            setMaskPosition(hole, tileCentre(color.r, color.g));
        } else if (const CEvent* event = getEvent(hole->getTag())) {
            setMaskPosition(hole, event->getPosition());
        }
    }
}

bool Dungeon::onTouchBegan(const pf::Touch& touch) {
    if (isTouchBlocked || isScrolling || isTouchLocked || getChildByTag(TAG_MODAL_WINDOW)) return false;
    const pf::Vec2 location = touch.getLocation();
    if (messageSet.isRunning) {
        answerMessageTap();
        return false;
    }
    if (telopSet.isTelopRunning) {
        if (!telopSet.isEffecting) nextTelop();
        return false;
    }
    if (isWaitingTap) {
        CF::playSystemEffect(sysfile::kBalloonNextSound);
        isWaitingTap = false;
        tiledMap->removeChildByTag(TAG_TAP_MARK);
        feedBackEvent();
        return false;
    }
    if (battleData.isRouletteOpen) {
        rouletteAcActionSelect();
        return false;
    }
    if (isEventRunning) return false;
    return answerWalkTap(location);
}

// A tap during typing shows the rest of the page; one after it turns the page.
void Dungeon::answerMessageTap() {
    if (!messageSet.isEffecting) {
        nextMessage();
        return;
    }
    if (messageSet.letters.empty()) return;
    messageSet.isSkipped = true;
    effectTextSkip();
}

// Taps outside the field or the map are taken and do nothing; a tap while the player walks is
// kept for its next tile.
bool Dungeon::answerWalkTap(const pf::Vec2& location) {
    for (const CEvent* member : partyEvents) {
        if (member->getActionByTag(ACTION_TAG_EVENT_JUMP)) return false;
    }
    const pf::Vec2 tile = getTilePosFromMapPosition(location - tiledMap->getPosition());
    if (!fieldRect.contains(location) || !isInsideMap(tile) || !player) return true;
    nextTouchTilePos = tile;
    if (!player->moveData.route.empty()) return true;
    haltWalkers();
    movingEvents.clear();
    searchNextTPosRoute(tile);
    nextTouchTilePos = {-1, -1};
    return true;
}

void Dungeon::onTouchMoved(const pf::Touch&) {}

void Dungeon::onTouchEnded(const pf::Touch&) {}

void Dungeon::onTouchCancelled(const pf::Touch&) {}
