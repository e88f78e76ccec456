// The equipment window: the party leader's costume screen. Every piece the leader may wear,
// owned or not, stands on a horizontal shelf that scrolls like a carousel and always comes to
// rest with one piece in the equip spot in the middle; below it a detail panel describes that
// piece. Pieces not owned are black silhouettes with masked texts. With equipping allowed the bar
// offers the look mode, removing and equipping; the view-only forms (the ending screen's
// collection, the gacha's result detail) keep those icons below the screen.
//
// The shelf is a table of 80-wide cells with `spacerCount` empty entries at each end, so that
// the first and the last piece can stand in the middle. Its motion and taps are the window's
// `shelf` (windows/EquipShelf.h); each frame the window scales the cells to their distance from
// the middle.
#pragma once

#include <string>
#include <vector>

#include "data/GameRecords.h"
#include "windows/EquipShelf.h"
#include "windows/GameWindow.h"

namespace pf {
class Label;
class MenuItem;
class Sprite;
class Touch;
}  // namespace pf

class EquipWindow : public ListWindow {
public:
    // A piece of the content, or of the running game when `owned`. A default entry is a spacer.
    struct STRUCT_EQUIP_DATA : ::STRUCT_EQUIP_DATA {
        bool owned = false;
    };

    // The window's own children.
    struct Tags {
        static constexpr int TOP_BAR = 2;
        static constexpr int DETAIL = 3;
        static constexpr int EQUIP_SPOT = 4;
        static constexpr int LOOK_VEIL = 5;
        static constexpr int CONFIRM = 6;
    };
    // The parts of a shelf cell.
    struct CellTags {
        static constexpr int SPRITE = 10;
        static constexpr int RARITY = 11;
        static constexpr int NEW_MARK = 12;
        static constexpr int EQUIPPED_MARK = 13;
        static constexpr int LOOK_MARK = 14;
        static constexpr int EX_MARK = 15;  // on the sprite
    };
    // The parts of the detail panel (children of the window's DETAIL layer).
    struct DetailTags {
        static constexpr int WATERMARK = 1;
        static constexpr int DOT_ROW = 2;
        static constexpr int MARKER = 3;
        static constexpr int EQUIPPED_TEXT = 4;
        static constexpr int LOOK_TEXT = 5;
        static constexpr int NAME = 6;
        static constexpr int LEVEL = 7;
        static constexpr int ATTACK = 8;  // its sign 8, its value 9
        static constexpr int DEFENCE = 9;  // its sign 9, its value 10
        static constexpr int LIFE = 10;
        static constexpr int BAND_LINE = 11;
        static constexpr int DESCRIPTION = 12;
    };
    static constexpr int kMarkerBobTag = 1;

    static constexpr float kCellWidth = 80;
    static constexpr float kCellHeight = 137;
    static constexpr int kMaxLifeGauge = 800;

    // Equipping allowed, no restriction.
    static EquipWindow* create();
    static EquipWindow* create(bool canEquip);
    // `restriction`: a comma list of piece numbers; the window lists only those the game owns.
    static EquipWindow* create(bool canEquip, const std::string& restriction);

    bool initData(bool canEquip, const std::string& restriction);

    // Fills `list` with the owned pieces and then the content's other pieces, those shown to the
    // party leader within the game's extra level or, with `all`, every one; with a restriction
    // only the owned pieces it names. Texts expanded; sorted by rarity, then number. Only the
    // owned pieces when the database does not open.
    static void setData(std::vector<STRUCT_EQUIP_DATA>& list, bool all, const std::string& restriction);
    static void setData(std::vector<STRUCT_EQUIP_DATA>& list, bool all);
    // The window's own list, without spacers.
    void setData();

    // The closing sound, the report to the field scene when a script opened it, the removal.
    void exitWindow() override;

    // ---- the shelf's table ----
    ssize_t numberOfCellsInTableView(pf::TableView* table) override;
    pf::Size cellSizeForTable(pf::TableView* table) override;

    // ---- the detail ----
    // Makes the index current and rebuilds the detail panel.
    void updateContent(long index);
    // One signed bonus into the sign and value labels of a stat label; "?" when not `known`.
    static void setParameterDiff(pf::Label* stat, pf::Label* sign, pf::Label* value, int amount, bool known);

    // ---- equipping ----
    void setEnabledVisual(bool enabled);
    void changeVisualMode();
    void setEnabledDetach(bool enabled);
    void setEnabledEquip(bool enabled);
    void doEquip();
    void doDetach();
    // The leader's HP back to what it was when the window opened.
    void adjustmentCurrentHp();

