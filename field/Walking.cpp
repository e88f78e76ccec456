// Walking: taps become routes, walkers step tile by tile at pixels per field update, arrivals
// start events and keep the grid and the stored position current, and a walk that ends on the
// edge of a 10 x 10 area scrolls the view to the next area.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "data/GameState.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/tiled/TiledMap.h"
#include "text/TagString.h"

namespace {

constexpr float kScrollSeconds = 0.5f;
constexpr float kTalkDelay = 0.01f;   // a talk starts on the frame after the arrival's update
constexpr float kTouchDelay = 0.05f;  // a stepped-on event starts a little later
constexpr int kPlayerOrderBonus = 2;  // the player draws above map events of its row
constexpr int kWalkerOrderBonus = 1;
constexpr int kDefaultSpeedIndex = 7;
const pf::Vec2 kNoTile(-1, -1);

// Up, right, down, left: the order in which the tiles around a target are tried.
const pf::Vec2 kNeighbourSteps[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

bool isWalkTarget(const CEvent& event) { return Dungeon::countsOnItsTile(event.startType); }

bool isTalkStarted(int startType) { return startType == 1 || startType == 2 || startType == 4; }

// The walking-speed index of an equipment's speed text: its leading whole number; a text that
// does not begin with one selects the default.
int speedIndexOf(const std::string& text) {
    const size_t digit = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (digit >= text.size() || !std::isdigit(static_cast<unsigned char>(text[digit]))) return kDefaultSpeedIndex;
    return CF::toInt(text);
}

// One step towards the target along an axis, never beyond it.
float stepAlong(float from, float to, float direction, float step) {
    if (direction == 0) return to;
    const float next = from + direction * step;
    return direction > 0 ? std::min(next, to) : std::max(next, to);
}

// Edges of an area inside the map: its first line unless the map's first, its last line unless
// the map's last.
bool isFirstLineOfArea(float coordinate) {
    const int line = int(coordinate);
    return line % Dungeon::AREA_TILES == 0 && line > 0;
}

bool isLastLineOfArea(float coordinate, float mapSize) {
    const int line = int(coordinate);
    return line % Dungeon::AREA_TILES == Dungeon::AREA_TILES - 1 && line < int(mapSize) - 1;
}

}  // namespace

// ---- small operations ----

bool Dungeon::countsOnItsTile(int startType) { return startType != 0 && startType != 3 && startType != 6; }

float Dungeon::getMoveDistance(int index) {
    if (index < 0 || index > 9) return 8;
    return std::ldexp(1.0f, index - 4);
}

bool Dungeon::isInsideMap(const pf::Vec2& tile) const {
    const pf::IntSize size = tiledMap->getMapSize();
    return tile.x >= 0 && tile.y >= 0 && tile.x <= float(size.width - 1) && tile.y <= float(size.height - 1);
}

CEvent* Dungeon::getEventFromPos(const pf::Vec2& tile) const {
    const pf::Vec2 at(std::trunc(tile.x), std::trunc(tile.y));
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
        CEvent* event = *it;
        if (event != player && isWalkTarget(*event) && tileOf(*event) == at) return event;
    }
    return nullptr;
}

int Dungeon::getObjFromPos(const pf::Vec2& tile) const {
    if (!isOnGrid(tile)) return 0;
    return mapData[size_t(tile.y)][size_t(tile.x)];
}

void Dungeon::correctionPos(CEvent* event) {
    if (!event || isScrolling) return;
    event->setPosition(convertEventPosition(getMapPositionFromTilePos(tileOf(*event))));
}

pf::Vec2 Dungeon::getSMapAreaPosFromTilePos(const pf::Vec2& tile) const {
    return {float(int(tile.x) / AREA_TILES), float(int(tile.y) / AREA_TILES)};
}

bool Dungeon::isDMapLeftEdge(const pf::Vec2& tile) const { return isFirstLineOfArea(tile.x); }

bool Dungeon::isDMapRightEdge(const pf::Vec2& tile) const {
    return isLastLineOfArea(tile.x, float(tiledMap->getMapSize().width));
}

