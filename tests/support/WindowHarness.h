// Game windows on the field scene, opened the two ways the game opens them and played the way a
// player plays them.
//
// The harness is a `MenuFieldFixture` (the default settings, the interface sounds, a party
// leader) with a script recorder in the manner of `ScriptHarness`: every line the dispatcher is
// offered is traced. A line `openLine(type, option)` opens a window as the script command of the
// menu screen does (`Dungeon::popUpMenu(type, true, option)`) and holds the script there; a line
// beginning with "#wait" holds it as a waiting command does; every other line goes to its keyword.
// Script rows are written before `enter`.
//
//   WindowHarness h;
//   h.enter();
//   pf::Node* window = h.openFromScript(GC::MenuType::STATUS);
//   h.tapExitIcon();
//   EXPECT_EQ(h.linesAfterOpening(), (std::vector<std::string>{"#wait next"}));
//
// Nodes are found by tag paths from the window or by label text, and tapped through the engine's
// touch dispatch at their centre, so a tap reaches only what a finger there would reach.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "data/GC.h"
#include "platform/core/Types.h"
#include "platform/services/JavaBridge.h"
#include "tests/support/MenuFieldFixture.h"
#include "tests/support/ScriptHarness.h"

class Dungeon;

namespace pf {
class Label;
class Node;
}  // namespace pf

namespace testenv {

class WindowHarness {
public:
    // The row of the script that `openFromScript` runs: the opening line, then "#wait next" and
    // "#wait after", so a close that continues it once runs the second line and only that.
    static constexpr int kScriptRow = 70;
    static constexpr const char* kNextLine = "#wait next";
    static constexpr const char* kLineAfter = "#wait after";
    // The menu-bar slot `openFromMenuBar` puts the entry in.
    static constexpr int kBarSlot = 4;

    // A script line that opens the window of the type with the option.
    static std::string openLine(GC::MenuType type, const std::string& option = "");

    WindowHarness();

    MenuFieldFixture& fixture() { return fixture_; }
    STRUCT_CURRENT_GAME_SET& game() { return fixture_.game(); }

    // ---- content (before enter) ----
    // A script row that no map event shows.
    void addScript(int no, const std::vector<std::string>& lines);

    // ---- play ----
    // Builds the scene, runs it past its start delay and forgets what that played.
    Dungeon* enter();
    Dungeon* field() const { return fixture_.field(); }
    // The player's script of the row runs from its first line.
    void runScript(int no);
    // Ends the running script as its last line would (the menu bar opens again).
    void endScript();
    // Virtual time in field updates of 0.01 s.
    void advance(double seconds);

    // ---- opening ----
    // The entry goes into menu-bar slot `kBarSlot`, which is tapped; the window opened, or null.
    pf::Node* openFromMenuBar(GC::MenuType type);
    // Runs the script row `kScriptRow` whose first line opens the window; the window, or null.
    pf::Node* openFromScript(GC::MenuType type, const std::string& option = "");
    // The window the field scene shows last: its child at the windows' drawing order added last.
    pf::Node* window() const;
    template <class W>
    W* windowAs() const {
        return dynamic_cast<W*>(window());
    }

    // Closes a game window of any class as its exit icon does; false for a node that is none.
    // The menu screen slides out first: advance 0.1 s before looking for the report.
    static bool exitWindowOf(pf::Node* window);
    // Whether the node is a game window (windows/GameWindow.h).
    static bool isGameWindow(const pf::Node* node);

    // ---- finding ----
    // The node reached from `root` (the window when null) by the children's tags in turn.
    pf::Node* find(std::initializer_list<int> tags, pf::Node* root = nullptr) const;
    // The first label under `root` (the window when null), depth first in drawing order, whose
    // text is `text`.
    pf::Label* findLabel(const std::string& text, pf::Node* root = nullptr) const;
    // Every label text under `root` (the window when null), depth first in drawing order.
    std::vector<std::string> labelTexts(pf::Node* root = nullptr) const;

    // ---- tapping ----
    bool tap(const pf::Vec2& designPoint);
    // A tap at the node's centre on the screen; false for a null node or one off the screen.
    bool tapNode(const pf::Node* node);
    bool tapLabel(const std::string& text);
    // One finger down at the first point, moved through the others and lifted at the last,
    // straight through the engine's touch dispatch.
    static void drag(const std::vector<pf::Vec2>& path);
    // A tap on the icon of bar slot 1 to 5, where a window's exit icon stands in slot 1.
    bool tapBarSlot(int slot);
    bool tapExitIcon() { return tapBarSlot(1); }

    // ---- reading ----
    // The interface sounds played since the last call, by their ".ogg" names.
    std::vector<std::string> takeSounds();
    // The static calls into the Java activity since the scene was entered.
    const std::vector<pf::JavaCall>& staticCalls() const;
    const std::vector<TracedLine>& trace() const { return trace_; }
    std::vector<std::string> lines() const;
    // The lines dispatched after the last opening line.
    std::vector<std::string> linesAfterOpening() const;
    void clearTrace() { trace_.clear(); }

private:
    bool takeLine(Dungeon& field, const std::string& line);

    MenuFieldFixture fixture_;
    GC::MenuType scriptOpens_ = GC::MenuType::NONE;
    std::string scriptOption_;
    std::vector<TracedLine> trace_;
    int64_t enteredMicros_ = 0;
};

}  // namespace testenv
