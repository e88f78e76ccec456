/*
 * Shows a scaled tiled map that can be dragged between a caption bar and a bottom bar, with
 * markers for the present location and for named spots. The markers live on a separate layer that
 * has to follow the map, so moves end in one placing method that applies the limits and shifts
 * both. Init works out first whether the map fits on each axis, because placing and the edge
 * arrows depend on it. Tapping a named spot replaces its marker with a balloon until another tap
 * closes it. If the map cannot be loaded the window still opens, so the methods that work on the
 * map check for it first.
 */
#include "windows/OverallMapWindow.h"

#include <algorithm>

#include "data/GC.h"
#include "data/RunningGame.h"
#include "field/CEvent.h"
#include "platform/actions/Actions.h"
#include "platform/graphics/Label.h"
#include "platform/graphics/Sprite.h"
#include "platform/input/Menu.h"
#include "platform/input/Touch.h"
#include "platform/tiled/TileLayer.h"
#include "platform/tiled/TiledMap.h"
#include "text/ShownTexts.h"
#include "text/TagString.h"
#include "toolkit/BackGround.h"
#include "toolkit/Labels.h"
#include "toolkit/Playback.h"
#include "toolkit/SystemFiles.h"
#include "windows/WindowFrame.h"

namespace {

const windowframe::WindowLook& look() { return windowframe::lookOf(windowframe::WindowKind::OverallMap); }

constexpr const char* kDefaultPoint = "facility_point.png";
constexpr const char* kArrowFrame = "facility_arrow.png";
constexpr const char* kLocationIcon = "menu_reset_location.png";
constexpr float kBlinkSeconds = 1;
constexpr float kTurnSeconds = 0.5f;
constexpr float kTurnPause = 1.8f;
constexpr float kTouchSide = 40;
constexpr float kTouchDrop = 20;
constexpr uint8_t kArrowOpacity = 128;
constexpr pf::Color3B kArrowDim{128, 128, 128};
constexpr float kArrowTintSeconds = 1;
// Marks a margin that was not given; any negative margin is treated the same way by stored.
constexpr float kNoMargin = -1;

// The list of margins may be short or empty; missing places read as not given.
float pick(const std::vector<float>& values, size_t i) { return i < values.size() ? values[i] : kNoMargin; }

// Zero is kept as a real margin; just negative values are replaced by the default.
float stored(float margin) { return margin < 0 ? OverallMapWindow::kDefaultMargin : margin; }

// The sum the fit test uses: none when both are negative, else the values as given.
float fitSum(float a, float b) { return a < 0 && b < 0 ? 0 : a + b; }

// An empty text means that the caller has no wish, and the given default is used without parsing.
pf::Color3B colorOr(const std::string& text, const pf::Color3B& otherwise) {
    return text.empty() ? otherwise : CF::toColor(text);
}

}  // namespace

// The delegate is set after init has succeeded, so init must not use it. The exit icon made there
// reads it later, when tapped.
OverallMapWindow* OverallMapWindow::create(pf::Node* delegate, const std::string& mapDisplayName,
                                           const std::string& mapFile, const std::vector<float>& margins) {
    OverallMapWindow* made = make(new (std::nothrow) OverallMapWindow(), [&](OverallMapWindow& w) {
        return w.init(mapDisplayName, mapFile, margins);
    });
    if (made) made->delegate = delegate;
    return made;
}

bool OverallMapWindow::init(const std::string& mapDisplayName, const std::string& mapFile,
                            const std::vector<float>& margins) {
    if (!initFrame(look().fill(), windowframe::touchHandlersOf(*this))) return false;
    // The backdrop is optional, and it goes in before the map so that it lies behind it.
    if (BackGround* backdrop = BackGround::createAtlas(pf::Rect({0, 0}, getContentSize()))) {
        backdrop->setPosition(0, 0);
        addChild(backdrop);
    }
    addBottomBar();
    // The label is kept because setVisibleMapName can switch it later, whatever the running game's
    // flag said at opening.
    nameLabel_ = windowframe::addCaptionBar(*this, mapDisplayName).caption;
    nameLabel_->setVisible(!runningGameOrNewGame().is_no_map_name);

    margins_ = {stored(pick(margins, 0)), stored(pick(margins, 1)), stored(pick(margins, 2)), stored(pick(margins, 3))};
    tiledMap = pf::TiledMap::create("maps/" + mapFile);
    // A map that cannot be loaded is no failure: the window keeps its bars and can be closed, and
    // tiledMap and the marker layer stay unset.
    if (!tiledMap) return true;
    tiledMap->setName(mapFile);
    tiledMap->setScale(kMapScale);
    addChild(tiledMap, 0);
    // The markers are not children of the map, so its scale does not touch them. They keep their
    // own size, and their positions have to be multiplied by kMapScale instead.
    markerLayer_ = pf::Layer::create();
    addChild(markerLayer_, 0);
    // Must run before the next two calls: placing uses the fit flags to choose between centring
    // and limits, and the arrows use them to decide which edges get one.
    fitMap(margins);
    resetOverAllMapPosition();
    addArrows();
    return true;
}

