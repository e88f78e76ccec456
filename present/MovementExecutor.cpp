// One move of the move command: the mover, its goal and the kind of move (instant, a straight
// glide, or a walk over the route search), written into the mover's movement record. Nothing
// moves here: the field update walks the routes and continues the script once all have arrived.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "text/TagString.h"

namespace {

constexpr float kUpdateSeconds = 0.01f;
constexpr float kGlideSecondsPerTile = 0.04f;  // without a speed or a time
constexpr float kViewSeconds = 0.5f;
constexpr float kDefaultDistance = 8;
// Up, right, down, left: the order in which the tiles around an occupied goal are tried.
const pf::Vec2 kNeighbourSteps[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

std::string valueOf(const std::string& text, const char* key) { return CF::getTagValue(text, key, "\n"); }

// The keys of one move piece.
struct MovePiece {
    bool isRelative = false;
    std::string who;
    std::string x;
    std::string y;
    std::string seconds;  // "時間:"; empty for none
    std::string speed;    // "速さ:"; empty for none
    std::string turn;
    std::string walk;
    bool ignoresMap = false;

    explicit MovePiece(const std::string& piece)
        : isRelative(valueOf(piece, "移動:") == "相対"),
          who(valueOf(piece, "誰:")),
          x(valueOf(piece, "x:")),
          y(valueOf(piece, "y:")),
          seconds(valueOf(piece, "時間:")),
          speed(valueOf(piece, "速さ:")),
          turn(valueOf(piece, "向き:")),
          walk(valueOf(piece, "歩く:")),
          ignoresMap(valueOf(piece, "マップ無視:") == "する") {}

    bool isInstant() const {
        return (!speed.empty() && CF::toInt(speed) < 0) || (!seconds.empty() && CF::toFloat(seconds) <= 0);
    }
};

// A goal column or row: a whole number, or "PLAYER" for the player's own.
float goalCoordinate(const std::string& value, int playerCoordinate) {
    return value == "PLAYER" ? float(playerCoordinate) : float(CF::toInt(value));
}

// Pixels per update for a walk of `points` route points in `seconds`: the largest of 32, 16, 8,
// 4, 2 and 1 that does not take the walk past its time, 1 at the least. A time that comes out
// exactly on a step takes that step.
float distanceForTime(float seconds, size_t points) {
    const double ticksPerPoint = double(seconds) / double(points) / kUpdateSeconds;
    const double limit = 32 / std::max(ticksPerPoint, 1.0) * (1 + 1e-6);
    for (float distance : {32.0f, 16.0f, 8.0f, 4.0f, 2.0f}) {
        if (distance <= limit) return distance;
    }
    return 1;
}

void addCheckPoint(CEvent& mover, const pf::Vec2& tile, std::function<void()> callback) {
    mover.moveData.checkPoints.push_back(tile);
    mover.moveData.tileCallbacks[tile].push_back(std::move(callback));
}

}  // namespace

void Dungeon::setEventMove(const std::string& text) {
    const MovePiece piece(text);
    CEvent* mover = getMoverFromWhoStr(piece.who);
    if (!mover || !player) {
        pf::Log::line("#移動: \"" + piece.who + "\" names no mover; the move is dropped");
        return;
    }
    const pf::Vec2 playerGoal(goalCoordinate(piece.x, player->tilePos.x), goalCoordinate(piece.y, player->tilePos.y));
    const bool turning = piece.turn != "しない";
    const bool stepping = piece.walk != "しない";

    // A mover already on its way goes on from where its route ends; one listed by a move that
    // was dropped starts afresh from its tile.
    CEvent::STRUCT_MOVE_DATA& move = mover->moveData;
    const bool isListed = std::find(movingEvents.begin(), movingEvents.end(), mover) != movingEvents.end();
    const bool isChained = isListed && !move.route.empty();
    pf::Vec2 start = tileOf(*mover);
    if (isChained) {
        start = move.route.front();
    } else {
        move.reset();
        move.isTurnToMove = turning;
        move.isStepOnlyWhenMoving = stepping;
        mover->setPosition(walkPointOf(*mover, start));
        if (!isListed) movingEvents.push_back(mover);
    }
    const pf::Vec2 goal = piece.isRelative ? start + playerGoal : playerGoal;

    if (piece.isInstant()) {
        setInstantMove(*mover, isChained, start, goal, !piece.turn.empty() && turning, !piece.walk.empty() && stepping);
        return;
    }
    const bool stays = goal == start;
    const float seconds = stays ? 0 : CF::toFloat(piece.seconds);
    const float speedDistance = piece.speed.empty() ? kDefaultDistance : getMoveDistance(CF::toInt(piece.speed));
    if (piece.ignoresMap) {
        const float tiles = std::hypot(goal.x - start.x, goal.y - start.y);
        float duration = tiles * kGlideSecondsPerTile;
        if (!piece.speed.empty()) {
            duration = tiles / speedDistance;
        } else if (!piece.seconds.empty()) {
            duration = seconds;
        }
        setGlideMove(*mover, isChained, start, goal, duration, turning, stepping);
        return;
    }
    if (!setWalkMove(*mover, isChained, start, goal, piece.seconds.empty() ? -1 : seconds, speedDistance, turning,
                     stepping)) {
        pf::Log::line("#移動: event " + std::to_string(mover->eventNo) + " finds no way to " +
                      std::to_string(int(goal.x)) + "," + std::to_string(int(goal.y)) + "; the move is dropped");
    }
}

CEvent* Dungeon::getMoverFromWhoStr(const std::string& who) const {
    // -N names party member N, or nobody; any other value falls back on the running event.
    if (CF::toInt(who) < 0) return getEventFromWhoStr(who, nullptr);
    CEvent* named = getEventFromWhoStr(who, currentEvent);
    return named ? named : currentEvent;
}

void Dungeon::applyNowOrAtStart(CEvent& mover, bool isChained, const pf::Vec2& start,
                                std::function<void()> settings) {
    if (isChained) {
        addCheckPoint(mover, start, std::move(settings));
    } else {
        settings();
    }
}

// ---- the three kinds ----

void Dungeon::setInstantMove(CEvent& mover, bool isChained, const pf::Vec2& start, const pf::Vec2& goal,
                             bool turning, bool stepping) {
    std::vector<pf::Vec2>& route = mover.moveData.route;
    route.insert(route.begin(), goal);
    // The player's view jumps to the area the move shows: the goal's for a move that starts
    // now, the area the player stands in when a chained one starts.
    applyNowOrAtStart(mover, isChained, start, [this, &mover, goal, isChained, turning, stepping] {
        mover.moveData.isTurnToMove = turning;
        mover.moveData.isStepOnlyWhenMoving = stepping;
        if (&mover != player) return;
        const pf::Vec2 view = getTileMapPositionFromPos(isChained ? tileOf(mover) : goal);
        if (tiledMap->getPosition() != view) tiledMap->setPosition(view);
    });
    // The distance per update stays: the field update jumps to a goal more than a tile away.
}

void Dungeon::setGlideMove(CEvent& mover, bool isChained, const pf::Vec2& start, const pf::Vec2& goal,
                           float seconds, bool turning, bool stepping) {
    std::vector<pf::Vec2>& route = mover.moveData.route;
    route.insert(route.begin(), goal);
    applyNowOrAtStart(mover, isChained, start, [this, &mover, goal, seconds, turning, stepping] {
        CEvent::STRUCT_MOVE_DATA& move = mover.moveData;
        move.isTurnToMove = turning;
        move.isStepOnlyWhenMoving = stepping;
        move.moveDistance = kDefaultDistance;
        // Held by the glide: the field update neither walks the mover nor drops it meanwhile.
        move.isPaused = true;
        if (turning) mover.setDirection(goal - tileOf(mover));
        mover.runAction(pf::act::sequence({pf::act::moveTo(seconds, convertEventPosition(getMapPositionFromTilePos(goal))),
                                           pf::act::callback([this, &mover, goal] { endGlide(mover, goal); })}));
    });
}

void Dungeon::endGlide(CEvent& mover, const pf::Vec2& goal) {
    const pf::Vec2 left = tileOf(mover);
    mover.setPos(goal);
    // The cells follow the sprite here: a jump button may have cut the move, and then no arrival
    // of the walking update comes to take the goal's cell.
    updateToCurrentMapData(left);
    updateToCurrentMapData(goal);
    const std::vector<pf::Vec2>& route = mover.moveData.route;
    if (&mover == player && !route.empty()) {
        const pf::Vec2 view = getTileMapPositionFromPos(route.back());
        if (tiledMap->getPosition() != view) {
            tiledMap->runAction(pf::act::sequence(
                {pf::act::moveTo(kViewSeconds, view), pf::act::callback([&mover] { mover.moveData.isPaused = false; })}));
            return;
        }
    }
    mover.moveData.isPaused = false;
}

bool Dungeon::setWalkMove(CEvent& mover, bool isChained, const pf::Vec2& start, pf::Vec2 goal, float seconds,
                          float speedDistance, bool turning, bool stepping) {
    if (getObjFromPos(goal) > 0) return false;
    // A goal where an event stands that a tap or a touch starts: the walk ends beside it, on the
    // neighbour with the shortest route (up, right, down, left on a tie).
    const pf::Vec2 occupied = goal;
    const CEvent* occupant = getEventFromPos(goal);
    bool endsBeside = false;
    if (occupant && occupant->eventNo != mover.eventNo) {
        const pf::IntSize mapSize = tiledMap->getMapSize();
        size_t best = size_t(mapSize.width) * size_t(mapSize.height);
        for (const pf::Vec2& step : kNeighbourSteps) {
            const pf::Vec2 beside = occupied + step;
            if (!isPassableRoot(beside)) continue;
            const size_t length = getRoute(start, beside).size();
            if (length > 0 && length < best) {
                best = length;
                goal = beside;
                endsBeside = true;
            }
        }
    }
    std::vector<pf::Vec2> route = getRoute(start, goal);
    if (route.empty()) return false;
    // An occupant that lets walkers pass is stepped onto at the end.
    if (endsBeside && occupant->collisionType == 0) {
        if (occupied == start) route.clear();
        route.insert(route.begin(), occupied);
    }
    const float distance = seconds >= 0 ? distanceForTime(seconds, route.size()) : speedDistance;
    applyNowOrAtStart(mover, isChained, start, [&mover, distance, turning, stepping] {
        CEvent::STRUCT_MOVE_DATA& move = mover.moveData;
        move.isTurnToMove = turning;
        move.isStepOnlyWhenMoving = stepping;
        move.moveDistance = distance;
        move.isPaused = false;
    });
    // The points still left of a running route are walked first.
    std::vector<pf::Vec2>& own = mover.moveData.route;
    route.insert(route.end(), own.begin(), own.end());
    own = std::move(route);
    updateTerrainEffect(&mover);
    return true;
}
