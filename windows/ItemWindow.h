// The item window: one row per owned item (count above 0), the items not yet looked at first,
// each group in the game's item order, fixed while the window is open. Touching a row shows its
// short description, clears its unread mark in the running game and, for an item of a usable
// kind, offers the use button (windows/ItemUse.cpp); the bar's second icon clears every unread
// mark after a question. Closing refreshes the field's item badges and, when a script opened the
// window, continues that script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "windows/GameWindow.h"

namespace pf {
class MenuItem;
}

class ItemWindow : public ListWindow {
public:
    // One shown item; `index` is its place in the running game's item list.
    struct STRUCT_ITEM_DATA {
        uint64_t index = 0;
        bool isSelected = false;
        std::string name;  // placeholders expanded
        std::string shortName;
        std::string description;
        std::string shortDescription;
        bool isUnread = false;  // as it was when the window opened: it only decides the order
    };

    // Why an item could not be used.
    enum CantUseItem : int { NO_WARP = 0, NO_EFFECT = 1 };

    struct Tags {
        static constexpr int TABLE = 3;
        static constexpr int DESCRIPTION = 4;
        static constexpr int POP_UP = 5;  // the detail pop-up or a cannot-use message
        static constexpr int USE_BUTTON = 6;
        static constexpr int BOTTOM_BAR = 30;
        static constexpr int CONFIRM = 40;
        static constexpr int BAR_MENU = 50;
        static constexpr int EXIT_ITEM = 1;
        static constexpr int MARK_ALL_ITEM = 5;
        static constexpr int ICON_OFFSET = 50;  // a bar item's icon carries its tag plus this
        static constexpr int TRANSITION_BLOCKER = 105;  // drawing order above everything
        // A cell's parts.
        static constexpr int PANEL = 11;
        static constexpr int HIGHLIGHT = 12;  // in the panel's background layer
        static constexpr int ICON = 14;
        static constexpr int NAME = 15;
        static constexpr int COUNT = 16;
        static constexpr int DETAIL_MENU = 17;
        static constexpr int QUESTION = 18;
        static constexpr int BADGE = 19;
    };

    static constexpr float kRowHeight = 60;

    // Null when its set-up fails.
    static ItemWindow* create();

    // The rows of the running game's owned items, unread first.
    void setData();

    void popUpUseButtonWindow(ssize_t row);
    // Disables the bottom-bar item of that tag and greys its icon; nothing when either is missing.
    void setEnabledMenu(int tag);
    // The full name and description of a row; nothing for a row that is not there. No tap
    // reaches it: the cells' detail buttons are disabled.
    void popUpDetailWindow(ssize_t row);
    void popDownDetailWindow();
    // The first selected row, or -1.
    ssize_t getSelectIdx() const;
    void setDescString(const std::string& text);
    void exitWindow() override;

    // ---- use (windows/ItemUse.cpp) ----
    // The use button's action, by the selected item's kind.
    void useItem();
    void useMapNeareset();
    void useMapWarp();
    void useEventItem();
    // The selected item loses one unless it is an unlimited-use or a key item.
    void setUseItemQty();
    // The next field scene, built from the running game, replaces this one through a white fade.
    void goDungeon();
    void popUpCantUseMessage(CantUseItem reason);
    void feedBackWarp();

    // The table view's data source and delegate.
    ssize_t numberOfCellsInTableView(pf::TableView* table) override;
    pf::Size cellSizeForTable(pf::TableView* table) override;
    void tableCellTouched(pf::TableView* table, pf::TableViewCell* cell) override;

    bool openedByEvent = false;
    std::vector<STRUCT_ITEM_DATA> rows;

protected:
    ItemWindow() = default;
    bool init();

private:
    void addBottomBar();
    void addCaptionBar();
    void addDescriptionLine();
    void askToMarkAllRead();
    void markAllRead(int buttonTag);
    void buildCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) override;
    void addRowPanel(pf::Node& cell, float width, bool selected) const;
    void addDetailMenu(pf::Node& cell, float width, ssize_t index);
    void addQuestionMark(pf::Node& cell, float width) const;
    void addUnreadBadge(pf::Node& cell, bool unread) const;
    void refreshCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) override;
    pf::Node* highlightOf(pf::TableViewCell* cell) const override;
};