bool Dungeon::isDMapTopEdge(const pf::Vec2& tile) const { return isFirstLineOfArea(tile.y); }

bool Dungeon::isDMapBottomEdge(const pf::Vec2& tile) const {
    return isLastLineOfArea(tile.y, float(tiledMap->getMapSize().height));
}

bool Dungeon::isPassableRoot(const pf::Vec2& tile) {
    if (!isOnGrid(tile)) return false;
    for (const CEvent* walker : movingEvents) {
        if (tileOf(*walker) == tile) return true;
    }
    if (getObjFromPos(tile) > 0) return false;
    const CEvent* event = getEventFromPos(tile);
    if (!event) return true;
    return event->collisionType != 1 && !event->isVisible();
}

pf::Vec2 Dungeon::walkPointOf(const CEvent& walker, const pf::Vec2& tile) const {
    pf::Vec2 point = convertEventPosition(getMapPositionFromTilePos(tile));
    if (walker.hasVPos) {
        const pf::Vec2 offset = walker.vPos - tileOf(walker);
        point += pf::Vec2(offset.x * TILE_SIZE, -offset.y * TILE_SIZE);
    }
    return point;
}

void Dungeon::hideCursor() {
    if (cursor) cursor->setOpacity(0);
}

void Dungeon::haltWalkers() {
    for (CEvent* walker : movingEvents) {
        walker->moveData.route.clear();
        correctionPos(walker);
    }
}

void Dungeon::storePlayerPosition() {
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    game.map_pos_x = float(player->tilePos.x);
    game.map_pos_y = float(player->tilePos.y);
    game.map_direction = player->direction;
}

// ---- a tap ----

void Dungeon::searchNextTPosRoute(const pf::Vec2& tapped) {
    if (!player || !isInsideMap(tapped)) return;

    // The party stands on its tiles again; a follower that fell more than a step behind the
    // member before it takes the tile it was walking to.
    for (size_t i = 0; i < partyEvents.size(); ++i) {
        CEvent* member = partyEvents[i];
        const pf::Vec2 next = member->moveData.route.empty() ? tileOf(*member) : member->moveData.route.back();
        member->moveData.reset();
        correctionPos(member);
        if (i == 0) continue;
        const pf::Vec2 gap = tileOf(*member) - tileOf(*partyEvents[i - 1]);
        if (std::abs(gap.x) + std::abs(gap.y) > 1) {
            member->setPos(next);
            member->setPosition(convertEventPosition(getMapPositionFromTilePos(next)));
        }
    }

    const pf::Vec2 start = tileOf(*player);
    faceTilePos = getObjFromPos(tapped) > 0 ? tapped : kNoTile;
    CEvent* target = getEventFromPos(tapped);
    setCurrentEvent(target);
    if (target && target->startType == 5) {
        hideCursor();
        runEvent();
        return;
    }

    std::vector<pf::Vec2>& route = player->moveData.route;
    bool isAdjacent = false;
    if (target) faceTilePos = kNoTile;
    if (!target && faceTilePos == kNoTile) {
        route = getRoute(start, tapped);
    } else {
        // The free tile next to the target with the shortest route; ties go up, right, down, left.
        size_t best = size_t(tiledMap->getMapSize().width) * size_t(tiledMap->getMapSize().height);
        pf::Vec2 chosen = tapped;
        const auto tryTile = [&](const pf::Vec2& tile) {
            const size_t length = isPassableRoot(tile) ? getRoute(start, tile).size() : 0;
            if (length > 0 && length < best) {
                best = length;
                chosen = tile;
            }
            return length;
        };
        for (const pf::Vec2& step : kNeighbourSteps) {
            const pf::Vec2 near = tapped + step;
            // Across a counter: two tiles away in the same direction.
            if (tryTile(near) == 0 && target && target->startType == 4) tryTile(near + step);
            if (near == start) isAdjacent = true;
        }
        route = getRoute(start, chosen);
    }
    if (route.empty()) faceTilePos = kNoTile;

    if (target) {
        const bool letsPass = target->collisionType == 0;
        if (!route.empty() && letsPass) {
            // The walk ends on the event's own tile.
            if (tapped == start) route.clear();
            route.insert(route.begin(), tapped);
        } else if (target->isVisible() && letsPass && (target->startType == 1 || target->startType == 2) &&
                   isAdjacent) {
            route = {tapped, start};
        } else if (isAdjacent && route.empty() && tapped != start) {
            route = {start};
        }
    }

    if (!route.empty()) {
        // The snake: each follower walks onto the tiles the member before it leaves.
        for (size_t i = 1; i < partyEvents.size(); ++i) {
            CEvent* follower = partyEvents[i];
            follower->moveData = partyEvents[i - 1]->moveData;
            std::vector<pf::Vec2>& own = follower->moveData.route;
            own.push_back(tileOf(*follower));
            own.erase(own.begin());
            updateTerrainEffect(follower);
            movingEvents.push_back(follower);
        }
        movingEvents.push_back(player);
    }
    updateTerrainEffect(player);
    if (cursor) {
        cursor->setOpacity(255);
        cursor->setPosition(getMapPositionFromTilePos(tapped));
    }
}

