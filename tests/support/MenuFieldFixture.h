// A field scene for the menu bar, the window openers and the windows: a 10 x 10 map, a party
// leader (character 1, 40 of 40 hit points), the game's settings at their defaults, the interface
// sounds in the package, and a recorder standing in for the script interpreter.
//
// `enter` builds everything, runs the scene past its start delay and returns it. Scripts: a test
// adds an event row with its lines, then `waitInScript` puts the cursor on its first line as a
// command that opened a window leaves it; every line the dispatcher is handed afterwards is
// recorded in `dispatched` and taken (so the script does not end by itself).
#pragma once

#include <string>
#include <vector>

#include "platform/core/Types.h"
#include "tests/support/FieldFixture.h"

class Dungeon;

namespace testenv {

class MenuFieldFixture : public FieldFixture {
public:
    // Interface sounds present in the package, by their ".ogg" names.
    static const std::vector<std::string>& interfaceSounds();

    MenuFieldFixture();

    // The event row of a script whose first line opens a window: closing a window that the
    // script opened hands the dispatcher `kWindowScriptNextLine`, and only it.
    static constexpr int kWindowScript = 7;
    static constexpr const char* kWindowScriptNextLine = "#次";
    void addWindowScript();

    Dungeon* enter();
    // The script of event row `eventNo` is running and waits in its first line, on the entered
    // field or on a later one (after a map change).
    void waitInScript(int eventNo, Dungeon* on = nullptr);
    // A command handler run on the line as the dispatcher runs it, from the window script
    // (`addWindowScript`) waiting in its first line; `dispatched` holds only what follows.
    void runInScript(void (Dungeon::*handler)(const std::string&), const std::string& line, Dungeon* on = nullptr);
    // The interface sounds played since the last call, by their ".ogg" names.
    std::vector<std::string> takePlayedSounds();
    // A tap on the centre of a menu-bar slot (1 to 5).
    bool tapSlot(int slot);
    // A tap on a window's exit icon.
    bool tapExitIcon();

    std::vector<std::string> dispatched;
};

}  // namespace testenv
