// The basic settings of a map event: visibility, collision, start method, layer and drawing
// order, stepping, facing, shadow, terrain effects and opacity, from a text of keys. Script lines
// and the events' option lines at map load both come here.
#include <algorithm>
#include <map>

#include "data/GC.h"
#include "field/CEvent.h"
#include "field/Dungeon.h"
#include "platform/services/Log.h"
#include "platform/tiled/TiledMap.h"
#include "text/TagString.h"

namespace {

// "\n表示:" starts a text line of its own, so that "影表示:" is never read as it.
const std::string kVisible = "\n表示:";
const std::string kCollision = "衝突:";
const std::string kStartType = "イベント開始方法:";
const std::string kLayer = "レイヤー:";
const std::string kDrawOrder = "重なり順:";
const std::string kStep = "足踏み:";
const std::string kStepInterval = "足踏み間隔:";
const std::string kDirectionFixed = "向き固定:";
const std::string kShadow = "影表示:";
const std::string kTerrain = "地形効果:";
const std::string kOpacity = "透明:";

const std::string kYes = "する";
const std::string kNo = "しない";
const std::string kDefault = "デフォルト";

std::string valueOf(const std::string& text, const std::string& key) { return CF::getTagValue(text, key, "\n"); }

// The start method of a word; none for words the command does not know.
const int* startTypeOf(const std::string& word) {
    static const std::map<std::string, int> types = {{"始まらない", 0}, {"調べる", 1},     {"触れる", 2}, {"自動", 3},
                                                     {"カウンター", 4}, {"タップ", 5}, {"非同期", 6}};
    const auto found = types.find(word);
    return found == types.end() ? nullptr : &found->second;
}

void setStepping(CEvent& event, const std::string& text) {
    const std::string step = valueOf(text, kStep);
    if (step == kYes) {
        event.isStepEnabled = true;
        event.isStepInEvent = false;
    } else if (step == "止まらない") {
        event.isStepEnabled = true;
        event.isStepInEvent = true;
    } else if (step == kNo) {
        event.isStepEnabled = false;
    }
    const std::string interval = valueOf(text, kStepInterval);
    if (interval == kDefault) {
        event.stepInterval = GC::DEFAULT_STEP_INTERVAL;
    } else if (!interval.empty()) {
        event.stepInterval = CF::toFloat(interval);
    }
    const std::string fixed = valueOf(text, kDirectionFixed);
    if (fixed == kYes || fixed == kNo) event.isDirectionFixed = fixed == kYes;
}

void setShadow(CEvent& event, const std::string& value) {
    if (value != kYes && value != kNo && value != kDefault) return;
    event.isShadowVisibleIgnored = value != kDefault;
    if (!event.shadow) return;
    // Back to the default the shadow follows the sprite again, also a hidden one.
    event.shadow->setVisible(value == kYes || (value == kDefault && event.isVisible()));
}

void setLooks(CEvent& event, const std::string& text) {
    setShadow(event, valueOf(text, kShadow));
    const std::string terrain = valueOf(text, kTerrain);
    if (!terrain.empty()) event.terrainData.isFollowTerrain = terrain == "受ける";
    const std::string opacity = valueOf(text, kOpacity);
    if (!opacity.empty()) event.setOpacity(uint8_t(std::clamp(CF::toInt(opacity), 0, 255)));
}

}  // namespace

void Dungeon::doEventSetBasicInfo(CEvent* event, const std::string& text) {
    if (!event) return;
    setBasicInfoPresence(*event, text);
    const std::string layer = valueOf(text, kLayer);
    if (!layer.empty()) setBasicInfoLayer(*event, layer);
    if (valueOf(text, kDrawOrder) == "最前面") bringEventToFront(*event);
    setStepping(*event, text);
    setLooks(*event, text);
}

void Dungeon::setBasicInfoPresence(CEvent& event, const std::string& text) {
    const std::string visible = valueOf(text, kVisible);
    if (visible == kYes || visible == kNo) event.setVisible(visible == kYes);
    const std::string collision = valueOf(text, kCollision);
    const std::string start = valueOf(text, kStartType);
    if (&event != player) {
        if (collision == kYes || collision == kNo) event.collisionType = collision == kYes ? 1 : 0;
        if (const int* type = startTypeOf(start)) event.startType = *type;
    }
    if (event.isVisible() || event.collisionType != 0 || event.startType != 0) {
        if (!visible.empty() || !collision.empty() || !start.empty()) updateToCurrentMapData(tileOf(event));
        return;
    }
    // Hidden, not blocking and never started: the event is off, as a disabled one is. This
    // event itself, not the first one of its number.
    disableEventNoUpdateMapData(&event);
    updateToCurrentMapData(tileOf(event));
}

void Dungeon::setBasicInfoLayer(CEvent& event, const std::string& layerName) {
    const pf::TileLayer* layer = tiledMap->getLayer(layerName);
    if (!layer) {
        pf::Log::line("#基本情報変更: the map has no layer \"" + layerName + "\"; event " +
                      std::to_string(event.eventNo) + " stays where it is drawn");
        return;
    }
    if (layerName == "obj") {
        // Drawn among the events by its row, as every event of the layer is.
        moveChild(&event, eventLayer, getBaseZForEvent(float(event.tilePos.y)));
    } else {
        moveChild(&event, tiledMap, layer->getLocalZOrder());
    }
}

void Dungeon::bringEventToFront(CEvent& event) {
    pf::Node* parent = event.getParent();
    if (parent == tiledMap) {
        tiledMap->reorderChild(&event, event.getLocalZOrder());
    } else if (parent == eventLayer) {
        eventLayer->reorderChild(&event, getBaseZForEvent(float(tiledMap->getMapSize().height)));
    }
}