// ---- the walking update ----

void Dungeon::tickMoveEvent() {
    if (isScrolling || movingEvents.empty()) return;
    movingEvents.erase(std::remove_if(movingEvents.begin(), movingEvents.end(),
                                      [](CEvent* walker) {
                                          if (!walker->moveData.route.empty() || walker->moveData.isPaused)
                                              return false;
                                          walker->terrainData.stepCount = 1;
                                          return true;
                                      }),
                       movingEvents.end());
    if (movingEvents.empty()) {
        hideCursor();
        if (isWaitingMove) {
            isWaitingMove = false;
            feedBackEvent();
        }
        return;
    }

    const STRUCT_CURRENT_GAME_SET& game = gameSet();
    const std::string speedTag = game.party_nos.empty()
                                     ? std::string()
                                     : CF::getTagValue(CF::getEquipSpecial(game.party_nos.front()), "#移動速さ:", "\n");
    // Arrivals may start scripts that change the list: it is read again at every walker.
    for (size_t i = 0; i < movingEvents.size(); ++i) {
        CEvent& walker = *movingEvents[i];
        if (walker.moveData.isPaused || walker.moveData.route.empty() || isWaitingForLeader(walker)) continue;
        const pf::Vec2 next = walker.moveData.route.back();
        const pf::Vec2 delta = next - tileOf(walker);
        const pf::Vec2 target = walkPointOf(walker, next);
        moveTowards(walker, delta, target, getWalkSpeed(walker, speedTag));
        if (walker.moveData.isTurnToMove) walker.setDirection(delta);
        if (delta.y != 0 && walker.getParent() == eventLayer) {
            const int order = getBaseZForEvent(next.y) + (&walker == player ? kPlayerOrderBonus : kWalkerOrderBonus);
            if (walker.getLocalZOrder() != order) eventLayer->reorderChild(&walker, order);
        }
        if (walker.getPosition() == target && arrive(walker, next)) return;
    }
}

// Outside a move command a follower on the tile of the member before it waits until that member
// has left for their common next tile.
bool Dungeon::isWaitingForLeader(const CEvent& follower) const {
    if (isWaitingMove || follower.eventNo >= 0) return false;
    const auto it = std::find(partyEvents.begin(), partyEvents.end(), &follower);
    if (it == partyEvents.end() || it == partyEvents.begin()) return false;
    const CEvent& leader = **(it - 1);
    return tileOf(leader) == tileOf(follower) && !leader.moveData.route.empty() &&
           leader.moveData.route.back() == follower.moveData.route.back();
}

float Dungeon::getWalkSpeed(const CEvent& walker, const std::string& speedTag) const {
    if (isWaitingMove) {
        return walker.terrainData.isFollowTerrain ? getMoveDistance(int(walker.terrainData.speed))
                                                  : walker.moveData.moveDistance;
    }
    if (walker.eventNo > 0 || !player) return walker.moveData.moveDistance;
    // The party walks at the ground's speed when it is forced, else at the leader's equipment's.
    const CEvent::STRUCT_TERRAIN_DATA& ground = player->terrainData;
    if (ground.isForced && ground.isFollowTerrain) return getMoveDistance(int(ground.speed));
    if (!speedTag.empty()) return getMoveDistance(speedIndexOf(speedTag));
    if (ground.isFollowTerrain) return getMoveDistance(int(ground.speed));
    return walker.moveData.moveDistance;
}

