// The world map: the current tiled map at a quarter of its size, which the player drags within
// the map's margins, with a blinking copy of the player sprite where the player stands and the
// map's named spots as turning markers whose names show in a balloon when tapped. Arrows on the
// screen's edges say which ways the map can be dragged. It changes nothing in the running game;
// closing continues the waiting script when a script opened it.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "windows/GameWindow.h"

class CEvent;

namespace pf {
class Label;
class Layer;
class MenuItem;
class Sprite;
class TiledMap;
class Touch;
}  // namespace pf

class OverallMapWindow : public GameWindow {
public:
    // How far the map may be dragged past each screen edge; a negative one given at creation
    // becomes kDefaultMargin.
    struct Margins {
        float left = 0;
        float bottom = 0;
        float right = 0;
        float top = 0;
    };

    static constexpr float kMapScale = 0.25f;
    static constexpr float kDefaultMargin = 50;
    static constexpr int TAG_BALLOON = 10;
    static constexpr int TAG_LOCATION = 11;
    static constexpr int kArrowOrder = 105;

    // The map "maps/<mapFile>" captioned with the display name. The margins are left, bottom,
    // right and top (-1 for the default; missing ones count as -1). Null when set-up fails; a
    // map that cannot be loaded gives a window without one, which the opener removes again.
    static OverallMapWindow* create(pf::Node* delegate, const std::string& mapDisplayName,
                                    const std::string& mapFile, const std::vector<float>& margins);

    void setVisibleMapName(bool visible);
    // Nothing when the map has no such layer.
    void setVisibleMapLayer(bool visible, const std::string& layerName);
    // A blinking copy of the event's sprite marks where it stands; the map centres on it.
    void addLocation(const CEvent* event);
    // A spot marker at a point of the map (map pixels) showing the picture, or the default point
    // when it is empty, tinted by the marker colour; a marker already at that point gives way.
    // A spot with a name has a touch area that shows the name in a balloon.
    void addFacility(const std::string& name, const pf::Color3B& balloonColor, const pf::Color3B& textColor,
                     const pf::Color3B& markerColor, const std::string& picture, const pf::Vec2& position);
    // The same with "[r,g,b]" colour texts; empty ones are white (balloon), black (text) and white
    // (marker).
    void addFacility(const std::string& name, const std::string& balloonColor, const std::string& textColor,
                     const std::string& markerColor, const std::string& picture, const pf::Vec2& position);

    // Places the map at the point, centred on an axis where it fits and kept within the margins
    // on the others; the marker layer follows.
    void setOverAllMapPosition(const pf::Vec2& position);
    // Centres the map on the player marker, within the same limits.
    void resetOverAllMapPosition();
    // The balloon of the spot whose touch item is the sender; nothing for any other sender.
    void popUpFacilityWindow(pf::MenuItem* sender);
    void exitWindow() override;

    void onTouchBegan(const pf::Touch& touch);
    void onTouchMoved(const pf::Touch& touch);
    void onTouchEnded(const pf::Touch& touch);
    void onTouchCancelled(const pf::Touch&) {}

    const Margins& getMargins() const { return margins_; }
    bool fitsAcross() const { return fitsAcross_; }
    bool fitsUpright() const { return fitsUpright_; }
    pf::Layer* markerLayer() const { return markerLayer_; }

    pf::TiledMap* tiledMap = nullptr;  // null when the map cannot be loaded
    bool openedByEvent = false;

protected:
    OverallMapWindow() = default;
    bool init(const std::string& mapDisplayName, const std::string& mapFile, const std::vector<float>& margins);

private:
    void addBottomBar();
    void fitMap(const std::vector<float>& givenMargins);
    void addArrows();
    pf::Size scaledMapSize() const;
    // Lower markers draw over higher ones.
    int markerOrder(float y) const;
    void removeMarkersAt(const pf::Vec2& at);
    void closeBalloon();

    Margins margins_;
    bool fitsAcross_ = false;
    bool fitsUpright_ = false;
    bool isTap_ = false;
    bool touching_ = false;
    pf::Vec2 lastTouchPoint_;
    pf::Label* nameLabel_ = nullptr;
    pf::Layer* markerLayer_ = nullptr;
    pf::Sprite* location_ = nullptr;
};