void OverallMapWindow::addBottomBar() {
    pf::ColorLayer* bar = windowframe::addBottomBar(*this);
    windowframe::addExitIcon(*bar, [this](pf::MenuItem*) { exitWindow(); });
    // Brings the view back to the location marker after dragging.
    windowframe::addBarIcon(*bar, 5, kLocationIcon, shownText::kWorldMapLocationName, [this](pf::MenuItem*) {
        CF::playSystemEffect(sysfile::kDecisionSound);
        resetOverAllMapPosition();
    });
}

// The fit tests take the margins as given: a negative one counts for nothing there, while the
// limits use the stored ones.
void OverallMapWindow::fitMap(const std::vector<float>& givenMargins) {
    // Compares strictly: with no margins, a scaled map 300 wide fits a screen 320 wide, while one
    // of exactly 320 does not and is treated as one to be dragged.
    const pf::Size size = getContentSize();
    const pf::Size map = tiledMap->getContentSize();
    const float across = fitSum(pick(givenMargins, 0), pick(givenMargins, 2));
    const float upright = fitSum(pick(givenMargins, 1), pick(givenMargins, 3));
    fitsAcross_ = across + map.width * kMapScale < size.width;
    fitsUpright_ = upright + map.height * kMapScale < size.height - windowframe::kBottomBarHeight;
}

void OverallMapWindow::addArrows() {
    const pf::Size size = getContentSize();
    // Halfway between the top of the bottom bar and the foot of the caption bar, for the two side
    // arrows.
    const float middleY = windowframe::kBottomBarHeight +
                          (size.height - windowframe::kBottomBarHeight - windowframe::kCaptionBarHeight) / 2;
    struct Arrow {
        bool shown;
        float rotation;
        // A function instead of a fixed point, because the place depends on the arrow's size,
        // which is known once its sprite has been made.
        pf::Vec2 (*at)(const pf::Size& screen, const pf::Size& arrow, float middleY);
    };
    // One picture serves the four edges: bottom unturned, left at 90 degrees, top at 180, right at
    // 270. An axis on which the map fits gets no arrows, as it cannot be dragged that way.
    const Arrow arrows[] = {
        {!fitsUpright_, 0,
         [](const pf::Size& s, const pf::Size& a, float) {
             return pf::Vec2(s.width / 2, windowframe::kBottomBarHeight + a.height / 2);
         }},
        {!fitsAcross_, 90, [](const pf::Size&, const pf::Size& a, float y) { return pf::Vec2(a.width / 2, y); }},
        {!fitsUpright_, 180,
         [](const pf::Size& s, const pf::Size& a, float) {
             return pf::Vec2(s.width / 2, s.height - windowframe::kCaptionBarHeight - a.height / 2);
         }},
        {!fitsAcross_, 270,
         [](const pf::Size& s, const pf::Size& a, float y) { return pf::Vec2(s.width - a.width / 2, y); }},
    };
    for (const Arrow& arrow : arrows) {
        if (!arrow.shown) continue;
        pf::Sprite* sprite = CF::createSprite(kArrowFrame);
        if (!sprite) continue;
        sprite->setPosition(arrow.at(size, sprite->getContentSize(), middleY));
        sprite->setRotation(arrow.rotation);
        sprite->setOpacity(kArrowOpacity);
        // Fades to half grey and back to white, 2 seconds for a full round.
        sprite->runAction(pf::act::repeatForever(pf::act::sequence(
            {pf::act::tintTo(kArrowTintSeconds, kArrowDim), pf::act::tintTo(kArrowTintSeconds, pf::Color3B::white())})));
        addChild(sprite, kArrowOrder);
    }
}