void Dungeon::moveTowards(CEvent& walker, const pf::Vec2& delta, const pf::Vec2& target, float speed) {
    const pf::Vec2 at = walker.getPosition();
    // A next tile that is not a neighbour is jumped to.
    if (std::abs(delta.x) > 1 || std::abs(delta.y) > 1) {
        walker.setPosition(target);
        return;
    }
    // A step is lengthened by what keeps the rest of the way a whole number of steps.
    const float remaining = delta.x != 0 ? std::abs(target.x - at.x) : std::abs(target.y - at.y);
    const float remainder = std::fmod(remaining, speed);
    const float step = remainder != 0 ? speed + remainder : speed;
    // Map y grows upwards, tile y downwards. An axis the walker does not walk along is put on
    // the target's line at once, so a sprite off its tile's point (a sub-tile offset, a push by
    // an effect) cannot wait there for ever.
    walker.setPosition(stepAlong(at.x, target.x, delta.x, step), stepAlong(at.y, target.y, -delta.y, step));
}

bool Dungeon::arrive(CEvent& walker, const pf::Vec2& tile) {
    const pf::Vec2 oldTile = tileOf(walker);
    walker.setPos(tile);
    walker.moveData.set(tile);
    // A tile call-back may have given the walker another route.
    std::vector<pf::Vec2>& route = walker.moveData.route;
    if (!route.empty() && route.back() == tile) route.pop_back();
    updateTerrainEffect(&walker);
    if (walker.terrainData.isFollowTerrain) progressFootStep(&walker, oldTile);

    if (std::find(partyEvents.begin(), partyEvents.end(), &walker) == partyEvents.end()) {
        // A map event frees the tile it left and takes the new one only when it blocks.
        if (isOnGrid(oldTile)) setMapDataFromEventPos(oldTile, baseMapData[size_t(oldTile.y)][size_t(oldTile.x)]);
        setMapDataFromEventPos(tile, walker.collisionType == 1 ? walker.eventNo : 0);
        return false;
    }
    if (&walker != player) return false;
    return arrivePlayer(oldTile, tile);
}

bool Dungeon::arrivePlayer(const pf::Vec2& oldTile, const pf::Vec2& tile) {
    storePlayerPosition();
    std::vector<pf::Vec2>& route = player->moveData.route;
    if (!isWaitingMove) {
        if (route.empty() && currentEvent && isTalkStarted(currentEvent->startType)) {
            startTalk();
            return false;
        }
        CEvent* standing = getEventFromPos(tile);
        if (standing && standing->startType == 2 && tile != oldTile) {
            startTouchEvent(standing);
            return false;
        }
        if (tile != oldTile) {
            runTerrainEffectEvent();
            runAsyncEvent();
        }
    }
    // A walk never leaves the area it is in: it stops on the edge, and the scroll takes over.
    if (!route.empty() && getSMapAreaPosFromTilePos(route.back()) != getSMapAreaPosFromTilePos(tile)) route.clear();
    if (route.empty()) {
        if (faceTilePos != kNoTile) {
            player->setDirection(pf::Vec2(std::trunc(faceTilePos.x), std::trunc(faceTilePos.y)) - tile);
            faceTilePos = kNoTile;
            return false;
        }
        pf::Vec2 direction;
        if (findScrollDirection(tile, direction)) startScroll(tile, direction);
    }
    if (isScrolling) return false;
    if (nextTouchTilePos != kNoTile) {
        const pf::Vec2 kept = nextTouchTilePos;
        haltWalkers();
        movingEvents.clear();
        searchNextTPosRoute(kept);
        nextTouchTilePos = kNoTile;
        return true;
    }
    storePlayerPosition();
    return false;
}

