// The map commands: leaving for another map, the saved place to come back to, the ban on
// escaping, warp destinations and the nearest facility. All but the map change go on at once;
// the map change replaces the field scene and the new scene runs its own events.
#include <cstdint>
#include <string>

#include "data/Flags.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/core/Director.h"
#include "platform/services/Log.h"
#include "text/TagString.h"
#include "toolkit/Playback.h"

namespace {

// Stands in place of a map name and leads back to the place kept in the tmp_map fields.
constexpr const char* kReturn = "RETURN";
// Stands in place of a number in "x:" or "y:", each on its own, so one coordinate can be kept
// while the other is set.
constexpr const char* kPlayerTile = "PLAYER";
constexpr const char* kFieldSceneType = "dungeon";
constexpr const char* kWarpSet = "#ワープ設定:";
constexpr float kDefaultFadeSeconds = 1;
constexpr float kEntryFadeMargin = 0.1f;  // waited beyond half the entry fade that still runs
constexpr float kCoverHoldSeconds = 0.01f;

std::string valueOf(const std::string& line, const char* key) { return CF::getTagValue(line, key, "\n"); }

// The transition "効果:" names; any other value fades through the cover's colour.
pf::TransitionKind transitionOf(const std::string& effect) {
    if (effect == "タイルフェードランダム") return pf::TransitionKind::TurnOffTiles;
    if (effect == "タイルフェード上げ") return pf::TransitionKind::FadeTilesUp;
    if (effect == "タイルフェード下げ") return pf::TransitionKind::FadeTilesDown;
    return pf::TransitionKind::Fade;
}

}  // namespace

// Both refusals come before the first write to the running game, so a refused line leaves it
// unchanged. After that feedBackEvent is not called, because the scene is about to be replaced.
void Dungeon::runEventMapChange(const std::string& line) {
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    const std::string mapName = valueOf(line, "#マップ移動:");
    const std::string xText = valueOf(line, "x:");
    const std::string yText = valueOf(line, "y:");
    const bool isReturn = mapName == kReturn;
    if (!isReturn && (xText.empty() || yText.empty())) {
        pf::Log::line("#マップ移動: \"" + mapName + "\" without both x: and y:; the script goes on");
        feedBackEvent();
        return;
    }
    if (isReturn && (game.tmp_map_type.empty() || game.tmp_map_name.empty())) {
        pf::Log::line("#マップ移動: RETURN without a saved place; the script goes on");
        feedBackEvent();
        return;
    }

    const pf::Vec2 playerTile = player ? tileOf(*player) : pf::Vec2();
    if (isReturn) {
        // The saved place is copied and not cleared here, so a later RETURN can use it again.
        game.map_type = game.tmp_map_type;
        game.map_name = game.tmp_map_name;
        game.map_pos_x = game.tmp_map_pos_x;
        game.map_pos_y = game.tmp_map_pos_y;
    } else {
        game.map_type = kFieldSceneType;
        game.map_name = mapName;
        game.map_pos_x = xText == kPlayerTile ? playerTile.x : float(CF::toInt(xText));
        game.map_pos_y = yText == kPlayerTile ? playerTile.y : float(CF::toInt(yText));
    }
    // The facing is read before "移動前向き:" turns the player. That word therefore affects only the
    // leaving, and the new map keeps the earlier facing unless "移動後向き:" names another.
    if (player) game.map_direction = player->direction;
    if (const int before = CEvent::directionOfWord(valueOf(line, "移動前向き:")); before >= 0 && player) {
        player->setDirection(before);
    }
    if (const int after = CEvent::directionOfWord(valueOf(line, "移動後向き:")); after >= 0) game.map_direction = after;
    if (const std::string sound = valueOf(line, "効果音:"); !sound.empty()) CF::playEffect(sound);

    // From here nothing walks and no timer fires.
    unschedule(kTickKey);
    // This must be worked out before scene_fade_time is overwritten below, because it needs the
    // fade that brought the player into this map. With a fade of 1 second the wait is 0.5 + 0.1 =
    // 0.6 seconds.
    const float startDelay = isTouchBlocked ? game.scene_fade_time / 2 + kEntryFadeMargin : 0;
    const std::string seconds = valueOf(line, "時間:");
    game.scene_fade_time = seconds.empty() ? kDefaultFadeSeconds : CF::toFloat(seconds);
    // The time is shared between the cover and the transition: "時間:" of 2 gives each of them 1
    // second.
    const float half = game.scene_fade_time / 2;

    const std::string colorText = valueOf(line, "色:");
    const pf::Color3B color = colorText.empty() ? pf::Color3B::black() : CF::toColor(colorText);
    const std::string opacityText = valueOf(line, "透明:");
    // The cast keeps the lowest eight bits, so 300 becomes 44.
    const auto opacity = opacityText.empty() ? uint8_t(255) : static_cast<uint8_t>(CF::toInt(opacityText));
    const pf::Transition transition{transitionOf(valueOf(line, "効果:")), half, color};

    // The cover starts fully clear in the chosen colour, so adding it shows nothing until the fade
    // begins.
    pf::ColorLayer* cover = pf::ColorLayer::create(pf::Color4B(color, 0), visibleSize.width, visibleSize.height);
    cover->setPosition(0, 0);
    addChild(cover, Z_MAP_CHANGE_COVER);
    // The steps run one after another and the scene is replaced last. An opacity of 0 makes the
    // fade take no time, as there is nothing to show. The transition is captured by value because
    // the callback runs after this method has returned.
    cover->runAction(pf::act::sequence({
        pf::act::delay(startDelay),
        pf::act::fadeTo(opacity == 0 ? 0 : half, opacity),
        pf::act::delay(kCoverHoldSeconds),
        // The new scene reads its map, tile, facing and fade time from the running game.
        pf::act::callback([transition] { pf::Director::instance().replaceScene(createScene(), transition); }),
    }));
}

