// The field's quick-save window: over the running field scene, wide panels slide in from the right
// to save the running game now ("SAVE"), to load the last save of its own numbered slot ("LOAD")
// or to load the automatic save ("AUTO DATA"); its bottom bar holds the exit icon and a title icon
// that goes back to the title after a warning. The menu bar adds it with tag 30 and no delegate;
// a script adds it without a tag and with the field scene as delegate, whose waiting script goes
// on when the exit icon closes the window.
#pragma once

#include <string>

#include "platform/input/MenuItem.h"
#include "title/SaveSummaries.h"
#include "windows/GameWindow.h"

class GameApp;

namespace pf {
class Label;
class Touch;
}  // namespace pf

class SimpleSaveWindow : public GameWindow {
public:
    // One summary row of table_save; filled when a row was read (its tmp_game_no is not -10).
    struct STRUCT_SAVE_DATA {
        int game_no = savesummary::kNoSlot;
        int tmp_game_no = savesummary::kNoSlot;
        std::string date;
        int ending_count = 0;
        std::string map_display_name;
        std::string player_name;

        bool isFilled() const { return tmp_game_no != savesummary::kNoSlot; }
    };

    struct Tags {
        static constexpr int CONFIRM = 11;  // a confirm window or the load notice
        static constexpr int SAVE_PANEL = 12;
        static constexpr int LOAD_PANEL = 13;
        static constexpr int AUTO_PANEL = 14;
    };

    // Null when its set-up fails.
    static SimpleSaveWindow* create();

    // Reads the automatic save's summary and that of the running game's numbered slot; both stay
    // empty when the save database cannot be read.
    void setData();
    // Builds the panels the two records call for; a SAVE panel already shown stays in place.
    void popUpSaveLoadWindows();
    void exitWindow() override;

    // One panel, not yet added: its colour, picture and caption, the record's date when it is
    // filled, and a clear button over all of it.
    pf::ColorLayer* createWindow(const pf::Color4B& color, const std::string& image, const std::string& caption,
                                 const STRUCT_SAVE_DATA& record, const pf::MenuItem::Callback& onTap);
    void popUpSaveConfirmWindow(const pf::Color3B& color);
    // Slot -1 loads the automatic save, any other number that numbered slot.
    void popUpLoadConfirmWindow(const pf::Color3B& color, int slot);
    // The text of a confirm window's message panel; null when it has none.
    static pf::Label* getConfirmWindowLabel(pf::Node* confirm);
    // Takes every tap while the scene changes.
    void addDummy();
    void goDungeon();
    void goTitle();

    STRUCT_SAVE_DATA autoData;     // slot -1
    STRUCT_SAVE_DATA gameData;     // the running game's numbered slot

protected:
    SimpleSaveWindow() = default;
    bool init();

private:
    void addBottomBar();
    void slideIn(pf::Node& panel, int order);
    void save();
    void load(const pf::Color3B& color, int slot);
    void popUpTitleConfirmWindow();
    void addConfirm(pf::Node* confirm);
};
