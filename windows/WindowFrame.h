// The frame every game window is built on. A window class derives from the engine's colour layer
// (the list windows also from the table view's data source and delegate), keeps its own members
// and builds itself in `init` from these parts, in this order:
//
//   initFrame       the colour layer over the whole screen, the touch listener that claims every
//                   touch, the menu atlas
//   addBackdrop     the tiled backdrop of the windows that have one
//   addBottomBar    the bottom bar in the game's menu colour, with its line
//   addExitIcon     the exit icon in slot 1, and addBarIcon for slots 2 to 5
//   addCaptionBar   the top bar with the window's caption
//   addListTable    the table view between the bars
//
// and later, as the player asks: addDetailPopUp (the full-screen pop-up that any tap closes) and
// addConfirm (a confirm window at the window's place for them). `exitWindow` closes: the sound,
// the report to the field scene, the removal. `releaseFrame` is the destructor's part.
//
// `lookOf` gives each window's row of the table of looks: colour, backdrop, caption, bar icons,
// confirm place and how it reports on closing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Node.h"
#include "platform/core/Types.h"
#include "platform/input/MenuItem.h"
#include "platform/input/Touch.h"
#include "toolkit/SystemFiles.h"

class CTableView;
class Dungeon;
class Window;

namespace pf {
class ColorLayer;
class Label;
class Layer;
class Sprite;
class TableViewDataSource;
class TableViewDelegate;
}  // namespace pf

namespace windowframe {

inline constexpr float kBottomBarHeight = 100;
inline constexpr float kCaptionBarHeight = 50;
inline constexpr float kBarLineHeight = 2;
// Bar icons stand this far below the bar's top edge.
inline constexpr float kBarIconDrop = 25;
// Bars, pop-ups and most confirm windows lie at this drawing order inside a window.
inline constexpr int kBarOrder = 100;
inline constexpr int kBarIconOrder = 1;
inline constexpr int kDetailPopUpTag = 5;

// ---- the table of looks ----

enum class WindowKind {
    Menu,
    Status,
    Equip,
    Item,
    MapList,
    Quest,
    Achievement,
    Gacha,
    Info,
    OverallMap,
    SimpleSave,
};

// When closing continues the waiting script; only ever through a delegate that is the field scene.
enum class ClosingReport {
    Never,
    ToFieldScene,       // the windows without `openedByEvent`: only a script gives them the field scene
    WhenOpenedByEvent,  // the windows with the flag, which the menu bar also opens with the field scene
};

// What the field scene refreshes first when the window closes.
enum class FieldRefresh { None, ItemSlots, LifeSlot };

enum class Caption {
    None,
    Setting,  // the text of a setting of GC
    Fixed,    // a text of its own
    Given,    // what the opener gives to `create`
};

// Tiles over the whole window; none when `tile` is null.
struct Backdrop {
    const char* tile = nullptr;
    float scale = 1;
    pf::Color4B color{};
};

// The backdrop's endless twinkle; none when `perCycle` is 0.
struct Twinkle {
    pf::Color4B color{};
    float seconds = 0;
    int perCycle = 0;
};

// A bar icon besides the exit icon; `image` is null where the window's own rules pick it.
struct BarSlot {
    int slot = 0;
    const char* image = nullptr;
};

struct WindowLook {
    const char* name = "";
    pf::Color3B color{0, 0, 0};  // most windows are black
    const pf::Color3B* colorSetting = nullptr;  // when set, the colour comes from this setting
    uint8_t opacity = 255;
    Backdrop backdrop;
    Twinkle twinkle;
    Caption caption = Caption::None;
    const std::string* captionSetting = nullptr;
    const char* captionText = nullptr;
    bool hasBottomBar = true;
    bool hasBarLine = true;
    bool hasExitIcon = true;  // the menu screen has its close icon at the field's menu button instead
    std::vector<BarSlot> barIcons;
    // Where confirm windows go; none when `confirmOrder` is 0.
    int confirmOrder = 0;
    int confirmTag = pf::Node::kNoTag;
    const char* closingSound = sysfile::kCancelSound;
    FieldRefresh refresh = FieldRefresh::None;
    ClosingReport report = ClosingReport::ToFieldScene;