// The walk to a tapped event ended: both face each other and its script starts.
void Dungeon::startTalk() {
    CEvent* event = currentEvent;
    const pf::Vec2 between = tileOf(*event) - tileOf(*player);
    player->setDirection(between);
    if (!event->isDirectionFixed) event->setDirection(-between);
    gameSet().map_direction = player->direction;
    hideCursor();
    nextTouchTilePos = faceTilePos = kNoTile;
    isEventRunning = true;
    runAction(pf::act::sequence({pf::act::delay(kTalkDelay), pf::act::callback([this] {
                                     currentLine = 0;
                                     runEvent();
                                 })}));
}

// The player stepped onto a touch event: every walk stops there and its script starts.
void Dungeon::startTouchEvent(CEvent* event) {
    hideCursor();
    player->moveData.route.clear();
    haltWalkers();
    nextTouchTilePos = faceTilePos = kNoTile;
    setCurrentEvent(event);
    isEventRunning = true;
    runAction(pf::act::sequence({pf::act::delay(kTouchDelay), pf::act::callback([this] {
                                     currentLine = 0;
                                     runEvent();
                                 })}));
}

// ---- area scrolling ----

bool Dungeon::findScrollDirection(const pf::Vec2& tile, pf::Vec2& direction) const {
    const bool left = isDMapLeftEdge(tile), right = isDMapRightEdge(tile);
    const bool top = isDMapTopEdge(tile), bottom = isDMapBottomEdge(tile);
    const auto isBlocked = [&](const pf::Vec2& step) { return getObjFromPos(tile + step) > 0; };
    if (!(left || right) || !(top || bottom)) {
        if (left) direction = {-1, 0};
        else if (right) direction = {1, 0};
        else if (bottom) direction = {0, 1};
        else if (top) direction = {0, -1};
        else return false;
    } else {
        // A corner: the axis the last route search covered more of, on a tie the facing's axis.
        const pf::Vec2 horizontal(left ? -1.0f : 1.0f, 0), vertical(0, top ? -1.0f : 1.0f);
        const int across = int(std::abs(routeSearch.goal.x - routeSearch.start.x));
        const int along = int(std::abs(routeSearch.goal.y - routeSearch.start.y));
        const bool facesSideways = player->direction == 2 || player->direction == 3;
        const bool takesHorizontal = across != along ? across > along : facesSideways;
        direction = takesHorizontal ? horizontal : vertical;
        if (isBlocked(direction)) direction = takesHorizontal ? vertical : horizontal;
    }
    return !isBlocked(direction);
}

void Dungeon::startScroll(const pf::Vec2& tile, const pf::Vec2& direction) {
    if (player->moveData.isTurnToMove) {
        hideCursor();
        player->setDirection(direction);
    }
    isScrolling = true;
    for (size_t i = partyEvents.size(); i-- > 1;) {
        CEvent* follower = partyEvents[i];
        const pf::Vec2 ahead = tileOf(*partyEvents[i - 1]);
        follower->setDirection(ahead - tileOf(*follower));
        follower->setPos(ahead);
        follower->moveData.route.clear();
        follower->runAction(pf::act::moveTo(kScrollSeconds, convertEventPosition(getMapPositionFromTilePos(ahead))));
    }
    const pf::Vec2 arrival = tile + direction;
    player->setPos(arrival);
    player->setDirection(player->direction);
    player->moveData.route.clear();
    player->runAction(pf::act::moveTo(kScrollSeconds, convertEventPosition(getMapPositionFromTilePos(arrival))));
    // Stored at once, so that a save during or right after the scroll restores the new area.
    storePlayerPosition();

    tiledMap->runAction(pf::act::sequence({pf::act::moveTo(kScrollSeconds, getTileMapPositionFromPos(arrival)),
                                           pf::act::callback([this] { endScroll(); })}));
    // Both bands are covered; while scrolling, the map name itself stays as it is.
    setMenuBlocker(true);
    hiddenMapDisplay();
}

void Dungeon::endScroll() {
    runTerrainEffectEvent();
    runAsyncEvent();
    isScrolling = false;
    if (!isEventRunning) {
        setMenuBlocker(false);
        visibleMapDisplay();
    }
    proceedTmpEnemyRestoreCount(false);
}