// The map's content size does not include its scale. Callers must have checked that there is a
// map.
pf::Size OverallMapWindow::scaledMapSize() const {
    const pf::Size& size = tiledMap->getContentSize();
    return {size.width * kMapScale, size.height * kMapScale};
}

// Markers lower on the map get a higher order and so stand in front. With a window 480 high, y =
// 100 gives 48 and y = 200 gives 24. The lower bound of 1 keeps a marker at y = 0 from dividing by
// zero.
int OverallMapWindow::markerOrder(float y) const { return int(getContentSize().height / std::max(y, 1.0f) * 10); }

void OverallMapWindow::setVisibleMapName(bool visible) { nameLabel_->setVisible(visible); }

void OverallMapWindow::setVisibleMapLayer(bool visible, const std::string& layerName) {
    if (!tiledMap) return;
    // A name that matches no layer is ignored.
    if (pf::TileLayer* layer = tiledMap->getLayer(layerName)) layer->setVisible(visible);
}

// ---- placing ----

void OverallMapWindow::setOverAllMapPosition(const pf::Vec2& position) {
    // Every drag and reset ends here, so the limits are kept in this one place.
    if (!tiledMap) return;
    const pf::Size size = getContentSize();
    const pf::Size map = scaledMapSize();
    pf::Vec2 at = position;
    // A map that fits is centred whatever position was asked for, so dragging does not move it on
    // this axis.
    if (fitsAcross_) {
        at.x = size.width / 2 - map.width / 2;
    } else if (at.x > margins_.left) {
        // Keeps empty space from opening beyond the margins. On a screen 320 wide, a scaled map
        // 800 wide with margins of 10 may lie between x = 10 and x = -490; a request for 50
        // becomes 10, and one for -600 becomes -490.
        at.x = margins_.left;
    } else if (at.x < size.width - map.width - margins_.right) {
        at.x = size.width - map.width - margins_.right;
    }
    if (fitsUpright_) {
        at.y = size.height / 2 - map.height / 2 + windowframe::kCaptionBarHeight / 2;
    } else if (at.y > margins_.bottom + windowframe::kBottomBarHeight) {
        // The same idea upright, with the bars taken into account: the map's foot may rise no
        // higher than the margin above the bottom bar, and its top may sink no lower than the
        // margin below the caption bar.
        at.y = margins_.bottom + windowframe::kBottomBarHeight;
    } else if (at.y < size.height - map.height - windowframe::kCaptionBarHeight - margins_.top) {
        at.y = size.height - map.height - windowframe::kCaptionBarHeight - margins_.top;
    }
    tiledMap->setPosition(at);
    // Both must get the same position, or the markers would drift away from their spots.
    markerLayer_->setPosition(at);
}

void OverallMapWindow::resetOverAllMapPosition() {
    if (!tiledMap) return;
    // Without a location marker the map stays where it is and is merely brought within the limits.
    if (location_) {
        const pf::Size size = getContentSize();
        // Puts the marker in the middle of the window. On a screen of 320 by 480, a marker at
        // (400, 300) places the map at (-240, -60).
        tiledMap->setPosition(pf::Vec2(size.width / 2, size.height / 2) - location_->getPosition());
        markerLayer_->setPosition(tiledMap->getPosition());
    }
    // The centred position may lie beyond the limits when the location is near an edge, so it is
    // corrected here; the marker then appears off centre.
    setOverAllMapPosition(tiledMap->getPosition());
}

// ---- markers ----

void OverallMapWindow::addLocation(const CEvent* event) {
    if (!tiledMap || !event) return;
    pf::Sprite* marker = event->cloneSprite();
    if (!marker) return;
    // The former marker goes after the new one has been made, so a failed clone leaves the old
    // location in place.
    if (location_) location_->removeFromParent();
    // The event's position is in unscaled map units, the marker layer works in scaled ones.
    const pf::Vec2 at = event->getPosition() * kMapScale;
    marker->setScale(1);
    marker->setPosition(at);
    marker->runAction(pf::act::repeatForever(pf::act::blink(kBlinkSeconds, 1)));
    // The tag keeps this marker out of removeMarkersAt, so a spot placed on the same point does
    // not remove it.
    markerLayer_->addChild(marker, markerOrder(at.y), TAG_LOCATION);
    location_ = marker;
    // Adding the location also moves the view to it.
    resetOverAllMapPosition();
}

