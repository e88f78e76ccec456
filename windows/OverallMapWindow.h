// The world map: the current tiled map at a quarter of its size with the player's place and the
// map's named spots. Dragging the map and the spots' balloons come with the game's menu
// windows; for now the window shows the map, its caption and the markers and closes through
// its exit icon.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "windows/ModalWindow.h"

class CEvent;

namespace pf {
class Label;
class Layer;
class Sprite;
class TiledMap;
}  // namespace pf

class OverallMapWindow : public ModalWindow {
public:
    // The map "maps/<mapFile>" captioned with the display name. The margins (left, bottom, right,
    // top; -1 for none) bound how far the map may be dragged past the screen edges. The field
    // scene that opens it is told when a script's window closes.
    static OverallMapWindow* create(pf::Node* fieldScene, const std::string& mapDisplayName,
                                    const std::string& mapFile, const std::vector<float>& margins);

    void setVisibleMapName(bool visible);
    // Nothing when the map has no such layer.
    void setVisibleMapLayer(bool visible, const std::string& layerName);
    // A blinking copy of the event's sprite marks where it stands; the map centres on it.
    void addLocation(const CEvent* event);
    // A spot marker at a point of the map (map pixels) showing the picture, or the default point
    // when it is empty, tinted by the marker colour. Colours are "[r,g,b]" texts; empty ones are
    // white (balloon), black (text) and white (marker). A marker already at that point gives way.
    void addFacility(const std::string& name, const std::string& balloonColor, const std::string& textColor,
                     const std::string& markerColor, const std::string& picture, const pf::Vec2& position);

    const std::vector<float>& getMargins() const { return margins_; }

    pf::TiledMap* tiledMap = nullptr;  // null when the map cannot be loaded
    bool openedByEvent = false;

    static constexpr float kMapScale = 0.25f;
    static constexpr int TAG_LOCATION = 11;

protected:
    friend class ModalWindow;
    OverallMapWindow() = default;
    bool init(pf::Node* fieldScene, const std::string& mapDisplayName, const std::string& mapFile,
              const std::vector<float>& margins);
    void reportClosing() override;

private:
    void addCaptionBar(const std::string& mapDisplayName);
    void placeMap(const pf::Vec2& position);
    // Lower markers draw over higher ones.
    int markerOrder(float y) const;

    std::vector<float> margins_;
    pf::Label* nameLabel_ = nullptr;
    pf::Layer* markerLayer_ = nullptr;
};