    // ---- the shelf's motion (windows/EquipShelf.h) ----
    // One step of a glide of `speed` points towards `target`; true on arrival.
    bool moveContentOffset(const pf::Vec2& target, float speed);
    void tick(float dt);
    // The content offset that puts entry `index` in the equip spot.
    pf::Vec2 getContentOffsetFromIdx(long index) const;
    // Glides to a piece other than the current one, and shows it.
    void updateContentWithAnimation(long index);

    bool onTouchBegan(const pf::Touch& touch);
    void onTouchMoved(const pf::Touch& touch);
    void onTouchEnded(const pf::Touch& touch);
    void onTouchCancelled(const pf::Touch& touch);

    // ---- state ----
    bool openedByEvent = false;
    bool canEquip = true;
    std::string restriction;
    std::vector<STRUCT_EQUIP_DATA> list;  // spacers, the pieces, spacers
    int visibleCellCount = 0;
    int spacerCount = 0;
    long currentIndex = 0;
    int equippedNo = 0;
    int lookNo = 0;
    int leaderNo = -1;
    float leaderMaxHp = 0;
    float leaderHpAtOpening = 0;
    bool lookMode = false;
    pf::Rect shelfRect;
    pf::Rect equipSpotRect;
    pf::Rect dotRowRect;
    pf::Rect dotBandRect;
    pf::Rect statusBandRect;

    struct ActionIcon {
        pf::Sprite* icon = nullptr;
        pf::MenuItem* button = nullptr;
    };
    ActionIcon lookIcon;
    ActionIcon detachIcon;
    ActionIcon equipIcon;

    EquipShelf shelf{*this};

protected:
    friend class EquipShelf;
    EquipWindow() = default;
    bool init();

private:
    // The leader's equipment, looks and HP as the window opens; zeros without a record.
    void readLeader();
    void addActionIcons(pf::Node& bottomBar);
    void addCaptionAndCounter();
    void addShelf(const pf::Node& topBar);
    void addTable();
    void addDetailPanel();
    void startOpeningGlide();

    // The piece's picture: a new sprite, or the cell's own one shown anew.
    void placeSprite(pf::TableViewCell& cell, const STRUCT_EQUIP_DATA& entry);
    void buildCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) override;
    void refreshCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) override;
    void buildCell(pf::TableViewCell& cell, const STRUCT_EQUIP_DATA& entry);
    void refreshCell(pf::TableViewCell& cell, const STRUCT_EQUIP_DATA& entry);
    void showRarity(pf::TableViewCell& cell, const STRUCT_EQUIP_DATA& entry) const;
    void showCellMarks(pf::TableViewCell& cell, const STRUCT_EQUIP_DATA& entry) const;
    void scaleCells();

    void buildDotRow(pf::Node& detail, const STRUCT_EQUIP_DATA& entry);
    void placeMarker(pf::Node& detail, long index);
    void showStats(pf::Node& detail, const STRUCT_EQUIP_DATA& entry);
    const pf::Label& showName(pf::Node& detail, const STRUCT_EQUIP_DATA& entry) const;
    // The attack's line at height y; returns it.
    const pf::Label& showAttackAndDefence(pf::Node& detail, const STRUCT_EQUIP_DATA& entry, float y) const;
    // The gauge with its top edge at `top`.
    void showLife(pf::Node& detail, const STRUCT_EQUIP_DATA& entry, float top) const;
    void addBandLine(pf::Node& detail) const;
    void showDescription(pf::Node& detail, const STRUCT_EQUIP_DATA& entry) const;
    void tintEquipSpot(const STRUCT_EQUIP_DATA& entry);
    void clearNewMark(const STRUCT_EQUIP_DATA& entry) const;
    void updateActionIcons(const STRUCT_EQUIP_DATA& entry);

    void tapEquipSpot();
    void reportChange();

    bool isEquipped(const STRUCT_EQUIP_DATA& entry) const { return equippedNo != 0 && entry.no == equippedNo; }
    bool isLooks(const STRUCT_EQUIP_DATA& entry) const { return lookNo != 0 && entry.no == lookNo; }
    long firstPiece() const { return spacerCount; }
    long lastPiece() const { return long(list.size()) - spacerCount - 1; }
    bool isPiece(long index) const { return index >= firstPiece() && index <= lastPiece(); }

    pf::Vec2 dotNumberPosition;
    float dotNumberHeight = 0;
    pf::Color3B dotNumberColor;
    pf::Vec2 dotRowPosition;
};
