// The thirty-slot save window: a list of the numbered slots 1 to 30 under a header with a save
// tab and a load tab, and a tab for the interrupted game (the automatic slot -1) over the bottom
// bar. In save mode a row saves the running game there, in load mode it loads that save and goes
// to the field; a filled row's delete button removes its save. The tabs switch the mode only
// when the window was made with switchable tabs.
//
// A save or load that fails shows no success: the window plays "cancel.ogg", reads the list
// again and logs one line, and a failed load goes nowhere.
#pragma once

#include <string>
#include <vector>

#include "platform/input/MenuItem.h"
#include "windows/GameWindow.h"

class SaveWindow : public ListWindow {
public:
    enum Mode : int { SAVE = 0, LOAD = 1 };

    // One slot's summary row.
    struct STRUCT_SAVE_DATA {
        int game_no = -10;
        int tmp_game_no = -10;  // -10: no row was read
        std::string date;
        int ending_count = 0;
        std::string map_display_name;
        std::string player_name;
        bool newest = false;  // holds the latest save date of the numbered slots

        bool isFilled() const { return tmp_game_no != -10; }
        bool operator<(const STRUCT_SAVE_DATA& other) const { return game_no < other.game_no; }
        bool operator==(const STRUCT_SAVE_DATA& other) const { return game_no == other.game_no; }
    };

    struct Tags {
        static constexpr int AUTO_TAB = 4;
        static constexpr int SAVE_TAB = 5;
        static constexpr int LOAD_TAB = 6;
        static constexpr int TINT_ACTION = 7;
        static constexpr int CONFIRM = 9;
        static constexpr int LIST = 10;
        static constexpr int HEADER = 30;
        // a row's parts: the panel and the texts and menu over it
        static constexpr int ROW_PANEL = 11;
        static constexpr int HIGHLIGHT = 12;  // on the panel's background layer
        static constexpr int NUMBER = 13;
        static constexpr int DATE = 14;
        static constexpr int NO_DATA = 15;
        static constexpr int MAP_NAME = 16;
        static constexpr int PLAYER_NAME = 17;
        static constexpr int STAR = 18;
        static constexpr int DELETE_MENU = 19;
    };

    static constexpr int kSlots = 30;
    static constexpr float kRowHeight = 80;
    static constexpr float kHeaderHeight = 38;
    static constexpr pf::Color3B kSaveColor{11, 63, 110};
    static constexpr pf::Color3B kLoadColor{143, 146, 8};
    static constexpr pf::Color3B kActiveTabColor{0, 0, 0};
    static constexpr pf::Color3B kInactiveTabColor{128, 128, 128};
    static constexpr pf::Color3B kActiveFrameColor{248, 225, 98};
    static constexpr pf::Color3B kNewestDateColor{255, 223, 0};

    // Null when its set-up fails.
    static SaveWindow* create(Mode mode, bool tabsSwitchable);

    static pf::Color3B colorOf(Mode mode) { return mode == LOAD ? kLoadColor : kSaveColor; }

    // Tints the window and the header to the mode's colour and brings the mode's tab to the front.
    void setWindowColor(Mode mode);
    // Reads the 30 slot records and the automatic record; a database that does not open leaves
    // them all empty.
    void setData();
    // Reads the records again and reloads the list where it was scrolled to.
    void reloadTable();
    void popUpAutoWindow();
    void popDownAutoWindow();
    // The save or load question of a slot (-1 the interrupted game).
    void popUpSaveLoadWindow(int slot);
    void popUpDeleteWindow(int slot);
    void popUpConfirmWindow(const pf::Color3B& color, const std::string& text, const pf::MenuItem::Callback& onBackground,
                            const pf::MenuItem::Callback& onYes, const pf::MenuItem::Callback& onNo, int tag);
    void popDownConfirmWindow();
    bool isAllNoData() const;
    void exitWindow() override;
    void addDummy();
    void goDungeon();
    void goTitle();

    ssize_t numberOfCellsInTableView(pf::TableView* table) override;
    pf::Size cellSizeForTable(pf::TableView* table) override;
    void tableCellTouched(pf::TableView* table, pf::TableViewCell* cell) override;

    std::vector<STRUCT_SAVE_DATA> records;  // slots 1 to 30 in order
    STRUCT_SAVE_DATA autoRecord;
    Mode mode = SAVE;
    bool tabsSwitchable = false;
    // False while the window is built and while the list reloads: only rows scrolled in by the
    // player play "roll.mp3".
    bool ready = false;

protected:
    SaveWindow() = default;
    bool init(Mode mode, bool tabsSwitchable);

private:
    void addBottomBar();
    void addTabs();
    void addHeader();
    void addTableView();
    void tapTab(Mode tabMode);
    // The list's offset that puts the newest row's top edge in the middle of the view.
    void scrollToNewest();
    void save(int slot);
    void load(int slot);
    void deleteSlot(int slot);
    // A failed save, load or delete: the cancel sound, the list read again, one log line.
    void reportFailure(const std::string& what, int slot);
    void buildRow(pf::TableViewCell& cell, const pf::Size& size);
    void refreshRow(pf::TableViewCell& cell, const STRUCT_SAVE_DATA& record) const;
    void buildCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) override;
    void refreshCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) override;
    pf::Node* highlightOf(pf::TableViewCell* cell) const override;

    pf::Color3B frameColor;
    pf::Color3B textColor;
};
