// The developer window: a black screen over the running scene for looking into and changing the
// running game. In its menu mode it offers four pages (a jump to any map of the content, the
// working slot's flags, the running game's variables and nine of its numbers); in its log mode
// it lists the application's event log. A page (tag 10) lies over the menu, an input (tag 11)
// over its page; each has a back icon, and the window's exit icon removes the window. Nothing in
// the game opens it, it reports to nobody and continues no script.
//
// Typed numbers are read with the saturating CF::toInt and CF::toFloat and stored whatever their
// size or sign: limits the game keeps elsewhere (money) do not apply to a developer tool.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "data/GameRecords.h"
#include "platform/core/Ref.h"
#include "text/ShownTexts.h"
#include "windows/GameWindow.h"

namespace pf {
class EditBox;
class ListView;
class Node;
class Ref;
}  // namespace pf

class DebugWindow : public GameWindow {
public:
    enum Mode : int { MENU = 0, EVENT_LOG = 1 };

    struct Tags {
        static constexpr int PAGE = 10;
        static constexpr int INPUT = 11;
        static constexpr int SEARCH_BOX = 1;  // on a list page
        static constexpr int LIST = 20;       // on a list page and the log page
        static constexpr int FIRST_BOX = 1;   // on an input
        static constexpr int SECOND_BOX = 2;
    };
    struct Zs {
        static constexpr int LAYER = 100;  // pages and inputs
        static constexpr int LOG_DETAIL = 101;
        static constexpr int JUMP_BLOCKER = 105;
    };
    // The first row of the flag and variable lists, shown whatever the search word.
    static constexpr const char* kNewDataRow = shownText::kDebugNewData;
    // A list row's highlight, which also counts the moves of the touch on the row.
    static constexpr const char* kHighlightName = "highLight";
    // The label of an event-log row holding the entry's text.
    static constexpr const char* kLogTextName = "label";
    static constexpr int kMovesBeforeUnhighlight = 3;

    // The numbers of the running game the "その他" page edits, in row order.
    struct EtcNumber {
        const char* caption;
        float STRUCT_CURRENT_GAME_SET::*floatNumber;  // null for an integer row
        int STRUCT_CURRENT_GAME_SET::*intNumber;      // null for a float row
    };
    static const EtcNumber kEtcNumbers[9];

    // Null when its set-up fails.
    static DebugWindow* create(Mode mode = MENU);

    // Plays "cancel.ogg" and removes the window from its parent.
    void exitWindow() override;

    // ---- pages ----
    void popUpMapMove();
    void popUpFlag();
    void popUpVariable();
    void popUpEtc();
    void popUpEventLog();
    // ---- inputs ----
    void popUpMapMoveInput();
    void popUpFlagInput();
    void popUpVariableInput();
    // ---- actions; each does nothing while its input or one of its two boxes is missing ----
    // The running game's map becomes the chosen map at the typed tile, and a new field scene
    // fades in, in the title look's fade colour.
    void doMapMove();
    // Writes the typed flag into the working slot (nothing for an empty name).
    void doFlag();
    // Sets the typed variable (nothing for an empty name).
    void doVariable();

    // ---- builders ----
    // The page (tag 10) or input (tag 11) layer, replacing the one there: black, taking every
    // tap, with its back icon.
    pf::Node* popUpBaseLayer();
    pf::Node* popUpBaseChildLayer();
    pf::EditBox* createEditBox(const pf::Size& size) const;
    // A list row with its hidden highlight, which its list shows while a touch rests on the row.
    pf::Node* createCell(const pf::Size& size) const;
    // One row of the "その他" page, editing that number of the running game in place.
    pf::Node* createEtcRow(const EtcNumber& number);

    // The texts the pages keep while the window lives.
    std::string mapSearchWord;
    std::string selectedMapName;
    int mapX = 0;
    int mapY = 0;
    std::string flagSearchWord;
    std::string selectedFlagName;
    std::string selectedFlagValue;
    std::string variableSearchWord;
    std::string selectedVariableName;
    std::string selectedVariableValue;
    // Run by the input's back icon before the input goes; set by each input page.
    std::function<void(pf::Ref*)> childBackCallback;

protected:
    DebugWindow() = default;
    bool init(Mode mode);

private:
    void addMenuItems();
    // A black layer at the layers' order with the tag, taking every tap, whose back icon runs
    // `beforeBack` (when set) and removes it.
    pf::Node* addLayer(int tag, const std::function<void()>& beforeBack);
    // What a list page keeps: its search word and the selected row's name (texts of the window),
    // the page itself, which a search or a clear builds again, and the input page that a selected
    // row opens.
    struct ListPage {
        std::string& word;
        std::string& selected;
        void (DebugWindow::*rebuild)();
        void (DebugWindow::*input)();
    };
    // The search box, the clear and search items and the list of a list page; the list is
    // filled by the caller.
    pf::ListView* addListPage(const ListPage& state);
    void addSearchRow(pf::Node& page, const ListPage& state);
    pf::ListView* addPageList(pf::Node& page, const ListPage& state);
    // Whether a row with these texts shows under the search word: always for an empty word,
    // otherwise when one of the texts holds it, byte for byte.
    static bool shows(const std::string& word, std::initializer_list<std::string_view> texts);
    // The row is named for the selection.
    static void addRow(pf::ListView& list, const std::string& name, pf::Node* row);
    pf::Node* newDataRow() const;
    pf::Node* namedValueRow(const std::string& name, const std::string& value) const;
    pf::EditBox* inputBox(int tag) const;
    void addInputPair(const std::string& namePlaceholder, const std::string& name, const std::string& value);
    // The flag or variable input: the name and value boxes, the run item, and a back callback
    // that forgets the chosen name and value and rebuilds the page.
    void popUpNamedValueInput(const char* namePlaceholder, std::string& name, std::string& value,
                              const std::string& shownValue, void (DebugWindow::*run)(), void (DebugWindow::*page)());
    // The boxes' texts into the name and value; whether there is a name to write.
    bool takeNamedValue(std::string& name, std::string& value) const;
    void addRunItem(pf::Node& layer, float fontSize, const pf::Vec2& at, void (DebugWindow::*action)());
    void showLogDetail(const pf::Node& row);
};
