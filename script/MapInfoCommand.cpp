// "#マップ情報変更:": tiles of one layer of the map shown or hidden, blocking or free in both
// collision grids, and their sprites faded, tinted, scaled and blinked, once or back and forth
// until a stop; the stop waits for each tile's cycle and gives it its look back.
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/tiled/TiledMap.h"
#include "present/EffectSteps.h"
#include "text/TagString.h"

namespace {

constexpr const char* kYes = "する";

// A column or row: a whole number, or "PLAYER" for the player's own.
int tileCoordinate(const std::string& value, int playerCoordinate) {
    return value == "PLAYER" ? playerCoordinate : CF::toInt(value);
}

}  // namespace

std::vector<pf::Vec2> Dungeon::getMapInfoTiles(const std::string& line) const {
    const pf::Vec2 playerTile = player ? tileOf(*player) : pf::Vec2();
    const auto tileAt = [&](const std::string& x, const std::string& y) {
        return pf::Vec2(float(tileCoordinate(x, int(playerTile.x))), float(tileCoordinate(y, int(playerTile.y))));
    };
    std::vector<pf::Vec2> tiles;
    // "y:" ends "xy:", so it must start a line of its own: a line with "xy:" alone has no "y:".
    const std::string x = CF::getTagValue(line, "x:", "\n");
    const std::string y = CF::getTagValue(line, "\ny:", "\n");
    if (!x.empty() && !y.empty()) tiles.push_back(tileAt(x, y));
    for (std::string pair : CF::toVectorString(CF::getTagValue(line, "xy:", "\n"), "],[")) {
        CF::replaceStr(pair, "[", "");
        CF::replaceStr(pair, "]", "");
        const size_t comma = pair.find(',');
        tiles.push_back(comma == std::string::npos ? tileAt(pair, "") : tileAt(pair.substr(0, comma), pair.substr(comma + 1)));
    }
    if (!tiles.empty()) return tiles;
    for (size_t row = 0; row < mapData.size(); ++row) {
        for (size_t column = 0; column < mapData[row].size(); ++column) tiles.push_back({float(column), float(row)});
    }
    return tiles;
}

void Dungeon::runEventSetMapInfo(const std::string& line) {
    const effect::StepKeys keys(line);
    const std::string layerName = keys.value("取得レイヤー:");
    pf::TileLayer* layer = layerName.empty() || !tiledMap ? nullptr : tiledMap->getLayer(layerName);
    if (!layer) {
        feedBackEvent();
        return;
    }
    const bool isStop = keys.value("リピート:") == "停止";
    std::vector<pf::Sprite*> stopping;
    for (const pf::Vec2& tile : getMapInfoTiles(line)) {
        if (!isOnGrid(tile)) continue;
        pf::Sprite* sprite = layer->getTileAt(int(tile.x), int(tile.y));
        if (!sprite) continue;
        if (keys.has("表示:")) sprite->setVisible(keys.value("表示:") == kYes);
        if (keys.has("衝突:")) {
            const int blocking = keys.value("衝突:") == kYes ? 1 : 0;
            mapData[size_t(tile.y)][size_t(tile.x)] = baseMapData[size_t(tile.y)][size_t(tile.x)] = blocking;
        }
        effect::Step step(*sprite, keys);
        if (keys.has("透明:")) step.fadeTo(effect::opacityOf(keys.value("透明:")));
        if (keys.has("色:")) step.tintTo(CF::toColor(keys.value("色:")));
        if (const auto scales = effect::scalesOf(keys, "サイズ横:", "サイズ縦:")) step.scaleTo(scales->x, scales->y);
        if (keys.has("点滅:")) step.addBothWays(pf::act::blink(keys.seconds, effect::countOf(keys.value("点滅:"))));
        if (keys.isDefault) {
            sprite->setVisible(true);
            step.backToDefaultLook();
        }
        if (isStop) {
            effect::askToStop(*sprite);
            stopping.push_back(sprite);
        } else if (step.hasChanges()) {
            if (keys.isRepeat) {
                step.startRepeating();
            } else {
                sprite->runAction(step.spawn());
            }
        }
    }
    if (keys.isAsync) {
        feedBackEvent();
    } else if (isStop) {
        waitingSetMapInfoStop(stopping);
    } else {
        pf::Action* wait = pf::act::sequence({pf::act::delay(keys.seconds), pf::act::callback(continueAfterWait())});
        wait->setTag(ACTION_TAG_SCRIPT_WAIT);
        runAction(wait);
    }
}

void Dungeon::waitingSetMapInfoStop(std::vector<pf::Sprite*>& tiles) {
    effect::waitForStops(
        *this, effect::retained(tiles),
        [](pf::Node& tile, const pf::Node& kept) {
            tile.setOpacity(kept.getOpacity());
            tile.setColor(kept.getColor());
            tile.setScale(kept.getScaleX(), kept.getScaleY());
        },
        continueAfterWait());
}
