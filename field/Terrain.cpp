// Terrain effects and footsteps: the "footsteps" property of the tile a walker enters gives it a
// footstep sound, a speed, a rhythm and whether the ground wins over the leader's equipment.
#include <algorithm>

#include "data/GameState.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/audio/SoundEffects.h"
#include "platform/tiled/TiledMap.h"
#include "toolkit/Playback.h"
#include "text/TagString.h"

namespace {

constexpr float kFollowerStepDelay = 0.1f;
constexpr float kFollowerStepVolume = 0.45f;

void setNeutral(CEvent::STRUCT_TERRAIN_DATA& terrain) {
    const CEvent::STRUCT_TERRAIN_DATA neutral;
    terrain.sound = neutral.sound;
    terrain.stepInterval = neutral.stepInterval;
    terrain.speed = neutral.speed;
    terrain.isForced = neutral.isForced;
}

// One "$"-separated entry: only the first key it holds counts.
void applyFootstepEntry(const std::string& entry, CEvent::STRUCT_TERRAIN_DATA& terrain) {
    if (std::string sound = CF::getTagValue(entry, "音:", "\n"); !sound.empty()) {
        terrain.sound = std::move(sound);
    } else if (const std::string speed = CF::getTagValue(entry, "速さ:", "\n"); !speed.empty()) {
        terrain.speed = float(CF::toInt(speed));
    } else if (const std::string interval = CF::getTagValue(entry, "間隔:", "\n"); !interval.empty()) {
        terrain.stepInterval = CF::toInt(interval);
    } else if (const std::string forced = CF::getTagValue(entry, "強制:", "\n"); !forced.empty()) {
        terrain.isForced = forced == "する";
    }
}

}  // namespace

void Dungeon::updateTerrainEffect(CEvent* event) {
    if (!event || event->moveData.route.empty()) return;
    CEvent::STRUCT_TERRAIN_DATA& terrain = event->terrainData;
    const std::string previousSound = terrain.sound;
    setNeutral(terrain);
    if (!terrain.isFollowTerrain) return;
    setTerrainEffect(event, event->moveData.route.back());
    // The first step on ground that sounds different sounds at once.
    if (terrain.sound != previousSound) terrain.stepCount = terrain.stepInterval;
}

void Dungeon::setTerrainEffect(CEvent* event, const pf::Vec2& tile) {
    if (!event || !tiledMap) return;
    // Later layers override what they name and keep the rest.
    for (const pf::TileLayer* layer : mapLayers) {
        const pf::TileProperties* properties = tiledMap->getPropertiesForGid(layer->getTileGidAt(int(tile.x), int(tile.y)));
        if (!properties) continue;
        const auto footsteps = properties->find("footsteps");
        if (footsteps == properties->end()) continue;
        for (const std::string& entry : CF::toVectorString(footsteps->second, "$"))
            applyFootstepEntry(entry, event->terrainData);
    }
}

void Dungeon::progressFootStep(CEvent* event, const pf::Vec2& oldTile) {
    if (!event || (event->tilePos.x == int(oldTile.x) && event->tilePos.y == int(oldTile.y))) return;
    CEvent::STRUCT_TERRAIN_DATA& terrain = event->terrainData;
    if (terrain.stepCount++ < terrain.stepInterval) return;
    terrain.stepCount = 0;

    if (event == player && !terrain.isForced) {
        const std::vector<int>& party = gameSet().party_nos;
        const std::string equipped =
            party.empty() ? std::string() : CF::getTagValue(CF::getEquipSpecial(party.front()), "#足音:", "\n");
        if (!equipped.empty()) {
            CF::playEffect(equipped, false);
            return;
        }
    }
    if (isEventRunning || event->eventNo >= 0) {
        if (!terrain.sound.empty()) CF::playEffect(terrain.sound, false);
        return;
    }
    // A follower outside scripts: a little after the one ahead and quieter, and from the second
    // follower on silent on the same sound as the member just before it.
    if (terrain.sound.empty()) return;
    const auto place = std::find(partyEvents.begin(), partyEvents.end(), event);
    if (place != partyEvents.end() && place - partyEvents.begin() >= 2 &&
        (*(place - 1))->terrainData.sound == terrain.sound)
        return;
    runAction(pf::act::sequence({pf::act::delay(kFollowerStepDelay), pf::act::callback([sound = terrain.sound] {
                                     const int id = CF::playEffect(sound, false);
                                     pf::SoundEffects::instance().setVolume(id, kFollowerStepVolume);
                                 })}));
}
