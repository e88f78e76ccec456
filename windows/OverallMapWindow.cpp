#include "windows/OverallMapWindow.h"

#include <algorithm>

#include "data/GC.h"
#include "data/RunningGame.h"
#include "field/CEvent.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/tiled/TileLayer.h"
#include "platform/tiled/TiledMap.h"
#include "toolkit/Labels.h"
#include "text/TagString.h"

namespace {

constexpr float kBottomBarHeight = 100;
constexpr float kCaptionBarHeight = 50;
constexpr int kBarOrder = 100;
constexpr const char* kDefaultPoint = "facility_point.png";
constexpr float kBlinkSeconds = 1;

}  // namespace

OverallMapWindow* OverallMapWindow::create(pf::Node* fieldScene, const std::string& mapDisplayName,
                                           const std::string& mapFile, const std::vector<float>& margins) {
    return make<OverallMapWindow>(fieldScene, mapDisplayName, mapFile, margins);
}

bool OverallMapWindow::init(pf::Node* fieldScene, const std::string& mapDisplayName, const std::string& mapFile,
                            const std::vector<float>& margins) {
    delegate = fieldScene;
    margins_ = margins;
    if (!initWindow(pf::Color4B(GC::BACKGROUND_COLOR_OVERALLMAP, 255))) return false;
    addCaptionBar(mapDisplayName);

    tiledMap = pf::TiledMap::create("maps/" + mapFile);
    if (!tiledMap) return true;
    markerLayer_ = pf::Layer::create();
    tiledMap->setName(mapFile);
    tiledMap->setScale(kMapScale);
    addChild(tiledMap, 0);
    addChild(markerLayer_, 0);
    // Centred in the space between the bars until a location is marked.
    const pf::Size& size = getContentSize();
    const pf::Size& map = tiledMap->getContentSize();
    placeMap({size.width / 2 - map.width * kMapScale / 2,
              (size.height - kCaptionBarHeight + kBottomBarHeight) / 2 - map.height * kMapScale / 2});
    return true;
}

void OverallMapWindow::addCaptionBar(const std::string& mapDisplayName) {
    const STRUCT_CURRENT_GAME_SET& game = runningGameOrNewGame();
    const pf::Size& size = getContentSize();
    pf::ColorLayer* bar = pf::ColorLayer::create(pf::Color4B(game.map_menu_color, 255), size.width, kCaptionBarHeight);
    bar->setPosition(0, size.height - kCaptionBarHeight);
    addChild(bar, kBarOrder);
    pf::ColorLayer* line = pf::ColorLayer::create(pf::Color4B(game.map_frame_color, 255), size.width, 2);
    line->setPosition(0, 2);
    bar->addChild(line);
    nameLabel_ = CF::createLabel(mapDisplayName, 64);
    nameLabel_->setAnchorPoint({0.5f, 0});
    nameLabel_->setPosition(size.width / 2, 6);
    nameLabel_->setColor(game.map_name_color);
    nameLabel_->setVisible(!game.is_no_map_name);
    bar->addChild(nameLabel_);
}

void OverallMapWindow::placeMap(const pf::Vec2& position) {
    tiledMap->setPosition(position);
    markerLayer_->setPosition(position);
}

int OverallMapWindow::markerOrder(float y) const { return int(getContentSize().height / std::max(y, 1.0f) * 10); }

void OverallMapWindow::setVisibleMapName(bool visible) { nameLabel_->setVisible(visible); }

void OverallMapWindow::setVisibleMapLayer(bool visible, const std::string& layerName) {
    if (!tiledMap) return;
    if (pf::TileLayer* layer = tiledMap->getLayer(layerName)) layer->setVisible(visible);
}

void OverallMapWindow::addLocation(const CEvent* event) {
    if (!tiledMap || !event) return;
    pf::Sprite* marker = event->cloneSprite();
    if (!marker) return;
    const pf::Vec2 at = event->getPosition() * kMapScale;
    marker->setScale(1);
    marker->setPosition(at);
    marker->runAction(pf::act::repeatForever(pf::act::blink(kBlinkSeconds, 1)));
    markerLayer_->addChild(marker, markerOrder(at.y), TAG_LOCATION);
    const pf::Size& size = getContentSize();
    placeMap(pf::Vec2(size.width / 2, size.height / 2) - at);
}

void OverallMapWindow::addFacility(const std::string& name, const std::string&, const std::string&,
                                   const std::string& markerColor, const std::string& picture,
                                   const pf::Vec2& position) {
    if (!tiledMap) return;
    const pf::Vec2 at = position * kMapScale;
    std::vector<pf::Node*> replaced;
    for (pf::Node* child : markerLayer_->getChildren()) {
        if (child->getTag() != TAG_LOCATION && child->getPosition() == at) replaced.push_back(child);
    }
    for (pf::Node* child : replaced) child->removeFromParent();

    pf::Sprite* marker = CF::createSprite(picture.empty() ? kDefaultPoint : picture);
    if (!marker) return;
    marker->setName(name);
    marker->setAnchorPoint({0.5f, 0});
    marker->setPosition(at);
    marker->setColor(CF::toColor(markerColor));
    markerLayer_->addChild(marker, markerOrder(at.y));
}

void OverallMapWindow::reportClosing() {
    if (openedByEvent) continueScriptOfDelegate();
}