// Fills the tmp_map fields that a map change to RETURN reads; a new call overwrites the earlier
// place.
void Dungeon::runEventQuickTmpLocation(const std::string&) {
    STRUCT_CURRENT_GAME_SET& game = gameSet();
    game.tmp_map_type = kFieldSceneType;
    game.tmp_map_name = game.map_name;
    if (player) {
        const pf::Vec2 tile = tileOf(*player);
        game.tmp_map_pos_x = tile.x;
        game.tmp_map_pos_y = tile.y;
    }
    feedBackEvent();
}

void Dungeon::runEventNoEscape(const std::string& line) {
    const std::string value = valueOf(line, "#脱出禁止:");
    // Any value but "する" lifts the ban, while a missing value leaves it as it was.
    if (!value.empty()) gameSet().is_no_warp = value == "する";
    feedBackEvent();
}

void Dungeon::runEventWarpSet(const std::string& line) {
    runEachPiece(line, kWarpSet, &Dungeon::doEventWarpSet);
    feedBackEvent();
}

// The piece arrives with its keyword in front, so the mode can be read as that keyword's value. A
// piece with no map name or with another mode changes nothing.
void Dungeon::doEventWarpSet(const std::string& piece) {
    const std::string mapName = valueOf(piece, "マップ名:");
    if (mapName.empty()) return;
    const std::string mode = valueOf(piece, kWarpSet);
    if (mode == "登録") {
        CF::setEntryWarp(mapName);
    } else if (mode == "削除") {
        CF::setDeleteWarp(mapName);
    }
}

void Dungeon::runEventNearestFacility(const std::string& line) {
    // An empty name keeps the facility set before.
    if (const std::string mapName = valueOf(line, "#最寄り施設:"); !mapName.empty()) CF::setNearestFacility(mapName);
    feedBackEvent();
}