    // The window's colour and opacity, with the setting's current value where it has one.
    pf::Color4B fill() const;
    // The caption of a setting or of the window's own; empty for the others.
    std::string captionOf() const;
};

const WindowLook& lookOf(WindowKind kind);

// ---- building ----

// The window's own handlers beside the claim: the began handler only watches, the listener claims
// every touch whatever it does.
struct TouchHandlers {
    std::function<void(const pf::Touch&)> began;
    std::function<void(const pf::Touch&)> moved;
    std::function<void(const pf::Touch&)> ended;
    std::function<void(const pf::Touch&)> cancelled;
};

// Handlers that hand each phase to the window's own onTouchBegan, onTouchMoved and onTouchEnded.
template <class W>
TouchHandlers touchHandlersOf(W& window) {
    TouchHandlers handlers;
    handlers.began = [&window](const pf::Touch& touch) { window.onTouchBegan(touch); };
    handlers.moved = [&window](const pf::Touch& touch) { window.onTouchMoved(touch); };
    handlers.ended = [&window](const pf::Touch& touch) { window.onTouchEnded(touch); };
    return handlers;
}

// The colour layer of the visible size in `fill`, a swallowing touch listener at scene-graph
// priority whose handlers `listen` sets, and the menu atlas. Returns the listener; null when the
// colour layer cannot be set up.
pf::TouchListener* coverScreen(pf::ColorLayer& window, const pf::Color4B& fill,
                               const std::function<void(pf::TouchListener&)>& listen);
// The same for a screen whose own onTouchBegan says whether it claims a touch, and which gets
// every phase of the touches it claims.
template <class W>
pf::TouchListener* coverScreenFor(W& screen, const pf::Color4B& fill) {
    return coverScreen(screen, fill, [&screen](pf::TouchListener& listener) { listener.forwardTo(screen); });
}

// `coverScreen` with a listener that claims every touch, for a game window. Returns the
// listener, which the window keeps for its destructor; null when the colour layer cannot be set
// up.
pf::TouchListener* initFrame(pf::ColorLayer& window, const pf::Color4B& fill, TouchHandlers handlers = {});
// For tests: the next `count` frames fail to set up, as a colour layer that cannot be made would.
void failNextSetUps(int count);

// The look's tiled backdrop (and twinkle) over the whole window, under everything added later.
void addBackdrop(pf::Node& window, const WindowLook& look);

// The bar along the bottom in the running game's menu colour, with or without the line in its
// frame colour 2 below its top edge.
pf::ColorLayer* addBottomBar(pf::Node& window, bool withLine = true);

struct BarIcon {
    pf::Sprite* icon = nullptr;
    pf::MenuItem* button = nullptr;
};
// A captioned icon in a slot (1 to 5) of the bar with its invisible button over it; none when the
// image is missing.
BarIcon addBarIcon(pf::Node& bar, int slot, const std::string& image, const std::string& caption,
                   const pf::MenuItem::Callback& onTap);
// The exit icon in slot 1.
BarIcon addExitIcon(pf::Node& bar, const pf::MenuItem::Callback& onTap);

struct CaptionBar {
    pf::ColorLayer* bar = nullptr;
    pf::Label* caption = nullptr;  // centred at the bar's foot, in the game's caption colour
};
// The bar along the top with its line and the caption.
CaptionBar addCaptionBar(pf::Node& window, const std::string& caption, float height = kCaptionBarHeight);

// The area between the bottom bar and the top bar (the window's top without one).
pf::Rect listAreaBelow(const pf::Node& window, const pf::Node* topBar);
// A vertical table filled from the top over the area, the window as its data source and delegate;
// the caller loads it once its data is in place.
CTableView* addListTable(pf::Node& window, pf::TableViewDataSource& source, pf::TableViewDelegate& delegate,
                         const pf::Rect& area);

// A row's highlight: a hidden layer of `color` over the panel's inner rectangle, tagged `tag` in
// its background, which a finger on the row shows.
void addRowHighlight(Window& panel, const pf::Color4B& color, int tag);
// The highlight tagged `highlightTag` of the panel the cell holds under `panelTag`; null without.
pf::Node* rowHighlightOf(pf::Node* cell, int panelTag, int highlightTag);

// The detail pop-up: black at alpha 200 over the whole window, tag 5; a tap anywhere on it plays
// "cancel.ogg" and removes it. The caller adds its panel to the returned layer.
pf::Layer* addDetailPopUp(pf::Node& window, int tag = kDetailPopUpTag);
// The same dim layer at the pop-ups' place, whose full-size item runs `onTap` instead: for pages
// that take every tap and close through a button of their own.
pf::Layer* addDimLayer(pf::Node& window, int tag, const pf::MenuItem::Callback& onTap);

// The detail pop-up's panel of a row's full name over its full description, centred on the
// window: 144 high for a short description, else as high as the description needs; a header
// strip in `headerColor` behind the name.
void addDetailPanel(pf::Node& popUp, const std::string& name, const std::string& description,
                    const pf::Color3B& headerColor);

// The money and rare-money counters of a caption bar at height y, each when asked for: money
// with its right edge on the bar's right edge, rare money at the bar's left edge.
void addMoneyCounters(pf::Node& bar, float y, bool money, bool rareMoney);

// A confirm window at the look's drawing order and tag; its call-backs remove it by that tag.
void addConfirm(pf::Node& window, pf::Node* confirm, const WindowLook& look);

// ---- closing ----

// The node when its class is exactly the field scene's: a class derived from it (a test double)
// is told nothing, so window tests run on the real field scene.
Dungeon* fieldSceneOf(pf::Node* delegate);

// The report of a closing window: the field's refresh, then the script's continue step, as the
// look says; nothing unless the delegate is the field scene.
void reportClosing(const WindowLook& look, pf::Node* delegate, bool openedByEvent);

// Plays the look's closing sound, reports, and takes the window out of its parent. The report
// comes first: the field scene's continue step runs while the window is still its child, and the
// window lives until this returns.
void exitWindow(pf::Node& window, const WindowLook& look, pf::Node* delegate, bool openedByEvent);

// The destructor's part: the listener goes from the dispatcher, the timed updates and children go.
void releaseFrame(pf::Node& window, pf::TouchListener* listener);

}  // namespace windowframe
