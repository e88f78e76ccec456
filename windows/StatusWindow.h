// The party status window: one row per party member in party order, with the member's sprite,
// name and sex, and the description inside the row or in a pop-up the row opens, as the setting
// GC::STATUS_DESC_TYPE says (1 inside, 2 in the pop-up, anything else not at all). It reads the
// content's characters and changes nothing. Closing continues the waiting script when the
// delegate is the field scene, which only a script gives it.
#pragma once

#include <string>
#include <vector>

#include "text/ShownTexts.h"
#include "windows/GameWindow.h"

class StatusWindow : public ListWindow {
public:
    // One party member as the content describes it.
    struct STRUCT_STATUS_DATA {
        int no = 0;
        std::string name;
        std::string shownName;  // the name with its placeholders expanded
        std::string sex;        // shown as stored
        std::string file;       // the sprite sheet, placeholders expanded
        std::string description = shownText::kNoDescription;
        std::string shownDescription;
    };

    enum DescriptionType : int { IN_ROWS = 1, IN_POP_UP = 2 };

    // Tags of a row's parts.
    struct Tags {
        static constexpr int PANEL = 11;
        static constexpr int HIGHLIGHT = 12;  // on the panel's background layer
        static constexpr int SPRITE = 13;
        static constexpr int NAME = 14;
        static constexpr int SEX = 15;
        static constexpr int DESCRIPTION = 16;
    };

    // Null when its set-up fails.
    static StatusWindow* create();

    // Reads the party's rows from the content, in party order; a member the content lacks is
    // left out, and a database that cannot be read leaves no rows.
    void setData();

    // The pop-up of one row's name and description; nothing for an index past the rows.
    void popUpDetailWindow(long index);
    void popDownDetailWindow();
    void exitWindow() override;

    ssize_t numberOfCellsInTableView(pf::TableView* table) override;
    pf::Size cellSizeForTable(pf::TableView* table) override;
    void tableCellTouched(pf::TableView* table, pf::TableViewCell* cell) override;

    std::vector<STRUCT_STATUS_DATA> rows;
    // False until the first table load has finished: only later row refreshes tick.
    bool loaded = false;

protected:
    StatusWindow() = default;
    bool init();

private:
    pf::Node* addTopBar();
    // Builds a row's parts in a new cell, or gives a reused cell the row's texts and sprite.
    void buildRow(pf::TableViewCell& cell, const STRUCT_STATUS_DATA& row, const pf::Size& size) const;
    void refreshRow(pf::TableViewCell& cell, const STRUCT_STATUS_DATA& row, const pf::Size& size) const;
    void buildCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) override;
    void refreshCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) override;
    pf::Node* highlightOf(pf::TableViewCell* cell) const override;
};