void OverallMapWindow::addFacility(const std::string& name, const std::string& balloonColor,
                                   const std::string& textColor, const std::string& markerColor,
                                   const std::string& picture, const pf::Vec2& position) {
    // Empty colour texts become a white balloon, black text and a white marker tint, which leaves
    // the picture's own colours as they are.
    addFacility(name, colorOr(balloonColor, pf::Color3B::white()), colorOr(textColor, pf::Color3B::black()),
                colorOr(markerColor, pf::Color3B::white()), picture, position);
}

void OverallMapWindow::addFacility(const std::string& name, const pf::Color3B& balloonColor,
                                   const pf::Color3B& textColor, const pf::Color3B& markerColor,
                                   const std::string& picture, const pf::Vec2& position) {
    if (!tiledMap) return;
    const pf::Vec2 at = position * kMapScale;
    // A new spot replaces one at the same point. This happens before the picture is loaded, so the
    // old spot is gone even if the new marker cannot be made.
    removeMarkersAt(at);

    pf::Sprite* marker = CF::createSprite(picture.empty() ? kDefaultPoint : picture);
    if (!marker) return;
    // The middle of the picture's foot stands on the spot.
    marker->setAnchorPoint({0.5f, 0});
    marker->setPosition(at);
    marker->setColor(markerColor);
    // A skew through the full 360 degrees ends where it began, so the repeats do not add up. With
    // the pause, a round lasts 2.3 seconds.
    marker->runAction(pf::act::repeatForever(
        pf::act::sequence({pf::act::skewBy(kTurnSeconds, 0, 360), pf::act::delay(kTurnPause)})));
    markerLayer_->addChild(marker, markerOrder(at.y));
    // A spot without a name is just a marker: it gets no touch area and therefore no balloon.
    if (name.empty()) return;

    pf::MenuItem* touch = pf::ImageMenuItem::create(pf::ColorLayer::create({0, 0, 0, 0}, kTouchSide, kTouchSide),
                                                    nullptr, [this](pf::MenuItem* sender) { popUpFacilityWindow(sender); });
    // The clear item and its menu double as storage for popUpFacilityWindow: the item's name is
    // the text, its colour the balloon's, the menu's colour the text's, and the menu's user object
    // is the marker.
    touch->setName(name);
    touch->setColor(balloonColor);
    touch->setAnchorPoint(marker->getAnchorPoint());
    // The area is 40 by 40 and hangs from the middle of its foot, so lowering it by 20 centres it
    // on the spot. For a spot at (100, 60) it covers x from 80 to 120 and y from 40 to 80.
    touch->setPosition(at.x, at.y - kTouchDrop);
    pf::Menu* menu = pf::Menu::create({touch});
    menu->setPosition(0, 0);
    menu->setColor(textColor);
    menu->setUserObject(marker);
    markerLayer_->addChild(menu);
}

// The spot's marker and the touch area that carries it go together: a touch area left behind
// would still show the replaced spot's name.
void OverallMapWindow::removeMarkersAt(const pf::Vec2& at) {
    // Nodes are collected first and removed at the end, since removing them during the walk would
    // change the list of children being walked.
    std::vector<pf::Node*> replaced;
    for (pf::Node* child : markerLayer_->getChildren()) {
        if (child->getTag() == TAG_LOCATION || child->getTag() == TAG_BALLOON) continue;
        // The menus all sit at (0, 0), so without this a spot at the map's origin would match
        // every one of them. They are found through their marker in the second pass.
        if (dynamic_cast<pf::Menu*>(child)) continue;
        // An exact comparison works because the same position multiplied by the same scale gives
        // the same floats. A spot that differs even slightly counts as another one.
        if (child->getPosition() == at) replaced.push_back(child);
    }
    for (pf::Node* child : markerLayer_->getChildren()) {
        auto* menu = dynamic_cast<pf::Menu*>(child);
        if (menu && std::find(replaced.begin(), replaced.end(), menu->getUserObject()) != replaced.end()) {
            replaced.push_back(menu);
        }
    }
    for (pf::Node* child : replaced) child->removeFromParent();
}

