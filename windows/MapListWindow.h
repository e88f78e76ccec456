// The warp list: a framed panel over the item window listing the working slot's warp
// destinations in the order the database gives them. Choosing one spends the item and warps
// there; a tap beside the rows closes the list and leaves the item window as it was.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "windows/GameWindow.h"

namespace pf {
class Touch;
}

// The delegate is the item window that opened the list.
class MapListWindow : public ListWindow {
public:
    struct STRUCT_MAP_DATA {
        std::string mapName;
        std::string label;  // placeholders expanded
        pf::Vec2 position;
    };

    struct Tags {
        static constexpr int TABLE = 3;
        static constexpr int PANEL = 11;
        static constexpr int HIGHLIGHT = 12;  // in the panel's background layer
        static constexpr int LABEL = 15;
    };

    static constexpr float kRowHeight = 60;
    static constexpr float kCaptionHeight = 60;
    // A tap ends within this much vertical travel inside the list, resp. outside it.
    static constexpr float kTapTravelInList = 5;
    static constexpr float kTapTravelOutside = 30;

    // Null when its set-up fails.
    static MapListWindow* create();

    void setData();
    void exitWindow() override;

    void onTouchBegan(const pf::Touch& touch);
    void onTouchMoved(const pf::Touch& touch);
    void onTouchEnded(const pf::Touch& touch);
    void onTouchCancelled(const pf::Touch&) {}

    ssize_t numberOfCellsInTableView(pf::TableView* table) override;
    pf::Size cellSizeForTable(pf::TableView* table) override;
    void tableCellTouched(pf::TableView* table, pf::TableViewCell* cell) override;

    std::vector<STRUCT_MAP_DATA> rows;
    pf::Rect rowsArea;  // the part of the list that holds rows
    pf::Rect listArea;  // the whole list

protected:
    MapListWindow() = default;
    bool init();

private:
    pf::Vec2 lastTouchPoint;
    float verticalTravel = 0;
    bool beganInRows = false;

    void buildCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) override;
    void refreshCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) override;
    pf::Node* highlightOf(pf::TableViewCell* cell) const override;
};
