// The title scene. Every way to the title builds it anew: it resets the running game, empties the
// working save slot, picks the title look by the achievements the player has obtained and shows
// it (background, band with the copyright label, title image, three particle layers, music and a
// twinkling overlay) under a cover in the look's fade colour. When the cover goes (a tap, or its
// own fade) the save-slot icons appear, and half a second later the row of icons beside them.
//
// Children other code looks up, with their drawing order:
//   kCoverTag (1)         the cover menu, 105
//   kIconRowTag (2)       the icon row, 100
//   kDeleteBarTag (11)    the delete bar, 99
//   kDeleteConfirmTag (12) the delete confirm window, 100
//   kChildWindowTag (10)  the window opened from the icon row, 105
#pragma once

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/core/Types.h"

struct STRUCT_TITLE_SET_DATA;

namespace pf {
class ColorLayer;
class Layer;
class Touch;
class TouchListener;
}  // namespace pf

class SmartTitle : public pf::Layer {
public:
    static constexpr int kCoverTag = 1;
    static constexpr int kIconRowTag = 2;
    static constexpr int kChildWindowTag = 10;
    static constexpr int kDeleteBarTag = 11;
    static constexpr int kDeleteConfirmTag = 12;

    static constexpr int kBackOrder = 0;
    static constexpr int kImageOrder = 1;
    static constexpr int kOverImageOrder = 2;
    static constexpr int kDeleteBarOrder = 99;
    static constexpr int kBandOrder = 100;
    static constexpr int kIconOrder = 100;
    static constexpr int kFrontOrder = 101;
    static constexpr int kCoverOrder = 105;
    static constexpr int kChildWindowOrder = 105;
    static constexpr int kStartBlockerOrder = 106;

    static constexpr float kCoverHoldSeconds = 1.0f;
    static constexpr float kCoverFadeSeconds = 2.0f;
    static constexpr float kIconRowDelay = 0.5f;

    // One save's summary as the slot icons show it.
    struct STRUCT_SMART_DATA {
        int game_no = -10;      // 1 to 7 numbered, -1 the automatic save, -10 none
        int tmp_game_no = -10;  // for the automatic save: the numbered slot its game belongs to
        std::string date;
        int ending_count = 0;
        std::string map_display_name;
        std::string player_name;
        std::string player_path;
        bool badge = false;  // the newest save
        pf::Vec2 position;   // centre of the icon's cell
        pf::Rect rect;       // the cell's drop rectangle
    };

    // A new scene holding a new, initialised title layer, not yet shown.
    static pf::Scene* createScene();
    // Null when the layer cannot be initialised.
    static SmartTitle* create();
    ~SmartTitle() override;

    // The cover is gone: the save-slot icons come in, and the icon row half a second later.
    void addMenu();
    // Rebuilds the save-slot icons; with `animate` they play their entry animation.
    void addIcons(bool animate);
    // The row of icons beside the save slots.
    void addOhterMenu();
    // Reads the save slots from the save database.
    void setData();
    // Per-frame update of the slot icons' touch state.
    void tick(float dt);

    bool onTouchBegan(const pf::Touch& touch);
    void onTouchMoved(const pf::Touch& touch);
    void onTouchEnded(const pf::Touch& touch);
    void onTouchCancelled(const pf::Touch& touch);

    // ---- the save-slot icons (SmartTitleIcons.cpp) ----

    // A copy of the record of slot n: the automatic record for -1, else the first list record with
    // that number, else the defaults.
    STRUCT_SMART_DATA getSaveData(int n) const;
    // Builds one record's icon in the icon layer.
    void addIcon(const STRUCT_SMART_DATA& record);
    // Opacity cascading on or off for the node and every node below it.
    static void setCascadeOpacityEnabled(pf::Node* node, bool on);
    // The first icon whose content rectangle around its position holds the point; null for none.
    pf::Node* getIcon(const pf::Vec2& point) const;
    // The cell of the first list record whose cell holds the point; empty for none.
    pf::Rect getIconRect(const pf::Vec2& point) const;
    // Lifts the held icon for dragging, once per hold.
    void setIconMove(bool on);
    void viewDeleteArea();
    void hiddenDeleteArea(bool now);
    void setDeleteAreaHighlight(bool on);
    bool isDeleteArea(const pf::Vec2& point) const;
    // Moves the list record of cell `from` to the index of cell `to`; the cells stay in place.
    void swapData(const pf::Rect& from, const pf::Rect& to);
    // Every icon but the held one moves to its record's cell.
    void runMoveIcons();
    void touchBeginIcon(pf::Node* icon);
    void touchEndIcon(pf::Node* icon);
    void touchMoveIcon(pf::Node* icon);
    void createMoveArea(const pf::Rect& rect);
    void popUpConfirmDeleteWindow(int n);

    // ---- the save-slot operations (SmartTitleSlots.cpp) ----

    // Renumbers the slots in list order after a drag; nothing when the order did not change.
    void updateData();
    // Deletes slot n (numbered, or -1) and closes the gap.
    void deleteData(int n);
    // Continues the game of slot n, or starts a new game in it, and goes to the field.
    void loadGame(int n);
    void goDungeon();

    const std::vector<STRUCT_SMART_DATA>& slotList() const { return slots_; }
    const STRUCT_SMART_DATA& newDataRecord() const { return newData_; }
    const STRUCT_SMART_DATA& autoDataRecord() const { return autoData_; }
    bool isTouchable() const { return touchable_; }
    bool isMoveMode() const { return moveMode_; }
    pf::Node* heldIcon() const { return heldIcon_; }
    pf::ColorLayer* moveArea() const { return moveArea_; }

    // The look in use: the running state's current title look.
    const STRUCT_TITLE_SET_DATA& look() const;
    pf::Color3B fadeColor() const;
    pf::Color3B textColor() const;
    const pf::Size& visibleSize() const { return visibleSize_; }
    pf::Layer* iconLayer() const { return iconLayer_; }

protected:
    SmartTitle() = default;
    bool init();

    pf::RefPtr<pf::TouchListener> touchListener_;
    std::vector<STRUCT_SMART_DATA> slots_;
    STRUCT_SMART_DATA newData_;
    STRUCT_SMART_DATA autoData_;
    pf::Size visibleSize_;
    pf::Layer* iconLayer_ = nullptr;
    bool touchable_ = false;
    bool holding_ = false;
    bool moveMode_ = false;
    bool heldIsNewData_ = false;
    bool heldIsAuto_ = false;
    float holdTime_ = 0;
    pf::Node* heldIcon_ = nullptr;
    pf::ColorLayer* moveArea_ = nullptr;
    int touchId_ = -1;  // the one touch the icons follow; -1 for none

private:
    // ---- the save-slot icons (SmartTitleIcons.cpp) ----
    void followWithMoveArea(const pf::Vec2& point);
    void removeMoveArea();
    void resetTouch();

    void addIconLayer();
    void listenToTouches();
};
