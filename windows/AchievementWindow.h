// The achievements window: every achievement of the content, the ones obtained in any game marked,
// with the count obtained over the total in the caption. A row's detail shows the description, a
// share bar for an obtained achievement and, when the achievement has a hint, a button to its
// hint page; a hint not yet revealed is revealed by agreeing to watch an ad, and the reveal is
// kept for all games. That reveal is the window's only write.
//
// Opened without a game (from the title) it loads the content's default and the cross-game
// variables, so the texts expand their placeholders as in a game, and empties them again on
// closing. Closing continues the waiting script when the delegate is the field scene.
#pragma once

#include <string>
#include <vector>

#include "text/ShownTexts.h"
#include "windows/GameWindow.h"

namespace pf {
class Touch;
class WebView;
}  // namespace pf

class AchievementWindow : public ListWindow {
public:
    struct STRUCT_ACHIEVEMENT_DATA {
        STRUCT_ACHIEVEMENT_DATA();
        void reset();

        int no = 0;
        std::string name;                                      // placeholders expanded
        std::string shown_name = shownText::kQuestHiddenName;  // shortened, or question marks while hidden
        std::string file_source;                               // the icon; the generic one by default
        std::string detail;                                    // placeholders expanded
        bool is_hidden = false;
        bool is_get = false;
        bool is_hint = false;  // the hint was revealed
        std::string hint;      // "ボタン名:" the button's caption, "ファイル名:" the page, each to a line end
    };

    struct Tags {
        static constexpr int BOTTOM_BAR = 4;
        static constexpr int POP_UP = 5;  // the detail, its question or the hint page
        static constexpr int ROW_PANEL = 11;
        static constexpr int ROW_HIGHLIGHT = 12;  // on the row panel's background
        static constexpr int ROW_GENERIC_ICON = 14;
        static constexpr int ROW_OWN_ICON = 15;
        static constexpr int ROW_NAME = 16;
    };
    static constexpr float kRowHeight = 60;
    static constexpr pf::Color3B kObtainedColor{254, 219, 24};

    // Null when its set-up fails.
    static AchievementWindow* create();

    void exitWindow() override;
    // Every achievement by number with what the save database says of it; none when the
    // database does not open.
    void setData();

    // The detail of the achievement at that place of the list; nothing for an index outside it.
    void popUpDetailWindow(long index, bool withSound);
    void popDownDetailWindow();
    // The hint page at `path` over the list; not opened without the bottom bar.
    void popUpHintWindow(const std::string& path);
    void popDownHintWindow();
    // Reveals the hint of the achievement whose detail was shown last.
    void enabledHint();

    bool onTouchBegan(const pf::Touch&) { return true; }
    void onTouchMoved(const pf::Touch&) {}
    void onTouchEnded(const pf::Touch&) {}
    void onTouchCancelled(const pf::Touch&) {}

    ssize_t numberOfCellsInTableView(pf::TableView* table) override;
    pf::Size cellSizeForTable(pf::TableView* table) override;
    void tableCellTouched(pf::TableView* table, pf::TableViewCell* cell) override;

    std::vector<STRUCT_ACHIEVEMENT_DATA> achievements;  // by number
    long shownDetail = -1;                              // the achievement whose detail was shown last
    std::string hintPath;                               // its hint page
    bool loadedVariables = false;                       // the window filled the game's variables itself

protected:
    AchievementWindow() = default;
    bool init();

private:
    void buildRow(pf::TableViewCell& cell) const;
    void refreshRow(pf::TableViewCell& cell, const STRUCT_ACHIEVEMENT_DATA& row) const;
    void buildCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) override;
    void refreshCell(pf::TableView& table, pf::TableViewCell& cell, ssize_t index) override;
    pf::Node* highlightOf(pf::TableViewCell* cell) const override;
    void addHintButton(pf::Node& popUp, const STRUCT_ACHIEVEMENT_DATA& row, int frameKind);
    void onHintButton();
    void askToWatchAd(pf::Node& popUp);
    pf::WebView* addHintPage(pf::Node& popUp, const std::string& path, float top);

    bool ready = false;  // false while init loads the first rows, so building them is silent
};