// ---- the balloon ----

void OverallMapWindow::popUpFacilityWindow(pf::MenuItem* sender) {
    // The way back from the tapped item to its marker is item, menu, user object. If a link is
    // missing, or the name is empty, nothing happens and an open balloon stays.
    auto* menu = sender ? dynamic_cast<pf::Menu*>(sender->getParent()) : nullptr;
    auto* marker = menu ? dynamic_cast<pf::Sprite*>(menu->getUserObject()) : nullptr;
    if (!marker || sender->getName().empty() || !tiledMap) return;
    CF::playSystemEffect(sysfile::kDecisionSound);
    // Has to come before the marker is hidden below: when the same spot is tapped again, closing
    // shows its marker, and hiding it must have the last word.
    closeBalloon();

    std::string text = sender->getName();
    pf::Node* balloon = CF::createBalloon(text, sender->getColor(), menu->getColor());
    if (!balloon) return;
    const pf::Size size = balloon->getContentSize();
    const pf::Size item = sender->getContentSize();
    // Centred over the spot. Half the item's height is 20, which undoes kTouchDrop, so y is the
    // spot's own.
    pf::Vec2 at(sender->getPositionX() - size.width / 2, sender->getPositionY() + item.height / 2);
    const pf::Size map = scaledMapSize();
    // These limits are in the marker layer's coordinates, where 0 is the map's left edge. With a
    // left margin of 10, a balloon 120 wide over a spot at x = 30 would start at -30 and is moved
    // to -10.
    if (at.x < -margins_.left) {
        at.x = -margins_.left;
    } else if (at.x > margins_.right + map.width - size.width / 2) {
        at.x = margins_.right + map.width - size.width / 2;
    }
    // Keeps the balloon's top within the map's top plus its margin: with a map 600 high, a balloon
    // of 50 and a margin of 10, y is at most 560.
    at.y = std::min(at.y, map.height - size.height + margins_.top);
    balloon->setPosition(at);
    // Lets closeBalloon find the marker that it has to show again.
    balloon->setUserObject(marker);
    markerLayer_->addChild(balloon, int(getContentSize().height + 1), TAG_BALLOON);
    marker->setVisible(false);
}

void OverallMapWindow::closeBalloon() {
    // Can be called with no balloon open, or with no marker layer when the map did not load; both
    // do nothing.
    pf::Node* balloon = markerLayer_ ? markerLayer_->getChildByTag(TAG_BALLOON) : nullptr;
    if (!balloon) return;
    if (auto* marker = dynamic_cast<pf::Node*>(balloon->getUserObject())) marker->setVisible(true);
    balloon->removeFromParent();
}

// ---- touches ----

void OverallMapWindow::onTouchBegan(const pf::Touch& touch) {
    // A touch counts as a tap until its first move.
    touching_ = true;
    isTap_ = true;
    lastTouchPoint_ = touch.getLocation();
}

void OverallMapWindow::onTouchMoved(const pf::Touch& touch) {
    // A move that no beginning announced has nothing to drag from.
    if (!touching_) return;
    isTap_ = false;
    // The step is added to the position already limited, and the last point is updated even when
    // the map stands at a limit. Turning back at an edge therefore moves the map at once.
    if (tiledMap) setOverAllMapPosition(tiledMap->getPosition() + (touch.getLocation() - lastTouchPoint_));
    lastTouchPoint_ = touch.getLocation();
}

void OverallMapWindow::onTouchEnded(const pf::Touch&) {
    // Read before touching_ is cleared; an end without a beginning is no tap.
    const bool wasTap = touching_ && isTap_;
    touching_ = false;
    // A drag leaves the balloon open, and a tap with no balloon open makes no sound.
    if (!wasTap || !markerLayer_ || !markerLayer_->getChildByTag(TAG_BALLOON)) return;
    CF::playSystemEffect(sysfile::kCancelSound);
    closeBalloon();
}

// Closing is left to the shared frame code, which gets the look, the opener and whether a script
// opened the window.
void OverallMapWindow::exitWindow() { windowframe::exitWindow(*this, look(), delegate, openedByEvent); }
