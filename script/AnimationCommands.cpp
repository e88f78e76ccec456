// The animation commands: a sheet animation made from its file, or the one its tag names changed
// in place, placed on a tile of the field scene or of the tiled map and played, the script
// waiting for one pass; its removal; and the dot-image effect and stop on animations.
#include <optional>

#include "field/Dungeon.h"
#include "platform/actions/Actions.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "text/TagString.h"
#include "toolkit/SheetAnimation.h"

namespace {

const std::string kAnimation = "#アニメーション:";
constexpr const char* kYes = "する";
constexpr const char* kDefaultLayer = "fg";

// The tile coordinates of "xy:[x,y]", else of "x:" and "y:"; a coordinate not given is none.
struct TileKeys {
    std::optional<float> x;
    std::optional<float> y;
};

TileKeys readTileKeys(const std::string& line) {
    const std::string both = CF::getTagValue(line, "xy:", "\n");
    if (!both.empty()) {
        const size_t open = both.find('[');
        const size_t comma = open == std::string::npos ? std::string::npos : both.find(',', open);
        const size_t close = comma == std::string::npos ? std::string::npos : both.find(']', comma);
        const auto between = [&both](size_t from, size_t to) {
            return from == std::string::npos ? "" : both.substr(from + 1, to == std::string::npos ? to : to - from - 1);
        };
        return {CF::toFloat(between(open, comma)), CF::toFloat(between(comma, close))};
    }
    TileKeys keys;
    // "y:" ends "xy:", so it is looked for at the start of a line.
    if (const std::string x = CF::getTagValue(line, "x:", "\n"); !x.empty()) keys.x = CF::toFloat(x);
    if (const std::string y = CF::getTagValue(line, "\ny:", "\n"); !y.empty()) keys.y = CF::toFloat(y);
    return keys;
}

}  // namespace

void Dungeon::runEventAnimation(const std::string& line) {
    const auto value = [&line](const std::string& key) { return CF::getTagValue(line, key, "\n"); };
    const std::string file = value(kAnimation);
    const std::string tag = value("タグ:");
    const std::string name = kAnimationNamePrefix + tag;
    if (file == "削除") {
        if (SheetAnimation* onScene = findSheetAnimation(*this, name)) onScene->removeFromParent();
        if (SheetAnimation* onMap = findSheetAnimation(*tiledMap, name)) onMap->removeFromParent();
        feedBackEvent();
        return;
    }

    SheetAnimation* created = file.empty() ? nullptr : SheetAnimation::create(file);
    SheetAnimation* animation = created ? created : getSheetAnimation(name);
    if (!animation) {
        feedBackEvent();
        return;
    }
    if (created && !tag.empty()) created->setName(name);
    if (const std::string order = value("インデックスパターン:"); !order.empty()) animation->playOrder = CF::toVectorInt(order);
    if (const std::string interval = value("間隔:"); !interval.empty()) animation->delay = CF::toFloat(interval);
    if (const std::string loop = value("リピート:"); !loop.empty()) animation->isLoop = loop == kYes;
    if (const std::string size = value("サイズ:"); !size.empty()) animation->setScale(CF::toFloat(size));

    if (created) {
        // A new animation goes on the field scene at a named drawing order, else on the map above
        // the tile layer of that name.
        const std::string layerName = value("レイヤー:").empty() ? kDefaultLayer : value("レイヤー:");
        if (const int order = toLocalZorder(layerName); order != -1) {
            addChild(created, order);
        } else if (pf::TileLayer* layer = tiledMap->getLayer(layerName)) {
            tiledMap->addChild(created, layer->getLocalZOrder());
        } else {
            pf::Log::line(kAnimation + " no drawing order or tile layer \"" + layerName + "\"; the animation is not shown");
            feedBackEvent();
            return;
        }
    }
    // A coordinate not given keeps the animation's own; a new one starts at the map's origin.
    const pf::Node& parent = *animation->getParent();
    const pf::Vec2 mapOrigin = &parent == this ? tiledMap->getPosition() : pf::Vec2();
    const pf::Vec2 present = created ? mapOrigin : animation->getPosition();
    const TileKeys tile = readTileKeys(line);
    const pf::Vec2 centre = getTileCentreIn(parent, {tile.x.value_or(0), tile.y.value_or(0)});
    animation->setPosition(tile.x ? centre.x : present.x, tile.y ? centre.y : present.y);

    animation->runAnimation();
    if (value("非同期:") == kYes || animation->isLoop) {
        feedBackEvent();
        return;
    }
    const float onePass = animation->delay * float(animation->playOrder.size());
    animation->runAction(pf::act::sequence({pf::act::delay(onePass), pf::act::callback(continueAfterWait())}));
}

void Dungeon::runEventAnimationEffect(const std::string& line) {
    std::string text = line;
    CF::replaceStr(text, "タグ:", std::string("タグ:") + kAnimationNamePrefix);
    runEventDotImageEffect(text);
}

void Dungeon::runEventAnimationEffectStop(const std::string& line) { runEventDotImageEffectStop(line); }
